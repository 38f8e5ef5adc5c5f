#include "ci/StylizeCells.h"

#include "ci/StylizeCellRows.h"

#include "ci/ColorEffectRows.h"

#include "ci/Geometry.h"
#include "ci/ImageNode.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace ci {
namespace {

PixelRect intersectPixels(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rendered pixels that lie inside the input (not those it is
// transparent over), which alone count in a mean.
PixelRect inputPixelsIn(const Sampler& input)
{
    const Rect inside = intersectRects(input.extent(), input.region().toRect());
    if (isEmptyExtent(inside))
        return {};
    return intersectPixels(pixelsTouchedBy(inside), input.region());
}

// The input's rows: its bytes, or its float render.
struct InputRows {
    const Sampler& input;
    const KernelByteInput* view; // null or without bytes: the sampler's floats

    bool fromBytes() const { return view && view->bytes; }

    const float* row(int x, int y) const { return input.pixel(x, y); }
    const std::uint8_t* bytes(int x, int y) const
    {
        return view->row(y, input.region()) + std::ptrdiff_t(x - input.region().x) * 4;
    }
};

PixelRect unitePixels(const PixelRect& a, const PixelRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

// Where the colours of cells or seeds (4 floats each) go: the float output,
// or the byte output with each colour turned into its bytes once.
class FloatFill {
public:
    FloatFill(const KernelOutput& out, std::vector<float> colours) : out_(out), colours_(std::move(colours)) {}
    const PixelRect& region() const { return out_.region; }
    void startRow(int y) { row_ = out_.row(y); }
    void fill(int x, int count, std::size_t colour) const
    {
        float* o = row_ + std::ptrdiff_t(x - out_.region.x) * 4;
        for (const float* c = &colours_[colour * 4]; count > 0; --count, o += 4)
            std::memcpy(o, c, 16);
    }
    // Pixels x … x + count − 1, each of the colour its label names.
    void label(int x, int count, const std::uint32_t* colour) const
    {
        float* o = row_ + std::ptrdiff_t(x - out_.region.x) * 4;
        for (int k = 0; k < count; ++k, o += 4)
            std::memcpy(o, &colours_[std::size_t(colour[k]) * 4], 16);
    }
    // What stands for a colour in a run of pixels: here its index.
    std::uint32_t pixelOf(std::size_t colour) const { return std::uint32_t(colour); }
    void fillPixels(int x, int count, std::uint32_t pixel) const { fill(x, count, pixel); }
    void copyPixels(int x, int count, const std::uint32_t* pixels) const { label(x, count, pixels); }
    // Where a run's pixels could be written as they are: nowhere here.
    std::uint32_t* labelsInPlace(int, int) const { return nullptr; }
    std::ptrdiff_t rowStride() const { return 0; }

private:
    const KernelOutput& out_;
    std::vector<float> colours_;
    float* row_ = nullptr;
};

class ByteFill {
public:
    ByteFill(const KernelByteOutput& out, const std::vector<float>& colours) : out_(out), colours_(colours.size() / 4)
    {
        convertRowFromFloat(colours.data(), out.format, reinterpret_cast<std::byte*>(colours_.data()),
                            int(colours_.size()));
    }
    const PixelRect& region() const { return out_.region; }
    void startRow(int y) { row_ = out_.row(y); }
    void fill(int x, int count, std::size_t colour) const
    {
        std::uint8_t* o = row_ + std::ptrdiff_t(x - out_.region.x) * 4;
        for (const std::uint32_t c = colours_[colour]; count > 0; --count, o += 4)
            std::memcpy(o, &c, 4);
    }
    void label(int x, int count, const std::uint32_t* colour) const
    {
        gatherWords(colours_.data(), colour, count, row_ + std::ptrdiff_t(x - out_.region.x) * 4, out_.outputUncached);
    }
    // Here the colour's bytes themselves, which a run copies as they are.
    std::uint32_t pixelOf(std::size_t colour) const { return colours_[colour]; }
    void fillPixels(int x, int count, std::uint32_t pixel) const
    {
        std::uint8_t* o = row_ + std::ptrdiff_t(x - out_.region.x) * 4;
        for (; count > 0; --count, o += 4)
            std::memcpy(o, &pixel, 4);
    }
    void copyPixels(int x, int count, const std::uint32_t* pixels) const
    {
        std::memcpy(row_ + std::ptrdiff_t(x - out_.region.x) * 4, pixels, std::size_t(count) * 4);
    }
    // The run's pixels in the row itself, which has room for the labels'
    // count rounded up to 16 (the runs after it, written later, cover the
    // rest); null near the row's end.
    std::uint32_t* labelsInPlace(int x, int count) const
    {
        const int at = x - out_.region.x;
        if (at + (count + 15) / 16 * 16 > out_.region.width)
            return nullptr;
        return reinterpret_cast<std::uint32_t*>(row_ + std::ptrdiff_t(at) * 4);
    }
    // From a row's pixels to those of row y + 1.
    std::ptrdiff_t rowStride() const { return out_.rowStride; }

private:
    const KernelByteOutput& out_;
    std::vector<std::uint32_t> colours_;
    std::uint8_t* row_ = nullptr;
};

// The cells of the pixels of a rectangle, labelled row by row with indices
// into the cells it touches: (j − j0) × columns + (i − i0). Both lattices
// work out what depends on the column alone once for the rectangle.
class SquareLabels {
public:
    SquareLabels(const CellLattice& lattice, const PixelRect& r) : lattice_(lattice), x_(r.x), column_(std::size_t(r.width))
    {
        for (int x = 0; x < r.width; ++x)
            column_[std::size_t(x)] = cell(r.x + x + 0.5, lattice.originX);
        const int i0 = column_.front();
        columns_ = std::size_t(column_.back() - i0 + 1);
        for (int& i : column_)
            i -= i0;
        j0_ = cell(r.y + 0.5, lattice.originY);
        rows_ = std::size_t(cell(r.maxY() - 0.5, lattice.originY) - j0_ + 1);
    }

    std::size_t cells() const { return columns_ * rows_; }

    void row(int y, int x, int count, std::uint32_t* label) const
    {
        const auto base = std::uint32_t(std::size_t(cell(y + 0.5, lattice_.originY) - j0_) * columns_);
        const int* i = &column_[std::size_t(x - x_)];
        for (int k = 0; k < count; ++k)
            label[k] = base + std::uint32_t(i[k]);
    }

private:
    int cell(double p, double origin) const { return int(std::floor((p - origin) / lattice_.width + 0.5)); }

    const CellLattice& lattice_;
    int x_;
    std::vector<int> column_; // i − i0
    std::size_t columns_ = 0;
    int j0_ = 0;
    std::size_t rows_ = 0;
};

// A pixel's hexagon is the nearer of two: the nearest centre in the row of
// centres below it and in the row above, whose columns and squared
// horizontal distances depend only on the row's parity.
class HexagonLabels {
public:
    HexagonLabels(const CellLattice& lattice, const PixelRect& r) : lattice_(lattice), x_(r.x)
    {
        int first = 0, last = 0;
        for (int parity = 0; parity < 2; ++parity) {
            const double shift = parity ? 0.5 : 0.0;
            column_[parity].resize(std::size_t(r.width));
            across_[parity].resize(std::size_t(r.width));
            for (int x = 0; x < r.width; ++x) {
                const double px = r.x + x + 0.5;
                const int i = int(std::floor((px - lattice.originX) / lattice.width - shift + 0.5));
                const double dx = px - (lattice.originX + (i + shift) * lattice.width);
                column_[parity][std::size_t(x)] = i;
                across_[parity][std::size_t(x)] = dx * dx;
            }
            first = parity ? std::min(first, column_[1].front()) : column_[0].front();
            last = parity ? std::max(last, column_[1].back()) : column_[0].back();
        }
        columns_ = std::size_t(last - first + 1);
        for (auto& columns : column_)
            for (int& i : columns)
                i -= first;
        j0_ = below(r.y + 0.5);
        rows_ = std::size_t(below(r.maxY() - 0.5) + 1 - j0_ + 1);
    }

    std::size_t cells() const { return columns_ * rows_; }

    void row(int y, int x, int count, std::uint32_t* label) const
    {
        const double py = y + 0.5;
        const int j = below(py);
        const double dy0 = py - (lattice_.originY + j * lattice_.rowHeight);
        const double dy1 = py - (lattice_.originY + (j + 1) * lattice_.rowHeight);
        const double down0 = dy0 * dy0, down1 = dy1 * dy1;
        const std::size_t start = std::size_t(x - x_);
        const int* i0 = &column_[j & 1][start];
        const int* i1 = &column_[(j + 1) & 1][start];
        const double* across0 = &across_[j & 1][start];
        const double* across1 = &across_[(j + 1) & 1][start];
        const auto base0 = std::uint32_t(std::size_t(j - j0_) * columns_);
        const auto base1 = base0 + std::uint32_t(columns_);
        hexagonLabels(across0, across1, down0, down1, i0, i1, base0, base1, count, label);
    }

private:
    int below(double py) const { return int(std::floor((py - lattice_.originY) / lattice_.rowHeight)); }

    const CellLattice& lattice_;
    int x_;
    std::vector<int> column_[2]; // i − i0 of the nearest centre in a row of each parity
    std::vector<double> across_[2]; // its squared horizontal distance
    std::size_t columns_ = 0;
    int j0_ = 0;
    std::size_t rows_ = 0;
};

// The labels of every pixel of a rectangle, worked out once for both the
// means and the fill.
class LabelGrid {
public:
    // Every label is written below: the grid starts uninitialised.
    template <class Labels>
    LabelGrid(const Labels& labels, const PixelRect& r)
        : r_(r), cells_(labels.cells()), label_(new std::uint32_t[std::size_t(r.width) * std::size_t(r.height)])
    {
        for (int y = r.y; y < r.maxY(); ++y)
            labels.row(y, r.x, r.width, &label_[std::size_t(y - r.y) * std::size_t(r.width)]);
    }

    std::size_t cells() const { return cells_; }
    const std::uint32_t* row(int y, int x) const
    {
        return &label_[std::size_t(y - r_.y) * std::size_t(r_.width) + std::size_t(x - r_.x)];
    }

private:
    PixelRect r_;
    std::size_t cells_;
    std::unique_ptr<std::uint32_t[]> label_;
};

LabelGrid labelGrid(const CellLattice& lattice, const PixelRect& r)
{
    if (lattice.shape == CellLattice::Shape::Squares)
        return LabelGrid(SquareLabels(lattice, r), r);
    return LabelGrid(HexagonLabels(lattice, r), r);
}

// Each cell's mean over the input's pixels in it (4 floats a cell).
std::vector<float> cellMeans(const LabelGrid& labels, const InputRows& rows, const PixelRect& source)
{
    std::vector<double> sums(labels.cells() * 4, 0.0);
    std::vector<std::uint32_t> counts(labels.cells(), 0);
    // Bytes are summed as they lie, by byte: each channel's sum is then at
    // its byte's place.
    ByteOrder order{0, 1, 2, 3};
    if (rows.fromBytes())
        order = byteOrder(rows.view->format);
    for (int y = source.y; y < source.maxY(); ++y) {
        const std::uint32_t* label = labels.row(y, source.x);
        // A cell's pixels in a row lie side by side: summed as one run.
        if (rows.fromBytes()) {
            // A tile's row is too short a run for the processor to fetch the
            // next in time.
            if (y + 2 < source.maxY())
                prefetchBytes(rows.bytes(source.x, y + 2), std::size_t(source.width) * 4);
            addCellByteRuns(label, rows.bytes(source.x, y), source.width, sums.data(), counts.data());
        }
        else
            addCellRuns(label, rows.row(source.x, y), source.width, sums.data(), counts.data());
    }
    const int channel[4] = {order.r, order.g, order.b, order.a};
    std::vector<float> means(sums.size(), 0.0f);
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > 0)
            for (std::size_t k = 0; k < 4; ++k)
                means[c * 4 + k] = float(sums[c * 4 + std::size_t(channel[k])] / double(counts[c]));
    return means;
}

template <class Fill>
void fillCells(const LabelGrid& labels, Fill& fill)
{
    const PixelRect& out = fill.region();
    for (int y = out.y; y < out.maxY(); ++y) {
        fill.startRow(y);
        fill.label(out.x, out.width, labels.row(y, out.x));
    }
}

std::uint32_t cellHash(int i, int j, std::uint32_t salt)
{
    return hash32(hash32(std::uint32_t(i) * 0x9e3779b9u ^ salt) + std::uint32_t(j) * 0x85ebca6bu);
}

int seedCellOf(double p, double origin, double spacing)
{
    return int(std::floor((p - origin) / spacing));
}

// The pixel index range of an axis of the input's extent, for clamping a
// seed inside it; everything where the extent is infinite along the axis.
std::pair<double, double> pixelRange(double minimum, double maximum)
{
    if (!(maximum - minimum < infiniteSize / 4))
        return {-double(1 << 30), double(1 << 30)};
    return {std::floor(minimum), std::ceil(maximum) - 1};
}

struct SeedGrid {
    double spacing;
    double originX;
    double originY;
    SeedRule rule;
    std::pair<double, double> rangeX; // pixels a seed is read from
    std::pair<double, double> rangeY;

    int seedPixel(double p, const std::pair<double, double>& range) const
    {
        return int(std::clamp(std::floor(p), range.first, std::max(range.first, range.second)));
    }
};

// The seeds of the cells around a region and their colours (4 floats each,
// read from the input).
struct Seeds {
    int i0 = 0;
    int j0 = 0;
    std::size_t columns = 0;
    std::vector<CellSeed> seeds; // rows of columns, from j0
    std::vector<float> colours;
};

Seeds seedsAround(const PixelRect& r, const Sampler& input, const KernelByteInput* view, const SeedGrid& grid)
{
    const double s = grid.spacing;
    const int i0 = seedCellOf(r.x + 0.5, grid.originX, s) - 1;
    const int i1 = seedCellOf(r.maxX() - 0.5, grid.originX, s) + 1;
    const int j0 = seedCellOf(r.y + 0.5, grid.originY, s) - 1;
    const int j1 = seedCellOf(r.maxY() - 0.5, grid.originY, s) + 1;
    const std::size_t columns = std::size_t(i1 - i0 + 1), rows = std::size_t(j1 - j0 + 1);
    Seeds result{i0, j0, columns, std::vector<CellSeed>(columns * rows), std::vector<float>(columns * rows * 4)};
    const PixelRect& region = input.region();
    const bool bytes = view && view->bytes;
    // An 8-bit input's seed pixels gathered and turned into floats at once,
    // each fetched from memory before the first is read: scattered over the
    // input, they would otherwise be waited for one by one.
    std::vector<const std::uint8_t*> at(bytes ? columns * rows : 0, nullptr);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t c = std::size_t(j - j0) * columns + std::size_t(i - i0);
            const CellSeed& seed = result.seeds[c] = cellSeed(i, j, s, grid.originX, grid.originY);
            const int px = grid.seedPixel(seed.x, grid.rangeX), py = grid.seedPixel(seed.y, grid.rangeY);
            const bool inRegion = px >= region.x && py >= region.y && px < region.maxX() && py < region.maxY();
            if (bytes && inRegion) {
                at[c] = view->row(py, region) + std::ptrdiff_t(px - region.x) * 4;
                __builtin_prefetch(at[c]);
            } else if (!bytes) {
                input.read(px, py, &result.colours[c * 4]);
            }
        }
    if (bytes) {
        std::vector<std::uint32_t> gathered(at.size(), 0);
        for (std::size_t c = 0; c < at.size(); ++c)
            if (at[c])
                std::memcpy(&gathered[c], at[c], 4);
        convertRowToFloat(reinterpret_cast<const std::byte*>(gathered.data()), view->format, result.colours.data(),
                          int(gathered.size()));
    }
    return result;
}

// The seeds of the 3 × 3 cells around a block of pixels (a run of columns
// in one column of cells, over the rows it shares a row of cells with) that
// can matter to some pixel of it, as indices k × 3 + a into those cells,
// k the row and a the column.
struct BlockSeeds {
    static constexpr std::uint8_t kNone = 0xff;
    std::uint8_t nearest[9]; // in the candidates' order
    int nearestCount = 0;
    std::uint8_t covering[9]; // highest priority first
    int coveringCount = 0;
    std::uint8_t whole = kNone; // the one seed every pixel of the block takes
};

// A seed's distances at the block's corners, computed as the pixels compute
// theirs, and the bounds of every pixel's: the computed distance is
// monotonic in each of |dx| and |dy|, so it is least where both are least
// and most at a corner.
struct CornerDistances {
    double at[4];
    double low;
    double high;
};

CornerDistances cornerDistances(const CellSeed& seed, double xa, double xb, double ya, double yb)
{
    const double dxa = seed.x - xa, dxb = seed.x - xb, dya = seed.y - ya, dyb = seed.y - yb;
    const double xa2 = dxa * dxa, xb2 = dxb * dxb, ya2 = dya * dya, yb2 = dyb * dyb;
    CornerDistances c{{xa2 + ya2, xb2 + ya2, xa2 + yb2, xb2 + yb2}, 0, 0};
    const double x2 = dxb <= 0 && dxa >= 0 ? 0.0 : std::min(xa2, xb2);
    const double y2 = dyb <= 0 && dya >= 0 ? 0.0 : std::min(ya2, yb2);
    c.low = x2 + y2;
    c.high = std::max(std::max(c.at[0], c.at[1]), std::max(c.at[2], c.at[3]));
    return c;
}

// Across a block, how much farther one seed is than another is a linear
// function of the pixel's position (the squares of x and y cancel), least
// at a corner: a seed farther than another at all four corners by more than
// the distances' rounding can be off by is farther at every pixel, never the
// nearest. Discs that reach no pixel are dropped, and so is every disc after
// one that covers them all.
BlockSeeds blockSeeds(const CellSeed* const* around, SeedRule rule, double reach, double xa, double xb, double ya,
                      double yb)
{
    CornerDistances d[9];
    for (int k = 0; k < 9; ++k)
        d[k] = cornerDistances(*around[k], xa, xb, ya, yb);
    BlockSeeds b;
    const auto findNearest = [&] {
        double most = 0;
        int nearestAt[4] = {0, 0, 0, 0};
        for (int k = 0; k < 9; ++k) {
            most = std::max(most, d[k].high);
            for (int c = 0; c < 4; ++c)
                nearestAt[c] = d[k].at[c] < d[nearestAt[c]].at[c] ? k : nearestAt[c];
        }
        const double slack = 4e-9 * (most + 1);
        // Tests and counts without branches, which the seeds' places would
        // make unpredictable.
        auto beaten = [&](int k, int by) {
            return (d[k].at[0] - d[by].at[0] > slack) & (d[k].at[1] - d[by].at[1] > slack) &
                   (d[k].at[2] - d[by].at[2] > slack) & (d[k].at[3] - d[by].at[3] > slack);
        };
        for (int k = 0; k < 9; ++k) {
            const bool kept = !(beaten(k, nearestAt[0]) | beaten(k, nearestAt[1]) | beaten(k, nearestAt[2]) |
                                beaten(k, nearestAt[3]));
            b.nearest[b.nearestCount] = std::uint8_t(k);
            b.nearestCount += kept ? 1 : 0;
        }
    };
    if (rule == SeedRule::Nearest) {
        findNearest();
        if (b.nearestCount == 1)
            b.whole = b.nearest[0];
        return b;
    }
    // By priority, ties in the candidates' order: each seed's place is the
    // count of those before it.
    std::uint8_t byPriority[9];
    for (int k = 0; k < 9; ++k) {
        const std::uint32_t p = around[k]->priority;
        int at = 0;
        for (int m = 0; m < 9; ++m)
            at += (around[m]->priority > p) | ((around[m]->priority == p) & (m < k));
        byPriority[at] = std::uint8_t(k);
    }
    bool coversAll = false;
    for (int n = 0; n < 9; ++n) {
        const CornerDistances& c = d[byPriority[n]];
        const bool taken = !coversAll & (c.low <= reach);
        b.covering[b.coveringCount] = byPriority[n];
        b.coveringCount += taken ? 1 : 0;
        coversAll = coversAll | (taken & (c.high <= reach));
    }
    // Under a disc that covers the whole block no pixel needs its nearest seed.
    if (coversAll) {
        if (b.coveringCount == 1)
            b.whole = b.covering[0];
        return b;
    }
    findNearest();
    if (b.coveringCount == 0 && b.nearestCount == 1)
        b.whole = b.nearest[0];
    return b;
}

// A block's seeds that can matter, nearest first and then covering: where
// they lie and what the pixels take from them (the fill's pixelOf).
struct KeptSeeds {
    double x[18];
    double y[18];
    std::uint32_t id[18];
    int nearest = 0;
    int covering = 0;
    std::uint32_t whole = 0; // valid where `isWhole`
    bool isWhole = false;
};

// `index`: what the pixels are to take from each of the 3 × 3 seeds.
KeptSeeds keptSeeds(const BlockSeeds& b, const CellSeed* const* around, const std::uint32_t* index)
{
    KeptSeeds kept;
    if (b.whole != BlockSeeds::kNone) {
        kept.isWhole = true;
        kept.whole = index[b.whole];
        return kept;
    }
    auto add = [&](std::uint8_t k, int at) {
        kept.x[at] = around[k]->x, kept.y[at] = around[k]->y, kept.id[at] = index[k];
    };
    kept.nearest = b.nearestCount;
    for (int k = 0; k < kept.nearest; ++k)
        add(b.nearest[k], k);
    kept.covering = b.coveringCount;
    for (int k = 0; k < b.coveringCount; ++k)
        add(b.covering[k], kept.nearest + k);
    return kept;
}

// Block by block, the seeds that can matter found first, then each pixel
// of the block labelled among those seeds.
template <class Fill>
void fillSeeds(const Seeds& seeds, const SeedGrid& grid, Fill& fill)
{
    const double s = grid.spacing;
    const PixelRect& r = fill.region();
    const double reach = s * s;
    // The runs of columns of pixels in one column of cells.
    struct Run {
        int x0;
        int x1;
        std::size_t cell;
    };
    std::vector<Run> runs;
    int longest = 0;
    for (int x = r.x; x < r.maxX(); ++x) {
        const std::size_t cell = std::size_t(seedCellOf(x + 0.5, grid.originX, s) - seeds.i0);
        if (runs.empty() || runs.back().cell != cell)
            runs.push_back({x, x, cell});
        runs.back().x1 = x + 1;
        longest = std::max(longest, runs.back().x1 - runs.back().x0);
    }
    // Labels of a block that cannot be written where its pixels go.
    const std::size_t room = (std::size_t(longest) + 15) / 16 * 16;
    std::vector<std::uint32_t> label;
    for (int y0 = r.y; y0 < r.maxY();) {
        const int cellRow = seedCellOf(y0 + 0.5, grid.originY, s);
        int y1 = y0 + 1;
        while (y1 < r.maxY() && seedCellOf(y1 + 0.5, grid.originY, s) == cellRow)
            ++y1;
        const std::size_t cj = std::size_t(cellRow - seeds.j0);
        // Left to right: a block's labels may run on into the next block's
        // pixels, which it writes later.
        for (const Run& run : runs) {
            const CellSeed* around[9];
            std::uint32_t pixel[9];
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t a = 0; a < 3; ++a) {
                    const std::size_t index = (cj - 1 + k) * seeds.columns + run.cell - 1 + a;
                    around[k * 3 + a] = &seeds.seeds[index];
                    pixel[k * 3 + a] = fill.pixelOf(index);
                }
            const int x0 = run.x0, count = run.x1 - run.x0;
            const KeptSeeds kept = keptSeeds(
                blockSeeds(around, grid.rule, reach, x0 + 0.5, run.x1 - 0.5, y0 + 0.5, y1 - 0.5), around, pixel);
            if (kept.isWhole) {
                for (int y = y0; y < y1; ++y) {
                    fill.startRow(y);
                    fill.fillPixels(x0, count, kept.whole);
                }
                continue;
            }
            const BlockSeedList list{kept.x, kept.y, kept.id, kept.nearest, kept.covering};
            fill.startRow(y0);
            if (std::uint32_t* direct = fill.labelsInPlace(x0, count)) {
                seedBlockLabels(list, reach, x0, count, y0, y1, reinterpret_cast<std::uint8_t*>(direct),
                                fill.rowStride());
                continue;
            }
            label.resize(room * std::size_t(y1 - y0));
            seedBlockLabels(list, reach, x0, count, y0, y1, reinterpret_cast<std::uint8_t*>(label.data()),
                            std::ptrdiff_t(room * 4));
            for (int y = y0; y < y1; ++y) {
                fill.startRow(y);
                fill.copyPixels(x0, count, &label[room * std::size_t(y - y0)]);
            }
        }
        y0 = y1;
    }
}

} // namespace

Image applyCellMeans(const QString& kernelName, const Image& input, const CellLattice& cells)
{
    // An 8-bit input is read as its bytes and the means written as bytes:
    // the same means, rounded as the float render rounds them.
    const GeneralKernel kernel(kernelName,
        [cells](const KernelOutput& out, std::span<const Sampler> in) {
            InputRows rows{in[0], nullptr};
            const PixelRect source = inputPixelsIn(in[0]);
            const LabelGrid labels = labelGrid(cells, unitePixels(out.region, source));
            FloatFill fill(out, cellMeans(labels, rows, source));
            fillCells(labels, fill);
        },
        [cells](const KernelByteOutput& out) {
            InputRows rows{out.inputs[0], &out.inputBytes[0]};
            const PixelRect source = inputPixelsIn(out.inputs[0]);
            const LabelGrid labels = labelGrid(cells, unitePixels(out.region, source));
            ByteFill fill(out, cellMeans(labels, rows, source));
            fillCells(labels, fill);
        },
        // The cells a tile's edges cut are summed by both tiles.
        KernelTiles::Large);
    // How far apart two pixels of one cell can lie.
    const double diameter = cells.shape == CellLattice::Shape::Squares ? cells.width : 2 * cells.width / std::sqrt(3.0);
    const int reach = int(std::ceil(diameter)) + 1;
    return kernel.apply(input.extent(), {Sampler(input, Sampling::Nearest)},
                        [reach](int, const Rect& dest) { return outsetRect(dest, reach, reach); });
}

double reducedCentre(double centre, double period)
{
    return centre - period * std::floor(centre / period);
}

CellSeed cellSeed(int i, int j, double spacing, double originX, double originY)
{
    const double u = double(cellHash(i, j, 0x243f6a88u) >> 8) / double(1 << 24);
    const double v = double(cellHash(i, j, 0x13198a2eu) >> 8) / double(1 << 24);
    return {originX + (i + u) * spacing, originY + (j + v) * spacing, cellHash(i, j, 0x03707344u)};
}

Image applySeedColours(const QString& kernelName, const Image& input, double spacing, double centreX,
                       double centreY, SeedRule rule)
{
    const Rect extent = input.extent();
    if (isEmptyExtent(extent))
        return input;
    const SeedGrid grid{spacing, reducedCentre(centreX, spacing), reducedCentre(centreY, spacing), rule,
                        pixelRange(minX(extent), maxX(extent)), pixelRange(minY(extent), maxY(extent))};
    const GeneralKernel kernel(kernelName,
        [grid](const KernelOutput& out, std::span<const Sampler> in) {
            Seeds seeds = seedsAround(out.region, in[0], nullptr, grid);
            FloatFill fill(out, std::move(seeds.colours));
            fillSeeds(seeds, grid, fill);
        },
        [grid](const KernelByteOutput& out) {
            const Seeds seeds = seedsAround(out.region, out.inputs[0], &out.inputBytes[0], grid);
            ByteFill fill(out, seeds.colours);
            fillSeeds(seeds, grid, fill);
        },
        // A tile's seeds take in a ring of cells around it, and its edges
        // cut blocks in two.
        KernelTiles::Large);
    // The seeds of the cells around the output, where the input is read.
    auto roi = [grid](int, const Rect& dest) {
        const double s = grid.spacing;
        const double x0 = grid.originX + (seedCellOf(minX(dest) + 0.5, grid.originX, s) - 1) * s;
        const double x1 = grid.originX + (seedCellOf(maxX(dest) - 0.5, grid.originX, s) + 2) * s;
        const double y0 = grid.originY + (seedCellOf(minY(dest) + 0.5, grid.originY, s) - 1) * s;
        const double y1 = grid.originY + (seedCellOf(maxY(dest) - 0.5, grid.originY, s) + 2) * s;
        const int px0 = grid.seedPixel(x0, grid.rangeX), px1 = grid.seedPixel(x1, grid.rangeX);
        const int py0 = grid.seedPixel(y0, grid.rangeY), py1 = grid.seedPixel(y1, grid.rangeY);
        return Rect(px0, py0, px1 - px0 + 1, py1 - py0 + 1);
    };
    return kernel.apply(extent, {Sampler(input, Sampling::Nearest)}, roi);
}

} // namespace ci
