#include "layers_palette/ZVLayersShellService.h"

#include "controls/UmbraPanel.h"
#include "layers_palette/ZVLayersController.h"

namespace {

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
    return palette().selectedLayersForPropertiesChangingList();
}
std::shared_ptr<IMBaseLayer> ZVLayersShellService::selectedLayerForPropertiesChanging() const
{
    return palette().selectedLayerForPropertiesChanging();
}
ZVLayerList ZVLayersShellService::selectedLayers() const { return palette().selectedLayersForEditing(); }

ZVLayerList ZVLayersShellService::outlineRows() const
{
    ZVLayerList rows;
    const ZVLayersOutlineView& outline = *palette().layersOutlineView();
    for (int row = 0, count = outline.numberOfRows(); row < count; ++row)
        rows.push_back(outline.itemAtRow(row));
    return rows;
}

bool ZVLayersShellService::isCurrentSelectionMaskLayer() const { return palette().isCurrentSelectionMaskLayer(); }

bool ZVLayersShellService::TT_selectedRowWillChangeByClickingWindowPoint(QPoint point) const
{
    // The row under the point of the palette's window against the selected row.
    ZVLayersOutlineView& outline = *palette().layersOutlineView();
    const QPoint inViewport = outline.viewport()->mapFrom(palette().window(), point);
    const QList<qint64> selected = outline.selectedRowIndexes();
    for (int row = 0, count = outline.numberOfRows(); row < count; ++row) {
        const QRect rect = outline.rectOfRow(row);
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
void ZVLayersShellService::selectLayers(const ZVLayerList& layers) { palette().selectLayers(layers); }
bool ZVLayersShellService::selectNextVisibleLayer() { return palette().selectNextVisibleLayer(); }
bool ZVLayersShellService::selectPreviousVisibleLayer() { return palette().selectPreviousVisibleLayer(); }
