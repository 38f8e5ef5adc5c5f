#pragma once

// Several layer holders saved and restored as one, in the order given: a
// command that changes several layers saves one group before the change.
//
//   auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(selectedLayers);  // whole layers

#include "model/ZVLayerUndoHolder.h"

#include <QMetaType>

class ZVLayerUndoHolderGroup : public ZVUndoHolderProtocol {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVLayerUndoHolderGroup>;

    // One whole-layer holder per layer, saved at once.
    static Pointer undoHolderGroupWithLayers(const std::vector<IMBaseLayer::Pointer>& layers);
    // The same, not saved yet.
    static Pointer initWithLayers(const std::vector<IMBaseLayer::Pointer>& layers);
    // Around holders made elsewhere; the list is fixed from now on.
    static Pointer initWithUndoHoldersArray(HolderList holders);

    ZVLayerUndoHolderGroup(ConstructionKey, HolderList holders) : m_holders(std::move(holders)) {}

    void saveState() override;
    // Every holder's, in order; false when one of them failed.
    bool restoreState() override;

    bool isGroupHolder() const override { return true; }
    HolderList holders() const override { return m_holders; }
    std::vector<IMBaseLayer::Pointer> layers() const override;
    QString actionName() const override { return m_actionName; }
    void setActionName(const QString& actionName) override { m_actionName = actionName; }

private:
    const HolderList m_holders;
    QString m_actionName;
};

// Undo records of whole-image commands carry the group in a QVariant.
Q_DECLARE_METATYPE(ZVLayerUndoHolderGroup::Pointer)
