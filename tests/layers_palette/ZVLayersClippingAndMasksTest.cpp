// Clipping marks (who may carry one, the command, its menu item, the check
// before a reload) and the layer mask commands, with their undo steps.

#include "LayersPaletteTestSupport.h"

#include "RenderedTextLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerUndoHolder.h"

#include <QAction>

namespace ZVLayersClippingAndMasksTest {

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;

class ZVLayersClippingAndMasksTest : public LayersCommandsFixture {};

// The answer depends on what lies directly below a layer in the same parent, so the stack is built
// and shown before any layer is asked.
TEST_F(ZVLayersClippingAndMasksTest, OnlyALayerOverAnotherNonGroupLayerMayClip)
{
    auto top = bitmap("top");
    auto aboveGroup = bitmap("above a group");
    auto inner = bitmap("inner");
    auto bottomOfGroup = bitmap("bottom of group");
    auto folder = group("group", {inner, bottomOfGroup});
    auto text = RenderedTextLayer::initWithSize({4, 4}, "text");
    auto bottom = bitmap("bottom");
    auto mask = addMask(bottom);
    showLayers({top, aboveGroup, folder, text, bottom});
    struct Case {
        IMBaseLayer::Pointer layer;
        bool can;
    };
    // The first layer of the list is the topmost. aboveGroup fails because the group is right
    // beneath it, and bottomOfGroup fails although text follows the group in the document, since
    // nothing lies below it inside its own group. A text layer may clip, while a mask is no member
    // of the stack at all.
    const std::vector<Case> cases = {
        {top, true},           {aboveGroup, false}, {folder, false}, {inner, true},
        {bottomOfGroup, false}, {text, true},        {bottom, false}, {mask, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ZVLayersController::canLayerBecomeClippingMask(test.layer), test.can) << test.layer->name().toStdString();
}

TEST_F(ZVLayersClippingAndMasksTest, TheCommandCreatesOnTiesReleasesOnMajorityAndTitlesItsMenuItem)
{
    // The extra bottom layer gives d something to clip to, so a to d are all candidates and the
    // table's marks cover just these four.
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c"), d = bitmap("d"), bottom = bitmap("bottom");
    showLayers({a, b, c, d, bottom});
    // Starts with a placeholder so that a validation that left the title alone would be noticed.
    QAction item(QStringLiteral("?"));
    // Writes the marks of a to d as one string, for example "CC--" when a and b clip, so a single
    // comparison also catches a change to a layer that was not selected.
    const auto marks = [&] {
        QString text;
        for (const auto& layer : {a, b, c, d})
            text += layer->isClippingMaskLayer() ? QLatin1Char('C') : QLatin1Char('-');
        return text;
    };
    // The menu title and the undo name are separate fields: the title stays singular, while the
    // undo name follows the number of layers that changed.
    struct Case {
        const char* name;
        std::vector<IMBitmapLayer::Pointer> clippingBefore;
        LayerList selected;
        QString menuTitle;
        bool enabled;
        QString after;
        QString actionName;
    };
    // In the first case a already clips, so creating changes b alone and the step is singular even
    // with two layers selected. In the second, two of three clip, so both are released and the
    // name is plural. An empty action name means that no step is expected.
    const std::vector<Case> cases = {
        {"one clipping and one candidate: a tie creates", {a}, {a, b}, "Create Clipping Mask", true, "CC--",
         "Create Clipping Mask"},
        {"two clipping and one other release both", {a, b}, {a, b, c}, "Release Clipping Mask", true, "----",
         "Release Clipping Masks"},
        {"two candidates", {}, {c, d}, "Create Clipping Mask", true, "--CC", "Create Clipping Masks"},
        {"the bottom layer alone", {}, {bottom}, "Create Clipping Mask", false, "----", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The previous case ends with its marks redone, so they are cleared before this case sets
        // its own.
        for (const auto& layer : {a, b, c, d})
            layer->setIsClippingMaskLayer(false);
        for (const auto& layer : test.clippingBefore)
            layer->setIsClippingMaskLayer(true);
        const QString before = marks();
        select(test.selected);
        EXPECT_EQ(palette->validateClippingMaskMenuItem(&item), test.enabled);
        EXPECT_EQ(item.text(), test.menuTitle);
        // Earlier cases leave steps on the stack, so a case that should do nothing can't simply
        // expect an empty one; it compares with the state from before the command.
        const bool couldUndo = undo->canUndo();
        // Called for the disabled case as well, so the command itself has to ignore a layer that
        // cannot clip, not just its menu item.
        palette->toggleClippingMask();
        endTurn();
        EXPECT_EQ(marks(), test.after);
        if (test.actionName.isEmpty()) {
            EXPECT_EQ(undo->canUndo(), couldUndo);
            continue;
        }
        EXPECT_EQ(undo->undoActionName(), test.actionName);
        // A round trip through undo and redo, checking that both ends restore the marks exactly
        // and that the step keeps its name.
        undo->undo();
        EXPECT_EQ(marks(), before);
        EXPECT_EQ(undo->redoActionName(), test.actionName);
        undo->redo();
        EXPECT_EQ(marks(), test.after);
    }
}

TEST_F(ZVLayersClippingAndMasksTest, AMoveThatPutsAGroupBelowAClippingLayerReleasesItWithinThatStep)
{
    auto clipping = bitmap("clipping"), below = bitmap("below");
    auto folder = group("group", {bitmap("inside")});
    clipping->setIsClippingMaskLayer(true);
    Document doc = showLayers({clipping, below, folder});
    // Being shown with a bitmap layer below leaves the mark in place, so the release further down
    // is due to the move.
    ASSERT_TRUE(clipping->isClippingMaskLayer());

    // A structure command as the palette's commands record one.
    doc.document->magickWand().registerDefaultUndoWithActionNameUndoHolder(
        "Send to Back", ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(doc.root().shared_from_this()), true);
    // Registered first, moved second, so the saved state is the old order. The target index counts
    // the list before removal: taking item 1 to position 3 of [clipping, below, group] gives
    // [clipping, group, below].
    doc.root().moveSublayerAtIndex(1, 3);
    ASSERT_EQ(doc.root().sublayers()[1], folder);
    EXPECT_TRUE(clipping->isClippingMaskLayer()) << "released at the reload, not before";
    // The reload is what checks the marks, and it must come before endTurn for the release to
    // belong to the step already open.
    palette->reloadTable();
    EXPECT_FALSE(clipping->isClippingMaskLayer());
    endTurn();
    // Still the move's own name: releasing the mark neither renames the step nor adds another.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Send to Back"));

    undo->undo();
    EXPECT_EQ(doc.root().sublayers()[1], below);
    EXPECT_TRUE(clipping->isClippingMaskLayer());
    // A single undo restored both the order and the mark and left the stack empty. Two steps would
    // leave one here.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersClippingAndMasksTest, AddingMasksSkipsLayersWithOneAndFillsNewOnesFromTheSelection)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    // Kept as a pointer, so the test can tell that b still has this very mask and not an equal new
    // one.
    const auto existing = addMask(b);
    Document doc = showLayers({a, b, c});
    // The selection stub gets a rectangle 2 wide and 3 high with the value 200. Both should
    // reappear in the new masks: the rectangle's size as the mask's size, the value in its pixels.
    doc.selection->selectedRect = {1, 1, 2, 3};
    doc.selection->selectedValue = 200;
    select({a, b, c});
    palette->addSelectedLayersMasks();
    endTurn();
    EXPECT_EQ(b->layerMask(), existing);
    for (const auto& layer : {a, c}) {
        SCOPED_TRACE(layer->name().toStdString());
        ASSERT_TRUE(layer->hasLayerMask());
        // Adding a mask also makes it the edit target of its layer.
        EXPECT_TRUE(layer->isEditingMask());
        EXPECT_TRUE(layer->layerMask()->isVisible());
        EXPECT_EQ(layer->layerMask()->edgeType(), 1);
        EXPECT_EQ(layer->layerMask()->layerSize(), (platform::Size{2, 3}));
        ZVLayerPixelsHolder& holder = *layer->layerMask()->layerPixelsHolder();
        EXPECT_EQ(static_cast<const std::uint8_t*>(holder.bytes())[0], 200);
    }
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Add Layer Masks"));
    // Both new masks go in one step, while b's mask, which the command skipped, is unaffected by
    // undoing it.
    undo->undo();
    EXPECT_FALSE(a->hasLayerMask());
    EXPECT_FALSE(c->hasLayerMask());
    EXPECT_EQ(b->layerMask(), existing);

    // Nothing left to add: no step.
    select({b});
    palette->addSelectedLayersMasks();
    endTurn();
    // The stack was empty after the undo above, so this holds only if the second call registered
    // nothing.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersClippingAndMasksTest, ARemovedMaskComesBackAsTheSameObjectWithItsPixels)
{
    auto a = bitmap("a");
    auto mask = addMask(a);
    const auto pixels = mask->layerPixelsHolder();
    ASSERT_TRUE(pixels);
    // Marks the pixels with a known byte, so that undo is checked for content as well as for the
    // identity of the mask and its pixel holder.
    static_cast<std::uint8_t*>(pixels->bytes())[0] = 123;
    Document doc = showLayers({a});
    // Gives the selection floating content, so that the commit before the removal can be counted
    // below.
    doc.selection->content = IMSelectionMoveLayer::create();
    select({a});
    palette->removeSelectedLayersMasks();
    endTurn();
    EXPECT_EQ(doc.selection->commits, 1) << "the floating content is committed first";
    EXPECT_FALSE(a->hasLayerMask());
    // The detached mask object is marked invisible too, and undo has to reverse that along with
    // attaching it again.
    EXPECT_FALSE(mask->isVisible());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Remove Layer Mask"));

    undo->undo();
    EXPECT_EQ(a->layerMask(), mask);
    EXPECT_EQ(mask->layerPixelsHolder(), pixels);
    EXPECT_EQ(static_cast<std::uint8_t*>(pixels->bytes())[0], 123);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Remove Layer Mask"));
    undo->redo();
    EXPECT_FALSE(a->hasLayerMask());
    // Undoes a second time after the redo, since redoing must also keep the same mask object for a
    // later undo.
    undo->undo();
    EXPECT_EQ(a->layerMask(), mask);
}

// The composite's alpha at the canvas pixel.
int compositeAlphaAt(IMMagickWand& model, int x, int y)
{
    // A missing holder is reported as -1, which no alpha from 0 to 255 can equal, so it cannot be
    // mistaken for a transparent pixel.
    const auto holder = model.pixelHolderOfMergedLayers({}, true);
    if (!holder)
        return -1;
    // Steps by the holder's rowBytes instead of width times 4, which stays right if rows are
    // padded. With four bytes per pixel and alpha last, pixel (3, 3) is at 3 * rowBytes + 15.
    return static_cast<const std::uint8_t*>(holder->bytes())[std::size_t(y) * holder->rowBytes() + std::size_t(x) * 4 + 3];
}

TEST_F(ZVLayersClippingAndMasksTest, ADisabledMaskKeepsItsPixelsAndHidesNothing)
{
    // An opaque layer over the whole canvas, its mask hiding everything.
    const auto white = ZVColor::colorWithRed(1, 1, 1, 1);
    ZVDrawWindowController& controller = makeDocument({8, 6}, white.get());
    auto* document = dynamic_cast<ZVDocument*>(controller.document());
    IMMagickWand& model = document->magickWand();
    // The new document's first layer is used as it stands; the cast gives null if it is not a
    // bitmap layer, hence the assertion.
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
    ASSERT_TRUE(layer);
    auto mask = IMBitmapLayerMask::layerMaskWithEdgeType(1, true);
    layer->setLayerMask(mask);
    palette->setMainWindow(controller.window());
    endTurn();
    // This test makes its document through the window controller, so it points the fixture's undo
    // at that document's manager itself. Doing so after endTurn leaves the setup behind before any
    // command is tried.
    undo = document->undoManager();
    const auto pixels = mask->layerPixelsHolder();
    // The baseline: unless the mask hides the layer now, reading 255 after disabling it would
    // prove nothing.
    ASSERT_EQ(compositeAlphaAt(model, 3, 3), 0);

    select({layer});
    palette->hideSelectedLayersMasks();
    endTurn();
    // Disabling differs from removing: the mask stays attached with the same pixel holder, and the
    // composite merely ignores it.
    EXPECT_EQ(layer->layerMask(), mask);
    EXPECT_EQ(mask->layerPixelsHolder(), pixels);
    EXPECT_EQ(compositeAlphaAt(model, 3, 3), 255);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Disable Layer Mask"));
    undo->undo();
    EXPECT_EQ(compositeAlphaAt(model, 3, 3), 0);
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Disable Layer Mask"));
    undo->redo();
    EXPECT_EQ(compositeAlphaAt(model, 3, 3), 255);

    // The redo above left the mask disabled, so enabling starts from there and must hide the layer
    // again without a new mask.
    palette->showSelectedLayersMasks();
    endTurn();
    EXPECT_EQ(compositeAlphaAt(model, 3, 3), 0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Enable Layer Mask"));
    undo->undo();
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Enable Layer Mask"));
    // Undoing the enable leads back to the disabled state, not to the beginning, so the layer is
    // fully opaque.
    EXPECT_EQ(compositeAlphaAt(model, 3, 3), 255);
}

} // namespace

}  // namespace ZVLayersClippingAndMasksTest
