/*
 * Lets the mouse pick trim sides by way of one table that gives a cell its rectangle and its mask
 * of sides. A press stores the cell under the pointer, a drag moves it, and the release turns it
 * into new check box states and clears it. The check boxes alone hold the chosen sides, so
 * painting and clicks both read them afresh. The table and hit testing work y-up; painting flips
 * back to Qt's y-down.
 */
#include "window/ZVTrimPreviewView.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

enum Side : unsigned { Top = 1, Right = 2, Bottom = 4, Left = 8, All = 15 };

struct Cell {
    platform::Rect rect;
    unsigned sides;
};

// Indexed by cell number; 0 is none.
const Cell kCells[10] = {
    {{0, 0, 0, 0}, 0},
    {{4, 93, 17, 17}, Top | Left},
    {{21, 93, 72, 17}, Top},
    {{93, 93, 17, 17}, Top | Right},
    {{93, 21, 17, 72}, Right},
    {{93, 4, 17, 17}, Right | Bottom},
    {{21, 4, 72, 17}, Bottom},
    {{4, 4, 17, 17}, Bottom | Left},
    {{4, 21, 17, 72}, Left},
    {{21, 21, 72, 72}, All},
};

// Half-open on both axes, so neighbours never share a point: in the top row, x = 21 lies in cell 2
// and no longer in cell 1.
bool contains(const platform::Rect& r, platform::Point p)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y
        && p.y < r.origin.y + r.size.height;
}

void registerImages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    UmbraImages::registerImage(ZVTrimPreviewView::frameImageName, {ZVTrimPreviewView::viewSide, ZVTrimPreviewView::viewSide},
                               [](QPainter& p, const QSize&) {
                                   // The frame ring from (4, 4) to (110, 110) around a picture of the image.
                                   p.fillRect(QRect(0, 0, 114, 114), QColor(30, 30, 30, 200));
                                   p.fillRect(QRect(4, 4, 106, 106), QColor(70, 70, 70));
                                   p.fillRect(QRect(21, 21, 72, 72), QColor(150, 150, 150));
                                   p.fillRect(QRect(33, 45, 48, 30), QColor(95, 125, 165));
                                   p.setPen(QColor(255, 255, 255, 70));
                                   // A one-pixel outline covers one pixel more than its width, so
                                   // 105 keeps it on the edge pixels of the 106-wide fill, 4 to
                                   // 109.
                                   p.drawRect(QRect(4, 4, 105, 105));
                                   p.drawRect(QRect(21, 21, 71, 71));
                               });
    UmbraImages::registerImage(ZVTrimPreviewView::shadeImageName, {8, 8}, [](QPainter& p, const QSize&) {
        p.fillRect(QRect(0, 0, 8, 8), QColor(215, 85, 60));
    });
}

} // namespace

ZVTrimPreviewView::ZVTrimPreviewView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(viewSide, viewSide);
}

void ZVTrimPreviewView::setSideCheckboxes(ZVPlatformControl* top, ZVPlatformControl* right, ZVPlatformControl* bottom,
                                          ZVPlatformControl* left)
{
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    m_left = left;
    update();
}

platform::Rect ZVTrimPreviewView::rectOfCell(std::int32_t cell)
{
    return cell >= 1 && cell <= 9 ? kCells[cell].rect : platform::zeroRect;
}

// The cells do not overlap, so the search order does not alter the answer. The outer 4-point
// margin belongs to none: (2, 50) gives 0, while (10, 100) gives 1, the top left corner.
std::int32_t ZVTrimPreviewView::cellAtPoint(platform::Point point)
{
    for (std::int32_t cell : {1, 3, 5, 7, 2, 4, 6, 8, 9}) {
        if (contains(kCells[cell].rect, point))
            return cell;
    }
    return 0;
}

unsigned ZVTrimPreviewView::sidesOn() const
{
    unsigned sides = 0;
    const std::pair<const QPointer<ZVPlatformControl>*, unsigned> boxes[] = {
        {&m_top, Top}, {&m_right, Right}, {&m_bottom, Bottom}, {&m_left, Left}};
    for (const auto& [box, side] : boxes) {
        // A box that was not set or has been deleted leaves a null QPointer and counts as off.
        if (*box && (*box)->state() == 1)
            sides |= side;
    }
    return sides;
}

std::vector<std::pair<std::int32_t, double>> ZVTrimPreviewView::shadedCells() const
{
    // The pressed region: the border cells of the pressed cell's sides, or the centre alone.
    std::vector<bool> pressed(10, false);
    if (m_pressedRect == 9) {
        pressed[9] = true;
    } else if (m_pressedRect >= 1 && m_pressedRect <= 8) {
        // Pressing corner 1 (top and left) marks 1, 2, 3, 7 and 8; pressing edge 2 marks 1, 2 and
        // 3.
        for (int cell = 1; cell <= 8; ++cell)
            pressed[std::size_t(cell)] = (kCells[cell].sides & kCells[m_pressedRect].sides) != 0;
    }
    std::vector<std::pair<std::int32_t, double>> shaded;
    const unsigned on = sidesOn();
    for (int cell = 1; cell <= 8; ++cell) {
        // A pressed cell is left to the next loop, so it is shaded once, at 0.85, and not twice.
        if (!pressed[std::size_t(cell)] && (kCells[cell].sides & on))
            shaded.emplace_back(cell, 0.7);
    }
    for (int cell = 1; cell <= 9; ++cell) {
        if (pressed[std::size_t(cell)])
            shaded.emplace_back(cell, 0.85);
    }
    return shaded;
}

void ZVTrimPreviewView::paintEvent(QPaintEvent*)
{
    registerImages();
    QPainter p(this);
    p.drawImage(rect(), UmbraImages::imageNamed(frameImageName));
    const QImage shade = UmbraImages::imageNamed(shadeImageName);
    for (const auto& [cell, opacity] : shadedCells()) {
        const platform::Rect r = kCells[cell].rect;
        p.setOpacity(opacity);
        // Back to y-down: cell 2, at y 93 with height 17, lands at 114 - 93 - 17 = 4.
        p.drawImage(QRectF(r.origin.x, height() - r.origin.y - r.size.height, r.size.width, r.size.height), shade);
    }
}

platform::Point ZVTrimPreviewView::viewPoint(const QMouseEvent* event) const
{
    const QPointF position = event->position();
    return {position.x(), height() - position.y()};
}

void ZVTrimPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (const std::int32_t cell = cellAtPoint(viewPoint(event))) {
        m_pressedRect = cell;
        update();
    }
}

void ZVTrimPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dragging into the margin stores 0, and a release there changes no box.
    m_pressedRect = cellAtPoint(viewPoint(event));
    update();
}

void ZVTrimPreviewView::mouseReleaseEvent(QMouseEvent*)
{
    const std::int32_t cell = m_pressedRect;
    // Cleared before the boxes change, so the delegate and the next paint see no pressed cell.
    m_pressedRect = 0;
    const std::pair<QPointer<ZVPlatformControl>*, unsigned> boxes[] = {
        {&m_top, Top}, {&m_right, Right}, {&m_bottom, Bottom}, {&m_left, Left}};
    const auto setSides = [&](unsigned sides, int state) {
        for (const auto& [box, side] : boxes) {
            if ((sides & side) && *box)
                (*box)->setState(state);
        }
    };
    const unsigned on = sidesOn();
    if (cell == 1 || cell == 3 || cell == 5 || cell == 7) {
        const unsigned sides = kCells[cell].sides;
        // One side on is enough to switch both off: with top on and left off, corner 1 clears
        // both, and the next click sets both.
        setSides(sides, (on & sides) == 0 ? 1 : 0);
    } else if (cell == 2 || cell == 4 || cell == 6 || cell == 8) {
        const unsigned side = kCells[cell].sides;
        setSides(side, (on & side) ? 0 : 1);
    } else if (cell == 9) {
        int count = 0;
        for (const auto& [box, side] : boxes)
            count += *box ? (*box)->state() : 0;
        // With two sides on, the centre turns all four on; with three, it turns all off.
        setSides(All, count < 3 ? 1 : 0);
    }
    update();
    // The boxes already have their new states here, so the delegate can read them.
    if (m_sideDelegate)
        m_sideDelegate();
}
