// Brush files of every version into the reader: each sample it hands over
// is within the largest tip and read to its end.

#include "FuzzChecks.h"

#include "paint/ZVABRParsing.h"

namespace {

class CheckingDelegate : public abr::BrushDelegate {
public:
    void didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t,
                          const std::optional<QVariantMap>&) override
    {
        if (!data)
            return;
        ZV_FUZZ_CHECK(size.width() >= 1 && size.width() <= 8192 && size.height() >= 1 && size.height() <= 8192);
        zvfuzz::readToEnd(data, std::size_t(size.width()) * std::size_t(size.height()));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckingDelegate delegate;
    abr::Fault fault;
    abr::readAbr({data, size}, &delegate, &fault);
    return 0;
}
