// The web optimisers read back with the codec libraries, and the quantiser's
// promises as properties over generated pictures.

#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"
#include "support/WebFileReadBack.h"

#include <gtest/gtest.h>

#include <webp/decode.h>

#include <random>
#include <set>

namespace WebOptimizersTest {

using namespace opensave;

namespace {

// A picture whose rows are padded up to a multiple of 64 bytes: 33 pixels of 4 bytes take 132
// bytes and get rows of 192. Code that walks the bytes has to step by rowBytes, not by width. The
// vector starts zeroed, so a fresh 4-byte picture is transparent black.
struct Pixels {
    std::size_t width, height, rowBytes;
    std::vector<std::uint8_t> bytes;
    Pixels(std::size_t w, std::size_t h, std::size_t bytesPerPixel)
        : width(w), height(h), rowBytes((w * bytesPerPixel + 63) / 64 * 64), bytes(rowBytes * h)
    {
    }
    // Lends the pointer without handing over the bytes, so the description holds only while this
    // object lives and its vector is not reallocated. Height comes before width in the
    // initialiser.
    imagelib::BufferDescription description() { return {bytes.data(), height, width, rowBytes}; }
    std::uint8_t* at(std::size_t x, std::size_t y, std::size_t bytesPerPixel)
    {
        return bytes.data() + y * rowBytes + x * bytesPerPixel;
    }
};

// Red runs 0 to 255 across and green 0 to 255 down. Both sides must be at least 2, since width - 1
// and height - 1 are divisors.
Pixels gradientRGB(std::size_t width, std::size_t height, std::size_t bytesPerPixel)
{
    Pixels pixels(width, height, bytesPerPixel);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.at(x, y, bytesPerPixel);
            p[0] = std::uint8_t(x * 255 / (width - 1));
            p[1] = std::uint8_t(y * 255 / (height - 1));
            // Wraps after 255, which puts a sharp edge in blue once x + y reaches 256.
            p[2] = std::uint8_t((x + y) % 256);
            if (bytesPerPixel == 4)
                p[3] = 255;
        }
    return pixels;
}

TEST(WebOptimizers, JPEGIsBaselineWithLibjpegsTablesAndHalvedChromaBelowNinety)
{
    // 40 × 3 = 120 bytes of pixels lie in rows of 128, so the writer has to step over 8 bytes of
    // padding.
    Pixels rgb = gradientRGB(40, 24, 3);
    // 89 and 90 stand on either side of the change in chroma sampling.
    for (const int quality : {20, 60, 89, 90, 100}) {
        SCOPED_TRACE(quality);
        const QByteArray file = ZVSWJPEGOptimizer::writeJPEGBuffer(rgb.description(), quality);
        const auto tables = webreadback::tablesOfJPEG(file);
        ASSERT_TRUE(tables.has_value());
        const auto expected = webreadback::libjpegTablesForQuality(quality);
        EXPECT_EQ(tables->luminance, expected.luminance);
        EXPECT_EQ(tables->chrominance, expected.chrominance);
        EXPECT_FALSE(tables->progressive);
        // A luma factor of 2 in both directions means chroma at half the width and half the
        // height; 1 means chroma at full size.
        EXPECT_EQ(tables->lumaHorizontalSampling, quality < 90 ? 2 : 1);
        EXPECT_EQ(tables->lumaVerticalSampling, quality < 90 ? 2 : 1);
        // Looks for the marker names in the raw bytes, so neither a profile nor camera data may be
        // written at these qualities.
        EXPECT_FALSE(file.contains("ICC_PROFILE"));
        EXPECT_FALSE(file.contains("Exif"));
    }
    // A description without pixels gives an empty array instead of a file.
    EXPECT_TRUE(ZVSWJPEGOptimizer::writeJPEGBuffer({}, 80).isEmpty());
}

TEST(WebOptimizers, PNGTruecolourKeepsEveryByte)
{
    Pixels rgba = gradientRGB(33, 17, 4);
    // Only alpha changes here; the colour beneath stays. As four bytes are compared below, a
    // writer that cleared the colour of transparent pixels would fail.
    rgba.at(3, 4, 4)[3] = 0;
    rgba.at(5, 6, 4)[3] = 77;
    const auto withAlpha = webreadback::readPNG(ZVSWPNGOptimizer::writeRGBABuffer(rgba.description()));
    ASSERT_TRUE(withAlpha.has_value());
    EXPECT_EQ(withAlpha->colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    Pixels rgb = gradientRGB(33, 17, 3);
    const auto opaque = webreadback::readPNG(ZVSWPNGOptimizer::writeRGBBuffer(rgb.description()));
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(opaque->colorType, PNG_COLOR_TYPE_RGB);
    for (std::size_t y = 0; y < 17; ++y)
        for (std::size_t x = 0; x < 33; ++x) {
            ASSERT_EQ(std::memcmp(withAlpha->at(x, y), rgba.at(x, y, 4), 4), 0) << x << "," << y;
            ASSERT_EQ(std::memcmp(opaque->at(x, y), rgb.at(x, y, 3), 3), 0) << x << "," << y;
        }
}

TEST(WebOptimizers, PalettePNGAndGIFCarryIndexesTableAndOnlyTheTransparentAlpha)
{
    // Red and green each differ for every entry, and so does blue, because 7 is odd and the
    // product is kept modulo 256. Entry 100 is (100, 155, 188). One channel is therefore enough to
    // tell a misplaced entry.
    std::uint8_t table[ZVQuantizer::kColorTableBytes] = {};
    for (int entry = 0; entry < 256; ++entry) {
        table[3 * entry] = std::uint8_t(entry);
        table[3 * entry + 1] = std::uint8_t(255 - entry);
        table[3 * entry + 2] = std::uint8_t(entry * 7);
    }
    struct Case {
        int colors, transparent, bitDepth;
    };
    // The bit depth is the smallest that holds the indexes: 2 colours need 1 bit, 4 need 2, 16
    // need 4 and 256 need 8. The transparent entries cover none, the first and ones further in.
    for (const Case c : {Case{2, -1, 1}, Case{4, 2, 2}, Case{16, 0, 4}, Case{256, 200, 8}}) {
        SCOPED_TRACE(c.colors);
        Pixels indexes(13, 5, 1);
        // The constructor gave rows of 64 bytes. Row length and bytes have to change together, and
        // without padding the whole vector can be compared with the decoded indexes below.
        indexes.rowBytes = 13; // as the callers pass them: width bytes a row
        indexes.bytes.assign(13 * 5, 0);
        // 37 is odd and the colour counts are powers of two, so the indexes step through the table
        // without early repeats: the 65 pixels use each entry of the small tables and 65 different
        // ones of the 256.
        for (std::size_t i = 0; i < indexes.bytes.size(); ++i)
            indexes.bytes[i] = std::uint8_t((i * 37) % std::size_t(c.colors));

        const auto png = webreadback::readPNG(
            ZVSWPNGOptimizer::writePaletteBuffer(indexes.description(), true, table, c.colors, c.transparent));
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->colorType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png->bitDepth, c.bitDepth);
        ASSERT_EQ(int(png->palette.size()), c.colors);
        for (int entry = 0; entry < c.colors; ++entry)
            ASSERT_EQ(png->palette[std::size_t(entry)].green, table[3 * entry + 1]);
        if (c.transparent < 0) {
            EXPECT_TRUE(png->alphas.empty());
        } else {
            // The alpha list may end before the palette does, and entries after its end are
            // opaque. For transparent entry 200 it holds 201 values, 200 times 255 and then 0; for
            // entry 0 it is a single 0.
            std::vector<png_byte> expected(std::size_t(c.transparent) + 1, 255);
            expected.back() = 0;
            EXPECT_EQ(png->alphas, expected);
        }
        EXPECT_EQ(png->pixels, indexes.bytes);

        const auto gif = webreadback::readGIF(
            ZVSWGIFOptimizer::writeGIFBuffer(indexes.description(), table, c.colors, c.transparent));
        ASSERT_TRUE(gif.has_value());
        // Holds for the case without transparency too.
        EXPECT_TRUE(gif->is89a);
        EXPECT_EQ(gif->transparentIndex, c.transparent);
        ASSERT_EQ(int(gif->colors.size()), c.colors);
        for (int entry = 0; entry < c.colors; ++entry)
            ASSERT_EQ(gif->colors[std::size_t(entry)].Blue, table[3 * entry + 2]);
        EXPECT_EQ(gif->indexes, indexes.bytes);
    }
    // Without transparency asked the index is not written.
    Pixels one(1, 1, 1);
    // Entry 0 is named as transparent but the flag is false, and the flag decides.
    const auto opaque = webreadback::readPNG(ZVSWPNGOptimizer::writePaletteBuffer(one.description(), false, table, 2, 0));
    ASSERT_TRUE(opaque.has_value());
    EXPECT_TRUE(opaque->alphas.empty());
    // A table size GIF cannot hold.
    EXPECT_TRUE(ZVSWGIFOptimizer::writeGIFBuffer(one.description(), table, 3, -1).isEmpty());
}

TEST(WebOptimizers, WebPIsLossyAtTheQuality)
{
    Pixels rgbx = gradientRGB(64, 32, 4);
    const QByteArray low = ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(rgbx.description(), 5);
    const QByteArray high = ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(rgbx.description(), 95);
    ASSERT_TRUE(low.startsWith("RIFF"));
    // Only the order of the sizes is checked, since the exact lengths depend on the encoder.
    EXPECT_LT(low.size(), high.size());
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(high.constData()), std::size_t(high.size()), &features),
              VP8_STATUS_OK);
    EXPECT_EQ(features.width, 64);
    EXPECT_EQ(features.height, 32);
    EXPECT_FALSE(features.has_alpha);
    EXPECT_EQ(features.format, 1); // lossy
}

// ---- The quantiser ----

struct Quantized {
    // One byte a pixel with no row padding, so pixel (x, y) is at y * width + x, unlike in Pixels.
    std::vector<std::uint8_t> indexes;
    // Packed as 0xRRGGBB, the same form colorAt gives, so the two compare directly.
    std::vector<quint32> palette;
    int transparentIndex = -1;
};

Quantized quantize(Pixels& rgba, int colors, bool supportAlpha, const QList<quint32>& locked = {},
                   const QList<quint32>& ignored = {})
{
    Quantized result;
    // The quantiser writes through a bare pointer, so the room must exist before the call.
    result.indexes.resize(rgba.width * rgba.height);
    std::uint8_t table[ZVQuantizer::kColorTableBytes];
    int count = 0;
    // EXPECT, because the ASSERT macros return without a value and this function has one to
    // return.
    EXPECT_TRUE(ZVQuantizer::quantizeRGBBuffer(rgba.description(), colors, result.indexes.data(), table, &count,
                                               supportAlpha, &result.transparentIndex, locked, ignored));
    // The table is not initialised; only its first count entries are read.
    for (int entry = 0; entry < count; ++entry)
        result.palette.push_back(quint32(table[3 * entry]) << 16 | quint32(table[3 * entry + 1]) << 8
                                 | table[3 * entry + 2]);
    return result;
}

// Leaves alpha out, so a transparent pixel still answers with the colour stored beneath it.
quint32 colorAt(Pixels& rgba, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = rgba.at(x, y, 4);
    return quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
}

// The squared distance, which orders colours as the root would. Its largest value, 3 × 255² =
// 195075, fits an int.
int distance(quint32 a, quint32 b)
{
    const int dr = int(a >> 16 & 255) - int(b >> 16 & 255), dg = int(a >> 8 & 255) - int(b >> 8 & 255),
              db = int(a & 255) - int(b & 255);
    return dr * dr + dg * dg + db * db;
}

// With distinctColors 0 each pixel draws its own colour; otherwise pixels pick from a pool of that
// size. The pool may repeat a colour or have one never picked, so the number is an upper limit.
// The generator's sequence is fixed by the standard, so a seed gives the same picture on each run.
Pixels randomPicture(std::size_t width, std::size_t height, unsigned seed, int distinctColors)
{
    std::mt19937 random(seed);
    std::vector<quint32> colors;
    for (int i = 0; i < distinctColors; ++i)
        colors.push_back(random() & 0xffffff);
    Pixels pixels(width, height, 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const quint32 color = distinctColors > 0 ? colors[random() % colors.size()] : random() & 0xffffff;
            std::uint8_t* p = pixels.at(x, y, 4);
            p[0] = std::uint8_t(color >> 16);
            p[1] = std::uint8_t(color >> 8);
            p[2] = std::uint8_t(color);
            p[3] = 255;
        }
    return pixels;
}

// Every pixel takes an entry no farther than any other; the table has no
// more than the asked colours.
void expectNearestMapping(Pixels& rgba, const Quantized& q, int asked)
{
    ASSERT_LE(int(q.palette.size()), asked);
    for (std::size_t y = 0; y < rgba.height; ++y)
        for (std::size_t x = 0; x < rgba.width; ++x) {
            const std::uint8_t index = q.indexes[y * rgba.width + x];
            ASSERT_LT(index, q.palette.size());
            // Pixels on the transparent entry are not measured, and below that entry is no
            // candidate for the others: an opaque pixel of its very colour must still go to an
            // opaque entry.
            if (int(index) == q.transparentIndex)
                continue;
            const quint32 color = colorAt(rgba, x, y);
            for (std::size_t entry = 0; entry < q.palette.size(); ++entry)
                if (int(entry) != q.transparentIndex)
                    ASSERT_LE(distance(color, q.palette[index]), distance(color, q.palette[entry]));
        }
}

TEST(ZVQuantizer, NeverMoreThanAskedAndEveryPixelAtItsNearestEntry)
{
    for (const int asked : {2, 3, 16, 64, 256}) {
        SCOPED_TRACE(asked);
        // Seeded with the count, so each round has another picture.
        Pixels photo = randomPicture(61, 47, unsigned(asked), 0);
        const Quantized q = quantize(photo, asked, false);
        EXPECT_EQ(q.transparentIndex, -1);
        EXPECT_GE(int(q.palette.size()), std::min(asked, 2));
        expectNearestMapping(photo, q, asked);
    }
    // Red equals x and the 64 rows have different greens, so the 16384 pixels all differ in colour
    // and far exceed the table.
    Pixels gradient = gradientRGB(256, 64, 4);
    // Indexes are single bytes, so entries past 256 could not be addressed.
    const Quantized q = quantize(gradient, 300, false); // kept to 256
    expectNearestMapping(gradient, q, 256);
    EXPECT_GT(q.palette.size(), 200u);
}

TEST(ZVQuantizer, NDistinctColoursComeBackExactly)
{
    for (const int n : {2, 7, 100, 256}) {
        SCOPED_TRACE(n);
        Pixels picture = randomPicture(50, 40, unsigned(n) + 10, n);
        // Collected from the pixels instead of taken from n, because draws can repeat or be
        // missed. The quantiser is then asked for exactly this number.
        std::set<quint32> present;
        for (std::size_t y = 0; y < 40; ++y)
            for (std::size_t x = 0; x < 50; ++x)
                present.insert(colorAt(picture, x, y));
        const Quantized q = quantize(picture, int(present.size()), false);
        // Compared as sets: the order of the entries is free.
        EXPECT_EQ(std::set<quint32>(q.palette.begin(), q.palette.end()), present);
        for (std::size_t y = 0; y < 40; ++y)
            for (std::size_t x = 0; x < 50; ++x)
                ASSERT_EQ(q.palette[q.indexes[y * 50 + x]], colorAt(picture, x, y));
    }
}

TEST(ZVQuantizer, LockedColoursAreExactAndCountAmongTheAsked)
{
    Pixels photo = randomPicture(40, 40, 3, 0);
    // Locked colours lead the table in the order given. With 8 asked, 5 entries are left for the
    // photo.
    const QList<quint32> locked{0x123456, 0xfedcba, 0x000000};
    const Quantized q = quantize(photo, 8, false, locked);
    ASSERT_EQ(q.palette.size(), 8u);
    EXPECT_EQ(std::vector<quint32>(q.palette.begin(), q.palette.begin() + 3), std::vector<quint32>(locked.begin(), locked.end()));
    expectNearestMapping(photo, q, 8);
    // More locked colours than room: only the first ones.
    QList<quint32> many;
    // Greys 0x000000, 0x111111 up to 0x999999. With 4 asked the table is the first four, ending at
    // 0x333333, and the photo gets no entry of its own.
    for (quint32 i = 0; i < 10; ++i)
        many.push_back(i * 0x111111);
    EXPECT_EQ(quantize(photo, 4, false, many).palette, std::vector<quint32>(many.begin(), many.begin() + 4));
}

TEST(ZVQuantizer, IgnoredColoursNeverEnterAndTheirPixelsTakeTheNearest)
{
    Pixels picture = randomPicture(30, 30, 5, 6);
    std::set<quint32> present;
    for (std::size_t y = 0; y < 30; ++y)
        for (std::size_t x = 0; x < 30; ++x)
            present.insert(colorAt(picture, x, y));
    // The smallest and the largest colour present, so two different ones as long as the picture
    // has at least two.
    const QList<quint32> ignored{*present.begin(), *present.rbegin()};
    const Quantized q = quantize(picture, 16, false, {}, ignored);
    for (quint32 color : ignored)
        EXPECT_EQ(std::count(q.palette.begin(), q.palette.end(), color), 0);
    // 16 entries are more than the picture needs, so each colour that is not ignored gets its own.
    EXPECT_EQ(q.palette.size(), present.size() - 2);
    expectNearestMapping(picture, q, 16);
    // A photo too: the boxes' means stay clear of them.
    Pixels photo = randomPicture(40, 40, 9, 0);
    // Taken from the photo itself, so both surely occur in it.
    const QList<quint32> photoIgnored{colorAt(photo, 0, 0), colorAt(photo, 5, 5)};
    const Quantized p = quantize(photo, 256, false, {}, photoIgnored);
    for (quint32 color : photoIgnored)
        EXPECT_EQ(std::count(p.palette.begin(), p.palette.end(), color), 0);
    expectNearestMapping(photo, p, 256);
}

TEST(ZVQuantizer, TheTransparentEntryOnlyWhenDueAndCounted)
{
    Pixels picture = randomPicture(20, 10, 7, 4);
    // Supported but no pixel with alpha 0: no transparent entry.
    EXPECT_EQ(quantize(picture, 4, true).transparentIndex, -1);
    picture.at(3, 3, 4)[3] = 0;
    picture.at(4, 3, 4)[3] = 0;
    // Not supported: the pixel counts as its colour.
    EXPECT_EQ(quantize(picture, 4, false).transparentIndex, -1);
    const Quantized q = quantize(picture, 4, true);
    // The transparent entry comes first in the table and uses up one of the 4 asked, leaving three
    // for opaque colours.
    ASSERT_EQ(q.transparentIndex, 0);
    EXPECT_LE(q.palette.size(), 4u);
    // The entry carries the colour beneath (3, 3), the first transparent pixel in row order; (4,
    // 3) shares it whatever its own colour.
    EXPECT_EQ(q.palette[0], colorAt(picture, 3, 3));
    // Checks both directions: transparent pixels have index 0 and no opaque pixel does.
    for (std::size_t y = 0; y < 10; ++y)
        for (std::size_t x = 0; x < 20; ++x)
            ASSERT_EQ(q.indexes[y * 20 + x] == 0, picture.at(x, y, 4)[3] == 0) << x << "," << y;
    expectNearestMapping(picture, q, 4);
    // All transparent: the one entry.
    Pixels clear(3, 3, 4);
    // The picture was never filled, so its alphas are 0. The table is not padded out to the 2
    // asked.
    const Quantized none = quantize(clear, 2, true);
    EXPECT_EQ(none.palette.size(), 1u);
    EXPECT_EQ(none.transparentIndex, 0);
}

} // namespace

}  // namespace WebOptimizersTest
