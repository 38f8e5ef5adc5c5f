#pragma once

// ZVViewShortcutsTracker: the interface delegate (priority 4000) that turns
// space, command and option into temporary tools, a control-click into
// nothing for the delegates below it and Delete into the window's delete
// command, and lets the tools controller take tool keys before the tool sees
// them. It keeps the canvas without owning it. Main thread only.

#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"

#include <QPointer>

class ZVToolsController;

class ZVViewShortcutsTracker : public ZVViewInterfaceDelegate {
public:
    explicit ZVViewShortcutsTracker(ZVToolsController* controller = nullptr) : m_toolsController(controller) {}

    void setZVView(ZVView* view) override;

    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override { return m_controlClickTakenOver; }
    bool mouseUp(const ZVViewEvent& event) override;
    bool keyDown(const ZVViewEvent& event) override;
    bool keyUp(const ZVViewEvent& event) override;
    bool flagsChanged(const ZVViewEvent& event) override;

private:
    ZVToolsController& toolsController() const;

    ZVToolsController* m_toolsController;
    QPointer<ZVView> m_view;
    bool m_controlClickTakenOver = false;
};
