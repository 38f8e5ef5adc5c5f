/*
 * Draws the selection tools' pictures in code and registers them by name, so that buttons and
 * cursors can fetch them like loaded images. registerSelectionToolImages pairs each name with a
 * size and a drawing function. The wand and crosshair cursors share modeSign for their mode marks,
 * and the marquee icons share one function at two sizes. Cursor strokes go down wide in white and
 * then narrow in black, which keeps them visible on dark and light images alike.
 */
#include "tools/ZVSelectionToolImages.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kLight(235, 235, 235);
// The same grey as the outlines but partly transparent, so the outlines stand out against the
// filled area.
const QColor kFill(235, 235, 235, 150);

// Two overlapping squares of the mode buttons: the older selection on the
// left, the new shape on the right.
QRectF olderSquare() { return {1.5, 1.5, 9, 9}; }
// The older square spans 1.5 to 10.5 and this one 5.5 to 14.5, so they share a 5 by 5 area and
// both fit the 16 by 16 button.
QRectF newerSquare() { return {5.5, 5.5, 9, 9}; }

QPainterPath squarePath(const QRectF& r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

// 0 new, 1 add, 2 subtract, 3 intersect: the filled area is what the mode leaves selected.
void drawModeButton(QPainter& p, int mode)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPainterPath older = squarePath(olderSquare());
    const QPainterPath newer = squarePath(newerSquare());
    QPainterPath filled;
    switch (mode) {
    case 0:
        // A new selection stands alone, so one square is centred in the button, from 3.5 to 12.5.
        filled = squarePath({3.5, 3.5, 9, 9});
        break;
    case 1:
        filled = older.united(newer);
        break;
    case 2:
        filled = older.subtracted(newer);
        break;
    default:
        filled = older.intersected(newer);
        break;
    }
    p.fillPath(filled, kFill);
    p.setPen(QPen(kLight, 1));
    p.setBrush(Qt::NoBrush);
    // Returns before the two overlapping squares are outlined, as they mean nothing without an
    // older selection.
    if (mode == 0) {
        p.drawPath(filled);
        return;
    }
    p.drawRect(olderSquare());
    p.drawRect(newerSquare());
}

// A dashed outline of a rectangle or an ellipse filling the square.
void drawMarqueeIcon(QPainter& p, const QSize& s, bool ellipse)
{
    // Smoothing is for the ellipse only; the rectangle's straight edges stay crisp without it.
    p.setRenderHint(QPainter::Antialiasing, ellipse);
    // Inset and pen grow with the icon: at 16 the inset is 2 and the pen 1 wide, at 48 they are 6
    // and 3.
    const double inset = s.width() / 8.0;
    const QRectF shape = QRectF(QPointF(0, 0), QSizeF(s)).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5);
    const double width = std::max(1.0, s.width() / 16.0);
    QPen dark(QColor(20, 20, 20), width + 1);
    QPen dashes(kLight, width, Qt::CustomDashLine);
    // Qt counts dash lengths in pen widths, so the pattern scales too: a pen 3 wide draws dashes
    // of 6 with gaps of 4.5.
    dashes.setDashPattern({2, 1.5});
    // The solid dark line goes first and is one wider, so it edges the light dashes and shows
    // through their gaps.
    for (const QPen& pen : {dark, dashes}) {
        p.setPen(pen);
        if (ellipse)
            p.drawEllipse(shape);
        else
            p.drawRect(shape);
    }
}

// The mode's sign (none, plus, minus, cross) around c.
QPainterPath modeSign(int mode, QPointF c)
{
    // Plus and minus share the horizontal bar and plus adds the vertical one. Mode 0 leaves the
    // path empty, and stroking it draws nothing.
    QPainterPath sign;
    if (mode == 1 || mode == 2) {
        sign.moveTo(c.x() - 2.5, c.y());
        sign.lineTo(c.x() + 2.5, c.y());
    }
    if (mode == 1) {
        sign.moveTo(c.x(), c.y() - 2.5);
        sign.lineTo(c.x(), c.y() + 2.5);
    }
    if (mode == 3) {
        sign.moveTo(c.x() - 2, c.y() - 2);
        sign.lineTo(c.x() + 2, c.y() + 2);
        sign.moveTo(c.x() + 2, c.y() - 2);
        sign.lineTo(c.x() - 2, c.y() + 2);
    }
    return sign;
}

// A wand: a four-pointed spark around (9, 7), where the cursor's hot spot
// is, and the stick running down to the lower right; scaled to the size.
void drawWand(QPainter& p, const QSize& s, int mode)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    // The coordinates below are on a 22 by 18 grid. The cursors use it unscaled; the 48 by 48
    // picture stretches it by about 2.18 across and 2.67 down.
    p.scale(s.width() / 22.0, s.height() / 18.0);
    QPainterPath spark;
    spark.moveTo(9, 2);
    spark.lineTo(10, 6);
    spark.lineTo(14, 7);
    spark.lineTo(10, 8);
    spark.lineTo(9, 12);
    spark.lineTo(8, 8);
    spark.lineTo(4, 7);
    spark.lineTo(8, 6);
    spark.closeSubpath();
    QPainterPath stick;
    stick.moveTo(11, 9);
    stick.lineTo(17, 16);
    p.strokePath(stick, QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(stick, QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(spark);
    const QPainterPath sign = modeSign(mode, {18.5, 5.5});
    p.strokePath(sign, QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    p.strokePath(sign, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    p.restore();
}

// A crosshair centred on (9, 7), with the mode's sign at the lower right.
void drawCross(QPainter& p, int mode)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath cross;
    // The four arms stop short of the centre, leaving a gap in the black lines so the pixel aimed
    // at stays visible.
    cross.moveTo(9.5, 0);
    cross.lineTo(9.5, 6);
    cross.moveTo(9.5, 9);
    cross.lineTo(9.5, 15);
    cross.moveTo(2, 7.5);
    cross.lineTo(8, 7.5);
    cross.moveTo(11, 7.5);
    cross.lineTo(17, 7.5);
    const QPainterPath sign = modeSign(mode, {17.5, 13.5});
    // The cast gives both pointers the same type; without it the list would mix const and
    // non-const and the loop's type could not be deduced.
    for (const QPainterPath* path : {static_cast<const QPainterPath*>(&cross), &sign}) {
        p.strokePath(*path, QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
        p.strokePath(*path, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    }
}

// An arrow with its tip at (2, 0) and a small dashed frame below it.
void drawMoveSelection(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 0);
    arrow.lineTo(2, 13);
    arrow.lineTo(5, 10);
    arrow.lineTo(7.5, 15);
    arrow.lineTo(9.5, 14);
    arrow.lineTo(7, 9);
    arrow.lineTo(11, 9);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    // The slanted arrow needs smoothing, while the frame's thin dashes would blur with it.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect frame(11, 13, 8, 6);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({2, 2});
    p.setPen(dashes);
    p.drawRect(frame);
}

} // namespace

void registerSelectionToolImages()
{
    // The static's initializer runs once, on the first call, so each user can call this before
    // looking up an image and later calls do nothing.
    static const bool registered = [] {
        const char* modes[] = {"NewSelection", "AddSelection", "SubtractSelection", "IntersectSelection"};
        const char* crosses[] = {"Cross", "CrossPlus", "CrossMinus", "CrossIntersection"};
        for (int mode = 0; mode < 4; ++mode) {
            // mode is captured by value, so the function still draws its own picture if it runs
            // after the loop has ended.
            UmbraImages::registerImage(QString::fromLatin1(modes[mode]), {16, 16},
                                       [mode](QPainter& p, const QSize&) { drawModeButton(p, mode); });
            UmbraImages::registerImage(QString::fromLatin1(crosses[mode]), {22, 18},
                                       [mode](QPainter& p, const QSize&) { drawCross(p, mode); });
        }
        const char* wands[] = {"Magic_wandCursor", "Magic_wandCursorPlus", "Magic_wandCursorMinus",
                               "Magic_wandCursorIntersect"};
        for (int mode = 0; mode < 4; ++mode)
            UmbraImages::registerImage(QString::fromLatin1(wands[mode]), {22, 18},
                                       [mode](QPainter& p, const QSize& s) { drawWand(p, s, mode); });
        UmbraImages::registerImage(QStringLiteral("MagicBig"), {48, 48},
                                   [](QPainter& p, const QSize& s) { drawWand(p, s, 0); });
        UmbraImages::registerImage(QStringLiteral("MoveSelection"), {20, 20},
                                   [](QPainter& p, const QSize&) { drawMoveSelection(p); });
        // Makes a drawing function for either shape; ellipse is copied in, since the result
        // outlives this call.
        const auto marquee = [](bool ellipse) {
            return [ellipse](QPainter& p, const QSize& s) { drawMarqueeIcon(p, s, ellipse); };
        };
        UmbraImages::registerImage(QStringLiteral("Rectangular_marquee"), {16, 16}, marquee(false));
        UmbraImages::registerImage(QStringLiteral("Elliptical_marquee"), {16, 16}, marquee(true));
        UmbraImages::registerImage(QStringLiteral("SelectMarquee"), {48, 48}, marquee(false));
        UmbraImages::registerImage(QStringLiteral("SelectOvalBig"), {48, 48}, marquee(true));
        return true;
    }();
    Q_UNUSED(registered);
}
