// GIF and WebP files: single images, transparency, and animations whose
// frames arrive composed, one page each.

#include "OpenSaveTestSupport.h"

#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <webp/decode.h>

namespace GIFAndWebPReaderTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// Writes the bytes to a test file, opens it through openFile and returns one recorded callback per
// page. An empty result from openFile counts as success, so a value there fails the test. These
// checks are EXPECTs and do not stop the caller, which is why the tests assert the number of
// callbacks before they index into them.
std::vector<Callback> openAll(const QString& name, const QByteArray& file)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    // Naming a member of a local object in a return statement copies it. The explicit move hands
    // over the recorded pixels instead.
    return std::move(delegate.callbacks);
}

// Images written out pixel by pixel: '.' transparent, 'k' black, 'w' white,
// 'r' red, 'g' green.
Image picture(std::size_t width, const std::string& pixels)
{
    // The height follows from the string, so its length has to be a multiple of a width above
    // zero: picture(3, "k.rgr.") gives 3 by 2 pixels in 24 bytes. The bytes start at zero, which
    // is already a transparent pixel.
    Image image{width, pixels.size() / width, std::vector<std::uint8_t>(pixels.size() * 4)};
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        std::uint8_t* pixel = &image.rgba[index * 4];
        switch (pixels[index]) {
        // Colour bytes are zero from the start, so black needs only its alpha.
        case 'k': pixel[3] = 255; break;
        case 'w': pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255; break;
        case 'r': pixel[0] = pixel[3] = 255; break;
        case 'g': pixel[1] = pixel[3] = 255; break;
        // Characters without a case of their own stay transparent like '.', so a mistyped letter
        // shows up as a hole and not as an error.
        default: break;
        }
    }
    return image;
}

// Black, white, red, green.
const std::vector<std::uint8_t> kPalette{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0};

} // namespace

TEST(GIFReader, AnImageOpensWithItsColoursAndItsTransparency)
{
    // The last value makes palette index 1 the transparent one. Indices 0 1 2 / 3 2 1 therefore
    // read "k.r" and "gr.", although entry 1 of the palette is white.
    const GIFFrame frame{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}, 1};
    const std::vector<Callback> callbacks = openAll(QStringLiteral("small.gif"), encodeGIF(3, 2, kPalette, {frame}));
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(differenceBetween(callbacks[0].image(), picture(3, "k.rgr.")), "");
    // A palette's entries are RGB: nothing is converted.
    EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
    EXPECT_FALSE(callbacks[0].fileIsNotRGB);
    EXPECT_TRUE(callbacks[0].properties.value(property::HasAlpha).toBool());
    EXPECT_TRUE(callbacks[0].properties.value(property::IsIndexed).toBool());
}

TEST(GIFReader, InterlacedRowsArriveInPlace)
{
    // Ten rows are enough for each of the four interlace passes to hold a row: 0 and 8, then 4,
    // then 2 and 6, then the odd ones. Rows left in that stored order would read "kkkrrwgwgw" and
    // not the expected "kwrgkwrgkw".
    GIFFrame frame{0, 0, 1, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, -1, 0, true};
    const std::vector<Callback> callbacks
        = openAll(QStringLiteral("interlaced.gif"), encodeGIF(1, 10, kPalette, {frame}));
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(differenceBetween(callbacks[0].image(), picture(1, "kwrgkwrgkw")), "");
}

TEST(GIFReader, AnimationFramesArriveComposedAfterEachDisposal)
{
    // A disposal takes effect after its own frame has been shown, so its result is visible on the
    // next page. Each page covers the whole 4 by 4 screen, even where its frame is a single pixel.
    std::vector<GIFFrame> frames{
        {0, 0, 4, 4, std::vector<std::uint8_t>(16, 2), -1, DISPOSE_DO_NOT},
        {1, 1, 2, 2, std::vector<std::uint8_t>(4, 3), -1, DISPOSE_BACKGROUND},
        {0, 0, 1, 1, {1}, -1, DISPOSE_PREVIOUS},
        {3, 3, 1, 1, {0}, -1, DISPOSE_DO_NOT},
    };
    const std::vector<Callback> callbacks
        = openAll(QStringLiteral("animated.gif"), encodeGIF(4, 4, kPalette, frames));
    ASSERT_EQ(callbacks.size(), 4u);
    EXPECT_EQ(differenceBetween(callbacks[0].image(), picture(4, "rrrrrrrrrrrrrrrr")), "");
    EXPECT_EQ(differenceBetween(callbacks[1].image(), picture(4, "rrrrrggrrggrrrrr")), "");
    // The green square went back to the background, transparent.
    EXPECT_EQ(differenceBetween(callbacks[2].image(), picture(4, "wrrrr..rr..rrrrr")), "");
    // The white pixel went back to what was under it.
    EXPECT_EQ(differenceBetween(callbacks[3].image(), picture(4, "rrrrr..rr..rrrrk")), "");
    for (const Callback& callback : callbacks)
        EXPECT_EQ(callback.properties.value(property::MultiPageCount).toLongLong(), 4);
}

// Many files end after their last frame without the trailer byte.
TEST(GIFReader, DataEndingAfterCompleteFramesOpensTheFramesRead)
{
    const GIFFrame first{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}};
    const GIFFrame second{0, 0, 3, 2, {1, 1, 1, 2, 2, 2}};
    const QByteArray one = encodeGIF(3, 2, kPalette, {first});
    const QByteArray two = encodeGIF(3, 2, kPalette, {first, second});
    // The cuts below rely on this: the longer file repeats the shorter one up to the trailer,
    // which is a single byte. Byte one.size() - 1 of the longer file is thus where the second
    // frame's data begins.
    ASSERT_TRUE(two.startsWith(one.chopped(1)));
    const struct {
        const char* what;
        QByteArray file;
        std::size_t frames;
    } cases[] = {
        {"one frame, no trailer", one.chopped(1), 1},
        {"two frames, no trailer", two.chopped(1), 2},
        {"cut in the second frame's control extension", two.left(one.size() - 1 + 4), 1},
    };
    // openAll also expects openFile to report no error, so the cut files have to open as
    // successfully as whole ones. In the last case only four of the control extension's eight
    // bytes remain, and the second frame yields no page.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::vector<Callback> callbacks = openAll(QStringLiteral("no trailer.gif"), testCase.file);
        ASSERT_EQ(callbacks.size(), testCase.frames);
        EXPECT_EQ(differenceBetween(callbacks[0].image(), picture(3, "kwrgrw")), "");
        if (testCase.frames == 2)
            EXPECT_EQ(differenceBetween(callbacks[1].image(), picture(3, "wwwrrr")), "");
    }
}

// The screen starts transparent: a frame that leaves part of it uncovered, or
// is cleared to the background, shows transparency with no transparent index.
TEST(GIFReader, TheAlphaPropertyComesFromTheComposedFrames)
{
    // No frame here names a transparent index. In the second case the frame fills only the right
    // column of a 2 by 2 screen, hence ".r.r". In the third, the red screen is cleared before one
    // green pixel is drawn, hence "g...".
    const struct {
        const char* what;
        std::vector<GIFFrame> frames;
        const char* lastFrame;
        bool hasAlpha;
    } cases[] = {
        {"covering the screen", {{0, 0, 2, 2, {2, 2, 2, 2}}}, "rrrr", false},
        {"a frame smaller than the screen", {{1, 0, 1, 2, {2, 2}}}, ".r.r", true},
        {"cleared to the background",
         {{0, 0, 2, 2, {2, 2, 2, 2}, -1, DISPOSE_BACKGROUND}, {0, 0, 1, 1, {3}}},
         "g...",
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::vector<Callback> callbacks
            = openAll(QStringLiteral("alpha.gif"), encodeGIF(2, 2, kPalette, testCase.frames));
        ASSERT_EQ(callbacks.size(), testCase.frames.size());
        EXPECT_EQ(differenceBetween(callbacks.back().image(), picture(2, testCase.lastFrame)), "");
        // The property speaks for the whole file: in the third case the first page is solid red,
        // yet it has to report alpha because the second page shows transparency.
        for (const Callback& callback : callbacks)
            EXPECT_EQ(callback.properties.value(property::HasAlpha).toBool(), testCase.hasAlpha);
    }
}

TEST(WebPReader, LosslessAndLossyFilesOpenAsLibWebPDecodesThem)
{
    // Both sides are odd, so the half-size chroma planes of the lossy format have to round up at
    // the right and bottom edges.
    const Image withAlpha = patternImage(27, 13, true);
    const Image opaque = patternImage(27, 13, false);
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"lossless with alpha", encodeWebP(withAlpha, true)},
        {"lossy", encodeWebP(opaque, false, 70)},
        {"lossy with alpha", encodeWebP(withAlpha, false, 70)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        int width = 0;
        int height = 0;
        // Lossy pixels differ from their source, so libwebp's own decoding serves as the
        // reference. It returns tightly packed rows with straight alpha, which is why the
        // comparison premultiplies them.
        std::uint8_t* decoded = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(testCase.file.constData()),
                                               std::size_t(testCase.file.size()), &width, &height);
        ASSERT_NE(decoded, nullptr);
        // The pixels are copied, 27 * 13 * 4 = 1404 bytes, before WebPFree releases the decoder's
        // buffer.
        Image reference{std::size_t(width), std::size_t(height),
                        std::vector<std::uint8_t>(decoded, decoded + width * height * 4)};
        WebPFree(decoded);
        const std::vector<Callback> callbacks = openAll(QStringLiteral("image.webp"), testCase.file);
        ASSERT_EQ(callbacks.size(), 1u);
        EXPECT_EQ(differenceBetween(callbacks[0].image(), premultiplied(reference)), "");
        EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
        EXPECT_FALSE(callbacks[0].fileIsNotRGB);
    }
    // Lossless keeps every visible byte as written.
    const std::vector<Callback> lossless = openAll(QStringLiteral("lossless.webp"), encodeWebP(withAlpha, true));
    ASSERT_EQ(lossless.size(), 1u);
    // Premultiplying turns colours under zero alpha into zero on both sides, so a change the
    // encoder makes to invisible colours does not count.
    EXPECT_EQ(differenceBetween(lossless[0].image(), premultiplied(withAlpha)), "");
}

TEST(WebPReader, AnimationFramesArriveAsPages)
{
    // The third frame is red in its upper four rows and transparent below. Its page has to match
    // exactly, so nothing of the second frame may show through.
    const std::vector<Image> frames{patternImage(10, 8, false, 1), patternImage(10, 8, true, 2),
                                    picture(10, std::string(40, 'r') + std::string(40, '.'))};
    const std::vector<Callback> callbacks = openAll(QStringLiteral("animated.webp"), encodeAnimatedWebP(frames));
    ASSERT_EQ(callbacks.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(differenceBetween(callbacks[index].image(), premultiplied(frames[index])), "");
        // Page numbers count from zero.
        EXPECT_EQ(callbacks[index].properties.value(property::MultiPageNumber).toLongLong(), qint64(index));
    }
}

// libwebp decodes the alpha a file holds even where its header says there is
// none: the pages are premultiplied all the same.
TEST(WebPReader, AlphaTheHeaderDoesNotAnnounceIsPremultipliedToo)
{
    // Alpha runs through 0, 100 and 200. At alpha 100 a straight red of 200 exceeds its alpha,
    // while the premultiplied value is about 78, so a page left unconverted is noticed.
    Image still{4, 3, {}};
    for (std::size_t index = 0; index < 12; ++index)
        still.rgba.insert(still.rgba.end(), {200, 100, 50, std::uint8_t(index % 3 * 100)});
    // Byte 24 follows from the layout: 12 bytes of RIFF header, 8 of chunk header, 1 signature
    // byte, then a 32-bit word with two 14-bit sizes. The hint is bit 28, which is 0x10 in the
    // word's fourth byte. This holds only while the lossless chunk comes first in the file.
    QByteArray lossless = encodeWebP(still, true);
    // The alpha-is-used hint of the lossless header.
    lossless[24] = char(lossless[24] & ~0x10);
    const std::vector<Image> frames{patternImage(12, 12, true), patternImage(12, 12, false, 3)};
    // Here the extended header comes first, so its flags are byte 12 + 8 = 20. Clearing one bit
    // leaves the animation flag set.
    QByteArray animation = encodeAnimatedWebP(frames);
    // The extended header's alpha flag.
    animation[20] = char(animation[20] & ~0x10);
    const struct {
        const char* name;
        QByteArray file;
        std::vector<Image> pages;
    } cases[] = {
        {"lossless still without the hint", lossless, {still}},
        {"animation without the flag", animation, frames},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::vector<Callback> callbacks = openAll(QStringLiteral("unannounced-alpha.webp"), testCase.file);
        ASSERT_EQ(callbacks.size(), testCase.pages.size());
        for (std::size_t index = 0; index < callbacks.size(); ++index) {
            const Image page = callbacks[index].image();
            // No premultiplied channel can exceed its alpha. Checking this ahead of the full
            // comparison names the first pixel that breaks the rule, and the ASSERT ends the test
            // there.
            for (std::size_t pixel = 0; pixel < page.rgba.size(); pixel += 4)
                ASSERT_LE(std::max({page.rgba[pixel], page.rgba[pixel + 1], page.rgba[pixel + 2]}),
                          page.rgba[pixel + 3]) << "page " << index << ", pixel " << pixel / 4;
            EXPECT_EQ(differenceBetween(page, premultiplied(testCase.pages[index])), "") << "page " << index;
        }
    }
}

TEST(WebPReader, ProfileAndEXIFChunksArePassedOn)
{
    // The profile has to come back byte for byte, and the orientation shows that the EXIF chunk
    // was parsed.
    const QByteArray profile = sRGBProfile();
    const QByteArray file
        = addWebPChunks(encodeWebP(patternImage(6, 4, false), true), profile, exifBlock({.orientation = 8}));
    const std::vector<Callback> callbacks = openAll(QStringLiteral("chunks.webp"), file);
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(callbacks[0].profile, profile);
    EXPECT_EQ(callbacks[0].properties.value(property::Orientation).toLongLong(), 8);
}

}  // namespace GIFAndWebPReaderTest
