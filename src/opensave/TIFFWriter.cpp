/*
 * Writes one flat image as an 8-bit RGB or RGBA TIFF through libtiff, into a duplicate of the
 * atomic file's descriptor. The work runs in a fixed order: tags first, since the strip layout
 * depends on them, then pixel rows from top to bottom, then EXIF and GPS directories, whose
 * offsets are patched into the first directory. Errors that libtiff reports meet in one string
 * owned by writeTIFF, which supplies the text of a later failure and is checked once more after
 * closing. Metadata values that don't fit their tag are skipped, while failed rows or directories
 * end the save.
 */
#include "opensave/FlatImageWriters.h"

#include "opensave/ImageMetadata.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <tiffio.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace opensave {

namespace {

namespace property = ZVOS_ImageProperty;

// Keeps just the first error, since later ones tend to follow from it. Text beyond 255 characters
// is cut by vsnprintf, which still terminates it. Returning 1 tells libtiff the message is
// handled, so its global handler is not called as well.
int keepMessage(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    auto* message = static_cast<std::string*>(userData);
    if (message->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = text;
    }
    return 1;
}

int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the TIFF on early returns. Whoever closes it by hand must set tiff to null afterwards, as
// writeTIFF does, or the destructor closes it a second time.
struct TIFFHandle {
    TIFF* tiff = nullptr;
    ~TIFFHandle()
    {
        if (tiff)
            TIFFClose(tiff);
    }
};

// The compressions the save options choose (none and LZW) and PackBits,
// which a TIFF opened with it carries over; others are written uncompressed.
std::uint16_t compressionOf(const QVariantMap& properties)
{
    // A missing value reads as 1, which is COMPRESSION_NONE, so an image without the property is
    // written uncompressed without a log line. A code such as 7 reaches the default branch and is
    // logged.
    const int code = int(groupNumber(properties, property::TIFFDictionary, property::TIFFCompression, 1));
    switch (code) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
        return std::uint16_t(code);
    default:
        ZV_LOG(QStringLiteral("TIFF compression %1 is not written; saving uncompressed.").arg(code));
        return COMPRESSION_NONE;
    }
}

void setTextTags(TIFF* tiff, const QVariantMap& tiffGroup)
{
    static const std::pair<const char*, ttag_t> textTags[] = {
        {"Software", TIFFTAG_SOFTWARE},   {"DateTime", TIFFTAG_DATETIME},
        {"Make", TIFFTAG_MAKE},           {"Model", TIFFTAG_MODEL},
        {"Artist", TIFFTAG_ARTIST},       {"Copyright", TIFFTAG_COPYRIGHT},
        {"HostComputer", TIFFTAG_HOSTCOMPUTER}, {"ImageDescription", TIFFTAG_IMAGEDESCRIPTION},
    };
    for (const auto& [name, tag] : textTags) {
        // An absent name gives an invalid QVariant, which fails the type test like a number would,
        // so no empty tag is written.
        const QVariant value = tiffGroup.value(QString::fromLatin1(name));
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
            continue;
        const QByteArray text = value.toString().toUtf8();
        TIFFSetField(tiff, tag, text.constData());
    }
}

void setImageTags(TIFF* tiff, const FlatImageToSave& image, std::uint16_t samples)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    // Photometric RGB accounts for three samples; the fourth has to be declared as an extra one,
    // with its meaning, for readers to treat it as alpha.
    if (samples == 4) {
        const std::uint16_t extraSamples[1] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraSamples);
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compressionOf(image.properties));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // libtiff works out the default strip height from the bytes in a scanline, so width, bits,
    // samples and planar layout must be set before this call.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));

    const QVariantMap tiffGroup = image.properties.value(property::TIFFDictionary).toMap();
    const double x = groupNumber(image.properties, property::TIFFDictionary, property::TIFFXResolution, 0);
    const double y = groupNumber(image.properties, property::TIFFDictionary, property::TIFFYResolution, 0);
    const int unit = int(groupNumber(image.properties, property::TIFFDictionary, property::TIFFResolutionUnit, 2));
    // Missing resolutions read as 0 and a missing unit as 2, inches. The three tags are written
    // together or not at all, so one axis never stands without the other or without its unit.
    if (x > 0 && y > 0 && (unit == RESUNIT_NONE || unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(y));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, std::uint16_t(unit));
    }
    setTextTags(tiff, tiffGroup);
    if (!image.iccProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(image.iccProfile.size()), image.iccProfile.constData());
    // TIFF keeps the IPTC datasets without the image resource around them,
    // padded to whole 32-bit words.
    QByteArray iptc = iptcDatasetsOfBlock(image.iptcBlock);
    if (!iptc.isEmpty()) {
        // The outer remainder keeps whole words unpadded: 5 bytes get (4 - 1) % 4 = 3 zeros and
        // become 8, while 8 bytes get 4 % 4 = 0.
        iptc.append(QByteArray((4 - iptc.size() % 4) % 4, '\0'));
        TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, std::uint32_t(iptc.size()), iptc.constData());
    }
    if (!image.xmpPacket.isEmpty())
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, std::uint32_t(image.xmpPacket.size()), image.xmpPacket.constData());
}

// Rows must arrive in ascending order, because compressed strips are encoded one after another.
// With alpha, the rows come in bands of 32 and the row number is the band's first row plus the
// index within it; without alpha, the whole packed RGB image is fetched at once. A missing readRGB
// or an empty buffer counts as failure.
bool writeRows(TIFF* tiff, const FlatImageToSave& image, bool withAlpha)
{
    if (withAlpha)
        return forEachBandOfRows(image, 32, [&](std::size_t first, std::size_t count, std::uint8_t* rgba) {
            for (std::size_t row = 0; row < count; ++row)
                if (TIFFWriteScanline(tiff, rgba + row * image.width * 4, std::uint32_t(first + row), 0) != 1)
                    return false;
            return true;
        });
    const ZVOS_PixelsBuffer rgb = image.readRGB ? image.readRGB() : ZVOS_PixelsBuffer();
    if (!rgb)
        return false;
    for (std::size_t row = 0; row < image.height; ++row)
        if (TIFFWriteScanline(tiff, rgb.get() + row * image.width * 3, std::uint32_t(row), 0) != 1)
            return false;
    return true;
}

// One value of a group as the tag's field takes it; false when the value
// does not fit the field (it is left out).
bool setExifField(TIFF* tiff, const TIFFField* field, const QVariant& value)
{
    const ttag_t tag = TIFFFieldTag(field);
    if (TIFFFieldDataType(field) == TIFF_ASCII) {
        if (value.typeId() != QMetaType::QString)
            return false;
        const QByteArray text = value.toString().toUtf8();
        return TIFFSetField(tiff, tag, text.constData()) == 1;
    }
    // A single value is treated as a list of one, so the count check and the conversions below
    // serve both forms. One element that is not a finite number rejects the whole value.
    const QVariantList values = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    std::vector<double> numbers;
    for (const QVariant& element : values) {
        bool ok = false;
        numbers.push_back(element.toDouble(&ok));
        if (!ok || !std::isfinite(numbers.back()))
            return false;
    }
    // A positive read count is the exact number of values the field holds; variable-length fields
    // report a negative one. A field of three rationals therefore refuses a list of two.
    const int readCount = TIFFFieldReadCount(field);
    const bool passesCount = TIFFFieldPassCount(field) != 0;
    if (numbers.empty() || (!passesCount && readCount > 0 && int(numbers.size()) != readCount))
        return false;
    const int size = TIFFFieldSetGetSize(field);
    const bool isReal = TIFFFieldDataType(field) == TIFF_RATIONAL || TIFFFieldDataType(field) == TIFF_SRATIONAL
        || TIFFFieldDataType(field) == TIFF_FLOAT || TIFFFieldDataType(field) == TIFF_DOUBLE;
    // TIFFSetField takes variable arguments, so the C type passed must match what libtiff pulls
    // for this field: double for real fields, a 64-bit integer for 8-byte ones and int for the
    // smaller ones. A wrong width would make it read garbage.
    if (!passesCount && readCount == 1) {
        if (isReal)
            return TIFFSetField(tiff, tag, numbers.front()) == 1;
        if (size == 8)
            return TIFFSetField(tiff, tag, std::uint64_t(std::llround(numbers.front()))) == 1;
        return TIFFSetField(tiff, tag, int(std::lround(numbers.front()))) == 1;
    }
    // Arrays are handed over in the field's own storage.
    std::vector<std::uint8_t> storage(numbers.size() * std::size_t(std::max(size, 1)));
    // The size is that of libtiff's in-memory element, not of the value in the file. Three
    // rationals held as doubles take 24 bytes, with slots at 0, 8 and 16. Copying with memcpy
    // avoids writing through a misaligned or wrongly typed pointer.
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        std::uint8_t* slot = storage.data() + index * std::size_t(size);
        const double number = numbers[index];
        if (isReal && size == 4) {
            const float real = float(number);
            std::memcpy(slot, &real, 4);
        } else if (isReal && size == 8) {
            std::memcpy(slot, &number, 8);
        } else if (size == 1) {
            slot[0] = std::uint8_t(std::lround(number));
        } else if (size == 2) {
            const auto integer = std::uint16_t(std::lround(number));
            std::memcpy(slot, &integer, 2);
        } else if (size == 4) {
            const auto integer = std::uint32_t(std::lround(number));
            std::memcpy(slot, &integer, 4);
        } else {
            return false;
        }
    }
    // The count is a variable argument too, and its width is set by the field: 32 bits for some,
    // int for the others. Fields of fixed length take the array alone.
    if (passesCount) {
        if (TIFFFieldSetGetCountSize(field) == 4)
            return TIFFSetField(tiff, tag, std::uint32_t(numbers.size()), storage.data()) == 1;
        return TIFFSetField(tiff, tag, int(numbers.size()), storage.data()) == 1;
    }
    return TIFFSetField(tiff, tag, storage.data()) == 1;
}

// A group's entries in the current custom directory, by their tag numbers.
// False when none was set.
bool setGroupFields(TIFF* tiff, const QVariantMap& group, const QString& groupName)
{
    bool any = false;
    for (auto entry = group.cbegin(); entry != group.cend(); ++entry) {
        const std::optional<std::uint16_t> tag = exifTagNumber(groupName, entry.key());
        // The lookup covers the fields of the current directory, so the EXIF or GPS directory must
        // have been created before. Anonymous fields are ones libtiff made up for tags it has no
        // definition of, which gives no reliable type to convert to.
        const TIFFField* field = tag ? TIFFFindField(tiff, *tag, TIFF_ANY) : nullptr;
        if (field == nullptr || TIFFFieldIsAnonymous(field))
            continue;
        // setExifField stands on the left of the || so that it still runs once an earlier entry
        // has succeeded; swapped, only the first usable entry would be written.
        any = setExifField(tiff, field, entry.value()) || any;
    }
    return any;
}

// The EXIF and GPS groups in directories of their own that the first one
// points at.
bool writeExifDirectories(TIFF* tiff, const QVariantMap& properties)
{
    const QVariantMap exif = properties.value(property::ExifDictionary).toMap();
    const QVariantMap gps = properties.value(property::GPSDictionary).toMap();
    if (exif.isEmpty() && gps.isEmpty())
        return true;
    // The image's own directory has to be on disk before a custom one is begun, because creating
    // that one replaces the directory held in memory.
    if (!TIFFWriteDirectory(tiff))
        return false;
    std::uint64_t exifOffset = 0;
    std::uint64_t gpsOffset = 0;
    if (!exif.isEmpty()) {
        // Unlike most calls here, this returns 0 on success. If no entry could be set, nothing is
        // written and the offset stays 0, which later leaves out the pointer tag.
        if (TIFFCreateEXIFDirectory(tiff) != 0)
            return false;
        if (setGroupFields(tiff, exif, property::ExifDictionary) && !TIFFWriteCustomDirectory(tiff, &exifOffset))
            return false;
    }
    if (!gps.isEmpty()) {
        if (TIFFCreateGPSDirectory(tiff) != 0)
            return false;
        if (setGroupFields(tiff, gps, property::GPSDictionary) && !TIFFWriteCustomDirectory(tiff, &gpsOffset))
            return false;
    }
    // Reads the first directory back from the file, so the descriptor must allow reading as well
    // as writing. The pointers can be added only now that both offsets are known, and the rewrite
    // stores the enlarged directory.
    if (!TIFFSetDirectory(tiff, 0))
        return false;
    if (exifOffset != 0)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    if (gpsOffset != 0)
        TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
    return TIFFRewriteDirectory(tiff) == 1;
}

} // namespace

// Opaque images go as the delegate's packed red, green, blue; others as
// premultiplied red, green, blue, alpha, which TIFF calls associated alpha.
std::optional<platform::Error> writeTIFF(const FlatImageToSave& image, platform::AtomicFile& file)
{
    // TIFFClose closes the descriptor it was given, so libtiff gets a duplicate and the atomic
    // file keeps its own open.
    const int descriptor = file.isOpen() ? ::dup(file.fileDescriptor()) : -1;
    if (descriptor < 0)
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    // Declared before the handle and so destroyed after it: closing in the handle's destructor can
    // still report an error into this string.
    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    TIFFHandle handle;
    handle.tiff = TIFFFdOpenExt(descriptor, QFile::encodeName(file.temporaryPath()).constData(), "w", options);
    TIFFOpenOptionsFree(options);
    // When opening fails, libtiff has not taken over the descriptor, so it is closed here.
    if (handle.tiff == nullptr) {
        ::close(descriptor);
        return encodingError(file, ZVLocalizedString("The file could not be written."));
    }
    const auto failure = [&](const QString& fallback) {
        return encodingError(file, message.empty() ? fallback : QString::fromLocal8Bit(message.c_str()));
    };
    const bool withAlpha = image.hasTransparency;
    setImageTags(handle.tiff, image, withAlpha ? 4 : 3);
    if (!writeRows(handle.tiff, image, withAlpha))
        return failure(ZVLocalizedString("The image could not be read."));
    if (!writeExifDirectories(handle.tiff, image.properties) || !TIFFFlush(handle.tiff))
        return failure(ZVLocalizedString("The file could not be written."));
    // Closing can still write, yet it returns no status; a failure shows only in the message. The
    // check after it also turns an error from an earlier call whose result was ignored, such as
    // setting a tag, into a failed save.
    TIFFClose(handle.tiff);
    handle.tiff = nullptr;
    if (!message.empty())
        return failure(ZVLocalizedString("The file could not be written."));
    return std::nullopt;
}

} // namespace opensave
