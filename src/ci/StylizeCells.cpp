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

// The mean colour of each cell the region touches, and each pixel's cell
// among them.
struct CellMeans {
    std::vector<float> means; // 4 floats a cell
    std::vector<std::size_t> cellOfPixel; // rows from the region's bottom
};

CellMeans cellMeans(const PixelRect& r, InputRows& rows, const CellIndexer& cells)
{
    const std::size_t count = std::size_t(r.width) * std::size_t(r.height);
    std::vector<int> outI(count), outJ(count);
    cells(r, outI.data(), outJ.data());
    const auto [minI, maxI] = std::minmax_element(outI.begin(), outI.end());
    const auto [minJ, maxJ] = std::minmax_element(outJ.begin(), outJ.end());
    const int i0 = *minI, j0 = *minJ;
    const std::size_t columns = std::size_t(*maxI - i0 + 1), cellRows = std::size_t(*maxJ - j0 + 1);

    // Sums of the four channels and the pixel count of each cell the output touches.
    std::vector<double> sums(columns * cellRows * 5, 0.0);
    const PixelRect source = inputPixelsIn(rows.input);
    if (!source.isEmpty()) {
        const std::size_t sourceCount = std::size_t(source.width) * std::size_t(source.height);
        std::vector<int> sourceI(sourceCount), sourceJ(sourceCount);
        cells(source, sourceI.data(), sourceJ.data());
        std::size_t n = 0;
        for (int y = source.y; y < source.maxY(); ++y) {
            const float* p = rows.row(source.x, y, source.width);
            for (int x = 0; x < source.width; ++x, ++n, p += 4) {
                const std::size_t ci = std::size_t(sourceI[n] - i0);
                const std::size_t cj = std::size_t(sourceJ[n] - j0);
                if (ci >= columns || cj >= cellRows)
                    continue;
                double* s = &sums[(cj * columns + ci) * 5];
                s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += p[3], s[4] += 1;
            }
        }
    }
    CellMeans result{std::vector<float>(columns * cellRows * 4, 0.0f), std::vector<std::size_t>(count)};
    for (std::size_t c = 0; c < columns * cellRows; ++c) {
        const double* s = &sums[c * 5];
        if (s[4] > 0)
            for (int k = 0; k < 4; ++k)
                result.means[c * 4 + std::size_t(k)] = float(s[k] / s[4]);
    }
    for (std::size_t n = 0; n < count; ++n)
        result.cellOfPixel[n] = std::size_t(outJ[n] - j0) * columns + std::size_t(outI[n] - i0);
    return result;
}

// Colours (4 floats each) written to the float output, or first turned into
// the output's bytes once each and copied.
void writeChoices(const KernelOutput& out, const std::vector<float>& colours, const std::size_t* choice)
{
    for (int y = out.region.y; y < out.region.maxY(); ++y) {
        float* o = out.row(y);
        for (int x = 0; x < out.region.width; ++x, o += 4)
            std::memcpy(o, &colours[*choice++ * 4], 16);
    }
}

std::vector<std::uint32_t> asBytes(const std::vector<float>& colours, PixelFormat format)
{
    std::vector<std::uint32_t> bytes(colours.size() / 4);
    convertRowFromFloat(colours.data(), format, reinterpret_cast<std::byte*>(bytes.data()), int(bytes.size()));
    return bytes;
}

void writeChoices(const KernelByteOutput& out, const std::vector<std::uint32_t>& colours, const std::size_t* choice)
{
    for (int y = out.region.y; y < out.region.maxY(); ++y) {
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < out.region.width; ++x, o += 4)
            std::memcpy(o, &colours[*choice++], 4);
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

// The seeds of the cells around a region, their colours (4 floats each,
// read from the input) and each pixel's chosen seed among them.
struct SeedChoices {
    std::vector<float> colours;
    std::vector<std::size_t> seedOfPixel; // rows from the region's bottom
};

// The seed of each pixel among the 3 × 3 cells around its own. Along a row
// each cell row's seeds lie side by side with their vertical distances, so
// a pixel reads three runs of three.
template <SeedRule rule>
void chooseInRows(const PixelRect& r, const SeedGrid& grid, const std::vector<CellSeed>& seeds, std::size_t columns,
                  int j0, const std::vector<std::size_t>& columnCell, std::size_t* choice)
{
    struct Candidate {
        double x;
        double dy2;
        std::uint32_t priority;
    };
    std::vector<Candidate> candidates(3 * columns);
    const double reach = grid.spacing * grid.spacing;
    for (int y = r.y; y < r.maxY(); ++y) {
        const double py = y + 0.5;
        const std::size_t cj = std::size_t(seedCellOf(py, grid.originY, grid.spacing) - j0);
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t a = 0; a < columns; ++a) {
                const CellSeed& seed = seeds[(cj - 1 + k) * columns + a];
                const double dy = seed.y - py;
                candidates[k * columns + a] = {seed.x, dy * dy, seed.priority};
            }
        for (int x = 0; x < r.width; ++x) {
            const double px = r.x + x + 0.5;
            const std::size_t ci = columnCell[std::size_t(x)];
            std::size_t nearest = 0, covering = 0;
            double nearestDistance = HUGE_VAL;
            bool covered = false;
            std::uint32_t priority = 0;
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t a = ci - 1; a <= ci + 1; ++a) {
                    const Candidate& c = candidates[k * columns + a];
                    const double dx = c.x - px;
                    const double d = dx * dx + c.dy2;
                    const std::size_t index = (cj - 1 + k) * columns + a;
                    // Selections rather than branches: which seed wins is
                    // no better than a coin toss to predict.
                    const bool nearer = d < nearestDistance;
                    nearestDistance = nearer ? d : nearestDistance;
                    nearest = nearer ? index : nearest;
                    if constexpr (rule == SeedRule::CoveringDisc) {
                        const bool inside = d <= reach;
                        const bool wins = inside && (!covered || c.priority > priority);
                        covering = wins ? index : covering;
                        priority = wins ? c.priority : priority;
                        covered = covered || inside;
                    }
                }
            *choice++ = covered ? covering : nearest;
        }
    }
}

SeedChoices chooseSeeds(const PixelRect& r, const Sampler& input, const KernelByteInput* view, const SeedGrid& grid)
{
    const double s = grid.spacing;
    const int i0 = seedCellOf(r.x + 0.5, grid.originX, s) - 1;
    const int i1 = seedCellOf(r.maxX() - 0.5, grid.originX, s) + 1;
    const int j0 = seedCellOf(r.y + 0.5, grid.originY, s) - 1;
    const int j1 = seedCellOf(r.maxY() - 0.5, grid.originY, s) + 1;
    const std::size_t columns = std::size_t(i1 - i0 + 1), rows = std::size_t(j1 - j0 + 1);
    std::vector<CellSeed> seeds(columns * rows);
    SeedChoices result{std::vector<float>(columns * rows * 4), std::vector<std::size_t>(std::size_t(r.width) * std::size_t(r.height))};
    const PixelRect& region = input.region();
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t c = std::size_t(j - j0) * columns + std::size_t(i - i0);
            seeds[c] = cellSeed(i, j, s, grid.originX, grid.originY);
            const int px = grid.seedPixel(seeds[c].x, grid.rangeX), py = grid.seedPixel(seeds[c].y, grid.rangeY);
            float* colour = &result.colours[c * 4];
            const bool inRegion = px >= region.x && py >= region.y && px < region.maxX() && py < region.maxY();
            if (view && view->bytes && inRegion)
                convertRowToFloat(reinterpret_cast<const std::byte*>(view->row(py, region) + std::ptrdiff_t(px - region.x) * 4),
                                  view->format, colour, 1);
            else if (view && view->bytes)
                std::fill_n(colour, 4, 0.0f);
            else
                input.read(px, py, colour);
        }
    std::vector<std::size_t> columnCell(std::size_t(r.width));
    for (int x = 0; x < r.width; ++x)
        columnCell[std::size_t(x)] = std::size_t(seedCellOf(r.x + x + 0.5, grid.originX, s) - i0);
    if (grid.rule == SeedRule::Nearest)
        chooseInRows<SeedRule::Nearest>(r, grid, seeds, columns, j0, columnCell, result.seedOfPixel.data());
    else
        chooseInRows<SeedRule::CoveringDisc>(r, grid, seeds, columns, j0, columnCell, result.seedOfPixel.data());
    return result;
}

} // namespace

Image applyCellMeans(const QString& kernelName, const Image& input, double cellDiameter, CellIndexer cells)
{
    // An 8-bit input is read as its bytes and the means written as bytes:
    // the same means, rounded as the float render rounds them.
    const GeneralKernel kernel(kernelName,
        [cells](const KernelOutput& out, std::span<const Sampler> in) {
            InputRows rows{in[0], nullptr, {}};
            const CellMeans means = cellMeans(out.region, rows, cells);
            writeChoices(out, means.means, means.cellOfPixel.data());
        },
        [cells](const KernelByteOutput& out) {
            InputRows rows{out.inputs[0], &out.inputBytes[0], {}};
            const CellMeans means = cellMeans(out.region, rows, cells);
            writeChoices(out, asBytes(means.means, out.format), means.cellOfPixel.data());
        });
    const int reach = int(std::ceil(cellDiameter)) + 1;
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
            const SeedChoices choices = chooseSeeds(out.region, in[0], nullptr, grid);
            writeChoices(out, choices.colours, choices.seedOfPixel.data());
        },
        [grid](const KernelByteOutput& out) {
            const SeedChoices choices = chooseSeeds(out.region, out.inputs[0], &out.inputBytes[0], grid);
            writeChoices(out, asBytes(choices.colours, out.format), choices.seedOfPixel.data());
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
