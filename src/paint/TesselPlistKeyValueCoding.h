#pragma once

// Objects as property lists. A dictionary serves as the coder that a simple
// object (a gradient or one of its stops) encodes itself into and decodes
// itself from: it names the object's class under "isa" and holds the keys the
// object writes. Strings, numbers, data, dictionaries and arrays pass
// through; colours become data holding our colour archive as a binary
// property list, images become PNG data.
//
//   QVariant entry = TesselPlistKeyValueCoding::archiveToPropertyListForRootObject(
//       QVariant::fromValue(gradient));                 // {"isa": "TinctGradient", ...}
//   QVariant back = TesselPlistKeyValueCoding::unarchiveFromPropertyListFormat(entry.toMap());
//   auto decoded = back.value<TinctGradient::Pointer>(); // a new gradient, a new ID
//
// Decoding is for data from outside: only the three model classes are
// rebuilt from "isa", only colour archives and PNG images from data, and a
// value of the wrong kind reads as missing.

#include "model/ZVColor.h"

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class TinctGradient;
class TinctColorStop;

Q_DECLARE_METATYPE(std::shared_ptr<TinctGradient>)
Q_DECLARE_METATYPE(std::shared_ptr<TinctColorStop>)
Q_DECLARE_METATYPE(std::shared_ptr<ZVColor>)

class TesselPlistKeyValueCoding {
public:
    static inline const QString ClassNameKey = QStringLiteral("isa");
    static inline const QString YesString = QStringLiteral("YES");
    static inline const QString NoString = QStringLiteral("NO");
    static inline const QString NullString = QStringLiteral("null");
    // A thumbnail claiming a larger side is refused before it is decoded.
    static constexpr int maximumImageSide = 4096;

    TesselPlistKeyValueCoding() = default;
    explicit TesselPlistKeyValueCoding(QVariantMap dictionary) : m_dictionary(std::move(dictionary)) {}

    const QVariantMap& dictionary() const { return m_dictionary; }

    // Encoders.
    // The encoded form of the object; the key is left out when that is nothing.
    void encodeObject(const QVariant& object, const QString& forKey);
    void encodeInt(int value, const QString& forKey);
    void encodeFloat(float value, const QString& forKey);
    // The string "YES" or "NO".
    void encodeBool(bool value, const QString& forKey);

    // Decoders: a missing value and a value of the wrong kind read as 0, NO
    // or nothing; numbers that are not finite read as 0.
    QVariant decodeObjectForKey(const QString& key) const;
    // Out-of-range numbers are held at the ends of the range.
    int decodeIntForKey(const QString& key) const;
    float decodeFloatForKey(const QString& key) const;
    // YES only for the strings "YES" and "yes".
    bool decodeBoolForKey(const QString& key) const;

    // Whether the object encodes itself into a dictionary: the model
    // classes only.
    static bool supportsSimpleDictionaryKeyValueCoding(const QVariant& object);
    // A simple object's dictionary with "isa"; any other object's data
    // archive, or nothing when it has none.
    static QVariant archiveToPropertyListForRootObject(const QVariant& object);
    // Each value encoded; keys whose value encodes to nothing are left out.
    static QVariantMap archiveFromPropertyListFormat(const QVariantMap& dictionary);
    // With an "isa" of a model class, the object made from the dictionary; with
    // any other "isa", nothing; without, a dictionary of the decoded values.
    static QVariant unarchiveFromPropertyListFormat(const QVariantMap& dictionary);

private:
    QVariantMap m_dictionary;
};

// One value: no object, nothing; strings, numbers and data themselves;
// dictionaries and arrays value by value; simple objects their dictionary;
// colours and images their data archive; anything else nothing.
QVariant TesselKeyValueEncodeObject(const QVariant& object);
// One value: data to the colour or image it archives (or nothing), then
// dictionaries and arrays value by value (elements that decode to nothing
// left out), the string "null" to the null object, anything else itself.
QVariant TesselKeyValueDecodeObject(const QVariant& value);
