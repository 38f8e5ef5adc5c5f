// Clipping masks: which layers may carry the mark, the command that creates
// or releases marks for the selection, its menu item, and the check before
// each reload that quietly releases marks the tree no longer allows.

#include "layers_palette/ZVLayersController.h"

#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"

#include <QAction>

#include <algorithm>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;

// This key sits in the same map as the entries named by layer ID, so whoever walks the map has to
// skip it.
const QString kMadeClipping = QStringLiteral("madeClipping");
const QString kLayers = QStringLiteral("layers");
const QString kValue = QStringLiteral("value");

// Null for a null layer and for kinds of layer that cannot carry the mark. The other helpers build
// on this.
IMClippingMaskProtocol* clippingOf(const LayerPointer& layer)
{
    return dynamic_cast<IMClippingMaskProtocol*>(layer.get());
}

bool isClipping(const LayerPointer& layer)
{
    const IMClippingMaskProtocol* clipping = clippingOf(layer);
    return clipping && clipping->isClippingMaskLayer();
}

// The layers of the selection that can carry the mark.
LayerList clippingCandidates(const LayerList& selected)
{
    LayerList list;
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(list),
                 [](const LayerPointer& layer) { return clippingOf(layer) != nullptr; });
    return list;
}

// A layer is counted at most once: canBecome covers only layers that do not have the mark yet, so
// the two numbers can be added and compared.
struct ClippingCounts {
    int clipping = 0;
    int canBecome = 0;
};

ClippingCounts countClipping(const LayerList& list)
{
    ClippingCounts counts;
    for (const auto& layer : list) {
        if (isClipping(layer))
            ++counts.clipping;
        else if (ZVLayersController::canLayerBecomeClippingMask(layer))
            ++counts.canBecome;
    }
    return counts;
}

QString clippingActionName(bool made, std::size_t count)
{
    if (made)
        return count == 1 ? ZVLocalizedString("Create Clipping Mask") : ZVLocalizedString("Create Clipping Masks");
    return count == 1 ? ZVLocalizedString("Release Clipping Mask") : ZVLocalizedString("Release Clipping Masks");
}

} // namespace

// Siblings run from top to bottom, so the next index is the layer below. With A, B, group G and C
// in one parent, A may clip to B, B may not because G is below it, and C may not because it is
// last. Only the position and the kinds of layer count, not the marks already set.
bool ZVLayersController::canLayerBecomeClippingMask(const LayerPointer& layer)
{
    if (!clippingOf(layer) || dynamic_cast<const IMLayerMaskProtocol*>(layer.get()))
        return false;
    const auto parent = layer->parentLayer();
    if (!parent)
        return false;
    const LayerList& siblings = parent->sublayers();
    const auto at = std::find(siblings.begin(), siblings.end(), layer);
    // The bottom of its group has nothing to clip to; a group below cannot be clipped to.
    if (at == siblings.end() || at + 1 == siblings.end())
        return false;
    return !(*(at + 1))->isGroupLayer();
}

// Stores the present mark of each layer under its ID, so it has to be called before any mark is
// changed.
QVariantMap ZVLayersController::_clippingMaskUndoDictionaryForLayers(const LayerList& layers)
{
    QVariantMap record;
    for (const auto& layer : layers)
        record.insert(layer->uniqueID(), isClipping(layer));
    return record;
}

void ZVLayersController::toggleClippingMask(QWidget*)
{
    const LayerList list = clippingCandidates(selectedLayersForPropertiesChangingList());
    const ClippingCounts counts = countClipping(list);
    // Taken before the loop below changes the marks. It covers the layers that stay as they are
    // too, for which undo merely sets the same value again.
    QVariantMap record = _clippingMaskUndoDictionaryForLayers(list);
    if (!list.empty() && counts.clipping + counts.canBecome > 0) {
        // Ties create.
        const bool release = counts.canBecome < counts.clipping;
        std::size_t changed = 0;
        for (const auto& layer : list) {
            if (release && isClipping(layer)) {
                clippingOf(layer)->setIsClippingMaskLayer(false);
                ++changed;
            } else if (!release && !isClipping(layer) && canLayerBecomeClippingMask(layer)) {
                clippingOf(layer)->setIsClippingMaskLayer(true);
                ++changed;
            }
        }
        // A step is registered only when a mark really changed. The number of changed layers, not
        // of selected ones, picks the singular or plural name.
        if (changed >= 1) {
            record.insert(kMadeClipping, !release);
            registerUndo(&ZVLayersController::_defaultToggleClippingMaskUndo, record,
                         clippingActionName(!release, changed));
        }
    }
    redrawList();
    imageChanged();
}

// Uses the same counts and the same rule for ties as toggleClippingMask, so the text announces the
// direction the command takes for these layers. A null item is allowed and only asks whether the
// command is enabled.
bool ZVLayersController::validateClippingMaskMenuItem(QAction* item) const
{
    LayerList editable;
    for (const auto& layer : selectedLayersForPropertiesChangingList())
        if (layer->isEditableLayer())
            editable.push_back(layer);
    const ClippingCounts counts = countClipping(editable);
    const bool enabled = counts.clipping + counts.canBecome > 0;
    const bool release = enabled && counts.canBecome < counts.clipping;
    if (item)
        item->setText(release ? ZVLocalizedString("Release Clipping Mask") : ZVLocalizedString("Create Clipping Mask"));
    return enabled;
}

void ZVLayersController::_defaultToggleClippingMaskUndo(const QVariantMap& record)
{
    // Kept unchanged for the inverse, so undo and redo of a creation both bear the name of a
    // creation.
    const bool made = record.value(kMadeClipping).toBool();
    std::vector<std::pair<LayerPointer, bool>> marks;
    LayerList layers;
    for (auto entry = record.begin(); entry != record.end(); ++entry) {
        if (entry.key() == kMadeClipping)
            continue;
        // Layers are looked up by ID, and those no longer in the document drop out. They are
        // collected first and changed later, because the inverse record has to be read from the
        // marks as they stand now.
        if (LayerPointer layer = layerWithID(entry.key()); layer && clippingOf(layer)) {
            layers.push_back(layer);
            marks.emplace_back(std::move(layer), entry.value().toBool());
        }
    }
    QVariantMap inverse = _clippingMaskUndoDictionaryForLayers(layers);
    inverse.insert(kMadeClipping, made);
    for (const auto& [layer, mark] : marks)
        clippingOf(layer)->setIsClippingMaskLayer(mark);
    registerUndo(&ZVLayersController::_defaultToggleClippingMaskUndo, inverse, clippingActionName(made, layers.size()));
    redrawList();
    imageChanged();
}

// One pass is enough: whether a layer may be marked depends on its place in the tree and not on
// other marks, so releasing one layer cannot make another mark invalid.
void ZVLayersController::validateCurrentClippingMasks()
{
    LayerList released;
    for (const auto& layer : layers()) {
        if (isClipping(layer) && !canLayerBecomeClippingMask(layer)) {
            clippingOf(layer)->setIsClippingMaskLayer(false);
            released.push_back(layer);
        }
    }
    // No name of its own: the repair joins the step of the change that caused it.
    if (!released.empty())
        registerUndo(&ZVLayersController::_undoClippingMaskState,
                     {{kLayers, QVariant::fromValue(released)}, {kValue, true}});
}

// One value serves the whole list because validateCurrentClippingMasks collects only layers whose
// mark it has just cleared. Undo gets true and sets the marks again, then registers false for
// redo, and so on in turn.
void ZVLayersController::_undoClippingMaskState(const QVariantMap& record)
{
    const auto layers = record.value(kLayers).value<LayerList>();
    const bool value = record.value(kValue).toBool();
    for (const auto& layer : layers)
        if (IMClippingMaskProtocol* clipping = clippingOf(layer))
            clipping->setIsClippingMaskLayer(value);
    redrawList();
    registerUndo(&ZVLayersController::_undoClippingMaskState, {{kLayers, record.value(kLayers)}, {kValue, !value}});
}
