#include "imagelib/Compression.h"

#include <lz4frame.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace imagelib {

namespace {

LZ4F_preferences_t framePreferences(std::size_t contentSize)
{
    LZ4F_preferences_t preferences;
    std::memset(&preferences, 0, sizeof preferences);
    // Large independent blocks keep the per-block cost small on layer-sized input.
    preferences.frameInfo.blockSizeID = LZ4F_max4MB;
    preferences.frameInfo.blockMode = LZ4F_blockIndependent;
    preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    preferences.frameInfo.contentSize = contentSize;
    return preferences;
}

struct DecompressionContext {
    LZ4F_dctx* context = nullptr;
    DecompressionContext() { LZ4F_createDecompressionContext(&context, LZ4F_VERSION); }
    ~DecompressionContext() { LZ4F_freeDecompressionContext(context); }
    DecompressionContext(const DecompressionContext&) = delete;
    DecompressionContext& operator=(const DecompressionContext&) = delete;
};

// Large frames are written into fresh memory whose first touch, page by page,
// can cost as much as the compression itself; huge pages make it a few faults.
void adviseHugePages(void* bytes, std::size_t length)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const auto start = (reinterpret_cast<std::uintptr_t>(bytes) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes) + length) & ~(hugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace

MallocBytes compressBytes(const void* source, std::size_t sourceLength, std::size_t* compressedLength)
{
    *compressedLength = 0;
    if (source == nullptr && sourceLength > 0)
        return nullptr;
    const LZ4F_preferences_t preferences = framePreferences(sourceLength);
    const std::size_t bound = LZ4F_compressFrameBound(sourceLength, &preferences);
    MallocBytes frame(static_cast<std::uint8_t*>(std::malloc(bound)));
    if (!frame)
        return nullptr;
    adviseHugePages(frame.get(), bound);
    const std::size_t written = LZ4F_compressFrame(frame.get(), bound, source, sourceLength, &preferences);
    if (LZ4F_isError(written))
        return nullptr;
    // Hand back only what is used; a failed shrink keeps the larger block.
    if (void* shrunk = std::realloc(frame.get(), written)) {
        frame.release();
        frame.reset(static_cast<std::uint8_t*>(shrunk));
    }
    *compressedLength = written;
    return frame;
}

std::size_t decompressBytes(const void* source, std::size_t sourceLength, void* destination,
                            std::size_t destinationLength)
{
    if (source == nullptr || sourceLength == 0 || (destination == nullptr && destinationLength > 0))
        return 0;
    DecompressionContext decompression;
    if (decompression.context == nullptr)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    // A damaged block may have been half decoded into any part of the
    // destination before the damage showed.
    const auto fail = [&] {
        if (destinationLength > 0)
            std::memset(out, 0, destinationLength);
        return std::size_t(0);
    };

    LZ4F_frameInfo_t info;
    std::size_t headerLength = sourceLength;
    std::size_t hint = LZ4F_getFrameInfo(decompression.context, &info, in, &headerLength);
    if (LZ4F_isError(hint))
        return fail();
    if (info.contentSize > destinationLength)
        return fail();
    consumed = headerLength;

    while (hint != 0) {
        std::size_t inputLength = sourceLength - consumed;
        std::size_t outputLength = destinationLength - produced;
        if (inputLength == 0)
            return fail(); // cut short
        hint = LZ4F_decompress(decompression.context, out + produced, &outputLength, in + consumed, &inputLength,
                               nullptr);
        if (LZ4F_isError(hint))
            return fail();
        if (inputLength == 0 && outputLength == 0)
            return fail(); // no progress: the content is larger than the destination
        consumed += inputLength;
        produced += outputLength;
    }
    if (consumed != sourceLength)
        return fail(); // bytes after the frame
    if (info.contentSize != 0 && info.contentSize != produced)
        return fail();
    return produced;
}

} // namespace imagelib
