// Brush files of every version into the reader: each sample it hands over
// is within the largest tip and read to its end.

#include "PaintEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readABR(data, size);
    return 0;
}
