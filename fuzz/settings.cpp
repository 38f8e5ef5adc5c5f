// The settings file: every value read writes as text that reads back as
// itself, and its key as a line that reads back as the same key.

#include "PlatformEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readSettingsFile(data, size);
    return 0;
}
