// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include "imagelib/RowBands.h"

#include "opensave/ColorConversion.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVOS_ImageProperties.h"

#include "imagelib/Premultiply.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace opensave {

namespace property = ZVOS_ImageProperty;

namespace {

// ---- libtiff over the file's bytes ----

struct MemoryStream {
    FileBytes bytes;
    std::size_t position = 0;
    FilePagesReleaser readPages{bytes};
};

MemoryStream& streamOf(thandle_t handle) { return *static_cast<MemoryStream*>(handle); }

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryStream& stream = streamOf(handle);
    if (size <= 0 || stream.position >= stream.bytes.size())
        return 0;
    const std::size_t count = std::min(std::size_t(size), stream.bytes.size() - stream.position);
    std::memcpy(buffer, stream.bytes.data() + stream.position, count);
    stream.readPages.release(stream.position, stream.position + count);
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
        base = stream.bytes.size();
    // Offsets are unsigned; a backward move arrives as a wrapped value.
    const std::uint64_t target = base + offset;
    if (target > stream.bytes.size())
        return toff_t(-1);
    stream.position = std::size_t(target);
    return target;
}

int closeStream(thandle_t) { return 0; }
toff_t streamSize(thandle_t handle) { return streamOf(handle).bytes.size(); }
int refuseMap(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

// Damaged files are expected input: their messages are not printed.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

TIFFHandle openTIFF(MemoryStream& stream)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &stream, readBytes, refuseWrite, seekTo, closeStream, streamSize,
                                   refuseMap, unmapNothing, options);
    TIFFOpenOptionsFree(options);
    return TIFFHandle(tiff);
}

// ---- One directory ----

struct Directory {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    std::uint16_t inkSet = INKSET_CMYK;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    std::uint16_t extraSamples = 0;
    std::uint16_t alphaKind = EXTRASAMPLE_UNSPECIFIED; // of the first extra sample
    std::uint32_t subfileType = 0;
    bool hasResolution = false;
    float xResolution = 0;
    float yResolution = 0;
    std::uint16_t resolutionUnit = RESUNIT_INCH;
    QByteArray profile;
};

Directory readDirectory(TIFF* tiff)
{
    Directory directory;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &directory.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &directory.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &directory.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &directory.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &directory.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &directory.planarConfig);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &directory.inkSet);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &directory.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &directory.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SUBFILETYPE, &directory.subfileType);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &directory.photometric) != 1)
        directory.photometric = directory.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &directory.extraSamples, &kinds) == 1 && directory.extraSamples > 0
        && kinds != nullptr)
        directory.alphaKind = kinds[0];
    directory.hasResolution = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &directory.xResolution) == 1
        && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &directory.yResolution) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &directory.resolutionUnit);
    std::uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile) == 1 && profile != nullptr)
        directory.profile = QByteArray(static_cast<const char*>(profile), qsizetype(profileLength));
    return directory;
}

ColorModel modelOf(const Directory& directory)
{
    switch (directory.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return ColorModel::grey;
    case PHOTOMETRIC_PALETTE:
        return ColorModel::palette;
    case PHOTOMETRIC_SEPARATED:
        return ColorModel::cmyk;
    default:
        return ColorModel::rgb;
    }
}

// ---- Reading the samples ourselves ----
// Unsigned 8- or 16-bit samples stored pixel after pixel, for RGB, grey and
// CMYK without alpha, and floating-point samples of 16 or 32 bits stored
// either way: every compression libtiff decodes, strips or tiles. Each sample
// becomes a byte of the page first (colours in the first bytes, alpha in the
// fourth); the pixels are then finished in place.

struct SampleLayout {
    ColorModel model = ColorModel::rgb;
    std::size_t samplesPerPixel = 0;
    std::size_t colourSamples = 0;
    std::size_t bytesPerSample = 1;
    bool floatingPoint = false;
    bool planar = false; // one plane a sample
    int alphaSample = -1; // index of the alpha sample, or -1
    bool minIsWhite = false;
    bool associatedAlpha = false;
    const GreyTable* greyTable = nullptr;
};

bool isFloatingPoint(const Directory& directory)
{
    return directory.sampleFormat == SAMPLEFORMAT_IEEEFP
        && (directory.bitsPerSample == 16 || directory.bitsPerSample == 32);
}

std::optional<SampleLayout> sampleLayoutOf(const Directory& directory)
{
    SampleLayout layout;
    layout.floatingPoint = isFloatingPoint(directory);
    // Separate planes of integers go to libtiff's reader; it has none for floating point.
    layout.planar = directory.planarConfig == PLANARCONFIG_SEPARATE && layout.floatingPoint;
    const bool integers = directory.sampleFormat == SAMPLEFORMAT_UINT
        && (directory.bitsPerSample == 8 || directory.bitsPerSample == 16);
    if ((directory.planarConfig != PLANARCONFIG_CONTIG && !layout.planar) || !(integers || layout.floatingPoint))
        return std::nullopt;
    layout.model = modelOf(directory);
    layout.samplesPerPixel = directory.samplesPerPixel;
    layout.bytesPerSample = directory.bitsPerSample / 8;
    layout.colourSamples = layout.model == ColorModel::grey ? 1 : layout.model == ColorModel::cmyk ? 4 : 3;
    switch (directory.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_RGB:
        break;
    case PHOTOMETRIC_SEPARATED:
        // CMYK with alpha goes to libtiff's reader, which keeps no alpha.
        if (directory.inkSet != INKSET_CMYK || directory.samplesPerPixel != 4)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    if (layout.samplesPerPixel < layout.colourSamples
        || layout.samplesPerPixel - layout.colourSamples != directory.extraSamples)
        return std::nullopt;
    if (directory.extraSamples > 0 && directory.alphaKind != EXTRASAMPLE_UNSPECIFIED) {
        layout.alphaSample = int(layout.colourSamples);
        layout.associatedAlpha = directory.alphaKind == EXTRASAMPLE_ASSOCALPHA;
    } else if (directory.extraSamples > 0 && layout.model == ColorModel::rgb) {
        // An unspecified fourth sample of RGB is taken as associated alpha, as libtiff does.
        layout.alphaSample = 3;
        layout.associatedAlpha = true;
    }
    layout.minIsWhite = directory.photometric == PHOTOMETRIC_MINISWHITE;
    return layout;
}

// Where a sample goes in the page's pixel: colours first, alpha fourth; -1
// for the other extra samples.
int byteOfSample(std::size_t sample, const SampleLayout& layout)
{
    if (sample < layout.colourSamples)
        return int(sample);
    return int(sample) == layout.alphaSample ? 3 : -1;
}

float floatFromHalf(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    float magnitude;
    if (exponent == 0x1F)
        magnitude = fraction != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else if (exponent == 0)
        magnitude = std::ldexp(float(fraction), -24);
    else
        magnitude = std::ldexp(float(fraction | 0x400), exponent - 25);
    return (half & 0x8000) != 0 ? -magnitude : magnitude;
}

// 0 to 1 becomes 0 to 255, rounded; what lies outside is cut, NaN is 0.
std::uint8_t byteFromFloat(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (!(value < 1.0f))
        return 255;
    return std::uint8_t(value * 255.0f + 0.5f);
}

// libtiff hands samples in the processor's byte order.
inline std::uint8_t sampleAt(const std::uint8_t* pixel, std::size_t index, const SampleLayout& layout)
{
    switch (layout.bytesPerSample) {
    case 1:
        return pixel[index];
    case 2: {
        std::uint16_t value;
        std::memcpy(&value, pixel + index * 2, 2);
        if (layout.floatingPoint)
            return byteFromFloat(floatFromHalf(value));
        return std::uint8_t((unsigned(value) * 255 + 32767) / 65535);
    }
    default: {
        float value;
        std::memcpy(&value, pixel + index * 4, 4);
        return byteFromFloat(value);
    }
    }
}

// Puts the bytes of samples [firstSample, firstSample + sampleCount) of
// columns × rows pixels into the page at (x, y).
void placeSamples(const std::uint8_t* source, std::size_t sourceRowBytes, std::size_t x, std::size_t y,
                  std::size_t columns, std::size_t rows, std::size_t firstSample, std::size_t sampleCount,
                  const SampleLayout& layout, const DecodedPage& page)
{
    int bytes[4] = {-1, -1, -1, -1};
    for (std::size_t sample = 0; sample < std::min<std::size_t>(sampleCount, 4); ++sample)
        bytes[sample] = byteOfSample(firstSample + sample, layout);
    const std::size_t pixelBytes = sampleCount * layout.bytesPerSample;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* in = source + row * sourceRowBytes;
        std::uint8_t* out = page.pixels.get() + (y + row) * page.rowBytes + x * 4;
        for (std::size_t column = 0; column < columns; ++column, in += pixelBytes, out += 4)
            for (std::size_t sample = 0; sample < std::min<std::size_t>(sampleCount, 4); ++sample)
                if (bytes[sample] >= 0)
                    out[bytes[sample]] = sampleAt(in, sample, layout);
    }
}

// In place, from the sample bytes: red, green, blue, alpha for RGB
// (premultiplied or straight as stored), straight for grey, the four inks
// for CMYK.
void finishPixels(const SampleLayout& layout, const DecodedPage& page)
{
    const imagelib::BufferDescription pixels = page.description();
    imagelib::forEachRowBand(pixels.height, pixels.width * 4, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* out = pixels.row(y);
            for (std::size_t x = 0; x < pixels.width; ++x, out += 4) {
                const std::uint8_t alpha = layout.alphaSample >= 0 ? out[3] : 255;
                switch (layout.model) {
                case ColorModel::grey: {
                    unsigned grey = out[0];
                    if (layout.minIsWhite)
                        grey = layout.associatedAlpha ? alpha - std::min<unsigned>(grey, alpha) : 255u - grey;
                    // The grey table works on straight values.
                    if (layout.associatedAlpha)
                        grey = alpha == 0 ? 0 : std::min(255u, (grey * 255 + alpha / 2) / alpha);
                    const auto& rgb = (*layout.greyTable)[grey];
                    out[0] = rgb[0];
                    out[1] = rgb[1];
                    out[2] = rgb[2];
                    out[3] = alpha;
                    break;
                }
                case ColorModel::cmyk:
                    break;
                case ColorModel::rgb:
                case ColorModel::palette:
                    out[3] = alpha;
                    // Premultiplied colour never exceeds its alpha, whatever the file holds.
                    if (layout.associatedAlpha)
                        for (int channel = 0; channel < 3; ++channel)
                            out[channel] = std::min(out[channel], alpha);
                    break;
                }
            }
        }
    });
}

bool readTiles(TIFF* tiff, const SampleLayout& layout, const DecodedPage& page)
{
    const std::size_t planes = layout.planar ? layout.samplesPerPixel : 1;
    const std::size_t samplesPerPlane = layout.planar ? 1 : layout.samplesPerPixel;
    const std::size_t pixelBytes = samplesPerPlane * layout.bytesPerSample;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    if (TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) != 1
        || TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) != 1 || tileWidth == 0 || tileHeight == 0
        || std::uint64_t(TIFFTileRowSize64(tiff)) != std::uint64_t(tileWidth) * pixelBytes)
        return false;
    const std::uint64_t tileBytes = std::uint64_t(tileWidth) * tileHeight * pixelBytes;
    if (std::uint64_t(TIFFTileSize64(tiff)) != tileBytes || tileBytes > (std::uint64_t(1) << 31))
        return false;
    std::vector<std::uint8_t> tile(tileBytes);
    for (std::size_t y = 0; y < page.height; y += tileHeight) {
        for (std::size_t x = 0; x < page.width; x += tileWidth) {
            for (std::size_t plane = 0; plane < planes; ++plane) {
                if (layout.planar && byteOfSample(plane, layout) < 0)
                    continue;
                const ttile_t index = TIFFComputeTile(tiff, std::uint32_t(x), std::uint32_t(y), 0, tsample_t(plane));
                if (TIFFReadEncodedTile(tiff, index, tile.data(), tmsize_t(tileBytes)) < 0)
                    return false;
                placeSamples(tile.data(), std::size_t(tileWidth) * pixelBytes, x, y,
                             std::min<std::size_t>(tileWidth, page.width - x),
                             std::min<std::size_t>(tileHeight, page.height - y), plane, samplesPerPlane, layout,
                             page);
            }
        }
    }
    return true;
}

// Row by row, each plane from its top: a file stored as one strip needs no
// second copy of itself.
bool readStrips(TIFF* tiff, const SampleLayout& layout, const DecodedPage& page)
{
    const std::size_t planes = layout.planar ? layout.samplesPerPixel : 1;
    const std::size_t samplesPerPlane = layout.planar ? 1 : layout.samplesPerPixel;
    const std::size_t rowBytes = page.width * samplesPerPlane * layout.bytesPerSample;
    if (std::uint64_t(TIFFScanlineSize64(tiff)) != rowBytes)
        return false;
    std::vector<std::uint8_t> row(rowBytes);
    for (std::size_t plane = 0; plane < planes; ++plane) {
        if (layout.planar && byteOfSample(plane, layout) < 0)
            continue;
        for (std::size_t y = 0; y < page.height; ++y) {
            if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), tsample_t(plane)) != 1)
                return false;
            placeSamples(row.data(), rowBytes, 0, y, page.width, 1, plane, samplesPerPlane, layout, page);
        }
    }
    return true;
}

bool readSamples(TIFF* tiff, const SampleLayout& layout, const DecodedPage& page)
{
    try {
        if (!(TIFFIsTiled(tiff) ? readTiles(tiff, layout, page) : readStrips(tiff, layout, page)))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    finishPixels(layout, page);
    return true;
}

// ---- Everything else through libtiff's RGBA reader ----
// YCbCr, palettes, fewer than 8 bits, separate planes, Lab: libtiff turns
// them into red, green, blue, alpha.

bool readWithLibTIFF(TIFF* tiff, const DecodedPage& page, bool straightAlpha)
{
    char message[1024];
    if (TIFFRGBAImageOK(tiff, message) != 1)
        return false;
    // The rows stay in stored order: the orientation goes with the properties.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // libtiff fills packed rows, from the start of the page's buffer (which
    // holds at least as many bytes); then each row moves out to its place,
    // the last first, so that no row lands on one still to move.
    auto* raster = reinterpret_cast<std::uint32_t*>(page.pixels.get());
    if (TIFFReadRGBAImageOriented(tiff, std::uint32_t(page.width), std::uint32_t(page.height), raster,
                                  ORIENTATION_TOPLEFT, 1)
        != 1)
        return false;
    // On a little-endian processor each word's bytes are red, green, blue, alpha.
    const std::size_t packedRowBytes = page.width * 4;
    if (page.rowBytes != packedRowBytes)
        for (std::size_t y = page.height; y-- > 1;)
            std::memmove(page.pixels.get() + y * page.rowBytes, page.pixels.get() + y * packedRowBytes,
                         packedRowBytes);
    // libtiff premultiplies colour but not grey; associated alpha comes as the
    // file holds it, and colour above alpha is cut.
    if (straightAlpha) {
        imagelib::premultiply(page.description(), page.description());
        return true;
    }
    const imagelib::BufferDescription pixels = page.description();
    imagelib::forEachRowBand(pixels.height, pixels.width * 4, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* pixel = pixels.row(y);
            for (std::size_t x = 0; x < pixels.width; ++x, pixel += 4)
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = std::min(pixel[channel], pixel[3]);
        }
    });
    return true;
}

// ---- Properties of a page ----

void addDirectoryProperties(QVariantMap& properties, const Directory& directory)
{
    QVariantMap tiff = properties.value(property::TIFFDictionary).toMap();
    tiff.insert(property::TIFFCompression, qint64(directory.compression));
    tiff.insert(property::TIFFOrientation, qint64(directory.orientation));
    tiff.remove(property::TIFFXResolution);
    tiff.remove(property::TIFFYResolution);
    tiff.remove(property::TIFFResolutionUnit);
    if (directory.hasResolution) {
        tiff.insert(property::TIFFXResolution, double(directory.xResolution));
        tiff.insert(property::TIFFYResolution, double(directory.yResolution));
        tiff.insert(property::TIFFResolutionUnit, qint64(directory.resolutionUnit));
    }
    properties.insert(property::TIFFDictionary, tiff);
}

std::optional<DecodedPage> readPage(TIFF* tiff, const Directory& directory, const QVariantMap& fileProperties,
                                    PixelBudget& budget)
{
    DecodedPage page;
    if (!allocatePixels(page, directory.width, directory.height, budget))
        return std::nullopt;
    const ColorModel model = modelOf(directory);
    ImageDescription description{page.width, page.height, directory.bitsPerSample, model,
                                 directory.extraSamples > 0, {}};
    page.iccProfile = profileForModel(directory.profile, model, &description.profileName);

    const GreyTable greyTable = greyToRGBTable(model == ColorModel::grey ? page.iccProfile : QByteArray());
    std::optional<SampleLayout> layout = sampleLayoutOf(directory);
    if (layout) {
        layout->greyTable = &greyTable;
        if (!readSamples(tiff, *layout, page))
            return std::nullopt;
        if (model == ColorModel::cmyk && !convertCMYKRows(page.description(), page.iccProfile, false))
            page.iccProfile.clear(); // lcms2 could not use it
        if (layout->alphaSample >= 0 && (!layout->associatedAlpha || model == ColorModel::grey))
            imagelib::premultiply(page.description(), page.description());
    } else {
        if (!readWithLibTIFF(tiff, page, model == ColorModel::grey && directory.extraSamples > 0))
            return std::nullopt;
        // libtiff draws CMYK without the profile: what it gives is not in it.
        if (model == ColorModel::cmyk)
            page.iccProfile.clear();
    }
    page.setColorModel(model);
    if (directory.photometric != PHOTOMETRIC_RGB && model == ColorModel::rgb) {
        // YCbCr is RGB once decoded; Lab and the others are converted.
        const bool converted = directory.photometric != PHOTOMETRIC_YCBCR;
        page.convertedToGenericRGB = converted;
        page.fileIsNotRGB = converted;
    }

    page.properties = fileProperties;
    addDirectoryProperties(page.properties, directory);
    finishProperties(page.properties, description);
    return page;
}

bool isPreview(const Directory& directory)
{
    return (directory.subfileType & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) != 0;
}

} // namespace

std::optional<QVariantMap> readTIFFProperties(FileBytes file)
{
    MemoryStream stream{file};
    TIFFHandle tiff = openTIFF(stream);
    if (!tiff)
        return std::nullopt;
    const Directory directory = readDirectory(tiff.get());
    if (!isAcceptableSize(directory.width, directory.height))
        return std::nullopt;
    const ColorModel model = modelOf(directory);
    ImageDescription description{directory.width, directory.height, directory.bitsPerSample, model,
                                 directory.extraSamples > 0, {}};
    profileForModel(directory.profile, model, &description.profileName);
    MetadataBlocks blocks;
    blocks.exif = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QVariantMap properties = propertiesFromMetadata(blocks);
    addDirectoryProperties(properties, directory);
    finishProperties(properties, description);
    return properties;
}

std::optional<DecodedPages> readTIFF(FileBytes file)
{
    MemoryStream stream{file};
    TIFFHandle tiff = openTIFF(stream);
    if (!tiff)
        return std::nullopt;

    // The first directory's tags, with its EXIF, GPS, IPTC and XMP, describe
    // the file; each page adds its own compression, orientation and resolution.
    MetadataBlocks blocks;
    blocks.exif = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    const QVariantMap fileProperties = propertiesFromMetadata(blocks);

    DecodedPages pages;
    PixelBudget budget;
    for (;;) {
        const Directory directory = readDirectory(tiff.get());
        // Reduced copies and masks are not pages, unless one comes first.
        if (!isPreview(directory) || pages.empty()) {
            std::optional<DecodedPage> page = readPage(tiff.get(), directory, fileProperties, budget);
            if (!page)
                return std::nullopt;
            pages.push_back(std::move(*page));
        }
        if (TIFFLastDirectory(tiff.get()) != 0)
            break;
        // A next page the file points at but cannot give is damage, not the end.
        if (TIFFReadDirectory(tiff.get()) != 1)
            return std::nullopt;
    }
    if (pages.empty())
        return std::nullopt;
    return pages;
}

} // namespace opensave
