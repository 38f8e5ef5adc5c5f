#pragma once

// ZVToolEventTracker: the interface delegate (priority 100, the lowest) that
// every canvas installs to hand mouse, scroll, key and modifier events, the
// cursor and autoscroll questions and the drawing pass to the selected tool,
// with the point in the canvas view's coordinates. It keeps the canvas
// without owning it. Main thread only.

#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"

#include <QPointer>

class ZVTool;
class ZVToolsController;

class ZVToolEventTracker : public ZVViewInterfaceDelegate {
public:
    // Not owned; the shared controller when none is given.
    explicit ZVToolEventTracker(ZVToolsController* controller = nullptr) : m_toolsController(controller) {}

    void setZVView(ZVView* view) override;

    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    bool mouseMoved(const ZVViewEvent& event) override;
    bool scrollWheel(const ZVViewEvent& event) override;
    bool keyDown(const ZVViewEvent& event) override;
    bool keyUp(const ZVViewEvent& event) override;
    bool flagsChanged(const ZVViewEvent& event) override;
    bool getCurrentCursor(ZVViewCursor* cursor) override;
    bool wantsAutoscrollHandlingWithPointer(bool* wants) override;
    bool viewDrawRect(const ZVViewDrawContext& context) override;

private:
    ZVTool* selectedTool() const;

    ZVToolsController* m_toolsController;
    QPointer<ZVView> m_view;
};
