#include "ImageModelTestSupport.h"
#include "MaskSelectionTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMMask.h"
#include "model/IMQuickMaskLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVUndoManager.h"

#include <gtest/gtest.h>

namespace IMMagickWandQuickMaskTest {

namespace {

using layertest::Pixel;

// Installs itself as the shared masks palette for its lifetime and counts reload requests. The
// destructor clears the shared pointer, so the next test does not reach a destroyed palette.
class RecordingMasksPalette : public IMMagickWandMasksPalette {
public:
    RecordingMasksPalette() { setShared(this); }
    ~RecordingMasksPalette() override { setShared(nullptr); }
    void loadMasks() override { ++loads; }
    int loads = 0;
};

// A 6 × 4 canvas shown in a document window, with a selection over a real mask.
class QuickMaskTest : public imagemodeltest::ImageModelFixture {
protected:
    void SetUp() override
    {
        ImageModelFixture::SetUp();
        model.newImageWithSize({6, 4}, 72, 1, nullptr, true);
        model.selection = &selection;
        windowController.shownDocument = &document;
        view.windowController = &windowController;
        model.setView(&view);
        model.setZVDocument(&document);
    }
    void TearDown() override
    {
        // The model lets go of the view before the base fixture is torn down.
        model.setView(nullptr);
        ImageModelFixture::TearDown();
    }

    layertest::TestMagickWand model;
    selectiontest::MaskSelection selection{6, 4, 4};
    imagemodeltest::TestDocument document;
    RecordingMasksPalette palette;
};

TEST_F(QuickMaskTest, OnMakesTheSelectionTheQuickMaskWithItsOwnUndoManager)
{
    selection.fillCanvasRect(1, 1, 3, 2, 255);
    // One partly selected pixel shows that coverage is carried over as a value, not just as on or
    // off.
    selection.setCanvasByte(2, 2, 200);
    model.setQuickMaskMode(true);

    ASSERT_TRUE(model.isQuickMaskMode());
    ASSERT_NE(model.quickMaskUndoManager(), nullptr);
    const auto mask = std::dynamic_pointer_cast<IMQuickMaskLayer>(model.currentMask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->name(), QStringLiteral("Quick Mask"));
    EXPECT_EQ(mask->layerRect(), platform::Rect(1, 1, 3, 2));
    // The mask starts at canvas (1, 1), so its pixel (1, 1) is canvas (2, 2). Coverage 200 fills
    // all four bytes, which is premultiplied white at alpha 200.
    EXPECT_EQ(layertest::pixelAt(mask->layerPixelsHolder(), 1, 1), (Pixel{200, 200, 200, 200}));
    ASSERT_FALSE(model.masks().empty());
    EXPECT_EQ(model.masks().front(), mask);
    // The selection has become the mask, so it is dropped once.
    EXPECT_EQ(selection.deselects, 1);
    EXPECT_EQ(palette.loads, 1);

    // A second switch on does nothing.
    ZVUndoManager* manager = model.quickMaskUndoManager();
    model.setQuickMaskMode(true);
    EXPECT_EQ(model.quickMaskUndoManager(), manager);
    EXPECT_EQ(selection.deselects, 1);
    EXPECT_EQ(model.masks().size(), 1u);
}

TEST_F(QuickMaskTest, OffTurnsTheMaskBackIntoTheSelectionAndDropsTheModesUndo)
{
    selection.fillCanvasRect(1, 1, 3, 2, 255);
    auto saved = IMMask::initWithWandContainer(layertest::holderOfSize(1, 1), "Saved");
    // A mask that was there before the mode must be the one left in the list after it.
    model.masks().push_back(saved);
    model.setQuickMaskMode(true);
    // A stroke on the quick mask.
    layertest::setPixel(model.currentMask()->layerPixelsHolder(), 0, 0, {0, 0, 0, 0});

    model.setQuickMaskMode(false);
    EXPECT_FALSE(model.isQuickMaskMode());
    EXPECT_EQ(model.quickMaskUndoManager(), nullptr);
    EXPECT_FALSE(model.currentMask());
    EXPECT_EQ(model.masks(), (IMMagickWand::MaskList{saved}));
    // One reload for switching on and one for switching off.
    EXPECT_EQ(palette.loads, 2);
    EXPECT_GE(selection.contentMoveEnds, 1);
    ASSERT_EQ(selection.selectedRects.size(), 1u);
    EXPECT_EQ(selection.selectedRects[0], platform::Rect(1, 1, 3, 2));
    // Bytes run row by row over the 3 × 2 rectangle; the first is the pixel erased by the stroke,
    // canvas (1, 1).
    EXPECT_EQ(selection.selectedBitmaps[0], (std::vector<std::uint8_t>{0, 255, 255, 255, 255, 255}));
    EXPECT_FALSE(selection.selectedUndoFlags[0]);
    // Every announced selection change must also be completed.
    EXPECT_EQ(selection.willChanges, selection.changes);
}

TEST_F(QuickMaskTest, WithoutUpdateOnlyTheFlagAndTheUndoManagerChange)
{
    selection.fillCanvasRect(1, 1, 3, 2, 255);
    // With the second argument false the selection is not turned into a mask, and on the way out
    // no selection is made from one.
    model.setQuickMaskMode(true, false);
    EXPECT_TRUE(model.isQuickMaskMode());
    EXPECT_TRUE(model.masks().empty());
    EXPECT_NE(model.quickMaskUndoManager(), nullptr);
    model.setQuickMaskMode(false, false);
    EXPECT_TRUE(selection.selectedRects.empty());
    EXPECT_EQ(model.quickMaskUndoManager(), nullptr);
}

TEST_F(QuickMaskTest, SelectionAsGreyClippedToTheCanvas)
{
    selection.setOffset({4, 0});          // the mask reaches 4 pixels past the right edge
    // Canvas x 4 to 7 is selected but the canvas ends at 6, so clipping leaves 2 of the 4 columns.
    selection.fillCanvasRect(4, 0, 4, 2, 128);
    EXPECT_EQ(selection.selectionRectInViewCoordinates(), platform::Rect(4, 0, 4, 2));

    // Starts at a value that cannot be the answer, so the check below proves the call wrote it.
    platform::Point origin{-1, -1};
    const auto clipped = model.bufferFromCurrentSelectionClipToView(true, &origin);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->bufferWidth(), 2u);
    EXPECT_EQ(origin, platform::Point(4, 0));
    // Byte 3 is the alpha of the first pixel.
    EXPECT_EQ(static_cast<const std::uint8_t*>(clipped->bytes())[3], 128);
    const auto whole = model.bufferFromCurrentSelectionClipToView(false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bufferWidth(), 4u);

    selection.deselect();
    EXPECT_FALSE(model.bufferFromCurrentSelectionClipToView(true));
    // Without a selection the buffer is null, yet a mask is still made, and it covers the whole
    // canvas.
    const auto empty = model.maskFromCurrentSelection();
    EXPECT_EQ(empty->layerRect(), platform::Rect(0, 0, 6, 4));
}

// A layer mask over the whole canvas by its edge type.
TEST_F(QuickMaskTest, SelectionFromLayerMasks)
{
    struct Case {
        std::int32_t edgeType;
        Pixel pixel;              // blue, green, red, alpha, premultiplied
        std::uint8_t inside;      // the selection under the pixel
        std::uint8_t outside;     // elsewhere on the canvas
    };
    // Edge type 0 selects everything outside the mask and type 1 selects nothing there. Under the
    // mask the pixel is laid over that outside value: grey + outside × (1 − alpha). So opaque 128
    // gives 128 for both types, while a clear pixel gives 255 for type 0 and 0 for type 1.
    const Case cases[] = {
        {0, {255, 255, 255, 255}, 255, 255},
        {0, {0, 0, 0, 255}, 0, 255},
        {0, {128, 128, 128, 255}, 128, 255},
        {0, {0, 0, 0, 0}, 255, 255},
        {1, {255, 255, 255, 255}, 255, 0},
        {1, {0, 0, 0, 255}, 0, 0},
        {1, {128, 128, 128, 255}, 128, 0},
        {1, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        auto layer = imagemodeltest::bitmapLayer(6, 4, {0, 0, 0, 255});
        auto mask = IMBitmapLayerMask::initWithWandContainer(layertest::holderOfSize(1, 1, c.pixel), QString());
        mask->setEdgeType(c.edgeType);
        mask->setLayerOrigin({2, 1});
        layer->setLayerMask(mask);
        selection.selectedBitmaps.clear();
        selection.selectedRects.clear();

        model.makeSelectionFromMask(mask, true);
        ASSERT_EQ(selection.selectedRects.size(), 1u);
        EXPECT_EQ(selection.selectedRects[0], platform::Rect(0, 0, 6, 4));
        const auto& bytes = selection.selectedBitmaps[0];
        // Row 1, column 2 of the 6-wide canvas, where the mask's single pixel was placed.
        EXPECT_EQ(bytes[1 * 6 + 2], c.inside) << "edge " << c.edgeType << " alpha " << int(c.pixel[3]);
        EXPECT_EQ(bytes[0], c.outside) << "edge " << c.edgeType;
        // The second argument of makeSelectionFromMask reaches the selection as its undo flag;
        // left out, as in the saved mask test, it is false.
        EXPECT_TRUE(selection.selectedUndoFlags[0]);
    }
}

TEST_F(QuickMaskTest, SelectionFromASavedMaskOverItsOwnRectangle)
{
    auto saved = IMMask::initWithWandContainer(layertest::holderOfSize(2, 1, {255, 255, 255, 255}), "Saved");
    layertest::setPixel(saved->layerPixelsHolder(), 1, 0, {0, 0, 0, 0});
    saved->setLayerOrigin({3, 2});
    model.makeSelectionFromMask(saved);
    ASSERT_EQ(selection.selectedRects.size(), 1u);
    // Unlike a layer mask, a saved mask does not spread over the canvas: two pixels at (3, 2) give
    // a 2 × 1 selection.
    EXPECT_EQ(selection.selectedRects[0], platform::Rect(3, 2, 2, 1));
    EXPECT_EQ(selection.selectedBitmaps[0], (std::vector<std::uint8_t>{255, 0}));
    EXPECT_FALSE(selection.selectedUndoFlags[0]);
}

} // namespace

}  // namespace IMMagickWandQuickMaskTest
