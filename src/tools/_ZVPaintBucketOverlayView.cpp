/*
 * Paints a fill tool's tolerance as circles in a see-through child widget. showInWindowOf creates
 * the widget at tolerance 0, and each setTolerance call then schedules a repaint, in which the
 * radii are worked out afresh.
 */
#include "tools/_ZVPaintBucketOverlayView.h"

#include <QPainter>
#include <QPainterPath>

_ZVPaintBucketOverlayView::_ZVPaintBucketOverlayView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Half the side is 260, enough for the largest ring: radius 255, the shadow's offset of 1 and
    // half its pen, 1.5, make 257.5.
    resize(kSide, kSide);
}

void _ZVPaintBucketOverlayView::setTolerance(std::uint8_t tolerance)
{
    m_tolerance = tolerance;
    update();
}

void _ZVPaintBucketOverlayView::centreOn(QPoint pointInParent)
{
    move(pointInParent - QPoint(kSide / 2, kSide / 2));
}

_ZVPaintBucketOverlayView* _ZVPaintBucketOverlayView::showInWindowOf(QWidget& widget, QPointF screenPoint)
{
    QWidget* window = widget.window();
    if (!window)
        return nullptr;
    // The window is the parent and deletes the overlay with itself; a caller that wants it gone
    // sooner deletes it.
    auto* overlay = new _ZVPaintBucketOverlayView(window);
    overlay->centreOn(window->mapFromGlobal(screenPoint.toPoint()));
    overlay->show();
    overlay->raise();
    return overlay;
}

void _ZVPaintBucketOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const auto circle = [&](double radius) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        return path;
    };
    // The shadow, black at 0.8, offset one point down, under each shape.
    const auto shadowed = [&](const QPainterPath& path, const QColor& stroke, const QColor& fill) {
        QPen shadowPen(QColor(0, 0, 0, 204), 3.0);
        painter.strokePath(path.translated(0, 1), shadowPen);
        // The fill follows the shadow and tints its inner half; a transparent fill is skipped.
        if (fill.alpha() > 0)
            painter.fillPath(path, fill);
        painter.strokePath(path, QPen(stroke, 1.0));
    };
    const QColor white32(255, 255, 255, 82);
    // Tolerance 4 draws the centre circle alone; 100 draws a ring of radius 100 around a centre
    // circle of radius 5.
    if (m_tolerance >= 5)
        shadowed(circle(m_tolerance), white32, QColor(26, 26, 26, 15));
    shadowed(circle(centreRadius(m_tolerance)), white32, Qt::transparent);
}
