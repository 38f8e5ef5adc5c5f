#pragma once

// What a tabbed view asks of its action delegate. Every operation is
// optional: the defaults answer that the delegate does not implement it.

#include "platform/Geometry.h"

#include <QString>

#include <optional>

class ZVTabbedViewActionDelegate {
public:
    virtual ~ZVTabbedViewActionDelegate() = default;

    // The action named by the tabbed view's action string, sent after every
    // tab change; answers false when the delegate has no such action.
    virtual bool performTabbedViewAction(const QString& actionName) { return false; }
    // Extra width and height for a tab whose record asks for an adjustment.
    virtual std::optional<platform::Size> _TABBEDVIEW_windowSizeAdjustmentForTabWithTag(int tag) { return std::nullopt; }
    // Lays out the delegate's controls for the tab while screen updates are off.
    virtual void _TABBEDVIEW_windowIsResizingWithTag(int tag) {}
};
