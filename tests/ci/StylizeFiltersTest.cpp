// The stylize filters: pixellate, hexagonal pixellate, crystallize,
// pointillize, edges, edge work, bloom, gloom and height field from mask,
// each against a double-precision loop of its formula, the shapes they make,
// tiled and cropped renders, bad values and their declaration blocks.

#include "ByteRenderCheck.h"
#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"
#include "StylizeTestFormulas.h"

#include "ci/Filter.h"
#include "ci/StylizeCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace StylizeFiltersTest {

using citest::filtered;
using zvtest::FloatImage;
using namespace stylizetest;

namespace {

// The mean of the pixels of `source` whose cell (by `cell` of the pixel
// centre) is that of each pixel.
using CellOf = std::function<std::pair<long, long>(double x, double y)>;

// Works in two passes over the same pixel centres. The first gathers four channel sums per cell,
// with the pixel count in the fifth slot; the second divides. A key new to the map starts as five
// zeros. The cell function must answer alike for the same point both times, or the second pass
// could meet an empty cell and divide zero by zero. A cell cut by the image border averages just
// the pixels inside it.
FloatImage cellMeans(const FloatImage& source, const CellOf& cell)
{
    std::map<std::pair<long, long>, std::array<double, 5>> sums;
    for (int y = source.y; y < source.y + source.height; ++y)
        for (int x = source.x; x < source.x + source.width; ++x) {
            auto& s = sums[cell(x + 0.5, y + 0.5)];
            for (int c = 0; c < 4; ++c)
                s[std::size_t(c)] += source.at(x, y)[c];
            s[4] += 1;
        }
    FloatImage out(source.x, source.y, source.width, source.height);
    for (int y = source.y; y < source.y + source.height; ++y)
        for (int x = source.x; x < source.x + source.width; ++x) {
            const auto& s = sums[cell(x + 0.5, y + 0.5)];
            for (int c = 0; c < 4; ++c)
                out.at(x, y)[c] = float(s[std::size_t(c)] / s[4]);
        }
    return out;
}

// Cells are centred on (cx, cy), not cornered there: the added 0.5 moves the floor's steps half a
// cell away. With scale 5 and cx 12.5, pixel centres 10.5 to 14.5 give 0.1 to 0.9 and so cell 0,
// while 9.5 gives -0.1 and cell -1, and 15.5 gives 1.1 and cell 1.
CellOf squareCells(double scale, double cx, double cy)
{
    return [=](double x, double y) {
        return std::pair{long(std::floor((x - cx) / scale + 0.5)), long(std::floor((y - cy) / scale + 0.5))};
    };
}

// The nearest centre of the hexagon lattice, searched over every centre around.
// A pixel centre exactly between two goes to the lower row, then to the right.
CellOf hexagonCells(double scale, double cx, double cy)
{
    return [=](double x, double y) {
        // Neighbouring centres of a row lie `scale` apart, and rows shifted by half of that keep
        // the same spacing when they are √3/2 of it apart: about 7.79 for a scale of 9.
        const double h = scale * std::sqrt(3.0) / 2;
        std::pair<long, long> best{0, 0};
        double bestDistance = HUGE_VAL;
        const long j0 = long(std::floor((y - cy) / h));
        // Three rows and columns each way are more than enough. No point of the lattice is further
        // than scale/√3, about 0.58 of the scale, from its nearest centre, and that is less than
        // one row's height.
        for (long j = j0 - 3; j <= j0 + 3; ++j) {
            const long i0 = long(std::floor((x - cx) / scale));
            // The direction of both loops carries the tie rule together with the strict comparison
            // below, which keeps the first centre met. Rows ascend, so the lower one wins; columns
            // descend, so the right one wins. Turning either loop round would move pixels that lie
            // exactly between two centres.
            for (long i = i0 + 3; i >= i0 - 3; --i) {
                // Testing for a nonzero remainder keeps odd rows below the centre shifted too: -1
                // % 2 is -1 in C++, so a comparison with 1 would miss them.
                const double hx = cx + (double(i) + ((j % 2 != 0) ? 0.5 : 0.0)) * scale, hy = cy + double(j) * h;
                const double d = std::hypot(x - hx, y - hy);
                if (d < bestDistance)
                    bestDistance = d, best = {i, j};
            }
        }
        return best;
    };
}

// Crystallize and pointillize in double precision: the seeds of the 3 × 3
// cells around the pixel's, the pixel at the chosen seed clamped inside.
FloatImage seedColours(const FloatImage& source, double radius, double cx, double cy, bool discs)
{
    FloatImage out(source.x, source.y, source.width, source.height);
    // Brings the centre into one cell's width, so the pattern depends on the centre modulo the
    // radius. With radius 5, 150 becomes 0; with radius 37, -20 becomes 17, since the floor rounds
    // down to -1. Seeds are drawn by cell index, so the indices have to count from this reduced
    // origin.
    const double ox = cx - radius * std::floor(cx / radius), oy = cy - radius * std::floor(cy / radius);
    for (int y = source.y; y < source.y + source.height; ++y)
        for (int x = source.x; x < source.x + source.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The variable ci does not get in the way of ci::CellSeed below: a name before :: is
            // looked up among namespaces and types, not variables.
            const int ci = int(std::floor((px - ox) / radius)), cj = int(std::floor((py - oy) / radius));
            ci::CellSeed nearest, covering;
            double nearestDistance = HUGE_VAL;
            bool covered = false;
            for (int j = cj - 1; j <= cj + 1; ++j)
                for (int i = ci - 1; i <= ci + 1; ++i) {
                    const ci::CellSeed seed = ci::cellSeed(i, j, radius, ox, oy);
                    const double d = std::hypot(seed.x - px, seed.y - py);
                    // A strict comparison, so of two seeds equally near the first in row order
                    // stays.
                    if (d < nearestDistance)
                        nearestDistance = d, nearest = seed;
                    // The disc includes its edge, hence <= and not <. Where several discs cover
                    // the pixel the highest priority wins, however far its seed is, and of equal
                    // priorities the first met stays. Without discs this never holds and the
                    // nearest seed decides.
                    if (discs && d <= radius && (!covered || seed.priority > covering.priority))
                        covered = true, covering = seed;
                }
            const ci::CellSeed& seed = covered ? covering : nearest;
            // A seed of a border cell can lie outside the image; it then takes the colour of the
            // closest edge pixel. A seed at x = -2.3 floors to -3 and reads column 0 when the
            // source starts there. The floor matters, since a plain cast would round negative
            // positions towards zero.
            const int sx = std::clamp(int(std::floor(seed.x)), source.x, source.x + source.width - 1);
            const int sy = std::clamp(int(std::floor(seed.y)), source.y, source.y + source.height - 1);
            std::copy_n(source.at(sx, sy), 4, out.at(x, y));
        }
    return out;
}

// The sampled Gaussian cut at ⌈3σ⌉ and normalised, over the extent grown by
// `margin`, channel by channel.
FloatImage gaussian(const FloatImage& s, double sigma, bool clamp, int margin)
{
    // The small subtraction keeps a product that rounding has left a hair above a whole number
    // from adding one more tap on each side. A sigma of 2.5 gives 7.5 and so a reach of 8; a sigma
    // of 2 gives 6. Sigma must be above zero, as the weights divide by its square; heightFormula
    // returns early for that reason.
    const int reach = int(std::ceil(3 * sigma - 1e-9));
    std::vector<double> w(std::size_t(2 * reach + 1));
    double total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += w[std::size_t(i + reach)] = std::exp(-double(i * i) / (2 * sigma * sigma));
    FloatImage out(s.x - margin, s.y - margin, s.width + 2 * margin, s.height + 2 * margin);
    for (int y = out.y; y < out.y + out.height; ++y)
        for (int x = out.x; x < out.x + out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                // Sums the full square of weights instead of blurring rows and then columns, so no
                // intermediate rounding to float comes in. The price grows with the square of the
                // reach: a sigma of 40 reaches 120 pixels and takes 241 × 241 = 58081 samples per
                // channel and pixel, so images tested with wide blurs have to stay small.
                for (int j = -reach; j <= reach; ++j)
                    for (int i = -reach; i <= reach; ++i)
                        sum += w[std::size_t(i + reach)] * w[std::size_t(j + reach)] * sampleAt(s, x + i, y + j, c, clamp);
                // The weights of one axis add up to `total`, and those of the square, being
                // products of two of them, to its square.
                out.at(x, y)[c] = float(sum / (total * total));
            }
    return out;
}

// Maps each pixel through `f`, which sees all four channels, and writes the one result to the
// three colours. It is rounded to float once, before the copies, so the colours are bit-equal.
// Alpha becomes 1 whatever the source's was.
FloatImage greyOf(const FloatImage& s, const std::function<double(const float*)>& f)
{
    FloatImage out(s.x, s.y, s.width, s.height);
    for (int y = s.y; y < s.y + s.height; ++y)
        for (int x = s.x; x < s.x + s.width; ++x) {
            const float v = float(f(s.at(x, y)));
            float* o = out.at(x, y);
            o[0] = o[1] = o[2] = v, o[3] = 1;
        }
    return out;
}

// Alpha comes first, because it is the upper limit of the colours: {1.2, 0.5, -0.1, 0.8} becomes
// {0.8, 0.5, 0, 0.8}. With a negative alpha still in place, std::clamp would be given an upper
// bound below its lower one, which is undefined.
void clampPremultiplied(float* p)
{
    p[3] = std::clamp(p[3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        p[c] = std::clamp(p[c], 0.0f, p[3]);
}

// The difference of two blurs of the luma, the second 1.6 times as wide, spread about mid grey. A
// flat area gives 0.5.
FloatImage edgeWorkFormula(const FloatImage& s, double sigma)
{
    const FloatImage l = greyOf(s, luma);
    const FloatImage narrow = gaussian(l, sigma, true, 0), wide = gaussian(l, 1.6 * sigma, true, 0);
    FloatImage out(s.x, s.y, s.width, s.height);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        // Dividing by 0.02 is a gain of 50, so a difference of 0.005 gives 0.75 and anything past
        // ±0.01 saturates to white or black. Errors of the blurs grow by the same factor, which
        // calls for a looser tolerance than the blurs alone would. The first channel is enough, as
        // both images are grey.
        const double v = std::clamp(0.5 + (narrow.pixels[i] - wide.pixels[i]) / 0.02, 0.0, 1.0);
        out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = float(v);
        out.pixels[i + 3] = 1;
    }
    return out;
}

// Bloom (sign +1, over the blur's reach) or gloom (sign −1, the input's extent, clamped blur).
FloatImage bloomFormula(const FloatImage& s, double radius, double k, int sign, int margin)
{
    // The sign picks how the blur treats the border as well as the direction of the change. With a
    // margin the output is larger than the source, so the source is read through value() below, at
    // positions outside it too.
    const FloatImage blur = gaussian(s, radius, sign < 0, margin);
    FloatImage out(blur.x, blur.y, blur.width, blur.height);
    for (int y = out.y; y < out.y + out.height; ++y)
        for (int x = out.x; x < out.x + out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const double in = s.value(x, y, c), b = blur.at(x, y)[c];
                // The max lets the blur act in one direction only, on alpha as on the colours. At
                // k = 0.8, bloom takes 0.2 under a blur of 0.5 to 0.2 + 0.8 × 0.3 = 0.44, and
                // gloom takes 0.5 under a blur of 0.2 to 0.26. Where the blur lies on the other
                // side, the input stays.
                out.at(x, y)[c] = float(sign > 0 ? in + k * std::max(0.0, b - in) : in - k * std::max(0.0, in - b));
            }
            clampPremultiplied(out.at(x, y));
        }
    return out;
}

// A hard threshold, then a blur whose sigma is half the radius. A luma of exactly 0.5 counts as
// black.
FloatImage heightFormula(const FloatImage& s, double radius)
{
    FloatImage mask = greyOf(s, [](const float* p) { return luma(p) > 0.5 ? 1.0 : 0.0; });
    if (radius <= 0)
        return mask;
    // The blur runs over alpha as well as the colours, so greyOf is applied once more to take the
    // first channel and put alpha back to 1.
    FloatImage out = greyOf(gaussian(mask, radius / 2, false, 0), [](const float* p) { return p[0]; });
    return out;
}

// Compares exactly, with no tolerance: a grey filter has to write one value three times and an
// alpha of precisely 1. A NaN fails as well, since it is not equal to itself.
bool isGrey(const float* p)
{
    return p[0] == p[1] && p[1] == p[2] && p[3] == 1.0f;
}

// Each case rendered from `photo` on every SIMD target, against its formula.
template <std::size_t N>
void expectFormulasOnEveryTarget(const FloatImage& photo, const FormulaCase (&cases)[N])
{
    // The expected images are made once, when the caller builds its table, and only the render is
    // repeated per target. The array's size is deduced, so rows can be added to a table without
    // touching a count.
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const FormulaCase& c : cases) {
            const FloatImage out = render(c.name, photo, c.values);
            EXPECT_LE(zvtest::maximumDifference(out, c.expected), c.tolerance) << c.name.toStdString() << " " << target;
        }
    });
}

} // namespace

TEST(StylizeFilters, MatchTheirFormulas)
{
    const FloatImage photo = zvtest::photoLikeImage(31, 23);
    // Each row holds the filter, its values, the expected image and the tolerance. Crystallize and
    // pointillize copy whole pixels and so must match exactly; means and blurs get room for
    // rounding, more for the wide blurs and for edge work's steep gain. The extents are those of
    // the photo, hence the margins of 0.
    const FormulaCase cases[] = {
        {"CIPixellate", {{"inputScale", 5.0}, {"inputCenter", ci::Vector(10.5, 6)}},
         cellMeans(photo, squareCells(5, 10.5, 6)), 1e-6},
        {"CIPixellate", {{"inputScale", 6.5}, {"inputCenter", ci::Vector(150, 150)}},
         cellMeans(photo, squareCells(6.5, 150, 150)), 1e-6},
        {"CIHexagonalPixellate", {{"inputScale", 7.0}, {"inputCenter", ci::Vector(12.25, 9.5)}},
         cellMeans(photo, hexagonCells(7, 12.25, 9.5)), 1e-6},
        {"CIHexagonalPixellate", {{"inputScale", 4.0}, {"inputCenter", ci::Vector(-3, 40)}},
         cellMeans(photo, hexagonCells(4, -3, 40)), 1e-6},
        {"CICrystallize", {{"inputRadius", 6.0}, {"inputCenter", ci::Vector(4.5, 7)}},
         seedColours(photo, 6, 4.5, 7, false), 0},
        {"CIPointillize", {{"inputRadius", 5.0}, {"inputCenter", ci::Vector(150, 150)}},
         seedColours(photo, 5, 150, 150, true), 0},
        {"CIEdges", {{"inputIntensity", 1.5}}, edgesFormula(photo, 1.5), 1e-5},
        {"CIEdgeWork", {{"inputRadius", 1.5}}, edgeWorkFormula(photo, 1.5), 1e-3},
        {"CIBloom", {{"inputRadius", 2.5}, {"inputIntensity", 0.8}}, bloomFormula(photo, 2.5, 0.8, 1, 0), 1e-5},
        // Wide enough for its blur to run over the whole area at once.
        {"CIBloom", {{"inputRadius", 40.0}, {"inputIntensity", 0.8}}, bloomFormula(photo, 40, 0.8, 1, 0), 1e-3},
        {"CIGloom", {{"inputRadius", 2.5}, {"inputIntensity", 0.8}}, bloomFormula(photo, 2.5, 0.8, -1, 0), 1e-5},
        {"CIGloom", {{"inputRadius", 40.0}, {"inputIntensity", 0.8}}, bloomFormula(photo, 40, 0.8, -1, 0), 1e-3},
        {"CIHeightFieldFromMask", {{"inputRadius", 4.0}}, heightFormula(photo, 4), 1e-5},
        {"CIHeightFieldFromMask", {{"inputRadius", 0.0}}, heightFormula(photo, 0), 0},
    };
    // The blurs they are made of dispatch by processor.
    expectFormulasOnEveryTarget(photo, cases);
    // Bloom reaches past the input as far as its blur does.
    const ci::Image bloom = filtered("CIBloom", zvtest::engineImage(photo), {{"inputRadius", 2.5}, {"inputIntensity", 0.8}});
    // Three sigmas of 2.5 are 7.5 on each side: 31 + 15 = 46 wide and 23 + 15 = 38 high. The
    // extent keeps the half pixels, while the render below takes the whole pixels around it, from
    // -8 and 47 by 39, to match a formula margin of 8.
    EXPECT_EQ(bloom.extent(), ci::Rect(-7.5, -7.5, 46, 38));
    EXPECT_LE(zvtest::maximumDifference(zvtest::renderPixels(bloom, -8, -8, 47, 39), bloomFormula(photo, 2.5, 0.8, 1, 8)), 1e-5);
}

// Over several tiles and many cells, at scales from about a pixel to past a
// tile's quarter, where a run of pixels or a block of rows meets several
// cells and a cell several tiles.
TEST(StylizeFilters, CellFiltersMatchTheirFormulasOverManyTiles)
{
    const FloatImage photo = zvtest::photoLikeImage(300, 170, 7);
    // The first case has exact ties: with scale 9 about x = 151, the pixel centre 155.5 in row 77
    // lies 4.5 from both 151 and 160, so the filter must break ties as hexagonCells does. The
    // radii of 1.5 make cells narrower than two pixels, those of 37 cells that hold over a
    // thousand.
    const FormulaCase cases[] = {
        {"CIHexagonalPixellate", {{"inputScale", 9.0}, {"inputCenter", ci::Vector(151, 77.5)}},
         cellMeans(photo, hexagonCells(9.0, 151, 77.5)), 1e-6},
        {"CIHexagonalPixellate", {{"inputScale", 9.02}, {"inputCenter", ci::Vector(151, 9.5)}},
         cellMeans(photo, hexagonCells(9.02, 151, 9.5)), 1e-6},
        {"CIHexagonalPixellate", {{"inputScale", 9.04}, {"inputCenter", ci::Vector(12.25, 20)}},
         cellMeans(photo, hexagonCells(9.04, 12.25, 20)), 1e-6},
        {"CICrystallize", {{"inputRadius", 1.5}, {"inputCenter", ci::Vector(0.25, 0.75)}},
         seedColours(photo, 1.5, 0.25, 0.75, false), 0},
        {"CICrystallize", {{"inputRadius", 3.7}, {"inputCenter", ci::Vector(11.1, -3.3)}},
         seedColours(photo, 3.7, 11.1, -3.3, false), 0},
        {"CICrystallize", {{"inputRadius", 37.0}, {"inputCenter", ci::Vector(-20, 64.5)}},
         seedColours(photo, 37, -20, 64.5, false), 0},
        {"CIPointillize", {{"inputRadius", 1.5}, {"inputCenter", ci::Vector(0.25, 0.75)}},
         seedColours(photo, 1.5, 0.25, 0.75, true), 0},
        {"CIPointillize", {{"inputRadius", 13.0}, {"inputCenter", ci::Vector(150, 150)}},
         seedColours(photo, 13, 150, 150, true), 0},
        {"CIPointillize", {{"inputRadius", 37.0}, {"inputCenter", ci::Vector(-20, 64.5)}},
         seedColours(photo, 37, -20, 64.5, true), 0},
    };
    // Their rows dispatch by processor.
    expectFormulasOnEveryTarget(photo, cases);
}

// Discs whose edge passes exactly through, just inside or just outside the
// first or last pixel of a column or row of cells, where a block and its
// rows begin and end: with a radius of 8 every distance is exact, and each
// case is one whose pixel changes colour as the disc passes it.
TEST(StylizeFilters, PointillizeDecidesBlocksAtTheirCorners)
{
    // Both are powers of two, so dividing by the radius and adding the step to coordinates of this
    // size lose nothing that could blur which side of the edge a pixel is on.
    const double r = 8, step = std::ldexp(1.0, -20);
    const FloatImage photo = zvtest::photoLikeImage(160, 120, 5);
    struct Side {
        int dx, dy; // from the seed to the pixel, in radii
    };
    const Side sides[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // Counts the sides for which a telling case was found; the check at the end relies on it.
    int found = 0;
    for (const Side& side : sides) {
        bool done = false;
        for (int j = 1; j < 14 && !done; ++j)
            for (int i = 1; i < 19 && !done; ++i) {
                // The offset of the seed in its cell is that of the pixel in
                // the next cell over: at a cell's first or last pixel.
                const ci::CellSeed at = ci::cellSeed(i, j, r, 0, 0);
                // Where the seed lies in its cell, as a fraction from 0 to 1, the grid's origin
                // being 0 here.
                const double u = at.x / r - i, v = at.y / r - j;
                // The pixel is exactly one cell away from the seed, so it has the same offset in
                // the neighbouring cell. Going left or up, the distance to that cell's first edge
                // counts; going right or down, the distance to its last, hence 1 - u and 1 - v.
                const double offset = side.dx < 0 ? u : side.dx > 0 ? 1 - u : side.dy < 0 ? v : 1 - v;
                // 1 / r is one pixel as a fraction of the cell, 0.125 here. A seed 0.6 pixels from
                // the edge has an offset of 0.075 and is kept; one further in would not land on
                // the cell's outermost pixel.
                if (offset >= 1 / r)
                    continue;
                // Origins that put the seed on a pixel centre, then nudged
                // away from the pixel (outside) or towards it (inside).
                const double ox = 0.5 - (at.x - std::floor(at.x)) + 1, oy = 0.5 - (at.y - std::floor(at.y)) + 1;
                // A seed at 43.25 gives an origin of 1.25 and lands on 44.5, so the pixel to its
                // left is centred on 36.5, a full radius away. The origin lies above 0.5 and at
                // most 1.5, within one cell even when nudged, so seedColours leaves it as it is
                // and the cell keeps its indices i and j.
                const double px = ox + at.x + side.dx * r, py = oy + at.y + side.dy * r;
                const int x = int(std::floor(px)), y = int(std::floor(py));
                if (x < 0 || y < 0 || x >= photo.width || y >= photo.height)
                    continue;
                // The origin moves against the side by the nudge. The first, negative, thus brings
                // the seed towards the pixel, to r - step and inside the disc; zero leaves it on
                // the edge, which still counts as covered; the last takes it to r + step, outside.
                const double nudges[] = {-step, 0, step};
                FloatImage expected[3];
                for (int n = 0; n < 3; ++n)
                    expected[n] = seedColours(photo, r, ox - side.dx * nudges[n], oy - side.dy * nudges[n], true);
                // If the pixel looks the same with the disc over it and past it, another disc
                // decides its colour and the case would prove nothing, so the search goes on to
                // the next cell.
                if (expected[0].at(x, y)[0] == expected[2].at(x, y)[0])
                    continue;
                // Ends both cell loops through their conditions once the three renders below are
                // done, so one case is tried per side.
                done = true;
                ++found;
                for (int n = 0; n < 3; ++n) {
                    const double cx = ox - side.dx * nudges[n], cy = oy - side.dy * nudges[n];
                    const FloatImage out = render("CIPointillize", photo, {{"inputRadius", r}, {"inputCenter", ci::Vector(cx, cy)}});
                    EXPECT_EQ(zvtest::maximumDifference(out, expected[n]), 0)
                        << "seed cell " << i << "," << j << " pixel " << x << "," << y << " nudge " << nudges[n];
                }
            }
    }
    // Without this, a search that found no usable seed would let the test pass with nothing
    // compared.
    EXPECT_EQ(found, 4);
}

TEST(StylizeFilters, CellFiltersAreFlatInsideTheirCells)
{
    const FloatImage photo = zvtest::photoLikeImage(30, 26);
    // A square of 5 centred on the pixel (12, 10): that pixel and its 24 neighbours alike, its mean.
    const FloatImage squares = render("CIPixellate", photo, {{"inputScale", 5.0}, {"inputCenter", ci::Vector(12.5, 10.5)}});
    std::array<double, 4> mean{};
    for (int y = 8; y <= 12; ++y)
        for (int x = 10; x <= 14; ++x)
            for (int c = 0; c < 4; ++c)
                mean[std::size_t(c)] += photo.at(x, y)[c] / 25.0;
    for (int y = 8; y <= 12; ++y)
        for (int x = 10; x <= 14; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(squares.at(x, y)[c], mean[std::size_t(c)], 1e-6) << x << "," << y;
    // The square spans 10 up to but not including 15, so columns 9 and 15 belong to its
    // neighbours. These two checks keep an image that is flat all over from passing.
    EXPECT_NE(squares.at(9, 10)[0], squares.at(10, 10)[0]);
    EXPECT_NE(squares.at(15, 10)[0], squares.at(14, 10)[0]);

    // A hexagon 9 wide on the pixel (15, 13): all within its inscribed circle alike.
    const FloatImage hexagons = render("CIHexagonalPixellate", photo, {{"inputScale", 9.0}, {"inputCenter", ci::Vector(15.5, 13.5)}});
    // The inscribed circle's radius is half the scale, 4.5, and 4.4 stays just within it. Equality
    // is exact, as pixels of one cell are given one mean and not means worked out apart.
    for (int y = 9; y <= 17; ++y)
        for (int x = 11; x <= 19; ++x)
            if (std::hypot(x - 15, y - 13) < 4.4)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(hexagons.at(x, y)[c], hexagons.at(15, 13)[c]) << x << "," << y;
    // The corner of a hexagon 9 wide lies 9 / √3, about 5.2, from its centre, and row 19 is 6
    // away.
    EXPECT_NE(hexagons.at(15, 19)[0], hexagons.at(15, 13)[0]); // past the top corner, 5.2 away
    EXPECT_NE(hexagons.at(20, 13)[0], hexagons.at(15, 13)[0]); // past the right side, 4.5 away

    // Crystallize: every pixel one of the input's; pixels sharing a nearest seed alike.
    const FloatImage crystals = render("CICrystallize", photo, {{"inputRadius", 7.0}, {"inputCenter", ci::Vector(3, 2)}});
    // Searches the whole input for a pixel with the same four floats. A blend of neighbours would
    // be close to some pixel but equal to none, so this shows that colours are picked and not
    // averaged.
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            bool found = false;
            for (std::size_t i = 0; i < photo.pixels.size() && !found; i += 4)
                found = std::equal(photo.pixels.begin() + std::ptrdiff_t(i), photo.pixels.begin() + std::ptrdiff_t(i) + 4, crystals.at(x, y));
            ASSERT_TRUE(found) << x << "," << y;
        }
    std::map<std::vector<float>, int> colours;
    for (std::size_t i = 0; i < crystals.pixels.size(); i += 4)
        ++colours[{crystals.pixels.begin() + std::ptrdiff_t(i), crystals.pixels.begin() + std::ptrdiff_t(i) + 4}];
    // With cells of 7 from (3, 2), the 30 × 26 pixels meet 5 columns and 5 rows, so some 25
    // colours are expected against 780 pixels. The limit of 32 leaves room for seeds of cells just
    // outside; the lower limit below rules out a nearly flat image.
    EXPECT_LE(colours.size(), std::size_t(4 * 4 * 2)); // about one colour per cell, not per pixel
    EXPECT_GE(colours.size(), std::size_t(6));

    // Pointillize of an opaque image leaves no pixel uncovered.
    FloatImage opaque = photo;
    for (std::size_t i = 0; i < opaque.pixels.size(); i += 4)
        opaque.pixels[i + 3] = 1;
    // A pixel that no disc reaches takes its nearest seed's colour instead of staying clear, so
    // alpha has to be exactly 1 throughout.
    const FloatImage dots = render("CIPointillize", opaque, {{"inputRadius", 4.0}});
    for (std::size_t i = 3; i < dots.pixels.size(); i += 4)
        ASSERT_EQ(dots.pixels[i], 1.0f);
}

TEST(StylizeFilters, FlatImagesAndIdentities)
{
    const FloatImage flat = flatImage(24, 18, {0.3f, 0.2f, 0.1f, 0.6f});
    // Means, picked pixels and blurs of one constant give that constant back. Gloom belongs here
    // because its formula subtracts only where the blur is below the input.
    const std::pair<QString, ci::ValueMap> unchanged[] = {
        {"CIPixellate", {{"inputScale", 7.0}}},
        {"CIHexagonalPixellate", {{"inputScale", 5.0}, {"inputCenter", ci::Vector(3, 4)}}},
        {"CICrystallize", {{"inputRadius", 6.0}}},
        {"CIPointillize", {{"inputRadius", 6.0}}},
        {"CIGloom", {{"inputRadius", 4.0}, {"inputIntensity", 1.0}}},
    };
    for (const auto& [name, values] : unchanged)
        EXPECT_LE(zvtest::maximumDifference(render(name, flat, values), flat), 1e-6) << name.toStdString();
    // Bloom of a flat image changes nothing inside it (its glow spreads outside).
    EXPECT_LE(zvtest::maximumDifference(render("CIBloom", flat, {{"inputRadius", 4.0}, {"inputIntensity", 1.0}}), flat), 1e-6);

    // Edges of a flat image are black; edge work is uniform.
    for (const FloatImage& out : {render("CIEdges", flat, {{"inputIntensity", 10.0}}),
                                  render("CIEdgeWork", flat, {{"inputRadius", 5.0}}),
                                  render("CIEdgeWork", flat, {{"inputRadius", 0.0}})}) {
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            ASSERT_TRUE(isGrey(&out.pixels[i]));
            ASSERT_NEAR(out.pixels[i], out.pixels[0], 1e-3);
        }
    }
    EXPECT_EQ(render("CIEdges", flat).at(0, 0)[0], 0.0f);

    // Scale 1 is the identity; radius 0 or intensity 0 leaves the input as it was.
    const FloatImage photo = zvtest::photoLikeImage(19, 13);
    // Cells one pixel wide hold one pixel centre each even when the grid's centre is off the
    // pixels, as 3.3 and 7.9 are: neighbouring pixels still fall into neighbouring cells. The mean
    // of one pixel is that pixel, so no tolerance is needed.
    EXPECT_EQ(zvtest::maximumDifference(render("CIPixellate", photo, {{"inputScale", 1.0}, {"inputCenter", ci::Vector(3.3, 7.9)}}), photo), 0);
    const ci::Image input = zvtest::engineImage(photo);
    for (const QString& name : {QString("CIBloom"), QString("CIGloom")}) {
        // Compares the images themselves without rendering: with nothing to do the filter has to
        // hand back its input, not an equivalent chain of work.
        EXPECT_EQ(filtered(name, input, {{"inputRadius", 0.0}}), input);
        EXPECT_EQ(filtered(name, input, {{"inputIntensity", 0.0}}), input);
    }
}

TEST(StylizeFilters, EdgesShowAStep)
{
    FloatImage step = flatImage(16, 10, {0.4f, 0.4f, 0.4f, 1});
    for (int y = 0; y < 10; ++y)
        for (int x = 8; x < 16; ++x)
            std::fill_n(step.at(x, y), 3, 0.5f);
    const FloatImage weak = render("CIEdges", step, {{"inputIntensity", 1.0}});
    const FloatImage strong = render("CIEdges", step, {{"inputIntensity", 2.0}});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            // The step lies between columns 7 and 8 and both see it. A rise of 0.1 gives 0.4 at
            // intensity 1 and 0.8 at 2, which stays below 1. The outermost rows and columns must
            // be 0 like the flat inside, so the image border may not count as an edge.
            const bool line = x == 7 || x == 8;
            EXPECT_NEAR(weak.at(x, y)[0], line ? 0.4f : 0.0f, 1e-5) << x << "," << y;
            EXPECT_NEAR(strong.at(x, y)[0], line ? 0.8f : 0.0f, 1e-5) << x << "," << y;
        }
    const FloatImage none = render("CIEdges", step, {{"inputIntensity", 0.0}});
    for (std::size_t i = 0; i < none.pixels.size(); i += 4)
        EXPECT_EQ(none.pixels[i], 0.0f);
}

TEST(StylizeFilters, EdgeWorkOutlinesADiscAndHeightFieldRisesInsideIt)
{
    FloatImage disc(0, 0, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float v = std::hypot(x + 0.5 - 32, y + 0.5 - 32) < 20 ? 1.0f : 0.0f;
            float* p = disc.at(x, y);
            p[0] = p[1] = p[2] = v, p[3] = 1;
        }
    const FloatImage work = render("CIEdgeWork", disc, {{"inputRadius", 3.0}});
    for (std::size_t i = 0; i < work.pixels.size(); i += 4)
        ASSERT_TRUE(isGrey(&work.pixels[i]));
    // Along a radius: white just inside the edge, black just outside.
    EXPECT_EQ(work.at(32 + 18, 32)[0], 1.0f);
    EXPECT_EQ(work.at(32 + 22, 32)[0], 0.0f);
    // Pixel n is centred on n + 0.5, so the mirror image of 32 + 18 is 32 - 19: both are 18.5 from
    // the disc's centre. In the same way 32 + 22 and 32 - 23 are both 22.5 from it, past the
    // radius of 20.
    EXPECT_EQ(work.at(32, 32 - 19)[0], 1.0f);
    EXPECT_EQ(work.at(32, 32 - 23)[0], 0.0f);

    const FloatImage height = render("CIHeightFieldFromMask", disc, {{"inputRadius", 8.0}});
    for (std::size_t i = 0; i < height.pixels.size(); i += 4)
        ASSERT_TRUE(isGrey(&height.pixels[i]));
    // The radius of 8 is a blur with a sigma of 4 that reaches 12 pixels. The disc's middle is
    // some 20 from the edge and the pixel at (2, 2) more than 21 beyond it, so neither sees the
    // other side.
    EXPECT_NEAR(height.at(32, 32)[0], 1.0f, 1e-4);
    EXPECT_NEAR(height.at(2, 2)[0], 0.0f, 1e-4);
    // Monotonic across the edge, changing over about the radius.
    for (int x = 32; x < 63; ++x)
        EXPECT_GE(height.at(x, 32)[0], height.at(x + 1, 32)[0]) << x;
    // From here the checks follow the slope: 12.5 from the centre is 7.5 inside the edge, nearly
    // two sigmas, and almost white; 28.5 is as good as black. The pixels at 18.5 and 22.5 bracket
    // the edge itself, where the height passes through about a half.
    EXPECT_GT(height.at(32 + 12, 32)[0], 0.95f);
    EXPECT_LT(height.at(32 + 28, 32)[0], 0.05f);
    EXPECT_GT(height.at(32 + 18, 32)[0], 0.6f);
    EXPECT_LT(height.at(32 + 22, 32)[0], 0.4f);
}

TEST(StylizeFilters, BloomNeverDarkensAndGloomNeverBrightens)
{
    const FloatImage photo = zvtest::photoLikeImage(32, 24, 7);
    for (const double radius : {2.0, 6.0, 30.0}) {
        const FloatImage bloom = render("CIBloom", photo, {{"inputRadius", radius}, {"inputIntensity", 1.0}});
        const FloatImage gloom = render("CIGloom", photo, {{"inputRadius", radius}, {"inputIntensity", 1.0}});
        // At intensity 1 the formulas come down to the larger of input and blur for bloom and the
        // smaller for gloom, so the bounds hold channel by channel, alpha included. The 1e-6
        // allows for rounding.
        for (std::size_t i = 0; i < photo.pixels.size(); ++i) {
            ASSERT_GE(bloom.pixels[i], photo.pixels[i] - 1e-6f) << radius;
            ASSERT_LE(gloom.pixels[i], photo.pixels[i] + 1e-6f) << radius;
        }
        // An image handed back unchanged would satisfy both bounds above, so each filter must also
        // show a visible effect.
        EXPECT_GT(zvtest::maximumDifference(bloom, photo), 0.05) << radius;
        EXPECT_GT(zvtest::maximumDifference(gloom, photo), 0.05) << radius;
    }
}

TEST(StylizeFilters, TiledAndCroppedRendersAgreeAndStayPremultiplied)
{
    // For the blurs, the number after the values is their reach in pixels, three sigmas rounded
    // up: bloom 2 gives 6, edge work 1.5 gives 1.6 × 1.5 × 3 = 7.2 and so 8, height field 5 has a
    // sigma of 2.5 and also gives 8. Changing a radius means changing this number with it.
    expectTiledAndCroppedRendersAgree({
        {"CIPixellate", {{"inputScale", 6.0}, {"inputCenter", ci::Vector(10, 9)}}, 7},
        {"CIHexagonalPixellate", {{"inputScale", 6.0}, {"inputCenter", ci::Vector(10, 9)}}, 8},
        {"CICrystallize", {{"inputRadius", 5.0}, {"inputCenter", ci::Vector(10, 9)}}, 11},
        {"CIPointillize", {{"inputRadius", 5.0}, {"inputCenter", ci::Vector(10, 9)}}, 11},
        {"CIEdges", {{"inputIntensity", 2.0}}, 1},
        {"CIEdgeWork", {{"inputRadius", 1.5}}, 8},
        {"CIBloom", {{"inputRadius", 2.0}, {"inputIntensity", 0.7}}, 6},
        {"CIGloom", {{"inputRadius", 2.0}, {"inputIntensity", 0.7}}, 6},
        {"CIHeightFieldFromMask", {{"inputRadius", 5.0}}, 8},
        // Past the crop's reach: tiles only.
        {"CIBloom", {{"inputRadius", 10.0}, {"inputIntensity", 0.7}}, 30, 1e-3f},
        {"CIGloom", {{"inputRadius", 10.0}, {"inputIntensity", 0.7}}, 30, 1e-3f},
        {"CIEdgeWork", {{"inputRadius", 4.0}}, 20, 0.01f},
        {"CIHeightFieldFromMask", {{"inputRadius", 20.0}}, 30, 1e-3f},
    });
}

TEST(StylizeFilters, CellFiltersWriteTheFloatRendersBytes)
{
    const FloatImage photo = zvtest::photoLikeImage(53, 41, 5);
    const std::pair<QString, ci::ValueMap> cases[] = {
        {"CIPixellate", {{"inputScale", 6.0}, {"inputCenter", ci::Vector(10, 9)}}},
        {"CIHexagonalPixellate", {{"inputScale", 7.5}, {"inputCenter", ci::Vector(10, 9)}}},
        {"CICrystallize", {{"inputRadius", 5.0}, {"inputCenter", ci::Vector(10, 9)}}},
        {"CIPointillize", {{"inputRadius", 6.0}, {"inputCenter", ci::Vector(10, 9)}}},
    };
    // Input and output formats differ in each pair, so a row copied without reordering its
    // channels shows up. The second bounds start and end inside the image, where cells are cut by
    // the render and not by the input.
    for (const auto& [name, values] : cases)
        for (const auto& [input, output] : {std::pair{ci::PixelFormat::RGBA8, ci::PixelFormat::BGRA8},
                                            std::pair{ci::PixelFormat::BGRA8, ci::PixelFormat::ARGB8}}) {
            const ci::Image out = filtered(name, zvtest::byteImage(photo, input), values);
            for (const ci::Rect& bounds : {ci::Rect(0, 0, 53, 41), ci::Rect(7, 3, 19, 30)}) {
                EXPECT_TRUE(zvtest::rendersStraightToBytes(out, bounds, output)) << name.toStdString();
                zvtest::expectFloatRenderBytes(out, bounds, output, name.toStdString());
            }
        }
    // A float input has no bytes: the float pixels, rounded alike.
    const ci::Image crystals = filtered("CICrystallize", zvtest::engineImage(photo), {{"inputRadius", 4.0}});
    zvtest::expectFloatRenderBytes(crystals, ci::Rect(0, 0, 53, 41), ci::PixelFormat::BGRA8, "float input");
}

TEST(StylizeFilters, BadValuesGiveTheInputOrAreClamped)
{
    const FloatImage photo = zvtest::photoLikeImage(23, 17);
    const ci::Image input = zvtest::engineImage(photo);
    // Zero and negative sizes give the input back, while a small positive one is raised to the
    // lower limit: 0.25 acts as 1. Edges, edge work and the height field have no such way out;
    // below 0 they act as 0, which still changes the image.
    const struct {
        QString name;
        QString key;
        double bad;
        double same; // the value it acts as; NAN: the input itself
    } cases[] = {
        {"CIPixellate", "inputScale", 0, NAN},
        {"CIPixellate", "inputScale", -4, NAN},
        {"CIPixellate", "inputScale", 0.25, 1},
        {"CIPixellate", "inputScale", 1e9, 100},
        {"CIHexagonalPixellate", "inputScale", 0, NAN},
        {"CIHexagonalPixellate", "inputScale", -1, NAN},
        {"CIHexagonalPixellate", "inputScale", 500, 100},
        {"CICrystallize", "inputRadius", 0, NAN},
        {"CICrystallize", "inputRadius", -3, NAN},
        {"CICrystallize", "inputRadius", 1e12, 100},
        {"CIPointillize", "inputRadius", -0.5, NAN},
        {"CIPointillize", "inputRadius", 250, 100},
        {"CIEdges", "inputIntensity", 50, 10},
        {"CIEdges", "inputIntensity", -2, 0},
        {"CIEdgeWork", "inputRadius", 90, 20},
        {"CIEdgeWork", "inputRadius", -1, 0},
        {"CIBloom", "inputIntensity", 7, 1},
        {"CIBloom", "inputRadius", -2, NAN},
        {"CIGloom", "inputIntensity", 3, 1},
        {"CIGloom", "inputIntensity", -1, NAN},
        {"CIHeightFieldFromMask", "inputRadius", -5, 0},
    };
    for (const auto& c : cases) {
        const std::string what = c.name.toStdString() + " " + c.key.toStdString() + " " + std::to_string(c.bad);
        const ci::Image out = filtered(c.name, input, {{c.key, c.bad}});
        ASSERT_FALSE(out.isNull()) << what;
        // NAN marks the rows that expect the input itself. It has to be found with isnan, as a
        // comparison with NAN is false even for NAN.
        if (std::isnan(c.same)) {
            EXPECT_EQ(out, input) << what;
            continue;
        }
        const FloatImage got = zvtest::renderPixels(out, 0, 0, 23, 17);
        const FloatImage expected = zvtest::renderPixels(filtered(c.name, input, {{c.key, c.same}}), 0, 0, 23, 17);
        EXPECT_EQ(zvtest::maximumDifference(got, expected), 0) << what;
    }
    // A centre far away places the same grid as one nearby.
    const FloatImage near = render("CIPixellate", photo, {{"inputScale", 4.0}, {"inputCenter", ci::Vector(2, 3)}});
    // The shift of 4e12 is a whole number of cells of 4, and a double holds 2 + 4e12 exactly, so
    // the grids coincide. It amounts to 1e12 cells, more than a 32-bit index can count, so the
    // centre has to be reduced before cells are numbered.
    const FloatImage far = render("CIPixellate", photo, {{"inputScale", 4.0}, {"inputCenter", ci::Vector(2 + 4e12, 3 - 4e12)}});
    EXPECT_EQ(zvtest::maximumDifference(near, far), 0);
}

TEST(StylizeFilters, DeclareCoreImageAttributes)
{
    // The last two numbers are the limits that BadValuesGiveTheInputOrAreClamped sees applied,
    // such as 1 and 100 for a scale; a change to one of these ranges concerns both tests.
    const NumberAttribute scale{"inputScale", "CIAttributeTypeDistance", 8, 1, 100};
    const NumberAttribute cellRadius{"inputRadius", "CIAttributeTypeDistance", 20, 1, 100};
    const NumberAttribute glowRadius{"inputRadius", "CIAttributeTypeDistance", 10, 0, 100};
    const NumberAttribute glowIntensity{"inputIntensity", "CIAttributeTypeScalar", 0.5, 0, 1};
    const Declaration cases[] = {
        {"CIPixellate", "Pixellate", {"inputCenter", "inputScale"}, {scale}},
        {"CIHexagonalPixellate", "Hexagonal Pixellate", {"inputCenter", "inputScale"}, {scale}},
        {"CICrystallize", "Crystallize", {"inputRadius", "inputCenter"}, {cellRadius}},
        {"CIPointillize", "Pointillize", {"inputRadius", "inputCenter"}, {cellRadius}},
        {"CIEdges", "Edges", {"inputIntensity"}, {{"inputIntensity", "CIAttributeTypeScalar", 1, 0, 10}}},
        {"CIEdgeWork", "Edge Work", {"inputRadius"}, {{"inputRadius", "CIAttributeTypeDistance", 3, 0, 20}}},
        {"CIBloom", "Bloom", {"inputRadius", "inputIntensity"}, {glowRadius, glowIntensity}},
        {"CIGloom", "Gloom", {"inputRadius", "inputIntensity"}, {glowRadius, glowIntensity}},
        {"CIHeightFieldFromMask", "Height Field From Mask", {"inputRadius"},
         {{"inputRadius", "CIAttributeTypeDistance", 10, 0, 300}}},
    };
    for (const Declaration& c : cases) {
        expectDeclaration(c);
        // The centre is a vector and has no place among the number attributes, so its default is
        // checked apart, for the filters that list it.
        if (c.keys.contains("inputCenter"))
            EXPECT_EQ(ci::Filter::attributesForFilterName(c.name)->input("inputCenter")->defaultValue.toVector(),
                      ci::Vector(150, 150)) << c.name.toStdString();
    }
}

}  // namespace StylizeFiltersTest
