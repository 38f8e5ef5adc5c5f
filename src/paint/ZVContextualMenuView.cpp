/*
 * Puts the pop-up window on the screen and decides which event takes it down. A blocking run waits
 * in a nested event loop that the application-wide event filter ends; a listening run returns at
 * once and leaves the decision to the application's event listener. Both close through
 * _hideMenu(), and a window hidden by other means arrives at windowDidHide() directly, so the
 * flags, the filter, the listener and the loop are wound up in one place.
 */
#include "paint/ZVContextualMenuView.h"

#include "paint/ZVRoundedRect.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

ZVApplication* application() { return ZVApplication::sharedApplication(); }

} // namespace

ZVContextualMenuView::ZVContextualMenuView(QWidget* parent) : QWidget(parent) {}

ZVContextualMenuView::~ZVContextualMenuView()
{
    if (ZVApplication* app = application())
        app->removeEventListener(this);
    if (m_observing)
        qApp->removeEventFilter(this);
}

QPoint ZVContextualMenuView::positionForScreenPoint(QPoint screenPoint, const QRect& availableArea, int windowWidth)
{
    QPoint position = screenPoint;
    // With an area from 0 to 1920 and a window 300 wide, a point at x 1800 would reach 2100, so
    // the corner moves to 1620. The edge is left() + width() because QRect::right() is one less.
    if (availableArea.left() > position.x())
        position.setX(availableArea.left());
    else if (position.x() + windowWidth > availableArea.left() + availableArea.width())
        position.setX(availableArea.left() + availableArea.width() - windowWidth);
    return position;
}

bool ZVContextualMenuView::shouldCancelWithEvent(const QEvent* event)
{
    if (!event || event->type() != QEvent::MouseButtonPress)
        return false;
    const ZVApplication::EventKind kind = ZVApplication::eventKindOf(event);
    return kind == ZVApplication::EventKind::LeftMouseDown || kind == ZVApplication::EventKind::RightMouseDown;
}

bool ZVContextualMenuView::isInPopUp(const QWidget* widget) const { return widget && widget->window() == window(); }

void ZVContextualMenuView::startTrackingWithEvent(const QEvent*, QPoint screenPoint, bool block)
{
    QWidget* panel = window();
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen, the rectangle starts at the point and is as wide as the panel, so the
    // position comes back unchanged.
    const QRect available = screen ? screen->availableGeometry() : QRect(screenPoint, panel->size());
    panel->move(positionForScreenPoint(screenPoint, available, panel->width()));
    panel->show();
    panel->raise();
    m_isVisible = true;
    m_keepOn = true;

    // A menu that opens closes the pop-up; the application's state is
    // watched by the window.
    qApp->installEventFilter(this);
    m_observing = true;
    ZVApplication* app = application();

    if (!block) {
        m_threadKeepOn = true;
        m_eventTimestamp = app ? app->currentEvent().timestamp : 0;
        if (app) {
            app->removeEventListener(this);
            app->addEventListener(this);
        }
        return;
    }

    QEventLoop loop;
    m_loop = &loop;
    // A quit() before exec() has no effect, so a run already ended must not enter the loop.
    if (m_keepOn)
        loop.exec();
    m_loop = nullptr;
    // stopListening() leaves the filter in place while m_loop is set, so a blocking run takes it
    // off here.
    if (m_observing) {
        qApp->removeEventFilter(this);
        m_observing = false;
    }
}

bool ZVContextualMenuView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
        _hideMenu();
        return false;
    }
    // m_loop is null in listening mode, which leaves presses to the listener. The filter also sees
    // events for objects that are not widgets, and the cast below needs a widget.
    if (!m_loop || !m_keepOn || !shouldCancelWithEvent(event) || !watched->isWidgetType())
        return false;
    if (isInPopUp(static_cast<QWidget*>(watched)))
        return false;
    // The press goes on to where it landed, so it still acts; the pop-up
    // counts as up until it has, so a click on the field that opened it
    // does not open it again.
    m_closingPress = true;
    _hideMenu();
    QTimer::singleShot(0, this, [this] {
        m_closingPress = false;
        if (!window()->isVisible())
            m_isVisible = false;
    });
    return false;
}

void ZVContextualMenuView::zvEventListenerEventReceived(QEvent* event)
{
    _hideWindowListenThreadCallbackWithEvent(event);
}

void ZVContextualMenuView::_hideWindowListenThreadCallbackWithEvent(const QEvent* event)
{
    if (!m_threadKeepOn || !shouldCancelWithEvent(event))
        return;
    ZVApplication* app = application();
    const ZVApplication::CurrentEvent current = app ? app->currentEvent() : ZVApplication::CurrentEvent();
    // Qt's stamps are in milliseconds, so 5250 becomes 5.25 to compare with the opening stamp. The
    // cast relies on shouldCancelWithEvent() having let only mouse presses through.
    const double timestamp =
        current.event == event ? current.timestamp : double(static_cast<const QInputEvent*>(event)->timestamp()) / 1000.0;
    if (timestamp <= m_eventTimestamp)
        return;
    if (current.event == event && isInPopUp(current.receiver))
        return;
    _hideMenu();
}

void ZVContextualMenuView::stopListening()
{
    m_threadKeepOn = false;
    if (ZVApplication* app = application())
        app->removeEventListener(this);
    if (m_observing && !m_loop) {
        qApp->removeEventFilter(this);
        m_observing = false;
    }
}

void ZVContextualMenuView::_hideMenu()
{
    // Hiding the window already leads to windowDidHide() through its hideEvent(). The direct call
    // covers a window that was not visible, so windowDidHide() must bear running twice.
    m_keepOn = false;
    if (window()->isVisible())
        window()->hide();
    windowDidHide();
}

void ZVContextualMenuView::windowDidHide()
{
    m_keepOn = false;
    // During a closing press the flag stays set; the zero timer in eventFilter() clears it later,
    // unless the window is up again by then.
    if (!m_closingPress)
        m_isVisible = false;
    stopListening();
    if (m_loop)
        m_loop->quit();
}

QPainterPath ZVContextualMenuView::bodyPath(const QRectF& bounds)
{
    QPainterPath body;
    appendRoundedRect(body, bounds, cornerRadius);
    return body;
}

void ZVContextualMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels: at width 200 the path runs
    // from 0.5 to 199.5 and the line covers 0 to 200.
    const QPainterPath body = bodyPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(body, QColor(27, 27, 27, qRound(0.97 * 255)));
    painter.setPen(QPen(QColor(50, 50, 50, qRound(0.95 * 255)), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(body);
}
