// PNG files into their reader, every chunk's CRC made right first.

#include "FuzzChecks.h"
#include "InputRepairs.h"

#include "opensave/FlatImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    zvfuzz::fixPNGChecksums(file);
    zvfuzz::checkPages(opensave::readPNG(zvfuzz::bytesOf(file.data(), file.size())));
    return 0;
}
