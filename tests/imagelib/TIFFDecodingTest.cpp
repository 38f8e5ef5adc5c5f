#include "imagelib/TIFFDecoding.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A TIFF file in memory: 8-bit RGB(A), one strip, written by libtiff.
QByteArray tiffBytes(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                     int samplesPerPixel, std::uint16_t extraSample = EXTRASAMPLE_ASSOCALPHA)
{
    const QString path = QDir::temp().filePath("decoding-test.tif");
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (samplesPerPixel == 4)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extraSample);
    TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(pixels.data()), tmsize_t(pixels.size()));
    TIFFClose(tiff);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(TIFFDecoding, DecodesRowsTopFirstInRedGreenBlueAlpha)
{
    // Top row red, green; bottom row blue, white.
    const QByteArray data = tiffBytes(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, 3);
    const auto image = imagelib::decodeTIFF(data.constData(), std::size_t(data.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255,
                                                        255, 255}));
}

TEST(TIFFDecoding, UnassociatedAlphaComesOutPremultiplied)
{
    const QByteArray data = tiffBytes(1, 1, {200, 100, 0, 128}, 4, EXTRASAMPLE_UNASSALPHA);
    const auto image = imagelib::decodeTIFF(data.constData(), std::size_t(data.size()));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixels.size(), 4u);
    EXPECT_NEAR(image->pixels[0], 100, 1);
    EXPECT_NEAR(image->pixels[1], 50, 1);
    EXPECT_EQ(image->pixels[2], 0);
    EXPECT_EQ(image->pixels[3], 128);
}

TEST(TIFFDecoding, RefusesDataThatIsNotAWholeImage)
{
    const QByteArray data = tiffBytes(16, 16, std::vector<std::uint8_t>(16 * 16 * 3, 77), 3);
    EXPECT_FALSE(imagelib::decodeTIFF(nullptr, 0));
    const QByteArray junk(500, 'x');
    EXPECT_FALSE(imagelib::decodeTIFF(junk.constData(), std::size_t(junk.size())));
    // Cut inside the header, and cut before the directory that follows the pixels.
    EXPECT_FALSE(imagelib::decodeTIFF(data.constData(), 6));
    QByteArray damaged = data;
    damaged.truncate(100);
    EXPECT_FALSE(imagelib::decodeTIFF(damaged.constData(), std::size_t(damaged.size())));
}
