/*
 * Tests how the model cuts the selected part out of a layer, for copying, reading, TIFF data and a
 * mask image, and how it clears that part. Selections are drawn in canvas coordinates and layers
 * have their own origin, so most checks convert between the two. Coverage scales all four
 * premultiplied bytes of a pixel: extraction multiplies by the coverage, clearing by its inverse.
 * The last tests split the clearing into bands of rows and require the same bytes as a single pass
 * gives.
 */
#include "LayerTestSupport.h"
#include "MaskSelectionTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace IMMagickWandSelectedPortionTest {

namespace {

using layertest::Pixel;
using layertest::pixelAt;

// The layer is not put into the model's tree; the methods under test take it as an argument. It
// covers canvas x 4 to 13 and y 2 to 7.
class SelectedPortionTest : public testing::Test {
protected:
    // A 20 × 10 canvas; a 10 × 6 layer at (4, 2) filled with 200.
    SelectedPortionTest() : selection(20, 10, 10)
    {
        model.setImageSize({20, 10});
        model.selection = &selection;
        layer = IMBitmapLayer::initWithWandContainer(layertest::holderOfSize(10, 6, {200, 200, 200, 200}), "L");
        layer->setLayerOrigin({4, 2});
    }

    layertest::TestMagickWand model;
    selectiontest::MaskSelection selection;
    IMBitmapLayer::Pointer layer;
};

TEST_F(SelectedPortionTest, ScalesByTheMaskOrIgnoresIt)
{
    // Selected: canvas (6, 3) to (8, 4), one half-selected pixel at (7, 4).
    selection.fillCanvasRect(6, 3, 3, 2, 255);
    selection.setCanvasByte(7, 4, 128);

    // The result is cropped to the bounds of the selection, so its pixel (0, 0) is canvas (6, 3).
    const auto masked = model.selectedPortionOfLayer(layer);
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->bufferWidth(), 3u);
    ASSERT_EQ(masked->bufferHeight(), 2u);
    const auto* bytes = static_cast<const std::uint8_t*>(masked->bytes());
    EXPECT_EQ(bytes[0], 200);
    // Row 1 (canvas y 4), column 1 (canvas x 7): 200 × 128 / 255 truncated.
    EXPECT_EQ(bytes[masked->rowBytes() + 4], 100);
    // Byte 7 is the alpha of the same pixel; it shrinks together with the colour, which keeps the
    // pixel premultiplied.
    EXPECT_EQ(bytes[masked->rowBytes() + 7], 100);

    const auto plain = model.selectedPortionOfLayer(layer, true);
    ASSERT_TRUE(plain);
    // With the mask ignored the half-selected pixel keeps its full value.
    EXPECT_EQ(static_cast<const std::uint8_t*>(plain->bytes())[plain->rowBytes() + 4], 200);
}

TEST_F(SelectedPortionTest, FollowsTheMaskOffset)
{
    // The mask moved up by 2 and right by 3 (Core Image terms): a byte set at
    // canvas (8, 3) through the stand-in is read back at the same place.
    selection.setOffset({3, 2});
    selection.fillCanvasRect(8, 3, 2, 2, 255);
    EXPECT_EQ(selection.selectionRectInViewCoordinates(), platform::Rect(8, 3, 2, 2));
    const auto portion = model.selectedPortionOfLayer(layer);
    ASSERT_TRUE(portion);
    EXPECT_EQ(portion->bufferWidth(), 2u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(portion->bytes())[0], 200);
    // The region asked of the mask has its y counted from the bottom and the offset taken off: x =
    // 8 − 3 = 5, y = 10 − 3 − 2 − 2 = 3.
    EXPECT_EQ(selection.askedRegions.back(), platform::Rect(5, 10 - 3 - 2 - 2, 2, 2));
}

TEST_F(SelectedPortionTest, WithoutSelectionOutsideTheLayerOrOnAGroup)
{
    const auto whole = model.selectedPortionOfLayer(layer);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bufferWidth(), 10u);
    // The selected rectangle is in the layer's own coordinates, so no selection gives (0, 0, 10,
    // 6), not (4, 2, 10, 6).
    EXPECT_EQ(model.selectedRectOfLayer(layer), platform::Rect(0, 0, 10, 6));

    // This reaches down to y 2 and starts at x 16, while the layer ends at x 14, so they do not
    // meet.
    selection.fillCanvasRect(16, 0, 2, 2, 255);
    EXPECT_FALSE(model.selectedPortionOfLayer(layer));
    EXPECT_EQ(model.selectedRectOfLayer(layer), platform::zeroRect);
    EXPECT_FALSE(model.selectedPortionOfLayer(IMGroupLayer::create()));

    selection.fillCanvasRect(12, 6, 6, 2, 255); // bounds (12, 0)–(18, 8)
    // The earlier fill still counts, which is why the bounds start at y 0. They overlap the layer
    // at canvas (12, 2) to (14, 8); less the origin (4, 2) that is (8, 0, 2, 6).
    EXPECT_EQ(model.selectedRectOfLayer(layer), platform::Rect(8, 0, 2, 6));
}

TEST_F(SelectedPortionTest, ForReadingIsTheLayersOwnBufferOnlyWithoutSelection)
{
    const auto own = model.selectedPortionOfLayerForReading(layer);
    // The same buffer, not a copy: writing to it would change the layer.
    EXPECT_EQ(own, layer->layerPixelsHolder()->_imageBuffer());
    EXPECT_FALSE(model.selectedPortionOfLayerForReading(IMGroupLayer::create()));

    // With a selection, the scaled copy.
    selection.fillCanvasRect(6, 3, 3, 2, 255);
    selection.setCanvasByte(7, 4, 128);
    const auto read = model.selectedPortionOfLayerForReading(layer);
    const auto copied = model.selectedPortionOfLayer(layer);
    ASSERT_TRUE(read && copied);
    EXPECT_NE(read, layer->layerPixelsHolder()->_imageBuffer());
    ASSERT_EQ(read->bufferWidth(), copied->bufferWidth());
    ASSERT_EQ(read->bufferHeight(), copied->bufferHeight());
    // Rows are compared one at a time because the two buffers may have different row lengths in
    // memory.
    for (std::size_t y = 0; y < read->bufferHeight(); ++y)
        EXPECT_EQ(0, std::memcmp(static_cast<const std::uint8_t*>(read->bytes()) + y * read->rowBytes(),
                                 static_cast<const std::uint8_t*>(copied->bytes()) + y * copied->rowBytes(),
                                 read->bufferWidth() * 4))
            << y;
    selection.fillCanvasRect(16, 0, 2, 2, 255);
    // Filling with 0 removes the old selection, so what remains lies outside the layer and the
    // result is null, not the layer's own buffer.
    selection.fillCanvasRect(6, 3, 3, 2, 0);
    EXPECT_FALSE(model.selectedPortionOfLayerForReading(layer));
}

TEST_F(SelectedPortionTest, CopiedTIFFAndTheSelectionAsAnImage)
{
    // No selection means no data here, whereas selectedPortionOfLayer returns the whole layer in
    // that case.
    EXPECT_TRUE(model.tiffDataFromCurrentSelectionAndLayer(layer).isEmpty());
    EXPECT_FALSE(model.ciSelectionMaskImageForLayer(layer));
    selection.fillCanvasRect(6, 3, 3, 2, 255);
    selection.setCanvasByte(8, 4, 100);

    const auto decoded = ZVImageBuffer::initWithTIFFData(model.tiffDataFromCurrentSelectionAndLayer(layer));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bufferWidth(), 3u);
    EXPECT_EQ(decoded->bufferHeight(), 2u);
    // The same bytes as the selected portion, the half-selected pixel scaled.
    const auto portion = model.selectedPortionOfLayer(layer);
    ASSERT_TRUE(portion);
    // 12 bytes are the 3 pixels of a row; padding behind them is left out of the comparison.
    for (std::size_t y = 0; y < 2; ++y)
        EXPECT_TRUE(std::equal(static_cast<const std::uint8_t*>(portion->bytes()) + y * portion->rowBytes(),
                               static_cast<const std::uint8_t*>(portion->bytes()) + y * portion->rowBytes() + 12,
                               static_cast<const std::uint8_t*>(decoded->bytes()) + y * decoded->rowBytes()))
            << y;

    // Placed at (6, 10 − 3 − 2) in Core Image space, grey = coverage.
    const ci::Image image = model.ciSelectionMaskImageForLayer(layer);
    ASSERT_TRUE(image);
    EXPECT_EQ(image.extent(), platform::Rect(6, 5, 3, 2));
    std::uint8_t argb[2][12] = {};
    IMCIRenderingContext().render(image, argb, 12, {6, 5, 3, 2}, ci::PixelFormat::ARGB8);
    // In ARGB order byte 0 is the alpha of canvas (6, 3); the first row rendered is the top one.
    EXPECT_EQ(argb[0][0], 255);
    EXPECT_EQ(argb[1][8], 100); // canvas (8, 4): the bottom row, last column
    // Byte 9 is the red of the same pixel, equal to its alpha: premultiplied white at coverage
    // 100.
    EXPECT_EQ(argb[1][9], 100);
}

TEST_F(SelectedPortionTest, ClearKeepsUnselectedPixelsExactly)
{
    // Bounds (5, 3, 4, 3): fully selected, half-selected and unselected inside.
    selection.fillCanvasRect(5, 3, 4, 3, 255);
    selection.setCanvasByte(6, 4, 128);
    selection.setCanvasByte(7, 4, 0);
    model.clearSelectedAreaInLayer(layer);

    // Clearing first ends any move of selected content.
    EXPECT_EQ(selection.contentMoveEnds, 1);
    const auto& holder = layer->layerPixelsHolder();
    // Layer-local = canvas − (4, 2).
    EXPECT_EQ(pixelAt(holder, 1, 1), (Pixel{0, 0, 0, 0}));
    // Coverage 128 leaves 127 of 255: (200 × 127 + 127) / 255 = 100 in whole numbers.
    EXPECT_EQ(pixelAt(holder, 2, 2), (Pixel{100, 100, 100, 100})); // round(200 × 127 / 255)
    // Unselected but inside the bounds, so this pixel is processed too and must come out
    // unchanged.
    EXPECT_EQ(pixelAt(holder, 3, 2), (Pixel{200, 200, 200, 200}));
    EXPECT_EQ(pixelAt(holder, 0, 0), (Pixel{200, 200, 200, 200}));
    EXPECT_TRUE(holder->isImageBufferDirty());
}

TEST_F(SelectedPortionTest, ClearWithoutSelectionOrMissingTheLayerChangesNothing)
{
    // No selection clears nothing, although extraction treats the same state as the whole layer.
    model.clearSelectedAreaInLayer(layer);
    selection.fillCanvasRect(16, 0, 2, 2, 255);
    model.clearSelectedAreaInLayer(layer);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(pixelAt(layer->layerPixelsHolder(), x, y), (Pixel{200, 200, 200, 200}));
}

TEST(ClearBandsTest, OneBandPerProcessorTheLastTakesTheRest)
{
    using Bands = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // With fewer rows than processors one band takes them all.
    EXPECT_EQ(IMMagickWand::_clearBands(3, 8), (Bands{{0, 3}}));
    Bands hundred;
    // 100 / 8 gives 12 rows a band; seven bands end at row 84 and the last takes the remaining 16.
    for (int i = 0; i < 7; ++i)
        hundred.emplace_back(i * 12, 12);
    hundred.emplace_back(84, 16);
    EXPECT_EQ(IMMagickWand::_clearBands(100, 8), hundred);
    // A processor count below one falls back to a single band.
    EXPECT_EQ(IMMagickWand::_clearBands(5, -1), (Bands{{0, 5}}));
    EXPECT_EQ(IMMagickWand::_clearBands(0, 4), Bands{});
}

TEST(ClearBandsTest, BandedClearGivesTheBytesOfOneBand)
{
    constexpr int width = 37;
    // 101 is prime, so the rows cannot be split evenly among several bands and the uneven last
    // band is exercised.
    constexpr int height = 101;
    layertest::TestMagickWand model;
    model.setImageSize({width, height});
    selectiontest::MaskSelection selection(width, height, height);
    model.selection = &selection;
    // The fixed seed gives the same pixels and coverage on every run.
    std::mt19937 random(7);
    auto holder = layertest::holderOfSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha is drawn first and limits the colours: a premultiplied colour byte may not
            // exceed it, hence the modulus a + 1.
            const auto a = std::uint8_t(random() % 256);
            layertest::setPixel(holder, x, y, {std::uint8_t(random() % (a + 1)), std::uint8_t(random() % (a + 1)),
                                               std::uint8_t(random() % (a + 1)), a});
            selection.setCanvasByte(x, y, std::uint8_t(random() % 256));
        }
    // Random coverage could be 0 at the edges. Selecting two opposite corners makes the bounds
    // span the whole layer, so both ways of clearing work on the same rectangle.
    selection.setCanvasByte(0, 0, 255);
    selection.setCanvasByte(width - 1, height - 1, 255);
    // Both copies must be taken before the clear changes the holder: one is cleared in a single
    // pass, the other keeps the starting bytes for the formula.
    const auto reference = holder->copy();
    const auto original = holder->copy();
    auto layer = IMBitmapLayer::initWithWandContainer(holder, "L");

    model.clearSelectedAreaInLayer(layer);

    const platform::Rect all{0, 0, width, height};
    // The second argument asks for inverted coverage, so 255 means unselected and 0 fully
    // selected.
    const std::vector<std::uint8_t> inverted = selection.getMaskRegion(all, true);
    const auto buffer = reference->_imageBuffer();
    // One call over all rows is the reference for the banded result.
    IMMagickWand::_clearRegion(all, static_cast<std::uint8_t*>(buffer->bytes()), buffer->rowBytes(), all,
                               inverted.data(), all);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(pixelAt(holder, x, y), pixelAt(reference, x, y)) << x << ", " << y;
    // Every byte is (byte × unselected + 127) / 255 of the byte before.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At 255 the formula returns the byte itself, since the added 127 is lost in the
            // division; at 0 it gives 127 / 255 = 0.
            const unsigned m = inverted[std::size_t(y * width + x)];
            Pixel expected{};
            for (int c = 0; c < 4; ++c)
                expected[c] = std::uint8_t((pixelAt(original, x, y)[c] * m + 127) / 255);
            ASSERT_EQ(pixelAt(holder, x, y), expected) << x << ", " << y;
        }
}

} // namespace

}  // namespace IMMagickWandSelectedPortionTest
