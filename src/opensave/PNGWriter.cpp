/*
 * Encodes PNG in two ways: buffers for the web go into a byte array, and a flat image goes with
 * its resolution, profile, EXIF and XMP into an atomic file's stream. Both follow the order libpng
 * needs: arm the jump, set output and compression, describe the header and other chunks, write
 * them, then write the rows and the end. An error in libpng jumps back into the encoding function,
 * which answers an empty array or an error. Buffers and libpng's structures are therefore created
 * before the jump is armed, so that their destructors still run.
 */
#include "opensave/FlatImageWriters.h"

#include "imagelib/Premultiply.h"
#include "opensave/ImageMetadata.h"
#include "opensave/ZVSWOptimizers.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace opensave {

namespace {

namespace property = ZVOS_ImageProperty;

// Fixed so that the files, and the time they take, do not depend on libpng's
// defaults: zlib level 6 and the adaptive choice among all five filters.
constexpr int kCompressionLevel = 6;

// Lives in the encoding function and carries libpng's message across the jump.
struct WriteErrors {
    char message[200] = {};
};

[[noreturn]] void exitWithError(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<WriteErrors*>(png_get_error_ptr(png));
    // Copied, since the jump discards the stack frames the message may lie in. A longer text is
    // cut at 199 characters.
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Null pointers are accepted, so a creation that failed halfway is cleaned up too.
    ~Writer() { png_destroy_write_struct(&png, &info); }
    // False when libpng has no memory for them.
    bool create(WriteErrors& errors)
    {
        // libpng keeps the address of errors, so the callers declare it before the writer and it
        // is destroyed after it.
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, exitWithError, ignoreWarning);
        if (png != nullptr)
            info = png_create_info_struct(png);
        return png != nullptr && info != nullptr;
    }
};

png_uint_32 pixelsPerMetre(double value)
{
    // PNG holds numbers of at most 31 bits, hence the upper bound. 2834.6 becomes 2835.
    return png_uint_32(std::clamp(std::llround(value), 0LL, 2147483647LL));
}

void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Has to be given: for a null pointer libpng would use its own flush, which takes the byte array
// for a FILE.
void flushNothing(png_structp) {}

// The web optimisers' settings: the smallest files zlib makes; a palette's
// indexes gain little from filtering.
constexpr int kWebCompressionLevel = 9;

enum class WebLayout { rgba, rgb, palette };

QByteArray writeWebPNG(const imagelib::BufferDescription& pixels, WebLayout layout, bool isTransparent,
                       const std::uint8_t* colorPalette, int numOfColors, int transparentIndex)
{
    // Checked before the sides are narrowed to 32 bits for the header, where a larger value would
    // be cut.
    if (pixels.isEmpty() || pixels.width > PNG_USER_WIDTH_MAX || pixels.height > PNG_USER_HEIGHT_MAX)
        return {};
    if (layout == WebLayout::palette && (colorPalette == nullptr || numOfColors < 1 || numOfColors > 256))
        return {};
    QByteArray bytes;
    WriteErrors errors;
    Writer writer;
    if (!writer.create(errors))
        return {};
    // An error in the calls below lands here, and the bytes gathered so far are dropped.
    if (setjmp(png_jmpbuf(writer.png)) != 0)
        return {};
    png_set_write_fn(writer.png, &bytes, appendToBytes, flushNothing);
    png_set_compression_level(writer.png, kWebCompressionLevel);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE,
                   layout == WebLayout::palette ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    if (layout == WebLayout::rgb) {
        colorType = PNG_COLOR_TYPE_RGB;
    } else if (layout == WebLayout::palette) {
        colorType = PNG_COLOR_TYPE_PALETTE;
        // The fewest bits PNG allows that can hold each index: 5 colours take 4 bits, 17 take 8.
        bitDepth = numOfColors <= 2 ? 1 : numOfColors <= 4 ? 2 : numOfColors <= 16 ? 4 : 8;
    }
    png_set_IHDR(writer.png, writer.info, png_uint_32(pixels.width), png_uint_32(pixels.height), bitDepth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color palette[256];
    png_byte alphas[256];
    if (layout == WebLayout::palette) {
        for (int entry = 0; entry < numOfColors; ++entry)
            palette[entry] = {colorPalette[3 * entry], colorPalette[3 * entry + 1], colorPalette[3 * entry + 2]};
        png_set_PLTE(writer.png, writer.info, palette, numOfColors);
        // An index outside the palette leaves the image opaque.
        if (isTransparent && transparentIndex >= 0 && transparentIndex < numOfColors) {
            // Palette entries past the end of the tRNS chunk count as opaque, so the list stops at
            // the transparent one: index 3 writes 255, 255, 255, 0.
            std::fill(alphas, alphas + transparentIndex, png_byte(255));
            alphas[transparentIndex] = 0;
            png_set_tRNS(writer.png, writer.info, alphas, transparentIndex + 1, nullptr);
        }
    }
    png_write_info(writer.png, writer.info);
    // The rows hold one index a byte; libpng packs them to the bit depth of the header.
    if (bitDepth < 8)
        png_set_packing(writer.png);
    for (std::size_t y = 0; y < pixels.height; ++y)
        png_write_row(writer.png, pixels.row(y));
    png_write_end(writer.png, nullptr);
    return bytes;
}

} // namespace

QByteArray ZVSWPNGOptimizer::writeRGBABuffer(const imagelib::BufferDescription& rgba)
{
    // The last four arguments matter only to the palette layout. Colours are not unpremultiplied
    // on this way, so the buffer has to hold straight alpha.
    return writeWebPNG(rgba, WebLayout::rgba, true, nullptr, 0, -1);
}

QByteArray ZVSWPNGOptimizer::writeRGBBuffer(const imagelib::BufferDescription& rgb)
{
    // No filler is set on this way, so the rows have to hold three bytes a pixel.
    return writeWebPNG(rgb, WebLayout::rgb, false, nullptr, 0, -1);
}

QByteArray ZVSWPNGOptimizer::writePaletteBuffer(const imagelib::BufferDescription& indexes, bool isTransparent,
                                                const std::uint8_t* colorPalette, int numOfColors,
                                                int transparentIndex)
{
    return writeWebPNG(indexes, WebLayout::palette, isTransparent, colorPalette, numOfColors, transparentIndex);
}

// Without transparency the alpha byte of each pixel is dropped on the way
// (libpng's filler); with it, colours are unpremultiplied first, as PNG holds
// straight alpha.
std::optional<platform::Error> writePNG(const FlatImageToSave& image, platform::AtomicFile& file)
{
    FILE* stream = file.stdioFile();
    if (stream == nullptr || !image.readRows)
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    // Kept in a local until the end, as libpng is given a pointer into it.
    const QByteArray exif = exifBlockFromProperties(image.properties);
    const double xPerMetre = groupNumber(image.properties, property::PNGDictionary, property::PNGXPixelsPerMeter, 0);
    const double yPerMetre = groupNumber(image.properties, property::PNGDictionary, property::PNGYPixelsPerMeter, 0);
    constexpr std::size_t rowsPerBand = 32;
    const std::size_t rowLength = image.width * 4;
    // Holds at most 32 rows, so memory does not grow with the height. An image 100 wide and 20
    // high takes 400 × 20 = 8000 bytes.
    std::vector<std::uint8_t> band(rowLength * std::min(rowsPerBand, image.height));
    std::vector<png_bytep> rows(std::min(rowsPerBand, image.height));

    WriteErrors errors;
    Writer writer;
    if (!writer.create(errors))
        return encodingError(file, ZVLocalizedString("There is not enough memory."));
    // Errors from all the libpng calls below arrive here, with their message in errors.
    if (setjmp(png_jmpbuf(writer.png)) != 0)
        return encodingError(file, QString::fromLocal8Bit(errors.message));

    png_init_io(writer.png, stream);
    png_set_compression_level(writer.png, kCompressionLevel);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(writer.png, writer.info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 image.hasTransparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // A value below 1 in either direction, such as the fallback 0, leaves the chunk out.
    if (xPerMetre >= 1 && yPerMetre >= 1)
        png_set_pHYs(writer.png, writer.info, pixelsPerMetre(xPerMetre), pixelsPerMetre(yPerMetre),
                     PNG_RESOLUTION_METER);
    if (!image.iccProfile.isEmpty()) {
        // A profile libpng finds fault with is left out rather than failing the save.
        png_set_benign_errors(writer.png, 1);
        // Turns off libpng's comparison of the profile with the sRGB profiles it knows.
        png_set_option(writer.png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
        png_set_iCCP(writer.png, writer.info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(image.iccProfile.constData()),
                     png_uint_32(image.iccProfile.size()));
    }
    if (!exif.isEmpty())
        png_set_eXIf_1(writer.png, writer.info, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(exif.constData())));
    png_text xmp{};
    if (!image.xmpPacket.isEmpty()) {
        // This value makes it an uncompressed iTXt chunk, whose length libpng takes from
        // itxt_length. The key is the one the PNG reader looks for.
        xmp.compression = PNG_ITXT_COMPRESSION_NONE;
        xmp.key = const_cast<char*>("XML:com.adobe.xmp");
        xmp.text = const_cast<char*>(image.xmpPacket.constData());
        xmp.itxt_length = std::size_t(image.xmpPacket.size());
        xmp.lang = const_cast<char*>("");
        xmp.lang_key = const_cast<char*>("");
        png_set_text(writer.png, writer.info, &xmp, 1);
    }
    png_write_info(writer.png, writer.info);
    // The header already says RGB; this tells libpng that the rows still come with four bytes a
    // pixel.
    if (!image.hasTransparency)
        png_set_filler(writer.png, 0, PNG_FILLER_AFTER);

    // Without alpha the bytes are encoded as they are, so rows in place serve.
    const bool inPlace = image.rowInPlace && !image.hasTransparency;
    // Both loops test inPlace, so the rows are written by one of them and not by the other.
    for (std::size_t y = 0; inPlace && y < image.height; ++y)
        png_write_row(writer.png, image.rowInPlace(y));
    // 70 rows go in bands starting at 0, 32 and 64, of 32, 32 and 6 rows.
    for (std::size_t first = 0; first < image.height && !inPlace; first += rowsPerBand) {
        const std::size_t count = std::min(rowsPerBand, image.height - first);
        // Rows of earlier bands may be in the stream by now; the returned error tells the caller
        // that the file is incomplete.
        if (!image.readRows(first, count, band.data()))
            return encodingError(file, ZVLocalizedString("The image could not be read."));
        if (image.hasTransparency) {
            // Works in the band, so the caller's own pixels stay premultiplied.
            const imagelib::BufferDescription pixels{band.data(), count, image.width, rowLength};
            imagelib::unpremultiply(pixels, pixels);
        }
        for (std::size_t row = 0; row < count; ++row)
            rows[row] = band.data() + row * rowLength;
        png_write_rows(writer.png, rows.data(), png_uint_32(count));
    }
    // Every chunk went before the pixels; handing the info again would
    // repeat the eXIf chunk.
    png_write_end(writer.png, nullptr);
    // The stream may still buffer the last bytes, so a full disk can show only at the flush.
    // ferror() also catches a failure from an earlier write.
    if (std::fflush(stream) != 0 || std::ferror(stream))
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    return std::nullopt;
}

} // namespace opensave
