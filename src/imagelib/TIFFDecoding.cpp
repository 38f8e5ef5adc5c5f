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

} // namespace

std::optional<DecodedTIFFImage> decodeTIFF(const void* data, std::size_t length)
{
    if (data == nullptr || length == 0)
        return std::nullopt;
    MemoryStream stream{static_cast<const std::uint8_t*>(data), length};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &stream, readBytes, refuseWrite, seekTo, closeStream, streamSize,
                                   refuseMap, unmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr)
        return std::nullopt;

    std::optional<DecodedTIFFImage> result;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    char message[1024];
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1
        && width > 0 && height > 0 && std::size_t(width) * height <= kMaximumDecodedPixels
        && TIFFRGBAImageOK(tiff, message) == 1) {
        try {
            DecodedTIFFImage image;
            image.width = width;
            image.height = height;
            image.pixels.resize(std::size_t(width) * height * 4);
            // The raster is 32-bit words whose bytes, on a little-endian
            // processor, are red, green, blue, alpha in memory order.
            auto* raster = reinterpret_cast<std::uint32_t*>(image.pixels.data());
            if (TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1) == 1)
                result = std::move(image);
        } catch (const std::bad_alloc&) {
        }
    }
    TIFFClose(tiff);
    return result;
}

} // namespace imagelib
