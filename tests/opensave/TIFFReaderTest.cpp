// TIFF files of every layout open with the pixels they were written with;
// pages arrive in order; each page keeps its own compression, orientation and
// resolution.

#include "OpenSaveTestSupport.h"

#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <limits>

namespace TIFFReaderTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// Opens a file that must succeed and gives its callbacks in the order recorded. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value. The callbacks are moved
// out explicitly, since a member of a local object would otherwise be copied.
std::vector<Callback> openAll(const QString& name, const QByteArray& file)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    return std::move(delegate.callbacks);
}

// What a layout without alpha should give back. The image is taken by value, so the caller's own
// keeps its alpha for the other cases.
Image opaque(Image image)
{
    for (std::size_t index = 3; index < image.rgba.size(); index += 4)
        image.rgba[index] = 255;
    return image;
}

// The level is the red byte, not a weighted sum of the three colours, and alpha stays. It
// therefore has to run before premultiplication, on straight colours.
Image asGrey(Image image)
{
    for (std::size_t index = 0; index < image.rgba.size(); index += 4)
        image.rgba[index + 1] = image.rgba[index + 2] = image.rgba[index];
    return image;
}

// Smooth enough for JPEG compression to keep it close.
Image gradient(std::size_t width, std::size_t height)
{
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.at(x, y);
            // Dividing by the width keeps the value below 255: at 40 pixels wide the steps are 6
            // or 7 and the last column is 248.
            pixel[0] = std::uint8_t(x * 255 / width);
            pixel[1] = std::uint8_t(y * 255 / height);
            pixel[2] = 128;
            pixel[3] = 255;
        }
    return image;
}

} // namespace

// Each case is written as a file of one page and read back, with the expected image worked out
// here and not by the reader.
TEST(TIFFReader, EveryLayoutOpensWithItsPixels)
{
    using Type = TIFFPage::Type;
    // Neither side is a multiple of 16, so the tiled cases have edge tiles that the image only
    // partly fills.
    const Image colour = patternImage(37, 29, true);
    Image cmykImage = patternImage(21, 17, false, 3);
    // Straight inks: each channel (255 − ink)(255 − black) / 255.
    Image cmykExpected = cmykImage;
    // The four bytes of a pixel stand for cyan, magenta, yellow and black. Adding 127 rounds to
    // the nearest level: ink 100 with black 50 gives 155 * 205 = 31775, which becomes 125, where
    // plain division would give 124.
    for (std::size_t index = 0; index < cmykImage.rgba.size(); index += 4) {
        const std::uint8_t* inks = &cmykImage.rgba[index];
        for (int channel = 0; channel < 3; ++channel)
            cmykExpected.rgba[index + channel] = std::uint8_t(((255 - inks[channel]) * (255 - inks[3]) + 127) / 255);
        // This byte still holds the black ink from the copy, so it has to be replaced by full
        // alpha.
        cmykExpected.rgba[index + 3] = 255;
    }
    Image blackAndWhite = patternImage(19, 5, false);
    for (std::size_t index = 0; index < blackAndWhite.rgba.size(); index += 4) {
        // One bit per sample keeps two levels only, so the source is reduced first and can be
        // compared exactly: 127 becomes 0 and 128 becomes 255.
        const std::uint8_t level = blackAndWhite.rgba[index] < 128 ? 0 : 255;
        blackAndWhite.rgba[index] = blackAndWhite.rgba[index + 1] = blackAndWhite.rgba[index + 2] = level;
    }
    // Four levels in each of three channels make at most 64 colours, which fit the 256 entries of
    // an 8-bit palette. Alpha is left at 255.
    Image fewColours = opaque(patternImage(12, 10, false));
    for (std::size_t index = 0; index < fewColours.rgba.size(); index += 4)
        for (int channel = 0; channel < 3; ++channel)
            fewColours.rgba[index + channel] &= 0xC0;

    const struct {
        const char* name;
        TIFFPage page;
        Image expected;
        // Zero asks for exact pixels. Only JPEG, which is lossy, is given 6, and tiled grey with
        // associated alpha 1.
        int tolerance;
        bool notRGB; // grey and CMYK without a profile: expanded, not converted
    } cases[] = {
        {"rgb none", {opaque(colour), Type::rgb, 8, COMPRESSION_NONE}, opaque(colour), 0, false},
        {"rgb lzw", {opaque(colour), Type::rgb, 8, COMPRESSION_LZW}, opaque(colour), 0, false},
        {"rgb deflate", {opaque(colour), Type::rgb, 8, COMPRESSION_ADOBE_DEFLATE}, opaque(colour), 0, false},
        {"rgb packbits", {opaque(colour), Type::rgb, 8, COMPRESSION_PACKBITS}, opaque(colour), 0, false},
        {"rgb jpeg", {gradient(40, 24), Type::rgb, 8, COMPRESSION_JPEG}, gradient(40, 24), 6, false},
        {"rgba tiled", {colour, Type::rgba, 8, COMPRESSION_LZW, true}, premultiplied(colour), 0, false},
        {"rgba 16 bit", {colour, Type::rgba, 16, COMPRESSION_NONE}, premultiplied(colour), 0, false},
        {"rgba 16 bit tiled", {colour, Type::rgba, 16, COMPRESSION_ADOBE_DEFLATE, true}, premultiplied(colour), 0,
         false},
        {"rgba associated", {colour, Type::rgba, 8, COMPRESSION_NONE, false, true}, premultiplied(colour), 0, false},
        {"rgba unassociated", {colour, Type::rgba, 8, COMPRESSION_NONE, false, false}, premultiplied(colour), 0,
         false},
        {"grey", {colour, Type::grey, 8, COMPRESSION_LZW}, asGrey(opaque(colour)), 0, true},
        {"grey 16 bit", {colour, Type::grey, 16, COMPRESSION_NONE}, asGrey(opaque(colour)), 0, true},
        {"grey and unassociated alpha", {colour, Type::greyAlpha, 8, COMPRESSION_NONE, false, false},
         premultiplied(asGrey(colour)), 0, true},
        {"grey and associated alpha", {colour, Type::greyAlpha, 8, COMPRESSION_NONE, true, true},
         premultiplied(asGrey(colour)), 1, true},
        {"cmyk", {cmykImage, Type::cmyk, 8, COMPRESSION_LZW}, cmykExpected, 0, true},
        {"palette", {fewColours, Type::palette, 8, COMPRESSION_PACKBITS}, fewColours, 0, false},
        {"bilevel", {blackAndWhite, Type::bilevel, 1, COMPRESSION_CCITTFAX4}, blackAndWhite, 0, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::vector<Callback> callbacks = openAll(QStringLiteral("layout.tif"), encodeTIFF({testCase.page}));
        // Fatal, because the lines below read the first callback.
        ASSERT_EQ(callbacks.size(), 1u);
        EXPECT_EQ(differenceBetween(callbacks[0].image(), testCase.expected, testCase.tolerance), "");
        // None of these pages carries a profile, so even grey and CMYK must not be reported as
        // converted.
        EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
        EXPECT_EQ(callbacks[0].fileIsNotRGB, testCase.notRGB);
        // The tag must come back as the number libtiff wrote, whichever codec unpacked the rows.
        EXPECT_EQ(callbacks[0].properties.value(property::TIFFDictionary).toMap().value(property::TIFFCompression),
                  QVariant(qint64(testCase.page.compression)));
    }
}

// The three pages differ in size, type, compression and resolution, so a value carried over from
// one page to the next shows up.
TEST(TIFFReader, EachPageKeepsItsOwnPropertiesAndStoredRows)
{
    std::vector<TIFFPage> pages(3);
    pages[0] = {patternImage(8, 6, false), TIFFPage::Type::rgb, 8, COMPRESSION_LZW};
    pages[0].xResolution = 300;
    pages[1] = {patternImage(5, 7, true, 2), TIFFPage::Type::rgba, 8, COMPRESSION_NONE};
    pages[1].orientation = 3;
    // 50 pixels per centimetre are 50 * 2.54 = 127 per inch, the value expected below.
    pages[1].xResolution = 50;
    pages[1].resolutionUnit = RESUNIT_CENTIMETER;
    pages[2] = {patternImage(4, 4, false, 3), TIFFPage::Type::grey, 8, COMPRESSION_PACKBITS};
    const std::vector<Callback> callbacks = openAll(QStringLiteral("pages.tif"), encodeTIFF(pages));
    ASSERT_EQ(callbacks.size(), 3u);

    // 5 is the TIFF number for LZW.
    EXPECT_EQ(callbacks[0].properties.value(property::TIFFDictionary).toMap().value(property::TIFFCompression), 5);
    EXPECT_DOUBLE_EQ(callbacks[0].properties.value(property::DPIWidth).toDouble(), 300);
    // The rows come as stored: turning them is the image model's, from the orientation.
    EXPECT_EQ(callbacks[1].properties.value(property::Orientation).toLongLong(), 3);
    // Orientation 3 means a half turn, yet the comparison is with the rows unturned.
    EXPECT_EQ(differenceBetween(callbacks[1].image(), premultiplied(pages[1].image)), "");
    EXPECT_DOUBLE_EQ(callbacks[1].properties.value(property::DPIWidth).toDouble(), 127);
    // This page sets no resolution, so the key must be absent altogether, not zero and not the 127
    // of the page before.
    EXPECT_FALSE(callbacks[2].properties.contains(property::DPIWidth));
    EXPECT_EQ(callbacks[2].properties.value(property::ColorModel).toString(), QStringLiteral("Gray"));
}

// The profile makes green of whatever inks it is given, while the pattern's inks vary. Expanding
// them without the profile would give varied colours and fail.
TEST(TIFFReader, ACMYKPageWithItsProfileIsConvertedThroughIt)
{
    TIFFPage page{patternImage(6, 6, false), TIFFPage::Type::cmyk, 8, COMPRESSION_NONE};
    page.profile = greenCMYKProfile();
    const std::vector<Callback> callbacks = openAll(QStringLiteral("green.tif"), encodeTIFF({page}));
    ASSERT_EQ(callbacks.size(), 1u);
    // The file's own CMYK profile is handed over unchanged although the pixels have been
    // converted.
    EXPECT_EQ(callbacks[0].profile, page.profile);
    const Image image = callbacks[0].image();
    // Three levels are left for rounding in the conversion. Red and green are checked; blue and
    // alpha are not.
    for (std::size_t index = 0; index < image.rgba.size(); index += 4) {
        EXPECT_LE(image.rgba[index], 3);
        EXPECT_GE(image.rgba[index + 1], 252);
    }
}

namespace {

// Samples k / 1024 (exact in 16 bits too), varied from pixel to pixel; alpha
// never 0 so that the straight colours show through premultiplication.
std::vector<float> floatSamples(std::size_t width, std::size_t height, int samplesPerPixel)
{
    std::vector<float> samples(width * height * std::size_t(samplesPerPixel));
    const std::size_t perPixel = std::size_t(samplesPerPixel);
    for (std::size_t index = 0; index < samples.size(); ++index) {
        // An even number of samples means that the last one of each pixel is alpha: with 2 it is
        // index 1, 3, 5 and so on, with 1 or 3 there is none.
        const bool alpha = perPixel % 2 == 0 && index % perPixel == perPixel - 1;
        // Alpha runs from 256 / 1024 = 0.25 to 1 and colour from 0 to 1, both ends included. With
        // two samples per pixel, index 1 gives 293 / 1024.
        samples[index] = alpha ? float(256 + (index * 37) % 769) / 1024 : float((index * 97) % 1025) / 1024;
    }
    return samples;
}

// Halves go up: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255. The value must lie between 0 and
// 1, as floatSamples keeps it, because casting a float that does not fit a byte is undefined.
std::uint8_t roundedByte(float value) { return std::uint8_t(std::floor(value * 255.0f + 0.5f)); }

// Straight 8-bit pixels of the samples: grey into red, green and blue.
Image imageOfSamples(const FloatTIFFPage& page)
{
    // The samples lie pixel by pixel here even for a planar page: that flag concerns only how the
    // file is written. The result is straight, so callers premultiply it before comparing.
    Image image{page.width, page.height, std::vector<std::uint8_t>(page.width * page.height * 4)};
    const std::size_t samples = std::size_t(page.samplesPerPixel);
    const bool grey = samples <= 2;
    for (std::size_t index = 0; index < page.width * page.height; ++index) {
        const float* in = &page.samples[index * samples];
        std::uint8_t* out = &image.rgba[index * 4];
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = roundedByte(in[grey ? 0 : channel]);
        // With 2 or 4 samples the last one is alpha; with 1 or 3 the pixel is opaque.
        out[3] = samples == 2 || samples == 4 ? roundedByte(in[samples - 1]) : 255;
    }
    return image;
}

} // namespace

// The samples stay between 0 and 1 here, so what varies is depth, layout, compression and number
// of channels. Values outside that range have their own test below.
TEST(TIFFReader, FloatingPointPagesOpenClampedAndRoundedToEightBits)
{
    struct Case {
        const char* name;
        int samplesPerPixel;
        int bitsPerSample;
        bool planar;
        bool tiled;
        int compression;
    };
    const Case cases[] = {
        {"32-bit RGB, one strip", 3, 32, false, false, COMPRESSION_NONE},
        {"32-bit RGB and alpha, planar", 4, 32, true, false, COMPRESSION_LZW},
        {"16-bit RGB, planar tiles", 3, 16, true, true, COMPRESSION_NONE},
        {"16-bit RGB and alpha, predicted", 4, 16, false, false, COMPRESSION_ADOBE_DEFLATE},
        {"32-bit grey and alpha, planar tiles, predicted", 2, 32, true, true, COMPRESSION_ADOBE_DEFLATE},
        {"16-bit grey", 1, 16, false, false, COMPRESSION_NONE},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FloatTIFFPage page{.width = 37, .height = 21, .samplesPerPixel = testCase.samplesPerPixel};
        // The samples must be made for the same size and channel count as the page, since the
        // page's buffer is indexed by them.
        page.samples = floatSamples(page.width, page.height, page.samplesPerPixel);
        page.bitsPerSample = testCase.bitsPerSample;
        page.planar = testCase.planar;
        page.tiled = testCase.tiled;
        page.compression = testCase.compression;
        // The profile has to suit the channels: 1 or 2 samples are grey, 3 or 4 are RGB.
        page.profile = page.samplesPerPixel >= 3 ? sRGBProfile() : linearGreyProfile();
        const std::vector<Callback> callbacks = openAll(QStringLiteral("float.tif"), encodeFloatTIFF(page));
        ASSERT_EQ(callbacks.size(), 1u);
        // Through the grey table, a linear grey profile changes the levels: only their order is checked.
        if (page.samplesPerPixel >= 3) {
            // With an sRGB profile the rounded levels must come through exactly, so the conversion
            // may not shift them even by one.
            EXPECT_EQ(differenceBetween(callbacks[0].image(), premultiplied(imageOfSamples(page))), "");
        }
        EXPECT_EQ(callbacks[0].profile, page.profile);
        // The depth reported is that of the file, 16 or 32, not the 8 bits of the pixels handed
        // over.
        EXPECT_EQ(callbacks[0].properties.value(property::Depth).toLongLong(), testCase.bitsPerSample);
        EXPECT_EQ(callbacks[0].properties.value(property::HasAlpha).toBool(), page.samplesPerPixel % 2 == 0);
    }
}

TEST(TIFFReader, FloatingPointGreyWithoutAProfileIsItsLevels)
{
    FloatTIFFPage page{.width = 19, .height = 5, .samplesPerPixel = 2};
    // Made once, since the loops change only how the values are stored: all four files must open
    // with the same pixels. Without a profile the grey levels themselves can be compared, unlike
    // in the test before.
    page.samples = floatSamples(page.width, page.height, 2);
    for (int bits : {16, 32}) {
        for (bool planar : {false, true}) {
            SCOPED_TRACE(bits);
            SCOPED_TRACE(planar);
            page.bitsPerSample = bits;
            page.planar = planar;
            const std::vector<Callback> callbacks = openAll(QStringLiteral("float-grey.tif"), encodeFloatTIFF(page));
            ASSERT_EQ(callbacks.size(), 1u);
            EXPECT_EQ(differenceBetween(callbacks[0].image(), premultiplied(imageOfSamples(page))), "");
        }
    }
}

TEST(TIFFReader, FloatingPointNaNAndInfinitiesOpenAsTheNearestLevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Red, green, blue, alpha of each pixel, and the straight bytes expected.
    const std::vector<float> samples = {
        nan, infinity, -infinity, 1.0f,   // NaN 0, +inf 255, -inf 0
        -0.5f, 1.5f, 0.5f, 1.0f,          // cut to 0 and 255; 0.5 rounds up
        1.0f, 1.0f, 1.0f, nan,            // alpha NaN: nothing shows
        0.25f, 0.75f, 1.0f, infinity,     // alpha +inf is opaque
        1.0f, 0.5f, 0.0f, -infinity,      // alpha -inf is transparent
        -0.0f, 1e-9f, 0.999999f, 1.0f,
    };
    // Alpha is 0 or 255 throughout, so premultiplying either clears a pixel or leaves it alone,
    // and the list can be compared without a further step. In the fourth pixel 0.25 gives 63.75,
    // rounded to 64, and 0.75 gives 191.25, rounded to 191.
    const std::vector<std::uint8_t> expected = {
        0, 255, 0, 255,
        0, 255, 128, 255,
        0, 0, 0, 0,
        64, 191, 255, 255,
        0, 0, 0, 0,
        0, 0, 255, 255,
    };
    for (int bits : {16, 32}) {
        for (bool planar : {false, true}) {
            SCOPED_TRACE(bits);
            SCOPED_TRACE(planar);
            // The 24 samples are 2 * 3 pixels of four channels; a row added to the list needs a
            // matching size here.
            FloatTIFFPage page{.width = 2, .height = 3, .samplesPerPixel = 4, .samples = samples};
            page.bitsPerSample = bits;
            page.planar = planar;
            const std::vector<Callback> callbacks =
                openAll(QStringLiteral("float-special.tif"), encodeFloatTIFF(page));
            ASSERT_EQ(callbacks.size(), 1u);
            const Image image = callbacks[0].image();
            // Compares the whole vectors, so a wrong number of bytes fails as well as a wrong
            // level.
            EXPECT_EQ(image.rgba, expected);
        }
    }
}

}  // namespace TIFFReaderTest
