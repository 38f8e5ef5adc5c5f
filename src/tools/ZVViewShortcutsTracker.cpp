/*
 * Filters the canvas's mouse and key events ahead of the selected tool: true consumes an event,
 * false passes it on. Key-downs and modifier changes ask the tools controller to put the current
 * tool aside for a temporary one, and key-ups or later modifier changes ask it to bring the old
 * one back. The controller keeps track of the tool put aside; the only gesture state here is the
 * control-click flag, which lasts from press to release.
 */
#include "tools/ZVViewShortcutsTracker.h"

#include "platform/KeyCodes.h"
#include "render/ZVView.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVTool.h"
#include "tools/ZVToolsController.h"

namespace {
ZVTool* selectedToolOf(ZVToolsController& controller) { return controller.selectedTool(); }
} // namespace

void ZVViewShortcutsTracker::setZVView(ZVView* view) { m_view = view; }

ZVToolsController& ZVViewShortcutsTracker::toolsController() const
{
    return m_toolsController ? *m_toolsController : ZVToolsController::sharedInstance();
}

bool ZVViewShortcutsTracker::mouseDown(const ZVViewEvent& event)
{
    // Cleared at every press, so a control-click whose release never arrived can't swallow the
    // drags of the next press.
    m_controlClickTakenOver = false;
    // Control must be the only one of the four modifiers: control with shift fails the comparison
    // and goes on as a normal press.
    if ((event.modifierFlags & ZVModifiers::shiftControlOptionCommand) == ZVModifiers::control) {
        m_controlClickTakenOver = true;
        return true;
    }
    return false;
}

bool ZVViewShortcutsTracker::mouseUp(const ZVViewEvent&)
{
    if (!m_controlClickTakenOver)
        return false;
    m_controlClickTakenOver = false;
    return true;
}

bool ZVViewShortcutsTracker::keyDown(const ZVViewEvent& event)
{
    ZVToolsController& controller = toolsController();
    ZVTool* tool = selectedToolOf(controller);
    if (event.keyCode == platform::MacKey::Space) {
        // A tool that claims space keeps it, and a hand already selected isn't saved over itself.
        // Both cases, and a refused switch, go on to the controller's key handling below.
        const bool toolWantsSpace = tool && m_view && tool->wantsToHandleSpaceClickForView(*m_view);
        const bool isHand = tool && tool->isKindOfClass(ZVHandTool::staticClassName);
        if (!toolWantsSpace && !isHand && controller.saveCurrentToolAndSwitchToHand())
            return true;
    } else if (ZVKeyboardState::isKeyDown(platform::MacKey::Space) && controller.isHandToolActivatedWithShortcut()) {
        // Keys are swallowed while space holds the hand.
        return true;
    }
    if (controller.wantsToHandleKeyEvent(event))
        return true;
    // Auto-repeats stop here, so holding Delete runs the command once.
    if (event.isARepeat || event.keyCode != platform::MacKey::Delete)
        return false;
    if (event.modifierFlags & ZVModifiers::shiftControlOptionCommand)
        return false;
    tool = selectedToolOf(controller);
    if (tool && tool->wantsToHandleDeleteEvent(event))
        return false;
    ZVViewWindowController* windowController = m_view ? m_view->windowController() : nullptr;
    if (windowController && ZVToolsController::services().deleteCommand)
        ZVToolsController::services().deleteCommand(*windowController);
    return true;
}

bool ZVViewShortcutsTracker::keyUp(const ZVViewEvent& event)
{
    // The key-up of space itself has already left the keyboard state.
    if (ZVKeyboardState::isKeyDown(platform::MacKey::Space) && event.keyCode != platform::MacKey::Space)
        return false;
    toolsController().restoreOldToolFromHand();
    // The key-up still reaches the tool.
    return false;
}

bool ZVViewShortcutsTracker::flagsChanged(const ZVViewEvent& event)
{
    ZVToolsController& controller = toolsController();
    const quint32 flags = event.modifierFlags;
    ZVTool* tool = selectedToolOf(controller);
    if (flags & ZVModifiers::command) {
        const bool isMove = tool && tool->isKindOfClass(ZVToolsController::moveToolClass);
        if (!isMove && !(tool && tool->wantsToHandleCommandKey()) && controller.saveCurrentToolAndSwitchToMove())
            return true;
    } else if (controller.restoreOldToolFromMove()) {
        // Option isn't looked at in the same event: releasing command with option still down
        // brings the old tool back, and the eyedropper waits for the next modifier change.
        return true;
    }
    if (ZVModifiers::isOptionAlone(flags)) {
        tool = selectedToolOf(controller);
        if (!tool || !tool->wantsAutoEyeDropperSwitch() || tool->isKindOfClass(ZVToolsController::eyeDropperToolClass))
            return false;
        return controller.saveCurrentToolAndSwitchToEyeDropper();
    }
    return controller.restoreOldToolFromEyeDropper();
}
