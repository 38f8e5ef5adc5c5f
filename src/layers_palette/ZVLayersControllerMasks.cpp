// Layer mask commands: adding and removing masks of the selected layers and
// enabling or disabling them. A removed mask lives on in its undo record, so
// undo gives back the same mask with its pixels.

#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersMaskAccess.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/LocalizedString.h"

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;
using MaskPointer = std::shared_ptr<IMBitmapLayerMask>;

// Keys of the undo records. The add and remove commands share one handler, which tells them apart
// by "add"; the show and hide commands share another, which goes by "show".
const QString kActionName = QStringLiteral("actionName");
const QString kChangedLayers = QStringLiteral("changedLayers");
const QString kAdd = QStringLiteral("add");
const QString kMasks = QStringLiteral("masks");
const QString kLayers = QStringLiteral("layers");
const QString kShow = QStringLiteral("show");

using zvlayers::maskableOf;
using zvlayers::maskOf;

// Turns the layer's mask off; the mask goes into `kept` under the layer's ID.
void takeMaskAway(const LayerPointer& layer, QVariantMap& kept)
{
    // Held here before the layer lets go of it. The shared pointer, and then its copy in `kept`,
    // keep the mask and its pixels alive once the layer no longer has it.
    const MaskPointer mask = maskOf(layer);
    // A layer without a mask leaves no entry, so giving back never meets an empty one from here.
    if (!mask)
        return;
    kept.insert(layer->uniqueID(), QVariant::fromValue(mask));
    maskableOf(layer)->setHasLayerMask(false);
    mask->setVisible(false);
}

} // namespace

// Gives a mask to each selected layer that can take one and has none, and registers one undo step
// for all of them together.
void ZVLayersController::addSelectedLayersMasks()
{
    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    LayerList changed;
    for (const auto& layer : masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList())) {
        IMMaskableLayerProtocol* maskable = maskableOf(layer);
        // Only layers that really gain a mask get past this test and into `changed`. A layer that
        // already had one must stay out, or undo would take its older mask away.
        if (!maskable || maskable->hasLayerMask() || layer->isMaskLayer())
            continue;
        // The floating content belongs in the layer before its mask is made.
        if (selection && selection->hasSelectionContent())
            selection->endSelectionContentMove();
        maskable->setHasLayerMask(true, model);
        // The mask is asked for again after it is switched on, and may be null, so it is tested
        // before use.
        if (const MaskPointer mask = maskable->layerMask())
            mask->setVisible(true);
        maskable->setIsEditingMask(true);
        changed.push_back(layer);
    }
    // With nothing changed no step is registered, which keeps an empty entry out of the undo menu.
    if (!changed.empty()) {
        const QString name =
            changed.size() == 1 ? ZVLocalizedString("Add Layer Mask") : ZVLocalizedString("Add Layer Masks");
        // The record carries no masks. The handler collects them at the moment of undo, so
        // whatever was painted into them since then is kept for redo.
        registerUndo(&ZVLayersController::_addRemoveLayerMaskUndo,
                     {{kActionName, name}, {kChangedLayers, QVariant::fromValue(changed)}, {kAdd, true}}, name);
    }
    redrawList();
    imageChanged();
}

// Works like adding, but the masks taken away travel in the undo record, since nothing else here
// holds on to them.
void ZVLayersController::removeSelectedLayersMasks()
{
    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    LayerList changed;
    QVariantMap masks;
    for (const auto& layer : masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList())) {
        if (!maskOf(layer))
            continue;
        // Floating content is settled while the layer still has its mask, before the mask is taken
        // away below.
        if (selection && selection->hasSelectionContent())
            selection->endSelectionContentMove();
        changed.push_back(layer);
        takeMaskAway(layer, masks);
    }
    if (!changed.empty()) {
        const QString name =
            changed.size() == 1 ? ZVLocalizedString("Remove Layer Mask") : ZVLocalizedString("Remove Layer Masks");
        // "add" is false here, so the handler takes the branch that puts the masks from the record
        // back on their layers.
        registerUndo(&ZVLayersController::_addRemoveLayerMaskUndo,
                     {{kActionName, name},
                      {kChangedLayers, QVariant::fromValue(changed)},
                      {kAdd, false},
                      {kMasks, masks}},
                     name);
    }
    if (model)
        model->clearRendererCache();
    redrawList();
    imageChanged();
}

// Serves undo and redo of both commands. Adding two masks registers add = true; undo takes both
// away and registers add = false with the two masks; redo sets those same objects again and
// registers add = true.
void ZVLayersController::_addRemoveLayerMaskUndo(const QVariantMap& record)
{
    const bool undoingAdd = record.value(kAdd).toBool();
    const auto changed = record.value(kChangedLayers).value<LayerList>();
    QVariantMap kept;
    if (undoingAdd) {
        for (const auto& layer : changed)
            takeMaskAway(layer, kept);
    } else {
        const QVariantMap masks = record.value(kMasks).toMap();
        // Goes by the masks and not by the changed layers: each entry's key is a layer ID, looked
        // up afresh in the document.
        for (auto entry = masks.begin(); entry != masks.end(); ++entry) {
            const LayerPointer layer = layerWithID(entry.key());
            IMMaskableLayerProtocol* maskable = maskableOf(layer);
            const auto mask = entry.value().value<MaskPointer>();
            // An entry without a maskable layer or without a mask is passed over, and the others
            // still get theirs.
            if (!maskable || !mask)
                continue;
            maskable->setLayerMask(mask);
            mask->setVisible(true);
        }
    }
    if (IMMagickWand* model = magickWand())
        model->clearRendererCache();
    const QString name = record.value(kActionName).toString();
    QVariantMap inverse{{kActionName, name}, {kChangedLayers, record.value(kChangedLayers)}, {kAdd, !undoingAdd}};
    // Masks are needed only when the next run has to give them back; after a restore they are on
    // their layers again.
    if (undoingAdd)
        inverse.insert(kMasks, kept);
    registerUndo(&ZVLayersController::_addRemoveLayerMaskUndo, inverse, name);
    redrawList();
    imageChanged();
}

void ZVLayersController::showSelectedLayersMasks() { setSelectedLayersMasksVisible(true); }

void ZVLayersController::hideSelectedLayersMasks() { setSelectedLayersMasksVisible(false); }

// Sets the mask's visibility only. The layer keeps its mask, so the record needs no pixels, just
// the layers and the flag.
void ZVLayersController::setSelectedLayersMasksVisible(bool show)
{
    LayerList changed;
    for (const auto& layer : masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList())) {
        // Selected layers without a mask are left out of both the change and the record.
        if (const MaskPointer mask = maskOf(layer)) {
            mask->setVisible(show);
            changed.push_back(layer);
        }
    }
    if (!changed.empty()) {
        const bool one = changed.size() == 1;
        const QString name = show ? (one ? ZVLocalizedString("Enable Layer Mask") : ZVLocalizedString("Enable Layer Masks"))
                                  : (one ? ZVLocalizedString("Disable Layer Mask") : ZVLocalizedString("Disable Layer Masks"));
        registerUndo(&ZVLayersController::_showHideLayerMaskUndo,
                     {{kActionName, name}, {kLayers, QVariant::fromValue(changed)}, {kShow, show}}, name);
    }
    redrawList();
    imageChanged();
}

// "show" holds what the step being undone did, and the opposite is applied. Disabling records
// false; undo makes the masks visible and registers true; redo hides them again.
void ZVLayersController::_showHideLayerMaskUndo(const QVariantMap& record)
{
    const bool show = record.value(kShow).toBool();
    const QString name = record.value(kActionName).toString();
    registerUndo(&ZVLayersController::_showHideLayerMaskUndo,
                 {{kActionName, name}, {kLayers, record.value(kLayers)}, {kShow, !show}}, name);
    for (const auto& layer : record.value(kLayers).value<LayerList>())
        if (const MaskPointer mask = maskOf(layer))
            mask->setVisible(!show);
    redrawList();
    imageChanged();
}
