// Property lists, XML or binary: whatever reads must write and read again.

#include "FuzzChecks.h"

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::Error error;
    const std::optional<QVariant> value
        = platform::PropertyList::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!value) {
        ZV_FUZZ_CHECK(!error.localizedDescription().isEmpty());
        return 0;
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
    return 0;
}
