/*
 * Draws images into an accumulator and renders image() back to floats, so the expectations are on
 * premultiplied pixels read from its storage. A set covers the whole extent unless it is given a
 * dirty rectangle, and what it draws stays until a later set or clear(). An image() taken earlier
 * is a snapshot that later draws and clear() must leave alone.
 */
#include "EngineTestSupport.h"

#include "ci/ImageAccumulator.h"

#include <gtest/gtest.h>

namespace AccumulatorTest {

using namespace ci;
using citest::Pixel;

TEST(CIImageAccumulator, StartsTransparentAndTakesImages)
{
    for (PixelFormat format : {PixelFormat::RGBAf, PixelFormat::RGBA16, PixelFormat::ARGB8}) {
        ImageAccumulator accumulator({10, 20, 4, 3}, format);
        EXPECT_EQ(accumulator.extent(), Rect(10, 20, 4, 3));
        EXPECT_EQ(accumulator.format(), format);
        EXPECT_EQ(citest::renderFloats(accumulator.image(), {10, 20, 4, 3}).at(2, 1), (Pixel{0, 0, 0, 0}));

        accumulator.setImage(Image::imageWithColor(Color(1, 0, 0, 1)));
        // Renders one pixel more than the extent on each side, so the extent fills columns 1 to 4
        // and rows 1 to 3. The corners (0, 0) and (5, 4) lie just outside it and must stay
        // transparent although the colour image has no edge of its own there.
        const citest::FloatBitmap out = citest::renderFloats(accumulator.image(), {9, 19, 6, 5});
        EXPECT_EQ(out.atCI(1, 1), (Pixel{1, 0, 0, 1})) << int(format);
        EXPECT_EQ(out.atCI(4, 3), (Pixel{1, 0, 0, 1}));
        EXPECT_EQ(out.atCI(0, 0), (Pixel{0, 0, 0, 0})) << "outside the extent";
        EXPECT_EQ(out.atCI(5, 4), (Pixel{0, 0, 0, 0}));
    }
}

TEST(CIImageAccumulator, DirtyRectanglesLimitTheChange)
{
    ImageAccumulator accumulator({0, 0, 4, 4}, PixelFormat::RGBAf);
    accumulator.setImage(Image::imageWithColor(Color(0, 0, 1, 1)));
    accumulator.setImage(Image::imageWithColor(Color(1, 1, 1, 1)), {1, 1, 1.5, 1}); // touches x 1..2, y 1
    const citest::FloatBitmap out = citest::renderFloats(accumulator.image(), {0, 0, 4, 4});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool dirty = y == 1 && (x == 1 || x == 2);
            EXPECT_EQ(out.atCI(x, y), dirty ? Pixel({1, 1, 1, 1}) : Pixel({0, 0, 1, 1})) << x << "," << y;
        }
    }
}

TEST(CIImageAccumulator, SnapshotsKeepTheirPixelsAndCanFeedTheNextDraw)
{
    ImageAccumulator accumulator({0, 0, 3, 1}, PixelFormat::RGBAf);
    accumulator.setImage(citest::solidImage(3, 1, {0, 0, 0.5f, 0.5f}));
    const Image before = accumulator.image();
    // Draw a half-transparent red over what is there, reading the accumulator itself.
    const Image stroke = citest::solidImage(1, 1, {0.5f, 0, 0, 0.5f});
    accumulator.setImage(stroke.imageByCompositingOverImage(accumulator.image()), {0, 0, 1, 1});
    EXPECT_EQ(citest::renderFloats(before, {0, 0, 3, 1}).at(0, 0), (Pixel{0, 0, 0.5f, 0.5f}));
    const citest::FloatBitmap now = citest::renderFloats(accumulator.image(), {0, 0, 3, 1});
    // Source over with premultiplied values: blue is 0 + (1 - 0.5) * 0.5 = 0.25 and alpha is 0.5 +
    // (1 - 0.5) * 0.5 = 0.75.
    EXPECT_EQ(now.at(0, 0), (Pixel{0.5f, 0, 0.25f, 0.75f}));
    EXPECT_EQ(now.at(1, 0), (Pixel{0, 0, 0.5f, 0.5f}));

    accumulator.clear();
    EXPECT_EQ(citest::renderFloats(accumulator.image(), {0, 0, 3, 1}).at(1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(citest::renderFloats(before, {0, 0, 3, 1}).at(1, 0), (Pixel{0, 0, 0.5f, 0.5f}));
}

TEST(CIImageAccumulator, EightBitStorageRoundsToBytes)
{
    ImageAccumulator accumulator({0, 0, 1, 1}, PixelFormat::ARGB8);
    accumulator.setImage(citest::solidImage(1, 1, {0.2f, 0.4f, 0.6f, 1}));
    const Pixel p = citest::renderFloats(accumulator.image(), {0, 0, 1, 1}).at(0, 0);
    // 0.2 * 255 = 51 and 0.6 * 255 = 153 are whole bytes, so the stored value divided by 255 gives
    // the colour back.
    EXPECT_FLOAT_EQ(p[0], 51 / 255.0f);
    EXPECT_FLOAT_EQ(p[2], 153 / 255.0f);
    testing::internal::CaptureStderr();
    // BGRA8 is not kept as a storage format: the accumulator takes RGBAf instead. Capturing stderr
    // keeps whatever is printed meanwhile out of the test log.
    ImageAccumulator fallback({0, 0, 1, 1}, PixelFormat::BGRA8);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fallback.format(), PixelFormat::RGBAf);
}

}  // namespace AccumulatorTest
