#include "opensave/ColorConversion.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace opensave {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back into the function that last armed the jump buffer. The functions
// that arm it hold nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void exitWithError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are not printed; running out of data is noted, since libjpeg
// would fill the missing rows with grey and carry on. A scan that runs into
// a marker (an end marker right after a cut, say) has run out all the same.
void noteMessage(j_common_ptr info, int level)
{
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
}

struct Decompressor {
    jpeg_decompress_struct info;
    ErrorManager errors;
    bool created = false;

    Decompressor() { std::memset(&info, 0, sizeof info); }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// Progressive files keep every coefficient in memory; beyond this libjpeg
// refuses them.
constexpr long kMaximumDecoderMemory = 1L << 30;

bool readHeader(Decompressor& decompressor, FileBytes file)
{
    jpeg_decompress_struct& info = decompressor.info;
    info.err = jpeg_std_error(&decompressor.errors.base);
    decompressor.errors.base.error_exit = exitWithError;
    decompressor.errors.base.emit_message = noteMessage;
    if (setjmp(decompressor.errors.jump))
        return false;
    jpeg_create_decompress(&info);
    decompressor.created = true;
    info.mem->max_memory_to_use = kMaximumDecoderMemory;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 13, 0xFFFF);
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

// The profile spread over APP2 markers; empty when there is none.
bool readProfile(Decompressor& decompressor, QByteArray* profile)
{
    if (setjmp(decompressor.errors.jump))
        return false;
    JOCTET* bytes = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&decompressor.info, &bytes, &length) && bytes != nullptr)
        *profile = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length));
    std::free(bytes);
    return true;
}

MetadataBlocks metadataOf(const jpeg_decompress_struct& info)
{
    static const char exifSignature[] = "Exif\0\0";
    static const char xmpSignature[] = "http://ns.adobe.com/xap/1.0/";
    static const char photoshopSignature[] = "Photoshop 3.0";
    MetadataBlocks blocks;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        const auto* data = reinterpret_cast<const char*>(marker->data);
        const std::size_t length = marker->data_length;
        if (marker->marker == JPEG_APP0 + 1 && length > 6 && std::memcmp(data, exifSignature, 6) == 0
            && blocks.exif.isEmpty()) {
            blocks.exif = QByteArray(data + 6, qsizetype(length - 6));
        } else if (marker->marker == JPEG_APP0 + 1 && length > sizeof xmpSignature
                   && std::memcmp(data, xmpSignature, sizeof xmpSignature) == 0 && blocks.xmp.isEmpty()) {
            blocks.xmp = QByteArray(data + sizeof xmpSignature, qsizetype(length - sizeof xmpSignature));
        } else if (marker->marker == JPEG_APP0 + 13 && length > sizeof photoshopSignature
                   && std::memcmp(data, photoshopSignature, sizeof photoshopSignature) == 0) {
            blocks.photoshopResources.append(data + sizeof photoshopSignature,
                                             qsizetype(length - sizeof photoshopSignature));
        }
    }
    return blocks;
}

// How far into the file libjpeg has read; past the end, its source reads a
// marker of its own.
std::size_t bytesTakenIn(const jpeg_decompress_struct& info, FileBytes file)
{
    const JOCTET* next = info.src->next_input_byte;
    if (next < file.data() || next > file.data() + file.size())
        return file.size();
    return std::size_t(next - file.data());
}

// Decodes every row into the page: red, green, blue, alpha pixels for colour
// files, the raw grey or CMYK bytes at the start of each row otherwise.
bool decompressRows(Decompressor& decompressor, FileBytes file, FilePagesReleaser& readPages,
                    const DecodedPage& page, int components)
{
    jpeg_decompress_struct& info = decompressor.info;
    if (setjmp(decompressor.errors.jump))
        return false;
    jpeg_start_decompress(&info);
    if (info.output_width != page.width || info.output_height != page.height
        || info.output_components != components)
        return false;
    std::size_t taken = 0;
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height && !decompressor.errors.truncated) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION row = 0; row < count; ++row)
            rows[row] = page.pixels.get() + (first + row) * page.rowBytes;
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            return false;
        const std::size_t takenNow = bytesTakenIn(info, file);
        readPages.release(taken, takenNow);
        taken = takenNow;
    }
    if (decompressor.errors.truncated)
        return false;
    jpeg_finish_decompress(&info);
    return !decompressor.errors.truncated;
}

// The colour model of the file, and the output its pixels decode to.
ColorModel chooseOutput(jpeg_decompress_struct& info, bool blueFirst, int* components)
{
    *components = 4;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        *components = 1;
        return ColorModel::grey;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        return ColorModel::cmyk;
    default:
        info.out_color_space = blueFirst ? JCS_EXT_BGRA : JCS_EXT_RGBA;
        return ColorModel::rgb;
    }
}

void addJFIFProperties(const jpeg_decompress_struct& info, QVariantMap& properties)
{
    namespace property = ZVOS_ImageProperty;
    if (info.saw_JFIF_marker) {
        setGroupValue(properties, property::JFIFDictionary, property::JFIFXDensity, qint64(info.X_density));
        setGroupValue(properties, property::JFIFDictionary, property::JFIFYDensity, qint64(info.Y_density));
        setGroupValue(properties, property::JFIFDictionary, property::JFIFDensityUnit, qint64(info.density_unit));
        if (info.density_unit == 1 || info.density_unit == 2)
            setResolution(properties, info.X_density, info.Y_density, info.density_unit == 1 ? 2 : 3);
    }
    setGroupValue(properties, property::JFIFDictionary, property::JFIFIsProgressive, bool(info.progressive_mode));
}

// libjpeg-turbo decodes at 1/2, 1/4 or 1/8 of the size for little more
// than the cost of reading the coefficients.
bool scaleOutput(Decompressor& decompressor, unsigned scaleDenominator)
{
    jpeg_decompress_struct& info = decompressor.info;
    if (setjmp(decompressor.errors.jump))
        return false;
    info.scale_num = 1;
    info.scale_denom = std::clamp(scaleDenominator, 1u, 8u);
    jpeg_calc_output_dimensions(&info);
    return true;
}

} // namespace

std::optional<QVariantMap> readJPEGProperties(FileBytes file)
{
    Decompressor decompressor;
    if (!readHeader(decompressor, file))
        return std::nullopt;
    jpeg_decompress_struct& info = decompressor.info;
    if (!isAcceptableSize(info.image_width, info.image_height))
        return std::nullopt;
    QByteArray profile;
    if (!readProfile(decompressor, &profile))
        return std::nullopt;
    int components = 0;
    const ColorModel model = chooseOutput(info, false, &components);
    ImageDescription description{info.image_width, info.image_height, 8, model, false, {}};
    profileForModel(profile, model, &description.profileName);
    QVariantMap properties = propertiesFromMetadata(metadataOf(info));
    addJFIFProperties(info, properties);
    finishProperties(properties, description);
    return properties;
}

std::optional<DecodedPages> readJPEG(FileBytes file, bool blueFirst, unsigned scaleDenominator)
{
    Decompressor decompressor;
    if (!readHeader(decompressor, file))
        return std::nullopt;
    jpeg_decompress_struct& info = decompressor.info;
    QByteArray profile;
    if (!readProfile(decompressor, &profile))
        return std::nullopt;
    // The saved markers are freed when decompression finishes.
    const MetadataBlocks metadata = metadataOf(info);

    int components = 0;
    const ColorModel model = chooseOutput(info, blueFirst, &components);
    // The file's own size must be acceptable even when it decodes smaller.
    if (!isAcceptableSize(info.image_width, info.image_height))
        return std::nullopt;
    if (!scaleOutput(decompressor, scaleDenominator))
        return std::nullopt;

    DecodedPage page;
    PixelBudget budget;
    if (!allocatePixels(page, info.output_width, info.output_height, budget))
        return std::nullopt;
    FilePagesReleaser readPages(file);
    if (!decompressRows(decompressor, file, readPages, page, components))
        return std::nullopt;

    ImageDescription description{page.width, page.height, 8, model, false, {}};
    page.iccProfile = profileForModel(profile, model, &description.profileName);
    if (model == ColorModel::grey)
        expandGreyRows(page.description(), false, greyToRGBTable(page.iccProfile));
    else if (model == ColorModel::cmyk && !convertCMYKRows(page.description(), page.iccProfile, info.saw_Adobe_marker))
        page.iccProfile.clear(); // lcms2 could not use it
    page.setColorModel(model);
    page.blueGreenRedAlpha = info.out_color_space == JCS_EXT_BGRA;

    page.properties = propertiesFromMetadata(metadata);
    addJFIFProperties(info, page.properties);
    finishProperties(page.properties, description);

    DecodedPages pages;
    pages.push_back(std::move(page));
    return pages;
}

} // namespace opensave
