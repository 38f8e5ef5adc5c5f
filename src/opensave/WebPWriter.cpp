/*
 * Encodes flat images as WebP, either from an RGBX buffer into a byte array or from a
 * FlatImageToSave into an atomic file. Both paths check the dimensions, fill a WebPConfig and hand
 * an import callback to one shared encoding step, which collects the bitstream in a MemoryWriter
 * that the caller keeps alive while it uses the bytes. The file path then writes the bitstream as
 * it is, or wraps it in a mux container first when there is an ICC profile, EXIF or XMP to carry.
 * Small owner structs release the libwebp objects on every return path.
 */
#include "opensave/FlatImageWriters.h"

#include "imagelib/Premultiply.h"
#include "opensave/ImageMetadata.h"
#include "opensave/ZVSWOptimizers.h"
#include "platform/LocalizedString.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <new>
#include <vector>

namespace opensave {

namespace {

struct Picture {
    WebPPicture picture;
    // Stays false until WebPPictureInit succeeds, because the destructor may only free a picture
    // whose pointers have been set.
    bool initialised = false;
    ~Picture()
    {
        if (initialised)
            WebPPictureFree(&picture);
    }
};

struct MemoryWriter {
    WebPMemoryWriter writer;
    MemoryWriter() { WebPMemoryWriterInit(&writer); }
    ~MemoryWriter() { WebPMemoryWriterClear(&writer); }
};

struct Mux {
    WebPMux* mux = WebPMuxNew();
    ~Mux() { WebPMuxDelete(mux); }
};

QByteArray withChunks(const std::uint8_t* bitstream, std::size_t size, const QByteArray& profile,
                      const QByteArray& exif, const QByteArray& xmp)
{
    Mux mux;
    // The mux refers to the bitstream without copying it (the 0 below), so the caller's buffer has
    // to last until assembly is done.
    const WebPData image{bitstream, size};
    if (mux.mux == nullptr || WebPMuxSetImage(mux.mux, &image, 0) != WEBP_MUX_OK)
        return {};
    const WebPData iccData{reinterpret_cast<const std::uint8_t*>(profile.constData()), std::size_t(profile.size())};
    const WebPData exifData{reinterpret_cast<const std::uint8_t*>(exif.constData()), std::size_t(exif.size())};
    const WebPData xmpData{reinterpret_cast<const std::uint8_t*>(xmp.constData()), std::size_t(xmp.size())};
    // Chunk names are exactly four characters, hence the space after XMP. Empty blocks are
    // skipped, so they leave no empty chunk behind.
    if ((!profile.isEmpty() && WebPMuxSetChunk(mux.mux, "ICCP", &iccData, 1) != WEBP_MUX_OK)
        || (!exif.isEmpty() && WebPMuxSetChunk(mux.mux, "EXIF", &exifData, 1) != WEBP_MUX_OK)
        || (!xmp.isEmpty() && WebPMuxSetChunk(mux.mux, "XMP ", &xmpData, 1) != WEBP_MUX_OK))
        return {};
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.mux, &assembled) != WEBP_MUX_OK)
        return {};
    // Deep copy: the assembled buffer is libwebp's allocation and is released on the next line.
    QByteArray bytes(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return bytes;
}

enum class EncodeResult { done, noMemory, failed };

// Imports the pixels into a picture of the size and encodes it into `output`.
template <class Import>
EncodeResult encodePicture(const WebPConfig& config, std::size_t width, std::size_t height, bool useARGB,
                           Import import, MemoryWriter& output)
{
    Picture picture;
    if (!WebPPictureInit(&picture.picture))
        return EncodeResult::failed;
    picture.initialised = true;
    // Mode and size must be set before the import, which uses them to allocate the planes and to
    // choose between ARGB and YUV storage.
    picture.picture.use_argb = useARGB ? 1 : 0;
    picture.picture.width = int(width);
    picture.picture.height = int(height);
    // A failed import is kept apart from a failed encode so that writeWebP can give each its own
    // message.
    if (!import(&picture.picture))
        return EncodeResult::noMemory;
    picture.picture.writer = WebPMemoryWrite;
    picture.picture.custom_ptr = &output.writer;
    return WebPEncode(&config, &picture.picture) ? EncodeResult::done : EncodeResult::failed;
}

} // namespace

QByteArray ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(const imagelib::BufferDescription& rgbx, int quality)
{
    // The size limits also keep the later casts of width and height to int in range. An empty
    // array is the answer to every failure here.
    if (rgbx.isEmpty() || rgbx.width > std::size_t(WEBP_MAX_DIMENSION) || rgbx.height > std::size_t(WEBP_MAX_DIMENSION))
        return {};
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return {};
    config.quality = float(std::clamp(quality, 0, 100));
    config.method = 4;
    MemoryWriter output;
    const auto import = [&](WebPPicture* picture) {
        return WebPPictureImportRGBX(picture, static_cast<const std::uint8_t*>(rgbx.data), int(rgbx.rowBytes));
    };
    if (encodePicture(config, rgbx.width, rgbx.height, false, import, output) != EncodeResult::done)
        return {};
    return QByteArray(reinterpret_cast<const char*>(output.writer.mem), qsizetype(output.writer.size));
}

// Lossy at the image's WebP quality, or lossless when asked; WebP holds straight alpha, so colours are
// unpremultiplied first when there is transparency.
std::optional<platform::Error> writeWebP(const FlatImageToSave& image, platform::AtomicFile& file)
{
    if (image.width > std::size_t(WEBP_MAX_DIMENSION) || image.height > std::size_t(WEBP_MAX_DIMENSION))
        return encodingError(file, ZVLocalizedString("The image is too large for WebP."));
    // With a width of at most 16383, a row takes at most 65532 bytes, which fits the int stride
    // the import takes.
    const std::size_t rowLength = image.width * 4;
    std::vector<std::uint8_t> rgba;
    try {
        rgba.resize(rowLength * image.height);
    } catch (const std::bad_alloc&) {
        return encodingError(file, ZVLocalizedString("There is not enough memory."));
    }
    if (!image.readRows || !image.readRows(0, image.height, rgba.data()))
        return encodingError(file, ZVLocalizedString("The image could not be read."));
    // Height comes before width in this description. It serves as both source and destination
    // below, so the conversion happens in place.
    const imagelib::BufferDescription pixels{rgba.data(), image.height, image.width, rowLength};
    if (image.hasTransparency)
        imagelib::unpremultiply(pixels, pixels);

    WebPConfig config;
    if (!WebPConfigInit(&config))
        return encodingError(file, ZVLocalizedString("The WebP encoder could not be started."));
    config.quality = float(std::clamp(image.webPQuality, 0, 100));
    if (image.webPLossless) {
        config.lossless = 1;
        // Without this the encoder may change the colours under fully transparent pixels to
        // compress better, and the result would not be lossless.
        config.exact = 1;
    }
    const auto import = [&](WebPPicture* picture) {
        // The RGBX import ignores the fourth byte, so an opaque image is encoded without alpha
        // whatever that byte holds.
        const int imported = image.hasTransparency ? WebPPictureImportRGBA(picture, rgba.data(), int(rowLength))
                                                   : WebPPictureImportRGBX(picture, rgba.data(), int(rowLength));
        rgba = {};
        return imported;
    };
    MemoryWriter output;
    // Lossless keeps the imported pixels as they are, not as YUV.
    switch (encodePicture(config, image.width, image.height, image.webPLossless, import, output)) {
    case EncodeResult::done:
        break;
    case EncodeResult::noMemory:
        return encodingError(file, ZVLocalizedString("There is not enough memory."));
    case EncodeResult::failed:
        return encodingError(file, ZVLocalizedString("The WebP encoder failed."));
    }

    const QByteArray exif = exifBlockFromProperties(image.properties);
    // With nothing to attach, the encoder's output is already a complete WebP file and is written
    // without a second copy.
    if (image.iccProfile.isEmpty() && exif.isEmpty() && image.xmpPacket.isEmpty()) {
        platform::Error error;
        if (!file.write(reinterpret_cast<const char*>(output.writer.mem), qint64(output.writer.size), &error))
            return error;
        return std::nullopt;
    }
    const QByteArray bytes = withChunks(output.writer.mem, output.writer.size, image.iccProfile, exif, image.xmpPacket);
    if (bytes.isEmpty())
        return encodingError(file, ZVLocalizedString("The WebP metadata could not be added."));
    platform::Error error;
    if (!file.write(bytes, &error))
        return error;
    return std::nullopt;
}

} // namespace opensave
