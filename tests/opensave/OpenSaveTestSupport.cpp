/*
 * Builds the sample files and metadata the tests open, records what the file manager hands its
 * delegate, and compares pictures. An Image is 8-bit RGBA, four bytes a pixel with no padding
 * between rows, and the picture encoders turn one into the bytes of a file. A test stores those
 * bytes with writeFile and opens them with openFile, which runs a file manager against a
 * RecordingDelegate; each recorded Callback can be turned back into an Image for
 * differenceBetween. The metadata builders return bare blocks, and the encoders put them into the
 * marker, chunk or tag of their format. The TIFF and PDF encoders go through files of fixed names
 * in the test folder, so two calls of the same encoder must not overlap there.
 */
#include "OpenSaveTestSupport.h"

#include "imagelib/Reflect.h"
#include "imagelib/Rotate.h"
#include "support/SavedProfile.h"
#include "support/TestEnvironment.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <exiv2/exiv2.hpp>
#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <stdexcept>

namespace opensavetest {

// ---- Images ----

Image patternImage(std::size_t width, std::size_t height, bool withAlpha, unsigned seed)
{
    // The sums below wrap at 256, which keeps neighbouring pixels distinct and makes the picture
    // depend on the size, the seed and the alpha choice alone. With seed 0 the pixel at (2, 1) is
    // 85, 55, 21, and its alpha 87 when alpha is wanted. Swapped channels, shifted rows or
    // mirrored pictures therefore show up in a comparison.
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.at(x, y);
            pixel[0] = std::uint8_t(x * 37 + y * 11 + seed * 5);
            pixel[1] = std::uint8_t(x * 13 + y * 29 + seed * 17);
            pixel[2] = std::uint8_t((x ^ y) * 7 + seed * 3);
            pixel[3] = withAlpha ? std::uint8_t(x * 23 + y * 41 + seed) : 255;
        }
    }
    return image;
}

// Multiplies the three colours by alpha and leaves alpha as it is. Adding 127 before dividing by
// 255 rounds to the nearest level: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255
// keeps a colour unchanged and alpha 0 makes it 0.
Image premultiplied(const Image& image)
{
    Image result = image;
    for (std::size_t index = 0; index < result.rgba.size(); index += 4) {
        const unsigned alpha = result.rgba[index + 3];
        for (int channel = 0; channel < 3; ++channel)
            result.rgba[index + channel] = std::uint8_t((result.rgba[index + channel] * alpha + 127) / 255);
    }
    return result;
}

// Repeats each level in red, green and blue and makes the pixel opaque. The levels must be packed
// without row padding, at least width × height of them.
Image greyImage(const std::vector<std::uint8_t>& grey, std::size_t width, std::size_t height)
{
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t index = 0; index < width * height; ++index) {
        image.rgba[index * 4] = image.rgba[index * 4 + 1] = image.rgba[index * 4 + 2] = grey[index];
        image.rgba[index * 4 + 3] = 255;
    }
    return image;
}

// Returns an empty string when the pictures match, so that a failed EXPECT_EQ against "" prints
// the reason. Sizes are compared first because the loops index both pictures by the size of the
// first. Only the first differing pixel in row order is reported.
std::string differenceBetween(const Image& actual, const Image& expected, int tolerance)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", expected "
            + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    for (std::size_t y = 0; y < actual.height; ++y) {
        for (std::size_t x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.at(x, y);
            const std::uint8_t* e = expected.at(x, y);
            for (int channel = 0; channel < 4; ++channel) {
                // The tolerance is inclusive and holds for each channel by itself, alpha among
                // them: with tolerance 1, 174 matches 173 and 175 but not 176. The casts to int
                // keep the difference signed.
                if (std::abs(int(a[channel]) - int(e[channel])) > tolerance) {
                    auto pixel = [](const std::uint8_t* p) {
                        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2])
                            + ", " + std::to_string(p[3]) + ")";
                    };
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + pixel(a)
                        + ", expected " + pixel(e);
                }
            }
        }
    }
    return {};
}

// Copies row by row because the delegate's rows may be longer than width × 4 bytes; the padding
// past the pixels is dropped. The result is packed, as differenceBetween expects, and no longer
// depends on the recorded buffer. The bytes are copied in the order they arrived, so a
// blueFirstImage still has blue first here.
Image Callback::image() const
{
    Image result{std::size_t(width), std::size_t(height), std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(result.at(0, y), pixels.get() + y * rowBytes, width * 4);
    return result;
}

// ---- The recording delegate ----

ZVOS_OpenSaveDelegate::LoadAnswer RecordingDelegate::record(Callback callback)
{
    // The URL has to be asked for now, while the manager is still inside its open call; openFile
    // clears this pointer before it returns.
    if (manager != nullptr)
        callback.openURLDuringCallback = manager->getOpenURL();
    // The callback is stored before the answer is chosen, so a refused image is on record too. The
    // index to fail at counts from 0: a value of 1 accepts the first image and answers the second
    // with the chosen failure. No value means that every image is accepted.
    callbacks.push_back(std::move(callback));
    if (failAtCallback && *failAtCallback == callbacks.size() - 1)
        return failure;
    return std::nullopt;
}

// Red-first pixels go straight into the record, marked as flatImage so that a test can tell which
// of the delegate's entry points was called.
ZVOS_OpenSaveDelegate::LoadAnswer RecordingDelegate::ZVOS_LoadImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    return recordFlatImage(Callback::Kind::flatImage, width, height, bytesPerRow, std::move(pixelsBuffer),
                           colorSyncProfileData, filePropertiesDictionary, colorSpaceChngedToGenericRGB,
                           fileIsNotRGB);
}

ZVOS_OpenSaveDelegate::LoadAnswer RecordingDelegate::ZVOS_LoadBlueGreenRedAlphaImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    // Under byDefault the call goes on to the base class, so a test can see what a delegate
    // without its own blue-first method gets. Otherwise the pixels are recorded just as they came
    // and marked blueFirstImage.
    if (blueFirst == BlueFirst::byDefault)
        return ZVOS_OpenSaveDelegate::ZVOS_LoadBlueGreenRedAlphaImageWith_width(
            width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData, filePropertiesDictionary,
            colorSpaceChngedToGenericRGB, fileIsNotRGB);
    return recordFlatImage(Callback::Kind::blueFirstImage, width, height, bytesPerRow, std::move(pixelsBuffer),
                           colorSyncProfileData, filePropertiesDictionary, colorSpaceChngedToGenericRGB,
                           fileIsNotRGB);
}

// Both flat image entry points end here and differ only in the kind they pass. The pixel buffer is
// moved into the callback, so a test can still read the pixels after openFile has destroyed its
// manager.
ZVOS_OpenSaveDelegate::LoadAnswer RecordingDelegate::recordFlatImage(
    Callback::Kind kind, std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
    ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    Callback callback;
    callback.kind = kind;
    callback.width = width;
    callback.height = height;
    callback.rowBytes = bytesPerRow;
    callback.pixels = std::move(pixelsBuffer);
    callback.profile = colorSyncProfileData;
    callback.properties = filePropertiesDictionary;
    callback.convertedToGenericRGB = colorSpaceChngedToGenericRGB;
    callback.fileIsNotRGB = fileIsNotRGB;
    return record(std::move(callback));
}

// PDF pages bring a size in floating point, a resolution and a name but no colour profile, so the
// profile and the two conversion flags keep their default values in the record.
ZVOS_OpenSaveDelegate::LoadAnswer RecordingDelegate::ZVOS_LoadNewPDFImageWith_size(
    platform::Size size, float imageResolution, int imageResolutionType, std::uint32_t bytesPerRow,
    ZVOS_PixelsBuffer pixelsBuffer, const QVariantMap& filePropertiesDictionary, const QString& imageName)
{
    Callback callback;
    callback.kind = Callback::Kind::pdfPage;
    // The conversion drops any fraction: a width of 99.6 is recorded as 99.
    callback.width = std::uint64_t(size.width);
    callback.height = std::uint64_t(size.height);
    callback.rowBytes = bytesPerRow;
    callback.pixels = std::move(pixelsBuffer);
    callback.properties = filePropertiesDictionary;
    callback.resolution = imageResolution;
    callback.resolutionUnit = imageResolutionType;
    callback.name = imageName;
    return record(std::move(callback));
}

// Runs one whole open with a manager of its own and returns its error, or nothing on success. The
// delegate keeps the callbacks of earlier calls, so reusing one for a second file appends to the
// same list and failAtCallback counts on from there.
std::optional<platform::Error> openFile(const QString& path, RecordingDelegate& delegate)
{
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(&delegate);
    // Set before the open call, because record reads the URL through this pointer while callbacks
    // arrive.
    delegate.manager = manager.get();
    std::optional<platform::Error> error = manager->openFileAtURL(QUrl::fromLocalFile(path));
    manager->cleanupOpenSaveManagers();
    // The manager is destroyed when this function returns but the delegate lives on in the test,
    // so the pointer must not be left behind.
    delegate.manager = nullptr;
    return error;
}

// The folder is made on every call, which does nothing when it is already there, so callers can
// write to the path at once. An empty name gives the folder itself with a slash at the end.
QString testFilePath(const QString& name)
{
    const QString folder = zvtest::isolatedRoot() + QStringLiteral("/opensave");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Replaces whatever the file held before. A write that takes fewer bytes than given counts as a
// failure, just as a file that cannot be opened does.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array, so a test that must tell them
// apart has to check for the file itself.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Applies the turn or reflection that an EXIF orientation from 1 to 8 asks for, giving the picture
// a viewer should show for the stored pixels. It works on a copy. Orientation 1, 0 and any unknown
// value return the picture unchanged.
Image uprightImage(const Image& stored, int orientation)
{
    using imagelib::QuarterTurn;
    Image image = stored;
    // The description points into the picture's own pixels, so it must be used before that picture
    // is moved or resized. Its height comes before its width.
    auto describe = [](Image& picture) {
        return imagelib::BufferDescription{picture.rgba.data(), picture.height, picture.width, picture.width * 4};
    };
    // A turn cannot be done in place here: the pixels go into a second picture, which then takes
    // the place of the first. Quarter turns swap the sides, so 37 × 21 becomes 21 × 37, while a
    // half turn keeps them; the number of bytes is the same either way.
    auto turn = [&](QuarterTurn quarterTurn) {
        const bool swaps = quarterTurn == QuarterTurn::clockwise || quarterTurn == QuarterTurn::counterClockwise;
        Image turned{swaps ? image.height : image.width, swaps ? image.width : image.height,
                     std::vector<std::uint8_t>(image.rgba.size())};
        imagelib::rotateQuarterTurns(describe(image), describe(turned), quarterTurn,
                                     imagelib::PixelSize::fourChannel8);
        image = std::move(turned);
    };
    auto mirror = [&] { imagelib::reflectHorizontal(describe(image), imagelib::PixelSize::fourChannel8); };
    auto flip = [&] { imagelib::reflectVertical(describe(image), imagelib::PixelSize::fourChannel8); };
    switch (orientation) {
    case 2: mirror(); break;
    case 3: turn(QuarterTurn::half); break;
    case 4: flip(); break;
    // The order matters for 5 and 7. For a picture of height h, the clockwise turn takes pixel (x,
    // y) to (h - 1 - y, x) and the mirror then takes it to (y, x), a swap of rows and columns.
    // Mirroring first would give what orientation 7 needs instead.
    case 5: turn(QuarterTurn::clockwise); mirror(); break;
    case 6: turn(QuarterTurn::clockwise); break;
    case 7: turn(QuarterTurn::clockwise); flip(); break;
    case 8: turn(QuarterTurn::counterClockwise); break;
    default: break;
    }
    return image;
}

// ---- Metadata ----

QByteArray exifBlock(const ExifValues& values)
{
    // Zero and empty fields mean that the tag is left out, which lets a test build a block with
    // just the tags it is about. The result starts at the TIFF header, without the Exif prefix
    // that a JPEG marker needs; encodeJPEG adds that.
    Exiv2::ExifData exif;
    if (values.orientation != 0)
        exif["Exif.Image.Orientation"] = std::uint16_t(values.orientation);
    // The horizontal resolution decides for all three tags: when it is 0 the vertical one and the
    // unit are left out as well. The values are stored as hundredths, so 72.5 becomes 7250/100 and
    // digits beyond two decimals are lost.
    if (values.xResolution != 0) {
        exif["Exif.Image.XResolution"] = Exiv2::URational(std::uint32_t(values.xResolution * 100), 100);
        exif["Exif.Image.YResolution"] = Exiv2::URational(std::uint32_t(values.yResolution * 100), 100);
        exif["Exif.Image.ResolutionUnit"] = std::uint16_t(values.resolutionUnit);
    }
    if (!values.make.isEmpty())
        exif["Exif.Image.Make"] = values.make.toStdString();
    if (!values.dateTimeOriginal.isEmpty())
        exif["Exif.Photo.DateTimeOriginal"] = values.dateTimeOriginal.toStdString();
    // Exiv2 writes into its own buffer type, so the bytes are copied into the array that the
    // encoders take.
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray photoshopIPTCKeywords(const QStringList& keywords)
{
    Exiv2::IptcData iptc;
    for (const QString& keyword : keywords) {
        // Each keyword is added as an entry of its own, since the keyword field may occur
        // repeatedly. Assigning through the key instead would overwrite the same entry and keep
        // only the last keyword.
        auto value = Exiv2::Value::create(Exiv2::string);
        value->read(keyword.toStdString());
        iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), value.get());
    }
    // Starting from no existing resources yields a block that holds the IPTC data alone. The
    // signature that a JPEG marker needs in front is added by encodeJPEG.
    const Exiv2::DataBuf resources = Exiv2::Photoshop::setIptcIrb(nullptr, 0, iptc);
    return QByteArray(reinterpret_cast<const char*>(resources.pData_), qsizetype(resources.size_));
}

// Orientation 0 and an empty list leave their property out. XMP stores values as text, hence the
// orientation as a string.
QByteArray xmpPacket(int orientation, const QStringList& subjects)
{
    Exiv2::XmpData xmp;
    if (orientation != 0)
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    if (!subjects.isEmpty()) {
        // All subjects go into a single bag, to which every read appends one item, because the
        // property is one list rather than a property repeated.
        auto bag = Exiv2::Value::create(Exiv2::xmpBag);
        for (const QString& subject : subjects)
            bag->read(subject.toStdString());
        xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), bag.get());
    }
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);
    return QByteArray::fromStdString(packet);
}

// ---- Profiles ----

namespace {

using zvtest::savedProfile;

// Called for each node of the colour table in greenCMYKProfile. It ignores the inks and gives the
// same Lab colour for all of them.
int everythingGreen(const cmsUInt16Number[], cmsUInt16Number out[], void*)
{
    // Lab of sRGB's pure green.
    const cmsCIELab green{87.7347, -86.1827, 83.1793};
    // The version 2 encoding must match the profile's version: there L* 100 is 0xFF00 rather than
    // 0xFFFF, and a* and b* are stored as (value + 128) × 256. The a* of -86.1827 becomes about
    // 10705.
    cmsFloat2LabEncodedV2(out, &green);
    // A zero here would make lcms stop the sampling and leave the table unfinished.
    return 1;
}

} // namespace

QByteArray sRGBProfile() { return savedProfile(cmsCreate_sRGBProfile()); }

// With a gamma of 1 a level is directly the share of light: 128 stands for about half the light.
// Such levels differ clearly from those of Generic RGB, so a reader that ignores the profile shows
// up in the pixels.
QByteArray linearGreyProfile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    // The profile keeps its own copy of the curve, so this one can be freed before the profile is
    // saved.
    cmsFreeToneCurve(linear);
    return savedProfile(profile);
}

// Builds a device profile by hand whose only colour is green, whatever the inks are. Pixels
// converted through it cannot be mistaken for pixels converted by a general CMYK formula or by
// another profile.
QByteArray greenCMYKProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Version 2: its lookup table may be a table alone.
    cmsSetProfileVersion(profile, 2.1);
    // The header says what the table means: four CMYK inks in, Lab colour out. The four inputs and
    // three outputs of the pipeline below have to agree with it.
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    // Two grid points for each of four inks make 2 × 2 × 2 × 2 = 16 nodes, the smallest table
    // possible. As all nodes hold the same colour, interpolating between them gives that colour
    // too.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, everythingGreen, nullptr, 0);
    // The pipeline owns the table from here on, so freeing the pipeline frees both.
    cmsPipelineInsertStage(toLab, cmsAT_END, table);
    // This tag holds the conversion from inks to Lab, the direction used when a file is read. The
    // tag is stored as a copy, which is why the pipeline can be freed right after.
    cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
    cmsPipelineFree(toLab);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return savedProfile(profile);
}

// ---- JPEG ----

QByteArray encodeJPEG(const Image& image, const JPEGOptions& options)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long length = 0;
    // With a null buffer and length 0 libjpeg allocates the memory and enlarges it as needed. The
    // pointer and the length are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &output, &length);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    // Grey wins when both grey and cmyk are set. Otherwise the four bytes of a pixel are passed on
    // as they are: as inks for CMYK, or as RGBA, of which libjpeg leaves out the alpha.
    info.input_components = options.grey ? 1 : options.cmyk ? 4 : 4;
    info.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // The defaults are chosen from the input colour space, so this comes after it is set. It must
    // come before the quality, the progression and the density, which it would reset.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&info);
    // With unit 0 the density fields keep libjpeg's defaults, and the given x and y values are
    // ignored.
    if (options.densityUnit != 0) {
        info.density_unit = UINT8(options.densityUnit);
        info.X_density = UINT16(options.xDensity);
        info.Y_density = UINT16(options.yDensity);
    }
    // Markers can be written only between this call and the first row of pixels, so all the
    // metadata follows directly.
    jpeg_start_compress(&info, TRUE);
    if (!options.exif.isEmpty()) {
        // The length is given because the prefix contains zero bytes, at which a plain string
        // would end. It tells this marker from the XMP one, which has the same marker number.
        const QByteArray marker = QByteArray("Exif\0\0", 6) + options.exif;
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(marker.constData()),
                          unsigned(marker.size()));
    }
    if (!options.xmp.isEmpty()) {
        // The length 29 is the 28 characters of the name and the zero that ends it, which belongs
        // to the prefix.
        const QByteArray marker = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + options.xmp;
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(marker.constData()),
                          unsigned(marker.size()));
    }
    if (!options.photoshopResources.isEmpty()) {
        // Here too the length counts the ending zero: 13 characters and one more.
        const QByteArray marker = QByteArray("Photoshop 3.0", 14) + options.photoshopResources;
        jpeg_write_marker(&info, JPEG_APP0 + 13, reinterpret_cast<const JOCTET*>(marker.constData()),
                          unsigned(marker.size()));
    }
    // libjpeg splits a long profile over several markers by itself. The three blocks above each go
    // into one marker, which holds at most 65533 bytes with its prefix.
    if (!options.profile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(options.profile.constData()),
                               unsigned(options.profile.size()));
    // Four bytes a pixel suit colour and CMYK rows; a grey row uses just the first width bytes and
    // takes its levels from the red channel.
    std::vector<std::uint8_t> row(image.width * 4);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* source = image.at(0, info.next_scanline);
        if (options.grey)
            for (std::size_t x = 0; x < image.width; ++x)
                row[x] = source[x * 4];
        else
            std::memcpy(row.data(), source, row.size());
        JSAMPROW rows[1] = {row.data()};
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(output), qsizetype(length));
    // The buffer comes from libjpeg's malloc, so it is released with free, and only after its
    // bytes have been copied.
    std::free(output);
    return bytes;
}

// ---- PNG ----

namespace {

// libpng passes its output here piece by piece; the pointer registered with png_set_write_fn is
// the array being filled.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// An empty function is passed on purpose: given null, libpng would use its own flush, which treats
// the registered pointer as a FILE.
void flushNothing(png_structp) {}

// Writes finished rows as a PNG of any colour type; encodePNG and encodePNG16 prepare the rows.
// Every row must hold width pixels in the layout that the colour type and bit depth call for.
// Palette and alphas go together, one alpha for each entry, and stay empty for the other types.
QByteArray encodePNGRows(std::size_t width, std::size_t height, int colorType, int bitDepth, bool interlaced,
                         const std::vector<std::vector<std::uint8_t>>& rows, const PNGOptions& options,
                         const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {})
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("PNG encoding failed");
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    // The optional chunks are handed over before png_write_info, which writes them ahead of the
    // pixels. An empty field or a zero leaves its chunk out.
    if (!options.profile.isEmpty())
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(options.profile.constData()),
                     png_uint_32(options.profile.size()));
    if (!options.exif.isEmpty())
        png_set_eXIf_1(png, info, png_uint_32(options.exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(options.exif.constData())));
    // The same density is used in both directions, in pixels a metre: 72 dpi is 72 / 0.0254, about
    // 2835.
    if (options.pixelsPerMeter != 0)
        png_set_pHYs(png, info, options.pixelsPerMeter, options.pixelsPerMeter, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // PNG stores 16-bit samples with the high byte first, while the rows here have the low byte
    // first, so libpng swaps each pair. The setting applies to the pixel rows and so follows the
    // header.
    if (bitDepth == 16)
        png_set_swap(png);
    // The whole picture is handed over at once, because png_write_image goes over the rows several
    // times when the file is interlaced.
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

// Turns the picture into rows of the wanted type and leaves the writing to encodePNGRows. The grey
// types take their level from the red channel; rgb and grey drop the alpha.
QByteArray encodePNG(const Image& image, const PNGOptions& options)
{
    using Type = PNGOptions::Type;
    std::vector<std::vector<std::uint8_t>> rows(image.height);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    // The rgba case relies on this starting value, while the other cases set their own type as
    // they go.
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            const std::uint8_t* pixel = image.at(x, y);
            switch (options.type) {
            case Type::rgb:
                colorType = PNG_COLOR_TYPE_RGB;
                rows[y].insert(rows[y].end(), pixel, pixel + 3);
                break;
            case Type::rgba:
                rows[y].insert(rows[y].end(), pixel, pixel + 4);
                break;
            case Type::grey:
                colorType = PNG_COLOR_TYPE_GRAY;
                rows[y].push_back(pixel[0]);
                break;
            case Type::greyAlpha:
                colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
                rows[y].push_back(pixel[0]);
                rows[y].push_back(pixel[3]);
                break;
            case Type::palette: {
                colorType = PNG_COLOR_TYPE_PALETTE;
                // A linear search for an entry with the same colour and the same alpha; when there
                // is none, the pixel adds one. Red at alpha 255 and red at alpha 128 are thus two
                // entries, and palette and alphas stay equally long.
                std::size_t entry = 0;
                while (entry < palette.size()
                       && !(palette[entry].red == pixel[0] && palette[entry].green == pixel[1]
                            && palette[entry].blue == pixel[2] && alphas[entry] == pixel[3]))
                    ++entry;
                if (entry == palette.size()) {
                    palette.push_back({pixel[0], pixel[1], pixel[2]});
                    alphas.push_back(pixel[3]);
                }
                rows[y].push_back(std::uint8_t(entry));
                break;
            }
            }
        }
    }
    // An index has to fit in a byte, so 256 entries, numbered 0 to 255, are the most. The indices
    // of a larger palette have already wrapped round by now, but the exception comes before any of
    // them is written.
    if (palette.size() > 256)
        throw std::runtime_error("too many colours for a palette");
    return encodePNGRows(image.width, image.height, colorType, 8, options.interlaced, rows, options, palette,
                         alphas);
}

// Widens every channel, alpha included, to 16 bits. Multiplying by 257 repeats the byte, so 0xAB
// becomes 0xABAB and 255 becomes 65535. The offset moves values away from those exact multiples:
// with 100, a channel of 1 is stored as 357. The sum wraps at 65536, so with a positive offset a
// channel of 255 ends up near 0.
QByteArray encodePNG16(const Image& image, int offset)
{
    std::vector<std::vector<std::uint8_t>> rows(image.height);
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                const std::uint16_t value = std::uint16_t(image.at(x, y)[channel] * 257 + offset);
                rows[y].push_back(std::uint8_t(value & 0xFF)); // swapped to big-endian by libpng
                rows[y].push_back(std::uint8_t(value >> 8));
            }
        }
    }
    return encodePNGRows(image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, rows, PNGOptions());
}

// ---- TIFF ----

QByteArray encodeTIFF(const std::vector<TIFFPage>& pages)
{
    // libtiff seeks while it writes, so the file is made on disk and then read back. Each call
    // overwrites the file of the previous one.
    const QString path = testFilePath(QStringLiteral("encoding.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("TIFF encoding failed");
    using Type = TIFFPage::Type;
    for (const TIFFPage& page : pages) {
        const Image& image = page.image;
        // The switch sets how many samples a pixel has and what they mean. Palette pages are
        // always 8 bits and bilevel pages 1 bit, whatever bitsPerSample says.
        int samples = 4;
        int photometric = PHOTOMETRIC_RGB;
        int bits = page.bitsPerSample;
        switch (page.type) {
        case Type::rgb: samples = 3; break;
        case Type::rgba: samples = 4; break;
        case Type::grey: samples = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
        case Type::greyAlpha: samples = 2; photometric = PHOTOMETRIC_MINISBLACK; break;
        case Type::cmyk: samples = 4; photometric = PHOTOMETRIC_SEPARATED; break;
        case Type::palette: samples = 1; photometric = PHOTOMETRIC_PALETTE; bits = 8; break;
        case Type::bilevel: samples = 1; photometric = PHOTOMETRIC_MINISWHITE; bits = 1; break;
        }
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, page.orientation);
        // A single picture is not marked as a page; the mark appears only when the file holds
        // several.
        if (pages.size() > 1)
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The fourth sample of RGBA, or the second of grey with alpha, must be declared, along
        // with whether the colours are already multiplied by it. The row loop below multiplies
        // them when associatedAlpha is set, so tag and pixels agree.
        if (page.type == Type::rgba || page.type == Type::greyAlpha) {
            const std::uint16_t kind = page.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (page.type == Type::cmyk)
            TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        // One value serves both directions, and 0 leaves out the resolution and its unit.
        if (page.xResolution != 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.xResolution);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.xResolution);
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        }
        if (!page.profile.isEmpty())
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(page.profile.size()), page.profile.constData());
        // libtiff reads 256 entries from each array for 8-bit pixels, however few colours are in
        // use, so the arrays have their full size and unused entries stay 0.
        std::vector<std::uint16_t> red(256), green(256), blue(256);
        std::vector<std::uint8_t> paletteIndex(image.width * image.height);
        if (page.type == Type::palette) {
            // Colours are numbered in the order in which they first appear, and alpha plays no
            // part. A picture for this type must have at most 256 different colours, as many as
            // the arrays hold.
            std::vector<std::array<std::uint8_t, 3>> colours;
            for (std::size_t index = 0; index < image.width * image.height; ++index) {
                const std::uint8_t* pixel = image.rgba.data() + index * 4;
                const std::array<std::uint8_t, 3> colour{pixel[0], pixel[1], pixel[2]};
                auto found = std::find(colours.begin(), colours.end(), colour);
                if (found == colours.end()) {
                    colours.push_back(colour);
                    found = colours.end() - 1;
                }
                paletteIndex[index] = std::uint8_t(found - colours.begin());
            }
            for (std::size_t entry = 0; entry < colours.size(); ++entry) {
                // TIFF colour maps are 16 bits deep: 257 × 255 = 65535 makes full intensity exact.
                red[entry] = std::uint16_t(colours[entry][0] * 257);
                green[entry] = std::uint16_t(colours[entry][1] * 257);
                blue[entry] = std::uint16_t(colours[entry][2] * 257);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        // Every row as the file stores it.
        const std::size_t rowBytes = bits == 1 ? (image.width + 7) / 8 : image.width * samples * (bits / 8);
        // Rows start as zeros because bilevel pixels only ever set bits. A bilevel row of 10
        // pixels takes (10 + 7) / 8 = 2 bytes; the same width in 16-bit RGBA takes 10 × 4 × 2 =
        // 80.
        std::vector<std::vector<std::uint8_t>> rows(image.height, std::vector<std::uint8_t>(rowBytes, 0));
        for (std::size_t y = 0; y < image.height; ++y) {
            for (std::size_t x = 0; x < image.width; ++x) {
                const std::uint8_t* pixel = image.at(x, y);
                std::uint8_t values[4];
                int count = samples;
                switch (page.type) {
                case Type::rgb: std::memcpy(values, pixel, 3); break;
                case Type::rgba:
                    std::memcpy(values, pixel, 4);
                    if (page.associatedAlpha)
                        for (int channel = 0; channel < 3; ++channel)
                            values[channel] = std::uint8_t((pixel[channel] * pixel[3] + 127) / 255);
                    break;
                case Type::grey: values[0] = pixel[0]; break;
                case Type::greyAlpha:
                    // Grey is multiplied and rounded in the same way as the colours: level 200 at
                    // alpha 128 is stored as 100.
                    values[0] = page.associatedAlpha ? std::uint8_t((pixel[0] * pixel[3] + 127) / 255) : pixel[0];
                    values[1] = pixel[3];
                    break;
                case Type::cmyk: std::memcpy(values, pixel, 4); break;
                case Type::palette: values[0] = paletteIndex[y * image.width + x]; break;
                case Type::bilevel:
                    // Min is white: a set bit is black.
                    if (pixel[0] < 128)
                        rows[y][x / 8] |= std::uint8_t(0x80 >> (x % 8));
                    // The bit is already in the row, so the sample loop has nothing to add. Pixel
                    // 10, for example, sets 0x80 >> 2 = 0x20 in byte 1: the leftmost pixel is the
                    // highest bit.
                    count = 0;
                    break;
                }
                for (int sample = 0; sample < count; ++sample) {
                    if (bits == 16) {
                        // Wide samples are stored in the machine's own byte order, in which
                        // libtiff also creates the file. Copying the bytes avoids writing a 16-bit
                        // value through an unaligned address.
                        const std::uint16_t wide = std::uint16_t(values[sample] * 257);
                        std::memcpy(&rows[y][(x * samples + sample) * 2], &wide, 2);
                    } else {
                        rows[y][x * samples + sample] = values[sample];
                    }
                }
            }
        }
        if (page.tiled) {
            // TIFF requires tile sides to be multiples of 16, so this is the smallest tile. A
            // picture 37 wide needs tiles at 0, 16 and 32, the last with 5 columns in use.
            const std::uint32_t tile = 16;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
            // Tiles are copied pixel by pixel, so this path is for types that take at least a
            // whole byte a pixel, not for bilevel pages.
            const std::size_t pixelBytes = rowBytes / image.width;
            std::vector<std::uint8_t> buffer(tile * tile * pixelBytes);
            for (std::uint32_t ty = 0; ty < image.height; ty += tile) {
                for (std::uint32_t tx = 0; tx < image.width; tx += tile) {
                    // libtiff always takes a full tile. Clearing the buffer keeps the pixels of
                    // the tile before out of the part that lies beyond the picture's edge.
                    std::fill(buffer.begin(), buffer.end(), 0);
                    for (std::uint32_t y = 0; y < tile && ty + y < image.height; ++y)
                        for (std::uint32_t x = 0; x < tile && tx + x < image.width; ++x)
                            std::memcpy(&buffer[(y * tile + x) * pixelBytes], &rows[ty + y][(tx + x) * pixelBytes],
                                        pixelBytes);
                    TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0);
                }
            }
        } else {
            // JPEG strips hold whole blocks of rows.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.compression == COMPRESSION_JPEG ? 16 : 7);
            // Rows must arrive in order, since libtiff starts a new strip whenever one is full.
            // With 7 rows a strip, a page 16 high becomes strips of 7, 7 and 2 rows, so readers
            // meet a short last strip.
            for (std::size_t y = 0; y < image.height; ++y)
                TIFFWriteScanline(tiff, rows[y].data(), std::uint32_t(y), 0);
        }
        // Ends the page and starts an empty one, which is why every tag is set again for each
        // page.
        TIFFWriteDirectory(tiff);
    }
    // Closing writes out what libtiff still holds, so it has to come before the file is read back.
    TIFFClose(tiff);
    return readFile(path);
}

// Converts by rearranging the bits: the sign moves from bit 31 to bit 15, the exponent changes its
// bias from 127 to 15, and the fraction shrinks from 23 bits to 10. 1.0 has exponent 127 - 127 +
// 15 = 15 and becomes 0x3C00. Extra fraction bits are cut off, not rounded.
std::uint16_t halfFromFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = std::uint16_t((bits >> 16) & 0x8000);
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // An exponent of all ones is infinity or NaN. NaN keeps a fraction bit set, as it would
    // otherwise turn into infinity.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return std::uint16_t(sign | 0x7C00 | (fraction != 0 ? 0x200 : 0));
    // From 65536 on the exponent is 31 or more and the result is infinity with the same sign.
    // 65535 still fits, and cutting its fraction gives 65504, the largest half.
    if (exponent >= 31)
        return std::uint16_t(sign | 0x7C00);
    // Values below 2^-14 become subnormal halves: the leading 1, which is only implied in a float,
    // is written out and shifted into the fraction. For 2^-15 the exponent is 0, and 0x800000 >>
    // 14 is 0x200, which is 512 × 2^-24.
    if (exponent <= 0) {
        // Anything this small is a zero with its sign kept, and so is zero itself, whose exponent
        // comes out as -112. Returning here also keeps the shift below from exceeding the width of
        // the integer.
        if (exponent < -10)
            return sign;
        return std::uint16_t(sign | ((fraction | 0x800000) >> (14 - exponent)));
    }
    return std::uint16_t(sign | (exponent << 10) | (fraction >> 13));
}

QByteArray encodeFloatTIFF(const FloatTIFFPage& page)
{
    const QString path = testFilePath(QStringLiteral("encoding-float.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("TIFF encoding failed");
    // The page's samples are floats, pixel after pixel, with all samples of a pixel together, even
    // when the file is to be planar. One or two samples make a grey page, three or four a colour
    // one.
    const int samples = page.samplesPerPixel;
    const bool grey = samples <= 2;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(page.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, page.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
    // The predictor is a tag of the compression method, so it can be set only once the compression
    // is chosen.
    if (page.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    // A second or fourth sample is alpha, declared as not multiplied into the colours, and the
    // values are written just as given.
    if (samples == 2 || samples == 4) {
        const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (!page.profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(page.profile.size()), page.profile.constData());

    // Each plane's rows, or the rows of pixels, as the file stores them.
    const std::size_t bytesPerSample = std::size_t(page.bitsPerSample / 8);
    // A planar file stores each sample as a picture of its own, so it has as many planes as
    // samples and one sample a pixel in each. Otherwise there is one plane that holds whole
    // pixels.
    const std::size_t planes = page.planar ? std::size_t(samples) : 1;
    const std::size_t samplesPerPlane = page.planar ? 1 : std::size_t(samples);
    const std::size_t rowBytes = page.width * samplesPerPlane * bytesPerSample;
    // The planes follow one another in this list. For a planar page 10 high, row 2 of the second
    // sample is rows[1 × 10 + 2].
    std::vector<std::vector<std::uint8_t>> rows(planes * page.height, std::vector<std::uint8_t>(rowBytes));
    for (std::size_t y = 0; y < page.height; ++y)
        for (std::size_t x = 0; x < page.width; ++x)
            for (std::size_t sample = 0; sample < std::size_t(samples); ++sample) {
                const float value = page.samples[(y * page.width + x) * std::size_t(samples) + sample];
                const std::size_t plane = page.planar ? sample : 0;
                // In an interleaved page of three 32-bit samples, sample 1 of pixel 3 lies at (3 ×
                // 3 + 1) × 4 = byte 40. In a planar page the sample has already picked the plane,
                // so only x counts.
                std::uint8_t* at = rows[plane * page.height + y].data()
                    + (x * samplesPerPlane + (page.planar ? 0 : sample)) * bytesPerSample;
                // Samples are either 16 or 32 bits: two bytes are written as a half, any other
                // size as the four bytes of a float.
                if (bytesPerSample == 2) {
                    const std::uint16_t half = halfFromFloat(value);
                    std::memcpy(at, &half, 2);
                } else {
                    std::memcpy(at, &value, 4);
                }
            }
    if (page.tiled) {
        const std::uint32_t tile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        const std::size_t pixelBytes = samplesPerPlane * bytesPerSample;
        std::vector<std::uint8_t> buffer(tile * tile * pixelBytes);
        // Each plane has its own set of tiles, and the last argument of TIFFWriteTile names the
        // plane. Tiles at the right and bottom edges are filled up with zeros.
        for (std::size_t plane = 0; plane < planes; ++plane)
            for (std::uint32_t ty = 0; ty < page.height; ty += tile)
                for (std::uint32_t tx = 0; tx < page.width; tx += tile) {
                    std::fill(buffer.begin(), buffer.end(), 0);
                    for (std::uint32_t y = 0; y < tile && ty + y < page.height; ++y)
                        for (std::uint32_t x = 0; x < tile && tx + x < page.width; ++x)
                            std::memcpy(&buffer[(y * tile + x) * pixelBytes],
                                        &rows[plane * page.height + ty + y][(tx + x) * pixelBytes], pixelBytes);
                    TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, tsample_t(plane));
                }
    } else {
        // One strip, as converters write small files.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(page.height));
        // One plane is written from top to bottom before the next begins, so each strip is filled
        // in order.
        for (std::size_t plane = 0; plane < planes; ++plane)
            for (std::size_t y = 0; y < page.height; ++y)
                TIFFWriteScanline(tiff, rows[plane * page.height + y].data(), std::uint32_t(y), tsample_t(plane));
    }
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return readFile(path);
}

// ---- GIF ----

namespace {

// giflib calls this for its output, with the array given to EGifOpen as user data. It must return
// the full length, as giflib takes anything else for a failed write.
int appendGIFBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

} // namespace

QByteArray encodeGIF(int screenWidth, int screenHeight, const std::vector<std::uint8_t>& palette,
                     const std::vector<GIFFrame>& frames)
{
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendGIFBytes, &error);
    // Transparency and disposal need the 89a version of the format. It is chosen before the screen
    // description, because that call writes the file's header.
    EGifSetGifVersion(gif, true);
    // A GIF colour table has a power of two as its size, at least 2: five colours need a table of
    // 8. The palette holds three bytes a colour, hence the division by 3.
    int colourCount = 2;
    while (colourCount < int(palette.size() / 3))
        colourCount *= 2;
    ColorMapObject* map = GifMakeMapObject(colourCount, nullptr);
    for (std::size_t entry = 0; entry < palette.size() / 3; ++entry)
        map->Colors[entry] = {palette[entry * 3], palette[entry * 3 + 1], palette[entry * 3 + 2]};
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    for (const GIFFrame& frame : frames) {
        // Disposal and transparent index travel in an extension that applies to the next image, so
        // it is written ahead of each frame. The delay is 0, and a transparent index of -1 means
        // that there is none.
        GraphicsControlBlock control{frame.disposal, false, 0, frame.transparentIndex};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        // The null colour map makes the frame use the table shared by the whole file.
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        // giflib writes lines in the order it is given them and does not rearrange them, so the
        // interlaced order is made here. A frame 10 high goes out as rows 0, 8, then 4, then 2, 6,
        // then 1, 3, 5, 7, 9.
        std::vector<int> order;
        if (frame.interlaced) {
            const int starts[] = {0, 4, 2, 1};
            const int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.height; y += steps[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y)
                order.push_back(y);
        }
        // The indices are stored from the top row down for both kinds of frame, frame.width to a
        // row; only the order of writing differs.
        for (const int y : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(&frame.indices[std::size_t(y * frame.width)]), frame.width);
    }
    // Closing writes the byte that ends the file, so the array is complete only now.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// ---- WebP ----

QByteArray encodeWebP(const Image& image, bool lossless, int quality)
{
    // The quality counts only for lossy files. Even lossless encoding may change the colours of
    // fully transparent pixels in this simple interface, so a comparison cannot rely on them. If
    // encoding fails, the length is 0 and the result is empty.
    std::uint8_t* output = nullptr;
    const int stride = int(image.width * 4);
    const std::size_t length = lossless
        ? WebPEncodeLosslessRGBA(image.rgba.data(), int(image.width), int(image.height), stride, &output)
        : WebPEncodeRGBA(image.rgba.data(), int(image.width), int(image.height), stride, float(quality), &output);
    QByteArray bytes(reinterpret_cast<const char*>(output), qsizetype(length));
    WebPFree(output);
    return bytes;
}

// The first frame sets the size of the canvas, so there must be at least one frame and the others
// must have the same size. Frames are stored lossless.
QByteArray encodeAnimatedWebP(const std::vector<Image>& frames)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder
        = WebPAnimEncoderNew(int(frames.front().width), int(frames.front().height), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const Image& frame : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Must be set before the import, which otherwise converts the pixels to YUV and loses
        // exact colours.
        picture.use_argb = 1;
        picture.width = int(frame.width);
        picture.height = int(frame.height);
        WebPPictureImportRGBA(&picture, frame.rgba.data(), int(frame.width * 4));
        // The timestamp is the moment the frame appears, in milliseconds. The encoder takes what
        // it needs from the picture, which can then be freed.
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // A null picture marks the end, and its timestamp gives the last frame its duration: three
    // frames start at 0, 100 and 200 and end at 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// Takes a finished WebP file apart and puts it together again with the chunks added, leaving the
// compressed pixels as they are. Empty arguments add nothing. The EXIF block goes in just as it is
// given.
QByteArray addWebPChunks(const QByteArray& webp, const QByteArray& profile, const QByteArray& exif)
{
    const WebPData input{reinterpret_cast<const std::uint8_t*>(webp.constData()), std::size_t(webp.size())};
    // The 1 asks the mux to copy the data, here and for the chunks, so the local descriptions need
    // not outlive the calls.
    WebPMux* mux = WebPMuxCreate(&input, 1);
    if (!profile.isEmpty()) {
        const WebPData chunk{reinterpret_cast<const std::uint8_t*>(profile.constData()), std::size_t(profile.size())};
        WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
    }
    if (!exif.isEmpty()) {
        const WebPData chunk{reinterpret_cast<const std::uint8_t*>(exif.constData()), std::size_t(exif.size())};
        WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    }
    WebPData output;
    WebPDataInit(&output);
    WebPMuxAssemble(mux, &output);
    // The assembled file belongs to libwebp and is freed by the next call, so its bytes are copied
    // first.
    QByteArray bytes(reinterpret_cast<const char*>(output.bytes), qsizetype(output.size));
    WebPDataClear(&output);
    WebPMuxDelete(mux);
    return bytes;
}

// ---- BMP ----

QByteArray encodeRunLengthBMP(int bitsPerPixel, std::size_t width, const std::vector<std::vector<std::uint8_t>>& rows,
                              const std::vector<std::uint8_t>& palette)
{
    // Rows hold one palette index in each byte, top row first, even for 4-bit files. The output
    // uses both ways in which run-length BMPs store pixels, literal ones and runs, so that a
    // reader meets each of them in every row wider than three pixels.
    const bool fourBit = bitsPerPixel == 4;
    // A 4-bit file keeps two pixels in a byte, the left one in the high half: 3 and 10 become
    // 0x3A. In an 8-bit file the second index is ignored.
    auto packed = [&](std::uint8_t first, std::uint8_t second) {
        return char(fourBit ? (first << 4) | second : first);
    };
    QByteArray data;
    // Rows are stored bottom first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // The row opens with literal pixels: a zero, their number, then the indices. The number
        // must be at least 3, because a zero followed by 0, 1 or 2 means end of line, end of
        // bitmap or a jump; width must therefore be 3 or more.
        const std::size_t written = std::min<std::size_t>(3, width);
        data.append('\0');
        data.append(char(written));
        for (std::size_t x = 0; x < written; x += fourBit ? 2 : 1)
            data.append(packed((*row)[x], x + 1 < written ? (*row)[x + 1] : 0));
        // Literal pixels are filled up to an even number of bytes. Everything else is written in
        // pairs, so testing the total length is enough: three 8-bit pixels need a filler, while
        // three 4-bit ones take two bytes and need none.
        if (data.size() % 2 != 0)
            data.append('\0');
        // The rest of the row becomes pairs of length and value, with a length of 1 for a lone
        // pixel. The length is one byte, so a row of 300 equal pixels is 3 literal ones, a run of
        // 255 and a run of 42.
        for (std::size_t x = written; x < width;) {
            std::size_t run = 1;
            while (x + run < width && (*row)[x + run] == (*row)[x] && run < 255)
                ++run;
            data.append(char(run));
            data.append(packed((*row)[x], (*row)[x]));
            x += run;
        }
        // Ends the line. The length is spelled out because the bytes are zeros.
        data.append(QByteArray("\0\0", 2));
    }
    data.append(QByteArray("\0\1", 2));

    // BMP headers are little-endian on every machine, so the bytes are taken out by shifting: 2835
    // in four bytes is 13 0B 00 00.
    auto little = [](QByteArray& bytes, std::uint32_t value, int count) {
        for (int index = 0; index < count; ++index)
            bytes.append(char(value >> (8 * index)));
    };
    const std::uint32_t colours = std::uint32_t(palette.size() / 3);
    // The pixels follow the 14-byte file header, the 40-byte picture header and four bytes for
    // each colour: 16 colours put them at 54 + 64 = 118.
    const std::uint32_t pixelsOffset = 14 + 40 + colours * 4;
    QByteArray file("BM");
    little(file, pixelsOffset + std::uint32_t(data.size()), 4);
    little(file, 0, 4);
    little(file, pixelsOffset, 4);
    little(file, 40, 4);
    little(file, std::uint32_t(width), 4);
    // A positive height means that the bottom row comes first, as the loop above stored them.
    little(file, std::uint32_t(rows.size()), 4);
    little(file, 1, 2);
    little(file, std::uint32_t(bitsPerPixel), 2);
    // The compression code must agree with the packing: 2 for 4-bit runs, 1 for 8-bit ones.
    little(file, fourBit ? 2 : 1, 4);
    little(file, std::uint32_t(data.size()), 4);
    little(file, 2835, 4);
    little(file, 2835, 4);
    little(file, colours, 4);
    little(file, 0, 4);
    // The palette comes in as red, green, blue, but the file wants blue first and a zero after
    // each colour.
    for (std::uint32_t entry = 0; entry < colours; ++entry) {
        file.append(char(palette[entry * 3 + 2]));
        file.append(char(palette[entry * 3 + 1]));
        file.append(char(palette[entry * 3]));
        file.append('\0');
    }
    return file + data;
}

// ---- PDF ----

QByteArray encodePDF(const std::vector<QColor>& pageColours, double widthPoints, double heightPoints)
{
    const QString path = testFilePath(QStringLiteral("encoding.pdf"));
    {
        // The inner block ends the drawing before the file is read. The painter is declared last
        // and so destroyed first, while its writer still exists; the PDF is complete once both are
        // gone.
        QPdfWriter writer(path);
        // At 72 dots an inch one unit of the painter is one point, so the rectangles below can use
        // the page size directly.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(widthPoints, heightPoints), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (std::size_t index = 0; index < pageColours.size(); ++index) {
            // The writer begins with a page, so a new one is needed only from the second colour
            // on.
            if (index > 0)
                writer.newPage();
            painter.fillRect(QRectF(0, 0, widthPoints, heightPoints), pageColours[index]);
            // The black corner shows which way up the page is. It lies at the top left, the
            // painter's origin: on a page of 200 × 100 points it covers 50 × 25.
            painter.fillRect(QRectF(0, 0, widthPoints / 4, heightPoints / 4), Qt::black);
        }
    }
    return readFile(path);
}

// ---- Damage ----

QByteArray mutated(const QByteArray& seed, std::mt19937& random)
{
    // Applies one to four random changes to a copy. All choices come straight from the generator
    // by remainders, not through the library's distributions, so the same starting state gives the
    // same damage everywhere. The result can equal the seed, for instance when a run of 0 bytes is
    // removed, so callers cannot assume that the file is broken.
    QByteArray bytes = seed;
    const int operations = 1 + int(random() % 4);
    // Cutting or removing may leave nothing, and an empty array must end the loop, because the
    // position is a remainder by its size.
    for (int operation = 0; operation < operations && !bytes.isEmpty(); ++operation) {
        const qsizetype at = qsizetype(random() % std::uint32_t(bytes.size()));
        switch (random() % 6) {
        case 0: // one bit
            bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
            break;
        case 1: { // a value that sizes and counts like
            static const std::uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
            bytes[at] = char(values[random() % 6]);
            break;
        }
        case 2: // cut short
            bytes.truncate(at);
            break;
        // The run is 0 to 63 bytes and stops at the end of the data. What follows moves forward,
        // so stored offsets and lengths no longer fit.
        case 3: // a run of bytes removed
            bytes.remove(at, qsizetype(random() % 64));
            break;
        case 4: // a run repeated
            bytes.insert(at, bytes.mid(at, qsizetype(random() % 64)));
            break;
        // Near the end of the data fewer than four bytes are overwritten, and the length stays the
        // same.
        default: // four random bytes
            for (qsizetype index = at; index < std::min(bytes.size(), at + 4); ++index)
                bytes[index] = char(random());
            break;
        }
    }
    return bytes;
}

} // namespace opensavetest
