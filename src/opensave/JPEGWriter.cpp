/*
 * Encodes images as JPEG with libjpeg, either into a file with metadata or into a byte array
 * without any. Both routes turn a quality into Settings, arm the jump buffer, create the
 * compressor, attach a destination, call configure, start compression, feed rows from top to
 * bottom and finish. The file route takes quality, progressive mode and density from the save
 * properties and writes its markers between the start and the first row. The memory route takes
 * the quality as a number and pulls each row through a callback. A libjpeg error in either one
 * lands back at its setjmp, which reports an error or returns an empty array.
 */
#include "opensave/FlatImageWriters.h"

#include "opensave/ImageMetadata.h"
#include "opensave/ZVSWOptimizers.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace opensave {

namespace {

namespace property = ZVOS_ImageProperty;

// libjpeg's error_exit must not return: it jumps back into writeJPEG, which
// holds nothing across the jump that needs destroying but the compressor.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to base, and exitWithError casts
    // that pointer back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void exitWithError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // The text is formatted before the jump, while the error code and its parameters are at hand;
    // writeJPEG then puts it into the error it returns.
    errors->base.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Replaces libjpeg's default handler, which would print warnings to stderr. Warnings and trace
// messages therefore leave no mark on the result.
void ignoreMessage(j_common_ptr, int) {}

struct Compressor {
    jpeg_compress_struct info;
    ErrorManager errors;
    // Set only once jpeg_create_compress has returned, so the destructor leaves a compressor that
    // was never set up alone.
    bool created = false;

    Compressor() { std::memset(&info, 0, sizeof info); }
    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

// A marker holds at most 65,533 bytes after its length.
constexpr std::size_t kLargestMarker = 65533;

// Leaves out a block that is empty or too large for one marker, and the rest of the file is still
// written. With the 6-byte EXIF header, a payload of 65,527 bytes is the largest that goes in.
// libjpeg accepts markers only after jpeg_start_compress and before the first row.
void writeMarkerIfItFits(j_compress_ptr info, int marker, const QByteArray& header, const QByteArray& payload)
{
    if (payload.isEmpty() || std::size_t(header.size() + payload.size()) > kLargestMarker)
        return;
    const QByteArray bytes = header + payload;
    jpeg_write_marker(info, marker, reinterpret_cast<const JOCTET*>(bytes.constData()), unsigned(bytes.size()));
}

// Rounds to the nearest whole number and keeps it within the 16-bit field, never 0: 0.3 gives 1,
// 71.6 gives 72 and 70,000 gives 65,535.
UINT16 densityValue(double density)
{
    return UINT16(std::clamp(std::lround(density), 1L, 65535L));
}

// Plain values only: a jump out of libjpeg skips every destructor after it
// is armed.
struct Settings {
    int quality = 100;
    bool fullColourResolution = true;
    bool progressive = false;
    bool optimizeCoding = false;
    // In JFIF's numbering: 0 for no unit, 1 for per inch, 2 for per centimetre. TIFF uses 2 and 3
    // for the latter two. At 0, configure leaves libjpeg's default density alone.
    int densityUnit = 0;
    UINT16 xDensity = 1;
    UINT16 yDensity = 1;
};

// At quality 90 and above the colour is kept at full resolution; below, it
// is halved both ways, as libjpeg does by default.
Settings settingsOfQuality(int quality)
{
    Settings settings;
    settings.quality = std::clamp(quality, 1, 100);
    settings.fullColourResolution = settings.quality >= 90;
    return settings;
}

// The quality is the save properties' lossy quality, 0 to 1.
Settings settingsOf(const FlatImageToSave& image)
{
    bool ok = false;
    double quality = image.properties.value(kLossyCompressionQualityKey).toDouble(&ok);
    // A missing, non-numeric or non-finite quality means the best one. A value of 0.85 becomes 85
    // and gets halved colour, 0.9 becomes 90 and keeps it full, and 0 ends up as 1.
    if (!ok || !std::isfinite(quality))
        quality = 1.0;
    quality = std::clamp(quality, 0.0, 1.0);
    Settings settings = settingsOfQuality(int(std::lround(quality * 100)));

    const QVariantMap jfif = image.properties.value(property::JFIFDictionary).toMap();
    settings.progressive = jfif.value(property::JFIFIsProgressive).toBool();
    const int unit = jfif.value(property::JFIFDensityUnit).toInt();
    const double x = groupNumber(image.properties, property::JFIFDictionary, property::JFIFXDensity, 0);
    const double y = groupNumber(image.properties, property::JFIFDictionary, property::JFIFYDensity, 0);
    // The JFIF density is used only as a complete set: a known unit and both axes positive.
    // Otherwise, as with unit 0, the DPI entries below are tried.
    if ((unit == 1 || unit == 2) && x > 0 && y > 0) {
        settings.densityUnit = unit;
        settings.xDensity = densityValue(x);
        settings.yDensity = densityValue(y);
        return settings;
    }
    // Without JFIF values, the resolution the properties give in pixels per inch.
    const double dpiWidth = image.properties.value(property::DPIWidth).toDouble();
    const double dpiHeight = image.properties.value(property::DPIHeight).toDouble();
    if (dpiWidth > 0 && dpiHeight > 0) {
        settings.densityUnit = 1;
        settings.xDensity = densityValue(dpiWidth);
        settings.yDensity = densityValue(dpiHeight);
    }
    return settings;
}

// Order matters here: jpeg_set_defaults reads the input colour space to choose the file's
// components, and it resets the other parameters, so everything from the quality on has to follow
// it.
void configure(jpeg_compress_struct& info, std::size_t width, std::size_t height, int components,
               J_COLOR_SPACE colorSpace, const Settings& settings)
{
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = colorSpace;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, settings.quality, TRUE);
    // Equal sampling factors of 1 for every component mean no colour reduction; libjpeg's default
    // gives luma 2 by 2 against 1 by 1 for chroma.
    if (settings.fullColourResolution)
        for (int component = 0; component < info.num_components; ++component)
            info.comp_info[component].h_samp_factor = info.comp_info[component].v_samp_factor = 1;
    info.optimize_coding = settings.optimizeCoding ? TRUE : FALSE;
    info.dct_method = JDCT_ISLOW;
    if (settings.progressive)
        jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    if (settings.densityUnit != 0) {
        info.density_unit = UINT8(settings.densityUnit);
        info.X_density = settings.xDensity;
        info.Y_density = settings.yDensity;
    }
}

} // namespace

std::optional<platform::Error> writeJPEG(const FlatImageToSave& image, platform::AtomicFile& file)
{
    FILE* stream = file.stdioFile();
    if (stream == nullptr || !image.readRows)
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    const Settings settings = settingsOf(image);
    const QByteArray exif = exifBlockFromProperties(image.properties);
    // The datasets are looked up only to learn whether there are any; what gets written is the
    // whole block.
    const QByteArray iptc = iptcDatasetsOfBlock(image.iptcBlock).isEmpty() ? QByteArray() : image.iptcBlock;
    constexpr std::size_t rowsPerBand = 32;
    const std::size_t rowLength = image.width * 4;
    // Holds up to 32 rows of 4-byte pixels, or nothing when rows can be read in place. It is
    // created before setjmp, so the return after a jump still frees it.
    std::vector<std::uint8_t> band(image.rowInPlace ? 0 : rowLength * std::min(rowsPerBand, image.height));

    Compressor compressor;
    compressor.info.err = jpeg_std_error(&compressor.errors.base);
    compressor.errors.base.error_exit = exitWithError;
    compressor.errors.base.emit_message = ignoreMessage;
    if (setjmp(compressor.errors.jump) != 0)
        return encodingError(file, QString::fromLocal8Bit(compressor.errors.message));
    jpeg_create_compress(&compressor.info);
    compressor.created = true;
    jpeg_stdio_dest(&compressor.info, stream);
    // The alpha byte is skipped.
    configure(compressor.info, image.width, image.height, 4, JCS_EXT_RGBX, settings);
    jpeg_start_compress(&compressor.info, TRUE);

    // The lengths are passed explicitly because the signatures contain null bytes, at which a
    // plain C string would end. JPEGReader.cpp matches the same signatures.
    writeMarkerIfItFits(&compressor.info, JPEG_APP0 + 1, QByteArray("Exif\0\0", 6), exif);
    // Unlike the other blocks, a profile may exceed one marker: libjpeg splits it over several
    // APP2 markers.
    if (!image.iccProfile.isEmpty())
        jpeg_write_icc_profile(&compressor.info, reinterpret_cast<const JOCTET*>(image.iccProfile.constData()),
                               unsigned(image.iccProfile.size()));
    writeMarkerIfItFits(&compressor.info, JPEG_APP0 + 1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29),
                        image.xmpPacket);
    writeMarkerIfItFits(&compressor.info, JPEG_APP0 + 13, QByteArray("Photoshop 3.0\0", 14), iptc);

    if (image.rowInPlace) {
        // Rows go straight from the image to libjpeg, without the band. The const_cast only
        // satisfies libjpeg's signature; compression does not write to the row.
        for (std::size_t y = 0; y < image.height; ++y) {
            JSAMPROW pointer = const_cast<JSAMPROW>(image.rowInPlace(y));
            jpeg_write_scanlines(&compressor.info, &pointer, 1);
        }
    }
    // Runs only without in-place rows. An image 70 rows high is read in bands of 32, 32 and 6.
    for (std::size_t first = 0; first < image.height && !image.rowInPlace; first += rowsPerBand) {
        const std::size_t count = std::min(rowsPerBand, image.height - first);
        if (!image.readRows(first, count, band.data())) {
            jpeg_abort_compress(&compressor.info);
            return encodingError(file, ZVLocalizedString("The image could not be read."));
        }
        for (std::size_t row = 0; row < count; ++row) {
            JSAMPROW pointer = band.data() + row * rowLength;
            jpeg_write_scanlines(&compressor.info, &pointer, 1);
        }
    }
    jpeg_finish_compress(&compressor.info);
    // Catches write errors that stdio had still been holding back in its buffer.
    if (std::fflush(stream) != 0 || std::ferror(stream))
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    return std::nullopt;
}

namespace {

// Returns the finished JPEG, or an empty array for an unusable size or a libjpeg error. rowAt is
// asked for rows 0 to height - 1 in order, and each pointer must give width times components
// readable bytes.
QByteArray writeJPEGToMemory(std::size_t width, std::size_t height, int components, J_COLOR_SPACE colorSpace,
                             int quality, const std::function<const std::uint8_t*(std::size_t row)>& rowAt)
{
    // Checked while the sizes are still std::size_t, since configure narrows them to JDIMENSION.
    if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return {};
    Settings settings = settingsOfQuality(quality);
    // Huffman tables fitted to the image make the result smaller, at the cost of an extra pass
    // over the coefficients.
    settings.optimizeCoding = true;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    Compressor compressor;
    compressor.info.err = jpeg_std_error(&compressor.errors.base);
    compressor.errors.base.error_exit = exitWithError;
    compressor.errors.base.emit_message = ignoreMessage;
    if (setjmp(compressor.errors.jump) != 0) {
        std::free(memory);
        return {};
    }
    jpeg_create_compress(&compressor.info);
    compressor.created = true;
    jpeg_mem_dest(&compressor.info, &memory, &size);
    configure(compressor.info, width, height, components, colorSpace, settings);
    jpeg_start_compress(&compressor.info, TRUE);
    while (compressor.info.next_scanline < compressor.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rowAt(compressor.info.next_scanline));
        jpeg_write_scanlines(&compressor.info, &row, 1);
    }
    jpeg_finish_compress(&compressor.info);
    // libjpeg sets memory and size to their final values when compression finishes. The bytes are
    // copied because the buffer comes from malloc and is released with free.
    QByteArray bytes(reinterpret_cast<const char*>(memory), qsizetype(size));
    std::free(memory);
    return bytes;
}

} // namespace

// Expects three bytes per pixel in red, green, blue order.
QByteArray ZVSWJPEGOptimizer::writeJPEGBuffer(const imagelib::BufferDescription& rgb, int quality)
{
    if (rgb.isEmpty())
        return {};
    return writeJPEGToMemory(rgb.width, rgb.height, 3, JCS_RGB, quality, [&](std::size_t y) { return rgb.row(y); });
}

// Expects four bytes per pixel, the first of which is ignored.
QByteArray ZVSWJPEGOptimizer::writeJPEGFromXRGBBuffer(const imagelib::BufferDescription& xrgb, int quality)
{
    if (xrgb.isEmpty())
        return {};
    return writeJPEGToMemory(xrgb.width, xrgb.height, 4, JCS_EXT_XRGB, quality,
                             [&](std::size_t y) { return xrgb.row(y); });
}

// For callers without a whole buffer: rows are fetched one at a time, and a zero width or height
// gives an empty array.
QByteArray ZVSWJPEGOptimizer::writeJPEGFromXRGBRows(std::size_t width, std::size_t height, int quality,
                                                    const std::function<const std::uint8_t*(std::size_t row)>& rowAt)
{
    return writeJPEGToMemory(width, height, 4, JCS_EXT_XRGB, quality, rowAt);
}

} // namespace opensave
