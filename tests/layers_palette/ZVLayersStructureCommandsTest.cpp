// The commands that change the layer tree: where a new layer goes, grouping
// and ungrouping, copies and their names, deleting and the stacking moves,
// each with its undo step and tip.

#include "LayersPaletteTestSupport.h"

#include "layers_palette/ZVLayersButton.h"
#include "layers_palette/ZVLayersShellService.h"
#include "render/ZVView.h"

#include <QDir>
#include <QTest>

#include <climits>

namespace ZVLayersStructureCommandsTest {

namespace {

using layerspalettetest::LayersCommandsWithTipsFixture;
using LayerList = ZVLayersController::LayerList;

// Adds two readers to the command fixture, one for the selection and one for links. The tests run
// a command, call endTurn, and then compare the tree, the selection, the undo name and the tips.
class ZVLayersStructureCommandsTest : public LayersCommandsWithTipsFixture {
protected:
    // Joins the names in the order the palette lists them, so a comparison also checks the order.
    // Names may contain spaces themselves: "a copy b copy" stands for two layers.
    std::string selectedNames() const
    {
        QStringList names;
        for (const auto& layer : palette->selectedLayersForPropertiesChangingList())
            names.append(layer->name());
        return names.join(QLatin1Char(' ')).toStdString();
    }
    // Looks in one direction only: whether the group of the first layer lists the second. A link
    // can be broken on one side, so tests that care about both sides call it twice with the
    // arguments swapped.
    bool linked(const IMBaseLayer::Pointer& a, const IMBaseLayer::Pointer& b) const
    {
        // A layer outside any linked set has no group to ask.
        if (!a->linkedLayersGroup())
            return false;
        const LayerList members = a->linkedLayersGroup()->linkedLayers();
        return std::find(members.begin(), members.end(), b) != members.end();
    }

};

TEST_F(ZVLayersStructureCommandsTest, ANewLayerGoesAboveTheFirstSelectedRowOrToTheTopOfAnOpenGroup)
{
    struct Case {
        const char* name;
        bool selectGroup;
        bool expand;
        std::string after;
    };
    // The tree text runs from the top layer down, with the members of a group in brackets. An open
    // and a closed group differ only in the expand flag, which decides whether the new layer goes
    // inside or above.
    const std::vector<Case> cases = {
        {"no selection: above the top layer", false, false, "Untitled Layer top g(inner) bottom"},
        {"an open group: its top", true, true, "top g(Untitled Layer inner) bottom"},
        {"a closed group: above it", true, false, "top Untitled Layer g(inner) bottom"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto g = group("g", {bitmap("inner")});
        Document doc = showLayers({bitmap("top"), g, bitmap("bottom")});
        if (test.expand)
            outline().expandItem(*g);
        // Row 1 is the group, since "top" takes row 0. The empty list clears the selection for the
        // first case.
        outline().selectRowIndexes(test.selectGroup ? QList<qint64>{1} : QList<qint64>{});
        // Tips pile up in one list, so it is emptied to leave only what this case's command adds.
        tips.clear();
        palette->addLayer();
        endTurn();
        EXPECT_EQ(tree(doc.root()), test.after);
        EXPECT_EQ(selectedNames(), "Untitled Layer");
        EXPECT_EQ(undo->undoActionName(), "New Layer");
        EXPECT_EQ(tips, std::vector<QString>{"New Layer"});
        // The new layer is reached through the selection, which the command has moved to it.
        const auto added = palette->selectedLayerForPropertiesChanging();
        EXPECT_EQ(added->opacity(), 100);
        EXPECT_EQ(added->compositeOperator(), 39);
        undo->undo();
        EXPECT_EQ(tree(doc.root()), "top g(inner) bottom");
    }
}

TEST_F(ZVLayersStructureCommandsTest, AltClickingTheAddButtonMakesAGroup)
{
    Document doc = showLayers({bitmap("a"), bitmap("b")});
    // The click is sent to a real button, so the window has to be on screen before it.
    palette->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
    // With b selected the group lands between a and b; placed at the top it would come before a.
    select({doc.root().sublayers()[1]});
    QTest::mouseClick(palette->addLayerButton(), Qt::LeftButton, Qt::AltModifier);
    endTurn();
    EXPECT_EQ(tree(doc.root()), "a Untitled Group() b");
    EXPECT_EQ(undo->undoActionName(), "New Group");
    EXPECT_EQ(tips, std::vector<QString>{"New Group"});
    // For a look at the palette after the click.
    palette->window()->grab().save(QDir::tempPath() + QStringLiteral("/zv-layers-alt-add.png"));

    // The same button without the modifier adds a plain layer, so the choice is made anew at each
    // click.
    QTest::mouseClick(palette->addLayerButton(), Qt::LeftButton);
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "New Layer");
}

TEST_F(ZVLayersStructureCommandsTest, GroupingPutsTheGroupAtTheShallowerLayersPlaceAndUndoRestoresBoth)
{
    auto a = bitmap("A"), b = bitmap("B");
    auto g1 = group("G1", {a, bitmap("x")});
    Document doc = showLayers({bitmap("t"), g1, bitmap("y"), b});
    outline().expandItem(*g1);
    // Rows count the members of open groups: t 0, G1 1, A 2, x 3, y 4, B 5. The two checks make
    // sure A is visible inside G1, so that the selection really spans two depths.
    ASSERT_EQ(outline().rowForItem(a.get()), 2);
    ASSERT_EQ(outline().rowForItem(b.get()), 5);
    select({a, b});
    palette->groupSelectedLayers();
    endTurn();
    // B lies at the top level and A one level down, so the group takes the place of B even though
    // A comes first in the list. A leaves G1, and the members keep their order from the list.
    EXPECT_EQ(tree(doc.root()), "t G1(x) y Untitled Group(A B)");
    const auto made = doc.root().sublayers()[3];
    EXPECT_EQ(selectedNames(), "Untitled Group");
    EXPECT_FALSE(outline().isItemExpanded(*made)) << "two layers leave the group closed";
    EXPECT_EQ(undo->undoActionName(), "Group Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Group Layers"});
    // A single undo removes the group and also puts A back inside G1, above x.
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "t G1(A x) y B");

    // B is again the last of four top-level layers, so the group made from it alone is found at
    // index 3 as before.
    select({b});
    palette->groupSelectedLayers();
    endTurn();
    EXPECT_TRUE(outline().isItemExpanded(*doc.root().sublayers()[3])) << "one layer opens it";
}

TEST_F(ZVLayersStructureCommandsTest, UngroupingKeepsTheOrderAndAnEmptyGroupGoesWithItsStep)
{
    auto g = group("g", {bitmap("x"), bitmap("y"), bitmap("z")});
    auto empty = group("empty", {});
    Document doc = showLayers({bitmap("a"), g, bitmap("b"), empty});
    select({g});
    palette->ungroupSelectedGroups();
    endTurn();
    EXPECT_EQ(tree(doc.root()), "a x y z b empty()");
    // The selection moves to the topmost layer that came out of the group, not to all of them.
    EXPECT_EQ(selectedNames(), "x");
    EXPECT_EQ(undo->undoActionName(), "Ungroup Layers");
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "a g(x y z) b empty()");
    // Goes back to the ungrouped tree, so the next part starts there and this step stays on the
    // undo stack.
    undo->redo();

    // With no members to move out, ungrouping just removes the group, under the same step name.
    select({empty});
    palette->ungroupSelectedGroups();
    endTurn();
    EXPECT_EQ(tree(doc.root()), "a x y z b");
    EXPECT_EQ(undo->undoActionName(), "Ungroup Layers");
    // This undo also leaves a step waiting to be redone, which the last check of the test depends
    // on.
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "a x y z b empty()");

    // No group selected: no step.
    select({doc.root().sublayers()[0]});
    // The step now on top has the same name that an unwanted new one would have, so the name alone
    // proves little. The unchanged tree and the redo that is still available show that nothing was
    // recorded.
    const QString before = undo->undoActionName();
    ASSERT_EQ(before, "Ungroup Layers");
    palette->ungroupSelectedGroups();
    endTurn();
    EXPECT_EQ(tree(doc.root()), "a x y z b empty()");
    EXPECT_FALSE(undo->canUndo() && undo->undoActionName() != before);
    EXPECT_TRUE(undo->canRedo()) << "no new step cleared the redo";
}

TEST_F(ZVLayersStructureCommandsTest, CopyNames)
{
    struct Case {
        std::vector<QString> list;
        QString former;
        QString copy;
    };
    // The number after "copy" is raised until no layer in the list has the name: from "A copy", 1
    // clashes with the second layer and 2 with the first, giving 3. Text that is no number counts
    // as 0, so "A copy x" gives 1, and -5 gives -4. A huge number is held at 2147483647 and then
    // raised without wrapping. A name that is just "copy" has no base before it and gets a new
    // suffix.
    const std::vector<Case> cases = {
        {{"Layer"}, "Layer", "Layer copy"},
        {{"Layer copy"}, "Layer copy", "Layer copy 1"},
        {{"Layer copy", "Layer copy 1"}, "Layer copy", "Layer copy 2"},
        {{"copy"}, "copy", "copy copy"},
        {{"Layer copy 4"}, "Layer copy 4", "Layer copy 5"},
        // A clash with the first layer after a renumbering is seen.
        {{"A copy 2", "A copy 1"}, "A copy", "A copy 3"},
        {{"A copy x"}, "A copy x", "A copy 1"},
        {{"x"}, "A copy 99999999999", "A copy 2147483648"},
        {{"x"}, "A copy -5", "A copy -4"},
        {{"Layer"}, "Layer  copy", "Layer  copy 1"},
    };
    for (const Case& test : cases) {
        LayerList list;
        for (const QString& name : test.list)
            list.push_back(bitmap(name));
        EXPECT_EQ(ZVLayersController::uniqueLayerCopyNameWithList(list, test.former), test.copy)
            << test.former.toStdString();
    }
    // An empty list gives a null string, which is told apart from an empty one.
    EXPECT_TRUE(ZVLayersController::uniqueLayerCopyNameWithList({}, "Layer").isNull());
}

TEST_F(ZVLayersStructureCommandsTest, DuplicatesLandAboveTheFirstSourceLinkedOnlyToEachOther)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    auto g = group("g", {b});
    // The sources start in one set of three, so a copy that merely joined its source's set would
    // be linked to a, b and c as well.
    ZVLinkedLayersGroup::newGroup()->addLayers({a, b, c});
    Document doc = showLayers({a, g, c});
    outline().expandItem(*g);
    select({a, b});
    palette->duplicateLayer();
    endTurn();
    // b sits inside g, but its copy lands beside the copy of a at the top level: the place of the
    // first source decides for both.
    EXPECT_EQ(tree(doc.root()), "a copy b copy a g(b) c");
    EXPECT_EQ(selectedNames(), "a copy b copy");
    EXPECT_EQ(undo->undoActionName(), "Duplicate Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Duplicate Layers"});
    const auto aCopy = doc.root().sublayers()[0], bCopy = doc.root().sublayers()[1];
    EXPECT_NE(aCopy->uniqueID(), a->uniqueID());
    EXPECT_TRUE(linked(aCopy, bCopy));
    // The last term asks from the source's side, as the old set must not have gained the copy
    // either.
    EXPECT_FALSE(linked(aCopy, a) || linked(aCopy, c) || linked(a, aCopy));
    // Two members means the copies got a set of their own; c was not selected and has no part in
    // it.
    EXPECT_EQ(aCopy->linkedLayersGroup()->linkedLayers().size(), 2u);

    struct Case {
        LayerList selected;
        QString name;
    };
    // With one source the step is named after its kind, a layer or a group; the plural name was
    // checked above.
    for (const Case& test : {Case{{c}, "Duplicate Layer"}, Case{{g}, "Duplicate Group"}}) {
        select(test.selected);
        palette->duplicateLayer();
        endTurn();
        EXPECT_EQ(undo->undoActionName(), test.name);
    }
    // One undo for each of the three duplications; selecting in between adds no step.
    undo->undo();
    undo->undo();
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "a g(b) c");
}

TEST_F(ZVLayersStructureCommandsTest, DeletingSelectsTheRowBelowAndUndoRelinks)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c"), d = bitmap("d"), e = bitmap("e");
    // a will be deleted while e stays, so the link runs between a removed and a remaining layer.
    ZVLinkedLayersGroup::newGroup()->addLayers({a, e});
    Document doc = showLayers({a, b, c, d, e});
    select({a, b, c});
    palette->removeLayer();
    endTurn();
    EXPECT_EQ(tree(doc.root()), "d e");
    // d follows the last deleted row, and takes the selection once a, b and c are gone.
    EXPECT_EQ(selectedNames(), "d");
    EXPECT_EQ(undo->undoActionName(), "Delete Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Delete Layers"});
    EXPECT_FALSE(linked(e, a));

    undo->undo();
    EXPECT_EQ(tree(doc.root()), "a b c d e");
    // Undo has to restore both directions of the link, not only put the layer back in the tree.
    EXPECT_TRUE(linked(e, a) && linked(a, e));
    undo->redo();
    EXPECT_EQ(tree(doc.root()), "d e");
    EXPECT_FALSE(linked(e, a)) << "a deleted layer stays out of its set";
    // The second undo shows that the link survives a full round of undo and redo.
    undo->undo();
    EXPECT_TRUE(linked(e, a));
}

TEST_F(ZVLayersStructureCommandsTest, CanRemoveOnlyWhenATopLevelLayerStays)
{
    auto a = bitmap("a"), inner = bitmap("inner"), b = bitmap("b");
    auto g = group("g", {inner});
    showLayers({a, g, b});
    struct Case {
        LayerList selected;
        bool can;
    };
    // What counts is whether a top-level layer would be left. Deleting inner alone is allowed
    // because g stays, while a, g and b together are refused even though inner was not selected.
    // With nothing selected there is nothing to delete.
    const std::vector<Case> cases = {
        {{a}, true},
        {{a, g, b}, false},         // every top-level layer
        {{a, g, inner, b}, false}, // every layer
        {{inner}, true},
        {{}, false},
    };
    for (const Case& test : cases) {
        outline().selectRowIndexes({});
        // The group has to be open for inner to have a row that can be selected.
        outline().expandItem(*g);
        select(test.selected);
        EXPECT_EQ(palette->canRemove(), test.can) << test.selected.size();
        EXPECT_EQ(palette->removeLayerButton()->isEnabled(), test.can);
    }

    Document single = showLayers({bitmap("only")});
    select({single.root().sublayers()[0]});
    // The beep counter runs on across tests, so the check compares with its value before the
    // command.
    const int beeps = windowtest::TestApplication::beeps;
    palette->removeLayer();
    endTurn();
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
    EXPECT_EQ(tree(single.root()), "only");
    // A refused delete must not leave an empty step behind.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersStructureCommandsTest, StackingMovesKeepTheSelectedLayersTogether)
{
    using Move = void (ZVLayersController::*)(QWidget*);
    struct Case {
        Move move;
        const char* name;
        QString selected;
        std::string after;
    };
    // Selected layers that lie apart are gathered by the moves to an end, so b and d to the front
    // give "b d a c e". The single-step moves shift each of them past one neighbour and keep the
    // gap: "b a d c e". Layers already at the end stay put, yet the command still records its step
    // and tip.
    const std::vector<Case> cases = {
        {&ZVLayersController::bringToFront, "Bring to Front", "c", "c a b d e"},
        {&ZVLayersController::bringToFront, "Bring to Front", "ab", "a b c d e"},
        {&ZVLayersController::bringToFront, "Bring to Front", "cd", "c d a b e"},
        {&ZVLayersController::bringToFront, "Bring to Front", "de", "d e a b c"},
        {&ZVLayersController::bringToFront, "Bring to Front", "bd", "b d a c e"},
        {&ZVLayersController::sendToBack, "Send to Back", "c", "a b d e c"},
        {&ZVLayersController::sendToBack, "Send to Back", "ab", "c d e a b"},
        {&ZVLayersController::sendToBack, "Send to Back", "cd", "a b e c d"},
        {&ZVLayersController::sendToBack, "Send to Back", "de", "a b c d e"},
        {&ZVLayersController::sendToBack, "Send to Back", "bd", "a c e b d"},
        {&ZVLayersController::bringForward, "Bring Forward", "c", "a c b d e"},
        {&ZVLayersController::bringForward, "Bring Forward", "ab", "a b c d e"},
        {&ZVLayersController::bringForward, "Bring Forward", "cd", "a c d b e"},
        {&ZVLayersController::bringForward, "Bring Forward", "de", "a b d e c"},
        {&ZVLayersController::bringForward, "Bring Forward", "bd", "b a d c e"},
        {&ZVLayersController::sendBackward, "Send Backward", "c", "a b d c e"},
        {&ZVLayersController::sendBackward, "Send Backward", "ab", "c a b d e"},
        {&ZVLayersController::sendBackward, "Send Backward", "cd", "a b e c d"},
        {&ZVLayersController::sendBackward, "Send Backward", "de", "a b c d e"},
        {&ZVLayersController::sendBackward, "Send Backward", "bd", "a c b e d"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name) + " " + test.selected.toStdString());
        Document doc = showLayers({bitmap("a"), bitmap("b"), bitmap("c"), bitmap("d"), bitmap("e")});
        LayerList selected;
        // Names are single letters, so testing whether the string contains the name picks exactly
        // the wanted layers, in tree order.
        for (const auto& layer : doc.root().sublayers())
            if (test.selected.contains(layer->name()))
                selected.push_back(layer);
        select(selected);
        tips.clear();
        (palette->*test.move)(nullptr);
        endTurn();
        EXPECT_EQ(tree(doc.root()), test.after);
        // The same layers must still be selected after the move, and in their old relative order.
        EXPECT_EQ(QString::fromStdString(selectedNames()).remove(QLatin1Char(' ')).toStdString(),
                  test.selected.toStdString());
        EXPECT_EQ(undo->undoActionName(), test.name);
        EXPECT_EQ(tips, std::vector<QString>{test.name});
        undo->undo();
        EXPECT_EQ(tree(doc.root()), "a b c d e");
    }
}

TEST_F(ZVLayersStructureCommandsTest, BringToFrontLeavesTheGroupAndSendBackwardStopsAtItsBottom)
{
    auto x = bitmap("x"), y = bitmap("y");
    auto g = group("g", {x, y});
    Document doc = showLayers({bitmap("a"), g, bitmap("b")});
    // y needs a row of its own to be selected, so its group is opened first.
    outline().expandItem(*g);
    select({y});
    palette->sendBackward();
    endTurn();
    // y is already the bottom member. Sending it backward does not push it out of the group to a
    // place below.
    EXPECT_EQ(tree(doc.root()), "a g(x y) b");
    palette->bringToFront();
    endTurn();
    // Bringing to front means the front of the whole document: y goes above a and not just above
    // x.
    EXPECT_EQ(tree(doc.root()), "y a g(x) b");
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "a g(x y) b");
}

} // namespace

namespace {

using StructureMenuTest = ZVLayersStructureCommandsTest;

// StructureMenuTest is another name for the same fixture, so this test has the same set-up under a
// suite name of its own.
TEST_F(StructureMenuTest, TheLayerMenusCommandsReachThePaletteThroughTheShell)
{
    // The shell is given no palette; it finds the shared one by itself.
    ZVLayersShellService shell;
    struct Case {
        const char* command;
        const char* step;
    };
    // The selected layer is a group, which is why duplicating and deleting carry "Group" in their
    // step names. The command strings are passed exactly as written, some with a closing colon and
    // some without.
    const std::vector<Case> cases = {
        {"newGroupLayer:", "New Group"},         {"duplicateLayer:", "Duplicate Group"},
        {"bringToFront:", "Bring to Front"},     {"bringForward:", "Bring Forward"},
        {"sendBackward:", "Send Backward"},      {"sendToBack:", "Send to Back"},
        {"groupSelectedLayers:", "Group Layers"}, {"ungroupSelectedGroups:", "Ungroup Layers"},
        {"removeLayer:", "Delete Group"},         {"mergeSelectedLayers", "Merge Layers"},
        {"flattenImage", "Merge All Layers"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        // Each command gets a fresh document, since several of them remove or merge the group that
        // the next case needs.
        Document doc = showLayers({bitmap("a"), group("b", {bitmap("inner")}), bitmap("c")});
        select({doc.root().sublayers()[1]});
        shell.perform(QString::fromLatin1(test.command), 0);
        endTurn();
        EXPECT_EQ(undo->undoActionName(), test.step);
    }
    Document doc = showLayers({bitmap("a"), bitmap("b")});
    // With both top-level layers selected, deleting is refused because none would stay, but
    // merging them is still possible.
    select(doc.root().sublayers());
    EXPECT_FALSE(shell.canRemove());
    EXPECT_TRUE(shell.mergeSelectedLayersWithCopy());
    // The key that adds a layer is pressed with Option: still a layer.
    palette->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
    QTest::keyPress(palette->window(), Qt::Key_Alt, Qt::AltModifier);
    // Confirms that Alt counts as held at this moment; otherwise the check below would pass
    // without testing anything. On the button Alt means a group, but the shell's command adds a
    // layer whatever keys are down.
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
    shell.addLayer();
    // Lets go of the key so that the held modifier does not reach later code that reads the
    // keyboard.
    QTest::keyRelease(palette->window(), Qt::Key_Alt);
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "New Layer");
}

} // namespace

}  // namespace ZVLayersStructureCommandsTest
