#include "imagelib/TIFFDecoding.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace imagelib {

namespace {

// A read-only stream over the bytes, for libtiff's client callbacks.
struct MemoryStream {
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t position = 0;
};

MemoryStream& streamOf(thandle_t handle) { return *static_cast<MemoryStream*>(handle); }

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryStream& stream = streamOf(handle);
    if (size <= 0 || stream.position >= stream.length)
        return 0;
    const std::size_t count = std::min(std::size_t(size), stream.length - stream.position);
    std::memcpy(buffer, stream.bytes + stream.position, count);
    stream.position += count;
    return tmsize_t(count);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    MemoryStream& stream = streamOf(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = stream.position;
    else if (whence == SEEK_END)
        base = stream.length;
    // Offsets are unsigned; a backward move arrives as a wrapped value.
    const std::uint64_t target = base + offset;
    if (target > stream.length)
        return toff_t(-1);
    stream.position = std::size_t(target);
    return target;
}

int closeStream(thandle_t) { return 0; }
toff_t streamSize(thandle_t handle) { return streamOf(handle).length; }
int refuseMap(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

// Damaged files are expected input: their messages are not printed.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An opened image that libtiff can turn into RGBA pixels, of a size within
// the maximum; closed on destruction.
class ReadableTIFF {
public:
    ReadableTIFF(const void* data, std::size_t length) : m_stream{static_cast<const std::uint8_t*>(data), length}
    {
        if (data == nullptr || length == 0)
            return;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreMessage, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
        m_tiff = TIFFClientOpenExt("memory", "rm", &m_stream, readBytes, refuseWrite, seekTo, closeStream, streamSize,
                                   refuseMap, unmapNothing, options);
        TIFFOpenOptionsFree(options);
        if (m_tiff == nullptr)
            return;
        char message[1024];
        m_readable = TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &m_width) == 1
                     && TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &m_height) == 1 && m_width > 0 && m_height > 0
                     && std::size_t(m_width) * m_height <= kMaximumDecodedPixels
                     && TIFFRGBAImageOK(m_tiff, message) == 1;
    }
    ~ReadableTIFF()
    {
        if (m_tiff != nullptr)
            TIFFClose(m_tiff);
    }
    ReadableTIFF(const ReadableTIFF&) = delete;
    ReadableTIFF& operator=(const ReadableTIFF&) = delete;

    bool readable() const { return m_readable; }
    TIFF* tiff() const { return m_tiff; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }

private:
    MemoryStream m_stream;
    TIFF* m_tiff = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    bool m_readable = false;
};

// The rows one band may read at once: whole strips of an image stored top
// row first in strips, about kBandBytes of pixels; the whole image otherwise,
// as an orientation's flip spans every row.
constexpr std::size_t kBandBytes = std::size_t(1) << 17;

std::uint32_t bandRowsOf(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    std::uint32_t rowsPerStrip = 0;
    if (TIFFIsTiled(tiff) || orientation != ORIENTATION_TOPLEFT
        || TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) != 1 || rowsPerStrip == 0
        || rowsPerStrip >= height)
        return height;
    const std::size_t wanted = std::max<std::size_t>(1, kBandBytes / (std::size_t(width) * 4));
    const std::size_t strips = std::max<std::size_t>(1, wanted / rowsPerStrip);
    return std::uint32_t(std::min<std::size_t>(height, strips * rowsPerStrip));
}

// The reader of decodeTIFFInto. Where libtiff's own routine would copy each
// pixel's four samples as they are (8-bit RGBA with associated alpha), a
// routine of ours copies them reordered straight into the buffer's rows at
// its stride, which libtiff allows: no second pass over the pixels is then
// needed. libtiff hands the routine the address of `image`, the first member.
struct BufferReader {
    TIFFRGBAImage image;
    ChannelMap map;
    // The raster address given to libtiff for the band being read, and
    // where that band's first row lies in the buffer.
    std::uint32_t* raster = nullptr;
    std::uint8_t* bandStart = nullptr;
    std::size_t rowBytes = 0;

    bool installReorderingCopy()
    {
        if (TIFFIsTiled(image.tif) || !image.isContig || image.put.contig == nullptr || image.bitspersample != 8
            || image.samplesperpixel != 4 || image.photometric != PHOTOMETRIC_RGB
            || image.alpha != EXTRASAMPLE_ASSOCALPHA)
            return false;
        image.put.contig = copyReordered;
        return true;
    }

    // Rows of w pixels from pp on, starting at raster address cp; after each
    // row libtiff's raster moves on by w + toskew words and pp by fromskew
    // pixels more than the row.
    static void copyReordered(TIFFRGBAImage* image, std::uint32_t* cp, std::uint32_t, std::uint32_t,
                              std::uint32_t w, std::uint32_t h, std::int32_t fromskew, std::int32_t toskew,
                              unsigned char* pp)
    {
        const BufferReader& reader = *reinterpret_cast<const BufferReader*>(image);
        // Strips span the raster's width, so cp starts a row and the step is
        // one row down, or up for an image stored bottom row first.
        std::ptrdiff_t row = (cp - reader.raster) / std::ptrdiff_t(w);
        const std::ptrdiff_t rowStep = (std::ptrdiff_t(w) + toskew) / std::ptrdiff_t(w);
        for (std::uint32_t i = 0; i < h; ++i) {
            permuteChannels({pp, 1, w, std::size_t(w) * 4},
                            {reader.bandStart + row * std::ptrdiff_t(reader.rowBytes), 1, w, std::size_t(w) * 4},
                            reader.map);
            pp += (std::ptrdiff_t(w) + fromskew) * 4;
            row += rowStep;
        }
    }
};

} // namespace

std::optional<DecodedTIFFImage> decodeTIFF(const void* data, std::size_t length)
{
    const ReadableTIFF image(data, length);
    if (!image.readable())
        return std::nullopt;
    try {
        DecodedTIFFImage decoded;
        decoded.width = image.width();
        decoded.height = image.height();
        decoded.pixels.resize(decoded.width * decoded.height * 4);
        // The raster is 32-bit words whose bytes, on a little-endian
        // processor, are red, green, blue, alpha in memory order.
        auto* raster = reinterpret_cast<std::uint32_t*>(decoded.pixels.data());
        if (TIFFReadRGBAImageOriented(image.tiff(), image.width(), image.height(), raster, ORIENTATION_TOPLEFT, 1)
            == 1)
            return decoded;
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

bool decodeTIFFInto(const void* data, std::size_t length, const TIFFBufferMaker& bufferFor, const ChannelMap& map)
{
    const ReadableTIFF image(data, length);
    if (!image.readable())
        return false;
    const std::size_t width = image.width(), height = image.height();
    const BufferDescription destination = bufferFor(width, height);
    if (!holdsPixels(destination, PixelSize::fourChannel8) || destination.width < width
        || destination.height < height)
        return false;
    // What TIFFReadRGBAImageOriented does, a band of rows at a time straight
    // into the buffer. With libtiff's own copy routines, a band's rows come
    // packed from the band's first row on; they are then moved apart to the
    // buffer's row stride (the last first, so none is overwritten before it
    // moved) and reordered.
    BufferReader reader{};
    reader.map = map;
    reader.rowBytes = destination.rowBytes;
    char message[1024];
    if (TIFFRGBAImageBegin(&reader.image, image.tiff(), 1, message) != 1)
        return false;
    reader.image.req_orientation = ORIENTATION_TOPLEFT;
    const bool reordersItself = reader.installReorderingCopy();
    const std::size_t rowLength = width * 4;
    const std::uint32_t bandRows = bandRowsOf(image.tiff(), image.width(), image.height());
    bool decoded = true;
    for (std::size_t first = 0; first < height && decoded; first += bandRows) {
        const std::size_t rows = std::min<std::size_t>(bandRows, height - first);
        reader.bandStart = destination.row(first);
        reader.raster = reinterpret_cast<std::uint32_t*>(reader.bandStart);
        reader.image.row_offset = int(first);
        reader.image.col_offset = 0;
        decoded = TIFFRGBAImageGet(&reader.image, reader.raster, image.width(), std::uint32_t(rows)) == 1;
        if (!decoded || reordersItself)
            continue;
        if (destination.rowBytes != rowLength)
            for (std::size_t row = rows - 1; row > 0; --row)
                std::memmove(reader.bandStart + row * destination.rowBytes, reader.bandStart + row * rowLength,
                             rowLength);
        const BufferDescription band{reader.bandStart, rows, width, destination.rowBytes};
        permuteChannels(band, band, map);
    }
    TIFFRGBAImageEnd(&reader.image);
    return decoded;
}

} // namespace imagelib
