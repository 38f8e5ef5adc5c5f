// The commands that change the selected layers' properties: blend mode
// (also by the keys), opacity by dragging the real slider, preserve
// transparency, visibility, name by the sheet and in place, and links, each
// with its undo and redo step.

#include "LayersPaletteTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "RenderedTextLayer.h"
#include "layers_palette/ZVLayersButton.h"
#include "layers_palette/ZVLayersShellService.h"

#include <QAbstractItemModel>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

namespace ZVLayersPropertyCommandsTest {

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;

// The usual round is to show layers, select some, run a command, close the turn with endTurn() and
// then read the layers and the undo manager. Undo and redo are walked from there to show that one
// command made one step, that layers get back their own former values and that the step's name
// holds in both directions. Where nothing was to change, the undo manager must have gained no
// step. The commands are reached by direct calls, a slider drag, the name sheet, the item model,
// the link button and the main menu.
class ZVLayersPropertyCommandsTest : public LayersCommandsFixture {};

// The names of the layer's linked set, sorted; "-" for none.
QString linkedNames(const IMBaseLayer::Pointer& layer)
{
    const auto& link = layer->linkedLayersGroup();
    // A missing set and an empty one read the same, so the tests need not care which of the two an
    // unlink leaves.
    if (!link || link->linkedLayers().empty())
        return QStringLiteral("-");
    QStringList names;
    for (const auto& member : link->linkedLayers())
        names.append(member->name());
    // Sorting makes the text independent of the order in which layers joined: B then A still gives
    // "A,B".
    names.sort();
    return names.join(QLatin1Char(','));
}

// Builds the starting state directly on the model, without the palette's link command. The set is
// not kept here; the tests find it again through its layers.
void linkTogether(const LayerList& layers)
{
    ZVLinkedLayersGroup::newGroup()->addLayers(layers);
}

TEST_F(ZVLayersPropertyCommandsTest, BlendModeOfThreeLayersTwoAlreadyInItIsOneStepRestoringTheThird)
{
    auto a = bitmap("a", 100, 39), b = bitmap("b", 100, 40), c = bitmap("c", 100, 40);
    showLayers({a, b, c});
    select({a, b, c});
    // Selecting the item and telling the palette are separate calls: the palette is handed the
    // pop-up with the choice already made.
    ASSERT_TRUE(palette->blendsPopUp()->selectItemWithTag(40));
    palette->blendChanged(palette->blendsPopUp());
    endTurn();
    for (const auto& layer : {a, b, c})
        EXPECT_EQ(layer->compositeOperator(), 40);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Layer Blending Mode"));

    undo->undo();
    // Only the first layer had 39. The other two were at 40 before the command, so a step that put
    // one common value back would fail on one side or the other.
    EXPECT_EQ(a->compositeOperator(), 39);
    EXPECT_EQ(b->compositeOperator(), 40);
    EXPECT_EQ(c->compositeOperator(), 40);
    // Three layers were selected, yet a single undo empties the stack.
    EXPECT_FALSE(undo->canUndo());
    // The undo manager keeps the undone step's name for its redo.
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Layer Blending Mode"));
    undo->redo();
    EXPECT_EQ(a->compositeOperator(), 40);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Layer Blending Mode"));
}

TEST_F(ZVLayersPropertyCommandsTest, BlendKeysWrapAtBothEndsAndSkipSeparators)
{
    auto a = bitmap("a");
    showLayers({a});
    select({a});
    ZVPlatformPopUpButtonCell* cell = palette->blendsPopUp()->popUpCell();
    const int last = cell->numberOfItems() - 1;
    int separator = -1;
    // The search leaves out both ends, because the separator needs a neighbour on either side for
    // the last two cases.
    for (int index = 1; index < last && separator < 0; ++index)
        if (cell->itemAtIndex(index)->separator)
            separator = index;
    ASSERT_GT(separator, 0) << "the blend menu has separators";
    // Wrapping leads to the first and last entries, so these must be real items.
    ASSERT_FALSE(cell->itemAtIndex(0)->separator);
    ASSERT_FALSE(cell->itemAtIndex(last)->separator);

    struct Case {
        const char* name;
        int from;
        bool next;
        int to;
    };
    // With a separator at index 3, next from 2 must give 4 and previous from 4 must give 2. This
    // relies on the separator standing alone, with an item on both sides.
    const std::vector<Case> cases = {
        {"next after the last wraps to the first", last, true, 0},
        {"previous before the first wraps to the last", 0, false, last},
        {"next onto a separator takes the item after it", separator - 1, true, separator + 1},
        {"previous onto a separator takes the item before it", separator + 1, false, separator - 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        palette->blendsPopUp()->selectItemAtIndex(test.from);
        test.next ? palette->selectNextBlendingMode() : palette->selectPreviousBlendingMode();
        EXPECT_EQ(cell->indexOfSelectedItem(), test.to);
        // Applied to the layer as a choice in the pop-up is.
        EXPECT_EQ(a->compositeOperator(), cell->itemAtIndex(test.to)->tag);
    }
}

// Drags the slider's knob from where it stands to the value, through many moves.
void dragSliderTo(UmbraSlider& slider, int value)
{
    ZVPlatformSliderCell& cell = *slider.sliderCell();
    // The press must land on the knob, so the drag starts from its centre.
    const QPoint start = cell.knobRectFlipped(false).center().toPoint();
    int target = start.x();
    // Walks left one pixel at a time until the rounded value is no longer above the wanted one. It
    // never looks to the right, so this helper can only drag to a value at or below the present
    // one.
    while (target > 0 && std::lround(cell.valueForPoint(QPointF(target, start.y()))) > value)
        --target;
    // On a short slider one pixel may be worth more than one unit, and the walk could then jump
    // over the value. This stops the drag in that case.
    ASSERT_EQ(std::lround(cell.valueForPoint(QPointF(target, start.y()))), value);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int x = start.x(); x >= target; x -= 2)
        QTest::mouseMove(&slider, QPoint(x, start.y()));
    // Steps of two pixels can end one short of the target, so a last move goes to it exactly.
    QTest::mouseMove(&slider, QPoint(target, start.y()));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(target, start.y()));
}

TEST_F(ZVLayersPropertyCommandsTest, AnOpacityDragIsOneStepBackToTheValuesBeforeIt)
{
    auto a = bitmap("a"), b = bitmap("b"), other = bitmap("other", 70);
    showLayers({a, b, other});
    palette->window()->show();
    UmbraSlider& slider = *palette->opacitySlider();

    // One layer first, then two. The second round needs 100 again and an empty undo stack, which
    // the undo at the end of the first provides.
    for (const LayerList& layers : {LayerList{a}, LayerList{a, b}}) {
        SCOPED_TRACE(layers.size());
        select(layers);
        ASSERT_EQ(slider.doubleValue(), 100);
        dragSliderTo(slider, 40);
        endTurn();
        for (const auto& layer : layers)
            EXPECT_EQ(layer->opacity(), 40);
        // The unselected layer keeps its 70.
        EXPECT_EQ(other->opacity(), 70);
        EXPECT_EQ(palette->opacityTextField()->text(), QStringLiteral("40%"));
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Layer Opacity"));

        // The drag sent many moves, each able to change the opacity. One undo must still go back
        // to the 100 from before the press, not to a value on the way.
        undo->undo();
        for (const auto& layer : layers)
            EXPECT_EQ(layer->opacity(), 100);
        EXPECT_FALSE(undo->canUndo()) << "the drag was one step";
        // The slider and its text follow the undo as well, not just the layers.
        EXPECT_EQ(slider.doubleValue(), 100);
        EXPECT_EQ(palette->opacityTextField()->text(), QStringLiteral("100%"));
        EXPECT_EQ(undo->redoActionName(), QStringLiteral("Layer Opacity"));
        undo->redo();
        for (const auto& layer : layers)
            EXPECT_EQ(layer->opacity(), 40);
        undo->undo();
    }
    // A change that no press began takes no step.
    select({a});
    // The value is set in code and reported by hand, so no mouse press came before it.
    slider.setDoubleValue(55);
    palette->opacityChanged(&slider);
    endTurn();
    EXPECT_EQ(a->opacity(), 55);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersPropertyCommandsTest, PreserveTransparencyFollowsTheMajorityAndLeavesTextLayersAlone)
{
    // These begin without the flag; the lines below set it on two of them, so the selection is
    // mixed.
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    auto text = RenderedTextLayer::initWithSize({4, 4}, "text");
    a->setPreserveTransparency(true);
    b->setPreserveTransparency(true);
    text->setPreserveTransparency(true);
    showLayers({a, b, c, text});
    select({a, b, c, text});
    // Two of the three bitmaps have the flag, so the toggle turns it off for all three, and the
    // text layer keeps its own.
    palette->togglePreserveTransparency();
    endTurn();
    for (const auto& layer : {a, b, c})
        EXPECT_FALSE(layer->preserveTransparency()) << layer->name().toStdString();
    EXPECT_TRUE(text->preserveTransparency());
    EXPECT_EQ(palette->preserveTransparencyButton()->state(), 0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Preserve Transparency"));

    // Each layer gets back its own flag.
    undo->undo();
    EXPECT_TRUE(a->preserveTransparency());
    EXPECT_TRUE(b->preserveTransparency());
    // This layer was off before the command. An undo that merely flipped the flags would have
    // turned it on.
    EXPECT_FALSE(c->preserveTransparency());
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Preserve Transparency"));
    undo->redo();
    EXPECT_FALSE(a->preserveTransparency());
    EXPECT_TRUE(text->preserveTransparency());

    // Text layers alone: nothing to change, no step.
    select({text});
    palette->togglePreserveTransparency();
    endTurn();
    EXPECT_TRUE(text->preserveTransparency());
    // The name is still that of the redone step, so it cannot show by itself that no step was
    // added. The undo that follows empties the stack, which proves it.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Preserve Transparency"));
    undo->undo();
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersPropertyCommandsTest, HideUndoAndRedoKeepTheCommandsNameAndTheShowTagShows)
{
    auto a = bitmap("a"), b = bitmap("b");
    showLayers({a, b});
    select({a, b});
    // This tag hides and 50051, used further down, shows. The tag decides, not the layers' present
    // state.
    palette->hideShowLayers(50052);
    endTurn();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Hide Layers"));
    undo->undo();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Hide Layers"));
    undo->redo();
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Hide Layers"));

    // With one layer selected the step is named in the singular, and the other layer stays hidden.
    select({a});
    palette->hideShowLayers(50051);
    endTurn();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Show Layer"));
}

TEST_F(ZVLayersPropertyCommandsTest, RenameBySheetRefusesAnEmptyNameAndUndoRestoresTheDynamicNameFlag)
{
    auto text = RenderedTextLayer::initWithSize({4, 4}, "Hello");
    // The undo check below expects this flag to be set again, so it has to be set at the start.
    ASSERT_TRUE(text->acceptsDynamicName);
    showLayers({text, bitmap("below")});
    select({text});
    // The palette is shown before the sheet opens, since the sheet's place is compared with the
    // palette's frame.
    palette->window()->show();
    palette->changeLayerName();
    UmbraSheet* sheet = palette->layerNameWindow();
    UmbraTextField* field = palette->layerNameField();
    ASSERT_TRUE(sheet->isVisible());
    // It hangs from the palette below the title strip, within the palette's width.
    const QRect frame = palette->window()->geometry();
    EXPECT_EQ(sheet->geometry().top(), frame.top() + int(ZVLayersController::sheetOffset));
    EXPECT_TRUE(frame.contains(sheet->geometry()));
    EXPECT_EQ(field->stringValue(), QStringLiteral("Hello"));
    auto* ok = sheet->findChild<UmbraButton*>(QStringLiteral("layerNameOK"));
    ASSERT_TRUE(ok);

    // Selecting all and deleting leaves the field truly empty before OK is clicked.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    const int beeps = windowtest::TestApplication::beeps;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(text->name(), QStringLiteral("Hello"));

    // The refusal left the sheet open with its field empty, so what is typed here is the complete
    // new name.
    QTest::keyClicks(field, "Title");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(text->name(), QStringLiteral("Title"));
    // A text layer named by hand stops following its text.
    text->acceptsDynamicName = false;
    // The flag was cleared after the rename but before the turn ends, so the undo below has both
    // the name and the flag to bring back.
    endTurn();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Layer Name"));

    undo->undo();
    EXPECT_EQ(text->name(), QStringLiteral("Hello"));
    EXPECT_TRUE(text->acceptsDynamicName);
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Layer Name"));
    undo->redo();
    EXPECT_EQ(text->name(), QStringLiteral("Title"));
    // The redo brings the flag back as it stood when the step was undone, although it was the test
    // that cleared it.
    EXPECT_FALSE(text->acceptsDynamicName);
}

TEST_F(ZVLayersPropertyCommandsTest, RenameInPlaceTakesTheSameStepAndRefusesAnEmptyName)
{
    auto a = bitmap("a");
    showLayers({a});
    QAbstractItemModel* model = outline().model();
    const QModelIndex cell = model->index(0, 0);
    const int beeps = windowtest::TestApplication::beeps;
    // Writing through the item model tests the refusal without a field editor or any key.
    model->setData(cell, QString(""), Qt::EditRole);
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
    EXPECT_EQ(a->name(), QStringLiteral("a"));
    // The turn is closed even after a refusal, so that a step begun by mistake would show up.
    endTurn();
    EXPECT_FALSE(undo->canUndo());

    model->setData(cell, QStringLiteral("renamed"), Qt::EditRole);
    endTurn();
    EXPECT_EQ(a->name(), QStringLiteral("renamed"));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Layer Name"));
    undo->undo();
    EXPECT_EQ(a->name(), QStringLiteral("a"));
}

TEST_F(ZVLayersPropertyCommandsTest, LinkAndUnlinkGiveEveryLayerBackExactlyItsFormerSet)
{
    auto a = bitmap("A"), b = bitmap("B"), c = bitmap("C"), d = bitmap("D");
    showLayers({a, b, c, d});
    // Reads the links anew at each call and gives four entries in the order A, B, C, D. "- B,C B,C
    // -" means that B and C are linked and the other two are free.
    const auto sets = [&] {
        return QStringList{linkedNames(a), linkedNames(b), linkedNames(c), linkedNames(d)}.join(QLatin1Char(' '));
    };
    struct Case {
        const char* name;
        std::vector<LayerList> linkedBefore;
        LayerList selected;
        bool link;
        QString after;
        QString actionName;
    };
    // Linking merges whole sets: with A,D and B,C linked, selecting A and B brings in D and C too.
    // Unlinking takes out the selected layer: A leaves A,B,C and the pair B,C remains, but if A
    // leaves A,B, no set of one is kept and B becomes free as well.
    const std::vector<Case> cases = {
        {"link A with B of B and C", {{b, c}}, {a, b}, true, "A,B,C A,B,C A,B,C -", "Link Layers"},
        {"link A of A and D with B of B and C", {{a, d}, {b, c}}, {a, b}, true, "A,B,C,D A,B,C,D A,B,C,D A,B,C,D",
         "Link Layers"},
        {"unlink one of three", {{a, b, c}}, {a}, false, "- B,C B,C -", "Unlink Layers"},
        {"unlink one of two", {{a, b}}, {a}, false, "- - - -", "Unlink Layers"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share the same four layers, and the one before ends with its starting links in
        // place, so they are cleared first.
        for (const auto& layer : {a, b, c, d})
            layer->setLinkedLayersGroup(nullptr);
        for (const LayerList& set : test.linkedBefore)
            linkTogether(set);
        // Taken after the links are set up, as this is the state that both undos must reach.
        const QString before = sets();
        select(test.selected);
        test.link ? palette->linkLayers() : palette->unlinkLayers();
        endTurn();
        EXPECT_EQ(sets(), test.after);
        EXPECT_EQ(undo->undoActionName(), test.actionName);
        undo->undo();
        EXPECT_EQ(sets(), before);
        EXPECT_EQ(undo->redoActionName(), test.actionName);
        undo->redo();
        EXPECT_EQ(sets(), test.after);
        // A second undo after the redo shows that the redone step can be taken back just as
        // exactly as the first.
        undo->undo();
        EXPECT_EQ(sets(), before);
    }
}

TEST_F(ZVLayersPropertyCommandsTest, TheLinkButtonUnlinksOneSetAndLinksOtherwise)
{
    auto a = bitmap("A"), b = bitmap("B"), c = bitmap("C");
    showLayers({a, b, c});
    linkTogether({a, b});
    // The selection is exactly one linked set, so the button's click unlinks it.
    select({a, b});
    ZVLayersButton* button = palette->linkLayersButton();
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(linkedNames(a), QStringLiteral("-"));
    EXPECT_EQ(linkedNames(b), QStringLiteral("-"));

    // Now A is linked with C while B is free. The selected A and B are no single set, so the same
    // button links, and C comes along through A.
    linkTogether({a, c});
    select({a, b});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(linkedNames(b), QStringLiteral("A,B,C"));
}

TEST_F(ZVLayersPropertyCommandsTest, SelectLinkedAddsTheSetsAndKeepsTheSelectionWhenNothingIsLinked)
{
    auto a = bitmap("A"), b = bitmap("B"), c = bitmap("C");
    showLayers({a, b, c});
    linkTogether({a, c});
    // C alone is selected, and its set adds A. The list is expected in palette order, A before C.
    select({c});
    palette->selectLinkedLayers();
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), (LayerList{a, c}));

    // B is in no set. Three commands now run in a row, and none may change the selection or the
    // links or leave a step. Unlinking is called although canUnlink() has just said no.
    select({b});
    EXPECT_FALSE(palette->canUnlink());
    palette->selectLinkedLayers();
    palette->unlinkLayers();
    // A single layer dropped on the link button links nothing.
    palette->linkLayersArray({b});
    endTurn();
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), (LayerList{b}));
    EXPECT_EQ(linkedNames(b), QStringLiteral("-"));
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersPropertyCommandsTest, TheLayerMenuItemsAreValidatedAndReachThePalettesCommands)
{
    ZVLayersShellService service;
    // The service is installed by its address, so it must outlive the installation.
    ZVShellService<ZVShellLayers>::install(&service);
    ZVApplicationDelegate delegate;
    QMainWindow bar;
    ZVMainMenu menu(bar.menuBar(), delegate);
    // The menu made itself the application's; both go with the test.
    struct Uninstall {
        ~Uninstall()
        {
            // Locals are destroyed in reverse order, so this runs before the menu and the service
            // go, and neither is left registered after its end.
            ZVApplication::sharedApplication()->setMainMenu(nullptr);
            ZVShellService<ZVShellLayers>::install(nullptr);
        }
    } uninstall;
    // Validation retags these items between their two commands.
    const auto itemOf = [&menu](int tag) {
        // An item may carry either tag of its pair, depending on its last validation. Hiding is
        // 50052 and showing 50051, so a look for 50051 alone would miss the item while it stands
        // for hiding.
        QAction* item = menu.itemWithTag(tag);
        return item ? item : menu.itemWithTag(tag + 1);
    };
    // The bottom layer is never selected in the steps; it gives the two above it a layer to clip
    // to.
    auto a = bitmap("A"), b = bitmap("B"), bottom = bitmap("bottom");
    showLayers({a, b, bottom});
    select({a, b});

    struct Step {
        int tag;
        QString title;
        std::function<bool()> done;
        QString actionName; // the title when empty
    };
    // The order matters: a step starts from the state the one before left. The same tag therefore
    // appears twice with opposite titles, as with adding and later removing a mask, and the mask
    // is disabled and enabled while it exists. Where the step's name is plural but the menu title
    // is not, it is given separately.
    const std::vector<Step> steps = {
        {50051, "Hide Layers", [&] { return !a->isVisible() && !b->isVisible(); }},
        {50051, "Show Layers", [&] { return a->isVisible() && b->isVisible(); }},
        {5006, "Preserve Transparency", [&] { return a->preserveTransparency() && b->preserveTransparency(); }},
        {5015, "Create Clipping Mask", [&] { return a->isClippingMaskLayer() && b->isClippingMaskLayer(); }, "Create Clipping Masks"},
        {5015, "Release Clipping Mask", [&] { return !a->isClippingMaskLayer() && !b->isClippingMaskLayer(); }, "Release Clipping Masks"},
        {50161, "Add Layer Mask", [&] { return a->hasLayerMask() && b->hasLayerMask(); }, "Add Layer Masks"},
        {50171, "Disable Layer Mask", [&] { return !a->layerMask()->isVisible(); }, "Disable Layer Masks"},
        {50171, "Enable Layer Mask", [&] { return a->layerMask()->isVisible(); }, "Enable Layer Masks"},
        {50161, "Remove Layer Mask", [&] { return !a->hasLayerMask() && !b->hasLayerMask(); }, "Remove Layer Masks"},
        {5009, "Link Layers", [&] { return linkedNames(a) == QStringLiteral("A,B"); }},
        {5010, "Unlink Layers", [&] { return linkedNames(a) == QStringLiteral("-"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        QAction* item = itemOf(step.tag);
        ASSERT_TRUE(item);
        // Validation comes before the title is read, because it updates the item to suit the
        // selected layers.
        EXPECT_TRUE(menu.validateItem(item));
        EXPECT_EQ(item->text(), step.title);
        EXPECT_TRUE(menu.performItem(item));
        EXPECT_TRUE(step.done());
        endTurn();
        // The turn has just been closed, so this is the name of the step that this item made.
        EXPECT_EQ(undo->undoActionName(), step.actionName.isEmpty() ? step.title : step.actionName);
    }
    // The partner is a layer outside the selection, so the command has something to add. The other
    // selected layer of the steps, B, is not linked and must stay out.
    linkTogether({a, bottom});
    select({a});
    QAction* selectLinked = menu.itemWithTag(5013);
    EXPECT_TRUE(menu.performItem(selectLinked));
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), (LayerList{a, bottom}));
}

} // namespace

}  // namespace ZVLayersPropertyCommandsTest
