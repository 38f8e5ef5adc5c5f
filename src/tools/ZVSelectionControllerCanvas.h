#pragma once

// What the selection model asks of the canvas view that shows its image
// model, beyond the image model's own view interface: the view's chain of
// interface delegates, its cursor, zoom and overlay, and the pointer and
// screen for the effect shown when a selection is moved off the image.
//
// The selection model finds it for the image model's current view: a view
// that implements it itself (the tests' stand-in) or a canvas (ZVView), which
// ZVSelectionControllerViewCanvas serves.

#include "platform/Geometry.h"

#include <QString>

#include <cstdint>

class ZVSelectionController;

class ZVSelectionControllerCanvas {
public:
    virtual ~ZVSelectionControllerCanvas() = default;

    // The view-interface controller's delegates, by name. The delegate is
    // not owned: it removes itself before it goes.
    virtual bool hasInterfaceDelegateNamed(const QString& name) const = 0;
    virtual void addInterfaceDelegate(ZVSelectionController* delegate, std::int32_t priority, const QString& name) = 0;
    virtual void removeInterfaceDelegateNamed(const QString& name) = 0;

    virtual void updateCursor() = 0;
    virtual double zoom() const = 0;
    // The image's size in base points.
    virtual platform::Size baseSize() const = 0;
    // The view's window is the application's main document window.
    virtual bool isWindowMain() const = 0;

    // The overlay above the canvas: the overlay point of a base point (image
    // points), without rounding, and redraws of its content view.
    virtual platform::Point overlayPointFromBasePoint(platform::Point basePoint) const = 0;
    virtual void setOverlayNeedsDisplayInRect(const platform::Rect& rect) = 0;
    virtual void setOverlayNeedsDisplay() = 0;
    // Redraws the whole overlay now (while a modal run holds the loop).
    virtual void displayOverlay() = 0;

    // The pointer now, in the view's base coordinates (image points) and on
    // the screen; a point of the view (base × zoom) on the screen.
    virtual platform::Point pointerLocationInBasePoints() const = 0;
    virtual platform::Point pointerScreenLocation() const = 0;
    virtual platform::Point screenPointFromViewPoint(platform::Point viewPoint) const = 0;
    // The disappearing-item effect (a puff of smoke) at a screen point.
    virtual void showDisappearingItemEffect(platform::Point screenPoint) = 0;
};
