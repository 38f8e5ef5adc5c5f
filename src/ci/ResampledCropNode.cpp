// A crop moved below a transform without rotation: the input is transformed
// first, and the pixels are weighed at the crop's edges as the transform
// would have sampled the cropped pixels, so edges fade as they did (to the
// rounding where the input is even across the edge, as clamped layers are).

#include "ci/TransformNode.h"

#include <algorithm>
#include <vector>

namespace ci {
namespace {

// How much of output pixels' samples the kept pixels give, column by column
// over a span, and for rows.
class EdgeWeights {
public:
    EdgeWeights(const PixelRect& keep, const AffineTransform& toCropSpace, bool linear)
        : keep_(keep), toCrop_(toCropSpace), linear_(linear)
    {
    }

    float column(int x) const { return weight(toCrop_.a * (x + 0.5) + toCrop_.tx, keep_.x, keep_.maxX()); }
    float row(int y) const { return weight(toCrop_.d * (y + 0.5) + toCrop_.ty, keep_.y, keep_.maxY()); }

    // Weights rise, stay at 1, then fall along a span: with both ends at 1,
    // so is every column (or row) between.
    bool allOneOver(const PixelRect& region) const
    {
        return !region.isEmpty() && column(region.x) == 1 && column(region.maxX() - 1) == 1 && row(region.y) == 1
            && row(region.maxY() - 1) == 1;
    }

    // The weights of columns x0 ... x0 + width − 1, and which are not 1.
    void columns(int x0, int width, std::vector<float>* weights, std::vector<int>* partial) const
    {
        weights->resize(std::size_t(width));
        partial->clear();
        if (width > 0 && column(x0) == 1 && column(x0 + width - 1) == 1) {
            std::fill(weights->begin(), weights->end(), 1.0f);
            return;
        }
        for (int i = 0; i < width; ++i) {
            (*weights)[std::size_t(i)] = column(x0 + i);
            if ((*weights)[std::size_t(i)] != 1)
                partial->push_back(i);
        }
    }

private:
    // Nearest sampling keeps a sample whose source pixel is kept; linear
    // sampling mixes the two source pixels around it, of which the part in
    // `[k0, k1)` counts.
    float weight(double m, int k0, int k1) const
    {
        if (!linear_)
            return m >= k0 && m < k1 ? 1.0f : 0.0f;
        return float(std::clamp(m - k0 + 0.5, 0.0, 1.0) * std::clamp(k1 - m + 0.5, 0.0, 1.0));
    }

    PixelRect keep_;
    AffineTransform toCrop_;
    bool linear_;
};

void weighRow(float* row, const std::vector<float>& columns, const std::vector<int>& partial, float rowWeight)
{
    if (rowWeight == 1) {
        for (const int i : partial) {
            for (int c = 0; c < 4; ++c)
                row[4 * i + c] *= columns[std::size_t(i)];
        }
        return;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const float w = columns[i] * rowWeight;
        for (int c = 0; c < 4; ++c)
            row[4 * i + c] *= w;
    }
}

class WeighedRows final : public RowReader {
public:
    WeighedRows(std::unique_ptr<RowReader> rows, const EdgeWeights& weights, const PixelRect& region,
                const PixelRect& inside)
        : rows_(std::move(rows)), weights_(weights), region_(region), inside_(inside)
    {
        weights_.columns(inside.x, inside.width, &columns_, &partial_);
    }

    void readRow(int y, float* out) override
    {
        const PixelBuffer row{{region_.x, y, region_.width, 1}, out, std::ptrdiff_t(region_.width) * 4};
        clearOutside(row, inside_);
        if (y < inside_.y || y >= inside_.maxY())
            return;
        float* part = row.pixel(inside_.x, y);
        rows_->readRow(y, part);
        weighRow(part, columns_, partial_, weights_.row(y));
    }

private:
    std::unique_ptr<RowReader> rows_;
    EdgeWeights weights_;
    PixelRect region_;
    PixelRect inside_;
    std::vector<float> columns_;
    std::vector<int> partial_;
};

class ResampledCropNode final : public ImageNode {
public:
    ResampledCropNode(NodePointer input, const PixelRect& keep, const AffineTransform& toCropSpace, Sampling sampling)
        : ImageNode(extentOf(*input, keep, toCropSpace, sampling), {input}), keep_(keep), toCrop_(toCropSpace),
          sampling_(sampling), weights_(keep, toCropSpace, sampling == Sampling::Linear)
    {
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
        clearOutside(out, inside);
        if (inside.isEmpty())
            return;
        const PixelBuffer part = out.sub(inside);
        inputs().front()->render(state, part);
        if (weights_.allOneOver(inside))
            return;
        std::vector<float> columns;
        std::vector<int> partial;
        weights_.columns(inside.x, inside.width, &columns, &partial);
        for (int y = inside.y; y < inside.maxY(); ++y)
            weighRow(part.row(y), columns, partial, weights_.row(y));
    }

    bool rendersRowsCheaply() const override { return inputs().front()->rendersRowsCheaply(); }

    // Where every weight is 1 the pixels are the input's: a layer's reduced
    // copy brought back to its size and seen reduced again is its bytes.
    bool viewBytes(const PixelRect& region, const std::uint8_t** bytes, std::ptrdiff_t* stride,
                   PixelFormat* format) const override
    {
        return weights_.allOneOver(region) && intersectPixelRects(region, pixelExtent()) == region
            && inputs().front()->viewBytes(region, bytes, stride, format);
    }

    std::unique_ptr<RowReader> rowReader(RenderState& state, const PixelRect& region) const override
    {
        const PixelRect inside = intersectPixelRects(region, pixelExtent());
        if (inside.isEmpty())
            return nullptr;
        std::unique_ptr<RowReader> rows = inputs().front()->rowReader(state, inside);
        if (!rows)
            return nullptr;
        return std::make_unique<WeighedRows>(std::move(rows), weights_, region, inside);
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<ResampledCropNode>(std::move(inputs.front()), keep_, toCrop_, sampling_);
    }

    NodePointer transformedBelow(const AffineTransform& transform, Sampling sampling,
                                 const TransformInput& transformInput) const override
    {
        const Sampling both = sampling == Sampling::Linear ? sampling : sampling_;
        return std::make_shared<ResampledCropNode>(transformInput(inputs().front()), keep_,
                                                   transform.inverted().concatenated(toCrop_), both);
    }

private:
    // Where the weights are not 0: the kept pixels, and half a source pixel
    // around them for linear sampling, less the edge pixels whose centres
    // weigh nothing (a copy brought back to its size by whole factors has
    // none), so that the pixels read in place cover the whole extent.
    static Rect extentOf(const ImageNode& input, const PixelRect& keep, const AffineTransform& toCropSpace,
                         Sampling sampling)
    {
        const double fringe = sampling == Sampling::Linear ? 0.5 : 0.0;
        const Rect extent = intersectRects(toCropSpace.inverted().apply(outsetRect(keep.toRect(), fringe, fringe)),
                                           input.extent());
        PixelRect p = pixelsTouchedBy(extent);
        if (p.isEmpty())
            return extent;
        const EdgeWeights weights(keep, toCropSpace, sampling == Sampling::Linear);
        while (p.width > 0 && weights.column(p.x) == 0)
            ++p.x, --p.width;
        while (p.width > 0 && weights.column(p.maxX() - 1) == 0)
            --p.width;
        while (p.height > 0 && weights.row(p.y) == 0)
            ++p.y, --p.height;
        while (p.height > 0 && weights.row(p.maxY() - 1) == 0)
            --p.height;
        return p.isEmpty() ? nullRect() : intersectRects(extent, p.toRect());
    }

    PixelRect keep_;
    AffineTransform toCrop_;
    Sampling sampling_;
    EdgeWeights weights_;
};

} // namespace

NodePointer makeResampledCrop(NodePointer input, const PixelRect& keep, const AffineTransform& toCropSpace,
                              Sampling sampling)
{
    return std::make_shared<ResampledCropNode>(std::move(input), keep, toCropSpace, sampling);
}

} // namespace ci
