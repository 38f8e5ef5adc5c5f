/*
 * Keeps one guide position and orientation and turns them into a line through a single rectangle
 * computation, which the repaint requests and paintEvent share.
 */
#include "render/ZVGuidesOverlayView.h"

#include <QPainter>

#include <cmath>

ZVGuidesOverlayView::ZVGuidesOverlayView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ZVGuidesOverlayView::setEnableTemporaryGuide(bool enable)
{
    m_tempGuideEnabled = enable;
    update();
}

void ZVGuidesOverlayView::setTemporaryGuidePosition(float position, std::uint64_t orientation)
{
    // Invalidates the old place before the fields change, or the previous line would stay visible.
    // Rounding outward covers paintEvent's rounding: x = 10.6 invalidates columns 10 and 11, and
    // column 11 is painted.
    update(rectForCurrentPositionAndOrientation().toAlignedRect());
    m_tempGuidePosition = position;
    m_tempGuideOrientation = orientation;
    update(rectForCurrentPositionAndOrientation().toAlignedRect());
}

QRectF ZVGuidesOverlayView::rectForCurrentPositionAndOrientation() const
{
    // The one number fills both coordinates; the orientation decides which mapped one is used.
    const QPointF q = mapFromGlobal(QPointF(m_tempGuidePosition, m_tempGuidePosition));
    if (m_tempGuideOrientation != 0)
        return {q.x(), 0, 1, double(height())};
    return {0, q.y(), double(width()), 1};
}

void ZVGuidesOverlayView::paintEvent(QPaintEvent*)
{
    if (!m_tempGuideEnabled)
        return;
    const QRectF line = rectForCurrentPositionAndOrientation();
    QPainter painter(this);
    painter.fillRect(QRectF(std::round(line.x()), std::round(line.y()), line.width(), line.height()), m_color);
}
