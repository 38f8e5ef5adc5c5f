#include "ci/StylizeCells.h"

#include "ci/ColorEffectRows.h"

#include "ci/Geometry.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// A row of the input's pixels as floats, from its bytes or its float render.
struct InputRows {
    const Sampler& input;
    const KernelByteInput* view; // null or without bytes: the sampler's floats
    std::vector<float> converted;

    const float* row(int x, int y, int count)
    {
        if (!view || !view->bytes)
            return input.pixel(x, y);
        converted.resize(std::size_t(count) * 4);
        const std::uint8_t* bytes = view->row(y, input.region()) + std::ptrdiff_t(x - input.region().x) * 4;
        convertRowToFloat(reinterpret_cast<const std::byte*>(bytes), view->format, converted.data(), count);
        return converted.data();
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
        std::uint8_t* o = row_ + std::ptrdiff_t(x - out_.region.x) * 4;
        for (int k = 0; k < count; ++k, o += 4)
            std::memcpy(o, &colours_[colour[k]], 4);
    }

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
        for (int k = 0; k < count; ++k)
            label[k] = across1[k] + down1 < across0[k] + down0 ? base1 + std::uint32_t(i1[k]) : base0 + std::uint32_t(i0[k]);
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

// The labels of the cells of the pixels of `r`, for `use`.
template <class Use>
void withLabels(const CellLattice& lattice, const PixelRect& r, Use use)
{
    if (lattice.shape == CellLattice::Shape::Squares)
        use(SquareLabels(lattice, r));
    else
        use(HexagonLabels(lattice, r));
}

// Each cell's mean over the input's pixels in it (4 floats a cell).
template <class Labels>
std::vector<float> cellMeans(const Labels& labels, InputRows& rows, const PixelRect& source)
{
    std::vector<double> sums(labels.cells() * 4, 0.0);
    std::vector<std::uint32_t> counts(labels.cells(), 0);
    std::vector<std::uint32_t> label(std::size_t(std::max(source.width, 0)));
    for (int y = source.y; y < source.maxY(); ++y) {
        labels.row(y, source.x, source.width, label.data());
        const float* p = rows.row(source.x, y, source.width);
        // A cell's pixels in a row lie side by side: summed as one run.
        for (int x = 0; x < source.width;) {
            const std::uint32_t c = label[std::size_t(x)];
            double r = 0, g = 0, b = 0, a = 0;
            const int start = x;
            for (; x < source.width && label[std::size_t(x)] == c; ++x, p += 4)
                r += p[0], g += p[1], b += p[2], a += p[3];
            double* s = &sums[std::size_t(c) * 4];
            s[0] += r, s[1] += g, s[2] += b, s[3] += a;
            counts[c] += std::uint32_t(x - start);
        }
    }
    std::vector<float> means(sums.size(), 0.0f);
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > 0)
            for (std::size_t k = 0; k < 4; ++k)
                means[c * 4 + k] = float(sums[c * 4 + k] / double(counts[c]));
    return means;
}

template <class Labels, class Fill>
void fillCells(const Labels& labels, Fill& fill)
{
    const PixelRect& out = fill.region();
    std::vector<std::uint32_t> label(std::size_t(out.width));
    for (int y = out.y; y < out.maxY(); ++y) {
        labels.row(y, out.x, out.width, label.data());
        fill.startRow(y);
        fill.label(out.x, out.width, label.data());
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

// A seed as the pixels of one row see it.
struct Candidate {
    double x;
    double dy2; // squared vertical distance to the row's pixel centres
    std::uint32_t priority;
    std::uint32_t seed; // index among the region's seeds
};

// Bounds of the squared distances the pixels from centre pa to centre pb
// (pa ≤ pb) compute to the candidate, rounded as they round them: rounding
// is monotonic, so these are bounds of the very values computed.
struct DistanceBounds {
    double low;
    double high;
};

DistanceBounds distanceBounds(const Candidate& c, double pa, double pb)
{
    const double first = c.x - pa, last = c.x - pb;
    const double a = first * first, b = last * last;
    const double high = std::max(a, b) + c.dy2;
    return {last <= 0 && first >= 0 ? c.dy2 : std::min(a, b) + c.dy2, high};
}

double distance2(const Candidate& c, double px)
{
    const double dx = c.x - px;
    return dx * dx + c.dy2;
}

// The first of the nearest (in the candidates' order, as ties go).
std::uint32_t nearestSeed(const Candidate* c, int count, double px)
{
    std::uint32_t seed = c[0].seed;
    double least = distance2(c[0], px);
    for (int k = 1; k < count; ++k) {
        const double d = distance2(c[k], px);
        if (d < least)
            least = d, seed = c[k].seed;
    }
    return seed;
}


// Which seed each pixel of columns x0 … x1 − 1 of the row takes, by spans:
// the first pixel's nearest is found as every pixel's is, and it stays the
// nearest while it is nearer than each other seed by more than the
// distances' rounding can be off by. Along a row, how much nearer it is
// than another seed is a linear function of x (the squares of x cancel),
// so the span it keeps follows from the first pixel alone.
template <class Fill>
void fillNearest(const Candidate* all, int count, int x0, int x1, Fill& fill)
{
    // The distances at the run's two ends, the farthest of which bounds
    // every distance in it (they are convex along the row).
    double first[9], last[9];
    for (int k = 0; k < count; ++k) {
        first[k] = distance2(all[k], x0 + 0.5);
        last[k] = distance2(all[k], x1 - 0.5);
    }
    double most = 0, leastFirst = first[0], leastLast = last[0];
    int nearestFirst = 0, nearestLast = 0;
    for (int k = 0; k < count; ++k) {
        most = std::max(most, std::max(first[k], last[k]));
        nearestFirst = first[k] < leastFirst ? k : nearestFirst;
        leastFirst = std::min(leastFirst, first[k]);
        nearestLast = last[k] < leastLast ? k : nearestLast;
        leastLast = std::min(leastLast, last[k]);
    }
    // Far more than the distances computed can be off by (a few units in
    // the last place of the largest).
    const double slack = 4e-9 * (most + 1);
    // A seed farther than another at both ends, by more than the slack, is
    // farther all along: neither is ever the nearest.
    auto beaten = [&](int k, int by) {
        return first[k] - first[by] > slack && last[k] - last[by] > slack;
    };
    Candidate c[9];
    int left = 0;
    for (int k = 0; k < count; ++k)
        if (!beaten(k, nearestFirst) && !beaten(k, nearestLast))
            c[left++] = all[k];
    if (left == 1) {
        fill.fill(x0, x1 - x0, c[0].seed);
        return;
    }
    double d[9];
    for (int x = x0; x < x1;) {
        const double px = x + 0.5;
        for (int k = 0; k < left; ++k)
            d[k] = distance2(c[k], px);
        int nearest = 0;
        for (int k = 1; k < left; ++k)
            nearest = d[k] < d[nearest] ? k : nearest;
        int end = x1;
        for (int k = 0; k < left; ++k) {
            if (k == nearest)
                continue;
            const double gap = d[k] - d[nearest];
            const double growth = 2 * (c[nearest].x - c[k].x); // of the gap, per pixel
            if (!(gap > slack)) {
                end = x + 1;
            } else if (growth < 0) {
                // Pixels x … x + n − 1 keep the gap above the slack, n the
                // ceiling of q.
                const double q = std::min((gap - slack) / -growth, double(x1 - x));
                const int whole = int(q);
                end = std::min(end, x + whole + (whole < q ? 1 : 0));
            }
        }
        fill.fill(x, end - x, c[nearest].seed);
        x = end;
    }
}

// Spans this short or shorter are decided pixel by pixel.
constexpr int kPixelSpan = 4;

// The same for the highest-priority covering disc: `byPriority`, highest
// first (ties in the candidates' order), else the nearest of `all`. Discs
// that reach no pixel of the span are dropped, and so is every disc after
// one that covers them all.
template <class Fill>
void fillCovering(const Candidate* byPriority, int count, const Candidate* all, int allCount, double reach, int x0,
                  int x1, Fill& fill)
{
    Candidate kept[9];
    int left = 0;
    bool coversAll = false;
    for (int k = 0; k < count && !coversAll; ++k) {
        const DistanceBounds b = distanceBounds(byPriority[k], x0 + 0.5, x1 - 0.5);
        if (b.low > reach)
            continue;
        kept[left++] = byPriority[k];
        coversAll = b.high <= reach;
    }
    if (left == 0) {
        fillNearest(all, allCount, x0, x1, fill);
    } else if (coversAll && left == 1) {
        fill.fill(x0, x1 - x0, kept[0].seed);
    } else if (x1 - x0 <= kPixelSpan) {
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5;
            int k = 0;
            while (k < left && !(distance2(kept[k], px) <= reach))
                ++k;
            fill.fill(x, 1, k < left ? kept[k].seed : nearestSeed(all, allCount, px));
        }
    } else {
        const int middle = x0 + (x1 - x0) / 2;
        fillCovering(kept, left, all, allCount, reach, x0, middle, fill);
        fillCovering(kept, left, all, allCount, reach, middle, x1, fill);
    }
}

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
    // An 8-bit input's seed pixels gathered and turned into floats at once.
    std::vector<std::uint32_t> gathered(bytes ? columns * rows : 0, 0);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t c = std::size_t(j - j0) * columns + std::size_t(i - i0);
            const CellSeed& seed = result.seeds[c] = cellSeed(i, j, s, grid.originX, grid.originY);
            const int px = grid.seedPixel(seed.x, grid.rangeX), py = grid.seedPixel(seed.y, grid.rangeY);
            const bool inRegion = px >= region.x && py >= region.y && px < region.maxX() && py < region.maxY();
            if (bytes && inRegion)
                std::memcpy(&gathered[c], view->row(py, region) + std::ptrdiff_t(px - region.x) * 4, 4);
            else if (!bytes)
                input.read(px, py, &result.colours[c * 4]);
        }
    if (bytes)
        convertRowToFloat(reinterpret_cast<const std::byte*>(gathered.data()), view->format, result.colours.data(),
                          int(gathered.size()));
    return result;
}

// Row by row, each run of pixels in one column of cells decided among the
// seeds of the 3 × 3 cells around theirs.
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
    for (int x = r.x; x < r.maxX(); ++x) {
        const std::size_t cell = std::size_t(seedCellOf(x + 0.5, grid.originX, s) - seeds.i0);
        if (runs.empty() || runs.back().cell != cell)
            runs.push_back({x, x, cell});
        runs.back().x1 = x + 1;
    }
    std::vector<Candidate> row(3 * seeds.columns);
    for (int y = r.y; y < r.maxY(); ++y) {
        const double py = y + 0.5;
        const std::size_t cj = std::size_t(seedCellOf(py, grid.originY, s) - seeds.j0);
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t a = 0; a < seeds.columns; ++a) {
                const std::size_t index = (cj - 1 + k) * seeds.columns + a;
                const CellSeed& seed = seeds.seeds[index];
                const double dy = seed.y - py;
                row[k * seeds.columns + a] = {seed.x, dy * dy, seed.priority, std::uint32_t(index)};
            }
        fill.startRow(y);
        for (const auto& [x0, x1, ci] : runs) {
            Candidate around[9];
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t a = 0; a < 3; ++a)
                    around[k * 3 + a] = row[k * seeds.columns + ci - 1 + a];
            if (grid.rule == SeedRule::Nearest) {
                fillNearest(around, 9, x0, x1, fill);
            } else {
                // By priority, ties in the candidates' order.
                Candidate byPriority[9];
                for (int k = 0; k < 9; ++k) {
                    int at = k;
                    for (; at > 0 && byPriority[at - 1].priority < around[k].priority; --at)
                        byPriority[at] = byPriority[at - 1];
                    byPriority[at] = around[k];
                }
                fillCovering(byPriority, 9, around, 9, reach, x0, x1, fill);
            }
        }
    }
}

} // namespace

Image applyCellMeans(const QString& kernelName, const Image& input, const CellLattice& cells)
{
    // An 8-bit input is read as its bytes and the means written as bytes:
    // the same means, rounded as the float render rounds them.
    const GeneralKernel kernel(kernelName,
        [cells](const KernelOutput& out, std::span<const Sampler> in) {
            InputRows rows{in[0], nullptr, {}};
            const PixelRect source = inputPixelsIn(in[0]);
            withLabels(cells, unitePixels(out.region, source), [&](const auto& labels) {
                FloatFill fill(out, cellMeans(labels, rows, source));
                fillCells(labels, fill);
            });
        },
        [cells](const KernelByteOutput& out) {
            InputRows rows{out.inputs[0], &out.inputBytes[0], {}};
            const PixelRect source = inputPixelsIn(out.inputs[0]);
            withLabels(cells, unitePixels(out.region, source), [&](const auto& labels) {
                ByteFill fill(out, cellMeans(labels, rows, source));
                fillCells(labels, fill);
            });
        });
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
        });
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
