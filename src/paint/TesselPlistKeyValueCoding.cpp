/*
 * Converts values to property-list form and back by mutual recursion. TesselKeyValueEncodeObject
 * and TesselKeyValueDecodeObject handle one value and call the class's static methods for
 * dictionaries and model objects, whose encodeWithCoder and initWithCoder come back here for each
 * key. Colours and images end the recursion as byte arrays, told apart on the way back by their
 * leading signature. An invalid QVariant means "nothing" throughout, and containers drop such
 * entries instead of storing them.
 */
#include "paint/TesselPlistKeyValueCoding.h"

#include "paint/TinctGradient.h"
#include "paint/TinctWavelengthStop.h"
#include "platform/ColorArchive.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kColorKey = QStringLiteral("color");
const QByteArray kBinaryPropertyListSignature("bplist00");
const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);

// Strings and booleans are deliberately not numbers here, although QVariant could convert them: a
// stored "12" reads as 0 through finiteNumber.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// These types are stored unchanged. The check runs before the container and archive branches of
// the encoder, so byte arrays are not wrapped a second time.
bool passesThrough(const QVariant& value)
{
    const int type = value.typeId();
    return isNumber(value) || type == QMetaType::Bool || type == QMetaType::QString || type == QMetaType::QByteArray;
}

bool isArray(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// The number as a finite double, or 0 when the value is not a number.
double finiteNumber(const QVariant& value)
{
    if (!isNumber(value))
        return 0;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0;
}

// Data archives: colours as our colour archive in a binary property list,
// images as PNG.

QVariant archivedData(const QVariant& object)
{
    if (object.typeId() == qMetaTypeId<ZVColor::Pointer>()) {
        const ZVColor::Pointer color = object.value<ZVColor::Pointer>();
        if (!color)
            return {};
        // Just the value under "color" goes into the data, not the coder's whole map;
        // colorOfArchiveData puts it back under the same key before it builds the colour.
        return platform::PropertyList::toData(color->encodeWithCoder().value(kColorKey),
                                              platform::PropertyListFormat::Binary);
    }
    if (object.typeId() == QMetaType::QImage) {
        const QImage image = object.value<QImage>();
        if (image.isNull())
            return {};
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {};
        return data;
    }
    ZV_LOG(QStringLiteral("A value of type %1 has no property-list form and is left out")
               .arg(QString::fromLatin1(object.typeName())));
    return {};
}

// Reads four bytes, most significant first, so 00 00 10 00 gives 4096. The caller must have
// checked that offset + 4 lies within the data. The unsigned type matters: a signed byte of 0x80
// or more would extend its sign into the higher bits.
std::uint32_t bigEndian32(const QByteArray& data, qsizetype offset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | std::uint32_t(bytes[3]);
}

QVariant imageOfPNGData(const QByteArray& data)
{
    // The header chunk comes first: its sides are checked before a decoder
    // allocates anything for them.
    constexpr qsizetype headerEnd = 8 + 8 + 13;
    // 29 bytes are needed: 8 of signature, 8 for the chunk's length and type, 13 of header data.
    // The type therefore sits at 12, the width at 16 and the height at 20, and the size test
    // covers the reads below.
    if (data.size() < headerEnd || data.mid(12, 4) != "IHDR")
        return {};
    const std::uint32_t width = bigEndian32(data, 16);
    const std::uint32_t height = bigEndian32(data, 20);
    const auto limit = std::uint32_t(TesselPlistKeyValueCoding::maximumImageSide);
    // The limit itself is accepted: a side of 4096 passes, 4097 is refused, and so is a side of 0.
    if (width == 0 || height == 0 || width > limit || height > limit)
        return {};
    QImage image;
    if (!image.loadFromData(data, "PNG") || image.isNull())
        return {};
    // Every decoded image ends up in one pixel format, whatever bit depth or palette the PNG used.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QVariant colorOfArchiveData(const QByteArray& data)
{
    const std::optional<QVariant> archive = platform::PropertyList::fromData(data);
    // The archive is tried before the colour object is built, so data that parses as a property
    // list but holds no colour gives nothing rather than a colour made from unusable input.
    if (!archive || !platform::unarchiveColor(*archive))
        return {};
    return QVariant::fromValue(ZVColor::initWithCoder({{kColorKey, *archive}}));
}

QVariant unarchivedData(const QByteArray& data)
{
    // The signature picks the decoder. Bytes with neither signature decode to nothing, even though
    // the encoder lets any byte array through.
    if (data.startsWith(kBinaryPropertyListSignature))
        return colorOfArchiveData(data);
    if (data.startsWith(kPNGSignature))
        return imageOfPNGData(data);
    return {};
}

// The model classes that "isa" may name, and nothing else.
QVariant objectOfClass(const QString& className, const TesselPlistKeyValueCoding& coder)
{
    if (className == TinctGradient::ClassName)
        return QVariant::fromValue(TinctGradient::initWithCoder(coder));
    if (className == TinctColorStop::ClassName)
        return QVariant::fromValue(TinctColorStop::initWithCoder(coder));
    // The pointer is converted to the base type because QVariant matches exact type ids:
    // TinctGradient::initWithCoder accepts entries of TinctColorStop::Pointer and would skip one
    // holding the subclass pointer.
    if (className == TinctWavelengthStop::ClassName)
        return QVariant::fromValue(TinctColorStop::Pointer(TinctWavelengthStop::initWithCoder(coder)));
    return {};
}

} // namespace

// Encoders.

void TesselPlistKeyValueCoding::encodeObject(const QVariant& object, const QString& forKey)
{
    const QVariant encoded = TesselKeyValueEncodeObject(object);
    if (encoded.isValid())
        m_dictionary.insert(forKey, encoded);
}

void TesselPlistKeyValueCoding::encodeInt(int value, const QString& forKey)
{
    m_dictionary.insert(forKey, value);
}

void TesselPlistKeyValueCoding::encodeFloat(float value, const QString& forKey)
{
    m_dictionary.insert(forKey, value);
}

void TesselPlistKeyValueCoding::encodeBool(bool value, const QString& forKey)
{
    // Written as text because decodeBoolForKey accepts nothing but strings; a native boolean in
    // the dictionary reads as false.
    m_dictionary.insert(forKey, value ? YesString : NoString);
}

// Decoders.

QVariant TesselPlistKeyValueCoding::decodeObjectForKey(const QString& key) const
{
    return TesselKeyValueDecodeObject(m_dictionary.value(key));
}

int TesselPlistKeyValueCoding::decodeIntForKey(const QString& key) const
{
    const QVariant value = m_dictionary.value(key);
    // Signed integers are clamped as 64-bit values, with no detour through floating point:
    // 3000000000 becomes 2147483647.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 number = value.toLongLong();
        return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    const double number = finiteNumber(value);
    // Other numbers lose their fraction toward zero, so -2.7 gives -2. Clamping has to come before
    // the cast, since converting an out-of-range double to int is undefined in C++.
    return int(std::clamp<double>(std::trunc(number), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

float TesselPlistKeyValueCoding::decodeFloatForKey(const QString& key) const
{
    // A number past single precision would not convert; it reads as 0, as
    // one that is not finite does.
    const double number = finiteNumber(m_dictionary.value(key));
    return std::abs(number) <= double(std::numeric_limits<float>::max()) ? float(number) : 0.0f;
}

bool TesselPlistKeyValueCoding::decodeBoolForKey(const QString& key) const
{
    const QVariant value = m_dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text == YesString || text == QLatin1String("yes");
}

// Whole objects and dictionaries.

bool TesselPlistKeyValueCoding::supportsSimpleDictionaryKeyValueCoding(const QVariant& object)
{
    // A variant can have the right type and still hold a null pointer. Answering false for it
    // keeps archiveToPropertyListForRootObject from dereferencing null; such a value falls to
    // archivedData, which logs it and returns nothing.
    if (object.typeId() == qMetaTypeId<TinctGradient::Pointer>())
        return object.value<TinctGradient::Pointer>() != nullptr;
    if (object.typeId() == qMetaTypeId<TinctColorStop::Pointer>())
        return object.value<TinctColorStop::Pointer>() != nullptr;
    return false;
}

QVariant TesselPlistKeyValueCoding::archiveToPropertyListForRootObject(const QVariant& object)
{
    if (!supportsSimpleDictionaryKeyValueCoding(object))
        return archivedData(object);
    TesselPlistKeyValueCoding coder;
    if (object.typeId() == qMetaTypeId<TinctGradient::Pointer>()) {
        coder.m_dictionary.insert(ClassNameKey, TinctGradient::ClassName);
        object.value<TinctGradient::Pointer>()->encodeWithCoder(coder);
    } else {
        const TinctColorStop::Pointer stop = object.value<TinctColorStop::Pointer>();
        // className is virtual, so a subclass stop held through a base pointer records its own
        // name and objectOfClass can choose the matching class again.
        coder.m_dictionary.insert(ClassNameKey, stop->className());
        stop->encodeWithCoder(coder);
    }
    return coder.m_dictionary;
}

QVariantMap TesselPlistKeyValueCoding::archiveFromPropertyListFormat(const QVariantMap& dictionary)
{
    QVariantMap encoded;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry) {
        const QVariant value = TesselKeyValueEncodeObject(entry.value());
        if (value.isValid())
            encoded.insert(entry.key(), value);
    }
    return encoded;
}

QVariant TesselPlistKeyValueCoding::unarchiveFromPropertyListFormat(const QVariantMap& dictionary)
{
    // The mere presence of "isa" decides the path. With it, the values are handed over undecoded
    // and are converted one key at a time as the object's initWithCoder asks for them; a
    // non-string "isa" stops the decoding instead of yielding a plain dictionary.
    if (dictionary.contains(ClassNameKey)) {
        const QVariant className = dictionary.value(ClassNameKey);
        if (className.typeId() != QMetaType::QString)
            return {};
        return objectOfClass(className.toString(), TesselPlistKeyValueCoding(dictionary));
    }
    QVariantMap decoded;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry) {
        const QVariant value = TesselKeyValueDecodeObject(entry.value());
        if (value.isValid())
            decoded.insert(entry.key(), value);
    }
    return decoded;
}

// One value.

QVariant TesselKeyValueEncodeObject(const QVariant& object)
{
    // A null object is dropped here, not written as the string "null", although the decoder turns
    // that string into a null object.
    if (!object.isValid() || object.isNull())
        return {};
    if (passesThrough(object))
        return object;
    if (object.typeId() == QMetaType::QVariantMap)
        return TesselPlistKeyValueCoding::archiveFromPropertyListFormat(object.toMap());
    if (isArray(object)) {
        QVariantList encoded;
        for (const QVariant& element : object.toList()) {
            const QVariant value = TesselKeyValueEncodeObject(element);
            // Dropping an element closes the gap: a list of a number, an unsupported value and a
            // string encodes to two elements, so indices can shift between input and output.
            if (value.isValid())
                encoded.append(value);
        }
        return encoded;
    }
    // Model objects, colours and images arrive here. A gradient's stop list comes back through the
    // list branch above, and each stop then reaches this line by itself.
    return TesselPlistKeyValueCoding::archiveToPropertyListForRootObject(object);
}

QVariant TesselKeyValueDecodeObject(const QVariant& value)
{
    if (!value.isValid())
        return {};
    // Data is tested first and does not fall through: bytes that no decoder accepts give nothing,
    // not the raw bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return unarchivedData(value.toByteArray());
    if (value.typeId() == QMetaType::QVariantMap)
        return TesselPlistKeyValueCoding::unarchiveFromPropertyListFormat(value.toMap());
    if (isArray(value)) {
        QVariantList decoded;
        for (const QVariant& element : value.toList()) {
            const QVariant object = TesselKeyValueDecodeObject(element);
            if (object.isValid())
                decoded.append(object);
        }
        return decoded;
    }
    // The result is a valid variant holding a null pointer, so it survives the isValid filters of
    // lists and dictionaries. Callers that expect a certain type must still check for it.
    if (value.typeId() == QMetaType::QString && value.toString() == TesselPlistKeyValueCoding::NullString)
        return QVariant::fromValue(nullptr);
    return value;
}
