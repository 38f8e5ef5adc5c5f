#include "ci/TileMaps.h"

namespace ci::tiling {

QStringList categories()
{
    return {"CICategoryTileEffect", "CICategoryVideo", "CICategoryStillImage", "CICategoryHighDynamicRange",
            "CICategoryBuiltIn"};
}

InputDescription centreInput()
{
    return vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150));
}

InputDescription angleInput(const QString& key, double defaultValue)
{
    constexpr double pi = std::numbers::pi;
    return numberInput(key, "CIAttributeTypeAngle", defaultValue, -pi, pi);
}

InputDescription widthInput(double defaultValue, double maximum)
{
    return numberInput("inputWidth", "CIAttributeTypeDistance", defaultValue, smallestWidth, maximum);
}

CellFrame cellFrame(const FilterInputs& in)
{
    const Vector centre = in.vector("inputCenter");
    return {centre.X(), centre.Y(), std::max(in.number("inputWidth"), smallestWidth), in.number("inputAngle")};
}

double acuteAngle(const FilterInputs& in)
{
    const double angle = in.number("inputAcuteAngle");
    return std::abs(std::sin(angle)) > 1e-3 ? angle : defaultAcuteAngle;
}

Rect localBounds(const CellFrame& frame, const std::vector<Point>& polygon)
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point p = frame.toImage(polygon[i].x, polygon[i].y);
        if (i == 0)
            x0 = x1 = p.x, y0 = y1 = p.y;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<Point> squareCell()
{
    return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

std::vector<Point> parallelogramCell(double acuteAngle)
{
    const double c = std::cos(acuteAngle), s = std::sin(acuteAngle);
    return {{0, 0}, {1, 0}, {1 + c, s}, {c, s}};
}

std::vector<Point> equilateralCell()
{
    return {{0, 0}, {1, 0}, {0.5, sqrt3 / 2}};
}

void AffineTileMap::sourcePoints(const WarpKernelSpan& span) const
{
    // T⁻¹ moves by its first column along a row.
    const Point start = inverse.apply(Point{span.x, span.y});
    double* out = span.sourcePoints;
    for (int i = 0; i < span.count; ++i, out += 2) {
        const Point s = tile.at((start.x + i * inverse.a - tile.ex) / tile.ew, (start.y + i * inverse.b - tile.ey) / tile.eh);
        out[0] = s.x;
        out[1] = s.y;
    }
}

void PerspectiveTileMap::sourcePoints(const WarpKernelSpan& span) const
{
    double* out = span.sourcePoints;
    for (int i = 0; i < span.count; ++i, out += 2) {
        const Point s = (*this)(span.x + i, span.y);
        out[0] = s.x;
        out[1] = s.y;
    }
}

namespace {

// The extent with its border as the composite of the eight moved copies
// over the input: for any extent.
Image composedWrappedExtent(const Image& input)
{
    const Rect extent = input.extent();
    const Rect padded = outsetRect(extent, 1, 1);
    Image out = input;
    for (const int dx : {-1, 0, 1})
        for (const int dy : {-1, 0, 1}) {
            if (dx == 0 && dy == 0)
                continue;
            const AffineTransform move = AffineTransform::translation(dx * extent.size.width, dy * extent.size.height);
            out = input.imageByApplyingTransform(move).imageByCroppingToRect(padded).imageByCompositingOverImage(out);
        }
    return out.imageByCroppingToRect(padded);
}

bool isWhole(double v)
{
    return std::floor(v) == v && std::abs(v) < double(1 << 30);
}

// Where a column or row of the padded extent reads the input: the border
// (−1 or +1) reads the opposite edge.
struct WrappedAxis {
    int first; // of the extent
    int size;
    int piece(int p) const { return p < first ? -1 : p >= first + size ? 1 : 0; }
};

} // namespace

// On whole pixels each pixel of the composite is the one input pixel that
// lies there, the transparent others adding +0 to it: the same pixels,
// copied from the input (each + 0, as the sums make -0 of none) instead of
// eight composites over every pixel. Input k = 3 (row piece + 1) + column
// piece + 1 reads what its piece of the border (or the inside) needs.
Image wrappedExtent(const Image& input)
{
    const Rect extent = input.extent();
    if (isInfiniteRect(extent) || isEmptyExtent(extent) || !isWhole(extent.origin.x) || !isWhole(extent.origin.y) ||
        !isWhole(extent.size.width) || !isWhole(extent.size.height))
        return composedWrappedExtent(input);
    const WrappedAxis xs{int(extent.origin.x), int(extent.size.width)};
    const WrappedAxis ys{int(extent.origin.y), int(extent.size.height)};
    const Rect padded = outsetRect(extent, 1, 1);
    const GeneralKernel kernel("CIWrappedExtent", [xs, ys](const KernelOutput& out, std::span<const Sampler> in) {
        const PixelRect& r = out.region;
        const int left = xs.first - 1, right = xs.first + xs.size + 1;
        for (int y = r.y; y < r.maxY(); ++y) {
            float* o = out.row(y);
            // Past the padded extent, transparent.
            if (y < ys.first - 1 || y > ys.first + ys.size || r.x < left || r.maxX() > right)
                std::fill(o, o + std::ptrdiff_t(r.width) * 4, 0.0f);
            if (y < ys.first - 1 || y > ys.first + ys.size)
                continue;
            const int py = ys.piece(y);
            const auto copy = [&](int x0, int x1, int px) {
                x0 = std::max(x0, r.x), x1 = std::min(x1, r.maxX());
                if (x0 >= x1)
                    return;
                const float* p = in[std::size_t(3 * (py + 1) + px + 1)].pixel(x0 - px * xs.size, y - py * ys.size);
                float* d = o + std::ptrdiff_t(x0 - r.x) * 4;
                for (std::ptrdiff_t k = 0; k < std::ptrdiff_t(x1 - x0) * 4; ++k)
                    d[k] = p[k] + 0.0f;
            };
            copy(left, xs.first, -1);
            copy(xs.first, xs.first + xs.size, 0);
            copy(xs.first + xs.size, right, 1);
        }
    });
    const auto roi = [xs, ys](int k, const Rect& dest) {
        const int px = k % 3 - 1, py = k / 3 - 1;
        // The piece: one column or row of the border, or the inside.
        const auto span = [](const WrappedAxis& a, int piece) {
            return piece < 0 ? std::pair{a.first - 1, a.first} : piece == 0 ? std::pair{a.first, a.first + a.size}
                                                                            : std::pair{a.first + a.size, a.first + a.size + 1};
        };
        const auto [x0, x1] = span(xs, px);
        const auto [y0, y1] = span(ys, py);
        const Rect part = intersectRects(dest, Rect(x0, y0, x1 - x0, y1 - y0));
        if (isEmptyExtent(part))
            return Rect(0, 0, 0, 0);
        return Rect(part.origin.x - px * xs.size, part.origin.y - py * ys.size, part.size.width, part.size.height);
    };
    std::vector<Sampler> samplers(9, Sampler(input, Sampling::Nearest));
    return kernel.apply(padded, samplers, roi);
}

KaleidoscopeFold::KaleidoscopeFold(const KaleidoscopeMap& map)
    : cx_(map.cx), cy_(map.cy), c_(std::cos(map.angle)), s_(std::sin(map.angle)), count_(long(map.count)),
      half_(std::numbers::pi / map.count), perWedge_(map.count / (2 * std::numbers::pi)),
      edgeC_(std::cos(half_)), edgeS_(std::sin(half_))
{
    // The wedge k turned back onto the axis: a turn by −2πk / count.
    for (long k = 0; k < count_; ++k) {
        const double a = 2 * half_ * double(k);
        turnC_.push_back(std::cos(a));
        turnS_.push_back(std::sin(a));
    }
}

Rect KaleidoscopeMap::sourceBounds(const Rect& dest) const
{
    const double half = std::numbers::pi / count;
    const distortion::RadiusRange r = distortion::radiusRange(cx, cy, dest);
    double a0 = 0, a1 = half, lo = 0, hi = 0;
    // The folded angles of the directions run between those of the two
    // extreme directions, and reach the wedge's axis or edge wherever the
    // directions cross one (even and odd multiples of the half wedge).
    if (distortion::angleSpan(cx, cy, dest, lo, hi)) {
        const auto folded = [&](double a) {
            a -= angle;
            return std::abs(a - 2 * half * std::floor((a + half) / (2 * half)));
        };
        a0 = std::min(folded(lo), folded(hi));
        a1 = std::max(folded(lo), folded(hi));
        for (double k = std::floor((lo - angle) / half) + 1; k * half <= hi - angle && a1 - a0 < half; ++k) {
            if (std::fmod(k, 2) == 0)
                a0 = 0;
            else
                a1 = half;
        }
    }
    return distortion::sectorBounds(cx, cy, r.nearest, r.farthest, angle + a0, angle + a1);
}

Rect OpTileMap::sourceBounds(const Rect& dest) const
{
    // The centres of the squares the rectangle touches, and how far from
    // its centre a square reads.
    const auto centres = [this](double from, double to, double centre, double& first, double& last) {
        first = centre + width * (std::floor((from - centre) / width) + 0.5);
        last = centre + width * (std::floor((to - centre) / width) + 0.5);
    };
    double qx0 = 0, qx1 = 0, qy0 = 0, qy1 = 0;
    centres(dest.origin.x, dest.origin.x + dest.size.width, cx, qx0, qx1);
    centres(dest.origin.y, dest.origin.y + dest.size.height, cy, qy0, qy1);
    const double reach = width * std::numbers::sqrt2 / 2 / scale + 1;
    return Rect(qx0 - reach, qy0 - reach, qx1 - qx0 + 2 * reach, qy1 - qy0 + 2 * reach);
}

} // namespace ci::tiling
