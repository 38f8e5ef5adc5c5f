// Brush collections, read from a file as the brush palette reads them.

#include "PaintEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readBrushCollection(data, size);
    return 0;
}
