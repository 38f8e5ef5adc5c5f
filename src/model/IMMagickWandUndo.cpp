// The image model's default undo of layer changes: the registration that
// commands call after saving a holder, and the handler that swaps the saved
// state with the present one on every undo and redo.

#include "model/IMMagickWand.h"

#include "model/ZVDocumentUndo.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"

// The holder must already contain the state from before the change: all that is captured here is
// the palette's selection and expansion, on request and when a palette is installed. Left unset,
// they tell the undo handler to leave the palette's selection and expansion alone.
void IMMagickWand::registerDefaultUndoWithActionName(const QString& actionName,
                                                     std::shared_ptr<ZVUndoHolderProtocol> undoHolderGroup,
                                                     bool saveOutlineViewState)
{
    IMLayerChangeUndoInfo info{actionName, std::move(undoHolderGroup), std::nullopt, nullptr};
    if (saveOutlineViewState) {
        if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
            info.selectedLayers = palette->selectedLayersForPropertiesChanging();
            info.outlineViewExpansionState = palette->outlineViewItemsExpansionState();
        }
    }
    registerLayerChangeUndo(info);
}

void IMMagickWand::registerDefaultUndoWithActionNameUndoHolder(const QString& actionName,
                                                               std::shared_ptr<ZVLayerUndoHolder> undoHolder,
                                                               bool saveOutlineViewState)
{
    // A null holder leaves the list empty, so the step is still registered under its name but has
    // no layer state to restore.
    ZVUndoHolderProtocol::HolderList holders;
    if (undoHolder)
        holders.push_back(std::move(undoHolder));
    registerDefaultUndoWithActionName(actionName, ZVLayerUndoHolderGroup::initWithUndoHoldersArray(std::move(holders)),
                                      saveOutlineViewState);
}

// Follows the chain from view to window controller to document, giving null as soon as one link is
// absent, so callers must test the result.
platform::UndoManager* IMMagickWand::documentUndoManager() const
{
    IMMagickWandWindowController* windowController = m_currentView ? m_currentView->zvWindowController() : nullptr;
    ZVDocumentUndo* document = windowController ? windowController->document() : nullptr;
    return document ? document->undoManager() : nullptr;
}

void IMMagickWand::registerLayerChangeUndo(const IMLayerChangeUndoInfo& info)
{
    platform::UndoManager* undoManager = documentUndoManager();
    if (!undoManager) {
        // No document window (or text is being edited): nothing can take the step.
        ZV_LOG(QStringLiteral("No undo manager for the layer change \"%1\"").arg(info.actionName));
        return;
    }
    // The closure holds the model weakly, so a step that outlives the model does nothing. The info
    // is copied into it, which keeps the saved holders alive for as long as the step exists.
    std::weak_ptr<IMMagickWand*> lifetime = m_lifetime;
    undoManager->registerUndoWithTarget(this, [lifetime, info] {
        if (const auto model = lifetime.lock())
            (*model)->_defaultUndoForLayerChange(info);
    });
    undoManager->setActionName(info.actionName);
}

// Undo and redo share this handler: it saves the present state, restores the old one, then
// registers what it saved as the opposite step. Each run therefore prepares the next.
void IMMagickWand::_defaultUndoForLayerChange(const IMLayerChangeUndoInfo& info)
{
    IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared();

    // The present state of the same canvas area, for the redo step.
    ZVUndoHolderProtocol::HolderList redoHolders;
    if (info.undoHolder) {
        for (const ZVLayerUndoHolder::Pointer& holder : info.undoHolder->holders()) {
            const IMBaseLayer::Pointer& layer = holder->layer();
            if (!layer)
                continue;
            const platform::Rect& region = holder->region();
            // A region less than one point wide or high describes no usable area, so the layer's
            // state is saved without one.
            if (region.size.width < 1 || region.size.height < 1) {
                redoHolders.push_back(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer));
                continue;
            }
            const platform::Rect saved = holder->savedLayerRect();
            const platform::Rect present = layer->layerRect();
            // The region is relative to the layer's origin at the time of saving, and that origin
            // may have changed since. Region x 5 in a layer saved at x 10 is canvas x 15; with the
            // layer now at x 4, the same area starts at 5 + 10 - 4 = 11.
            const platform::Rect sameArea(region.origin.x + saved.origin.x - present.origin.x,
                                          region.origin.y + saved.origin.y - present.origin.y, region.size.width,
                                          region.size.height);
            redoHolders.push_back(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, sameArea));
        }
    }
    std::shared_ptr<ZVUndoHolderProtocol> redoHolder;
    if (redoHolders.size() == 1)
        redoHolder = redoHolders.front();
    else
        redoHolder = ZVLayerUndoHolderGroup::initWithUndoHoldersArray(std::move(redoHolders));

    // Selection and expansion are captured again only if the incoming step carried them, so a step
    // registered without them stays so through repeated undo and redo.
    IMLayerChangeUndoInfo redoInfo{info.actionName, redoHolder, std::nullopt, nullptr};
    if (info.selectedLayers && palette)
        redoInfo.selectedLayers = palette->selectedLayersForPropertiesChanging();
    if (info.outlineViewExpansionState && palette)
        redoInfo.outlineViewExpansionState = palette->outlineViewItemsExpansionState();

    // Must come after the redo holders and palette state are captured, because restoring replaces
    // the very state they record.
    if (info.undoHolder)
        info.undoHolder->restoreState();
    if (info.outlineViewExpansionState)
        info.outlineViewExpansionState->restoreExpansionState();

    registerLayerChangeUndo(redoInfo);

    if (palette) {
        palette->reloadTable();
        palette->updateThumbnailOfLayersIfExists(nullptr);
        // Selected after the reload, so that the selection is applied to the refreshed rows. An
        // unset list leaves the selection alone, which differs from a list that is set but empty.
        if (info.selectedLayers)
            palette->selectLayers(*info.selectedLayers);
        palette->scrollSelectedRowToVisible();
    }
    if (IMMagickWandWindowController* windowController = m_currentView ? m_currentView->zvWindowController() : nullptr)
        windowController->imageChanged(this);
}
