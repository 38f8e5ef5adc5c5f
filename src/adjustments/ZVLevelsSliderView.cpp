/*
 * Paints a track with three triangles and turns mouse drags into new point values. A press picks
 * the triangle and records where it was grabbed, each move passes through dragTo, which applies
 * the limits, redraws and calls the action, and a left release ends the drag. Painting and hit
 * testing both use a triangle's value as its left edge in y-up coordinates, so the two must change
 * together.
 */
#include "adjustments/ZVLevelsSliderView.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraSliderCell.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A triangle pointing up, its tip at the middle of the top, in y-up
// coordinates (row y of the image is y above the bottom).
QImage makeTriangle(QColor fill)
{
    QImage image(ZVLevelsSliderView::kTriangleWidth, ZVLevelsSliderView::kTriangleHeight,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(fill);
    // Corners on half pixels keep the 1-wide outline within the image's width: 0.5 to 14.5 covers
    // exactly the 15 columns.
    const QPointF points[3] = {{0.5, 0.5}, {14.5, 0.5}, {7.5, 13.5}};
    painter.drawPolygon(points, 3);
    return image;
}

} // namespace

ZVLevelsSliderView::ZVLevelsSliderView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

const QImage& ZVLevelsSliderView::triangleImage(int point)
{
    // Built on the first call and then shared by all views. An index out of range is clamped, so 5
    // gives the white triangle.
    static const QImage images[3] = {makeTriangle(QColor(0, 0, 0)), makeTriangle(QColor(128, 128, 128)),
                                     makeTriangle(QColor(255, 255, 255))};
    return images[std::clamp(point, 0, 2)];
}

void ZVLevelsSliderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(0, height());
    painter.scale(1, -1);
    // Track: the kit's caps and stretched fill, drawn upside down once more
    // so the kit's y-down images come out as they look.
    const QImage left = UmbraSliderCell::trackLeftCapImage().image().mirrored();
    const QImage fill = UmbraSliderCell::trackFillImage().image().mirrored();
    const QImage right = UmbraSliderCell::trackRightCapImage().image().mirrored();
    const double x0 = 6, width = this->width() - 12, y = std::floor(height() - 4.0);
    if (!left.isNull() && !fill.isNull() && !right.isNull()) {
        const QSizeF leftSize = left.deviceIndependentSize(), fillSize = fill.deviceIndependentSize(),
                     rightSize = right.deviceIndependentSize();
        // Rounded down to whole pixels; the right cap is placed from this rounded width, so it
        // still meets the fill without a gap.
        const double fillWidth = std::floor(width - leftSize.width() - rightSize.width());
        painter.drawImage(QRectF(QPointF(x0, y), leftSize), left);
        painter.drawImage(QRectF(x0 + leftSize.width(), y, fillWidth, fillSize.height()), fill);
        painter.drawImage(QRectF(QPointF(x0 + leftSize.width() + fillWidth, y), rightSize), right);
    }
    const float values[3] = {m_black, m_gray, m_white};
    for (int k = 0; k < 3; ++k)
        painter.drawImage(QPointF(values[k], 0), triangleImage(k));
}

void ZVLevelsSliderView::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the button test, so pressing another button in the middle of a drag ends that
    // drag.
    m_dragged = Point::None;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = viewPoint(event->position());
    const auto hits = [&](float value) {
        return p.x() >= value && p.x() < value + kTriangleWidth && p.y() >= 0 && p.y() < kTriangleHeight;
    };
    // Overlapping triangles go to black before grey, grey before white.
    if (hits(m_black))
        m_dragged = Point::Black;
    else if (hits(m_gray))
        m_dragged = Point::Gray;
    else if (hits(m_white))
        m_dragged = Point::White;
    if (m_dragged == Point::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    const float value = m_dragged == Point::Black ? m_black : m_dragged == Point::Gray ? m_gray : m_white;
    // Keeps the triangle from jumping to the pointer: grey at 128 pressed at x = 135 stores 7, and
    // a move to 140 then gives 133.
    m_grabOffset = float(p.x()) - value;
}

void ZVLevelsSliderView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged == Point::None) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(float(viewPoint(event->position()).x()));
}

void ZVLevelsSliderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragged = Point::None;
    QWidget::mouseReleaseEvent(event);
}

void ZVLevelsSliderView::dragTo(float x)
{
    const float v = std::clamp(x - m_grabOffset, 0.0f, 255.0f);
    switch (m_dragged) {
    case Point::Black: {
        // Grey keeps its place between the ends.
        const float r = (m_white - m_gray) / (m_gray - m_black);
        // r was taken from the old positions and must be read before black moves. With points 0,
        // 128 and 255, r is 127/128; dragging black to 55 puts grey at 55 + 200 / (r + 1), about
        // 155.4. With white at 255, black stops at 244.
        m_black = std::min(v, m_white - kBlackWhiteGap);
        m_gray = m_black + (m_white - m_black) / (r + 1);
        break;
    }
    case Point::White: {
        const float r = (m_white - m_gray) / (m_gray - m_black);
        m_white = std::max(v, m_black + kBlackWhiteGap);
        m_gray = m_black + (m_white - m_black) / (r + 1);
        break;
    }
    case Point::Gray:
        m_gray = std::min(std::max(v, m_black + kGrayGap), m_white - kGrayGap);
        break;
    case Point::None:
        return;
    }
    // The new values are stored by now, so the action can read them from the sender. It is called
    // even when a limit left the point where it was.
    update();
    if (m_action)
        m_action(this);
}
