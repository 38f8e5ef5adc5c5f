/*
 * Serves ranges of an image's bytes on request by passing each read on to the client's hooks.
 * Creating a provider allocates an info record, which the provider then owns; reads go through the
 * callback table to the hooks in that record, and the provider's destructor frees it. A counter
 * follows the records from creation to release.
 */
#include "document/ZV_Export_ImageDataProvider.h"

#include "document/ZVSavePanelController.h"

#include <atomic>
#include <new>

namespace {

// Atomic because providers may be created and released on different threads.
std::atomic<std::int64_t> liveInfoRecords{0};

const ZV_Export_DataProvider::Callbacks kExportCallbacks{0, ZV_Export_GetBytesAtPosition, ZV_Export_ReleaseInfo};

} // namespace

// Takes over the info: from here on only the destructor may release it.
ZV_Export_DataProvider::ZV_Export_DataProvider(void* info, std::uint64_t length, const Callbacks& callbacks)
    : m_info(info)
    , m_length(length)
    , m_callbacks(callbacks)
{
}

ZV_Export_DataProvider::~ZV_Export_DataProvider()
{
    if (m_callbacks.releaseInfo)
        m_callbacks.releaseInfo(m_info);
}

ZV_Export_DataProviderRef ZV_Export_CreateDataProvider(std::uint64_t numberOfComponents,
                                                       std::uint64_t bitsPerComponent, std::uint64_t imageFlags,
                                                       std::uint64_t width, std::uint64_t height, void* context,
                                                       ZV_Export_ProgressHook progress, ZV_Export_CancelHook cancel,
                                                       ZV_Export_ByteHook copyBytes)
{
    // For 4 components of 8 bits this stores 32 bits and 4 bytes a pixel; a 100 × 80 image then
    // has a length of 32000 bytes.
    auto* info = new (std::nothrow) ZV_Export_ImageInfo{numberOfComponents,
                                                        bitsPerComponent,
                                                        numberOfComponents * bitsPerComponent,
                                                        numberOfComponents * bitsPerComponent / 8,
                                                        imageFlags,
                                                        width,
                                                        height,
                                                        context,
                                                        progress,
                                                        cancel,
                                                        copyBytes};
    if (info == nullptr)
        return nullptr;
    // Counted before the provider is made, so that the release on the failure path below balances
    // it as well.
    ++liveInfoRecords;
    const std::uint64_t length = width * height * info->bytesPerPixel;
    ZV_Export_DataProviderRef provider(new (std::nothrow) ZV_Export_DataProvider(info, length, kExportCallbacks));
    // No provider object exists here, so no destructor will free the record.
    if (!provider)
        ZV_Export_ReleaseInfo(info);
    return provider;
}

std::size_t ZV_Export_GetBytesAtPosition(void* info, void* buffer, std::int64_t position, std::size_t count)
{
    const auto* record = static_cast<const ZV_Export_ImageInfo*>(info);
    // The answer is what the byte hook leaves here; the hook's own return value is not used.
    std::uint64_t delivered = count;
    if (record->cancel && record->cancel(record->context))
        return 0;
    const float done = float(std::uint64_t(position) + std::uint64_t(count));
    const float total = float(record->width * record->height * record->bytesPerPixel);
    if (record->copyBytes)
        record->copyBytes(record->context, buffer, std::uint64_t(position), count, &delivered);
    // Follows the requested end even when fewer bytes were delivered: 8000 bytes from position
    // 16000 of 32000 report 75 percent.
    if (record->progress)
        record->progress(record->context, done / total * 100.0f);
    return std::size_t(delivered);
}

void ZV_Export_ReleaseInfo(void* info)
{
    // The count drops whatever the pointer is, so call this once for each created record and never
    // with null.
    delete static_cast<ZV_Export_ImageInfo*>(info);
    --liveInfoRecords;
}

std::int64_t ZV_Export_LiveInfoRecords() { return liveInfoRecords.load(); }

// The context's type is lost in the void pointer: it must point to a live ZVSavePanelController,
// and delivered must not be null.
std::uint64_t ZV_Export_CopyBytesToBuffer_Callback(void* context, void* buffer, std::uint64_t position,
                                                   std::uint64_t count, std::uint64_t* delivered)
{
    *delivered = static_cast<ZVSavePanelController*>(context)->_export_copyBytesToBuffer(buffer, position, count);
    return *delivered;
}
