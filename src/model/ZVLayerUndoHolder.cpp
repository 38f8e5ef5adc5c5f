// oneTBB first: Qt's emit macro clashes with its headers.
#include "imagelib/RowBands.h"

#include "model/ZVLayerUndoHolder.h"

#include "imagelib/Copy.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/Error.h"
#include "platform/LocalizedString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* const ZVLayerUndoHolder::restoreFailureLine = "Zanvora: Failed to restore layer pixels holder undo state";

namespace {

// Rows of region blocks are padded like the rows of a buffer.
std::size_t paddedRowBytes(std::size_t width)
{
    // allignedBytesOf() sets the final length. An area 3 pixels wide holds 12 bytes of pixels per
    // row, and anything beyond them is padding. Saving and restoring a region must both use this
    // function, or their rows would no longer line up.
    return ZVImageBuffer::allignedBytesOf(width * 4);
}

bool isStillText(const IMBaseLayer& layer)
{
    return layer.isTextLayer();
}

} // namespace

ZVLayerUndoHolder::Pointer ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(IMBaseLayer::Pointer layer,
                                                                              const platform::Rect& region)
{
    Pointer holder = initWithLayer(std::move(layer), region);
    holder->saveState();
    return holder;
}

ZVLayerUndoHolder::Pointer ZVLayerUndoHolder::undoHolderWithFormerPixelsOfLayer(IMBaseLayer::Pointer layer,
                                                                                ZVImageBuffer::Pointer formerPixels)
{
    // The region is left at its default, the zero rectangle, so this counts as a whole-layer
    // holder and is restored by restoreWholeLayer().
    Pointer holder = initWithLayer(std::move(layer));
    // Without a bitmap layer or a buffer nothing is stored and the saved flag stays false. A
    // bitmap layer whose former pixels were null therefore reports a failure if it is restored.
    if (!holder->m_layer || !formerPixels || !std::dynamic_pointer_cast<IMBitmapLayer>(holder->m_layer))
        return holder;
    // restoreWholeLayer() accepts exactly the saved row length times the height of this rectangle,
    // so the former buffer must have as many rows as the layer has now.
    holder->m_layerRect = holder->m_layer->layerRect();
    if (const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(holder->m_layer.get()))
        holder->m_edgeType = mask->edgeType();
    holder->m_savedRowBytes = formerPixels->rowBytes();
    const auto length = qsizetype(holder->m_savedRowBytes * formerPixels->bufferHeight());
    // fromRawData() wraps the buffer's memory without owning it. That is why the buffer pointer
    // travels along as keepAlive: dropping it would leave the store reading freed memory.
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(formerPixels->bytes()), length);
    holder->storeBytes(bytes, std::move(formerPixels));
    return holder;
}

ZVLayerUndoHolder::Pointer ZVLayerUndoHolder::initWithLayer(IMBaseLayer::Pointer layer, const platform::Rect& region)
{
    // make_shared needs a public constructor, and the private key type keeps other code from
    // calling it. Shared ownership is required, since holders() relies on shared_from_this().
    return std::make_shared<ZVLayerUndoHolder>(ConstructionKey{}, std::move(layer), region);
}

ZVLayerUndoHolder::ZVLayerUndoHolder(ConstructionKey, IMBaseLayer::Pointer layer, const platform::Rect& region)
    : m_layer(std::move(layer)), m_undoHolderStoreID(ZVUndoStoreManager::uniqueStoreID()), m_region(region)
{
}

ZVLayerUndoHolder::~ZVLayerUndoHolder()
{
    // Also when the write failed: the store may still know the ID.
    releaseStoredBlock();
}

void ZVLayerUndoHolder::releaseStoredBlock()
{
    // The flag is cleared before the store is called, so a second call does nothing, and a block
    // that was already fetched back is not removed again.
    if (!m_holdsStoredBlock)
        return;
    m_holdsStoredBlock = false;
    ZVUndoStoreManager::sharedUndoStoreManager()->removeDataForStoreID(m_undoHolderStoreID);
}

ZVUndoHolderProtocol::HolderList ZVLayerUndoHolder::holders() const
{
    return {std::const_pointer_cast<ZVLayerUndoHolder>(shared_from_this())};
}

std::vector<IMBaseLayer::Pointer> ZVLayerUndoHolder::layers() const
{
    if (!m_layer)
        return {};
    return {m_layer};
}

// Saving.

void ZVLayerUndoHolder::saveState()
{
    if (!m_layer)
        return;
    // Taken before the text check, so savedLayerRect() is valid for text layers too, although
    // nothing else of them is saved.
    m_layerRect = m_layer->layerRect();
    if (isStillText(*m_layer))
        return;
    if (const auto group = std::dynamic_pointer_cast<IMGroupLayer>(m_layer)) {
        saveGroupStructure(*group);
        return;
    }
    if (std::dynamic_pointer_cast<IMBitmapLayer>(m_layer))
        saveBitmapPixels();
}

void ZVLayerUndoHolder::saveGroupStructure(const IMGroupLayer& group)
{
    // A repeated save replaces the earlier records instead of adding to them.
    m_groupLayerUndoLayers.clear();
    for (const IMBaseLayer::Pointer& layer : group.flatListOfSublayers()) {
        // The parent is asked for layer by layer, because the flat list can hold layers from
        // nested groups. The record keeps both layer and parent alive, even if the change takes
        // them out of the tree.
        const std::shared_ptr<IMGroupLayer> parent = layer->parentLayer();
        std::uint64_t index = 0;
        if (parent) {
            const auto& children = parent->sublayers();
            const auto found = std::find(children.begin(), children.end(), layer);
            if (found != children.end())
                index = std::uint64_t(found - children.begin());
        }
        m_groupLayerUndoLayers.emplace_back(layer, parent, index);
    }
}

void ZVLayerUndoHolder::saveBitmapPixels()
{
    const auto& bitmap = static_cast<const IMBitmapLayer&>(*m_layer);
    const ZVLayerPixelsHolder::Pointer& pixelsHolder = bitmap.layerPixelsHolder();
    if (const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(m_layer.get()))
        m_edgeType = mask->edgeType();
    // Pages the pixels in when they were paged out.
    const ZVImageBuffer::Pointer buffer = pixelsHolder ? pixelsHolder->_imageBuffer() : nullptr;
    // With no buffer, width and height become 0. A whole-layer save then has no bytes to store,
    // and a region save ends at the empty intersection before the null pointer is read.
    const auto* pixels = buffer ? static_cast<const char*>(buffer->bytes()) : nullptr;
    m_savedRowBytes = buffer ? buffer->rowBytes() : 0;
    const std::size_t width = buffer ? buffer->bufferWidth() : 0;
    const std::size_t height = buffer ? buffer->bufferHeight() : 0;

    QByteArray bytes;
    if (isWholeLayerHolder()) {
        if (pixels) {
            // Copied in bands: a layer can be hundreds of megabytes.
            bytes = QByteArray(qsizetype(m_savedRowBytes * height), Qt::Uninitialized);
            // The row length is passed as the width of one-byte pixels, so padding is copied along
            // with the pixels and the block has the very layout of the buffer. The const_cast is
            // there for the descriptor type; the source is only read.
            imagelib::copyPixels({const_cast<char*>(pixels), height, m_savedRowBytes, m_savedRowBytes},
                                 {bytes.data(), height, m_savedRowBytes, m_savedRowBytes},
                                 imagelib::PixelSize::planar8);
        }
    } else {
        // Clips the region to the layer: {-5, -5, 20, 20} on a 100 by 50 layer becomes {0, 0, 15,
        // 15}. The offsets below are converted to unsigned numbers, so they must not be negative.
        m_savedArea = platform::intersectionRect(platform::integralRect(m_region),
                                                 {0, 0, double(width), double(height)});
        // No block goes to the store here, so no answer will ever set the flag. It is set by hand,
        // or restoreBitmapPixels() would take this for a failed write.
        if (m_savedArea.size.width < 1 || m_savedArea.size.height < 1) {
            // Nothing of the layer to keep; the restore still re-frames it.
            m_stateSaved->store(true);
            return;
        }
        const auto x = std::size_t(m_savedArea.origin.x);
        const auto y = std::size_t(m_savedArea.origin.y);
        const auto areaWidth = std::size_t(m_savedArea.size.width);
        const auto areaHeight = std::size_t(m_savedArea.size.height);
        const std::size_t blockRowBytes = paddedRowBytes(areaWidth);
        bytes = QByteArray(qsizetype(blockRowBytes * areaHeight), Qt::Uninitialized);
        // Each row is written to its own place, so the bands can run in any order. With x = 10, y
        // = 5 and a width of 20, row 0 takes 80 bytes starting 40 bytes into layer row 5. The rest
        // of the block row is zeroed because the array starts uninitialized.
        imagelib::forEachRowBand(areaHeight, blockRowBytes, [&](std::size_t firstRow, std::size_t endRow) {
            for (std::size_t row = firstRow; row < endRow; ++row) {
                char* block = bytes.data() + row * blockRowBytes;
                std::memcpy(block, pixels + (y + row) * m_savedRowBytes + x * 4, areaWidth * 4);
                std::memset(block + areaWidth * 4, 0, blockRowBytes - areaWidth * 4);
            }
        });
    }
    storeBytes(bytes);
}

void ZVLayerUndoHolder::storeBytes(const QByteArray& bytes, std::shared_ptr<const void> keepAlive)
{
    if (bytes.isEmpty())
        return;
    // Set when the block is handed over, not when it is written, so the destructor has the store
    // drop the ID whatever the answer turns out to be.
    m_holdsStoredBlock = true;
    // The block keeps its bytes alive until the store has written them.
    ZVUndoStoreManager::sharedUndoStoreManager()->saveData(
        bytes, m_undoHolderStoreID, [stateSaved = m_stateSaved, bytes, keepAlive](bool stored) {
            // The callback owns the flag and not the holder. An answer that comes after the holder
            // is gone still writes to live memory.
            stateSaved->store(stored);
        });
}

// Restoring.

bool ZVLayerUndoHolder::restoreState()
{
    // Having nothing to put back counts as success, so such a layer does not make a whole group of
    // holders report failure.
    if (!m_layer || isStillText(*m_layer))
        return true;
    if (std::dynamic_pointer_cast<IMGroupLayer>(m_layer)) {
        restoreGroupStructure();
        return true;
    }
    if (std::dynamic_pointer_cast<IMBitmapLayer>(m_layer))
        return restoreBitmapPixels();
    return true;
}

// Works in three passes over the records: empty the groups, add each layer to its saved parent,
// then move each layer to its saved index. Adding must be finished for all records first, since an
// index is valid only once the siblings are back. The records hold the layers, so emptying a group
// does not destroy them.
void ZVLayerUndoHolder::restoreGroupStructure()
{
    const auto asGroup = [](const IMBaseLayer::Pointer& layer) { return std::dynamic_pointer_cast<IMGroupLayer>(layer); };
    for (const _LayerInfoHolder& record : m_groupLayerUndoLayers) {
        if (const auto parent = asGroup(record.parentLayer()))
            parent->removeAllSublayers();
        // A nested group that was empty when saved is nobody's recorded parent. It is emptied
        // through its own record, or layers added to it since would stay.
        if (const auto group = asGroup(record.layer()))
            group->removeAllSublayers();
    }
    for (const _LayerInfoHolder& record : m_groupLayerUndoLayers) {
        if (const auto parent = asGroup(record.parentLayer()))
            parent->addSublayer(record.layer());
    }
    for (const _LayerInfoHolder& record : m_groupLayerUndoLayers) {
        const auto parent = asGroup(record.parentLayer());
        if (!parent)
            continue;
        const auto& children = parent->sublayers();
        const auto found = std::find(children.begin(), children.end(), record.layer());
        // A layer the group refused to take back has no place to exchange.
        if (found == children.end() || record.index() >= children.size())
            continue;
        // If A, B, C were saved at 0, 1, 2 and the group now lists C, B, A, exchanging 2 and 0 for
        // A already gives A, B, C. Indexes within one parent differ, so a later exchange leaves
        // placed layers alone.
        parent->exchangeSublayerAtIndex(std::size_t(record.index()), std::size_t(found - children.begin()));
    }
    m_groupLayerUndoLayers.clear();
}

bool ZVLayerUndoHolder::restoreBitmapPixels()
{
    ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
    // The flag is set from a store thread. Reading it before this wait could mistake a write still
    // in progress for a failed one.
    store->waitForStoreID(m_undoHolderStoreID);
    // The flag is also false after an earlier restore, so a second attempt on a bitmap layer ends
    // here with a report.
    if (!m_stateSaved->load()) {
        reportRestoreFailure(ZVUndoStoreWriteFailedError,
                             ZVLocalizedString("Its saved pixels could not be kept in the temporary folder."));
        return false;
    }
    auto& bitmap = static_cast<IMBitmapLayer&>(*m_layer);
    const ZVLayerPixelsHolder::Pointer pixelsHolder = bitmap.layerPixelsHolder();
    if (!pixelsHolder) {
        reportRestoreFailure(ZVUndoStoreReadFailedError, ZVLocalizedString("The layer has no pixels."));
        return false;
    }
    if (auto* mask = dynamic_cast<IMLayerMaskProtocol*>(m_layer.get()))
        mask->setEdgeType(m_edgeType);

    const bool restored = isWholeLayerHolder() ? restoreWholeLayer(*pixelsHolder) : restoreRegion(*pixelsHolder);
    if (!restored) {
        // Each failing path has already fetched its block from the store, so another attempt could
        // not succeed.
        m_stateSaved->store(false);
        return false;
    }

    pixelsHolder->setImageBufferDirty(true);
    m_layer->setDirty(true);
    // Must follow restoreRegion(), which works out its shift from the origin the layer still has.
    // Setting the origin first would make that shift zero. Trimming comes afterwards and so starts
    // from the restored frame.
    m_layer->setLayerOrigin(m_layerRect.origin);
    if (auto* trimmable = dynamic_cast<ZVTrimableLayerProtocol*>(m_layer.get()))
        trimmable->trimLayer();
    m_stateSaved->store(false);
    return true;
}

bool ZVLayerUndoHolder::restoreWholeLayer(ZVLayerPixelsHolder& pixelsHolder)
{
    platform::Error error;
    const QByteArray data =
        ZVUndoStoreManager::sharedUndoStoreManager()->restoreAndReleaseDataForStoreID(m_undoHolderStoreID, &error);
    // Cleared even when reading failed, because the call also releases the ID and the destructor
    // should not ask for that again.
    m_holdsStoredBlock = false;
    // For a 100 by 50 layer saved with 448 bytes per row, the row check passes, as 448 is at least
    // 400, and the data must be exactly 22400 bytes.
    const auto width = std::size_t(m_layerRect.size.width);
    const auto height = std::size_t(m_layerRect.size.height);
    // Bytes that do not fill the saved rows would leave the layer half old.
    if (data.isEmpty() || m_savedRowBytes < width * 4 || std::uint64_t(data.size()) != m_savedRowBytes * height) {
        reportRestoreFailure(ZVUndoStoreReadFailedError, error.isNull() ? ZVLocalizedString("The saved pixels are incomplete.")
                                            : error.localizedDescription());
        return false;
    }
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(m_layerRect.size, false);
    if (!buffer || buffer->bufferWidth() < width || buffer->bufferHeight() < height) {
        reportRestoreFailure(ZVUndoStoreReadFailedError, ZVLocalizedString("There is not enough memory."));
        return false;
    }
    // Row by row: the new buffer's rows may be shorter than the saved ones
    // when the saved pixels lived in memory from elsewhere.
    auto* destination = static_cast<char*>(buffer->bytes());
    for (std::size_t row = 0; row < height; ++row)
        std::memcpy(destination + row * buffer->rowBytes(), data.constData() + row * m_savedRowBytes, width * 4);
    // The new buffer is put in after all rows are copied, so the failures above leave the layer's
    // present pixels in place.
    pixelsHolder._setImageBuffer(std::move(buffer));
    return true;
}

bool ZVLayerUndoHolder::restoreRegion(ZVLayerPixelsHolder& pixelsHolder)
{
    const platform::Rect present = m_layer->layerRect();
    // Saved origin minus present origin: 10 and 4 give 6. The detour through float rounds away
    // tiny errors, so 5.9999999999 becomes 6 where plain truncation would give 5.
    const auto dx = std::int64_t(float(m_layerRect.origin.x - present.origin.x));
    const auto dy = std::int64_t(float(m_layerRect.origin.y - present.origin.y));
    const auto savedWidth = std::uint64_t(m_layerRect.size.width);
    const auto savedHeight = std::uint64_t(m_layerRect.size.height);
    // Re-framing comes first because m_savedArea is measured in the saved frame. It is also done
    // when no pixels follow.
    pixelsHolder.extentImageToWidth(savedWidth, savedHeight, dx, dy);

    const platform::Rect area =
        platform::intersectionRect(m_savedArea, {0, 0, double(savedWidth), double(savedHeight)});
    if (area.size.width < 1 || area.size.height < 1)
        return true;

    platform::Error error;
    const QByteArray data =
        ZVUndoStoreManager::sharedUndoStoreManager()->restoreAndReleaseDataForStoreID(m_undoHolderStoreID, &error);
    m_holdsStoredBlock = false;
    const auto x = std::size_t(area.origin.x);
    const auto y = std::size_t(area.origin.y);
    const auto areaWidth = std::size_t(area.size.width);
    const auto areaHeight = std::size_t(area.size.height);
    // The row step comes from the saved area, not from the possibly narrower clipped one, because
    // the block was laid out with the saved width.
    const std::size_t blockRowBytes = paddedRowBytes(std::size_t(m_savedArea.size.width));
    // Fetched after the re-framing, so that the rows go into the buffer the layer has now.
    const ZVImageBuffer::Pointer buffer = pixelsHolder._imageBuffer();
    // The far corner must fit: x = 10 with a width of 20 needs a buffer at least 30 wide. Empty
    // data fails the size test, and the store's own error text is then preferred.
    if (!buffer || buffer->bufferWidth() < x + areaWidth || buffer->bufferHeight() < y + areaHeight
        || std::uint64_t(data.size()) < blockRowBytes * areaHeight) {
        reportRestoreFailure(ZVUndoStoreReadFailedError, error.isNull() ? ZVLocalizedString("The saved pixels are incomplete.")
                                            : error.localizedDescription());
        return false;
    }
    // The re-framed buffer has its own row length, which need not be the
    // saved one.
    auto* destination = static_cast<char*>(buffer->bytes());
    // Writes just the saved area; pixels outside it stay as the re-framing left them.
    for (std::size_t row = 0; row < areaHeight; ++row)
        std::memcpy(destination + (y + row) * buffer->rowBytes() + x * 4, data.constData() + row * blockRowBytes,
                    areaWidth * 4);
    return true;
}

void ZVLayerUndoHolder::reportRestoreFailure(int code, const QString& reason) const
{
    std::fprintf(stdout, "%s\n", restoreFailureLine);
    // Pushes the line out at once, even when stdout is buffered.
    std::fflush(stdout);
    const QString name = m_layer ? m_layer->name() : QString();
    const platform::Error error(
        ZVUndoStoreErrorDomain, code,
        {{platform::Error::LocalizedDescriptionKey,
          name.isEmpty() ? ZVLocalizedString("A layer could not be restored to its earlier state.")
                         : ZVLocalizedString("The layer “%1” could not be restored to its earlier state.").arg(name)},
         {platform::Error::LocalizedFailureReasonKey, reason}});
    ZVUndoStoreManager::sharedUndoStoreManager()->alertPresenter()->presentError(error);
}
