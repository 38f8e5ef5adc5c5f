// Photoshop files into their reader, with a delegate that takes every layer.

#include "ReaderEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readPSD(data, size);
    return 0;
}
