/*
 * Checks the reordering of four-channel pixels, both plain and scaled by a one-channel mask. Small
 * images with hand-written bytes pin down how a map is read, where alpha ends up and how a mask
 * value scales a pixel. Shapes from oddShapes are filled with random bytes and go through both the
 * imagelib function and its imagelib::plain counterpart, whose pixels must agree. Those
 * comparisons run inside forEachSimdTarget and also look at the padding, so a write outside the
 * pixels fails a test even when the pixels themselves are right.
 */
#include "imagelib/ChannelPermute.h"
#include "imagelib/TestPixels.h"
#include "imagelib/ZVILConversion.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>
#include <string>

namespace ChannelPermuteTest {

using namespace testpixels;

TEST(ChannelPermute, MapsNameTheSourceChannelOfEachDestinationChannel)
{
    struct Case {
        imagelib::ChannelMap map;
        std::vector<std::uint8_t> expected;
    };
    // Entry i of a map is the source channel that destination channel i takes. With {3, 0, 1, 2}
    // the pixel 10 20 30 40 becomes 40 10 20 30; read the other way round it would give 20 30 40
    // 10. The first two maps are their own inverses, so they alone could not tell the two readings
    // apart.
    const Case cases[] = {
        {{2, 1, 0, 3}, bytes({30, 20, 10, 40, 70, 60, 50, 80})},
        {{3, 2, 1, 0}, bytes({40, 30, 20, 10, 80, 70, 60, 50})},
        {{3, 0, 1, 2}, bytes({40, 10, 20, 30, 80, 50, 60, 70})},
        {{0, 0, 0, 0}, bytes({10, 10, 10, 10, 50, 50, 50, 50})},
    };
    for (const Case& c : cases) {
        auto image = TestImage::fromBytes(2, 1, 4, {10, 20, 30, 40, 50, 60, 70, 80});
        // Source and destination are one buffer here, so a pixel must be read whole before its
        // channels are written.
        imagelib::permuteChannels(image.description(), image.description(), c.map);
        EXPECT_EQ(image.pixels(), c.expected);
    }
}

TEST(ChannelPermute, ConvertsAlphaFirstToBlueGreenRedAlphaInPlace)
{
    // Alpha 255, red 200, green 100, blue 50.
    auto image = TestImage::fromBytes(1, 2, 4, {255, 200, 100, 50, 128, 1, 2, 3});
    ZVILConversion::sharedInstance()->imageLibConvertARGBtoBGRA8888(image.description());
    EXPECT_EQ(image.pixels(), bytes({50, 100, 200, 255, 3, 2, 1, 128}));
}

TEST(ChannelPermute, VectorCodeMatchesThePixelLoopOnOddShapes)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        for (const Shape& shape : oddShapes()) {
            for (const imagelib::ChannelMap& map : {imagelib::kSwapFirstAndThirdChannel, imagelib::kReverseChannels}) {
                TestImage source(shape.width, shape.height, 4, shape.padding, shape.offset);
                source.fillRandom(unsigned(shape.width * 31 + shape.height));
                // One more byte of offset than the source and four more of padding: the buffers
                // are not aligned alike and their row lengths differ, so code that used one row
                // length for both would be caught.
                TestImage fast(shape.width, shape.height, 4, shape.padding + 4, shape.offset + 1);
                TestImage plain(shape.width, shape.height, 4, shape.padding, shape.offset);
                imagelib::permuteChannels(source.description(), fast.description(), map);
                imagelib::plain::permuteChannels(source.description(), plain.description(), map);
                EXPECT_EQ(fast.pixels(), plain.pixels()) << shape.width << " x " << shape.height;
                EXPECT_TRUE(fast.paddingUntouched());

                // In place gives the same as from one buffer into another.
                imagelib::permuteChannels(source.description(), source.description(), map);
                // The source has now been overwritten, which is why it is built afresh for each
                // map.
                EXPECT_EQ(source.pixels(), plain.pixels());
                EXPECT_TRUE(source.paddingUntouched());
            }
        }
    });
}

TEST(ChannelPermute, CoversOnlyWhatBothBuffersHold)
{
    auto source = TestImage::fromBytes(2, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // One pixel against a source of 2 x 2: the smaller width and height decide, and the other
    // three source pixels must not reach the padding.
    TestImage destination(1, 1, 4);
    imagelib::permuteChannels(source.description(), destination.description(), imagelib::kSwapFirstAndThirdChannel);
    EXPECT_EQ(destination.pixels(), bytes({3, 2, 1, 4}));
    EXPECT_TRUE(destination.paddingUntouched());
}

TEST(ChannelPermute, ScaledByMaskKeepsClearsOrTruncatesEachPixel)
{
    // Mask 255 keeps, 0 clears, 128 scales by 128 / 255: 30 → 15.05 → 15.
    auto source = TestImage::fromBytes(3, 1, 4, {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 255});
    auto mask = TestImage::fromBytes(3, 1, 1, {255, 0, 128});
    TestImage destination(3, 1, 4);
    imagelib::permuteChannelsScaledByMask(source.description(), mask.description(), destination.description(),
                                          imagelib::kSwapFirstAndThirdChannel);
    // Alpha is scaled along with the colours: 255 under mask 128 becomes 128. The same mask turns
    // 20 into 10.04 and 10 into 5.02, stored as 10 and 5.
    EXPECT_EQ(destination.pixels(), bytes({30, 20, 10, 40, 0, 0, 0, 0, 15, 10, 5, 128}));
}

TEST(ChannelPermute, ScaledByMaskMatchesThePixelLoopOnOddShapes)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        // Masks of long selected and unselected runs with soft edges, so whole
        // vectors of each kind and mixed ones all occur.
        for (const Shape& shape : oddShapes()) {
            TestImage source(shape.width, shape.height, 4, shape.padding, shape.offset);
            source.fillRandom(unsigned(shape.width * 17 + shape.height));
            TestImage mask(shape.width, shape.height, 1, shape.padding + 3, shape.offset);
            std::mt19937 generator(unsigned(shape.width + shape.height * 7));
            for (std::size_t y = 0; y < shape.height; ++y)
                for (std::size_t x = 0; x < shape.width;) {
                    const int kind = int(generator() % 3);
                    // A run is 1 to 40 pixels long and is cut at the end of the row. This inner
                    // loop is what advances x, and a run of at least 1 lets the outer loop end.
                    // Kind 2 draws a new random value per pixel, which makes the soft edges.
                    for (std::size_t run = 1 + generator() % 40; run > 0 && x < shape.width; --run, ++x)
                        *mask.pixel(x, y) = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(generator());
                }
            for (const imagelib::ChannelMap& map : {imagelib::kSameChannels, imagelib::kSwapFirstAndThirdChannel}) {
                TestImage fast(shape.width, shape.height, 4, shape.padding + 4, shape.offset + 1);
                TestImage plain(shape.width, shape.height, 4);
                imagelib::permuteChannelsScaledByMask(source.description(), mask.description(), fast.description(), map);
                imagelib::plain::permuteChannelsScaledByMask(source.description(), mask.description(),
                                                             plain.description(), map);
                EXPECT_EQ(fast.pixels(), plain.pixels()) << shape.width << " x " << shape.height;
                EXPECT_TRUE(fast.paddingUntouched());
            }
        }
    });
}

}  // namespace ChannelPermuteTest
