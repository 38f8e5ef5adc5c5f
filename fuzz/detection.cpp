// Any file through format detection and the file manager, which picks the
// reader by the bytes and hands every page to the delegate.

#include "ReaderEntries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zvfuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::openWithFileManager(data, size);
    return 0;
}
