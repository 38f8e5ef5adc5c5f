#pragma once

// A streaming provider of the export image's bytes: readers (the Export
// sheet's encoders) ask for any range of the image as packed rows, width × 4
// bytes each, and the bytes travel from the flattened holder into their
// buffer on request, without a second copy of the image. The provider keeps
// an info record with the image's shape and three hooks of its client, and
// frees the record when its last reference goes.
//
//   ZV_Export_DataProviderRef provider = ZV_Export_CreateDataProvider(
//       4, 8, 1, width, height, &controller, nullptr, nullptr, ZV_Export_CopyBytesToBuffer_Callback);
//   provider->getBytes(buffer, 0, provider->length());
//
// The provider takes no lock and has no state but its record: reads may run
// on any thread, as far as the byte hook allows.

#include <cstddef>
#include <cstdint>
#include <memory>

class ZVSavePanelController;

using ZV_Export_ProgressHook = void (*)(void* context, float percent);
// True stops the request.
using ZV_Export_CancelHook = bool (*)(void* context);
// Writes up to count bytes of the packed image from position into buffer and
// stores how many through delivered, which arrives preset to count; answers
// the same.
using ZV_Export_ByteHook = std::uint64_t (*)(void* context, void* buffer, std::uint64_t position,
                                             std::uint64_t count, std::uint64_t* delivered);

// The provider's record, one machine word a field.
struct ZV_Export_ImageInfo {
    std::uint64_t numberOfComponents;
    std::uint64_t bitsPerComponent;
    std::uint64_t bitsPerPixel;  // components × bits
    std::uint64_t bytesPerPixel; // bits per pixel ÷ 8
    // 1: premultiplied alpha last; 5: alpha byte present but skipped. Kept
    // for the client's image; the provider never reads it.
    std::uint64_t imageFlags;
    std::uint64_t width;
    std::uint64_t height;
    void* context; // handed to every hook; neither owned nor touched
    ZV_Export_ProgressHook progress;
    ZV_Export_CancelHook cancel;
    ZV_Export_ByteHook copyBytes;
};

// A direct-access provider: a get-bytes and a release callback over an info
// pointer, no byte pointer.
class ZV_Export_DataProvider {
public:
    struct Callbacks {
        unsigned version;
        std::size_t (*getBytesAtPosition)(void* info, void* buffer, std::int64_t position, std::size_t count);
        void (*releaseInfo)(void* info);
    };

    ZV_Export_DataProvider(void* info, std::uint64_t length, const Callbacks& callbacks);
    // Releases the info through the callback table.
    ~ZV_Export_DataProvider();
    ZV_Export_DataProvider(const ZV_Export_DataProvider&) = delete;
    ZV_Export_DataProvider& operator=(const ZV_Export_DataProvider&) = delete;

    std::uint64_t length() const { return m_length; }
    void* info() const { return m_info; }
    std::size_t getBytes(void* buffer, std::int64_t position, std::size_t count) const
    {
        return m_callbacks.getBytesAtPosition(m_info, buffer, position, count);
    }

private:
    void* m_info;
    std::uint64_t m_length;
    Callbacks m_callbacks;
};

// The caller owns one reference; an image made from the provider holds
// another, and the record goes with the last.
using ZV_Export_DataProviderRef = std::shared_ptr<ZV_Export_DataProvider>;

// Null when the record cannot be had.
ZV_Export_DataProviderRef ZV_Export_CreateDataProvider(std::uint64_t numberOfComponents,
                                                       std::uint64_t bitsPerComponent, std::uint64_t imageFlags,
                                                       std::uint64_t width, std::uint64_t height, void* context,
                                                       ZV_Export_ProgressHook progress, ZV_Export_CancelHook cancel,
                                                       ZV_Export_ByteHook copyBytes);
// The cancel hook first (true: 0 bytes, no other hook), then the byte hook,
// then progress in percent of the requested end, unclamped.
std::size_t ZV_Export_GetBytesAtPosition(void* info, void* buffer, std::int64_t position, std::size_t count);
// Frees the record and nothing else.
void ZV_Export_ReleaseInfo(void* info);
// How many records exist now: each is freed exactly once.
std::int64_t ZV_Export_LiveInfoRecords();

// The Export sheet's byte hook: the context is its ZVSavePanelController.
std::uint64_t ZV_Export_CopyBytesToBuffer_Callback(void* context, void* buffer, std::uint64_t position,
                                                   std::uint64_t count, std::uint64_t* delivered);
