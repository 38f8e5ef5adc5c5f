/*
 * Exercises the exchange of pixels between a layer's holder and plain caller memory: named channel
 * maps in both directions, raw byte streams, channel and mask planes, and TIFF data. Typically a
 * test fills a small holder through holderOf(), calls one exchange method and compares packed
 * lists; packedBytes() reads the holder's buffer directly to show what was stored. Bytes are held
 * as blue, green, red, alpha, unless the export flag marks them as red, green, blue, alpha. Output
 * is often prefilled with 0xEE, so unwritten bytes stand out.
 */
#include "model/ZVLayerPixelsHolder.h"

#include "UndoStoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ZVLayerPixelsHolderExchangeTest {

using undostoretest::AssertionCatcher;

namespace {

using Bytes = std::vector<int>;

// A holder of width × height pixels given as packed rows of 4 bytes a pixel,
// in the holder's own byte order (blue, green, red, alpha unless export).
ZVLayerPixelsHolder::Pointer holderOf(std::size_t width, std::size_t height, const Bytes& bytes)
{
    // The source rows are packed while the buffer's rows are padded, so the two offsets differ:
    // row 1 of a 2-wide holder is read from 8 and written at 64. bytes must have width × height ×
    // 4 entries; nothing checks that.
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t i = 0; i < width * 4; ++i)
            static_cast<std::uint8_t*>(buffer->bytes())[y * buffer->rowBytes() + i] = std::uint8_t(bytes[y * width * 4 + i]);
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

Bytes packedBytes(ZVLayerPixelsHolder& holder)
{
    const auto buffer = holder._imageBuffer();
    Bytes bytes;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
        for (std::size_t i = 0; i < buffer->bufferWidth() * 4; ++i)
            bytes.push_back(static_cast<const std::uint8_t*>(buffer->bytes())[y * buffer->rowBytes() + i]);
    return bytes;
}

Bytes asInts(const std::vector<std::uint8_t>& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// The 2 × 2 fixture, blue, green, red, alpha, premultiplied:
//   opaque red            | red at alpha 51
//   opaque white          | transparent
const Bytes kFixture = {
    0, 0, 255, 255,     0, 0, 51, 51,
    255, 255, 255, 255, 0, 0, 0, 0,
};

} // namespace

TEST(PixelsHolderExchange, GetMapsOfTheFixture)
{
    // The colour maps undo the premultiplication: red 51 at alpha 51 reads back as 51 × 255 / 51 =
    // 255, even in the maps that carry no alpha. MATCH_I does not, so the same pixel gives a
    // darker grey than opaque red, 10 against 54.
    const struct {
        const char* map;
        std::size_t bytesPerPixel;
        Bytes expected;
    } cases[] = {
        {"RGBA", 4, {255, 0, 0, 255, 255, 0, 0, 51, 255, 255, 255, 255, 0, 0, 0, 0}},
        {"RGB", 3, {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0}},
        // trunc(0.2125 × 255) and trunc(0.2125 × 51)
        {"MATCH_I", 1, {54, 10, 255, 0}},
        {"MATCH_RGB", 3, {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0}},
        // red is no cyan, all magenta and yellow; white is no ink; transparent counts as black
        {"MATCH_CMYK", 4, {0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
    };
    for (const auto& testCase : cases) {
        auto holder = holderOf(2, 2, kFixture);
        std::vector<std::uint8_t> out(4 * testCase.bytesPerPixel, 0xEE);
        ASSERT_TRUE(holder->getImagePixelsAtX(0, 0, 2, 2, testCase.map, out.data())) << testCase.map;
        EXPECT_EQ(asInts(out), testCase.expected) << testCase.map;
        EXPECT_EQ(packedBytes(*holder), kFixture) << testCase.map << ": a read leaves the pixels alone";
    }
}

TEST(PixelsHolderExchange, GreyPixelsKeepTheirLevelInTheGreyMap)
{
    // Grey is a truncated weighted sum, so weights that add up to slightly less than 1 could turn
    // 200 into 199; every level is tried.
    for (int level = 0; level < 256; ++level) {
        const auto v = std::uint8_t(level);
        auto holder = holderOf(1, 1, {v, v, v, 255});
        std::uint8_t grey = 0xEE;
        ASSERT_TRUE(holder->getImagePixelsAtX(0, 0, 1, 1, "MATCH_I", &grey));
        EXPECT_EQ(int(grey), level);
    }
}

TEST(PixelsHolderExchange, GetOfARectangleAndOutsideThePixels)
{
    auto holder = holderOf(2, 2, kFixture);
    std::vector<std::uint8_t> out(4, 0xEE);
    ASSERT_TRUE(holder->getImagePixelsAtX(1, 1, 1, 1, "RGBA", out.data()));
    EXPECT_EQ(asInts(out), (Bytes{0, 0, 0, 0}));
    ASSERT_TRUE(holder->getImagePixelsAtX(0, 1, 1, 1, "RGBA", out.data()));
    EXPECT_EQ(asInts(out), (Bytes{255, 255, 255, 255}));

    // The caller's memory is packed to the rectangle, so a rectangle beyond
    // the pixels is refused with nothing written.
    const struct {
        std::int64_t x, y;
        // The last case's row count is 2^64 − 1, which reads as −1 if converted to a signed
        // number, so a check made in signed arithmetic could take it for a fit.
        std::uint64_t columns, rows;
        const char* map;
    } outside[] = {
        {1, 0, 2, 1, "RGBA"}, {0, 1, 1, 2, "RGB"}, {-1, 0, 1, 1, "RGBA"},
        {0, 0, 3, 1, "MATCH_I"}, {0, 0, 1, std::uint64_t(-1), "RGBA"},
    };
    for (const auto& rectangle : outside) {
        std::vector<std::uint8_t> untouched(16, 0xEE);
        EXPECT_FALSE(holder->getImagePixelsAtX(rectangle.x, rectangle.y, rectangle.columns, rectangle.rows,
                                               rectangle.map, untouched.data()));
        EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 0xEE));
    }
    // Created after the rectangles, so it counts only the unknown map. The holder's own byte order
    // is no map name either.
    AssertionCatcher assertions;
    EXPECT_FALSE(holder->getImagePixelsAtX(0, 0, 1, 1, "BGRA", out.data()));
    EXPECT_EQ(assertions.messages().size(), 1);
}

TEST(PixelsHolderExchange, SetMaps)
{
    // Opaque pixels on the left, half-transparent ones (alpha 128) on the right.
    const Bytes base = {0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 255, 0, 0, 0, 128};
    // At alpha 128, full cyan is red 0 with green and blue 255, stored as 255 × 128 / 255 = 128;
    // grey 200 is stored as 200 × 128 / 255 = 100. RGBA differs: it replaces the alpha and takes
    // the colours as they come, so what a get in RGBA returned need not go back unchanged where
    // alpha is below 255.
    const struct {
        const char* map;
        Bytes in;
        Bytes expected;
    } cases[] = {
        // No ink is white, full black is black; colour is premultiplied by the alpha already there.
        {"MATCH_CMYK", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0},
         {255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0, 255, 128, 128, 0, 128}},
        {"MATCH_I", {200, 200, 10, 255}, {200, 200, 200, 255, 100, 100, 100, 128, 10, 10, 10, 255, 128, 128, 128, 128}},
        {"MATCH_RGB", {255, 0, 0, 0, 255, 0, 1, 2, 3, 255, 255, 255},
         {0, 0, 255, 255, 0, 128, 0, 128, 3, 2, 1, 255, 128, 128, 128, 128}},
        // Written as given, red and blue exchanged.
        {"RGBA", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
    };
    for (const auto& testCase : cases) {
        // A new holder for each map, because the RGBA case overwrites the alphas that the others
        // multiply by.
        auto holder = holderOf(2, 2, base);
        holder->setImageBufferDirty(false);
        std::vector<std::uint8_t> in(testCase.in.begin(), testCase.in.end());
        ASSERT_TRUE(holder->setImagePixelsAtX(0, 0, 2, 2, testCase.map, in.data())) << testCase.map;
        EXPECT_EQ(packedBytes(*holder), testCase.expected) << testCase.map;
        EXPECT_TRUE(holder->isImageBufferDirty());
    }
}

TEST(PixelsHolderExchange, SetBeyondTheEdgesOrInAnUnknownMapFails)
{
    auto holder = holderOf(2, 2, kFixture);
    const std::vector<std::uint8_t> in(64, 9);
    // RGB is refused here although a get accepts it. y = 2 is the first row past the end, and {1,
    // 0, 2, 1} starts inside but reaches column 2.
    const struct {
        std::int64_t x, y;
        std::uint64_t columns, rows;
        const char* map;
    } refused[] = {
        {1, 0, 2, 1, "RGBA"}, {0, 2, 1, 1, "RGBA"}, {-1, 0, 1, 1, "RGBA"},
        {0, 0, 3, 2, "MATCH_I"}, {0, 0, 2, 2, "RGB"}, {0, 0, 2, 2, "CMYK"},
    };
    for (const auto& rectangle : refused) {
        AssertionCatcher assertions;
        EXPECT_FALSE(holder->setImagePixelsAtX(rectangle.x, rectangle.y, rectangle.columns, rectangle.rows,
                                               rectangle.map, in.data()));
        EXPECT_EQ(assertions.messages().size(), 1) << rectangle.map;
    }
    EXPECT_EQ(packedBytes(*holder), kFixture);
}

TEST(PixelsHolderExchange, AnyTransparentPixel)
{
    EXPECT_FALSE(holderOf(2, 1, {1, 2, 3, 255, 4, 5, 6, 255})->holderHasAnyTransparentPixel());
    EXPECT_TRUE(holderOf(2, 1, {1, 2, 3, 255, 4, 5, 6, 254})->holderHasAnyTransparentPixel());
    // Wide rows, whose alphas are looked at many at once: one pixel below 255
    // anywhere counts; the clear padding after each row does not.
    constexpr std::size_t width = 37, height = 3;
    // The first pixel, the last of row 0, one inside row 2 (91 = 2 × 37 + 17) and the last of all.
    // 37 is no multiple of 4, 8 or 16, so a scan in such groups leaves a remainder, and the row's
    // 148 bytes are followed by 44 bytes of padding up to 192.
    for (const std::size_t at : {std::size_t(0), std::size_t(36), std::size_t(2 * width + 17), width * height - 1}) {
        Bytes bytes(width * height * 4, 255);
        bytes[at * 4 + 3] = 0;
        EXPECT_TRUE(holderOf(width, height, bytes)->holderHasAnyTransparentPixel()) << at;
        bytes[at * 4 + 3] = 255;
        bytes[at * 4] = 0; // a colour byte of 0 is no alpha
        EXPECT_FALSE(holderOf(width, height, bytes)->holderHasAnyTransparentPixel()) << at;
    }
}

TEST(PixelsHolderExchange, ByteStreamsInEitherOrder)
{
    // Rows of 8 bytes in a buffer whose rows are 64 bytes long.
    const Bytes holderBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes swapped = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16};
    // Offsets count packed bytes, 8 a row, without the padding. {6, 5} starts in the middle of a
    // pixel and crosses into row 1, so red and blue have to be exchanged by position within the
    // pixel; {12, 100} is cut to the 4 bytes left, and an offset at the end answers 0.
    const struct {
        std::uint64_t offset, count, answered;
    } ranges[] = {
        {0, 16, 16}, {8, 8, 8}, {6, 5, 5}, {12, 100, 4}, {16, 4, 0}, {3, 1, 1},
    };
    for (bool exportHolder : {false, true}) {
        auto holder = holderOf(2, 2, holderBytes);
        // The flag only changes how the bytes are read: the same values now count as red, green,
        // blue, alpha, so the RGBA copy leaves their order alone.
        holder->setIsExportWandHolder(exportHolder);
        for (const auto& range : ranges) {
            std::vector<std::uint8_t> rgba(32, 0xEE);
            std::vector<std::uint8_t> raw(32, 0xEE);
            EXPECT_EQ(holder->ZVOSF_CopyRGBABytesToBuffer(rgba.data(), range.offset, range.count), range.answered);
            EXPECT_EQ(holder->copyHolderBytesToBuffer(raw.data(), range.offset, range.count), range.answered);
            const Bytes& inRGBA = exportHolder ? holderBytes : swapped;
            for (std::uint64_t i = 0; i < range.answered; ++i) {
                EXPECT_EQ(rgba[i], inRGBA[range.offset + i]) << exportHolder << " at " << range.offset + i;
                EXPECT_EQ(raw[i], holderBytes[range.offset + i]) << range.offset + i;
            }
            EXPECT_EQ(rgba[range.answered], 0xEE);
        }
    }
}

TEST(PixelsHolderExchange, NativeBytesWithInvertedAlpha)
{
    const Bytes bgra = {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 100, 1, 2, 3, 4};
    const Bytes rgba = {30, 20, 10, 255, 60, 50, 40, 0, 90, 80, 70, 100, 3, 2, 1, 4};
    // Both holders show the same picture, so one result serves both: blue, green, red and 255 −
    // alpha, such as 100 to 155. The colours are not scaled, even at alpha 0.
    const Bytes expected = {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 155, 1, 2, 3, 251};
    for (bool exportHolder : {false, true}) {
        auto holder = holderOf(2, 2, exportHolder ? rgba : bgra);
        holder->setIsExportWandHolder(exportHolder);
        std::vector<std::uint8_t> out(16);
        ASSERT_TRUE(holder->ZVOSF_GetNatviRGBOpixelsToBuffer(out.data(), 2, 2));
        EXPECT_EQ(asInts(out), expected) << exportHolder;
        // A smaller size takes the top left corner of the pixels, not a scaled image.
        std::vector<std::uint8_t> small(4);
        ASSERT_TRUE(holder->ZVOSF_GetNatviRGBOpixelsToBuffer(small.data(), 1, 1));
        EXPECT_EQ(asInts(small), (Bytes{10, 20, 30, 0}));
        // More than the pixels hold.
        std::vector<std::uint8_t> untouched(64, 0xEE);
        EXPECT_FALSE(holder->ZVOSF_GetNatviRGBOpixelsToBuffer(untouched.data(), 3, 2));
        EXPECT_FALSE(holder->ZVOSF_GetNatviRGBOpixelsToBuffer(untouched.data(), 2, 3));
        EXPECT_EQ(untouched, std::vector<std::uint8_t>(64, 0xEE));
    }
}

TEST(PixelsHolderExchange, ChannelPlanes)
{
    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Channels 0 to 3 are red, green, blue and alpha. In the blue-first order red is each pixel's
    // third byte: 3, 7, 11, 15.
    const Bytes planesOfBGRA[4] = {{3, 7, 11, 15}, {2, 6, 10, 14}, {1, 5, 9, 13}, {4, 8, 12, 16}};
    const Bytes planesOfRGBA[4] = {{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}};
    for (bool exportHolder : {false, true}) {
        auto holder = holderOf(2, 2, bgra);
        holder->setIsExportWandHolder(exportHolder);
        for (int channel = 0; channel < 4; ++channel) {
            std::vector<std::uint8_t> preview(4);
            std::vector<std::uint8_t> layer(4);
            ASSERT_TRUE(holder->ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(channel, preview.data()));
            ASSERT_TRUE(holder->ZVOSF_Save_PSD_GetBytesOfRGBAForChannel(channel, layer.data()));
            // The preview planes follow the export flag; the layer planes do not and take the
            // bytes as blue, green, red, alpha either way.
            EXPECT_EQ(asInts(preview), exportHolder ? planesOfRGBA[channel] : planesOfBGRA[channel]);
            EXPECT_EQ(asInts(layer), planesOfBGRA[channel]);
        }
        std::vector<std::uint8_t> out(4);
        EXPECT_FALSE(holder->ZVOSF_Save_PSD_GetBytesOfRGBAForChannel(4, out.data()));
        EXPECT_FALSE(holder->ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(-1, out.data()));
    }
}

TEST(PixelsHolderExchange, MaskPlaneHidesWhereTheMaskIsBlack)
{
    // Opaque white shows, opaque black hides, a transparent pixel is the
    // edge's grey, mid grey at half alpha is half grey over the edge.
    auto holder = holderOf(2, 2, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 64, 64, 64, 128});
    // The mask value is the stored grey plus the edge grey times (255 − alpha) / 255. For the last
    // pixel that is 64 + 255 × 127 / 255 = 191 over white and 64 over black; 64 is already
    // premultiplied, from 128 at alpha 128.
    const struct {
        std::uint8_t edgeGrey;
        Bytes expected;
    } cases[] = {
        {255, {255, 0, 255, 191}},
        {0, {255, 0, 0, 64}},
    };
    for (const auto& testCase : cases) {
        std::vector<std::uint8_t> out(4, 0xEE);
        ASSERT_TRUE(holder->ZVOSF_Save_PSD_Layer_GetMaskBytesintoBuffer(out.data(), testCase.edgeGrey));
        EXPECT_EQ(asInts(out), testCase.expected) << int(testCase.edgeGrey);
    }
}

TEST(PixelsHolderExchange, RGBBytesForTIFF)
{
    auto holder = holderOf(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The method allocates the 2 × 2 × 3 = 12 bytes and hands them over through the pointer; the
    // caller releases them with free(). Colours are written as stored, without dividing by the
    // alpha, which is dropped.
    std::uint8_t* rgb = nullptr;
    ASSERT_TRUE(holder->ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(&rgb));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(Bytes(rgb, rgb + 12), (Bytes{3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13}));
    std::free(rgb);
}

TEST(PixelsHolderExchange, TIFFOfRowBandsAsksForEachBandOnceInOrder)
{
    // Rows of 4000 bytes: a band holds 32 rows (128 kB), so 700 rows are 22
    // bands, each filled while the one before is written.
    constexpr std::uint32_t width = 1000, height = 700;
    std::vector<std::pair<std::size_t, std::size_t>> asked;
    // Values depend on the absolute row, first + row, so a band written in the wrong place would
    // change the decoded pixels: row 32, the start of the second band, begins with 32 × 7 = 224.
    // asked is appended without a lock, so calls must not overlap and must all be over on return.
    const auto fill = [&](std::size_t first, std::size_t rows, std::uint8_t* rgba) {
        asked.emplace_back(first, rows);
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t value = std::uint8_t((first + row) * 7 + x);
                std::uint8_t* pixel = rgba + (row * width + x) * 4;
                pixel[0] = value, pixel[1] = std::uint8_t(value / 2), pixel[2] = 0, pixel[3] = 255;
            }
    };
    const QByteArray tiff = ZVLayerPixelsHolder::tiffDataWithRowBands(width, height, fill);
    std::vector<std::pair<std::size_t, std::size_t>> bands;
    for (std::size_t first = 0; first < height; first += 32)
        bands.emplace_back(first, std::min<std::size_t>(32, height - first));
    EXPECT_EQ(asked, bands);
    const auto decoded = ZVImageBuffer::initWithTIFFData(tiff);
    ASSERT_TRUE(decoded);
    // One flag in place of an EXPECT for each of the 700,000 pixels; the loops stop at the first
    // difference.
    bool same = true;
    for (std::size_t y = 0; y < height && same; ++y)
        for (std::size_t x = 0; x < width && same; ++x) {
            const auto* pixel = static_cast<const std::uint8_t*>(decoded->bytes()) + y * decoded->rowBytes() + x * 4;
            const std::uint8_t value = std::uint8_t(y * 7 + x);
            same = pixel[0] == 0 && pixel[1] == std::uint8_t(value / 2) && pixel[2] == value && pixel[3] == 255;
        }
    EXPECT_TRUE(same);
}

TEST(PixelsHolderExchange, TIFFRepresentationReadsBackAsTheSamePixels)
{
    // The fixture's pixel at alpha 51 makes this strict: its red of 51 must come back exactly, so
    // the premultiplied value has to survive writing and decoding, and so must the transparent
    // pixel.
    auto holder = holderOf(2, 2, kFixture);
    const QByteArray tiff = holder->tiffRepresenation();
    ASSERT_FALSE(tiff.isEmpty());
    auto decoded = ZVImageBuffer::initWithTIFFData(tiff);
    ASSERT_TRUE(decoded);
    auto back = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(decoded);
    EXPECT_EQ(packedBytes(*back), kFixture);
}

}  // namespace ZVLayerPixelsHolderExchangeTest
