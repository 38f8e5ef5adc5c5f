#pragma once

// Undo holders: the state of a layer that a change is about to destroy,
// saved before the change and put back by the undo handler. The pixels of a
// bitmap layer (or of a part of it) go to the undo store under the holder's
// store ID; the structure of a group stays in memory.
//
//   auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, region);
//   ... change the layer ...
//   // the undo handler, later:
//   auto redo = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, sameCanvasArea);
//   holder->restoreState();
//
// A holder saves once and restores at most once. Main thread; the store
// answers from its own threads, so a restore first waits for the block.

#include "model/IMBaseLayer.h"
#include "model/ZVImageBuffer.h"
#include "platform/Geometry.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IMGroupLayer;
class ZVLayerPixelsHolder;
class ZVLayerUndoHolder;

// What the default undo handlers ask of a holder or a group of holders.
class ZVUndoHolderProtocol {
public:
    using HolderList = std::vector<std::shared_ptr<ZVLayerUndoHolder>>;

    virtual ~ZVUndoHolderProtocol() = default;

    virtual void saveState() = 0;
    // False when saved pixels could not be put back (the person is told).
    virtual bool restoreState() = 0;
    virtual bool isGroupHolder() const = 0;
    // The layer holders, in order: the holder itself for a layer holder.
    virtual HolderList holders() const = 0;
    virtual std::vector<IMBaseLayer::Pointer> layers() const = 0;
    // A null name leaves the undo group's name as it is.
    virtual QString actionName() const = 0;
    virtual void setActionName(const QString& actionName) = 0;
};

// One descendant of a saved group: the group that held it and its index there.
class _LayerInfoHolder {
public:
    _LayerInfoHolder(IMBaseLayer::Pointer layer, IMBaseLayer::Pointer parentLayer, std::uint64_t index)
        : m_layer(std::move(layer)), m_parentLayer(std::move(parentLayer)), m_index(index) {}

    const IMBaseLayer::Pointer& layer() const { return m_layer; }
    const IMBaseLayer::Pointer& parentLayer() const { return m_parentLayer; }
    std::uint64_t index() const { return m_index; }

private:
    IMBaseLayer::Pointer m_layer;
    IMBaseLayer::Pointer m_parentLayer;
    std::uint64_t m_index;
};

class ZVLayerUndoHolder : public ZVUndoHolderProtocol, public std::enable_shared_from_this<ZVLayerUndoHolder> {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVLayerUndoHolder>;

    // The log line of a failed restore.
    static const char* const restoreFailureLine; // "Zanvora: Failed to restore layer pixels holder undo state"

    // A holder that has saved the layer (the zero region: all of it; else
    // the region, in the layer's own pixels) at once.
    static Pointer undoHolderWithSavedStateOfLayer(IMBaseLayer::Pointer layer,
                                                   const platform::Rect& region = platform::zeroRect);
    // A whole-layer holder whose saved state is `formerPixels`, the buffer a
    // change put out of the layer instead of writing into it: kept as they
    // are, without a copy, until the store has them. Nothing may write into
    // them any more. The layer's present rectangle is the saved one.
    static Pointer undoHolderWithFormerPixelsOfLayer(IMBaseLayer::Pointer layer, ZVImageBuffer::Pointer formerPixels);
    // A holder that has not saved yet.
    static Pointer initWithLayer(IMBaseLayer::Pointer layer, const platform::Rect& region = platform::zeroRect);

    ZVLayerUndoHolder(ConstructionKey, IMBaseLayer::Pointer layer, const platform::Rect& region);
    // Lets the store drop a block that was never restored.
    ~ZVLayerUndoHolder() override;
    ZVLayerUndoHolder(const ZVLayerUndoHolder&) = delete;
    ZVLayerUndoHolder& operator=(const ZVLayerUndoHolder&) = delete;

    // Text layers that are still text are neither saved nor restored.
    void saveState() override;
    bool restoreState() override;

    bool isGroupHolder() const override { return false; }
    HolderList holders() const override;
    std::vector<IMBaseLayer::Pointer> layers() const override;
    const IMBaseLayer::Pointer& layer() const { return m_layer; }
    // The layer's rectangle in canvas pixels when the state was saved.
    const platform::Rect& savedLayerRect() const { return m_layerRect; }
    // In the layer's own pixels; the zero rectangle means the whole layer.
    const platform::Rect& region() const { return m_region; }
    QString actionName() const override { return m_actionName; }
    void setActionName(const QString& actionName) override { m_actionName = actionName; }
    const QString& undoHolderStoreID() const { return m_undoHolderStoreID; }
    bool isStateSaved() const { return m_stateSaved->load(); }

    // The store's answer once the block is written (any thread).
    void undoStoreManagerDidSaveData(bool stored) { m_stateSaved->store(stored); }

private:
    void saveGroupStructure(const IMGroupLayer& group);
    void saveBitmapPixels();
    // Hands the bytes to the store; `keepAlive` holds their memory until then.
    void storeBytes(const QByteArray& bytes, std::shared_ptr<const void> keepAlive = nullptr);
    void restoreGroupStructure();
    bool restoreBitmapPixels();
    bool restoreWholeLayer(ZVLayerPixelsHolder& pixelsHolder);
    bool restoreRegion(ZVLayerPixelsHolder& pixelsHolder);
    bool isWholeLayerHolder() const { return m_region == platform::zeroRect; }
    // Logs the failure line and tells the person.
    void reportRestoreFailure(int code, const QString& reason) const;
    void releaseStoredBlock();

    IMBaseLayer::Pointer m_layer;
    platform::Rect m_layerRect;
    // Set by the store's answer, which comes from one of its threads.
    std::shared_ptr<std::atomic<bool>> m_stateSaved = std::make_shared<std::atomic<bool>>(false);
    QString m_actionName;
    QString m_undoHolderStoreID;
    std::uint64_t m_savedRowBytes = 0;
    std::int32_t m_edgeType = 0;
    platform::Rect m_region;
    std::vector<_LayerInfoHolder> m_groupLayerUndoLayers;
    // The part of the region inside the layer when saved, whole pixels.
    platform::Rect m_savedArea;
    // A block was handed to the store and not fetched back yet.
    bool m_holdsStoredBlock = false;
};
