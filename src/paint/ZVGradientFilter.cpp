/*
 * Turns colour stops into six byte ramps and wraps a per-pixel gradient kernel in an infinite
 * image. A subclass's initFilter picks the kernel and switches snapping off, so it has to run
 * before outputImage and before setstickToAngleWithYep. Ramps pass through setTable, which keeps
 * one shared buffer both as a kernel table and as an image. outputImage gives a null image until a
 * kernel and all six ramps are set.
 */
#include "paint/ZVGradientFilter.h"

#include "ci/Kernel.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// The values index m_images, and the accessors in the header use the bare numbers 0 to 5, so this
// order has to match them.
enum Table { Colors, Distances, LeftStops, Opacity, OpacityDistances, OpacityLeftStops };

constexpr int leftStopEntries = 256;

std::uint8_t byteOf(double value)
{
    // Truncates instead of rounding, so 0.5 becomes 127; values outside 0 to 1 end at 0 or 255.
    return std::uint8_t(std::clamp(std::trunc(255 * value), 0.0, 255.0));
}

} // namespace

ci::FilterDescription ZVGradientFilter::descriptionNamed(const QString& name, bool nonSquarePixels)
{
    QStringList categories{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced"};
    if (nonSquarePixels)
        categories << "CICategoryNonSquarePixels";
    return {.name = name, .displayName = "Custom Smart Gradient Filter", .categories = categories, .inputs = {}};
}

void ZVGradientFilter::setGradientStopsWithStopArray(const std::vector<TinctColorStop::Pointer>& stops)
{
    if (stops.empty())
        return;
    struct Entry {
        TinctColorStop::Components components;
        float position;
    };
    std::vector<Entry> padded;
    for (const TinctColorStop::Pointer& stop : stops)
        padded.push_back({stop->components(), stop->position()});
    // The outer colours are repeated at the ends so that the segments cover the whole range. Stops
    // at 0.25 and 0.75 become 0, 0.25, 0.75 and 1; a single stop at 0.5 becomes three entries of
    // one colour.
    if (padded.front().position > 0)
        padded.insert(padded.begin(), Entry{padded.front().components, 0.0f});
    if (padded.back().position < 1)
        padded.push_back(Entry{padded.back().components, 1.0f});

    const int n = int(padded.size());
    Bytes colors(std::size_t(n) * 4), distances(std::size_t(n) * 4), opacity(std::size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        const TinctColorStop::Components& c = padded[std::size_t(i)].components;
        std::uint8_t* colour = colors.data() + 4 * i;
        colour[0] = 255;
        colour[1] = byteOf(c[0]);
        colour[2] = byteOf(c[1]);
        colour[3] = byteOf(c[2]);
        std::uint8_t* distance = distances.data() + 4 * i;
        distance[0] = 255;
        distance[1] = byteOf(padded[std::size_t(i)].position);
        std::uint8_t* alpha = opacity.data() + 4 * i;
        alpha[0] = 255;
        alpha[1] = byteOf(c[3]);
    }

    Bytes leftStops(leftStopEntries * 4, 0);
    for (int e = 0; e < leftStopEntries; ++e)
        leftStops[std::size_t(e) * 4] = 255;
    // Entry e names the segment around position e / 255 by the one-based number i of its left
    // stop, stored as i × 255 / n. Stops at 0, 0.25, 0.75 and 1 have position bytes 0, 63, 191 and
    // 255, so entries 0–63 get 63, 63–191 get 127 and 191–255 get 191. An entry shared by two
    // segments goes to the later one, which is written last.
    for (int i = 1; i < n; ++i) {
        const int p = distances[std::size_t(i - 1) * 4 + 1];
        const int c = distances[std::size_t(i) * 4 + 1];
        if (p > c)
            continue;
        const auto v = std::uint8_t(std::floor(double(float(i)) * 255.0 / n));
        for (int e = p; e <= c; ++e)
            leftStops[std::size_t(e) * 4 + 1] = v;
    }

    setImageColorsFromLength(n, std::move(colors));
    // Opacity has the same positions and segments as colour here, so both tables are copied now
    // and moved only on their second use.
    setImageDistancesFromLength(n, distances);
    setImageLeftStopsFromLength(leftStopEntries, leftStops);
    setImageOpacityFromLength(n, std::move(opacity));
    setImageOpacityDistancesFromLength(n, std::move(distances));
    setImageOpacityLeftStopsFromLength(leftStopEntries, std::move(leftStops));
}

ci::Image ZVGradientFilter::getCIImageFromLength(int width, std::shared_ptr<const Bytes> bytes)
{
    if (width <= 0 || !bytes || bytes->size() < std::size_t(width) * 4)
        return {};
    // Read before bytes is moved into the call below, because the order in which arguments are
    // evaluated is not fixed.
    const void* data = bytes->data();
    return ci::Image::imageWithBitmap(data, std::ptrdiff_t(width) * 4, width, 1, ci::PixelFormat::ARGB8,
                                      std::move(bytes));
}

void ZVGradientFilter::setTable(int index, ZVGradientTable& table, int width, Bytes bytes)
{
    // A refused table leaves the previous one, its image and the flag below untouched.
    if (width <= 0 || bytes.size() < std::size_t(width) * 4) {
        ZV_LOG(QStringLiteral("A gradient ramp of %1 entries needs %2 bytes").arg(width).arg(width * 4));
        return;
    }
    auto shared = std::make_shared<const Bytes>(std::move(bytes));
    table = {shared, width};
    m_images[index] = getCIImageFromLength(width, std::move(shared));
    // Compared by content after every change, so replacing a single ramp also updates the flag. It
    // lets shade reuse the colour segment for opacity.
    m_parameters.opacitySegmentsAreColors = m_parameters.distances.hasSameEntries(m_parameters.opacityDistances)
        && m_parameters.leftStops.hasSameEntries(m_parameters.opacityLeftStops);
}

void ZVGradientFilter::setImageColorsFromLength(int width, Bytes bytes)
{
    setTable(Colors, m_parameters.colors, width, std::move(bytes));
}

void ZVGradientFilter::setImageDistancesFromLength(int width, Bytes bytes)
{
    setTable(Distances, m_parameters.distances, width, std::move(bytes));
}

void ZVGradientFilter::setImageLeftStopsFromLength(int width, Bytes bytes)
{
    setTable(LeftStops, m_parameters.leftStops, width, std::move(bytes));
}

void ZVGradientFilter::setImageOpacityFromLength(int width, Bytes bytes)
{
    setTable(Opacity, m_parameters.opacity, width, std::move(bytes));
}

void ZVGradientFilter::setImageOpacityDistancesFromLength(int width, Bytes bytes)
{
    setTable(OpacityDistances, m_parameters.opacityDistances, width, std::move(bytes));
}

void ZVGradientFilter::setImageOpacityLeftStopsFromLength(int width, Bytes bytes)
{
    setTable(OpacityLeftStops, m_parameters.opacityLeftStops, width, std::move(bytes));
}

void ZVGradientFilter::setStartFromX(int x, int y)
{
    m_parameters.startX = x;
    m_parameters.startY = y;
}

void ZVGradientFilter::setEndFromX(int x, int y)
{
    m_parameters.endX = x;
    m_parameters.endY = y;
}

void ZVGradientFilter::setKernel(const QString& name, zvgradient::Kind kind)
{
    m_kernelName = name;
    m_kind = kind;
}

void ZVGradientFilter::resetKernelInputs()
{
    m_parameters.debug = 0;
    m_parameters.stickToAngle = 0;
}

ci::Rect ZVGradientFilter::RegionOfInterest(int, const ci::Rect&)
{
    return ci::Rect(0, 0, 1000, 1000);
}

ci::Image ZVGradientFilter::outputImage() const
{
    if (!m_kind || !m_parameters.hasRamps())
        return {};
    // What is constant for the render is worked out here, once.
    const zvgradient::GradientRows rows(*m_kind, m_parameters);
    // The kernel gets no input images; rows carries what it needs and is captured by value, since
    // the local ends with this call.
    const ci::GeneralKernel kernel(m_kernelName, [rows](const ci::KernelOutput& output, std::span<const ci::Sampler>) {
        const ci::PixelRect& region = output.region;
        for (int y = region.y; y < region.maxY(); ++y)
            rows.render(region.x, y, region.width, output.row(y));
    });
    return kernel.apply(ci::infiniteRect(), {}, &ZVGradientFilter::RegionOfInterest);
}

std::optional<ci::Rect> ZVGradientFilter::variedArea() const
{
    if (m_kind != zvgradient::Kind::Radial)
        return std::nullopt;
    const zvgradient::Line l = zvgradient::line(m_parameters, true);
    if (l.start.x == l.end.x && l.start.y == l.end.y)
        return ci::nullRect();
    const double radius = std::hypot(l.end.x - l.start.x, l.end.y - l.start.y);
    // Pixel centres at (x + 0.5, y + 0.5 + yOffset) farther than the radius
    // from the start take the end colour; a few pixels more for the rounding.
    constexpr double kMargin = 4;
    const double reach = radius + kMargin;
    if (!std::isfinite(reach) || reach > 1e7)
        return std::nullopt;
    // From (10, 20) to (40, 60) the radius is 50 and the reach 54. The kernel adds yOffset, 0.5
    // for this sloping line, to a pixel's y, so it is subtracted here: x starts at −44, y at
    // floor(−34.5) = −35, and the sides are 109. The extra 1 makes up for what floor takes off.
    return ci::Rect(std::floor(l.start.x - reach), std::floor(l.start.y - l.yOffset - reach),
                    2 * std::ceil(reach) + 1, 2 * std::ceil(reach) + 1);
}

const ci::FilterDescription& ZVGradientFilterLinear::description()
{
    // Built on the first call, so the constructor and the registration can ask for it in either
    // order.
    static const ci::FilterDescription d = descriptionNamed("ZVGradientFilterLinear", true);
    return d;
}

void ZVGradientFilterLinear::initFilter()
{
    resetKernelInputs();
    setKernel("LinearGradient", zvgradient::Kind::Linear);
}

const ci::FilterDescription& ZVGradientFilterRadius::description()
{
    static const ci::FilterDescription d = descriptionNamed("ZVGradientFilterRadius", true);
    return d;
}

void ZVGradientFilterRadius::initFilter()
{
    resetKernelInputs();
    setKernel("RadialGradient", zvgradient::Kind::Radial);
}

const ci::FilterDescription& ZVGradientFilterSwept::description()
{
    static const ci::FilterDescription d = descriptionNamed("ZVGradientFilterSwept", false);
    return d;
}

void ZVGradientFilterSwept::initFilter()
{
    resetKernelInputs();
    setKernel("AngularGradient", zvgradient::Kind::Angular);
}
