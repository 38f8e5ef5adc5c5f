/*
 * Draws the layers palette's small images and its clipping-mask cursor with QPainter instead of
 * loading them from files. Registration gives the image registry a name, a size and a drawing
 * function for each image, and the drawing functions place their shapes from the size they are
 * handed. The chain and arrow helpers serve those functions, while the cursor is painted
 * separately and kept after its first use.
 */
#include "layers_palette/ZVLayersPaletteImages.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Two interlocked rounded links along the given direction.
void drawChain(QPainter& p, const QSizeF& s, bool vertical, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    // Each link takes 55 percent of the length, so the two overlap in the middle. At 9 by 14 a
    // link is 7 wide and 7.7 high: the first spans 0.7 to 8.4, the second 5.6 to 13.3.
    if (vertical) {
        const double w = s.width() - 2;
        const double h = s.height() * 0.55;
        p.drawRoundedRect(QRectF(1, 0.7, w, h), w / 2, w / 2);
        p.drawRoundedRect(QRectF(1, s.height() - h - 0.7, w, h), w / 2, w / 2);
    } else {
        const double h = s.height() - 2;
        const double w = s.width() * 0.55;
        p.drawRoundedRect(QRectF(0.7, 1, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(s.width() - w - 0.7, 1, w, h), h / 2, h / 2);
    }
}

// A bent arrow: down from the top, then right to a head.
void drawClippingArrow(QPainter& p, const QSizeF& s, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The 3 units below the shaft leave room for the lower half of the head. At 9 by 12 the shaft
    // runs at y = 9, the tip is at (7.5, 9) and the lower stroke ends at (5, 11.5).
    const double bottom = s.height() - 3;
    p.drawLine(QPointF(1.5, 1), QPointF(1.5, bottom));
    p.drawLine(QPointF(1.5, bottom), QPointF(s.width() - 1.5, bottom));
    p.drawLine(QPointF(s.width() - 1.5, bottom), QPointF(s.width() - 4, bottom - 2.5));
    p.drawLine(QPointF(s.width() - 1.5, bottom), QPointF(s.width() - 4, bottom + 2.5));
}

QImage drawnCursorImage()
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Two overlapping circles, the hot spot on the left one's edge.
    p.setRenderHint(QPainter::Antialiasing);
    // Black goes first and wider, then white on top, which leaves a dark rim of (3.2 - 1.4) / 2 =
    // 0.9 on both sides of the white line. The cursor thus shows on light and dark ground.
    for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255)}) {
        const double width = colour == Qt::black ? 3.2 : 1.4;
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7.5, 11), 4.5, 4.5);
        p.drawEllipse(QPointF(12, 7), 4.5, 4.5);
    }
    return image;
}

} // namespace

void registerLayersPaletteImages()
{
    // The initialiser of a local static runs once, so later calls register nothing again. The
    // returned value serves only to give the static something to hold.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("thumbnail_bc"), {40, 40}, [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(QPoint(), s), QColor(255, 255, 255));
            constexpr int square = 5;
            // Odd rows start one square further right, which makes the checkerboard. At 40 by 40
            // there are 8 rows, with squares 0, 2, 4, 6 filled in the first and 1, 3, 5, 7 in the
            // second.
            for (int y = 0; y * square < s.height(); ++y)
                for (int x = y % 2; x * square < s.width(); x += 2)
                    p.fillRect(QRect(x * square, y * square, square, square), QColor(204, 204, 204));
        });
        UmbraImages::registerImage(QStringLiteral("LinkedLayer"), {14, 8}, [](QPainter& p, const QSize& s) {
            drawChain(p, s, false, QColor(225, 225, 225));
        });
        UmbraImages::registerImage(QStringLiteral("LockedTransparency"), {9, 11}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(225, 225, 225), 1.3));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
            // ellipse. Its ends lie at 0.7 + 8 / 2 = 4.7, where the two short legs begin; they run
            // to 5.5 and so reach under the body, which starts at 5.
            p.drawArc(QRectF(1.8, 0.7, s.width() - 3.6, 8), 0, 180 * 16);
            p.drawLine(QPointF(1.8, 4.7), QPointF(1.8, 5.5));
            p.drawLine(QPointF(s.width() - 1.8, 4.7), QPointF(s.width() - 1.8, 5.5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(225, 225, 225));
            p.drawRoundedRect(QRectF(0.5, 5, s.width() - 1, s.height() - 5.5), 1, 1);
        });
        UmbraImages::registerImage(QStringLiteral("ClippingArrow"), {9, 12}, [](QPainter& p, const QSize& s) {
            drawClippingArrow(p, s, QColor(225, 225, 225));
        });
        UmbraImages::registerImage(QStringLiteral("DisabledMask"), {22, 22}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(220, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
            // The inset of 3 keeps the round caps, 1.5 in radius, inside the image.
            p.drawLine(QPointF(3, 3), QPointF(s.width() - 3, s.height() - 3));
            p.drawLine(QPointF(s.width() - 3, 3), QPointF(3, s.height() - 3));
        });
        UmbraImages::registerImage(QStringLiteral("LinkedMask"), {9, 14}, [](QPainter& p, const QSize& s) {
            drawChain(p, s, true, QColor(200, 200, 200));
        });
        UmbraImages::registerImage(QStringLiteral("LinkedMaskHighlighted"), {9, 14}, [](QPainter& p, const QSize& s) {
            drawChain(p, s, true, QColor(255, 255, 255));
        });
        // A soft blue glow; the middle tile is what fills the inside.
        UmbraImages::registerImage(QStringLiteral("LayerSelection"), {18, 18}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            // Rings run from the edge inwards, with alpha rising from 40 to 40 + 5 * 36 = 220 and
            // the corner radius falling from 6 to 1. The half-unit offset centres the one-unit pen
            // on whole pixels. Six rings fill the outer 6 units, and the solid square starts right
            // after them at 6.
            for (int ring = 0; ring < 6; ++ring) {
                p.setPen(QPen(QColor(110, 170, 255, 40 + ring * 36), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(ring + 0.5, ring + 0.5, s.width() - 2 * ring - 1, s.height() - 2 * ring - 1),
                                  6 - ring, 6 - ring);
            }
            p.fillRect(QRectF(6, 6, 6, 6), QColor(110, 170, 255));
        });
        UmbraImages::registerImage(QStringLiteral("LayerSelector"), {8, 44}, [](QPainter& p, const QSize& s) {
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(92, 104, 128));
            g.setColorAt(1, QColor(58, 66, 84));
            p.fillRect(QRect(QPoint(), s), g);
            // One-unit lines, light at the top and dark at the bottom, are painted over the
            // gradient so that neighbouring rows stay distinct.
            p.fillRect(QRect(0, 0, s.width(), 1), QColor(130, 142, 168));
            p.fillRect(QRect(0, s.height() - 1, s.width(), 1), QColor(36, 40, 52));
        });
        // The masks list's selected rows outside quick-mask mode.
        UmbraImages::registerImage(QStringLiteral("LayerSelectorGray"), {8, 44}, [](QPainter& p, const QSize& s) {
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(112, 112, 112));
            g.setColorAt(1, QColor(72, 72, 72));
            p.fillRect(QRect(QPoint(), s), g);
            p.fillRect(QRect(0, 0, s.width(), 1), QColor(150, 150, 150));
            p.fillRect(QRect(0, s.height() - 1, s.width(), 1), QColor(44, 44, 44));
        });
        UmbraImages::registerImage(QStringLiteral("blkPanelMM"), {8, 8}, [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(QPoint(), s), QColor(38, 38, 38));
        });
        return true;
    }();
    (void)registered;
}

const QCursor& createClippingMaskCursor()
{
    // The hot spot is the leftmost point of the left circle: centre (7.5, 11), radius 4.5, so x is
    // 7.5 - 4.5 = 3. QPixmap needs a running QGuiApplication, so the cursor is built at the first
    // call and not at program start.
    static const QCursor cursor(QPixmap::fromImage(drawnCursorImage()), 3, 11);
    return cursor;
}
