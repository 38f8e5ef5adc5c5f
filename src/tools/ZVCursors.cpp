/*
 * Draws the editor's cursor images in code and turns them into cursors. A name goes to
 * cursorImage, which picks a drawing or asks the image registry, and cursorWithImage adds the hot
 * spot. The resize and eyedropper cursors are made once and then shared, which also lets
 * isSameCursor recognise them. Apart from this, a process-wide counter decides whether set may
 * change a widget's cursor.
 */
#include "tools/ZVCursors.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <map>

namespace {

int& counter()
{
    static int value = 0;
    return value;
}

// Black strokes with a white outline, so the cursor shows on any canvas.
void strokeOutlined(QPainter& painter, const QPainterPath& path)
{
    // The wide white stroke goes down first; the 1.5 black one over it leaves 1 pixel of white on
    // each side.
    painter.strokePath(path, QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the fill the background could show garbage.
    image.fill(Qt::transparent);
    return image;
}

// A double arrow through (10, 8) at the angle (degrees, counter-clockwise
// from the x axis on the screen).
QImage resizeImage(double degrees)
{
    QImage image = blankImage(20, 17);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the arrow's middle on (10, 8), the same point that resizeCursor uses as the hot spot.
    painter.translate(10, 8);
    // QPainter turns clockwise for positive angles because y runs downward, hence the minus: 45
    // gives an arrow from bottom left to top right.
    painter.rotate(-degrees);
    QPainterPath path;
    path.moveTo(-7, 0);
    path.lineTo(7, 0);
    // The sign mirrors one arrowhead into two: −1 draws (-4, -3), (-7, 0), (-4, 3) and 1 the same
    // on the right.
    for (const int side : {-1, 1}) {
        path.moveTo(side * 4, -3);
        path.lineTo(side * 7, 0);
        path.lineTo(side * 4, 3);
    }
    strokeOutlined(painter, path);
    return image;
}

QImage handImage()
{
    QImage image = blankImage(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath palm;
    palm.addRoundedRect(QRectF(3.5, 7, 10, 7.5), 3, 3);
    // The fingers start at x 3.5, 6.1, 8.7 and 11.3. The two outer ones begin at y 3.5, the two
    // inner ones at 2, which makes them look longer.
    for (int finger = 0; finger < 4; ++finger)
        palm.addRoundedRect(QRectF(3.5 + finger * 2.6, 2 + (finger == 0 || finger == 3 ? 1.5 : 0), 2.4, 7), 1.2, 1.2);
    palm.addRoundedRect(QRectF(0.8, 8, 4, 2.4), 1.2, 1.2);
    // Merges the overlapping shapes into one outline; otherwise the strokes would also draw the
    // seams between palm and fingers.
    const QPainterPath hand = palm.simplified();
    painter.strokePath(hand, QPen(Qt::black, 1.2));
    painter.fillPath(hand, Qt::white);
    painter.strokePath(hand, QPen(Qt::black, 1.0));
    return image;
}

// A pipette whose tip is the hot spot (2, 13), its bulb at the top right.
QImage eyedropperImage()
{
    QImage image = blankImage(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tube;
    tube.moveTo(2, 13);
    tube.lineTo(3.2, 10.2);
    tube.lineTo(9.5, 3.9);
    tube.lineTo(11.6, 6.0);
    tube.lineTo(5.3, 12.3);
    tube.closeSubpath();
    QPainterPath bulb;
    bulb.addEllipse(QPointF(12, 4), 2.6, 2.6);
    // A white rim keeps it visible on dark palettes.
    painter.strokePath(tube.united(bulb), QPen(Qt::white, 2.0));
    painter.fillPath(tube, QColor(200, 200, 200));
    painter.strokePath(tube, QPen(Qt::black, 1.0));
    painter.fillPath(bulb, Qt::black);
    return image;
}

// A magnifier whose lens is centred on the hot spot (10, 8); `sign` 1 draws
// a plus, −1 a minus, 0 an empty lens.
QImage zoomImage(int sign)
{
    QImage image = blankImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(QPointF(10, 8), 6, 6);
    // The handle starts about 6.4 from the lens centre, just outside the radius of 6, so it
    // doesn't cut into the glass.
    path.moveTo(14.5, 12.5);
    path.lineTo(20, 18);
    // Any sign but 0 draws the horizontal bar and only a positive one adds the vertical: 1 gives
    // both, −1 the first alone.
    if (sign != 0) {
        path.moveTo(7, 8);
        path.lineTo(13, 8);
    }
    if (sign > 0) {
        path.moveTo(10, 5);
        path.lineTo(10, 11);
    }
    // The lens is filled with translucent white before the outline is stroked, so the fill doesn't
    // dim the lines.
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(10, 8), 6, 6);
    strokeOutlined(painter, path);
    return image;
}

const QCursor& resizeCursor(const char* name)
{
    // A std::map keeps its elements in place when others are added, so the returned references
    // stay valid.
    static std::map<QString, QCursor> made;
    const QString key = QString::fromLatin1(name);
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, ZVCursorExtensions::cursorWithImage(key, {10, 8})).first;
    return it->second;
}

} // namespace

// Calls nest: after two disables and one enable the counter is 1 and the cursor is still frozen.
void ZVCursorExtensions::disableCursorSet() { ++counter(); }

void ZVCursorExtensions::enableCursorSet() { --counter(); }

int ZVCursorExtensions::cursorSetCounter() { return counter(); }

bool ZVCursorExtensions::set(QWidget& widget, const QCursor& cursor)
{
    if (counter() > 0)
        return false;
    widget.setCursor(cursor);
    return true;
}

const QCursor& ZVCursorExtensions::zanvoraResizeHorizontalCursor() { return resizeCursor("Resize0"); }

const QCursor& ZVCursorExtensions::zanvoraResizeVerticalCursor() { return resizeCursor("Resize2"); }

const QCursor& ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor() { return resizeCursor("Resize3"); }

const QCursor& ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor() { return resizeCursor("Resize1"); }

QImage ZVCursorExtensions::cursorImage(const QString& name)
{
    static const std::map<QString, double> resizeAngles = {
        {QStringLiteral("Resize0"), 0}, {QStringLiteral("Resize1"), 45},
        {QStringLiteral("Resize2"), 90}, {QStringLiteral("Resize3"), 135}};
    // Drawn names are tested before the registry, so a registry image of the same name is not
    // used.
    if (const auto it = resizeAngles.find(name); it != resizeAngles.end())
        return resizeImage(it->second);
    if (name == QLatin1String("HandCursor"))
        return handImage();
    if (name == QLatin1String("EyedropperCursor"))
        return eyedropperImage();
    if (name == QLatin1String("ZoomInCursor"))
        return zoomImage(1);
    if (name == QLatin1String("ZoomOutCursor"))
        return zoomImage(-1);
    if (name == QLatin1String("ZoomEndCursor"))
        return zoomImage(0);
    // The tools' own cursor images live in the kit's registry.
    if (UmbraImages::hasImageNamed(name))
        return UmbraImages::imageNamed(name);
    return {};
}

const QCursor& ZVCursorExtensions::eyedropperCursor()
{
    // The hot spot (2, 12.5) on whole pixels.
    static const QCursor cursor = cursorWithImage(QStringLiteral("EyedropperCursor"), {2, 13});
    return cursor;
}

QCursor ZVCursorExtensions::cursorWithImage(const QString& name, QPoint hotSpot)
{
    const QImage image = cursorImage(name);
    // A cursor of no image would leave no pointer at all.
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

QCursor ZVCursorExtensions::cursorWithImageCentredHotSpot(const QString& name)
{
    // The image is fetched here only for its size. Halves are rounded down, so 20 × 17 gives (10,
    // 8); a null image has size 0 and ends as the arrow.
    const QImage image = cursorImage(name);
    return cursorWithImage(name, {image.width() / 2, image.height() / 2});
}

bool ZVCursorExtensions::isSameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    // For a standard shape the shape alone decides; image and hot spot matter only for bitmap
    // cursors.
    if (a.shape() != Qt::BitmapCursor)
        return true;
    // The cache key is shared by copies of one pixmap, not by equal pictures. Two cursors built
    // separately from the same name therefore count as different, while copies of a shared cursor
    // match.
    return a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
}
