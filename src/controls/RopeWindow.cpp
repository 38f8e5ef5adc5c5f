/*
 * Provides a frameless, translucent top-level window that takes mouse input only inside a chosen
 * rectangle, and tells whether a compositing manager is running. The rectangle is stored at once
 * but reaches the X server only when a native window exists, so showEvent applies it again.
 */
#include "controls/RopeWindow.h"

#include <QGuiApplication>
#include <QScreen>

#if __has_include(<xcb/shape.h>)
#include "controls/X11Connection.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#define ZV_HAVE_XCB_SHAPE 1
#endif

#include <cstdlib>

namespace {

// When set, this answer replaces the query to the X server; an empty optional restores the query.
std::optional<bool> g_compositingForTesting;

} // namespace

RopeWindow::RopeWindow(const QRect& frame)
    : QWidget(nullptr,
          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
              | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("RopeWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setProperty("worksWhenModal", true);
    setGeometry(frame);
}

void RopeWindow::setInputRegion(const QRect& region)
{
    if (region == m_inputRegion)
        return;
    m_inputRegion = region;
    applyInputShape();
}

void RopeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyInputShape();
}

// Qt's masks set the bounding shape, which would clip the drawing: only the
// input shape is set here.
void RopeWindow::applyInputShape()
{
#ifdef ZV_HAVE_XCB_SHAPE
    xcb_connection_t* connection = x11Connection();
    // Calling winId() earlier would force the native window into being; showEvent applies the
    // stored region later.
    if (!connection || !testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = static_cast<xcb_window_t>(winId());
    xcb_rectangle_t rectangle{static_cast<int16_t>(m_inputRegion.x()), static_cast<int16_t>(m_inputRegion.y()),
        static_cast<uint16_t>(std::max(0, m_inputRegion.width())), static_cast<uint16_t>(std::max(0, m_inputRegion.height()))};
    // Zero rectangles make the input shape empty, so clicks pass through the whole window.
    const uint32_t count = m_inputRegion.isEmpty() ? 0 : 1;
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
        count, &rectangle);
    // xcb buffers requests; without the flush the new shape could wait unsent.
    xcb_flush(connection);
#endif
}

bool RopeWindow::isCompositingAvailable()
{
    if (g_compositingForTesting)
        return *g_compositingForTesting;
#ifdef ZV_HAVE_XCB_SHAPE
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const int screenNumber = 0;
    // By convention a compositing manager owns the selection _NET_WM_CM_S0 for screen 0.
    const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    // The 1 asks for an existing atom only, so a name never interned yields XCB_ATOM_NONE, meaning
    // no compositing manager.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(atomName.size()), atomName.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool running = owner->owner != XCB_NONE;
    // xcb replies are allocated for the caller, who must free them; the owner is read first.
    std::free(owner);
    return running;
#else
    return false;
#endif
}

void RopeWindow::setCompositingAvailableForTesting(std::optional<bool> available)
{
    g_compositingForTesting = available;
}
