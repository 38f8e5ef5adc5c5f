/*
 * Keeps a set of weakly held layers and makes each member point back to a group that owns the set.
 * Joining first absorbs the layer's previous group, then records the layer and sets its pointer.
 * Since copies share the set, a change made through one copy is seen by the others.
 */
#include "model/ZVLinkedLayersGroup.h"

#include "model/IMBaseLayer.h"

#include <algorithm>

ZVLinkedLayersGroup::ZVLinkedLayersGroup(ConstructionKey)
    : m_group(std::make_shared<MemberSet>())
{
}

ZVLinkedLayersGroup::Pointer ZVLinkedLayersGroup::newGroup()
{
    return std::make_shared<ZVLinkedLayersGroup>(ConstructionKey{});
}

void ZVLinkedLayersGroup::addLayer(const std::shared_ptr<IMBaseLayer>& layer)
{
    if (!layer)
        return;
    mergeWithGroup(layer->linkedLayersGroup());
    insertMember(layer);
    layer->setLinkedLayersGroup(shared_from_this());
}

void ZVLinkedLayersGroup::addLayers(const LayerList& layers)
{
    // Once one layer's old group is merged, its fellow members already point here, and merging
    // this group with itself changes nothing.
    for (const auto& layer : layers) {
        if (!layer)
            continue;
        mergeWithGroup(layer->linkedLayersGroup());
        layer->setLinkedLayersGroup(shared_from_this());
    }
    for (const auto& layer : layers) {
        if (layer)
            insertMember(layer);
    }
}

void ZVLinkedLayersGroup::mergeWithGroup(const Pointer& other)
{
    if (!other)
        return;
    const Pointer self = shared_from_this();
    // linkedLayers() returns a separate list, so inserting is fine even when both groups share one
    // set.
    for (const auto& member : other->linkedLayers()) {
        member->setLinkedLayersGroup(self);
        insertMember(member);
    }
}

void ZVLinkedLayersGroup::removeLayer(const std::shared_ptr<IMBaseLayer>& layer)
{
    if (!layer)
        return;
    auto& members = m_group->layers;
    // An expired member locks to null and cannot match, as the layer is not null here.
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const std::weak_ptr<IMBaseLayer>& member) { return member.lock() == layer; });
    if (found == members.end())
        return;
    members.erase(found);
    // Comes last, because the layer's pointer may be the one keeping this group alive.
    layer->setLinkedLayersGroup(nullptr);
}

void ZVLinkedLayersGroup::removeLayers(const LayerList& layers)
{
    for (const auto& layer : layers)
        removeLayer(layer);
}

ZVLinkedLayersGroup::LayerList ZVLinkedLayersGroup::linkedLayers() const
{
    LayerList layers;
    for (const auto& member : m_group->layers) {
        if (auto layer = member.lock())
            layers.push_back(std::move(layer));
    }
    return layers;
}

ZVLinkedLayersGroup::Pointer ZVLinkedLayersGroup::copy() const
{
    auto group = newGroup();
    // Replaces the empty set from the constructor. The layers keep pointing to their present
    // group.
    group->m_group = m_group;
    return group;
}

void ZVLinkedLayersGroup::insertMember(const std::shared_ptr<IMBaseLayer>& layer)
{
    auto& members = m_group->layers;
    // Layers that have gone are dropped on the way.
    std::erase_if(members, [](const std::weak_ptr<IMBaseLayer>& member) { return member.expired(); });
    const bool present = std::any_of(members.begin(), members.end(),
                                     [&](const std::weak_ptr<IMBaseLayer>& member) { return member.lock() == layer; });
    if (!present)
        members.push_back(layer);
}
