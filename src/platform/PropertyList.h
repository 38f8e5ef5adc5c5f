#pragma once

// Typed property lists in the XML and binary formats, over libplist. Values
// are QVariants of these kinds: QString, bool, qint64 (int and the other
// integer widths are accepted on writing), double, QByteArray (data),
// QDateTime (date), QVariantList or QStringList (array), QVariantMap (dict).
// Integers read back as qint64, dates as UTC.
//
// Reading never trusts the input: malformed, truncated, empty, too deeply
// nested or self-referencing data answers no value and an error in
// PropertyListErrorDomain. A value that cannot be stored is an error too.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

inline const QString PropertyListErrorDomain = QStringLiteral("ZVPropertyListErrorDomain");

enum PropertyListErrorCode : int {
    PropertyListReadCorruptError = 1,  // not a property list, or a damaged one
    PropertyListReadUnsupportedError,  // well formed, but holds something this reader refuses
    PropertyListWriteInvalidError,     // the value holds a kind a property list cannot store
    PropertyListFileReadError,
    PropertyListFileWriteError,
};

enum class PropertyListFormat { XML, Binary };

class PropertyList {
public:
    // Containers nested deeper than this are refused on reading and writing.
    static constexpr int MaximumNestingDepth = 512;

    // XML or binary, told apart by the binary signature.
    static std::optional<QVariant> fromData(const QByteArray& data, platform::Error* error = nullptr);
    // Empty on failure. XML keeps dates to the whole second, as the format does.
    static QByteArray toData(const QVariant& value, PropertyListFormat format, platform::Error* error = nullptr);

    static std::optional<QVariant> readFile(const QString& path, platform::Error* error = nullptr);
    // Writes a temporary file in the same folder and renames it over the target.
    static bool writeFile(const QVariant& value, const QString& path, PropertyListFormat format,
                          platform::Error* error = nullptr);
};

} // namespace platform
