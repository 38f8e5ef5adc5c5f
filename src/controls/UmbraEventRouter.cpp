/*
 * One filter on the application object sees input events before their receivers do. eventFilter()
 * lets other event types pass, notes the path of key events, then offers the event to the dark
 * panel around the receiver. Only if the panel lets it go on may a mouse event be handed to a
 * content view with disabled hits instead. The recorded key path lives in the single installed
 * router, and panels read it back through isFirstReceiverOfKeyEvent().
 */
#include "controls/UmbraEventRouter.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraContentViewHost.h"
#include "controls/UmbraPanel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

namespace {

bool isRoutedEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

QWidget* receivingWidget(QObject* watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched);
    // A shortcut event goes to the QShortcut object, so its parent widget stands in to find the
    // window.
    if (auto* shortcut = qobject_cast<QShortcut*>(watched))
        return qobject_cast<QWidget*>(shortcut->parent());
    return nullptr;
}

UmbraContentView* enclosingContentView(QWidget* widget)
{
    // The search starts at the parent, so a content view that receives the event is not returned
    // as its own enclosing view.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<UmbraContentView*>(w))
            return view;
        // The window itself has been tested by now; going further would reach the owner of a tool
        // window.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

namespace {

QPointer<UmbraEventRouter>& installedRouter()
{
    static QPointer<UmbraEventRouter> router;
    return router;
}

} // namespace

void UmbraEventRouter::install()
{
    QPointer<UmbraEventRouter>& router = installedRouter();
    QCoreApplication* application = QCoreApplication::instance();
    if (router || !application)
        return;
    router = new UmbraEventRouter(application);
    application->installEventFilter(router);
}

bool UmbraEventRouter::isFirstReceiverOfKeyEvent(const QWidget* widget, const QEvent* event)
{
    const UmbraEventRouter* router = installedRouter();
    // An event the router has not recorded counts as a first delivery.
    if (!router || router->m_keyEvent != event)
        return true;
    return router->m_keyFirstReceiver == widget;
}

// Qt hands an ignored key event to each parent in turn, the same event
// object each time: a delivery to the parent of the last receiver continues
// the same journey.
void UmbraEventRouter::followKeyEvent(QWidget* receiver, QEvent* event)
{
    // When a text field ignores a key, the same event comes next with the field's parent as
    // receiver: the first receiver stays the field, and the parent is not taken for the start.
    const bool continuation = event == m_keyEvent && m_keyReceiver && m_keyReceiver->parentWidget() == receiver;
    if (!continuation)
        m_keyFirstReceiver = receiver;
    m_keyEvent = event;
    m_keyReceiver = receiver;
}

bool UmbraEventRouter::eventFilter(QObject* watched, QEvent* event)
{
    // sendEvent() passes through this filter again, so nothing is routed while a redirect is under
    // way.
    if (m_redirecting || !isRoutedEvent(event->type()))
        return false;
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType())
        followKeyEvent(static_cast<QWidget*>(watched), event);
    // Qt hands an ignored mouse event on to the parents as copies that are no
    // longer spontaneous: only the first delivery of a press is looked at.
    const bool pointerEvent = event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease
        && event->type() != QEvent::Shortcut;
    if (pointerEvent && !event->spontaneous())
        return false;
    QWidget* receiver = receivingWidget(watched);
    if (!receiver)
        return false;
    if (auto* panel = qobject_cast<UmbraPanel*>(receiver->window())) {
        if (panel->dispatchEvent(receiver, event))
            return true;
    }
    // For a shortcut the watched object is not the widget, so the panel alone has a say in it.
    return watched == receiver && redirectToHitDisabledContentView(receiver, event);
}

// The content view answers the hit test for every point but the close
// button's, so a click on a control lands on the background instead.
bool UmbraEventRouter::redirectToHitDisabledContentView(QWidget* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
        return false;
    UmbraContentView* view = enclosingContentView(receiver);
    if (!view || !view->isHitDisabled())
        return false;
    UmbraContentViewHost* host = view->host();
    QWidget* closeButton = host ? host->blackWindowCloseButton() : nullptr;
    if (closeButton && (receiver == closeButton || closeButton->isAncestorOf(receiver)))
        return false;
    QMouseEvent redirected(type, view->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                           mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                           mouse->pointingDevice());
    m_redirecting = true;
    QCoreApplication::sendEvent(view, &redirected);
    m_redirecting = false;
    // The control does not get the event, whether or not the view accepted it.
    return true;
}
