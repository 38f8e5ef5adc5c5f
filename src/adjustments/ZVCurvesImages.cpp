#include "adjustments/ZVCurvesImages.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <mutex>

namespace ZVCurvesImages {
namespace {

// An arrow whose tip is the hot spot at the top-left corner, black in a
// white outline; `badge` draws the sign at its lower right.
void drawCursor(QPainter& p, const std::function<void(QPainter&)>& badge)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 11.5);
    arrow.lineTo(3.5, 8.5);
    arrow.lineTo(5.5, 12.5);
    arrow.lineTo(7.0, 11.8);
    arrow.lineTo(5.2, 7.8);
    arrow.lineTo(9.0, 7.8);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    if (badge)
        badge(p);
}

// A plus sign, for adding a point.
void drawPlusBadge(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 8, 3, 9));
    p.drawRect(QRectF(9, 11, 9, 3));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(13, 9, 1, 7));
    p.drawRect(QRectF(10, 12, 7, 1));
}

// Four arrow heads round a centre, for moving a point.
void drawMoveBadge(QPainter& p)
{
    const QPointF c(13.5, 12.5);
    QPainterPath heads;
    for (int k = 0; k < 4; ++k) {
        const QTransform turn = QTransform().translate(c.x(), c.y()).rotate(90.0 * k);
        QPolygonF head({QPointF(0, -5), QPointF(-2.5, -2.5), QPointF(2.5, -2.5)});
        heads.addPolygon(turn.map(head));
        heads.closeSubpath();
    }
    heads.addRect(QRectF(c.x() - 0.5, c.y() - 3, 1, 6));
    heads.addRect(QRectF(c.x() - 3, c.y() - 0.5, 6, 1));
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::black);
    p.drawPath(heads.simplified());
}

// The 6-point box of a point: hollow at rest, filled when selected.
void drawPointBox(QPainter& p, const QSize& size, bool selected)
{
    const QRectF box(0.5, 0.5, size.width() - 1, size.height() - 1);
    p.setPen(QPen(selected ? UmbraStyle::calibratedWhite(0.1, 1.0) : Qt::white, 1.0));
    p.setBrush(selected ? QColor(Qt::white) : UmbraStyle::calibratedWhite(0.1, 0.9));
    p.drawRect(box);
}

// A bubble, dark grey 0.1 at 0.88 in a white at 0.45 outline, whose point
// reaches out at `tip` from the body's edge.
void drawBubble(QPainter& p, const QRectF& body, const QPolygonF& point)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath bubble;
    bubble.addRoundedRect(body, 5, 5);
    QPainterPath tip;
    tip.addPolygon(point);
    tip.closeSubpath();
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.45), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(0.1, 0.88));
    p.drawPath(bubble.united(tip));
}

void registerDrawing(const char* name, QSize size, UmbraImages::Drawing drawing)
{
    UmbraImages::registerImage(QLatin1String(name), size, std::move(drawing));
}

} // namespace

void registerImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QSize cursor(18, 18);
        registerDrawing("CurvesCursor", cursor, [](QPainter& p, const QSize&) { drawCursor(p, {}); });
        registerDrawing("CurvesAdd", cursor, [](QPainter& p, const QSize&) { drawCursor(p, drawPlusBadge); });
        registerDrawing("CurvesMove", cursor, [](QPainter& p, const QSize&) { drawCursor(p, drawMoveBadge); });
        registerDrawing("CurvesBoxNormal", {6, 6}, [](QPainter& p, const QSize& s) { drawPointBox(p, s, false); });
        registerDrawing("CuvesBoxSelected", {6, 6}, [](QPainter& p, const QSize& s) { drawPointBox(p, s, true); });
        // The left label points right at the level it shows, 19 points above
        // its bottom; the bottom label points up, 26 points from its left.
        registerDrawing("CurvesLabelLeft", {52, 37}, [](QPainter& p, const QSize&) {
            drawBubble(p, QRectF(2.5, 5.5, 41, 26), QPolygonF({{43, 13.5}, {50.5, 18}, {43, 22.5}}));
        });
        registerDrawing("CurvesLabelBottom", {51, 39}, [](QPainter& p, const QSize&) {
            drawBubble(p, QRectF(4.5, 10.5, 43, 26), QPolygonF({{21.5, 11}, {26, 2.5}, {30.5, 11}}));
        });
    });
}

} // namespace ZVCurvesImages
