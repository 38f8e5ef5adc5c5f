/*
 * Maintains one node of the layer tree, keeping the child list and each child's parent link in
 * step. Adding and inserting first check that no cycle would arise, then take the layer out of its
 * old parent, set the new link, change the list and mark the group dirty. Questions about the
 * rectangle, visibility and descendants recurse through nested groups. A layer mask is paired in
 * the same way, with a back link that is cleared when the mask is replaced or removed.
 */
#include "model/IMGroupLayer.h"

#include "model/IMBitmapLayerMask.h"
#include "platform/CollectionAdditions.h"
#include "platform/Log.h"

#include <QStringList>

#include <algorithm>

IMGroupLayer::IMGroupLayer(ConstructionKey key)
    : IMNonEditableLayer(key)
{
    // Written to the field directly, as setCompositeOperator would also mark the new group dirty.
    setCompositeOperatorField(63);
    // One second apart, so that the first thumbnail request always builds.
    m_lastThumbnailUpdate = currentTime();
    m_lastDirtyOp = m_lastThumbnailUpdate + 1;
}

IMGroupLayer::~IMGroupLayer()
{
    if (m_layerMask)
        m_layerMask->setMaskParentLayer(nullptr);
    // Children that live on elsewhere must not point at a group that is gone.
    for (const auto& child : m_sublayers)
        child->_setParentLayer(nullptr);
}

IMGroupLayer::Pointer IMGroupLayer::create()
{
    return std::make_shared<IMGroupLayer>(ConstructionKey{});
}

IMBaseLayer::Pointer IMGroupLayer::makeLayerOfSameClass() const
{
    return create();
}

void IMGroupLayer::copyStateTo(IMBaseLayer& copy) const
{
    IMNonEditableLayer::copyStateTo(copy);
    auto* group = dynamic_cast<IMGroupLayer*>(&copy);
    if (!group)
        return;
    // Children are copied too, not shared, since a layer has only one parent. Appending them in
    // order keeps the stack order, and addSublayer links each copy to the new group.
    for (const auto& child : m_sublayers)
        group->addSublayer(child->copy());
}

IMGroupLayer::LayerList IMGroupLayer::flatListOfSublayers() const
{
    LayerList list;
    appendFlatList(list);
    return list;
}

void IMGroupLayer::appendFlatList(LayerList& list) const
{
    forEachFlatSublayer([&list](const IMBaseLayer::Pointer& layer) { list.push_back(layer); });
}

// Compares addresses, going down into each nested group before the next sibling. The group itself
// does not count as its own child.
bool IMGroupLayer::containsChildLayer(const IMBaseLayer* layer) const
{
    if (!layer)
        return false;
    for (const auto& child : m_sublayers) {
        if (child.get() == layer)
            return true;
        if (const auto* group = dynamic_cast<const IMGroupLayer*>(child.get()); group && group->containsChildLayer(layer))
            return true;
    }
    return false;
}

// If A holds B, adding A to B is refused because A already contains B. Null is turned down without
// an assertion.
bool IMGroupLayer::canAdopt(const IMBaseLayer::Pointer& layer) const
{
    if (!layer)
        return false;
    const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get());
    if (layer.get() == this || (group && group->containsChildLayer(this))) {
        ZV_ASSERT(false, "A group can't hold itself or one of its ancestors");
        return false;
    }
    return true;
}

void IMGroupLayer::addSublayer(const IMBaseLayer::Pointer& layer)
{
    if (!canAdopt(layer))
        return;
    // This has to come before the new link is set: removeSublayer clears the parent, so the other
    // order would leave a listed child without one. A layer already in this group therefore moves
    // to the bottom, and an old parent that is another group becomes dirty as well.
    if (const auto oldParent = layer->parentLayer())
        oldParent->removeSublayer(layer);
    layer->_setParentLayer(std::static_pointer_cast<IMGroupLayer>(shared_from_this()));
    m_sublayers.push_back(layer);
    setDirty(true);
}

void IMGroupLayer::insertSublayer(const IMBaseLayer::Pointer& layer, std::size_t index)
{
    if (!canAdopt(layer))
        return;
    // A child of this group leaves a gap before it is put back, so its highest index is one lower.
    // In [a, b, c], a may go to 2 at most, giving [b, c, a], while a layer from elsewhere may go
    // to 3.
    const bool isOwnChild = std::find(m_sublayers.begin(), m_sublayers.end(), layer) != m_sublayers.end();
    // Checked before the layer leaves its old parent, so a bad index changes nothing.
    if (index > m_sublayers.size() - (isOwnChild ? 1 : 0)) {
        ZV_ASSERT(false, "insertSublayer: index beyond the number of children");
        return;
    }
    if (const auto oldParent = layer->parentLayer())
        oldParent->removeSublayer(layer);
    layer->_setParentLayer(std::static_pointer_cast<IMGroupLayer>(shared_from_this()));
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    setDirty(true);
}

void IMGroupLayer::exchangeSublayerAtIndex(std::size_t index, std::size_t otherIndex)
{
    if (index >= m_sublayers.size() || otherIndex >= m_sublayers.size()) {
        ZV_ASSERT(false, "exchangeSublayerAtIndex: index beyond the children");
        return;
    }
    std::swap(m_sublayers[index], m_sublayers[otherIndex]);
    setDirty(true);
}

void IMGroupLayer::moveSublayerAtIndex(std::size_t from, std::size_t to)
{
    if (from >= m_sublayers.size() || to > m_sublayers.size()) {
        ZV_ASSERT(false, "moveSublayerAtIndex: index beyond the children");
        return;
    }
    // Unlike in insertSublayer, the target is counted with the child still in place: in [a, b, c],
    // moving 0 to 2 puts a before c and gives [b, a, c].
    platform::moveObjectAtIndex(m_sublayers, from, to);
    setDirty(true);
}

void IMGroupLayer::removeSublayer(const IMBaseLayer::Pointer& layer)
{
    if (!layer)
        return;
    const auto found = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
    // A layer of another group keeps its parent: clearing it would corrupt that group.
    if (found == m_sublayers.end())
        return;
    // Keeps the layer alive until the group is done with it.
    const IMBaseLayer::Pointer removed = layer;
    // The link is cleared while the layer is still listed; the local pointer keeps it alive even
    // if the list held the last reference.
    removed->_setParentLayer(nullptr);
    m_sublayers.erase(found);
    setDirty(true);
}

void IMGroupLayer::removeSublayerAtIndex(std::size_t index)
{
    // This passes a reference into the list itself, which is why removeSublayer takes its own
    // pointer before erasing.
    if (index < m_sublayers.size())
        removeSublayer(m_sublayers[index]);
}

void IMGroupLayer::removeAllSublayers()
{
    // Walks a copy, because each removal erases from m_sublayers and would invalidate the loop's
    // iterators.
    const LayerList children = m_sublayers;
    for (const auto& child : children)
        removeSublayer(child);
    // Marks the group dirty even when it had no children.
    setDirty(true);
}

void IMGroupLayer::setDirty(bool dirty)
{
    IMNonEditableLayer::setDirty(dirty);
    // Clearing the flag leaves the time of the last change as it was.
    if (dirty)
        m_lastDirtyOp = currentTime();
}

void IMGroupLayer::setCompositeOperator(std::int32_t compositeOperator)
{
    if (compositeOperator == IMNonEditableLayer::compositeOperator())
        return;
    // Both fields are set directly, so setDirty does not run and m_lastDirtyOp keeps its time.
    setCompositeOperatorField(compositeOperator);
    setDirtyField(true);
}

platform::Rect IMGroupLayer::layerRect() const
{
    platform::Rect rect = platform::zeroRect;
    for (const auto& child : m_sublayers) {
        if (!child->isVisible())
            continue;
        // The zero rectangle stands for "nothing yet", so the first visible child replaces it and
        // the canvas origin is not drawn into the union. Children at (10, 10, 20, 20) and (50, 0,
        // 10, 10) give (10, 0, 50, 30).
        rect = rect == platform::zeroRect ? child->layerRect() : platform::unionRect(rect, child->layerRect());
    }
    return rect;
}

QVariantMap IMGroupLayer::ZVOSF_LayerCustomInfoDictionary() const
{
    QVariantMap info = IMNonEditableLayer::ZVOSF_LayerCustomInfoDictionary();
    info.insert(QStringLiteral("_IS_GROUP_LAYER_"), QStringLiteral("YES"));
    QStringList identifiers;
    for (const auto& layer : flatListOfSublayers())
        identifiers.append(layer->uniqueID());
    info.insert(QStringLiteral("_SUBLAYERS_IDS_"), identifiers);
    return info;
}

void IMGroupLayer::setHasLayerMask(bool hasLayerMask, IMMagickWand* magickWand)
{
    // Turning the mask on when there is one keeps that mask, and past this line turning it off
    // always finds one to detach.
    if (hasLayerMask == this->hasLayerMask())
        return;
    if (!hasLayerMask) {
        m_layerMask->setMaskParentLayer(nullptr);
        m_layerMask.reset();
        return;
    }
    setLayerMask(IMBitmapLayerMask::layerMaskForMagickWand(magickWand));
}

void IMGroupLayer::setLayerMask(std::shared_ptr<IMBitmapLayerMask> layerMask)
{
    if (layerMask == m_layerMask)
        return;
    // Only a first mask sets the link; swapping one mask for another keeps the current setting.
    if (!m_layerMask)
        m_isLinkedWithMask = true;
    if (m_layerMask)
        m_layerMask->setMaskParentLayer(nullptr);
    m_layerMask = std::move(layerMask);
    if (m_layerMask)
        m_layerMask->setMaskParentLayer(shared_from_this());
}

bool IMGroupLayer::hasAnyVisibleLayer() const
{
    // A visible group answers true even when it is empty or all its children are hidden. A hidden
    // one still answers true if a visible layer lies at any depth below it.
    if (isVisible())
        return true;
    for (const auto& child : m_sublayers) {
        if (const auto* group = dynamic_cast<const IMGroupLayer*>(child.get())) {
            if (group->hasAnyVisibleLayer())
                return true;
        } else if (child->isVisible()) {
            return true;
        }
    }
    return false;
}

QString IMGroupLayer::description() const
{
    // The two-argument form of arg fills both places in one pass, so a "%1" inside a layer's name
    // stays as typed.
    return QStringLiteral("%1, Name:%2").arg(IMNonEditableLayer::description(), name());
}
