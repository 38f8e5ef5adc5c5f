#pragma once

// ZVCursorExtensions: what every cursor change of the editor passes
// through. A process-wide, nestable switch freezes the cursor (each
// disableCursorSet is matched by an enableCursorSet; while the counter is
// above 0 setting a cursor does nothing); the four resize cursors are shared
// by the slice knobs and the transform handles; the cursor images the tools
// name are drawn here.
//
//   ZVCursorExtensions::set(widget, ZVCursorExtensions::zanvoraResizeHorizontalCursor());
//
// Main thread only.

#include <QCursor>
#include <QImage>
#include <QString>


class QWidget;

class ZVCursorExtensions {
public:
    static void disableCursorSet();
    static void enableCursorSet();
    static int cursorSetCounter();
    // Sets the widget's cursor unless the switch is off; answers whether it did.
    static bool set(QWidget& widget, const QCursor& cursor);

    static const QCursor& zanvoraResizeHorizontalCursor();
    static const QCursor& zanvoraResizeVerticalCursor();
    static const QCursor& zanvoraResizeTopLeftToBottomRightCursor();
    static const QCursor& zanvoraResizeBottomLeftToTopRightCursor();

    // The swatches', scratch pad's and eyedropper's cursor.
    static const QCursor& eyedropperCursor();

    // "Resize0" to "Resize3", "EyedropperCursor", "HandCursor", "ZoomInCursor", "ZoomOutCursor",
    // "ZoomEndCursor", or an image of the kit's registry; a null image for any other name.
    static QImage cursorImage(const QString& name);
    // A cursor from a named image; a missing image gives the arrow.
    static QCursor cursorWithImage(const QString& name, QPoint hotSpot);
    static QCursor cursorWithImageCentredHotSpot(const QString& name);

    // Cursors carry no identity: the same shape, image and hot spot.
    static bool isSameCursor(const QCursor& a, const QCursor& b);
};
