#pragma once

// The rulers' delegate on the canvas: a modifier change while a ruler of the
// enclosing scroll view has the mouse down (a guide being dragged) goes to
// that ruler, the horizontal one first, and to nobody after it.

#include "window/ZVViewInterfaceProtocol.h"

class ZVRulersViewTracker : public ZVViewInterfaceProtocol {
public:
    // Not owned.
    void setZVView(ZVView* view) override { m_view = view; }
    ZVView* view() const { return m_view; }
    bool flagsChanged(const ZVViewEvent& event) override;

private:
    ZVView* m_view = nullptr;
};
