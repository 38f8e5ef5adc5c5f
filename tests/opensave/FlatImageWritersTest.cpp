// Saving flat images through the file manager: each writer's pixels read back
// with the codec libraries themselves, the metadata read back with exiv2 and
// the codecs, the format branches without a writer, and failures that leave
// the previous file in place.

#include "OpenSaveTestSupport.h"

#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QImage>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <memory>
#include <cstring>
#include <map>
#include <unistd.h>

namespace FlatImageWritersTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// A delegate holding a flattened image of premultiplied red, green, blue,
// alpha, answering the flat-image callbacks the way the image model does.
class SavingDelegate : public ZVOS_OpenSaveDelegate {
public:
    // Takes straight alpha and keeps the premultiplied form, which is what the pixel callbacks
    // hand over. Changes a test makes to its picture must therefore come before this constructor.
    explicit SavingDelegate(const Image& straight) : premultipliedImage(premultiplied(straight))
    {
        transparent = false;
        for (std::size_t index = 3; index < premultipliedImage.rgba.size(); index += 4)
            transparent = transparent || premultipliedImage.rgba[index] < 255;
    }

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t, std::uint64_t, std::uint64_t, ZVOS_PixelsBuffer,
                                        const QByteArray&, const QVariantMap&, bool, bool) override
    {
        return std::nullopt;
    }
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size, float, int, std::uint32_t, ZVOS_PixelsBuffer,
                                             const QVariantMap&, const QString&) override
    {
        return std::nullopt;
    }

    // Records each report. Tests expect the single value 100 after a success and none after a
    // failure.
    bool fileManager(ZVOS_FileManager*, float percent) override
    {
        progress.push_back(percent);
        return true;
    }
    std::optional<bool> ZVOSF_Save_ShouldUseExistingFile() override { return !existingFile.isEmpty(); }
    std::optional<QString> ZVOSF_Save_TempExistingFilePath() override { return existingFile; }
    std::optional<platform::Size> ZVOSF_Save_ImageSize() override
    {
        return platform::Size{double(premultipliedImage.width), double(premultipliedImage.height)};
    }
    std::optional<bool> ZVOSF_Should_Strip_ColorSpace() override { return strip; }
    std::optional<bool> ZVOSF_Save_hasTransparency() override { return transparent; }
    // Copies bytes from a byte offset, not a pixel or row number, and answers how many it copied.
    // A request past the end gets the rest, then 0: with 364 bytes, 100 from offset 312 give 52.
    // With unreadable set it gives 0 at once.
    std::optional<std::uint64_t> ZVOSF_Save_GetPremultipliedRGBABytesToBuffer(void* buffer, std::uint64_t offset,
                                                                              std::uint64_t count) override
    {
        const std::uint64_t total = premultipliedImage.rgba.size();
        if (offset >= total || unreadable)
            return 0;
        const std::uint64_t copied = std::min(count, total - offset);
        std::memcpy(buffer, premultipliedImage.rgba.data() + offset, copied);
        return copied;
    }
    // Notes the type asked for, which lets a test prove that the properties were requested once,
    // with the right type, or not at all.
    std::optional<QVariantMap> ZVOSF_Save_GetExifIptcDictionaryIncludingOriginalForUTI(const QString& uti) override
    {
        askedUTIs.append(uti);
        return properties;
    }
    std::optional<QByteArray> ZVOSF_Save_GetDocumentColorSyncICCData() override { return profile; }
    std::optional<double> ZVOSF_Save_GetImageResolutionValue() override { return resolution; }
    std::optional<int> ZVOSF_Save_GetImageResolutionType() override { return resolutionUnit; }
    std::optional<QByteArray> ZVOSF_Save_GetIPTCKeywordsData() override { return iptc; }
    // Allocates three bytes a pixel and hands them over through the caller's buffer. The colours
    // stay premultiplied; alpha is simply left out.
    std::optional<bool> ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(ZVOS_PixelsBuffer* intoBuffer) override
    {
        const std::size_t pixels = premultipliedImage.width * premultipliedImage.height;
        intoBuffer->reset(static_cast<std::uint8_t*>(std::malloc(pixels * 3)));
        for (std::size_t index = 0; index < pixels; ++index)
            std::memcpy(intoBuffer->get() + index * 3, premultipliedImage.rgba.data() + index * 4, 3);
        return true;
    }

    Image premultipliedImage;
    bool transparent = false;
    bool unreadable = false;
    double resolution = 72;
    // 1 counts per inch, 2 per centimetre; 0 states no unit. The PDF test relies on these.
    int resolutionUnit = 1;
    bool strip = false;
    QByteArray profile;
    QVariantMap properties;
    QByteArray iptc;
    QString existingFile;
    QStringList askedUTIs;
    std::vector<float> progress;
};

// Runs one whole save: a new manager for each call, cleaned up before the error is returned. The
// format text picks the writer; the type defaults to a neutral one for tests that do not look at
// it. No value means success.
std::optional<platform::Error> save(SavingDelegate& delegate, const QString& path, const char* format,
                                    const QString& uti = QStringLiteral("public.data"))
{
    auto manager = ZVOS_FileManager::initWithDelegate(&delegate);
    std::optional<platform::Error> error = manager->saveFileToURL(QUrl::fromLocalFile(path), uti, format);
    manager->cleanupOpenSaveManagers();
    return error;
}

// A smooth, opaque picture, as photographs are, for the lossy formats.
Image smoothImage(std::size_t width, std::size_t height)
{
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.at(x, y);
            // Multiplied before divided, as these are integers: 150 * 63 / 64 gives 147 and the
            // red 187, while 63 / 64 first would give 0. Nothing here leaves 0 to 255; blue swings
            // between 48 and 208.
            pixel[0] = std::uint8_t(40 + 150 * x / width);
            pixel[1] = std::uint8_t(60 + 120 * y / height);
            pixel[2] = std::uint8_t(128 + 80 * std::sin(double(x + y) / 17));
            pixel[3] = 255;
        }
    return image;
}

// Each colour byte as PNG and WebP receive it: min(255, round(c × 255 / a)), 0 at a = 0.
Image unpremultipliedByHand(const Image& premultipliedPixels)
{
    Image straight = premultipliedPixels;
    for (std::size_t index = 0; index < straight.rgba.size(); index += 4) {
        const int alpha = straight.rgba[index + 3];
        for (int channel = 0; channel < 3; ++channel) {
            // Halves round up: 64 at alpha 128 is 127.5 and becomes 128. The upper limit matters
            // when a colour exceeds its alpha: 130 at 128 would be 259, which does not fit a byte.
            const int value = premultipliedPixels.rgba[index + channel];
            straight.rgba[index + channel] =
                alpha == 0 ? 0 : std::uint8_t(std::min(255, int(std::lround(value * 255.0 / alpha))));
        }
    }
    return straight;
}

// Over the colour channels only.
double psnr(const Image& actual, const Image& expected)
{
    // Peak signal-to-noise ratio in decibels, higher being closer. A mean squared difference of 1
    // gives about 48; the limit of 40 used for JPEG allows about 6.5, that of 35 for WebP about
    // 20.6.
    double squares = 0;
    std::size_t count = 0;
    for (std::size_t index = 0; index < expected.rgba.size(); ++index) {
        if (index % 4 == 3)
            continue;
        const double difference = double(actual.rgba[index]) - double(expected.rgba[index]);
        squares += difference * difference;
        ++count;
    }
    // Equal pictures would divide by zero; 99 lies above the limits the tests set.
    if (squares == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (squares / double(count)));
}

// ---- Reading back with the codecs ----

struct PNGFile {
    Image image;
    int colorType = -1;
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int unit = -1;
    QByteArray profile;
    QByteArray exif;
};

// Reads header, metadata and pixels with libpng and gives 8-bit RGBA for both colour types the
// tests expect. The file must hold 8-bit RGB or RGBA; other layouts are not converted.
PNGFile readPNGFile(const QString& path)
{
    PNGFile result;
    png_image simple{};
    simple.version = PNG_IMAGE_VERSION;
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr)
        return result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so the read struct and the file are
    // released here as well as at the end.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return result;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Taken before the filler is set up, so it tells what the file stores and not what the rows
    // are expanded to.
    result.colorType = png_get_color_type(png, info);
    png_get_pHYs(png, info, &result.xPerMetre, &result.yPerMetre, &result.unit);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    // The bytes belong to info; they are copied since the struct is destroyed before the result is
    // used.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength))
        result.profile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength));
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif))
        result.exif = QByteArray(reinterpret_cast<const char*>(exif), qsizetype(exifLength));
    // Opaque files have three bytes a pixel. An 0xFF after each makes four, matching the width * 4
    // of the result's rows and an alpha of 255.
    if (result.colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the filler and come before the first row, for it puts the transformation into
    // effect.
    png_read_update_info(png, info);
    const std::size_t width = png_get_image_width(png, info);
    const std::size_t height = png_get_image_height(png, info);
    result.image = {width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y)
        png_read_row(png, result.image.at(0, y), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

struct JPEGFile {
    Image image;
    int densityUnit = -1;
    int xDensity = 0;
    int yDensity = 0;
    QByteArray profile;
};

JPEGFile readJPEGFile(const QString& path)
{
    JPEGFile result;
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr)
        return result;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the decompressor is created, as creating it can
    // already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // Has to be asked for before the header is read: libjpeg drops APP2 markers by default, and
    // the profile lies in them, so none would be found later.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    result.densityUnit = info.density_unit;
    result.xDensity = info.X_density;
    result.yDensity = info.Y_density;
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    // libjpeg joins the profile's pieces in a malloc'd block that the caller frees, hence the copy
    // and the free.
    if (jpeg_read_icc_profile(&info, &profile, &profileLength)) {
        result.profile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength));
        std::free(profile);
    }
    // Set between the header and the start of decoding, where the choice takes effect. This layout
    // adds an alpha byte of 255 to JPEG's three colours, so the result compares with an Image.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    result.image = {info.output_width, info.output_height,
                    std::vector<std::uint8_t>(std::size_t(info.output_width) * info.output_height * 4)};
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result.image.at(0, info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return result;
}

// Keeps the stored samples instead of an Image, since the tests check that TIFF gets the
// handed-over bytes unchanged, three or four a pixel.
struct TIFFFile {
    std::vector<std::uint8_t> samples; // as stored, rows packed
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t compression = 0;
    std::uint16_t extraSample = 0;
    int directories = 0;
    QByteArray profile;
};

// Reads the first directory row by row. It expects 8-bit samples stored together, so a row is
// width × samples per pixel bytes: 17 pixels of 4 make 68.
TIFFFile readTIFFFile(const QString& path)
{
    TIFFFile result;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (tiff == nullptr)
        return result;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &result.samplesPerPixel);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &result.compression);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1)
        result.extraSample = extra[0];
    std::uint32_t profileLength = 0;
    void* profile = nullptr;
    // The pointer leads into libtiff's own memory, valid until the close, so the bytes are copied
    // now.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile))
        result.profile = QByteArray(static_cast<const char*>(profile), qsizetype(profileLength));
    const std::size_t rowLength = std::size_t(width) * result.samplesPerPixel;
    result.samples.resize(rowLength * height);
    for (std::uint32_t y = 0; y < height; ++y)
        TIFFReadScanline(tiff, result.samples.data() + y * rowLength, y, 0);
    result.directories = TIFFNumberOfDirectories(tiff);
    TIFFClose(tiff);
    return result;
}

// Every EXIF entry of a file by exiv2's key, as text.
std::map<std::string, std::string> exifOfFile(const QString& path)
{
    std::map<std::string, std::string> entries;
    // exiv2 throws on files it cannot open or read. The exception ends the reading and leaves what
    // was collected so far, so the failure shows as missing entries in the test.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        for (const Exiv2::Exifdatum& datum : image->exifData())
            entries[datum.key()] = datum.toString();
        // Keywords are separate records under one key, so values are joined by commas: abc and
        // then de make abc,de. Assigning, as for EXIF above, would keep the last alone.
        for (const Exiv2::Iptcdatum& datum : image->iptcData())
            entries[datum.key()] += (entries[datum.key()].empty() ? "" : ",") + datum.toString();
    } catch (const std::exception&) {
    }
    return entries;
}

// For the bare EXIF block of a PNG's eXIf chunk, already taken out by readPNGFile(). Unlike
// exifOfFile() it has no catch of its own.
std::map<std::string, std::string> exifOfBlock(const QByteArray& block)
{
    std::map<std::string, std::string> entries;
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(
        data, reinterpret_cast<const Exiv2::byte*>(block.constData()), std::uint32_t(block.size()));
    for (const Exiv2::Exifdatum& datum : data)
        entries[datum.key()] = datum.toString();
    return entries;
}

// A missing key gives a text that matches none of the expected values, so the test reports the
// absence readably and end() is not dereferenced.
std::string entry(const std::map<std::string, std::string>& entries, const std::string& key)
{
    const auto found = entries.find(key);
    return found == entries.end() ? "(missing)" : found->second;
}

// The values the document's properties hold for a 72 pixels-per-inch image.
QVariantMap documentLikeProperties(double quality)
{
    // 300 across and 150 down would reveal swapped axes. PNG has 2835 per metre, which is 72 per
    // inch (72 / 0.0254 = 2834.6), so a file shows which dictionary its density came from. The 64
    // × 48 stays fixed whatever picture is saved.
    QVariantMap properties;
    properties.insert(opensave::kLossyCompressionQualityKey, quality);
    properties.insert(property::TIFFDictionary,
                      QVariantMap{{QStringLiteral("Software"), QStringLiteral("Zanvora 1.0")},
                                  {QStringLiteral("DateTime"), QStringLiteral("2026:12:21 10:11:12")},
                                  {property::TIFFOrientation, 1},
                                  {property::TIFFXResolution, 300.0},
                                  {property::TIFFYResolution, 150.0},
                                  {property::TIFFResolutionUnit, 2},
                                  {property::TIFFCompression, 1}});
    properties.insert(property::JFIFDictionary,
                      QVariantMap{{property::JFIFXDensity, 300.0},
                                  {property::JFIFYDensity, 150.0},
                                  {property::JFIFDensityUnit, 1},
                                  {property::JFIFIsProgressive, false}});
    properties.insert(property::ExifDictionary, QVariantMap{{QStringLiteral("ColorSpace"), 1},
                                                            {QStringLiteral("PixelXDimension"), 64},
                                                            {QStringLiteral("PixelYDimension"), 48}});
    properties.insert(property::PNGDictionary,
                      QVariantMap{{property::PNGXPixelsPerMeter, 2835}, {property::PNGYPixelsPerMeter, 2835}});
    return properties;
}

// The keyword block abc, de as the document makes it.
QByteArray keywordBlock()
{
    return QByteArray::fromHex("3842494d04040000" "0000000f" "1c02190003616263" "1c0219000264 65");
}

// What the file of documentLikeProperties() and keywordBlock() carries, read
// with exiv2.
void expectDocumentMetadata(const std::map<std::string, std::string>& metadata)
{
    // Shared by the JPEG and TIFF tests, since both files must carry the same tags and keywords.
    EXPECT_EQ(entry(metadata, "Exif.Image.Software"), "Zanvora 1.0");
    EXPECT_EQ(entry(metadata, "Exif.Image.DateTime"), "2026:12:21 10:11:12");
    EXPECT_EQ(entry(metadata, "Exif.Image.XResolution"), "300/1");
    EXPECT_EQ(entry(metadata, "Exif.Image.YResolution"), "150/1");
    EXPECT_EQ(entry(metadata, "Exif.Image.ResolutionUnit"), "2");
    EXPECT_EQ(entry(metadata, "Exif.Photo.ColorSpace"), "1");
    EXPECT_EQ(entry(metadata, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(entry(metadata, "Exif.Photo.PixelYDimension"), "48");
    EXPECT_EQ(entry(metadata, "Iptc.Application2.Keywords"), "abc,de");
}

// Makes one step of AtomicFile fail for as long as the object lives. The hook is set through a
// static function and so is shared: two of these at once would overwrite each other.
class FailureInjection {
public:
    explicit FailureInjection(platform::AtomicFile::Step failing)
    {
        platform::AtomicFile::setFailureInjectionForTesting(
            [failing](platform::AtomicFile::Step step) { return step != failing; });
    }
    // An empty function takes the hook away, so later saves, also in other tests, run undisturbed.
    ~FailureInjection() { platform::AtomicFile::setFailureInjectionForTesting({}); }
};

} // namespace

// Alpha files must match the rounding of unpremultipliedByHand() to the last bit, since PNG is
// lossless. For the opaque picture that function changes nothing, as value * 255 / 255 is the
// value.
TEST(FlatImageWriters, PNGHoldsThePixelsExactlyWithStraightAlphaOrWithoutAlphaWhenOpaque)
{
    for (const bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha);
        SavingDelegate delegate(patternImage(13, 7, withAlpha, 3));
        const QString path = testFilePath(QStringLiteral("exact.png"));
        ASSERT_FALSE(save(delegate, path, "PNG").has_value());
        const PNGFile file = readPNGFile(path);
        EXPECT_EQ(file.colorType, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(differenceBetween(file.image, unpremultipliedByHand(delegate.premultipliedImage)), "");
        EXPECT_EQ(delegate.progress, std::vector<float>{100});
    }
}

TEST(FlatImageWriters, RowsReadInPlaceMakeTheSameFileAsRowsCopiedOut)
{
    // Premultiplied rows in a buffer with padding after each, as a holder keeps them.
    const Image pattern = premultiplied(patternImage(29, 11, true, 5));
    // 29 pixels take 116 bytes and each row starts 128 after the one before. A writer that took
    // the rows as adjacent would mix the 12 padding bytes into the picture.
    const std::size_t rowLength = pattern.width * 4, rowBytes = rowLength + 12;
    std::vector<std::uint8_t> stored(rowBytes * pattern.height, 0);
    for (std::size_t y = 0; y < pattern.height; ++y)
        std::memcpy(stored.data() + y * rowBytes, pattern.at(0, y), rowLength);
    // Saves the pattern through a writer directly, without the file manager, and gives the file's
    // bytes, or none if it cannot be read back. readRows is set in both modes, rowInPlace just for
    // the in-place one.
    const auto fileOf = [&](opensave::FlatImageWriter writer, bool hasTransparency, bool inPlace, const char* name) {
        opensave::FlatImageToSave image;
        image.width = pattern.width;
        image.height = pattern.height;
        image.hasTransparency = hasTransparency;
        image.properties = {{opensave::kLossyCompressionQualityKey, 0.85}};
        image.readRows = [&](std::size_t first, std::size_t count, std::uint8_t* rgba) {
            for (std::size_t row = 0; row < count; ++row)
                std::memcpy(rgba + row * rowLength, stored.data() + (first + row) * rowBytes, rowLength);
            return true;
        };
        if (inPlace)
            image.rowInPlace = [&](std::size_t row) { return stored.data() + row * rowBytes; };
        const QString path = testFilePath(QString::fromLatin1(name));
        platform::AtomicFile file(path);
        // The order matters and && keeps it: no writing without an open file, no commit after a
        // writer's error.
        EXPECT_TRUE(file.open() && !writer(image, file).has_value() && file.commit());
        QFile written(path);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    // PNG with alpha unpremultiplies a copy, so it reads the rows copied either way.
    const struct {
        opensave::FlatImageWriter writer;
        bool hasTransparency;
    } cases[] = {{opensave::writeJPEG, false}, {opensave::writePNG, false}, {opensave::writePNG, true}};
    for (const auto& each : cases) {
        // The copied form is the reference; it must not be empty, or two failed saves would
        // compare as equal.
        const QByteArray copied = fileOf(each.writer, each.hasTransparency, false, "copied.out");
        EXPECT_FALSE(copied.isEmpty());
        EXPECT_EQ(fileOf(each.writer, each.hasTransparency, true, "in-place.out"), copied) << each.hasTransparency;
    }
}

TEST(FlatImageWriters, PNGCarriesItsResolutionProfileAndExif)
{
    SavingDelegate delegate(patternImage(8, 6, false));
    delegate.properties = documentLikeProperties(1.0);
    delegate.profile = sRGBProfile();
    const QString path = testFilePath(QStringLiteral("metadata.png"));
    ASSERT_FALSE(save(delegate, path, "PNG", QStringLiteral("public.png")).has_value());
    EXPECT_EQ(delegate.askedUTIs, QStringList{QStringLiteral("public.png")});

    const PNGFile file = readPNGFile(path);
    EXPECT_EQ(file.unit, PNG_RESOLUTION_METER);
    // The density comes from the PNG dictionary, not from the 300 and 150 of the TIFF and JFIF
    // ones.
    EXPECT_EQ(file.xPerMetre, 2835u);
    EXPECT_EQ(file.yPerMetre, 2835u);
    EXPECT_EQ(file.profile, delegate.profile);
    const auto exif = exifOfBlock(file.exif);
    EXPECT_EQ(entry(exif, "Exif.Image.Software"), "Zanvora 1.0");
    EXPECT_EQ(entry(exif, "Exif.Photo.ColorSpace"), "1");
    EXPECT_EQ(entry(exif, "Exif.Photo.PixelXDimension"), "64");
    // The file's layout is its own, whatever the properties say.
    EXPECT_EQ(exif.count("Exif.Image.Compression"), 0u);
    EXPECT_EQ(readFile(path).count("eXIf"), 1);

    // The same delegate saves over the same file with its profile still set, so the missing
    // profile is due to strip alone.
    delegate.strip = true;
    ASSERT_FALSE(save(delegate, path, "PNG").has_value());
    EXPECT_TRUE(readPNGFile(path).profile.isEmpty());
}

TEST(FlatImageWriters, JPEGAtQualityPointNineIsCloseToThePremultipliedColoursAndCarriesItsMetadata)
{
    Image picture = smoothImage(64, 48);
    // A translucent corner: JPEG holds the colours as premultiplied, over black.
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            picture.at(x, y)[3] = 128;
    // Premultiplies the corner, so its colours drop to about half. The comparison below uses that
    // version and ignores alpha, which JPEG does not store.
    SavingDelegate delegate(picture);
    delegate.properties = documentLikeProperties(0.9);
    delegate.profile = sRGBProfile();
    delegate.iptc = keywordBlock();
    const QString path = testFilePath(QStringLiteral("photo.jpg"));
    ASSERT_FALSE(save(delegate, path, "JPG", QStringLiteral("public.jpeg")).has_value());

    const JPEGFile file = readJPEGFile(path);
    ASSERT_EQ(file.image.width, 64u);
    ASSERT_EQ(file.image.height, 48u);
    EXPECT_GT(psnr(file.image, delegate.premultipliedImage), 40.0);
    EXPECT_EQ(file.densityUnit, 1);
    EXPECT_EQ(file.xDensity, 300);
    EXPECT_EQ(file.yDensity, 150);
    EXPECT_EQ(file.profile, delegate.profile);

    expectDocumentMetadata(exifOfFile(path));

    // Saves under the other spelling, JPEG instead of JPG, which must reach the same writer.
    delegate.strip = true;
    ASSERT_FALSE(save(delegate, path, "JPEG").has_value());
    EXPECT_TRUE(readJPEGFile(path).profile.isEmpty());
}

TEST(FlatImageWriters, TIFFWritesEachCompressionWithThePixelsAsTheyAreHandedOver)
{
    // The compression asked for in the properties, next to the one the file must have. LZW,
    // PackBits and none are kept; the 7 ends as uncompressed.
    const struct {
        int compression;
        std::uint16_t expected;
    } cases[] = {{1, COMPRESSION_NONE}, {5, COMPRESSION_LZW}, {32773, COMPRESSION_PACKBITS}, {7, COMPRESSION_NONE}};
    for (const bool withAlpha : {false, true})
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testing::Message() << "alpha " << withAlpha << ", compression " << testCase.compression);
            SavingDelegate delegate(patternImage(17, 9, withAlpha, 5));
            delegate.properties = documentLikeProperties(1.0);
            // toMap() gives a copy of the nested map, so the changed one has to be put back below.
            QVariantMap tiff = delegate.properties.value(property::TIFFDictionary).toMap();
            tiff.insert(property::TIFFCompression, testCase.compression);
            delegate.properties.insert(property::TIFFDictionary, tiff);
            const QString path = testFilePath(QStringLiteral("each.tiff"));
            ASSERT_FALSE(save(delegate, path, "TIFF").has_value());

            const TIFFFile file = readTIFFFile(path);
            EXPECT_EQ(file.compression, testCase.expected);
            EXPECT_EQ(file.directories, 1);
            const Image& handed = delegate.premultipliedImage;
            if (withAlpha) {
                // Premultiplied red, green, blue, alpha: associated alpha.
                EXPECT_EQ(file.samplesPerPixel, 4);
                EXPECT_EQ(file.extraSample, EXTRASAMPLE_ASSOCALPHA);
                // Equality with the premultiplied bytes: no colour is divided by alpha on the way,
                // unlike for PNG and WebP.
                EXPECT_EQ(file.samples, handed.rgba);
            } else {
                // Opaque files drop alpha. The expected bytes are the first three of each four: 17
                // × 9 pixels make 459 bytes from 612.
                ASSERT_EQ(file.samplesPerPixel, 3);
                std::vector<std::uint8_t> rgb;
                for (std::size_t index = 0; index < handed.rgba.size(); index += 4)
                    rgb.insert(rgb.end(), handed.rgba.begin() + qsizetype(index),
                               handed.rgba.begin() + qsizetype(index + 3));
                EXPECT_EQ(file.samples, rgb);
            }
        }
}

TEST(FlatImageWriters, TIFFCarriesItsTagsExifKeywordsAndProfile)
{
    SavingDelegate delegate(patternImage(10, 4, false));
    delegate.properties = documentLikeProperties(1.0);
    delegate.profile = sRGBProfile();
    delegate.iptc = keywordBlock();
    const QString path = testFilePath(QStringLiteral("tags.tif"));
    ASSERT_FALSE(save(delegate, path, "TIFF", QStringLiteral("public.tiff")).has_value());

    EXPECT_EQ(readTIFFFile(path).profile, delegate.profile);
    expectDocumentMetadata(exifOfFile(path));
}

TEST(FlatImageWriters, WebPIsLossyAtTheDelegatesQualityWithItsProfileAndAlpha)
{
    Image picture = smoothImage(64, 48);
    // The lowest 8 rows, 40 to 47, are fully transparent; premultiplied, their colours become 0,
    // so they cannot be compared with the original ones.
    for (std::size_t y = 40; y < 48; ++y)
        for (std::size_t x = 0; x < 64; ++x)
            picture.at(x, y)[3] = 0;
    SavingDelegate delegate(picture);
    delegate.profile = sRGBProfile();
    const QString path = testFilePath(QStringLiteral("picture.webp"));
    ASSERT_FALSE(save(delegate, path, "WEBP").has_value());

    const QByteArray bytes = readFile(path);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(data, std::size_t(bytes.size()), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.format, 1); // lossy
    EXPECT_TRUE(features.has_alpha);
    int width = 0;
    int height = 0;
    std::uint8_t* decoded = WebPDecodeRGBA(data, std::size_t(bytes.size()), &width, &height);
    ASSERT_NE(decoded, nullptr);
    Image image { std::size_t(width), std::size_t(height),
        std::vector<std::uint8_t>(decoded, decoded + width * height * 4) };
    WebPFree(decoded);
    // Compared where the picture is opaque; the transparent rows stay transparent.
    Image opaqueDecoded = image;
    Image opaqueExpected = unpremultipliedByHand(delegate.premultipliedImage);
    // Rows run from the top, so cutting both to 64 × 40 × 4 = 10240 bytes removes just the
    // transparent ones, and psnr() then runs over equal sizes.
    opaqueDecoded.height = opaqueExpected.height = 40;
    opaqueDecoded.rgba.resize(64 * 40 * 4);
    opaqueExpected.rgba.resize(64 * 40 * 4);
    EXPECT_GT(psnr(opaqueDecoded, opaqueExpected), 35.0);
    EXPECT_EQ(image.at(5, 45)[3], 0);

    // Points into bytes without copying, so that array must outlive the demuxer.
    const WebPData webp{data, std::size_t(bytes.size())};
    WebPDemuxer* demuxer = WebPDemux(&webp);
    ASSERT_NE(demuxer, nullptr);
    WebPChunkIterator chunk;
    // Chunk numbers start at 1, so this is the first profile; the iterator gives a view of its
    // data, which is compared before the release.
    ASSERT_TRUE(WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)),
              delegate.profile);
    WebPDemuxReleaseChunkIterator(&chunk);
    WebPDemuxDelete(demuxer);
}

TEST(FlatImageWriters, FormatsWithoutAWriterAnswerNotAvailableAndWriteNothing)
{
    for (const char* format : {"JP2", "PSD", "GIF"}) {
        SCOPED_TRACE(format);
        SavingDelegate delegate(patternImage(4, 4, false));
        const QString path = testFilePath(QStringLiteral("nothing.%1").arg(QString::fromLatin1(format)));
        const std::optional<platform::Error> error = save(delegate, path, format);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain(), QStringLiteral("ZVSaveErrorDomain"));
        EXPECT_EQ(error->code(), 10402);
        EXPECT_EQ(error->userInfo().value(QStringLiteral("_filePath")).toString(), path);
        EXPECT_FALSE(error->localizedFailureReason().isEmpty());
        // The refusal must leave no trace: not even an empty file may appear.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(FlatImageWriters, AFailedWriteLeavesThePreviousFileAndSaysWhy)
{
    // One path serves each format and step, so the previous file must survive the whole series of
    // failures, not just one.
    const QString path = testFilePath(QStringLiteral("previous.png"));
    ASSERT_TRUE(writeFile(path, QByteArray("the previous version")));
    using Step = platform::AtomicFile::Step;
    // Each step at which the system may refuse, for each writer; the writers
    // that go through a stream or a descriptor of their own meet the refusal
    // of a write at the sync.
    const struct {
        Step step;
        std::vector<const char*> formats;
    } cases[] = {
        {Step::Create, {"PNG", "JPG", "TIFF", "WEBP", "PDF"}},
        {Step::Write, {"WEBP", "PDF"}},
        {Step::Sync, {"PNG", "JPG", "TIFF", "WEBP", "PDF"}},
        {Step::Rename, {"PNG", "JPG", "TIFF", "WEBP", "PDF"}},
    };
    for (const auto& testCase : cases) {
        const Step step = testCase.step;
        SCOPED_TRACE(int(step));
        for (const char* format : testCase.formats) {
            SCOPED_TRACE(format);
            SavingDelegate delegate(patternImage(40, 30, true));
            // Lives for one pass of the loop, so the hook is removed before the next step or
            // format sets its own.
            FailureInjection failure(step);
            const std::optional<platform::Error> error = save(delegate, path, format);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->domain(), QStringLiteral("ZVSaveErrorDomain"));
            // The system's refusal, as injected.
            EXPECT_EQ(error->code(), ENOSPC);
            EXPECT_FALSE(error->localizedFailureReason().isEmpty());
            // Also when the refusal comes late, at Sync or Rename, the old content must still be
            // there in full.
            EXPECT_EQ(readFile(path), QByteArray("the previous version"));
            EXPECT_TRUE(delegate.progress.empty());
        }
    }
    // Nothing of the attempts is left beside the file.
    EXPECT_EQ(QFileInfo(path).dir().entryList({QStringLiteral(".previous.png.*")}, QDir::Hidden | QDir::Files).size(),
              0);
}

TEST(FlatImageWriters, AFolderThatCannotBeWrittenGivesTheSystemsReason)
{
    SavingDelegate delegate(patternImage(4, 4, false));
    const QString path = testFilePath(QStringLiteral("no such folder/image.png"));
    const std::optional<platform::Error> error = save(delegate, path, "PNG");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QStringLiteral("ZVSaveErrorDomain"));
    EXPECT_EQ(error->code(), ENOENT);
    // The reason must be the system's own text for the code; the description has to name the file.
    EXPECT_EQ(error->localizedFailureReason(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("image.png")));
}

TEST(FlatImageWriters, AnExportFileMadeBeforeIsTakenInsteadOfEncoding)
{
    const QString made = testFilePath(QStringLiteral("made-by-export.bin"));
    ASSERT_TRUE(writeFile(made, QByteArray("encoded elsewhere")));
    SavingDelegate delegate(patternImage(4, 4, false));
    delegate.existingFile = made;
    const QString path = testFilePath(QStringLiteral("exported.png"));
    ASSERT_FALSE(save(delegate, path, "PNG").has_value());
    // The content is no picture at all, which shows that the bytes are taken over as they are
    // despite the name and format PNG.
    EXPECT_EQ(readFile(path), QByteArray("encoded elsewhere"));
    // No type asked for means the properties were not fetched, so the encoding path was not
    // entered.
    EXPECT_TRUE(delegate.askedUTIs.isEmpty());
}

// ---- PDF ----

namespace {

struct PDFPage {
    QSizeF points;
    QImage rendering;
    QString title;
};

// Loads and draws a saved page with Poppler. No value unless the document opens, is not locked and
// has exactly one page, so a caller's ASSERT covers these checks too. At 72 dpi one point becomes
// one pixel.
std::optional<PDFPage> renderPDF(const QString& path, double dpi)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked() || document->numPages() != 1)
        return std::nullopt;
    std::unique_ptr<Poppler::Page> page(document->page(0));
    if (!page)
        return std::nullopt;
    return PDFPage{page->pageSizeF(), page->renderToImage(dpi, dpi), document->info(QStringLiteral("Title"))};
}

} // namespace

TEST(FlatImageWriters, APDFPageIsTheImagesPhysicalSizeAndHoldsItsPixelsOverWhite)
{
    const Image straight = patternImage(36, 24, true, 5);
    // Points are pixels × 72 / pixels per inch: 36 at 144 give 18, and at 100 per centimetre,
    // which is 254 per inch, 10.2047. A resolution of 0 would divide by zero and counts as 72.
    const struct {
        double resolution;
        int unit;
        QSizeF points;
    } cases[] = {
        {72, 1, {36, 24}},
        {144, 1, {18, 12}},
        // 100 per centimetre is 254 per inch.
        {100, 2, {10.2047, 6.8031}},
        {254, 1, {10.2047, 6.8031}},
        // Without a unit: 72 per inch, whatever the value.
        {300, 0, {36, 24}},
        {0, 1, {36, 24}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.resolution << " unit " << testCase.unit);
        SavingDelegate delegate(straight);
        delegate.resolution = testCase.resolution;
        delegate.resolutionUnit = testCase.unit;
        const QString path = testFilePath(QStringLiteral("page.pdf"));
        ASSERT_FALSE(save(delegate, path, "PDF", QStringLiteral("com.adobe.pdf")));
        EXPECT_EQ(delegate.progress, std::vector<float>{100});
        const std::optional<PDFPage> page = renderPDF(path, 72);
        ASSERT_TRUE(page);
        // Pages come in whole points.
        EXPECT_NEAR(page->points.width(), testCase.points.width(), 0.5);
        EXPECT_NEAR(page->points.height(), testCase.points.height(), 0.5);
        EXPECT_EQ(page->title, QStringLiteral("page"));
    }

    // At its own resolution the page gives back every pixel, composited over white.
    SavingDelegate delegate(straight);
    // Two dots in the name: the title checked below must lose the last part alone.
    const QString path = testFilePath(QStringLiteral("pixels.v2.pdf"));
    ASSERT_FALSE(save(delegate, path, "PDF", QStringLiteral("com.adobe.pdf")));
    // The delegate's default of 72 per inch makes a pixel one point, and drawing at 72 dpi gives
    // one image pixel for each of them.
    const std::optional<PDFPage> page = renderPDF(path, 72);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, QStringLiteral("pixels.v2"));
    // Stored lossless, with its alpha as a soft mask.
    const QByteArray bytes = readFile(path);
    EXPECT_FALSE(bytes.contains("/DCTDecode"));
    EXPECT_TRUE(bytes.contains("/SMask"));
    const QImage rendering = page->rendering.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendering.size(), QSize(36, 24));
    int worst = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 36; ++x) {
            const std::uint8_t* pixel = straight.rgba.data() + (std::size_t(y) * 36 + std::size_t(x)) * 4;
            const QRgb shown = rendering.pixel(x, y);
            const int shownChannels[3] = {qRed(shown), qGreen(shown), qBlue(shown)};
            for (int channel = 0; channel < 3; ++channel) {
                // Starts from the straight colours, not the premultiplied ones: 100 at alpha 51
                // gives (100 × 51 + 255 × 204) / 255 = 224.
                const double overWhite = (pixel[channel] * pixel[3] + 255.0 * (255 - pixel[3])) / 255.0;
                worst = std::max(worst, int(std::lround(std::abs(overWhite - shownChannels[channel]))));
            }
        }
    // One step of tolerance covers the rounding in premultiplying and again in blending.
    EXPECT_LE(worst, 1);
}

TEST(FlatImageWriters, APDFPageThatCannotBeDrawnIsThePDFErrorAndKeepsThePreviousFile)
{
    const QString path = testFilePath(QStringLiteral("undrawn.pdf"));
    ASSERT_TRUE(writeFile(path, QByteArray("the previous version")));
    SavingDelegate delegate(patternImage(8, 8, true));
    // The pixel callback now returns 0 bytes, so the page cannot be filled.
    delegate.unreadable = true;
    const std::optional<platform::Error> error = save(delegate, path, "PDF", QStringLiteral("com.adobe.pdf"));
    ASSERT_TRUE(error.has_value());
    // A drawing failure has its own domain and code, unlike the system errors of a failed write,
    // which come under ZVSaveErrorDomain.
    EXPECT_EQ(error->domain(), QStringLiteral("ZVPDFErrorDomain"));
    EXPECT_EQ(error->code(), 10301);
    EXPECT_EQ(error->userInfo().value(QStringLiteral("_filePath")).toString(), path);
    EXPECT_EQ(readFile(path), QByteArray("the previous version"));
    EXPECT_TRUE(delegate.progress.empty());
}

}  // namespace FlatImageWritersTest
