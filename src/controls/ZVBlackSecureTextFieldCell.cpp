/*
 * Draws as many bullets as the title has UTF-16 units, in the cell's own font and colour, centred
 * vertically and inset 2 at each side; an empty title draws nothing.
 */
#include "controls/ZVBlackSecureTextFieldCell.h"

#include <QPainter>

void ZVBlackSecureTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    if (title().isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(textColor());
    painter.drawText(frame.adjusted(2, 0, -2, 0), int((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
        QString(title().size(), QChar(0x2022)));
    painter.restore();
}
