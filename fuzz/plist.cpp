// Property lists, XML or binary: whatever reads must write and read again.

#include "PlatformEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readPropertyList(data, size);
    return 0;
}
