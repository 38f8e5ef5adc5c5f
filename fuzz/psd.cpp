// Photoshop files into their reader, with a delegate that takes every layer.

#include "FuzzChecks.h"

#include "opensave/PSDFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::CheckingDelegate delegate;
    const std::optional<platform::Error> error
        = opensave::psd::readFile(zvfuzz::bytesOf(data, size), QStringLiteral("fuzz.psd"), delegate);
    // A refused file hands over nothing.
    ZV_FUZZ_CHECK(!error || delegate.handedOver == 0);
    return 0;
}
