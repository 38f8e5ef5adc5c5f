#include "paint/ZVPencilTool.h"

#include "platform/LocalizedString.h"

#include <QPainter>
#include <QPainterPath>

QString ZVPencilTool::undoString() { return ZVLocalizedString("Pencil"); }

QImage ZVPencilTool::iconForAnimation()
{
    // "PencilBig": a sharpened pencil lying from the bottom left to the top right.
    static const QImage image = [] {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(16, 16);
        painter.rotate(-45);
        painter.setPen(QPen(QColor(20, 20, 20), 1.0));
        // The body, with the eraser and its band at the top end.
        painter.setBrush(QColor(235, 185, 40));
        painter.drawRect(QRectF(-7, -3, 17, 6));
        painter.setBrush(QColor(200, 200, 205));
        painter.drawRect(QRectF(10, -3, 2.5, 6));
        painter.setBrush(QColor(225, 120, 130));
        painter.drawRoundedRect(QRectF(12.5, -3, 2.5, 6), 1, 1);
        // The sharpened wood and the lead.
        QPainterPath wood;
        wood.moveTo(-7, -3);
        wood.lineTo(-14, 0);
        wood.lineTo(-7, 3);
        wood.closeSubpath();
        painter.setBrush(QColor(240, 210, 165));
        painter.drawPath(wood);
        QPainterPath lead;
        lead.moveTo(-11.5, -1.1);
        lead.lineTo(-14, 0);
        lead.lineTo(-11.5, 1.1);
        lead.closeSubpath();
        painter.setBrush(QColor(40, 40, 40));
        painter.drawPath(lead);
        return icon;
    }();
    return image;
}
