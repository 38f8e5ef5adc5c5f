// Clicks on the parts of a row: the eye (with Alt, the solo of one layer's
// visibility), the layer and mask thumbnails (the edit target, Ctrl-click
// loads a selection, Shift-click enables or disables the mask, a double-click
// edits a text layer), the mask link with its undo step, and the Alt-click in
// the band between two rows that makes or releases a clipping mask. Changes
// without an undo step still mark the document edited.

#include "layers_palette/ZVLayersController.h"

#include "controls/UmbraPanel.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "window/ZVDrawWindowController.h"

namespace {

using LayerPointer = ZVLayersController::LayerPointer;

// Keys of the record that _undoMaskLink reads back: the layer, the link state to return to and the
// action name, which is handed on from undo to redo.
const QString kLayer = QStringLiteral("layer");
const QString kState = QStringLiteral("state");
const QString kActionName = QStringLiteral("actionName");
// The change count of a change that cannot be undone.
constexpr int kChangeWithoutUndo = 10000;

// Reads a rectangle that the layer itself holds under one of the keys of ZVLayerThumbnailCell.
// Clicks are tested against these stored rectangles, not against a layout computed here.
QRectF displayRect(const IMBaseLayer& layer, const QString& key)
{
    const platform::Rect rect = layer.displayRectValueForKey(key);
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// Widens a thumbnail by 2 on each side so that a near miss still counts: a 20 by 20 rectangle at
// (10, 10) becomes 24 by 24 at (8, 8).
QRectF grown(const QRectF& rect) { return rect.adjusted(-2, -2, 2, 2); }

// Accepts a null layer, since the cast of a null pointer gives null. A non-null answer promises
// that layerMask() is there as well, and callers use the mask without testing it again.
IMMaskableLayerProtocol* maskableWithMask(const LayerPointer& layer)
{
    auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
    return maskable && maskable->hasLayerMask() && maskable->layerMask() ? maskable : nullptr;
}

// Compares the whole set of the four keys, so Ctrl with Shift does not count as Ctrl. Other flags,
// such as the keypad one, are masked out first and do not spoil the match.
bool onlyModifier(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier wanted)
{
    const Qt::KeyboardModifiers considered =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return considered == wanted;
}

} // namespace

QWidget* ZVLayersController::outlineViewMainWindow() const
{
    return m_mainController ? mainController()->window() : nullptr;
}

void ZVLayersController::outlineViewWillDisplayCell(ZVLayerThumbnailCell& cell, const QString& column,
                                                    const IMBaseLayer& item)
{
    if (column != ZVLayersOutlineView::cellColumn)
        return;
    // The view hands over a plain const reference. The owning pointer is recovered from it because
    // the row dictionary and the comparison with m_tracking.layer need one, so an item must be
    // owned by a shared_ptr.
    auto layer = std::const_pointer_cast<IMBaseLayer>(item.shared_from_this());
    cell.setObjectValue(rowDictionaryForLayer(layer));
    // Only the row whose link is held down shows it pressed.
    const bool held = m_tracking.part == RowTracking::Part::MaskLink && m_tracking.layer.lock() == layer &&
                      m_tracking.area.isValid();
    // While the pointer is off the link, outlineViewTrackMouseEvent sets the row to -1 but keeps
    // the layer and area. The link then looks released, yet the press can still be resumed.
    cell.setMaskLinkHighlighted(held && m_tracking.row >= 0);
}

void ZVLayersController::markEditedWithoutUndo()
{
    if (m_mainDocument)
        m_mainDocument->zanvoraUpdateChangeCount(kChangeWithoutUndo);
}

// True tells the view that the event has been dealt with here, false leaves it to the view's own
// handling. The parts are tested in a fixed order, eye, layer thumbnail, link, mask and last the
// band, and the first hit decides.
bool ZVLayersController::outlineViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event)
{
    // Cleared before the early returns, so a click on no row or on a locked list does not keep the
    // answer of an earlier press.
    m_isMouseDownOnMask = false;
    // A locked list swallows the event: true is returned although nothing is done.
    if (shouldDisableLayersManagement())
        return true;
    const QPointF point = event.point;
    const int row = m_outlineView->rowAtPoint(point);
    if (row < 0 || row >= layersCount())
        return false;
    const LayerPointer layer = m_outlineView->itemAtRow(row);
    if (!layer)
        return false;
    IMMaskableLayerProtocol* maskable = maskableWithMask(layer);
    const QRectF maskFrame = displayRect(*layer, ZVLayerThumbnailCell::maskFrameKey);
    m_isMouseDownOnMask = maskable && maskFrame.contains(point);
    m_mouseDownOnMaskRow = row;
    m_optKeyOnMouseDown = event.modifiers & Qt::AltModifier;
    m_shiftKeyOnMouseDown = event.modifiers & Qt::ShiftModifier;
    const QRectF thumbnailArea = grown(displayRect(*layer, ZVLayerThumbnailCell::thumbnailFrameKey));
    const QRectF maskArea = grown(maskFrame);

    // This runs on release, after the press was left to the view. Shift is excluded because a
    // Shift-click switches the mask on or off and must not move the edit target too.
    if (event.type == ZVLayersMouseEvent::Type::Up) {
        // The edit target follows the thumbnail released over.
        if (!(event.modifiers & Qt::ShiftModifier) && maskable) {
            const bool onLayer = thumbnailArea.contains(point);
            if (onLayer || maskArea.contains(point)) {
                // Where the two widened areas overlap, the layer thumbnail wins: onLayer is then
                // true and mask editing is turned off.
                maskable->setIsEditingMask(!onLayer);
                selectLayers({layer});
                redrawList();
            }
        }
        return false;
    }
    if (event.type != ZVLayersMouseEvent::Type::Down)
        return false;

    // The eye.
    const QRectF eye = m_outlineView->frameOfCellAtColumn(ZVLayersOutlineView::visibleColumn, row);
    if (eye.contains(point)) {
        // The solo acts on the press itself. A plain click only starts tracking and takes effect
        // on release.
        if (event.modifiers & Qt::AltModifier) {
            optionClickOnEye(layer);
            imageChanged();
            return true;
        }
        // Visibility does not change yet. The frame is stored with the press, and
        // outlineViewTrackMouseEvent toggles the layer only if the button is released inside it.
        m_tracking = {RowTracking::Part::Eye, layer, row, eye};
        m_outlineView->setHighlightedEyeRow(row);
        return true;
    }
    // The layer thumbnail.
    if (thumbnailArea.contains(point)) {
        if (onlyModifier(event.modifiers, Qt::ControlModifier)) {
            if (m_mainController)
                mainController()->loadSelectionOfLayer(layer);
            showTip(ZVLocalizedString("Load Selection"));
            return true;
        }
        const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
        // Only text that is not rasterized opens for editing. The count is tested with >= so that
        // a third quick click is treated the same way, and the event is taken even when no text
        // tool is installed.
        if (event.clickCount >= 2 && bitmap && layer->isTextLayer() && !bitmap->TT_isRasterized()) {
            if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
                textTool->TT_activateTextToolAndStartEditLayer(bitmap);
            return true;
        }
        // A plain click goes on to the view. The edit target is set later, by the release branch
        // above.
        return false;
    }
    // The link between layer and mask.
    const QRectF link = displayRect(*layer, ZVLayerThumbnailCell::isMaskLinkedFrameKey);
    if (link.contains(point)) {
        if (!maskable)
            return false;
        // As with the eye, this only records the press. The redraw lets outlineViewWillDisplayCell
        // show the link as held down, and the link state changes on release.
        m_tracking = {RowTracking::Part::MaskLink, layer, row, link};
        redrawList();
        return true;
    }
    if (!maskArea.contains(point)) {
        // The band between two rows.
        LayerPointer clipped;
        // The pointer is filled only when the answer is true, and that answer requires the
        // clipping protocol, so the cast below cannot give null.
        if (canChangeClippingModeForMouseLocation(point, &clipped) && (event.modifiers & Qt::AltModifier)) {
            auto* clipping = dynamic_cast<IMClippingMaskProtocol*>(clipped.get());
            clipping->setIsClippingMaskLayer(!clipping->isClippingMaskLayer());
            markEditedWithoutUndo();
            reloadTable();
            imageChanged();
            return true;
        }
        return false;
    }
    // The mask thumbnail.
    if (!maskable)
        return false;
    if (onlyModifier(event.modifiers, Qt::ControlModifier)) {
        // The mask itself is passed as the layer here, so the selection comes from the mask and
        // not from the layer that owns it.
        if (m_mainController)
            mainController()->loadSelectionOfLayer(maskable->layerMask());
        showTip(ZVLocalizedString("Load Selection"));
        return true;
    }
    if (onlyModifier(event.modifiers, Qt::ShiftModifier)) {
        const auto mask = maskable->layerMask();
        // The mask's own visible flag serves as its enabled state. The owning layer is marked
        // dirty as well, and since no undo step is registered, the document has to be marked
        // edited by hand.
        mask->setVisible(!mask->isVisible());
        layer->setDirty(true);
        markEditedWithoutUndo();
        redrawList();
        imageChanged();
        return true;
    }
    return false;
}

// Carries a press on an eye or a mask link through to its end. Moves only update the highlight.
// The release makes the change, and only if the pointer is inside the area stored at the press, so
// dragging away cancels it.
bool ZVLayersController::outlineViewTrackMouseEvent(const ZVLayersMouseEvent& event)
{
    if (m_tracking.part == RowTracking::Part::None)
        return false;
    const bool inside = m_tracking.area.contains(event.point);
    // The press holds the layer weakly. If the layer is gone by the time of the release, this is
    // null and both branches below change nothing.
    const LayerPointer layer = m_tracking.layer.lock();
    if (event.type != ZVLayersMouseEvent::Type::Up) {
        if (m_tracking.part == RowTracking::Part::Eye) {
            m_outlineView->setHighlightedEyeRow(inside ? m_tracking.row : -1);
        } else {
            // The pressed link shows only while the pointer is over it.
            m_tracking.row = inside ? m_outlineView->rowAtPoint(event.point) : -1;
            redrawList();
        }
        return true;
    }
    // The press is copied and cleared before anything is changed, so redraws caused by the change
    // no longer find a press in progress.
    const RowTracking ended = m_tracking;
    m_tracking = {};
    if (ended.part == RowTracking::Part::Eye) {
        m_outlineView->setHighlightedEyeRow(-1);
        // The toggle goes through the same entry as an edit of the visible column instead of
        // calling setVisible directly.
        if (inside && layer)
            outlineViewSetObjectValue(!layer->isVisible(), ZVLayersOutlineView::visibleColumn, *layer);
    } else if (IMMaskableLayerProtocol* maskable = inside ? maskableWithMask(layer) : nullptr) {
        const bool linked = maskable->isLinkedWithMask();
        const QString name = linked ? ZVLocalizedString("Unlink Mask") : ZVLocalizedString("Link Mask");
        // The undo step is registered before the change and holds the old state. Unlinking a
        // linked mask stores true under the name for unlinking, and undo sets true again.
        registerUndo(&ZVLayersController::_undoMaskLink,
                     {{kLayer, QVariant::fromValue(layer)}, {kState, linked}, {kActionName, name}}, name);
        maskable->setIsLinkedWithMask(!linked);
        imageChanged();
    }
    redrawList();
    return true;
}

// Serves both undo and redo by registering its own inverse before it applies the record. After an
// unlink the record holds true: undo stores the present false and sets true, then redo stores true
// and sets false. The name travels along unchanged.
void ZVLayersController::_undoMaskLink(const QVariantMap& record)
{
    const LayerPointer layer = record.value(kLayer).value<LayerPointer>();
    auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
    if (!maskable)
        return;
    const QString name = record.value(kActionName).toString();
    registerUndo(&ZVLayersController::_undoMaskLink,
                 {{kLayer, QVariant::fromValue(layer)}, {kState, maskable->isLinkedWithMask()}, {kActionName, name}},
                 name);
    maskable->setIsLinkedWithMask(record.value(kState).toBool());
    redrawList();
}

// Finds the layer whose clipping band holds the point. A band can reach into the next row, so the
// row under the point is tried first and then the one above it: a point at the top of row 5 may
// lie in the band of row 4, which makes row 4 the candidate. The output is left untouched when the
// answer is false.
bool ZVLayersController::canChangeClippingModeForMouseLocation(const QPointF& point, LayerPointer* layer)
{
    const int row = m_outlineView->rowAtPoint(point);
    LayerPointer candidate;
    if (row >= 0 && m_outlineView->clippingAreaRectForRow(row).contains(point))
        candidate = m_outlineView->itemAtRow(row);
    else if (row >= 1 && m_outlineView->clippingAreaRectForRow(row - 1).contains(point))
        candidate = m_outlineView->itemAtRow(row - 1);
    if (!candidate || !canLayerBecomeClippingMask(candidate))
        return false;
    if (layer)
        *layer = candidate;
    return true;
}

// The solo.

bool ZVLayersController::isVisibilitySoloActive() const
{
    // The mere presence of an entry for the document means that a solo is on, so each open
    // document has its own.
    return m_mainDocument && m_optionClickVisibilityInfo.count(m_mainDocument->uniqueID());
}

// A hidden layer is shown and becomes the solo, a visible one starts a solo if none is on, and
// otherwise the saved states return. With A and B visible and C hidden, Alt-click on A stores B
// true and C false and hides both. A second one shows B again and leaves C hidden.
void ZVLayersController::optionClickOnEye(const LayerPointer& layer)
{
    if (!layer->isVisible()) {
        _saveAndHideLayersVisibilityStateExceptLayer(layer);
        layer->setVisible(true);
    } else if (!isVisibilitySoloActive()) {
        _saveAndHideLayersVisibilityStateExceptLayer(layer);
    } else {
        _restoreHideLayersVisibility();
    }
    markEditedWithoutUndo();
    updateThumbnailOfLayers(nullptr);
}

void ZVLayersController::_saveAndHideLayersVisibilityStateExceptLayer(const LayerPointer& layer)
{
    if (!m_mainDocument)
        return;
    // Looking the entry up also creates it, which turns the solo on even when the document has no
    // other layer to hide.
    auto& saved = m_optionClickVisibilityInfo[m_mainDocument->uniqueID()];
    saved.clear();
    for (const auto& other : layers()) {
        // The clicked layer is not recorded, so ending the solo leaves its visibility as it is at
        // that moment.
        if (other == layer)
            continue;
        // The state has to be stored before the next line hides the layer, otherwise every saved
        // value would be false.
        saved[other->uniqueID()] = other->isVisible();
        other->setVisible(false);
    }
}

void ZVLayersController::_restoreHideLayersVisibility()
{
    if (!m_mainDocument)
        return;
    const auto found = m_optionClickVisibilityInfo.find(m_mainDocument->uniqueID());
    if (found == m_optionClickVisibilityInfo.end())
        return;
    // Layers deleted meanwhile are not found and skipped.
    for (const auto& [id, visible] : found->second)
        if (const LayerPointer layer = layerWithID(id))
            layer->setVisible(visible);
    // Removing the entry ends the solo. It has to come after the loop, which still reads from it.
    m_optionClickVisibilityInfo.erase(found);
}

// Renaming in place.

void ZVLayersController::contextmenu_renameLayer(QWidget*)
{
    // With several rows selected, only the first in this list is renamed.
    const QList<qint64> rows = m_outlineView->selectedRowIndexes();
    if (rows.isEmpty())
        return;
    // The name field takes the typing.
    m_window->makeKeyWindow();
    // The cell is editable only while the editor is being opened. The flag is taken back at once,
    // so it is not left on for later clicks.
    m_outlineView->setDataCellEditable(true);
    m_outlineView->editColumn(ZVLayersOutlineView::cellColumn, int(rows.front()), nullptr, false);
    m_outlineView->setDataCellEditable(false);
}
