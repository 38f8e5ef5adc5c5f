/*
 * Paints one palette button from the shared tool-cell frame and fill and the button's own icon,
 * and leaves the painter's state as it was.
 */
#include "tools/ZVToolStyleCell.h"

#include "tools/ZVToolCell.h"

#include <QPainter>

void ZVToolStyleCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.drawImage(frame.topLeft(), ZVToolCell::frameImage());
    if (!isHighlighted() && state() == ZVOnState)
        painter.fillRect(frame.adjusted(1, 1, -1, -1), ZVToolCell::selectedFillColor());
    const QImage icon = image();
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        // The frame is already painted, so DestinationOver lets a pressed icon show only where the
        // frame's pixels are not opaque.
        painter.setCompositionMode(isHighlighted() ? QPainter::CompositionMode_DestinationOver
                                                   : QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.drawImage(QPointF(frame.x() + (frame.width() - size.width()) / 2,
                                  frame.y() + (frame.height() - size.height()) / 2),
                          icon);
    }
    painter.restore();
}
