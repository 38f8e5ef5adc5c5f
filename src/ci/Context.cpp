#include "ci/Context.h"

#include "ci/ClampColors.h"
#include "ci/ImageNode.h"
#include "ci/PixelRows.h"
#include "ci/ShaperRows.h"
#include "platform/Log.h"

#include <hwy/cache_control.h>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace ci {
namespace {

constexpr cmsTagSignature kCurveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr cmsTagSignature kColorantTags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};

// Columns: the primaries' XYZ. False when a tag is missing.
bool readPrimaries(cmsHPROFILE profile, double m[3][3])
{
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorantTags[c]));
        if (!xyz)
            return false;
        m[0][c] = xyz->X;
        m[1][c] = xyz->Y;
        m[2][c] = xyz->Z;
    }
    return true;
}

bool invert(const double m[3][3], double inverse[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(det) > 1e-12))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of (c, r), transposed.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return true;
}

// lcms2 prefers these to a profile's matrix and curves.
constexpr cmsTagSignature kLutTags[] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag,
                                        cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag,
                                        cmsSigDToB2Tag, cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag};

bool isPlainMatrixShaper(cmsHPROFILE profile)
{
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    return std::none_of(std::begin(kLutTags), std::end(kLutTags),
                        [profile](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

// Null unless both profiles are RGB matrix-shapers without look-up tables.
std::unique_ptr<ShaperTables> makeShaperTables(cmsHPROFILE source, cmsHPROFILE destination)
{
    if (!isPlainMatrixShaper(source) || !isPlainMatrixShaper(destination))
        return nullptr;
    double from[3][3], to[3][3], toInverse[3][3];
    if (!readPrimaries(source, from) || !readPrimaries(destination, to) || !invert(to, toInverse))
        return nullptr;
    auto tables = std::make_unique<ShaperTables>();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += toInverse[r][k] * from[k][c];
            tables->matrix[r][c] = float(sum);
        }
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, kCurveTags[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(destination, kCurveTags[c]));
        if (!in || !out)
            return nullptr;
        cmsToneCurve* inverse = cmsReverseToneCurve(out);
        if (!inverse)
            return nullptr;
        for (int i = 0; i <= ShaperTables::kSteps; ++i) {
            const float t = float(i) / ShaperTables::kSteps;
            tables->linear[c][i] = cmsEvalToneCurveFloat(in, t);
            tables->encoded[c][i] = cmsEvalToneCurveFloat(inverse, t * t);
        }
        cmsFreeToneCurve(inverse);
    }
    tables->pairEnds();
    return tables;
}

// The conversion from the working space to one output space, made once per
// pair on first use. The lcms2 transform is created without its one-pixel
// cache, so many threads can use it at once.
//
// Float output keeps lcms2's float path, so values outside 0 to 1 survive.
// For 8-bit output that precision is lost anyway, so between matrix-shapers
// colour goes through tables instead of evaluating the tone curves per
// pixel. Pixels whose colour lies outside 0 to 1, and translucent ones that
// convert past 1 (the float path lets their premultiplied colour exceed
// alpha), take the float path, so the bytes stay those of the float path to
// within a step.
class ColorTransform {
public:
    ColorTransform(const ColorSpace& from, const ColorSpace& to)
    {
        const QByteArray a = from.iccProfile();
        const QByteArray b = to.iccProfile();
        cmsHPROFILE source = cmsOpenProfileFromMem(a.constData(), cmsUInt32Number(a.size()));
        cmsHPROFILE destination = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
        if (source && destination) {
            transform_ = cmsCreateTransform(source, TYPE_RGBA_FLT, destination, TYPE_RGBA_FLT, INTENT_PERCEPTUAL,
                                            cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
            if (transform_)
                tables_ = makeShaperTables(source, destination);
        }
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

    // Premultiplied pixels in place, for float and 16-bit output: lcms2 works
    // on unpremultiplied colour.
    void apply(float* pixels, int count) const
    {
        if (transform_)
            applyFloat(pixels, count);
    }

    // The bytes of an 8-bit format that convertRowFromFloat gives of the
    // converted pixels; the pixels are scratch.
    void applyToBytes(float* pixels, int count, PixelFormat format, std::byte* out) const
    {
        if (!tables_) {
            apply(pixels, count);
            convertRowFromFloat(pixels, format, out, count);
            return;
        }
        std::uint8_t needsFloat[kChunk];
        for (int start = 0; start < count; start += kChunk) {
            const int n = std::min(kChunk, count - start);
            float* chunk = pixels + 4 * std::ptrdiff_t(start);
            std::byte* bytes = out + 4 * std::ptrdiff_t(start);
            const ShaperBytes done = shaperRowToBytes(*tables_, chunk, n, format, bytes, needsFloat);
            if (done.flagged > 0)
                storeFlagged(chunk, done.converted, needsFloat, format, bytes);
            // The row's last few pixels, short of a vector.
            if (done.converted < n) {
                float* rest = chunk + 4 * done.converted;
                applyTables(rest, n - done.converted);
                convertRowFromFloat(rest, format, bytes + 4 * done.converted, n - done.converted);
            }
        }
    }

private:
    static constexpr int kChunk = 256;

    static void unpremultiply(float* p)
    {
        if (p[3] > 0) {
            const float k = 1.0f / p[3];
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
    }

    void applyFloat(float* pixels, int count) const
    {
        for (int i = 0; i < count; ++i)
            unpremultiply(pixels + 4 * i);
        cmsDoTransform(transform_, pixels, pixels, cmsUInt32Number(count));
        for (int i = 0; i < count; ++i) {
            float* p = pixels + 4 * i;
            p[0] *= p[3];
            p[1] *= p[3];
            p[2] *= p[3];
        }
    }

    // The pixels flagged by the tables, copied out and through the float
    // path, their alpha kept; answers how many, their places in `places`.
    int convertFlagged(const float* pixels, int count, const std::uint8_t* needsFloat, float* others,
                       int* places) const
    {
        int flagged = 0;
        for (int i = 0; i < count; ++i) {
            if (!needsFloat[i])
                continue;
            std::copy(pixels + 4 * i, pixels + 4 * i + 4, others + 4 * flagged);
            places[flagged++] = i;
        }
        if (flagged == 0)
            return 0;
        applyFloat(others, flagged);
        for (int j = 0; j < flagged; ++j)
            others[4 * j + 3] = pixels[4 * places[j] + 3];
        return flagged;
    }

    // The flagged pixels' bytes, rounded as a row's vectors round them: in a
    // whole number of vectors, as they lay in the row.
    void storeFlagged(const float* pixels, int count, const std::uint8_t* needsFloat, PixelFormat format,
                      std::byte* bytes) const
    {
        constexpr int vector = 8;
        float others[4 * (kChunk + vector)];
        std::byte stored[4 * (kChunk + vector)];
        int places[kChunk];
        const int flagged = convertFlagged(pixels, count, needsFloat, others, places);
        const int padded = (flagged + vector - 1) / vector * vector;
        std::fill(others + 4 * flagged, others + 4 * padded, 0.0f);
        convertRowFromFloat(others, format, stored, padded);
        for (int j = 0; j < flagged; ++j)
            std::copy(stored + 4 * j, stored + 4 * j + 4, bytes + 4 * places[j]);
    }

    // Up to a chunk of pixels in place.
    void applyTables(float* pixels, int count) const
    {
        std::uint8_t needsFloat[kChunk];
        float others[4 * kChunk];
        int places[kChunk];
        if (shaperRow(*tables_, pixels, count, needsFloat) == 0)
            return;
        const int flagged = convertFlagged(pixels, count, needsFloat, others, places);
        for (int j = 0; j < flagged; ++j)
            std::copy(others + 4 * j, others + 4 * j + 4, pixels + 4 * places[j]);
    }

    cmsHTRANSFORM transform_ = nullptr;
    std::unique_ptr<ShaperTables> tables_;
};

// Past this many bytes an output has left the caches before anyone reads it.
constexpr std::size_t kUncachedOutputBytes = std::size_t(8) << 20;

// `area` of a node that makes 8-bit pixels itself, written into the bitmap
// over all cores, tile by tile.
void renderBytesTiled(RenderState& state, const ImageNode& root, const PixelRect& area, std::byte* bitmap,
                      std::ptrdiff_t rowBytes, PixelFormat format)
{
    // The top row of the area is the first row of the bitmap.
    auto* bottomRow = reinterpret_cast<std::uint8_t*>(bitmap) + std::ptrdiff_t(area.height - 1) * rowBytes;
    const bool uncached = std::size_t(area.width) * std::size_t(area.height) * 4 >= kUncachedOutputBytes;
    // Tiles that meet on a cache line each write part of it through the
    // caches, which first reads it from memory: where rows keep their place
    // on the lines and the bytes allow, the tiles start at a line.
    const auto address = reinterpret_cast<std::uintptr_t>(bitmap);
    const int lead = uncached && rowBytes % 64 == 0 && address % 4 == 0 && root.bytesIndependentOfTiles()
        ? int((64 - address % 64) % 64 / 4)
        : 0;
    forEachTile(
        area, root.tileWidthWanted(),
        [&](const PixelRect& tile) {
            std::uint8_t* first = bottomRow - std::ptrdiff_t(tile.y - area.y) * rowBytes + std::ptrdiff_t(tile.x - area.x) * 4;
            root.renderBytes(state, tile, first, -rowBytes, format, uncached);
            // The tile's streamed stores ordered before the render is seen to end.
            if (uncached)
                hwy::FlushStream();
        },
        lead, root.tileHeightWanted());
}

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
    if (std::abs(rowBytes) < std::ptrdiff_t(area.width) * bpp) {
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
    // Float pixels that need no conversion are rendered where they go: copying
    // each tile out of scratch storage would cost as much as the render.
    if (format == PixelFormat::RGBAf && !transform && rowBytes % std::ptrdiff_t(sizeof(float)) == 0
        && reinterpret_cast<std::uintptr_t>(bitmap) % alignof(float) == 0) {
        const std::ptrdiff_t rowFloats = rowBytes / std::ptrdiff_t(sizeof(float));
        float* bottomRow = static_cast<float*>(bitmap) + std::ptrdiff_t(area.height - 1) * rowFloats;
        const bool uncached = std::size_t(area.width) * std::size_t(area.height) * 16 >= kUncachedOutputBytes;
        renderTiledInto(state, *root, PixelBuffer{area, bottomRow, -rowFloats, uncached});
        return;
    }
    // Bytes made straight from bytes: no float tile between.
    if (!transform && bpp == 4 && root->rendersBytes(area, format)) {
        renderBytesTiled(state, *root, area, destination, rowBytes, format);
        return;
    }
    // A closing colour clamp costs next to nothing in the store to bytes.
    const ImageNode* clamped = !transform && bpp == 4 ? clampedInput(*root) : nullptr;
    renderTiled(state, clamped ? *clamped : *root, area, [&](const PixelBuffer& tile) {
        for (int y = tile.region.y; y < tile.region.maxY(); ++y) {
            float* row = tile.row(y);
            // The top row of the area is the first row of the bitmap.
            std::byte* out = destination + std::ptrdiff_t(area.maxY() - 1 - y) * rowBytes
                + std::ptrdiff_t(tile.region.x - area.x) * bpp;
            // The next row up lies below in memory, where no prefetcher looks.
            if (y + 1 < area.maxY())
                prefetchBytes(out - rowBytes, std::size_t(tile.region.width) * std::size_t(bpp), true);
            if (transform && bpp == 4) {
                transform->applyToBytes(row, tile.region.width, format, out);
            } else if (clamped) {
                convertClampedRowFromFloat(row, format, out, tile.region.width);
            } else {
                if (transform)
                    transform->apply(row, tile.region.width);
                convertRowFromFloat(row, format, out, tile.region.width);
            }
        }
    });
}

namespace {

bool bitmapsLieOutside(const ImageNode& node, std::uintptr_t first, std::uintptr_t end,
                       std::unordered_set<const ImageNode*>& seen)
{
    if (!seen.insert(&node).second)
        return true;
    if (!node.inputs().empty()) {
        return std::all_of(node.inputs().begin(), node.inputs().end(),
                           [&](const NodePointer& input) { return bitmapsLieOutside(*input, first, end, seen); });
    }
    const PixelRect r = node.pixelExtent();
    if (r.isEmpty())
        return true;
    const std::uint8_t* bytes = nullptr;
    std::ptrdiff_t stride = 0;
    PixelFormat format = PixelFormat::BGRA8;
    if (!node.viewBytes(r, &bytes, &stride, &format))
        return false;
    const std::ptrdiff_t last = std::ptrdiff_t(r.height - 1) * stride;
    const auto low = reinterpret_cast<std::uintptr_t>(bytes) + std::uintptr_t(std::min<std::ptrdiff_t>(0, last));
    const auto high =
        reinterpret_cast<std::uintptr_t>(bytes) + std::uintptr_t(std::max<std::ptrdiff_t>(0, last) + r.width * 4);
    return high <= first || low >= end;
}

} // namespace

bool Context::readsOnlyBitmapsOutside(const Image& image, const void* memory, std::size_t length)
{
    if (image.isNull())
        return true;
    std::unordered_set<const ImageNode*> seen;
    const auto first = reinterpret_cast<std::uintptr_t>(memory);
    return bitmapsLieOutside(*image.node(), first, first + length, seen);
}

std::optional<PixelRect> Context::straightArea(const Image& image, const Rect& bounds,
                                              const ColorSpace& colorSpace) const
{
    if (image.isNull() || isInfiniteRect(bounds))
        return std::nullopt;
    const PixelRect area = pixelsCentredIn(bounds);
    const ColorSpace& output = colorSpace.isNull() ? d_->options.outputColorSpace : colorSpace;
    if (area.isEmpty() || !(output == d_->options.workingColorSpace))
        return std::nullopt;
    return area;
}

bool Context::rendersBytesStraight(const Image& image, const Rect& bounds, PixelFormat format,
                                   const ColorSpace& colorSpace) const
{
    if (bytesPerPixel(format) != 4)
        return false;
    const std::optional<PixelRect> area = straightArea(image, bounds, colorSpace);
    return area && planRender(image.node())->rendersBytes(*area, format);
}

bool Context::viewBytes(const Image& image, const Rect& bounds, const ColorSpace& colorSpace,
                        const std::uint8_t** rows, std::ptrdiff_t* rowBytes, PixelFormat* format) const
{
    const std::optional<PixelRect> area = straightArea(image, bounds, colorSpace);
    if (!area)
        return false;
    const std::uint8_t* bottomRow = nullptr;
    std::ptrdiff_t upward = 0;
    PixelFormat stored{};
    if (!planRender(image.node())->viewBytes(*area, &bottomRow, &upward, &stored) || bytesPerPixel(stored) != 4)
        return false;
    *rows = bottomRow + std::ptrdiff_t(area->height - 1) * upward;
    *rowBytes = -upward;
    *format = stored;
    return true;
}

} // namespace ci
