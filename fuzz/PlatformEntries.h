#pragma once

// The entries of the property-list and settings readers, as their fuzz targets
// and the regression test of the findings call them (zvfuzz::Entry).

#include "Check.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaultsFile.h"

namespace zvfuzz {

// Property lists, XML or binary: whatever reads must write and read again.
inline bool readPropertyList(const std::uint8_t* data, std::size_t size)
{
    platform::Error error;
    const std::optional<QVariant> value
        = platform::PropertyList::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!value) {
        ZV_FUZZ_CHECK(!error.localizedDescription().isEmpty());
        return false;
    }
    for (const platform::PropertyListFormat format :
         {platform::PropertyListFormat::XML, platform::PropertyListFormat::Binary}) {
        platform::Error writeError;
        const QByteArray written = platform::PropertyList::toData(*value, format, &writeError);
        // Text read from a binary list may hold a null character, which is refused.
        if (written.isEmpty())
            continue;
        ZV_FUZZ_CHECK(platform::PropertyList::fromData(written).has_value());
    }
    return true;
}

// The settings file: every value read writes as text that reads back as
// itself, and its key as a line that reads back as the same key. A file of
// the earlier form is not read.
inline bool readSettingsFile(const std::uint8_t* data, std::size_t size)
{
    using platform::UserDefaultsFile;
    const UserDefaultsFile file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (file.isEarlierForm())
        return false;
    const QVariantMap values = file.values(QStringLiteral("Zanvora.conf"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString text = UserDefaultsFile::textOfValue(*it);
        ZV_FUZZ_CHECK(!text.isNull());
        const std::optional<QVariant> again = UserDefaultsFile::valueOfText(text);
        ZV_FUZZ_CHECK(again.has_value() && UserDefaultsFile::textOfValue(*again) == text);
        UserDefaultsFile rewritten;
        rewritten.setValue(it.key(), *it);
        ZV_FUZZ_CHECK(rewritten.values(QString()).keys() == QStringList{it.key()});
    }
    return true;
}

} // namespace zvfuzz
