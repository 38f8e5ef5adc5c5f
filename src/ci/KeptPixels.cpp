// Context::imageByKeepingPixels: a part of a picture rendered once and read
// back by later renders, for a backdrop that stays while what lies over it
// changes frame after frame.
//
// The kept image stands in the graph where its source stood and keeps the
// source as its input. A render that asks for it through the transform it
// was kept for, within the kept pixels, reads them; any other render
// computes the source, so the pixels are always the source's own. Planning
// goes through the source as it would without the kept pixels, so the
// transforms above are placed as they would be and the kept pixels meet the
// same transform they were rendered through.

#include "ci/Context.h"

#include "ci/ImageNode.h"
#include "ci/TransformNode.h"

#include <cstring>
#include <vector>

namespace ci {
namespace {

// Float RGBA rows, y up, over `region`.
struct KeptRows {
    PixelRect region;
    std::vector<float> pixels;

    const float* row(int y) const
    {
        return pixels.data() + std::ptrdiff_t(y - region.y) * std::ptrdiff_t(region.width) * 4;
    }
};

class KeptPixelsNode final : public ImageNode {
public:
    // `input`: the source when `seenThrough` is false; the source seen
    // through `transform` when it is true, and the pixels are then the
    // node's own.
    KeptPixelsNode(NodePointer input, std::shared_ptr<const KeptRows> rows, const AffineTransform& transform,
                   Sampling sampling, bool seenThrough)
        : ImageNode(input->extent(), {input}), rows_(std::move(rows)), transform_(transform), sampling_(sampling),
          seenThrough_(seenThrough)
    {
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        if (!holds(out.region)) {
            inputs().front()->render(state, out);
            return;
        }
        for (int y = out.region.y; y < out.region.maxY(); ++y)
            std::memcpy(out.row(y), rows_->row(y) + std::ptrdiff_t(out.region.x - rows_->region.x) * 4,
                        std::size_t(out.region.width) * 16);
    }

    // Nothing of the source is read where the kept pixels serve, so the
    // source's intermediates are not evaluated for them.
    Rect regionOfInterest(int, const Rect& rect) const override
    {
        return holds(pixelsTouchedBy(rect)) ? nullRect() : rect;
    }

    // Kept pixels are read in place (viewPixels) rather than copied a row at a time.
    bool rendersRowsCheaply() const override { return !appliesPixels() && inputs().front()->rendersRowsCheaply(); }

    std::unique_ptr<RowReader> rowReader(RenderState& state, const PixelRect& region) const override
    {
        return holds(region) ? nullptr : inputs().front()->rowReader(state, region);
    }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        if (!holds(region))
            return inputs().front()->viewPixels(state, region, pixels, stride);
        *pixels = rows_->row(region.y) + std::ptrdiff_t(region.x - rows_->region.x) * 4;
        *stride = std::ptrdiff_t(rows_->region.width) * 4;
        return true;
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<KeptPixelsNode>(std::move(inputs.front()), rows_, transform_, sampling_,
                                                seenThrough_);
    }

    NodePointer transformedBelow(const AffineTransform& transform, Sampling sampling,
                                 const TransformInput& transformInput) const override
    {
        // The source seen through the transform, as a render without the
        // kept pixels would have it.
        NodePointer seen = transformInput(inputs().front());
        if (seenThrough_ || transform != transform_ || sampling != sampling_ || !seen)
            return seen;
        return std::make_shared<KeptPixelsNode>(std::move(seen), rows_, transform_, sampling_, true);
    }

private:
    bool appliesPixels() const { return seenThrough_ || transform_.isIdentity(); }
    bool holds(const PixelRect& region) const
    {
        return appliesPixels() && !region.isEmpty() && intersectPixelRects(region, rows_->region) == region;
    }

    std::shared_ptr<const KeptRows> rows_;
    AffineTransform transform_;
    Sampling sampling_;
    bool seenThrough_;
};

} // namespace

Image Context::imageByKeepingPixels(const Image& image, const AffineTransform& transform, const Rect& bounds,
                                    Sampling sampling) const
{
    if (image.isNull() || isInfiniteRect(bounds))
        return image;
    auto rows = std::make_shared<KeptRows>();
    rows->region = pixelsTouchedBy(bounds);
    if (rows->region.isEmpty())
        return image;
    const PixelRect& region = rows->region;
    rows->pixels.resize(std::size_t(region.width) * std::size_t(region.height) * 4);

    const NodePointer seen = transform.isIdentity()
        ? image.node()
        : std::make_shared<TransformNode>(image.node(), transform, sampling);
    RenderState state;
    state.setContextIdentity(identity());
    const NodePointer root = planRender(seen);
    float* pixels = rows->pixels.data();
    renderTiled(state, *root, region, [&](const PixelBuffer& tile) {
        for (int y = tile.region.y; y < tile.region.maxY(); ++y)
            std::memcpy(pixels + (std::ptrdiff_t(y - region.y) * region.width + (tile.region.x - region.x)) * 4,
                        tile.row(y), std::size_t(tile.region.width) * 16);
    });
    return Image(std::make_shared<KeptPixelsNode>(image.node(), std::move(rows), transform, sampling, false));
}

} // namespace ci
