/*
 * Holds one control's state and paints its image and title. State changes pass through setState(),
 * which keeps the value to off, on or mixed, and nextState() works out where a click leads without
 * changing anything. Painting enters at drawWithFrame(), which a subclass overrides to add a frame
 * around the interior.
 */
#include "controls/ZVPlatformCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QWidget>

ZVPlatformCell::ZVPlatformCell() : m_font(UmbraStyle::systemFontOfSize(13)) {}

ZVPlatformCell::ZVPlatformCell(const QString& title) : ZVPlatformCell()
{
    m_title = title;
}

ZVPlatformCell::~ZVPlatformCell() = default;

void ZVPlatformCell::setState(int state)
{
    // With mixed not allowed, -1 becomes on; a value such as 5 also becomes on.
    if (state < 0)
        m_state = m_allowsMixedState ? ZVMixedState : ZVOnState;
    else
        m_state = state > 0 ? ZVOnState : ZVOffState;
}

int ZVPlatformCell::nextState() const
{
    switch (m_state) {
    case ZVOffState:
        return ZVOnState;
    case ZVOnState:
        return m_allowsMixedState ? ZVMixedState : ZVOffState;
    // Mixed goes to on even if mixed has been disallowed since it was set.
    default:
        return ZVOnState;
    }
}

void ZVPlatformCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    drawInteriorWithFrame(painter, frame, controlView);
}

void ZVPlatformCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    painter.save();
    if (!m_enabled)
        painter.setOpacity(0.5);
    double textX = frame.x();
    // An image alone is centred; with a title it sits at the left and the text starts 3 after it.
    // A 16 by 16 image in a 100 by 22 frame at the origin gets y 3, and x 42 alone, or x 0 with
    // text from 19.
    if (!m_image.isNull()) {
        const QSizeF size = m_image.deviceIndependentSize();
        const double y = frame.y() + std::round((frame.height() - size.height()) / 2);
        const double x = m_title.isEmpty() ? frame.x() + std::round((frame.width() - size.width()) / 2) : frame.x();
        painter.drawImage(QPointF(x, y), m_image);
        textX = x + size.width() + 3;
    }
    if (!m_title.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(controlView ? controlView->palette().color(QPalette::WindowText) : QColor(Qt::black));
        const QRectF textRect(textX, frame.y(), frame.right() - textX, frame.height());
        painter.drawText(textRect, int((m_image.isNull() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(textRect.width())));
    }
    painter.restore();
}
