// The selected-layers service: which layers editing and property changes
// mean under quick mask, floating content, a mask being painted and linked
// sets; the masks filter; the layers a move acts on; emptiness.

#include "RenderedTextLayer.h"
#include "LayersPaletteTestSupport.h"

#include "model/IMQuickMaskLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerEditor.h"

#include <algorithm>

namespace ZVLayersSelectionServiceTest {

namespace {

using layerspalettetest::LayersPaletteFixture;
using LayerList = ZVLayersController::LayerList;

// Takes the list by value, so the caller's order is left alone. Sorting only brings two lists into
// one common order; a layer listed twice on one side still makes the comparison fail.
LayerList sorted(LayerList layers)
{
    std::sort(layers.begin(), layers.end());
    return layers;
}

class ZVLayersSelectionServiceTest : public LayersPaletteFixture {};

// Runs one document through a table of states. The quick mask, the floating content and a painted
// mask replace the selected layer for editing, while the property lists keep naming the layer of
// the selected row.
TEST_F(ZVLayersSelectionServiceTest, EditingAndPropertyListsFollowQuickMaskFloatingContentMasksAndLinks)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto c = bitmap("C");
    auto d = bitmap("D");
    auto maskOfB = addMask(b);
    auto doc = makeLayeredDocument({a, b, c, d});
    show(doc);
    auto link = ZVLinkedLayersGroup::newGroup();
    link->addLayers({c, d});
    // Both layers are made once, outside the table, because the arrange lambdas capture them by
    // reference and the expected lists compare against these same objects.
    auto quickMask = IMQuickMaskLayer::create();
    auto floating = IMSelectionMoveLayer::create();

    struct Case {
        const char* name;
        QList<qint64> rows;
        std::function<void()> arrange;
        LayerList editing;
        LayerList properties;
        LayerList editingWithLinked; // compared as sets
    };
    // In quick mask mode a missing mask gives an empty editing list rather than falling back to A,
    // so painting has no target, while property changes still reach A. Painting the mask of B
    // edits the mask alone, but the linked variant adds B itself; selecting C brings D through
    // their link.
    const std::vector<Case> cases = {
        {"plain row", {0}, [] {}, {a}, {a}, {a}},
        {"quick mask", {0}, [&] {
             doc.document->magickWand().setCurrentMask(quickMask);
             doc.document->magickWand().setQuickMaskMode(true, false);
         },
         {quickMask}, {a}, {quickMask}},
        {"quick mask without a mask", {0}, [&] {
             doc.document->magickWand().setCurrentMask(nullptr);
             doc.document->magickWand().setQuickMaskMode(true, false);
         },
         {}, {a}, {}},
        {"floating content over A", {0}, [&] {
             doc.selection->content = floating;
             doc.selection->attached = a;
         },
         {floating}, {a}, {floating}},
        {"mask being painted", {1}, [&] { b->setIsEditingMask(true); }, {maskOfB}, {b}, {b, maskOfB}},
        {"linked set", {2}, [] {}, {c}, {c}, {c, d}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the case before left behind, since the document and its layers are shared by
        // the whole table. The row is selected next and arrange runs last, so its state lies over
        // a selection that is already in place.
        doc.document->magickWand().setQuickMaskMode(false, false);
        doc.selection->content.reset();
        doc.selection->attached.reset();
        b->setIsEditingMask(false);
        palette->setSelectedIndexes(test.rows);
        test.arrange();
        EXPECT_EQ(palette->selectedLayersForEditing(), test.editing);
        // The single-layer getter has to agree with the front of the list, and gives null where
        // the list is empty.
        EXPECT_EQ(palette->selectedLayerForEditing(), test.editing.empty() ? nullptr : test.editing.front());
        EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), test.properties);
        // The property lists hold layers and no masks here, so the masks filter must leave them as
        // they are, also while the mask of B is being painted.
        EXPECT_EQ(palette->selectedLayersForPropertiesChangingWithMasksFiltered(), test.properties);
        // The order of linked layers is not part of the rule, so both sides are sorted before
        // comparing.
        EXPECT_EQ(sorted(palette->selectedLayersForEditingWithLinked()), sorted(test.editingWithLinked));
    }
    doc.document->magickWand().setQuickMaskMode(false, false);
}

TEST_F(ZVLayersSelectionServiceTest, RowsStandForThePalettesOwnDocumentOnly)
{
    auto a = bitmap("A");
    auto other = bitmap("Other");
    auto shown = makeLayeredDocument({a});
    auto hidden = makeLayeredDocument({other});
    show(shown);
    // A is in the list without a select call here, so after show its row already counts as
    // selected.
    EXPECT_EQ(palette->_selectedLayersInOutlineViewForDocument(shown.document), LayerList{a});
    // The selected row belongs to the shown document. Asked about another document the palette
    // answers with nothing, rather than applying row 0 to that document's own layers.
    EXPECT_TRUE(palette->_selectedLayersInOutlineViewForDocument(hidden.document).empty());
    EXPECT_EQ(palette->selectedLayerForEditingForDocument(hidden.document), nullptr);
    // Its floating content still answers.
    auto floating = IMSelectionMoveLayer::create();
    // Floating content is read from the document's own selection and needs no row, which is why a
    // document outside the palette can still have a layer for editing.
    hidden.selection->content = floating;
    EXPECT_EQ(palette->selectedLayerForEditingForDocument(hidden.document), floating);
}

// The painting tools, Fill and the menus ask the layer editor, which asks the
// palette for its layer selected for editing: only bitmap layers (text
// layers and masks are) count.
TEST_F(ZVLayersSelectionServiceTest, TheLayerEditorEditsThePalettesBitmapLayerForEditing)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto maskOfB = addMask(b);
    auto text = RenderedTextLayer::initWithSize({4, 4}, "T");
    auto folder = group("G", {bitmap("inside")});
    auto doc = makeLayeredDocument({a, b, text, folder});
    show(doc);
    struct Case {
        const char* name;
        qint64 row;
        bool paintMask;
        std::shared_ptr<IMBitmapLayer> expected;
    };
    const Case cases[] = {
        {"bitmap row", 0, false, a},
        {"mask being painted", 1, true, maskOfB},
        {"text row", 2, false, text},
        {"group row", 3, false, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Set in each pass, so the painted mask of the second case does not carry over to the text
        // and group rows.
        b->setIsEditingMask(test.paintMask);
        palette->setSelectedIndexes({test.row});
        EXPECT_EQ(ZVLayerEditor::bitmapLayerToEdit(), test.expected);
        EXPECT_EQ(ZVLayerEditor::hasBitmapLayerToEdit(), test.expected != nullptr);
    }
    b->setIsEditingMask(false);

    palette->setSelectedIndexes({0});
    // Without a main window the palette has no document to read its rows from, so the editor gets
    // null although row 0 was just selected.
    palette->setMainWindow(nullptr);
    EXPECT_EQ(ZVLayerEditor::bitmapLayerToEdit(), nullptr);
    show(doc);
    // Shows that the editor has a layer again just before the palette is released; without it the
    // null below could come from the missing window instead of the missing palette.
    ASSERT_EQ(ZVLayerEditor::bitmapLayerToEdit(), a);
    // A palette that is gone selects nothing.
    ZVLayersController::releaseSharedInstance();
    // The fixture's pointer would dangle after the release, so it is cleared, and it is filled
    // again from sharedInstance once the check is done, so that later users of the pointer do not
    // meet null.
    palette = nullptr;
    EXPECT_EQ(ZVLayerEditor::bitmapLayerToEdit(), nullptr);
    palette = &ZVLayersController::sharedInstance();
}

// A mask is replaced by its layer at the place of whichever comes first. In the last check the
// mask of A turns into A although A was not in the input, and a mask that has no layer stays as it
// is.
TEST_F(ZVLayersSelectionServiceTest, MasksGiveWayToTheirLayersWithoutRepeatsInEitherOrder)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto maskOfA = addMask(a);
    auto orphan = IMBitmapLayerMask::newLayerMask();
    EXPECT_EQ(ZVLayersController::masksFilteredOutArrayFromArray({maskOfA, a}), LayerList{a});
    EXPECT_EQ(ZVLayersController::masksFilteredOutArrayFromArray({a, maskOfA}), LayerList{a});
    EXPECT_EQ(ZVLayersController::masksFilteredOutArrayFromArray({b, maskOfA, orphan}), (LayerList{b, a, orphan}));
}

TEST_F(ZVLayersSelectionServiceTest, LinkedLayersGatherParentsGroupMembersLinksAndMovingMasks)
{
    auto inner = bitmap("inner");
    auto folder = group("folder", {inner});
    auto a = bitmap("A");
    // The second argument says whether the mask moves with its layer: true here, false for the
    // mask of B below. That difference alone keeps the mask of B out of the result.
    auto maskOfA = addMask(a, true);
    auto b = bitmap("B");
    auto maskOfB = addMask(b, false);
    auto link = ZVLinkedLayersGroup::newGroup();
    link->addLayers({inner, b});
    // A's moving mask brings A; the group brings its member, the member its
    // link B; B's mask does not move with it.
    EXPECT_EQ(sorted(ZVLayersController::_arrayWithLinkedLayersIncludedFromLayersArray({maskOfA, folder})),
              sorted({maskOfA, a, folder, inner, b}));
    // The tie works from the other side too: starting from the layer brings in its moving mask.
    EXPECT_EQ(sorted(ZVLayersController::_arrayWithLinkedLayersIncludedFromLayersArray({a})), sorted({a, maskOfA}));
}

TEST_F(ZVLayersSelectionServiceTest, LayersToTransformHandleMasksLinksSelectionAndSkipFlags)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto maskOfB = addMask(b, false);
    auto text = RenderedTextLayer::initWithSize({4, 4}, "T");
    auto inner = bitmap("inner");
    auto folder = group("folder", {inner});
    auto doc = makeLayeredDocument({a, b, text, folder});
    show(doc);
    auto selectionLayer = IMSelectionLayer::create();

    struct Case {
        const char* name;
        QList<qint64> rows;
        bool editMask;
        bool withSelection;
        // An empty initializer makes all five flags false, and a shorter list leaves the rest
        // false, so {false, true} skips only the selection.
        std::array<bool, 5> skips; // text, selection, layer mask, quick mask, groups
        LayerList expected;
        // Counts ordinary bitmap layers only. Text, masks, groups and the selection layer may be
        // in the moved list without adding to it: a group with one bitmap inside gives two layers
        // but a count of 1.
        int trueCount;
    };
    // The lists are compared in order, with the selection layer ahead of the layer and a group
    // ahead of its members. Skipping groups drops the folder itself but still moves what is inside
    // it. An unlinked mask that is being painted moves instead of its layer.
    const std::vector<Case> cases = {
        {"one layer", {0}, false, false, {}, {a}, 1},
        {"one layer with the selection", {0}, false, true, {}, {selectionLayer, a}, 1},
        {"skip selection", {0}, false, true, {false, true}, {a}, 1},
        {"two layers: unlinked mask and selection dropped", {0, 1}, false, true, {}, {a, b}, 2},
        {"one layer whose unlinked mask is painted: the mask moves", {1}, true, false, {}, {maskOfB}, 0},
        {"one layer with an unlinked mask not painted: the layer moves", {1}, false, false, {}, {b}, 1},
        {"text kept", {2}, false, false, {}, {text}, 0},
        {"text skipped", {2}, false, false, {true}, {}, 0},
        {"group brings its members", {3}, false, false, {}, {folder, inner}, 1},
        {"groups skipped", {3}, false, false, {false, false, false, false, true}, {inner}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        b->setIsEditingMask(test.editMask);
        doc.selection->selection = test.withSelection ? selectionLayer : nullptr;
        palette->setSelectedIndexes(test.rows);
        // Starts at a value that no count can have, so a call that leaves the output untouched is
        // caught even in the cases that expect 0.
        int count = -1;
        const auto& s = test.skips;
        EXPECT_EQ(palette->transform_layersToTransform(s[0], s[1], s[2], s[3], s[4], &count), test.expected);
        EXPECT_EQ(count, test.trueCount);
    }
    // Nothing visible: nothing moves.
    b->setIsEditingMask(false);
    // With the selection gone too, an empty result can only come from A being hidden.
    doc.selection->selection.reset();
    a->setVisible(false);
    palette->setSelectedIndexes({0});
    EXPECT_TRUE(palette->transform_layersToTransform(false, false, false, false, false).empty());
}

TEST_F(ZVLayersSelectionServiceTest, TrueLayersLeaveOutMasksSelectionTextAndGroups)
{
    auto a = bitmap("A");
    auto maskOfA = addMask(a);
    auto text = RenderedTextLayer::initWithSize({4, 4}, "T");
    auto folder = group("folder", {});
    // The output list starts with an unrelated layer to show that the call replaces its content
    // instead of adding to it.
    LayerList trueLayers{bitmap("stale")};
    EXPECT_EQ(ZVLayersController::_trueLayersCountOf(
                  {a, maskOfA, text, folder, IMSelectionLayer::create(), IMQuickMaskLayer::create()}, &trueLayers),
              1);
    EXPECT_EQ(trueLayers, LayerList{a});
}

TEST_F(ZVLayersSelectionServiceTest, EmptinessReadsEveryPixelOfBitmapAndTextLayers)
{
    // A wide, tall buffer so the scan runs in several bands.
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({37, 700}));
    auto layer = IMBitmapLayer::initWithWandContainer(holder, "L");
    EXPECT_TRUE(ZVLayersController::isLayerEmpty(*layer));
    EXPECT_TRUE(ZVLayersController::isLayerEmpty(*layer, true));
    // Pixels are written straight into the holder that the layer was built on, so the layer sees
    // each change without being told.
    auto* bytes = static_cast<std::uint8_t*>(holder->bytes());
    // Colour without alpha, and the row padding, do not count.
    bytes[5 * holder->rowBytes()] = 255;
    // A pixel takes 4 bytes with alpha last, so the 37 pixels of a row end at byte 148 and offset
    // 151 lies in the padding. This needs rows of at least 152 bytes; with tighter rows the write
    // would run past the buffer, as this is the last row.
    bytes[699 * holder->rowBytes() + 37 * 4 + 3] = 255;
    EXPECT_TRUE(ZVLayersController::isLayerEmpty(*layer));
    // Alpha 1 in the last pixel of the last row, at byte 147 of that row: the smallest value at
    // the farthest place, so a scan that stops early or rounds low alpha down to nothing would
    // miss it.
    bytes[699 * holder->rowBytes() + 36 * 4 + 3] = 1;
    EXPECT_FALSE(ZVLayersController::isLayerEmpty(*layer));

    auto text = RenderedTextLayer::initWithSize({8, 8}, "T");
    EXPECT_TRUE(ZVLayersController::isLayerEmpty(*text));
    // Byte 3 is the alpha of the first pixel. For a text layer it is the rendered image that
    // decides, not the text it was given.
    static_cast<std::uint8_t*>(text->rendering->bytes())[3] = 9;
    EXPECT_FALSE(ZVLayersController::isLayerEmpty(*text));
    // Not a bitmap layer: never empty.
    EXPECT_FALSE(ZVLayersController::isLayerEmpty(*group("G", {})));
}

} // namespace

}  // namespace ZVLayersSelectionServiceTest
