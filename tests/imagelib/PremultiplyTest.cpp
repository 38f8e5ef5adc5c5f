/*
 * Checks the multiplication of colours by alpha and its reversal, with and without swapping the
 * first and third channel. Hand-computed pixels fix the rounding, the clamping and the treatment
 * of alpha 0. everyColourAndAlpha then supplies all pairs of a colour byte and an alpha, used to
 * limit the round-trip error and to compare the imagelib functions with the pixel loops. The
 * comparison covers both separate buffers and work in place.
 */
#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "imagelib/TestPixels.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace PremultiplyTest {

using namespace testpixels;

TEST(Premultiply, HandComputedPixels)
{
    // Blue, green, red, alpha.
    auto image = TestImage::fromBytes(4, 1, 4, {255, 128, 0, 255, 255, 128, 1, 128, 200, 100, 50, 0, 255, 255, 255, 1});
    imagelib::premultiply(image.description(), image.description());
    // Products are rounded to the nearest integer: 128 × 128 / 255 = 64.25 gives 64, and 1 × 128 /
    // 255 = 0.502 gives 1. Alpha itself is kept, and at 255 the colours are too.
    EXPECT_EQ(image.pixels(), bytes({255, 128, 0, 255, 128, 64, 1, 128, 0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(Premultiply, UnpremultiplyHandComputedPixels)
{
    auto image = TestImage::fromBytes(4, 1, 4, {128, 64, 1, 128, 10, 20, 30, 0, 1, 1, 1, 2, 200, 10, 0, 100});
    imagelib::unpremultiply(image.description(), image.description());
    // 1 × 255 / 2 = 127.5 rounds up; a colour above its alpha clamps at 255;
    // alpha 0 clears the colour.
    EXPECT_EQ(image.pixels(), bytes({255, 128, 2, 128, 0, 0, 0, 0, 128, 128, 128, 2, 255, 26, 0, 100}));
}

// Every colour byte with every alpha, one pixel each: 256 × 256 pixels, a
// row for each alpha. Along the rows instead, every third alpha made opaque,
// vectors mix opaque pixels with others.
static TestImage everyColourAndAlpha(bool alphasAlongTheRows = false)
{
    TestImage image(256, 256, 4, alphasAlongTheRows ? 4 : 12, alphasAlongTheRows ? 2 : 3);
    for (std::size_t a = 0; a < 256; ++a)
        for (std::size_t c = 0; c < 256; ++c) {
            // Either the row or the column stands for alpha. Both layouts hold 256 x 256 pixels,
            // so only the two coordinates change places.
            std::uint8_t* p = alphasAlongTheRows ? image.pixel(a, c) : image.pixel(c, a);
            p[0] = std::uint8_t(c);
            p[1] = std::uint8_t(255 - c);
            p[2] = std::uint8_t(c / 2);
            // In the layout along the rows, columns 0, 3, 6 and so on are opaque, so there the
            // coordinate is not a reliable source for a pixel's alpha.
            p[3] = std::uint8_t(alphasAlongTheRows && a % 3 == 0 ? 255 : a);
        }
    return image;
}

TEST(Premultiply, RoundTripStaysWithinWhatAlphaAllows)
{
    TestImage original = everyColourAndAlpha();
    TestImage image = everyColourAndAlpha();
    imagelib::premultiply(image.description(), image.description());
    imagelib::unpremultiply(image.description(), image.description());
    // Starts at 1, because alpha 0 clears the colour and nothing can be recovered from it.
    for (std::size_t a = 1; a < 256; ++a) {
        // Premultiplying is off by at most 0.5, which the division enlarges to 0.5 × 255 / a =
        // 127.5 / a; the second rounding adds up to 0.5 more. Alpha 1 thus allows an error of 128,
        // and alpha 128 allows floor(1.496) = 1.
        const int bound = int(std::floor(0.5 + 127.5 / double(a)));
        for (std::size_t c = 0; c < 256; ++c)
            for (int channel = 0; channel < 3; ++channel) {
                const int error = std::abs(int(image.pixel(c, a)[channel]) - int(original.pixel(c, a)[channel]));
                ASSERT_LE(error, bound) << "alpha " << a << " colour " << c;
                // The bound would still permit 1 at alpha 255, but opaque pixels must come back
                // unchanged.
                if (a == 255) {
                    ASSERT_EQ(error, 0);
                }
                if (a >= 128) {
                    ASSERT_LE(error, 1); // within 1/255
                }
            }
        EXPECT_EQ(image.pixel(0, a)[3], a);
    }
}

// The swapping forms against the pixel loop followed by the swap, in place
// and from one buffer into another.
TEST(Premultiply, VectorCodeMatchesThePixelLoop)
{
    using Operation = void (*)(const imagelib::BufferDescription&, const imagelib::BufferDescription&);
    // The swapping functions are paired with a plain one that does not swap; the flag tells
    // reference to make up the difference.
    struct Case {
        const char* name;
        Operation fast;
        Operation plain;
        bool swaps;
    };
    const Case cases[] = {
        {"premultiply", imagelib::premultiply, imagelib::plain::premultiply, false},
        {"unpremultiply", imagelib::unpremultiply, imagelib::plain::unpremultiply, false},
        {"premultiply swapping", imagelib::premultiplySwappingFirstAndThird, imagelib::plain::premultiply, true},
        {"unpremultiply swapping", imagelib::unpremultiplySwappingFirstAndThird, imagelib::plain::unpremultiply, true},
    };
    const auto reference = [](const Case& operation, const TestImage& source, TestImage& out) {
        operation.plain(source.description(), out.description());
        if (operation.swaps)
            imagelib::permuteChannels(out.description(), out.description(), imagelib::kSwapFirstAndThirdChannel);
    };
    zvtest::forEachSimdTarget([&](const std::string&) {
        for (const Case& operation : cases) {
            SCOPED_TRACE(operation.name);
            for (const bool alphasAlongTheRows : {false, true}) {
                const TestImage source = everyColourAndAlpha(alphasAlongTheRows);
                TestImage fast(256, 256, 4, 0, 1);
                TestImage plain(256, 256, 4, 8, 0);
                operation.fast(source.description(), fast.description());
                reference(operation, source, plain);
                EXPECT_EQ(fast.pixels(), plain.pixels());
                EXPECT_TRUE(fast.paddingUntouched());
            }

            for (const Shape& shape : oddShapes()) {
                TestImage odd(shape.width, shape.height, 4, shape.padding, shape.offset);
                odd.fillRandom(unsigned(shape.width + 7 * shape.height));
                TestImage oddPlain(shape.width, shape.height, 4);
                // Has to come before the next call, which overwrites the pixels of odd that the
                // reference is computed from.
                reference(operation, odd, oddPlain);
                operation.fast(odd.description(), odd.description());
                EXPECT_EQ(odd.pixels(), oddPlain.pixels()) << shape.width << " x " << shape.height;
                EXPECT_TRUE(odd.paddingUntouched());
            }
        }
    });
}

}  // namespace PremultiplyTest
