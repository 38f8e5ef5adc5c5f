#include "paint/ZVBrushTool.h"

#include "platform/LocalizedString.h"

#include <QPainter>
#include <QPainterPath>

QString ZVBrushTool::undoString() { return ZVLocalizedString("Brush"); }

QImage ZVBrushTool::iconForAnimation()
{
    // "BrushBig": a round brush lying from the bottom left to the top right.
    static const QImage image = [] {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(16, 16);
        painter.rotate(-45);
        const QPen outline(QColor(20, 20, 20), 1.0);
        // The handle.
        painter.setPen(outline);
        painter.setBrush(QColor(150, 90, 45));
        painter.drawRoundedRect(QRectF(-1, -2.5, 15, 5), 2.5, 2.5);
        // The ferrule.
        painter.setBrush(QColor(200, 200, 205));
        painter.drawRect(QRectF(-6, -3, 5, 6));
        // The bristles, ending in a point.
        QPainterPath tip;
        tip.moveTo(-6, -3);
        tip.cubicTo(-10, -3.5, -13, -1.5, -15, 0);
        tip.cubicTo(-13, 1.5, -10, 3.5, -6, 3);
        tip.closeSubpath();
        painter.setBrush(QColor(35, 35, 35));
        painter.drawPath(tip);
        return icon;
    }();
    return image;
}
