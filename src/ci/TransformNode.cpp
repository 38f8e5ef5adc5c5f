#include "ci/TransformNode.h"

#include "ci/LineSampling.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace ci {

bool isWholePixelTranslation(const AffineTransform& t)
{
    return t.isTranslationOnly() && t.tx == std::floor(t.tx) && t.ty == std::floor(t.ty)
        && std::abs(t.tx) < double(1 << 28) && std::abs(t.ty) < double(1 << 28);
}

namespace {

// A source coordinate as an int; far-off ones stay far off without overflowing.
int wholeCoordinate(double floored)
{
    constexpr double limit = double(1 << 30);
    return int(std::clamp(floored, -limit, limit));
}

// One pixel between two: out = left + (right − left) × weight.
inline void mixPixels(const float* __restrict left, const float* __restrict right, float weight,
                      float* __restrict out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = left[c] + (right[c] - left[c]) * weight;
}

} // namespace

TransformNode::TransformNode(NodePointer input, const AffineTransform& transform, Sampling sampling)
    : ImageNode(transform.apply(input->extent()), {input}), transform_(transform), inverse_(transform.inverted()),
      sampling_(sampling), wholePixels_(isWholePixelTranslation(transform)),
      dx_(wholePixels_ ? int(transform.tx) : 0), dy_(wholePixels_ ? int(transform.ty) : 0)
{
}

Rect TransformNode::regionOfInterest(int, const Rect& rect) const
{
    if (wholePixels_)
        return offsetRect(rect, -dx_, -dy_);
    // One pixel more on each side for the filter's footprint.
    return outsetRect(inverse_.apply(rect), 1, 1);
}

void TransformNode::render(RenderState& state, const PixelBuffer& out) const
{
    if (wholePixels_) {
        renderMoved(state, out, dx_, dy_);
        return;
    }
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    const PixelBuffer part = out.sub(inside);
    int dx = 0;
    int dy = 0;
    if (movesByWholePixelsOver(inside, &dx, &dy))
        renderMoved(state, part, dx, dy);
    else if (inverse_.b == 0 && inverse_.c == 0)
        renderAxisAligned(state, part);
    else
        renderPointByPoint(state, part);
}

void TransformNode::renderMoved(RenderState& state, const PixelBuffer& out, int dx, int dy) const
{
    // The same memory, seen from the input's coordinates.
    const PixelRect moved{out.region.x - dx, out.region.y - dy, out.region.width, out.region.height};
    inputs().front()->render(state, {moved, out.pixels, out.stride});
}

bool TransformNode::movesByWholePixelsOver(const PixelRect& region, int* dx, int* dy) const
{
    // A weight a thousandth of a pixel off changes no 8-bit value by more
    // than a quarter of a step.
    constexpr double tolerance = 1.0 / 1024;
    if (!(std::abs(inverse_.a - 1) < tolerance && std::abs(inverse_.d - 1) < tolerance))
        return false;
    const double x0 = region.x + 0.5, x1 = region.maxX() - 0.5;
    const double y0 = region.y + 0.5, y1 = region.maxY() - 0.5;
    const Point first = inverse_.apply(Point{x0, y0});
    const double mx = std::round(x0 - first.x);
    const double my = std::round(y0 - first.y);
    if (!(std::abs(mx) < double(1 << 28) && std::abs(my) < double(1 << 28)))
        return false;
    // The difference is affine: it is largest at a corner.
    for (const Point corner : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
        const Point source = inverse_.apply(corner);
        if (std::abs(corner.x - mx - source.x) > tolerance || std::abs(corner.y - my - source.y) > tolerance)
            return false;
    }
    *dx = int(mx);
    *dy = int(my);
    return true;
}

namespace {

// Without rotation or shear every output row reads the same source columns
// with the same weights, from one source row (nearest) or two (linear): the
// columns are worked out once, and an input that renders rows cheaply
// renders only the rows read, each once, instead of the whole region under
// the output. The pixels are the sampler's, but for rounding.
class AxisAlignedRows final : public RowReader {
public:
    AxisAlignedRows(RenderState& state, const ImageNode& input, const AffineTransform& inverse, Sampling sampling,
                    const PixelRect& region, const PixelRect& inside)
        : state_(state), input_(input), inverse_(inverse), linear_(sampling == Sampling::Linear),
          taps_(linear_ ? 2 : 1), region_(region), inside_(inside)
    {
        if (inside_.isEmpty())
            return;
        columns_.resize(std::size_t(inside_.width));
        columnWeights_.resize(std::size_t(inside_.width));
        const double startX = inverse_.a * (inside_.x + 0.5) + inverse_.tx;
        for (int i = 0; i < inside_.width; ++i) {
            const double fx = startX + inverse_.a * i - tapOffset();
            const double floored = std::floor(fx);
            columns_[std::size_t(i)] = wholeCoordinate(floored);
            columnWeights_[std::size_t(i)] = float(fx - floored);
        }
        // The source pixels read, within the input's extent (transparent outside).
        float unused = 0;
        const auto [firstColumn, lastColumn] = std::minmax_element(columns_.begin(), columns_.end());
        const int rowA = sourceRow(inside_.y, &unused);
        const int rowB = sourceRow(inside_.maxY() - 1, &unused);
        read_ = intersectPixelRects({*firstColumn, std::min(rowA, rowB), *lastColumn - *firstColumn + taps_,
                                     std::abs(rowB - rowA) + taps_},
                                    input_.pixelExtent());
        if (read_.isEmpty())
            return;

        // Columns whose taps all lie in what is read run without checks.
        auto tapsInside = [&](int column) { return column >= read_.x && column + taps_ <= read_.maxX(); };
        while (interiorBegin_ < inside_.width && !tapsInside(columns_[std::size_t(interiorBegin_)]))
            ++interiorBegin_;
        interiorEnd_ = interiorBegin_;
        while (interiorEnd_ < inside_.width && tapsInside(columns_[std::size_t(interiorEnd_)]))
            ++interiorEnd_;

        // Two row slots, a transparent row and the two rows mixed.
        rowFloats_ = paddedRowFloats(read_.width);
        rows_ = ScratchBuffer(std::size_t(rowFloats_) * 4);
        zeros_ = rows_.data() + 2 * rowFloats_;
        std::memset(rows_.data() + 2 * rowFloats_, 0, std::size_t(rowFloats_) * sizeof(float));
        mixed_ = rows_.data() + 3 * rowFloats_;
        perRow_ = input_.rendersRowsCheaply();
        if (!perRow_)
            sourcePixels_ = renderRegion(state_, input_, read_);
    }

    void readRow(int y, float* out) override
    {
        if (y < inside_.y || y >= inside_.maxY() || read_.isEmpty()) {
            std::memset(out, 0, std::size_t(region_.width) * 16);
            return;
        }
        if (inside_.x > region_.x)
            std::memset(out, 0, std::size_t(inside_.x - region_.x) * 16);
        if (inside_.maxX() < region_.maxX())
            std::memset(out + std::ptrdiff_t(inside_.maxX() - region_.x) * 4, 0,
                        std::size_t(region_.maxX() - inside_.maxX()) * 16);
        float* o = out + std::ptrdiff_t(inside_.x - region_.x) * 4;
        float wy = 0;
        const int y0 = sourceRow(y, &wy);
        if (!linear_) {
            const float* row = pixelsOfRow(y0, y0);
            for (int i = 0; i < inside_.width; ++i)
                std::memcpy(o + 4 * i, tap(row, columns_[std::size_t(i)]), 16);
            return;
        }
        // Bilinear as two linear steps: the two rows mixed over the columns
        // read, then the columns of each output pixel.
        const float* bottomRow = pixelsOfRow(y0, y0 + 1);
        const float* topRow = pixelsOfRow(y0 + 1, y0);
        const float* mixed = bottomRow;
        if (wy != 0 && topRow != bottomRow) {
            mixRows(bottomRow, topRow, wy, mixed_, read_.width);
            mixed = mixed_;
        }
        for (int i = interiorBegin_; i < interiorEnd_; ++i) {
            const float* left = mixed + std::ptrdiff_t(columns_[std::size_t(i)] - read_.x) * 4;
            mixPixels(left, left + 4, columnWeights_[std::size_t(i)], o + 4 * i);
        }
        for (const auto& [begin, end] : {std::pair{0, interiorBegin_}, std::pair{interiorEnd_, inside_.width}}) {
            for (int i = begin; i < end; ++i) {
                const int column = columns_[std::size_t(i)];
                mixPixels(tap(mixed, column), tap(mixed, column + 1), columnWeights_[std::size_t(i)], o + 4 * i);
            }
        }
    }

private:
    // Pixel centres are at +0.5; linear taps start half a pixel before the point.
    double tapOffset() const { return linear_ ? 0.5 : 0.0; }

    int sourceRow(int y, float* weight) const
    {
        const double fy = inverse_.d * (y + 0.5) + inverse_.ty - tapOffset();
        const double floored = std::floor(fy);
        *weight = float(fy - floored);
        return wholeCoordinate(floored);
    }

    // Source row y; `keep` is the other row the output row reads.
    const float* pixelsOfRow(int y, int keep)
    {
        if (y < read_.y || y >= read_.maxY())
            return zeros_;
        if (!perRow_)
            return sourcePixels_.row(y);
        for (int s = 0; s < 2; ++s) {
            if (slotRow_[s] == y)
                return rows_.data() + s * rowFloats_;
        }
        const int s = slotRow_[0] == keep ? 1 : 0;
        float* row = rows_.data() + s * rowFloats_;
        input_.render(state_, {{read_.x, y, read_.width, 1}, row, rowFloats_});
        slotRow_[s] = y;
        return row;
    }

    const float* tap(const float* row, int column) const
    {
        return column >= read_.x && column < read_.maxX() ? row + std::ptrdiff_t(column - read_.x) * 4 : zeros_;
    }

    RenderState& state_;
    const ImageNode& input_;
    AffineTransform inverse_;
    bool linear_;
    int taps_;
    PixelRect region_;
    PixelRect inside_;
    std::vector<int> columns_;
    std::vector<float> columnWeights_;
    PixelRect read_;
    int interiorBegin_ = 0;
    int interiorEnd_ = 0;
    std::ptrdiff_t rowFloats_ = 0;
    ScratchBuffer rows_;
    const float* zeros_ = nullptr;
    float* mixed_ = nullptr;
    bool perRow_ = false;
    RenderedRegion sourcePixels_;
    int slotRow_[2] = {INT_MIN, INT_MIN};
};

// A transform that moves by whole pixels over the region, row by row.
class MovedRows final : public RowReader {
public:
    MovedRows(RenderState& state, const ImageNode& input, const PixelRect& region, int dx, int dy)
        : state_(state), input_(input), region_(region), dx_(dx), dy_(dy)
    {
    }

    void readRow(int y, float* out) override
    {
        input_.render(state_, {{region_.x - dx_, y - dy_, region_.width, 1}, out, std::ptrdiff_t(region_.width) * 4});
    }

private:
    RenderState& state_;
    const ImageNode& input_;
    PixelRect region_;
    int dx_;
    int dy_;
};

} // namespace

void TransformNode::renderAxisAligned(RenderState& state, const PixelBuffer& out) const
{
    AxisAlignedRows rows(state, *inputs().front(), inverse_, sampling_, out.region, out.region);
    for (int y = out.region.y; y < out.region.maxY(); ++y)
        rows.readRow(y, out.row(y));
}

std::unique_ptr<RowReader> TransformNode::rowReader(RenderState& state, const PixelRect& region) const
{
    const ImageNode& input = *inputs().front();
    if (wholePixels_ || !input.rendersRowsCheaply())
        return nullptr;
    // Outside the extents both the transform and the moved input are transparent.
    int dx = 0;
    int dy = 0;
    if (movesByWholePixelsOver(region, &dx, &dy))
        return std::make_unique<MovedRows>(state, input, region, dx, dy);
    const PixelRect inside = intersectPixelRects(region, pixelExtent());
    if (inverse_.b != 0 || inverse_.c != 0)
        return nullptr;
    return std::make_unique<AxisAlignedRows>(state, input, inverse_, sampling_, region, inside);
}

namespace {

// The part of a turned or sheared tile's source that its samples read, row
// by row: the tile's corners seen in the source make a parallelogram; its
// part between y − 2 and y + 3, widened by two pixels, holds every tap of
// the samples whose points lie within 1.5 pixels of row y.
class SlantedBand {
public:
    SlantedBand(const AffineTransform& inverse, const PixelRect& tile, const PixelRect& source) : source_(source)
    {
        const Rect r = tile.toRect();
        corners_[0] = inverse.apply(Point{r.origin.x, r.origin.y});
        corners_[1] = inverse.apply(Point{maxX(r), r.origin.y});
        corners_[2] = inverse.apply(Point{maxX(r), maxY(r)});
        corners_[3] = inverse.apply(Point{r.origin.x, maxY(r)});
        // Each edge's run across a row once, not a division per row.
        for (int i = 0; i < 4; ++i) {
            const Point a = corners_[i], b = corners_[(i + 1) % 4];
            slopes_[i] = a.y != b.y ? (b.x - a.x) / (b.y - a.y) : 0;
        }
    }

    template <class Fetch>
    void forEachRow(Fetch fetch) const
    {
        if (source_.isEmpty())
            return;
        // A row's window [y − 2, y + 3] ends on two whole lines: each edge's
        // crossings of the lines are found once, not twice for every row.
        const int firstLine = source_.y - 2, lines = source_.height + 5;
        std::vector<double> lowest(std::size_t(lines), INFINITY), highest(std::size_t(lines), -INFINITY);
        for (int i = 0; i < 4; ++i) {
            const Point a = corners_[i], b = corners_[(i + 1) % 4];
            const double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
            if (!(bottom < top))
                continue;
            // The lines strictly between the edge's ends.
            const double last = firstLine + lines - 1.0;
            const int from = int(std::clamp(std::floor(bottom) + 1, double(firstLine), last + 1));
            const int to = int(std::clamp(std::ceil(top) - 1, double(firstLine) - 1, last));
            for (int line = from; line <= to; ++line) {
                const double edge = line;
                if ((a.y - edge) * (b.y - edge) < 0) {
                    const double x = a.x + slopes_[i] * (edge - a.y);
                    const std::size_t k = std::size_t(line - firstLine);
                    lowest[k] = std::min(lowest[k], x), highest[k] = std::max(highest[k], x);
                }
            }
        }
        for (int y = source_.y; y < source_.maxY(); ++y) {
            const std::size_t below = std::size_t(y - 2 - firstLine), above = below + 5;
            double x0 = std::min(lowest[below], lowest[above]), x1 = std::max(highest[below], highest[above]);
            const double low = y - 2.0, high = y + 3.0;
            for (const Point& corner : corners_) {
                if (corner.y >= low && corner.y <= high)
                    x0 = std::min(x0, corner.x), x1 = std::max(x1, corner.x);
            }
            if (!(x0 <= x1))
                continue;
            const int first = std::max(wholeCoordinate(std::floor(x0)) - 2, source_.x);
            const int end = std::min(wholeCoordinate(std::ceil(x1)) + 2, source_.maxX());
            if (end > first)
                fetch(PixelRect{first, y, end - first, 1});
        }
    }

private:
    PixelRect source_;
    Point corners_[4];
    double slopes_[4];
};

} // namespace

PixelRect TransformNode::sourceRead(const PixelRect& inside) const
{
    return intersectPixelRects(pixelsTouchedBy(regionOfInterest(0, inside.toRect())), inputs().front()->pixelExtent());
}

bool TransformNode::withHeldBytes(const PixelRect& inside, const std::function<void(const BytePixels& band)>& use) const
{
    // 8-bit pixels held as they are are sampled from their bytes, so only
    // the taps read are converted. The band is first copied close together:
    // row after row it streams in, where the samples' slanted walk through
    // the whole bitmap would wait on memory at every step.
    const PixelRect source = sourceRead(inside);
    BytePixels bytes{.region = source};
    if (sampling_ != Sampling::Linear || source.isEmpty()
        || !inputs().front()->viewBytes(source, &bytes.pixels, &bytes.stride, &bytes.format))
        return false;
    const ScratchBuffer band(std::size_t(source.width) * std::size_t(source.height));
    const BytePixels held{reinterpret_cast<const std::uint8_t*>(band.data()), std::ptrdiff_t(source.width) * 4, source,
                          bytes.format};
    // Each row's span is short and the next lies a whole bitmap row away,
    // where no prefetcher looks: the rows a few ahead are asked for while
    // one is copied.
    constexpr int rowsAhead = 8;
    PixelRect rows[rowsAhead];
    int fetched = 0;
    const auto copy = [&](const PixelRect& row) {
        const std::ptrdiff_t at = std::ptrdiff_t(row.x - source.x) * 4, y = row.y - source.y;
        std::memcpy(reinterpret_cast<std::uint8_t*>(band.data()) + y * held.stride + at,
                    bytes.pixels + y * bytes.stride + at, std::size_t(row.width) * 4);
    };
    SlantedBand(inverse_, inside, source).forEachRow([&](const PixelRect& row) {
        prefetchBytes(bytes.pixels + std::ptrdiff_t(row.y - source.y) * bytes.stride
                          + std::ptrdiff_t(row.x - source.x) * 4,
                      std::size_t(row.width) * 4);
        if (fetched >= rowsAhead)
            copy(rows[fetched % rowsAhead]);
        rows[fetched++ % rowsAhead] = row;
    });
    for (int k = std::max(0, fetched - rowsAhead); k < fetched; ++k)
        copy(rows[k % rowsAhead]);
    use(held);
    return true;
}

void TransformNode::renderPointByPoint(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect& inside = out.region;
    const Point step{inverse_.a, inverse_.b};
    if (withHeldBytes(inside, [&](const BytePixels& band) {
            for (int y = inside.y; y < inside.maxY(); ++y)
                sampleBytesAlongLine(band, inverse_.apply(Point{inside.x + 0.5, y + 0.5}), step,
                                     out.pixel(inside.x, y), inside.width);
        }))
        return;
    const ImageNode& input = *inputs().front();
    const PixelRect source = sourceRead(inside);
    // A turned tile reads a slanted band of its source's bounding box: only
    // the columns each row's samples can reach are fetched, the rest of the
    // box is never read.
    RenderedRegion pixels;
    if (input.rendersRowsCheaply() && !source.isEmpty()) {
        pixels.region = source;
        pixels.storage = ScratchBuffer(std::size_t(source.width) * std::size_t(source.height) * 4);
        pixels.pixels = pixels.storage.data();
        pixels.stride = std::ptrdiff_t(source.width) * 4;
        SlantedBand(inverse_, inside, source).forEachRow([&](const PixelRect& row) {
            input.render(state, {row, pixels.storage.data() + std::ptrdiff_t(row.y - source.y) * pixels.stride +
                                          std::ptrdiff_t(row.x - source.x) * 4,
                                 pixels.stride});
        });
    } else {
        pixels = renderRegion(state, input, source);
    }
    if (sampling_ == Sampling::Linear) {
        const FloatPixels held{pixels.pixels, pixels.stride, pixels.region};
        for (int y = inside.y; y < inside.maxY(); ++y)
            sampleFloatsAlongLine(held, inverse_.apply(Point{inside.x + 0.5, y + 0.5}), step, out.pixel(inside.x, y),
                                  inside.width);
        return;
    }
    Sampler sampler(Image(), sampling_, Wrap::Transparent);
    sampler.bind(pixels.pixels, pixels.stride, pixels.region);
    for (int y = inside.y; y < inside.maxY(); ++y) {
        float* row = out.pixel(inside.x, y);
        const Point start = inverse_.apply(Point{inside.x + 0.5, y + 0.5});
        for (int i = 0; i < inside.width; ++i)
            sampler.sample(start.x + inverse_.a * i, start.y + inverse_.b * i, row + 4 * i);
    }
}

bool TransformNode::rendersBytes(const PixelRect& region, PixelFormat) const
{
    // Turned or sheared linear samples of 8-bit pixels; the few tiles such a
    // transform moves by whole pixels go through floats.
    if (wholePixels_ || sampling_ != Sampling::Linear || (inverse_.b == 0 && inverse_.c == 0))
        return false;
    const PixelRect source = sourceRead(intersectPixelRects(region, pixelExtent()));
    const std::uint8_t* bytes = nullptr;
    std::ptrdiff_t stride = 0;
    PixelFormat format = PixelFormat::BGRA8;
    return !source.isEmpty() && inputs().front()->viewBytes(source, &bytes, &stride, &format)
        && bytesPerPixel(format) == 4;
}

void TransformNode::renderBytes(RenderState& state, const PixelRect& region, std::uint8_t* bytes,
                                std::ptrdiff_t stride, PixelFormat format, bool) const
{
    const PixelRect inside = intersectPixelRects(region, pixelExtent());
    const auto clearRow = [&](int y, int from, int to) {
        if (to > from)
            std::memset(bytes + std::ptrdiff_t(y - region.y) * stride + std::ptrdiff_t(from - region.x) * 4, 0,
                        std::size_t(to - from) * 4);
    };
    if (inside.isEmpty()) {
        for (int y = region.y; y < region.maxY(); ++y)
            clearRow(y, region.x, region.maxX());
        return;
    }
    const Point step{inverse_.a, inverse_.b};
    int dx = 0;
    int dy = 0;
    if (!movesByWholePixelsOver(inside, &dx, &dy) && withHeldBytes(inside, [&](const BytePixels& band) {
            for (int y = region.y; y < region.maxY(); ++y) {
                if (y < inside.y || y >= inside.maxY()) {
                    clearRow(y, region.x, region.maxX());
                    continue;
                }
                clearRow(y, region.x, inside.x);
                sampleBytesAlongLineToBytes(band, inverse_.apply(Point{inside.x + 0.5, y + 0.5}), step,
                                            bytes + std::ptrdiff_t(y - region.y) * stride
                                                + std::ptrdiff_t(inside.x - region.x) * 4,
                                            format, inside.width);
                clearRow(y, inside.maxX(), region.maxX());
            }
        }))
        return;
    // The float render, stored as the render of floats to bytes stores it.
    const ScratchBuffer tile(std::size_t(region.width) * std::size_t(region.height) * 4);
    const PixelBuffer floats{region, tile.data(), std::ptrdiff_t(region.width) * 4};
    render(state, floats);
    for (int y = region.y; y < region.maxY(); ++y) {
        auto* row = reinterpret_cast<std::byte*>(bytes + std::ptrdiff_t(y - region.y) * stride);
        convertRowFromFloat(floats.row(y), format, row, region.width);
    }
}

bool TransformNode::rendersRowsCheaply() const
{
    return wholePixels_ && inputs().front()->rendersRowsCheaply();
}

bool TransformNode::viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                               std::ptrdiff_t* stride) const
{
    if (!wholePixels_)
        return false;
    const PixelRect moved{region.x - dx_, region.y - dy_, region.width, region.height};
    return inputs().front()->viewPixels(state, moved, pixels, stride);
}

NodePointer TransformNode::withInputs(std::vector<NodePointer> inputs) const
{
    return std::make_shared<TransformNode>(std::move(inputs.front()), transform_, sampling_);
}

} // namespace ci
