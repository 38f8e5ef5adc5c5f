#include "controls/ZVThickDashLine.h"

#include "controls/UmbraImages.h"
#include "controls/ZVControlArtwork.h"

#include <QPainter>

namespace {

// A copy of its own, made on the first draw and kept.
const QImage& thickLineImage()
{
    static const QImage copy = [] {
        ZVControlArtwork::registerImages();
        return UmbraImages::imageNamed(QStringLiteral("ZVLineSH")).copy();
    }();
    return copy;
}

} // namespace

ZVThickDashLine::ZVThickDashLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVThickDashLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), thickLineImage());
}
