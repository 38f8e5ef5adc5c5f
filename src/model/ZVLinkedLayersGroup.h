#pragma once

// Layers linked so that they move and transform together, independently of
// the layer tree. Every member points to its link group (linkedLayersGroup);
// the group knows its members weakly, so a group whose last member has left
// is released with the last layer that points to it. A copy of a group
// shares the same members.
//
//   auto link = ZVLinkedLayersGroup::newGroup();
//   link->addLayer(a);   // a's previous link group, if any, is merged in first
//   link->addLayer(b);   // a and b now share `link`

#include <memory>
#include <vector>

class IMBaseLayer;

class ZVLinkedLayersGroup : public std::enable_shared_from_this<ZVLinkedLayersGroup> {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVLinkedLayersGroup>;
    using LayerList = std::vector<std::shared_ptr<IMBaseLayer>>;

    explicit ZVLinkedLayersGroup(ConstructionKey);

    static Pointer newGroup();

    // Merges the layer's present link group into this one, then adds it.
    void addLayer(const std::shared_ptr<IMBaseLayer>& layer);
    // The same for each layer.
    void addLayers(const LayerList& layers);
    // Every member of the other group joins this one and points to it; the
    // other group object itself is not changed. Nothing for none.
    void mergeWithGroup(const Pointer& other);
    // A member leaves and its link group is cleared; a layer that is not a
    // member is left as it is.
    void removeLayer(const std::shared_ptr<IMBaseLayer>& layer);
    void removeLayers(const LayerList& layers);

    // In no defined order.
    LayerList linkedLayers() const;

    // A new group object over the same member set.
    Pointer copy() const;

private:
    struct MemberSet {
        std::vector<std::weak_ptr<IMBaseLayer>> layers;
    };

    void insertMember(const std::shared_ptr<IMBaseLayer>& layer);

    std::shared_ptr<MemberSet> m_group;
};
