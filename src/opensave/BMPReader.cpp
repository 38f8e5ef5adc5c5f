/*
 * Turns the bytes of a BMP into one page of premultiplied red, green, blue, alpha. The headers are
 * first parsed by hand, just to judge whether the file holds its pixel data; the decoding itself
 * is Qt's. What the page must say about the source format is read from the decoded image before
 * its conversion to four channels. A step that fails answers nothing, so no half-filled page is
 * handed out.
 */
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"

#include "imagelib/Copy.h"
#include "imagelib/Premultiply.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

namespace opensave {

namespace {

// Does no bounds check: the caller makes sure the bytes are there. `count` is at most 4, or the
// high bytes would be shifted out.
std::uint32_t littleEndian(FileBytes file, std::size_t offset, int count)
{
    std::uint32_t value = 0;
    for (int index = count; index-- > 0;)
        value = (value << 8) | file[offset + std::size_t(index)];
    return value;
}

// Whether the run-length records from `offset` reach the end-of-bitmap
// marker before the data ends.
bool reachesEndOfBitmap(FileBytes file, std::size_t offset, bool fourBit)
{
    std::size_t at = offset;
    while (at + 2 <= file.size()) {
        const unsigned count = file[at];
        const unsigned code = file[at + 1];
        at += 2;
        if (count != 0 || code == 0)
            continue; // a run, or the end of a line
        if (code == 1)
            return true;
        if (code == 2) {
            at += 2; // a move right and up
            continue;
        }
        // `code` pixels written out, padded to a 16-bit boundary.
        const std::size_t bytes = fourBit ? (code + 1) / 2 : code;
        // Five pixels take 5 bytes at 8 bits and are padded to 6; at 4 bits they take 3, padded to
        // 4. A skip past the end stops the loop, and the file counts as cut short.
        at += (bytes + 1) & ~std::size_t(1);
    }
    return false;
}

// Qt's reader leaves the rows a short file lacks black or unset: an
// uncompressed file must hold every row its header announces, a run-length
// one must reach its end-of-bitmap marker.
bool holdsItsRows(FileBytes file)
{
    if (file.size() < 26)
        return false;
    const std::uint32_t pixelsOffset = littleEndian(file, 10, 4);
    const std::uint32_t headerSize = littleEndian(file, 14, 4);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    // This short header has 16-bit sides and no compression field, so `compression` stays 0.
    if (headerSize == 12) {
        width = littleEndian(file, 18, 2);
        height = littleEndian(file, 20, 2);
        bitsPerPixel = littleEndian(file, 24, 2);
    } else {
        if (file.size() < 34)
            return false;
        // A negative height marks rows stored from the top down. Widening to 64 bits comes before
        // abs(), as the lowest 32-bit value has no positive counterpart in 32 bits.
        width = std::uint64_t(std::abs(std::int64_t(std::int32_t(littleEndian(file, 18, 4)))));
        height = std::uint64_t(std::abs(std::int64_t(std::int32_t(littleEndian(file, 22, 4)))));
        bitsPerPixel = littleEndian(file, 28, 2);
        compression = littleEndian(file, 30, 4);
    }
    constexpr std::uint32_t runLength8 = 1;
    constexpr std::uint32_t runLength4 = 2;
    if (compression == runLength8 || compression == runLength4)
        return reachesEndOfBitmap(file, pixelsOffset, compression == runLength4);
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed)
        return true; // the other kinds are left to Qt's reader
    // Keeps the products below well inside 64 bits. With 0 bits per pixel the rows would need no
    // bytes and the length test would prove nothing.
    if (!isAcceptableSize(width, height) || bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    const std::uint64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return std::uint64_t(pixelsOffset) + rowBytes * height <= file.size();
}

} // namespace

// Qt's reader: it refuses images beyond its allocation limit (256 MB).
std::optional<DecodedPages> readBMP(FileBytes file)
{
    if (!holdsItsRows(file))
        return std::nullopt;
    // No copy is made: the array points into `file`, which must stay in place until the reader is
    // done.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&device, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Format and alpha are read before the conversion, after which every image would be RGBA8888
    // with an alpha channel.
    const QImage::Format format = image.format();
    const ColorModel model = format == QImage::Format_Indexed8 || format == QImage::Format_Mono
            || format == QImage::Format_MonoLSB
        ? ColorModel::palette
        : format == QImage::Format_Grayscale8 ? ColorModel::grey
                                              : ColorModel::rgb;
    const bool hasAlpha = image.hasAlphaChannel();
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;

    DecodedPage page;
    PixelBudget budget;
    if (!allocatePixels(page, std::size_t(image.width()), std::size_t(image.height()), budget))
        return std::nullopt;
    // Qt's row length and the page's, rounded up to 64 bytes, can differ, so each side brings its
    // own.
    imagelib::copyPixels({image.bits(), page.height, page.width, std::size_t(image.bytesPerLine())},
                         page.description(), imagelib::PixelSize::fourChannel8);
    if (hasAlpha)
        imagelib::premultiply(page.description(), page.description());
    page.setColorModel(model);
    // Dots per metre become dots per centimetre: 2835 gives 28.35. If either is missing, no
    // resolution is set.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        setResolution(page.properties, image.dotsPerMeterX() / 100.0, image.dotsPerMeterY() / 100.0, 3);
    finishProperties(page.properties,
                     ImageDescription{page.width, page.height, format == QImage::Format_Mono ? 1 : 8, model,
                                      hasAlpha, {}});
    DecodedPages pages;
    pages.push_back(std::move(page));
    return pages;
}

} // namespace opensave
