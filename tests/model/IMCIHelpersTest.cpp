#include "model/IMCIHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace IMCIHelpersTest {

namespace {

// An ARGB image w × h whose row r from the top holds red = 10 × (r + 1), opaque.
ci::Image rowsImage(int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bytes.data() + (std::size_t(r) * std::size_t(width) + std::size_t(x)) * 4;
            p[0] = 255;
            p[1] = std::uint8_t(10 * (r + 1));
            p[2] = 0;
            p[3] = 0;
        }
    return ci::Image::imageWithBitmapCopy(bytes.data(), std::ptrdiff_t(width) * 4, width, height,
                                          ci::PixelFormat::ARGB8);
}

struct Case {
    int height;     // rows asked
    int rowBytes;   // destination row bytes
};

class SafeRenderTest : public testing::TestWithParam<Case> {};

// Odd and even heights, packed and padded destinations: exactly the asked
// rows come out, each at the caller's row bytes, and nothing past 4 × w.
TEST_P(SafeRenderTest, WritesExactlyTheAskedRowsAtTheCallersRowBytes)
{
    const Case c = GetParam();
    constexpr int width = 10;
    constexpr int imageHeight = 6;
    const ci::Image image = rowsImage(width, imageHeight);
    // One canary row after the last.
    std::vector<std::uint8_t> destination(std::size_t(c.rowBytes) * std::size_t(c.height + 1), 0xAB);
    // Bounds: the top c.height rows of the image (Core Image y up).
    safeRender(IMCIRenderingContext(), image, destination.data(), std::size_t(c.rowBytes),
               {0, double(imageHeight - c.height), double(width), double(c.height)}, ci::PixelFormat::ARGB8, {});

    for (int row = 0; row <= c.height; ++row) {
        for (int byte = 0; byte < c.rowBytes; ++byte) {
            const std::uint8_t got = destination[std::size_t(row) * std::size_t(c.rowBytes) + std::size_t(byte)];
            if (row == c.height || byte >= width * 4) {
                ASSERT_EQ(got, 0xAB) << "row " << row << " byte " << byte;
                continue;
            }
            const int channel = byte % 4;
            const int expected = channel == 0 ? 255 : channel == 1 ? 10 * (row + 1) : 0;
            ASSERT_EQ(got, expected) << "row " << row << " byte " << byte;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, SafeRenderTest,
                         testing::Values(Case{3, 40}, Case{3, 100}, Case{4, 40}, Case{1, 48}, Case{6, 64}));

// Areas large enough to be cleared and copied out in bands over the cores:
// every row lands once, in order, at the caller's row bytes, for an odd
// height (one more row rendered below) and an even one.
TEST(SafeRenderTest, LargeAreasComeOutRowForRowAtTheCallersRowBytes)
{
    constexpr int width = 300;
    constexpr int imageHeight = 301;
    // Opaque; green tells the row from the top, blue the column.
    std::vector<std::uint8_t> bytes(std::size_t(width) * imageHeight * 4);
    for (int r = 0; r < imageHeight; ++r)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bytes.data() + (std::size_t(r) * width + std::size_t(x)) * 4;
            p[0] = 255;
            p[1] = std::uint8_t(r % 251);
            p[2] = std::uint8_t(x % 241);
            p[3] = 0;
        }
    const ci::Image image =
        ci::Image::imageWithBitmapCopy(bytes.data(), width * 4, width, imageHeight, ci::PixelFormat::ARGB8);

    for (const int height : {301, 300}) {
        SCOPED_TRACE(height);
        constexpr int rowBytes = width * 4 + 24;
        std::vector<std::uint8_t> destination(std::size_t(rowBytes) * std::size_t(height + 1), 0xAB);
        // The top `height` rows of the image.
        safeRender(IMCIRenderingContext(), image, destination.data(), rowBytes,
                   {0, double(imageHeight - height), double(width), double(height)}, ci::PixelFormat::ARGB8, {});
        for (int row = 0; row <= height; ++row) {
            for (int byte = 0; byte < rowBytes; ++byte) {
                const std::uint8_t got = destination[std::size_t(row) * rowBytes + std::size_t(byte)];
                if (row == height || byte >= width * 4) {
                    ASSERT_EQ(got, 0xAB) << "row " << row << " byte " << byte;
                    continue;
                }
                const int expected[4] = {255, row % 251, byte / 4 % 241, 0};
                ASSERT_EQ(got, expected[byte % 4]) << "row " << row << " byte " << byte;
            }
        }
    }
}

// Bounds with a fractional side get the pixels whose centres lie inside, as
// the engine writes them: one row or column more than the truncated side.
TEST(SafeRenderTest, FractionalBoundsWriteThePixelsCentredInsideAndNothingElse)
{
    struct Fractional {
        platform::Rect bounds;  // Core Image space
        int columns;
        int rows;
        int firstImageRow;      // from the top of the image
    };
    const Fractional cases[] = {
        {{0, 0, 10, 5.6}, 10, 6, 2},
        {{0, 0, 16.6, 4}, 17, 4, 4},
        {{0.4, 1.5, 3.2, 2}, 4, 2, 5},
    };
    constexpr int imageWidth = 20;
    constexpr int imageHeight = 8;
    // Red tells the row from the top, green the column.
    std::vector<std::uint8_t> bytes(imageWidth * imageHeight * 4);
    for (int r = 0; r < imageHeight; ++r)
        for (int x = 0; x < imageWidth; ++x) {
            std::uint8_t* p = bytes.data() + (r * imageWidth + x) * 4;
            p[0] = 255;
            p[1] = std::uint8_t(10 * (r + 1));
            p[2] = std::uint8_t(x + 1);
            p[3] = 0;
        }
    const ci::Image image =
        ci::Image::imageWithBitmapCopy(bytes.data(), imageWidth * 4, imageWidth, imageHeight, ci::PixelFormat::ARGB8);

    for (const Fractional& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.size.width << " × " << c.bounds.size.height);
        constexpr int rowBytes = 100;
        std::vector<std::uint8_t> destination(std::size_t(rowBytes) * std::size_t(c.rows + 1), 0xAB);
        safeRender(IMCIRenderingContext(), image, destination.data(), rowBytes, c.bounds, ci::PixelFormat::ARGB8, {});
        for (int row = 0; row <= c.rows; ++row) {
            for (int byte = 0; byte < rowBytes; ++byte) {
                const std::uint8_t got = destination[std::size_t(row * rowBytes + byte)];
                if (row == c.rows || byte >= c.columns * 4) {
                    ASSERT_EQ(got, 0xAB) << "row " << row << " byte " << byte;
                    continue;
                }
                const int column = int(c.bounds.origin.x + 0.5) + byte / 4;
                const int expected[4] = {255, 10 * (c.firstImageRow + row + 1), column + 1, 0};
                ASSERT_EQ(got, expected[byte % 4]) << "row " << row << " byte " << byte;
            }
        }
    }
}

// An opaque BGRA8 pattern of w × h pixels.
std::vector<std::uint8_t> patternBytes(int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 37 % 251);
    return bytes;
}

// Whether the scratch is cleared first, left to tiles that write every pixel
// or skipped for the caller's memory, what lands is what the engine renders
// over zeroed memory: scratch-sized memory is dirtied first, so a pixel
// nobody wrote would show. A turned 8-bit image is made straight to bytes;
// the same image in another output space is not, and keeps the clear. Odd
// and even heights; the corners, outside the turned image, are transparent.
TEST(SafeRenderTest, PixelsOutsideTheImageComeOutTransparentWithOrWithoutTheClear)
{
    constexpr int width = 24, height = 20;
    const std::vector<std::uint8_t> bytes = patternBytes(width, height);
    const ci::Image turned =
        ci::Image::imageWithBitmapCopy(bytes.data(), width * 4, width, height, ci::PixelFormat::BGRA8)
            .imageByApplyingTransform(ci::AffineTransform::rotation(0.5));
    const ci::Context& context = IMCIRenderingContext();
    const ci::ColorSpace other = ci::ColorSpace::genericRGB();
    // Whole pixels three beyond the turned image on every side, one more row for the other parity.
    const ci::PixelRect area = ci::pixelsTouchedBy(turned.extent());
    for (const int rows : {area.height + 6, area.height + 7}) {
        const int columns = area.width + 6;
        const platform::Rect bounds{double(area.x - 3), double(area.y - 3), double(columns), double(rows)};
        const std::size_t rowBytes = std::size_t(columns) * 4, scratchRowBytes = (rowBytes + 63) / 64 * 64;
        const std::size_t scratchRows = std::size_t(rows + rows % 2);
        ASSERT_TRUE(context.rendersBytesStraight(turned, bounds, ci::PixelFormat::BGRA8, {}));
        ASSERT_FALSE(context.rendersBytesStraight(turned, bounds, ci::PixelFormat::BGRA8, other));
        for (const ci::ColorSpace& space : {ci::ColorSpace(), other}) {
            SCOPED_TRACE(testing::Message() << rows << " rows, " << (space.isNull() ? "straight" : "converted"));
            std::vector<std::uint8_t> expected(rowBytes * std::size_t(rows), 0);
            context.render(turned, expected.data(), std::ptrdiff_t(rowBytes), bounds, ci::PixelFormat::BGRA8,
                           space);
            // Memory of the scratch's size, dirtied and given back for the scratch to reuse.
            void* dirty = std::aligned_alloc(64, scratchRowBytes * scratchRows);
            std::memset(dirty, 0xAB, scratchRowBytes * scratchRows);
            std::free(dirty);
            std::vector<std::uint8_t> destination(rowBytes * std::size_t(rows), 0xCD);
            safeRender(context, turned, destination.data(), rowBytes, bounds, ci::PixelFormat::BGRA8, space);
            EXPECT_EQ(destination, expected);
            const std::vector<std::uint8_t> clear(4, 0);
            for (const std::size_t corner : {std::size_t(0), rowBytes - 4, rowBytes * std::size_t(rows - 1),
                                             rowBytes * std::size_t(rows) - 4})
                EXPECT_EQ(std::vector<std::uint8_t>(destination.begin() + std::ptrdiff_t(corner),
                                                    destination.begin() + std::ptrdiff_t(corner) + 4),
                          clear);
        }
    }
}

// A turned bitmap rendered into its own memory (as a commit writes a layer's
// pixels) reads every tap before any is written over: the bytes are those
// of the same render from a copy.
TEST(SafeRenderTest, AnImageRenderedIntoTheBitmapItReadsReadsItAsItWas)
{
    constexpr int width = 300, height = 200;
    std::vector<std::uint8_t> pixels = patternBytes(width, height);
    const auto turnedOf = [&](const void* bytes) {
        return ci::Image::imageWithBitmap(bytes, width * 4, width, height, ci::PixelFormat::BGRA8)
            .imageByApplyingTransform(ci::AffineTransform::translation(150, 100).rotatedBy(0.4).translatedBy(-150, -100));
    };
    const std::vector<std::uint8_t> copy = pixels;
    const ci::Image fromCopy = turnedOf(copy.data());
    const ci::Image inPlace = turnedOf(pixels.data());
    const platform::Rect bounds{0, 0, width, height};
    ASSERT_TRUE(IMCIRenderingContext().rendersBytesStraight(inPlace, bounds, ci::PixelFormat::BGRA8, {}));
    EXPECT_FALSE(ci::Context::readsOnlyBitmapsOutside(inPlace, pixels.data(), pixels.size()));
    EXPECT_TRUE(ci::Context::readsOnlyBitmapsOutside(inPlace, copy.data(), copy.size()));

    std::vector<std::uint8_t> expected(pixels.size(), 0);
    safeRender(IMCIRenderingContext(), fromCopy, expected.data(), width * 4, bounds, ci::PixelFormat::BGRA8, {});
    ASSERT_NE(expected, copy);
    safeRender(IMCIRenderingContext(), inPlace, pixels.data(), width * 4, bounds, ci::PixelFormat::BGRA8, {});
    EXPECT_EQ(pixels, expected);
}

TEST(SafeRenderTest, NothingRenderedWritesNothing)
{
    std::vector<std::uint8_t> destination(40 * 3, 7);
    safeRender(IMCIRenderingContext(), ci::Image(), destination.data(), 40, {0, 0, 10, 3}, ci::PixelFormat::ARGB8, {});
    EXPECT_EQ(destination, std::vector<std::uint8_t>(40 * 3, 7));
    // The engine renders no infinite bounds: the zeroed scratch must not land here.
    const ci::Image image = rowsImage(10, 3);
    safeRender(IMCIRenderingContext(), image, destination.data(), 40, ci::infiniteRect(), ci::PixelFormat::ARGB8, {});
    EXPECT_EQ(destination, std::vector<std::uint8_t>(40 * 3, 7));
}

} // namespace

}  // namespace IMCIHelpersTest
