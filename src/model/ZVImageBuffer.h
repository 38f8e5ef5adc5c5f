#pragma once

// The one pixel container of the system: a block of 8-bit premultiplied blue,
// green, red, alpha pixels, top row first, with a width, a height, a row
// length and a unique ID. Pixel (x, y) starts at byte y × rowBytes + x × 4;
// the bytes after width × 4 in each row are padding, never pixels.
//
// A buffer that allocates its own memory has rows of width × 4 bytes rounded
// up to a multiple of 64 and 64-byte aligned bytes; one made over memory from
// elsewhere keeps the row length it was given. Buffers are shared
// (std::shared_ptr); their size never changes.
//
//   auto buffer = ZVImageBuffer::initWithSize({10.2, 3.7});     // 11 × 4, zeroed, rowBytes 64
//   auto area = buffer->bufferWithCopyFromArea({2, 1, 4, 2});
//   auto colour = buffer->getNSColorAtPoint({3, 0});             // empty outside the buffer

#include "imagelib/BufferDescription.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QImage;
namespace platform {
class OperationQueue;
}

// Holds the bytes of a buffer, and frees them with std::free when asked to;
// bytes inside a larger allocation free that allocation, and bytes from an
// anonymous mapping are unmapped.
class _ZVImageBufferDataHolder {
public:
    _ZVImageBufferDataHolder(void* bytes, std::size_t length, bool freeWhenDone)
        : m_bytes(bytes), m_length(length), m_allocation(freeWhenDone ? bytes : nullptr) {}
    static std::shared_ptr<_ZVImageBufferDataHolder> within(void* bytes, std::size_t length, void* allocation);
    static std::shared_ptr<_ZVImageBufferDataHolder> mapped(void* bytes, std::size_t length, std::size_t mappedLength);
    // Bytes of a large block of that many bytes, handed back to the allocator
    // for reuse when done.
    static std::shared_ptr<_ZVImageBufferDataHolder> recycled(void* bytes, std::size_t length,
                                                              std::size_t allocatedLength);
    ~_ZVImageBufferDataHolder();
    _ZVImageBufferDataHolder(const _ZVImageBufferDataHolder&) = delete;
    _ZVImageBufferDataHolder& operator=(const _ZVImageBufferDataHolder&) = delete;

    void* bytes() const { return m_bytes; }
    std::size_t length() const { return m_length; }

private:
    void* m_bytes;
    std::size_t m_length;
    // What std::free gives back; null when the bytes are not ours to free.
    void* m_allocation;
    // Non-zero for bytes from an anonymous mapping of that many bytes.
    std::size_t m_mappedLength = 0;
    // Non-zero for a large block of that many bytes that goes back to the
    // allocator.
    std::size_t m_recycledLength = 0;
};

// The process-wide allocator of buffer memory. Every block is 64-byte aligned.
// Large blocks that need no zeroing are kept a while after their buffer goes
// and serve the next request of the same length: a cut or a composite of a
// big layer then writes into pages already resident instead of having the
// kernel clear fresh ones. Zero-filled blocks come zeroed from the allocator,
// never by a pass over them; large ones are fresh pages of an anonymous
// mapping, so they cost nothing until written and memory grows only where
// they are.
class _ZVSharedImageBufferCache {
public:
    static _ZVSharedImageBufferCache* sharedInstance();

    // A holder that frees its bytes; zero-filled when mustBeEmpty. Null when
    // the memory cannot be had.
    std::shared_ptr<_ZVImageBufferDataHolder> dataHolderWithLength(std::size_t length, bool mustBeEmpty);
    // Takes back a large block of that many bytes: kept for reuse while the
    // kept blocks stay under a bound, the oldest freed first.
    void recycle(void* bytes, std::size_t allocatedLength);
    // Frees every kept block.
    void freeKeptBlocks();

private:
    _ZVSharedImageBufferCache() = default;
    void* takeKeptBlock(std::size_t allocatedLength);

    struct KeptBlock {
        void* bytes;
        std::size_t length;
    };
    std::mutex m_mutex;
    std::vector<KeptBlock> m_kept; // oldest first
    std::size_t m_keptBytes = 0;
};

class ZVImageBuffer {
    struct ConstructionKey {};

public:
    using Pointer = std::shared_ptr<ZVImageBuffer>;

    // (n + 63) with the low 6 bits cleared: the row length of a buffer that
    // allocates its own memory, for n = width × 4.
    static std::size_t allignedBytesOf(std::size_t n) { return (n + 63) & ~std::size_t(63); }

    // Initialisers. Each answers a new buffer with a new ID and the has-data
    // flag set, or null where stated; those that allocate answer null when
    // the memory cannot be had.

    // Each side rounded up (a fraction below single precision adds no
    // pixel; whole sides stay exact at any size); zeroed when mustBeEmpty,
    // otherwise left as the allocator gives it.
    static Pointer initWithSize(platform::Size size, bool mustBeEmpty = true);
    // Of exactly that many pixels and that row length (at least width × 4),
    // 64-byte aligned; for pixels coming back with the row length they were
    // stored with. Null when the memory cannot be had or a row cannot hold
    // the width.
    static Pointer initWithWidth(std::size_t width, std::size_t height, std::size_t rowBytes,
                                 bool mustBeEmpty = true);
    // The first image of TIFF data, drawn in its own colours; null when the
    // data is not a readable image, or when a side is over maximumSide, then
    // without allocating the pixels or decoding them.
    static Pointer initWithTIFFData(const QByteArray& data,
                                    std::size_t maximumSide = std::numeric_limits<std::size_t>::max());
    // A picture's pixels as the TIFF form would decode them: premultiplied
    // blue, green, red, alpha. Null for a null picture or without memory.
    static Pointer initWithImage(const QImage& image);
    // Zeroes the bytes past each row's pixels, for a buffer made without
    // zeroing whose pixels have all been written.
    static void clearRowEnds(const imagelib::BufferDescription& pixels);
    // Each side truncated; the rows of the source are packed (width × 4 bytes
    // each) and already in the buffer's byte order.
    static Pointer initWithSizeRGBA_pixels(platform::Size size, const void* RGBA_pixels);
    // Takes over memory from malloc and frees it when the buffer goes. Null
    // (the memory freed) when the bytes are missing or a row cannot hold the
    // width.
    static Pointer initWithPixelsData(void* data, std::size_t width, std::size_t height, std::size_t bytesPerRow);
    // Over memory that stays its owner's; originalData (may be null) is kept
    // alive as long as this buffer. Null when the bytes are missing or a row
    // cannot hold the width.
    static Pointer initWithPixelsDataWithoutFree(void* data, std::shared_ptr<_ZVImageBufferDataHolder> originalData,
                                                 std::size_t width, std::size_t height, std::size_t bytesPerRow);
    // With copyPixels, over a copy of all height × rowBytes bytes; without,
    // over the description's memory, freed with free when done only if
    // freeBufferPixelsWhenDone. Null when the description is missing, any of
    // its fields is zero or a row cannot hold the width (the memory is then
    // left to the caller).
    static Pointer initWithBGRAvImageBuffer(const imagelib::BufferDescription* buffer, bool copyPixels,
                                            bool freeBufferPixelsWhenDone);

    ZVImageBuffer(ConstructionKey, std::shared_ptr<_ZVImageBufferDataHolder> data,
                  std::shared_ptr<_ZVImageBufferDataHolder> originalData, std::size_t width, std::size_t height,
                  std::size_t rowBytes);
    ZVImageBuffer(const ZVImageBuffer&) = delete;
    ZVImageBuffer& operator=(const ZVImageBuffer&) = delete;

    void* bytes() const { return m_data ? m_data->bytes() : nullptr; }
    std::size_t rowBytes() const { return m_rowBytes; }
    std::size_t bufferWidth() const { return m_width; }
    std::size_t bufferHeight() const { return m_height; }
    const QString& _uuid() const { return m_uuid; }
    const std::shared_ptr<_ZVImageBufferDataHolder>& dataHolder() const { return m_data; }
    // The buffer as the image library takes it: {bytes, height, width, rowBytes}.
    imagelib::BufferDescription bufferDescription() const { return {bytes(), m_height, m_width, m_rowBytes}; }

    // Copies. Areas are in pixels with the origin at the first row, origin and
    // size truncated to whole pixels; what an area holds outside the buffer
    // comes out as zeros (fully transparent).

    // Same size and pixels, with a 64-byte multiple row length whatever the
    // source's.
    Pointer copy() const;
    // A new buffer of the area's size (initWithSize) holding the area.
    Pointer bufferWithCopyFromArea(const platform::Rect& area) const;
    // A buffer over this buffer's own memory for the part of the area inside
    // it, keeping this buffer's bytes alive; null when that part is empty.
    Pointer subbufferWithoutCopyFromArea(const platform::Rect& area) const;
    // The renderer's copy of an area: made here, filled on the rendering queue
    // while the caller waits. Without data, the new buffer stays zeroed.
    Pointer renderingSubbufferFromArea(const platform::Rect& area, platform::OperationQueue& renderingQueue) const;
    // Copies the area of the original buffer into the whole of this buffer.
    void _renderingSubbufferEndedAtArea(const platform::Rect& area, const ZVImageBuffer& originalBuffer);

    // The pixel's bytes as red = byte 2, green = byte 1, blue = byte 0, alpha =
    // byte 3, each / 255, not unpremultiplied; the point is rounded to the
    // nearest pixel. Empty outside the buffer.
    std::optional<QColor> getNSColorAtPoint(const platform::Point& point) const;

    // The bytes, height × rowBytes, neither copied nor owned: valid while the
    // buffer lives.
    QByteArray ZVOSF_NativePixelsDataNoCopy() const;

    // Cleared by the renderer on a new zoom-cache buffer until it is filled.
    bool _imageBufferHasData() const { return m_imageBufferHasData.load(); }
    void _setImageBufferHasData(bool hasData) { m_imageBufferHasData.store(hasData); }

private:
    static Pointer make(std::shared_ptr<_ZVImageBufferDataHolder> data,
                        std::shared_ptr<_ZVImageBufferDataHolder> originalData, std::size_t width,
                        std::size_t height, std::size_t rowBytes);
    static Pointer allocate(std::size_t width, std::size_t height, bool mustBeEmpty);
    void copyArea(const platform::Rect& area, const ZVImageBuffer& source);

    std::size_t m_width;
    std::size_t m_height;
    std::size_t m_rowBytes;
    std::shared_ptr<_ZVImageBufferDataHolder> m_data;
    // For a buffer over another buffer's memory: that buffer's holder.
    std::shared_ptr<_ZVImageBufferDataHolder> m_originalData;
    std::atomic<bool> m_imageBufferHasData{true};
    QString m_uuid;
};
