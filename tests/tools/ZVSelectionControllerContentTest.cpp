// Floating selection content: the cut, the selection and the content moving
// together, setting it down with or without compositing, their undo steps,
// and the carriers the content may ride on.

#include "../render/RenderTestSupport.h"
#include "SelectionTestSupport.h"

#include "model/IMMask.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "tools/IMSelectionMoveLayerMask.h"

#include <cmath>

namespace ZVSelectionControllerContentTest {

namespace {

using platform::Point;
using platform::Rect;
using rendertest::Bytes;
using selectiontest::Rows;
using selectiontest::rowsOf;

constexpr int kWidth = 20;
constexpr int kHeight = 8;

// A different opaque colour at every pixel.
Bytes colourAt(int x, int y)
{
    return rendertest::bgra(10 * x + 5, 30 * y + 3, 77, 255);
}

Bytes pixelOf(const IMBitmapLayer& layer, int x, int y)
{
    const auto buffer = layer.layerPixelsHolder()->_imageBuffer();
    const auto* at = static_cast<const std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * x;
    return {at[0], at[1], at[2], at[3]};
}

// Every row's pixels, without the padding.
std::vector<std::uint8_t> bytesOf(const IMBitmapLayer& layer)
{
    const auto buffer = layer.layerPixelsHolder()->_imageBuffer();
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        bytes.insert(bytes.end(), row, row + buffer->bufferWidth() * 4);
    }
    return bytes;
}

class ZVSelectionControllerContent : public selectiontest::SelectionFixture {
protected:
    std::function<std::shared_ptr<IMMagickWandRenderer>(IMMagickWand&)> makeRenderer() override
    {
        registerRendererFilters();
        return [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); };
    }
    // One opaque layer of a different colour at every pixel.
    void makeImage() override
    {
        model->newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        model->rootLayer()->removeAllSublayers();
        layer = colouredLayer();
        model->rootLayer()->insertSublayer(layer, 0);
        view.viewBaseSize = {kWidth, kHeight};
    }
    static IMBitmapLayer::Pointer colouredLayer()
    {
        auto coloured = rendertest::solidLayer({0, 0, kWidth, kHeight}, {0, 0, 0, 0});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rendertest::setPixel(coloured->layerPixelsHolder(), x, y, colourAt(x, y));
        return coloured;
    }

    IMSelectionMoveLayerMask* contentMask() const
    {
        return dynamic_cast<IMSelectionMoveLayerMask*>(selection->selectionContentLayer()->layerMask().get());
    }
    // What the move tool does to move the content: the content and its mask.
    void moveContentBy(double dx, double dy)
    {
        const auto content = selection->selectionContentLayer();
        const Point origin = content->layerOrigin();
        content->setLayerOrigin({origin.x + dx, origin.y + dy});
        const Point maskOrigin = contentMask()->layerOrigin();
        contentMask()->setLayerOrigin({maskOrigin.x + dx, maskOrigin.y + dy});
    }
    void cut(const IMBaseLayer::Pointer& from)
    {
        ASSERT_TRUE(selection->createSelectionContentLayerWithCurrentSelectionAndLayer(from, true));
        endTurn();
    }

    IMBitmapLayer::Pointer layer;
};

TEST_F(ZVSelectionControllerContent, ASoftSelectionFloatsWholeAndComesBackSoft)
{
    // Image points (2, 3) to (4, 4): a soft edge of 30 and 128 around 255.
    const Rows soft = {{30, 128, 255}, {128, 255, 255}};
    selectiontest::setMask(*selection, soft, {2, 3});
    cut(layer);
    ASSERT_TRUE(selection->hasSelectionContent());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Move Selection Content"));
    EXPECT_EQ(rowsOf(*selection), (Rows{{255, 255, 255}, {255, 255, 255}}));
    // Every pixel above 0 now lies on the outline's inside: the 30 counts.
    EXPECT_EQ(selection->edges().size(), 10u);

    // The content holds the layer's pixels over the bounds; the layer is cleared by the soft mask.
    const auto content = selection->selectionContentLayer();
    EXPECT_EQ(content->layerRect(), (Rect{2, 3, 3, 2}));
    EXPECT_EQ(pixelOf(*content, 0, 0), colourAt(2, 3));
    EXPECT_EQ(pixelOf(*layer, 4, 3)[3], 0);
    EXPECT_EQ(selection->_layerWithSelectionContentLayerAttached(), layer);

    selection->endSelectionContentMove();
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_FALSE(layer->_hasAttachedMoveLayer());
    EXPECT_EQ(rowsOf(*selection), soft);
    EXPECT_EQ(selection->maskOffset(), (Point{2, 3}));
    endTurn();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Commit Selection"));
    // Put back where it was: the fully selected pixels exactly; a soft one
    // is its cleared rest with the faint content over it.
    EXPECT_EQ(pixelOf(*layer, 4, 3), colourAt(4, 3));
    EXPECT_NEAR(pixelOf(*layer, 2, 3)[3], 228, 1);
    // Set down, the content's pixels may leave memory.
    EXPECT_TRUE(content->_isLayerFault());
}

TEST_F(ZVSelectionControllerContent, TheSelectionAndTheContentMoveTogether)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    cut(layer);
    moveContentBy(10, 0);
    EXPECT_EQ(selection->maskOffset(), (Point{12, 2}));

    // An arrow-key move of the selection carries the content: one up is one row less flipped.
    selection->shiftSelectionMaskByOffset({1, 1}, true);
    EXPECT_EQ(selection->selectionContentLayer()->layerOrigin(), (Point{13, 2}));
    EXPECT_EQ(contentMask()->layerOrigin(), (Point{13, 2}));
    EXPECT_EQ(selection->maskOffset(), (Point{13, 3}));
    selection->shiftSelectionMaskByOffset({-1, -1}, true);

    selection->endSelectionContentMove();
    EXPECT_EQ(selection->maskOffset(), (Point{12, 2}));
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (Rect{12, 3, 3, 3}));
    // The pixels at their new place, the old place empty.
    EXPECT_EQ(pixelOf(*layer, 12, 3), colourAt(2, 3));
    EXPECT_EQ(pixelOf(*layer, 14, 5), colourAt(4, 5));
    EXPECT_EQ(pixelOf(*layer, 2, 3)[3], 0);
}

TEST_F(ZVSelectionControllerContent, DiscardingKeepsTheCutOutAreaClearedInOneStep)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    cut(layer);
    moveContentBy(10, 0);
    endTurn();
    // What Cut and Delete do during a move.
    selection->endSelectionContentMoveWithCompositing(false, true);
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_EQ(pixelOf(*layer, 2, 3)[3], 0);
    EXPECT_EQ(pixelOf(*layer, 12, 3), colourAt(12, 3));
    endTurn();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Commit Selection"));
    undoManager().undo();
    endTurn();
    EXPECT_TRUE(selection->hasSelectionContent());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Move Selection Content"));
}

TEST_F(ZVSelectionControllerContent, UndoAndRedoOfTheCommitAndTheCut)
{
    const Rows soft = {{128, 255}, {255, 255}};
    selectiontest::setMask(*selection, soft, {2, 3});
    cut(layer);
    moveContentBy(10, 0);
    endTurn();
    selection->endSelectionContentMove();
    endTurn();
    // (3, 3) is fully selected, (2, 3) soft.
    const Bytes committed = pixelOf(*layer, 13, 3);
    const Bytes committedSoft = pixelOf(*layer, 12, 3);
    ASSERT_EQ(committed, colourAt(3, 3));

    // Undo of the commit: floating again, the carrier as before the composite.
    undoManager().undo();
    endTurn();
    ASSERT_TRUE(selection->hasSelectionContent());
    EXPECT_EQ(pixelOf(*layer, 13, 3), colourAt(13, 3));
    EXPECT_EQ(pixelOf(*layer, 12, 3), colourAt(12, 3));
    EXPECT_EQ(rowsOf(*selection), (Rows{{255, 255}, {255, 255}}));
    EXPECT_EQ(selection->maskOffset(), (Point{12, 3}));
    // Redo composites again.
    undoManager().redo();
    endTurn();
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_EQ(pixelOf(*layer, 13, 3), committed);
    EXPECT_EQ(pixelOf(*layer, 12, 3), committedSoft);
    EXPECT_EQ(rowsOf(*selection), soft);

    // Undo the commit, then the cut: the layer's pixels and the soft selection are back.
    undoManager().undo();
    endTurn();
    undoManager().undo();
    endTurn();
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_FALSE(layer->_hasAttachedMoveLayer());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(pixelOf(*layer, x, y), colourAt(x, y)) << x << ", " << y;
    EXPECT_EQ(rowsOf(*selection), soft);
    EXPECT_EQ(selection->maskOffset(), (Point{2, 3}));
}

TEST_F(ZVSelectionControllerContent, TheContentMaskKeepsItsNameAndAMissedLayerFloatsOnePixel)
{
    auto small = rendertest::solidLayer({0, 0, 4, 4}, colourAt(0, 0));
    model->rootLayer()->insertSublayer(small, 0);
    selection->selectRect({10, 1, 2, 2}, 0);
    endTurn();
    cut(small);
    const auto content = selection->selectionContentLayer();
    EXPECT_EQ(content->layerRect(), (Rect{10, 5, 1, 1}));
    EXPECT_EQ(pixelOf(*content, 0, 0)[3], 0);
    EXPECT_EQ(content->name(), IMSelectionMoveLayer::contentLayerName);
    contentMask()->setName(QStringLiteral("Another name"));
    EXPECT_EQ(contentMask()->name(), QStringLiteral("SELECTION_CONTENT_LAYER_MASK"));
    // Nothing to cut from a missing layer.
    EXPECT_FALSE(selection->createSelectionContentLayerWithCurrentSelectionAndLayer(nullptr, true));
}

TEST_F(ZVSelectionControllerContent, MasksAndTheQuickMaskCarryContentLikeLayers)
{
    layer->setLayerMask(rendertest::solidMask({0, 0, kWidth, kHeight}, 200, 0));
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    cut(layer->layerMask());
    EXPECT_EQ(selection->_layerWithSelectionContentLayerAttached(), layer->layerMask());
    selection->endSelectionContentMove();
    endTurn();

    model->setQuickMaskMode(true);
    endTurn();
    const auto quickMask = model->currentMask();
    ASSERT_TRUE(quickMask);
    selection->selectRect({2, 2, 3, 3}, 0);
    endTurn();
    cut(quickMask);
    EXPECT_EQ(selection->_layerWithSelectionContentLayerAttached(), quickMask);
    // Switching the quick mask off sets the content down without a step of its own.
    model->setQuickMaskMode(false);
    endTurn();
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_FALSE(quickMask->_hasAttachedMoveLayer());
    EXPECT_NE(undoManager().undoActionName(), QStringLiteral("Commit Selection"));
}

TEST_F(ZVSelectionControllerContent, TheCommittedPixelsAreTheRenderersCompositeOfTheFloatingContent)
{
    const Rows soft = {{60, 128, 255}, {128, 255, 200}};
    selectiontest::setMask(*selection, soft, {3, 4});
    cut(layer);
    moveContentBy(4, 1);
    // The canvas as it shows the floating content.
    const ci::Image floating = static_cast<ZVRenderer*>(model->renderer())->viewImageForVisibleRect({0, 0, kWidth, kHeight}, 1.0f);
    const rendertest::Bitmap shown = rendertest::renderModelRect(floating, {0, 0, kWidth, kHeight}, kHeight);
    selection->endSelectionContentMove();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const rendertest::Pixel p = shown.at(x, y);
            const Bytes expected = rendertest::bgra(int(std::lround(p[0] * 255)), int(std::lround(p[1] * 255)),
                                                    int(std::lround(p[2] * 255)), int(std::lround(p[3] * 255)));
            ASSERT_EQ(pixelOf(*layer, x, y), expected) << x << ", " << y;
        }
    }
}



TEST_F(ZVSelectionControllerContent, ACutOverMostOfTheLayerComesBackByteForByte)
{
    // Soft bytes of many weights over all but the first column and the last row.
    Rows soft(kHeight - 1, std::vector<int>(kWidth - 1));
    for (int y = 0; y < kHeight - 1; ++y)
        for (int x = 0; x < kWidth - 1; ++x)
            soft[std::size_t(y)][std::size_t(x)] = 1 + (37 * x + 11 * y) % 255;
    selectiontest::setMask(*selection, soft, {1, 1});
    const std::vector<std::uint8_t> original = bytesOf(*layer);
    const auto originalBuffer = layer->layerPixelsHolder()->_imageBuffer();
    // The clear as made in place, on a twin of the layer.
    const IMBitmapLayer::Pointer twin = colouredLayer();
    model->clearSelectedAreaInLayer(twin);
    const std::vector<std::uint8_t> cleared = bytesOf(*twin);

    cut(layer);
    // The layer's own buffer went to the undo step untouched; the layer has
    // the cleared copy.
    EXPECT_NE(layer->layerPixelsHolder()->_imageBuffer(), originalBuffer);
    EXPECT_EQ(bytesOf(*layer), cleared);
    const auto content = selection->selectionContentLayer();
    ASSERT_EQ(content->layerRect(), (Rect{1, 0, kWidth - 1, kHeight - 1}));
    for (int y = 0; y < kHeight - 1; ++y)
        for (int x = 0; x < kWidth - 1; ++x)
            ASSERT_EQ(pixelOf(*content, x, y), colourAt(x + 1, y)) << x << ", " << y;

    moveContentBy(-1, 0);
    endTurn();
    selection->endSelectionContentMove();
    endTurn();
    undoManager().undo();
    endTurn();
    undoManager().undo();
    endTurn();
    EXPECT_FALSE(selection->hasSelectionContent());
    EXPECT_EQ(bytesOf(*layer), original);
    EXPECT_EQ(rowsOf(*selection), soft);
    // Redo of the cut: cleared exactly as before.
    undoManager().redo();
    endTurn();
    ASSERT_TRUE(selection->hasSelectionContent());
    EXPECT_EQ(bytesOf(*layer), cleared);
}

TEST_F(ZVSelectionControllerContent, WithoutAnUndoStepTheCutAndTheSetDownGiveTheSamePixels)
{
    // Over most of the layer (cut in one pass into new buffers) and over a
    // small part (cleared in place).
    for (const Rect area : {Rect{1, 1, kWidth - 1, kHeight - 1}, Rect{2, 3, 3, 2}}) {
        Rows soft(std::size_t(area.size.height), std::vector<int>(std::size_t(area.size.width)));
        for (std::size_t y = 0; y < soft.size(); ++y)
            for (std::size_t x = 0; x < soft[y].size(); ++x)
                soft[y][x] = 1 + int(37 * x + 11 * y) % 255;
        struct Outcome {
            std::vector<std::uint8_t> cutLayer, content, setDownLayer;
            Rows floating, setDown;
        };
        const auto run = [&] {
            layer->setMagickWandContainer(colouredLayer()->layerPixelsHolder());
            selectiontest::setMask(*selection, soft, area.origin);
            cut(layer);
            Outcome outcome{bytesOf(*layer), bytesOf(*selection->selectionContentLayer()), {}, rowsOf(*selection), {}};
            moveContentBy(1, 0);
            selection->endSelectionContentMove();
            endTurn();
            outcome.setDownLayer = bytesOf(*layer);
            outcome.setDown = rowsOf(*selection);
            return outcome;
        };
        const Outcome withUndo = run();
        windowController.shownDocument = nullptr;
        const Outcome withoutUndo = run();
        windowController.shownDocument = &document;
        EXPECT_EQ(withoutUndo.cutLayer, withUndo.cutLayer) << area.size.width;
        EXPECT_EQ(withoutUndo.content, withUndo.content) << area.size.width;
        EXPECT_EQ(withoutUndo.floating, withUndo.floating) << area.size.width;
        EXPECT_EQ(withoutUndo.setDownLayer, withUndo.setDownLayer) << area.size.width;
        EXPECT_EQ(withoutUndo.setDown, soft) << area.size.width;
        EXPECT_EQ(withUndo.setDown, soft) << area.size.width;
    }
}

} // namespace

}  // namespace ZVSelectionControllerContentTest
