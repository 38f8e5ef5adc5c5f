// Merging the selected or visible layers (with and without keeping them),
// flattening, and turning text layers into pixels, with their undo steps.

#include "LayersPaletteTestSupport.h"

#include "../text/TextTestSupport.h"
#include "render/ZVView.h"

namespace {

using layerspalettetest::LayersCommandsWithTipsFixture;
using LayerList = ZVLayersController::LayerList;

class ZVLayersMergeCommandsTest : public LayersCommandsWithTipsFixture {
protected:
    // An opaque square of the size at the origin.
    static IMBitmapLayer::Pointer square(const QString& name, platform::Point origin, double side = 4)
    {
        auto buffer = ZVImageBuffer::initWithSize({side, side});
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        std::fill(bytes, bytes + buffer->rowBytes() * std::size_t(side), std::uint8_t(255));
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
        layer->setLayerOrigin(origin);
        return layer;
    }
    static std::string names(const IMGroupLayer& group)
    {
        QStringList list;
        for (const auto& layer : group.sublayers())
            list.append(layer->name());
        return list.join(QLatin1Char(' ')).toStdString();
    }
    static bool linked(const IMBaseLayer::Pointer& a, const IMBaseLayer::Pointer& b)
    {
        if (!a->linkedLayersGroup())
            return false;
        const LayerList members = a->linkedLayersGroup()->linkedLayers();
        return std::find(members.begin(), members.end(), b) != members.end();
    }

};

TEST_F(ZVLayersMergeCommandsTest, TheResultTakesTheTopMostSourcesPlaceAndUndoGivesBackHiddenAndLinkedLayers)
{
    auto a = square("A", {0, 0}), b = square("B", {10, 10}), z = bitmap("z");
    a->setVisible(false);
    ZVLinkedLayersGroup::newGroup()->addLayers({a, z});
    Document doc = showLayers({bitmap("t"), a, bitmap("m"), b, z});
    select({b, a});
    palette->mergeSelectedLayers();
    endTurn();
    EXPECT_EQ(names(doc.root()), "t A m z");
    const auto merged = doc.root().sublayers()[1];
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), merged);
    EXPECT_EQ(outline().rowForItem(merged.get()), 1);
    EXPECT_EQ(merged->layerRect(), (platform::Rect{0, 0, 14, 14})) << "the hidden layer is merged too";
    EXPECT_EQ(undo->undoActionName(), "Merge Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Merge Layers"});
    EXPECT_FALSE(linked(z, a));

    undo->undo();
    EXPECT_EQ(undo->redoActionName(), "Merge Layers");
    EXPECT_EQ(names(doc.root()), "t A m B z");
    EXPECT_EQ(doc.root().sublayers()[1], a);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(linked(z, a) && linked(a, z));

    undo->redo();
    EXPECT_EQ(names(doc.root()), "t A m z");
    EXPECT_FALSE(linked(z, a));
    undo->undo();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(linked(z, a));
}

TEST_F(ZVLayersMergeCommandsTest, MergeVisibleKeepsHiddenLayersAndNeedsTwo)
{
    auto hidden = bitmap("hidden");
    hidden->setVisible(false);
    Document doc = showLayers({square("a", {0, 0}), hidden, square("b", {2, 2})});
    EXPECT_TRUE(palette->mergeVisibleLayers());
    endTurn();
    EXPECT_EQ(names(doc.root()), "a hidden");
    EXPECT_EQ(doc.root().sublayers()[0]->layerRect(), (platform::Rect{0, 0, 6, 6}));
    EXPECT_EQ(undo->undoActionName(), "Merge Layers");

    // One visible layer left: nothing to merge and no step.
    EXPECT_FALSE(palette->mergeVisibleLayers());
    EXPECT_FALSE(palette->mergeVisibleLayersWithCopy());
    endTurn();
    EXPECT_EQ(names(doc.root()), "a hidden");
    undo->undo();
    EXPECT_EQ(names(doc.root()), "a hidden b") << "the only step is the merge";
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersMergeCommandsTest, MergeWithCopyGoesOnTopKeepsTheSourcesAndUndoHidesWhatItShowed)
{
    auto a = square("a", {0, 0}), b = square("b", {4, 0});
    a->setVisible(false);
    auto g = group("g", {b});
    Document doc = showLayers({bitmap("t"), a, g});
    outline().expandItem(*g);
    select({a});
    EXPECT_FALSE(palette->mergeSelectedLayersWithCopy()) << "one layer";
    endTurn();
    EXPECT_FALSE(undo->canUndo());

    select({a, b});
    EXPECT_TRUE(palette->mergeSelectedLayersWithCopy());
    endTurn();
    EXPECT_EQ(names(doc.root()), "a t a g");
    const auto merged = doc.root().sublayers()[0];
    EXPECT_EQ(merged->layerRect(), (platform::Rect{0, 0, 8, 4}));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), merged);
    EXPECT_TRUE(a->isVisible()) << "the sources stay, shown";
    EXPECT_EQ(undo->undoActionName(), "Merge Layers with Copy");
    EXPECT_EQ(tips, std::vector<QString>{"Merge Layers"});

    undo->undo();
    EXPECT_EQ(undo->redoActionName(), "Merge Layers with Copy");
    EXPECT_EQ(names(doc.root()), "t a g");
    EXPECT_FALSE(a->isVisible());
    undo->redo();
    EXPECT_EQ(names(doc.root()), "a t a g");
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ZVLayersMergeCommandsTest, FlattenCropsToTheCanvasAndUndoRestoresEveryLayer)
{
    auto inner = square("inner", {30, 20});
    Document doc = showLayers({square("big", {-5, -5}, 20), group("g", {inner}), bitmap("empty")});
    palette->flattenImage();
    endTurn();
    ASSERT_EQ(doc.root().sublayers().size(), 1u);
    const auto flat = doc.root().sublayers()[0];
    EXPECT_EQ(flat->layerRect(), (platform::Rect{0, 0, 34, 24}));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), flat);
    EXPECT_EQ(undo->undoActionName(), "Merge All Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Merge All Layers"});
    undo->undo();
    EXPECT_EQ(names(doc.root()), "big g empty");
    EXPECT_EQ(inner->parentLayer()->name(), "g");
    EXPECT_EQ(undo->redoActionName(), "Merge All Layers");
}

TEST_F(ZVLayersMergeCommandsTest, ConvertingTextUndoesToTheTextAtItsPlaceAndRedoesTheConversion)
{
    texttest::textTool();
    Document doc = showLayers({bitmap("base")});
    const auto text = texttest::boxTextLayer(doc.document->magickWand(), "Hello", {2, 2, 36, 26}, {5, 5});
    palette->reloadTable();
    const platform::Point textOrigin = text->layerOrigin();
    select({text});
    palette->rasterizeSelectedLayers();
    endTurn();
    EXPECT_FALSE(text->isTextLayer());
    ASSERT_TRUE(text->layerPixelsHolder());
    const platform::Rect pixels = text->layerRect();
    EXPECT_NE(pixels.origin, textOrigin) << "trimmed to its pixels";
    EXPECT_EQ(undo->undoActionName(), "Convert into Pixels");

    undo->undo();
    EXPECT_TRUE(text->isTextLayer());
    EXPECT_EQ(text->layerOrigin(), textOrigin);
    EXPECT_EQ(undo->redoActionName(), "Convert into Pixels");
    undo->redo();
    EXPECT_FALSE(text->isTextLayer());
    EXPECT_EQ(text->layerRect(), pixels);

    // Nothing selected is text: no step.
    undo->undo();
    select({doc.root().sublayers()[0]});
    ASSERT_FALSE(palette->selectedLayerForPropertiesChanging()->isTextLayer());
    palette->rasterizeSelectedLayers();
    endTurn();
    EXPECT_TRUE(text->isTextLayer());
    EXPECT_TRUE(undo->canRedo());
}

TEST_F(ZVLayersMergeCommandsTest, ConversionForAPixelOperationIsAStepOfItsOwn)
{
    texttest::textTool();
    Document doc = showLayers({bitmap("base")});
    const auto text = texttest::boxTextLayer(doc.document->magickWand(), "Hello", {2, 2, 36, 26}, {5, 5});
    palette->reloadTable();
    palette->TT_rasterizeTextLayers({text});
    // The operation that asked, in the same turn.
    select({text});
    palette->duplicateLayer();
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "Duplicate Layer");
    undo->undo();
    EXPECT_EQ(doc.root().sublayers().size(), 2u);
    EXPECT_FALSE(text->isTextLayer());
    EXPECT_EQ(undo->undoActionName(), "Convert into Pixels");
    undo->undo();
    EXPECT_TRUE(text->isTextLayer());
    EXPECT_FALSE(undo->canUndo());
}

} // namespace
