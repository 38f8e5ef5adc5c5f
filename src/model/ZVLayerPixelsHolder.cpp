/*
 * Keeps one image's pixels either in memory or in the undo store and moves them between the two on
 * demand. Code that needs the pixels goes through _imageBuffer(), which pages them in first and
 * may still answer null; the size is kept apart so it can be read while they are out. Operations
 * that make a new image build it completely, swap it in with _setImageBuffer() and then call
 * setImageBufferDirty(true), because the swap leaves the reduced copy in place. During paging, the
 * record is shared with the store's completion callback, and its lock guards the buffer handed
 * over there.
 */
#include "model/ZVLayerPixelsHolder.h"

#include "imagelib/Reflect.h"
#include "imagelib/Rotate.h"
#include "imagelib/ZVILResize.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

// The paging record: what the pixels were, where they went, and the buffer
// until the store has it safely on disk.
struct _ZVPixelsHolderFaultInfo {
    QString storeID;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Paged in again with the same row length, because the stored bytes include whatever padding
    // the rows had.
    std::uint64_t rowBytes = 0;
    double faultTime = 0;

    // Guards the buffer: the store's writer thread lets go of it once written.
    std::mutex lock;
    // Still set after the store has finished with the ID means the write failed, and
    // _restoreFromFault takes the pixels back from here.
    ZVImageBuffer::Pointer bufferBeingWritten;
};

namespace {

bool isMainThread()
{
    // Without an application object there is no main thread to compare with, so the calling thread
    // counts as it.
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

double secondsNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

ZVUndoStoreManager& undoStore()
{
    return *ZVUndoStoreManager::sharedUndoStoreManager();
}

// The bytes a buffer's rows span, when its memory is known to hold all of
// them; 0 otherwise (memory from elsewhere that ends after the last pixel).
std::uint64_t pageableLength(const ZVImageBuffer& buffer)
{
    if (buffer.bytes() == nullptr || !buffer.dataHolder())
        return 0;
    // Counts the last row in full. With 10 rows of 100 four-byte pixels and a row length of 416,
    // that is 4160 bytes; memory that ends after the last pixel has 4144 and gives 0.
    const std::uint64_t length = std::uint64_t(buffer.rowBytes()) * buffer.bufferHeight();
    return buffer.dataHolder()->length() >= length ? length : 0;
}


} // namespace

// Making and copying.

ZVLayerPixelsHolder::ZVLayerPixelsHolder(ConstructionKey, ZVImageBuffer::Pointer buffer)
    : m_imageBuffer(std::move(buffer))
{
    updateImageSize();
}

ZVLayerPixelsHolder::~ZVLayerPixelsHolder()
{
    _clearFaultInfoHolder();
}

ZVLayerPixelsHolder::Pointer ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::Pointer buffer)
{
    // make_shared needs a public constructor; the private ConstructionKey argument steers other
    // code to this factory.
    return std::make_shared<ZVLayerPixelsHolder>(ConstructionKey{}, std::move(buffer));
}

ZVLayerPixelsHolder::Pointer ZVLayerPixelsHolder::smallHolder()
{
    return initWithImageBuffer(ZVImageBuffer::initWithSize({1, 1}));
}

ZVLayerPixelsHolder::Pointer ZVLayerPixelsHolder::copy()
{
    // Goes through _imageBuffer() since m_imageBuffer is null while the pixels are out. The copy
    // gets a buffer of its own and no paging record, so the two holders page independently.
    const auto buffer = _imageBuffer();
    Pointer holder = initWithImageBuffer(buffer ? buffer->copy() : nullptr);
    holder->m_wantsAccelerateFramework = m_wantsAccelerateFramework;
    holder->m_preservesTransparency = m_preservesTransparency;
    holder->m_resolution = m_resolution;
    holder->m_resolutionUnits = m_resolutionUnits;
    holder->m_cacheHint = m_cacheHint;
    holder->m_isExportWandHolder = m_isExportWandHolder;
    return holder;
}

ZVLayerPixelsHolder::Pointer ZVLayerPixelsHolder::layerPixelsHolderFromArea(const platform::Rect& area)
{
    const auto buffer = _imageBuffer();
    return initWithImageBuffer(buffer ? buffer->bufferWithCopyFromArea(area) : nullptr);
}

// Pixels and size.

ZVImageBuffer::Pointer ZVLayerPixelsHolder::_imageBuffer()
{
    restoreFromFaultIfNeeded();
    return m_imageBuffer;
}

void* ZVLayerPixelsHolder::bytes()
{
    const auto buffer = _imageBuffer();
    return buffer ? buffer->bytes() : nullptr;
}

std::size_t ZVLayerPixelsHolder::rowBytes()
{
    const auto buffer = _imageBuffer();
    return buffer ? buffer->rowBytes() : 0;
}

// Must run after a change to m_isFault, the paging record or the buffer. While a fault has a
// record, the size comes from there, which is why paging out does not make the image look 0 × 0.
void ZVLayerPixelsHolder::updateImageSize()
{
    if (m_isFault && m_faultInfoHolder) {
        m_imageWidth = m_faultInfoHolder->width;
        m_imageHeight = m_faultInfoHolder->height;
    } else {
        m_imageWidth = m_imageBuffer ? std::uint32_t(m_imageBuffer->bufferWidth()) : 0;
        m_imageHeight = m_imageBuffer ? std::uint32_t(m_imageBuffer->bufferHeight()) : 0;
    }
}

void ZVLayerPixelsHolder::_setImageBuffer(ZVImageBuffer::Pointer buffer)
{
    // The same buffer again changes nothing, not even the dirty state. Code that edits the bytes
    // in place therefore has to mark the holder dirty itself.
    if (buffer == m_imageBuffer)
        return;
    m_imageBuffer = std::move(buffer);
    updateImageSize();
    m_isImageBufferDirty = true;
    m_imageBufferDirtyRect.reset();
    m_markedSinceCleared.reset();
}

void ZVLayerPixelsHolder::setImageBufferDirty(bool dirty)
{
    // Marking clean keeps m_markedSinceCleared, so the marks since a clearing go on adding up
    // across refills of the reduced copy. Marking dirty as a whole ends that knowledge, since any
    // pixel may now be nonzero.
    if (dirty) {
        _clearCacheBuffer();
        m_markedSinceCleared.reset();
    }
    m_isImageBufferDirty = dirty;
    m_imageBufferDirtyRect.reset();
}

void ZVLayerPixelsHolder::setImageBufferCleared()
{
    // A reduced copy of other pixels would still show them.
    _clearCacheBuffer();
    m_isImageBufferDirty = false;
    m_imageBufferDirtyRect.reset();
    // Engaged but empty: cleared, with no marks yet. An optional without a value would mean that
    // nothing is known about the pixels.
    m_markedSinceCleared = platform::zeroRect;
}

void ZVLayerPixelsHolder::setImageBufferDirtyInRect(const platform::Rect& rect)
{
    const platform::Rect part = platform::intersectionRect(
        platform::integralRect(rect), {0, 0, double(getImageWidth()), double(getImageHeight())});
    // A holder dirty as a whole has no dirty rectangle, and recording one would narrow it to a
    // part. Nothing is lost for m_markedSinceCleared, which is already unset in that state.
    if (platform::isEmptyRect(part) || (m_isImageBufferDirty && !m_imageBufferDirtyRect))
        return;
    m_imageBufferDirtyRect = m_imageBufferDirtyRect ? platform::unionRect(*m_imageBufferDirtyRect, part) : part;
    if (m_markedSinceCleared)
        m_markedSinceCleared = platform::unionRect(*m_markedSinceCleared, part);
    m_isImageBufferDirty = true;
}

void ZVLayerPixelsHolder::_clearCacheBuffer()
{
    m_buffersCache.reset();
}

// Zoom cache.

bool ZVLayerPixelsHolder::_shouldCacheIgnoringStateForZoom(float zoom) const
{
    // One long side is enough to qualify: 800 × 20 may be cached, 799 × 799 may not.
    if (getImageWidth() < 800 && getImageHeight() < 800)
        return false;
    return zoom < 0.95f;
}

bool ZVLayerPixelsHolder::shouldCacheForZoomLevel(float zoom) const
{
    return cachingEnabled() && _shouldCacheIgnoringStateForZoom(zoom);
}

float ZVLayerPixelsHolder::cacheLevelForZoom(float zoom) const
{
    if (!shouldCacheForZoomLevel(zoom))
        return 1.0f;
    // Comparing in double matters at the borders: 0.1f widens to slightly more than 0.1 and takes
    // the 0.2 step, while 0.25 is exact and takes it too.
    const double d = zoom;
    if (d <= 0.1)
        return 0.1f;
    if (d <= 0.25)
        return 0.2f;
    if (d < 0.5)
        return 0.4f;
    if (d < 0.6)
        return 0.5f;
    if (d < 0.75)
        return 0.7f;
    // From 0.75 up to 0.95 the level is the nearest tenth: 0.83 becomes 8.3, then 8, then 0.8.
    return std::max(std::round(zoom * 10.0f) / 10.0f, 0.1f);
}

ZVImageBuffer::Pointer ZVLayerPixelsHolder::bufferForCacheLevel(float zoom, bool* isNew, float* cacheLevel)
{
    const bool caches = shouldCacheForZoomLevel(zoom);
    ZV_ASSERT(caches, "Can not create cache for zoom level");
    if (!caches)
        return nullptr;
    const float level = cacheLevelForZoom(zoom);
    if (cacheLevel)
        *cacheLevel = level;
    // Zooms that share a level share the copy: 0.3 and 0.45 both give level 0.4 and key 40.
    // Another key replaces the entry below.
    const float key = 100.0f * level;
    if (m_buffersCache && m_buffersCache->key == key) {
        if (isNew)
            *isNew = false;
        return m_buffersCache->buffer;
    }
    auto buffer = ZVImageBuffer::initWithSize(
        {double(getImageWidth()) * double(level), double(getImageHeight()) * double(level)});
    // Stored before it has any content. The caller learns through isNew that it has to fill the
    // buffer; a failed allocation leaves the earlier entry alone.
    if (buffer)
        m_buffersCache = CacheEntry{key, buffer};
    if (isNew)
        *isNew = true;
    return buffer;
}

ZVImageBuffer::Pointer ZVLayerPixelsHolder::_imageBufferForThumbnail()
{
    // The smallest level present; with one copy at most, that copy.
    ZVImageBuffer::Pointer smallest;
    // Counts down, so the last match is the smallest level. The exact comparison works because 100
    // times each level rounds to a whole float, such as 70 for 0.7. A hit avoids touching the full
    // buffer.
    for (int key = 95; key >= 1; --key) {
        if (m_buffersCache && m_buffersCache->key == float(key))
            smallest = m_buffersCache->buffer;
    }
    return smallest ? smallest : _imageBuffer();
}

// Whole-image operations.

bool ZVLayerPixelsHolder::resizeImageToColumns(std::uint64_t columns, std::uint64_t rows, int interpolation)
{
    const auto old = _imageBuffer();
    if (!old || columns == 0 || rows == 0)
        return false;
    auto resized = ZVImageBuffer::initWithSize({double(columns), double(rows)});
    if (!resized)
        return false;
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(old->bufferDescription(), resized->bufferDescription(),
                                                        interpolation);
    // The swap leaves the reduced copy of the old size in place; the call after it empties the
    // cache. The other operations that replace the buffer use the same pair.
    _setImageBuffer(std::move(resized));
    setImageBufferDirty(true);
    return true;
}

bool ZVLayerPixelsHolder::rotateImageByDegreees(double degrees)
{
    float angle = float(degrees);
    // Whole turns off in one step: repeated subtraction never ends on huge
    // or infinite angles.
    if (std::isfinite(angle) && angle >= 360.0f)
        angle = std::fmod(angle, 360.0f);
    // A whole turn, such as 720, succeeds before the pixels are paged in and without making the
    // holder dirty.
    if (angle == 0.0f)
        return true;

    const auto old = _imageBuffer();
    imagelib::QuarterTurn turn = imagelib::QuarterTurn::half;
    if (angle != 180.0f) {
        // What passes here is 90 or 270, since 0 and 180 are already handled; negative, fractional
        // and infinite angles are refused. 450 has become 90 by now, and 270 / 90 = 3 selects the
        // counter-clockwise turn.
        const bool quarter = std::isfinite(angle) && angle > 0 && std::trunc(angle) == angle
            && std::fmod(angle, 90.0f) == 0.0f;
        ZV_ASSERT(quarter, "Pixels holder rotation by an angle that is not a quarter turn");
        if (!quarter)
            return false;
        // 90 turns clockwise, 270 counter-clockwise.
        turn = int(angle / 90.0f) == 1 ? imagelib::QuarterTurn::clockwise : imagelib::QuarterTurn::counterClockwise;
    }
    if (!old)
        return false;
    // A quarter turn exchanges the sides: 640 × 480 becomes 480 × 640. The turn goes into a
    // separate buffer, so a failure leaves the holder's pixels as they were.
    const bool swapsSides = turn != imagelib::QuarterTurn::half;
    const double width = double(swapsSides ? old->bufferHeight() : old->bufferWidth());
    const double height = double(swapsSides ? old->bufferWidth() : old->bufferHeight());
    auto rotated = ZVImageBuffer::initWithSize({width, height});
    if (!rotated
        || !imagelib::rotateQuarterTurns(old->bufferDescription(), rotated->bufferDescription(), turn,
                                         imagelib::PixelSize::fourChannel8))
        return false;
    _setImageBuffer(std::move(rotated));
    setImageBufferDirty(true);
    return true;
}

bool ZVLayerPixelsHolder::flopImage()
{
    // Mirrors in place, so the buffer pointer stays the same and setImageBufferDirty() has to
    // report the change.
    if (const auto buffer = _imageBuffer())
        imagelib::reflectHorizontal(buffer->bufferDescription(), imagelib::PixelSize::fourChannel8);
    setImageBufferDirty(true);
    return true;
}

bool ZVLayerPixelsHolder::flipImage()
{
    if (const auto buffer = _imageBuffer())
        imagelib::reflectVertical(buffer->bufferDescription(), imagelib::PixelSize::fourChannel8);
    setImageBufferDirty(true);
    return true;
}

bool ZVLayerPixelsHolder::extentImageToWidth(std::uint64_t width, std::uint64_t height, std::int64_t x, std::int64_t y,
                                             bool preserveContent)
{
    const auto old = _imageBuffer();
    if (width == 0 || height == 0)
        return false;
    ZVImageBuffer::Pointer extended;
    if (preserveContent) {
        if (!old)
            return false;
        // The same area would give the same pixels, so it answers false and leaves the holder
        // unmarked. A negative x adds room at the left: x = -10 with width 120 puts a 100-pixel
        // row between 10 transparent columns on each side.
        if (x == 0 && y == 0 && width == old->bufferWidth() && height == old->bufferHeight())
            return false;
        // The copy leaves transparent whatever the area holds outside the old pixels.
        extended = old->bufferWithCopyFromArea({double(x), double(y), double(width), double(height)});
    } else {
        extended = ZVImageBuffer::initWithSize({double(width), double(height)});
    }
    if (!extended)
        return false;
    _setImageBuffer(std::move(extended));
    setImageBufferDirty(true);
    return true;
}

// Paging.

void ZVLayerPixelsHolder::turnIntoFaultIfNeeded()
{
    if (!m_isFault)
        _turnIntoFault();
}

void ZVLayerPixelsHolder::restoreFromFaultIfNeeded()
{
    if (m_isFault)
        _restoreFromFault();
}

void ZVLayerPixelsHolder::_turnIntoFault()
{
    if (!m_imageBuffer)
        return;
    const std::uint64_t length = pageableLength(*m_imageBuffer);
    // Memory that does not span whole rows stays where it is.
    if (length == 0 || length > std::uint64_t(std::numeric_limits<qsizetype>::max()))
        return;
    // A new store ID follows, so a record left from before has to go first, together with its
    // stored data.
    _clearFaultInfoHolder();

    auto info = std::make_shared<_ZVPixelsHolderFaultInfo>();
    info->storeID = undoStore().uniqueStoreIDWithTag(QStringLiteral("pixelsHolderFault"));
    info->width = std::uint32_t(m_imageBuffer->bufferWidth());
    info->height = std::uint32_t(m_imageBuffer->bufferHeight());
    info->rowBytes = m_imageBuffer->rowBytes();
    info->faultTime = secondsNow();
    // The record needs its own reference before _setImageBuffer(nullptr) drops the holder's: the
    // QByteArray below wraps the memory without copying it.
    info->bufferBeingWritten = m_imageBuffer;
    m_faultInfoHolder = info;

    // The record keeps the bytes alive until the store has written them.
    const QByteArray data =
        QByteArray::fromRawData(static_cast<const char*>(m_imageBuffer->bytes()), qsizetype(length));
    // Set before the buffer is dropped, so that updateImageSize() takes the size from the record.
    // The callback captures the record and not the holder, so it can run after the holder is gone.
    m_isFault = true;
    undoStore().saveData(data, info->storeID, [info](bool stored) {
        // On the store's writer thread. Written: the memory goes. Not
        // written: the pixels stay in memory for the next access.
        ZVImageBuffer::Pointer written;
        // Declared after `written`, the lock is released before the buffer is, so the memory is
        // freed outside the lock.
        std::lock_guard lock(info->lock);
        if (stored)
            written = std::move(info->bufferBeingWritten);
    });
    // Drops the holder's reference and keeps the size; the reduced copy needs its own call, as the
    // swap does not touch it.
    _setImageBuffer(nullptr);
    _clearCacheBuffer();
}

void ZVLayerPixelsHolder::_restoreFromFault()
{
    const auto info = m_faultInfoHolder;
    if (!info) {
        m_isFault = false;
        return;
    }
    // Has to come before the record's buffer is looked at: until the store is done with the ID, a
    // buffer there says nothing about whether the write failed.
    undoStore().waitForStoreID(info->storeID);
    ZV_ASSERT(isMainThread(), "Restoring pixels holder from fault NOT from the main thread");

    ZVImageBuffer::Pointer restored;
    {
        std::lock_guard lock(info->lock);
        restored = std::move(info->bufferBeingWritten);
    }
    // The write failed: the pixels never left.
    if (!restored) {
        // The size and row length that were paged out, not cleared: the
        // stored bytes fill all of it.
        restored = ZVImageBuffer::initWithWidth(info->width, info->height, info->rowBytes, false);
        // For 640 × 480 with a row length of 2560 this is 1,228,800 bytes. The new buffer must
        // span exactly as many, or the stored rows would not line up with it.
        const std::uint64_t length = info->rowBytes * info->height;
        if (!restored || pageableLength(*restored) != length) {
            // Not enough memory: the pixels stay on disk for a later try.
            ZV_LOG(QStringLiteral("Not enough memory to page in %1 × %2 pixels").arg(info->width).arg(info->height));
            // m_isFault and the record stay, so this access gets a null buffer and the next one
            // tries again.
            return;
        }
        platform::Error error;
        if (!undoStore().restoreAndReleaseDataForStoreID(info->storeID, restored->bytes(), length, &error)) {
            // The buffer was made uncleared and may be partly filled, so it is zeroed to give an
            // empty layer of the old size. Paging then ends as usual, and the failure is reported
            // once instead of at each access.
            std::memset(restored->bytes(), 0, std::size_t(length));
            QVariantMap userInfo = error.userInfo();
            userInfo.insert(platform::Error::LocalizedDescriptionKey,
                            ZVLocalizedString("The pixels of a layer could not be read back from the temporary "
                                              "folder. The layer is empty now."));
            undoStore().presentErrorAtEndOfTurn(platform::Error(error.domain(), error.code(), userInfo));
        }
    }
    // Cleared before the swap so that updateImageSize() reads the restored buffer. The record goes
    // last, because clearing it also removes the stored data.
    m_isFault = false;
    _setImageBuffer(std::move(restored));
    _clearFaultInfoHolder();
}

void ZVLayerPixelsHolder::_clearFaultInfoHolder()
{
    if (!m_faultInfoHolder)
        return;
    // Moved to a local first: the store ID is still needed after the member is empty, and the size
    // is recomputed without the record.
    const auto info = std::move(m_faultInfoHolder);
    m_faultInfoHolder.reset();
    updateImageSize();
    undoStore().removeDataForStoreID(info->storeID);
}
