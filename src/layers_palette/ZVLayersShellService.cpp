/*
 * Answers questions about layers and carries out layer commands by passing them to the one shared
 * layers palette. Most methods hand their arguments over and return the palette's answer
 * unchanged. A few do work of their own: they walk the outline's rows, compare a point with the
 * selected row, guard against a null layer or create the new-layer sheet. Commands can also arrive
 * by name through perform, which finds them in a table and runs them on the same palette.
 */
#include "layers_palette/ZVLayersShellService.h"

#include "controls/UmbraPanel.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVNewLayerSheetController.h"

#include <QHash>

#include <functional>

namespace {

// Looked up at every call, so no method here holds on to a palette reference between calls.
ZVLayersController& palette() { return ZVLayersController::sharedInstance(); }

} // namespace

bool ZVLayersShellService::hasDocument() const { return palette().hasDocument(); }
ZVLayerList ZVLayersShellService::layers() const { return palette().layers(); }
ZVLayerList ZVLayersShellService::selectedLayersForPropertiesChangingWithMasksFiltered() const
{
    return palette().selectedLayersForPropertiesChangingWithMasksFiltered();
}
ZVLayerList ZVLayersShellService::selectedLayersForPropertiesChanging() const
{
    // The palette's method for the whole list ends in List; the one without that ending, used just
    // below, returns a single layer.
    return palette().selectedLayersForPropertiesChangingList();
}
std::shared_ptr<IMBaseLayer> ZVLayersShellService::selectedLayerForPropertiesChanging() const
{
    return palette().selectedLayerForPropertiesChanging();
}
// Returns the palette's selection for editing, not the one for changing properties that the
// methods above return. The two are separate queries, so don't swap one for the other.
ZVLayerList ZVLayersShellService::selectedLayers() const { return palette().selectedLayersForEditing(); }
ZVLayerList ZVLayersShellService::selectedLayersForEditingWithMasksFiltered() const
{
    return palette().selectedLayersForEditingWithMasksFiltered();
}

// The position in the result equals the row number in the outline. Items go in just as itemAtRow
// returns them, so skipping one here would shift all that follow.
ZVLayerList ZVLayersShellService::outlineRows() const
{
    ZVLayerList rows;
    // The outline is dereferenced without a check, so it must exist before this is called.
    const ZVLayersOutlineView& outline = *palette().layersOutlineView();
    for (int row = 0, count = outline.numberOfRows(); row < count; ++row)
        rows.push_back(outline.itemAtRow(row));
    return rows;
}

bool ZVLayersShellService::isCurrentSelectionMaskLayer() const { return palette().isCurrentSelectionMaskLayer(); }

// Changes nothing: it only predicts whether a click at the point would land on something other
// than the first selected row.
bool ZVLayersShellService::TT_selectedRowWillChangeByClickingWindowPoint(QPoint point) const
{
    // The row under the point of the palette's window against the selected row.
    ZVLayersOutlineView& outline = *palette().layersOutlineView();
    // mapFrom requires the palette's window to be an ancestor of the viewport, so this holds only
    // while the outline sits inside that window.
    const QPoint inViewport = outline.viewport()->mapFrom(palette().window(), point);
    const QList<qint64> selected = outline.selectedRowIndexes();
    for (int row = 0, count = outline.numberOfRows(); row < count; ++row) {
        const QRect rect = outline.rectOfRow(row);
        // Only the height is compared, so a point beside a row's content still belongs to that
        // row. QRect's bottom is the last line inside the rectangle, hence the inclusive test: a
        // row with top 44 and height 44 covers 44 to 87. Only the front of the selection counts:
        // with 2 and 5 selected in that order, a point on row 2 gives false and one on row 5 gives
        // true. With nothing selected, a point on any row gives true.
        if (inViewport.y() >= rect.top() && inViewport.y() <= rect.bottom())
            return selected.isEmpty() || selected.front() != row;
    }
    // No row there.
    return !selected.isEmpty();
}

bool ZVLayersShellService::selectedLayersPreservingTransparency() const
{
    return palette().selectedLayersPreservingTransparency();
}
bool ZVLayersShellService::isCurrentViewDoingSaveForWeb() const { return palette().isCurrentViewDoingSaveForWeb(); }
bool ZVLayersShellService::isCurrentViewDoingCrop() const { return palette().isCurrentViewDoingCrop(); }
std::shared_ptr<IMBaseLayer> ZVLayersShellService::selectedLayerForEditing() const
{
    return palette().selectedLayerForEditing();
}
QString ZVLayersShellService::lastSelectedLayerUUIDForDocumentWithUUID(const QString& uniqueID) const
{
    return palette().lastSelectedLayerUUIDForDocumentWithUUID(uniqueID);
}
std::shared_ptr<IMGroupLayer> ZVLayersShellService::parentLayerForNewLayer(int* index,
                                                                           std::shared_ptr<IMBaseLayer>* selectedLayer) const
{
    // Both pointers are output parameters and go through untouched; whether and when they are
    // filled is up to the palette.
    return palette().parentLayerForNewLayerByCurrentSelecttion_newLayerIndexAtParent(index, selectedLayer);
}
bool ZVLayersShellService::isLayerEmpty(const std::shared_ptr<IMBaseLayer>& layer, bool ignoreSelection) const
{
    // A null layer gives false, that is, not empty. The test must stay in front, because the
    // palette's function takes a reference.
    return layer && ZVLayersController::isLayerEmpty(*layer, ignoreSelection);
}
void ZVLayersShellService::TT_setIgnoreSelectionChangeCommit(bool ignore)
{
    // Nothing here resets the flag, so a caller that turns it on must also turn it off.
    palette().TT_setIgnoreSelectionChangeCommit(ignore);
}
ZVLayerList ZVLayersShellService::transform_layersToTransform(bool skipTextLayers, bool skipSelectionLayers,
                                                              bool skipLayerMaskLayers, bool skipQuickMaskLayers,
                                                              bool skipGroups) const
{
    // Five bools in a row: the compiler would accept them in the wrong order, so keep this order
    // in step with the palette's parameters.
    return palette().transform_layersToTransform(skipTextLayers, skipSelectionLayers, skipLayerMaskLayers,
                                                 skipQuickMaskLayers, skipGroups);
}
void ZVLayersShellService::loadLayers() { palette().loadLayers(); }
void ZVLayersShellService::reloadTable() { palette().reloadTable(); }
void ZVLayersShellService::TT_rasterizeTextLayers(const ZVLayerList& layers) { palette().TT_rasterizeTextLayers(layers); }
void ZVLayersShellService::removeLayerIfCan() { palette().removeLayerIfCan(); }
void ZVLayersShellService::selectLayers(const ZVLayerList& layers) { palette().selectLayers(layers); }
bool ZVLayersShellService::selectNextVisibleLayer() { return palette().selectNextVisibleLayer(); }
bool ZVLayersShellService::selectPreviousVisibleLayer() { return palette().selectPreviousVisibleLayer(); }
bool ZVLayersShellService::canRemove() const { return palette().canRemove(); }
bool ZVLayersShellService::mergeSelectedLayersWithCopy() { return palette().mergeSelectedLayersWithCopy(); }
bool ZVLayersShellService::mergeVisibleLayersWithCopy() { return palette().mergeVisibleLayersWithCopy(); }
void ZVLayersShellService::addLayer() { palette().addLayer(); }
bool ZVLayersShellService::canLink() const { return palette().canLink(); }
bool ZVLayersShellService::canUnlink() const { return palette().canUnlink(); }
bool ZVLayersShellService::validateClippingMaskMenuItem(QAction* item)
{
    // The same palette check that decides whether the row menu keeps its Create Clipping Mask
    // entry, so both places agree.
    return palette().validateClippingMaskMenuItem(item);
}
void ZVLayersShellService::togglePreserveTransparency() { palette().togglePreserveTransparency(); }
void ZVLayersShellService::selectPreviousBlendMode() { palette().selectPreviousBlendingMode(); }
void ZVLayersShellService::selectNextBlendMode() { palette().selectNextBlendingMode(); }

// Makes a new sheet at every call, and the caller owns it.
std::unique_ptr<ZVShellNewLayerSheet> ZVLayersShellService::makeNewLayerSheetController()
{
    return std::make_unique<ZVNewLayerSheetController>();
}

// The name must match a key exactly, including a trailing colon where there is one: "linkLayers"
// has none, "toggleClippingMask:" does. An unknown name does nothing and reports nothing.
void ZVLayersShellService::perform(const QString& command, int tag)
{
    using Command = std::function<void(ZVLayersController&, int tag)>;
    // Built at the first call and then reused. The entries capture nothing and get the palette as
    // an argument, so the table holds no reference to it. Only hideShowLayers: uses the tag; the
    // other entries ignore it. A new command needs just a new entry here.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("hideShowLayers:"), [](ZVLayersController& layers, int tag) { layers.hideShowLayers(tag); }},
        {QStringLiteral("togglePreserveTransparency:"),
         [](ZVLayersController& layers, int) { layers.togglePreserveTransparency(); }},
        {QStringLiteral("toggleClippingMask:"), [](ZVLayersController& layers, int) { layers.toggleClippingMask(); }},
        {QStringLiteral("linkLayers"), [](ZVLayersController& layers, int) { layers.linkLayers(); }},
        {QStringLiteral("unlinkLayers"), [](ZVLayersController& layers, int) { layers.unlinkLayers(); }},
        {QStringLiteral("selectLinkedLayers"), [](ZVLayersController& layers, int) { layers.selectLinkedLayers(); }},
        {QStringLiteral("addSelectedLayersMasks"),
         [](ZVLayersController& layers, int) { layers.addSelectedLayersMasks(); }},
        {QStringLiteral("removeSelectedLayersMasks"),
         [](ZVLayersController& layers, int) { layers.removeSelectedLayersMasks(); }},
        {QStringLiteral("showSelectedLayersMasks"),
         [](ZVLayersController& layers, int) { layers.showSelectedLayersMasks(); }},
        {QStringLiteral("hideSelectedLayersMasks"),
         [](ZVLayersController& layers, int) { layers.hideSelectedLayersMasks(); }},
        {QStringLiteral("showNewLayerSheet:"), [](ZVLayersController& layers, int) { layers.showNewLayerSheet(); }},
        {QStringLiteral("newGroupLayer:"), [](ZVLayersController& layers, int) { layers.newGroupLayer(); }},
        {QStringLiteral("duplicateLayer:"), [](ZVLayersController& layers, int) { layers.duplicateLayer(); }},
        {QStringLiteral("removeLayer:"), [](ZVLayersController& layers, int) { layers.removeLayer(); }},
        {QStringLiteral("bringToFront:"), [](ZVLayersController& layers, int) { layers.bringToFront(); }},
        {QStringLiteral("bringForward:"), [](ZVLayersController& layers, int) { layers.bringForward(); }},
        {QStringLiteral("sendToBack:"), [](ZVLayersController& layers, int) { layers.sendToBack(); }},
        {QStringLiteral("sendBackward:"), [](ZVLayersController& layers, int) { layers.sendBackward(); }},
        {QStringLiteral("groupSelectedLayers:"), [](ZVLayersController& layers, int) { layers.groupSelectedLayers(); }},
        {QStringLiteral("ungroupSelectedGroups:"),
         [](ZVLayersController& layers, int) { layers.ungroupSelectedGroups(); }},
        {QStringLiteral("mergeSelectedLayers"), [](ZVLayersController& layers, int) { layers.mergeSelectedLayers(); }},
        {QStringLiteral("flattenImage"), [](ZVLayersController& layers, int) { layers.flattenImage(); }},
        {QStringLiteral("rasterizeSelectedLayers"),
         [](ZVLayersController& layers, int) { layers.rasterizeSelectedLayers(); }},
    };
    // find is used instead of value, which would return an empty std::function for an unknown
    // name, and calling that throws.
    if (const auto found = commands.find(command); found != commands.end())
        found.value()(palette(), tag);
}
