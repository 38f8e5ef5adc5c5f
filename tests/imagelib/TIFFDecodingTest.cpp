/*
 * Checks decoding of TIFF data held in memory, either into an image of its own or into a buffer
 * supplied by a callback. The helpers write a real file with libtiff, read it back as bytes and
 * delete it, so strip height, compression, orientation and alpha kind can be chosen per test.
 * Hand-made pixels settle channel order, premultiplied alpha and refusals. The whole-image decoder
 * then serves as the reference for the buffer variant, over several layouts and two channel
 * orders.
 */
#include "imagelib/TIFFDecoding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace TIFFDecodingTest {

namespace {

// A TIFF file in memory of 8-bit RGB(A) rows, packed top first, written by
// libtiff a row at a time with the strip height, compression and
// orientation given.
QByteArray tiffOf(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                  int samplesPerPixel, std::uint16_t extraSample, std::uint32_t rowsPerStrip,
                  std::uint16_t compression, std::uint16_t orientation)
{
    // The process id keeps test processes running side by side from sharing a file. Within one
    // process the name is the same for each call, so a call has to finish with the file before the
    // next begins.
    const QString path =
        QDir::temp().filePath(QStringLiteral("decoding-test-%1.tif").arg(QCoreApplication::applicationPid()));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The last strip may be shorter: 200 rows at 7 to a strip make 28 full strips and one of 4
    // rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // Only a declaration. The rows are stored in the order given, so with ORIENTATION_BOTLEFT the
    // first row passed in is the bottom one of the picture.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    // Says whether the fourth sample is premultiplied alpha or not. With three samples there is
    // nothing to describe and extraSample is ignored.
    if (samplesPerPixel == 4)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extraSample);
    const std::size_t rowLength = std::size_t(width) * samplesPerPixel;
    for (std::uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(pixels.data() + y * rowLength), y, 0);
    // Closing writes out what is pending and the directory, which lands after the pixels. The file
    // is complete only now, so reading it has to wait for this.
    TIFFClose(tiff);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    file.remove();
    return data;
}

// One strip, top row first.
QByteArray tiffBytes(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                     int samplesPerPixel, std::uint16_t extraSample = EXTRASAMPLE_ASSOCALPHA)
{
    return tiffOf(width, height, pixels, samplesPerPixel, extraSample, height, COMPRESSION_NONE, ORIENTATION_TOPLEFT);
}

// Random pixels.
QByteArray layoutTIFF(std::uint32_t width, std::uint32_t height, int samplesPerPixel, std::uint16_t extraSample,
                      std::uint32_t rowsPerStrip, std::uint16_t compression, std::uint16_t orientation,
                      std::uint32_t seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same picture in
    // each run. Colour may exceed alpha here, which does no harm as long as two decodings of the
    // same data are compared.
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * samplesPerPixel);
    for (auto& byte : pixels)
        byte = std::uint8_t(generator());
    return tiffOf(width, height, pixels, samplesPerPixel, extraSample, rowsPerStrip, compression, orientation);
}

} // namespace

TEST(TIFFDecoding, DecodesRowsTopFirstInRedGreenBlueAlpha)
{
    // Top row red, green; bottom row blue, white.
    const QByteArray data = tiffBytes(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, 3);
    // The data has three samples per pixel; the decoder supplies the fourth as 255, so 12 bytes in
    // become 16 out.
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
    // 200 × 128 / 255 is about 100.4 and 100 × 128 / 255 about 50.2; the tolerance of 1 leaves the
    // manner of rounding open. Alpha itself must not change.
    EXPECT_NEAR(image->pixels[0], 100, 1);
    EXPECT_NEAR(image->pixels[1], 50, 1);
    EXPECT_EQ(image->pixels[2], 0);
    EXPECT_EQ(image->pixels[3], 128);
}

TEST(TIFFDecoding, RefusesDataThatIsNotAWholeImage)
{
    // The pixels take 16 × 16 × 3 = 768 bytes after a header of 8, so a cut at 100 falls among
    // them and the header then points to a directory past the end.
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

TEST(TIFFDecoding, IntoABufferEqualsTheWholeImageRead)
{
    // Bands of whole strips for top-first strips, the whole image for the
    // other orientations; rows wider than the pixels; both channel orders.
    struct Layout {
        std::uint32_t width, height;
        int samples;
        std::uint16_t extra;
        // Rows per strip decide how the image can be split into bands. Equal to the height, as in
        // 50 × 30, it leaves a single strip.
        std::uint32_t rowsPerStrip;
        std::uint16_t compression, orientation;
    };
    const Layout layouts[] = {
        {4000, 70, 4, EXTRASAMPLE_ASSOCALPHA, 1, COMPRESSION_NONE, ORIENTATION_TOPLEFT},
        {333, 200, 4, EXTRASAMPLE_ASSOCALPHA, 7, COMPRESSION_LZW, ORIENTATION_TOPLEFT},
        {97, 61, 4, EXTRASAMPLE_UNASSALPHA, 5, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT},
        {1500, 90, 3, 0, 2, COMPRESSION_NONE, ORIENTATION_TOPLEFT},
        {1201, 40, 4, EXTRASAMPLE_ASSOCALPHA, 1, COMPRESSION_NONE, ORIENTATION_BOTLEFT},
        {301, 41, 4, EXTRASAMPLE_ASSOCALPHA, 4, COMPRESSION_NONE, ORIENTATION_BOTLEFT},
        {50, 30, 4, EXTRASAMPLE_ASSOCALPHA, 30, COMPRESSION_NONE, ORIENTATION_TOPLEFT},
    };
    std::uint32_t seed = 1;
    for (const Layout& l : layouts) {
        const QByteArray data =
            layoutTIFF(l.width, l.height, l.samples, l.extra, l.rowsPerStrip, l.compression, l.orientation, seed++);
        auto whole = imagelib::decodeTIFF(data.constData(), std::size_t(data.size()));
        ASSERT_TRUE(whole) << l.width;
        for (const imagelib::ChannelMap& map : {imagelib::kSameChannels, imagelib::kSwapFirstAndThirdChannel}) {
            // Only the swapped order gets wider rows, so padding is tried with one map and tight
            // rows with the other.
            const std::size_t padding = map == imagelib::kSameChannels ? 0 : 36;
            std::vector<std::uint8_t> storage;
            imagelib::BufferDescription target;
            const bool decoded = imagelib::decodeTIFFInto(
                data.constData(), std::size_t(data.size()),
                [&](std::size_t width, std::size_t height) {
                    // The callback learns the size from the decoder and allocates to suit. The
                    // description merely points into storage, which therefore is declared outside
                    // and outlives the call.
                    storage.assign(height * (width * 4 + padding), 0xEE);
                    target = {storage.data(), height, width, width * 4 + padding};
                    return target;
                },
                map);
            ASSERT_TRUE(decoded) << l.width;
            // Fatal checks, because the row loop and the comparison below rely on the two sizes
            // being equal.
            ASSERT_EQ(target.width, whole->width);
            ASSERT_EQ(target.height, whole->height);
            std::vector<std::uint8_t> expected(whole->pixels.size());
            // The reference is the whole read with its channels reordered afterwards, so decoding
            // straight into the other order must equal decoding first and swapping second.
            imagelib::permuteChannels({whole->pixels.data(), whole->height, whole->width, whole->width * 4},
                                      {expected.data(), whole->height, whole->width, whole->width * 4}, map);
            std::vector<std::uint8_t> packed;
            // Collects the rows without their padding, 4 bytes per pixel, to match the tightly
            // packed reference.
            for (std::size_t y = 0; y < target.height; ++y)
                packed.insert(packed.end(), target.row(y), target.row(y) + target.width * 4);
            EXPECT_EQ(packed, expected) << l.width << " x " << l.height;
        }
    }
}

TEST(TIFFDecoding, IntoABufferRefusesWhatTheWholeReadRefuses)
{
    const QByteArray data = layoutTIFF(40, 40, 4, EXTRASAMPLE_ASSOCALPHA, 1, COMPRESSION_NONE, ORIENTATION_TOPLEFT, 9);
    // Sized for the 40 × 40 image alone; bufferFor hands out this one block whatever size it is
    // asked for.
    std::vector<std::uint8_t> storage(40 * 40 * 4);
    const auto bufferFor = [&](std::size_t width, std::size_t height) {
        return imagelib::BufferDescription{storage.data(), height, width, width * 4};
    };
    QByteArray cut = data;
    // The pixels alone take 6400 bytes, so this cut loses more than half of them and the directory
    // behind them.
    cut.truncate(3000);
    EXPECT_FALSE(imagelib::decodeTIFFInto(cut.constData(), std::size_t(cut.size()), bufferFor,
                                          imagelib::kSameChannels));
    EXPECT_FALSE(imagelib::decodeTIFFInto(nullptr, 0, bufferFor, imagelib::kSameChannels));
    // No buffer to be had.
    const auto noBuffer = [](std::size_t, std::size_t) { return imagelib::BufferDescription{}; };
    // The data is whole here, so the refusal comes from the empty description: a callback can
    // decline by returning one, and the decoder reports failure.
    EXPECT_FALSE(imagelib::decodeTIFFInto(data.constData(), std::size_t(data.size()), noBuffer,
                                          imagelib::kSameChannels));
}

}  // namespace TIFFDecodingTest
