/*
 * Draws the text tool's two images with QPainter and registers the drawing functions with
 * UmbraImages under their names. The static in registerTextToolImages lets this happen once
 * however often it is called, so code that needs an image can simply call it first, as the tool's
 * icon method does.
 */
#include "text/ZVTextToolImages.h"

#include "controls/UmbraImages.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// An I-beam of 19 × 26 whose middle (the hot spot 9, 13) is where the caret goes.
void drawTypeCursor(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath beam;
    beam.moveTo(6, 3), beam.lineTo(13, 3);
    beam.moveTo(9.5, 3), beam.lineTo(9.5, 23);
    beam.moveTo(6, 23), beam.lineTo(13, 23);
    beam.moveTo(7, 13), beam.lineTo(12, 13);
    // The wide white stroke comes first and the narrow black one covers its middle, leaving a
    // white rim that keeps the beam visible on dark canvases.
    p.strokePath(beam, QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    p.strokePath(beam, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
}

// A large serif "T" over a faint baseline, in the palette's light ink.
void drawTextBig(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Serif"));
    font.setStyleHint(QFont::Serif);
    // Three quarters of the height: 36 pixels in the 48 × 48 image.
    font.setPixelSize(size.height() * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(235, 235, 235));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("T"));
    p.setPen(QPen(QColor(235, 235, 235, 150), 2));
    p.drawLine(size.width() / 6, size.height() - 5, size.width() * 5 / 6, size.height() - 5);
}

} // namespace

void registerTextToolImages()
{
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("TypeCursor"), {19, 26},
                                   [](QPainter& p, const QSize&) { drawTypeCursor(p); });
        UmbraImages::registerImage(QStringLiteral("TextBig"), {48, 48}, drawTextBig);
        return true;
    }();
    (void)registered;
}
