/*
 * Turns a shape's light function into an unbounded image, one row at a time. For every row,
 * generatorImage first asks the shape's lit bound for an interval of offsets from the centre,
 * turns it into a pixel range, clears what lies outside and has the row function fill the rest.
 * The bound and the row function must agree: a bound that is too narrow cuts light off, one that
 * is too wide only costs time. The halo and the sunbeams draw their angular variation from one
 * noise table built at compile time, and all light below kLightFloor is dropped to zero.
 */
#include "ci/GeneratorRows.h"

#include "ci/ColorEffectRows.h"
#include "ci/PixelRows.h"

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace ci {
namespace {

// A full turn is split into this many cells, so one cell spans 360 / 64 = 5.625 degrees.
constexpr int kStriationCells = 64;

// One value per cell in [0, 1): the shift keeps 24 bits of the hash, which a float holds exactly,
// and the factor is 2^-24. The extra last entry repeats the first, so that striationNoise can read
// entry i + 1 without wrapping the index.
constexpr std::array<float, kStriationCells + 1> kCellValues = [] {
    std::array<float, kStriationCells + 1> v{};
    for (int i = 0; i < kStriationCells; ++i)
        v[std::size_t(i)] = float(hash32(std::uint32_t(i) * 0x9e3779b9u + 0x2545f491u) >> 8) * (1.0f / 16777216.0f);
    v[kStriationCells] = v[0]; // the turn closes
    return v;
}();

// 1 + strength × (2 n^contrast − 1), kept ≥ 0.
float striationFactor(const Striation& s, float theta)
{
    // With strength 0.5 and contrast 1, noise 0 gives the factor 0.5, noise 0.5 gives 1 and noise
    // 1 gives 1.5. A strength above 1 would make the factor negative at low noise, hence the lower
    // limit of 0.
    const float n = std::pow(striationNoise(theta, s.time), s.contrast);
    return std::max(0.0f, 1 + s.strength * (2 * n - 1));
}

// starShineLitOffsets relies on this cut: it treats pixels whose light stays under the floor as
// dark.
float floored(float light)
{
    return light < kLightFloor ? 0.0f : light;
}

// The colour is already premultiplied, so scaling alpha along with the other components keeps it
// so.
void writeLight(const std::array<float, 4>& colour, float light, float* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = colour[std::size_t(c)] * light;
}

} // namespace

std::vector<InputDescription> bandPatternInputs()
{
    return {vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
            colorInput("inputColor0", Color(1, 1, 1, 1)), colorInput("inputColor1", Color(0, 0, 0, 1)),
            numberInput("inputWidth", "CIAttributeTypeDistance", 80, 0, 800),
            numberInput("inputSharpness", "CIAttributeTypeScalar", 1, 0, 1)};
}

// Clamping comes before premultiplying: red 1.5 at alpha 0.5 becomes 0.5, where the other order
// would leave 0.75, more than its alpha.
std::array<float, 4> lightColour(const Color& colour)
{
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return Color(unit(colour.red()), unit(colour.green()), unit(colour.blue()), unit(colour.alpha())).premultiplied();
}

// A centre at 150.25 gives the whole part 150 and fx = 0.25, so dx(150) is 0.25, the distance from
// 150.25 to the pixel's centre at 150.5. The clamp also keeps the whole part within what an int64
// can hold.
LightCentre::LightCentre(const Point& p)
{
    // Far enough that no pixel near the centre could be asked for.
    constexpr double limit = 1e12;
    const double cx = std::clamp(p.x, -limit, limit), cy = std::clamp(p.y, -limit, limit);
    const double wx = std::floor(cx), wy = std::floor(cy);
    x = std::int64_t(wx);
    y = std::int64_t(wy);
    fx = float(0.5 - (cx - wx));
    fy = float(0.5 - (cy - wy));
}

// The angle becomes a fraction of a turn, then a position among the cells. For theta = −π/2 and
// time 0, turns is −0.25, its fraction 0.75 and s is 48, the start of cell 48.
float striationNoise(float theta, float time)
{
    const float turns = theta * float(0.5 / std::numbers::pi) + time;
    float s = (turns - std::floor(turns)) * kStriationCells;
    // For a tiny negative turns the fraction can round up to 1, making s 64. The clamps then give
    // cell 63 with f = 1, which reads the closing entry, equal to cell 0.
    const int i = std::clamp(int(s), 0, kStriationCells - 1);
    const float f = std::clamp(s - float(i), 0.0f, 1.0f);
    const float a = kCellValues[std::size_t(i)], b = kCellValues[std::size_t(i) + 1];
    // The smooth step has zero slope at both ends, so neighbouring cells join without a crease.
    return a + (b - a) * (f * f * (3 - 2 * f));
}

void haloRow(const HaloShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float inverseHalf = 1 / shape.halfWidth;
    const bool striated = shape.striation.strength != 0;
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float r = std::sqrt(dx * dx + dy * dy);
        float light[3];
        bool lit = false;
        for (int c = 0; c < 3; ++c) {
            const float t = (r - shape.ringRadius[std::size_t(c)]) * inverseHalf;
            const float p = std::max(0.0f, 1 - t * t);
            light[c] = p * p;
            lit = lit || light[c] > 0;
        }
        // The factor multiplies, so a dark pixel stays dark and the costly atan2 and pow can be
        // skipped there.
        if (lit && striated) {
            const float s = striationFactor(shape.striation, std::atan2(dy, dx));
            for (float& l : light)
                l *= s;
        }
        // Alpha follows the brightest channel, so no colour component exceeds it. The striation
        // factor can be above 1, which is why the light is capped first.
        float alpha = 0;
        for (int c = 0; c < 3; ++c) {
            light[c] = floored(std::min(light[c], 1.0f));
            out[c] = shape.colour[std::size_t(c)] * light[c];
            alpha = std::max(alpha, light[c]);
        }
        out[3] = shape.colour[3] * alpha;
    }
}

// Adds a round glow, 1 / (1 + r²/radius²), which is 0.5 at r = radius, to two crossed rays, then
// fades the faint end to nothing. fadeEnd must be above 0, as the width of the fade, half of it,
// is divided by.
void starShineRow(const StarShineShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float inverseRadius = 1 / shape.radius;
    const bool rays = shape.rayWidth > 0 && shape.rayLength > 0 && shape.rayOpacity > 0;
    const float inverseWidth = rays ? 1 / shape.rayWidth : 0, inverseLength = rays ? 1 / shape.rayLength : 0;
    const float fadeStart = shape.fadeEnd / 2, inverseFade = 1 / (shape.fadeEnd - fadeStart);
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float q = (dx * dx + dy * dy) * (inverseRadius * inverseRadius);
        float sum = 1 / (1 + q);
        if (rays) {
            // The offset is turned into the rays' own axes. Each ray falls off as a Gaussian
            // across its width and exponentially along its length, and the second is the first
            // with the axes swapped.
            const float along = dx * shape.cosAngle + dy * shape.sinAngle;
            const float across = dy * shape.cosAngle - dx * shape.sinAngle;
            const float a = along * inverseWidth, b = across * inverseWidth;
            sum += shape.rayOpacity * (std::exp(-b * b - std::fabs(along) * inverseLength) +
                                       std::exp(-a * a - std::fabs(across) * inverseLength));
        }
        sum = std::min(sum, 1.0f);
        // The fade multiplies the sum by a smooth step from fadeEnd / 2 to fadeEnd. With fadeEnd
        // 0.1, a sum of 0.075 gives u = 0.5 and light 0.0375; at 0.05 or less the pixel is dark.
        const float u = std::clamp((sum - fadeStart) * inverseFade, 0.0f, 1.0f);
        writeLight(shape.colour, floored(sum * (u * u * (3 - 2 * u))), out);
    }
}

// Paints a solid disc with a soft edge one pixel wide, where light is 0.5 at exactly sunRadius,
// and beams that weaken linearly to 0 at reach. The brighter of the two is kept rather than their
// sum.
void sunbeamsRow(const SunbeamsShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float sunEdge = shape.sunRadius + 0.5f;
    const bool beams = shape.reach > shape.sunRadius && shape.striation.strength > 0;
    const float inverseSpan = beams ? 1 / (shape.reach - shape.sunRadius) : 0;
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float r = std::sqrt(dx * dx + dy * dy);
        float light = std::clamp(sunEdge - r, 0.0f, 1.0f);
        // Pixels fully inside the disc skip the noise. For sunRadius 40 and reach 140, fall is 0.5
        // at r = 90; just inside the sun's edge it would pass 1, so it is capped.
        if (beams && light < 1 && r < shape.reach) {
            const float fall = std::min((shape.reach - r) * inverseSpan, 1.0f);
            const float n = std::pow(striationNoise(std::atan2(dy, dx), shape.striation.time), shape.striation.contrast);
            light = std::max(light, shape.striation.strength * n * fall);
        }
        writeLight(shape.colour, floored(std::min(light, 1.0f)), out);
    }
}

namespace {

// Half the chord that row y cuts from the circle: radius 5 and dy 3 give −4 to 4. A row that
// misses the circle returns the default offsets, where lo > hi means empty.
LitOffsets disc(double radius, int y, const LightCentre& centre)
{
    const double dy = centre.dy(y);
    if (!(std::fabs(dy) < radius))
        return {};
    const double h = std::sqrt(radius * radius - dy * dy);
    return {-h, h};
}

// The smallest interval holding both. An empty operand has to be passed over, since its
// placeholder ends 1 and 0 would otherwise widen the result. A gap between the two counts as
// possibly lit, and the row function finds it dark.
LitOffsets hull(const LitOffsets& a, const LitOffsets& b)
{
    if (a.lo > a.hi)
        return b;
    if (b.lo > b.hi)
        return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

// The offsets where |dx c + dy s| ≤ along and |dy c − dx s| ≤ across.
LitOffsets box(double c, double s, double along, double across, double dy)
{
    constexpr double huge = 1e300;
    LitOffsets out{-huge, huge};
    // Narrows the interval to the dx with |dx k + centreOffset| ≤ half. A negative k swaps the two
    // solutions, hence the min and max. With k near 0 the condition no longer depends on dx, so it
    // keeps the whole row or empties it.
    const auto keep = [&](double k, double centreOffset, double half) {
        if (std::fabs(k) < 1e-12) {
            if (!(std::fabs(centreOffset) <= half))
                out = {};
            return;
        }
        const double a = (-half - centreOffset) / k, b = (half - centreOffset) / k;
        out.lo = std::max(out.lo, std::min(a, b));
        out.hi = std::min(out.hi, std::max(a, b));
    };
    keep(c, dy * s, along);
    if (out.lo <= out.hi)
        keep(-s, dy * c, across);
    return out;
}

} // namespace

// Reaches the outer edge of the widest ring plus a pixel of slack. The dark middle of the rings is
// inside the bound too.
LitOffsets haloLitOffsets(const HaloShape& shape, int y)
{
    const double outer =
        double(std::max({shape.ringRadius[0], shape.ringRadius[1], shape.ringRadius[2]})) + shape.halfWidth;
    return disc(outer + 1, y, shape.centre);
}

// The disc's soft edge can lie beyond reach, for instance when reach equals sunRadius, so the
// larger of the two counts.
LitOffsets sunbeamsLitOffsets(const SunbeamsShape& shape, int y)
{
    return disc(std::max(double(shape.reach), shape.sunRadius + 0.5) + 1, y, shape.centre);
}

// A pixel is lit only where the sum reaches t = max(e^epsilon / 2, 1/512):
// outside the disc where the glow is below t / 2 and the boxes where each
// ray is below t / 4, it cannot (the margins cover rounding).
LitOffsets starShineLitOffsets(const StarShineShape& shape, int y)
{
    const double t = std::max(shape.fadeEnd / 2.0, double(kLightFloor));
    // Solves 1 / (1 + q) = t / 2 for the radius. With fadeEnd 0.02, t is 0.01 and the disc extends
    // about 14.1 radii.
    LitOffsets lit = disc(shape.radius * std::sqrt(std::max(2 / t - 1, 0.0)) * 1.01 + 1, y, shape.centre);
    // A ray drops to t / 4 where its exponent reaches ln k: that is rayLength · ln k along it and
    // rayWidth · √(ln k) across. For k ≤ 1 it is nowhere that bright and needs no box. Glow t / 2
    // plus two rays of t / 4 make up the t that a lit pixel needs.
    const double k = 4 * double(shape.rayOpacity) / t * 1.01;
    if (shape.rayWidth > 0 && shape.rayLength > 0 && k > 1) {
        const double along = shape.rayLength * std::log(k) + 1, across = shape.rayWidth * std::sqrt(std::log(k)) + 1;
        const double dy = shape.centre.dy(y), c = shape.cosAngle, s = shape.sinAngle;
        lit = hull(lit, box(c, s, along, across, dy));
        // The second ray's box is the first turned by a quarter, so its axis is (−s, c).
        lit = hull(lit, box(-s, c, along, across, dy));
    }
    return lit;
}

namespace {

// The pixels [begin, end) of a region's row that may be lit.
std::pair<int, int> litPixels(const GeneratorRows& rows, int y, int x, int count)
{
    // An empty interval yields begin = end = x, which makes the caller clear the whole row.
    const LitOffsets lit = rows.lit(y);
    if (!(lit.lo <= lit.hi))
        return {x, x};
    // dx(px) = px − centre.x + fx: px = dx + centre.x − fx, with a pixel's slack.
    const double origin = double(rows.centre.x) - rows.centre.fx;
    // For a centre at 150 and offsets −10 to 10, origin is 149.5 and the range is [138, 162), a
    // little wider than the pixels 140 to 159 whose centres lie inside.
    const double first = std::floor(lit.lo + origin) - 1, last = std::ceil(lit.hi + origin) + 1;
    // Clamping happens in double, before the cast, because a distant centre or a huge radius gives
    // values an int cannot hold. Using begin as the lower limit for end keeps the range from
    // turning inside out.
    const int begin = int(std::clamp(first, double(x), double(x) + count));
    const int end = int(std::clamp(last + 1, double(begin), double(x) + count));
    return {begin, end};
}

} // namespace

Image generatorImage(const QString& name, GeneratorRows rows)
{
    // Both callbacks below hold the same immutable copy, which lives as long as either of them
    // does.
    const auto shared = std::make_shared<const GeneratorRows>(std::move(rows));
    const GeneralKernel kernel(
        name,
        [shared](const KernelOutput& out, std::span<const Sampler>) {
            const PixelRect& r = out.region;
            for (int y = r.y; y < r.maxY(); ++y) {
                float* row = out.row(y);
                const auto [begin, end] = litPixels(*shared, y, r.x, r.width);
                // The two fills and the row call together cover the row exactly once. Nothing
                // clears the lit part beforehand, so a row function must write every pixel it is
                // asked for.
                std::fill(row, row + std::ptrdiff_t(begin - r.x) * 4, 0.0f);
                if (end > begin)
                    shared->row(row + std::ptrdiff_t(begin - r.x) * 4, begin, y, end - begin);
                std::fill(row + std::ptrdiff_t(end - r.x) * 4, row + std::ptrdiff_t(r.width) * 4, 0.0f);
            }
        },
        [shared](const KernelByteOutput& out) {
            const PixelRect& r = out.region;
            // The buffer is reused from row to row but belongs to one call, so separate calls
            // share no scratch memory.
            std::vector<float> floats;
            for (int y = r.y; y < r.maxY(); ++y) {
                std::uint8_t* row = out.row(y);
                const auto [begin, end] = litPixels(*shared, y, r.x, r.width);
                // Pixels take four bytes here, and zero bytes stand for transparent ones, so dark
                // parts skip the float conversion.
                std::memset(row, 0, std::size_t(begin - r.x) * 4);
                if (end > begin) {
                    floats.resize(std::size_t(end - begin) * 4);
                    shared->row(floats.data(), begin, y, end - begin);
                    convertRowFromFloat(floats.data(), out.format,
                                        reinterpret_cast<std::byte*>(row + std::ptrdiff_t(begin - r.x) * 4), end - begin);
                }
                std::memset(row + std::ptrdiff_t(end - r.x) * 4, 0, std::size_t(r.maxX() - end) * 4);
            }
        });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace ci
