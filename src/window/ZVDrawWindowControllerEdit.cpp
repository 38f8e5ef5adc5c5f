// The Edit commands of the document window that change the pixels of the
// layer being edited: Cut and Clear. Floating selection content is set down
// without compositing first, so the pixels being moved are discarded and the
// place they were cut from stays cleared.

#include "window/ZVDrawWindowController.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <vector>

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

void ZVDrawWindowController::loadSelectionOfLayer(const std::shared_ptr<IMBaseLayer>& given)
{
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    std::shared_ptr<IMBaseLayer> layer = given;
    if (const auto group = std::dynamic_pointer_cast<IMGroupLayer>(layer))
        layer = model.mergeLayers(group->flatListOfSublayers(), true);
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    if (!bitmap || !selection) {
        beep();
        return;
    }
    if (dynamic_cast<const IMLayerMaskProtocol*>(bitmap.get())) {
        model.makeSelectionFromMask(bitmap, true);
        return;
    }
    const auto width = std::size_t(std::max(0.0, std::trunc(bitmap->layerSize().width)));
    const auto height = std::size_t(std::max(0.0, std::trunc(bitmap->layerSize().height)));
    const bool temporaryText = bitmap->isTextLayer() && !bitmap->TT_isRasterized();
    ZVLayerPixelsHolder::Pointer holder = bitmap->layerPixelsHolder();
    if (temporaryText) {
        bitmap->TT_saveTempRasterizedPixelsHolder();
        holder = bitmap->TT_getTempRasterizedPixelsHolder();
    }
    const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    std::vector<std::uint8_t> mask(width * height, 0);
    if (buffer && buffer->bytes()) {
        // Never past the holder's own pixels.
        const std::size_t rows = std::min(height, buffer->bufferHeight());
        const std::size_t columns = std::min(width, buffer->bufferWidth());
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* line = bytes + y * buffer->rowBytes();
            for (std::size_t x = 0; x < columns; ++x)
                mask[y * width + x] = line[x * 4 + 3];
        }
    }
    selection->selectBitmap(mask, bitmap->layerRect(), IMSelectionServices::kModeNew, true);
    if (temporaryText)
        bitmap->TT_releaseTempRasterizedPixelsHolder();
}
