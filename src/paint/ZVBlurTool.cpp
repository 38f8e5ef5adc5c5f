/*
 * Softens a layer image with one named filter and paints the tool's icon. The filter is looked up
 * at each call, while the icon is drawn at the first request and kept for later ones.
 */
#include "paint/ZVBlurTool.h"

#include "platform/LocalizedString.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QString ZVBlurTool::undoString() { return ZVLocalizedString("Blur"); }

ci::Image ZVBlurTool::filteredImageWithInput(const ci::Image& input)
{
    // A null input ends here, and a filter that cannot be made gives a null image below, so the
    // caller must be ready for one.
    if (!input)
        return {};
    const std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(
        QStringLiteral("CICheapBlur"),
        {{QStringLiteral("inputImage"), input}, {QStringLiteral("inputSampling"), 1.5}, {QStringLiteral("inputPasses"), 2.0}});
    return filter ? filter->outputImage() : ci::Image();
}

QImage ZVBlurTool::iconForAnimation()
{
    // "BlurBig": an upright drop of water, its point at the top.
    static const QImage image = [] {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        // QImage leaves new pixels uninitialised; without the fill, the area around the drop would
        // show garbage.
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath drop;
        // The four curves end where they begin and mirror about x = 16, with the sides at 25 and
        // 7.
        drop.moveTo(16, 3);
        drop.cubicTo(19, 10, 25, 14, 25, 20);
        drop.cubicTo(25, 25.5, 21, 29, 16, 29);
        drop.cubicTo(11, 29, 7, 25.5, 7, 20);
        drop.cubicTo(7, 14, 13, 10, 16, 3);
        QRadialGradient fill(QPointF(13, 18), 13);
        fill.setColorAt(0, QColor(200, 225, 250));
        fill.setColorAt(1, QColor(60, 120, 200));
        painter.setPen(QPen(QColor(20, 20, 20), 1.0));
        painter.setBrush(fill);
        painter.drawPath(drop);
        // The highlight.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(QRectF(10.5, 17, 3, 5));
        return icon;
    }();
    return image;
}
