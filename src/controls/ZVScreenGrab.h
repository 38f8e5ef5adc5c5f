#pragma once

// The pixels the screen shows, for the loupes that magnify them. Points are
// Qt's global ones (y grows downward), one pixel a point.

#include <QImage>
#include <QRect>

#include <functional>

class ZVScreenGrab {
public:
    // The pixels of a global rectangle, top row first, premultiplied ARGB;
    // a null image where they cannot be read (no screen, or a window system
    // that keeps its pixels to itself). Tests count or replace the grab; an
    // empty function restores the screen's own.
    using Grab = std::function<QImage(const QRect& globalRect)>;
    static void setGrab(Grab grab);
    static QImage grab(const QRect& globalRect);
    // The screen's own grab.
    static QImage screenImage(const QRect& globalRect);

    // A square of `side` pixels at `topLeft`, pushed inside `screen` so that
    // it lies flush with the edge it would cross and keeps its size.
    static QRect squareInside(QPoint topLeft, int side, const QRect& screen);
};
