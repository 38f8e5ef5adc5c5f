// Damaged files of every format: truncated, empty, garbage after a valid
// signature, and headers claiming absurd sizes. Each gives the open alert's
// error with the file's path and hands the delegate nothing.

#include "OpenSaveTestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <functional>
#include <random>

namespace DamagedFilesTest {

using namespace opensavetest;

namespace {

// The CRC of PNG chunks (ISO 3309), so a changed header still passes its check.
std::uint32_t crc32Of(const char* bytes, std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t index = 0; index < length; ++index) {
        // The cast keeps a negative char from being sign-extended: 0xFF must change the low eight
        // bits, not all 32.
        crc ^= std::uint8_t(bytes[index]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, so 0x7FFFFFFF becomes 7F FF FF FF. The array must
// already reach offset + 4; nothing is inserted.
void putBigEndian32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[offset + index] = char(value >> (24 - 8 * index));
}

// Overwrites the count lowest bytes of value in place, lowest first; higher bytes are dropped. The
// callers pass 2 for GIF, 3 for WebP and 4 for BMP fields.
void putLittleEndian(QByteArray& bytes, qsizetype offset, std::uint64_t value, int count)
{
    for (int index = 0; index < count; ++index)
        bytes[offset + index] = char(value >> (8 * index));
}

QByteArray hugePNG()
{
    QByteArray file = encodePNG(patternImage(8, 8, true), PNGOptions());
    // IHDR's data starts at 16: width, height, then the chunk's CRC at 29.
    putBigEndian32(file, 16, 0x7FFFFFFFu);
    // 0x7FFFFFFF, 2147483647, is the largest side the PNG standard allows, so the header stays
    // well formed and the size itself is what must be refused.
    putBigEndian32(file, 20, 0x7FFFFFFFu);
    // The checksum covers the chunk's type and data: 4 bytes from offset 12 and 13 of data make
    // 17, and 12 + 17 = 29 is where it is stored. Both sizes must be in place before it is
    // computed.
    putBigEndian32(file, 29, crc32Of(file.constData() + 12, 17));
    return file;
}

QByteArray hugeJPEG()
{
    QByteArray file = encodeJPEG(patternImage(8, 8, false), JPEGOptions());
    // The marker of a baseline frame, with its length given explicitly. The picture must be
    // encoded as baseline, for a progressive one has another marker and the search would give -1.
    const qsizetype frame = file.indexOf(QByteArray("\xFF\xC0", 2));
    // After the marker: length (2), precision (1), height (2), width (2).
    file[frame + 5] = char(0xFF);
    file[frame + 6] = char(0xFF);
    file[frame + 7] = char(0xFF);
    file[frame + 8] = char(0xFF);
    return file;
}

// Has libtiff write the file, then reads its bytes back. The tags promise 200000 × 200000 × 3 =
// 120,000,000,000 bytes of pixels, while the strip holds 16.
QByteArray hugeTIFF()
{
    const QString path = testFilePath(QStringLiteral("huge.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(200000));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(200000));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(200000));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    const char data[16] = {};
    // A raw strip bypasses the compressor: the 16 zero bytes are stored as they are, although the
    // tag says LZW.
    TIFFWriteRawStrip(tiff, 0, const_cast<char*>(data), sizeof data);
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return readFile(path);
}

QByteArray hugeGIF()
{
    const GIFFrame frame{0, 0, 2, 2, {0, 1, 1, 0}};
    QByteArray file = encodeGIF(2, 2, {0, 0, 0, 255, 255, 255}, {frame});
    putLittleEndian(file, 6, 0xFFFF, 2);
    putLittleEndian(file, 8, 0xFFFF, 2);
    // The image descriptor follows the screen, its colour table and the control extension.
    const qsizetype descriptor = file.indexOf(',', 13 + 6 + 8);
    // The separator (1), left (2) and top (2) come before the frame's sides. Frame and screen get
    // the same size, so the frame still lies within its screen.
    putLittleEndian(file, descriptor + 5, 0xFFFF, 2);
    putLittleEndian(file, descriptor + 7, 0xFFFF, 2);
    return file;
}

QByteArray hugeWebP()
{
    // A profile chunk makes the extended header, whose canvas size is 24 bits a side.
    QByteArray file = addWebPChunks(encodeWebP(patternImage(8, 8, false), true), sRGBProfile(), {});
    const qsizetype header = file.indexOf("VP8X");
    // Past the tag (4), the chunk's size (4) and the flags with their reserved bytes (4). The
    // canvas is stored as side minus one, so 0xFFFFFF means 16777216 pixels.
    putLittleEndian(file, header + 12, 0xFFFFFF, 3);
    putLittleEndian(file, header + 15, 0xFFFFFF, 3);
    return file;
}

QByteArray hugeBMP()
{
    QImage image(8, 8, QImage::Format_RGB888);
    image.fill(Qt::red);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // Width and height follow the 14-byte file header and the 4-byte size of the next header. Both
    // are signed, and 0x7FFFFFFF is the largest positive value.
    putLittleEndian(file, 18, 0x7FFFFFFF, 4);
    putLittleEndian(file, 22, 0x7FFFFFFF, 4);
    return file;
}

QByteArray hugePDF()
{
    // A page of 10 million points a side, written over the page's own box.
    QByteArray file = encodePDF({Qt::red}, 72, 36);
    const qsizetype box = file.indexOf("/MediaBox");
    const qsizetype end = file.indexOf(']', box);
    file.replace(box, end - box + 1, "/MediaBox [0 0 9999999 9999999]");
    return file;
}

QByteArray garbageAfter(const QByteArray& file, qsizetype keep)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray bytes = file.left(keep);
    while (bytes.size() < 4000)
        bytes.append(char(random()));
    return bytes;
}

// One row of the table the damage test walks. Both contents are functions, so a file is built when
// the test asks for it. signatureLength is how many bytes of the valid file stay ahead of the
// noise in garbageAfter().
struct Format {
    const char* name;
    QString extension;
    std::function<QByteArray()> valid;
    std::function<QByteArray()> absurd;
    qsizetype signatureLength;
};

std::vector<Format> formats()
{
    return {
        {"JPEG", QStringLiteral("jpg"), [] { return encodeJPEG(patternImage(64, 48, false), JPEGOptions()); },
         hugeJPEG, 4},
        {"progressive JPEG", QStringLiteral("jpg"),
         [] { return encodeJPEG(patternImage(64, 48, false), JPEGOptions{.progressive = true}); }, hugeJPEG, 4},
        {"PNG", QStringLiteral("png"), [] { return encodePNG(patternImage(64, 48, true), PNGOptions()); }, hugePNG, 8},
        {"TIFF", QStringLiteral("tif"),
         [] {
             TIFFPage page{patternImage(64, 48, true), TIFFPage::Type::rgba, 8, COMPRESSION_LZW};
             return encodeTIFF({page, page});
         },
         hugeTIFF, 4},
        {"GIF", QStringLiteral("gif"),
         [] {
             const GIFFrame frame{0, 0, 32, 32, std::vector<std::uint8_t>(32 * 32, 1)};
             return encodeGIF(32, 32, {0, 0, 0, 255, 255, 255}, {frame, frame});
         },
         hugeGIF, 6},
        {"WebP", QStringLiteral("webp"), [] { return encodeWebP(patternImage(64, 48, true), false); }, hugeWebP, 12},
        {"animated WebP", QStringLiteral("webp"),
         [] { return encodeAnimatedWebP({patternImage(16, 16, true), patternImage(16, 16, false, 2)}); }, hugeWebP,
         12},
        {"BMP", QStringLiteral("bmp"),
         [] {
             QImage image(40, 30, QImage::Format_RGB888);
             image.fill(Qt::green);
             QByteArray file;
             QBuffer buffer(&file);
             buffer.open(QIODevice::WriteOnly);
             image.save(&buffer, "BMP");
             return file;
         },
         hugeBMP, 2},
        {"PDF", QStringLiteral("pdf"), [] { return encodePDF({Qt::red, Qt::blue}, 72, 36); }, hugePDF, 8},
    };
}

// Writes the bytes, opens them and checks the refusal. A failed ASSERT leaves only this helper, so
// the caller goes on with its next damage.
void expectRefused(const QString& name, const QByteArray& bytes)
{
    const QString path = testFilePath(name);
    ASSERT_TRUE(writeFile(path, bytes));
    RecordingDelegate delegate;
    const std::optional<platform::Error> error = openFile(path, delegate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QStringLiteral("ZVOpenSaveErrorDomain"));
    EXPECT_GE(error->code(), 10001);
    EXPECT_LE(error->code(), 10003);
    EXPECT_EQ(error->userInfo().value(QStringLiteral("_filePath")).toString(), path);
    EXPECT_TRUE(delegate.callbacks.empty());
}

} // namespace

TEST(DamagedFiles, EveryFormatRefusesTruncatedEmptyGarbageAndAbsurdFiles)
{
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.name);
        const QByteArray valid = format.valid();
        const QString name = QStringLiteral("damaged.") + format.extension;
        {
            // The seed itself opens.
            const QString path = testFilePath(QStringLiteral("valid.") + format.extension);
            ASSERT_TRUE(writeFile(path, valid));
            RecordingDelegate delegate;
            const std::optional<platform::Error> error = openFile(path, delegate);
            // An error is tolerated here if its code is 10004, provided the delegate was still
            // called.
            EXPECT_TRUE(!error.has_value() || error->code() == 10004);
            // Also shows that the recording works: without it, the empty check in expectRefused()
            // would prove nothing.
            EXPECT_FALSE(delegate.callbacks.empty());
        }
        for (const double kept : {0.5, 0.9}) {
            SCOPED_TRACE(kept);
            expectRefused(name, valid.left(qsizetype(valid.size() * kept)));
        }
        expectRefused(name, QByteArray());
        expectRefused(name, garbageAfter(valid, format.signatureLength));
        expectRefused(name, format.absurd());
    }
}

// Qt's reader fills what a short run-length file lacks with black and unset
// rows; giflib stops at a frame cut short.
TEST(DamagedFiles, RunLengthBMPsAndGIFFramesCutShortAreRefused)
{
    // Each row of 12 mixes single pixels with runs of four, so the encoder has both to deal with.
    const std::vector<std::vector<std::uint8_t>> rows(16, {0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1});
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const QByteArray file = encodeRunLengthBMP(bits, 12, rows, {0, 0, 0, 255, 255, 255});
        for (const double kept : {0.3, 0.6, 0.9}) {
            SCOPED_TRACE(kept);
            expectRefused(QStringLiteral("runs.bmp"), file.left(qsizetype(file.size() * kept)));
        }
        // Every row is there, but not the end-of-bitmap marker.
        expectRefused(QStringLiteral("runs.bmp"), file.chopped(2));
    }

    const GIFFrame frame{0, 0, 32, 32, std::vector<std::uint8_t>(32 * 32, 1)};
    const QByteArray gif = encodeGIF(32, 32, {0, 0, 0, 255, 255, 255}, {frame, frame});
    // The trailer, the data's last block end and a byte of the second frame's data.
    expectRefused(QStringLiteral("cut frame.gif"), gif.chopped(3));
}

TEST(DamagedFiles, AnEmptyFileIsAnUnknownFormat)
{
    // The name claims TIFF; with no bytes to recognise, the answer must still be the code 10002.
    const QString path = testFilePath(QStringLiteral("empty.tif"));
    ASSERT_TRUE(writeFile(path, {}));
    RecordingDelegate delegate;
    const std::optional<platform::Error> error = openFile(path, delegate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 10002);
}

}  // namespace DamagedFilesTest
