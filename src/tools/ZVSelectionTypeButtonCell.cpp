/*
 * Paints the icon through the painter, choosing the compositing from the button's state. Pressed
 * is tested before on, so a cell that is both uses source-atop. Only the on state needs
 * compositePlusDarker, which works on raw pixels: directly on the painter's image where it can,
 * otherwise on a small backdrop that the painter then draws.
 */
#include "tools/ZVSelectionTypeButtonCell.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

ZVSelectionTypeButtonCell::ZVSelectionTypeButtonCell()
{
    setButtonType(ZVRadioButton);
    setBordered(false);
}

// The destination is written as QRgb without conversion, so it must already hold 32-bit
// premultiplied pixels; the source may have another format. For opaque pixels, source 200 on
// destination 100 gives 255 - (155 + 55) = 45.
void ZVSelectionTypeButtonCell::compositePlusDarker(QImage& destination, const QImage& source, QPoint at)
{
    const QImage s = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Clipping keeps both scan lines in range; without an overlap the loops do not run.
    const QRect area = QRect(at, s.size()) & destination.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb d = out[x];
            const QRgb src = in[x - at.x()];
            const int sa = qAlpha(src);
            const int da = qAlpha(d);
            const int alpha = sa + da - (sa * da + 127) / 255;
            // Each side darkens by what it lacks of its own alpha.
            const auto channel = [&](int sc, int dc) { return std::max(0, alpha - ((da - dc) + (sa - sc))); };
            out[x] = qRgba(channel(qRed(src), qRed(d)), channel(qGreen(src), qGreen(d)),
                           channel(qBlue(src), qBlue(d)), alpha);
        }
    }
}

void ZVSelectionTypeButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    const QImage full = image();
    if (full.isNull())
        return;
    // copy() also fills the part that lies outside a smaller image, so the icon is 16 × 16 in
    // every case.
    const QImage icon = full.copy(0, 0, kIconSide, kIconSide).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPoint origin = frame.topLeft().toPoint();
    painter.save();
    painter.setOpacity(1.0);
    if (isHighlighted()) {
        // Source-atop keeps the icon only where something is drawn already.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(origin, icon);
    } else if (state() == ZVOnState) {
        // Plus-darker, which the painter does not offer: on an image it is
        // computed on the pixels beneath; elsewhere on the control's
        // background colour, laid down with the result.
        auto* target = dynamic_cast<QImage*>(painter.device());
        // Writing pixels bypasses the painter's transform, so the origin is mapped by hand. That
        // is enough for a shift; scaling or rotation has to go through drawImage.
        const QTransform transform = painter.deviceTransform();
        if (target && transform.type() <= QTransform::TxTranslate) {
            compositePlusDarker(*target, icon, transform.map(origin));
        } else {
            QImage backdrop(icon.size(), QImage::Format_ARGB32_Premultiplied);
            backdrop.fill(controlView ? controlView->palette().color(controlView->backgroundRole()) : Qt::transparent);
            compositePlusDarker(backdrop, icon, {0, 0});
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(origin, backdrop);
        }
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(origin, icon);
    }
    painter.restore();
}
