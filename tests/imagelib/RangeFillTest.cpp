/*
 * Checks the flood fill that starts at a seed pixel and spreads to four-connected neighbours whose
 * values lie in a range around the seed's. Small masks show the connection rule, seeds outside the
 * buffer and a new value that itself lies in the range. Random masks are filled twice, by
 * rangeFill4 with a scratch buffer and by the plain version without one, and must agree in pixels
 * and in the reported box. The last test goes through ZVILComputerVision and receives the box as a
 * rectangle.
 */
#include "imagelib/RangeFill.h"
#include "imagelib/TestPixels.h"
#include "imagelib/ZVILComputerVision.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <string>

namespace RangeFillTest {

using namespace testpixels;

namespace {

void expectSameRegion(const imagelib::FilledRegion& a, const imagelib::FilledRegion& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

// The scanline fill of `fast` beside the plain fill of `plain`, which hold
// the same pixels.
void expectSameFill(TestImage& fast, TestImage& plain, int seedX, int seedY, std::uint8_t newValue,
                    std::uint8_t minDelta, std::uint8_t maxDelta)
{
    // The scratch length comes from the library and depends on the size of the mask, so it is
    // asked for anew with each image. Both fills then change their own image, which is why the
    // caller passes two with equal pixels.
    std::vector<std::uint8_t> scratch(imagelib::rangeFillScratchLength(fast.width(), fast.height()));
    const auto a = imagelib::rangeFill4(fast.description(), seedX, seedY, newValue, minDelta, maxDelta, scratch.data());
    const auto b = imagelib::plain::rangeFill4(plain.description(), seedX, seedY, newValue, minDelta, maxDelta);
    expectSameRegion(a, b);
    EXPECT_EQ(fast.pixels(), plain.pixels());
    EXPECT_TRUE(fast.paddingUntouched());
}

} // namespace

TEST(RangeFill, TakesFourConnectedPixelsInRangeOnly)
{
    // The 5s on the diagonal touch the seed's area only at corners.
    auto mask = TestImage::fromBytes(5, 4, 1, {1, 2, 9, 5, 1,   //
                                               9, 1, 9, 1, 9,   //
                                               5, 9, 3, 9, 1,   //
                                               1, 1, 1, 9, 5});
    std::vector<std::uint8_t> scratch(imagelib::rangeFillScratchLength(5, 4));
    // Seed value 1 with deltas 0 and 1 accepts 1 to 2. The fill takes (0, 0), (1, 0) and (1, 1)
    // and is then stopped by the 9 below. The 1s in the last row qualify by value but are cut off
    // by the 5 and the 9s above them.
    const auto region = imagelib::rangeFill4(mask.description(), 0, 0, 0, 0, 1, scratch.data());
    EXPECT_EQ(region.x, 0u);
    EXPECT_EQ(region.y, 0u);
    EXPECT_EQ(region.width, 2u);
    EXPECT_EQ(region.height, 2u);
    EXPECT_EQ(mask.pixels(), (std::vector<std::uint8_t>{0, 0, 9, 5, 1, //
                                                        9, 0, 9, 1, 9, //
                                                        5, 9, 3, 9, 1, //
                                                        1, 1, 1, 9, 5}));
}

TEST(RangeFill, SeedOutsideTheBufferFillsNothing)
{
    auto mask = TestImage::fromBytes(2, 2, 1, {1, 1, 1, 1});
    // One seed just beyond each of the four edges. The null scratch pointer is acceptable because
    // nothing is to be filled; for the two upper limits, 2 is already outside a width or height of
    // 2.
    for (auto [x, y] : {std::pair<int, int>{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        const auto region = imagelib::rangeFill4(mask.description(), x, y, 0, 0, 255, nullptr);
        EXPECT_EQ(region.width, 0u) << x << "," << y;
    }
    EXPECT_EQ(mask.pixels(), (std::vector<std::uint8_t>{1, 1, 1, 1}));
}

TEST(RangeFill, NewValueInsideTheRangeStillEnds)
{
    auto mask = TestImage::fromBytes(3, 2, 1, {5, 6, 9, 5, 4, 5});
    std::vector<std::uint8_t> scratch(imagelib::rangeFillScratchLength(3, 2));
    // The range is 4 to 6 and the new value is 5, so a filled pixel still looks like one to be
    // filled. A fill that relied on the values alone to know where it had been could go round for
    // ever. The 4 and the 6 become 5, and the 9 remains.
    const auto region = imagelib::rangeFill4(mask.description(), 0, 0, 5, 1, 1, scratch.data());
    EXPECT_EQ(region.width, 3u);
    EXPECT_EQ(mask.pixels(), (std::vector<std::uint8_t>{5, 5, 9, 5, 5, 5}));
}

TEST(RangeFill, EqualsThePlainFillOnRandomMasks)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        std::mt19937 generator(37);
        for (int round = 0; round < 60; ++round) {
            const std::size_t width = 1 + generator() % 40, height = 1 + generator() % 30;
            TestImage fast(width, height, 1, round % 3 * 7, round % 5);
            TestImage plain(width, height, 1);
            // Few levels make large connected areas with holes.
            for (std::size_t y = 0; y < height; ++y)
                for (std::size_t x = 0; x < width; ++x)
                    *fast.pixel(x, y) = *plain.pixel(x, y) = std::uint8_t(1 + generator() % 6 * 40);
            const int seedX = int(generator() % width), seedY = int(generator() % height);
            // The levels are 1, 41, 81 up to 201, so a delta of at most 129 takes in the seed's
            // level and up to three above it. The new value 0 used below is outside every such
            // range.
            const std::uint8_t maxDelta = std::uint8_t(generator() % 130);
            SCOPED_TRACE(round);
            expectSameFill(fast, plain, seedX, seedY, 0, 0, maxDelta);
        }
    });
}

TEST(RangeFill, EqualsThePlainFillOnWideMasksOfLongRuns)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        // Runs longer than a vector between walls as thin as a pixel, so spans
        // end inside, at and across vector boundaries; ranges on both sides of
        // the seed's value, and new values inside (the visited bits) and outside
        // the range.
        std::mt19937 generator(41);
        for (int round = 0; round < 80; ++round) {
            const std::size_t width = 1 + generator() % 300, height = 1 + generator() % 40;
            TestImage fast(width, height, 1, round % 4 * 9, round % 7);
            TestImage plain(width, height, 1);
            for (std::size_t y = 0; y < height; ++y) {
                for (std::size_t x = 0; x < width;) {
                    // Values lie in bands of three, such as 0 to 2 and 60 to 62, so neighbouring
                    // runs can differ slightly or by a whole band.
                    const std::uint8_t value = std::uint8_t(generator() % 5 * 60 + generator() % 3);
                    // About a third of the runs are single pixels, the thin walls; the others are
                    // 1 to 90 long and may be cut at the end of the row.
                    const std::size_t length = generator() % 3 == 0 ? 1 : 1 + generator() % 90;
                    for (std::size_t run = length; run > 0 && x < width; --run, ++x)
                        *fast.pixel(x, y) = *plain.pixel(x, y) = value;
                }
            }
            const int seedX = int(generator() % width), seedY = int(generator() % height);
            // Deltas stop at 69: enough to reach the next band, as from 0 to 60, but not the one
            // after it, which is at least 118 away.
            const std::uint8_t minDelta = std::uint8_t(generator() % 70), maxDelta = std::uint8_t(generator() % 70);
            // Every third round writes the seed's own value, which is in the range by definition.
            // It has to be read before the fill changes the image.
            const std::uint8_t newValue = round % 3 == 0 ? std::uint8_t(*plain.pixel(seedX, seedY)) : std::uint8_t(round);
            SCOPED_TRACE(round);
            expectSameFill(fast, plain, seedX, seedY, newValue, minDelta, maxDelta);
        }
    });
}

TEST(RangeFill, LibraryCallReportsTheBoxAsARectangle)
{
    auto mask = TestImage::fromBytes(3, 3, 1, {9, 9, 9, 9, 1, 1, 9, 1, 9});
    std::int32_t length = -1;
    ZVILComputerVision::sharedInstance()->floodFillGetSize_Grad({3, 3}, &length);
    // Keeps the length at 1 or more, so a negative answer is not turned into an enormous unsigned
    // size and data() has a byte to point to.
    std::vector<std::uint8_t> scratch(std::size_t(std::max(length, 1)));
    platform::Rect region;
    ZVILComputerVision::sharedInstance()->floodFillRange4ConPlanar(mask.description(), {1, 1}, 0, 0, 0, &region,
                                                                   scratch.data());
    // Only the three connected 1s are filled, an L shape from the centre. The box still spans 2 x
    // 2 and so includes the 9 in the corner: it bounds the filled pixels but does not say that
    // everything inside was filled.
    EXPECT_EQ(region, (platform::Rect{1, 1, 2, 2}));
}

}  // namespace RangeFillTest
