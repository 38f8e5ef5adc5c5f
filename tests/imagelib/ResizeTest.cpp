/*
 * Checks scaling of one-channel and four-channel buffers, both through the imagelib functions and
 * through the shared ZVILResize object, which adds regions and numbered interpolation modes. Small
 * cases compare with values worked out by hand; larger ones compare two routes to the same
 * picture, such as vector code with the plain loops, or a partial rescale with a whole one.
 * Destinations start out filled with 0xEE, which lets the region tests tell untouched pixels from
 * written ones.
 */
#include "imagelib/Resize.h"
#include "imagelib/TestPixels.h"
#include "imagelib/ZVILResize.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ResizeTest {

using namespace testpixels;

TEST(Resize, ReductionBelowHalfAveragesTheCoveredArea)
{
    // (x, y) holds 5x + 20y; each destination pixel averages a 3 × 3 block.
    TestImage source(6, 6, 1, 2, 1);
    // The largest value is 25 + 100 = 125, so nothing wraps in a byte.
    for (std::size_t y = 0; y < 6; ++y)
        for (std::size_t x = 0; x < 6; ++x)
            *source.pixel(x, y) = std::uint8_t(5 * x + 20 * y);
    TestImage reduced(2, 2, 1);
    // The values are linear in x and y, so a block's average is the value at its middle: (1, 1)
    // gives 25, (4, 1) gives 40, (1, 4) gives 85 and (4, 4) gives 100.
    imagelib::scalePlanar8(source.description(), reduced.description());
    EXPECT_EQ(reduced.pixels(), bytes({25, 40, 85, 100}));

    // Four channels: 4 × 1 into 1 × 1 averages the four pixels.
    auto wide = TestImage::fromBytes(4, 1, 4, {0, 0, 0, 0, 40, 40, 40, 80, 20, 20, 20, 200, 20, 20, 20, 200});
    // Each channel is averaged on its own, without weighing by alpha: colour (0 + 40 + 20 + 20) /
    // 4 = 20, alpha (0 + 80 + 200 + 200) / 4 = 120.
    TestImage one(1, 1, 4);
    imagelib::scaleFourChannel8(wide.description(), one.description());
    EXPECT_EQ(one.pixels(), bytes({20, 20, 20, 120}));
}

TEST(Resize, UniformBuffersStayUniformAtAnyScale)
{
    // Used for source and destination alike, which gives enlargement, reduction, equal sizes and
    // mixtures of them per axis, down to a single pixel.
    const std::pair<std::size_t, std::size_t> sizes[] = {{1, 1}, {2, 3}, {7, 5}, {16, 16}, {40, 9}, {100, 61}};
    for (auto [sourceWidth, sourceHeight] : sizes)
        for (auto [width, height] : sizes) {
            TestImage source(sourceWidth, sourceHeight, 4);
            for (std::size_t y = 0; y < sourceHeight; ++y)
                for (std::size_t x = 0; x < sourceWidth; ++x)
                    std::copy_n(bytes({30, 60, 90, 120}).begin(), 4, source.pixel(x, y));
            TestImage destination(width, height, 4, 4, 3);
            imagelib::scaleFourChannel8(source.description(), destination.description());
            const auto pixels = destination.pixels();
            // A flat colour survives only if the weights of each destination pixel add up to one,
            // also at the borders where the filter reaches past the image. A slip in rounding
            // would show as 29 or 31 in place of 30.
            for (std::size_t i = 0; i < pixels.size(); i += 4)
                ASSERT_EQ(std::vector<std::uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4),
                          bytes({30, 60, 90, 120}))
                    << sourceWidth << "x" << sourceHeight << " -> " << width << "x" << height;
            EXPECT_TRUE(destination.paddingUntouched());
        }
}

TEST(Resize, OvershootNeverLeavesColourAboveAlpha)
{
    // Opaque white beside transparent: the filter's lobes ring at the edge.
    TestImage source(8, 8, 4);
    // Columns 0 to 3 are opaque and 4 to 7 clear, so the edge lies in the middle and each row is
    // the same.
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            std::copy_n((x < 4 ? bytes({255, 255, 255, 255}) : bytes({0, 0, 0, 0})).begin(), 4, source.pixel(x, y));
    // Enlargement by three, a mixture of enlarging and reducing, a reduction of the width alone,
    // and a reduction below half.
    for (auto [width, height] : {std::pair<std::size_t, std::size_t>{24, 24}, {13, 5}, {5, 8}, {3, 3}}) {
        TestImage destination(width, height, 4);
        imagelib::scaleFourChannel8(source.description(), destination.description());
        bool sawPartialAlpha = false;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = destination.pixel(x, y);
                // Colour is premultiplied, so a channel above alpha stands for no valid colour.
                // Ringing can push both past their range, and the result has to be limited by
                // alpha, not just by 255.
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(p[c], p[3]) << x << ", " << y;
                sawPartialAlpha = sawPartialAlpha || (p[3] > 0 && p[3] < 255);
            }
        // Keeps the check above from passing for nothing: where alpha is only 0 or 255, the limit
        // is hardly put to the test.
        EXPECT_TRUE(sawPartialAlpha);
    }
    // Enlarged, the far ends lie beyond the filter's reach of the edge.
    TestImage enlarged(24, 24, 4);
    imagelib::scaleFourChannel8(source.description(), enlarged.description());
    // Byte 3 is the alpha of the top-left pixel and the last byte that of the bottom-right one.
    // The former lies nearly four source pixels from the edge, so it must be exactly opaque.
    EXPECT_EQ(enlarged.pixels()[3], 255);
    EXPECT_EQ(enlarged.pixels().back(), 0);
}

TEST(Resize, VectorCodeMatchesThePlainLoops)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        const std::pair<double, double> scales[] = {{0.3, 0.45}, {0.5, 0.5}, {0.77, 1.0}, {1.6, 0.9}, {3.0, 2.5}};
        for (const Shape& shape : oddShapes()) {
            // Wide shapes are passed over here; the 1000 × 300 buffer below stands in for them.
            if (shape.width > 200)
                continue;
            // The pairs cover reduction below half, exactly half, one axis left alone, one axis
            // enlarged while the other shrinks, and enlargement of both.
            for (auto [sx, sy] : scales) {
                // The product is truncated and could reach zero: 3 × 0.3 = 0.9 becomes 0, which is
                // raised to 1.
                const auto width = std::max<std::size_t>(1, std::size_t(double(shape.width) * sx));
                const auto height = std::max<std::size_t>(1, std::size_t(double(shape.height) * sy));
                TestImage source(shape.width, shape.height, 4, shape.padding, shape.offset);
                source.fillRandom(unsigned(shape.width + shape.height), true);
                // The two destinations differ in padding and offset, which must not influence the
                // pixels; the comparison looks at pixels alone.
                TestImage fast(width, height, 4, 5, 1);
                TestImage plain(width, height, 4);
                imagelib::scaleFourChannel8(source.description(), fast.description());
                imagelib::plain::scaleFourChannel8(source.description(), plain.description());
                EXPECT_EQ(fast.pixels(), plain.pixels()) << shape.width << "x" << shape.height << " -> " << width << "x"
                                                         << height;
                EXPECT_TRUE(fast.paddingUntouched());

                TestImage mask(shape.width, shape.height, 1, shape.padding, shape.offset);
                mask.fillRandom(unsigned(shape.width * 3));
                TestImage fastMask(width, height, 1, 3, 2);
                TestImage plainMask(width, height, 1);
                imagelib::scalePlanar8(mask.description(), fastMask.description());
                imagelib::plain::scalePlanar8(mask.description(), plainMask.description());
                EXPECT_EQ(fastMask.pixels(), plainMask.pixels());
                EXPECT_TRUE(fastMask.paddingUntouched());
            }
        }
        // A large reduction runs in bands over the cores.
        TestImage large(1000, 300, 4, 36, 5);
        large.fillRandom(5, true);
        TestImage fast(500, 150, 4);
        TestImage plain(500, 150, 4);
        imagelib::scaleFourChannel8(large.description(), fast.description());
        imagelib::plain::scaleFourChannel8(large.description(), plain.description());
        EXPECT_EQ(fast.pixels(), plain.pixels());
    });
}

TEST(Resize, RegionsLimitWhatIsReadAndWritten)
{
    // The left half of the source (opaque grey) scaled into the destination's
    // top-right 2 × 2; the right half (transparent) is not read.
    TestImage source(4, 2, 4);
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 4; ++x)
            std::copy_n((x < 2 ? bytes({100, 100, 100, 255}) : bytes({0, 0, 0, 0})).begin(), 4, source.pixel(x, y));
    TestImage destination(4, 4, 4);
    // Mode 1 is bilinear. Both regions are 2 × 2, so the grey must arrive unchanged; any weight
    // given to column 2, just outside the source region, would darken it.
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(source.description(), destination.description(), 1,
                                                        platform::Rect(0, 0, 2, 2), platform::Rect(2, 0, 2, 2));
    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 4; ++x) {
            // The condition repeats the destination region: x from 2, y below 2. Everywhere else
            // the initial 0xEE must remain.
            const auto expected = (x >= 2 && y < 2) ? bytes({100, 100, 100, 255}) : bytes({0xEE, 0xEE, 0xEE, 0xEE});
            EXPECT_EQ(std::vector<std::uint8_t>(destination.pixel(x, y), destination.pixel(x, y) + 4), expected)
                << x << ", " << y;
        }

    // Regions beyond the buffers are clipped.
    TestImage clipped(4, 4, 4);
    // From -3 with length 5 the source region ends before 2, leaving the opaque 2 × 2 after
    // clipping. The destination region keeps only pixel (3, 3) of a 4 × 4 buffer.
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(source.description(), clipped.description(), 6,
                                                        platform::Rect(-3, -3, 5, 5), platform::Rect(3, 3, 9, 9));
    EXPECT_EQ(std::vector<std::uint8_t>(clipped.pixel(3, 3), clipped.pixel(3, 3) + 4), bytes({100, 100, 100, 255}));
    // The diagonal neighbour of the one pixel written, so a region clipped one too wide is
    // noticed.
    EXPECT_EQ(clipped.pixel(2, 2)[0], 0xEE);
}

TEST(Resize, InterpolationModesChooseTheKernel)
{
    const auto row = [](std::initializer_list<int> values) {
        return TestImage::fromBytes(values.size(), 1, 1, values);
    };
    // Bilinear from 2 to 4 samples the source at -0.25, 0.25, 0.75 and 1.25, which gives 0, 25,
    // 75, 100. Area average from 3 to 2 covers 1.5 pixels each: (0 + 45) / 1.5 = 30 and (45 + 180)
    // / 1.5 = 150. Enlarging by area, each pixel lies within one source pixel and copies it.
    const struct {
        const char* name;
        int mode;
        std::initializer_list<int> source;
        std::size_t width;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        // Bilinear weighs the two nearest pixels, edges repeated.
        {"bilinear enlarges", 1, {0, 100}, 4, bytes({0, 25, 75, 100})},
        // Area average: each pixel averages the source span it covers.
        {"area average enlarges", 3, {0, 100}, 4, bytes({0, 0, 100, 100})},
        {"area average reduces by two thirds", 3, {0, 90, 180}, 2, bytes({30, 150})},
    };
    for (const auto& c : cases) {
        TestImage source = row(c.source);
        TestImage destination(c.width, 1, 1);
        ZVILResize::sharedInstance()->imageLibScalePlanar8(source.description(), destination.description(), c.mode);
        EXPECT_EQ(destination.pixels(), c.expected) << c.name;
    }

    // Mode 5, and any number without a kernel of its own, is the automatic
    // choice; four channels follow the same modes.
    TestImage edge(6, 6, 1);
    edge.fillRandom(7);
    TestImage automatic(17, 11, 1);
    // Called without a kernel, this is the automatic choice that the numbered modes are held
    // against.
    imagelib::scalePlanar8(edge.description(), automatic.description());
    for (int mode : {5, 0, 6}) {
        TestImage scaled(17, 11, 1);
        ZVILResize::sharedInstance()->imageLibScalePlanar8(edge.description(), scaled.description(), mode);
        EXPECT_EQ(scaled.pixels(), automatic.pixels()) << mode;
    }
    auto pixels = TestImage::fromBytes(2, 1, 4, {0, 0, 0, 0, 100, 100, 100, 200});
    TestImage wider(4, 1, 4);
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(pixels.description(), wider.description(), 1);
    // Alpha is interpolated with the same weights as colour, a quarter and three quarters, so 200
    // gives 50 and 150, and colour stays half of alpha throughout.
    EXPECT_EQ(wider.pixels(), bytes({0, 0, 0, 0, 25, 25, 25, 50, 75, 75, 75, 150, 100, 100, 100, 200}));
}

// Scales the old picture whole, lets the library remake only the part that a change in the source
// affects, and expects the same bytes as scaling the new picture whole. A marked pixel far from
// the change shows that the rest was left alone.
TEST(Resize, RescaledAreaMatchesAWholeScaleAndLeavesTheRestAlone)
{
    struct Case {
        const char* name;
        std::size_t sourceWidth, sourceHeight, width, height;
        imagelib::ResizeKernel kernel;
        // In source pixels, as x, y, width, height. It may reach past the source: 190 + 50 runs
        // beyond a width of 200, so only 10 columns count.
        imagelib::SourceArea changed;
    };
    using K = imagelib::ResizeKernel;
    const Case cases[] = {
        {"average, inside", 200, 150, 40, 30, K::automatic, {60, 50, 7, 9}},
        {"Lanczos, inside", 200, 150, 140, 105, K::automatic, {60, 50, 7, 9}},
        {"bilinear, inside", 200, 150, 100, 75, K::bilinear, {60, 50, 7, 9}},
        {"at the corner", 200, 150, 60, 45, K::automatic, {0, 0, 3, 3}},
        {"beyond the far edges", 200, 150, 60, 45, K::automatic, {190, 140, 50, 50}},
        {"one pixel", 97, 61, 31, 20, K::areaAverage, {50, 30, 1, 1}},
        {"enlargement", 30, 20, 70, 50, K::automatic, {10, 5, 4, 3}},
        {"same size", 30, 20, 30, 20, K::automatic, {10, 5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage before(c.sourceWidth, c.sourceHeight, 4, 8, 1);
        // Both images take the same seed and so start equal; only the changed area is then
        // overwritten with pixels from another seed.
        before.fillRandom(1, true);
        TestImage after(c.sourceWidth, c.sourceHeight, 4, 8, 1);
        after.fillRandom(1, true);
        TestImage changes(c.sourceWidth, c.sourceHeight, 4);
        changes.fillRandom(2, true);
        for (std::size_t y = c.changed.y; y < std::min(c.sourceHeight, c.changed.y + c.changed.height); ++y)
            for (std::size_t x = c.changed.x; x < std::min(c.sourceWidth, c.changed.x + c.changed.width); ++x)
                std::copy_n(changes.pixel(x, y), 4, after.pixel(x, y));

        TestImage expected(c.width, c.height, 4);
        imagelib::scaleFourChannel8(after.description(), expected.description(), c.kernel);
        TestImage refilled(c.width, c.height, 4, 4, 3);
        imagelib::scaleFourChannel8(before.description(), refilled.description(), c.kernel);
        // If the change made no difference to the scaled picture, a rescale that did nothing would
        // pass, so the test stops here.
        ASSERT_NE(refilled.pixels(), expected.pixels());
        // A mark far from the area: it is not remade.
        const std::size_t farX = c.changed.x == 0 ? c.width - 1 : 0;
        const std::size_t farY = c.changed.x == 0 ? c.height - 1 : 0;
        std::vector<std::uint8_t> far(expected.pixel(farX, farY), expected.pixel(farX, farY) + 4);
        // Flipping one bit makes this pixel differ from the right value. Were it remade, it would
        // return to that value and the mark would be gone.
        far[0] ^= 1;
        std::copy(far.begin(), far.end(), refilled.pixel(farX, farY));

        imagelib::rescaleFourChannel8Area(after.description(), refilled.description(), c.kernel, c.changed);
        EXPECT_EQ(std::vector<std::uint8_t>(refilled.pixel(farX, farY), refilled.pixel(farX, farY) + 4), far);
        // Takes the mark away again, since the whole picture is compared next.
        std::copy_n(expected.pixel(farX, farY), 4, refilled.pixel(farX, farY));
        EXPECT_EQ(refilled.pixels(), expected.pixels());
        EXPECT_TRUE(refilled.paddingUntouched());
    }
}

}  // namespace ResizeTest
