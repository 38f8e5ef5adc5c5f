#include "ci/Context.h"

#include "ci/ImageNode.h"
#include "ci/PixelRows.h"
#include "platform/Log.h"

#include <lcms2.h>

#include <atomic>
#include <map>
#include <mutex>

namespace ci {
namespace {

// A float RGBA transform between two spaces, made once per pair. Created
// without lcms2's one-pixel cache, so many threads can use it at once.
class ColorTransform {
public:
    ColorTransform(const ColorSpace& from, const ColorSpace& to)
    {
        const QByteArray a = from.iccProfile();
        const QByteArray b = to.iccProfile();
        cmsHPROFILE source = cmsOpenProfileFromMem(a.constData(), cmsUInt32Number(a.size()));
        cmsHPROFILE destination = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
        if (source && destination)
            transform_ = cmsCreateTransform(source, TYPE_RGBA_FLT, destination, TYPE_RGBA_FLT, INTENT_PERCEPTUAL,
                                            cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        if (source)
            cmsCloseProfile(source);
        if (destination)
            cmsCloseProfile(destination);
        if (!transform_)
            ZV_LOG(QStringLiteral("No colour transform from \"%1\" to \"%2\"; pixels are left as they are")
                       .arg(from.name(), to.name()));
    }
    ~ColorTransform()
    {
        if (transform_)
            cmsDeleteTransform(transform_);
    }
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;

    // Premultiplied pixels in place: lcms2 works on unpremultiplied colour.
    void apply(float* pixels, int count) const
    {
        if (!transform_)
            return;
        for (int i = 0; i < count; ++i) {
            float* p = pixels + 4 * i;
            if (p[3] > 0) {
                const float k = 1.0f / p[3];
                p[0] *= k;
                p[1] *= k;
                p[2] *= k;
            }
        }
        cmsDoTransform(transform_, pixels, pixels, cmsUInt32Number(count));
        for (int i = 0; i < count; ++i) {
            float* p = pixels + 4 * i;
            p[0] *= p[3];
            p[1] *= p[3];
            p[2] *= p[3];
        }
    }

private:
    cmsHTRANSFORM transform_ = nullptr;
};

} // namespace

struct Context::Private {
    Options options;
    std::uint64_t identity = 0;
    mutable std::mutex mutex;
    mutable std::map<QByteArray, std::shared_ptr<const ColorTransform>> transforms;

    std::shared_ptr<const ColorTransform> transformTo(const ColorSpace& output) const
    {
        std::lock_guard lock(mutex);
        auto& slot = transforms[output.identity()];
        if (!slot)
            slot = std::make_shared<const ColorTransform>(options.workingColorSpace, output);
        return slot;
    }
};

Context::Context() : Context(Options()) {}

Context::Context(const Options& options) : d_(std::make_unique<Private>())
{
    static std::atomic<std::uint64_t> contexts{0};
    d_->identity = ++contexts;
    d_->options = options;
    if (d_->options.workingColorSpace.isNull())
        d_->options.workingColorSpace = ColorSpace::sRGB();
    if (d_->options.outputColorSpace.isNull())
        d_->options.outputColorSpace = d_->options.workingColorSpace;
}

Context::~Context() = default;

std::uint64_t Context::identity() const
{
    return d_->identity;
}

const ColorSpace& Context::workingColorSpace() const
{
    return d_->options.workingColorSpace;
}

const ColorSpace& Context::outputColorSpace() const
{
    return d_->options.outputColorSpace;
}

void Context::render(const Image& image, void* bitmap, std::ptrdiff_t rowBytes, const Rect& bounds,
                     PixelFormat format) const
{
    render(image, bitmap, rowBytes, bounds, format, d_->options.outputColorSpace);
}

void Context::render(const Image& image, void* bitmap, std::ptrdiff_t rowBytes, const Rect& bounds,
                     PixelFormat format, const ColorSpace& colorSpace) const
{
    if (image.isNull() || !bitmap)
        return;
    if (isInfiniteRect(bounds)) {
        ZV_LOG(QStringLiteral("Render refused: the bounds are infinite"));
        return;
    }
    const PixelRect area = pixelsCentredIn(bounds);
    if (area.isEmpty())
        return;
    const int bpp = bytesPerPixel(format);
    if (rowBytes < std::ptrdiff_t(area.width) * bpp) {
        ZV_LOG(QStringLiteral("Render refused: row bytes %1 are fewer than the %2 bytes of a row")
                   .arg(rowBytes)
                   .arg(std::ptrdiff_t(area.width) * bpp));
        return;
    }
    const ColorSpace& output = colorSpace.isNull() ? d_->options.outputColorSpace : colorSpace;
    std::shared_ptr<const ColorTransform> transform;
    if (!(output == d_->options.workingColorSpace))
        transform = d_->transformTo(output);

    auto* destination = static_cast<std::byte*>(bitmap);
    RenderState state;
    state.setContextIdentity(d_->identity);
    const NodePointer root = planRender(image.node());
    renderTiled(state, *root, area, [&](const PixelBuffer& tile) {
        for (int y = tile.region.y; y < tile.region.maxY(); ++y) {
            float* row = tile.row(y);
            if (transform)
                transform->apply(row, tile.region.width);
            // The top row of the area is the first row of the bitmap.
            std::byte* out = destination + std::ptrdiff_t(area.maxY() - 1 - y) * rowBytes
                + std::ptrdiff_t(tile.region.x - area.x) * bpp;
            convertRowFromFloat(row, format, out, tile.region.width);
        }
    });
}

} // namespace ci
