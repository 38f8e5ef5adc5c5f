// Slice previews: compositing over the matte, the get-data operations read
// back with the codec libraries, generating one slice, regenerating many
// from one render or one by one, and decoding the previews.

#include "SliceDocumentTestSupport.h"
#include "support/WebFileReadBack.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMRootLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"
#include "render/ZVRenderer.h"
#include "slices/ZVSlicesController.h"

#include <gtest/gtest.h>

#include <set>

namespace SlicePreviewsTest {

namespace {

using Slice = ZVDocumentSlices::Slice;

// Counts renders and can make one encoder fail.
class WatchedSlicesController : public ZVSlicesController {
public:
    ZVSlicePixels getPixelsForPreviewInRect(const platform::Rect& rect, std::size_t* rowBytes,
                                            const ci::ColorSpace* colorSpace) override
    {
        // Notes the area and then renders for real, so a test can count the renders and still
        // check the files made from them.
        renders.push_back(rect);
        return ZVSlicesController::getPixelsForPreviewInRect(rect, rowBytes, colorSpace);
    }
    QByteArray getJPEGDataFromBuffer(const imagelib::BufferDescription& buffer,
                                     const std::optional<platform::ArchivedColor>& matte, qint32 quality) const override
    {
        // Empty data is how an encoder reports failure to its caller.
        return failJPEG ? QByteArray() : ZVSlicesController::getJPEGDataFromBuffer(buffer, matte, quality);
    }
    // Read through a virtual method so that a test can lower the limit and reach the fallback with
    // a tiny image.
    std::size_t largestUnionRenderBytes() const override { return largestUnion; }

    // Adding a slice generates its preview as well, so tests clear this list just before the call
    // they measure.
    std::vector<platform::Rect> renders;
    bool failJPEG = false;
    std::size_t largestUnion = kLargestUnionRenderBytes;
};

// Premultiplied ARGB pixels of one row each, as the renderer leaves them.
struct ARGB {
    // The order of the fields is the byte order in memory, alpha first, which Buffer::set writes
    // out one by one.
    std::uint8_t a, r, g, b;
};

// Owns pixels laid out with the controller's own row length, which may be longer than width × 4.
// They start as zeros, so a pixel that is never set is fully transparent.
struct Buffer {
    std::size_t width, height;
    std::vector<std::uint8_t> bytes;
    Buffer(std::size_t w, std::size_t h) : width(w), height(h), bytes(ZVSlicePixels::rowBytesForWidth(w) * h) {}
    explicit Buffer(const std::vector<ARGB>& row) : Buffer(row.size(), 1)
    {
        for (std::size_t x = 0; x < row.size(); ++x)
            set(x, 0, row[x]);
    }
    void set(std::size_t x, std::size_t y, ARGB p)
    {
        std::uint8_t* at = bytes.data() + y * ZVSlicePixels::rowBytesForWidth(width) + x * 4;
        at[0] = p.a;
        at[1] = p.r;
        at[2] = p.g;
        at[3] = p.b;
    }
    // Points into this buffer's bytes without copying, so the buffer must outlive the description.
    // Height comes before width in it.
    imagelib::BufferDescription description()
    {
        return {bytes.data(), height, width, ZVSlicePixels::rowBytesForWidth(width)};
    }
};

// Reads the first row only and takes the first three bytes, so it works for RGB and RGBA files but
// not for palette ones, where the byte is an index.
std::array<int, 3> rgbAt(const webreadback::PNGFile& png, std::size_t x)
{
    const std::uint8_t* p = png.at(x, 0);
    return {p[0], p[1], p[2]};
}

class SlicePreviewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Opaque pixels that differ everywhere: red x × 6, green y × 8, blue 90.
        document = slicestest::makePaintedDocument({40, 30}, [](std::size_t x, std::size_t y) {
            // The largest values are 39 × 6 = 234 and 29 × 8 = 232, so nothing wraps in a byte and
            // each position keeps its own colour.
            return slicestest::RGB{std::uint8_t(x * 6), std::uint8_t(y * 8), 90};
        });
        // The document owns the controller and this is a plain pointer into it, valid until
        // TearDown drops the document. The cast yields null if the collaborators did not install
        // the watched class.
        slices = dynamic_cast<WatchedSlicesController*>(document->slicesController());
        ASSERT_TRUE(slices);
    }
    void TearDown() override { document.reset(); }

    // The preview is generated while the slice is added, so the returned slice's cache can be read
    // at once and any format settings must already be in the map.
    Slice add(const platform::Rect& rect, const QVariantMap& settings)
    {
        ZVSliceInfo info;
        info.settings = settings;
        return slices->addSliceWithRect(rect, info, false);
    }
    static QVariantMap png24() { return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}}; }

    // The expected colour of an image pixel.
    static std::array<int, 3> expectedAt(int x, int y) { return {x * 6, y * 8, 90}; }

    // Being a member, it is in place before SetUp makes the document, which needs it to get a
    // watched controller, and it restores the previous collaborators only after TearDown has
    // released the document.
    slicestest::SliceDocumentCollaborators<WatchedSlicesController> m_collaborators;
    std::shared_ptr<ZVDocument> document;
    WatchedSlicesController* slices = nullptr;
};

} // namespace

// The rule tested is (255 − alpha) × matte / 255 + premultiplied colour, cut to a whole number.
// The matte's components are cut to bytes first: 0.25 × 255 = 63.75 counts as 63. For red at alpha
// 128 over white, 127 × 255 / 255 = 127 is added to (128, 0, 0), giving (255, 127, 127).
TEST_F(SlicePreviewsTest, CompositingOverTheMatteTruncates)
{
    struct Case {
        ARGB pixel;
        std::optional<platform::ArchivedColor> matte;
        std::array<int, 3> expected;
    };
    // × 255: 63.75, 127.5 and 31.875.
    const platform::ArchivedColor grey{platform::CalibratedRGBColorSpace, 0.25, 0.5, 0.125};
    // × 255: 127.5, 254.745 and 0.255, truncated.
    const platform::ArchivedColor fractions{platform::CalibratedRGBColorSpace, 0.5, 0.999, 0.001};
    const platform::ArchivedColor white{platform::DeviceRGBColorSpace, 1, 1, 1};
    const Case cases[] = {
        {{128, 128, 0, 0}, white, {255, 127, 127}},
        {{128, 128, 0, 0}, std::nullopt, {255, 127, 127}}, // no matte is white
        {{0, 0, 0, 0}, grey, {63, 127, 31}},
        {{255, 1, 2, 3}, grey, {1, 2, 3}},
        // 155 × 63 / 255 = 38.29, 155 × 127 / 255 = 77.2, 155 × 31 / 255 = 18.84.
        {{100, 50, 60, 70}, grey, {88, 137, 88}},
        {{0, 0, 0, 0}, fractions, {127, 254, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pixel.a) << " " << int(c.pixel.r));
        Buffer buffer({c.pixel});
        const auto png = webreadback::readPNG(slices->getPNGDataFromBuffer(buffer.description(), false, c.matte));
        ASSERT_TRUE(png.has_value());
        // Transparency was not asked for, so the file must have no alpha channel even when the
        // pixel is clear.
        EXPECT_EQ(png->colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(rgbAt(*png, 0), c.expected);
        // The palette formats composite the same way.
        const auto gif = webreadback::readGIF(slices->getGIFDataFromBuffer(buffer.description(), 2, false, c.matte, {}, {}));
        ASSERT_TRUE(gif.has_value());
        // The colour is looked up through the pixel's index, so the check does not depend on where
        // the quantiser put it in the table.
        const GifColorType entry = gif->colors[gif->indexes[0]];
        EXPECT_EQ((std::array<int, 3>{entry.Red, entry.Green, entry.Blue}), c.expected);
    }
}

// The JPEG setting s is encoded at quality 20 + 0.8 × s, so 50 becomes 20 + 40 = 60, while WebP
// takes the number unchanged.
TEST_F(SlicePreviewsTest, JPEGSettingsMapToTwentyToHundredAndWebPKeepsItsQuality)
{
    Buffer buffer(24, 16);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 24; ++x)
            buffer.set(x, y, {255, std::uint8_t(x * 10), std::uint8_t(y * 15), 40});
    for (const auto [setting, encoded] : {std::pair{0, 20}, std::pair{50, 60}, std::pair{100, 100}}) {
        SCOPED_TRACE(setting);
        // A JPEG file does not state its quality, so the test compares the quantisation tables,
        // which follow from it, with those libjpeg makes for the expected number.
        const auto tables = webreadback::tablesOfJPEG(slices->getJPEGDataFromBuffer(buffer.description(), {}, setting));
        ASSERT_TRUE(tables.has_value());
        const auto expected = webreadback::libjpegTablesForQuality(encoded);
        EXPECT_EQ(tables->luminance, expected.luminance);
        EXPECT_EQ(tables->chrominance, expected.chrominance);
    }
    // Over the matte in JPEG too: a half-transparent red block over white,
    // beside an opaque one read as it is.
    for (const auto [pixel, expected] : {std::pair{ARGB{128, 128, 0, 0}, std::array<int, 3>{255, 127, 127}},
                                         std::pair{ARGB{255, 20, 200, 90}, std::array<int, 3>{20, 200, 90}}}) {
        // One flat colour fills the block, so neither the 8 × 8 transform nor shared chroma can
        // mix in a neighbour, and a tolerance of 2 is enough for rounding.
        Buffer block(16, 16);
        for (std::size_t y = 0; y < 16; ++y)
            for (std::size_t x = 0; x < 16; ++x)
                block.set(x, y, pixel);
        const QByteArray file = slices->getJPEGDataFromBuffer(block.description(), {}, 100);
        // The reader is given a view of the file's bytes, so the byte array has to stay alive
        // during the call.
        const auto pages = opensave::readJPEG({reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())});
        ASSERT_TRUE(pages.has_value());
        // Row 8, column 8, at four bytes a pixel.
        const std::uint8_t* decoded = pages->front().description().row(8) + 8 * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(decoded[c], expected[std::size_t(c)], 2) << c;
    }
    // WebP: the same file as the optimiser makes at 50 of the composited pixels.
    std::vector<std::uint8_t> rgbx(ZVSlicePixels::rowBytesForWidth(24) * 16);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 24; ++x) {
            // The source pixels are opaque, so compositing leaves their colours alone and the
            // expected input is the same picture with red first and alpha moved to the end.
            std::uint8_t* p = rgbx.data() + y * ZVSlicePixels::rowBytesForWidth(24) + x * 4;
            p[0] = std::uint8_t(x * 10);
            p[1] = std::uint8_t(y * 15);
            p[2] = 40;
            p[3] = 255;
        }
    const QByteArray direct = opensave::ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(
        {rgbx.data(), 16, 24, ZVSlicePixels::rowBytesForWidth(24)}, 50);
    // Equal bytes show that 50 reached the encoder as 50; the JPEG mapping would have made it 60.
    // The unequal file at 90 shows that the setting is not ignored.
    EXPECT_EQ(slices->getWebPDataFromBuffer(buffer.description(), {}, 50), direct);
    EXPECT_NE(slices->getWebPDataFromBuffer(buffer.description(), {}, 90), direct);
}

// An alpha channel is written when it is asked for and at least one pixel is not opaque; the three
// cases cover both conditions met and either one missing.
TEST_F(SlicePreviewsTest, PNG24HasAlphaOnlyWhenAskedAndNeeded)
{
    // (64, 32, 0) at alpha 128 un-premultiplies to 128 (127.5 rounded), 64, 0.
    Buffer translucent({{128, 64, 32, 0}, {255, 1, 2, 3}, {0, 0, 0, 0}});
    const auto withAlpha = webreadback::readPNG(slices->getPNGDataFromBuffer(translucent.description(), true, {}));
    ASSERT_TRUE(withAlpha.has_value());
    ASSERT_EQ(withAlpha->colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    const auto rgba = [&](std::size_t x) {
        const std::uint8_t* p = withAlpha->at(x, 0);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Red is 64 × 255 / 128 = 127.5, up to 128, and green 32 × 255 / 128 = 63.75, up to 64. This
    // direction rounds, unlike compositing, which cuts fractions off.
    EXPECT_EQ(rgba(0), (std::array<int, 4>{128, 64, 0, 128}));
    EXPECT_EQ(rgba(1), (std::array<int, 4>{1, 2, 3, 255}));
    // Only the alpha of a clear pixel is checked, since its colour cannot be recovered from
    // premultiplied zeros.
    EXPECT_EQ(rgba(2)[3], 0);
    // The caller's pixels stay as they were.
    EXPECT_EQ(translucent.bytes[0], 128);
    // Had the un-premultiplying been done in place, this byte would now be 128. The same buffer is
    // encoded again below, so it has to be intact.
    EXPECT_EQ(translucent.bytes[1], 64);

    // Not asked: opaque over the matte.
    const auto notAsked = webreadback::readPNG(slices->getPNGDataFromBuffer(translucent.description(), false, platform::ArchivedColor{platform::CalibratedRGBColorSpace, 0, 0, 0}));
    ASSERT_TRUE(notAsked.has_value());
    EXPECT_EQ(notAsked->colorType, PNG_COLOR_TYPE_RGB);
    // Over black the matte adds nothing, so the premultiplied colour itself comes out: (64, 32,
    // 0).
    EXPECT_EQ(rgbAt(*notAsked, 0), (std::array<int, 3>{64, 32, 0}));
    // Asked but every pixel opaque: RGB.
    Buffer opaque({{255, 9, 8, 7}});
    const auto allOpaque = webreadback::readPNG(slices->getPNGDataFromBuffer(opaque.description(), true, {}));
    ASSERT_TRUE(allOpaque.has_value());
    EXPECT_EQ(allOpaque->colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(rgbAt(*allOpaque, 0), (std::array<int, 3>{9, 8, 7}));
}

// Alpha 1 is the hard case: almost clear, yet it must be composited as 254 + (1, 0, 0) and stay
// opaque in the file. Only an alpha of exactly 0 may map to the transparent entry.
TEST_F(SlicePreviewsTest, PaletteFormatsMakeOnlyAlphaZeroTransparent)
{
    // Alpha 0, alpha 1 (composited over white: 255, 254, 254) and blue.
    Buffer buffer({{0, 0, 0, 0}, {1, 1, 0, 0}, {255, 0, 0, 255}});
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        ZVSliceColorTable table;
        const auto png = webreadback::readPNG(
            slices->getPNGIndexedDataFromBuffer(buffer.description(), 8, asked, {}, {}, {}, &table));
        const auto gif = webreadback::readGIF(slices->getGIFDataFromBuffer(buffer.description(), 8, asked, {}, {}, {}));
        ASSERT_TRUE(png.has_value());
        ASSERT_TRUE(gif.has_value());
        // The count is the same either way: with transparency the clear pixel takes an entry of
        // its own, without it the pixel turns white and needs one for that.
        EXPECT_EQ(table.count, 3); // transparent or white, and two
        // The length does not follow the count: it is 2304 for 3 colours here and for 2 in
        // OnlyGIFKeepsItsColourTable.
        EXPECT_EQ(table.data.size(), 2304);
        const auto colorOf = [&](std::size_t x) {
            const png_color c = png->palette[png->at(x, 0)[0]];
            return std::array<int, 3>{c.red, c.green, c.blue};
        };
        EXPECT_EQ(colorOf(1), (std::array<int, 3>{255, 254, 254}));
        EXPECT_EQ(colorOf(2), (std::array<int, 3>{0, 0, 255}));
        // PNG and GIF must give the pixels the same indexes, so both writers have to work from the
        // same quantised picture.
        EXPECT_EQ(gif->indexes, std::vector<std::uint8_t>({png->at(0, 0)[0], png->at(1, 0)[0], png->at(2, 0)[0]}));
        if (asked) {
            const int transparent = png->at(0, 0)[0];
            // The list of alphas may be shorter than the palette, with the rest counting as
            // opaque, so the index is checked before it is used.
            ASSERT_LT(std::size_t(transparent), png->alphas.size());
            EXPECT_EQ(png->alphas[std::size_t(transparent)], 0);
            // One zero in all proves that the alpha 1 pixel did not get a transparent entry too.
            EXPECT_EQ(std::count(png->alphas.begin(), png->alphas.end(), 0), 1);
            EXPECT_EQ(gif->transparentIndex, transparent);
        } else {
            EXPECT_TRUE(png->alphas.empty());
            EXPECT_EQ(gif->transparentIndex, -1);
            EXPECT_EQ(colorOf(0), (std::array<int, 3>{255, 255, 255}));
        }
    }
}

// The table size is the next power of two, at least 2 and at most 256: 3 gives 4, 5 gives 8, 129
// gives 256, and 300 is held at 256.
TEST_F(SlicePreviewsTest, TableSizesFollowTheReturnedCount)
{
    for (const auto [count, size] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 4}, std::pair{5, 8},
                                     std::pair{129, 256}, std::pair{300, 256}})
        EXPECT_EQ(ZVSlicesController::colorTableSizeForCount(count), size) << count;
    // As written: pictures of 3, 5 and 129 distinct colours.
    for (const auto [colors, size] : {std::pair{3, 4}, std::pair{5, 8}, std::pair{129, 256}}) {
        SCOPED_TRACE(colors);
        // The picture has one pixel for each colour, (x, 2x, 7). Green wraps at x = 128, back to
        // 0, but red keeps the colours distinct.
        Buffer buffer(std::size_t(colors), 1);
        for (int x = 0; x < colors; ++x)
            buffer.set(std::size_t(x), 0, {255, std::uint8_t(x), std::uint8_t(x * 2), 7});
        const auto png = webreadback::readPNG(slices->getPNGIndexedDataFromBuffer(buffer.description(), 256, false, {}, {}, {}));
        const auto gif = webreadback::readGIF(slices->getGIFDataFromBuffer(buffer.description(), 256, false, {}, {}, {}));
        ASSERT_TRUE(png.has_value());
        ASSERT_TRUE(gif.has_value());
        EXPECT_EQ(int(png->palette.size()), size);
        EXPECT_EQ(int(gif->colors.size()), size);
        for (int x = 0; x < colors; ++x) {
            const png_color c = png->palette[png->at(std::size_t(x), 0)[0]];
            // Fewer colours than the 256 asked for must come through exactly, with no merging of
            // close ones.
            ASSERT_EQ((std::array<int, 3>{c.red, c.green, c.blue}), (std::array<int, 3>{x, (x * 2) % 256, 7}));
            ASSERT_EQ(png->at(std::size_t(x), 0)[0], gif->indexes[std::size_t(x)]);
        }
    }
}

// The expected file content is computed apart from the controller: the test composites the picture
// itself, runs the quantiser on it directly, and requires the same indexes and colours from both
// writers.
TEST_F(SlicePreviewsTest, PaletteFormatsQuantiseThePictureOverTheMatte)
{
    // Opaque rows between rows of clear, translucent and opaque pixels, more
    // colours than asked, so that every pass of the quantiser reads a mix.
    const platform::ArchivedColor matte{platform::DeviceRGBColorSpace, 0.25, 0.5, 0.75}; // 63, 127, 191
    const std::uint8_t matteRGB[3] = {63, 127, 191};
    constexpr std::size_t width = 37, height = 23;
    Buffer buffer(width, height);
    std::vector<std::uint8_t> composite(width * height * 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t alphas[] = {0, 1, 128, 254, 255};
            // Even rows are opaque; odd rows step through the five alphas, starting one further on
            // each time by way of x + y.
            const std::uint8_t a = y % 2 == 0 ? 255 : alphas[(x + y) % 5];
            // Premultiplied like a render. The factors stay in a byte, with 36 × 7 = 252, 22 × 11
            // = 242 and 58 × 3 = 174 as the largest.
            const std::uint8_t color[3] = {std::uint8_t(x * 7 * a / 255), std::uint8_t(y * 11 * a / 255),
                                           std::uint8_t((x + y) * 3 * a / 255)};
            buffer.set(x, y, {a, color[0], color[1], color[2]});
            for (int c = 0; c < 3; ++c)
                composite[(y * width + x) * 4 + std::size_t(c)] = std::uint8_t(
                    std::min(255, (255 - a) * matteRGB[c] / 255 + color[c]));
        }
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        // Asked: alpha 0 stays transparent and keeps the matte's colour.
        std::vector<std::uint8_t> expected = composite;
        for (std::size_t i = 0; i < width * height; ++i) {
            // The index i counts pixels without padding, so it is split into row and column again
            // to find the alpha byte in the buffer's longer rows.
            const bool clear = asked && buffer.bytes[(i / width) * ZVSlicePixels::rowBytesForWidth(width) + (i % width) * 4] == 0;
            expected[i * 4 + 3] = clear ? 0 : 255;
        }
        std::vector<std::uint8_t> indexes(width * height);
        std::uint8_t table[opensave::ZVQuantizer::kColorTableBytes];
        int count = 0, transparent = -1;
        // The reference picture has rows of exactly width × 4 bytes, while the controller's input
        // uses its own row length; the result must not depend on that.
        ASSERT_TRUE(opensave::ZVQuantizer::quantizeRGBBuffer({expected.data(), height, width, width * 4}, 16,
                                                             indexes.data(), table, &count, asked, &transparent));
        // When asked for, the transparent colour gets entry 0. Its colour is the matte because
        // compositing a pixel of alpha 0 leaves only the matte.
        EXPECT_EQ(transparent, asked ? 0 : -1);
        if (asked)
            EXPECT_EQ((std::array<int, 3>{table[0], table[1], table[2]}), (std::array<int, 3>{63, 127, 191}));

        const auto gif = webreadback::readGIF(slices->getGIFDataFromBuffer(buffer.description(), 16, asked, matte, {}, {}));
        const auto png = webreadback::readPNG(
            slices->getPNGIndexedDataFromBuffer(buffer.description(), 16, asked, matte, {}, {}));
        ASSERT_TRUE(gif.has_value());
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(gif->indexes, indexes);
        EXPECT_EQ(gif->transparentIndex, transparent);
        ASSERT_EQ(int(gif->colors.size()), 16);
        ASSERT_EQ(int(png->palette.size()), 16);
        // Only the entries the quantiser reports as used are compared; anything in the table past
        // count is not part of its result.
        for (int entry = 0; entry < count; ++entry) {
            const std::array<int, 3> want{table[3 * entry], table[3 * entry + 1], table[3 * entry + 2]};
            const GifColorType g = gif->colors[std::size_t(entry)];
            const png_color p = png->palette[std::size_t(entry)];
            EXPECT_EQ((std::array<int, 3>{g.Red, g.Green, g.Blue}), want) << entry;
            EXPECT_EQ((std::array<int, 3>{p.red, p.green, p.blue}), want) << entry;
        }
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x)
                ASSERT_EQ(png->at(x, y)[0], indexes[y * width + x]) << x << ", " << y;
    }
}

TEST_F(SlicePreviewsTest, GeneratingRecordsTheFileAndTheAreaInsideTheImage)
{
    // The slice reaches from (30, 20) to (50, 40), but the image ends at (40, 30), which leaves 10
    // × 10.
    const Slice edge = add({30, 20, 20, 20}, png24());
    ASSERT_EQ(edge->cache.generatedPreviewRect, (platform::Rect{30, 20, 10, 10}));
    EXPECT_EQ(edge->cache.filesize, quint64(edge->cache.optimizedData.size()));
    const auto png = webreadback::readPNG(edge->cache.optimizedData);
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->width, 10u);
    ASSERT_EQ(png->height, 10u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const std::uint8_t* p = png->at(std::size_t(x), std::size_t(y));
            // The file's first pixel must be the image pixel (30, 20), that is (180, 160, 90),
            // which would show a crop taken from the wrong corner.
            ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), expectedAt(30 + x, 20 + y)) << x << "," << y;
        }

    // Moved wholly outside: cache and size gone.
    edge->rect = {100, 100, 5, 5};
    slices->generatePreviewAndFilesizeForSlice(edge);
    EXPECT_TRUE(edge->cache.optimizedData.isEmpty());
    EXPECT_EQ(edge->cache.filesize, 0u);
    // No rectangle at all, rather than an empty one, is what marks a slice without a preview.
    EXPECT_FALSE(edge->cache.generatedPreviewRect.has_value());

    // An encoder failure: no data, size 0, the rectangle.
    slices->failJPEG = true;
    const Slice failing = add({0, 0, 8, 8}, {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, 50}});
    EXPECT_TRUE(failing->cache.optimizedData.isEmpty());
    EXPECT_EQ(failing->cache.filesize, 0u);
    // The recorded rectangle tells a failed attempt from a slice that lies outside the image,
    // where it is missing.
    EXPECT_EQ(failing->cache.generatedPreviewRect, (platform::Rect{0, 0, 8, 8}));

    // An unknown format leaves the cache as it was.
    const Slice other = add({0, 0, 4, 4}, png24());
    const QByteArray before = other->cache.optimizedData;
    ASSERT_FALSE(before.isEmpty());
    other->settings[ZVSliceKeys::format] = QStringLiteral("ZVSliceFormatTIFF");
    // The rectangle changes along with the format, so the old 4 × 4 one still in the cache
    // afterwards proves that nothing was written.
    other->rect = {1, 1, 6, 6};
    slices->generatePreviewAndFilesizeForSlice(other);
    EXPECT_EQ(other->cache.optimizedData, before);
    EXPECT_EQ(other->cache.generatedPreviewRect, (platform::Rect{0, 0, 4, 4}));
}

TEST_F(SlicePreviewsTest, OnlyGIFKeepsItsColourTable)
{
    const Slice gif = add({0, 0, 10, 10}, {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}, {ZVSliceKeys::targetNumOfColors, 1}});
    const Slice png8 = add({0, 0, 10, 10},
                           {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 16}});
    EXPECT_EQ(gif->cache.gifTableCount, 2); // below 2 asks for 2
    EXPECT_EQ(gif->cache.gifTableData.size(), 2304);
    EXPECT_EQ(webreadback::readGIF(gif->cache.optimizedData)->colors.size(), 2u);
    // The PNG file has its own palette of 16, but the record's table fields stay empty because
    // they are filled for GIF alone.
    EXPECT_EQ(png8->cache.gifTableCount, 0);
    EXPECT_TRUE(png8->cache.gifTableData.isEmpty());
    EXPECT_EQ(webreadback::readPNG(png8->cache.optimizedData)->palette.size(), 16u);
    // Locked and ignored colours of the record reach the quantiser.
    gif->cache.lockedColors = {0x00ff00};
    // Packed as red, green, blue from the high byte down. (0, 0, 90) is the colour of the image's
    // first pixel, so the ignored colour does occur in the slice.
    gif->cache.ignoredColors = {quint32(0 << 16 | 0 << 8 | 90)};
    slices->generatePreviewAndFilesizeForSlice(gif);
    const auto file = webreadback::readGIF(gif->cache.optimizedData);
    ASSERT_TRUE(file.has_value());
    // No pixel of the slice is pure green, so entry 0 can be green only because the locked colour
    // was passed on. It counts towards the two colours asked for.
    EXPECT_EQ(file->colors[0].Green, 255);
    EXPECT_EQ(gif->cache.gifTableCount, 2);
}

// Rendering the union once pays off when the slices fill most of it. Here a and b cover 200 of 200
// pixels, while c and d cover 200 of 1200 and would mostly render area nobody uses.
TEST_F(SlicePreviewsTest, RegenerationRendersTheUnionOnceOnlyForDenseSlices)
{
    // Two 10 × 10 slices touching: the union is covered whole.
    const Slice a = add({0, 0, 10, 10}, png24());
    const Slice b = add({10, 0, 10, 10}, png24());
    // Far apart: 200 of 40 × 30 = 1200.
    const Slice c = add({0, 0, 10, 10}, png24());
    const Slice d = add({30, 20, 10, 10}, png24());
    const auto files = [](const std::vector<Slice>& list) {
        std::vector<QByteArray> bytes;
        for (const Slice& s : list)
            bytes.push_back(s->cache.optimizedData);
        return bytes;
    };
    // These files come from one render per slice, made while adding, and are the yardstick for the
    // shared render below.
    const std::vector<QByteArray> dense = files({a, b});
    const std::vector<QByteArray> sparse = files({c, d});

    slices->renders.clear();
    slices->regeneratePreviewsForSlices({a, b});
    ASSERT_EQ(slices->renders.size(), 1u);
    EXPECT_EQ(slices->renders[0], (platform::Rect{0, 0, 20, 10}));
    // Cutting the slices out of the shared render must give the same bytes as rendering them
    // alone.
    EXPECT_EQ(files({a, b}), dense);

    slices->renders.clear();
    slices->regeneratePreviewsForSlices({c, d});
    EXPECT_EQ(slices->renders.size(), 2u);
    EXPECT_EQ(files({c, d}), sparse);
    // One slice alone is rendered by itself; caching on renders the union even when sparse.
    slices->renders.clear();
    slices->regeneratePreviewsForSlices({a});
    EXPECT_EQ(slices->renders, std::vector<platform::Rect>{a->rect});
    slices->_enableInputBufferCaching();
    slices->renders.clear();
    slices->regeneratePreviewsForSlices({c, d});
    // With caching on the sparse pair is rendered as one area, since the kept render can serve the
    // calls that follow.
    EXPECT_EQ(slices->renders, std::vector<platform::Rect>{(platform::Rect{0, 0, 40, 30})});
    EXPECT_EQ(files({c, d}), sparse);
    slices->_disableInputBufferCaching();
}

TEST_F(SlicePreviewsTest, TheUnionIsClippedToTheImageAndBoundedInBytes)
{
    const Slice inside = add({0, 0, 20, 20}, png24());
    const Slice far = add({0, 0, 20, 20}, png24());
    const QByteArray file = inside->cache.optimizedData;
    // Nudged far outside: the union is huge, the render only its part in the image.
    far->rect = {0, 1e6, 20, 20};
    slices->_enableInputBufferCaching();
    slices->renders.clear();
    slices->regeneratePreviewsForSlices({inside, far});
    EXPECT_EQ(slices->renders, std::vector<platform::Rect>{(platform::Rect{0, 0, 20, 30})});
    EXPECT_EQ(inside->cache.optimizedData, file);
    // The slice with no part in the image still takes part in the run and ends with size 0,
    // without disturbing the other one.
    EXPECT_EQ(far->cache.filesize, 0u);
    slices->_disableInputBufferCaching();

    // Above the limit each slice is rendered by itself.
    far->rect = {20, 10, 20, 20};
    // The union is now the whole 40 × 30 image and the limit one byte below its size, the nearest
    // case that must be refused.
    slices->largestUnion = ZVSlicePixels::rowBytesForWidth(40) * 30 - 1;
    slices->renders.clear();
    slices->regeneratePreviewsForSlices({inside, far});
    EXPECT_EQ(slices->renders, (std::vector<platform::Rect>{{0, 0, 20, 20}, {20, 10, 20, 20}}));
}

// The cached render holds one area, and a later union can use it only if it lies wholly inside.
// The test goes from a small cached area to a larger one and back to a part of that.
TEST_F(SlicePreviewsTest, TheCachedRenderServesOnlyUnionsInsideIt)
{
    const Slice left = add({0, 0, 10, 10}, png24());
    const Slice right = add({30, 20, 10, 10}, png24());
    const QByteArray rightFile = right->cache.optimizedData;
    slices->_enableInputBufferCaching();
    slices->renders.clear();
    slices->regeneratePreviewsForSlices({left});
    slices->regeneratePreviewsForSlices({left}); // from the cache
    EXPECT_EQ(slices->renders.size(), 1u);
    // A union reaching past the cached area is rendered afresh, not read
    // outside the cached buffer.
    slices->regeneratePreviewsForSlices({left, right});
    ASSERT_EQ(slices->renders.size(), 2u);
    // The fresh render replaces the smaller cached one, as the next call shows by needing no
    // render.
    EXPECT_EQ(slices->renders[1], (platform::Rect{0, 0, 40, 30}));
    EXPECT_EQ(right->cache.optimizedData, rightFile);
    // The smaller slice from the larger cached render: the same file at its offset.
    const QByteArray leftFile = left->cache.optimizedData;
    // This slice starts 30 columns and 20 rows into the cached picture, so an offset left out
    // would give the file of another corner.
    slices->regeneratePreviewsForSlices({right});
    EXPECT_EQ(slices->renders.size(), 2u);
    EXPECT_EQ(right->cache.optimizedData, rightFile);
    EXPECT_EQ(left->cache.optimizedData, leftFile);
    slices->_disableInputBufferCaching();
    slices->renders.clear();
    // The count of two shows that the kept render is no longer used once caching is off, although
    // it covered both slices.
    slices->regeneratePreviewsForSlices({left, right}); // sparse and no cache: one by one
    EXPECT_EQ(slices->renders.size(), 2u);
}

// The same file must come out whether the pixels were just rendered or are read again from the
// cache, including a repeated read: an encoder that altered the shared pixels would spoil the next
// step.
TEST_F(SlicePreviewsTest, StepsFromAnOpaqueCachedRenderWriteTheFilesOfAFreshRender)
{
    const std::vector<QVariantMap> formats = {
        {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, 60}},
        {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 16}},
        {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}, {ZVSliceKeys::targetNumOfColors, 8}}};
    for (const QVariantMap& settings : formats) {
        SCOPED_TRACE(settings.value(ZVSliceKeys::format).toString().toStdString());
        // Placed off the corner and with odd sizes, so the rows inside the cached picture do not
        // begin at its edge. Caching is still off, which makes this file the fresh one.
        const Slice slice = add({5, 3, 21, 17}, settings);
        const QByteArray fresh = slice->cache.optimizedData;
        ASSERT_FALSE(fresh.isEmpty());
        slices->_enableInputBufferCaching();
        // Fills the cache; the list is cleared after it so that the second run alone is judged.
        slices->regeneratePreviewsForSlices({slice});
        slices->renders.clear();
        slices->regeneratePreviewsForSlices({slice}); // from the cache
        EXPECT_TRUE(slices->renders.empty());
        EXPECT_EQ(slice->cache.optimizedData, fresh);
        slices->_disableInputBufferCaching();
    }
}

TEST_F(SlicePreviewsTest, PreviewsDecodeByTheirBytesAndStayCached)
{
    const Slice webp = add({0, 0, 12, 8}, {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, 100}});
    // The file's own opening bytes are checked first, since decoding goes by them and not by the
    // slice's format setting.
    ASSERT_TRUE(webp->cache.optimizedData.startsWith("RIFF"));
    const QImage decodedWebP = ZVSlicesController::sliceImageForSlice(webp);
    ASSERT_EQ(decodedWebP.size(), QSize(12, 8));
    const QColor pixel = decodedWebP.pixelColor(5, 3);
    // Pixel (5, 3) was painted as (5 × 6, 3 × 8, 90) = (30, 24, 90). The margin of 6 allows for
    // WebP's loss even at quality 100.
    EXPECT_NEAR(pixel.red(), 30, 6);
    EXPECT_NEAR(pixel.green(), 24, 6);
    EXPECT_NEAR(pixel.blue(), 90, 6);

    const Slice png = add({20, 10, 4, 4}, png24());
    const QImage decodedPNG = ZVSlicesController::sliceImageForSlice(png);
    ASSERT_EQ(decodedPNG.size(), QSize(4, 4));
    // Pixel (1, 2) of a slice at (20, 10) is the image pixel (21, 12). PNG loses nothing, so the
    // colour must match exactly.
    EXPECT_EQ(decodedPNG.pixelColor(1, 2), QColor(21 * 6, 12 * 8, 90));
    // From the cache now, whatever the bytes.
    png->cache.optimizedData = "damaged";
    EXPECT_EQ(ZVSlicesController::sliceImageForSlice(png), decodedPNG);
    // "RIFF" data that is not WebP, and no data.
    const Slice junk = add({0, 0, 2, 2}, png24());
    // Adding the slice has already filled its cache, so all of it is replaced, not just the bytes,
    // and no earlier picture can answer for the data set next.
    junk->cache = {};
    junk->cache.optimizedData = "RIFF\x10\0\0\0WEBPjunk";
    EXPECT_TRUE(ZVSlicesController::sliceImageForSlice(junk).isNull());
    junk->cache.optimizedData.clear();
    // Missing data gives a null image just as undecodable data does, so callers have one case to
    // check.
    EXPECT_TRUE(ZVSlicesController::sliceImageForSlice(junk).isNull());
}

}  // namespace SlicePreviewsTest
