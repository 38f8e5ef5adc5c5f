#pragma once

// What a dark content view (UmbraContentView) asks of the window it fills.
// Every window class of the kit that hosts one answers these. Frames are in
// screen coordinates, y downward, as Qt gives them.

#include "platform/Geometry.h"

class QWidget;

// The style bits a dark window is created with.
enum UmbraWindowStyleMask : unsigned {
    UmbraBorderlessWindowMask = 0,
    UmbraTitledWindowMask = 1 << 0,
    UmbraClosableWindowMask = 1 << 1,
    UmbraMiniaturizableWindowMask = 1 << 2,
    UmbraResizableWindowMask = 1 << 3,
};

class UmbraContentViewHost {
public:
    virtual ~UmbraContentViewHost() = default;

    virtual bool isCloseable() const = 0;
    virtual bool isResizable() const = 0;
    // The close button that stays clickable while the content ignores hits; may be null.
    virtual QWidget* blackWindowCloseButton() const = 0;
    // Panels draw a bottom-right corner with or without a grip; other windows their own.
    virtual bool isPanel() const = 0;
    // Applies a frame through the window's own frame rules.
    virtual void setFrame(const platform::Rect& frame, bool display) = 0;
};

// The frame rules the dark windows share: every value rounded to the nearest
// whole number (halves away from zero, in single precision), and the top
// edge at most 4 points above the top of the primary screen's available area.
platform::Rect umbraConstrainedFrame(const platform::Rect& frame);
