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

Image wrappedExtent(const Image& input)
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
