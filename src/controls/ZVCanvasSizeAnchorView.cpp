/*
 * Shows a three by three grid for choosing an anchor square, with arrows on the squares next to
 * it. Positions run from 0 at the top left to 8 at the bottom right, while points are y-up:
 * viewPoint() flips mouse points on the way in and paintEvent() flips drawing points on the way
 * out. A press or drag only marks m_pressedPosition, where -1 means none, and the release makes
 * the mark the selection. The artwork is registered once by name and looked up at each paint.
 */
#include "controls/ZVCanvasSizeAnchorView.h"

#include "controls/UmbraImages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The step from one square to the next. The wells are drawn one smaller, which leaves a line of
// the plate between them.
constexpr int kSquare = 35;

// The arrow images by direction, (column step, row step) with rows downward.
QString arrowName(int dx, int dy)
{
    // Steps of -1 to 1 become indexes 0 to 2: (1, -1) reads row 0, column 2, "CSA_UpRight". The
    // middle entry is empty because a square has no arrow to itself.
    static const char* names[3][3] = {
        {"CSA_UpLeft", "CSA_Up", "CSA_UpRight"},
        {"CSA_Left", "", "CSA_Right"},
        {"CSA_DownLeft", "CSA_Down", "CSA_DownRight"},
    };
    return QString::fromLatin1(names[dy + 1][dx + 1]);
}

void drawArrow(QPainter& p, int dx, int dy)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(kSquare / 2.0, kSquare / 2.0);
    // The arrow is modelled pointing right about the origin. With y downward a positive angle
    // turns clockwise, so up, (0, -1), gives -90 degrees.
    p.rotate(std::atan2(double(dy), double(dx)) * 180.0 / M_PI);
    QPainterPath arrow;
    arrow.moveTo(-9, -2.5);
    arrow.lineTo(2, -2.5);
    arrow.lineTo(2, -7);
    arrow.lineTo(10, 0);
    arrow.lineTo(2, 7);
    arrow.lineTo(2, 2.5);
    arrow.lineTo(-9, 2.5);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(230, 230, 230, 235));
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.drawPath(arrow);
}

void registerImages()
{
    // One flag for the whole process, so further views do not register the images again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    UmbraImages::registerImage(QStringLiteral("CanvasSquare"), {ZVCanvasSizeAnchorView::viewSide,
                                                                 ZVCanvasSizeAnchorView::viewSide},
                               [](QPainter& p, const QSize&) {
                                   // Nine wells on a dark plate; y-down here, the grid from (5, 5).
                                   p.fillRect(QRect(0, 0, 114, 114), QColor(30, 30, 30, 200));
                                   for (int row = 0; row < 3; ++row) {
                                       for (int column = 0; column < 3; ++column) {
                                           const QRect well(5 + column * kSquare, 5 + row * kSquare, kSquare - 1,
                                                            kSquare - 1);
                                           p.fillRect(well, QColor(62, 62, 62));
                                           p.setPen(QColor(255, 255, 255, 60));
                                           // A one-pixel outline falls one pixel beyond the
                                           // rectangle's width and height, hence the smaller
                                           // rectangle to stay within the well.
                                           p.drawRect(well.adjusted(0, 0, -1, -1));
                                       }
                                   }
                               });
    UmbraImages::registerImage(QStringLiteral("CanvasSquareSelection"), {kSquare, kSquare},
                               [](QPainter& p, const QSize&) {
                                   p.setRenderHint(QPainter::Antialiasing, true);
                                   p.fillRect(QRectF(2, 2, kSquare - 5, kSquare - 5), QColor(210, 210, 210));
                                   p.setPen(QPen(QColor(255, 255, 255), 1));
                                   p.drawRect(QRectF(2.5, 2.5, kSquare - 6, kSquare - 6));
                               });
    UmbraImages::registerImage(QStringLiteral("PressedSquareSelection"), {kSquare, kSquare},
                               [](QPainter& p, const QSize&) {
                                   p.fillRect(QRectF(1, 1, kSquare - 3, kSquare - 3), QColor(110, 150, 220, 130));
                               });
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            // The steps are captured by value, so the drawing does not depend on loop variables
            // that are gone once the loop ends.
            UmbraImages::registerImage(arrowName(dx, dy), {kSquare, kSquare},
                                       [dx, dy](QPainter& p, const QSize&) { drawArrow(p, dx, dy); });
        }
    }
}

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

ZVCanvasSizeAnchorView::ZVCanvasSizeAnchorView(QWidget* parent) : QWidget(parent)
{
    registerImages();
    setFixedSize(viewSide, viewSide);
}

void ZVCanvasSizeAnchorView::resetPositions()
{
    // 4 is the centre square, row 1 and column 1.
    m_selectedPosition = 4;
    m_pressedPosition = -1;
    update();
}

void ZVCanvasSizeAnchorView::setWidthExpanding(bool expanding)
{
    if (expanding == m_widthExpanding)
        return;
    m_widthExpanding = expanding;
    update();
}

void ZVCanvasSizeAnchorView::setHeightExpanding(bool expanding)
{
    if (expanding == m_heightExpanding)
        return;
    m_heightExpanding = expanding;
    update();
}

// Maps a y-up point to its square, or to -1 outside the range 5 to 109, whose ends count as
// inside. The point (50, 80) is in column 1 and row 0, so position 1, the top middle.
std::int32_t ZVCanvasSizeAnchorView::positionAtPoint(platform::Point point)
{
    if (point.x < 5 || point.x > 109 || point.y < 5 || point.y > 109)
        return -1;
    const int column = point.x < 40 ? 0 : point.x < 75 ? 1 : 2;
    // The limits are the margin of 5 plus one and two squares. Rows count downward while y grows
    // upward, so the smallest y belongs to row 2.
    const int row = point.y < 40 ? 2 : point.y < 75 ? 1 : 0;
    return row * 3 + column;
}

platform::Point ZVCanvasSizeAnchorView::drawingPointOfPosition(std::int32_t position)
{
    const int column = position % 3;
    const int row = position / 3;
    // The lower left corner of the square, y-up: position 7 is column 1, row 2 and gives (40, 5).
    return {5.0 + column * kSquare, 5.0 + (2 - row) * kSquare};
}

std::vector<std::pair<std::int32_t, QString>> ZVCanvasSizeAnchorView::arrows() const
{
    std::vector<std::pair<std::int32_t, QString>> list;
    const int anchorRow = m_selectedPosition / 3;
    const int anchorColumn = m_selectedPosition % 3;
    for (int row = anchorRow - 1; row <= anchorRow + 1; ++row) {
        for (int column = anchorColumn - 1; column <= anchorColumn + 1; ++column) {
            // Leaves out the anchor and neighbours beyond the grid: a centre anchor keeps eight,
            // an edge one five and a corner one three.
            if (row < 0 || row > 2 || column < 0 || column > 2 || (row == anchorRow && column == anchorColumn))
                continue;
            const int dx = column - anchorColumn;
            const int dy = row - anchorRow;
            // Squares beside the anchor follow the width, those above and below follow the height,
            // and diagonal ones point away only when both expand.
            bool away;
            if (dy == 0)
                away = m_widthExpanding;
            else if (dx == 0)
                away = m_heightExpanding;
            else
                away = m_widthExpanding && m_heightExpanding;
            // An arrow that does not point away points at the anchor. With anchor 4 and only the
            // width expanding, position 5 gets "CSA_Right", position 1 "CSA_Down" and position 2
            // "CSA_DownLeft".
            list.emplace_back(row * 3 + column, away ? arrowName(dx, dy) : arrowName(-sign(dx), -sign(dy)));
        }
    }
    return list;
}

void ZVCanvasSizeAnchorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A y-up lower left corner becomes a y-down top left one.
    const auto drawAt = [&](const QString& name, platform::Point point) {
        const QImage image = UmbraImages::imageNamed(name);
        p.drawImage(QPointF(point.x, height() - point.y - image.height()), image);
    };
    // Painted from back to front: the plate would cover the rest if drawn later, and the arrows
    // must stay visible over the pressed tint.
    drawAt(QStringLiteral("CanvasSquare"), {0, 0});
    drawAt(QStringLiteral("CanvasSquareSelection"), drawingPointOfPosition(m_selectedPosition));
    // Keeps the value -1, no pressed square, from being turned into a drawing point.
    if (m_pressedPosition >= 0 && m_pressedPosition <= 8)
        drawAt(QStringLiteral("PressedSquareSelection"), drawingPointOfPosition(m_pressedPosition));
    for (const auto& [position, name] : arrows())
        drawAt(name, drawingPointOfPosition(position));
}

platform::Point ZVCanvasSizeAnchorView::viewPoint(const QMouseEvent* event) const
{
    const QPointF position = event->position();
    // Qt counts y from the top, positionAtPoint() from the bottom.
    return {position.x(), height() - position.y()};
}

void ZVCanvasSizeAnchorView::mousePressEvent(QMouseEvent* event)
{
    const std::int32_t position = positionAtPoint(viewPoint(event));
    if (position < 0)
        return;
    // Pressing the square that is already selected marks nothing, so the release has nothing to
    // change.
    m_pressedPosition = position == m_selectedPosition ? -1 : position;
    update();
}

void ZVCanvasSizeAnchorView::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves arrive with no button held; those must not mark a square.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const std::int32_t position = positionAtPoint(viewPoint(event));
    // The mark follows the drag and goes out when it leaves the grid or crosses the selected
    // square.
    m_pressedPosition = position < 0 || position == m_selectedPosition ? -1 : position;
    update();
}

void ZVCanvasSizeAnchorView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the grid leaves the selection as it was.
    if (positionAtPoint(viewPoint(event)) < 0)
        return;
    if (m_pressedPosition != -1) {
        // The mark decides, not the point of release; without a mark the old selection stays.
        m_selectedPosition = m_pressedPosition;
        m_pressedPosition = -1;
    }
    update();
}
