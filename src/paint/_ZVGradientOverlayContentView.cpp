/*
 * Draws the gradient tool's overlay from stored view coordinates: faint rays first, then the line,
 * then the handles on top. The caller builds the rays' path with gradientLineBetweenPoints and
 * hands it over in the draw info; draw maps everything through the given transform.
 */
#include "paint/_ZVGradientOverlayContentView.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// A white disc ringed in black: the end of the line.
void registerHandleImage()
{
    // The static registers the image once, on the first draw that gets this far.
    static const bool registered =
        UmbraImages::registerImage(QStringLiteral("GradientPoint"), {9, 9}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            // The one-point inset leaves room for the pen: the ring reaches from 0.4 to 8.6 of 9.
            p.setPen(QPen(Qt::black, 1.2));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
        });
    (void)registered;
}

} // namespace

QPainterPath _ZVGradientOverlayContentView::gradientLineBetweenPoints(platform::Point p, platform::Point q,
                                                                      float length)
{
    QPainterPath path;
    const double dx = p.x - q.x, dy = p.y - q.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN distance also gives the empty path.
    if (!(distance > 0))
        return path;
    // With p (10, 0), q (4, 0) and length 100 this is (100, 0): the rays end at (110, 0) and (-96,
    // 0).
    const double ux = dx / distance * length, uy = dy / distance * length;
    path.moveTo(p.x, p.y);
    path.lineTo(p.x + ux, p.y + uy);
    path.moveTo(q.x, q.y);
    path.lineTo(q.x - ux, q.y - uy);
    return path;
}

void _ZVGradientOverlayContentView::setDrawPointsWithsPoint(platform::Point sPoint, platform::Point ePoint)
{
    m_sPoint = sPoint;
    m_ePoint = ePoint;
}

void _ZVGradientOverlayContentView::draw(QPainter& painter, const QTransform& viewToPainter) const
{
    // Without a path the line and handles are left out too.
    if (!m_drawInfo.hasBezier)
        return;
    registerHandleImage();
    painter.save();
    // Everything is mapped here; the painter may come with the canvas's image transform.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Cosmetic pens: one pixel wide whatever the transform.
    QPen rays(m_drawInfo.fillColor);
    rays.setCosmetic(true);
    QColor faint = m_drawInfo.fillColor;
    faint.setAlphaF(0.1f);
    rays.setColor(faint);
    painter.setPen(rays);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(viewToPainter.map(m_drawInfo.bezier));
    QPen line(QColor(0, 0, 0, 128));
    line.setCosmetic(true);
    painter.setPen(line);
    // The half-point shifts meet the centre of handleRect: x - 4 + 4.5 and y - 5 + 4.5.
    painter.drawLine(viewToPainter.map(QPointF(m_sPoint.x + 0.5, m_sPoint.y - 0.5)),
                     viewToPainter.map(QPointF(m_ePoint.x + 0.5, m_ePoint.y - 0.5)));
    const QImage handle = UmbraImages::imageNamed(QStringLiteral("GradientPoint"));
    for (const platform::Point end : {m_sPoint, m_ePoint}) {
        const platform::Rect r = handleRect(end);
        // mapRect gives an upright rectangle although the transform flips y, so the handle is not
        // mirrored.
        const QRectF target = viewToPainter.mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
        painter.drawImage(target, handle, QRectF(0, 0, 9, 9));
    }
    painter.restore();
}
