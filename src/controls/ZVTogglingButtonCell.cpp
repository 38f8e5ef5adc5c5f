/*
 * Paints a two-state cell along one of two paths, chosen by its border: the bordered path varies
 * the highlight and keeps the image, the plain path varies the image.
 */
#include "controls/ZVTogglingButtonCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>

ZVTogglingButtonCell::ZVTogglingButtonCell() = default;

ZVTogglingButtonCell::ZVTogglingButtonCell(const QString& title) : ZVPlatformButtonCell(title) {}

QColor ZVTogglingButtonCell::fillColor()
{
    return UmbraStyle::calibratedRGB(47 / 255.0, 64 / 255.0, 78 / 255.0, 1.0);
}

QColor ZVTogglingButtonCell::borderColor()
{
    return UmbraStyle::calibratedRGB(81 / 255.0, 95 / 255.0, 108 / 255.0, 1.0);
}

void ZVTogglingButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    if (isBordered()) {
        painter.fillRect(frame, fillColor());
        painter.save();
        painter.setPen(QPen(borderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a unit in on each side keeps the 1-wide pen inside the frame: from 0 to 20, the
        // outline runs at 0.5 and 19.5.
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        if (state() == ZVOnState) {
            setHighlighted(true);
            drawImage(painter, image(), frame, controlView);
        } else {
            setHighlighted(false);
            // The state reads as on only while the image is drawn; the cell ends up off.
            setState(ZVOnState);
            drawImage(painter, image(), frame, controlView);
            setState(ZVOffState);
        }
        return;
    }
    painter.save();
    drawImage(painter, state() == ZVOnState ? alternateImage() : image(), frame, controlView);
    painter.restore();
}
