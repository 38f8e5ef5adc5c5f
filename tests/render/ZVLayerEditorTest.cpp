// The layer editor as a value: its defaults, its copy, its attachment and
// the layer the palette offers for editing; and the image holder layer.

#include "RenderTestSupport.h"

#include "model/IMCIImageHolderLayer.h"
#include "model/ZVLayerEditor.h"

namespace rendertest {
namespace ZVLayerEditorTest {
namespace {

// Checks layer editors and image holder layers through their getters and setters, without
// rendering anything. The editor tests cover a fresh editor, a copy of a fully configured one with
// the link between editor and layer, and the static lookup of the layer to edit. That lookup goes
// through a source function shared by the whole program, so the test installing one removes it
// again. The last test follows a holder layer's size through changes of image and then copies the
// layer.
TEST(ZVLayerEditor, StartsWithTheDefaults)
{
    const auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 3);
    EXPECT_EQ(editor->placement(), 3);
    EXPECT_EQ(editor->selectionRenderMode(), 0);
    EXPECT_EQ(editor->preserveTransparencyMode(), 0);
    EXPECT_EQ(editor->layerAndFilterRenderMode(), 0);
    EXPECT_EQ(editor->clippingMode(), 1);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_FALSE(editor->isLayerImageRenderingDisabled());
    EXPECT_FALSE(editor->filter());
    EXPECT_FALSE(editor->layer());
    EXPECT_FALSE(editor->blendingTarget());
}

TEST(ZVLayerEditor, ACopyCarriesEverySettingButNotTheAttachment)
{
    // filterWithName finds the opacity filter by its registered name, so the registration has to
    // come first. These tests have no fixture to do it.
    registerRendererFilters();
    const auto editor = ZVLayerEditor::layerEditorWithFilter(ci::Filter::filterWithName("ZVOpacityFilter"), 6);
    // The values differ from the defaults of a new editor, such as clipping mode 4 against 1 and
    // enabled false against true. A setting that copy() left out would show up as a default below.
    editor->setSelectionRenderMode(1);
    editor->setPreserveTransparencyMode(2);
    editor->setLayerAndFilterRenderMode(1);
    editor->setClippingMode(4);
    editor->setEnabled(false);
    editor->setLayerImageRenderingDisabled(true);
    editor->setLayer(IMCIImageHolderLayer::create());
    editor->setSelectionLayer(IMSelectionLayer::create());
    // The integers are there only for their addresses: the checks below compare pointers, so they
    // prove that the same object is carried over.
    const auto context = std::make_shared<int>(7);
    editor->setContextObject(context);
    const auto target = std::make_shared<int>(1);
    // The selectors are stubs that are not called here. Function objects cannot be compared with
    // each other, so the copy is only checked for having one, while the targets are compared by
    // pointer.
    editor->setBlendingSelector([](const ZVLayerEditor::Pointer&, const ci::Image& original, const ci::Image&,
                                   const ci::Image&) { return original; },
                                target);
    editor->setSourceROISelector([](const std::shared_ptr<IMBitmapLayer>&, const platform::Rect& r) { return r; }, target);
    editor->setSelectionROISelector([](const std::shared_ptr<IMSelectionLayer>&, const platform::Rect& r) { return r; },
                                    target);
    const auto layer = IMBitmapLayer::create();
    // The link is made from the layer's side, and the editor then reports that layer.
    layer->setLayerEditor(editor);
    EXPECT_EQ(editor->attachedLayer(), layer);

    const auto copy = editor->copy();
    EXPECT_NE(copy, editor);
    // The layer still refers to the original editor only, so the copy starts unattached and can be
    // given to another layer.
    EXPECT_FALSE(copy->attachedLayer());
    EXPECT_EQ(copy->placement(), 6);
    EXPECT_EQ(copy->selectionRenderMode(), 1);
    EXPECT_EQ(copy->preserveTransparencyMode(), 2);
    EXPECT_EQ(copy->layerAndFilterRenderMode(), 1);
    EXPECT_EQ(copy->clippingMode(), 4);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(copy->isLayerImageRenderingDisabled());
    // The filter and the layers compare equal to the original's: the copy refers to the same
    // objects and does not duplicate them.
    EXPECT_EQ(copy->filter(), editor->filter());
    EXPECT_EQ(copy->layer(), editor->layer());
    EXPECT_EQ(copy->selectionLayer(), editor->selectionLayer());
    EXPECT_EQ(copy->contextObject(), context);
    EXPECT_EQ(copy->blendingTarget(), target);
    EXPECT_TRUE(copy->blendingSelector());
    EXPECT_EQ(copy->sourceLayerROITarget(), target);
    EXPECT_TRUE(copy->sourceLayerROISelector());
    EXPECT_EQ(copy->selectionROITarget(), target);
    EXPECT_TRUE(copy->selectionROISelector());

    // Detaching clears the link.
    layer->setLayerEditor(nullptr);
    EXPECT_FALSE(editor->attachedLayer());
}

TEST(ZVLayerEditor, OffersOnlyABitmapLayerForEditing)
{
    IMBaseLayer::Pointer selected;
    // The source captures the local variable by reference, so assigning to it changes the answer
    // without installing a new source. For the same reason the source must be removed before the
    // variable goes out of scope.
    ZVLayerEditor::setLayerForEditingSource([&selected] { return selected; });
    EXPECT_FALSE(ZVLayerEditor::hasBitmapLayerToEdit());
    selected = IMGroupLayer::create();
    // A layer is selected, but it is a group, so the answer is null just as with no selection.
    EXPECT_FALSE(ZVLayerEditor::bitmapLayerToEdit());
    const auto bitmap = IMBitmapLayer::create();
    selected = bitmap;
    EXPECT_EQ(ZVLayerEditor::bitmapLayerToEdit(), bitmap);
    // Layer masks are bitmap layers too.
    const auto mask = IMBitmapLayerMask::create();
    selected = mask;
    EXPECT_EQ(ZVLayerEditor::bitmapLayerToEdit(), mask);
    EXPECT_TRUE(ZVLayerEditor::hasBitmapLayerToEdit());
    // An empty function removes the source. The lookup then has nothing to call and has to answer
    // null.
    ZVLayerEditor::setLayerForEditingSource({});
    EXPECT_FALSE(ZVLayerEditor::bitmapLayerToEdit());
}

TEST(IMCIImageHolderLayer, ItsSizeFollowsItsImageAndACopyShowsTheSameImage)
{
    const auto holder = IMCIImageHolderLayer::create();
    EXPECT_TRUE(holder->isCIImageHolderLayer());
    EXPECT_FALSE(holder->isBitmapLayer());
    EXPECT_EQ(holder->layerSize(), platform::Size(0, 0));
    // Only the size of the extent counts: an image placed at (5, 5) still gives a layer of 10 × 4.
    holder->setCIImage(solidImage(ci::Rect(5, 5, 10, 4), {1, 0, 0, 1}));
    EXPECT_EQ(holder->layerSize(), platform::Size(10, 4));
    holder->setCIImage(solidImage(ci::Rect(0, 0, 3, 7), {1, 0, 0, 1}));
    EXPECT_EQ(holder->layerSize(), platform::Size(3, 7));
    holder->setLayerOrigin({2, 3});
    // The rectangle joins the origin set on the layer, (2, 3), with the size taken from the
    // current image, 3 × 7.
    EXPECT_EQ(holder->layerRect(), platform::Rect(2, 3, 3, 7));
    holder->setCompositeOperator(65);

    const auto copy = std::dynamic_pointer_cast<IMCIImageHolderLayer>(holder->copy());
    // copy() returns a base layer pointer, so the cast also proves that the type survived. The
    // test stops here on failure because the next lines dereference the result.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ciImage(), holder->ciImage());
    EXPECT_EQ(copy->compositeOperator(), 65);
    // Image and composite operator carry over, but the copy gets an ID of its own, so the two
    // layers can be told apart.
    EXPECT_NE(copy->uniqueID(), holder->uniqueID());
}

} // namespace
}  // namespace ZVLayerEditorTest
} // namespace rendertest
