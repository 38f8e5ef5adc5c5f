/*
 * Supplies the sharpen tool's undo name, icon and filter; the inherited strength() sets the
 * sharpness handed to the filter on each call.
 */
#include "paint/ZVSharpenTool.h"

#include "platform/LocalizedString.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QString ZVSharpenTool::undoString() { return ZVLocalizedString("Sharpen"); }

// A strength of 0.04 gives 0.04 * 5 + 1 = 1.2.
float ZVSharpenTool::sharpness() { return float(double(strength()) * 5 + 1); }

ci::Image ZVSharpenTool::filteredImageWithInput(const ci::Image& input)
{
    // An empty input, or a filter that cannot be created, yields an empty image.
    if (!input)
        return {};
    const std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(
        QStringLiteral("CISharpenLuminance"),
        {{QStringLiteral("inputImage"), input}, {QStringLiteral("inputSharpness"), double(sharpness())}});
    return filter ? filter->outputImage() : ci::Image();
}

QImage ZVSharpenTool::iconForAnimation()
{
    // "SharpBig": an upright cone narrowing to a point at the top.
    static const QImage image = [] {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath cone;
        cone.moveTo(16, 3);
        cone.lineTo(24, 26);
        // The control point at y 30 pulls the base down to y 28 at its middle, so it looks round.
        cone.quadTo(16, 30, 8, 26);
        cone.closeSubpath();
        // Runs across the cone's width only; the highlight at 0.4 falls at x 14.4, left of centre.
        QLinearGradient fill(QPointF(8, 0), QPointF(24, 0));
        fill.setColorAt(0, QColor(110, 110, 115));
        fill.setColorAt(0.4, QColor(235, 235, 240));
        fill.setColorAt(1, QColor(80, 80, 85));
        painter.setPen(QPen(QColor(20, 20, 20), 1.0));
        painter.setBrush(fill);
        painter.drawPath(cone);
        return icon;
    }();
    return image;
}
