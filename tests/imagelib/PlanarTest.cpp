/*
 * Checks the operations on one-channel masks and the conversions between masks and four-channel
 * pixels. Hand-written masks go mostly through the ZVILConversion object and fix the exact
 * results, including views of single rows, columns and channels made by changing only the
 * description. Random shapes then compare the imagelib functions with their imagelib::plain
 * counterparts inside forEachSimdTarget. Several operations work in place or write into their
 * second operand, so the tests restore or rebuild buffers between calls.
 */
#include "imagelib/Planar.h"
#include "imagelib/TestPixels.h"
#include "imagelib/ZVILConversion.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace PlanarTest {

using namespace testpixels;

namespace {

ZVILConversion& conversion() { return *ZVILConversion::sharedInstance(); }

// Holds 0 and 255 as well as neighbours of the limits used below, such as 127 and 128, and one row
// of zeros only. A new image is returned per call, because the operations change it.
TestImage mask4x4()
{
    return TestImage::fromBytes(4, 4, 1, {0, 10, 63, 64,        //
                                          127, 128, 200, 255,   //
                                          0, 0, 0, 0,           //
                                          255, 1, 254, 128});
}

} // namespace

TEST(Planar, MaximumOfMaskRowsAndColumns)
{
    auto mask = mask4x4();
    std::uint8_t maximum = 0;
    conversion().imageLibGetMaximumValueFromPlanar8(mask.description(), &maximum);
    EXPECT_EQ(maximum, 255);

    // A row as {row start, 1, W, W} and a column as {column start, H, 1, W}.
    const auto& d = mask.description();
    const std::uint8_t rowMaxima[] = {64, 255, 0, 255};
    const std::uint8_t columnMaxima[] = {255, 128, 254, 255};
    for (std::size_t i = 0; i < 4; ++i) {
        conversion().imageLibGetMaximumValueFromPlanar8({d.row(i), 1, 4, 4}, &maximum);
        EXPECT_EQ(maximum, rowMaxima[i]) << "row " << i;
        // A column is a buffer one pixel wide whose row length is still 4, so going down a row
        // moves on by four bytes in the same column.
        conversion().imageLibGetMaximumValueFromPlanar8({d.row(0) + i, 4, 1, 4}, &maximum);
        EXPECT_EQ(maximum, columnMaxima[i]) << "column " << i;
    }
    // An empty buffer has to write 0 and not leave the result alone: the last column has just left
    // 255 in maximum.
    conversion().imageLibGetMaximumValueFromPlanar8({}, &maximum);
    EXPECT_EQ(maximum, 0);
}

TEST(Planar, InvertThresholdAndSetOnAMask)
{
    auto inverted = mask4x4();
    conversion().imageLibInvertBuffer(inverted.description());
    EXPECT_EQ(inverted.pixels(), bytes({255, 245, 192, 191, 128, 127, 55, 0, 255, 255, 255, 255, 0, 254, 1, 127}));

    auto thresholded = mask4x4();
    conversion().imageLibThresholdGreaterPlanar(thresholded.description(), 0, 255);
    EXPECT_EQ(thresholded.pixels(),
              bytes({0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}));
    thresholded = mask4x4();
    conversion().imageLibThresholdGreaterPlanar(thresholded.description(), 128, 7);
    // The comparison is strict: 128 stays under a limit of 128, while 200, 254 and 255 become 7.
    // Values that are not greater are kept, not cleared.
    EXPECT_EQ(thresholded.pixels(), bytes({0, 10, 63, 64, 127, 128, 7, 7, 0, 0, 0, 0, 7, 1, 7, 128}));

    TestImage padded(4, 4, 1, 3, 1);
    conversion().imageLibSetPlanar8(padded.description(), 9);
    EXPECT_EQ(padded.pixels(), std::vector<std::uint8_t>(16, 9));
    EXPECT_TRUE(padded.paddingUntouched());
}

TEST(Planar, MultiplyAndScaleKeepsTheProductOfBothMasks)
{
    auto source = mask4x4();
    auto destination = TestImage::fromBytes(4, 4, 1, {255, 255, 255, 255,  //
                                                      128, 128, 128, 128,  //
                                                      255, 9, 0, 1,        //
                                                      0, 255, 2, 128});
    // The second buffer is both a factor and the place for the result.
    conversion().imageLibMultiplyAndScalePlanar8(source.description(), destination.description());
    // round(a × b / 255): 128 × 128 / 255 = 64.25, 200 × 128 / 255 = 100.4,
    // 254 × 2 / 255 = 1.99, 128 × 128 → 64.
    EXPECT_EQ(destination.pixels(), bytes({0, 10, 63, 64, 64, 64, 100, 128, 0, 0, 0, 0, 0, 1, 2, 64}));
}

TEST(Planar, ConversionsBetweenPlanarAndFourChannelBuffers)
{
    auto mask = TestImage::fromBytes(2, 2, 1, {0, 128, 255, 7});
    TestImage pixels(2, 2, 4, 8, 0);
    conversion().imageLibCopyPlanar8ToRGBA8888(mask.description(), pixels.description());
    EXPECT_EQ(pixels.pixels(), bytes({0, 0, 0, 0, 128, 128, 128, 128, 255, 255, 255, 255, 7, 7, 7, 7}));
    EXPECT_TRUE(pixels.paddingUntouched());

    // The alpha channel: the source description starts at the first pixel's
    // fourth byte and keeps the buffer's row length.
    auto layer = TestImage::fromBytes(2, 2, 4, {1, 2, 3, 40, 5, 6, 7, 80, 9, 10, 11, 120, 13, 14, 15, 160});
    const auto& d = layer.description();
    TestImage alpha(2, 2, 1);
    // Only the start address is moved, by 3. Steps of four bytes per pixel then land on alpha in
    // both rows, and the last one read is the final byte of the buffer.
    conversion().imageLibCopyRGBA8888SelectedChannel({d.row(0) + 3, 2, 2, d.rowBytes}, alpha.description());
    EXPECT_EQ(alpha.pixels(), bytes({40, 80, 120, 160}));
}

TEST(Planar, ChannelExtractionReadsNothingPastTheLastPixelsChannel)
{
    // The allocation ends right after the last pixel's alpha; the sanitizer
    // build would report any read past it.
    for (std::size_t width : {1, 15, 16, 17, 63, 64, 65, 200}) {
        // The view starts 3 bytes into the row, so a full four bytes read from the last pixel's
        // alpha would end 3 bytes past the allocation.
        const std::size_t length = width * 4;
        auto* row = static_cast<std::uint8_t*>(std::malloc(length));
        for (std::size_t i = 0; i < length; ++i)
            row[i] = std::uint8_t(i);
        std::vector<std::uint8_t> alpha(width);
        imagelib::extractChannelToPlanar8({row + 3, 1, width, length}, {alpha.data(), 1, width, width});
        // The expected value wraps at 256 like the fill did: pixel 64 has alpha byte 259, stored
        // as 3.
        for (std::size_t x = 0; x < width; ++x)
            ASSERT_EQ(alpha[x], std::uint8_t(x * 4 + 3)) << width;
        std::free(row);
    }
}

TEST(Planar, VectorCodeMatchesTheByteLoops)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        for (const Shape& shape : oddShapes()) {
            TestImage a(shape.width, shape.height, 1, shape.padding, shape.offset);
            // Other padding and another offset than a, so code that assumes equal alignment or row
            // length for its two operands does not pass.
            TestImage b(shape.width, shape.height, 1, shape.padding + 1, shape.offset + 3);
            a.fillRandom(unsigned(shape.width * 3 + shape.height));
            b.fillRandom(unsigned(shape.width * 5 + shape.height));
            // Copies row by row, because the two images may differ in padding and offset. Only
            // pixel bytes are written, which leaves the padding intact for the later check.
            const auto reset = [&](TestImage& image, const TestImage& from) {
                for (std::size_t y = 0; y < image.height(); ++y)
                    std::memcpy(image.description().row(y), from.description().row(y), image.width());
            };
            TestImage fast(shape.width, shape.height, 1, shape.padding, shape.offset);
            TestImage plain(shape.width, shape.height, 1, 2, 0);
            const auto check = [&](const char* what) {
                EXPECT_EQ(fast.pixels(), plain.pixels()) << what << " " << shape.width << " x " << shape.height;
                EXPECT_TRUE(fast.paddingUntouched()) << what;
            };

            EXPECT_EQ(imagelib::maximumPlanar8(a.description()), imagelib::plain::maximumPlanar8(a.description()));

            reset(fast, a);
            reset(plain, a);
            imagelib::invertPlanar8(fast.description());
            imagelib::plain::invertPlanar8(plain.description());
            check("invert");

            // Starts from b, not a, since the destination is the second factor; starting from a
            // would only test squares.
            reset(fast, b);
            reset(plain, b);
            imagelib::multiplyAndScalePlanar8(a.description(), fast.description());
            imagelib::plain::multiplyAndScalePlanar8(a.description(), plain.description());
            check("multiply");

            reset(fast, a);
            reset(plain, a);
            imagelib::thresholdGreaterPlanar8(fast.description(), 100, 3);
            imagelib::plain::thresholdGreaterPlanar8(plain.description(), 100, 3);
            check("threshold");

            TestImage fastPixels(shape.width, shape.height, 4, shape.padding, shape.offset);
            TestImage plainPixels(shape.width, shape.height, 4);
            // Two masks serve as four planes in the order a, b, a, b, so neighbouring channels
            // differ and a mix-up between them is visible.
            imagelib::interleavePlanar8(a.description(), b.description(), a.description(), b.description(),
                                        fastPixels.description());
            imagelib::plain::interleavePlanar8(a.description(), b.description(), a.description(), b.description(),
                                               plainPixels.description());
            EXPECT_EQ(fastPixels.pixels(), plainPixels.pixels());
            EXPECT_TRUE(fastPixels.paddingUntouched());

            // With no shift of the start address this takes the first channel, which was
            // interleaved from a. That is why the result is also compared with a itself below.
            imagelib::extractChannelToPlanar8(fastPixels.description(), fast.description());
            imagelib::plain::extractChannelToPlanar8(plainPixels.description(), plain.description());
            check("extract");
            EXPECT_EQ(fast.pixels(), a.pixels());

            TestImage colours(shape.width, shape.height, 4, shape.padding + 4, shape.offset + 1);
            colours.fillRandom(unsigned(shape.width * 7 + shape.height));
            const std::array<std::uint8_t, 4> colour{200, 3, 128, 255};
            // 0 leaves exact matches at 0, 1 is the smallest value that marks them, and 90 is
            // large enough to matter for many ordinary differences.
            for (std::uint8_t least : {0, 1, 90}) {
                imagelib::largestDifferenceToPlanar8(colours.description(), colour, least, fast.description());
                imagelib::plain::largestDifferenceToPlanar8(colours.description(), colour, least, plain.description());
                check("difference");
            }
        }
    });
}

TEST(Planar, LargestDifferenceFromAColour)
{
    // Each channel in turn holds the largest difference, either way round.
    auto pixels = TestImage::fromBytes(6, 1, 4, {10, 20, 30, 40,  250, 20, 30, 40,  10, 0, 30, 40,  //
                                                 10, 20, 99, 40,  10, 20, 30, 0,    11, 21, 29, 41});
    TestImage mask(6, 1, 1);
    // The mask gets the largest of the four absolute differences, alpha included: 250 - 10 = 240
    // in the second pixel, 40 - 0 = 40 in the fifth. The first pixel equals the colour and gets 1
    // from the least value, which the call with 0 below turns into 0.
    imagelib::largestDifferenceToPlanar8(pixels.description(), {10, 20, 30, 40}, 1, mask.description());
    EXPECT_EQ(mask.pixels(), bytes({1, 240, 20, 69, 40, 1}));
    imagelib::largestDifferenceToPlanar8(pixels.description(), {10, 20, 30, 40}, 0, mask.description());
    EXPECT_EQ(mask.pixels(), bytes({0, 240, 20, 69, 40, 1}));
}

TEST(Planar, MultiplyAndScaleIsExactForEveryPair)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        // Column x and row y supply the two factors, so the 65,536 pixels cover every pair of
        // bytes once. Both images are built inside the callback because the multiplication
        // overwrites b.
        TestImage a(256, 256, 1);
        TestImage b(256, 256, 1);
        for (std::size_t y = 0; y < 256; ++y)
            for (std::size_t x = 0; x < 256; ++x) {
                *a.pixel(x, y) = std::uint8_t(x);
                *b.pixel(x, y) = std::uint8_t(y);
            }
        imagelib::multiplyAndScalePlanar8(a.description(), b.description());
        // The factors are taken from the coordinates, as b no longer holds its own. No product
        // falls halfway between two integers: 2xy is even and an odd multiple of 255 is odd, so
        // the way ties are rounded cannot affect the result.
        for (std::size_t y = 0; y < 256; ++y)
            for (std::size_t x = 0; x < 256; ++x)
                ASSERT_EQ(*b.pixel(x, y), std::uint8_t(std::lround(double(x) * double(y) / 255.0))) << x << " " << y;
    });
}

}  // namespace PlanarTest
