#pragma once

// What a stacking window manager is told about a window beyond what Qt can
// say. Each does nothing off X11.

class QRect;
class QWidget;

// Transient for the application's whole window group rather than for one
// window: the window manager keeps it above every window of the editor.
void x11SetTransientForGroup(QWidget* window);

// A bar along the top edge of the screen, as desktop panels are: kept above
// ordinary windows and left out of the area they are placed in. `bar` is in
// the screen's pixels; call it before the window is first shown.
void x11MakeTopBar(QWidget* window, const QRect& bar);

// Whether a window manager runs that leaves such bars out of the work area.
bool x11WindowManagerReservesBars();
