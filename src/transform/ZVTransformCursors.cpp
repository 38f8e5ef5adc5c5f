/*
 * Draws the transform's cursors and handle images in code with QPainter and hands out the finished
 * cursors. A cursor request goes through a cache; on a miss it makes sure the drawing functions
 * are registered by name with UmbraImages, then asks ZVCursorExtensions for a cursor of that name.
 * The resize cursors bypass this path and come straight from ZVCursorExtensions. Names and hot
 * spots link the two halves, so a change to a drawing's size or offset has to be matched in the
 * accessor that uses it.
 */
#include "transform/ZVTransformCursors.h"

#include "controls/UmbraImages.h"
#include "tools/ZVCursors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>

namespace {

const QColor kInk(0, 0, 0);
const QColor kHalo(255, 255, 255);

// A white-edged black stroke, legible on any canvas.
void strokeTwice(QPainter& p, const QPainterPath& path, double width)
{
    // Without this, a brush left by an earlier call would fill the open arc. The halo goes down
    // first and is 2 wider, so a stroke of 1.5 lies on one of 3.5 with 1 of white showing on
    // either side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHalo, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void fillTwice(QPainter& p, const QPainterPath& path)
{
    // One draw call does both: the pen is centred on the outline, so about 0.75 of white falls
    // outside the black shape.
    p.setPen(QPen(kHalo, 1.5));
    p.setBrush(kInk);
    p.drawPath(path);
}

// `angle` is the direction the head points in, and `length` is that of its slanted sides, not its
// axis. With the tip at the origin, angle 0 and length 5, the back corners lie near (-4.26,
// ±2.61).
QPainterPath arrowHead(QPointF tip, double angle, double length)
{
    const double spread = 0.55;
    QPainterPath head(tip);
    head.lineTo(tip - length * QPointF(std::cos(angle - spread), std::sin(angle - spread)));
    head.lineTo(tip - length * QPointF(std::cos(angle + spread), std::sin(angle + spread)));
    head.closeSubpath();
    return head;
}

// A curved double arrow bulging towards `n` × 45° counter-clockwise from the right.
void drawRotate(QPainter& p, const QSize& s, int n)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Puts the origin in the middle of the image, so the turn is about its centre and one drawing
    // serves all eight directions. The painter is left transformed.
    p.translate(s.width() / 2.0, s.height() / 2.0);
    p.rotate(-45.0 * n); // y down: negative turns counter-clockwise on screen
    // The arc of a circle centred left of the image, crossing the right half.
    const QPointF centre(-4, 0);
    // With the centre at x = -4 and radius 9, the crest lies at x = 5 and the ends near (1.16,
    // ±7.37), which stays inside the 17 pixel image with room for the stroke.
    const double radius = 9, sweep = 55 * M_PI / 180;
    QPainterPath arc;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points from -55° to +55°; i = 8 gives 0°, the crest.
        const double a = -sweep + 2 * sweep * i / 16;
        const QPointF q = centre + radius * QPointF(std::cos(a), std::sin(a));
        i == 0 ? arc.moveTo(q) : arc.lineTo(q);
    }
    strokeTwice(p, arc, 1.5);
    // y runs down, so the negative angle is the upper end.
    const QPointF top = centre + radius * QPointF(std::cos(-sweep), std::sin(-sweep));
    const QPointF bottom = centre + radius * QPointF(std::cos(sweep), std::sin(sweep));
    // Tangents at the ends, pointing away from the arc's middle.
    fillTwice(p, arrowHead(top, -sweep - M_PI / 2, 5));
    fillTwice(p, arrowHead(bottom, sweep + M_PI / 2, 5));
}

// The pointer arrow with its tip at (1, 1).
QPainterPath pointerPath(double scale)
{
    QPainterPath path(QPointF(1, 1));
    const QPointF points[] = {{1, 15}, {4.5, 11.5}, {7, 17}, {9, 16}, {6.5, 10.5}, {11, 10.5}};
    // Scaling is about the tip, so (1, 1) stays put at any scale and the hot spot needs no
    // adjusting. At 0.85 the corner (1, 15) moves to (1, 12.9).
    for (const QPointF& q : points)
        path.lineTo(QPointF(1, 1) + (q - QPointF(1, 1)) * scale);
    path.closeSubpath();
    return path;
}

void drawPointer(QPainter& p, QPointF offset)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The shift is undone at the end, so callers go on drawing their extra marks in image
    // coordinates.
    p.translate(offset);
    p.setPen(QPen(kHalo, 1.2));
    p.setBrush(kInk);
    p.drawPath(pointerPath(0.85));
    p.translate(-offset);
}

void drawMoveCursor(QPainter& p)
{
    drawPointer(p, {1, 0});
    // A four-way move sign below right of the tip.
    const QPointF c(13, 13);
    QPainterPath cross;
    cross.moveTo(c + QPointF(-4, 0)), cross.lineTo(c + QPointF(4, 0));
    cross.moveTo(c + QPointF(0, -4)), cross.lineTo(c + QPointF(0, 4));
    strokeTwice(p, cross, 1);
    // The tips sit 4.5 from the centre, just beyond the arms' 4, so the heads cover the line ends.
    // k = 1 points down, as y runs down.
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2;
        fillTwice(p, arrowHead(c + 4.5 * QPointF(std::cos(a), std::sin(a)), a, 2.5));
    }
}

void drawMoveCenterCursor(QPainter& p)
{
    drawPointer(p, {2, 0});
    // The centre mark beside it.
    p.setPen(QPen(kHalo, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(14, 14), 3.5, 3.5);
    p.setPen(QPen(kInk, 1.2));
    p.drawEllipse(QPointF(14, 14), 3.5, 3.5);
}

void drawTransbox(QPainter& p, const QSize& s)
{
    // Black over the full area, then white inset by one pixel: a 7 by 7 box becomes a 5 by 5 white
    // square with a black border.
    p.fillRect(QRect(QPoint(0, 0), s), kInk);
    p.fillRect(QRect(1, 1, s.width() - 2, s.height() - 2), kHalo);
}

void drawCenterPoint(QPainter& p, const QSize& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The mark has a fixed size and is only centred, so the 13 and 19 pixel images show the same
    // mark with different margins.
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    QPainterPath mark;
    mark.addEllipse(c, 3.5, 3.5);
    mark.moveTo(c.x() - 5, c.y()), mark.lineTo(c.x() + 5, c.y());
    mark.moveTo(c.x(), c.y() - 5), mark.lineTo(c.x(), c.y() + 5);
    strokeTwice(p, mark, 1);
}

const QCursor& cached(const char* image, QPoint hotSpot)
{
    // The key is the image name alone, so the hot spot counts only on the first request for a
    // name. References handed out stay valid, because std::map does not move its entries when
    // others are added.
    static std::map<QString, QCursor> made;
    const QString name = QString::fromLatin1(image);
    auto it = made.find(name);
    if (it == made.end()) {
        // The names must be registered before the cursor is built from one of them.
        registerTransformImages();
        it = made.emplace(name, ZVCursorExtensions::cursorWithImage(name, hotSpot)).first;
    }
    return it->second;
}

// (8, 8) is the middle pixel of the 17 by 17 rotate images.
const QCursor& rotateCursor(const char* image) { return cached(image, {8, 8}); }

} // namespace

void registerTransformImages()
{
    // The initializer of a local static runs once, so repeated calls from the cache or elsewhere
    // register nothing twice.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("transbox"), {7, 7}, drawTransbox);
        UmbraImages::registerImage(QStringLiteral("CenterPoint"), {13, 13}, drawCenterPoint);
        // `n` is captured by value, so each drawing function keeps its own direction after the
        // loop has ended.
        for (int n = 0; n < 8; ++n)
            UmbraImages::registerImage(QStringLiteral("Rotate%1").arg(n), {17, 17},
                                       [n](QPainter& p, const QSize& s) { drawRotate(p, s, n); });
        UmbraImages::registerImage(QStringLiteral("MoveCenterPointCursor"), {20, 20},
                                   [](QPainter& p, const QSize&) { drawMoveCenterCursor(p); });
        UmbraImages::registerImage(QStringLiteral("MoveCursor"), {19, 19},
                                   [](QPainter& p, const QSize&) { drawMoveCursor(p); });
        UmbraImages::registerImage(QStringLiteral("TransformPointerNew"), {16, 18},
                                   [](QPainter& p, const QSize&) { drawPointer(p, {0, 0}); });
        // The crop overlay's pointer over its centre, and the centre zone's size.
        UmbraImages::registerImage(QStringLiteral("TransformPointer"), {16, 18},
                                   [](QPainter& p, const QSize&) { drawPointer(p, {0, 0}); });
        UmbraImages::registerImage(QStringLiteral("CropCenterPoint"), {19, 19}, drawCenterPoint);
        return true;
    }();
    (void)registered;
}

// The suffix counts degrees clockwise from the top, the image number counts 45° steps
// counter-clockwise from the right. The number is therefore 2 - degrees / 45, wrapped to 0..7: 90
// gives 0, and 135 gives -1, which becomes 7.
const QCursor& TransformCursors::transformCursor_Rotate_000() { return rotateCursor("Rotate2"); }
const QCursor& TransformCursors::transformCursor_Rotate_045() { return rotateCursor("Rotate1"); }
const QCursor& TransformCursors::transformCursor_Rotate_090() { return rotateCursor("Rotate0"); }
const QCursor& TransformCursors::transformCursor_Rotate_135() { return rotateCursor("Rotate7"); }
const QCursor& TransformCursors::transformCursor_Rotate_180() { return rotateCursor("Rotate6"); }
const QCursor& TransformCursors::transformCursor_Rotate_225() { return rotateCursor("Rotate5"); }
const QCursor& TransformCursors::transformCursor_Rotate_270() { return rotateCursor("Rotate4"); }
const QCursor& TransformCursors::transformCursor_Rotate_315() { return rotateCursor("Rotate3"); }
// The hot spot is the pointer's tip at (1, 1) plus the offset used when drawing: (2, 0) gives (3,
// 1) here and (1, 0) gives (2, 1) for the move cursor.
const QCursor& TransformCursors::transformCursor_Move_Center() { return cached("MoveCenterPointCursor", {3, 1}); }
const QCursor& TransformCursors::transformCursor_Move() { return cached("MoveCursor", {2, 1}); }
const QCursor& TransformCursors::transformCursor_PerspectivePointer() { return cached("TransformPointerNew", {1, 1}); }

// Opposite corners lie on the same diagonal and opposite edges on the same axis, so four
// double-headed cursors serve the eight handles.
const QCursor& TransformCursors::transformCursor_Resize_LB() { return ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_RT() { return ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_LT() { return ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_RB() { return ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_LM() { return ZVCursorExtensions::zanvoraResizeHorizontalCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_RM() { return ZVCursorExtensions::zanvoraResizeHorizontalCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_MT() { return ZVCursorExtensions::zanvoraResizeVerticalCursor(); }
const QCursor& TransformCursors::transformCursor_Resize_MB() { return ZVCursorExtensions::zanvoraResizeVerticalCursor(); }
