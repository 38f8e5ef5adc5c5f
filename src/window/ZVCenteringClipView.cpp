/*
 * Holds the canvas inside a scrolling area, centres it when it is smaller than the area and limits
 * how far it scrolls when it is larger. The scroll position is the bounds origin, in coordinates
 * whose y runs upward, while Qt's widget points run downward; two conversion methods join them.
 * Wheel, scrollers, drags and resizes work out a wanted origin, constrain it by the windowed or
 * the full-screen rule and hand it to scrollToPoint, which moves the canvas and tells the scroll
 * view. Presses beside the canvas are offered to it first, and a notification carries the chosen
 * background colour.
 */
#include "window/ZVCenteringClipView.h"

#include "app/ZVApplication.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "controls/UmbraImages.h"
#include "window/ZVCustomWindow.h"
#include "window/ZVCustomWindowParts.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVRulerView.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QIcon>
#include <QPixmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Points scrolled by one step of the wheel.
constexpr double kWheelStep = 30;
// The depth of the full-screen edge zones, and what one point of depth scrolls.
constexpr double kEdgeZone = 15;
constexpr double kEdgeSpeed = 1.5;

// Halves go away from zero for negative values too: -150.5 becomes -151. Centred origins are
// negative, so the direction matters.
double roundHalfAway(double value) { return std::round(value); }

} // namespace

// An unknown code, such as a stray stored value, falls to black. Black is pure only in full
// screen; in a window it is a dark grey of 22 out of 255.
QColor ZVCenteringClipView::backgroundColorForCode(int code, bool fullScreen)
{
    switch (code) {
    case WhiteBackground:
        return QColor::fromRgbF(1, 1, 1, 1);
    case GrayBackground:
        return QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1);
    case BlackBackground:
    default:
        return fullScreen ? QColor::fromRgbF(0, 0, 0, 1) : QColor::fromRgbF(22.0f / 255.0f, 22.0f / 255.0f, 22.0f / 255.0f, 1);
    }
}

// The difference d is the farthest scroll. A canvas of 500 in a view of 800 gives d = -300 and the
// origin -150, which centres it. A canvas of 1000 gives d = 200, so a wanted 250 becomes 200 and
// -20 becomes 0.
double ZVCenteringClipView::constrainedScrollCoordinate(double wanted, double canvasSize, double boundsSize)
{
    const float d = float(canvasSize) - float(boundsSize);
    if (d < 0)
        return roundHalfAway(d / 2.0f);
    const double limited = std::min(float(wanted), d);
    return roundHalfAway(limited > 0 ? limited : 0);
}

// Keeps at least 35 points of a larger canvas in view instead of stopping at its edges: for a
// canvas of 1000 in a view of 800 the origin may run from -765 to 965.
double ZVCenteringClipView::fullScreenConstrainedCoordinate(double wanted, double canvasSize, double boundsSize)
{
    if (wanted > canvasSize - 35)
        return roundHalfAway(canvasSize - 35);
    return roundHalfAway(std::max(wanted, 35 - boundsSize));
}

ZVCenteringClipView::ZVCenteringClipView(QWidget* parent) : QWidget(parent)
{
    // Promises Qt that paintEvent covers the whole dirty area, which its background fill does
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves with no button down must arrive too, since they choose the cursor.
    setMouseTracking(true);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    if (!defaults.hasValueForKey(BackgroundColorKey))
        defaults.setInteger(BlackBackground, BackgroundColorKey);
    m_customBackgroundColor = int(defaults.integerForKey(BackgroundColorKey));
    // The colour changes here and not where the menu item is chosen, so clip views other than the
    // one with the menu follow the same choice.
    m_colorObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ChangeBackgroundColorNotification, nullptr, [this](const platform::Notification& notification) {
            m_customBackgroundColor = notification.userInfo.value(BackgroundColorUserInfoKey).toInt();
            update();
            platform::UserDefaults::standardUserDefaults().setInteger(m_customBackgroundColor, BackgroundColorKey);
        });
}

ZVCenteringClipView::~ZVCenteringClipView()
{
    // The observer's block captures this object, so it has to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(m_colorObserver);
    if (m_view)
        m_view->setClipView(nullptr);
}

void ZVCenteringClipView::setDocumentView(ZVView* view)
{
    if (m_view)
        m_view->setClipView(nullptr);
    m_view = view;
    if (!view)
        return;
    // Qt hides a widget when it is given a new parent, hence the show() below. The size is
    // recorded first, so that setNeedsDisplay does not take the new canvas for a resized one.
    view->setParent(this);
    view->setClipView(this);
    m_lastDocumentSize = view->frame().size;
    view->show();
    reflectScrolledClipView();
}

QColor ZVCenteringClipView::currentBackgroundColor() const
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    // The colour follows the application's full-screen state, whereas the scrolling rules ask the
    // window itself.
    return backgroundColorForCode(m_customBackgroundColor, application && application->isFullScreen());
}

bool ZVCenteringClipView::windowIsInFullScreen() const
{
    const auto* custom = qobject_cast<const ZVCustomWindow*>(window());
    return custom && custom->isInFullScreen();
}

// Geometry.

platform::Rect ZVCenteringClipView::bounds() const
{
    return {m_boundsOrigin, {double(width()), double(height())}};
}

platform::Rect ZVCenteringClipView::documentVisibleRect() const
{
    return m_view ? m_view->visibleRect() : platform::zeroRect;
}

platform::Point ZVCenteringClipView::constrainScrollPoint(platform::Point p) const
{
    if (!m_view)
        return p;
    const platform::Size canvas = m_view->frame().size;
    return {constrainedScrollCoordinate(p.x, canvas.width, width()),
            constrainedScrollCoordinate(p.y, canvas.height, height())};
}

// Takes the point as it is: callers constrain it first. An unchanged origin returns before any
// repaint or scroller update.
void ZVCenteringClipView::scrollToPoint(platform::Point p)
{
    if (p == m_boundsOrigin)
        return;
    m_boundsOrigin = p;
    if (m_view)
        m_view->setFrameOrigin(m_view->frame().origin); // places the drawable again
    reflectScrolledClipView();
    update();
}

// Touches only an axis on which the view is larger than the canvas; on the other the scroll
// position stays.
void ZVCenteringClipView::centerDocument()
{
    if (!m_view)
        return;
    const platform::Size canvas = m_view->frame().size;
    platform::Point origin = m_boundsOrigin;
    if (width() > canvas.width)
        origin.x = roundHalfAway((canvas.width - width()) / 2);
    if (height() > canvas.height)
        origin.y = roundHalfAway((canvas.height - height()) / 2);
    scrollToPoint(origin);
    // Repaints even when the origin stayed the same and scrollToPoint returned early, as the
    // canvas may have changed size around it.
    update();
}

platform::Point ZVCenteringClipView::fsAutoScrollConstrainedPoint(platform::Point p) const
{
    const platform::Size canvas = m_view ? m_view->frame().size : platform::Size{};
    return {fullScreenConstrainedCoordinate(p.x, canvas.width, width()),
            fullScreenConstrainedCoordinate(p.y, canvas.height, height())};
}

void ZVCenteringClipView::documentFrameChanged()
{
    if (m_inFrameChange || !m_view)
        return;
    // Scrolling sets the canvas's frame origin, which can bring a call back here; the flag ends
    // that loop. The new size is stored before scrolling, so setNeedsDisplay sees no further
    // change.
    m_inFrameChange = true;
    m_lastDocumentSize = m_view->frame().size;
    // In full screen the canvas may lie off centre or partly out of view, so a change of its size
    // leaves the position alone.
    if (!windowIsInFullScreen()) {
        scrollToPoint(constrainScrollPoint(m_boundsOrigin));
        centerDocument();
    }
    reflectScrolledClipView();
    m_inFrameChange = false;
}

void ZVCenteringClipView::setNeedsDisplay()
{
    // The canvas asks for this whenever its frame may have changed.
    if (m_view && m_view->frame().size != m_lastDocumentSize)
        documentFrameChanged();
    update();
}

void ZVCenteringClipView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_view)
        return;
    // The windowed limits would pull back a canvas moved freely in full screen, so only centring
    // applies there.
    if (!windowIsInFullScreen())
        scrollToPoint(constrainScrollPoint(m_boundsOrigin));
    centerDocument();
    m_view->windowDidResize();
    reflectScrolledClipView();
}

void ZVCenteringClipView::reflectScrolledClipView()
{
    if (m_scrollView)
        m_scrollView->reflectScrolledClipView(*this);
}

void ZVCenteringClipView::scrollersDidMove(int horizontalValue, int verticalValue)
{
    if (!m_view)
        return;
    // An axis on which the canvas fits ignores its scroller and keeps the centred origin. For a
    // canvas 1000 high in a view of 800, the vertical value 0 gives the origin 200, the top, and
    // 200 gives 0, the bottom.
    const platform::Size canvas = m_view->frame().size;
    platform::Point origin = m_boundsOrigin;
    if (canvas.width > width())
        origin.x = horizontalValue;
    // The vertical scroller counts from the top; the bounds from the bottom.
    if (canvas.height > height())
        origin.y = canvas.height - height() - verticalValue;
    scrollToPoint(windowIsInFullScreen() ? origin : constrainScrollPoint(origin));
}

double ZVCenteringClipView::verticalScrollerWidth() const
{
    const QScrollBar* bar = m_scrollView ? m_scrollView->verticalScrollBar() : nullptr;
    return bar && bar->isVisible() ? bar->width() : 0;
}

double ZVCenteringClipView::horizontalScrollerHeight() const
{
    const QScrollBar* bar = m_scrollView ? m_scrollView->horizontalScrollBar() : nullptr;
    return bar && bar->isVisible() ? bar->height() : 0;
}

bool ZVCenteringClipView::hasHorizontalScroller() const
{
    // Asks the policy and not the visibility, so a scroller that is hidden only because it is not
    // needed still counts.
    return m_scrollView && m_scrollView->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

bool ZVCenteringClipView::rulersVisible() const
{
    return m_scrollView && m_scrollView->rulersVisible();
}

ZVViewRuler* ZVCenteringClipView::horizontalRuler()
{
    return m_scrollView ? m_scrollView->horizontalRulerView() : nullptr;
}

ZVViewRuler* ZVCenteringClipView::verticalRuler()
{
    return m_scrollView ? m_scrollView->verticalRulerView() : nullptr;
}

QPointF ZVCenteringClipView::widgetPointFromClipPoint(platform::Point p) const
{
    // With a height of 600 and the origin at y = 100, clip y 100 lands on the widget's bottom
    // edge, 600, and clip y 700 on its top, 0. clipPointFromWidgetPoint is the exact inverse, and
    // the two must change together.
    return {p.x - m_boundsOrigin.x, height() - (p.y - m_boundsOrigin.y)};
}

platform::Point ZVCenteringClipView::clipPointFromWidgetPoint(QPointF p) const
{
    return {m_boundsOrigin.x + p.x(), m_boundsOrigin.y + (height() - p.y())};
}

// Scrolling by wheel and by dragging.

void ZVCenteringClipView::scrollWheel(const ZVViewEvent& event)
{
    // The signs differ because y runs upward: a positive deltaY raises the origin and shows a
    // higher part of the canvas. One wheel step moves 30 points.
    const platform::Point wanted{m_boundsOrigin.x - event.deltaX * kWheelStep,
                                 m_boundsOrigin.y + event.deltaY * kWheelStep};
    scrollToPoint(windowIsInFullScreen() ? fsAutoScrollConstrainedPoint(wanted) : constrainScrollPoint(wanted));
}

bool ZVCenteringClipView::autoscroll(const ZVViewEvent& event)
{
    QWidget* top = window();
    if (!top)
        return false;
    // Full screen scrolls while the pointer is inside an edge zone, faster the deeper it goes: at
    // x = 5 the step is (15 - 5) * -1.5 = -15 points. The result is true even when nothing moved.
    if (windowIsInFullScreen()) {
        const QPointF inWindow = top->mapFromGlobal(event.screenLocation);
        const double x = inWindow.x();
        const double y = top->height() - inWindow.y(); // from the bottom
        const double w = top->width();
        const double h = top->height();
        double dx = 0, dy = 0;
        if (x < kEdgeZone)
            dx = (kEdgeZone - x) * -kEdgeSpeed;
        else if (x > w - kEdgeZone)
            dx = (x - (w - kEdgeZone)) * kEdgeSpeed;
        if (y < kEdgeZone)
            dy = (kEdgeZone - y) * -kEdgeSpeed;
        else if (y > h - kEdgeZone)
            dy = (y - (h - kEdgeZone)) * kEdgeSpeed;
        scrollToPoint(fsAutoScrollConstrainedPoint({m_boundsOrigin.x + dx, m_boundsOrigin.y + dy}));
        // Sent whenever the pointer is in an edge zone, even if the limits kept the origin where
        // it was. The event is passed by address and is the caller's, so an observer must not keep
        // it.
        if (dx != 0 || dy != 0)
            platform::NotificationCenter::defaultCenter().postNotification(FullScreenScrolledNotification, &event);
        return true;
    }
    // Outside full screen: towards the pointer when it has left the clip view.
    const platform::Point p = clipPointFromWidgetPoint(mapFromGlobal(event.screenLocation));
    // The step equals the distance by which the pointer has left the bounds: 12 points past the
    // right edge scrolls 12 points.
    const platform::Rect b = bounds();
    platform::Point origin = b.origin;
    if (p.x < platform::minX(b))
        origin.x -= platform::minX(b) - p.x;
    else if (p.x > platform::maxX(b))
        origin.x += p.x - platform::maxX(b);
    if (p.y < platform::minY(b))
        origin.y -= platform::minY(b) - p.y;
    else if (p.y > platform::maxY(b))
        origin.y += p.y - platform::maxY(b);
    const platform::Point before = m_boundsOrigin;
    scrollToPoint(constrainScrollPoint(origin));
    // Compares the origins after constraining, so a drag against the canvas's limit reports false.
    return m_boundsOrigin != before;
}

// Presses outside the canvas.

ZVViewEvent ZVCenteringClipView::canvasEvent(const QMouseEvent& event, ZVViewEvent::Type type) const
{
    ZVViewEvent e;
    e.type = type;
    const platform::Point p = clipPointFromWidgetPoint(event.position());
    const platform::Point frameOrigin = m_view ? m_view->frame().origin : platform::Point{};
    // Taking away the frame's origin turns a clip point into a canvas point; for a press left of
    // or below the canvas it comes out negative.
    e.locationInView = {p.x - frameOrigin.x, p.y - frameOrigin.y};
    e.screenLocation = event.globalPosition();
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event.modifiers());
    // Qt counts in milliseconds, the event in seconds. The event number further down is the
    // millisecond stamp plus one, so a stamp of 0 still gives 1.
    e.timestamp = double(event.timestamp()) / 1000.0;
    e.clickCount = type == ZVViewEvent::Type::LeftMouseDown ? 1 : 0;
    e.pressure = event.buttons() ? 1.0f : 0.0f;
    e.eventNumber = qint64(event.timestamp()) + 1;
    return e;
}

void ZVCenteringClipView::mousePressEvent(QMouseEvent* event)
{
    // Each press decides anew who gets the drag and release that follow; the flag is set again
    // only if the canvas takes this press.
    m_documentViewIsHandlingEvents = false;
    if (platform::KeyCodes::isRightClick(event->button(), event->modifiers())) {
        if (QMenu* menu = menuForEvent()) {
            // popup() returns at once and the menu is a child of this view, so without this
            // attribute a menu would pile up with each right click.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(event->globalPosition().toPoint());
        }
        event->accept();
        return;
    }
    if (!m_view || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const platform::Point p = clipPointFromWidgetPoint(event->position());
    const platform::Rect frame = m_view->frame();
    // The ranges are shifted by one point: for a canvas of 100 by 100 at the origin, x counts as
    // inside from 0 to below 99 and y from 1 to below 100.
    const bool inside = p.x >= frame.origin.x && p.x < frame.origin.x + frame.size.width - 1
                        && p.y >= frame.origin.y + 1 && p.y < frame.origin.y + 1 + frame.size.height - 1;
    const ZVViewEvent e = canvasEvent(*event, ZVViewEvent::Type::LeftMouseDown);
    if (!inside && m_view->wantsToHandleOutsideEvent(e)) {
        m_documentViewIsHandlingEvents = true;
        m_view->mouseDown(e);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZVCenteringClipView::mouseMoveEvent(QMouseEvent* event)
{
    // Tests the flag and not the position, so a drag begun outside goes on reaching the canvas
    // after it crosses onto it.
    if (m_documentViewIsHandlingEvents && m_view && (event->buttons() & Qt::LeftButton)) {
        m_view->_mouseDragged(canvasEvent(*event, ZVViewEvent::Type::LeftMouseDragged));
        event->accept();
        return;
    }
    updateCursorAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void ZVCenteringClipView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_documentViewIsHandlingEvents && m_view && event->button() == Qt::LeftButton) {
        m_view->_mouseUp(canvasEvent(*event, ZVViewEvent::Type::LeftMouseUp));
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZVCenteringClipView::wheelEvent(QWheelEvent* event)
{
    // Accepted at the start, whatever follows, so that the event does not travel on to a parent
    // widget and scroll there as well.
    event->accept();
    ZVViewEvent e;
    e.type = ZVViewEvent::Type::ScrollWheel;
    const platform::Point p = clipPointFromWidgetPoint(event->position());
    const platform::Rect frame = m_view ? m_view->frame() : platform::zeroRect;
    e.locationInView = {p.x - frame.origin.x, p.y - frame.origin.y};
    e.screenLocation = event->globalPosition();
    e.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event->modifiers());
    // Qt reports 120 units for one notch of a common wheel, so a notch becomes 1 and finer devices
    // give fractions.
    e.deltaX = event->angleDelta().x() / 120.0;
    e.deltaY = event->angleDelta().y() / 120.0;
    // The canvas is asked only when the pointer is beside it; otherwise, or if it declines, the
    // clip view scrolls.
    if (m_view && !platform::pointInRect(p, frame) && m_view->wantsToHandleOutsideEvent(e)) {
        m_view->scrollWheel(e);
        return;
    }
    scrollWheel(e);
}

void ZVCenteringClipView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right-button press has shown the menu already.
    event->accept();
}

bool ZVCenteringClipView::acceptsFirstMouse()
{
    // Good for one question: reading the flag clears it, so the next call answers false unless it
    // has been set again.
    return std::exchange(m_temporalyAcceptFirstMouse, false);
}

// Drawing.

void ZVCenteringClipView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, currentBackgroundColor());
    if (!m_view)
        return;
    const platform::Rect frame = m_view->frame();
    // The outline runs in the one-point ring around the canvas, so it does not cover the canvas's
    // own edge.
    const platform::Rect grown = platform::insetRect(frame, -1, -1);
    const QPointF topLeft = widgetPointFromClipPoint({grown.origin.x, platform::maxY(grown)});
    const QRectF outline(topLeft, QSizeF(grown.size.width, grown.size.height));
    if (outline.intersects(dirty)) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // Moving in by half a pixel puts the one-pixel pen on pixel centres, which keeps the line
        // sharp.
        painter.drawRect(outline.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_view->wantsClipViewDrawing()) {
        // Clip-view coordinates, y up, onto the widget.
        painter.setTransform(QTransform(1, 0, 0, -1, -m_boundsOrigin.x, height() + m_boundsOrigin.y));
        // QRect's bottom is its last row, not the edge below it: a rectangle 50 high from 0 has
        // the bottom 49. Adding 1 gives the true lower edge, the low corner once y runs upward.
        const QPointF low = clipPointFromWidgetPoint(dirty.bottomLeft() + QPointF(0, 1)).toQPointF();
        m_view->clipViewDrawRectInRect(painter, {low.x(), low.y(), double(dirty.width()), double(dirty.height())});
    }
}

// Cursors: the tool's cursor around the canvas when it applies there too,
// the arrow over the resize corner when no scrollers are shown.

void ZVCenteringClipView::invalidateCursorRects()
{
    // No mouse event is at hand here, so the pointer's place is asked for.
    updateCursorAt(mapFromGlobal(QCursor::pos()));
}

void ZVCenteringClipView::updateCursorAt(QPointF widgetPoint)
{
    if (!m_view || !m_view->currentCursorWantsCanvasSupport()) {
        unsetCursor();
        return;
    }
    const bool scrollersHidden = !hasHorizontalScroller();
    // The corner is the lower right square of 15 points, and it takes precedence over the tool's
    // cursor.
    const bool inResizeCorner =
        scrollersHidden && widgetPoint.x() >= width() - kEdgeZone && widgetPoint.y() >= height() - kEdgeZone;
    if (inResizeCorner) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (const ZVViewCursor& cursor = m_view->currentCursor())
        setCursor(*cursor);
    else
        unsetCursor();
}

// The background-colour menu.

QMenu* ZVCenteringClipView::menuForEvent()
{
    auto* menu = new QMenu(QStringLiteral("Fullscreen Backgound Color"), this);
    struct Item {
        const char* title;
        int tag;
        const char* image;
    };
    const Item items[] = {{"Black", BlackBackground, "BlackColorLabel"},
                          {"Gray", GrayBackground, "GreyColorLabel"},
                          {"White", WhiteBackground, "WhiteColorLabel"}};
    // Must come before the loop, which looks the label images up by name.
    registerCustomWindowImages();
    // An action group is exclusive by default, so one colour at most is ticked. As a child of the
    // menu it is deleted along with it.
    auto* group = new QActionGroup(menu);
    for (const Item& item : items) {
        QAction* action = menu->addAction(ZVLocalizedString(item.title));
        action->setData(item.tag);
        action->setIcon(QIcon(QPixmap::fromImage(UmbraImages::imageNamed(QString::fromLatin1(item.image)))));
        action->setCheckable(true);
        action->setChecked(item.tag == m_customBackgroundColor);
        group->addAction(action);
        // Copied because the handler runs after this method has returned and its local array is
        // gone.
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { changeFullscreenBackgroundColor(tag); });
    }
    return menu;
}

void ZVCenteringClipView::changeFullscreenBackgroundColor(int code)
{
    // Only posts; the observer set up in the constructor stores the colour, repaints and saves the
    // choice to the defaults.
    platform::NotificationCenter::defaultCenter().postNotification(ChangeBackgroundColorNotification, this,
                                                                    {{BackgroundColorUserInfoKey, code}});
}

ZVView* ZVCenteringClipView::documentView() const
{
    return m_view;
}
