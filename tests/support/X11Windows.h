#pragma once

// What the X server itself says about the windows, for tests that must not
// trust Qt's own flags: the stacking order of the top-level windows of every
// client (the editor processes a test starts included), the window with the
// input focus, a screenshot of the root; the window manager's close request;
// and a private X server for tests that need the stacking and the focus to
// themselves while other tests run against the shared display.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

struct xcb_connection_t;
class QPoint;
class QRect;
class QWidget;

namespace zvtest {

struct X11Window {
    quint32 id = 0;
    qint64 pid = 0; // _NET_WM_PID, 0 when the client sets none
    QString name;
    bool viewable = false;
};

// The root's children, bottom to top.
std::vector<X11Window> x11StackingOrder(xcb_connection_t* connection);
// The same on this process's own display.
std::vector<X11Window> topLevelWindows();
// The names of the viewable ones among `names`, bottom to top.
QStringList x11ViewableStacking(xcb_connection_t* connection, const QStringList& names);
// The viewable top-level window named so (the first from the top), or 0.
quint32 x11WindowNamed(xcb_connection_t* connection, const QString& name);
quint32 x11InputFocus(xcb_connection_t* connection);
// What a stacking window manager says on the root window: the client
// windows it manages, bottom to top, and the active one (0 when none).
std::vector<quint32> x11ClientStacking(xcb_connection_t* connection);
quint32 x11ActiveWindow(xcb_connection_t* connection);
QString x11WindowName(xcb_connection_t* connection, quint32 window);
// The window's place on the root, its frame left out; empty when it is gone.
QRect x11WindowRect(xcb_connection_t* connection, quint32 window);
QImage x11Screenshot(xcb_connection_t* connection);

// The connection of this process's Qt, when it runs on X11.
xcb_connection_t* qtX11Connection();

// Sends the window's top-level X window the window manager's close request
// (WM_PROTOCOLS with WM_DELETE_WINDOW), as Alt+F4 or a taskbar's Close do,
// and runs the event loop until the window is offered the close. False when
// the display is not X11 or the close never came (a window blocked by a modal
// dialog is not offered it).
bool sendWindowManagerClose(QWidget* window);
// The same request to a window of any client; nothing is waited for.
bool sendWindowManagerClose(quint32 windowId);

// Moves the real pointer to a global point and runs the event loop until the
// motion the move makes has reached this application: arriving later, during
// a press say, it would be a drag. False when no motion came (the point is
// over no window of ours); nothing is waited for when the pointer is there.
bool movePointerTo(const QPoint& global);

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb on a free display and connects to it.
    bool start(const QString& screen = QStringLiteral("1600x1000x24"));
    QString display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }

private:
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace zvtest
