// The fifteen tile effects (CIAffineClamp is tested with the geometry
// filters): every fold against a reference that searches the tiling's group
// for the element taking a point into the fundamental cell, the groups'
// symmetries on the kernels' own source points, renders against bilinear
// samples at the reference's points, the regions of interest on cropped
// inputs, and the declaration blocks.

#include "EngineTestSupport.h"

#include "ci/Filter.h"
#include "ci/ImageNode.h"
#include "ci/TileMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>

namespace TileEffectFiltersTest {

using citest::FloatBitmap;
using citest::Pixel;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double sqrt3 = std::numbers::sqrt3;
// Width and height differ, so code that swaps the axes or wraps by the wrong side can't match by
// chance. The pattern, its image and the expected source points of the repeating tiles all take
// their size from these two constants.
constexpr int kWidth = 96;
constexpr int kHeight = 80;

// Asymmetric everywhere: ramps both ways, a stripe pattern, half-transparent corners.
Pixel pattern(int x, int y)
{
    // The pattern holds premultiplied colour: the three colours are multiplied by this alpha
    // before they are returned, so no channel exceeds it. The two half-transparent corners differ
    // in size, which keeps a half turn of the image from looking like the image itself.
    const float a = (x < 10 && y < 10) || (x > 80 && y > 60) ? 0.5f : 1.0f;
    // The ramps tell roughly where a sample came from, and blue makes small shifts visible. Blue
    // takes the steps 0, 0.1 to 1: from (0, 0) to (1, 0) it goes from 0 to 0.7, and to (0, 1) from
    // 0 to 0.3.
    const float r = float(x) / kWidth, g = float(y) / kHeight, b = float((x * 7 + y * 3) % 11) / 10;
    return {r * a, g * a, b * a, a};
}

ci::Image patternImage()
{
    return citest::makeImage(kWidth, kHeight, pattern);
}

// The inputs are taken by value, so adding the image leaves the caller's map as it was and one map
// can serve several renders. An unknown filter name gives a null image rather than a crash, and
// the tests check for that.
ci::Image apply(const QString& name, const ci::Image& input, ci::ValueMap inputs)
{
    inputs["inputImage"] = input;
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

// ---- The groups, written out ----

// An affine map of local points: q = m · p + t.
struct Motion {
    // Stored row by row: m[0] and m[1] give the new x, m[2] and m[3] the new y. The defaults make
    // Motion{} the identity, which the groups list as one of their elements.
    double m[4] = {1, 0, 0, 1};
    double tx = 0, ty = 0;
    ci::Point operator()(ci::Point p) const { return {m[0] * p.x + m[1] * p.y + tx, m[2] * p.x + m[3] * p.y + ty}; }
};

// Turns about the origin, counterclockwise where y points up: turn(pi / 2) takes (1, 0) to (0, 1).
Motion turn(double a)
{
    return {{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)}};
}

// The mirror by the line through the origin at angle a.
Motion mirror(double a)
{
    // The angle is doubled because a mirror moves a direction by twice its distance from the axis.
    // At a = 0 this gives (x, −y), at a = pi / 2 it gives (−x, y).
    return {{std::cos(2 * a), std::sin(2 * a), std::sin(2 * a), -std::cos(2 * a)}};
}

Motion shift(double x, double y)
{
    return {{1, 0, 0, 1}, x, y};
}

// The mirror that keeps one side of the parallelogram lattice (sides (1, 0)
// and (cos α, sin α)) and turns the other round: B · diag(si, sj) · B⁻¹.
Motion latticeMirror(double alpha, double si, double sj)
{
    // The sine is divided by, so the lattice must not be flat: alpha can't be 0 or pi. At alpha =
    // pi / 2 the cosine vanishes and this is a plain mirror; at other angles it also shears, so
    // lengths may change under it.
    const double c = std::cos(alpha), s = std::sin(alpha);
    // B = [1 c; 0 s], B⁻¹ = [1 −c/s; 0 1/s].
    const double d00 = si, d11 = sj;
    return {{d00, (d11 - d00) * c / s, 0, d11}};
}

// A tiling's group in local units, where the cell's side is 1. Its elements are a step along the
// lattice followed by one of the motions in points, which must include the identity. The cell's
// area times the number of motions has to equal the area spanned by a and b, or some points would
// have no place in the cell or several.
struct Group {
    ci::Point a, b;             // the lattice
    std::vector<Motion> points; // the cell's own group about the origin
    std::function<bool(ci::Point)> inFundamentalCell;
};

// The element P, L with P(p − L) in the fundamental cell.
ci::Point searchGroup(const Group& g, ci::Point p)
{
    // The determinant is the signed area of the lattice's cell. Cramer's rule then writes p as n ·
    // a + m · b, and the floors give the lattice cell that p lies in.
    const double det = g.a.x * g.b.y - g.a.y * g.b.x;
    const double n0 = std::floor((p.x * g.b.y - p.y * g.b.x) / det), m0 = std::floor((g.a.x * p.y - g.a.y * p.x) / det);
    // The floors alone are not enough, since a motion about the origin can bring points from
    // neighbouring lattice cells into the fundamental one. In the fourfold rotated tile (3.2, 0.5)
    // starts at n0 = 1, m0 = 0, but the match is at n = 2: less (4, 0) it is (−0.8, 0.5), and
    // three quarter turns make that (0.5, 0.8).
    for (double n = n0 - 2; n <= n0 + 2; ++n)
        for (double m = m0 - 2; m <= m0 + 2; ++m)
            for (const Motion& motion : g.points) {
                const ci::Point q = motion({p.x - n * g.a.x - m * g.b.x, p.y - n * g.a.y - m * g.b.y});
                // The first match wins. On an edge of the cell several elements may match and need
                // not give the same point, which is why the cases compared with this search keep
                // pixel centres off the edges.
                if (g.inFundamentalCell(q))
                    return q;
            }
    // ASSERT macros need a function that returns void, so the failure is recorded here and the
    // point goes back unfolded, which lets the calling test carry on.
    ADD_FAILURE() << "no element of the group takes " << p.x << "," << p.y << " into the cell";
    return p;
}

// Slack for the tests of the cells, in units of the cell's side. Without it a point on an edge
// could be rounded out of the cells on both sides and the search would find no element for it.
constexpr double eps = 1e-9;

// The first entry, k = 0, is the identity, so a list made here can serve as a whole group of
// turns.
std::vector<Motion> turns(int n)
{
    std::vector<Motion> list;
    for (int k = 0; k < n; ++k)
        list.push_back(turn(2 * pi * k / n));
    return list;
}

// Gives 2n elements: n turns and n mirrors whose axes stand pi / n apart. For n = 4 and a first
// mirror at 0 the axes are at 0°, 45°, 90° and 135°.
std::vector<Motion> turnsAndMirrors(int n, double firstMirror)
{
    std::vector<Motion> list = turns(n);
    for (int k = 0; k < n; ++k)
        list.push_back(mirror(firstMirror + pi * k / n));
    return list;
}

bool inHexagonSector(ci::Point q, double from, double to)
{
    // The angle lies between −pi and pi, so the sector must not cross the negative x axis; the
    // sectors asked for stay between −pi / 6 and pi / 3. At the origin atan2 gives 0, which each
    // of them contains.
    const double a = std::atan2(q.y, q.x);
    // Inside the hexagon of circumradius 1 with corners at 0°, 60°, …
    for (int k = 0; k < 6; ++k) {
        // The directions square to the six sides: 30°, 90° and so on. A point is inside while its
        // distance along each of them is at most √3 / 2, the distance from the centre to a side.
        const double n = pi / 6 + k * pi / 3;
        if (q.x * std::cos(n) + q.y * std::sin(n) > sqrt3 / 2 + eps)
            return false;
    }
    return a >= from - eps && a <= to + eps;
}

// Both vectors are √3 long and 60° apart, so they carry a hexagon of circumradius 1 onto its
// neighbours. They span 1.5 · √3 ≈ 2.598, exactly the area of that hexagon.
const ci::Point hexA{1.5, sqrt3 / 2}, hexB{0, sqrt3};

// The groups of the ten folds; α the acute angle where there is one.
Group groupOf(const QString& filter, double alpha)
{
    // The two sides of the unit parallelogram. The lattices with mirrors use twice a side wherever
    // the cell across it is a mirrored copy, as the pattern then repeats only after two cells.
    const ci::Point side{1, 0}, second{std::cos(alpha), std::sin(alpha)};
    // Solves q = i · side + j · second for i and j, so the test is the same unit square whatever
    // the angle. Alpha is captured by value because the function returned in the Group outlives
    // this call.
    const auto inLatticeSquare = [alpha](ci::Point q) {
        const double j = q.y / std::sin(alpha), i = q.x - j * std::cos(alpha);
        return i >= -eps && i <= 1 + eps && j >= -eps && j <= 1 + eps;
    };
    const auto inSquare = [](ci::Point q) { return q.x >= -eps && q.x <= 1 + eps && q.y >= -eps && q.y <= 1 + eps; };
    // The cell is the triangle 0 ≤ y ≤ x ≤ 1, half a unit square. Its eight images about the
    // origin fill 8 × 0.5 = 4, the area of the 2 × 2 lattice.
    if (filter == "CIEightfoldReflectedTile")
        return {{2, 0}, {0, 2}, turnsAndMirrors(4, 0), [](ci::Point q) {
                    return q.y >= -eps && q.y <= q.x + eps && q.x <= 1 + eps;
                }};
    // The same lattice as the eightfold tile but only four turns and no mirrors, so the cell is
    // the whole unit square: 4 × 1 = 4.
    if (filter == "CIFourfoldRotatedTile")
        return {{2, 0}, {0, 2}, turns(4), inSquare};
    if (filter == "CIFourfoldTranslatedTile")
        return {side, second, {Motion{}}, inLatticeSquare};
    // Only the second side is doubled: cells repeat unchanged along the first side and are
    // mirrored from row to row along the second.
    if (filter == "CIParallelogramTile")
        return {side, {2 * second.x, 2 * second.y}, {Motion{}, latticeMirror(alpha, 1, -1)}, inLatticeSquare};
    // Mirrored both ways, so both sides are doubled. The half turn is the product of the two
    // mirrors and has to be listed, since the search tries the motions one at a time and does not
    // combine them.
    if (filter == "CIFourfoldReflectedTile")
        return {{2, 0},
                {2 * second.x, 2 * second.y},
                {Motion{}, latticeMirror(alpha, -1, 1), latticeMirror(alpha, 1, -1), turn(pi)},
                inLatticeSquare};
    // Mirror axes at 0°, 60° and 120°; two of them bound the 60° sector used as the cell. Six
    // elements times a sector of √3 / 4 fill the hexagon.
    if (filter == "CITriangleTile")
        return {hexA, hexB, turnsAndMirrors(3, 0), [](ci::Point q) { return inHexagonSector(q, 0, pi / 3); }};
    // Six turns without mirrors. The sector is the one of the triangle tile, so the two tilings
    // differ only in how the neighbouring sectors are filled.
    if (filter == "CISixfoldRotatedTile")
        return {hexA, hexB, turns(6), [](ci::Point q) { return inHexagonSector(q, 0, pi / 3); }};
    // The same number of turns and mirrors as the triangle tile, but the axes start at 30°, so the
    // cell lies between −30° and 30° with an axis on each side.
    if (filter == "CISixfoldReflectedTile")
        return {hexA, hexB, turnsAndMirrors(3, pi / 6), [](ci::Point q) { return inHexagonSector(q, -pi / 6, pi / 6); }};
    // Twelve elements, so the cell is half of a 60° sector, bounded by the axes at 0° and 30°.
    if (filter == "CITwelvefoldReflectedTile")
        return {hexA, hexB, turnsAndMirrors(6, 0), [](ci::Point q) { return inHexagonSector(q, 0, pi / 6); }};
    // The glide tile doesn't come here: the code that needs its group or its reference point tests
    // for it first and uses its own generators and search.
    ADD_FAILURE() << "no group for " << filter.toStdString();
    return {};
}

// The glide group has no point group: (u, v) -> (u + k, (−1)^k v + m).
ci::Point searchGlide(ci::Point p)
{
    // Each step across flips the column. Point (1.3, 0.2) has k = 1, so v becomes −0.2 and the
    // result is (0.3, 0.8). For a negative odd k fmod gives −1, which still differs from 0 and
    // counts as odd.
    const double k = std::floor(p.x);
    const double v = std::fmod(k, 2) == 0 ? p.y : -p.y;
    return {p.x - k, v - std::floor(v)};
}

// ---- The cases ----

using SourceMap = std::function<ci::Point(double x, double y)>;
// A span's source points, as the kernel writes them.
using SpanMap = std::function<void(const ci::WarpKernelSpan&)>;

// One filter in one frame. The kernel takes and gives image coordinates, while the generators work
// in the local units of the cell, so a generator has to pass through the frame before it can be
// applied to an image point.
struct FoldCase {
    std::string name;
    QString filter;
    ci::tiling::CellFrame frame;
    double alpha;
    SpanMap kernel;
    std::vector<Motion> generators; // local
};

// Hides the fold's type behind one function type, so the tests can go through all folds in a
// single loop. The map is captured by value because the function is kept in a FoldCase after frame
// and fold have gone.
template <class Fold>
SpanMap spanOf(const ci::tiling::CellFrame& frame, Fold fold)
{
    const ci::tiling::FoldedMap<Fold> map{frame, fold};
    return [map](const ci::WarpKernelSpan& span) { map.sourcePoints(span); };
}

// Builds the kernels' own maps, to be set against the groups written out above. A name matched by
// none of the tests gets the twelvefold fold, so a filter added to the list needs its branch here
// as well as in groupOf.
SpanMap kernelOf(const QString& filter, const ci::tiling::CellFrame& frame, double alpha)
{
    using namespace ci::tiling;
    if (filter == "CIEightfoldReflectedTile")
        return spanOf(frame, EightfoldFold{});
    if (filter == "CIFourfoldRotatedTile")
        return spanOf(frame, FourfoldRotatedFold{});
    if (filter == "CIGlideReflectedTile")
        return spanOf(frame, GlideReflectedFold{});
    if (filter == "CIFourfoldTranslatedTile")
        return spanOf(frame, ParallelogramFold<LatticeFold::Translated>(alpha));
    if (filter == "CIParallelogramTile")
        return spanOf(frame, ParallelogramFold<LatticeFold::Parallelogram>(alpha));
    if (filter == "CIFourfoldReflectedTile")
        return spanOf(frame, ParallelogramFold<LatticeFold::Reflected>(alpha));
    if (filter == "CITriangleTile")
        return spanOf(frame, TriangleFold{});
    if (filter == "CISixfoldRotatedTile")
        return spanOf(frame, SixfoldRotatedFold{});
    if (filter == "CISixfoldReflectedTile")
        return spanOf(frame, SixfoldReflectedFold{});
    return spanOf(frame, TwelvefoldReflectedFold{});
}

// The list drives the fold cases, the turning test and the cases for all fifteen filters. A new
// name also needs a fold in kernelOf and, unless it is a glide, a group in groupOf.
const QString foldFilters[] = {"CIEightfoldReflectedTile", "CIFourfoldRotatedTile",  "CIGlideReflectedTile",
                               "CIFourfoldTranslatedTile", "CIParallelogramTile",    "CIFourfoldReflectedTile",
                               "CITriangleTile",           "CISixfoldRotatedTile",   "CISixfoldReflectedTile",
                               "CITwelvefoldReflectedTile"};

// Decides both which angle a case uses and whether "inputAcuteAngle" is set. If the two disagreed,
// the filter and its reference would work on different lattices.
bool hasAcuteAngle(const QString& filter)
{
    return filter == "CIFourfoldTranslatedTile" || filter == "CIParallelogramTile" || filter == "CIFourfoldReflectedTile";
}

std::vector<FoldCase> foldCases()
{
    // Several centres, angles, widths and acute angles; none puts pixel
    // centres on the cells' edges.
    const struct {
        // The lattice angles are a right one, an acute one and an obtuse one. At 2.2 the cosine is
        // negative, so the cells lean the other way. The frames' own angles include zero, a
        // positive and a negative turn.
        double cx, cy, angle, width, alpha;
    } frames[] = {{43.3171, 38.6229, 0, 13.7391, pi / 2},
                  {47.9347, 36.2113, 0.7, 21.3779, 1.1},
                  {40.1377, 41.7193, -2.4, 17.9313, 2.2}};
    std::vector<FoldCase> list;
    for (const QString& filter : foldFilters)
        for (const auto& f : frames) {
            // The CellFrame takes the width before the angle, the table above lists the angle
            // first; the order matters because all four are plain doubles.
            const ci::tiling::CellFrame frame{f.cx, f.cy, f.width, f.angle};
            const double alpha = hasAcuteAngle(filter) ? f.alpha : pi / 2;
            FoldCase c{filter.toStdString() + " angle " + std::to_string(f.angle), filter, frame, alpha,
                       kernelOf(filter, frame, alpha), {}};
            if (filter == "CIGlideReflectedTile") {
                // The glide moves one cell across and mirrors up and down; applied twice it is a
                // plain shift by (2, 0). With the shift by one cell up it generates the whole
                // group.
                c.generators = {{{1, 0, 0, -1}, 1, 0}, shift(0, 1)};
            } else {
                // The generators are the cell's own motions followed by the two lattice steps.
                // More than the least number needed, but a failure's index then names a motion:
                // for the fourfold rotated tile 0 to 3 are the turns, 4 and 5 the steps.
                const Group g = groupOf(filter, alpha);
                c.generators = g.points;
                c.generators.push_back(shift(g.a.x, g.a.y));
                c.generators.push_back(shift(g.b.x, g.b.y));
            }
            list.push_back(c);
        }
    return list;
}

// Goes from the image to local units, finds the point's place in the fundamental cell by search,
// and goes back through the same frame. It never touches the kernels' folds, so agreement with
// them is a real check.
ci::Point reference(const FoldCase& c, double x, double y)
{
    const ci::Point local = c.frame.toLocal(x, y);
    const ci::Point folded = c.filter == "CIGlideReflectedTile" ? searchGlide(local)
                                                                  : searchGroup(groupOf(c.filter, c.alpha), local);
    return c.frame.toImage(folded.x, folded.y);
}

// Gives the filter the same centre, angle and width as the frame the reference uses; the acute
// angle is set only for the filters that have one.
ci::ValueMap inputsOf(const FoldCase& c)
{
    ci::ValueMap inputs{{"inputCenter", ci::Vector(c.frame.cx, c.frame.cy)},
                        {"inputAngle", c.frame.angle},
                        {"inputWidth", c.frame.width}};
    if (hasAcuteAngle(c.filter))
        inputs["inputAcuteAngle"] = c.alpha;
    return inputs;
}

// The kernel's source points along a span of `count` pixels from (x, y).
std::vector<double> kernelSpan(const SpanMap& kernel, double x, double y, int count)
{
    // The kernel writes x and y in turn, so the buffer holds two doubles per pixel, and the source
    // of pixel i is at 2i and 2i + 1.
    std::vector<double> points(std::size_t(count) * 2);
    kernel(ci::WarpKernelSpan{count, points.data(), x, y});
    return points;
}

// A span of one pixel, which may start at any point and not only at a pixel's centre.
ci::Point kernelPoint(const SpanMap& kernel, ci::Point p)
{
    const std::vector<double> s = kernelSpan(kernel, p.x, p.y, 1);
    return {s[0], s[1]};
}

TEST(TileEffectFolds, KernelsMatchTheSearchOfTheirGroups)
{
    for (const FoldCase& c : foldCases()) {
        SCOPED_TRACE(c.name);
        // The rows and the 200 columns run well past the 96 × 80 pattern on every side. Even at
        // the smallest width, 13.7391, a row crosses about fourteen cells, so the kernel must fold
        // points many cells away from the centre.
        for (int row = -60; row < 140; row += 7) {
            const double x0 = -50.5, y = row + 0.5;
            const std::vector<double> points = kernelSpan(c.kernel, x0, y, 200);
            for (int i = 0; i < 200; ++i) {
                const ci::Point r = reference(c, x0 + i, y);
                ASSERT_NEAR(points[2 * std::size_t(i)], r.x, 1e-4) << "at " << x0 + i << "," << y;
                ASSERT_NEAR(points[2 * std::size_t(i) + 1], r.y, 1e-4) << "at " << x0 + i << "," << y;
            }
        }
    }
}

// The image of local motion g: p -> frame(g(frame⁻¹(p))).
ci::Point moved(const ci::tiling::CellFrame& frame, const Motion& g, ci::Point p)
{
    // A generator can't be applied to image points directly: the frame's turn, scale and centre
    // are taken off first and put back afterwards.
    const ci::Point q = g(frame.toLocal(p.x, p.y));
    return frame.toImage(q.x, q.y);
}

TEST(TileEffectFolds, SourcesAreInvariantUnderTheGeneratorsOfTheirGroups)
{
    // A fixed seed gives the same points on each run with one standard library, so a failure can
    // be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-150, 250);
    for (const FoldCase& c : foldCases()) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 300; ++n) {
            const ci::Point p{coordinate(random), coordinate(random)};
            const ci::Point s = kernelPoint(c.kernel, p);
            // A fold that doesn't change under each generator doesn't change under any product of
            // them, so a few motions stand for the endless group. The kernel is compared with
            // itself, without the search.
            for (std::size_t k = 0; k < c.generators.size(); ++k) {
                const ci::Point t = kernelPoint(c.kernel, moved(c.frame, c.generators[k], p));
                ASSERT_NEAR(s.x, t.x, 1e-6) << "generator " << k << " at " << p.x << "," << p.y;
                ASSERT_NEAR(s.y, t.y, 1e-6) << "generator " << k << " at " << p.x << "," << p.y;
            }
        }
        // The cell at the centre shows the input as it is: a point just
        // inside the cell's first corner is its own source.
        const ci::Point inside = c.frame.toImage(0.1, 0.02);
        // In local units the point (0.1, 0.02) lies about 11° above the axis and close to the
        // origin, so it is inside the cell of every fold: the triangle, the leaning parallelograms
        // and the narrowest sector, 0° to 30°.
        const ci::Point s = kernelPoint(c.kernel, inside);
        EXPECT_NEAR(s.x, inside.x, 1e-9);
        EXPECT_NEAR(s.y, inside.y, 1e-9);
    }
}

// Pixels against bilinear samples of the pattern at the reference's points.
void expectRenderMatches(const ci::Image& out, const SourceMap& source, const ci::Rect& bounds)
{
    // A failed ASSERT leaves only this helper; the test that called it goes on with its next case.
    ASSERT_FALSE(out.isNull());
    const FloatBitmap rendered = citest::renderFloats(out, bounds);
    float worst = 0;
    for (int row = 0; row < rendered.height; ++row)
        for (int col = 0; col < rendered.width; ++col) {
            // The bitmap's first row is the top one while y points up, so rows are counted back
            // from the top. For bounds that start at y = −30 and are 150 high, row 0 has its pixel
            // centres at 119.5.
            const double x = bounds.origin.x + col + 0.5, y = bounds.origin.y + rendered.height - 1 - row + 0.5;
            const ci::Point s = source(x, y);
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(rendered.at(col, row)[std::size_t(c)]
                                                 - float(citest::bilinear(pattern, kWidth, kHeight, s.x, s.y, c))));
        }
    // Less than one step of an 8-bit channel, about 0.0039. The largest difference is gathered
    // over all pixels first, so a broken fold reports once and not once a pixel.
    EXPECT_LT(worst, 1.0f / 255);
}

TEST(TileEffectFilters, FoldRendersMatchTheirReferences)
{
    for (const FoldCase& c : foldCases()) {
        SCOPED_TRACE(c.name);
        // The area reaches beyond the pattern on all four sides, so most of it is filled by folded
        // copies and not by the cell at the centre.
        expectRenderMatches(apply(c.filter, patternImage(), inputsOf(c)),
                            [&c](double x, double y) { return reference(c, x, y); }, ci::Rect(-40, -30, 170, 150));
    }
}

// The input turned a quarter about a pixel corner with the angle a quarter
// more is the output turned: "inputAngle" turns the pattern about the centre.
TEST(TileEffectFilters, TurningTheAngleTurnsThePatternAboutTheCentre)
{
    const double cx = 48, cy = 40;
    // Takes (x, y) to (88 − y, x − 8), which leaves (48, 40) in place. With whole numbers for the
    // centre, pixel centres land on pixel centres, so the turn itself does not blur either image.
    const ci::AffineTransform quarter{0, 1, -1, 0, cx + cy, cy - cx};
    // A square about the centre, which a quarter turn carries onto itself, so both renders are
    // fully covered by what the other one shows.
    const ci::Rect bounds(cx - 60, cy - 60, 120, 120);
    std::vector<std::pair<QString, ci::ValueMap>> cases;
    for (const QString& filter : foldFilters) {
        ci::ValueMap inputs{{"inputCenter", ci::Vector(cx, cy)}, {"inputWidth", 15.3}};
        if (hasAcuteAngle(filter))
            inputs["inputAcuteAngle"] = 1.2;
        cases.emplace_back(filter, inputs);
    }
    cases.emplace_back("CIKaleidoscope", ci::ValueMap{{"inputCenter", ci::Vector(cx, cy)}, {"inputCount", 5.0}});
    for (auto& [filter, inputs] : cases) {
        SCOPED_TRACE(filter.toStdString());
        inputs["inputAngle"] = 0.3;
        const ci::Image turnedAfter = apply(filter, patternImage(), inputs).imageByApplyingTransform(quarter);
        inputs["inputAngle"] = 0.3 + pi / 2;
        const ci::Image turnedFirst = apply(filter, patternImage().imageByApplyingTransform(quarter), inputs);
        EXPECT_LT(citest::largestDifference(citest::renderFloats(turnedFirst, bounds),
                                            citest::renderFloats(turnedAfter, bounds)),
                  1e-4f);
    }
}

// ---- Kaleidoscope, op tile, affine tile, perspective tile ----

TEST(TileEffectFilters, KaleidoscopeIsInvariantUnderTurnsOfItsWedgeAndItsMirror)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-100, 200);
    for (const double count : {1.0, 6.0, 64.0}) {
        SCOPED_TRACE(count);
        // The fields are the centre, the number of wedges and the angle. The mirror tested below
        // uses 0.8, twice this angle of 0.4, as a mirror's matrix holds the doubled angle of its
        // axis.
        const ci::tiling::KaleidoscopeMap map{43.3, 38.6, count, 0.4};
        for (int n = 0; n < 300; ++n) {
            const ci::Point p{coordinate(random), coordinate(random)};
            const ci::Point s = map(p.x, p.y);
            const double dx = p.x - map.cx, dy = p.y - map.cy;
            // One wedge either way and three at once. With a count of 1 these are full turns,
            // which must leave the source alone too.
            for (const double a : {2 * pi / count, -2 * pi / count, 3 * 2 * pi / count}) {
                const ci::Point t = map(map.cx + dx * std::cos(a) - dy * std::sin(a), map.cy + dx * std::sin(a) + dy * std::cos(a));
                ASSERT_NEAR(s.x, t.x, 1e-6);
                ASSERT_NEAR(s.y, t.y, 1e-6);
            }
            // The mirror by the axis at the angle.
            const ci::Point m = map(map.cx + dx * std::cos(0.8) + dy * std::sin(0.8), map.cy + dx * std::sin(0.8) - dy * std::cos(0.8));
            ASSERT_NEAR(s.x, m.x, 1e-6);
            ASSERT_NEAR(s.y, m.y, 1e-6);
            // The source lies in the half wedge above the axis, as far from the centre.
            const double a = std::atan2(s.y - map.cy, s.x - map.cx) - 0.4;
            // The difference of the two angles can fall below −pi, so it is brought back into one
            // turn before it is compared: a source at −3 gives −3.4, which becomes about 2.88.
            EXPECT_GE(std::remainder(a, 2 * pi), -1e-9);
            EXPECT_LE(std::remainder(a, 2 * pi), pi / count + 1e-9);
            // The fold only turns and mirrors, so the distance from the centre must stay the same.
            EXPECT_NEAR(std::hypot(s.x - map.cx, s.y - map.cy), std::hypot(dx, dy), 1e-9);
        }
        const ci::Image out = apply("CIKaleidoscope", patternImage(),
                                    {{"inputCenter", ci::Vector(43.3, 38.6)}, {"inputCount", count}, {"inputAngle", 0.4}});
        expectRenderMatches(out, map, ci::Rect(-20, -20, 140, 120));
    }
}

// Counts far past the slider's (a script's or a preset's) render the map's
// pixels too, with no table of a turn a wedge: 1e12 wedges would take
// terabytes, and the fold's guesses would miss wedges that narrow.
TEST(TileEffectFilters, KaleidoscopeOfVeryManyWedgesRendersTheMap)
{
    // With so many wedges the sources gather on the axis: at 100 pixels from the centre half a
    // wedge is about 0.06 pixels wide for 5000 and about 3e-10 for 1e12.
    for (const double count : {5000.0, 1e6, 1e12}) {
        SCOPED_TRACE(count);
        const ci::tiling::KaleidoscopeMap map{43.3, 38.6, count, 0.4};
        const ci::Image out = apply("CIKaleidoscope", patternImage(),
                                    {{"inputCenter", ci::Vector(43.3, 38.6)}, {"inputCount", count}, {"inputAngle", 0.4}});
        expectRenderMatches(out, map, ci::Rect(-20, -20, 140, 120));
    }
}

// The filter's fold, turns from a table and no trigonometry per point,
// gives the map's points to rounding: at random points, on the wedges'
// edges and axes, at the centre, and along rows from each neighbour's wedge.
TEST(TileEffectFilters, KaleidoscopeFoldGivesTheMapsPoints)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-4000, 4000);
    for (const double count : {1.0, 2.0, 3.0, 6.0, 7.0, 64.0}) {
        for (const double angle : {0.0, 0.4, -2.5, pi}) {
            SCOPED_TRACE(std::to_string(count) + " " + std::to_string(angle));
            const ci::tiling::KaleidoscopeMap map{43.3, 38.6, count, angle};
            const ci::tiling::KaleidoscopeFold fold(map);
            // The list starts with the centre itself, where a point has no direction and so no
            // wedge of its own.
            std::vector<ci::Point> points{{43.3, 38.6}};
            for (int n = 0; n < 2000; ++n)
                points.push_back({coordinate(random), coordinate(random)});
            // Directions on the edges and axes of the wedges, and a hair either side.
            for (int k = 0; k < 4 * int(count); ++k)
                for (const double hair : {0.0, 1e-9, -1e-9}) {
                    // Steps of half a wedge over two full turns, so even k fall on one kind of
                    // line and odd k on the other. The radius grows with k, so the second turn
                    // tests new points on the same lines.
                    const double a = angle + k * pi / count + hair, r = 10 + 97.0 * k;
                    points.push_back({43.3 + r * std::cos(a), 38.6 + r * std::sin(a)});
                }
            const auto expectMapsPoint = [&](ci::Point p, ci::Point got) {
                const ci::Point expected = map(p.x, p.y);
                // Rounding grows with the size of the offset, so the tolerance does too: at 5000
                // pixels from the centre it is about 5e-9.
                const double tolerance = 1e-12 * (1 + std::hypot(p.x - 43.3, p.y - 38.6));
                ASSERT_NEAR(got.x, expected.x, tolerance) << p.x << " " << p.y;
                ASSERT_NEAR(got.y, expected.y, tolerance) << p.x << " " << p.y;
            };
            for (const ci::Point& p : points)
                expectMapsPoint(p, fold(p.x, p.y));
            // Rows of pixel centres, each pixel starting from its left neighbour's wedge, past the centre.
            for (double y = -60.5; y < 140; y += 7) {
                // The row begins with the wedge of its first pixel, and the same variable goes
                // into each call after that. Row 37.5 passes 1.1 pixels below the centre: between
                // x = 42.5 and 43.5 the direction turns by about 46°, over eight wedges when there
                // are 64, so a neighbour's wedge can be far off.
                long wedge = fold.wedgeOf(-60.5, y);
                for (double x = -60.5; x < 140; x += 1)
                    expectMapsPoint({x, y}, fold.fold(x, y, wedge));
            }
        }
    }
}

TEST(TileEffectFilters, OpTileMagnifiesAndTurnsEachSquareAboutItsCentre)
{
    const ci::tiling::OpTileMap map{43.3, 38.6, 17.0, 2.5, 0.6};
    // Independently: the square's centre, and the offset from it divided by
    // the scale and turned back by the angle.
    const auto source = [&](double x, double y) {
        // The given centre is a corner where squares meet, not the middle of one. For x = 50 the
        // floor is 0, so the square's own centre is at 43.3 + 8.5 = 51.8 across.
        const double qx = 43.3 + 17 * (std::floor((x - 43.3) / 17) + 0.5), qy = 38.6 + 17 * (std::floor((y - 38.6) / 17) + 0.5);
        // Dividing by the scale shortens the way from the square's centre, so the square shows a
        // smaller part of the input, which appears magnified.
        const double dx = (x - qx) / 2.5, dy = (y - qy) / 2.5;
        return ci::Point{qx + dx * std::cos(-0.6) - dy * std::sin(-0.6), qy + dx * std::sin(-0.6) + dy * std::cos(-0.6)};
    };
    for (double y = -20.5; y < 100; y += 3)
        for (double x = -20.5; x < 120; x += 1) {
            ASSERT_NEAR(map(x, y).x, source(x, y).x, 1e-9);
            ASSERT_NEAR(map(x, y).y, source(x, y).y, 1e-9);
        }
    const ci::ValueMap inputs{{"inputCenter", ci::Vector(43.3, 38.6)}, {"inputWidth", 17.0}, {"inputScale", 2.5},
                              {"inputAngle", 0.6}};
    expectRenderMatches(apply("CIOpTile", patternImage(), inputs), source, ci::Rect(-10, -10, 120, 100));
    // Scale 1 and angle 0 leave the input as it is.
    const ci::Rect bounds(0, 0, kWidth, kHeight);
    // The centre and width keep their defaults here. They don't matter: with scale 1 and angle 0
    // each point is its own source, whichever square it falls in.
    const ci::Image same = apply("CIOpTile", patternImage(), {{"inputScale", 1.0}, {"inputAngle", 0.0}});
    EXPECT_LT(citest::largestDifference(citest::renderFloats(same, bounds), citest::renderFloats(patternImage(), bounds)),
              1e-6f);
}

// Bilinear samples of the pattern repeated without end, neighbours across
// its edges included.
double repeatedBilinear(double px, double py, int c)
{
    // The remainder of a negative number is negative in C++, so this works only for coordinates
    // from 0 up, and the points have to be shifted before they get here.
    const auto repeated = [](int x, int y) { return pattern(x % kWidth, y % kHeight); };
    constexpr int away = 1000; // periods, so the points sampled are positive
    // The shift is a whole number of periods, 96000 across and 80000 up, so it doesn't change the
    // result. The size given to the sampler lies far beyond that, so neighbours across a seam come
    // from the next repeat and not from an edge.
    return citest::bilinear(repeated, 1 << 30, 1 << 30, px + away * kWidth, py + away * kHeight, c);
}

TEST(TileEffectFilters, AffineTileRepeatsTheExtentWithoutSeams)
{
    // The identity: every repeat is the input, pixel for pixel.
    const ci::Image identity = apply("CIAffineTile", patternImage(), {});
    EXPECT_TRUE(identity.isInfinite());
    // Starts seven columns and five rows outside a repeat, so the seams fall inside the render and
    // not along its border.
    const ci::Rect bounds(-kWidth - 7, -kHeight - 5, 3 * kWidth, 3 * kHeight);
    const FloatBitmap repeated = citest::renderFloats(identity, bounds);
    for (int row = 0; row < repeated.height; ++row)
        for (int col = 0; col < repeated.width; ++col) {
            const int x = int(bounds.origin.x) + col, y = int(bounds.origin.y) + repeated.height - 1 - row;
            // Adding the size after the first remainder keeps the index from being negative: x =
            // −103 gives −7, then 89.
            const Pixel expected = pattern(((x % kWidth) + kWidth) % kWidth, ((y % kHeight) + kHeight) % kHeight);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(repeated.at(col, row)[std::size_t(c)], expected[std::size_t(c)], 1e-6) << x << "," << y;
        }
    // The palette's opening value: scale 0.4 about the centre; the tiles are
    // 0.4 times the size, and sampled across the extent's edges alike.
    const ci::AffineTransform small{0.4, 0, 0, 0.4, 30, 20};
    const ci::Image scaled = apply("CIAffineTile", patternImage(), {{"inputTransform", small}});
    bool ok = false;
    const ci::AffineTransform inverse = small.inverted(&ok);
    // A pixel's source is found with the inverse transform and then sampled in the endless
    // pattern, which blends across the extent's edges as the tiles must.
    const auto source = [&](double x, double y) { return inverse.apply(ci::Point{x, y}); };
    const ci::Rect area(-50, -40, 150, 120);
    const FloatBitmap rendered = citest::renderFloats(scaled, area);
    float worst = 0;
    for (int row = 0; row < rendered.height; ++row)
        for (int col = 0; col < rendered.width; ++col) {
            const ci::Point s = source(area.origin.x + col + 0.5, area.origin.y + rendered.height - 1 - row + 0.5);
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(rendered.at(col, row)[std::size_t(c)]
                                                 - float(repeatedBilinear(s.x, s.y, c))));
        }
    EXPECT_LT(worst, 1.0f / 255);
    // One repeat later the same pixels: 0.4 × 96 = 38.4 across is not whole, 0.4 × 80 = 32 up is.
    for (int row = 32; row < rendered.height; ++row)
        for (int col = 0; col < rendered.width; ++col)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(rendered.at(col, row)[std::size_t(c)], rendered.at(col, row - 32)[std::size_t(c)], 1e-5);
    // A transform without an inverse: nothing.
    const ci::Image flat = apply("CIAffineTile", patternImage(), {{"inputTransform", ci::AffineTransform{1, 2, 2, 4, 0, 0}}});
    // The determinant is 1 · 4 − 2 · 2 = 0, so there is no source point to be found. The result is
    // an image with an empty extent, not a null one.
    ASSERT_FALSE(flat.isNull());
    EXPECT_TRUE(ci::isEmptyExtent(flat.extent()));
}

TEST(TileEffectFilters, PerspectiveTileRepeatsTheExtentAlongThePerspectiveGrid)
{
    // The order has to match the unit square's corners below, and the named inputs must hold the
    // same four points; otherwise the filter and the reference would use different perspectives.
    const ci::Point corners[4] = {{10, 12}, {70, 5}, {62, 66}, {18, 58}}; // BL, BR, TR, TL
    const ci::ValueMap inputs{{"inputBottomLeft", ci::Vector(10, 12)}, {"inputBottomRight", ci::Vector(70, 5)},
                              {"inputTopRight", ci::Vector(62, 66)}, {"inputTopLeft", ci::Vector(18, 58)}};
    // The two maps are inverses: toUnit takes a point of the output to its place (u, v) in the
    // grid, toQuad takes a grid point back to the output.
    const auto toUnit = ci::ProjectiveMap::toUnitSquareFrom(corners);
    ASSERT_TRUE(toUnit.has_value());
    const auto toQuad = ci::ProjectiveMap::fromUnitSquareTo(corners);
    const ci::tiling::PerspectiveTileMap map{*toUnit, {0, 0, kWidth, kHeight}};
    // The corners are the cell's corners.
    const ci::Point unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const ci::Point u = toUnit->apply(corners[k].x, corners[k].y);
        EXPECT_NEAR(u.x, unit[k].x, 1e-9);
        EXPECT_NEAR(u.y, unit[k].y, 1e-9);
    }
    // Just inside each corner the source is the extent's corner.
    for (int k = 0; k < 4; ++k) {
        // Each corner is drawn slightly towards the middle, 0 to 0.00005 and 1 to 0.99995. At
        // exactly 1 the next repeat begins and the source would jump from 96 to 0. The shift costs
        // about 0.005 pixels, well within the tolerance.
        const ci::Point p = toQuad->apply(0.5 + (unit[k].x - 0.5) * 0.9999, 0.5 + (unit[k].y - 0.5) * 0.9999);
        const ci::Point s = map(p.x, p.y);
        EXPECT_NEAR(s.x, unit[k].x * kWidth, 0.05);
        EXPECT_NEAR(s.y, unit[k].y * kHeight, 0.05);
    }
    // A lattice of the square's repeats stays periodic in the output's perspective.
    for (double u = -1.3; u < 2.5; u += 0.17)
        for (double v = -1.1; v < 2.5; v += 0.19) {
            const ci::Point p = toQuad->apply(u, v), right = toQuad->apply(u + 1, v), up = toQuad->apply(u, v + 1);
            // A point whose w is not positive lies at or beyond the horizon, where the grid has no
            // visible place. Written as a negated comparison, the test also skips a NaN.
            if (!(toUnit->w(p.x, p.y) > 0) || !(toUnit->w(right.x, right.y) > 0) || !(toUnit->w(up.x, up.y) > 0))
                continue;
            const ci::Point s = map(p.x, p.y);
            EXPECT_NEAR(map(right.x, right.y).x, s.x, 1e-4);
            EXPECT_NEAR(map(right.x, right.y).y, s.y, 1e-4);
            EXPECT_NEAR(map(up.x, up.y).x, s.x, 1e-4);
            EXPECT_NEAR(map(up.x, up.y).y, s.y, 1e-4);
            // The source is the fraction of u and v times the extent: for u = −1.3 the floor is
            // −2, so the source is 0.7 · 96 = 67.2.
            EXPECT_NEAR(s.x, kWidth * (u - std::floor(u)), 1e-4);
            EXPECT_NEAR(s.y, kHeight * (v - std::floor(v)), 1e-4);
        }
    const ci::Image out = apply("CIPerspectiveTile", patternImage(), inputs);
    EXPECT_TRUE(out.isInfinite());
    const ci::Rect area(-20, -20, 120, 110);
    const FloatBitmap rendered = citest::renderFloats(out, area);
    float worst = 0;
    for (int row = 0; row < rendered.height; ++row)
        for (int col = 0; col < rendered.width; ++col) {
            const double x = area.origin.x + col + 0.5, y = area.origin.y + rendered.height - 1 - row + 0.5;
            const ci::Point u = toUnit->apply(x, y);
            const bool visible = toUnit->w(x, y) > 0;
            const double sx = kWidth * (u.x - std::floor(u.x)), sy = kHeight * (u.y - std::floor(u.y));
            for (int c = 0; c < 4; ++c) {
                // Beyond the horizon the expected colour is transparent; everywhere else it is the
                // repeated pattern.
                const double expected = visible ? repeatedBilinear(sx, sy, c) : 0;
                worst = std::max(worst, std::abs(rendered.at(col, row)[std::size_t(c)] - float(expected)));
            }
        }
    EXPECT_LT(worst, 1.0f / 255);
    // Three corners on one line make no map.
    ci::ValueMap flat = inputs;
    // The point (40, 8.5) is halfway between the bottom corners (10, 12) and (70, 5), so these
    // three lie on one line and no perspective fits the four.
    flat["inputTopRight"] = ci::Vector(40, 8.5);
    EXPECT_TRUE(ci::isEmptyExtent(apply("CIPerspectiveTile", patternImage(), flat).extent()));
}

// ---- All fifteen ----

struct AnyCase {
    QString filter;
    ci::ValueMap inputs;
};

// The ten folds share one set of values and leave the acute angle at its default; the other five
// filters have inputs of their own.
std::vector<AnyCase> allFifteen()
{
    const ci::Vector centre(43.3, 38.6);
    std::vector<AnyCase> list;
    for (const QString& filter : foldFilters)
        list.push_back({filter, {{"inputCenter", centre}, {"inputWidth", 18.5}, {"inputAngle", 0.4}}});
    list.push_back({"CIKaleidoscope", {{"inputCenter", centre}, {"inputCount", 6.0}, {"inputAngle", 0.4}}});
    list.push_back({"CIOpTile", {{"inputCenter", centre}, {"inputWidth", 20.0}, {"inputScale", 2.8}}});
    list.push_back({"CIAffineTile", {{"inputTransform", ci::AffineTransform{0.4, 0.1, -0.1, 0.4, 30, 20}}}});
    list.push_back({"CIPerspectiveTile",
                    {{"inputBottomLeft", ci::Vector(10, 12)}, {"inputBottomRight", ci::Vector(70, 5)},
                     {"inputTopRight", ci::Vector(62, 66)}, {"inputTopLeft", ci::Vector(18, 58)}}});
    list.push_back({"CIAffineClamp", {}});
    return list;
}

TEST(TileEffectFilters, FarRendersReadABoundedPartOfTheInputAndCropsAgree)
{
    for (const AnyCase& c : allFifteen()) {
        if (c.filter == "CIAffineClamp")
            continue;
        SCOPED_TRACE(c.filter.toStdString());
        const ci::Image out = apply(c.filter, patternImage(), c.inputs);
        ASSERT_FALSE(out.isNull());
        EXPECT_TRUE(out.isInfinite());
        const ci::Rect far(1000, -3000, 256, 256);
        // This is the part of the first input, the pattern, that the filter says it needs for the
        // far rectangle. The checks below hold it to that: it must be bounded, and it must be
        // enough.
        const ci::Rect roi = out.node()->regionOfInterest(0, far);
        // The cell's box, or the extent with its wrapped border; the op tile
        // and the kaleidoscope read near their rectangle's sources.
        EXPECT_LT(roi.size.width * roi.size.height, 600.0 * 600.0);
        const FloatBitmap part = citest::renderFloats(out, far);
        // The input cleared outside that region: the same pixels.
        const ci::Image kept = citest::makeImage(kWidth, kHeight, [&](int x, int y) {
            // A pixel covers the unit from x to x + 1, so it is kept as soon as any part of it
            // lies in the region. For a region starting at 10.4 column 10 stays and column 9 is
            // cleared.
            const bool inside = x + 1 > roi.origin.x && x < roi.origin.x + roi.size.width && y + 1 > roi.origin.y
                && y < roi.origin.y + roi.size.height;
            return inside ? pattern(x, y) : Pixel{0, 0, 0, 0};
        });
        // No tolerance: if the filter reads nothing outside its region, both renders work from the
        // same values and give the same pixels. A sample taken from beyond it would meet a cleared
        // pixel.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(apply(c.filter, kept, c.inputs), far), part), 0.0f);
        // A 256 × 256 crop is the same part of a larger render.
        const ci::Rect larger(900, -3100, 512, 512);
        // The offsets used below are 1000 − 900 = 100 columns and, since rows count down from the
        // top, (−3100 + 512) − (−3000 + 256) = 156 rows.
        const FloatBitmap whole = citest::renderFloats(out, larger);
        float worst = 0;
        for (int row = 0; row < part.height; ++row)
            for (int col = 0; col < part.width; ++col)
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(part.at(col, row)[std::size_t(k)]
                                                     - whole.at(col + 100, row + 156)[std::size_t(k)]));
        EXPECT_EQ(worst, 0.0f);
    }
}

TEST(TileEffectFilters, NilInNilOutDefaultsAndBadValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const AnyCase& c : allFifteen()) {
        SCOPED_TRACE(c.filter.toStdString());
        auto filter = ci::Filter::filterWithName(c.filter);
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->outputImage().isNull());
        // Missing inputs are the declared defaults.
        filter->setValue(patternImage(), "inputImage");
        // Lies outside the 96 × 80 pattern, so every pixel compared comes from the tiling or
        // clamping and depends on the inputs.
        const ci::Rect bounds(100, 100, 64, 48);
        ci::ValueMap defaults;
        // The image input is left out because apply sets it, and a default for it would not be the
        // pattern.
        for (const ci::InputDescription& input : filter->attributes().inputs)
            if (input.kind != ci::Value::Kind::Image)
                defaults[input.key] = input.defaultValue;
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(filter->outputImage(), bounds),
                                            citest::renderFloats(apply(c.filter, patternImage(), defaults), bounds)),
                  0.0f);
        // Zero sizes and counts, a NaN angle: an image, every pixel finite.
        ci::ValueMap bad = c.inputs;
        // Only keys the filter declares are replaced, so filters without any of them render with
        // their usual values. Zero is the hard case for sizes, scales and counts that a map
        // divides by.
        for (const char* key : {"inputWidth", "inputCount", "inputScale", "inputAcuteAngle"})
            if (filter->attributes().input(key))
                bad[key] = 0.0;
        if (filter->attributes().input("inputAngle"))
            bad["inputAngle"] = nan;
        const ci::Image out = apply(c.filter, patternImage(), bad);
        ASSERT_FALSE(out.isNull());
        const FloatBitmap pixels = citest::renderFloats(out, ci::Rect(-30, -30, 160, 140));
        for (const float v : pixels.pixels)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(TileEffectFilters, DeclarationBlocks)
{
    struct Number {
        const char* key;
        double defaultValue;
    };
    const std::vector<Number> angleWidth{{"inputAngle", 0}, {"inputWidth", 100}};
    const std::vector<Number> withAcute{{"inputAngle", 0}, {"inputAcuteAngle", pi / 2}, {"inputWidth", 100}};
    const struct {
        QString name;
        QString displayName;
        std::vector<Number> numbers;
        bool centre;
    } cases[] = {
        {"CIAffineTile", "Affine Tile", {}, false},
        {"CIKaleidoscope", "Kaleidoscope", {{"inputCount", 6}, {"inputAngle", 0}}, true},
        {"CIOpTile", "Op Tile", {{"inputScale", 2.8}, {"inputAngle", 0}, {"inputWidth", 65}}, true},
        {"CIParallelogramTile", "Parallelogram Tile", withAcute, true},
        {"CIPerspectiveTile", "Perspective Tile", {}, false},
        {"CITriangleTile", "Triangle Tile", angleWidth, true},
        {"CIEightfoldReflectedTile", "Eightfold Reflected Tile", angleWidth, true},
        {"CIFourfoldReflectedTile", "Fourfold Reflected Tile", withAcute, true},
        {"CIFourfoldRotatedTile", "Fourfold Rotated Tile", angleWidth, true},
        {"CIFourfoldTranslatedTile", "Fourfold Translated Tile", withAcute, true},
        {"CIGlideReflectedTile", "Glide Reflected Tile", angleWidth, true},
        {"CISixfoldReflectedTile", "Sixfold Reflected Tile", angleWidth, true},
        {"CISixfoldRotatedTile", "Sixfold Rotated Tile", angleWidth, true},
        {"CITwelvefoldReflectedTile", "Twelvefold Reflected Tile", angleWidth, true},
    };
    const QStringList tileFilters = ci::Filter::filterNamesInCategories({"CICategoryTileEffect", "CICategoryBuiltIn"});
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(test.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->displayName, test.displayName);
        EXPECT_EQ(d->categories, QStringList({"CICategoryTileEffect", "CICategoryVideo", "CICategoryStillImage",
                                              "CICategoryHighDynamicRange", "CICategoryBuiltIn"}));
        for (const Number& n : test.numbers) {
            const ci::InputDescription* input = d->input(n.key);
            ASSERT_NE(input, nullptr) << n.key;
            EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), n.defaultValue) << n.key;
        }
        // Compares whether the input exists with whether it should, so a centre that appears where
        // none belongs fails as well.
        EXPECT_EQ(d->input("inputCenter") != nullptr, test.centre);
        if (test.centre) {
            EXPECT_EQ(d->input("inputCenter")->defaultValue.toVector().toPoint(), ci::Point(150, 150));
        }
        // Checks that there are no further inputs: the numbers, the image, the centre where there
        // is one, and the transform or the four corners. The perspective tile has 0 + 1 + 4 = 5,
        // the kaleidoscope 2 + 2 = 4.
        EXPECT_EQ(d->inputs.size(), test.numbers.size() + (test.centre ? 2 : 1)
                                        + (test.name == "CIAffineTile" ? 1 : test.name == "CIPerspectiveTile" ? 4 : 0));
        EXPECT_TRUE(tileFilters.contains(test.name));
    }
    EXPECT_EQ(ci::Filter::attributesForFilterName("CIAffineTile")->input("inputTransform")->defaultValue.toTransform(),
              ci::AffineTransform());
    const ci::FilterDescription* perspective = ci::Filter::attributesForFilterName("CIPerspectiveTile");
    EXPECT_EQ(perspective->input("inputTopLeft")->defaultValue.toVector().toPoint(), ci::Point(118, 484));
    EXPECT_EQ(perspective->input("inputBottomRight")->defaultValue.toVector().toPoint(), ci::Point(548, 140));
    // The fourteen filters listed above and CIAffineClamp.
    EXPECT_EQ(tileFilters.size(), 15);
}

} // namespace

namespace {

// The wrapped extent as the composite of the input's eight moved copies over it.
ci::Image composedWrappedExtent(const ci::Image& input)
{
    const ci::Rect extent = input.extent();
    // One pixel on each side is what a bilinear sample can reach past the edge, so this border
    // lets samples blend across a seam.
    const ci::Rect padded = ci::outsetRect(extent, 1, 1);
    ci::Image out = input;
    for (const int dx : {-1, 0, 1})
        for (const int dy : {-1, 0, 1}) {
            if (dx == 0 && dy == 0)
                continue;
            const auto move = ci::AffineTransform::translation(dx * extent.size.width, dy * extent.size.height);
            // Each copy is cut to the border, so of most extents only a strip or a single corner
            // pixel remains. The copies touch but don't overlap, so the order in which they are
            // laid down doesn't change the result.
            out = input.imageByApplyingTransform(move).imageByCroppingToRect(padded).imageByCompositingOverImage(out);
        }
    return out.imageByCroppingToRect(padded);
}

} // namespace

// On whole pixels the wrapped extent copies the input where the composite
// added it up: the same bits, negative zeros and transparent pixels
// among them, rendered whole, past its border and in pieces across it, for
// extents down to a pixel wide.
TEST(TileEffectFilters, WrappedExtentIsTheCompositeOfTheMovedCopies)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{300, 70}, std::pair{1, 5}, std::pair{2, 1}}) {
        const ci::Image input = citest::makeImage(width, height, [&](int, int) {
            const float a = random() % 4 == 0 ? 0.0f : unit(random);
            // Some reds are negative zeros, whether or not the pixel is transparent. They equal
            // zero in an ordinary comparison and show only when the bits are compared.
            const float r = random() % 5 == 0 ? -0.0f : unit(random) * a;
            return Pixel{r, unit(random) * a, unit(random) * a, a};
        }).imageByApplyingTransform(ci::AffineTransform::translation(-9, 4));
        const ci::Image ours = ci::tiling::wrappedExtent(input);
        const ci::Image theirs = composedWrappedExtent(input);
        EXPECT_EQ(ours.extent(), theirs.extent());
        // The extent starts at (−9, 4) and its border at (−10, 3). The first area goes two pixels
        // past the border all round, the second holds its lower left corner, and the third runs
        // from the last pixel at the upper right over the border to just beyond it.
        for (const ci::Rect& bounds : {ci::Rect(-12, 1, width + 6, height + 6), ci::Rect(-10, 3, 3, 2),
                                       ci::Rect(-9 + width - 1, 4 + height - 1, 3, 3)}) {
            const FloatBitmap a = citest::renderFloats(ours, bounds), b = citest::renderFloats(theirs, bounds);
            // Compares bytes because == would take −0 and 0 for the same value.
            EXPECT_EQ(0, std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)))
                << width << " x " << height << " at " << bounds.origin.x << ", " << bounds.origin.y;
        }
    }
}
}  // namespace TileEffectFiltersTest
