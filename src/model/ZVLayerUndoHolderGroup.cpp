/*
 * Builds one undo holder per layer, or takes over a ready list, and passes saving and restoring on
 * to each in list order. The list must not contain null holders, as they are called without a
 * check.
 */
#include "model/ZVLayerUndoHolderGroup.h"

ZVLayerUndoHolderGroup::Pointer ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(
    const std::vector<IMBaseLayer::Pointer>& layers)
{
    Pointer group = initWithLayers(layers);
    group->saveState();
    return group;
}

ZVLayerUndoHolderGroup::Pointer ZVLayerUndoHolderGroup::initWithLayers(const std::vector<IMBaseLayer::Pointer>& layers)
{
    HolderList holders;
    holders.reserve(layers.size());
    for (const IMBaseLayer::Pointer& layer : layers)
        holders.push_back(ZVLayerUndoHolder::initWithLayer(layer));
    return initWithUndoHoldersArray(std::move(holders));
}

ZVLayerUndoHolderGroup::Pointer ZVLayerUndoHolderGroup::initWithUndoHoldersArray(HolderList holders)
{
    return std::make_shared<ZVLayerUndoHolderGroup>(ConstructionKey{}, std::move(holders));
}

void ZVLayerUndoHolderGroup::saveState()
{
    for (const auto& holder : m_holders)
        holder->saveState();
}

bool ZVLayerUndoHolderGroup::restoreState()
{
    bool restored = true;
    // The restore stands to the left of &&, so it runs even after an earlier holder has failed.
    // Swapping the operands would skip the remaining layers.
    for (const auto& holder : m_holders)
        restored = holder->restoreState() && restored;
    return restored;
}

std::vector<IMBaseLayer::Pointer> ZVLayerUndoHolderGroup::layers() const
{
    std::vector<IMBaseLayer::Pointer> layers;
    layers.reserve(m_holders.size());
    for (const auto& holder : m_holders) {
        // Holders without a layer are left out, so positions here need not match those in
        // m_holders.
        if (holder->layer())
            layers.push_back(holder->layer());
    }
    return layers;
}
