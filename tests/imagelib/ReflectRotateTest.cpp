/*
 * Checks quarter turns, mirroring and free-angle rotation of pixel buffers, first on images small
 * enough to work out by hand and then against a plain scalar loop. Test buffers hand their
 * description to the library, and the result is read back as packed pixels to compare with a
 * literal list or a second buffer. Several destinations have padding and a shifted start, so a
 * write outside the image is noticed as well as a wrong pixel. The last test switches the
 * process-wide choice of instruction set and must restore it before it ends.
 */
#include "imagelib/Reflect.h"
#include "imagelib/Rotate.h"
#include "imagelib/TestPixels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <numbers>

namespace ReflectRotateTest {

using namespace testpixels;
using imagelib::PixelSize;
using imagelib::QuarterTurn;

namespace {

// a b c
// d e f    with each pixel's four bytes (k, k, k, 255 − k) for letter k.
TestImage pixels3x2()
{
    // The fourth byte runs against the other three, so a pixel whose bytes were shifted does not
    // compare equal: b is 2, 2, 2, 253.
    return TestImage::fromBytes(3, 2, 4, {1, 1, 1, 254, 2, 2, 2, 253, 3, 3, 3, 252,  //
                                          4, 4, 4, 251, 5, 5, 5, 250, 6, 6, 6, 249});
}

// Expands letter numbers into four-byte pixels by the same rule as pixels3x2, so {4, 1} gives 4,
// 4, 4, 251, 1, 1, 1, 254.
std::vector<std::uint8_t> pixelsOfLetters(std::initializer_list<int> letters)
{
    std::vector<std::uint8_t> result;
    for (int k : letters)
        result.insert(result.end(), {std::uint8_t(k), std::uint8_t(k), std::uint8_t(k), std::uint8_t(255 - k)});
    return result;
}

} // namespace

TEST(Rotate, QuarterTurnsOfAThreeByTwoBuffer)
{
    struct Case {
        QuarterTurn turn;
        // Size of the destination, not of the source: quarter turns swap 3 × 2 into 2 × 3, the
        // half turn keeps it.
        std::size_t width;
        std::size_t height;
        std::initializer_list<int> letters;
    };
    // Letters are listed row by row in the destination. Clockwise, the source's left column read
    // from the bottom up becomes the top row: d (4), then a (1).
    const Case cases[] = {
        {QuarterTurn::clockwise, 2, 3, {4, 1, 5, 2, 6, 3}},        // d a / e b / f c
        {QuarterTurn::half, 3, 2, {6, 5, 4, 3, 2, 1}},             // f e d / c b a
        {QuarterTurn::counterClockwise, 2, 3, {3, 6, 2, 5, 1, 4}}, // c f / b e / a d
        {QuarterTurn::none, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        TestImage four(c.width, c.height, 4, 4, 1);
        // The temporary source lives until the call has returned, so its description stays valid
        // for the whole rotation.
        ASSERT_TRUE(imagelib::rotateQuarterTurns(pixels3x2().description(), four.description(), c.turn,
                                                 PixelSize::fourChannel8));
        EXPECT_EQ(four.pixels(), pixelsOfLetters(c.letters)) << int(c.turn);
        EXPECT_TRUE(four.paddingUntouched());

        auto mask = TestImage::fromBytes(3, 2, 1, {1, 2, 3, 4, 5, 6});
        // With one byte per pixel the letter numbers are themselves the expected bytes, so the
        // same list serves both pixel sizes.
        TestImage planar(c.width, c.height, 1, 2, 0);
        ASSERT_TRUE(imagelib::rotateQuarterTurns(mask.description(), planar.description(), c.turn, PixelSize::planar8));
        EXPECT_EQ(planar.pixels(), std::vector<std::uint8_t>(c.letters.begin(), c.letters.end())) << int(c.turn);
    }
}

TEST(Rotate, QuarterTurnRefusesADestinationOfTheWrongSize)
{
    // A clockwise turn of 3 × 2 needs 2 × 3, so a destination shaped like the source must be
    // refused.
    TestImage same(3, 2, 4);
    EXPECT_FALSE(imagelib::rotateQuarterTurns(pixels3x2().description(), same.description(), QuarterTurn::clockwise,
                                              PixelSize::fourChannel8));
    EXPECT_TRUE(same.paddingUntouched());
    // 3 × 2 × 4 = 24 bytes, still holding the 0xEE of a new buffer: a refusal must come before
    // anything is written.
    EXPECT_EQ(same.pixels(), std::vector<std::uint8_t>(24, 0xEE));
}

TEST(Reflect, MirrorsAThreeByTwoBufferInPlace)
{
    auto horizontal = pixels3x2();
    imagelib::reflectHorizontal(horizontal.description(), PixelSize::fourChannel8);
    EXPECT_EQ(horizontal.pixels(), pixelsOfLetters({3, 2, 1, 6, 5, 4}));

    auto vertical = pixels3x2();
    imagelib::reflectVertical(vertical.description(), PixelSize::fourChannel8);
    EXPECT_EQ(vertical.pixels(), pixelsOfLetters({4, 5, 6, 1, 2, 3}));

    auto mask = TestImage::fromBytes(3, 2, 1, {1, 2, 3, 4, 5, 6});
    imagelib::reflectHorizontal(mask.description(), PixelSize::planar8);
    EXPECT_EQ(mask.pixels(), bytes({3, 2, 1, 6, 5, 4}));
    // Works on the mask already mirrored above: 3 2 1 / 6 5 4 with its rows swapped is 6 5 4 / 3 2
    // 1, the half turn.
    imagelib::reflectVertical(mask.description(), PixelSize::planar8);
    EXPECT_EQ(mask.pixels(), bytes({6, 5, 4, 3, 2, 1}));

    // Odd and even heights and widths, twice gives back the original.
    for (const Shape& shape : oddShapes()) {
        TestImage image(shape.width, shape.height, 4, shape.padding, shape.offset);
        image.fillRandom(unsigned(shape.width));
        const auto original = image.pixels();
        // Each mirror undoes itself and the two commute, so the order H, V, H, V ends at the
        // start. The direction of each mirror is fixed by the 3 × 2 cases above, since a round
        // trip alone cannot tell it.
        imagelib::reflectHorizontal(image.description(), PixelSize::fourChannel8);
        imagelib::reflectVertical(image.description(), PixelSize::fourChannel8);
        imagelib::reflectHorizontal(image.description(), PixelSize::fourChannel8);
        imagelib::reflectVertical(image.description(), PixelSize::fourChannel8);
        EXPECT_EQ(image.pixels(), original);
        EXPECT_TRUE(image.paddingUntouched());
    }
}

TEST(Rotate, PlanarRotationByAQuarterTurnMatchesTheQuarterTurn)
{
    auto mask = TestImage::fromBytes(3, 2, 1, {10, 20, 30, 40, 50, 60});
    TestImage turned(2, 3, 1);
    // Positive angles, in radians, turn counter-clockwise. Pi / 2 as a double is rounded and its
    // cosine is not exactly zero, yet exact bytes are expected, with no trace of the background 0.
    imagelib::rotatePlanar8(mask.description(), turned.description(), std::numbers::pi / 2, 0);
    EXPECT_EQ(turned.pixels(), bytes({30, 60, 20, 50, 10, 40})); // counter-clockwise

    TestImage back(2, 3, 1);
    imagelib::rotatePlanar8(mask.description(), back.description(), -std::numbers::pi / 2, 0);
    EXPECT_EQ(back.pixels(), bytes({40, 10, 50, 20, 60, 30}));
}

TEST(Rotate, PlanarRotationFillsUncoveredPixelsWithTheBackground)
{
    // A 6 × 6 square turned by 45° into 10 × 10: the corners lie outside it,
    // the middle inside, and the edges blend the two.
    TestImage square(6, 6, 1);
    for (std::size_t y = 0; y < 6; ++y)
        for (std::size_t x = 0; x < 6; ++x)
            *square.pixel(x, y) = 200;
    TestImage turned(10, 10, 1);
    // Half the square's diagonal is about 4.24. A corner pixel's centre is 4.5 from the middle
    // along both axes, well outside the turned square, while the four middle pixels are only 0.5
    // away.
    imagelib::rotatePlanar8(square.description(), turned.description(), std::numbers::pi / 4, 9);
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}})
        EXPECT_EQ(*turned.pixel(x, y), 9) << x << ", " << y;
    for (auto [x, y] : {std::pair{4, 4}, {5, 5}, {4, 5}, {5, 4}})
        EXPECT_EQ(*turned.pixel(x, y), 200) << x << ", " << y;
    for (std::size_t y = 0; y < 10; ++y)
        for (std::size_t x = 0; x < 10; ++x) {
            // A blend of 200 and 9 cannot leave that range. The upper bound also catches pixels
            // never written, as 0xEE is 238.
            EXPECT_GE(*turned.pixel(x, y), 9);
            EXPECT_LE(*turned.pixel(x, y), 200);
        }
}

TEST(Rotate, PlanarRotationMatchesThePlainLoopAtAnyAngle)
{
    // Tips as a brush turns them: odd and even sides, boxes larger and
    // smaller than the turned tip, rows of a few pixels to past a few
    // vectors with every remainder, angles all round and a non-finite one,
    // on every instruction set.
    struct Case {
        // The box is the destination's size. It may cut the turned tip off, as 20 × 70 does for a
        // tip 64 wide.
        std::size_t width, height, boxWidth, boxHeight;
        std::uint8_t background;
    };
    const Case cases[] = {{40, 40, 57, 57, 0}, {41, 17, 44, 36, 0}, {7, 3, 8, 8, 5}, {1, 1, 2, 2, 0}, {64, 30, 20, 70, 3},
                          {3, 5, 3, 6, 0},    {5, 5, 6, 7, 0},    {9, 2, 11, 9, 255}, {19, 19, 22, 22, 0},
                          {1, 1, 1, 1, 0},    {2, 2, 3, 3, 7}};
    const double angles[] = {0.0, 0.3, 1.0, -2.5, std::numbers::pi / 2, std::numbers::pi, 3.9, 6.2, std::nan("")};
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        // Restarts for each target, so the same tips are turned on every instruction set.
        std::uint32_t seed = 1;
        for (const Case& c : cases) {
            TestImage tip(c.width, c.height, 1, 3, 1);
            tip.fillRandom(seed++);
            for (double angle : angles) {
                TestImage fast(c.boxWidth, c.boxHeight, 1, 5, 2);
                TestImage reference(c.boxWidth, c.boxHeight, 1, 5, 2);
                imagelib::rotatePlanar8(tip.description(), fast.description(), angle, c.background);
                // The plain loop defines the result, and the vector code must agree byte for byte,
                // with no tolerance for rounding.
                imagelib::plain::rotatePlanar8(tip.description(), reference.description(), angle, c.background);
                EXPECT_EQ(fast.pixels(), reference.pixels()) << c.width << "x" << c.height << " at " << angle;
                EXPECT_TRUE(fast.paddingUntouched());
            }
        }
    }
    // Zero lifts the override, which would otherwise stay in force for later tests in the process.
    // The loop uses EXPECT rather than ASSERT, so a failed check does not return before this line.
    hwy::SetSupportedTargetsForTest(0);
}

}  // namespace ReflectRotateTest
