#include "support/X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zvtest {

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

QByteArray propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    QByteArray value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

class CloseSeen : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            seen = true;
        return false;
    }
    bool seen = false;
};

} // namespace

bool sendWindowManagerClose(quint32 windowId)
{
    xcb_connection_t* x = connection();
    if (!x)
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    message.type = atomNamed(x, "WM_PROTOCOLS");
    message.data.data32[0] = atomNamed(x, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, windowId, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    return true;
}

bool sendWindowManagerClose(QWidget* window)
{
    if (!window || !connection())
        return false;
    // Returns once the window has been offered the close.
    CloseSeen seen;
    const QPointer<QWindow> native = window->window()->windowHandle();
    if (!native)
        return false;
    native->installEventFilter(&seen);
    sendWindowManagerClose(quint32(window->window()->winId()));
    const bool delivered = QTest::qWaitFor([&seen] { return seen.seen; }, 5000);
    if (native)
        native->removeEventFilter(&seen);
    return delivered;
}

std::vector<X11Window> topLevelWindows()
{
    std::vector<X11Window> windows;
    xcb_connection_t* x = connection();
    if (!x)
        return windows;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    if (!tree)
        return windows;
    const xcb_atom_t pidAtom = atomNamed(x, "_NET_WM_PID");
    const xcb_atom_t nameAtom = atomNamed(x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atomNamed(x, "UTF8_STRING");
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
        X11Window window;
        window.id = children[index];
        const QByteArray pid = propertyOf(x, children[index], pidAtom, XCB_ATOM_CARDINAL);
        if (pid.size() >= 4)
            window.pid = *reinterpret_cast<const quint32*>(pid.constData());
        window.title = QString::fromUtf8(propertyOf(x, children[index], nameAtom, utf8));
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[index]), nullptr);
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        windows.push_back(window);
    }
    std::free(tree);
    return windows;
}

} // namespace zvtest
