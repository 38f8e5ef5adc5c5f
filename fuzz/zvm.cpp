// Layered files into their reader, every chunk's checksum and the end chunk
// made right first.

#include "ReaderEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readRepairedZVM(data, size);
    return 0;
}
