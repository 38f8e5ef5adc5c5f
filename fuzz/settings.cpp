// The settings file: every value read writes as text that reads back as
// itself, and its key as a line that reads back as the same key.

#include "FuzzChecks.h"

#include "platform/UserDefaultsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::UserDefaultsFile;
    const UserDefaultsFile file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (file.isEarlierForm())
        return 0;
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
    return 0;
}
