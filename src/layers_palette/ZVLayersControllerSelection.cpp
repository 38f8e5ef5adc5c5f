// The selected-layers service: which layers a command means, and the layer
// queries other parts of the program ask the palette.

#include "layers_palette/ZVLayersController.h"

#include "document/ZVDocument.h"
#include "imagelib/Transparency.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLinkedLayersGroup.h"

#include <algorithm>
#include <unordered_set>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;

// Works out which layers a command acts on, and answers whether a layer shows or holds visible
// pixels. Selected outline rows are the usual starting point. selectedLayersForDocument turns them
// into a list for general commands, swapping masks for their parents or adding linked layers as
// its flags ask. transform_layersToTransform first gathers widely, then prunes by how many plain
// pixel layers it found. Both build on appendUnlessPresent, which keeps first-seen order, so the
// order of the gathering steps shapes the result.
IMMaskableLayerProtocol* maskable(const LayerPointer& layer) { return dynamic_cast<IMMaskableLayerProtocol*>(layer.get()); }

// Null means "not a layer mask with a parent". A null layer, a layer that is no mask and a mask
// without the mask protocol all give it, so callers need no checks of their own.
LayerPointer maskParent(const LayerPointer& layer)
{
    const auto* mask = layer && layer->isMaskLayer() ? dynamic_cast<IMLayerMaskProtocol*>(layer.get()) : nullptr;
    return mask ? mask->maskParentLayer() : nullptr;
}

bool contains(const LayerList& layers, const LayerPointer& layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// Null layers are ignored, so a mask or parent lookup can be passed straight in. Duplicates are
// found by pointer identity, not by content.
void appendUnlessPresent(LayerList& layers, const LayerPointer& layer)
{
    if (layer && !contains(layers, layer))
        layers.push_back(layer);
}

bool isUnrasterizedText(const LayerPointer& layer) { return layer->isTextLayer(); }

// A layer mask counts as visible when its parent is.
bool countsAsVisible(const LayerPointer& layer)
{
    if (const auto parent = maskParent(layer))
        return parent->isVisible();
    return layer->isVisible();
}

} // namespace

LayerList ZVLayersController::_selectedLayersInOutlineViewForDocument(const ZVDocument* document) const
{
    // Rows stand for the palette's own document only.
    LayerList rows;
    if (!m_outlineView || !m_mainDocument || (document && document != m_mainDocument))
        return rows;
    for (const qint64 row : m_outlineView->selectedRowIndexes()) {
        auto layer = m_outlineView->itemAtRow(int(row));
        if (!layer)
            continue;
        // While a layer's mask is being edited, its row stands for the mask instead of the layer.
        // The layer is moved only in the other branch, because maskableLayer still points into it
        // here.
        if (const auto* maskableLayer = maskable(layer);
            maskableLayer && maskableLayer->hasLayerMask() && maskableLayer->isEditingMask() && maskableLayer->layerMask())
            rows.push_back(maskableLayer->layerMask());
        else
            rows.push_back(std::move(layer));
    }
    return rows;
}

LayerList ZVLayersController::selectedLayersForDocument(ZVDocument* document, bool includeMasks, bool withLinked,
                                                        bool forEditing) const
{
    ZVDocument* target = document ? document : m_mainDocument;
    if (!target)
        return {};
    IMMagickWand& model = target->magickWand();
    IMSelectionServices* selection = model.selectionController();
    LayerList list;
    // Selection content wins over the quick mask, and the quick mask over the rows. In quick mask
    // mode without a current mask the list stays empty; it does not fall back to the rows.
    if (forEditing && selection && selection->hasSelectionContent()) {
        list.push_back(selection->selectionContentLayer());
    } else if (forEditing && model.isQuickMaskMode()) {
        if (model.currentMask())
            list.push_back(model.currentMask());
    } else {
        list = _selectedLayersInOutlineViewForDocument(target);
    }
    // Filtering comes before linking, so a mask linked to a listed layer can still join in the
    // next step.
    if (!includeMasks)
        list = masksFilteredOutArrayFromArray(list);
    if (withLinked)
        list = _arrayWithLinkedLayersIncludedFromLayersArray(list);
    // Without forEditing the list comes from rows alone, and rows exist only for m_mainDocument. A
    // non-empty list here therefore means that target is that document. Layers are replaced in
    // place, so the list keeps its length and order.
    if (!forEditing && !list.empty()) {
        IMSelectionServices* shownSelection =
            m_mainDocument ? m_mainDocument->magickWand().selectionController() : nullptr;
        for (auto& layer : list) {
            if (const auto parent = maskParent(layer))
                layer = parent;
            else if (layer->isSelectionMoveLayer() && shownSelection)
                if (auto carrier = shownSelection->_layerWithSelectionContentLayerAttached())
                    layer = std::move(carrier);
        }
    }
    return list;
}

// A mask is replaced by its parent rather than dropped: a list of A's mask followed by A becomes
// just A. A mask without a parent stays as it is.
LayerList ZVLayersController::masksFilteredOutArrayFromArray(const LayerList& layers)
{
    LayerList filtered;
    for (const auto& layer : layers) {
        const auto parent = maskParent(layer);
        appendUnlessPresent(filtered, parent ? parent : layer);
    }
    return filtered;
}

// The passes run in a fixed order: parents of linked masks, sublayers, link members, linked masks.
// With group G holding A, A linked to B, and B linked with its mask M, the list grows from G to G,
// A, then G, A, B, then G, A, B, M. A group that first arrives as a link member is not opened,
// since the sublayer pass is over by then.
LayerList ZVLayersController::_arrayWithLinkedLayersIncludedFromLayersArray(const LayerList& layers)
{
    LayerList gathered;
    for (const auto& layer : layers)
        appendUnlessPresent(gathered, layer);
    // Each pass walks a copy, because appending to the list being walked could invalidate its
    // iterators.
    for (const auto& layer : LayerList(gathered)) {
        const auto parent = maskParent(layer);
        const auto* parentMaskable = maskable(parent);
        if (parentMaskable && parentMaskable->isLinkedWithMask())
            appendUnlessPresent(gathered, parent);
    }
    for (const auto& layer : LayerList(gathered))
        if (const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get()))
            for (const auto& sublayer : group->flatListOfSublayers())
                appendUnlessPresent(gathered, sublayer);
    for (const auto& layer : LayerList(gathered))
        if (const auto& link = layer->linkedLayersGroup())
            for (const auto& member : link->linkedLayers())
                appendUnlessPresent(gathered, member);
    for (const auto& layer : LayerList(gathered))
        if (const auto* maskableLayer = maskable(layer);
            maskableLayer && maskableLayer->hasLayerMask() && maskableLayer->isLinkedWithMask())
            appendUnlessPresent(gathered, maskableLayer->layerMask());
    return gathered;
}

// A layer inside a hidden group does not show, whatever its own flag says:
// Merge Visible leaves it where it is, with its pixels.
LayerList ZVLayersController::visibleLayers() const
{
    // The whole chain of parents is checked, so one hidden group at any depth is enough to leave
    // the layer out.
    auto shows = [](const LayerPointer& layer) {
        for (IMBaseLayer* at = layer.get(); at; at = at->parentLayer().get())
            if (!at->isVisible())
                return false;
        return true;
    };
    LayerList visible;
    for (const auto& layer : layers())
        if (shows(layer))
            visible.push_back(layer);
    return visible;
}

// Width comes before height in the parameters but after it in the braces below. Both are plain
// sizes, so a swap would compile unnoticed.
bool ZVLayersController::isBufferEmpty(const std::uint8_t* bytes, std::size_t width, std::size_t height,
                                       std::size_t rowBytes)
{
    return !imagelib::hasVisiblePixels({const_cast<std::uint8_t*>(bytes), height, width, rowBytes});
}

bool ZVLayersController::isLayerEmpty(const IMBaseLayer& layer, bool)
{
    // The selection never changes the answer. An unrasterized text layer is
    // asked for its rendering in pixels; one without a rendering is empty.
    auto* bitmap = layer.isBitmapLayer() ? dynamic_cast<IMBitmapLayer*>(const_cast<IMBaseLayer*>(&layer)) : nullptr;
    // A layer that is not a bitmap layer is never reported as empty.
    if (!bitmap)
        return false;
    const ZVLayerPixelsHolder::Pointer pixels
        = bitmap->isTextLayer() ? bitmap->TT_rasterizedLayerPixelsHolder() : bitmap->layerPixelsHolder();
    if (!pixels)
        return bitmap->isTextLayer();
    ZVLayerPixelsHolder& holder = *pixels;
    return isBufferEmpty(static_cast<const std::uint8_t*>(holder.bytes()), holder.getImageWidth(),
                         holder.getImageHeight(), holder.rowBytes());
}

// Unlike _selectedLayersInOutlineViewForDocument, this returns the row's own layer even while its
// mask is being edited. transform_layersToTransform adds masks itself and needs the layer to find
// them.
LayerList ZVLayersController::transform_selectedLayersOnly() const
{
    LayerList rows;
    if (!m_outlineView || !m_mainDocument)
        return rows;
    for (const qint64 row : m_outlineView->selectedRowIndexes())
        if (auto layer = m_outlineView->itemAtRow(int(row)))
            rows.push_back(std::move(layer));
    return rows;
}

// Gathers candidates, applies the rules for one or several true layers, then the caller's skip
// flags. Without a model it returns early and leaves trueLayersCount unwritten, so the caller
// should initialise it.
LayerList ZVLayersController::transform_layersToTransform(bool skipTextLayers, bool skipSelectionLayers,
                                                          bool skipLayerMaskLayers, bool skipQuickMaskLayers,
                                                          bool skipGroups, int* trueLayersCount) const
{
    LayerList list;
    IMMagickWand* model = magickWand();
    if (!model)
        return list;
    IMSelectionServices* selection = model->selectionController();
    if (selection && selection->hasSelection())
        appendUnlessPresent(list, selection->selectionLayer());
    // In quick mask mode the selected rows play no part; only the current mask joins the selection
    // layer, if there is one.
    if (model->isQuickMaskMode()) {
        appendUnlessPresent(list, model->currentMask());
    } else {
        const LayerList rows = transform_selectedLayersOnly();
        for (const auto& layer : rows) {
            appendUnlessPresent(list, layer);
            const auto* maskableLayer = maskable(layer);
            // For a single selected group whose unlinked mask is being edited, link members and
            // sublayers stay out. The list gets the group and, further down, its mask. Neither is
            // a true layer, so no count rule removes the group; only skipGroups does.
            const bool movesMaskOnly = rows.size() == 1 && layer->isGroupLayer() && maskableLayer &&
                                       !maskableLayer->isLinkedWithMask() && maskableLayer->isEditingMask();
            if (movesMaskOnly)
                continue;
            if (const auto& link = layer->linkedLayersGroup())
                for (const auto& member : link->linkedLayers())
                    appendUnlessPresent(list, member);
            // A hidden group is listed itself but does not bring in its sublayers.
            if (const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get()); group && layer->isVisible())
                for (const auto& sublayer : group->flatOrderedListOfSublayers())
                    appendUnlessPresent(list, sublayer);
        }
        // Masks are added whether linked or not; the count rules below decide which of them stay.
        for (const auto& layer : LayerList(list))
            if (const auto* maskableLayer = maskable(layer); maskableLayer && maskableLayer->hasLayerMask())
                appendUnlessPresent(list, maskableLayer->layerMask());
        // One visible entry keeps the whole list, hidden layers included. With none, everything
        // goes, even the selection layer added earlier.
        if (std::none_of(list.begin(), list.end(), countsAsVisible))
            list.clear();
    }
    const int count = _trueLayersCountOf(list);
    const auto remove = [&list](auto&& predicate) {
        list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
    };
    // With one true layer, an unlinked pair is reduced to the half being edited. For layer L with
    // unlinked mask M, editing the mask removes L and keeps M, otherwise M goes and L stays. A
    // linked pair stays whole.
    if (count == 1) {
        remove([](const LayerPointer& layer) {
            if (layer->isSelectionLayer())
                return false;
            if (const auto* maskableLayer = maskable(layer); maskableLayer && maskableLayer->hasLayerMask())
                return !maskableLayer->isLinkedWithMask() && maskableLayer->isEditingMask();
            if (const auto* parent = maskable(maskParent(layer)))
                return !parent->isLinkedWithMask() && !parent->isEditingMask();
            return false;
        });
    } else if (count >= 2) {
        // With several true layers, unlinked masks go even if one is being edited: L1, its
        // unlinked mask and L2 become L1 and L2. The selection layer goes too, though it stays
        // when the count is one.
        remove([](const LayerPointer& layer) {
            if (layer->isSelectionLayer())
                return true;
            const auto* parent = maskable(maskParent(layer));
            return parent && !parent->isLinkedWithMask();
        });
    }
    // The skip flags come after the count rules, so what the caller leaves out cannot change which
    // rule applied.
    remove([&](const LayerPointer& layer) {
        return (skipTextLayers && isUnrasterizedText(layer)) || (skipSelectionLayers && layer->isSelectionLayer()) ||
               (skipLayerMaskLayers && layer->isMaskLayer() && maskParent(layer)) ||
               (skipQuickMaskLayers && layer->isQuickMask()) || (skipGroups && layer->isGroupLayer());
    });
    // Counted again, because removals may have changed it. If L was dropped in favour of its mask,
    // the count was 1 above but is 0 here.
    if (trueLayersCount)
        *trueLayersCount = _trueLayersCountOf(list);
    return list;
}

// Counts layers that are not quick masks, selection layers, text, groups or masks. The output
// array is cleared first, so it must not be the same list as the input.
int ZVLayersController::_trueLayersCountOf(const LayerList& layers, LayerList* trueLayersArray)
{
    if (trueLayersArray)
        trueLayersArray->clear();
    int count = 0;
    for (const auto& layer : layers) {
        if (layer->isQuickMask() || layer->isSelectionLayer() || isUnrasterizedText(layer) || layer->isGroupLayer() ||
            layer->isMaskLayer())
            continue;
        ++count;
        if (trueLayersArray)
            trueLayersArray->push_back(layer);
    }
    return count;
}
