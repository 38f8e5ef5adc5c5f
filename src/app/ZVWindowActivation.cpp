/*
 * Brings a window to the front and, on X11 with a launch id, backs the request with that launch.
 * Qt's own show, raise and activate come first and work on every platform. The X11 part then marks
 * the window with the id, asks for activation with the launch's time and announces that the launch
 * is complete.
 */
#include "app/ZVWindowActivation.h"

#include "controls/X11Connection.h"

#include <QWidget>
#include <QWindow>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ZV_HAVE_XCB 1
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

#ifdef ZV_HAVE_XCB
// Waits for the server's reply. The 0 asks for the atom to be created when it does not exist; a
// failed request gives XCB_ATOM_NONE. The reply belongs to the caller and must be freed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : XCB_WINDOW_NONE;
}

// The startup-notification message: its text in 20-byte pieces, the first
// of type _NET_STARTUP_INFO_BEGIN, to the root window.
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t sender, const QByteArray& text)
{
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The zero byte is sent too, as it marks the end of the text. A text of exactly 20 bytes
    // therefore needs a second message for it.
    const QByteArray message = text + '\0';
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        // A message of 46 bytes goes out as 20, 20 and 6. The event starts zeroed, so the rest of
        // the last piece is zeros.
        std::memcpy(event.data.data8, message.constData() + at, size_t(std::min<qsizetype>(20, message.size() - at)));
        xcb_send_event(connection, 0, rootOf(connection), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// An id without a usable time skips the user time and the activation request, but the id is still
// set and the launch still reported as complete.
void activateWithStartupId(xcb_connection_t* connection, xcb_window_t window, const QByteArray& startupId)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, uint32_t(startupId.size()), startupId.constData());
    // A window manager that guards the focus takes the launch's time as the
    // person's, newer than any event this process has seen.
    if (const quint32 time = timestampFromStartupId(startupId)) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_USER_TIME"),
                            XCB_ATOM_CARDINAL, 32, 1, &time);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, rootOf(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    QByteArray removal = "remove: ID=";
    for (const char c : startupId) {
        if (c == ' ' || c == '"' || c == '\\')
            removal += '\\';
        removal += c;
    }
    sendStartupMessage(connection, window, removal);
    // xcb buffers requests; without the flush these could wait until something else is sent.
    xcb_flush(connection);
}
#endif

} // namespace

quint32 timestampFromStartupId(const QByteArray& startupId)
{
    // The last marker counts, since the text before it may contain the same letters. An id ending
    // in _TIME4567 gives 4567.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    // No digits, trailing letters or a number above 4294967295 all give 0, because X11 times have
    // 32 bits.
    return ok && time <= 0xffffffffu ? quint32(time) : 0;
}

void activateWindowForLaunch(QWidget* window, const QByteArray& startupId)
{
    if (!window)
        return;
    window->show();
    window->raise();
    // Comes after show(), which creates the native window and with it the handle.
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    else
        window->activateWindow();
#ifdef ZV_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    // Without an X11 connection or an id, the Qt request above is all that is made.
    if (connection && !startupId.isEmpty())
        activateWithStartupId(connection, xcb_window_t(window->winId()), startupId);
#endif
}
