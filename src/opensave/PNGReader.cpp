/*
 * Decodes a PNG held in memory into one page of 8-bit samples with its profile and properties, or
 * reads the properties alone. Both ways begin by creating libpng's structures and reading the
 * chunks before the pixels. A full read then sets up the conversions, decodes straight into the
 * page, reads the chunks after the image, widens grey to colour and premultiplies. The helpers
 * that make libpng parse or decode arm their own jump target and answer false, so that their
 * callers return normally and destroy what they hold.
 */
#include "opensave/ColorConversion.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVOS_ImageProperties.h"

#include "imagelib/Premultiply.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace opensave {

namespace {

// libpng reports errors by jumping back to the function that last armed
// png_jmpbuf; those functions hold nothing that needs destroying.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FileBytes file;
    std::size_t position = 0;
    FilePagesReleaser readPages;

    explicit Reader(FileBytes bytes) : file(bytes), readPages(bytes) {}
    // libpng accepts null pointers here, so this also serves when creation stopped halfway.
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readBytes(png_structp png, png_bytep destination, png_size_t length)
{
    Reader& reader = *static_cast<Reader*>(png_get_io_ptr(png));
    // The position stays at or below the file's size, so the subtraction cannot wrap, while adding
    // a huge length to the position could. png_error() does not return: it jumps to the armed
    // helper.
    if (length > reader.file.size() - reader.position)
        png_error(png, "truncated");
    std::memcpy(destination, reader.file.data() + reader.position, length);
    // Released only after the copy, since giving a page back first would make the system bring it
    // in again.
    reader.readPages.release(reader.position, reader.position + length);
    reader.position += length;
}

// Damaged files are expected input: nothing is printed.
[[noreturn]] void stopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    bool hasTransparency = false;
};

bool readInfo(Reader& reader, Header& header)
{
    // An error in the calls below comes back here with a value other than zero.
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    // Faults libpng counts as benign become warnings, which are ignored, instead of ending the
    // read.
    png_set_benign_errors(reader.png, 1);
    // The limits have to be set before the header is read, as libpng checks the sides while
    // reading it.
    png_set_user_limits(reader.png, png_uint_32(kMaximumSide), png_uint_32(kMaximumSide));
    png_set_read_fn(reader.png, &reader, readBytes);
    png_read_info(reader.png, reader.info);
    png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &header.bitDepth, &header.colorType,
                 &header.interlace, nullptr, nullptr);
    header.hasTransparency = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    return true;
}

// Grey files come out as grey (and alpha) bytes, the others as red, green,
// blue, alpha; every file as 8 bits a sample. Answers the bytes of a pixel.
bool configureTransforms(Reader& reader, const Header& header, int* pixelBytes)
{
    png_structp png = reader.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    const bool grey = (header.colorType & PNG_COLOR_MASK_COLOR) == 0;
    // Scales to the nearest 8-bit value instead of dropping the low byte: 0x00FF becomes 1, not 0.
    if (header.bitDepth == 16)
        png_set_scale_16(png);
    if (header.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (grey && header.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (header.hasTransparency)
        png_set_tRNS_to_alpha(png);
    // A tRNS chunk gives alpha to a file whose colour type has none. Grey without it comes out as
    // 1 byte a pixel, grey with it as 2, and a palette file as 4 either way.
    const bool alpha = (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || header.hasTransparency;
    // Colour without alpha gets an opaque fourth byte, so that colour pixels have one layout.
    if (!grey && !alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Comes after the last transform is set: from here on info describes the converted rows, which
    // is what the caller's check of the row length relies on.
    png_read_update_info(png, reader.info);
    *pixelBytes = grey ? (alpha ? 2 : 1) : 4;
    return true;
}

bool readRows(Reader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

// Chunks after the image may still carry text; a damaged tail costs only them.
void readEnd(Reader& reader)
{
    // The pixels are decoded by now, so an error just ends the reading.
    if (setjmp(png_jmpbuf(reader.png)))
        return;
    png_read_end(reader.png, reader.info);
}

QByteArray profileOf(const Reader& reader)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(reader.png, reader.info, &name, &compression, &profile, &length) == 0 || profile == nullptr)
        return {};
    // libpng owns the profile it hands out, so the bytes are copied to outlast the reader.
    return QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
}

MetadataBlocks metadataOf(const Reader& reader)
{
    MetadataBlocks blocks;
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(reader.png, reader.info, &exifLength, &exif) != 0 && exif != nullptr) {
        blocks.exif = QByteArray(reinterpret_cast<const char*>(exif), qsizetype(exifLength));
        // The block may begin with the marker JPEG files put before EXIF data, which is cut off.
        // The length 6 is given because the marker ends in two zero bytes.
        if (blocks.exif.startsWith(QByteArray("Exif\0\0", 6)))
            blocks.exif.remove(0, 6);
    }
    png_textp texts = nullptr;
    int count = 0;
    // Without text chunks the count stays 0 and the loop does not run.
    png_get_text(reader.png, reader.info, &texts, &count);
    for (int index = 0; index < count; ++index) {
        if (std::strcmp(texts[index].key, "XML:com.adobe.xmp") != 0)
            continue;
        // libpng keeps the length of an iTXt text in itxt_length and that of tEXt and zTXt in
        // text_length. Should the key occur twice, the last packet wins.
        const bool international = texts[index].compression >= PNG_ITXT_COMPRESSION_NONE;
        const std::size_t length = international ? texts[index].itxt_length : texts[index].text_length;
        blocks.xmp = QByteArray(texts[index].text, qsizetype(length));
    }
    return blocks;
}

void addResolution(const Reader& reader, QVariantMap& properties)
{
    namespace property = ZVOS_ImageProperty;
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    // With an unknown unit the chunk gives only the shape of a pixel, not a resolution.
    if (png_get_pHYs(reader.png, reader.info, &x, &y, &unit) == 0 || unit != PNG_RESOLUTION_METER)
        return;
    setGroupValue(properties, property::PNGDictionary, property::PNGXPixelsPerMeter, qint64(x));
    setGroupValue(properties, property::PNGDictionary, property::PNGYPixelsPerMeter, qint64(y));
    // Per metre becomes per centimetre: 2835 is passed on as 28.35.
    setResolution(properties, x / 100.0, y / 100.0, 3);
}

bool startReading(Reader& reader, Header& header)
{
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
    if (reader.png == nullptr)
        return false;
    reader.info = png_create_info_struct(reader.png);
    // A failure at either step needs no cleaning up here, since the reader's destructor frees what
    // was made.
    return reader.info != nullptr && readInfo(reader, header);
}

ColorModel modelOf(const Header& header)
{
    // The palette colour type has the colour bit set too, so it passes this test and is told apart
    // below.
    if ((header.colorType & PNG_COLOR_MASK_COLOR) == 0)
        return ColorModel::grey;
    return header.colorType == PNG_COLOR_TYPE_PALETTE ? ColorModel::palette : ColorModel::rgb;
}

bool hasAlpha(const Header& header)
{
    return (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || header.hasTransparency;
}

// The entries the chunks before the pixels give.
void addProperties(const Reader& reader, const Header& header, QVariantMap& properties)
{
    namespace property = ZVOS_ImageProperty;
    addResolution(reader, properties);
    setGroupValue(properties, property::PNGDictionary, property::PNGInterlaceType,
                  qint64(header.interlace == PNG_INTERLACE_ADAM7 ? 1 : 0));
}

} // namespace

std::optional<QVariantMap> readPNGProperties(FileBytes file)
{
    // Reading stops before the pixels, so text chunks that follow the image do not count here.
    Reader reader(file);
    Header header;
    if (!startReading(reader, header) || !isAcceptableSize(header.width, header.height))
        return std::nullopt;
    const ColorModel model = modelOf(header);
    ImageDescription description{header.width, header.height, header.bitDepth, model, hasAlpha(header), {}};
    // Only the profile's name is wanted; the profile itself is dropped.
    profileForModel(profileOf(reader), model, &description.profileName);
    QVariantMap properties = propertiesFromMetadata(metadataOf(reader));
    addProperties(reader, header, properties);
    finishProperties(properties, description);
    return properties;
}

std::optional<DecodedPages> readPNG(FileBytes file)
{
    Reader reader(file);
    Header header;
    if (!startReading(reader, header))
        return std::nullopt;

    DecodedPage page;
    PixelBudget budget;
    // The page is allocated from the header's size before any pixel is decoded, so an image over
    // the budget ends here.
    if (!allocatePixels(page, header.width, header.height, budget))
        return std::nullopt;
    int pixelBytes = 0;
    if (!configureTransforms(reader, header, &pixelBytes))
        return std::nullopt;
    // The row length libpng will write must be the one the buffer holds.
    if (png_get_rowbytes(reader.png, reader.info) != page.width * std::size_t(pixelBytes))
        return std::nullopt;
    // libpng writes into the page itself. A row of 100 grey pixels with alpha fills just the first
    // 200 bytes of its row until expandGreyRows() widens it.
    std::vector<png_bytep> rows(page.height);
    for (std::size_t y = 0; y < page.height; ++y)
        rows[y] = page.pixels.get() + y * page.rowBytes;
    if (!readRows(reader, rows.data()))
        return std::nullopt;
    // Comes before the metadata is gathered, so that a text chunk after the image is found as
    // well.
    readEnd(reader);

    const ColorModel model = modelOf(header);
    const bool grey = model == ColorModel::grey;
    const bool alpha = hasAlpha(header);
    ImageDescription description{page.width, page.height, header.bitDepth, model, alpha, {}};
    // The profile is settled before the grey rows are widened, because the table that maps grey to
    // colour is made from it.
    page.iccProfile = profileForModel(profileOf(reader), model, &description.profileName);
    if (grey)
        expandGreyRows(page.description(), alpha, greyToRGBTable(page.iccProfile));
    // Follows the widening of grey, so that premultiplying meets four channels in every file with
    // alpha.
    if (alpha)
        imagelib::premultiply(page.description(), page.description());
    page.setColorModel(model);

    page.properties = propertiesFromMetadata(metadataOf(reader));
    addProperties(reader, header, page.properties);
    finishProperties(page.properties, description);

    DecodedPages pages;
    pages.push_back(std::move(page));
    return pages;
}

} // namespace opensave
