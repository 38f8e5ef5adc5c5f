// The registry of the palette tools: tags and classes, tool keys by
// character and by key position, the mode toggles, the other keys, the
// temporary tools, the options tab and the saved selected tool.

#include "ToolsTestSupport.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVLassoTool.h"
#include "tools/ZVPlaceholderTool.h"
#include "tools/ZVTool.h"
#include "tools/ZVToolAnimator.h"
#include "controls/ZVCustomAnimation.h"
#include "tools/ZVZoomTool.h"

#include <QStackedWidget>

namespace ZVToolsControllerTest {

namespace {

using namespace toolstest;

class ZVToolsControllerTest : public ToolsFixture {};

TEST_F(ZVToolsControllerTest, TagsClassesAndTheListOrder)
{
    ZVToolsController& registry = toolsController();
    // The order is part of the contract: the brush is later looked up at index 4, and the zoom
    // tool stands before the hand because the hand's maker looks for it.
    const QStringList expected = {
        "ZVZoomTool", "ZVHandTool", "ZVMoveTool", "ZVLassoTool", "ZVBrushTool", "ZVRectangularSelectionTool",
        "ZVEyeDropperTool", "ZVEllipticalSelectionTool", "ZVMagickWand", "ZVCropTool", "ZVEraserTool", "ZVTextTool",
        "ZVPencilTool", "ZVPaintBucketTool", "ZVGradientTool", "ZVCloneStampTool", "ZVBlurTool", "ZVSharpenTool",
        "ZVSliceTool"};
    QStringList listed;
    for (ZVTool* tool : registry.tools()) {
        listed << tool->className();
        EXPECT_TRUE(tool->hasSettingsView()) << tool->className().toStdString();
        EXPECT_EQ(tool->toolsController(), &registry);
    }
    EXPECT_EQ(listed, expected);

    // The 18 tags cover 19 tools, since the ellipse has none. Each tag must lead to a class and
    // back to the same number.
    for (int tag = 1; tag <= 18; ++tag) {
        const QString className = ZVToolsController::toolClassFromTag(tag);
        EXPECT_EQ(ZVToolsController::tagFromToolClass(className), tag);
        ASSERT_NE(registry.toolOfClass(className), nullptr) << tag;
        EXPECT_EQ(registry.toolOfClass(className)->className(), className);
    }
    // 0 and 19 lie just outside the range on either side and give an empty name, not a
    // neighbouring tool.
    EXPECT_TRUE(ZVToolsController::toolClassFromTag(0).isEmpty());
    EXPECT_TRUE(ZVToolsController::toolClassFromTag(19).isEmpty());
    // The ellipse has no tag and is never found for the rectangle's class.
    EXPECT_EQ(ZVToolsController::tagFromToolClass("ZVEllipticalSelectionTool"), 0);
    EXPECT_EQ(registry.toolFromClass("ZVRectangularSelectionTool")->className(), "ZVRectangularSelectionTool");
    // The ellipse is a kind of rectangle tool, so a lookup by kind could confuse the two; asking
    // for each by name has to return the right one.
    EXPECT_TRUE(registry.toolFromClass("ZVEllipticalSelectionTool")->isKindOfClass("ZVRectangularSelectionTool"));
    EXPECT_EQ(registry.toolOfClass("ZVNoSuchTool"), nullptr);
    // The base class fits all the tools in the list, and the answer is the first of them, so list
    // order decides such a lookup.
    EXPECT_EQ(registry.toolOfClass(ZVTool::baseClassName), registry.tools().front());
}

// A real tool of a later folder, as its maker would make it.
class InstalledBrushTool : public ZVTool {
    // Registers under the palette's class name and not the C++ one. Makers, tags and the saved
    // setting all find the tool by this name, so it has to match the placeholder being replaced.
    ZV_TOOL_CLASS(ZVBrushTool, ZVTool)

public:
    bool hasSettingsView() override { return true; }
    QString settingsIdentifier() override { return QStringLiteral("brush"); }
    QWidget* makeOptionsView() override
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("installed brush options"));
        return page;
    }
    QCursor cursorForView(ZVView&) override { return QCursor(Qt::CrossCursor); }
    void activate() override { ++activations; }
    void deactivate() override { ++deactivations; }
    bool wantsAutoEyeDropperSwitch() override { return true; }

    // The two counters let the tests check that switching away and back calls each hook once, with
    // none skipped or doubled.
    int activations = 0;
    int deactivations = 0;
};

TEST_F(ZVToolsControllerTest, AnInstalledMakerReplacesOnePlaceholder)
{
    InstalledBrushTool* brush = nullptr;
    // Installed before the view and its controller are set up, because makers run when the list of
    // tools is built. The capture by reference lets the test reach the tool after the controller
    // has taken ownership.
    ZVToolsController::setToolMaker(InstalledBrushTool::staticClassName, [&brush](ZVToolsController&) {
        auto made = std::make_unique<InstalledBrushTool>();
        brush = made.get();
        return made;
    });
    makeToolsView();
    ASSERT_NE(brush, nullptr);
    // Its place in the list, its controller, and every other class as before.
    ASSERT_EQ(toolsController().tools().size(), 19u);
    EXPECT_EQ(toolsController().tools()[4], brush);
    EXPECT_EQ(brush->toolsController(), &toolsController());
    for (ZVTool* tool : toolsController().tools()) {
        // Zoom, hand and the selection tools have classes of their own. A tool must be a
        // placeholder exactly when it is neither one of these nor the installed brush.
        const bool ownTool = tool->className() == ZVHandTool::staticClassName
                             || tool->className() == ZVZoomTool::staticClassName
                             || tool->isKindOfClass(QStringLiteral("ZVSelectionTool"));
        EXPECT_EQ(dynamic_cast<ZVPlaceholderTool*>(tool) != nullptr, tool != brush && !ownTool)
            << tool->className().toStdString();
    }

    // By tag, with its own options page and cursor.
    toolsController().changeTool(10);
    EXPECT_EQ(toolsController().selectedTool(), brush);
    EXPECT_EQ(brush->activations, 1);
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "brush");
    // The page is recognised by its object name, which proves that makeOptionsView supplied it and
    // that the placeholder's page is not shown.
    EXPECT_EQ(toolsController().toolOptionsTabView()->currentWidget()->objectName(), "installed brush options");
    ZVViewCursor cursor;
    chain->getCurrentCursor(&cursor);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->shape(), Qt::CrossCursor);

    // The hand and the eyedropper return to it.
    ASSERT_TRUE(toolsController().saveCurrentToolAndSwitchToHand());
    EXPECT_EQ(brush->deactivations, 1);
    // Borrowing the hand deactivates the brush but leaves its options tab in place, so the palette
    // does not flicker to another page for a short switch.
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "brush");
    ASSERT_TRUE(toolsController().restoreOldToolFromHand());
    EXPECT_EQ(toolsController().selectedTool(), brush);
    ASSERT_TRUE(toolsController().saveCurrentToolAndSwitchToEyeDropper());
    ASSERT_TRUE(toolsController().restoreOldToolFromEyeDropper());
    EXPECT_EQ(toolsController().selectedTool(), brush);
    // One activation from choosing tag 10, one from the return after the hand and one after the
    // eyedropper.
    EXPECT_EQ(brush->activations, 3);

    // By key, from another tool.
    toolsController().changeTool(2);
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("b", 11)));
    EXPECT_EQ(toolsController().selectedTool(), brush);
    EXPECT_EQ(toolsController().selectedCellTag(), 10);
    chain->getCurrentCursor(&cursor);
    EXPECT_EQ(cursor->shape(), Qt::CrossCursor);

    // The saved class brings it back at the next start.
    toolsController().saveCurrentSelectedTabSettings();
    // The maker runs again for the new controller and, through its captured reference, points
    // brush at the new tool. The comparison below is therefore with the new object, not the old
    // one.
    freshController();
    EXPECT_EQ(toolsController().selectedTool(), brush);
}

TEST_F(ZVToolsControllerTest, AMakerThatFailsOrMakesAnotherClassLeavesThePlaceholder)
{
    int assertions = 0;
    // Counts the assertion in place of the usual handling. The earlier handler is put back
    // straight after the call, so the counter, which is a local variable, is not used later than
    // it should be.
    auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++assertions; });
    ZVToolsController::setToolMaker(QStringLiteral("ZVNoSuchTool"), [](ZVToolsController&) { return nullptr; });
    platform::setAssertionHandler(previous);
    EXPECT_EQ(assertions, 1);

    // Two ways to fail: this maker returns nothing, and the next returns a tool whose class name
    // is ZVBrushTool for the place of ZVBlurTool. Neither may leave a gap or a wrongly named tool
    // in the list.
    ZVToolsController::setToolMaker(QStringLiteral("ZVTextTool"), [](ZVToolsController&) { return nullptr; });
    ZVToolsController::setToolMaker(QStringLiteral("ZVBlurTool"),
                                    [](ZVToolsController&) { return std::make_unique<InstalledBrushTool>(); });
    // The hand's maker finds the zoom made before it, whatever made that.
    ZVToolsController::setToolMaker(ZVZoomTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVZoomTool>(); });
    for (const char* className : {"ZVTextTool", "ZVBlurTool"}) {
        ZVTool* tool = toolsController().toolOfClass(QString::fromLatin1(className));
        ASSERT_NE(tool, nullptr) << className;
        EXPECT_NE(dynamic_cast<ZVPlaceholderTool*>(tool), nullptr) << className;
        // The placeholder keeps the name of the class it stands for, so lookups by tag and by name
        // go on working.
        EXPECT_EQ(tool->className(), QString::fromLatin1(className));
    }
    // The brush tool handed over for the blur must not take the brush's place or disturb its
    // lookup.
    EXPECT_EQ(toolsController().toolOfClass(InstalledBrushTool::staticClassName)->className(), "ZVBrushTool");
    EXPECT_NE(dynamic_cast<ZVHandTool*>(toolsController().toolOfClass(ZVHandTool::staticClassName)), nullptr);
}

TEST_F(ZVToolsControllerTest, StartsWithTheSavedToolOrTheMoveTool)
{
    // With no class saved, the move tool is selected together with its cell and options tab; the
    // three have to agree from the start.
    EXPECT_EQ(selectedClass(), "ZVMoveTool");
    EXPECT_EQ(toolsController().selectedCellTag(), 2);
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "move");

    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Written before the controller is made anew, since the saved class is read at start-up.
    defaults.setObject(QStringLiteral("ZVHandTool"), ZVToolsController::selectedToolClassKey);
    freshController();
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    EXPECT_EQ(toolsController().selectedCellTag(), 17);

    // A saved name that belongs to no tool must not leave the palette without a selection; it
    // falls back to the move tool.
    defaults.setObject(QStringLiteral("NSObject"), ZVToolsController::selectedToolClassKey);
    freshController();
    EXPECT_EQ(selectedClass(), "ZVMoveTool");
}

TEST_F(ZVToolsControllerTest, PaletteClicksSelectByTagAndPostToolChanged)
{
    // Makes sure the controller exists before counting begins, so that a tool selected at start-up
    // is not included in the count.
    toolsController();
    NotificationCounter changed(ZVToolsController::toolChangedNotificationName);
    toolsController().changeTool(10);
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
    EXPECT_EQ(toolsController().selectedCellTag(), 10);
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "brush");
    // One selection posts one notice, although the tool, the cell and the options tab all change.
    EXPECT_EQ(changed.count, 1);

    // A class or tag of no tool changes nothing and posts nothing.
    toolsController().changeTool(0);
    toolsController().changeToolTo("ZVNoSuchTool");
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
    EXPECT_EQ(changed.count, 1);
}

TEST_F(ZVToolsControllerTest, ToolKeysByCharacterOrByKeyPositionAboveLatin1)
{
    // A fresh controller starts with the move tool, so ZVMoveTool in a row that is not handled
    // means nothing changed. Shift is allowed along with a tool key; option, control and command
    // are not.
    const struct {
        const char* name;
        QString characters;
        // The key position is used only when the character lies above Latin-1. Code 16 with "z"
        // still selects the zoom tool, while code 4 with a Cyrillic letter selects the hand. A
        // Latin letter without a tool, such as "j", or an empty string is not looked up by
        // position.
        quint16 keyCode;
        quint32 flags;
        bool handled;
        const char* selected;
    } cases[] = {
        {"plain b", "b", 11, 0, true, "ZVBrushTool"},
        {"shift B", "B", 11, ZVModifiers::shift, true, "ZVBrushTool"},
        {"option b", "b", 11, ZVModifiers::option, false, "ZVMoveTool"},
        {"control b", "b", 11, ZVModifiers::control, false, "ZVMoveTool"},
        {"command b", "b", 11, ZVModifiers::command, false, "ZVMoveTool"},
        // The character decides on Latin layouts: "z" typed at the US "y" key (QWERTZ).
        {"qwertz z", "z", 16, 0, true, "ZVZoomTool"},
        {"azerty w", "w", 6, 0, true, "ZVMagickWand"},
        // Cyrillic: the key at the US "v" position selects the move tool,
        // the one at "h" the hand.
        {"cyrillic v position", QString::fromUtf8("м"), 9, 0, true, "ZVMoveTool"},
        {"cyrillic h position", QString::fromUtf8("р"), 4, 0, true, "ZVHandTool"},
        {"cyrillic unmapped", QString::fromUtf8("ю"), 47, 0, false, "ZVMoveTool"},
        {"no characters", "", 11, 0, false, "ZVMoveTool"},
        {"unmapped latin", "j", 38, 0, false, "ZVMoveTool"},
    };
    for (const auto& c : cases) {
        // Starts again for each row; otherwise a tool chosen by one case would remain selected and
        // spoil the next.
        freshController();
        EXPECT_EQ(toolsController().wantsToHandleKeyEvent(keyEvent(c.characters, c.keyCode, c.flags)), c.handled)
            << c.name;
        EXPECT_EQ(selectedClass(), c.selected) << c.name;
    }
    // Only key events have tool keys.
    ZVViewEvent flags = keyEvent("b", 11);
    // Everything but the type matches the plain "b" case that is handled above, so the empty
    // answer can only come from the type.
    flags.type = ZVViewEvent::Type::FlagsChanged;
    EXPECT_TRUE(toolsController()._toolKeyboard_toolClassStringForEvent(flags).isEmpty());
}

TEST_F(ZVToolsControllerTest, TheSelectedToolsKeyAnswersYesAndChangesNothing)
{
    toolsController().changeTool(10);
    // Created after the brush is selected, so only what the key press itself does is counted.
    NotificationCounter changed(ZVToolsController::toolChangedNotificationName);
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("b", 11)));
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
    EXPECT_EQ(changed.count, 0);
}

TEST_F(ZVToolsControllerTest, ModeTogglesOnlyForTheSelectedIdleTool)
{
    makeToolsView();
    auto* lasso = dynamic_cast<ZVLassoTool*>(toolsController().toolOfClass("ZVLassoTool"));
    ASSERT_TRUE(lasso);
    // The mode is kept from run to run.
    const bool polygonal = lasso->isPolygonalSelected();
    auto* eraser = static_cast<ZVPlaceholderTool*>(toolsController().toolOfClass("ZVEraserTool"));

    // Another tool selected: the key only selects.
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("l", 37)));
    EXPECT_EQ(selectedClass(), "ZVLassoTool");
    EXPECT_EQ(lasso->isPolygonalSelected(), polygonal);

    // The same key, now with its tool already selected, toggles the mode. Selecting and toggling
    // never happen on one press.
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("l", 37)));
    EXPECT_NE(lasso->isPolygonalSelected(), polygonal);
    EXPECT_EQ(selectedClass(), "ZVLassoTool");

    // A press in progress: still handled, no toggle.
    view->_setMouseDownSentToTool(true);
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("l", 37)));
    // Still different from the starting mode. A second toggle would have brought the starting
    // value back, so this shows that the press in progress blocked it, even though the key counted
    // as handled.
    EXPECT_NE(lasso->isPolygonalSelected(), polygonal);
    view->_setMouseDownSentToTool(false);

    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("e", 14)));
    EXPECT_EQ(selectedClass(), "ZVEraserTool");
    EXPECT_FALSE(eraser->isInAlternateMode());
    // The first press only selected the eraser. The second carries shift and a capital letter,
    // which must toggle just as the plain key does.
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("E", 14, ZVModifiers::shift)));
    EXPECT_TRUE(eraser->isInAlternateMode());
}

TEST_F(ZVToolsControllerTest, TheOtherKeysAndGuideDrags)
{
    makeToolsView();
    std::vector<std::string> done;
    // A reference to the controller's own set of hooks, so assigning to its members changes what
    // the keys call.
    auto& services = ZVToolsController::services();
    services.switchColors = [&] { done.push_back("switch"); };
    services.defaultColors = [&] { done.push_back("default"); };
    services.toggleQuickMask = [&](ZVViewWindowController&) { done.push_back("quickmask"); };
    services.switchFullScreenMode = [&] { done.push_back("fullscreen"); };

    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("x", 7)));
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("d", 2)));
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("q", 12)));
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("f", 3)));
    // One entry per key in the order pressed shows that each key reached its own hook and called
    // it once.
    EXPECT_EQ(done, (std::vector<std::string>{"switch", "default", "quickmask", "fullscreen"}));
    // Only the two colour keys show a tip; quick mask and full screen add none.
    EXPECT_EQ(tips, (std::vector<QString>{"Switch Colors", "Default Colors"}));

    // Full screen cannot be switched during a press with a tool.
    view->_setMouseDownSentToTool(true);
    // Unlike a mode toggle during a press, this one is refused outright, so the answer is false
    // and the hook is not called.
    EXPECT_FALSE(toolsController().wantsToHandleKeyEvent(keyEvent("f", 3)));
    view->_setMouseDownSentToTool(false);

    // While a guide is dragged tool keys are no tool keys; x still swaps.
    services.moveToolIsMovingGuide = [] { return true; };
    // Refused, not swallowed: the answer is false and the move tool, which owns the drag, stays
    // selected. Colour keys do not change the tool, so they are still accepted.
    EXPECT_FALSE(toolsController().wantsToHandleKeyEvent(keyEvent("b", 11)));
    EXPECT_EQ(selectedClass(), "ZVMoveTool");
    EXPECT_TRUE(toolsController().wantsToHandleKeyEvent(keyEvent("x", 7)));
}

TEST_F(ZVToolsControllerTest, TemporaryToolsSaveOnceAndRestoreOnlyTheirOwner)
{
    toolsController().changeTool(10);
    NotificationCounter restored(ZVToolsController::restoredOldToolNotificationName);
    // A new pop of the enlarged icon starts again from a third of its size.
    ZVToolAnimator* animator = toolsController().toolAnimator();
    ASSERT_TRUE(animator->hasActiveIcon());
    // Runs the first pop to its end. The icon is then near full size, and a scale below 0.5 can
    // only mean that a new spring has started at 0.333.
    animator->scaleAnimation()->setCurrentTime(ZVToolAnimator::springDurationMilliseconds);
    const auto popped = [animator] { return animator->activeIconScale() < 0.5; };

    ASSERT_TRUE(toolsController().saveCurrentToolAndSwitchToHand());
    EXPECT_EQ(selectedClass(), "ZVHandTool");
    EXPECT_TRUE(toolsController().isHandToolActivatedWithShortcut());
    // The palette keeps the brush's cell and tab.
    EXPECT_EQ(toolsController().selectedCellTag(), 10);
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "brush");
    // The palette's tool and the active tool differ during a temporary switch. Code that shows or
    // saves the user's choice has to ask for the palette's tool.
    EXPECT_EQ(toolsController()._selectedToolInToolsPalette()->className(), "ZVBrushTool");

    // While one temporary switch is active a second is refused, so the saved tool is not
    // overwritten by the hand. Only the matching restore may end it, which is why the two below
    // also answer false.
    EXPECT_FALSE(toolsController().saveCurrentToolAndSwitchToMove());
    EXPECT_FALSE(toolsController().restoreOldToolFromMove());
    EXPECT_FALSE(toolsController().restoreOldToolFromEyeDropper());
    EXPECT_EQ(selectedClass(), "ZVHandTool");

    // Quitting now stores the palette's tool.
    toolsController().saveCurrentSelectedTabSettings();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(ZVToolsController::selectedToolClassKey),
              "ZVBrushTool");

    ASSERT_TRUE(toolsController().restoreOldToolFromHand());
    EXPECT_EQ(selectedClass(), "ZVBrushTool");
    EXPECT_FALSE(toolsController().isSwitchedToOtherToolTemporary());
    EXPECT_EQ(restored.count, 1);
    // The brush's cell never lost its place, so coming back does not play the icon's pop.
    EXPECT_FALSE(popped());
    // The switch has already ended, so a second restore finds nothing saved and leaves the tool
    // alone.
    EXPECT_FALSE(toolsController().restoreOldToolFromHand());

    // The cell changed meanwhile: the return animates.
    ASSERT_TRUE(toolsController().saveCurrentToolAndSwitchToHand());
    // Moves only the palette's cell; the saved tool is still the brush. The restore therefore has
    // to put the cell back to 10 as well as the tool.
    toolsController().selectCellWithTag(3);
    ASSERT_TRUE(toolsController().restoreOldToolFromHand());
    EXPECT_EQ(toolsController().selectedCellTag(), 10);
    EXPECT_TRUE(popped());

    std::vector<bool> ignoresCommand;
    ZVToolsController::services().setMoveToolIgnoresCommandKey = [&](bool ignores) { ignoresCommand.push_back(ignores); };
    ASSERT_TRUE(toolsController().saveCurrentToolAndSwitchToMove());
    EXPECT_TRUE(toolsController().isMoveToolActivatedWithShortcut());
    ASSERT_TRUE(toolsController().restoreOldToolFromMove());
    // Lending the move tool tells it to ignore the command key, which is itself the key that holds
    // the switch, and the return lifts this again. One true and one false, in that order.
    EXPECT_EQ(ignoresCommand, (std::vector<bool>{true, false}));
    // Two returns from the hand and one from the move tool. The refused restores posted nothing.
    EXPECT_EQ(restored.count, 3);
}

TEST_F(ZVToolsControllerTest, OptionsTabsAndOptionKeys)
{
    toolsController().changeToolTo(ZVHandTool::staticClassName);
    QStackedWidget* tabs = toolsController().toolOptionsTabView();
    EXPECT_EQ(tabs->width(), 251);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "hand");
    toolsController().changeToolTo("ZVCropTool");
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "crop");
    EXPECT_EQ(tabs->currentWidget()->objectName(), "crop");
    // Without the options update the tab stays.
    toolsController().changeToolTo(ZVZoomTool::staticClassName, false);
    EXPECT_EQ(toolsController().selectedToolOptionsTabIdentifier(), "crop");

    ZVTool* rectangle = toolsController().toolOfClass("ZVRectangularSelectionTool");
    ZVTool* ellipse = toolsController().toolFromClass("ZVEllipticalSelectionTool");
    // A key is built from a shared prefix, the tool's own part and the option name. The ellipse
    // derives from the rectangle but must supply its own part, or the two would overwrite each
    // other's settings.
    EXPECT_EQ(rectangle->optionKey("mode"), "toolsOptions_rectangularselection_mode");
    EXPECT_EQ(ellipse->optionKey("mode"), "toolsOptions_ellipticaltool_mode");
    rectangle->setOptionValue(2, "mode");
    // The reset stands between writing and reading, so the 2 has to be found through newly
    // obtained defaults and not in an object the tool still holds.
    platform::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().objectForKey("toolsOptions_rectangularselection_mode").toInt(),
              2);
    EXPECT_EQ(rectangle->optionValue("mode").toInt(), 2);
    // Each tool its own key: the companion's mode is the 0 it was loaded with.
    EXPECT_EQ(ellipse->optionValue("mode").toInt(), 0);
}

TEST_F(ZVToolsControllerTest, MainWindowChangesReachTheToolsAndACropInProgress)
{
    makeToolsView();
    EXPECT_EQ(toolsController().currentMainView(), view.get());
    EXPECT_EQ(toolsController().currentWindowController(), &controller);
    EXPECT_EQ(toolsController().currentDocument(), &controller.document);
    EXPECT_EQ(toolsController().selectedTool()->magickWand(), model.get());

    // The zoom tool's options follow the new document's zoom.
    view->setZoom(2);
    // The view is taken away and set again because the options are refreshed when the main view
    // changes. A zoom of 2 is then shown as 200%.
    toolsController().setMainView(nullptr);
    EXPECT_EQ(toolsController().currentMainView(), nullptr);
    toolsController().setMainView(view.get());
    auto* zoom = toolsController().tool<ZVZoomTool>();
    EXPECT_EQ(zoom->stringZoomValue(), "200%");

    // The canvas going leaves no main window.
    view.reset();
    EXPECT_EQ(toolsController().currentMainView(), nullptr);
    EXPECT_EQ(toolsController().currentDocument(), nullptr);
}

TEST_F(ZVToolsControllerTest, RedrawInBaseRectKeepsTheImageRectangleYUp)
{
    // Off centre, so a flip of either axis would show.
    makeToolsView({100, 80}, {100, 100});
    const platform::Rect changed{10, 20, 30, 5};
    std::vector<platform::Rect> redrawn;
    // With this hook set, redraw requests go to the window controller. The rectangle must arrive
    // in image coordinates exactly as the tool gave it.
    ZVToolsController::services().imageChangedInRect = [&](ZVViewWindowController& c, const platform::Rect& r) {
        EXPECT_EQ(&c, &controller);
        redrawn.push_back(r);
    };
    toolsController().selectedTool()->redrawViewInBaseRect(changed);
    EXPECT_EQ(redrawn, (std::vector<platform::Rect>{changed}));

    // Without a window controller's redraw the view marks the same rectangle.
    ZVToolsController::services().imageChangedInRect = nullptr;
    view->setZoom(2.0f);
    view->updateFrameWithNewZoomValue();
    view->setNeedsDisplayInRect(platform::zeroRect);
    // Setting the zoom and updating the frame may already have marked an area, so the expectation
    // is the union of that with the new one. At zoom 2 the rectangle 10, 20, 30, 5 becomes 20, 40,
    // 60, 10.
    const platform::Rect before = view->dirtyRect();
    toolsController().selectedTool()->redrawViewInBaseRect(changed);
    EXPECT_EQ(view->dirtyRect(), platform::unionRect(before, {20, 40, 60, 10}));
}

TEST_F(ZVToolsControllerTest, SnappedViewPointsLieOnWholeImagePixelsUnlessUnrounded)
{
    makeToolsView({100, 80}, {100, 100});
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Turns the other snap targets off, so that only guides and pixel rounding can move a point.
    for (const char* key : {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToSlices", "ZVSnapToGrid"})
        defaults.setBool(false, QString::fromLatin1(key));
    defaults.setBool(true, "ZVSnapToGuides");
    view->setZoom(2);
    view->updateFrameWithNewZoomValue();
    // Nothing in reach: image pixels times the zoom, even numbers.
    EXPECT_EQ(ZVTool::snappedPointFromPoint({13, 27}, *view), (platform::Point{12, 26}));
    EXPECT_EQ(ZVTool::snappedUnroundedPointFromPoint({13, 27}, *view), (platform::Point{13, 27}));
    // A guide at image x 31 pulls the point over from pixel 30.
    controller.document.rulers.insert(
        "ZVGuidesArrayKey", QVariantList{QVariantMap{{"ZVGuidePositionKey", 31}, {"ZVGuideOrientationKey", 1}}});
    // Without the guide, x would be 61 / 2 = 30.5, pixel 30 and so 60. The guide at 31 gives 31 *
    // 2 = 62. It acts on x alone, so y is still rounded down to 26.
    EXPECT_EQ(ZVTool::snappedPointFromPoint({61, 27}, *view), (platform::Point{62, 26}));
    // Removes the keys and does not set them back to true, so later tests see the registered
    // defaults and not values left over from this one.
    for (const char* key : {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToSlices", "ZVSnapToGrid",
                            "ZVSnapToGuides"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
}

} // namespace

}  // namespace ZVToolsControllerTest
