// PNG files of every colour type open with the pixels they were written with.

#include "OpenSaveTestSupport.h"

#include "ci/ColorSpace.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

namespace PNGReaderTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// The expectations here are not fatal, so a failed open still comes back to the caller. With no
// callback recorded the answer is a default Callback, instead of a read of callbacks[0] in an
// empty vector.
Callback openOne(const QString& name, const QByteArray& file)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    EXPECT_EQ(delegate.callbacks.size(), 1u);
    return delegate.callbacks.empty() ? Callback() : std::move(delegate.callbacks[0]);
}

// An image of few colours, with a transparent and a half-transparent one.
Image fewColours()
{
    // Just the 9 × 7 size of the pattern survives, since the loop overwrites each pixel. The index
    // (x + y × 2) % 4 shifts by two colours a row: row 0 starts with colour 0, row 1 with colour
    // 2, row 2 with colour 0 again.
    Image image = patternImage(9, 7, false);
    // Straight alpha, as PNG stores it. The transparent colour keeps (10, 20, 30), which
    // premultiplying must turn into zeros.
    const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 128, 255, 255}, {10, 20, 30, 0}, {200, 100, 50, 128}};
    for (std::size_t y = 0; y < image.height; ++y)
        for (std::size_t x = 0; x < image.width; ++x)
            std::copy(colours[(x + y * 2) % 4], colours[(x + y * 2) % 4] + 4, image.at(x, y));
    return image;
}

// Red, green and blue take the red byte.
Image asGrey(Image image)
{
    // Alpha, at index + 3, stays as it was: (200, 100, 50, 128) becomes (200, 200, 200, 128).
    for (std::size_t index = 0; index < image.rgba.size(); index += 4)
        image.rgba[index + 1] = image.rgba[index + 2] = image.rgba[index];
    return image;
}

} // namespace

TEST(PNGReader, EveryColourTypeOpensWithItsPixels)
{
    using Type = PNGOptions::Type;
    const Image colour = patternImage(23, 11, true);
    // The expectation for the types written without alpha: the straight colour bytes unchanged, at
    // alpha 255.
    Image opaque = colour;
    for (std::size_t index = 3; index < opaque.rgba.size(); index += 4)
        opaque.rgba[index] = 255;
    const struct {
        const char* name;
        Type type;
        bool interlaced;
        Image written;
        Image expected;
        bool notRGB; // grey: expanded without a profile, so not converted
    } cases[] = {
        {"rgb", Type::rgb, false, colour, opaque, false},
        {"rgba", Type::rgba, false, colour, premultiplied(colour), false},
        {"rgba interlaced", Type::rgba, true, colour, premultiplied(colour), false},
        {"grey", Type::grey, false, colour, asGrey(opaque), true},
        {"grey and alpha", Type::greyAlpha, false, colour, premultiplied(asGrey(colour)), true},
        {"grey interlaced", Type::grey, true, colour, asGrey(opaque), true},
        {"palette with transparency", Type::palette, false, fewColours(), premultiplied(fewColours()), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PNGOptions options;
        options.type = testCase.type;
        options.interlaced = testCase.interlaced;
        const Callback callback = openOne(QStringLiteral("colour-type.png"), encodePNG(testCase.written, options));
        EXPECT_EQ(differenceBetween(callback.image(), testCase.expected), "");
        EXPECT_FALSE(callback.convertedToGenericRGB);
        EXPECT_EQ(callback.fileIsNotRGB, testCase.notRGB);
        EXPECT_EQ(callback.properties.value(property::PNGDictionary).toMap().value(property::PNGInterlaceType),
                  QVariant(qint64(testCase.interlaced ? 1 : 0)));
    }
}

TEST(PNGReader, SixteenBitSamplesRoundToEightBits)
{
    // v × 257 is exactly v; adding up to 128 still rounds to v, 129 to v + 1.
    const Image image = patternImage(6, 5, true);
    for (const int offset : {0, 128, 129}) {
        SCOPED_TRACE(offset);
        Image expected = image;
        // One 8-bit step is 257, so its half lies between 128 and 129: for v = 10, 2698 rounds to
        // 10 and 2699 to 11. Alpha moves up with the colours, and 255 stays because 65535 is the
        // highest 16-bit sample.
        if (offset == 129)
            for (std::uint8_t& byte : expected.rgba)
                byte = byte == 255 ? 255 : std::uint8_t(byte + 1);
        const Callback callback = openOne(QStringLiteral("sixteen.png"), encodePNG16(image, offset));
        // The expected bytes are rounded first and premultiplied afterwards, with the rounded
        // alpha.
        EXPECT_EQ(differenceBetween(callback.image(), premultiplied(expected)), "");
        EXPECT_EQ(callback.properties.value(property::Depth).toLongLong(), 16);
    }
}

TEST(PNGReader, ThePaletteOfAFileWithAnRGBProfileKeepsItsValuesAndTheProfile)
{
    PNGOptions options;
    options.type = PNGOptions::Type::palette;
    // A linear profile makes a conversion visible: a middle value such as 128 would move if the
    // colours were taken to a space with another transfer curve.
    options.profile = ci::ColorSpace::linearRGB().iccProfile();
    const Callback callback = openOne(QStringLiteral("palette-linear.png"), encodePNG(fewColours(), options));
    EXPECT_EQ(differenceBetween(callback.image(), premultiplied(fewColours())), "");
    EXPECT_EQ(callback.profile, options.profile);
    EXPECT_FALSE(callback.convertedToGenericRGB);
}

}  // namespace PNGReaderTest
