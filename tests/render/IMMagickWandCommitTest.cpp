/*
 * Drives `renderLayer`, which commits an editor's content into a bitmap layer, and checks the
 * answered rectangle, the layer's new rectangle and pixels, and undo. A test typically attaches an
 * editor holding a solid block of colour, commits a rectangle through the model, then reads pixels
 * back in buffer or canvas coordinates. Clipping mode and layer position decide how much of the
 * asked rectangle is written. Undo state is read after the run loop's pending actions have run.
 */
#include "RenderTestSupport.h"

#include "../model/ImageModelTestSupport.h"
#include "../model/UndoStoreTestSupport.h"

#include "model/ZVLayerEditor.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/RunLoop.h"
#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

namespace IMMagickWandCommitTest {

namespace {

using rendertest::bgra;
using rendertest::Bytes;
using rendertest::solidLayer;

// Coordinates count from the layer buffer's own top left, so the answer does not depend on the
// layer's origin.
Bytes pixelOf(const IMBitmapLayer& layer, int x, int y)
{
    return layertest::pixelAt(layer.layerPixelsHolder(), x, y);
}

// Coordinates are the canvas's: with the layer at (2, 2), canvas pixel (5, 3) is buffer pixel (3,
// 1), which the fixture fills with red 30, green 20.
Bytes canvasPixel(const IMBitmapLayer& layer, int x, int y)
{
    return imagemodeltest::pixelAtCanvas(layer, x, y);
}

// A 10 × 8 canvas shown in a document window, with one 4 × 4 layer at (2, 2)
// whose pixels all differ.
class RenderCommitTest : public rendertest::RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // makeModel replaces the 8 × 6 model the base fixture built, so the view and document have
        // to be attached after it.
        makeModel(10, 8);
        windowController.shownDocument = &document;
        view.windowController = &windowController;
        model->setView(&view);
        model->setZVDocument(&document);
        layer = solidLayer({2, 2, 4, 4}, bgra(0, 0, 0, 255));
        // Red encodes the column and green the row, so a shifted or partly restored buffer shows
        // up as a wrong value at a known place.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                rendertest::setPixel(layer->layerPixelsHolder(), x, y, bgra(10 * x, 20 * y, 200, 255));
        addOnTop(layer);
    }
    void TearDown() override
    {
        // Deferred actions run while the model, view and document still exist. The view is
        // detached next, because the base TearDown destroys the model.
        platform::RunLoop::runPendingActionsForTesting();
        model->setView(nullptr);
        RendererFixture::TearDown();
    }

    // New content over the rectangle, drawn over the layer at placement 0.
    void attachEditor(platform::Rect contentRect, std::int32_t clippingMode, Bytes fill = bgra(0, 0, 255, 255))
    {
        // The editor stays attached after a commit until it is replaced or set to null. bgra takes
        // red, green, blue, alpha in that order, so the default fill is opaque blue.
        auto editor = ZVLayerEditor::create();
        editor->setLayer(solidLayer(contentRect, fill));
        editor->setClippingMode(clippingMode);
        layer->setLayerEditor(editor);
    }
    ZVUndoManager& manager() { return *document._realUndoManager(); }

    // A commit of content at the rectangle that needs the layer to grow past
    // what can be had: 0 when it is given up with nothing changed and the
    // person told, else the first thing that went wrong. Plain answers, so it
    // can run in a child process too.
    int commitThatCannotGrow(platform::Rect contentRect)
    {
        const auto presenter = std::make_shared<undostoretest::RecordingPresenter>();
        // The alert presenter belongs to a shared manager, so the previous one is kept and put
        // back before any of the early returns below.
        const auto previous = ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(presenter);
        attachEditor(contentRect, ZVLayerEditor::kNoClipping);
        const platform::Rect written = model->renderLayer(layer, contentRect, QStringLiteral("Brush"));
        // Drained while the recorder is still installed, so an alert raised by a deferred action
        // is recorded too.
        platform::RunLoop::runPendingActionsForTesting();
        ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(previous);
        if (written != platform::zeroRect)
            return 1;
        if (layer->layerRect() != platform::Rect(2, 2, 4, 4))
            return 2;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (pixelOf(*layer, x, y) != bgra(10 * x, 20 * y, 200, 255))
                    return 3;
        // The commit was named "Brush", yet a commit that is given up must leave no undo step.
        if (manager().canUndo())
            return 4;
        const std::vector<platform::Error> told = presenter->errors();
        if (told.size() != 1 || told.front().localizedFailureReason() != QStringLiteral("There is not enough memory."))
            return 5;
        return layer->isVisible() ? 0 : 6;
    }

    // The model is handed the addresses of these objects. As fixture members they outlive it,
    // since TearDown destroys the model first.
    imagemodeltest::TestDocument document;
    imagemodeltest::StandInWindowController windowController;
    imagemodeltest::StandInView view;
    IMBitmapLayer::Pointer layer;
};

TEST_F(RenderCommitTest, ClippingModesDecideTheRectangleAndTheLayerGrows)
{
    struct Case {
        std::int32_t mode;
        platform::Rect layerRect;   // before
        platform::Rect written;     // answered
    };
    // Spans x -2 to 14 and y -2 to 12, past the canvas and past the layer in both positions used,
    // so every mode but kNoClipping has something to cut off.
    const platform::Rect ask{-2, -2, 16, 14};
    // In the third case the layer at (8, 6) reaches to (12, 10), beyond the 10 × 8 canvas. Canvas
    // and layer together span (0, 0, 12, 10), and the ask is cut to that.
    const Case cases[] = {
        {ZVLayerEditor::kClipToLayer, {2, 2, 4, 4}, {2, 2, 4, 4}},
        {ZVLayerEditor::kClipToCanvasWhenOutside, {2, 2, 4, 4}, {0, 0, 10, 8}},
        {ZVLayerEditor::kClipToCanvasAndLayer, {8, 6, 4, 4}, {0, 0, 12, 10}},
        {ZVLayerEditor::kNoClipping, {2, 2, 4, 4}, {-2, -2, 16, 14}},
    };
    for (const Case& c : cases) {
        layer->setLayerOrigin(c.layerRect.origin);
        attachEditor(ask, c.mode);
        const platform::Rect written = model->renderLayer(layer, ask, QString());
        EXPECT_EQ(written, c.written) << "mode " << c.mode;
        // Opaque content everywhere it was written: nothing to trim.
        EXPECT_EQ(layer->layerRect(), platform::unionRect(c.written, c.layerRect)) << "mode " << c.mode;
        EXPECT_EQ(canvasPixel(*layer, int(c.written.origin.x), int(c.written.origin.y)), bgra(0, 0, 255, 255))
            << "mode " << c.mode;
        // Back to the fixture's layer for the next case.
        layer->setLayerEditor(nullptr);
        // Swaps the grown buffer for a 4 × 4 one. The origin is still the grown layer's until the
        // next pass sets it.
        layer->setMagickWandContainer(rendertest::holderOfSize(4, 4, bgra(0, 0, 200, 255)));
    }
}

TEST_F(RenderCommitTest, OnlyTheRectangleIsOverwritten)
{
    // The content covers the whole canvas, so the asked rectangle alone limits what changes: two
    // pixels of row 3, with the neighbours to the right and below untouched.
    attachEditor({0, 0, 10, 8}, ZVLayerEditor::kClipToLayer);
    EXPECT_EQ(model->renderLayer(layer, {3, 3, 2, 1}, QString()), platform::Rect(3, 3, 2, 1));
    EXPECT_EQ(layer->layerRect(), platform::Rect(2, 2, 4, 4));
    EXPECT_EQ(canvasPixel(*layer, 3, 3), bgra(0, 0, 255, 255));
    EXPECT_EQ(canvasPixel(*layer, 4, 3), bgra(0, 0, 255, 255));
    EXPECT_EQ(canvasPixel(*layer, 5, 3), bgra(30, 20, 200, 255));
    EXPECT_EQ(canvasPixel(*layer, 3, 4), bgra(10, 40, 200, 255));
}

TEST_F(RenderCommitTest, TheLayerIsTrimmedAfterTheCommit)
{
    // Content only at the top left: the grown layer is cut back to what has alpha.
    attachEditor({0, 0, 3, 3}, ZVLayerEditor::kNoClipping);
    // The answer is the rectangle written, not the trimmed layer. Content ending at (3, 3) and old
    // pixels ending at (6, 6) leave (0, 0, 6, 6).
    EXPECT_EQ(model->renderLayer(layer, {0, 0, 10, 8}, QString()), platform::Rect(0, 0, 10, 8));
    EXPECT_EQ(layer->layerRect(), platform::Rect(0, 0, 6, 6));
    EXPECT_EQ(canvasPixel(*layer, 0, 0), bgra(0, 0, 255, 255));
    EXPECT_EQ(canvasPixel(*layer, 5, 5), bgra(30, 60, 200, 255));
    // Inside the trimmed rectangle but covered by neither the content nor the old layer, so it
    // stays transparent.
    EXPECT_EQ(canvasPixel(*layer, 5, 0), bgra(0, 0, 0, 0));
}

TEST_F(RenderCommitTest, UndoGivesBackTheExactBytesAlsoAfterGrowing)
{
    // The translucent fill overlaps the old layer at canvas pixel (2, 2) and blends there, so undo
    // needs the saved bytes to restore it.
    attachEditor({-1, 0, 4, 3}, ZVLayerEditor::kNoClipping, bgra(0, 64, 0, 128));
    model->renderLayer(layer, {-1, 0, 5, 4}, QStringLiteral("Brush"));
    // The written x range -1 to 4 joined with the layer's 2 to 6 gives a width of 7; y 0 to 6
    // gives a height of 6.
    EXPECT_EQ(layer->layerRect(), platform::Rect(-1, 0, 7, 6));
    layer->setLayerEditor(nullptr);
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_TRUE(manager().canUndo());
    EXPECT_EQ(manager().undoMenuItemTitle(), QStringLiteral("Undo Brush"));

    manager().undo();
    EXPECT_EQ(layer->layerRect(), platform::Rect(2, 2, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(pixelOf(*layer, x, y), bgra(10 * x, 20 * y, 200, 255)) << x << ", " << y;
}

// Sides past what a buffer can have: the old code moved the origin anyway
// and wrote the content into the old, smaller pixels.
TEST_F(RenderCommitTest, ACommitWhoseLayerCannotGrowIsGivenUpWithOriginPixelsAndUndoAsTheyWere)
{
    // One call per axis: the first needs a width of about 5e9, the second such a height. The
    // second also relies on the first having left the layer and undo untouched.
    EXPECT_EQ(commitThatCannotGrow({-5e9, 3, 1, 1}), 0);
    EXPECT_EQ(commitThatCannotGrow({3, 5e9, 1, 1}), 0);
}

TEST_F(RenderCommitTest, ACommitThatRunsOutOfMemoryGrowingTheLayerIsGivenUp)
{
    // The limit below is 256 << 20 bytes, about 268 MB, far under what the growth needs. It
    // applies to a child process, whose exit code is the helper's answer.
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's allocator ends the process instead of failing";
    // Growing to 15000 × 15000 needs 900 MB.
    EXPECT_EQ(zvtest::exitCodeOfChildWithAddressSpaceLimit(256 << 20,
                                                           [&] { return commitThatCannotGrow({15000, 15000, 1, 1}); }),
              0);
}

TEST_F(RenderCommitTest, AHiddenLayerStaysHidden)
{
    layer->setVisible(false);
    attachEditor({0, 0, 10, 8}, ZVLayerEditor::kClipToLayer);
    EXPECT_EQ(model->renderLayer(layer, {2, 2, 4, 4}, QString()), platform::Rect(2, 2, 4, 4));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(pixelOf(*layer, 0, 0), bgra(0, 0, 255, 255));
    // Nothing of (20, 20, 2, 2) lies in the layer, so this takes the path that writes nothing,
    // which must keep the layer hidden as well.
    EXPECT_EQ(model->renderLayer(layer, {20, 20, 2, 2}, QString()), platform::zeroRect);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(RenderCommitTest, ACommitWhollyOutsideTheCanvasRegistersNothing)
{
    attachEditor({0, 0, 10, 8}, ZVLayerEditor::kClipToCanvasWhenOutside);
    // The rectangle starts at x = 12 on a canvas 10 wide, so clipping leaves nothing to write even
    // though the editor has content.
    EXPECT_EQ(model->renderLayer(layer, {12, 0, 4, 4}, QStringLiteral("Brush")), platform::zeroRect);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(manager().canUndo());
    EXPECT_EQ(layer->layerRect(), platform::Rect(2, 2, 4, 4));
}

TEST_F(RenderCommitTest, NotABitmapLayerOrAnUnknownClippingMode)
{
    EXPECT_EQ(model->renderLayer(IMGroupLayer::create(), {0, 0, 4, 4}, QString()), platform::zeroRect);
    // Installed after the group layer's commit, so the count of 1 belongs to the unknown mode
    // alone.
    rendertest::AssertionCounter assertions;
    attachEditor({0, 0, 10, 8}, 3);
    EXPECT_EQ(model->renderLayer(layer, {0, 0, 4, 4}, QString()), platform::zeroRect);
    EXPECT_EQ(assertions.count, 1);
}

} // namespace

}  // namespace IMMagickWandCommitTest
