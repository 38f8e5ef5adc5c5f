// JPEG files straight into their reader.

#include "FuzzChecks.h"

#include "opensave/FlatImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::checkPages(opensave::readJPEG(zvfuzz::bytesOf(data, size)));
    return 0;
}
