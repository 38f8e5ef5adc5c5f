// The image makers and operations, and the graph nodes behind them.

#include "ci/Image.h"

#include "ci/ImageNode.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"
#include "ci/TransformNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ci {

// BitmapNode uses this for its row offsets, and the bitmap makers use it to check that a row is
// long enough. A result of 4 also marks the formats whose stored bytes can be viewed or copied
// directly.
int bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::ARGB8:
    case PixelFormat::RGBA8:
        return 4;
    case PixelFormat::RGBA16:
        return 8;
    case PixelFormat::RGBAf:
        return 16;
    }
    return 4;
}

namespace {

// Pixels in memory, first row at the top.
class BitmapNode final : public ImageNode {
public:
    // The pixels are not copied: bytes must stay valid as long as the node lives, which holding
    // owner ensures. With a null owner, that duty stays with the caller.
    BitmapNode(const std::byte* bytes, std::ptrdiff_t rowBytes, int width, int height, PixelFormat format,
               std::shared_ptr<const void> owner)
        : ImageNode(Rect(0, 0, width, height)), bytes_(bytes), rowBytes_(rowBytes), height_(height),
          format_(format), owner_(std::move(owner))
    {
    }

    void render(RenderState&, const PixelBuffer& out) const override
    {
        const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
        clearOutside(out, inside);
        const int bpp = bytesPerPixel(format_);
        for (int y = inside.y; y < inside.maxY(); ++y) {
            // Fused kernels ask for one row at a time, many bitmaps in turn:
            // the processor's own prefetcher does not see the next row coming.
            if (y + 1 < pixelExtent().maxY())
                prefetchBytes(rowAt(y + 1, inside.x), std::size_t(inside.width) * std::size_t(bpp));
            convertRowToFloat(rowAt(y, inside.x), format_, out.pixel(inside.x, y), inside.width);
        }
    }

    // ClampNode and CropNode ask this of their input. For a true answer, ClampNode renders one row
    // at a time straight into its output instead of rendering the whole source region first.
    bool rendersRowsCheaply() const override { return true; }

    // Its own 8-bit pixels copied, reordered for another byte order: what
    // its float render rounds to, without the floats.
    bool rendersBytes(const PixelRect& region, PixelFormat format) const override
    {
        // The region must lie wholly inside the bitmap, because renderBytes writes no transparent
        // surroundings and would read outside the rows. Formats of 8 or 16 bytes a pixel are
        // turned down, as they need conversion and not just reordering.
        return bytesPerPixel(format_) == 4 && bytesPerPixel(format) == 4
            && intersectPixelRects(region, pixelExtent()) == region;
    }
    bool bytesIndependentOfTiles() const override { return true; }
    void renderBytes(RenderState&, const PixelRect& region, std::uint8_t* out, std::ptrdiff_t outStride,
                     PixelFormat outFormat, bool) const override
    {
        const std::size_t length = std::size_t(region.width) * 4;
        const ByteOrder from = byteOrder(format_), to = byteOrder(outFormat);
        // BGRA and RGBA differ in the first and third byte only.
        const bool swapsFirstAndThird = from.a == to.a && from.g == to.g && from.r == to.b && from.a == 3
            && from.g == 1;
        for (int y = region.y; y < region.maxY(); ++y, out += outStride) {
            const auto* in = reinterpret_cast<const std::uint8_t*>(rowAt(y, region.x));
            if (format_ == outFormat) {
                std::memcpy(out, in, length);
                continue;
            }
            if (swapsFirstAndThird) {
                for (std::size_t x = 0; x < length; x += 4) {
                    std::uint32_t pixel;
                    // Copied through memcpy because nothing guarantees that a row starts on a
                    // four-byte boundary.
                    std::memcpy(&pixel, in + x, 4);
                    // Green and alpha stay under the mask while the outer colours trade places. On
                    // a little-endian machine 0x80102030 keeps 0x80002000, moves 0x10 down and
                    // 0x30 up, and gives 0x80302010.
                    pixel = (pixel & 0xff00ff00u) | (pixel >> 16 & 0xffu) | (pixel & 0xffu) << 16;
                    std::memcpy(out + x, &pixel, 4);
                }
                continue;
            }
            // Orders with alpha in another place, such as ARGB to BGRA, move each channel by its
            // own offset.
            for (std::size_t x = 0; x < length; x += 4) {
                out[x + to.r] = in[x + from.r];
                out[x + to.g] = in[x + from.g];
                out[x + to.b] = in[x + from.b];
                out[x + to.a] = in[x + from.a];
            }
        }
    }

    bool viewPixels(RenderState&, const PixelRect& region, const float** pixels, std::ptrdiff_t* stride) const override
    {
        // A view hands out the stored floats themselves, so the format must already be RGBAf, the
        // address aligned for float, and each row a whole number of 16-byte pixels. The stride
        // below then divides exactly.
        if (format_ != PixelFormat::RGBAf || rowBytes_ % 16 != 0 || reinterpret_cast<std::uintptr_t>(bytes_) % 4 != 0)
            return false;
        if (intersectPixelRects(region, pixelExtent()) != region)
            return false;
        // Rows are stored top first while y counts upward, so the view starts at the region's
        // lowest row and steps backward through memory. With a height of 4, y = 1 is stored row 2
        // and y = 2 is stored row 1. The stride counts floats: rows of 32 bytes give −8.
        const std::byte* row = bytes_ + std::ptrdiff_t(height_ - 1 - region.y) * rowBytes_;
        *pixels = reinterpret_cast<const float*>(row) + std::ptrdiff_t(region.x) * 4;
        *stride = -rowBytes_ / 4;
        return true;
    }

    bool viewBytes(const PixelRect& region, const std::uint8_t** bytes, std::ptrdiff_t* stride,
                   PixelFormat* format) const override
    {
        if (bytesPerPixel(format_) != 4 || intersectPixelRects(region, pixelExtent()) != region)
            return false;
        // Same flip as in viewPixels, but the stride counts bytes. The bytes come in the bitmap's
        // own order, reported through format, so a caller has to read that before picking
        // channels.
        const std::byte* row = bytes_ + std::ptrdiff_t(height_ - 1 - region.y) * rowBytes_;
        *bytes = reinterpret_cast<const std::uint8_t*>(row) + std::ptrdiff_t(region.x) * 4;
        *stride = -rowBytes_;
        *format = format_;
        return true;
    }

private:
    const std::byte* rowAt(int y, int x) const
    {
        // The last stored row is y = 0: with a height of 4, y = 0 lies three rows past bytes_, and
        // y = 3 lies at bytes_ itself.
        return bytes_ + std::ptrdiff_t(height_ - 1 - y) * rowBytes_ + std::ptrdiff_t(x) * bytesPerPixel(format_);
    }

    const std::byte* bytes_;
    std::ptrdiff_t rowBytes_;
    int height_;
    PixelFormat format_;
    // Not read anywhere in the class; holding it keeps the memory behind bytes_ alive.
    std::shared_ptr<const void> owner_;
};

class ConstantColorNode final : public ImageNode {
public:
    // The colour is premultiplied once here, so render only copies the same 16 bytes into each
    // pixel.
    explicit ConstantColorNode(const Color& color) : ImageNode(infiniteRect()), pixel_(color.premultiplied()) {}

    void render(RenderState&, const PixelBuffer& out) const override
    {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* row = out.row(y);
            for (int x = 0; x < out.region.width; ++x)
                std::memcpy(row + 4 * x, pixel_.data(), 16);
        }
    }
    bool rendersRowsCheaply() const override { return true; }
    NodePointer transformedBelow(const AffineTransform&, Sampling, const TransformInput&) const override
    {
        // One colour over an infinite extent looks the same after any transform, so the node
        // stands for its own transformed result and no resampling is needed.
        return shared_from_this();
    }

private:
    std::array<float, 4> pixel_;
};

class EmptyNode final : public ImageNode {
public:
    EmptyNode() : ImageNode(nullRect()) {}
    void render(RenderState&, const PixelBuffer& out) const override { clearBuffer(out); }
    bool rendersRowsCheaply() const override { return true; }
    NodePointer transformedBelow(const AffineTransform&, Sampling, const TransformInput&) const override
    {
        // Nothing stays nothing under a transform, so the same node serves again.
        return shared_from_this();
    }
};

Image emptyImageShared()
{
    // One node is shared by all empty images. That works because it has no state of its own, and
    // the initialisation of a local static is thread-safe.
    static const Image empty(std::make_shared<EmptyNode>());
    return empty;
}

// The rows of `inside` from another reader, transparent around them.
class CroppedRows final : public RowReader {
public:
    CroppedRows(std::unique_ptr<RowReader> rows, const PixelRect& region, const PixelRect& inside)
        : rows_(std::move(rows)), region_(region), inside_(inside)
    {
    }

    void readRow(int y, float* out) override
    {
        // The row is wrapped as a buffer one pixel high, so that the inner reader can write its
        // part in place at inside_.x. That reader was made for inside_ alone, hence rows above or
        // below it are only cleared and not passed on.
        const PixelBuffer row{{region_.x, y, region_.width, 1}, out, std::ptrdiff_t(region_.width) * 4};
        clearOutside(row, inside_);
        if (y >= inside_.y && y < inside_.maxY())
            rows_->readRow(y, row.pixel(inside_.x, y));
    }

private:
    std::unique_ptr<RowReader> rows_;
    PixelRect region_;
    PixelRect inside_;
};

// The input's pixels whose centres lie inside the rectangle.
PixelRect pixelsKeptBy(const Rect& rect, const ImageNode& input)
{
    // Cutting to infiniteRect() comes first, so that the conversion to whole pixels gets bounded
    // coordinates. A rectangle from x = 0.6 to 3.4 keeps pixels 1 and 2, whose centres are 1.5 and
    // 2.5; pixels 0 and 3 have their centres outside.
    return intersectPixelRects(pixelsCentredIn(intersectRects(rect, infiniteRect())), input.pixelExtent());
}

// Keeps the pixels whose centres lie inside the rectangle.
class CropNode final : public ImageNode {
public:
    // The extent may be fractional, while keep_ holds whole pixels and decides what is drawn. The
    // pointer is copied into the base and not moved, because keep_ is worked out from it
    // afterwards. rect_ is stored as given so that withInputs can work out keep_ anew for another
    // input.
    CropNode(NodePointer input, const Rect& rect)
        : ImageNode(intersectRects(input->extent(), rect), {input}), rect_(rect), keep_(pixelsKeptBy(rect, *input))
    {
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<CropNode>(std::move(inputs.front()), rect_);
    }

    NodePointer transformedBelow(const AffineTransform& transform, Sampling sampling,
                                 const TransformInput& transformInput) const override;

    Rect regionOfInterest(int, const Rect& rect) const override
    {
        return intersectRects(rect, keep_.toRect());
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const PixelRect inside = intersectPixelRects(out.region, keep_);
        clearOutside(out, inside);
        // When no kept pixel falls in the region, clearing was all the work and the input is not
        // evaluated.
        if (!inside.isEmpty())
            inputs().front()->render(state, out.sub(inside));
    }

    bool rendersRowsCheaply() const override { return inputs().front()->rendersRowsCheaply(); }

    std::unique_ptr<RowReader> rowReader(RenderState& state, const PixelRect& region) const override
    {
        const PixelRect inside = intersectPixelRects(region, keep_);
        // Null comes back both when the region holds no kept pixel and when the input offers no
        // reader. Otherwise the input's reader covers only the kept part, and CroppedRows adds the
        // transparent surroundings.
        if (inside.isEmpty())
            return nullptr;
        std::unique_ptr<RowReader> rows = inputs().front()->rowReader(state, inside);
        if (!rows)
            return nullptr;
        return std::make_unique<CroppedRows>(std::move(rows), region, inside);
    }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        // A view cannot blank out pixels, so it is passed on only when the whole region is kept;
        // otherwise pixels that were cut away would show through.
        return intersectPixelRects(region, keep_) == region
            && inputs().front()->viewPixels(state, region, pixels, stride);
    }

    bool viewBytes(const PixelRect& region, const std::uint8_t** bytes, std::ptrdiff_t* stride,
                   PixelFormat* format) const override
    {
        return intersectPixelRects(region, keep_) == region
            && inputs().front()->viewBytes(region, bytes, stride, format);
    }

private:
    Rect rect_;
    PixelRect keep_;
};

// The edge pixels repeated outward.
class ClampNode final : public ImageNode {
public:
    // The clamps in this class need edge_ to hold at least one pixel, since std::clamp requires
    // its lower bound not to exceed its upper. imageByClampingToExtent returns the empty image
    // instead of building a node on an input without pixels.
    explicit ClampNode(NodePointer input) : ImageNode(infiniteRect(), {input}), edge_(input->pixelExtent()) {}

    Rect regionOfInterest(int, const Rect& rect) const override
    {
        return clampedPixels(pixelsTouchedBy(rect)).toRect();
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        if (inputs().front()->rendersRowsCheaply()) {
            renderRowByRow(state, out);
            return;
        }
        // Only the nearest input pixels are rendered, once for the whole region. Each output row
        // is then filled in three parts: the left edge pixel repeated, the stretch over the input,
        // and the right edge pixel repeated.
        const PixelRect source = clampedPixels(out.region);
        RenderedRegion pixels = renderRegion(state, *inputs().front(), source);
        const PixelRect& r = out.region;
        // Limits of the stretch over the input, held within the region. For input pixels 0 to 9
        // and a region from −2 up to 4 they are 0 and 4, so two pixels repeat the left edge. For a
        // region from 12 up to 15 both are 12: the stretch is empty and the right edge fills
        // everything.
        const int middle0 = std::clamp(edge_.x, r.x, r.maxX());
        const int middle1 = std::clamp(edge_.maxX(), r.x, r.maxX());
        for (int y = r.y; y < r.maxY(); ++y) {
            // Rows above or below the input read its nearest edge row.
            const float* in = pixels.row(std::clamp(y, edge_.y, edge_.maxY() - 1));
            auto sourcePixel = [&](int x) { return in + std::ptrdiff_t(x - source.x) * 4; };
            float* row = out.row(y);
            const float* first = sourcePixel(std::clamp(r.x, edge_.x, edge_.maxX() - 1));
            for (int x = r.x; x < middle0; ++x)
                std::memcpy(row + std::ptrdiff_t(x - r.x) * 4, first, 16);
            if (middle1 > middle0)
                std::memcpy(row + std::ptrdiff_t(middle0 - r.x) * 4, sourcePixel(middle0),
                            std::size_t(middle1 - middle0) * 16);
            const float* last = sourcePixel(std::clamp(r.maxX() - 1, edge_.x, edge_.maxX() - 1));
            for (int x = std::max(middle1, r.x); x < r.maxX(); ++x)
                std::memcpy(row + std::ptrdiff_t(x - r.x) * 4, last, 16);
        }
    }

    bool rendersRowsCheaply() const override { return inputs().front()->rendersRowsCheaply(); }

    // Within the edge the clamped image is its input.
    bool viewBytes(const PixelRect& region, const std::uint8_t** bytes, std::ptrdiff_t* stride,
                   PixelFormat* format) const override
    {
        return intersectPixelRects(region, edge_) == region && inputs().front()->viewBytes(region, bytes, stride, format);
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<ClampNode>(std::move(inputs.front()));
    }

private:
    // Each row's part over the input straight into the output, then its edge
    // pixels repeated: no copy of the input first.
    void renderRowByRow(RenderState& state, const PixelBuffer& out) const
    {
        const ImageNode& input = *inputs().front();
        const PixelRect& r = out.region;
        const int middle0 = std::clamp(edge_.x, r.x, r.maxX());
        const int middle1 = std::clamp(edge_.maxX(), r.x, r.maxX());
        for (int y = r.y; y < r.maxY(); ++y) {
            const int sourceY = std::clamp(y, edge_.y, edge_.maxY() - 1);
            float* row = out.row(y);
            float edgePixel[4];
            const float* first = edgePixel;
            const float* last = edgePixel;
            // The stretch has to be rendered before the edges are filled, because first and last
            // point at its end pixels in the output row itself.
            if (middle1 > middle0) {
                float* middle = row + std::ptrdiff_t(middle0 - r.x) * 4;
                input.render(state, {{middle0, sourceY, middle1 - middle0, 1}, middle, out.stride});
                first = middle;
                last = row + std::ptrdiff_t(middle1 - 1 - r.x) * 4;
            } else {
                // Here the region lies wholly to one side of the input, so a single pixel serves
                // the whole row. With input pixels 0 to 9, a region starting at 12 takes pixel 9
                // and one that ends left of 0 takes pixel 0.
                const int sourceX = std::clamp(r.x, edge_.x, edge_.maxX() - 1);
                input.render(state, {{sourceX, sourceY, 1, 1}, edgePixel, 4});
            }
            for (int x = r.x; x < middle0; ++x)
                std::memcpy(row + std::ptrdiff_t(x - r.x) * 4, first, 16);
            for (int x = std::max(middle1, r.x); x < r.maxX(); ++x)
                std::memcpy(row + std::ptrdiff_t(x - r.x) * 4, last, 16);
        }
    }

    PixelRect clampedPixels(const PixelRect& r) const
    {
        // Both end pixels are clamped, not the width, so the result holds at least one pixel even
        // for a region far outside. With input pixels 0 to 9, x from 8 to 12 becomes 8 to 9, and x
        // from −5 to −3 becomes pixel 0 alone.
        const int x0 = std::clamp(r.x, edge_.x, edge_.maxX() - 1);
        const int x1 = std::clamp(r.maxX() - 1, edge_.x, edge_.maxX() - 1);
        const int y0 = std::clamp(r.y, edge_.y, edge_.maxY() - 1);
        const int y1 = std::clamp(r.maxY() - 1, edge_.y, edge_.maxY() - 1);
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    PixelRect edge_;
};

// Only where the image under the cut goes on as the kept pixels end, as
// a clamped image does (moved or not): the weighing at the edges then
// gives what sampling across the cut did, where elsewhere the pixels cut
// away would show in the edge pixels. Crops of crops become one first:
// each would weigh the same edge again.
NodePointer CropNode::transformedBelow(const AffineTransform& transform, Sampling sampling,
                                      const TransformInput& transformInput) const
{
    PixelRect keep = keep_;
    NodePointer below = inputs().front();
    // After the loop, keep holds the pixels common to the whole run of crops, and below is the
    // first node that is not a crop.
    while (const auto* inner = dynamic_cast<const CropNode*>(below.get())) {
        keep = intersectPixelRects(keep, inner->keep_);
        below = inner->inputs().front();
    }
    const ImageNode* clamped = below.get();
    // Looks through a single transform only; a clamped image moved by several stacked transform
    // nodes is not recognised, and null is returned.
    if (const auto* moved = dynamic_cast<const TransformNode*>(clamped))
        clamped = moved->inputs().front().get();
    if (!dynamic_cast<const ClampNode*>(clamped))
        return nullptr;
    if (keep.isEmpty())
        return emptyImageShared().node();
    // The resampled input is the node beneath all the crops, so pixels just outside the cut are
    // still there to sample. keep stays in coordinates before the transform, which is why the
    // inverse goes along to lead output points back to it.
    return makeResampledCrop(transformInput(below), keep, transform.inverted(), sampling);
}

// Evaluated once per render for what the graph needs of it (see prepareIntermediates).
class IntermediateNode final : public ImageNode {
public:
    explicit IntermediateNode(NodePointer input) : ImageNode(input->extent(), {input}) { markIntermediate(); }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<IntermediateNode>(std::move(inputs.front()));
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        // If no stored result can be copied, the input is rendered directly, so the node also
        // works where nothing was prepared for it.
        if (!copyIntermediate(state, *this, out))
            inputs().front()->render(state, out);
    }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        // Unlike render there is no fallback here: without a stored result to view, the caller
        // gets false.
        return viewIntermediate(state, *this, region, pixels, stride);
    }
};

} // namespace

Rect Image::extent() const
{
    // An Image without a node is null, which differs from the empty image: that one has an
    // EmptyNode and can be used in further operations, while most operations on a null image give
    // a null image back.
    return node_ ? node_->extent() : nullRect();
}

Image Image::imageWithBitmap(const void* bytes, std::ptrdiff_t rowBytes, int width, int height, PixelFormat format,
                             std::shared_ptr<const void> owner)
{
    // Sizes are checked before bytes, so a bitmap of no width or height is a valid empty image
    // even with a null pointer. Missing bytes or short rows give a null image instead. Three RGBA8
    // pixels need rowBytes of at least 12, and a negative rowBytes is refused.
    if (width <= 0 || height <= 0)
        return emptyImage();
    if (!bytes || rowBytes < std::ptrdiff_t(width) * bytesPerPixel(format)) {
        ZV_LOG(QStringLiteral("Bitmap image without bytes or with rows shorter than its width"));
        return {};
    }
    return Image(std::make_shared<BitmapNode>(static_cast<const std::byte*>(bytes), rowBytes, width, height, format,
                                              std::move(owner)));
}

Image Image::imageWithBitmapCopy(const void* bytes, std::ptrdiff_t rowBytes, int width, int height,
                                 PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return emptyImage();
    if (!bytes || rowBytes < std::ptrdiff_t(width) * bytesPerPixel(format)) {
        ZV_LOG(QStringLiteral("Bitmap image without bytes or with rows shorter than its width"));
        return {};
    }
    const std::ptrdiff_t length = std::ptrdiff_t(width) * bytesPerPixel(format);
    // Rows are padded up to a multiple of 16 bytes, which viewPixels asks of RGBAf bitmaps. Three
    // RGBA16 pixels take 24 bytes and get rows of 32.
    const std::ptrdiff_t copyRowBytes = (length + 15) / 16 * 16;
    auto storage = std::shared_ptr<std::byte[]>(new std::byte[std::size_t(copyRowBytes) * std::size_t(height)]);
    // Only the pixels of each row are copied, so the source's padding is not read and its last row
    // may end right after its last pixel.
    for (int y = 0; y < height; ++y)
        std::memcpy(storage.get() + std::ptrdiff_t(y) * copyRowBytes,
                    static_cast<const std::byte*>(bytes) + std::ptrdiff_t(y) * rowBytes, std::size_t(length));
    const std::byte* data = storage.get();
    // The owner passed on points at the data but shares the count of storage, so the copy is freed
    // with the last node or image that uses it.
    return Image(std::make_shared<BitmapNode>(data, copyRowBytes, width, height, format,
                                              std::shared_ptr<const void>(storage, data)));
}

Image Image::imageWithColor(const Color& color)
{
    return Image(std::make_shared<ConstantColorNode>(color));
}

Image Image::emptyImage()
{
    return emptyImageShared();
}

Image Image::imageByApplyingTransform(const AffineTransform& transform, Sampling sampling) const
{
    if (!node_)
        return {};
    if (transform.isIdentity())
        return *this;
    bool invertible = false;
    // Called just for the flag. A transform that flattens the plane to a line or point leaves no
    // area to show, and transformedBelow later relies on being able to invert it.
    transform.inverted(&invertible);
    if (!invertible)
        return emptyImage();
    if (isEmptyExtent(extent()))
        return emptyImage();
    return Image(std::make_shared<TransformNode>(node_, transform, sampling));
}

Image Image::imageByCroppingToRect(const Rect& rect) const
{
    if (!node_)
        return {};
    // A rectangle that misses the image gives the empty image, not a null one.
    const Rect kept = intersectRects(extent(), rect);
    if (isEmptyExtent(kept))
        return emptyImage();
    // A cut that keeps every pixel is none: the image itself, so that a
    // reducing transform above it still reaches what lies beneath (a
    // preview made at the view's size and enlarged is seen at that size).
    if (kept == extent() && pixelsKeptBy(rect, *node_) == node_->pixelExtent())
        return *this;
    return Image(std::make_shared<CropNode>(node_, rect));
}

Image Image::imageByCompositingOverImage(const Image& background) const
{
    if (!node_ || background.isNull())
        return {};
    // Built once and shared by all calls. This image is input 0 and the background input 1;
    // swapping them would put the background on top.
    static const ColorKernel sourceOver("CISourceOverCompositing", 2, [](const ColorKernelSpan& span) {
        sourceOverRow(span.inputs[0], span.inputs[1], span.output, span.count);
    });
    // The result covers both images, so an infinite background makes it infinite.
    return sourceOver.apply(uniteRects(extent(), background.extent()), {*this, background});
}

Image Image::imageByClampingToExtent() const
{
    if (!node_)
        return {};
    // An infinite extent has no edge to repeat.
    if (isInfinite())
        return *this;
    // The extent can have area and yet hold no whole pixel, so both are checked: ClampNode needs a
    // pixel to repeat.
    if (isEmptyExtent(extent()) || node_->pixelExtent().isEmpty())
        return emptyImage();
    return Image(std::make_shared<ClampNode>(node_));
}

Image Image::imageByInsertingIntermediate() const
{
    if (!node_)
        return {};
    return Image(std::make_shared<IntermediateNode>(node_));
}

} // namespace ci
