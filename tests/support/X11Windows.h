#pragma once

// The X11 side of the display the tests run on: the window manager's close
// request, and the top-level windows of every client, the editor processes
// a test starts included.

#include <QString>

#include <vector>

class QWidget;

namespace zvtest {

// Sends the window's top-level X window the window manager's close request
// (WM_PROTOCOLS with WM_DELETE_WINDOW), as Alt+F4 or a taskbar's Close do,
// and runs the event loop until the window is offered the close. False when
// the display is not X11 or the close never came (a window blocked by a modal
// dialog is not offered it).
bool sendWindowManagerClose(QWidget* window);
// The same request to a window of any client; nothing is waited for.
bool sendWindowManagerClose(quint32 windowId);

struct X11Window {
    quint32 id = 0;
    qint64 pid = 0; // _NET_WM_PID, 0 when the client sets none
    QString title;
    bool viewable = false;
};
// The children of the root window, bottom first.
std::vector<X11Window> topLevelWindows();

} // namespace zvtest
