// The gradient's own drawings: the stop editor's bar, the stop boxes, wells
// and swatches. Linear and radial fills colour each pixel centre from a table
// sampled in increasing order, as a shading samples its colour function;
// QGradient would blur the sharp steps of stops at one position and knows
// neither the HSB mixing nor the curves.

#include "paint/TinctGradient.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Premultiplied red, green, blue and alpha from 0 to 1 at evenly spaced values.
using ShadingTable = std::array<std::array<float, 4>, TinctGradient::shadingSamples>;

// Clamping the colour before multiplying by the clamped alpha keeps every channel at or below
// alpha, which the premultiplied image format needs. Red 1, green 0.5, blue 0 at alpha 0.5 becomes
// 0.5, 0.25, 0, 0.5.
std::array<float, 4> premultiplied(const double components[4])
{
    const double alpha = std::clamp(components[3], 0.0, 1.0);
    auto channel = [alpha](double value) { return float(std::clamp(value, 0.0, 1.0) * alpha); };
    return {channel(components[0]), channel(components[1]), channel(components[2]), float(alpha)};
}

// Between the two nearest samples, so a steep run of colour keeps within one
// 8-bit step; a sharp step still spans less than one sample.
QRgb pixelAt(const ShadingTable& table, double value)
{
    const double position = std::clamp(value, 0.0, 1.0) * (TinctGradient::shadingSamples - 1);
    // Capped at the last sample but one, so below + 1 stays inside the table. With 5 samples, 0.6
    // gives position 2.4, which is sample 2 plus 0.4 of the way to sample 3; the value 1 gives
    // below 3 and fraction 1, exactly the last sample.
    const auto below = std::size_t(std::min(position, double(TinctGradient::shadingSamples - 2)));
    const float fraction = float(position - double(below));
    const std::array<float, 4>& first = table[below];
    const std::array<float, 4>& second = table[below + 1];
    auto channel = [&](std::size_t index) {
        return int(std::lround((first[index] + (second[index] - first[index]) * fraction) * 255.0f));
    };
    // qRgba only packs the numbers, so the pixel stays premultiplied like the table.
    return qRgba(channel(0), channel(1), channel(2), channel(3));
}

// Straight colour, not premultiplied, since QPainter applies the alpha itself. The clamp matters
// because fromRgbF answers an invalid colour for an alpha outside 0 to 1.
QColor deviceColor(const double components[4])
{
    auto unit = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(components[0]), unit(components[1]), unit(components[2]), unit(components[3]));
}

// Where along the axis a point lies: the projection on the line from start
// to end, 0 at the start and 1 at the end; none on an axis of no length.
struct LinearGeometry {
    QPointF start;
    QPointF end;

    std::optional<double> valueAt(QPointF point) const
    {
        const QPointF axis = end - start;
        const double lengthSquared = QPointF::dotProduct(axis, axis);
        // The negated test also catches a NaN length, which a plain "<= 0" would let through.
        if (!(lengthSquared > 0))
            return std::nullopt;
        // From (0, 0) to (10, 0) the point (5, 7) gives 50 / 100 = 0.5. A point before the start
        // gives a negative value; pixelAt clamps it, so the end colours run on.
        return QPointF::dotProduct(point - start, axis) / lengthSquared;
    }
};

// The two-circle form: the point lies on the circle between the start and the
// end circle at t (centre and radius interpolated), extended both ways; the
// largest t whose radius is not negative wins. None where no circle passes.
struct RadialGeometry {
    QPointF start;
    double startRadius;
    QPointF end;
    double endRadius;

    std::optional<double> valueAt(QPointF point) const
    {
        const QPointF centres = end - start;
        const QPointF fromStart = point - start;
        const double radii = endRadius - startRadius;
        // Setting the distance from the point to the centre at t equal to the radius at t, and
        // squaring, gives a*t*t - 2*b*t + c = 0. The three lines are its coefficients.
        const double a = QPointF::dotProduct(centres, centres) - radii * radii;
        const double b = QPointF::dotProduct(fromStart, centres) + startRadius * radii;
        const double c = QPointF::dotProduct(fromStart, fromStart) - startRadius * startRadius;
        auto radiusAt = [&](double t) { return startRadius + t * radii; };
        // When the centres are as far apart as the radii differ, the squared term vanishes and one
        // root, c / (2b), is left. Dividing by a would blow up here.
        if (std::abs(a) < 1e-12) {
            if (b == 0)
                return std::nullopt;
            const double t = c / (2 * b);
            return radiusAt(t) >= 0 ? std::optional<double>(t) : std::nullopt;
        }
        const double discriminant = b * b - a * c;
        if (discriminant < 0)
            return std::nullopt;
        const double root = std::sqrt(discriminant);
        // When one circle lies inside the other, a is negative and the division swaps the order of
        // the roots, hence max and min. For concentric radii 0 and 10 and a point 5 away, a is
        // -100, b is 0 and c is 25: the roots are 0.5 and -0.5, and 0.5 has the radius 5.
        const double larger = std::max((b + root) / a, (b - root) / a);
        const double smaller = std::min((b + root) / a, (b - root) / a);
        if (radiusAt(larger) >= 0)
            return larger;
        if (radiusAt(smaller) >= 0)
            return smaller;
        return std::nullopt;
    }
};

// Colours the painter's device pixels under the path from the table, each at
// its centre, the value clamped to 0 to 1 beyond the ends.
template <typename Geometry>
void paintSampled(QPainter& painter, const QPainterPath& path, const ShadingTable& table, const Geometry& geometry)
{
    // The combined transform goes from the painter's units to device pixels. Its inverse takes
    // each pixel centre back to the units the geometry is given in.
    const QTransform toDevice = painter.combinedTransform();
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible || !painter.device())
        return;
    const QRect deviceBounds(0, 0, painter.device()->width(), painter.device()->height());
    // Rounded outwards, so pixels the path only partly covers are included; the clip set by
    // fillPathStartingAtPoint trims the excess. Cutting to the device bounds keeps a very large
    // path from asking for a very large image.
    const QRect area = toDevice.mapRect(path.boundingRect()).toAlignedRect().intersected(deviceBounds);
    if (area.isEmpty())
        return;

    QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    for (int row = 0; row < area.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
        for (int column = 0; column < area.width(); ++column) {
            const QPointF centre(area.x() + column + 0.5, area.y() + row + 0.5);
            const std::optional<double> value = geometry.valueAt(fromDevice.map(centre));
            // A pixel without a value keeps the transparent fill. Infinities and NaN stop here
            // too, because the clamp in pixelAt passes NaN on and it would then become a table
            // index.
            if (!value || !std::isfinite(*value))
                continue;
            line[column] = pixelAt(table, *value);
        }
    }
    painter.save();
    // The image is already in device pixels, so world and view transforms are switched off, or it
    // would be moved and scaled a second time. The clip keeps its place on the device.
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.drawImage(area.topLeft(), pixels);
    painter.restore();
}

} // namespace

void TinctGradient::fillRect(QPainter& painter, const QRectF& rect) const
{
    QPainterPath path;
    path.addRect(rect);
    fillPath(painter, path);
}

void TinctGradient::fillPath(QPainter& painter, const QPainterPath& path, QPointF centreOffset) const
{
    const QRectF bounds = path.boundingRect();
    const double w = bounds.width();
    const double h = bounds.height();
    const QPointF centre = bounds.center();
    const double angle = m_angle;

    if (m_gradientType == LinearType) {
        // The axis spans the bounds through their centre, scaled separately in each direction. For
        // 200 by 100, angle 0 gives a half axis of (100, 0), from side to side; a quarter of pi
        // gives about (70.7, 35.4), so the line drawn is flatter than the angle.
        const QPointF half(std::cos(angle) * double(float(w / 2)), std::sin(angle) * double(float(h / 2)));
        fillPathStartingAtPoint(painter, path, centre - half, 0, centre + half, 0);
    } else if (m_gradientType == RadialType && m_extensionData) {
        // Both radii are fractions of the width alone; the height plays no part.
        fillPathStartingAtPoint(painter, path, centre, float(radialStartingRadius() * w), centre,
                                float(radialEndingRadius() * w));
    } else if (m_gradientType == AngularType && m_extensionData) {
        fillPathStartingAtPoint(painter, path, centre, 0, centre, 0);
    } else {
        // Shape gradients come here, and so do radial and angular ones without m_extensionData.
        // The offset moves only the start circle, which for an angular gradient is the centre of
        // the sweep; the shape drawing ignores these points. Bounds of 300 by 400 have a diagonal
        // of 500, so the end radius is about 166.7.
        const QPointF offset(TinctFiniteOrZero(float(centreOffset.x())), TinctFiniteOrZero(float(centreOffset.y())));
        fillPathStartingAtPoint(painter, path, centre + offset, 0, centre, float(std::hypot(w, h) / 3));
    }
}

void TinctGradient::fillPathStartingAtPoint(QPainter& painter, const QPainterPath& path, QPointF start,
                                            float startRadius, QPointF end, float endRadius) const
{
    painter.save();
    // The drawings below reach beyond the path, so the clip gives the fill its shape. A clip the
    // caller has set is narrowed, not replaced, and comes back with the restore.
    painter.setClipPath(path, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    switch (m_gradientType) {
    case LinearType:
    case RadialType:
        fillLinearOrRadial(painter, path, start, TinctFiniteOrZero(startRadius), end, TinctFiniteOrZero(endRadius));
        break;
    case AngularType:
        // An angular gradient uses only the start point; the end point and both radii are ignored.
        // The sweep begins at a quarter turn.
        angularGradientInRect(painter, path.boundingRect(), start, float(std::numbers::pi / 2),
                              numberOfAngularSegments());
        break;
    case ShapeType:
        shapeGradientWithPath(painter, path);
        break;
    default:
        break;
    }
    painter.restore();
}

void TinctGradient::fillLinearOrRadial(QPainter& painter, const QPainterPath& path, QPointF start,
                                       float startRadius, QPointF end, float endRadius) const
{
    const QPointF finiteStart(TinctFiniteOrZero(float(start.x())), TinctFiniteOrZero(float(start.y())));
    const QPointF finiteEnd(TinctFiniteOrZero(float(end.x())), TinctFiniteOrZero(float(end.y())));

    // Sampled from 0 upward with one cursor, as a shading samples.
    ShadingTable table;
    EvaluationCursor cursor;
    for (int index = 0; index < shadingSamples; ++index) {
        double components[4];
        // Dividing by the count less one puts the first sample exactly at 0 and the last exactly
        // at 1, so both end colours are in the table.
        sampleComponents(float(index) / float(shadingSamples - 1), components, cursor);
        table[std::size_t(index)] = premultiplied(components);
    }

    if (m_gradientType == LinearType) {
        paintSampled(painter, path, table, LinearGeometry{finiteStart, finiteEnd});
        return;
    }
    // Equal circles would give no ring between them.
    if (startRadius == endRadius)
        endRadius += 0.1f;
    paintSampled(painter, path, table, RadialGeometry{finiteStart, startRadius, finiteEnd, endRadius});
}

// Approximates the sweep with flat-coloured triangles: one wedge is built around the starting
// angle, then turned about the centre step by step. The wedges overrun the rectangle, so the
// caller must have set a clip.
void TinctGradient::angularGradientInRect(QPainter& painter, const QRectF& rect, QPointF centrePoint,
                                          float startingAngle, int segments) const
{
    const QPointF centre(TinctFiniteOrZero(float(centrePoint.x())), TinctFiniteOrZero(float(centrePoint.y())));
    const float angle = TinctFiniteOrZero(startingAngle);
    float farthest = 0;
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const float dx = float(corner.x() - centre.x());
        const float dy = float(corner.y() - centre.y());
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
    }
    // An infinite distance would make the segment count meaningless, so it falls back to 0 and
    // ends as a single segment.
    const float rho = std::isfinite(farthest) ? farthest : 0.0f;

    int count = segments;
    // Without a given count, one wedge covers about three units of the circumference: a rho of 100
    // gives 628 / 3, so 209 wedges.
    if (count <= 0)
        count = int(std::floor(2 * std::numbers::pi_v<float> * rho)) / 3;
    // A tiny rectangle can give 0 here, and the count is a divisor below.
    count = std::max(count, 1);
    const double step = 2 * std::numbers::pi / count;
    // Past the corners, so the wedges cover the whole rectangle.
    const double radius = double(rho) + double(150 / count);

    QPainterPath wedge;
    wedge.moveTo(centre);
    wedge.lineTo(centre + radius * QPointF(std::cos(angle - step / 2), std::sin(angle - step / 2)));
    wedge.lineTo(centre + radius * QPointF(std::cos(angle + step / 2), std::sin(angle + step / 2)));
    wedge.closeSubpath();

    QTransform rotation;
    // QTransform applies the last call first: a point is moved to the origin, rotated, and moved
    // back, which turns it about the centre.
    rotation.translate(centre.x(), centre.y());
    rotation.rotateRadians(step);
    rotation.translate(-centre.x(), -centre.y());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    EvaluationCursor cursor;
    // Counting down makes the value rise, the order the shared cursor is read in. A count of 4
    // gives 0, 0.25, 0.5 and 0.75; the value 1 is not reached.
    for (int index = count; index >= 1; --index) {
        if (wedge.boundingRect().intersects(rect)) {
            double components[4];
            sampleComponents(1.0f - float(index) / float(count), components, cursor);
            // Stroked as well above a small radius, so no gaps show between wedges.
            drawObserved(painter, wedge, deviceColor(components), true, rho > 20);
        }
        // Turned even when the wedge was skipped as outside the rectangle, otherwise later colours
        // would land at the wrong angles.
        wedge = rotation.map(wedge);
    }
    painter.restore();
}

// Draws the path's outline again and again, shrinking towards the centre of its bounds, each in
// the colour for its depth: value 0 at the edge, nearly 1 in the middle.
void TinctGradient::shapeGradientWithPath(QPainter& painter, const QPainterPath& path) const
{
    const QRectF bounds = path.boundingRect();
    const QPointF centre = bounds.center();
    const double larger = std::max(bounds.width(), bounds.height());
    const QPainterPath atOrigin = path.translated(-centre);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The larger side loses one unit a round, so its edges move in by half a unit and the strokes,
    // one unit wide, overlap. At 200 wide, size 150 has scale 0.75 and takes the colour at 0.25.
    // Empty bounds skip the loop and with it the division by zero.
    for (double size = larger; size > 0; size -= 1) {
        const double scale = size / larger;
        const QPainterPath outline = QTransform::fromScale(scale, scale).map(atOrigin).translated(centre);
        const ZVColor::Pointer color = colorAtValue(float(1.0 - scale));
        drawObserved(painter, outline, color ? color->NSColorRepresentation() : QColor(Qt::transparent), false,
                     true);
    }
    painter.restore();
}

void TinctGradient::drawObserved(QPainter& painter, const QPainterPath& shape, const QColor& color, bool fill,
                                 bool stroke) const
{
    // The observer gets each wedge or outline before it is painted, in the painter's own units.
    // Linear and radial fills do not pass through here.
    if (m_drawingObserver)
        m_drawingObserver(shape, color);
    if (fill)
        painter.fillPath(shape, color);
    if (stroke)
        painter.strokePath(shape, QPen(color, 1));
}

QImage TinctGradient::swatchImageWithSize(QSize size, bool withBorder) const
{
    // At least one pixel each way, since a painter cannot open on an empty image.
    QImage image(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fillRect(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    if (withBorder) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f), 0));
        painter.setBrush(Qt::NoBrush);
        // An outline reaches one pixel past its rectangle's size, so a 20 by 10 image needs 19 by
        // 9 to keep the right and bottom edges inside.
        painter.drawRect(QRectF(0, 0, image.width() - 1, image.height() - 1));
    }
    return image;
}
