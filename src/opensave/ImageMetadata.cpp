/*
 * Translates between metadata blocks and the program's property dictionaries, through exiv2. On
 * reading, propertiesFromMetadata decodes Exif, IPTC and XMP in that order into groups, where the
 * later XMP fills only gaps, and finishProperties then derives orientation and resolution from
 * them. On writing, the Exif, IPTC and XMP functions each build one block from the same groups,
 * reversing the renamings made on reading. The public functions that use exiv2 take one
 * non-recursive lock, so none of them may call another while holding it.
 */
#include "opensave/ImageMetadata.h"

#include "opensave/ZVOS_ImageProperties.h"

#include <exiv2/exiv2.hpp>

#include <QVariantList>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace opensave {

namespace property = ZVOS_ImageProperty;

namespace {

// Entries longer than this (maker data, tables) say nothing a person reads.
constexpr long kLongestArray = 64;

// exiv2's XMP toolkit keeps global state; every use goes through this lock.
std::mutex& exiv2Lock()
{
    static std::mutex lock;
    // Runs before the first caller gets the lock, so the toolkit is initialised once, even when
    // two threads arrive together.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
    return lock;
}

const Exiv2::byte* bytesOf(const QByteArray& data) { return reinterpret_cast<const Exiv2::byte*>(data.constData()); }

// exiv2's decoders take the size as 32 bits; a longer block would have its size cut, 2^32 + 10
// bytes passing as 10.
bool fitsIn32Bits(const QByteArray& data)
{
    return std::uint64_t(data.size()) <= std::numeric_limits<std::uint32_t>::max();
}

QVariant numberAt(const Exiv2::Metadatum& datum, long index)
{
    switch (datum.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational rational = datum.toRational(index);
        // A zero denominator gives an invalid QVariant; 1/250 gives 0.004.
        if (rational.second == 0)
            return {};
        return double(rational.first) / double(rational.second);
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return double(datum.toFloat(index));
    default:
        return qint64(datum.toLong(index));
    }
}

bool isNumeric(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

// A number, a list of numbers or a text; nothing for binary data.
QVariant valueOf(const Exiv2::Metadatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    if (type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::comment || type == Exiv2::date
        || type == Exiv2::time) {
        // Read up to the first zero byte, because c_str() hands over no length.
        QString text = QString::fromUtf8(datum.toString().c_str());
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text.trimmed();
    }
    if (!isNumeric(type))
        return {};
    const long count = datum.count();
    if (count == 1)
        return numberAt(datum, 0);
    // Longer arrays and empty values give an invalid QVariant, which the callers skip. Three
    // rationals, such as a GPS latitude in degrees, minutes and seconds, become a list of three
    // numbers.
    if (count < 1 || count > kLongestArray)
        return {};
    QVariantList values;
    for (long index = 0; index < count; ++index)
        values.append(numberAt(datum, index));
    return values;
}

QString exifGroupOf(const std::string& exiv2Group)
{
    if (exiv2Group == "Image")
        return property::TIFFDictionary;
    if (exiv2Group == "Photo")
        return property::ExifDictionary;
    if (exiv2Group == "GPSInfo")
        return property::GPSDictionary;
    // Entries of other directories, the thumbnail's among them, get an empty group, and addExif
    // skips them.
    return {};
}

// Offsets to the other directories describe the file, not the image.
bool isStructuralTag(const std::string& name)
{
    return name == "ExifTag" || name == "GPSTag" || name == "InteroperabilityTag" || name == "SubIFDs"
        || name == "StripOffsets" || name == "StripByteCounts" || name == "TileOffsets"
        || name == "TileByteCounts" || name == "JPEGInterchangeFormat" || name == "JPEGInterchangeFormatLength";
}

QByteArray rawBytesOf(const Exiv2::Exifdatum& datum, Exiv2::ByteOrder order)
{
    const long size = datum.size();
    if (size <= 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // Copied in the byte order the block was decoded with, so that a packet stored as 16- or
    // 32-bit numbers comes back with its bytes as they stood in the file.
    datum.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), order);
    return bytes;
}

// TIFF files carry their IPTC and XMP blocks as tags of the first directory;
// they come back in *embedded.
void addExif(QVariantMap& properties, const QByteArray& exif, MetadataBlocks* embedded)
{
    if (exif.isEmpty() || !fitsIn32Bits(exif))
        return;
    Exiv2::ExifData data;
    const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, bytesOf(exif), std::uint32_t(exif.size()));
    for (const Exiv2::Exifdatum& datum : data) {
        const QString group = exifGroupOf(datum.groupName());
        const std::string name = datum.tagName();
        // Taken out before the general path, which would drop them or list them as numbers;
        // propertiesFromMetadata decodes them afterwards.
        if (group == property::TIFFDictionary && name == "IPTCNAA") {
            embedded->iptc = rawBytesOf(datum, order);
            continue;
        }
        if (group == property::TIFFDictionary && name == "XMLPacket") {
            embedded->xmp = rawBytesOf(datum, order);
            continue;
        }
        // exiv2 gives a tag it does not know a name made of 0x and its number; these are left out.
        if (group.isEmpty() || isStructuralTag(name) || name.rfind("0x", 0) == 0)
            continue;
        const QVariant value = valueOf(datum);
        if (!value.isValid())
            continue;
        QString key = QString::fromStdString(name);
        // GPSLatitude is kept as Latitude; exifBlockFromProperties and exifTagNumber put the
        // prefix back.
        if (group == property::GPSDictionary && key.startsWith(QLatin1String("GPS")))
            key = key.mid(3);
        setGroupValue(properties, group, key, value);
    }
}

// exiv2's names of the IPTC datasets the rest of the program names otherwise.
const std::pair<const char*, const char*> kRenamedIPTCDatasets[] = {
    {"Caption", "Caption/Abstract"},
    {"Copyright", "CopyrightNotice"},
    {"CountryName", "Country/PrimaryLocationName"},
    {"ProvinceState", "Province/State"},
    {"Byline", "By-line"},
    {"BylineTitle", "By-lineTitle"},
};

// The IPTC datasets by the names the rest of the program reads.
QString iptcKeyOf(const std::string& name)
{
    // Names outside the table pass through unchanged, here and in exiv2IPTCNameOf, so the two undo
    // each other: Byline becomes By-line, and By-line becomes Byline again.
    for (const auto& [exiv2Name, key] : kRenamedIPTCDatasets)
        if (name == exiv2Name)
            return QString::fromLatin1(key);
    return QString::fromStdString(name);
}

std::string exiv2IPTCNameOf(const QString& key)
{
    for (const auto& [exiv2Name, renamed] : kRenamedIPTCDatasets)
        if (key == QLatin1String(renamed))
            return exiv2Name;
    return key.toStdString();
}

void addIPTC(QVariantMap& properties, const QByteArray& iptc)
{
    if (iptc.isEmpty() || !fitsIn32Bits(iptc))
        return;
    Exiv2::IptcData data;
    if (Exiv2::IptcParser::decode(data, bytesOf(iptc), std::uint32_t(iptc.size())) != 0)
        return;
    QVariantMap group = properties.value(property::IPTCDictionary).toMap();
    for (const Exiv2::Iptcdatum& datum : data) {
        // Datasets of other records, such as the envelope, are left out;
        // iptcDatasetsFromProperties writes this record alone.
        if (datum.recordName() != "Application2")
            continue;
        const QVariant value = valueOf(datum);
        if (!value.isValid())
            continue;
        const QString key = iptcKeyOf(datum.tagName());
        // Keywords are always a list; other datasets become one when repeated.
        if (key == property::IPTCKeywords || group.contains(key)) {
            // The first repeat turns a single text into a list: a By-line A followed by B becomes
            // the list A, B. A first keyword finds nothing present and starts a list of one.
            const QVariant present = group.value(key);
            QVariantList values;
            if (present.typeId() == QMetaType::QVariantList)
                values = present.toList();
            else if (present.isValid())
                values.append(present);
            values.append(value);
            group.insert(key, values);
        } else {
            group.insert(key, value);
        }
    }
    // No empty group is stored, since propertiesFromMetadata takes the group's presence as the
    // sign that IPTC was found.
    if (!group.isEmpty())
        properties.insert(property::IPTCDictionary, group);
}

void addIPTCFromPhotoshopResources(QVariantMap& properties, const QByteArray& resources)
{
    if (resources.isEmpty() || !fitsIn32Bits(resources))
        return;
    const Exiv2::byte* record = nullptr;
    std::uint32_t headerSize = 0;
    std::uint32_t dataSize = 0;
    // locateIptcIrb points at the resource inside the given bytes, with the length of its header
    // and of its data; nothing is copied yet.
    if (Exiv2::Photoshop::locateIptcIrb(bytesOf(resources), long(resources.size()), &record, &headerSize, &dataSize)
        != 0)
        return;
    const auto* start = reinterpret_cast<const char*>(record) + headerSize;
    const auto* end = resources.constData() + resources.size();
    // The data must lie wholly inside the resources before it is copied, whatever sizes the
    // resource states.
    if (start < resources.constData() || start > end || std::uint64_t(end - start) < dataSize)
        return;
    addIPTC(properties, QByteArray(start, qsizetype(dataSize)));
}

QVariant xmpNumberOrText(const Exiv2::Xmpdatum& datum)
{
    // XMP holds its values as text. Whole numbers are tried first so that they stay integers: 72
    // gives 72, 1/250 gives 0.004, 2.8 gives 2.8, and 5/0 stays text.
    const QString text = QString::fromStdString(datum.toString()).trimmed();
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        bool numeratorOk = false;
        bool denominatorOk = false;
        const double numerator = text.left(slash).toDouble(&numeratorOk);
        const double denominator = text.mid(slash + 1).toDouble(&denominatorOk);
        if (numeratorOk && denominatorOk && denominator != 0)
            return numerator / denominator;
    }
    const double real = text.toDouble(&ok);
    if (ok)
        return real;
    return text;
}

void addXMP(QVariantMap& properties, const QByteArray& xmp)
{
    if (xmp.isEmpty())
        return;
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, std::string(xmp.constData(), std::size_t(xmp.size()))) != 0)
        return;
    QVariantList subjects;
    for (const Exiv2::Xmpdatum& datum : data) {
        const std::string prefix = datum.groupName();
        const QString key = QString::fromStdString(datum.tagName());
        if (prefix == "dc" && key == QLatin1String("subject")) {
            for (long index = 0; index < datum.count(); ++index)
                subjects.append(QString::fromStdString(datum.toString(index)));
            continue;
        }
        QString group;
        if (prefix == "tiff")
            group = property::TIFFDictionary;
        else if (prefix == "exif")
            group = property::ExifDictionary;
        // Exif was read earlier and wins: a key it has already set is not replaced. Properties
        // with several items are skipped.
        if (group.isEmpty() || datum.count() != 1 || properties.value(group).toMap().contains(key))
            continue;
        setGroupValue(properties, group, key, xmpNumberOrText(datum));
    }
    // The subjects stand in for the keywords only when IPTC gave none, so the same words are not
    // listed twice.
    if (!subjects.isEmpty() && !properties.value(property::IPTCDictionary).toMap().contains(property::IPTCKeywords))
        setGroupValue(properties, property::IPTCDictionary, property::IPTCKeywords, subjects);
}

// The number is written even when the answer is false, so it counts only after true. Zero,
// negative values, NaN and values from 1e7 up are refused.
bool isPositiveNumber(const QVariant& value, double* number)
{
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && *number > 0 && *number < 1e7;
}

} // namespace

QVariantMap propertiesFromMetadata(const MetadataBlocks& blocks)
{
    QVariantMap properties;
    // Held until the end, as the helpers called below use exiv2 without locking themselves.
    std::lock_guard<std::mutex> guard(exiv2Lock());
    // Each block on its own: a damaged one costs only its own entries.
    MetadataBlocks embedded;
    try {
        // Exif comes first because a TIFF's embedded IPTC and XMP turn up only while it is
        // decoded.
        addExif(properties, blocks.exif, &embedded);
    } catch (const std::exception&) {
    }
    try {
        // A block the file gave separately is preferred to the one found inside the Exif data.
        addIPTC(properties, blocks.iptc.isEmpty() ? embedded.iptc : blocks.iptc);
        // The Photoshop resources are looked at only when the block chosen above gave no IPTC
        // entry.
        if (!properties.contains(property::IPTCDictionary))
            addIPTCFromPhotoshopResources(properties, blocks.photoshopResources);
    } catch (const std::exception&) {
    }
    const QByteArray& xmp = blocks.xmp.isEmpty() ? embedded.xmp : blocks.xmp;
    try {
        addXMP(properties, xmp);
    } catch (const std::exception&) {
    }
    // The raw packet is kept even when it did not decode into entries; xmpPacketFromProperties
    // starts from it when saving.
    if (!xmp.isEmpty())
        properties.insert(property::XMPPacket, xmp);
    return properties;
}

void setGroupValue(QVariantMap& properties, const QString& group, const QString& key, const QVariant& value)
{
    // toMap gives a copy, so the changed dictionary has to be inserted again. A missing group
    // starts empty, and an existing key is replaced.
    QVariantMap dictionary = properties.value(group).toMap();
    dictionary.insert(key, value);
    properties.insert(group, dictionary);
}

void setResolution(QVariantMap& properties, double x, double y, int tiffUnit)
{
    // Asking for the good case and negating it refuses NaN as well. Units other than 2, per inch,
    // and 3, per centimetre, leave the properties as they are.
    if (!(x > 0 && y > 0 && x < 1e7 && y < 1e7) || (tiffUnit != 2 && tiffUnit != 3))
        return;
    // 118.11 per centimetre times 2.54 is about 300 per inch.
    const double perInch = tiffUnit == 3 ? 2.54 : 1.0;
    properties.insert(property::DPIWidth, x * perInch);
    properties.insert(property::DPIHeight, y * perInch);
}

void finishProperties(QVariantMap& properties, const ImageDescription& image)
{
    properties.insert(property::PixelWidth, qint64(image.width));
    properties.insert(property::PixelHeight, qint64(image.height));
    properties.insert(property::Depth, qint64(image.depth));
    // A palette image counts as RGB here and is told apart by IsIndexed.
    properties.insert(property::ColorModel, image.model == ColorModel::grey ? property::ColorModelGray
                                            : image.model == ColorModel::cmyk ? property::ColorModelCMYK
                                                                              : property::ColorModelRGB);
    if (image.model == ColorModel::palette)
        properties.insert(property::IsIndexed, true);
    properties.insert(property::HasAlpha, image.hasAlpha);
    if (!image.profileName.isEmpty())
        properties.insert(property::ProfileName, image.profileName);

    // The TIFF group is read here, so the file's metadata has to be in the properties before this
    // call.
    const QVariantMap tiff = properties.value(property::TIFFDictionary).toMap();
    bool ok = false;
    const qint64 orientation = tiff.value(property::TIFFOrientation).toLongLong(&ok);
    // Exif defines the orientations 1 to 8; for other values the key is not set here.
    if (ok && orientation >= 1 && orientation <= 8)
        properties.insert(property::Orientation, orientation);

    double x = 0;
    double y = 0;
    // A DPIWidth already in the properties stands, so a reader can set the resolution itself first
    // through setResolution. Both tags must be usable, or neither is taken.
    if (!properties.contains(property::DPIWidth) && isPositiveNumber(tiff.value(property::TIFFXResolution), &x)
        && isPositiveNumber(tiff.value(property::TIFFYResolution), &y)) {
        // A unit of 1, which means no absolute unit, is passed on too, and setResolution refuses
        // it, so no DPI is set.
        const int unit = tiff.contains(property::TIFFResolutionUnit)
            ? tiff.value(property::TIFFResolutionUnit).toInt()
            : 2; // the TIFF default
        setResolution(properties, x, y, unit);
    }
}

} // namespace opensave

// ---- Writing ----

namespace opensave {

namespace {

// What a file's own encoding decides; a copy from the opened file would
// describe another layout.
bool isLayoutTag(const std::string& name)
{
    static const char* const layout[] = {"Compression", "ImageWidth", "ImageLength", "BitsPerSample",
                                         "SamplesPerPixel", "PhotometricInterpretation", "PlanarConfiguration",
                                         "RowsPerStrip", "ExtraSamples", "SampleFormat", "Predictor", "FillOrder",
                                         "NewSubfileType", "SubfileType", "TileWidth", "TileLength",
                                         "YCbCrSubSampling", "YCbCrPositioning", "YCbCrCoefficients",
                                         "ReferenceBlackWhite", "InterColorProfile", "IPTCNAA", "XMLPacket",
                                         "ImageResources"};
    for (const char* tag : layout)
        if (name == tag)
            return true;
    // Offsets are left out on writing as on reading: they would point into the opened file.
    return isStructuralTag(name);
}

// The reverse of exifGroupOf; an empty name tells exifTagNumber that the group has no Exif
// directory.
QString exiv2GroupOf(const QString& group)
{
    if (group == property::TIFFDictionary)
        return QStringLiteral("Image");
    if (group == property::ExifDictionary)
        return QStringLiteral("Photo");
    if (group == property::GPSDictionary)
        return QStringLiteral("GPSInfo");
    return {};
}

bool isRationalType(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational;
}

// One value as exiv2 reads it from text for a tag of the type.
std::optional<std::string> textOfValue(const QVariant& value, Exiv2::TypeId type)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Bool:
        return std::string(value.toBool() ? "1" : "0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Infinity and NaN have no rational or integer form, so they are not written.
        if (!std::isfinite(number))
            return std::nullopt;
        if (isRationalType(type)) {
            if (type == Exiv2::unsignedRational && number < 0)
                return std::nullopt;
            const Exiv2::Rational rational = Exiv2::floatToRationalCast(float(number));
            return std::to_string(rational.first) + "/" + std::to_string(rational.second);
        }
        if (type == Exiv2::tiffFloat || type == Exiv2::tiffDouble)
            return std::to_string(number);
        // Integer tags get the nearest whole number: 2.6 becomes 3.
        return std::to_string(std::llround(number));
    }
    default:
        break;
    }
    bool ok = false;
    const qint64 integer = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Rationals are read as numerator/denominator, so 300 becomes 300/1.
    if (isRationalType(type))
        return std::to_string(integer) + "/1";
    return std::to_string(integer);
}

void addExifEntry(Exiv2::ExifData& data, const std::string& keyName, const QVariant& value)
{
    std::unique_ptr<Exiv2::ExifKey> key;
    try {
        key = std::make_unique<Exiv2::ExifKey>(keyName);
    } catch (const std::exception&) {
        return; // a name exiv2 does not know
    }
    // The tag's default type decides the form of the text, as the properties do not record the
    // type the file had.
    const Exiv2::TypeId type = key->defaultTypeId();
    std::string text;
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList values = value.toList();
        if (values.isEmpty() || values.size() > kLongestArray)
            return;
        for (const QVariant& element : values) {
            // One element without a text drops the whole entry, since a shorter list would shift
            // the meaning of the rest.
            const std::optional<std::string> part = textOfValue(element, type);
            if (!part)
                return;
            // Elements are parted by spaces, the form exiv2 parses: the integers 40, 26, 46 become
            // 40/1 26/1 46/1 for a rational tag.
            text += (text.empty() ? "" : " ") + *part;
        }
    } else {
        const std::optional<std::string> single = textOfValue(value, type);
        if (!single)
            return;
        text = *single;
    }
    // The index operator adds the entry when it is not there, so a text that does not parse for
    // the type leaves an entry that has to be erased again.
    Exiv2::Exifdatum& datum = data[keyName];
    if (datum.setValue(text) != 0)
        data.erase(data.findKey(*key));
}

} // namespace

QByteArray exifBlockFromProperties(const QVariantMap& properties)
{
    std::lock_guard<std::mutex> guard(exiv2Lock());
    try {
        Exiv2::ExifData data;
        for (const QString& group : {property::TIFFDictionary, property::ExifDictionary, property::GPSDictionary}) {
            const QString exiv2Group = exiv2GroupOf(group);
            const QVariantMap entries = properties.value(group).toMap();
            for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
                const QString name = group == property::GPSDictionary ? QStringLiteral("GPS") + entry.key()
                                                                      : entry.key();
                if (isLayoutTag(name.toStdString()))
                    continue;
                addExifEntry(data, QStringLiteral("Exif.%1.%2").arg(exiv2Group, name).toStdString(), entry.value());
            }
        }
        // Nothing to write gives an empty array, and so does an exiv2 error, so a caller cannot
        // tell the two apart.
        if (data.empty())
            return {};
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
        if (blob.empty())
            return {};
        return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::uint16_t> exifTagNumber(const QString& group, const QString& key)
{
    const QString exiv2Group = exiv2GroupOf(group);
    if (exiv2Group.isEmpty())
        return std::nullopt;
    const QString name = group == property::GPSDictionary ? QStringLiteral("GPS") + key : key;
    std::lock_guard<std::mutex> guard(exiv2Lock());
    try {
        // The key's constructor throws for a name exiv2 does not know, which becomes no number.
        const Exiv2::ExifKey exifKey(QStringLiteral("Exif.%1.%2").arg(exiv2Group, name).toStdString());
        return exifKey.tag();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray iptcDatasetsFromProperties(const QVariantMap& properties)
{
    const QVariantMap group = properties.value(property::IPTCDictionary).toMap();
    std::lock_guard<std::mutex> guard(exiv2Lock());
    try {
        Exiv2::IptcData data;
        for (auto entry = group.cbegin(); entry != group.cend(); ++entry) {
            // The keywords come from their own block, which setPropertiesAndMetadata puts in front
            // of these datasets.
            if (entry.key() == property::IPTCKeywords)
                continue;
            std::unique_ptr<Exiv2::IptcKey> key;
            try {
                key = std::make_unique<Exiv2::IptcKey>("Iptc.Application2." + exiv2IPTCNameOf(entry.key()));
            } catch (const std::exception&) {
                continue; // a name exiv2 does not know
            }
            // Texts only: numbers here are the program's own notes.
            if (Exiv2::IptcDataSets::dataSetType(key->tag(), key->record()) != Exiv2::string)
                continue;
            // A list gives one dataset per text, the way a repeated dataset was read; a single
            // value is wrapped so that both take the same loop.
            const QVariantList values = entry.value().typeId() == QMetaType::QVariantList ? entry.value().toList()
                                                                                          : QVariantList{entry.value()};
            for (const QVariant& value : values) {
                if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
                    continue;
                Exiv2::Iptcdatum datum(*key);
                if (datum.setValue(value.toString().toStdString()) == 0)
                    data.add(datum);
            }
        }
        if (data.empty())
            return {};
        Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(data);
        return QByteArray(reinterpret_cast<const char*>(encoded.pData_), qsizetype(encoded.size_));
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray xmpPacketFromProperties(const QVariantMap& properties)
{
    const QByteArray packet = properties.value(property::XMPPacket).toByteArray();
    // Without a packet in the properties, no XMP is made up from the other entries.
    if (packet.isEmpty())
        return {};
    std::lock_guard<std::mutex> guard(exiv2Lock());
    try {
        Exiv2::XmpData data;
        // A packet that does not decode gives an empty result; it is not passed on unchanged.
        if (Exiv2::XmpParser::decode(data, std::string(packet.constData(), std::size_t(packet.size()))) != 0)
            return {};
        // The values the save changes, where the packet has them.
        const auto update = [&data](const char* name, const QVariant& value) {
            // A name the packet lacks is not added. One it has takes the current number, or is
            // erased when the properties have none, so no old value stays: an orientation of 6 in
            // the packet becomes 1 when the property is 1.
            const auto found = data.findKey(Exiv2::XmpKey(name));
            if (found == data.end())
                return;
            bool ok = false;
            const qint64 number = value.toLongLong(&ok);
            if (ok)
                found->setValue(std::to_string(number));
            else
                data.erase(found);
        };
        const QVariantMap tiff = properties.value(property::TIFFDictionary).toMap();
        const QVariantMap exif = properties.value(property::ExifDictionary).toMap();
        update("Xmp.tiff.Orientation", tiff.value(property::TIFFOrientation));
        // The size comes from the top-level pixel counts, not from the TIFF group.
        update("Xmp.tiff.ImageWidth", properties.value(property::PixelWidth));
        update("Xmp.tiff.ImageLength", properties.value(property::PixelHeight));
        update("Xmp.exif.PixelXDimension", exif.value(QStringLiteral("PixelXDimension")));
        update("Xmp.exif.PixelYDimension", exif.value(QStringLiteral("PixelYDimension")));
        update("Xmp.exif.ColorSpace", exif.value(QStringLiteral("ColorSpace")));
        std::string encoded;
        if (Exiv2::XmpParser::encode(encoded, data, Exiv2::XmpParser::useCompactFormat) != 0 || encoded.empty())
            return {};
        return QByteArray(encoded.data(), qsizetype(encoded.size()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace opensave
