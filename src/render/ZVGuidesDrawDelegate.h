#pragma once

// ZVGuidesDrawDelegate: draws the document's guides over the canvas, one
// view pixel wide across the whole canvas, in the guides colour, unless the
// guides are hidden. The clip view draws their continuation around the
// canvas (ZVView::clipViewDrawRectInRect) on the same rows and columns.
//
//   chain.addDelegate(std::make_shared<ZVGuidesDrawDelegate>(), 4450, "GUIDES_TRACKER_NAME");
//
// Main thread only.

#include "render/ZVViewCollaborators.h"

class ZVGuidesDrawDelegate : public ZVViewInterfaceDelegate {
public:
    void setZVView(ZVView* view) override { m_view = view; }
    bool viewDrawRect(const ZVViewDrawContext& context) override;

private:
    ZVView* m_view = nullptr; // not owned
};
