// The Edit and Select commands of the document window: the clipboard's Copy,
// Cut and Paste, Clear, the selection commands, Load Selection, Layer via
// Copy and Layer via Cut. They work on the image model, its selection and
// the layer the layers palette gives for editing. Floating selection content
// is set down without compositing before a Cut or Clear, so the pixels being
// moved are discarded and the place they were cut from stays cleared.

#include "window/ZVDrawWindowController.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "window/ZVClipboardImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

ZVShellLayers& layersPalette() { return ZVShellService<ZVShellLayers>::shared(); }

// The palette may give no layer, so test the result before using it; loadSelectionOfLayer makes
// that test itself.
IMBaseLayer::Pointer layerBeingEdited() { return layersPalette().selectedLayerForEditing(); }

// Wraps the layer in a one-element list that lives only for the call. Without a shared palette
// nothing happens.
void refreshThumbnail(const IMBaseLayer::Pointer& layer)
{
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
        const IMLayerList layers{layer};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
}

// Ends a move in the ordinary way, for the commands that keep the moved pixels. Cut and Clear call
// endSelectionContentMoveWithCompositing instead, which drops them. A null selection model is
// accepted.
void endFloatingMove(IMSelectionServices* selection)
{
    if (selection)
        selection->endSelectionContentMove();
}

bool hasSelection(const IMSelectionServices* selection) { return selection && selection->hasSelection(); }

// The position of the layer among its parent's sublayers (0 is the top).
std::size_t indexInParent(const IMGroupLayer& parent, const IMBaseLayer& layer)
{
    // Layers are compared by address, not by name. A layer that is not among the sublayers gives
    // their count, one past the last index.
    const auto& sublayers = parent.sublayers();
    const auto found = std::find_if(sublayers.begin(), sublayers.end(),
                                    [&](const IMBaseLayer::Pointer& each) { return each.get() == &layer; });
    return std::size_t(found - sublayers.begin());
}

} // namespace

void ZVDrawWindowController::showTip(const QString& message)
{
    ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(m_document, message);
}

// The clipboard.

void ZVDrawWindowController::copy()
{
    // A missing layer, a layer that is no bitmap and a model that yields no data all end as empty
    // data, so one beep covers them and the clipboard keeps what it had.
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const QByteArray data =
        layer && layer->isBitmapLayer() ? m_document->magickWand().tiffDataFromCurrentSelectionAndLayer(layer)
                                        : QByteArray();
    if (data.isEmpty()) {
        beep();
        return;
    }
    ZVClipboardImage::putTIFFData(data);
}

void ZVDrawWindowController::cut()
{
    // The pixels are fetched before anything is changed, so the early return leaves the clipboard,
    // the layer and the undo steps alone.
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const QByteArray data = layer ? model.tiffDataFromCurrentSelectionAndLayer(layer) : QByteArray();
    if (data.isEmpty() || !selection) {
        beep();
        return;
    }
    // Read before the move is ended, because the choice further down, whether to clear the
    // selected area, depends on the state at the start of the command.
    const bool floating = selection->hasSelectionContent();
    if (floating)
        selection->endSelectionContentMoveWithCompositing(false, true);

    ZVClipboardImage::putTIFFData(data);
    // The holder has to save the layer before clearSelectedAreaInLayer runs, or undo would bring
    // back a layer that is already cleared.
    m_document->registerDefaultUndoActionWithHolder(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                    ZVLocalizedString("Cut"));
    // The floating pixels' place was cleared when they were cut.
    if (!floating)
        model.clearSelectedAreaInLayer(layer);
    // Comes after the clearing, which still needs the selection to know its area.
    selection->deselect();
    // The step keeps the command's name, not the deselect's.
    if (platform::UndoManager* undoManager = m_document->undoManager())
        undoManager->setActionName(ZVLocalizedString("Cut"));
    layer->setDirty(true);
    imageChanged(this);
    refreshThumbnail(layer);
    showTip(ZVLocalizedString("Cut"));
}

// Centres a layer in the visible part of the canvas. With a frame 1000 high, a visible rect at
// (200, 300) sized 400 by 300, zoom 2 and a layer of 100 by 50, top is 400, the columns run from
// 100 to 300 and the rows from 200 to 350. The result is (150, 250).
platform::Point ZVDrawWindowController::pastedLayerOrigin(const platform::Rect& visible, const platform::Rect& frame,
                                                          float zoom, platform::Size layerSize)
{
    // In image pixels counted from the top; each quotient is rounded in single precision.
    const float z = zoom > 0 ? zoom : 1.0f;
    // The view's y grows upward while image rows count downward, so the distance from the top is
    // the frame height less the upper edge of the visible rect.
    const float top = float(frame.size.height - (visible.origin.y + visible.size.height));
    // The far edges are rounded up and the near ones to the nearest pixel, so a partly visible
    // last column or row counts as whole.
    const float right = std::ceil(float(visible.origin.x + visible.size.width) / z);
    const float bottom = std::ceil((top + float(visible.size.height)) / z);
    const float left = std::round(float(visible.origin.x) / z);
    const float topRow = std::round(top / z);
    // A layer larger than the visible part gives a negative half difference and overhangs on both
    // sides: 300 wide in columns 100 to 300 gives -50 + 100 = 50.
    return {double(std::round((right - left - float(layerSize.width)) / 2.0f) + left),
            double(std::round((bottom - topRow - float(layerSize.height)) / 2.0f) + topRow)};
}

void ZVDrawWindowController::paste()
{
    if (!ZVClipboardImage::clipboardHasImage()) {
        beep();
        return;
    }
    // Data that does not decode, or an image too large to edit, adds nothing.
    ZVImageBuffer::Pointer pixels = ZVClipboardImage::pastedBuffer();
    if (!pixels) {
        beep();
        return;
    }
    IMMagickWand& model = m_document->magickWand();
    // The buffer is moved into the new layer's holder, so pixels must not be used after this
    // statement.
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(pixels)), model.uniqueLayerName());
    // The origin depends on the layer's own size, so it can only be set once the layer exists.
    // Without a view the layer keeps the origin it was created with.
    if (const ZVView* canvas = view())
        layer->setLayerOrigin(pastedLayerOrigin(canvas->visibleRect(), canvas->frame(), canvas->zoom(),
                                                layer->layerSize()));
    layer->setVisible(true);
    layer->setOpacity(100);
    layer->setCompositeOperator(39);

    // The move is ended before the root layer's state is saved, and the new layer is inserted
    // after it. The saved state therefore has the settled pixels but not the pasted layer.
    endFloatingMove(model.selectionController());
    model.registerDefaultUndoWithActionNameUndoHolder(
        ZVLocalizedString("Paste"), ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer()), true);
    // The palette fills in the index along with the parent. If it names no parent, the layer goes
    // to the top of the root layer.
    int index = 0;
    std::shared_ptr<IMGroupLayer> parent = layersPalette().parentLayerForNewLayer(&index);
    if (!parent) {
        parent = model.rootLayer();
        index = 0;
    }
    // The index is signed, and a negative one converted straight to size_t would become huge, so
    // it is raised to 0 first.
    parent->insertSublayer(layer, std::size_t(std::max(0, index)));
    // The palette has to list the new layer before it can select it, so the reload comes first.
    layersPalette().loadLayers();
    layersPalette().selectLayers({layer});
    imageChanged(this);
}

// Clear.

void ZVDrawWindowController::delete_()
{
    // Takes one of three ways: without a selection the palette is asked to remove the layer,
    // floating content is discarded, and a plain selection has its area cleared in the layer.
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    if (!hasSelection(selection)) {
        layersPalette().removeLayerIfCan();
        return;
    }
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const QString clear = ZVLocalizedString("Clear");

    // A text layer that is still text is not a bitmap to clear: isTextLayer
    // answers NO once it is rasterized, and then it clears like any other.
    if (selection->hasSelectionContent()) {
        // This happens before the layer is tested, so the floating pixels and the selection go
        // even when the layer is missing, no bitmap or still text. Those cases then return without
        // marking or redrawing a layer.
        selection->endSelectionContentMoveWithCompositing(false, true);
        selection->deselect();
        // Set after the deselect, so that the step ends up named for this command.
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
        // Saved before the area is cleared, so undo has the pixels to restore. Unlike Cut, this
        // branch leaves the selection in place.
        m_document->registerDefaultUndoActionWithHolder(ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                        clear);
        model.clearSelectedAreaInLayer(layer);
    }
    layer->setDirty(true);
    imageChanged(this);
    refreshThumbnail(layer);
    showTip(clear);
}

// The selection commands; the selection model names their steps.

void ZVDrawWindowController::selectAll() { editSelectAll(); }

void ZVDrawWindowController::editSelectAll()
{
    if (IMSelectionServices* selection = m_document->magickWand().selectionController())
        selection->selectAll();
    showTip(ZVLocalizedString("Select All"));
}

void ZVDrawWindowController::editDeselect()
{
    if (IMSelectionServices* selection = m_document->magickWand().selectionController())
        selection->deselect();
    imageChanged(this);
    showTip(ZVLocalizedString("Deselect"));
}

void ZVDrawWindowController::editInvert()
{
    if (IMSelectionServices* selection = m_document->magickWand().selectionController())
        selection->invertSelection();
    showTip(ZVLocalizedString("Invert Selection"));
}

// With nothing to bring back the command returns quietly, with neither a beep nor a tip.
void ZVDrawWindowController::reselect()
{
    IMSelectionServices* selection = m_document->magickWand().selectionController();
    if (!selection || !selection->canReselect())
        return;
    selection->reselect();
    showTip(ZVLocalizedString("Reselect"));
}

void ZVDrawWindowController::loadSelection()
{
    // Any moved pixels are set down first, so the selection is built from the layer as it stands
    // after the move.
    endFloatingMove(m_document->magickWand().selectionController());
    loadSelectionOfLayer(layerBeingEdited());
    showTip(ZVLocalizedString("Load Selection"));
}

// Turns a layer's alpha into a selection. A group is first merged into one layer, a mask layer
// goes through the model's own conversion, and other bitmap layers have the fourth byte of each
// pixel read here. A null layer fails the casts and ends in the beep.
void ZVDrawWindowController::loadSelectionOfLayer(const std::shared_ptr<IMBaseLayer>& given)
{
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    std::shared_ptr<IMBaseLayer> layer = given;
    // The merged layer serves only as a source of alpha and is not inserted into the document
    // here.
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
    // Fractions are cut off and negative sizes become 0 before the conversion to an unsigned type,
    // which could not hold them: 120.7 gives 120 and -3 gives 0.
    const auto width = std::size_t(std::max(0.0, std::trunc(bitmap->layerSize().width)));
    const auto height = std::size_t(std::max(0.0, std::trunc(bitmap->layerSize().height)));
    // Text that is not rasterized is drawn into a temporary holder, which is read below and
    // released after selectBitmap. A return added in between would have to release it too.
    const bool temporaryText = bitmap->isTextLayer() && !bitmap->TT_isRasterized();
    ZVLayerPixelsHolder::Pointer holder = bitmap->layerPixelsHolder();
    if (temporaryText) {
        bitmap->TT_saveTempRasterizedPixelsHolder();
        holder = bitmap->TT_getTempRasterizedPixelsHolder();
    }
    const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    // One byte per pixel, row after row without padding. It starts at 0, so a missing buffer, or
    // layer area beyond the buffer's edge, counts as not selected.
    std::vector<std::uint8_t> mask(width * height, 0);
    if (buffer && buffer->bytes()) {
        // Never past the holder's own pixels.
        const std::size_t rows = std::min(height, buffer->bufferHeight());
        const std::size_t columns = std::min(width, buffer->bufferWidth());
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
        for (std::size_t y = 0; y < rows; ++y) {
            // Source rows are stepped by rowBytes, which may include padding, and mask rows by
            // width. For width 10 and rowBytes 64, the pixel x = 3, y = 2 is read at 128 + 15 =
            // 143 and written at 23.
            const std::uint8_t* line = bytes + y * buffer->rowBytes();
            for (std::size_t x = 0; x < columns; ++x)
                mask[y * width + x] = line[x * 4 + 3];
        }
    }
    selection->selectBitmap(mask, bitmap->layerRect(), IMSelectionServices::kModeNew, true);
    if (temporaryText)
        bitmap->TT_releaseTempRasterizedPixelsHolder();
}

// Layer via Copy and Layer via Cut. Every check comes before the first
// change, so a refusal beeps and leaves the document and its undo as they
// were: a layer whose parent is no group (a selected layer mask) is refused
// before its pixels are cut.

std::shared_ptr<IMBitmapLayer> ZVDrawWindowController::layerOfSelectedPixels(const IMBaseLayer::Pointer& layer,
                                                                           const QString& name) const
{
    // Builds a new layer from the pixels the model gives for copying, or returns null when there
    // are none. Opacity and composite operator are carried over here; visibility, mask and the
    // transparency setting are left to the caller.
    IMMagickWand& model = m_document->magickWand();
    ZVImageBuffer::Pointer pixels = model.bufferForCopyingLayer(layer);
    if (!pixels)
        return nullptr;
    const IMBitmapLayer::Pointer copy =
        IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(pixels)), name);
    copy->setOpacity(layer->opacity());
    copy->setCompositeOperator(layer->compositeOperator());
    // Without a selection the copy lies where the layer does. With one, a layer at (50, 40) sized
    // 200 by 100 and a selection at (100, 20) sized 80 by 60 meet at (100, 40), which becomes the
    // origin. Fractional edges are widened to whole pixels.
    platform::Point origin = layer->layerRect().origin;
    const IMSelectionServices* selection = model.selectionController();
    // Where the copied pixels were cut: the selection's part of the layer.
    if (hasSelection(selection))
        origin = platform::integralRect(
                     platform::intersectionRect(layer->layerRect(), selection->selectionRectInViewCoordinates()))
                     .origin;
    copy->setLayerOrigin(origin);
    return copy;
}

bool ZVDrawWindowController::layerViaCopy(QAction*)
{
    IMMagickWand& model = m_document->magickWand();
    endFloatingMove(model.selectionController());
    const ZVLayerList editing = layersPalette().selectedLayers();
    // Works on exactly one selected layer; none or several are refused.
    if (editing.size() != 1 || !editing.front()) {
        beep();
        return false;
    }
    IMBaseLayer::Pointer layer = editing.front();
    // A selected mask stands for the layer it belongs to, so that layer is copied, mask included.
    // A mask without such a layer stays as it is and has to pass the parent test below.
    if (const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(layer.get()); mask && mask->maskParentLayer())
        layer = mask->maskParentLayer();
    std::shared_ptr<IMGroupLayer> parent = layer->parentLayer();
    // A selection move layer may have no parent of its own; the layer being edited then takes its
    // place.
    if (!parent && layer->isSelectionMoveLayer()) {
        layer = layerBeingEdited();
        parent = layer ? layer->parentLayer() : nullptr;
    }
    if (!parent || !(layer->isBitmapLayer() || layer->isGroupLayer())) {
        beep();
        return false;
    }

    QString undoName = ZVLocalizedString("Layer via Copy");
    IMBaseLayer::Pointer made;
    // Groups and text layers are copied whole, whatever is selected. Only other bitmap layers are
    // reduced to the selected pixels.
    if (layer->isGroupLayer()) {
        undoName = ZVLocalizedString("Group via Copy");
        made = layer->copy();
        made->setName(undoName);
    } else if (layer->isTextLayer()) {
        made = layer->copy();
    } else {
        const IMBitmapLayer::Pointer copy = layerOfSelectedPixels(layer, undoName);
        if (!copy) {
            beep();
            return false;
        }
        const auto& source = static_cast<const IMBitmapLayer&>(*layer);
        copy->setVisible(layer->isVisible());
        // The mask is copied rather than shared, so later edits to one layer's mask do not reach
        // the other. The link flag is set only when there is a mask copy to link.
        if (const std::shared_ptr<IMBitmapLayerMask> mask = source.layerMask()) {
            auto maskCopy = std::dynamic_pointer_cast<IMBitmapLayerMask>(mask->copy());
            if (maskCopy) {
                maskCopy->setVisible(mask->isVisible());
                copy->setLayerMask(maskCopy);
                copy->setIsLinkedWithMask(source.isLinkedWithMask());
            }
        }
        copy->setPreserveTransparency(source.preserveTransparency());
        made = copy;
    }

    // Registered once the copy is complete but not yet inserted, so the saved root state is the
    // layer tree without it.
    model.registerDefaultUndoWithActionNameUndoHolder(
        undoName, ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer()), true);
    // At the layer's own index: directly above it.
    parent->insertSublayer(made, indexInParent(*parent, *layer));
    layersPalette().reloadTable();
    layersPalette().selectLayers({made});
    imageChanged(this);
    return true;
}

bool ZVDrawWindowController::layerViaCut(QAction*)
{
    IMMagickWand& model = m_document->magickWand();
    IMSelectionServices* selection = model.selectionController();
    endFloatingMove(selection);
    const IMBaseLayer::Pointer layer = layerBeingEdited();
    const std::shared_ptr<IMGroupLayer> parent = layer ? layer->parentLayer() : nullptr;
    // Groups are refused here, unlike in Layer via Copy. The pixels must be taken now, while the
    // layer still has them and the selection still exists.
    const IMBitmapLayer::Pointer cut =
        layer && layer->isBitmapLayer() && parent ? layerOfSelectedPixels(layer, ZVLocalizedString("Layer via Cut"))
                                                  : nullptr;
    if (!cut) {
        beep();
        return false;
    }
    // The new layer is shown whatever the source's visibility.
    cut->setVisible(true);

    // The root is saved for its list of layers and the source layer for its pixels. Both must be
    // captured before the clearing, although the step is registered only after the deselect.
    const auto holders = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers({model.rootLayer(), layer});
    model.clearSelectedAreaInLayer(layer);
    if (selection)
        selection->deselect();
    model.registerDefaultUndoWithActionName(ZVLocalizedString("Layer via Cut"), holders, true);
    // The index is looked up in the parent as it is now; inserting at 2 pushes the source layer to
    // 3, with the cut pixels directly above it.
    parent->insertSublayer(cut, indexInParent(*parent, *layer));
    layer->setDirty(true);
    layersPalette().reloadTable();
    layersPalette().selectLayers({cut});
    imageChanged(this);
    refreshThumbnail(layer);
    return true;
}

void ZVDrawWindowController::finalizeTextOperationIfNeeded()
{
    // Commits the text being edited through the installed text tool; with none installed there is
    // nothing to do.
    if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
        textTool->TT_Action_CommitCurrentEditingWithESC();
}
