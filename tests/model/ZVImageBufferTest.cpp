/*
 * Tests a pixel buffer of 4 bytes a pixel, stored blue, green, red, alpha, from allocation through
 * wrapping, copying and decoding. The area tests start from numbered(), whose pixels encode their
 * own coordinates, and compare with numberedPixel(), so a shifted copy shows up. Rows may be
 * padded, so the helpers step by rowBytes() and padding is compared only where a test means to.
 * Refused input is expected to give a null pointer.
 */
#include "model/ZVImageBuffer.h"

#include "platform/Log.h"
#include "platform/OperationQueue.h"
#include "support/TIFFWriting.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <vector>

namespace ZVImageBufferTest {

namespace {

// Packs the rows to width × 4 bytes by dropping the padding, so buffers with different row lengths
// can be compared: 10 × 3 pixels give 120 bytes whether their rows take 40 or 64.
std::vector<std::uint8_t> pixelBytes(const ZVImageBuffer& buffer)
{
    std::vector<std::uint8_t> packed;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.bytes());
    for (std::size_t y = 0; y < buffer.bufferHeight(); ++y)
        packed.insert(packed.end(), bytes + y * buffer.rowBytes(),
                      bytes + y * buffer.rowBytes() + buffer.bufferWidth() * 4);
    return packed;
}

// Steps by rowBytes(), not by width × 4, and checks no bounds. An x equal to the width therefore
// addresses the first padding byte of a padded row, which the TIFF test relies on.
std::uint8_t* pixelAt(const ZVImageBuffer& buffer, std::size_t x, std::size_t y)
{
    return static_cast<std::uint8_t*>(buffer.bytes()) + y * buffer.rowBytes() + x * 4;
}

// W × H with pixel (x, y) = (x, y, x + y, 255).
ZVImageBuffer::Pointer numbered(std::size_t width, std::size_t height)
{
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixelAt(*buffer, x, y);
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    return buffer;
}

// Must follow the same formula as numbered(), since it supplies the expected value for copied
// pixels.
std::vector<std::uint8_t> numberedPixel(std::size_t x, std::size_t y)
{
    return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 255};
}

std::vector<std::uint8_t> pixelVector(const ZVImageBuffer& buffer, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = pixelAt(buffer, x, y);
    return {p, p + 4};
}

bool allZero(const void* bytes, std::size_t length)
{
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return std::all_of(b, b + length, [](std::uint8_t v) { return v == 0; });
}

} // namespace

TEST(ZVImageBuffer, RowLengthsAreWidthTimesFourRoundedUpTo64)
{
    // 17 pixels take 68 bytes and go up to 128; 1000 take 4000 and go up to 4032, which is 63 ×
    // 64. Width 0 is not refused: it gives a buffer whose rows are 0 bytes long.
    const std::pair<double, std::size_t> cases[] = {{1, 64}, {16, 64}, {17, 128}, {1000, 4032}, {0, 0}};
    for (auto [width, rowBytes] : cases) {
        auto buffer = ZVImageBuffer::initWithSize({width, 2});
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->rowBytes(), rowBytes) << width;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->bytes()) % 64, 0u);
        EXPECT_EQ(ZVImageBuffer::allignedBytesOf(std::size_t(width) * 4), rowBytes);
    }
}

TEST(ZVImageBuffer, EmptyBuffersSmallAndLargeAreAlignedAndZero)
{
    // Below and above the length from which fresh pages are mapped.
    for (const double height : {3.0, 100.0}) {
        auto buffer = ZVImageBuffer::initWithSize({1000, height});
        ASSERT_TRUE(buffer);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->bytes()) % 64, 0u) << height;
        EXPECT_TRUE(allZero(buffer->bytes(), buffer->rowBytes() * buffer->bufferHeight())) << height;
        // Filling comes after the check and spans the padding too, so a later buffer given this
        // memory without clearing would show 0xFF.
        std::memset(buffer->bytes(), 0xFF, buffer->rowBytes() * buffer->bufferHeight());
    }
}

TEST(ZVImageBuffer, FreedLargeBlocksServeTheNextUnzeroedBufferOfTheirLengthOnly)
{
    // 2048 × 2048 pixels: 16 MB, a large block.
    const platform::Size large{2048, 2048};
    auto first = ZVImageBuffer::initWithSize(large, false);
    ASSERT_TRUE(first);
    void* const bytes = first->bytes();
    const std::size_t length = first->rowBytes() * first->bufferHeight();
    // The pattern marks the block before it is released, so a zeroed buffer that received it
    // uncleared would fail the check below. The address and length are taken first because they
    // cannot be asked for after reset().
    std::memset(bytes, 0xAB, length);
    first.reset();

    // A zeroed buffer never gets a kept block, whatever its length.
    auto zeroed = ZVImageBuffer::initWithSize(large);
    ASSERT_TRUE(zeroed);
    EXPECT_TRUE(allZero(zeroed->bytes(), length));

    // Half the length, 8 MB: the kept block would be big enough, yet only an exact match may take
    // it.
    auto other = ZVImageBuffer::initWithSize({2048, 1024}, false);
    ASSERT_TRUE(other);
    EXPECT_NE(other->bytes(), bytes);

    auto reused = ZVImageBuffer::initWithSize(large, false);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->bytes(), bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(reused->bytes()) % 64, 0u);
    // Held again: the next buffer of that length is another block.
    auto second = ZVImageBuffer::initWithSize(large, false);
    ASSERT_TRUE(second);
    EXPECT_NE(second->bytes(), bytes);
}

TEST(ZVImageBuffer, FractionalSizesRoundUpOrTruncateByInitialiser)
{
    auto rounded = ZVImageBuffer::initWithSize({10.2, 3.7});
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->bufferWidth(), 11u);
    EXPECT_EQ(rounded->bufferHeight(), 4u);
    EXPECT_EQ(rounded->rowBytes(), 64u);
    EXPECT_EQ(rounded->ZVOSF_NativePixelsDataNoCopy().size(), 256);
    EXPECT_TRUE(allZero(rounded->bytes(), 256));

    // Tightly packed input for 10 × 3 pixels, 120 bytes. Truncation matters here: with the size
    // rounded up to 11 × 4 the initialiser would need 176 bytes and run past the end.
    const std::vector<std::uint8_t> packed(10 * 3 * 4, 9);
    auto truncated = ZVImageBuffer::initWithSizeRGBA_pixels({10.2, 3.7}, packed.data());
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->bufferWidth(), 10u);
    EXPECT_EQ(truncated->bufferHeight(), 3u);
    EXPECT_EQ(truncated->rowBytes(), 64u);
    EXPECT_EQ(pixelBytes(*truncated), packed);
    // The padding after each row's 40 bytes stays zero.
    EXPECT_TRUE(allZero(static_cast<std::uint8_t*>(truncated->bytes()) + 40, 24));

    EXPECT_NE(rounded->_uuid(), truncated->_uuid());
    EXPECT_TRUE(rounded->_imageBufferHasData());
    EXPECT_FALSE(ZVImageBuffer::initWithSize({1e12, 1}));
}

TEST(ZVImageBuffer, SidesRoundUpInWholePixelsAtAnySize)
{
    // Two demands meet here: an excess far below a pixel must not add a pixel, as a plain ceil of
    // 10.0000001 would by giving 11, while sides above 2^24 = 16777216, where floats are 2 apart,
    // must still come out exact.
    const std::pair<double, std::size_t> cases[] = {
        {10.2, 11},
        {10.0000001, 10},       // below what a float can tell from 10
        {16777215.5, 16777216},
        {16777217, 16777217},   // a float would make it 16777216
        {16777217.5, 16777218},
    };
    for (auto [side, pixels] : cases) {
        const auto buffer = ZVImageBuffer::initWithSize({side, 1}, false);
        ASSERT_TRUE(buffer) << side;
        EXPECT_EQ(buffer->bufferWidth(), pixels) << std::setprecision(12) << side;
        EXPECT_EQ(buffer->rowBytes(), ZVImageBuffer::allignedBytesOf(pixels * 4)) << side;
    }
    // Heights follow the same rule.
    const auto tall = ZVImageBuffer::initWithSize({1, 10.0000001}, false);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->bufferHeight(), 10u);
}

TEST(ZVImageBuffer, ABufferOfAGivenRowLengthKeepsItAndRefusesRowsTooShort)
{
    // 10 pixels need 40 bytes; the given 44 is kept and not rounded to 64, though the start
    // address is still aligned. The data is exactly 44 × 3 = 132 bytes.
    const auto buffer = ZVImageBuffer::initWithWidth(10, 3, 44);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bufferWidth(), 10u);
    EXPECT_EQ(buffer->bufferHeight(), 3u);
    EXPECT_EQ(buffer->rowBytes(), 44u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->bytes()) % 64, 0u);
    EXPECT_EQ(buffer->dataHolder()->length(), 44u * 3);
    EXPECT_TRUE(allZero(buffer->bytes(), 44 * 3));
    EXPECT_FALSE(ZVImageBuffer::initWithWidth(11, 3, 40));
    // 2^62 rows of 64 bytes are 2^68, which wraps to 0 in 64 bits, so the size must be checked for
    // overflow and not just multiplied.
    EXPECT_FALSE(ZVImageBuffer::initWithWidth(1, std::size_t(1) << 62, 64));
}

TEST(ZVImageBuffer, CopyOfAdoptedMemoryGetsA64ByteRowLength)
{
    // Width 10 with rows of 40 bytes, from malloc: the buffer frees it.
    auto* memory = static_cast<std::uint8_t*>(std::malloc(40 * 3));
    for (int i = 0; i < 120; ++i)
        memory[i] = std::uint8_t(i);
    auto adopted = ZVImageBuffer::initWithPixelsData(memory, 10, 3, 40);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->rowBytes(), 40u);
    auto copy = adopted->copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->rowBytes(), 64u);
    EXPECT_EQ(copy->bufferWidth(), 10u);
    EXPECT_EQ(pixelBytes(*copy), pixelBytes(*adopted));
    EXPECT_NE(copy->_uuid(), adopted->_uuid());
    EXPECT_NE(copy->bytes(), adopted->bytes());
}

TEST(ZVImageBuffer, WrappingInitialisersCheckTheirDescriptions)
{
    std::vector<std::uint8_t> memory(64 * 2, 1);
    const imagelib::BufferDescription good{memory.data(), 2, 16, 64};
    const imagelib::BufferDescription cases[] = {
        {nullptr, 2, 16, 64}, {memory.data(), 0, 16, 64}, {memory.data(), 2, 0, 64},
        {memory.data(), 2, 16, 0}, {memory.data(), 2, 17, 64}, // a row shorter than its pixels
    };
    for (const auto& description : cases)
        EXPECT_FALSE(ZVImageBuffer::initWithBGRAvImageBuffer(&description, true, false));
    EXPECT_FALSE(ZVImageBuffer::initWithBGRAvImageBuffer(nullptr, true, false));

    auto copied = ZVImageBuffer::initWithBGRAvImageBuffer(&good, true, false);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->bytes(), memory.data());
    EXPECT_EQ(copied->rowBytes(), 64u);
    memory[0] = 2;
    EXPECT_EQ(pixelAt(*copied, 0, 0)[0], 1);

    // Without a copy the buffer points into the vector, which still owns the memory; memory is
    // declared first and so outlives the buffer.
    auto wrapped = ZVImageBuffer::initWithBGRAvImageBuffer(&good, false, false);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->bytes(), memory.data());

    // Memory too short for its rows is a programming error, refused.
    int assertions = 0;
    // The handler captures a local counter by reference, so it must be replaced again before the
    // test returns; the checks in between are EXPECTs, which do not leave early.
    auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++assertions; });
    EXPECT_FALSE(ZVImageBuffer::initWithPixelsDataWithoutFree(memory.data(), nullptr, 17, 2, 64));
    EXPECT_FALSE(ZVImageBuffer::initWithPixelsData(std::malloc(64), 17, 1, 64));
    platform::setAssertionHandler(previous);
    EXPECT_EQ(assertions, 2);
}

TEST(ZVImageBuffer, ColourAtAPointRoundsToTheNearestPixel)
{
    auto buffer = ZVImageBuffer::initWithSize({3, 2});
    std::memcpy(pixelAt(*buffer, 0, 0), std::vector<std::uint8_t>{0, 0, 255, 255}.data(), 4);
    std::memcpy(pixelAt(*buffer, 2, 1), std::vector<std::uint8_t>{51, 102, 0, 204}.data(), 4);

    const auto red = buffer->getNSColorAtPoint({-0.4, 0});
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, QColor::fromRgbF(1, 0, 0, 1));
    // Not unpremultiplied: the bytes as they are.
    const auto corner = buffer->getNSColorAtPoint({1.5, 0.6});
    ASSERT_TRUE(corner);
    // (1.5, 0.6) rounds to pixel (2, 1). Dividing by the alpha of 204 would turn green 102 into
    // 127.5 and blue 51 into 63.75.
    EXPECT_EQ(corner->rgba(), qRgba(0, 102, 51, 204));

    // Halves round away from zero: 2.5 becomes 3, past the last column, −0.5 becomes −1, and 1.5
    // becomes 2, past the last row.
    for (const platform::Point& outside : {platform::Point{3 - 0.5, 0}, platform::Point{-0.5, 0},
                                           platform::Point{0, 1.5}, platform::Point{0, -1}})
        EXPECT_FALSE(buffer->getNSColorAtPoint(outside)) << outside.x << ", " << outside.y;
}

TEST(ZVImageBuffer, AreaCopiesAreClippedAndZeroWhereTheSourceEnds)
{
    auto source = numbered(5, 4);
    auto inside = source->bufferWithCopyFromArea({1.7, 2.2, 3, 2});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->bufferWidth(), 3u);
    EXPECT_EQ(inside->bufferHeight(), 2u);
    EXPECT_EQ(pixelVector(*inside, 0, 0), numberedPixel(1, 2));
    EXPECT_EQ(pixelVector(*inside, 2, 1), numberedPixel(3, 3));

    // Half outside on every side.
    auto overhanging = source->bufferWithCopyFromArea({-2, -1, 9, 6});
    ASSERT_TRUE(overhanging);
    for (std::size_t y = 0; y < 6; ++y)
        for (std::size_t x = 0; x < 9; ++x) {
            // The origin (−2, −1) moves the 5 × 4 source 2 right and 1 down in the result, so it
            // fills columns 2 to 6 and rows 1 to 4.
            const bool covered = x >= 2 && x < 7 && y >= 1 && y < 5;
            const auto expected = covered ? numberedPixel(x - 2, y - 1) : std::vector<std::uint8_t>(4, 0);
            EXPECT_EQ(pixelVector(*overhanging, x, y), expected) << x << ", " << y;
        }

    // With no overlap at all a buffer still comes back, unlike the shared subbuffer below, which
    // is null.
    auto beyond = source->bufferWithCopyFromArea({50, 50, 4, 4});
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(allZero(beyond->bytes(), beyond->rowBytes() * 4));
}

TEST(ZVImageBuffer, SubbufferSharesMemoryAndKeepsItAlive)
{
    auto source = numbered(5, 4);
    // Only 5 − 3 = 2 columns and 4 − 2 = 2 rows lie inside; shared memory cannot be extended with
    // zeros as a copy can.
    auto sub = source->subbufferWithoutCopyFromArea({3, 2, 5, 5});
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->bufferWidth(), 2u); // clipped
    EXPECT_EQ(sub->bufferHeight(), 2u);
    EXPECT_EQ(sub->rowBytes(), source->rowBytes());
    EXPECT_EQ(sub->bytes(), pixelAt(*source, 3, 2));
    // Its bytes end after its last pixel, not a whole row further.
    EXPECT_EQ(sub->ZVOSF_NativePixelsDataNoCopy().size(), qsizetype(source->rowBytes() + 2 * 4));
    source.reset();
    EXPECT_EQ(pixelVector(*sub, 1, 1), numberedPixel(4, 3));
    // Column 2 is the first one past a 2-wide source, so nothing is left to share.
    EXPECT_FALSE(numbered(2, 2)->subbufferWithoutCopyFromArea({2, 0, 1, 1}));
}

TEST(ZVImageBuffer, RenderingSubbufferCopiesOnTheRenderingQueue)
{
    platform::OperationQueue renderingQueue("Rendering queue");
    auto source = numbered(6, 5);
    // A width of 3.5 rounds up to 4 columns, of which the 6-wide source fills the first two. The
    // pixels are read right after the call with no wait on the queue, so the copy must be finished
    // on return.
    auto sub = source->renderingSubbufferFromArea({4, 3, 3.5, 2}, renderingQueue);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->bufferWidth(), 4u);
    EXPECT_EQ(sub->bufferHeight(), 2u);
    EXPECT_EQ(pixelVector(*sub, 0, 0), numberedPixel(4, 3));
    EXPECT_EQ(pixelVector(*sub, 1, 1), numberedPixel(5, 4));
    EXPECT_EQ(pixelVector(*sub, 2, 0), std::vector<std::uint8_t>(4, 0)); // beyond the source
    EXPECT_EQ(pixelVector(*sub, 3, 1), std::vector<std::uint8_t>(4, 0)); // the truncated half pixel

    // Without data nothing is copied, and the new buffer is zeroed.
    source->_setImageBufferHasData(false);
    auto empty = source->renderingSubbufferFromArea({0, 0, 3, 3}, renderingQueue);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bufferWidth(), 3u);
    EXPECT_TRUE(allZero(empty->bytes(), empty->rowBytes() * 3));
}

// Writes an RGB image without alpha as a single strip to a temporary file and reads it back.
// TIFFClose() has to come before the read, because it writes out the image directory.
static QByteArray opaqueRedTIFF(std::uint32_t width, std::uint32_t height)
{
    const QString path = QDir::temp().filePath("red.tif");
    TIFF* tiff = zvtest::openRGBTIFF(path, width, height, height);
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {255, 0, 0});
    TIFFWriteEncodedStrip(tiff, 0, rgb.data(), tmsize_t(rgb.size()));
    TIFFClose(tiff);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(ZVImageBuffer, DecodedOpaqueRedTIFFIsBlueGreenRedAlpha)
{
    auto buffer = ZVImageBuffer::initWithTIFFData(opaqueRedTIFF(17, 3));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bufferWidth(), 17u);
    EXPECT_EQ(buffer->bufferHeight(), 3u);
    EXPECT_EQ(buffer->rowBytes(), 128u);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 17; ++x)
            ASSERT_EQ(pixelVector(*buffer, x, y), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_TRUE(allZero(pixelAt(*buffer, 17, 0), 128 - 68));

    EXPECT_FALSE(ZVImageBuffer::initWithTIFFData(QByteArray("not an image")));
    EXPECT_FALSE(ZVImageBuffer::initWithTIFFData(QByteArray()));
}

}  // namespace ZVImageBufferTest
