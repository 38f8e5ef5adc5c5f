#pragma once

// A layer group: an inner node of a document's layer tree. It holds its
// children top first (index 0 is the front of the stack, the last index the
// bottom), owns them, and is their parent (a weak link in each child). Its
// rectangle is the union of its visible children; it can carry a layer mask.
// The default blend code of a group is 63 (Pass Through).
//
//   auto group = IMGroupLayer::create();
//   group->addSublayer(bottom);          // appended: the bottom of the stack
//   group->insertSublayer(top, 0);       // index 0: the front
//   group->moveSublayerAtIndex(0, 2);    // inserted before the old index 2

#include "model/IMLayerProtocols.h"
#include "model/IMNonEditableLayer.h"

#include <cstddef>
#include <vector>

class IMGroupLayer : public IMNonEditableLayer, public IMMaskableLayerProtocol {
public:
    using Pointer = std::shared_ptr<IMGroupLayer>;
    using LayerList = std::vector<IMBaseLayer::Pointer>;

    explicit IMGroupLayer(ConstructionKey key);
    ~IMGroupLayer() override;

    static Pointer create();
    // A new empty group.
    static Pointer newLayer() { return create(); }

    // The children array itself, top first.
    const LayerList& sublayers() const { return m_sublayers; }
    // Every descendant, depth first: each child in stack order, a group
    // directly followed by its own flat list.
    LayerList flatListOfSublayers() const;
    LayerList flatOrderedListOfSublayers() const { return flatListOfSublayers(); }
    // The same order without building the list: for walks on every drag event.
    template <class Visit>
    void forEachFlatSublayer(Visit&& visit) const
    {
        for (const auto& child : m_sublayers) {
            visit(child);
            // Only groups answer isGroupLayer, and asking beats a cast.
            if (child->isGroupLayer())
                static_cast<const IMGroupLayer*>(child.get())->forEachFlatSublayer(visit);
        }
    }
    // Whether the layer is anywhere below this group.
    bool containsChildLayer(const IMBaseLayer* layer) const;
    bool containsChildLayer(const IMBaseLayer::Pointer& layer) const { return containsChildLayer(layer.get()); }

    // Each marks this group dirty. A layer in another group is taken out of
    // it first. Null, this group itself or one of its ancestors is refused
    // (an ancestor would make the tree a cycle).
    // Appends: the bottom of the stack.
    void addSublayer(const IMBaseLayer::Pointer& layer);
    // The index counts after the layer was taken out of its old parent; one
    // beyond the count fails an assertion and changes nothing.
    void insertSublayer(const IMBaseLayer::Pointer& layer, std::size_t index);
    // Parents are unchanged. Indices outside the children fail an assertion
    // and change nothing.
    void exchangeSublayerAtIndex(std::size_t index, std::size_t otherIndex);
    // The target counts positions before the child is taken out: the child
    // is inserted before the child that stood at `to` (to may equal the count).
    void moveSublayerAtIndex(std::size_t from, std::size_t to);
    // Only a child of this group is removed; its parent link is cleared.
    void removeSublayer(const IMBaseLayer::Pointer& layer);
    // Nothing for an index at or beyond the count.
    void removeSublayerAtIndex(std::size_t index);
    void removeAllSublayers();

    // Also notes the time of the last change when set dirty.
    void setDirty(bool dirty) override;
    // Any code is kept, 63 included; a change marks only the group itself
    // dirty, not its ancestors.
    void setCompositeOperator(std::int32_t compositeOperator) override;

    // The union of the visible children's rectangles (zero rectangle without
    // visible children); a group moves by moving its children.
    platform::Rect layerRect() const override;
    platform::Point layerOrigin() const override { return layerRect().origin; }
    platform::Size layerSize() const override { return layerRect().size; }
    void setLayerOrigin(platform::Point) override {}

    // Adds "_IS_GROUP_LAYER_" = "YES" and "_SUBLAYERS_IDS_" (the flat list's IDs).
    QVariantMap ZVOSF_LayerCustomInfoDictionary() const override;

    void setHasLayerMask(bool hasLayerMask, IMMagickWand* magickWand = nullptr) override;
    bool hasLayerMask() const override { return bool(m_layerMask); }
    bool isEditingMask() const override { return m_isEditingMask; }
    void setIsEditingMask(bool isEditingMask) override { m_isEditingMask = isEditingMask; }
    bool isLinkedWithMask() const override { return m_isLinkedWithMask; }
    void setIsLinkedWithMask(bool isLinkedWithMask) override { m_isLinkedWithMask = isLinkedWithMask; }
    std::shared_ptr<IMBitmapLayerMask> layerMask() const override { return m_layerMask; }
    // A group without a mask becomes linked with the new one. The old mask
    // loses its back link; the new one names this group.
    void setLayerMask(std::shared_ptr<IMBitmapLayerMask> layerMask) override;

    // Whether the group is visible, or else one of its children is (a child
    // group answering this same question).
    bool hasAnyVisibleLayer() const;

    // "<description>, Name:<name>".
    QString description() const override;
    bool isGroupLayer() const override { return true; }

    // Times in seconds since the reference date, for the stacked thumbnail.
    double _lastDirtyOp() const { return m_lastDirtyOp; }
    double _lastThumbnailUpdate() const { return m_lastThumbnailUpdate; }
    // The children's thumbnails stacked, the topmost ten at most, rebuilt
    // when the group was marked dirty since; the empty-group picture when
    // no child shows.
    ZVThumbnailImage::Pointer thumbnailWithImageSize(platform::Size imageSize, ZVThumbnailDelegate* delegate) override;

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    bool canAdopt(const IMBaseLayer::Pointer& layer) const;
    void appendFlatList(LayerList& list) const;

    LayerList m_sublayers;
    double m_lastDirtyOp = 0;
    double m_lastThumbnailUpdate = 0;
    ZVThumbnailImage::Pointer m_cachedThumbnail;
    bool m_isLinkedWithMask = false;
    std::shared_ptr<IMBitmapLayerMask> m_layerMask;
    bool m_isEditingMask = false;
};
