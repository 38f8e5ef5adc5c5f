/*
 * Asks the X server directly about windows, stacking, focus and pixels, so tests can check what
 * the server holds and not only what Qt believes. The queries take a connection, either Qt's own
 * from qtX11Connection() or that of a PrivateXServer, and each waits for the server's reply; a
 * null connection gives an empty result. The close and pointer helpers act through Qt's connection
 * or cursor and wait for the resulting event with an event filter. PrivateXServer runs an Xvfb
 * process and owns both it and the connection to it.
 */
#include "support/X11Windows.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zvtest {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

QString windowName(xcb_connection_t* connection, xcb_window_t window)
{
    // The UTF-8 name comes first and the older WM_NAME serves windows that have no _NET_WM_NAME.
    // The length is counted in units of four bytes, so up to 4096 bytes are read.
    for (const xcb_atom_t property : {atom(connection, "_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QString name;
        if (reply && xcb_get_property_value_length(reply) > 0)
            name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        std::free(reply);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QByteArray propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    QByteArray value;
    // The server answers with type None when the window lacks the property. When the property has
    // another type than asked for, it sends no data, so the result is empty then too.
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// Notes a close event and lets it through, so the window still handles the close as usual.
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

class MotionSeen : public QObject {
public:
    explicit MotionSeen(const QPoint& global) : m_global(global) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Spontaneous events come from the window system. Mouse moves a test sends within the
        // program are not counted, nor are real ones at another position.
        if (event->type() == QEvent::MouseMove && event->spontaneous()
            && static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == m_global)
            seen = true;
        return false;
    }
    bool seen = false;

private:
    QPoint m_global;
};

} // namespace

// Lists the root's direct children from the bottom of the stack to the top, the order in which the
// server reports them.
std::vector<X11Window> x11StackingOrder(xcb_connection_t* connection)
{
    std::vector<X11Window> windows;
    if (!connection)
        return windows;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, rootOf(connection)), nullptr);
    if (!tree)
        return windows;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        X11Window window;
        window.id = children[i];
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        // A window can vanish between the tree query and this one; the missing reply then counts
        // as not viewable.
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        window.name = windowName(connection, children[i]);
        const QByteArray pid = propertyOf(connection, children[i], pidAtom, XCB_ATOM_CARDINAL);
        // Format 32 values arrive in this machine's byte order, so the four bytes are read as they
        // are. Without the property, pid keeps its initial value.
        if (pid.size() >= 4)
            window.pid = *reinterpret_cast<const quint32*>(pid.constData());
        windows.push_back(window);
    }
    std::free(tree);
    return windows;
}

std::vector<X11Window> topLevelWindows()
{
    return x11StackingOrder(qtX11Connection());
}

// Keeps the bottom-to-top order, so the last name is the topmost window. Windows that share a name
// each add an entry.
QStringList x11ViewableStacking(xcb_connection_t* connection, const QStringList& names)
{
    QStringList stacking;
    for (const X11Window& window : x11StackingOrder(connection)) {
        if (window.viewable && names.contains(window.name))
            stacking.append(window.name);
    }
    return stacking;
}

quint32 x11WindowNamed(xcb_connection_t* connection, const QString& name)
{
    const std::vector<X11Window> windows = x11StackingOrder(connection);
    // Goes from the top down, so of several viewable windows with this name the topmost is
    // returned, and 0 when there is none.
    for (auto each = windows.rbegin(); each != windows.rend(); ++each) {
        if (each->viewable && each->name == name)
            return each->id;
    }
    return 0;
}

quint32 x11InputFocus(xcb_connection_t* connection)
{
    if (!connection)
        return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    // Besides a window this can be 0 for no focus or 1 for focus that follows the pointer, as the
    // X protocol defines.
    const quint32 focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

// Reads the list a window manager keeps on the root window, bottom first. It is empty when no
// window manager has set it.
std::vector<quint32> x11ClientStacking(xcb_connection_t* connection)
{
    std::vector<quint32> windows;
    if (!connection)
        return windows;
    const QByteArray list =
        propertyOf(connection, rootOf(connection), atom(connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // Each window ID takes four bytes, so a value of 12 bytes is read at 0, 4 and 8 and gives
    // three windows.
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4)
        windows.push_back(*reinterpret_cast<const quint32*>(list.constData() + at));
    return windows;
}

quint32 x11ActiveWindow(xcb_connection_t* connection)
{
    if (!connection)
        return 0;
    const QByteArray active =
        propertyOf(connection, rootOf(connection), atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.size() >= 4 ? *reinterpret_cast<const quint32*>(active.constData()) : 0;
}

QString x11WindowName(xcb_connection_t* connection, quint32 window)
{
    return connection ? windowName(connection, window) : QString();
}

QRect x11WindowRect(xcb_connection_t* connection, quint32 window)
{
    if (!connection)
        return {};
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    // A window's own geometry gives its position within its parent, which may be a window
    // manager's frame. Translating its corner to the root gives the screen position: a client at
    // (4, 24) in a borderless frame at (100, 100) is at (104, 124).
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, rootOf(connection), 0, 0), nullptr);
    // Either reply is null when the window is gone, and the rectangle is then null as well.
    const QRect rect = geometry && origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
    std::free(geometry);
    std::free(origin);
    return rect;
}

QImage x11Screenshot(xcb_connection_t* connection)
{
    if (!connection)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    // The image is built only when the data holds four bytes a pixel, 9216000 bytes for a screen
    // of 1920 by 1200. A shallower screen gives a null image.
    if (xcb_get_image_data_length(reply) >= screen->width_in_pixels * screen->height_in_pixels * 4)
        image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                       QImage::Format_RGB32)
                    .copy();
    // The image made from the reply only points into its data, so the copy above must be taken
    // before this.
    std::free(reply);
    return image;
}

// The connection stays Qt's: callers must not disconnect it. Null on other platforms, such as
// offscreen, where the helpers that need it give up.
xcb_connection_t* qtX11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Sends the message a window manager sends when the user clicks the close button. True means it
// was sent, not that the window closed.
bool sendWindowManagerClose(quint32 windowId)
{
    xcb_connection_t* x = qtX11Connection();
    if (!x)
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    message.type = atom(x, "WM_PROTOCOLS");
    message.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(x, 0, windowId, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // xcb holds requests in a buffer, so without the flush the message might not leave while the
    // caller waits.
    xcb_flush(x);
    return true;
}

bool sendWindowManagerClose(QWidget* window)
{
    if (!window || !qtX11Connection())
        return false;
    // Returns once the window has been offered the close.
    CloseSeen seen;
    // Handling the close can delete the window during the wait below, and the QPointer then turns
    // null, so the filter is not removed from a dead object.
    const QPointer<QWindow> native = window->window()->windowHandle();
    if (!native)
        return false;
    // The filter goes in before the message is sent, so the close cannot slip by unseen.
    native->installEventFilter(&seen);
    sendWindowManagerClose(quint32(window->window()->winId()));
    const bool delivered = QTest::qWaitFor([&seen] { return seen.seen; }, 5000);
    if (native)
        native->removeEventFilter(&seen);
    return delivered;
}

bool movePointerTo(const QPoint& global)
{
    // Setting the pointer where it already is makes no motion event, and the wait below would run
    // out.
    if (QCursor::pos() == global)
        return true;
    MotionSeen seen(global);
    // A filter on the application sees events for all its objects, so it does not matter which
    // window lies under the pointer. If none of them gets the motion, the result is false after
    // two seconds.
    qApp->installEventFilter(&seen);
    QCursor::setPos(global);
    const bool delivered = QTest::qWaitFor([&seen] { return seen.seen; }, 2000);
    qApp->removeEventFilter(&seen);
    return delivered;
}

PrivateXServer::~PrivateXServer()
{
    // Our connection is closed while the server still runs, then the server is asked to end and is
    // killed if it has not done so within five seconds.
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

bool PrivateXServer::start(const QString& screen)
{
    // The server writes the display number it took on the descriptor named.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output carries the display number, so the server's messages are kept out of it.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000))
        return false;
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    // The number can arrive in pieces, and only the line feed marks it complete: "1" and then
    // "2\n" make display :12. The loop also ends after about ten seconds or when the server exits.
    while (!number.contains('\n') && waited.elapsed() < 10000 && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return false;
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        // xcb_connect returns an object even when it fails, and that too has to be released. The
        // server process is left to the destructor.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    return true;
}

} // namespace zvtest
