#pragma once

// The tile effects' mappings, destination point -> source point, in double
// precision. The filters run them in their warp kernels; the tests and the
// benchmark build their references from the formulas written here.
//
// A cell frame sees a point p from "inputCenter", turned back by
// "inputAngle" and measured in "inputWidth":
//     local = R(−angle) · (p − centre) / width.
// A tiling folds the local point into its fundamental cell through the
// tiling's symmetry (the lattice reduction first, then the cell's own
// group), and the source is the folded point taken back:
//     source = centre + width · R(angle) · fold(local).
// Inside the fundamental cell every fold is the identity, so the cell at
// the centre shows the input as it is; everything else is a copy of that
// cell, which is all the warp reads of its input.
//
// The folds, with tri(t) = |t − 2 · nearest(t / 2)| (the line folded onto
// [0, 1] by mirrors at the integers) and frac(t) = t − floor(t):
// - Square lattices (period 2 where mirrors make the cell, else 1):
//   eightfold reflected: (tri u, tri v), larger coordinate first (the
//   triangle (0,0) (1,0) (1,1)); fourfold rotated: u, v brought to [−1, 1),
//   then turned by quarter turns into the quadrant [0, 1)²; glide reflected:
//   k = floor u, (u − k, frac((−1)^k v)), the glide being (u, v) -> (u + 1, −v).
// - Parallelogram lattices with sides 1 at the acute angle α, in lattice
//   coordinates i = u − v cot α, j = v / sin α (the fold then taken back to
//   u = i + j cos α, v = j sin α): fourfold translated (frac i, frac j);
//   parallelogram (frac i, tri j), the cell and its mirror image along the
//   second side; fourfold reflected (tri i, tri j), the mirrors along the
//   two sides meeting at α and their half turn about the centre.
// - The hexagonal lattice of hexagons of circumradius 1 (corners at 0°,
//   60°, …; lattice vectors (3/2, √3/2) and (0, √3)): the point taken to its
//   nearest lattice point, then: sixfold rotated, turned by sixths into the
//   sector [0°, 60°); triangle, mirrored by the lines at 0°, 120° and 60°
//   into the equilateral triangle (0,0) (1,0) (1/2, √3/2) (every edge a
//   mirror); sixfold reflected, mirrored by the lines at 90°, 30° and −30°
//   into the kite between −30° and 30° (three turns of 120° and three
//   mirrors through the centre); twelvefold reflected, mirrored by the lines
//   at 0°, 90°, 60° and 30° into the triangle between 0° and 30°.
// A mirror by the line through the origin in direction d moves only the
// points on its positive side (cross(d, p) > 0), p -> p − 2 cross(d, p) n,
// n the normal turned a quarter from d.

#include "ci/DistortionMaps.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/ProjectiveMap.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ci::tiling {

inline constexpr double sqrt3 = std::numbers::sqrt3;

inline double wrapUnit(double t)
{
    return t - floorForSampling(t);
}

inline double mirrorFold(double t)
{
    return std::abs(t - 2 * floorForSampling(t / 2 + 0.5));
}

// The mirror by the line through the origin in direction (dx, dy) (a unit
// vector), applied to the points on its positive side only.
inline void mirrorBeyond(double dx, double dy, double& u, double& v)
{
    const double side = std::max(dx * v - dy * u, 0.0);
    u += 2 * side * dy;
    v -= 2 * side * dx;
}

// ---- The folds, on local points ----

struct EightfoldFold {
    void operator()(double& u, double& v) const
    {
        const double a = mirrorFold(u), b = mirrorFold(v);
        u = std::max(a, b);
        v = std::min(a, b);
    }
};

struct FourfoldRotatedFold {
    void operator()(double& u, double& v) const
    {
        const double a = u - 2 * floorForSampling((u + 1) / 2), b = v - 2 * floorForSampling((v + 1) / 2);
        if (b >= 0)
            u = a >= 0 ? a : b, v = a >= 0 ? b : -a;
        else
            u = a >= 0 ? -b : -a, v = a >= 0 ? a : -b;
    }
};

struct GlideReflectedFold {
    void operator()(double& u, double& v) const
    {
        const double k = floorForSampling(u);
        const bool odd = k - 2 * floorForSampling(k / 2) != 0;
        u -= k;
        v = wrapUnit(odd ? -v : v);
    }
};

// The parallelogram lattices: the fold of the lattice coordinates.
enum class LatticeFold { Translated, Parallelogram, Reflected };

template <LatticeFold Kind>
struct ParallelogramFold {
    double cosine = 0, sine = 1, cotangent = 0;

    explicit ParallelogramFold(double acuteAngle)
        : cosine(std::cos(acuteAngle)), sine(std::sin(acuteAngle)), cotangent(cosine / sine)
    {
    }
    void operator()(double& u, double& v) const
    {
        double i = u - v * cotangent, j = v / sine;
        if constexpr (Kind == LatticeFold::Reflected)
            i = mirrorFold(i);
        else
            i = wrapUnit(i);
        j = Kind == LatticeFold::Translated ? wrapUnit(j) : mirrorFold(j);
        u = i + j * cosine;
        v = j * sine;
    }
};

// The point less its nearest point of the hexagonal lattice.
inline void hexagonReduce(double& u, double& v)
{
    const double i = u / 1.5, j = v / sqrt3 - i / 2;
    const double i0 = floorForSampling(i), j0 = floorForSampling(j);
    // The lattice's cell is two equilateral triangles; the nearest lattice
    // point is a corner of the one holding the point.
    const bool upper = (i - i0) + (j - j0) >= 1;
    double bestU = 0, bestV = 0, best = 1e300;
    const double corners[3][2] = {{upper ? 1.0 : 0.0, upper ? 1.0 : 0.0}, {1, 0}, {0, 1}};
    for (const auto& c : corners) {
        const double li = i0 + c[0], lj = j0 + c[1];
        const double du = u - 1.5 * li, dv = v - sqrt3 * (lj + li / 2);
        const double d = du * du + dv * dv;
        if (d < best)
            best = d, bestU = du, bestV = dv;
    }
    u = bestU;
    v = bestV;
}

struct SixfoldRotatedFold {
    void operator()(double& u, double& v) const
    {
        hexagonReduce(u, v);
        if (v < 0 || (v == 0 && u < 0))
            u = -u, v = -v;
        // Sixths past 60° and 120°, then turned back by as many.
        const int k = int(sqrt3 / 2 * u - 0.5 * v < 0) + int(-sqrt3 / 2 * u - 0.5 * v > 0);
        if (k == 1) {
            const double a = 0.5 * u + sqrt3 / 2 * v, b = -sqrt3 / 2 * u + 0.5 * v;
            u = a, v = b;
        } else if (k == 2) {
            const double a = -0.5 * u + sqrt3 / 2 * v, b = -sqrt3 / 2 * u - 0.5 * v;
            u = a, v = b;
        }
    }
};

struct TriangleFold {
    void operator()(double& u, double& v) const
    {
        hexagonReduce(u, v);
        v = std::abs(v);
        mirrorBeyond(-0.5, sqrt3 / 2, u, v);
        mirrorBeyond(0.5, sqrt3 / 2, u, v);
    }
};

struct SixfoldReflectedFold {
    void operator()(double& u, double& v) const
    {
        hexagonReduce(u, v);
        u = std::abs(u);
        mirrorBeyond(sqrt3 / 2, 0.5, u, v);
        // The line at −30° taken the other way round moves the points below it.
        mirrorBeyond(-sqrt3 / 2, 0.5, u, v);
    }
};

struct TwelvefoldReflectedFold {
    void operator()(double& u, double& v) const
    {
        hexagonReduce(u, v);
        u = std::abs(u);
        v = std::abs(v);
        mirrorBeyond(0.5, sqrt3 / 2, u, v);
        mirrorBeyond(sqrt3 / 2, 0.5, u, v);
    }
};

// ---- The frame and the folded maps ----

struct CellFrame {
    double cx = 0, cy = 0, width = 1, angle = 0;

    Point toLocal(double x, double y) const
    {
        const double c = std::cos(angle), s = std::sin(angle), dx = x - cx, dy = y - cy;
        return {(dx * c + dy * s) / width, (-dx * s + dy * c) / width};
    }
    Point toImage(double u, double v) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        return {cx + width * (u * c - v * s), cy + width * (u * s + v * c)};
    }
};

template <class Fold>
struct FoldedMap {
    CellFrame frame;
    Fold fold;

    Point operator()(double x, double y) const
    {
        Point p = frame.toLocal(x, y);
        fold(p.x, p.y);
        return frame.toImage(p.x, p.y);
    }

    // A span at a time: the local point moves by a fixed step along a row.
    void sourcePoints(const WarpKernelSpan& span) const
    {
        const double c = std::cos(frame.angle), s = std::sin(frame.angle);
        const Point start = frame.toLocal(span.x, span.y);
        const double stepU = c / frame.width, stepV = -s / frame.width;
        const double wc = frame.width * c, ws = frame.width * s;
        double* out = span.sourcePoints;
        for (int i = 0; i < span.count; ++i, out += 2) {
            double u = start.x + i * stepU, v = start.y + i * stepV;
            fold(u, v);
            out[0] = frame.cx + u * wc - v * ws;
            out[1] = frame.cy + u * ws + v * wc;
        }
    }
};

// ---- Inputs every tile effect declares alike ----

inline constexpr double defaultWidth = 100;
inline constexpr double smallestWidth = 1;
inline constexpr double defaultAcuteAngle = std::numbers::pi / 2;

QStringList categories();
InputDescription centreInput();
InputDescription angleInput(const QString& key = "inputAngle", double defaultValue = 0);
InputDescription widthInput(double defaultValue = defaultWidth, double maximum = 200);

// "inputCenter", "inputAngle" and "inputWidth" (below the smallest: the smallest).
CellFrame cellFrame(const FilterInputs& in);
// An acute angle whose sine vanishes makes no lattice: the default instead.
double acuteAngle(const FilterInputs& in);

// The warp of a tiling: an infinite image whose every pixel samples the
// input in `sourceBox` (which the input is evaluated over once per render).
template <class Map>
Image tiledWarp(const char* name, const Image& input, const Map& map, const Rect& sourceBox)
{
    if (isEmptyExtent(input.extent()))
        return Image::emptyImage();
    const Rect box = outsetRect(sourceBox, 1, 1);
    const Image cell = input.imageByCroppingToRect(box).imageByInsertingIntermediate();
    const WarpKernel kernel(name, [map](const WarpKernelSpan& span) { map.sourcePoints(span); });
    return kernel.apply(infiniteRect(), Sampler(cell), [box](int, const Rect&) { return box; });
}

// The bounding box in the image of a polygon of local points.
Rect localBounds(const CellFrame& frame, const std::vector<Point>& polygon);

// The fundamental cells of the folds, as local polygons.
std::vector<Point> squareCell();
std::vector<Point> parallelogramCell(double acuteAngle);
std::vector<Point> equilateralCell();

// A fold's output: the frame's folded map, reading the cell's box.
template <class Fold>
Image foldedTile(const char* name, const Image& input, const CellFrame& frame, const Fold& fold,
                 const std::vector<Point>& cell)
{
    return tiledWarp(name, input, FoldedMap<Fold>{frame, fold}, localBounds(frame, cell));
}

// ---- The other tilings ----

// The input's extent repeated, seen through a map from the image to the
// extent's unit square: source = origin + size · frac(unit point).
struct ExtentTile {
    double ex = 0, ey = 0, ew = 1, eh = 1;
    Point at(double u, double v) const { return {ex + ew * wrapUnit(u), ey + eh * wrapUnit(v)}; }
};

// Affine tile: unit point = (T⁻¹ p − origin) / size.
struct AffineTileMap {
    AffineTransform inverse;
    ExtentTile tile;
    Point operator()(double x, double y) const
    {
        const Point q = inverse.apply(Point{x, y});
        return tile.at((q.x - tile.ex) / tile.ew, (q.y - tile.ey) / tile.eh);
    }
    void sourcePoints(const WarpKernelSpan& span) const;
};

// Perspective tile: unit point = H⁻¹ p, H taking the unit square onto the
// four corners; behind the map's horizon (w ≤ 0) nothing.
struct PerspectiveTileMap {
    ProjectiveMap toUnit;
    ExtentTile tile;
    Point operator()(double x, double y) const
    {
        if (!(toUnit.w(x, y) > 0))
            return {distortion::nowhere, distortion::nowhere};
        const Point unit = toUnit.apply(x, y);
        return tile.at(unit.x, unit.y);
    }
    void sourcePoints(const WarpKernelSpan& span) const;
};

// The input's extent with a border of one pixel from its opposite edges, so
// a bilinear sample at an edge of the repeated extent reads its neighbour
// tile and the repeats meet without a seam.
Image wrappedExtent(const Image& input);
// The warp of AffineTileMap or PerspectiveTileMap over the wrapped extent.
template <class Map>
Image extentTile(const char* name, const Image& input, const Map& map)
{
    return tiledWarp(name, wrappedExtent(input), map, input.extent());
}

// The last two warp with distortion::warp, reading near each destination
// rectangle rather than one cell.

// Kaleidoscope: the angle from the axis at `angle`, brought into
// [−π / count, π / count) by turns of 2π / count, then mirrored to its size.
struct KaleidoscopeMap {
    double cx = 0, cy = 0, count = 6, angle = 0;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double half = std::numbers::pi / count;
        double a = std::atan2(dy, dx) - angle;
        a = std::abs(a - 2 * half * std::floor((a + half) / (2 * half)));
        const double r = std::sqrt(dx * dx + dy * dy);
        return {cx + r * std::cos(angle + a), cy + r * std::sin(angle + a)};
    }
    // What a destination rectangle reads: the wedge between the folded
    // angles of its directions, within its distances from the centre.
    Rect sourceBounds(const Rect& dest) const;
};

// The same fold without a trigonometric function per point: the direction
// turned back by the angle, turned by the whole wedges that bring it into
// [−π / count, π / count) (a table of the count's turns), mirrored onto the
// axis's upper side and turned forward. The wedge is found from a cheap
// arctangent and settled by the wedge's own edges, so the points agree with
// the map's to rounding.
class KaleidoscopeFold {
public:
    explicit KaleidoscopeFold(const KaleidoscopeMap& map);
    Point operator()(double x, double y) const
    {
        long wedge = wedgeOf(x, y);
        return fold(x, y, wedge);
    }
    // The wedge a point lies in, from the cheap arctangent: within one of
    // the exact one.
    long wedgeOf(double x, double y) const
    {
        const double dx = x - cx_, dy = y - cy_;
        const double t = (approximateAtan2(c_ * dy - s_ * dx, c_ * dx + s_ * dy) + half_) * perWedge_;
        const long k = long(t);
        return k - long(double(k) > t);
    }
    // The same with a guess at the wedge (a neighbour's along a row), which
    // the wedge's edges settle and `wedge` keeps; a guess more than a wedge
    // off is made again from the arctangent.
    Point fold(double x, double y, long& wedge) const
    {
        const double dx = x - cx_, dy = y - cy_;
        const double ux = c_ * dx + s_ * dy, uy = c_ * dy - s_ * dx;
        double vx = ux, vy = uy;
        if (count_ > 1) {
            for (int tries = 0; tries < 4; ++tries) {
                if (tries == 2)
                    wedge = wedgeOf(x, y);
                // Within half a turn of the axis the wedge lies within a
                // count either side of 0. (A point that is not a number
                // finds no wedge: the first.)
                const long m = wedge < 0 ? wedge + count_ : wedge >= count_ ? wedge - count_ : wedge;
                const std::size_t j = std::size_t(m) < std::size_t(count_) ? std::size_t(m) : 0;
                vx = turnC_[j] * ux + turnS_[j] * uy;
                vy = turnC_[j] * uy - turnS_[j] * ux;
                if (edgeC_ * vy + edgeS_ * vx < 0)
                    --wedge;
                else if (edgeC_ * vy - edgeS_ * vx >= 0)
                    ++wedge;
                else
                    break;
            }
        }
        vy = std::abs(vy);
        return {cx_ + c_ * vx - s_ * vy, cy_ + s_ * vx + c_ * vy};
    }

private:
    // Within 1e-5 of atan2, in (−π, π].
    static double approximateAtan2(double y, double x)
    {
        const double ax = std::abs(x), ay = std::abs(y);
        const double big = std::max(ax, ay);
        if (big == 0)
            return 0;
        const double z = std::min(ax, ay) / big, z2 = z * z;
        double a = z * (0.99997726 + z2 * (-0.33262347 + z2 * (0.19354346 + z2 * (-0.11643287 +
                                                                  z2 * (0.05265332 + z2 * -0.01172120)))));
        if (ay > ax)
            a = std::numbers::pi / 2 - a;
        if (x < 0)
            a = std::numbers::pi - a;
        return y < 0 ? -a : a;
    }

    double cx_, cy_, c_, s_;
    long count_;
    double half_, perWedge_, edgeC_, edgeS_;
    std::vector<double> turnC_, turnS_;
};

// Op tile: squares of `width` from the centre; each shows the input about
// its own centre q magnified by `scale` and turned by `angle`:
// source = q + R(−angle) (p − q) / scale.
struct OpTileMap {
    double cx = 0, cy = 0, width = 65, scale = 2.8, angle = 0;
    Point operator()(double x, double y) const
    {
        const double qx = cx + width * (floorForSampling((x - cx) / width) + 0.5);
        const double qy = cy + width * (floorForSampling((y - cy) / width) + 0.5);
        const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
        const double dx = x - qx, dy = y - qy;
        return {qx + dx * c + dy * s, qy - dx * s + dy * c};
    }
    Rect sourceBounds(const Rect& dest) const;
};

} // namespace ci::tiling
