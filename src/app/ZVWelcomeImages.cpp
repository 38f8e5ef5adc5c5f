// The welcome scene's artwork, drawn by code at the scene's sizes.
#include "app/ZVWelcomeScreen.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Paints from back to front: sheets, sky, sun, hills. At 203 x 215 the frame is 187 x 191 at (8,
// 10), and the other shapes are measured from it.
void drawIcon(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(8, 10), QSizeF(size.width() - 16, size.height() - 24));
    // A stack of three sheets, the top one a landscape under a warm sky.
    for (int sheet = 2; sheet >= 0; --sheet) {
        // Each sheet further back moves 6 right and 6 up. The 12 taken off the width makes room
        // for that: the right edges fall at 183, 189 and 195, the last being the frame's own.
        const QRectF rect = frame.translated(sheet * 6, -sheet * 6).adjusted(0, 0, -12, -12);
        p.setPen(QPen(QColor(30, 30, 36), 2));
        p.setBrush(sheet == 0 ? QColor(250, 250, 250) : QColor(200 - sheet * 30, 200 - sheet * 30, 210 - sheet * 30));
        p.drawRoundedRect(rect, 10, 10);
    }
    // Leaves a margin of 12 on all sides of the top sheet. Right and bottom take 24 because that
    // sheet is already 12 smaller than the frame.
    const QRectF picture = frame.adjusted(12, 12, -24, -24);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(255, 170, 60));
    sky.setColorAt(1, QColor(200, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(picture, 6, 6);
    p.setBrush(QColor(255, 236, 150));
    p.drawEllipse(QPointF(picture.center().x() + 20, picture.top() + 45), 22, 22);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    // The ridge rises from the bottom left corner and ends on the right edge, 20 below the
    // picture's middle; the two lines that follow close the area beneath it for filling.
    hills.cubicTo(picture.left() + 50, picture.center().y(), picture.right() - 60, picture.bottom() - 10,
                  picture.right(), picture.center().y() + 20);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(40, 90, 60));
    p.drawPath(hills);
}

// The common background of the button images. It leaves antialiasing switched on, which the
// callers' own drawing relies on, and its pen and brush set, so callers choose theirs afterwards.
// The inset of 2 keeps the 1.5 wide outline inside the image.
void drawButtonFrame(QPainter& p, const QSize& size, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(size.width() / 2.0, size.height() / 3.0), size.width() * 0.7);
    glow.setColorAt(0, colour.lighter(150));
    glow.setColorAt(1, colour.darker(140));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 9, 9);
}

void drawNewImage(QPainter& p, const QSize& size)
{
    drawButtonFrame(p, size, QColor(60, 140, 220));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // At 45 x 46 the centre is (22.5, 23), so the horizontal bar runs from 12.5 to 32.5, and the
    // round caps add 2 at either end.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    p.drawLine(c - QPointF(10, 0), c + QPointF(10, 0));
    p.drawLine(c - QPointF(0, 10), c + QPointF(0, 10));
}

void drawOpenImage(QPainter& p, const QSize& size)
{
    drawButtonFrame(p, size, QColor(230, 160, 40));
    p.setPen(QPen(QColor(90, 50, 0), 1.2));
    p.setBrush(QColor(255, 220, 120));
    // The outline is in fixed coordinates and does not follow the size: it spans (10, 14) to (35,
    // 33), which is centred for an image 45 wide. A different registered size needs new points.
    QPainterPath folder;
    folder.moveTo(10, 14);
    folder.lineTo(19, 14);
    folder.lineTo(22, 17);
    folder.lineTo(35, 17);
    folder.lineTo(35, 33);
    folder.lineTo(10, 33);
    folder.closeSubpath();
    p.drawPath(folder);
}

void drawOpenRecentBase(QPainter& p, const QSize& size) { drawButtonFrame(p, size, QColor(90, 180, 90)); }

// Draws no button frame of its own, just the gloss and the badge that go over the base image.
void drawOpenRecentOverlay(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A gloss over the upper half and a clock hand badge in the corner.
    QLinearGradient gloss(0, 0, 0, size.height() / 2.0);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // The rectangle starts at 3 and so reaches 3 below the gradient's end; the gradient's last
    // colour is fully transparent there, so no edge shows.
    p.drawRoundedRect(QRectF(3, 3, size.width() - 6, size.height() / 2.0), 8, 8);
    // At 45 x 46 the badge is centred on (35, 36) with radius 6.5, and so stays inside the image.
    // The hands point up and right from its centre.
    const QPointF badge(size.width() - 10, size.height() - 10);
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawEllipse(badge, 6.5, 6.5);
    p.drawLine(badge, badge + QPointF(0, -4.5));
    p.drawLine(badge, badge + QPointF(3.5, 0));
}

void drawSmallPalmTree(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(120, 200, 250));
    p.fillRect(QRectF(0, size.height() - 4, size.width(), 4), QColor(240, 220, 150));
    p.setPen(QPen(QColor(120, 80, 30), 1.6));
    // The trunk's upper end (12, 6) is also where the four fronds start, so the two must be
    // changed together.
    p.drawLine(QPointF(10, size.height() - 3), QPointF(12, 6));
    p.setPen(QPen(QColor(30, 130, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF& end : {QPointF(5, 8), QPointF(18, 8), QPointF(8, 3), QPointF(16, 3)})
        p.drawLine(QPointF(12, 6), end);
}

void drawTeam(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 180), 1));
    p.setBrush(QColor(40, 40, 48, 200));
    // The half-pixel inset puts the 1 wide outline on whole pixels, which keeps it sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text fitting the badge whatever the screen's resolution; a point size
    // would grow with it.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("ZV Team"));
}

} // namespace

// The local static runs the registrations on the first call and skips them afterwards, so calling
// this repeatedly is harmless. The sizes given here are the ones the fixed coordinates above were
// laid out for.
void registerWelcomeImages()
{
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("ZanvoraIcon"), QSize(203, 215), drawIcon);
        UmbraImages::registerImage(QStringLiteral("NewImage"), QSize(45, 46), drawNewImage);
        UmbraImages::registerImage(QStringLiteral("OpenImage"), QSize(45, 46), drawOpenImage);
        UmbraImages::registerImage(QStringLiteral("OpenRecentBase"), QSize(45, 46), drawOpenRecentBase);
        UmbraImages::registerImage(QStringLiteral("OpenRecentOverlay"), QSize(45, 46), drawOpenRecentOverlay);
        UmbraImages::registerImage(QStringLiteral("SmallPalmTree"), QSize(21, 19), drawSmallPalmTree);
        UmbraImages::registerImage(QStringLiteral("ZanvoraTeam"), QSize(48, 25), drawTeam);
        return true;
    }();
    (void)registered;
}
