#include "window/ZVGuidesCursors.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A two-headed arrow across a short bar: the bar is the guide, the arrows
// the ways it moves. A horizontal guide moves up and down. The remove
// variants carry a small minus sign in their lower right.
void drawGuideCursor(QPainter& p, bool horizontal, bool remove)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (horizontal) {
        // Bar across y = 7, arrows up and down from x = 9.
        path.addRect(QRectF(2, 6, 15, 3));
        path.moveTo(9, 0);
        path.lineTo(13, 4);
        path.lineTo(5, 4);
        path.closeSubpath();
        path.moveTo(9, 15);
        path.lineTo(13, 11);
        path.lineTo(5, 11);
        path.closeSubpath();
    } else {
        // Bar down x = 9, arrows left and right from y = 8.
        path.addRect(QRectF(8, 1, 3, 15));
        path.moveTo(2, 8);
        path.lineTo(6, 4);
        path.lineTo(6, 12);
        path.closeSubpath();
        path.moveTo(17, 8);
        path.lineTo(13, 4);
        path.lineTo(13, 12);
        path.closeSubpath();
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    p.drawPath(path.simplified());
    if (remove) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(13.5, 13.5, 8, 8));
        p.fillRect(QRectF(15.5, 17, 4, 1.5), Qt::white);
    }
}

QCursor makeCursor(const char* name, bool horizontal, bool remove, QPoint hotSpot)
{
    const QString key = QString::fromLatin1(name);
    if (!UmbraImages::hasImageNamed(key)) {
        UmbraImages::registerImage(key, {22, 22}, [horizontal, remove](QPainter& p, const QSize&) {
            drawGuideCursor(p, horizontal, remove);
        });
    }
    return QCursor(QPixmap::fromImage(UmbraImages::imageNamed(key)), hotSpot.x(), hotSpot.y());
}

} // namespace

const QCursor& ZVGuidesCursors::guidesHorizontalCursor()
{
    static const QCursor cursor = makeCursor("GuidesCursorHorizontal", true, false, {9, 7});
    return cursor;
}

const QCursor& ZVGuidesCursors::guidesVerticalCursor()
{
    static const QCursor cursor = makeCursor("GuidesCursorVertical", false, false, {9, 8});
    return cursor;
}

const QCursor& ZVGuidesCursors::guidesHorizontalRemoveCursor()
{
    static const QCursor cursor = makeCursor("GuidesCursorHorizontalRemove", true, true, {9, 7});
    return cursor;
}

const QCursor& ZVGuidesCursors::guidesVerticalRemoveCursor()
{
    static const QCursor cursor = makeCursor("GuidesCursorVerticalRemove", false, true, {9, 8});
    return cursor;
}
