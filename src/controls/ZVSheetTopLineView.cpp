/*
 * Paints copies of one line image side by side along the view's bottom edge, at x positions worked
 * out by a helper that needs no widget.
 */
#include "controls/ZVSheetTopLineView.h"

#include "controls/UmbraImageSlot.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const UmbraImageSlot& lineImage()
{
    static const UmbraImageSlot slot(QStringLiteral("NewLayerSheetLine.tif"));
    return slot;
}

} // namespace

ZVSheetTopLineView::ZVSheetTopLineView(QWidget* parent) : QWidget(parent) {}

QList<double> ZVSheetTopLineView::tileOffsets(double imageWidth, double redrawnWidth)
{
    QList<double> offsets;
    // A zero step would never reach the end.
    const float step = static_cast<float>(imageWidth);
    const float limit = static_cast<float>(redrawnWidth);
    // The negated test also refuses NaN, which a plain "step <= 0" would let through.
    if (!(step > 0))
        return offsets;
    offsets.append(0);
    // A step of 4 and a limit of 10 give 0, 4 and 8, so the last copy overhangs.
    for (float x = step; x < limit; x += step)
        offsets.append(x);
    return offsets;
}

void ZVSheetTopLineView::paintEvent(QPaintEvent* event)
{
    const QImage& image = lineImage().image();
    if (image.isNull())
        return;
    QPainter painter(this);
    const double y = height() - lineImage().height();
    for (double x : tileOffsets(lineImage().width(), event->rect().width()))
        painter.drawImage(QPointF(x, y), image);
}
