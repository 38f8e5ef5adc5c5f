#pragma once

// The X11 connection of the application's window system, for the few calls
// Qt has no words for; none on any other platform.

struct xcb_connection_t;

xcb_connection_t* x11Connection();
