/*
 * Paints one column header in a fixed order: translucent fill, white outline, then the title
 * inside it. The painter's state is saved and restored around this.
 */
#include "controls/UmbraTableHeaderCell.h"

#include <QColor>
#include <QPainter>

QColor UmbraTableHeaderCell::textColor() { return Qt::white; }

QColor UmbraTableHeaderCell::fillColor() { return QColor(0, 0, 0, 179); }

void UmbraTableHeaderCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, Qt::Alignment alignment) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, fillColor());
    // A one-point outline just inside the frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRectF f = frame;
    painter.drawRect(QRectF(f.left(), f.top(), f.width(), 1));
    painter.drawRect(QRectF(f.left(), f.bottom() - 1, f.width(), 1));
    // The sides leave out the corners, which the top and bottom lines already cover: a frame 20
    // high gets sides of 18.
    painter.drawRect(QRectF(f.left(), f.top() + 1, 1, f.height() - 2));
    painter.drawRect(QRectF(f.right() - 1, f.top() + 1, 1, f.height() - 2));

    // The platform's title drawing, in the header's white.
    const QRectF textRect = f.adjusted(4, 1, -4, -1);
    painter.setFont(m_font);
    painter.setPen(textColor());
    // Only the horizontal alignment is taken from the caller; the title is always centred
    // vertically.
    painter.drawText(textRect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine),
        painter.fontMetrics().elidedText(m_stringValue, Qt::ElideRight, int(textRect.width())));
    painter.restore();
}
