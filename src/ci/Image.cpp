// The image makers and operations, and the graph nodes behind them.

#include "ci/Image.h"

#include "ci/ImageNode.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ci {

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

using NodePointer = std::shared_ptr<const ImageNode>;

// Pixels in memory, first row at the top.
class BitmapNode final : public ImageNode {
public:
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
            const std::byte* source = bytes_ + std::ptrdiff_t(height_ - 1 - y) * rowBytes_ + std::ptrdiff_t(inside.x) * bpp;
            convertRowToFloat(source, format_, out.pixel(inside.x, y), inside.width);
        }
    }

    bool rendersRowsCheaply() const override { return true; }

    bool viewPixels(RenderState&, const PixelRect& region, const float** pixels, std::ptrdiff_t* stride) const override
    {
        if (format_ != PixelFormat::RGBAf || rowBytes_ % 16 != 0 || reinterpret_cast<std::uintptr_t>(bytes_) % 4 != 0)
            return false;
        if (intersectPixelRects(region, pixelExtent()) != region)
            return false;
        const std::byte* row = bytes_ + std::ptrdiff_t(height_ - 1 - region.y) * rowBytes_;
        *pixels = reinterpret_cast<const float*>(row) + std::ptrdiff_t(region.x) * 4;
        *stride = -rowBytes_ / 4;
        return true;
    }

private:
    const std::byte* bytes_;
    std::ptrdiff_t rowBytes_;
    int height_;
    PixelFormat format_;
    std::shared_ptr<const void> owner_;
};

class ConstantColorNode final : public ImageNode {
public:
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

private:
    std::array<float, 4> pixel_;
};

class EmptyNode final : public ImageNode {
public:
    EmptyNode() : ImageNode(nullRect()) {}
    void render(RenderState&, const PixelBuffer& out) const override { clearBuffer(out); }
    bool rendersRowsCheaply() const override { return true; }
};

// Keeps the pixels whose centres lie inside the rectangle.
class CropNode final : public ImageNode {
public:
    CropNode(NodePointer input, const Rect& rect)
        : ImageNode(intersectRects(input->extent(), rect), {input}),
          keep_(intersectPixelRects(pixelsCentredIn(intersectRects(rect, infiniteRect())), input->pixelExtent()))
    {
    }

    Rect regionOfInterest(int, const Rect& rect) const override
    {
        return intersectRects(rect, keep_.toRect());
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const PixelRect inside = intersectPixelRects(out.region, keep_);
        clearOutside(out, inside);
        if (!inside.isEmpty())
            inputs().front()->render(state, out.sub(inside));
    }

    bool rendersRowsCheaply() const override { return inputs().front()->rendersRowsCheaply(); }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        return intersectPixelRects(region, keep_) == region
            && inputs().front()->viewPixels(state, region, pixels, stride);
    }

private:
    PixelRect keep_;
};

bool isWholePixelTranslation(const AffineTransform& t)
{
    return t.isTranslationOnly() && t.tx == std::floor(t.tx) && t.ty == std::floor(t.ty)
        && std::abs(t.tx) < double(1 << 28) && std::abs(t.ty) < double(1 << 28);
}

class TransformNode final : public ImageNode {
public:
    TransformNode(NodePointer input, const AffineTransform& transform, Sampling sampling)
        : ImageNode(transform.apply(input->extent()), {input}), inverse_(transform.inverted()), sampling_(sampling), wholePixels_(isWholePixelTranslation(transform)),
          dx_(wholePixels_ ? int(transform.tx) : 0), dy_(wholePixels_ ? int(transform.ty) : 0)
    {
    }

    Rect regionOfInterest(int, const Rect& rect) const override
    {
        if (wholePixels_)
            return offsetRect(rect, -dx_, -dy_);
        // One pixel more on each side for the filter's footprint.
        return outsetRect(inverse_.apply(rect), 1, 1);
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const ImageNode& input = *inputs().front();
        if (wholePixels_) {
            // The same memory, seen from the input's coordinates.
            const PixelRect moved{out.region.x - dx_, out.region.y - dy_, out.region.width, out.region.height};
            input.render(state, {moved, out.pixels, out.stride});
            return;
        }
        const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
        clearOutside(out, inside);
        if (inside.isEmpty())
            return;
        const PixelRect source =
            intersectPixelRects(pixelsTouchedBy(regionOfInterest(0, inside.toRect())), input.pixelExtent());
        RenderedRegion pixels = renderRegion(state, input, source);
        Sampler sampler(Image(), sampling_, Wrap::Transparent);
        sampler.bind(pixels.pixels, pixels.stride, pixels.region);
        for (int y = inside.y; y < inside.maxY(); ++y) {
            float* row = out.pixel(inside.x, y);
            const Point start = inverse_.apply(Point{inside.x + 0.5, y + 0.5});
            for (int i = 0; i < inside.width; ++i) {
                sampler.sample(start.x + inverse_.a * i, start.y + inverse_.b * i, row + 4 * i);
            }
        }
    }

    bool rendersRowsCheaply() const override { return wholePixels_ && inputs().front()->rendersRowsCheaply(); }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        if (!wholePixels_)
            return false;
        const PixelRect moved{region.x - dx_, region.y - dy_, region.width, region.height};
        return inputs().front()->viewPixels(state, moved, pixels, stride);
    }

private:
    AffineTransform inverse_;
    Sampling sampling_;
    bool wholePixels_;
    int dx_;
    int dy_;
};

// The edge pixels repeated outward.
class ClampNode final : public ImageNode {
public:
    explicit ClampNode(NodePointer input) : ImageNode(infiniteRect(), {input}), edge_(input->pixelExtent()) {}

    Rect regionOfInterest(int, const Rect& rect) const override
    {
        return clampedPixels(pixelsTouchedBy(rect)).toRect();
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const PixelRect source = clampedPixels(out.region);
        RenderedRegion pixels = renderRegion(state, *inputs().front(), source);
        const PixelRect& r = out.region;
        const int middle0 = std::clamp(edge_.x, r.x, r.maxX());
        const int middle1 = std::clamp(edge_.maxX(), r.x, r.maxX());
        for (int y = r.y; y < r.maxY(); ++y) {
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

private:
    PixelRect clampedPixels(const PixelRect& r) const
    {
        const int x0 = std::clamp(r.x, edge_.x, edge_.maxX() - 1);
        const int x1 = std::clamp(r.maxX() - 1, edge_.x, edge_.maxX() - 1);
        const int y0 = std::clamp(r.y, edge_.y, edge_.maxY() - 1);
        const int y1 = std::clamp(r.maxY() - 1, edge_.y, edge_.maxY() - 1);
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    PixelRect edge_;
};

// Evaluated once per render for what the graph needs of it (see prepareIntermediates).
class IntermediateNode final : public ImageNode {
public:
    explicit IntermediateNode(NodePointer input) : ImageNode(input->extent(), {input}) { markIntermediate(); }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const RenderState::Intermediate* held = state.intermediate(this);
        const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
        if (!held || intersectPixelRects(inside, held->region) != inside) {
            inputs().front()->render(state, out);
            return;
        }
        clearOutside(out, inside);
        const PixelBuffer whole{held->region, const_cast<float*>(held->pixels.data()),
                                std::ptrdiff_t(held->region.width) * 4};
        for (int y = inside.y; y < inside.maxY(); ++y)
            std::memcpy(out.pixel(inside.x, y), whole.pixel(inside.x, y), std::size_t(inside.width) * 16);
    }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        const RenderState::Intermediate* held = state.intermediate(this);
        if (!held || intersectPixelRects(region, held->region) != region)
            return false;
        const std::ptrdiff_t s = std::ptrdiff_t(held->region.width) * 4;
        *pixels = held->pixels.data() + std::ptrdiff_t(region.y - held->region.y) * s
            + std::ptrdiff_t(region.x - held->region.x) * 4;
        *stride = s;
        return true;
    }
};

Image emptyImageShared()
{
    static const Image empty(std::make_shared<EmptyNode>());
    return empty;
}

} // namespace

Rect Image::extent() const
{
    return node_ ? node_->extent() : nullRect();
}

Image Image::imageWithBitmap(const void* bytes, std::ptrdiff_t rowBytes, int width, int height, PixelFormat format,
                             std::shared_ptr<const void> owner)
{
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
    const std::ptrdiff_t copyRowBytes = (length + 15) / 16 * 16;
    auto storage = std::shared_ptr<std::byte[]>(new std::byte[std::size_t(copyRowBytes) * std::size_t(height)]);
    for (int y = 0; y < height; ++y)
        std::memcpy(storage.get() + std::ptrdiff_t(y) * copyRowBytes,
                    static_cast<const std::byte*>(bytes) + std::ptrdiff_t(y) * rowBytes, std::size_t(length));
    const std::byte* data = storage.get();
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
    if (isEmptyExtent(intersectRects(extent(), rect)))
        return emptyImage();
    return Image(std::make_shared<CropNode>(node_, rect));
}

Image Image::imageByCompositingOverImage(const Image& background) const
{
    if (!node_ || background.isNull())
        return {};
    static const ColorKernel sourceOver("CISourceOverCompositing", 2, [](const ColorKernelSpan& span) {
        sourceOverRow(span.inputs[0], span.inputs[1], span.output, span.count);
    });
    return sourceOver.apply(uniteRects(extent(), background.extent()), {*this, background});
}

Image Image::imageByClampingToExtent() const
{
    if (!node_)
        return {};
    if (isInfinite())
        return *this;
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
