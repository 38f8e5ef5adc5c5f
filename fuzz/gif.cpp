// GIF files straight into their reader.

#include "ReaderEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readFlat<opensave::readGIF>(data, size);
    return 0;
}
