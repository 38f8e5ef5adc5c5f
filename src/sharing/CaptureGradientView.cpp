/*
 * Paints one image, looked up on the first paint and kept for later ones.
 */
#include "sharing/CaptureGradientView.h"

#include "controls/UmbraImages.h"
#include "sharing/ZVCaptureImages.h"

#include <QPainter>

void CaptureGradientView::paintEvent(QPaintEvent*)
{
    static const QImage fill = [] {
        ZVCaptureImages::registerImages();
        return UmbraImages::imageNamed(QStringLiteral("CaptureFill"));
    }();
    QPainter painter(this);
    // Source mode copies transparent pixels too instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), fill);
}
