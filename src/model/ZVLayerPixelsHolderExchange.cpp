// The pixels holder's exchange with the colour-matching code and analysis, and
// its export streams for the open/save code, printing and the Export sheet.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/task_group.h>

#include "model/ZVLayerPixelsHolder.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "imagelib/ZVILConversion.h"
#include "platform/Log.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

enum class ExchangeMap { unknown, RGBA, RGB, MATCH_I, MATCH_RGB, MATCH_CMYK };

// Names match exactly, including case; anything else becomes unknown, which the callers refuse
// before they use a pixel size.
ExchangeMap exchangeMap(std::string_view map)
{
    if (map == "RGBA")
        return ExchangeMap::RGBA;
    if (map == "RGB")
        return ExchangeMap::RGB;
    if (map == "MATCH_I")
        return ExchangeMap::MATCH_I;
    if (map == "MATCH_RGB")
        return ExchangeMap::MATCH_RGB;
    if (map == "MATCH_CMYK")
        return ExchangeMap::MATCH_CMYK;
    return ExchangeMap::unknown;
}

// The pixel size in the caller's packed memory. The holder's own pixels are 4 bytes for each map.
std::size_t bytesPerPixel(ExchangeMap map)
{
    switch (map) {
    case ExchangeMap::RGBA:
    case ExchangeMap::MATCH_CMYK: return 4;
    case ExchangeMap::RGB:
    case ExchangeMap::MATCH_RGB: return 3;
    case ExchangeMap::MATCH_I: return 1;
    case ExchangeMap::unknown: break;
    }
    return 0;
}

// Where the byte of each channel (red, green, blue, alpha) sits in a pixel.
constexpr int kBGRAIndexOfChannel[4] = {2, 1, 0, 3};

// Whether the rectangle lies inside width × height, without overflow.
bool liesInside(std::int64_t x, std::int64_t y, std::uint64_t columns, std::uint64_t rows, std::uint64_t width,
                std::uint64_t height)
{
    // The order keeps the unsigned subtractions from wrapping: x is known to be non-negative and
    // at most width before width - x is taken. With width 100 and x = 90, 10 columns fit and 11 do
    // not; x = 100 with 0 columns still counts as inside.
    return x >= 0 && y >= 0 && std::uint64_t(x) <= width && std::uint64_t(y) <= height
        && columns <= width - std::uint64_t(x) && rows <= height - std::uint64_t(y);
}

// Truncation toward zero into a byte; the products stay within 0..255 for
// premultiplied pixels, and damaged ones are held there.
std::uint8_t truncatedByte(float value)
{
    // Clamped before the cast, because converting a float outside the byte's range is undefined in
    // C++.
    return std::uint8_t(std::clamp(value, 0.0f, 255.0f));
}

std::uint8_t truncatedByte(double value)
{
    return std::uint8_t(std::clamp(value, 0.0, 255.0));
}

// Grey of the premultiplied colour bytes of a blue, green, red, alpha pixel.
// The weights sum to 1 only up to rounding, and the result is truncated: the
// small bias keeps a grey pixel its own level (128 would otherwise read 127,
// losing a level each time a mask becomes a selection).
double greyOf(const std::uint8_t* pixel)
{
    // Works on premultiplied bytes, so transparency darkens the result as if the pixel lay over
    // black: white at alpha 128 is stored as 128 and reads 128.
    return 0.2125 * double(pixel[2]) + 0.7154 * double(pixel[1]) + 0.0721 * double(pixel[0]) + 1e-6;
}

// Writes cyan, magenta, yellow and black, with the grey part moved into black. Opaque pure red
// gives 0, 255, 255, 0. Colour bytes of 64 at alpha 128 are the fraction 0.5, so black is 0.5 and
// the result is 0, 0, 0, 127, as 127.5 is truncated.
void getCMYK(const std::uint8_t* pixel, std::uint8_t* out)
{
    const float alpha = float(pixel[3]);
    // Unpremultiplied, as fractions of 1; a transparent pixel counts as black.
    const auto fraction = [&](std::uint8_t value) {
        return alpha == 0 ? 0.0f : std::min(1.0f, float(value) / alpha);
    };
    const float cyan = 1 - fraction(pixel[2]);
    const float magenta = 1 - fraction(pixel[1]);
    const float yellow = 1 - fraction(pixel[0]);
    const float black = std::min({cyan, magenta, yellow});
    // Full black would divide by zero below. Transparent pixels come this way too and give 0, 0,
    // 0, 255.
    if (black >= 1) {
        out[0] = out[1] = out[2] = 0;
    } else {
        out[0] = truncatedByte(255 * (cyan - black) / (1 - black));
        out[1] = truncatedByte(255 * (magenta - black) / (1 - black));
        out[2] = truncatedByte(255 * (yellow - black) / (1 - black));
    }
    out[3] = truncatedByte(255 * black);
}

// The reverse of getCMYK for the colour bytes. The pixel's alpha is read and never written, and
// the new colour is premultiplied with it, so a fully transparent pixel gets zeros.
void setCMYK(const std::uint8_t* in, std::uint8_t* pixel)
{
    const float alpha = float(pixel[3]) / 255.0f;
    const float black = float(in[3]) / 255.0f;
    const auto channel = [&](std::uint8_t ink) {
        // The half is added before the multiplication by alpha. No ink gives 255.5, which the
        // clamp brings to 255 in an opaque pixel and which becomes 128 at alpha 128; full ink
        // gives 0.5 and so 0.
        const float value = (1 - (float(ink) / 255.0f * (1 - black) + black)) * 255.0f + 0.5f;
        return truncatedByte(value * alpha);
    };
    pixel[2] = channel(in[0]);
    pixel[1] = channel(in[1]);
    pixel[0] = channel(in[2]);
}

// Copies `take` bytes of a row of blue, green, red, alpha pixels, starting
// `first` bytes into it, as red, green, blue, alpha: each byte is placed by
// its own position in the row, so ranges may start and end inside a pixel.
void copyRowSwapped(const std::uint8_t* row, std::size_t first, std::size_t take, std::uint8_t* out)
{
    std::size_t done = 0;
    // Rounds the position down to its pixel, then picks the exchanged byte in it. Position 2, the
    // blue of the output, reads byte 0; position 8, a red, reads byte 10. The byte read may lie
    // outside the requested range but stays in the same pixel.
    const auto byteAt = [&](std::size_t position) {
        return row[(position & ~std::size_t(3)) + std::size_t(kBGRAIndexOfChannel[position & 3])];
    };
    // Single bytes up to the next pixel border, then whole pixels in one call, then the rest. For
    // first = 1 and take = 9, this loop does positions 1 to 3, the block does 4 to 7 and the tail
    // does 8 and 9.
    while (done < take && ((first + done) & 3) != 0) {
        out[done] = byteAt(first + done);
        ++done;
    }
    const std::size_t wholePixels = (take - done) / 4;
    if (wholePixels > 0) {
        // first + done is a multiple of 4 here, so the block starts at a blue byte. The const_cast
        // serves the descriptor, which holds a writable pointer; the source is read and not
        // changed.
        const imagelib::BufferDescription from{const_cast<std::uint8_t*>(row + first + done), 1, wholePixels,
                                               wholePixels * 4};
        const imagelib::BufferDescription to{out + done, 1, wholePixels, wholePixels * 4};
        imagelib::permuteChannels(from, to, imagelib::kSwapFirstAndThirdChannel);
        done += wholePixels * 4;
    }
    for (; done < take; ++done)
        out[done] = byteAt(first + done);
}

// Bytes [offset, offset + count) of the buffer's pixels seen as packed rows.
std::uint64_t copyPackedBytes(const ZVImageBuffer& buffer, void* destination, std::uint64_t offset,
                              std::uint64_t count, bool swapRedAndBlue)
{
    const std::uint64_t rowLength = std::uint64_t(buffer.bufferWidth()) * 4;
    // Padding at the end of the buffer's rows is left out, so offsets count pixel bytes alone.
    const std::uint64_t total = rowLength * buffer.bufferHeight();
    // Also catches a buffer without pixels: total is 0 then, and rowLength is never used as a
    // divisor while it is 0.
    if (destination == nullptr || buffer.bytes() == nullptr || offset >= total)
        return 0;
    // Limited by subtraction, so a huge count cannot overflow offset + count.
    const std::uint64_t copied = std::min(count, total - offset);
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.bytes());
    std::uint64_t position = offset;
    while (position < offset + copied) {
        const std::uint64_t row = position / rowLength;
        const std::uint64_t inRow = position % rowLength;
        // One piece for each row touched. With rows of 40 bytes, offset 35 and count 50, the
        // pieces are 5 bytes of row 0, 40 of row 1 and 5 of row 2.
        const std::uint64_t take = std::min(rowLength - inRow, offset + copied - position);
        // Rows are found by the buffer's own row length, which may be larger than rowLength.
        const std::uint8_t* rowStart = bytes + row * buffer.rowBytes();
        if (swapRedAndBlue)
            copyRowSwapped(rowStart, std::size_t(inRow), std::size_t(take), out);
        else
            std::memcpy(out, rowStart + inRow, std::size_t(take));
        out += take;
        position += take;
    }
    return copied;
}

// A growing block of memory that libtiff writes into: the data handed out
// at the end, without a copy.
struct TIFFMemoryWriter {
    QByteArray bytes;
    // The next byte to read or write, shared by the read, write and seek callbacks. A seek may put
    // it past the end of the bytes.
    std::uint64_t position = 0;
};

TIFFMemoryWriter& writerOf(thandle_t handle) { return *static_cast<TIFFMemoryWriter*>(handle); }

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size)
{
    TIFFMemoryWriter& writer = writerOf(handle);
    const auto length = std::uint64_t(writer.bytes.size());
    // At or past the end nothing is read; near the end the count is shortened to what is left.
    if (size <= 0 || writer.position >= length)
        return 0;
    const std::size_t count = std::min(std::size_t(size), std::size_t(length - writer.position));
    std::memcpy(buffer, writer.bytes.constData() + writer.position, count);
    writer.position += count;
    return tmsize_t(count);
}

tmsize_t tiffWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    TIFFMemoryWriter& writer = writerOf(handle);
    if (size <= 0)
        return 0;
    const std::uint64_t end = writer.position + std::uint64_t(size);
    const auto* bytes = static_cast<const char*>(buffer);
    // Appending, the common case, writes each byte once.
    if (writer.position == std::uint64_t(writer.bytes.size())) {
        writer.bytes.append(bytes, qsizetype(size));
    } else {
        // libtiff also goes back to patch what it has written, such as the link to the directory.
        // Such a write overwrites in place and grows the block just for the part beyond its end: 4
        // bytes at position 98 of 100 make it 102 long.
        if (end > std::uint64_t(writer.bytes.size()))
            writer.bytes.resize(qsizetype(end));
        std::memcpy(writer.bytes.data() + writer.position, bytes, std::size_t(size));
    }
    writer.position = end;
    return size;
}

// Moves the position without changing the bytes. The offset is unsigned, so a step backwards
// arrives as a huge number, and the addition wraps to the right place.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    TIFFMemoryWriter& writer = writerOf(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = writer.position;
    else if (whence == SEEK_END)
        base = std::uint64_t(writer.bytes.size());
    writer.position = base + offset;
    return writer.position;
}

// Nothing to release: the writer is a local of tiffDataWithRowBands, which still hands out its
// bytes after TIFFClose.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return toff_t(writerOf(handle).bytes.size()); }
// Zero tells libtiff that the data cannot be mapped, so it uses the read callback instead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}


} // namespace

// Exchange.

bool ZVLayerPixelsHolder::getImagePixelsAtX(std::int64_t x, std::int64_t y, std::uint64_t columns,
                                            std::uint64_t rows, std::string_view map, void* pixels)
{
    const ExchangeMap kind = exchangeMap(map);
    ZV_ASSERT(kind != ExchangeMap::unknown, "Pixels holder asked for pixels in an unknown map");
    // Pages the pixels in, so a holder that was out is resident afterwards even if the request is
    // refused.
    const auto buffer = _imageBuffer();
    if (kind == ExchangeMap::unknown || !buffer || pixels == nullptr)
        return false;
    const bool fromTopLeft = kind == ExchangeMap::MATCH_I || kind == ExchangeMap::MATCH_RGB
        || kind == ExchangeMap::MATCH_CMYK;
    const std::int64_t left = fromTopLeft ? 0 : x;
    const std::int64_t top = fromTopLeft ? 0 : y;
    // The destination is packed to the rectangle: an area outside the pixels
    // cannot be told apart from pixels, so it is refused.
    if (!liesInside(left, top, columns, rows, buffer->bufferWidth(), buffer->bufferHeight()))
        return false;
    // An empty rectangle inside the pixels succeeds with nothing written, and the code below can
    // count on at least one pixel.
    if (columns == 0 || rows == 0)
        return true;

    const std::size_t width = std::size_t(columns);
    const std::size_t outRowLength = width * bytesPerPixel(kind);
    auto* out = static_cast<std::uint8_t*>(pixels);
    // The start of a row of the rectangle in the holder's memory: down by whole buffer rows, then
    // right by 4 bytes a pixel.
    const auto sourceRow = [&](std::size_t row) {
        return static_cast<const std::uint8_t*>(buffer->bytes()) + (std::size_t(top) + row) * buffer->rowBytes()
            + std::size_t(left) * 4;
    };
    const imagelib::BufferDescription source{const_cast<std::uint8_t*>(sourceRow(0)), std::size_t(rows), width,
                                             buffer->rowBytes()};

    switch (kind) {
    case ExchangeMap::RGBA: {
        const imagelib::BufferDescription destination{out, std::size_t(rows), width, outRowLength};
        // Swaps into the caller's memory first and divides by alpha there in place. Doing the
        // division on the source would change the holder's premultiplied pixels.
        imagelib::permuteChannels(source, destination, imagelib::kSwapFirstAndThirdChannel);
        imagelib::unpremultiply(destination, destination);
        break;
    }
    case ExchangeMap::RGB: {
        // Unpremultiplied through a row of its own; the holder stays as it is.
        std::vector<std::uint8_t> straight(width * 4);
        const imagelib::BufferDescription rowOut{straight.data(), 1, width, width * 4};
        for (std::size_t row = 0; row < rows; ++row) {
            const imagelib::BufferDescription rowIn{const_cast<std::uint8_t*>(sourceRow(row)), 1, width, width * 4};
            imagelib::permuteChannels(rowIn, rowOut, imagelib::kSwapFirstAndThirdChannel);
            imagelib::unpremultiply(rowOut, rowOut);
            std::uint8_t* target = out + row * outRowLength;
            // Takes red, green and blue out of each group of four and leaves the alpha behind.
            for (std::size_t column = 0; column < width; ++column)
                std::memcpy(target + column * 3, straight.data() + column * 4, 3);
        }
        break;
    }
    case ExchangeMap::MATCH_I:
        // The grey is not divided by alpha, unlike the colours of MATCH_RGB and MATCH_CMYK: a
        // half-transparent white reads as mid grey.
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t column = 0; column < width; ++column)
                out[row * outRowLength + column] = truncatedByte(greyOf(sourceRow(row) + column * 4));
        break;
    case ExchangeMap::MATCH_RGB:
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t column = 0; column < width; ++column) {
                const std::uint8_t* pixel = sourceRow(row) + column * 4;
                std::uint8_t* target = out + row * outRowLength + column * 3;
                const float alpha = float(pixel[3]) / 255.0f;
                // Reads blue, green, red and writes red, green, blue. A red of 64 at alpha 128 is
                // 127.5 and comes out as 127; alpha 0 gives zeros instead of a division by zero.
                for (int channel = 0; channel < 3; ++channel)
                    target[channel] =
                        pixel[3] == 0 ? 0 : truncatedByte(float(pixel[kBGRAIndexOfChannel[channel]]) / alpha);
            }
        break;
    case ExchangeMap::MATCH_CMYK:
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t column = 0; column < width; ++column)
                getCMYK(sourceRow(row) + column * 4, out + row * outRowLength + column * 4);
        break;
    case ExchangeMap::unknown: break;
    }
    return true;
}

bool ZVLayerPixelsHolder::setImagePixelsAtX(std::int64_t x, std::int64_t y, std::uint64_t columns,
                                            std::uint64_t rows, std::string_view map, const void* pixels)
{
    const ExchangeMap kind = exchangeMap(map);
    // RGB is readable but not writable here, so it is refused like an unknown name.
    const bool accepted = kind != ExchangeMap::unknown && kind != ExchangeMap::RGB;
    ZV_ASSERT(accepted, "Pixels holder given pixels in an unknown map");
    const auto buffer = _imageBuffer();
    if (!accepted || !buffer || pixels == nullptr)
        return false;
    // RGB and unknown names never get past the check above, so everything except RGBA is a MATCH_
    // map and ignores x and y.
    const bool fromTopLeft = kind != ExchangeMap::RGBA;
    const std::int64_t left = fromTopLeft ? 0 : x;
    const std::int64_t top = fromTopLeft ? 0 : y;
    const bool inside = liesInside(left, top, columns, rows, buffer->bufferWidth(), buffer->bufferHeight());
    ZV_ASSERT(inside, "Pixels holder given pixels beyond its edges");
    if (!inside)
        return false;

    const std::size_t width = std::size_t(columns);
    const std::size_t inRowLength = width * bytesPerPixel(kind);
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    // The rectangle's rows in the holder itself: the loop below writes straight into the resident
    // buffer, not into a copy.
    const auto targetRow = [&](std::size_t row) {
        return static_cast<std::uint8_t*>(buffer->bytes()) + (std::size_t(top) + row) * buffer->rowBytes()
            + std::size_t(left) * 4;
    };
    // Row by row, because the caller's rows are packed while the holder's may have padding.
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* source = in + row * inRowLength;
        std::uint8_t* target = targetRow(row);
        switch (kind) {
        case ExchangeMap::RGBA: {
            const imagelib::BufferDescription from{const_cast<std::uint8_t*>(source), 1, width, inRowLength};
            const imagelib::BufferDescription to{target, 1, width, width * 4};
            // Stores all four bytes as given, alpha included, with red and blue exchanged. No
            // multiplication by alpha takes place here, whereas the MATCH_ cases keep the pixel's
            // alpha and multiply by it.
            imagelib::permuteChannels(from, to, imagelib::kSwapFirstAndThirdChannel);
            break;
        }
        case ExchangeMap::MATCH_I:
            for (std::size_t column = 0; column < width; ++column) {
                std::uint8_t* pixel = target + column * 4;
                // The incoming grey is straight, so it is premultiplied with the alpha already in
                // the pixel: 200 at alpha 128 is stored as 100 in all three colour bytes.
                const std::uint8_t grey = truncatedByte(float(source[column]) * (float(pixel[3]) / 255.0f));
                pixel[0] = pixel[1] = pixel[2] = grey;
            }
            break;
        case ExchangeMap::MATCH_RGB:
            for (std::size_t column = 0; column < width; ++column) {
                std::uint8_t* pixel = target + column * 4;
                const float alpha = float(pixel[3]) / 255.0f;
                // As for the grey: premultiplied with the existing alpha, and put back into blue,
                // green, red order.
                for (int channel = 0; channel < 3; ++channel)
                    pixel[kBGRAIndexOfChannel[channel]] = truncatedByte(float(source[column * 3 + channel]) * alpha);
            }
            break;
        case ExchangeMap::MATCH_CMYK:
            for (std::size_t column = 0; column < width; ++column)
                setCMYK(source + column * 4, target + column * 4);
            break;
        case ExchangeMap::RGB:
        case ExchangeMap::unknown: break;
        }
    }
    // The buffer is still the same object, so nothing else would tell the renderer. Marking the
    // whole holder also drops the reduced copy, even when a small rectangle was written.
    setImageBufferDirty(true);
    return true;
}

bool ZVLayerPixelsHolder::holderHasAnyTransparentPixel()
{
    const auto buffer = _imageBuffer();
    if (!buffer || buffer->bytes() == nullptr)
        return false;
    // The alphas of a row are and-ed together without a branch a pixel, so
    // the look through a large opaque image runs at the memory's speed.
    const std::size_t width = buffer->bufferWidth();
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        // The mask takes the fourth byte of a pixel as the top byte of the word, which holds on
        // little-endian machines. An alpha other than 255 has some zero bit, and the and-ing
        // carries it to the end of the row: 255 & 254 leaves 254.
        std::uint32_t alphas = 0xff000000u;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            alphas &= pixel;
        }
        // Tested once a row, so an image with transparency near its top is answered without
        // reading the rest.
        if ((alphas & 0xff000000u) != 0xff000000u)
            return true;
    }
    return false;
}

// Export.

std::uint64_t ZVLayerPixelsHolder::ZVOSF_CopyRGBABytesToBuffer(void* buffer, std::uint64_t offset,
                                                               std::uint64_t count)
{
    const auto pixels = _imageBuffer();
    // The export image already has red first, so its bytes go out unchanged; other holders get red
    // and blue exchanged.
    return pixels ? copyPackedBytes(*pixels, buffer, offset, count, !m_isExportWandHolder) : 0;
}

std::uint64_t ZVLayerPixelsHolder::copyHolderBytesToBuffer(void* buffer, std::uint64_t startAtOffset,
                                                           std::uint64_t bytesToCopy)
{
    const auto pixels = _imageBuffer();
    return pixels ? copyPackedBytes(*pixels, buffer, startAtOffset, bytesToCopy, false) : 0;
}

bool ZVLayerPixelsHolder::ZVOSF_GetNatviRGBOpixelsToBuffer(void* buffer, std::uint64_t forWidth,
                                                           std::uint64_t andHeight)
{
    const auto pixels = _imageBuffer();
    // Everything is checked before the first byte is written. A smaller size is allowed and takes
    // the top-left part of the pixels.
    if (!pixels || pixels->bytes() == nullptr || buffer == nullptr || forWidth > pixels->bufferWidth()
        || andHeight > pixels->bufferHeight())
        return false;
    // Blue and red are where they belong in a normal holder, exchanged in the
    // export image.
    const int blue = m_isExportWandHolder ? 2 : 0;
    const int red = m_isExportWandHolder ? 0 : 2;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint64_t y = 0; y < andHeight; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(pixels->bytes()) + y * pixels->rowBytes();
        // `out` runs on from row to row without a gap, so the result is packed to forWidth and not
        // to the holder's width.
        for (std::uint64_t x = 0; x < forWidth; ++x, out += 4) {
            const std::uint8_t* pixel = row + x * 4;
            out[0] = pixel[blue];
            out[1] = pixel[1];
            out[2] = pixel[red];
            // Inverted: an opaque pixel gives 0 and a fully transparent one 255.
            out[3] = std::uint8_t(255 - pixel[3]);
        }
    }
    return true;
}

namespace {

// Copies one byte of each pixel into a plane of width × height bytes, which the destination must
// have room for.
bool copyChannelPlane(const ZVImageBuffer::Pointer& pixels, int byteInPixel, void* destination)
{
    if (!pixels || pixels->bytes() == nullptr || destination == nullptr)
        return false;
    // The start is shifted by byteInPixel and the row length kept. The shift alone selects the
    // channel, since the copy call is given no channel number.
    const imagelib::BufferDescription source{static_cast<std::uint8_t*>(pixels->bytes()) + byteInPixel,
                                             pixels->bufferHeight(), pixels->bufferWidth(), pixels->rowBytes()};
    const imagelib::BufferDescription plane{destination, pixels->bufferHeight(), pixels->bufferWidth(),
                                            pixels->bufferWidth()};
    ZVILConversion::sharedInstance()->imageLibCopyRGBA8888SelectedChannel(source, plane);
    return true;
}

} // namespace

bool ZVLayerPixelsHolder::ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(int channel, void* intoBuffer)
{
    // Checked before the channel is used as an index into the four-entry table.
    if (channel < 0 || channel > 3)
        return false;
    // Red, channel 0, is byte 0 in the export image and byte 2 in any other holder.
    return copyChannelPlane(_imageBuffer(), m_isExportWandHolder ? channel : kBGRAIndexOfChannel[channel],
                            intoBuffer);
}

bool ZVLayerPixelsHolder::ZVOSF_Save_PSD_GetBytesOfRGBAForChannel(int channel, void* intoBuffer)
{
    if (channel < 0 || channel > 3)
        return false;
    return copyChannelPlane(_imageBuffer(), kBGRAIndexOfChannel[channel], intoBuffer);
}

bool ZVLayerPixelsHolder::ZVOSF_Save_PSD_Layer_GetMaskBytesintoBuffer(void* buffer, std::uint8_t edgeGrey)
{
    const auto pixels = _imageBuffer();
    if (!pixels || pixels->bytes() == nullptr || buffer == nullptr)
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t y = 0; y < pixels->bufferHeight(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(pixels->bytes()) + y * pixels->rowBytes();
        for (std::size_t x = 0; x < pixels->bufferWidth(); ++x) {
            // The part of the edge grey that shows grows as alpha falls. Over edge 255, a black
            // pixel of alpha 51 gives 255 × 204 / 255 = 204, and a fully transparent one gives the
            // edge itself.
            const std::uint8_t* pixel = row + x * 4;
            // The premultiplied grey over the edge, as the renderer shows it.
            const double grey = 0.0721 * pixel[0] + (0.2125 * pixel[2] + 0.7154 * pixel[1])
                + double(edgeGrey) * (255 - pixel[3]) / 255.0;
            *out++ = truncatedByte(grey);
        }
    }
    return true;
}

bool ZVLayerPixelsHolder::ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(std::uint8_t** buffer)
{
    const auto pixels = _imageBuffer();
    if (buffer == nullptr || !pixels || pixels->bytes() == nullptr)
        return false;
    const std::size_t width = pixels->bufferWidth();
    const std::size_t height = pixels->bufferHeight();
    // Rules out empty images first, so the division by height is defined; the division form tests
    // width × height × 3 without computing a product that could overflow.
    if (width == 0 || height == 0 || width > std::numeric_limits<std::size_t>::max() / 3 / height)
        return false;
    auto* out = static_cast<std::uint8_t*>(std::malloc(width * height * 3));
    // On failure the caller's pointer is left as it was; it is set once the block exists. `out`
    // then moves along while the caller keeps the start of the block.
    if (out == nullptr)
        return false;
    *buffer = out;
    for (std::size_t y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(pixels->bytes()) + y * pixels->rowBytes();
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            // Exchanges blue and red and drops the alpha without dividing by it.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
        }
    }
    return true;
}

QByteArray ZVLayerPixelsHolder::tiffDataWithRowBands(std::uint32_t width, std::uint32_t height,
                                                     const FillRowBand& fillBand)
{
    const std::size_t rowLength = std::size_t(width) * 4;
    // As many rows as fit into 131,072 bytes, but at least one and no more than the image has. A
    // width of 1000 has 4000-byte rows and gives 32 a band; a width of 40,000 gives 1. The inner
    // maximum keeps a width of 0 from dividing by zero.
    const std::size_t bandRows = std::min<std::size_t>(height, std::max<std::size_t>(1, (std::size_t(1) << 17) / std::max<std::size_t>(rowLength, 1)));
    TIFFMemoryWriter writer;
    // Two buffers taken in turn: band 0 uses the first, band 1 the second, band 2 the first again.
    std::vector<std::uint8_t> bands[2];
    // Rounded up: 100 rows in bands of 32 make 4 bands. Zero rows make bandRows 0, which must not
    // become the divisor.
    const std::size_t bandCount = bandRows == 0 ? 0 : (height + bandRows - 1) / bandRows;
    // The large allocations are gathered here, before libtiff is opened, so running out of memory
    // can return without a TIFF handle to close.
    try {
        // The pixels and room for the tags and the strips' offsets and lengths.
        writer.bytes.reserve(qsizetype(rowLength * height + std::size_t(height) * 8 + 4096));
        bands[0].resize(rowLength * bandRows);
        if (bandCount > 1)
            bands[1].resize(rowLength * bandRows);
    } catch (const std::bad_alloc&) {
        return {};
    }
    TIFF* tiff = TIFFClientOpen("memory", "w", &writer, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                tiffUnmap);
    if (tiff == nullptr)
        return {};
    // Associated alpha means that the colours are already multiplied by it, so premultiplied
    // pixels can be written without a conversion.
    const std::uint16_t extraSamples[1] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraSamples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // One row to a strip gives each row its own offset and length, which the 8 bytes a row in the
    // reservation above allow for.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // The last band may be shorter: with 100 rows in bands of 32, band 3 has 4.
    const auto rowsOf = [&](std::size_t band) {
        return std::min<std::size_t>(bandRows, height - band * bandRows);
    };
    // libtiff writes one band while the next is filled on another thread
    // (or on this one, when no other is free by the time it is needed).
    // Bands of 128 kB are filled on one thread each, below the size at which
    // the row work splits over the cores.
    bool written = true;
    // The first band has to be ready before the loop, which writes band n while band n + 1 is
    // being filled.
    if (bandCount > 0)
        fillBand(0, rowsOf(0), bands[0].data());
    for (std::size_t band = 0; band < bandCount && written; ++band) {
        tbb::task_group next;
        // Fills the buffer of the other parity, so it never touches the rows being written in this
        // round. Nothing is started during the last band.
        if (band + 1 < bandCount)
            next.run([&, band] { fillBand((band + 1) * bandRows, rowsOf(band + 1), bands[(band + 1) % 2].data()); });
        const std::uint8_t* rows = bands[band % 2].data();
        // Stops at the first row that fails; the outer loop then ends too, and the caller gets
        // empty data.
        for (std::size_t row = 0; row < rowsOf(band) && written; ++row)
            written = TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(rows + row * rowLength),
                                        std::uint32_t(band * bandRows + row), 0) == 1;
        // The next round reads what this task fills. The wait is also needed after a failed write,
        // because the task uses the local buffers and a task group must be waited for before it is
        // destroyed.
        next.wait();
    }
    // Closing writes what libtiff still holds, including the directory, so the bytes are complete
    // only after it. It runs after a failure too, to free the handle.
    TIFFClose(tiff);
    if (!written)
        return {};
    // QByteArray shares its data, so this hands out the block without copying the pixels.
    return writer.bytes;
}

QByteArray ZVLayerPixelsHolder::tiffRepresenation()
{
    const auto pixels = _imageBuffer();
    if (!pixels || pixels->bytes() == nullptr)
        return {};
    const imagelib::BufferDescription source = pixels->bufferDescription();
    // The callback captures locals by reference, which works because all bands are filled before
    // the call returns; `pixels` holds the buffer until then.
    return tiffDataWithRowBands(std::uint32_t(source.width), std::uint32_t(source.height),
                                [&](std::size_t first, std::size_t rows, std::uint8_t* rgba) {
                                    // Converts straight from the holder's rows, padding and all,
                                    // into the packed band. The holder is not changed and no
                                    // second full-size image is made beside the TIFF data.
                                    imagelib::permuteChannels({source.row(first), rows, source.width, source.rowBytes},
                                                              {rgba, rows, source.width, source.width * 4},
                                                              imagelib::kSwapFirstAndThirdChannel);
                                });
}
