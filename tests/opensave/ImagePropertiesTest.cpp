// The file properties that come with an image: the orientation that turns
// it upright, the resolution and its unit, and the EXIF, IPTC and XMP
// entries.

#include "OpenSaveTestSupport.h"

#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

namespace ImagePropertiesTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// Opens a file that must give exactly one page. If none arrives, the caller gets a default
// Callback, so its own checks fail without reading from an empty vector.
Callback openOne(const QString& name, const QByteArray& file)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    EXPECT_EQ(delegate.callbacks.size(), 1u);
    return delegate.callbacks.empty() ? Callback() : std::move(delegate.callbacks[0]);
}

// How a camera stores the upright image for each orientation code, from the
// code's definition: where the stored first row and first column lie in the
// upright image.
Image storedForOrientation(const Image& upright, int orientation)
{
    // W and H are the upright size. Codes 5 to 8 swap rows and columns, so a 6 by 4 picture is
    // stored 4 wide and 6 high.
    const std::size_t W = upright.width;
    const std::size_t H = upright.height;
    const bool transposed = orientation >= 5;
    Image stored{transposed ? H : W, transposed ? W : H, std::vector<std::uint8_t>(upright.rgba.size())};
    // The loops walk the stored pixels and look up the upright pixel each one shows. Every code
    // maps the positions one to one, so the stored image is filled without gaps.
    for (std::size_t r = 0; r < stored.height; ++r) {
        for (std::size_t c = 0; c < stored.width; ++c) {
            // These starting values are the mapping for orientation 1, which has no case of its
            // own.
            std::size_t x = c;
            std::size_t y = r;
            switch (orientation) {
            case 2: x = W - 1 - c; y = r; break;             // row 0 top, column 0 right
            case 3: x = W - 1 - c; y = H - 1 - r; break;     // row 0 bottom, column 0 right
            case 4: x = c; y = H - 1 - r; break;             // row 0 bottom, column 0 left
            case 5: x = r; y = c; break;                     // row 0 left, column 0 top
            // With W = 6, the stored pixel at column 0, row 0 is upright pixel (5, 0), the top
            // right corner. Moving along the stored row then goes down that right edge.
            case 6: x = W - 1 - r; y = c; break;             // row 0 right, column 0 top
            case 7: x = W - 1 - r; y = H - 1 - c; break;     // row 0 right, column 0 bottom
            case 8: x = r; y = H - 1 - c; break;             // row 0 left, column 0 bottom
            default: break;
            }
            // The function at takes the column first and then the row; one pixel is four bytes.
            std::copy(upright.at(x, y), upright.at(x, y) + 4, stored.at(c, r));
        }
    }
    return stored;
}

} // namespace

TEST(ImageProperties, EveryOrientationTurnsTheStoredImageUpright)
{
    // Unequal sides make a wrong swap of width and height visible.
    const Image upright = patternImage(6, 4, false);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // PNG keeps the pixels exactly, so the picture turned back can be compared byte for byte.
        PNGOptions options;
        options.type = PNGOptions::Type::rgb;
        options.exif = exifBlock({.orientation = orientation});
        const Callback callback = openOne(QStringLiteral("oriented.png"),
                                          encodePNG(storedForOrientation(upright, orientation), options));
        // The code is expected in two places, at the top level and in the TIFF group, with the
        // same value.
        EXPECT_EQ(callback.properties.value(property::Orientation).toLongLong(), orientation);
        EXPECT_EQ(callback.properties.value(property::TIFFDictionary).toMap().value(property::TIFFOrientation),
                  QVariant(qint64(orientation)));
        // The callback delivers the pixels as stored. Only uprightImage turns them, so whoever
        // shows the image has to apply the orientation.
        EXPECT_EQ(differenceBetween(uprightImage(callback.image(), orientation), upright), "");
    }
}

TEST(ImageProperties, OrientationSixOnA400By300JPEGGivesA300By400Image)
{
    JPEGOptions options;
    options.exif = exifBlock({.orientation = 6});
    const Callback callback
        = openOne(QStringLiteral("portrait.jpg"), encodeJPEG(patternImage(400, 300, false), options));
    // Width and height are those of the stored pixels, not of the turned picture. JPEG changes
    // pixel values, so this test compares sizes only.
    EXPECT_EQ(callback.width, 400u);
    EXPECT_EQ(callback.height, 300u);
    const Image turned = uprightImage(callback.image(), callback.properties.value(property::Orientation).toInt());
    EXPECT_EQ(turned.width, 300u);
    EXPECT_EQ(turned.height, 400u);
}

TEST(ImageProperties, AnOrientationOutsideOneToEightIsNotPassedOn)
{
    PNGOptions options;
    options.exif = exifBlock({.orientation = 9});
    const Callback callback = openOne(QStringLiteral("nine.png"), encodePNG(patternImage(3, 3, true), options));
    // The key itself must be absent. Reading a missing value would give 0, which could not be told
    // from a stored 0. The file still opens, as openOne checks.
    EXPECT_FALSE(callback.properties.contains(property::Orientation));
}

TEST(ImageProperties, ResolutionAndUnitComeFromTheFile)
{
    const struct {
        const char* name;
        QString fileName;
        QByteArray file;
        // Expected dots per inch after conversion: 100 per centimetre * 2.54 = 254, and 5000 per
        // metre * 0.0254 = 127. Values already per inch stay as they are.
        double dpi;
    } cases[] = {
        {"JFIF per inch", QStringLiteral("jfif-inch.jpg"),
         encodeJPEG(patternImage(4, 4, false), JPEGOptions{.densityUnit = 1, .xDensity = 300, .yDensity = 300}), 300},
        {"JFIF per centimetre", QStringLiteral("jfif-cm.jpg"),
         encodeJPEG(patternImage(4, 4, false), JPEGOptions{.densityUnit = 2, .xDensity = 100, .yDensity = 100}),
         254},
        {"EXIF per inch", QStringLiteral("exif-inch.jpg"),
         encodeJPEG(patternImage(4, 4, false),
                    JPEGOptions{.exif = exifBlock({.xResolution = 240, .yResolution = 240})}),
         240},
        {"PNG per metre", QStringLiteral("phys.png"),
         encodePNG(patternImage(4, 4, false), PNGOptions{.pixelsPerMeter = 5000}), 127},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Callback callback = openOne(testCase.fileName, testCase.file);
        // The metric factors have no exact binary form, so the results are compared with a small
        // tolerance.
        EXPECT_NEAR(callback.properties.value(property::DPIWidth).toDouble(), testCase.dpi, 1e-9);
        EXPECT_NEAR(callback.properties.value(property::DPIHeight).toDouble(), testCase.dpi, 1e-9);
    }
    // Different densities for the two axes reveal a swap. The JFIF group keeps the file's own
    // numbers, 100 and 50 with unit 2, and not the converted 254 and 127.
    const Callback jfif = openOne(QStringLiteral("jfif-groups.jpg"),
                                  encodeJPEG(patternImage(4, 4, false),
                                             JPEGOptions{.densityUnit = 2, .xDensity = 100, .yDensity = 50}));
    const QVariantMap group = jfif.properties.value(property::JFIFDictionary).toMap();
    EXPECT_EQ(group.value(property::JFIFXDensity).toLongLong(), 100);
    EXPECT_EQ(group.value(property::JFIFYDensity).toLongLong(), 50);
    EXPECT_EQ(group.value(property::JFIFDensityUnit).toLongLong(), 2);
    // A file without a resolution has none: the image model then takes 72.
    const Callback none = openOne(QStringLiteral("no-resolution.png"), encodePNG(patternImage(4, 4, false), {}));
    EXPECT_FALSE(none.properties.contains(property::DPIWidth));
}

TEST(ImageProperties, EXIFIPTCAndXMPEntriesFillTheirGroups)
{
    JPEGOptions options;
    // This block sets no orientation, which leaves room for the one in the XMP packet below.
    options.exif = exifBlock(
        {.make = QStringLiteral("Camera Maker"), .dateTimeOriginal = QStringLiteral("2021:05:06 07:08:09")});
    options.photoshopResources = photoshopIPTCKeywords({QStringLiteral("harbour"), QStringLiteral("boats")});
    // The packet offers an orientation of 3 and a keyword. Precedence is decided entry by entry:
    // the orientation is used because EXIF has none, while the keyword gives way to the IPTC list.
    options.xmp = xmpPacket(3, {QStringLiteral("ignored, IPTC has keywords")});
    const Callback callback = openOne(QStringLiteral("tagged.jpg"), encodeJPEG(patternImage(5, 5, false), options));
    // A reference into callback, valid only as long as callback lives.
    const QVariantMap& properties = callback.properties;
    EXPECT_EQ(properties.value(property::TIFFDictionary).toMap().value(QStringLiteral("Make")).toString(),
              QStringLiteral("Camera Maker"));
    EXPECT_EQ(properties.value(property::ExifDictionary).toMap().value(QStringLiteral("DateTimeOriginal")).toString(),
              QStringLiteral("2021:05:06 07:08:09"));
    EXPECT_EQ(properties.value(property::IPTCDictionary).toMap().value(property::IPTCKeywords).toStringList(),
              (QStringList{QStringLiteral("harbour"), QStringLiteral("boats")}));
    // XMP gives what EXIF lacks: here the orientation.
    EXPECT_EQ(properties.value(property::Orientation).toLongLong(), 3);
    EXPECT_EQ(properties.value(property::PixelWidth).toLongLong(), 5);
    // Depth counts the bits of one sample, not of a whole pixel.
    EXPECT_EQ(properties.value(property::Depth).toLongLong(), 8);

    // Without IPTC the XMP subjects are the keywords.
    JPEGOptions xmpOnly;
    xmpOnly.xmp = xmpPacket(0, {QStringLiteral("forest")});
    const Callback subjects = openOne(QStringLiteral("xmp.jpg"), encodeJPEG(patternImage(5, 5, false), xmpOnly));
    EXPECT_EQ(subjects.properties.value(property::IPTCDictionary).toMap().value(property::IPTCKeywords).toStringList(),
              QStringList{QStringLiteral("forest")});
}

TEST(ImageProperties, DamagedMetadataCostsOnlyItsEntries)
{
    JPEGOptions options;
    // The block begins like a valid little-endian TIFF header whose first directory is at offset
    // 8, but the entry count there reads 65535, far more than 40 bytes can hold. The length is
    // given because the text contains zero bytes; without it the array would end after "II*".
    options.exif = QByteArray("II*\0\x08\0\0\0\xFF\xFF garbage that is no directory", 40);
    // The opening tag is not finished, so this is not well-formed XML.
    options.xmp = QByteArray("<x:xmpmeta broken");
    const Callback callback
        = openOne(QStringLiteral("bad-metadata.jpg"), encodeJPEG(patternImage(5, 5, false), options));
    // Bad metadata must not cost the picture: openOne expects no error and one page, and the size
    // is still right. With neither source readable, no orientation is reported.
    EXPECT_EQ(callback.width, 5u);
    EXPECT_FALSE(callback.properties.contains(property::Orientation));
}

}  // namespace ImagePropertiesTest
