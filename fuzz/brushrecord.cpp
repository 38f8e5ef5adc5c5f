// One saved brush: its attributes and its thumbnail, each as the brush
// collection stores it. The first byte says which of the two the rest is.

#include "PaintEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readBrushRecord(data, size);
    return 0;
}
