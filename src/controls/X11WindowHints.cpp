/*
 * Writes window manager hints as raw X properties on a window, and reads from the root window
 * which hints the running window manager lists as supported. Each entry point gets its connection
 * from x11Connection() and gives up when that is null; built without the XCB header, the bodies do
 * nothing. The two writers end with a flush, because XCB buffers requests and a hint could
 * otherwise sit unsent.
 */
#include "controls/X11WindowHints.h"

#include "controls/X11Connection.h"

#include <QRect>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ZV_HAVE_XCB 1
#endif

#include <cstdlib>
#include <cstring>

#ifdef ZV_HAVE_XCB
namespace {

// Waits for a reply from the server on each call. The 0 lets the server create a name it does not
// know yet, so XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    // XCB hands over a reply allocated with malloc; freeing a null one does nothing.
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : XCB_WINDOW_NONE;
}

void setCardinals(xcb_connection_t* connection, xcb_window_t window, const char* name, const uint32_t* values,
                  uint32_t count)
{
    // With format 32 the count is in 32-bit values, not bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, name), XCB_ATOM_CARDINAL, 32, count,
                        values);
}

} // namespace
#endif

void x11SetTransientForGroup(QWidget* window)
{
#ifdef ZV_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    // winId() would create a native window on demand; the WA_WState_Created test keeps this call
    // from forcing one into being.
    if (!connection || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // The root as the owner is the convention for "the whole group".
    const xcb_window_t root = rootOf(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

void x11MakeTopBar(QWidget* window, const QRect& bar)
{
#ifdef ZV_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->isWindow())
        return;
    // Creates the native window if there is none yet, so the properties can be set before the
    // first show.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    // Left, right, top, bottom; then the ends of each edge's reservation.
    const uint32_t top = uint32_t(bar.bottom() + 1);
    // QRect's bottom() and right() are the last pixels inside. A bar 1920 by 30 at the origin has
    // bottom 29 and so reserves 30, over the columns 0 to 1919.
    const uint32_t strut[12] = {0, 0, top, 0, 0, 0, 0, 0, uint32_t(bar.left()), uint32_t(bar.right()), 0, 0};
    setCardinals(connection, id, "_NET_WM_STRUT_PARTIAL", strut, 12);
    // The older property holds just the first four values, for window managers that do not read
    // the partial one.
    setCardinals(connection, id, "_NET_WM_STRUT", strut, 4);
    xcb_flush(connection);
#else
    (void)window;
    (void)bar;
#endif
}

bool x11WindowManagerReservesBars()
{
#ifdef ZV_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const xcb_window_t root = rootOf(connection);
    const xcb_atom_t strut = atom(connection, "_NET_WM_STRUT_PARTIAL");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool supported = false;
    // A root without the property replies with format 0, which leaves the answer false.
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !supported; ++i)
            supported = atoms[i] == strut;
    }
    std::free(reply);
    return supported;
#else
    return false;
#endif
}
