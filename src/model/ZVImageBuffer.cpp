// oneTBB first: Qt's emit macro clashes with its headers.
#include "imagelib/RowBands.h"

#include "model/ZVImageBuffer.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/TIFFDecoding.h"
#include "imagelib/ZVILConversion.h"
#include "platform/Log.h"
#include "platform/OperationQueue.h"

#include <QImage>
#include <QUuid>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kBufferAlignment = 64;
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
// From this length on, zero-filled blocks come from fresh pages; below it a
// clearing pass costs less than the mapping.
constexpr std::size_t kMappedLengthThreshold = std::size_t(1) << 18;
// What the allocator keeps of freed large blocks at most: four layers of
// 4096 × 4096 pixels.
constexpr std::size_t kKeptBlocksBytes = std::size_t(256) << 20;
constexpr double kLargestSide = double(std::numeric_limits<std::uint32_t>::max());

QString newUniqueID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A side of a size as the initialisers take it; NaN and negative sides are
// empty, sides beyond 32 bits are refused.
std::optional<std::size_t> side(double value)
{
    if (!(value > 0))
        return std::size_t(0);
    if (value > kLargestSide)
        return std::nullopt;
    return std::size_t(value);
}

// Rounded up in integer steps. Below 2^24, where a float holds every whole
// side, a fraction too small to show in a float (10.0000001) adds no pixel,
// as the single-precision rule has it; above, whole sides stay exact and any
// fraction adds one.
std::optional<std::size_t> roundedUpSide(double value)
{
    if (!(value > 0) || value > kLargestSide)
        return side(value);
    constexpr double kLargestExactFloatSide = 16777216; // 2^24
    const double whole = std::floor(value);
    const bool addsPixel = whole < kLargestExactFloatSide ? float(value) > float(whole) : value > whole;
    return side(addsPixel ? whole + 1 : whole);
}

std::optional<std::size_t> truncatedSide(double value)
{
    return side(std::trunc(value));
}

// a × b, or nothing when it does not fit.
std::optional<std::size_t> product(std::size_t a, std::size_t b)
{
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a)
        return std::nullopt;
    return a * b;
}

// Whether memory of that row length can hold rows of that width.
bool rowsHoldWidth(std::size_t width, std::size_t rowBytes)
{
    return width <= rowBytes / 4;
}

// Whole pixels of an area: origin and size truncated toward zero; an area
// with a side that is not a number holds nothing.
struct PixelArea {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

PixelArea pixelArea(const platform::Rect& area)
{
    const auto whole = [](double v) -> std::int64_t {
        if (!std::isfinite(v))
            return 0;
        return std::int64_t(std::clamp(std::trunc(v), -kLargestSide, kLargestSide));
    };
    return {whole(area.origin.x), whole(area.origin.y), std::max<std::int64_t>(0, whole(area.size.width)),
            std::max<std::int64_t>(0, whole(area.size.height))};
}

} // namespace

// Memory.

std::shared_ptr<_ZVImageBufferDataHolder> _ZVImageBufferDataHolder::within(void* bytes, std::size_t length,
                                                                            void* allocation)
{
    auto holder = std::make_shared<_ZVImageBufferDataHolder>(bytes, length, false);
    holder->m_allocation = allocation;
    return holder;
}

std::shared_ptr<_ZVImageBufferDataHolder> _ZVImageBufferDataHolder::mapped(void* bytes, std::size_t length,
                                                                            std::size_t mappedLength)
{
    auto holder = std::make_shared<_ZVImageBufferDataHolder>(bytes, length, false);
    holder->m_mappedLength = mappedLength;
    return holder;
}

std::shared_ptr<_ZVImageBufferDataHolder> _ZVImageBufferDataHolder::recycled(void* bytes, std::size_t length,
                                                                              std::size_t allocatedLength)
{
    auto holder = std::make_shared<_ZVImageBufferDataHolder>(bytes, length, false);
    holder->m_recycledLength = allocatedLength;
    return holder;
}

_ZVImageBufferDataHolder::~_ZVImageBufferDataHolder()
{
    if (m_recycledLength != 0)
        _ZVSharedImageBufferCache::sharedInstance()->recycle(m_bytes, m_recycledLength);
    else if (m_mappedLength != 0)
        munmap(m_bytes, m_mappedLength);
    else
        std::free(m_allocation);
}

_ZVSharedImageBufferCache* _ZVSharedImageBufferCache::sharedInstance()
{
    // Never destroyed: buffers held by other statics come back at exit.
    static auto* cache = new _ZVSharedImageBufferCache;
    return cache;
}

void _ZVSharedImageBufferCache::recycle(void* bytes, std::size_t allocatedLength)
{
    std::vector<void*> freed;
    {
        const std::lock_guard lock(m_mutex);
        if (allocatedLength > kKeptBlocksBytes) {
            freed.push_back(bytes);
        } else {
            m_kept.push_back({bytes, allocatedLength});
            m_keptBytes += allocatedLength;
            auto oldest = m_kept.begin();
            for (; m_keptBytes > kKeptBlocksBytes; ++oldest) {
                freed.push_back(oldest->bytes);
                m_keptBytes -= oldest->length;
            }
            m_kept.erase(m_kept.begin(), oldest);
        }
    }
    // Outside the lock: giving pages back to the kernel takes a while.
    for (void* block : freed)
        std::free(block);
}

void* _ZVSharedImageBufferCache::takeKeptBlock(std::size_t allocatedLength)
{
    const std::lock_guard lock(m_mutex);
    // The most recently freed first: its pages are the likeliest in the cache.
    for (auto block = m_kept.rbegin(); block != m_kept.rend(); ++block) {
        if (block->length == allocatedLength) {
            void* bytes = block->bytes;
            m_keptBytes -= block->length;
            m_kept.erase(std::next(block).base());
            return bytes;
        }
    }
    return nullptr;
}

void _ZVSharedImageBufferCache::freeKeptBlocks()
{
    std::vector<KeptBlock> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
        m_keptBytes = 0;
    }
    for (const KeptBlock& block : kept)
        std::free(block.bytes);
}

std::shared_ptr<_ZVImageBufferDataHolder> _ZVSharedImageBufferCache::dataHolderWithLength(std::size_t length,
                                                                                          bool mustBeEmpty)
{
    if (length == 0)
        return std::make_shared<_ZVImageBufferDataHolder>(nullptr, 0, false);
    // Large buffers sit on whole huge pages and ask for them: a layer of
    // 4096 × 4096 pixels is then 32 page faults instead of 16384. From 8 MB
    // up the last, partly used huge page costs at most a quarter more.
    const bool large = length >= 4 * kHugePageBytes;
    const std::size_t alignment = large ? kHugePageBytes : kBufferAlignment;
    if (length > std::numeric_limits<std::size_t>::max() - alignment)
        return nullptr;
    if (mustBeEmpty && length >= kMappedLengthThreshold) {
        // Fresh pages are zero already, and only the pages written to become
        // resident: a painting surface touches only where its dabs land.
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        if (length > std::numeric_limits<std::size_t>::max() - page)
            return nullptr;
        const std::size_t mapped = (length + page - 1) / page * page;
        void* bytes = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bytes == MAP_FAILED)
            return nullptr;
        return _ZVImageBufferDataHolder::mapped(bytes, length, mapped);
    }
    if (mustBeEmpty) {
        // calloc has no alignment of its own: room to move to the next 64 bytes.
        void* allocation = std::calloc(length + kBufferAlignment - 1, 1);
        if (allocation == nullptr)
            return nullptr;
        const auto address = reinterpret_cast<std::uintptr_t>(allocation);
        void* bytes = reinterpret_cast<void*>((address + kBufferAlignment - 1) & ~std::uintptr_t(kBufferAlignment - 1));
        return _ZVImageBufferDataHolder::within(bytes, length, allocation);
    }
    const std::size_t allocated = (length + alignment - 1) & ~(alignment - 1);
    if (large) {
        if (void* kept = takeKeptBlock(allocated))
            return _ZVImageBufferDataHolder::recycled(kept, length, allocated);
    }
    void* bytes = std::aligned_alloc(alignment, allocated);
    if (bytes == nullptr && large) {
        // Kept blocks of other lengths give way to a request that fails.
        freeKeptBlocks();
        bytes = std::aligned_alloc(alignment, allocated);
    }
    if (bytes == nullptr)
        return nullptr;
    if (!large)
        return std::make_shared<_ZVImageBufferDataHolder>(bytes, length, true);
    madvise(bytes, allocated, MADV_HUGEPAGE);
    return _ZVImageBufferDataHolder::recycled(bytes, length, allocated);
}

// Initialisers.

ZVImageBuffer::ZVImageBuffer(ConstructionKey, std::shared_ptr<_ZVImageBufferDataHolder> data,
                             std::shared_ptr<_ZVImageBufferDataHolder> originalData, std::size_t width,
                             std::size_t height, std::size_t rowBytes)
    : m_width(width)
    , m_height(height)
    , m_rowBytes(rowBytes)
    , m_data(std::move(data))
    , m_originalData(std::move(originalData))
    , m_uuid(newUniqueID())
{
}

ZVImageBuffer::Pointer ZVImageBuffer::make(std::shared_ptr<_ZVImageBufferDataHolder> data,
                                           std::shared_ptr<_ZVImageBufferDataHolder> originalData,
                                           std::size_t width, std::size_t height, std::size_t rowBytes)
{
    return std::make_shared<ZVImageBuffer>(ConstructionKey{}, std::move(data), std::move(originalData), width,
                                           height, rowBytes);
}

ZVImageBuffer::Pointer ZVImageBuffer::allocate(std::size_t width, std::size_t height, bool mustBeEmpty)
{
    const auto rowLength = product(width, 4);
    if (!rowLength || *rowLength > std::numeric_limits<std::size_t>::max() - 63)
        return nullptr;
    return initWithWidth(width, height, allignedBytesOf(*rowLength), mustBeEmpty);
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithWidth(std::size_t width, std::size_t height, std::size_t rowBytes,
                                                    bool mustBeEmpty)
{
    const auto length = product(rowBytes, height);
    if (!length || !rowsHoldWidth(width, rowBytes))
        return nullptr;
    auto data = _ZVSharedImageBufferCache::sharedInstance()->dataHolderWithLength(*length, mustBeEmpty);
    if (!data)
        return nullptr;
    return make(std::move(data), nullptr, width, height, rowBytes);
}

void ZVImageBuffer::clearRowEnds(const imagelib::BufferDescription& pixels)
{
    const std::size_t used = pixels.width * 4;
    if (pixels.data == nullptr || pixels.rowBytes <= used)
        return;
    for (std::size_t y = 0; y < pixels.height; ++y)
        std::memset(pixels.row(y) + used, 0, pixels.rowBytes - used);
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithSize(platform::Size size, bool mustBeEmpty)
{
    const auto width = roundedUpSide(size.width);
    const auto height = roundedUpSide(size.height);
    if (!width || !height)
        return nullptr;
    return allocate(*width, *height, mustBeEmpty);
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithTIFFData(const QByteArray& data, std::size_t maximumSide)
{
    Pointer buffer;
    // Every pixel is written by the decoder, which writes red, green, blue,
    // alpha; the buffer holds blue, green, red, alpha.
    const auto makeBuffer = [&buffer, maximumSide](std::size_t width, std::size_t height) {
        if (width > maximumSide || height > maximumSide)
            return imagelib::BufferDescription{};
        buffer = allocate(width, height, false);
        return buffer ? buffer->bufferDescription() : imagelib::BufferDescription{};
    };
    if (!imagelib::decodeTIFFInto(data.constData(), std::size_t(data.size()), makeBuffer,
                                  imagelib::kSwapFirstAndThirdChannel))
        return nullptr;
    clearRowEnds(buffer->bufferDescription());
    return buffer;
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const QImage picture = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Pointer buffer = allocate(std::size_t(picture.width()), std::size_t(picture.height()), false);
    if (!buffer)
        return nullptr;
    const imagelib::BufferDescription source{const_cast<uchar*>(picture.constBits()), std::size_t(picture.height()),
                                             std::size_t(picture.width()), std::size_t(picture.bytesPerLine())};
    imagelib::permuteChannels(source, buffer->bufferDescription(), imagelib::kSwapFirstAndThirdChannel);
    clearRowEnds(buffer->bufferDescription());
    return buffer;
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithSizeRGBA_pixels(platform::Size size, const void* RGBA_pixels)
{
    const auto width = truncatedSide(size.width);
    const auto height = truncatedSide(size.height);
    if (!width || !height)
        return nullptr;
    Pointer buffer = allocate(*width, *height, true);
    if (!buffer)
        return nullptr;
    ZV_ASSERT(RGBA_pixels != nullptr || buffer->bufferDescription().isEmpty(), "No pixels to copy into the buffer.");
    if (RGBA_pixels != nullptr) {
        const imagelib::BufferDescription packed{const_cast<void*>(RGBA_pixels), *height, *width, *width * 4};
        ZVILConversion::sharedInstance()->imageLibCopyRGBA8888(packed, buffer->bufferDescription());
    }
    return buffer;
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithPixelsData(void* data, std::size_t width, std::size_t height,
                                                         std::size_t bytesPerRow)
{
    const auto length = product(height, bytesPerRow);
    const bool usable = length && rowsHoldWidth(width, bytesPerRow) && (data != nullptr || *length == 0);
    ZV_ASSERT(usable, "Pixel memory missing or too short for its rows.");
    if (!usable) {
        std::free(data); // it was handed over
        return nullptr;
    }
    return make(std::make_shared<_ZVImageBufferDataHolder>(data, *length, true), nullptr, width, height,
                bytesPerRow);
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithPixelsDataWithoutFree(
    void* data, std::shared_ptr<_ZVImageBufferDataHolder> originalData, std::size_t width, std::size_t height,
    std::size_t bytesPerRow)
{
    const auto length = product(height, bytesPerRow);
    const bool usable = length && rowsHoldWidth(width, bytesPerRow) && (data != nullptr || *length == 0);
    ZV_ASSERT(usable, "Pixel memory missing or too short for its rows.");
    if (!usable)
        return nullptr;
    // The memory may end right after the last pixel of the last row (a
    // sub-buffer's does), so only that much is known to be there.
    const std::size_t known = height == 0 ? 0 : (height - 1) * bytesPerRow + width * 4;
    return make(std::make_shared<_ZVImageBufferDataHolder>(data, known, false), std::move(originalData), width,
                height, bytesPerRow);
}

ZVImageBuffer::Pointer ZVImageBuffer::initWithBGRAvImageBuffer(const imagelib::BufferDescription* buffer,
                                                               bool copyPixels, bool freeBufferPixelsWhenDone)
{
    if (buffer == nullptr || buffer->data == nullptr || buffer->height == 0 || buffer->width == 0
        || buffer->rowBytes == 0 || !rowsHoldWidth(buffer->width, buffer->rowBytes))
        return nullptr;
    const auto length = product(buffer->height, buffer->rowBytes);
    if (!length)
        return nullptr;
    if (!copyPixels)
        return make(std::make_shared<_ZVImageBufferDataHolder>(buffer->data, *length, freeBufferPixelsWhenDone),
                    nullptr, buffer->width, buffer->height, buffer->rowBytes);
    auto data = _ZVSharedImageBufferCache::sharedInstance()->dataHolderWithLength(*length, false);
    if (!data)
        return nullptr;
    std::memcpy(data->bytes(), buffer->data, *length);
    return make(std::move(data), nullptr, buffer->width, buffer->height, buffer->rowBytes);
}

// Copies.

ZVImageBuffer::Pointer ZVImageBuffer::copy() const
{
    Pointer buffer = allocate(m_width, m_height, false);
    if (buffer)
        buffer->copyArea({0, 0, double(m_width), double(m_height)}, *this);
    return buffer;
}

ZVImageBuffer::Pointer ZVImageBuffer::bufferWithCopyFromArea(const platform::Rect& area) const
{
    Pointer buffer = initWithSize(area.size, false);
    if (buffer)
        buffer->copyArea(area, *this);
    return buffer;
}

ZVImageBuffer::Pointer ZVImageBuffer::subbufferWithoutCopyFromArea(const platform::Rect& area) const
{
    const PixelArea whole = pixelArea(area);
    const std::int64_t x0 = std::max<std::int64_t>(0, whole.x);
    const std::int64_t y0 = std::max<std::int64_t>(0, whole.y);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(m_width), whole.x + whole.width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(m_height), whole.y + whole.height);
    if (x1 <= x0 || y1 <= y0)
        return nullptr;
    auto* start = static_cast<std::uint8_t*>(bytes()) + std::size_t(y0) * m_rowBytes + std::size_t(x0) * 4;
    return initWithPixelsDataWithoutFree(start, m_data, std::size_t(x1 - x0), std::size_t(y1 - y0), m_rowBytes);
}

ZVImageBuffer::Pointer ZVImageBuffer::renderingSubbufferFromArea(const platform::Rect& area,
                                                                 platform::OperationQueue& renderingQueue) const
{
    Pointer buffer = initWithSize(area.size, false);
    if (!buffer)
        return nullptr;
    bool copied = false;
    if (_imageBufferHasData()) {
        auto operation = platform::Operation::withBlock([&buffer, &copied, area, this] {
            buffer->_renderingSubbufferEndedAtArea(area, *this);
            copied = true;
        });
        operation->setQueuePriority(platform::QueuePriority::Normal);
        renderingQueue.addOperation(operation);
        operation->waitUntilFinished();
    }
    // No data to copy, or the queue dropped the copy: never hand out
    // uninitialised memory.
    if (!copied && buffer->bytes() != nullptr)
        std::memset(buffer->bytes(), 0, buffer->m_rowBytes * buffer->m_height);
    return buffer;
}

void ZVImageBuffer::_renderingSubbufferEndedAtArea(const platform::Rect& area, const ZVImageBuffer& originalBuffer)
{
    copyArea(area, originalBuffer);
}

// Fills the whole of this buffer from the area of the source: the part of the
// area inside the source is copied row by row, everything else, row padding
// included, becomes zero.
void ZVImageBuffer::copyArea(const platform::Rect& area, const ZVImageBuffer& source)
{
    if (bytes() == nullptr)
        return;
    const PixelArea whole = pixelArea(area);
    const auto width = std::int64_t(m_width);
    const auto height = std::int64_t(m_height);
    // The covered part, in this buffer's columns and rows.
    const std::int64_t left = std::clamp<std::int64_t>(-whole.x, 0, width);
    const std::int64_t top = std::clamp<std::int64_t>(-whole.y, 0, height);
    const std::int64_t right =
        std::clamp<std::int64_t>(std::min(whole.width, std::int64_t(source.m_width) - whole.x), left, width);
    const std::int64_t bottom =
        std::clamp<std::int64_t>(std::min(whole.height, std::int64_t(source.m_height) - whole.y), top, height);

    auto* out = static_cast<std::uint8_t*>(bytes());
    const auto* in = static_cast<const std::uint8_t*>(source.bytes());
    // One pass in bands: each row is written once, which also spreads the
    // first touch of new memory over the cores.
    imagelib::forEachRowBand(std::size_t(height), m_rowBytes, [&](std::size_t first, std::size_t end) {
        for (auto y = std::int64_t(first); y < std::int64_t(end); ++y) {
            std::uint8_t* row = out + std::size_t(y) * m_rowBytes;
            if (y < top || y >= bottom || right == left) {
                std::memset(row, 0, m_rowBytes);
                continue;
            }
            std::memset(row, 0, std::size_t(left) * 4);
            std::memcpy(row + left * 4,
                        in + std::size_t(whole.y + y) * source.m_rowBytes + std::size_t(whole.x + left) * 4,
                        std::size_t(right - left) * 4);
            std::memset(row + right * 4, 0, m_rowBytes - std::size_t(right) * 4);
        }
    });
}

// Reading.

std::optional<QColor> ZVImageBuffer::getNSColorAtPoint(const platform::Point& point) const
{
    const float x = std::round(float(point.x));
    const float y = std::round(float(point.y));
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || double(x) >= double(m_width)
        || double(y) >= double(m_height))
        return std::nullopt;
    const auto* pixel =
        static_cast<const std::uint8_t*>(bytes()) + std::size_t(y) * m_rowBytes + std::size_t(x) * 4;
    return QColor::fromRgb(pixel[2], pixel[1], pixel[0], pixel[3]);
}

QByteArray ZVImageBuffer::ZVOSF_NativePixelsDataNoCopy() const
{
    if (bytes() == nullptr)
        return {};
    const std::size_t length = std::min(m_rowBytes * m_height, m_data->length());
    return QByteArray::fromRawData(static_cast<const char*>(bytes()), qsizetype(length));
}
