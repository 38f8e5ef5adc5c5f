/*
 * Paints a dark text cell in two layers, the bezel and then the text, so the letters lie on top of
 * the fill. The drawing state is held in the cell, and each painting step saves and restores the
 * painter, so nothing leaks to the caller.
 */
#include "controls/UmbraTextFieldCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>

UmbraTextFieldCell::UmbraTextFieldCell() : UmbraTextFieldCell(QString()) {}

UmbraTextFieldCell::UmbraTextFieldCell(const QString& title) : ZVPlatformCell(title)
{
    setFont(UmbraStyle::systemFontOfSize(11));
}

QColor UmbraTextFieldCell::bezelFillColor() { return UmbraStyle::calibratedRGB(47 / 255.0, 64 / 255.0, 78 / 255.0, 1.0); }

QColor UmbraTextFieldCell::bezelLineColor() { return UmbraStyle::calibratedRGB(81 / 255.0, 95 / 255.0, 108 / 255.0, 1.0); }

void UmbraTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    if (m_bezeled)
        _drawCustomBackgroundWithCellFrame(painter, frame);
    drawInteriorWithFrame(painter, frame, controlView);
}

void UmbraTextFieldCell::_drawCustomBackgroundWithCellFrame(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The fill covers the whole frame, and the lines are painted over its edge. In a frame 100 by
    // 20 at the origin, the bottom line lies at y 19 and the side lines run from y 1 to 19,
    // between the horizontal ones.
    painter.fillRect(frame, bezelFillColor());
    // A one-point frame just inside the rectangle.
    const QRectF outer = frame;
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), 1), bezelLineColor());
    painter.fillRect(QRectF(outer.left(), outer.bottom() - 1, outer.width(), 1), bezelLineColor());
    painter.fillRect(QRectF(outer.left(), outer.top() + 1, 1, outer.height() - 2), bezelLineColor());
    painter.fillRect(QRectF(outer.right() - 1, outer.top() + 1, 1, outer.height() - 2), bezelLineColor());
    painter.restore();
}

void UmbraTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    if (title().isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(m_textColor);
    const QRectF textRect = frame.adjusted(2, 0, -2, 0);
    // Only the horizontal part of the alignment is used, as the text is always centred vertically.
    // A frame 100 wide leaves 96 for the title, which ends in an ellipsis when longer.
    painter.drawText(textRect, int((m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine),
        painter.fontMetrics().elidedText(title(), Qt::ElideRight, int(textRect.width())));
    painter.restore();
}
