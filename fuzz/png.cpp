// PNG files into their reader, every chunk's CRC made right first.

#include "ReaderEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readRepairedPNG(data, size);
    return 0;
}
