// Layered files into their reader, every chunk's checksum and the end chunk
// made right first.

#include "FuzzChecks.h"
#include "InputRepairs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    zvfuzz::fixZVMChecksums(file);
    zvfuzz::CheckingDelegate delegate;
    const std::optional<platform::Error> error
        = opensave::zvm::readFile(zvfuzz::bytesOf(file.data(), file.size()), QStringLiteral("fuzz.zvm"), delegate);
    ZV_FUZZ_CHECK(!error || delegate.handedOver == 0);
    return 0;
}
