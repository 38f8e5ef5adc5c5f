// JPEG files open pixel for pixel as libjpeg decodes them, grey and CMYK
// files converted to RGB with the conversion flags set.

#include "OpenSaveTestSupport.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace JPEGReaderTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// libjpeg's own decoding of the file into the given colour space: four bytes
// a pixel for colour and CMYK, one for grey.
std::vector<std::uint8_t> decodeWithLibJPEG(const QByteArray& file, J_COLOR_SPACE space, std::size_t* width,
                                            std::size_t* height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.constData()), (unsigned long)(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    *width = info.output_width;
    *height = info.output_height;
    const std::size_t rowBytes = info.output_width * std::size_t(info.output_components);
    std::vector<std::uint8_t> pixels(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

Image referenceColour(const QByteArray& file)
{
    Image image;
    image.rgba = decodeWithLibJPEG(file, JCS_EXT_RGBA, &image.width, &image.height);
    return image;
}

// The file up to `kept` bytes past its first scan header, then the end
// marker when asked.
QByteArray cutInFirstScan(const QByteArray& file, qsizetype kept, bool endMarker)
{
    const qsizetype scan = file.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype length = (std::uint8_t(file[scan + 2]) << 8) | std::uint8_t(file[scan + 3]);
    QByteArray cut = file.left(scan + 2 + length + kept);
    if (endMarker)
        cut.append("\xFF\xD9", 2);
    return cut;
}

bool readsAPage(const QByteArray& file)
{
    return opensave::readJPEG({reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())})
        .has_value();
}

Callback openOne(const QString& name, const QByteArray& file)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    EXPECT_EQ(delegate.callbacks.size(), 1u);
    return delegate.callbacks.empty() ? Callback() : std::move(delegate.callbacks[0]);
}

} // namespace

TEST(JPEGReader, ColourFilesOpenAsLibJPEGDecodesThem)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        JPEGOptions options;
        options.progressive = progressive;
        options.quality = 80;
        const QByteArray file = encodeJPEG(patternImage(37, 21, false), options);
        const Callback callback = openOne(QStringLiteral("colour.jpg"), file);
        EXPECT_EQ(differenceBetween(callback.image(), referenceColour(file)), "");
        EXPECT_FALSE(callback.convertedToGenericRGB);
        EXPECT_FALSE(callback.fileIsNotRGB);
        EXPECT_TRUE(callback.profile.isEmpty());
        EXPECT_EQ(callback.properties.value(property::ColorModel).toString(), QStringLiteral("RGB"));
        EXPECT_EQ(callback.properties.value(property::JFIFDictionary).toMap().value(property::JFIFIsProgressive),
                  QVariant(progressive));
    }
}

TEST(JPEGReader, GreyFilesBecomeRGBWithTheConversionFlags)
{
    const QByteArray file = encodeJPEG(patternImage(19, 12, false), JPEGOptions{.grey = true});
    std::size_t width = 0;
    std::size_t height = 0;
    const std::vector<std::uint8_t> grey = decodeWithLibJPEG(file, JCS_GRAYSCALE, &width, &height);
    const Callback callback = openOne(QStringLiteral("grey.jpg"), file);
    EXPECT_EQ(differenceBetween(callback.image(), greyImage(grey, width, height)), "");
    // Without a profile the levels are the file's own: not Generic RGB ones.
    EXPECT_FALSE(callback.convertedToGenericRGB);
    EXPECT_TRUE(callback.fileIsNotRGB);
    EXPECT_EQ(callback.properties.value(property::ColorModel).toString(), QStringLiteral("Gray"));
}

TEST(JPEGReader, CMYKFilesAreReadAsAdobeWritesThemAndBecomeRGB)
{
    // libjpeg marks CMYK files as Adobe's, whose bytes are inverted: 255 is no ink.
    const QByteArray file = encodeJPEG(patternImage(16, 9, false), JPEGOptions{.quality = 100, .cmyk = true});
    std::size_t width = 0;
    std::size_t height = 0;
    const std::vector<std::uint8_t> cmyk = decodeWithLibJPEG(file, JCS_CMYK, &width, &height);
    Image expected{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t index = 0; index < width * height; ++index) {
        const std::uint8_t* inks = &cmyk[index * 4];
        for (int channel = 0; channel < 3; ++channel)
            expected.rgba[index * 4 + channel] = std::uint8_t((inks[channel] * inks[3] + 127) / 255);
        expected.rgba[index * 4 + 3] = 255;
    }
    const Callback callback = openOne(QStringLiteral("cmyk.jpg"), file);
    EXPECT_EQ(differenceBetween(callback.image(), expected), "");
    EXPECT_FALSE(callback.convertedToGenericRGB);
    EXPECT_TRUE(callback.fileIsNotRGB);
    EXPECT_EQ(callback.properties.value(property::ColorModel).toString(), QStringLiteral("CMYK"));
}

TEST(JPEGReader, EmbeddedProfilesConvertGreyAndCMYKAndArePassedOn)
{
    // A grey level of half the light is 174 in Generic RGB: 255 × (128 / 255)^(1 / 1.8).
    Image mid = patternImage(8, 8, false);
    for (std::size_t index = 0; index < mid.rgba.size(); ++index)
        mid.rgba[index] = index % 4 == 3 ? 255 : 128;
    const QByteArray greyProfile = linearGreyProfile();
    const Callback grey = openOne(QStringLiteral("linear-grey.jpg"),
                                  encodeJPEG(mid, JPEGOptions{.quality = 100, .grey = true, .profile = greyProfile}));
    EXPECT_EQ(grey.profile, greyProfile);
    const std::uint8_t* pixel = grey.pixels.get();
    EXPECT_NEAR(pixel[0], 174, 1);
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);

    // This profile makes every ink combination green: the file's profile is used.
    const QByteArray cmykProfile = greenCMYKProfile();
    const Callback cmyk
        = openOne(QStringLiteral("green-cmyk.jpg"),
                  encodeJPEG(patternImage(8, 8, false), JPEGOptions{.cmyk = true, .profile = cmykProfile}));
    EXPECT_EQ(cmyk.profile, cmykProfile);
    EXPECT_TRUE(cmyk.convertedToGenericRGB);
    const Image image = cmyk.image();
    for (std::size_t index = 0; index < image.rgba.size(); index += 4) {
        EXPECT_LE(image.rgba[index], 3);
        EXPECT_GE(image.rgba[index + 1], 252);
        EXPECT_LE(image.rgba[index + 2], 3);
    }

    // An RGB profile is kept with the unconverted pixels.
    const QByteArray rgbProfile = sRGBProfile();
    const QByteArray file = encodeJPEG(patternImage(8, 8, false), JPEGOptions{.profile = rgbProfile});
    const Callback rgb = openOne(QStringLiteral("srgb.jpg"), file);
    EXPECT_EQ(rgb.profile, rgbProfile);
    EXPECT_FALSE(rgb.convertedToGenericRGB);
    EXPECT_FALSE(rgb.properties.value(property::ProfileName).toString().isEmpty());
    EXPECT_EQ(differenceBetween(rgb.image(), referenceColour(file)), "");
}

TEST(JPEGReader, AProfileOfTheWrongColourSpaceIsDropped)
{
    const Callback callback
        = openOne(QStringLiteral("grey-profile-on-rgb.jpg"),
                  encodeJPEG(patternImage(8, 8, false), JPEGOptions{.profile = linearGreyProfile()}));
    EXPECT_TRUE(callback.profile.isEmpty());
}

// libjpeg fills rows it has no data for with grey and only warns; a scan cut
// short is damaged whether the file then ends or goes on with a marker.
TEST(JPEGReader, AScanCutShortIsRefusedWithOrWithoutAnEndMarker)
{
    JPEGOptions withMetadata;
    withMetadata.exif = exifBlock({.orientation = 6});
    withMetadata.profile = sRGBProfile();
    const Image image = patternImage(24, 16, false);
    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        {"baseline", encodeJPEG(image, withMetadata)},
        // Large enough that its first scan, of the DC coefficients alone, is
        // longer than the bytes kept: a file that ends after a whole scan is
        // a progressive file of fewer scans, not a damaged one.
        {"progressive", encodeJPEG(patternImage(48, 32, false), JPEGOptions{.progressive = true})},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(readsAPage(file.file)) << file.name;
        for (const qsizetype kept : {0, 1, 10})
            for (const bool endMarker : {false, true}) {
                SCOPED_TRACE(testing::Message() << file.name << ", " << kept << " bytes kept"
                                                << (endMarker ? ", end marker" : ""));
                EXPECT_FALSE(readsAPage(cutInFirstScan(file.file, kept, endMarker)));
            }
    }

    // Declaring a huge frame costs no decoding of rows past the cut: decoding
    // them all took seconds. The sanitizer tree spends some tenths of a second
    // on the page's allocation alone.
    QByteArray huge = cutInFirstScan(encodeJPEG(image, withMetadata), 10, true);
    const qsizetype frame = huge.indexOf(QByteArray("\xFF\xC0", 2));
    // After the marker: length (2), precision (1), height (2), width (2): 20000 × 20000.
    huge.replace(frame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(readsAPage(huge));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

}  // namespace JPEGReaderTest
