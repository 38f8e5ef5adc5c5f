// The Edit commands of the document window that change the pixels of the
// layer being edited: Cut and Clear. Floating selection content is set down
// without compositing first, so the pixels being moved are discarded and the
// place they were cut from stays cleared.

#include "window/ZVDrawWindowController.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kTIFFMimeType = QStringLiteral("image/tiff");

IMBaseLayer::Pointer layerBeingEdited()
{
    IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared();
    return palette ? palette->selectedLayerForEditing() : nullptr;
}

void refreshThumbnail(const IMBaseLayer::Pointer& layer)
{
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
        const IMLayerList layers{layer};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
}

} // namespace

void ZVDrawWindowController::cut()
{
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const QByteArray data = layer ? model.tiffDataFromCurrentSelectionAndLayer(layer) : QByteArray();
    if (data.isEmpty() || !selection) {
        beep();
        return;
    }
    const bool floating = selection->hasSelectionContent();
    if (floating)
        selection->endSelectionContentMoveWithCompositing(false, true);

    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        auto* mime = new QMimeData;
        mime->setData(kTIFFMimeType, data);
        clipboard->setMimeData(mime);
    }
    m_document->registerDefaultUndoActionWithHolder(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                    ZVLocalizedString("Cut"));
    // The floating pixels' place was cleared when they were cut.
    if (!floating)
        model.clearSelectedAreaInLayer(layer);
    selection->deselect();
    // The step keeps the command's name, not the deselect's.
    if (platform::UndoManager* undoManager = m_document->undoManager())
        undoManager->setActionName(ZVLocalizedString("Cut"));
    layer->setDirty(true);
    imageChanged(this);
    refreshThumbnail(layer);
    ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(m_document, ZVLocalizedString("Cut"));
}

void ZVDrawWindowController::delete_()
{
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    // Without a selection the layers palette removes its selected layers,
    // which it does not offer here yet.
    if (!selection || !selection->hasSelection())
        return;
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const QString clear = ZVLocalizedString("Clear");

    if (selection->hasSelectionContent()) {
        selection->endSelectionContentMoveWithCompositing(false, true);
        selection->deselect();
        if (platform::UndoManager* undoManager = m_document->undoManager())
            undoManager->setActionName(clear);
        if (!layer || !layer->isBitmapLayer() || layer->isTextLayer())
            return;
        // Nothing is left to clear: the selection is gone.
        m_document->registerDefaultUndoActionWithHolder(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                        clear);
    } else {
        if (!layer || !layer->isBitmapLayer())
            return;
        if (layer->isTextLayer()) {
            beep();
            return;
        }
        m_document->registerDefaultUndoActionWithHolder(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                        clear);
        model.clearSelectedAreaInLayer(layer);
    }
    layer->setDirty(true);
    imageChanged(this);
    refreshThumbnail(layer);
    ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(m_document, clear);
}
