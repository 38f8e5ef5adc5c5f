// Floating selection content: the selected pixels of a layer cut into a
// layer that rides on it (the carrier) while the selection moves, kept in
// step with the selection, and set down again with its own undo steps.

#include "tools/ZVSelectionController.h"

#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "tools/IMSelectionMoveLayerMask.h"

#include <tuple>

namespace {

// The layer editor that composites the content into its carrier.
constexpr std::int32_t kIgnoreSelectionRenderMode = 2;
constexpr std::int32_t kDoNotPreserveTransparencyMode = 2;
// Where the carrier's chain holds its own image with the content over it.
constexpr std::int32_t kContentPlacement = 2;

// The undo closures keep the controller only weakly and come here to get it back. The static cast
// holds because the weak pointer is taken from a ZVSelectionController's own weak_from_this. The
// result is null once the controller is gone, and the closures then do nothing.
std::shared_ptr<ZVSelectionController> lockController(const std::weak_ptr<IMSelectionServices>& weak)
{
    return std::static_pointer_cast<ZVSelectionController>(weak.lock());
}

} // namespace

// Cutting.

bool ZVSelectionController::createSelectionContentLayerWithCurrentSelectionAndLayer(
    const std::shared_ptr<IMBaseLayer>& layer, bool clearLayerArea)
{
    // A null layer, or one that is not a bitmap layer, ends here with false, before anything has
    // been changed.
    const auto source = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    if (!source)
        return false;
    // The content's mask is a copy of the selection layer: no selection,
    // nothing to cut. The cut drops the kept selection layer, so when none is
    // kept a new one serves as the copy.
    const std::shared_ptr<IMSelectionLayer> selection = m_selectionLayer ? m_selectionLayer : makeSelectionLayer();
    if (!selection)
        return false;
    // A kept layer that nothing else holds (here and in the controller) is
    // dropped by the cut, so its pixels serve without a copy.
    const bool sharedElsewhere = m_selectionLayer
        && (m_selectionLayer.use_count() > 2 || selection->layerPixelsHolder().use_count() > 1);
    const ZVLayerPixelsHolder::Pointer maskPixels =
        sharedElsewhere ? selection->layerPixelsHolder()->copy() : selection->layerPixelsHolder();
    const platform::Rect selectionRect = selectionRectInViewCoordinates();
    const platform::Rect layerRect = source->layerRect();
    // Selection, layer and overlap share one coordinate space. With a layer at (10, 10) sized 100
    // x 50 and a selection at (60, 0) sized 100 x 100, the overlap is (60, 10) sized 50 x 50.
    const platform::Rect area = platform::intersectionRect(selectionRect, layerRect);

    std::shared_ptr<IMSelectionMoveLayer> content;
    std::shared_ptr<ZVLayerUndoHolder> layerHolder;
    // A cut over most of the layer writes the cleared layer and the content
    // in one pass into new buffers; the layer's own buffer, no longer written,
    // then serves the undo step without a copy. A smaller cut keeps only its
    // area for the undo.
    const double areaPixels = area.size.width * area.size.height;
    // "Most" starts at half: an overlap of 2500 pixels in a layer of 5000 gives 2 * 2500 >= 5000
    // and takes the one-pass route. The zero rect is ruled out on its own, since a layer without
    // area would pass the size test with 0 >= 0.
    if (clearLayerArea && m_magickWand && !hasSelectionContent() && area != platform::zeroRect
        && 2 * areaPixels >= layerRect.size.width * layerRect.size.height) {
        // When this yields no content, content stays null and the general branches below do the
        // cut instead.
        IMMagickWand::CutPixels cut = m_magickWand->cutSelectedAreaOfLayer(source);
        if (cut.content) {
            content = IMSelectionMoveLayer::initWithWandContainer(
                ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(cut.content)),
                IMSelectionMoveLayer::contentLayerName);
            content->setLayerOrigin(cut.contentRect.origin);
            // Without an undo step the former pixels go back to the allocator.
            if (documentUndoManager())
                layerHolder =
                    ZVLayerUndoHolder::undoHolderWithFormerPixelsOfLayer(source, std::move(cut.formerPixels));
        }
    }
    // Read before the branches below fill content, because afterwards the pointer no longer tells
    // which route made it.
    const bool cutAlready = content != nullptr;
    if (cutAlready) {
        // Cut already.
    } else if (area == platform::zeroRect) {
        // A selection beside the layer still floats, as one clear pixel.
        content = IMSelectionMoveLayer::initWithWandContainer(ZVLayerPixelsHolder::smallHolder(),
                                                              IMSelectionMoveLayer::contentLayerName);
        content->setLayerOrigin(selectionRect.origin);
    } else {
        // The pixels are addressed from the layer's own corner, while the content's origin stays
        // in the shared space. The overlap (60, 10) in a layer at (10, 10) becomes (50, 0) here.
        const platform::Rect local{area.origin.x - layerRect.origin.x, area.origin.y - layerRect.origin.y,
                                   area.size.width, area.size.height};
        content = IMSelectionMoveLayer::initWithWandContainer(
            source->layerPixelsHolder()->layerPixelsHolderFromArea(local), IMSelectionMoveLayer::contentLayerName);
        content->setLayerOrigin(area.origin);
    }
    // The mask covers the whole selection layer, but the content only its overlap with the source.
    // Their origins may therefore differ, and later moves have to shift both by the same distance.
    auto mask = IMSelectionMoveLayerMask::initWithWandContainer(maskPixels, IMSelectionMoveLayerMask::contentMaskName);
    mask->setEdgeType(1);
    mask->setLayerOrigin(selection->layerOrigin());
    content->setLayerMask(mask);
    // The one-pass cut has already cleared the layer and made its undo holder. The other route
    // would save the cleared pixels as the former ones and clear a second time.
    if (cutAlready)
        return floatSelectionContent(std::move(content), source, std::move(layerHolder));
    return _createSelectionContentWithSelectionMoveLayer(std::move(content), source, clearLayerArea);
}

// Expects content whose pixels have already been taken from the layer, since the clear below
// removes them there. It saves the layer for undo, clears the selected area if asked to, and
// leaves the rest to floatSelectionContent.
bool ZVSelectionController::_createSelectionContentWithSelectionMoveLayer(
    std::shared_ptr<IMSelectionMoveLayer> content, const std::shared_ptr<IMBaseLayer>& layerToCutFrom,
    bool clearLayerArea)
{
    const auto source = std::dynamic_pointer_cast<IMBitmapLayer>(layerToCutFrom);
    if (!content || !source)
        return false;
    const platform::Rect layerRect = source->layerRect();
    // The part to save, counted from the layer's corner: a layer at (10, 20) sized 100 x 80 and a
    // selection at (30, 40) sized 50 x 30 give (20, 20) sized 50 x 30.
    platform::Rect region = platform::offsetRect(
        platform::intersectionRect(layerRect, selectionRectInViewCoordinates()), -layerRect.origin.x,
        -layerRect.origin.y);
    // An overlap as large as the layer is no part of it, so the zero rect is passed in its place.
    if (region.size == layerRect.size)
        region = platform::zeroRect;
    // A saved state that no undo step keeps is written and thrown away again.
    std::shared_ptr<ZVLayerUndoHolder> layerHolder =
        documentUndoManager() ? ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(source, region) : nullptr;

    // The saved state above has to come first, or the undo step would hold the cleared pixels.
    // With clearLayerArea false the source keeps its pixels and the content floats as a duplicate
    // of them.
    if (clearLayerArea && m_magickWand)
        m_magickWand->clearSelectedAreaInLayer(source);
    return floatSelectionContent(std::move(content), source, std::move(layerHolder));
}

// Both ways of cutting end here. The source must already be cleared and layerHolder must hold its
// former state, because from here on only the selection and the links between content and carrier
// change.
bool ZVSelectionController::floatSelectionContent(std::shared_ptr<IMSelectionMoveLayer> content,
                                                  const std::shared_ptr<IMBitmapLayer>& source,
                                                  std::shared_ptr<ZVLayerUndoHolder> layerHolder)
{
    // The clear leaves the selection as it was. The soft selection is kept
    // for setting down; a second copy only for an undo step.
    platform::UndoManager* undoManager = documentUndoManager();
    // Two separate holders of the same selection: "before" goes into the undo step, "soft" stays
    // with the controller until the content is set down.
    std::shared_ptr<ZVSelectionUndoHolder> before;
    std::shared_ptr<ZVSelectionUndoHolder> soft;
    if (undoManager)
        std::tie(before, soft) = ZVSelectionUndoHolder::twoSelectionHoldersWithSelectionController(*this);
    else
        soft = snapshot();
    // The snapshots above must be taken before the conversion two lines down, which overwrites the
    // soft mask bytes and leaves nothing to restore them from.
    attachSelectionContent(content, source);
    m_selectionBeforeContentMoveUndoHolder = soft;
    _convertCurrentMaskForSelectionContentTo0And255();

    if (undoManager) {
        // The content is moved away only now, after it has been attached. The controller has its
        // own reference by then, and the step's reference lets a redo float the same layer again.
        registerContentCreationUndo(*undoManager, {ZVLocalizedString("Move Selection Content"), std::move(before),
                                                   std::move(layerHolder), true, std::move(content)});
    }
    return true;
}

// Links content, mask delegate and carrier, both for a fresh cut and when undo or redo floats old
// content again. The mask is given a bare pointer to this controller, so
// _cleanupSelectionContentMove has to take it back before the content is let go.
void ZVSelectionController::attachSelectionContent(const std::shared_ptr<IMSelectionMoveLayer>& content,
                                                   const std::shared_ptr<IMBitmapLayer>& carrier)
{
    m_selectionContentLayer = content;
    if (IMSelectionMoveLayerMask* mask = selectionContentMask())
        mask->_setSelectionContentMoveLayerOriginChangedDelegate(this);
    // The carrier is null when the undo code's cast finds no bitmap layer. The content is then
    // stored but rides on nothing, and _layerWithSelectionContentLayerAttached will not find it.
    if (carrier) {
        carrier->_setAttachedSelectionMoveLayer(content);
        carrier->setDirty(true);
    }
}

// Makes the mask hard: bytes 0, 1 and 128 become 0, 255 and 255. This cannot be reversed from the
// mask itself, so each caller stores a snapshot in m_selectionBeforeContentMoveUndoHolder first.
void ZVSelectionController::_convertCurrentMaskForSelectionContentTo0And255()
{
    // Without a kept layer, the next cut makes a new one instead of reusing one from before the
    // threshold.
    _clearSelectionLayer();
    ZVILConversion::sharedInstance()->imageLibThresholdGreaterPlanar(maskDescription(), 0, 255);
    // The ants outline every pixel that moves, faint ones too.
    _generateEdges();
}

// Null when nothing floats, and also when the content's mask is of another type, so callers test
// the result before using it.
IMSelectionMoveLayerMask* ZVSelectionController::selectionContentMask() const
{
    return m_selectionContentLayer ? dynamic_cast<IMSelectionMoveLayerMask*>(m_selectionContentLayer->layerMask().get())
                                   : nullptr;
}

// Keeping selection and content together.

void ZVSelectionController::_didChangeOriginOfSelectionContentMoveLayerMask(IMSelectionMoveLayerMask& mask,
                                                                           platform::Point)
{
    // Runs when the content's mask is moved from outside, and brings the selection's offset after
    // it. The position is read from the mask itself, so the point passed in is not needed.
    const platform::Rect rect = mask.layerRect();
    const platform::Rect bounds = _localSelectionRect();
    // Layer rows count down from the top and selection rows up from the bottom, so y is turned
    // over using the image height. With height 100, a mask at (30, 10) sized 40 x 20 and bounds
    // starting at (5, 5), the offset is (25, 100 - 30 - 5) = (25, 65).
    setMaskOffset({rect.origin.x - bounds.origin.x,
                   modelImageSize().height - (rect.origin.y + rect.size.height) - bounds.origin.y});
}

// The opposite direction to the delegate call above: here the offset is given, and the mask and
// content follow it. m_maskOffset itself is not set here.
void ZVSelectionController::moveSelectionContentWithMaskOffset(platform::Point offset)
{
    IMSelectionMoveLayerMask* mask = selectionContentMask();
    if (!mask)
        return;
    // Taken before the move, because the content is shifted by the difference between the old and
    // new origins.
    const platform::Point oldOrigin = mask->layerOrigin();
    const platform::Rect bounds = _localSelectionRect();
    // The inverse of the delegate's formula: bounds at (5, 5), offset (25, 65), mask height 20 and
    // image height 100 give (30, 100 - 90) = (30, 10). A change to one formula needs the same
    // change in the other.
    const platform::Point newOrigin{
        bounds.origin.x + offset.x,
        modelImageSize().height - (bounds.origin.y + offset.y + mask->layerRect().size.height)};
    // Detached while it moves, so the move does not come back here.
    mask->_setSelectionContentMoveLayerOriginChangedDelegate(nullptr);
    mask->setLayerOrigin(newOrigin);
    mask->_setSelectionContentMoveLayerOriginChangedDelegate(this);
    // The origin is read back, so the content moves exactly as far as the mask did. If the mask
    // goes from (30, 10) to (35, 8), content at (40, 12) goes to (45, 10) and the distance between
    // them is kept.
    const platform::Point moved = mask->layerOrigin();
    const platform::Point contentOrigin = m_selectionContentLayer->layerOrigin();
    m_selectionContentLayer->setLayerOrigin(
        {contentOrigin.x + moved.x - oldOrigin.x, contentOrigin.y + moved.y - oldOrigin.y});
    if (const std::shared_ptr<IMBitmapLayer> carrier = _layerWithSelectionContentLayerAttached())
        carrier->setDirty(true);
    _clearSelectionLayer();
}

// The carrier is not stored in the controller but found through the attachment itself. Once the
// content is detached this returns null, so anyone who needs the carrier afterwards must fetch it
// first.
std::shared_ptr<IMBitmapLayer> ZVSelectionController::_layerWithSelectionContentLayerAttached() const
{
    if (!m_magickWand)
        return nullptr;
    IMMagickWand::LayerList layers = m_magickWand->layersList();
    // In quick mask mode the current mask can be the carrier too, so it is added to this local
    // list and searched last.
    if (m_magickWand->isQuickMaskMode() && m_magickWand->currentMask())
        layers.push_back(m_magickWand->currentMask());
    for (const IMBaseLayer::Pointer& layer : layers) {
        const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
        if (!bitmap)
            continue;
        if (bitmap->_hasAttachedMoveLayer())
            return bitmap;
        // A layer's own mask can carry the content as well. The mask is then returned, not the
        // layer it belongs to.
        if (const std::shared_ptr<IMBitmapLayerMask> mask = bitmap->layerMask(); mask && mask->_hasAttachedMoveLayer())
            return mask;
    }
    return nullptr;
}

// Setting down.

void ZVSelectionController::endSelectionContentMoveWithCompositing(bool compositing, bool registerUndo)
{
    // Both are held locally, because the cleanup below detaches the carrier, after which it cannot
    // be found, and resets the member that points to the content.
    const std::shared_ptr<IMBitmapLayer> carrier = _layerWithSelectionContentLayerAttached();
    const std::shared_ptr<IMSelectionMoveLayer> content = m_selectionContentLayer;
    if (!content || !carrier)
        return;
    platform::UndoManager* undoManager = registerUndo ? documentUndoManager() : nullptr;
    ZVSelectionContentCommitUndoInfo info;
    if (undoManager) {
        // The whole carrier, before the content goes into it.
        info = {ZVLocalizedString("Commit Selection"), ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(carrier),
                content, true, nullptr};
    }
    // Taken before the cleanup, which resets the member. Null is possible, and then the mask stays
    // as it is.
    const std::shared_ptr<ZVSelectionUndoHolder> soft = m_selectionBeforeContentMoveUndoHolder;
    // Compositing needs the content still attached, so it runs before the cleanup. Without
    // compositing the content is simply let go, and an area cleared by the cut stays clear in the
    // carrier.
    if (compositing)
        _commitSelectionContentMoveIfNeeded();
    _cleanupSelectionContentMove();

    // The soft bytes come back where the content was set down.
    const platform::Point offset = m_maskOffset;
    if (soft)
        soft->restoreState();
    // Restoring the holder also brings back the offset stored with it. If the cut was made at (0,
    // 0) and the content now lies at (12, -5), the soft mask first returns to (0, 0) and is then
    // moved to (12, -5).
    setMaskOffset(offset);
    if (undoManager) {
        // The snapshot must follow the offset change, so that the step holds the soft selection at
        // its final place. It must also be in info before registering, because the closure keeps
        // its own copy of info.
        info.selectionUndoHolder = snapshot();
        registerContentCommitUndo(*undoManager, info);
    }
    // Kept by an undo step (or anyone else), the content's pixels may leave
    // memory; held only here, it is gone at the return, and writing it out
    // would only be waited for and thrown away.
    if (content.use_count() > 1)
        content->turnLayerIntoFaultIfNeeded();
    selectionChanged();
}

// Draws the carrier together with its attached content into the carrier's own pixels, limited to
// the content's rectangle. The attachment and the controller's members are left for the cleanup to
// undo.
void ZVSelectionController::_commitSelectionContentMoveIfNeeded()
{
    const std::shared_ptr<IMBitmapLayer> carrier = _layerWithSelectionContentLayerAttached();
    if (!carrier || !m_selectionContentLayer || !m_magickWand)
        return;
    const platform::Rect contentRect = m_selectionContentLayer->layerRect();
    ZVLayerEditor::Pointer editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    editor->setSelectionRenderMode(kIgnoreSelectionRenderMode);
    editor->setClippingMode(ZVLayerEditor::kNoClipping);
    editor->setPreserveTransparencyMode(kDoNotPreserveTransparencyMode);
    // The special editor is only lent to the carrier for this one render. The former one is put
    // back straight after it, or later renders of the layer would run with these settings.
    const ZVLayerEditor::Pointer kept = carrier->layerEditor();
    carrier->setLayerEditor(editor);
    m_magickWand->renderLayer(carrier, contentRect, QString(), kContentPlacement);
    carrier->setLayerEditor(kept);
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
        const IMLayerList layers{carrier};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
}

// Ends the floating state without touching pixels or mask bytes. The carrier is looked up first,
// while the attachment can still lead to it. With nothing floating, the tests fail and the resets
// change nothing.
void ZVSelectionController::_cleanupSelectionContentMove()
{
    if (const std::shared_ptr<IMBitmapLayer> carrier = _layerWithSelectionContentLayerAttached())
        carrier->_setAttachedSelectionMoveLayer(nullptr);
    // Undo steps may keep the content and its mask alive after this, so the mask must not go on
    // reporting its moves to this controller.
    if (IMSelectionMoveLayerMask* mask = selectionContentMask())
        mask->_setSelectionContentMoveLayerOriginChangedDelegate(nullptr);
    m_selectionContentLayer.reset();
    m_selectionBeforeContentMoveUndoHolder.reset();
}

// Undo and redo.

void ZVSelectionController::registerContentCreationUndo(platform::UndoManager& undoManager,
                                                        const ZVSelectionContentCreationUndoInfo& info)
{
    // The step captures the manager it was registered with, so its reverse goes to that same
    // manager even if documentUndoManager would by then return another. The info is copied, but
    // its holders and content are shared pointers and are not duplicated.
    undoManager.registerUndoWithTarget(this, [weak = weak_from_this(), manager = &undoManager, info] {
        if (const auto controller = lockController(weak))
            controller->createSelectionContentUndoOn(manager, info);
    });
    undoManager.setActionName(info.actionName);
}

void ZVSelectionController::registerContentCommitUndo(platform::UndoManager& undoManager,
                                                      const ZVSelectionContentCommitUndoInfo& info)
{
    undoManager.registerUndoWithTarget(this, [weak = weak_from_this(), manager = &undoManager, info] {
        if (const auto controller = lockController(weak))
            controller->endSelectionContentMoveUndoOn(manager, info);
    });
    undoManager.setActionName(info.actionName);
}

void ZVSelectionController::_createSelectionContentUndo(const ZVSelectionContentCreationUndoInfo& info)
{
    createSelectionContentUndoOn(documentUndoManager(), info);
}

// Serves both undo and redo of a cut. didCreateSelectionContent true means the content exists and
// has to go; false means it has to float again. Each run registers its own opposite, with the flag
// turned over.
void ZVSelectionController::createSelectionContentUndoOn(platform::UndoManager* undoManager,
                                                         const ZVSelectionContentCreationUndoInfo& info)
{
    if (!info.layerUndoHolder)
        return;
    const IMBaseLayer::Pointer layer = info.layerUndoHolder->layer();
    const std::shared_ptr<IMSelectionMoveLayer>& content = info.selectionContentLayer;
    // The layer's present state is saved before the older one is restored over it, and becomes the
    // layer state of the opposite step.
    std::shared_ptr<ZVLayerUndoHolder> present = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    // Restoring the selection holder replaces the offset, so the place of the floating content is
    // noted beforehand.
    const platform::Point offset = m_maskOffset;
    info.layerUndoHolder->restoreState();
    if (info.selectionUndoHolder)
        info.selectionUndoHolder->restoreState();

    std::shared_ptr<ZVSelectionUndoHolder> selection;
    if (info.didCreateSelectionContent) {
        _cleanupSelectionContentMove();
        // The soft selection as it lay under the content, for the redo.
        const platform::Point restored = m_maskOffset;
        // The restored soft mask is moved to the content's place just for the snapshot and then
        // put back. With the content at (30, 10) and the restored selection at (0, 0), the redo
        // stores (30, 10) while the user sees (0, 0).
        setMaskOffset(offset);
        selection = snapshot();
        setMaskOffset(restored);
        if (content)
            content->turnLayerIntoFaultIfNeeded();
    } else {
        // The snapshot comes before the threshold, while the mask is still soft. The same holder
        // then serves the next undo step and the later setting down.
        selection = snapshot();
        attachSelectionContent(content, std::dynamic_pointer_cast<IMBitmapLayer>(layer));
        m_selectionBeforeContentMoveUndoHolder = selection;
        _convertCurrentMaskForSelectionContentTo0And255();
    }
    if (layer)
        layer->setDirty(true);
    if (undoManager) {
        registerContentCreationUndo(*undoManager, {info.actionName, std::move(selection), std::move(present),
                                                   !info.didCreateSelectionContent, content});
    }
    if (IMMagickWandWindowController* windowController = currentWindowController())
        windowController->imageChanged(this);
}

void ZVSelectionController::_endSelectionContentMoveUndo(const ZVSelectionContentCommitUndoInfo& info)
{
    endSelectionContentMoveUndoOn(documentUndoManager(), info);
}

// The same two-way scheme for setting down. With didEndSelectionContent true the content floats
// again; otherwise it is taken off and the selection saved after the commit returns. Neither way
// renders anything: the carrier's pixels come from the saved layer states.
void ZVSelectionController::endSelectionContentMoveUndoOn(platform::UndoManager* undoManager,
                                                          const ZVSelectionContentCommitUndoInfo& info)
{
    const std::shared_ptr<ZVLayerUndoHolder>& holder = info.selectionContentMoveHolderLayerUndoHolder;
    if (!holder)
        return;
    const IMBaseLayer::Pointer layer = holder->layer();
    const std::shared_ptr<IMSelectionMoveLayer>& content = info.selectionContentLayer;
    // Saves the carrier as it is now, before the restore at the end overwrites it. The selection
    // holder starts as null because the branches below take it at different moments.
    ZVSelectionContentCommitUndoInfo reverse{info.actionName, ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                             content, !info.didEndSelectionContent, nullptr};
    if (info.didEndSelectionContent) {
        attachSelectionContent(content, std::dynamic_pointer_cast<IMBitmapLayer>(layer));
        if (info.selectionUndoHolder)
            info.selectionUndoHolder->restoreState();
        // The cached rectangle may belong to the selection before the restore, so it is reset
        // before the snapshot is taken.
        m_selectionRectCached = platform::zeroRect;
        // Taken while the bytes are still soft, since the conversion below makes them hard.
        reverse.selectionUndoHolder = snapshot();
        m_selectionBeforeContentMoveUndoHolder = reverse.selectionUndoHolder;
        _convertCurrentMaskForSelectionContentTo0And255();
    } else {
        const platform::Point offset = m_maskOffset;
        _cleanupSelectionContentMove();
        if (info.selectionUndoHolder)
            info.selectionUndoHolder->restoreState();
        const platform::Point restored = m_maskOffset;
        // As in the undo of the cut, the selection is placed where the content floated only for
        // the snapshot, then returned to its restored offset.
        setMaskOffset(offset);
        reverse.selectionUndoHolder = snapshot();
        setMaskOffset(restored);
        if (content)
            content->turnLayerIntoFaultIfNeeded();
    }
    // The closure copies reverse, so it is registered only after a branch has filled in the
    // selection holder.
    if (undoManager)
        registerContentCommitUndo(*undoManager, reverse);
    if (layer)
        layer->setDirty(true);
    if (IMMagickWandWindowController* windowController = currentWindowController())
        windowController->imageChanged(this);
    // The carrier's pixels change last, when reverse already holds the state being replaced. For
    // an undo they are the pixels from before the content went in, for a redo the composited ones.
    holder->restoreState();
    selectionChanged();
}
