// The move tool's Option-drag copies and floating content, auto-select, the
// Command key's inversion, the cursors and the menu of layers.

#include "MoveToolTestSupport.h"

#include "layers_palette/ZVLayersOutlineView.h"

#include <QMenu>

namespace ZVMoveToolOptionsTest {

using namespace movetooltest;

namespace {

using Point = platform::Point;

class MoveToolCopies : public MoveToolFixture {
protected:
    // The top of the stack comes first, so a copy made directly above its original stands right
    // before it in the list.
    std::vector<QString> rootNames() const
    {
        std::vector<QString> names;
        for (const auto& layer : model().rootLayer()->sublayers())
            names.push_back(layer->name());
        return names;
    }
    // The four stored bytes of a layer pixel at a canvas point.
    static std::vector<int> pixelAt(const IMBitmapLayer& layer, int x, int y)
    {
        const ZVImageBuffer::Pointer buffer = layer.layerPixelsHolder()->_imageBuffer();
        // Canvas to layer coordinates: for a layer at (20, 20) the canvas point (35, 85) becomes
        // (15, 65), whose pixel starts 65 rows plus 60 bytes into the buffer.
        const int lx = x - int(layer.layerOrigin().x);
        const int ly = y - int(layer.layerOrigin().y);
        // The buffer covers just the layer's own rectangle, so a point beyond it reads as empty
        // instead of past the memory.
        if (lx < 0 || ly < 0 || lx >= int(buffer->bufferWidth()) || ly >= int(buffer->bufferHeight()))
            return {0, 0, 0, 0};
        // Rows are stepped by rowBytes, which may be larger than four bytes times the width.
        const auto* p = static_cast<const std::uint8_t*>(buffer->bytes()) + std::size_t(ly) * buffer->rowBytes() + 4 * lx;
        return {p[0], p[1], p[2], p[3]};
    }
};

// These add nothing to the fixture; the separate types give the tests below their own suite names.
class MoveToolAutoSelect : public MoveToolFixture {};
class MoveToolCommandKey : public MoveToolFixture {};
class MoveToolFace : public MoveToolFixture {};

} // namespace

// The first movement makes the copy and later movements of the same press just move it, so the
// gesture leaves two undo steps: the duplication, then the move. Undo takes them back in reverse
// order.
TEST_F(MoveToolCopies, AnOptionDragCopiesOncePerPressDirectlyAboveTheOriginal)
{
    auto a = solid("a", {50, 50, 20, 20});
    auto b = solid("b", {100, 50, 20, 20});
    showDocument({200, 150}, {b, a});
    select({a});
    press(at(55, 55), Qt::AltModifier);
    moveTo(at(60, 55), Qt::AltModifier);
    // Ending the turn here, before the release, lets the duplication's own name be seen; after the
    // release the move's step is on top.
    endTurn();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Duplicate Layer"));
    moveTo(at(65, 60), Qt::AltModifier);
    release(at(65, 60), Qt::AltModifier);

    EXPECT_EQ(rootNames(), (std::vector<QString>{"b", "a copy", "a"}));
    const auto copy = model().rootLayer()->sublayers()[1];
    // Both movements count: from (55, 55) to (65, 60) is (10, 5), added to (50, 50).
    EXPECT_EQ(origin(copy), (Point{60, 55}));
    EXPECT_EQ(origin(a), (Point{50, 50}));
    EXPECT_EQ(selectedNames(), (std::vector<QString>{"a copy"}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Duplicate and Move Layer"));

    undo().undo();
    // The move is undone first, so the copy still exists and lies exactly over the original.
    EXPECT_EQ(origin(copy), (Point{50, 50}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Duplicate Layer"));
    undo().undo();
    EXPECT_EQ(rootNames(), (std::vector<QString>{"b", "a"}));
}

// The unselected c lies between the two selected layers, so the expected order shows that each
// copy goes right above its own original instead of both going to one place.
TEST_F(MoveToolCopies, EachOfSeveralLayersIsCopiedAboveItselfAndAPressAloneCopiesNothing)
{
    auto a = solid("a", {50, 50, 20, 20});
    auto b = solid("b", {100, 50, 20, 20});
    auto c = solid("c", {10, 10, 20, 20});
    showDocument({200, 150}, {a, c, b});
    select({a, b});
    press(at(55, 55), Qt::AltModifier);
    release(at(55, 55), Qt::AltModifier);
    EXPECT_EQ(rootNames(), (std::vector<QString>{"a", "c", "b"}));

    drag(at(55, 55), 10, 0, Qt::AltModifier);
    EXPECT_EQ(rootNames(), (std::vector<QString>{"a copy", "a", "c", "b copy", "b"}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Duplicate and Move Layers"));
    undo().undo();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Duplicate Layers"));
    undo().undo();
    EXPECT_EQ(rootNames(), (std::vector<QString>{"a", "c", "b"}));
}

// The name of the step follows the group's content: an empty group counts as a Group, while a
// group with one child already counts as Layers, in the plural.
TEST_F(MoveToolCopies, CopiesOfGroupsAreNamedByWhatTheyHold)
{
    struct Case {
        bool withChild;
        const char* expected;
    };
    for (const Case& c : {Case{false, "Duplicate Group"}, Case{true, "Duplicate Layers"}}) {
        std::vector<IMBaseLayer::Pointer> children;
        if (c.withChild)
            children.push_back(solid("child", {50, 50, 20, 20}));
        auto g = group("G", children);
        showDocument({200, 150}, {g, solid("under", {0, 0, 200, 150})});
        select({g});
        press(at(55, 55), Qt::AltModifier);
        moveTo(at(60, 55), Qt::AltModifier);
        endTurn();
        EXPECT_EQ(undo().undoActionName(), QString::fromLatin1(c.expected));
        release(at(60, 55), Qt::AltModifier);
        EXPECT_EQ(rootNames(), (std::vector<QString>{"G copy", "G", "under"}));
        documents.clear();
    }
}

// With one layer selected and the press inside the selection, dragging lifts the pixels into
// floating content and leaves the layer where it is. Without Option the pixels are gone from the
// layer; with Option they stay.
TEST_F(MoveToolCopies, ADragInsideTheSelectionCutsTheSelectedPixelsOrCopiesThemWithOption)
{
    for (const bool copy : {false, true}) {
        auto a = solid("a", {20, 20, 100, 100});
        showDocument({200, 150}, {a});
        select({a});
        selection().selectRect({30, 50, 20, 20}, 0); // y up
        endTurn();
        // The selection is set with y up but the mouse points below count y down, so the rectangle
        // is read back in view coordinates. It also serves as the start for the last check, since
        // the selection moves along.
        const platform::Rect selected = selection().selectionRectInViewCoordinates();
        const int x = int(selected.origin.x) + 5;
        const int y = int(selected.origin.y) + 5;
        press(at(x, y), copy ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_FALSE(selection().hasSelectionContent()) << "a press alone makes nothing";
        moveTo(at(x + 40, y), copy ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_TRUE(selection().hasSelectionContent());
        EXPECT_EQ(origin(a), (Point{20, 20})) << "the layer stays";
        // Read from the original layer at the pixels' old place: 255 means still there, 0 means
        // cut out.
        EXPECT_EQ(pixelAt(*a, x, y)[3], copy ? 255 : 0) << copy;
        release(at(x + 40, y), copy ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(selection().selectionRectInViewCoordinates().origin.x, selected.origin.x + 40);
        documents.clear();
    }
}

// Auto-select.

TEST_F(MoveToolAutoSelect, APressPicksTheLayerUnderThePointerByTheRules)
{
    struct Case {
        const char* what;
        std::vector<QString> before;
        Point at;
        bool shift;
        std::vector<QString> after;
    };
    // The points by layer: (70, 20) is in a, (110, 20) in b, (20, 20) in the child of G, (20, 100)
    // in d, and (150, 120) in none. Shift toggles the layer under the pointer; without it a
    // selected layer keeps the whole selection and an unselected one replaces it.
    const Case cases[] = {
        {"an empty spot clears the selection", {"a"}, {150, 120}, false, {}},
        {"an empty spot with Shift keeps it", {"a"}, {150, 120}, true, {"a"}},
        {"a layer among the selected keeps them all", {"a", "b"}, {70, 20}, false, {"a", "b"}},
        {"Shift adds", {"a"}, {110, 20}, true, {"a", "b"}},
        {"Shift removes", {"a", "b"}, {110, 20}, true, {"a"}},
        {"a group is found before its child", {"a"}, {20, 20}, false, {"G"}},
        {"another layer alone", {"a", "b"}, {20, 100}, false, {"d"}},
    };
    // Layers and document are built anew for each row, so no selection carries over from the one
    // before.
    for (const Case& c : cases) {
        auto child = solid("child", {10, 10, 30, 30});
        auto a = solid("a", {60, 10, 30, 30});
        auto b = solid("b", {100, 10, 30, 30});
        auto d = solid("d", {10, 90, 30, 30});
        showDocument({200, 150}, {group("G", {child}), a, b, d});
        setAutoSelect(true);
        ZVLayersController::LayerList before;
        for (const QString& name : c.before)
            before.push_back(name == "a" ? IMBaseLayer::Pointer(a) : IMBaseLayer::Pointer(b));
        select(before);
        const Qt::KeyboardModifiers modifiers = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        press(at(c.at.x, c.at.y), modifiers);
        release(at(c.at.x, c.at.y), modifiers);
        EXPECT_EQ(selectedNames(), c.after) << c.what;
        documents.clear();
    }
}

// The press at (110, 20) hits b while a is selected. The selection must change before the drag
// begins, or a would move and b stay.
TEST_F(MoveToolAutoSelect, ThePickedLayersMoveWithTheSamePress)
{
    auto a = solid("a", {60, 10, 30, 30});
    auto b = solid("b", {100, 10, 30, 30});
    showDocument({200, 150}, {a, b});
    setAutoSelect(true);
    select({a});
    drag(at(110, 20), 5, 5);
    EXPECT_EQ(origin(b), (Point{105, 15}));
    EXPECT_EQ(origin(a), (Point{60, 10}));
}

// The Command key.

TEST_F(MoveToolCommandKey, HoldingCommandInvertsAutoSelectUntilReleaseToolSwitchOrFix)
{
    auto a = solid("a", {60, 10, 30, 30});
    showDocument({200, 150}, {a});
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    tools.switchToolOptionsToTool(*tool);
    setAutoSelect(false);
    ASSERT_NE(tool->autoSelectButton(), nullptr);
    const auto shown = [this] { return tool->autoSelectButton()->state() == ZVOnState; };

    // Qt reports the Command key of a Mac as ControlModifier.
    flagsChanged(Qt::ControlModifier);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tool->selectModeState(), 1);
    // Saving meanwhile stores the state without the inversion.
    tool->saveSettingsToPreferences();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(ZVMoveTool::autoSelectLayersKey), 0);
    flagsChanged(Qt::NoModifier);
    EXPECT_FALSE(shown());
    EXPECT_EQ(tool->selectModeState(), 0);

    flagsChanged(Qt::ControlModifier);
    // This ends the inversion although the key is still down and no release was sent.
    ZVToolsController::services().fixAutoselectLayer();
    EXPECT_FALSE(shown());

    flagsChanged(Qt::ControlModifier);
    EXPECT_TRUE(shown());
    tools.changeToolTo(ZVToolsController::lassoToolClass);
    EXPECT_FALSE(shown());
    EXPECT_EQ(tool->selectModeState(), 0);
}

// The Command release went to another window (a Save As panel, a window
// that closed): a press without Command ends the inversion first.
TEST_F(MoveToolCommandKey, APressWithoutCommandEndsAnInversionWhoseReleaseWasLost)
{
    auto bottom = solid("bottom", {10, 10, 60, 60});
    auto middle = solid("middle", {80, 10, 40, 40});
    auto top = solid("top", {20, 20, 30, 30});
    showDocument({200, 150}, {bottom, middle, top});
    ZVToolsController::sharedInstance().switchToolOptionsToTool(*tool);
    setAutoSelect(false);
    select({middle});
    flagsChanged(Qt::ControlModifier);
    ASSERT_EQ(tool->autoSelectButton()->state(), ZVOnState);

    // (30, 30) lies inside bottom and top but outside middle, the selected layer. Were the
    // inversion still on, the press would pick one of those two; as it has ended, middle moves by
    // (5, 5) to (85, 15).
    drag(at(30, 30), 5, 5);
    EXPECT_EQ(tool->autoSelectButton()->state(), ZVOffState);
    EXPECT_EQ(selectedNames(), std::vector<QString>{"middle"});
    EXPECT_EQ(origin(middle), (Point{85, 15}));
    EXPECT_EQ(origin(top), (Point{20, 20}));
    EXPECT_EQ(origin(bottom), (Point{10, 10}));
}

// The same key press is tried twice: while the move tool merely stands in for the lasso it does
// nothing, and once the move tool is chosen itself it inverts. The first half would prove little
// without the second.
TEST_F(MoveToolCommandKey, CommandIsIgnoredWhileTheMoveToolIsOnlyItsTemporaryTool)
{
    auto a = solid("a", {60, 10, 30, 30});
    showDocument({200, 150}, {a});
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    tools.changeToolTo(ZVToolsController::lassoToolClass);
    setAutoSelect(false);
    ASSERT_TRUE(tools.saveCurrentToolAndSwitchToMove());
    flagsChanged(Qt::ControlModifier);
    EXPECT_EQ(tool->selectModeState(), 0);
    ASSERT_TRUE(tools.restoreOldToolFromMove());
    tools.changeToolTo(ZVMoveTool::staticClassName);
    flagsChanged(Qt::ControlModifier);
    EXPECT_EQ(tool->selectModeState(), 1);
    flagsChanged(Qt::NoModifier);
}

// Cursors and the menu.

TEST_F(MoveToolFace, TheCursorFollowsTheRules)
{
    auto a = solid("a", {20, 20, 60, 60});
    auto b = solid("b", {100, 20, 30, 30});
    showDocument({200, 150}, {a, b});
    selection().selectRect({30, 30, 20, 20}, 0);
    endTurn();
    const platform::Rect selected = selection().selectionRectInViewCoordinates();
    // The cursor depends on the pointer's place on the screen, so the points are kept as global
    // ones.
    const QPoint inside = view->mapToGlobal(at(selected.origin.x + 5, selected.origin.y + 5));
    const QPoint outside = view->mapToGlobal(at(150, 120));
    // Returns the picture itself, so cursors are compared by their pixels and not by their cache
    // keys.
    const auto cursorAt = [this](QPoint global) {
        QCursor::setPos(global);
        return tool->cursorForView(*view).pixmap().toImage();
    };
    const QImage move = ZVMoveTool::moveCursor().pixmap().toImage();
    const QImage cut = ZVMoveTool::selectionCutCursor().pixmap().toImage();
    // If the two pictures were alike, the checks below would prove nothing.
    ASSERT_NE(move, cut);

    select({a});
    EXPECT_EQ(cursorAt(inside), cut);
    EXPECT_EQ(cursorAt(outside), move);
    // With two layers selected the cut cursor gives way to the move cursor, even inside the
    // selection.
    select({a, b});
    EXPECT_EQ(cursorAt(inside), move);
    EXPECT_EQ(tool->cursorForState(0).hotSpot(), QPoint(2, 1));
    EXPECT_EQ(ZVMoveTool::duplicateCursor().hotSpot(), QPoint(1, 1));
    EXPECT_EQ(ZVMoveTool::selectionCutCursor().hotSpot(), QPoint(3, 1));
}

TEST_F(MoveToolFace, TheMenuListsTheGroupThenItsChildAndChoosingTheChildSelectsAndRevealsIt)
{
    auto child = solid("child", {10, 10, 30, 30});
    auto under = solid("under", {0, 0, 100, 100});
    auto g = group("G", {child});
    showDocument({200, 150}, {g, under});
    // Another layer is selected here and the group is collapsed below, so choosing the child has
    // both a selection to change and a group to open.
    select({under});
    QCursor::setPos(view->mapToGlobal(at(20, 20)));
    std::unique_ptr<QMenu> menu(tool->contextualMenuForView(*view));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* item : menu->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{"G", "child", "under"}));
    // The child's picture is moved right by one level.
    const QSize groupIcon = tool->contextualMenuImageForLayer(*g, 0).size();
    const QSize childIcon = tool->contextualMenuImageForLayer(*child, 1).size();
    EXPECT_GT(childIcon.width(), groupIcon.width());
    EXPECT_FALSE(menu->actions()[1]->icon().isNull());

    outline().collapseItem(*g);
    menu->actions()[1]->trigger();
    EXPECT_EQ(selectedNames(), (std::vector<QString>{"child"}));
    EXPECT_TRUE(outline().isItemExpanded(*g));

    // Off every layer there is no menu.
    QCursor::setPos(view->mapToGlobal(at(150, 120)));
    EXPECT_EQ(std::unique_ptr<QMenu>(tool->contextualMenuForView(*view)), nullptr);
}

// The clicks toggle, so the expected values rely on both options being off at the start. A click
// changes the setting itself, unlike the Command key's inversion, so saving stores 1 here.
TEST_F(MoveToolFace, TheOptionsKeepTheirSettings)
{
    auto a = solid("a", {60, 10, 30, 30});
    showDocument({200, 150}, {a});
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    tools.switchToolOptionsToTool(*tool);
    ZVPlatformButton* transformControls = tool->showTransformControlsButton();
    ASSERT_NE(transformControls, nullptr);
    transformControls->performClick();
    EXPECT_TRUE(ZVMoveTool::needToShowTransformControls());
    transformControls->performClick();
    EXPECT_FALSE(ZVMoveTool::needToShowTransformControls());

    tool->autoSelectButton()->performClick();
    EXPECT_EQ(tool->selectModeState(), 1);
    tool->saveSettingsToPreferences();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(ZVMoveTool::autoSelectLayersKey), 1);
    EXPECT_EQ(tool->settingsIdentifier(), QStringLiteral("move"));
    EXPECT_EQ(tool->iconForAnimation().size(), QSize(48, 48));
}

}  // namespace ZVMoveToolOptionsTest
