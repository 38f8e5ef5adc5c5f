// Gradient libraries read from a file, and the gradient pasteboard entry.
// The first byte says which of the two the rest is.

#include "PaintEntries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zvfuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::readGradients(data, size);
    return 0;
}
