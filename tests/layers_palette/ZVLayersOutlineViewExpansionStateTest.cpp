// The snapshot of open groups: outer groups reopen first, groups under a
// collapsed group stay collapsed, removed layers are ignored, a second
// restore does nothing, clipping marks never change, and a structural undo
// step brings back the selection and the open groups.

#include "LayersPaletteTestSupport.h"

#include "layers_palette/ZVLayersOutlineViewExpansionState.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "platform/UndoManager.h"

namespace ZVLayersOutlineViewExpansionStateTest {

namespace {

using layerspalettetest::LayersPaletteFixture;

class ZVLayersOutlineViewExpansionStateTest : public LayersPaletteFixture {};

TEST_F(ZVLayersOutlineViewExpansionStateTest, RestoresTheOpenGroupsOnceOuterFirst)
{
    auto deepest = group("deepest", {bitmap("leaf")});
    auto inner = group("inner", {deepest});
    auto outer = group("outer", {inner});
    auto underClosed = group("under closed", {bitmap("hidden leaf")});
    auto closed = group("closed", {underClosed});
    auto gone = group("gone", {bitmap("x")});
    auto clipped = bitmap("clipped");
    auto doc = makeLayeredDocument({outer, closed, gone, clipped});
    show(doc);
    // The bottom layer's mark is invalid: only a reload that checks would release it.
    clipped->setIsClippingMaskLayer(true);
    outline().expandItem(*outer);
    outline().expandItem(*inner);
    outline().expandItem(*deepest);
    outline().expandItem(*closed);
    outline().expandItem(*underClosed);
    outline().collapseItem(*closed);
    outline().expandItem(*gone);

    const auto snapshot = ZVLayersOutlineViewExpansionState::expansionStateWithOutlineView(&outline());
    // Rows top to bottom: the group under the collapsed group has no row.
    EXPECT_EQ(snapshot->state(), (std::vector<IMBaseLayer::Pointer>{outer, inner, deepest, gone}));
    EXPECT_TRUE(clipped->isClippingMaskLayer());

    doc.root().removeSublayer(gone);
    for (const auto& layer : {outer, inner, deepest, underClosed})
        outline().collapseItem(*layer);
    outline().expandItem(*closed);
    outline().expandItem(*underClosed);
    snapshot->restoreExpansionState();
    EXPECT_TRUE(outline().isItemExpanded(*outer));
    EXPECT_TRUE(outline().isItemExpanded(*inner));
    EXPECT_TRUE(outline().isItemExpanded(*deepest));
    EXPECT_FALSE(outline().isItemExpanded(*closed));
    outline().expandItem(*closed);
    EXPECT_FALSE(outline().isItemExpanded(*underClosed));
    // The restore's reload checks the marks.
    EXPECT_FALSE(clipped->isClippingMaskLayer());

    // A second restore changes nothing.
    outline().collapseItem(*outer);
    snapshot->restoreExpansionState();
    EXPECT_FALSE(outline().isItemExpanded(*outer));
    EXPECT_TRUE(snapshot->state().empty());
}

TEST_F(ZVLayersOutlineViewExpansionStateTest, UndoingAStructuralStepRestoresSelectionAndOpenGroups)
{
    auto folder = group("folder", {bitmap("inside")});
    auto below = bitmap("below");
    auto doc = makeLayeredDocument({folder, below});
    show(doc);
    outline().expandItem(*folder);
    palette->setSelectedIndexes({2});
    ASSERT_EQ(palette->selectedLayerForPropertiesChanging(), below);

    IMMagickWand& model = doc.document->magickWand();
    model.registerDefaultUndoWithActionNameUndoHolder(
        "New Layer", ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer()), true);
    doc.root().insertSublayer(bitmap("new"), 0);
    palette->reloadTable();
    outline().collapseItem(*folder);
    palette->setSelectedIndexes({0});

    platform::UndoManager* undo = doc.document->undoManager();
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(doc.root().sublayers().size(), 2u);
    EXPECT_TRUE(outline().isItemExpanded(*folder));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), below);
}

} // namespace

}  // namespace ZVLayersOutlineViewExpansionStateTest
