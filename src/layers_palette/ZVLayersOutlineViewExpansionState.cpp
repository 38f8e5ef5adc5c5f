/*
 * Records which layers' rows are open in a layers outline and later opens those rows again. Saving
 * reloads the outline and walks its rows; restoring reloads it, collapses what is there and
 * expands the recorded layers in their saved order.
 */
#include "layers_palette/ZVLayersOutlineViewExpansionState.h"

#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMBaseLayer.h"

std::shared_ptr<ZVLayersOutlineViewExpansionState> ZVLayersOutlineViewExpansionState::expansionStateWithOutlineView(
    ZVLayersOutlineView* outlineView)
{
    auto state = std::make_shared<ZVLayersOutlineViewExpansionState>();
    state->saveStateWithOutlineView(outlineView);
    return state;
}

void ZVLayersOutlineViewExpansionState::saveStateWithOutlineView(ZVLayersOutlineView* outlineView)
{
    m_state.clear();
    m_outlineView = outlineView;
    if (!outlineView)
        return;
    // Taking a snapshot must never change a layer's clipping mark.
    const bool wasDisabled = outlineView->isAutoClippingMaskCheckDisabled();
    outlineView->_setAutoClippingMaskCheckDisabled(true);
    outlineView->reloadData();
    // Puts back the earlier value rather than false, so a caller that had already turned the check
    // off keeps it off.
    outlineView->_setAutoClippingMaskCheckDisabled(wasDisabled);
    // Top to bottom, so nested groups reopen outer first.
    for (int row = 0, count = outlineView->numberOfRows(); row < count; ++row) {
        auto layer = outlineView->itemAtRow(row);
        if (layer && outlineView->isItemExpanded(*layer))
            m_state.push_back(std::move(layer));
    }
}

void ZVLayersOutlineViewExpansionState::restoreExpansionState()
{
    // The QPointer reads as null once the view is destroyed; then only the snapshot is dropped.
    ZVLayersOutlineView* outlineView = m_outlineView;
    if (outlineView) {
        outlineView->reloadData();
        // Collapsing removes rows and shifts the numbers of those below, so the layers are
        // gathered before the first collapse.
        std::vector<std::shared_ptr<IMBaseLayer>> rows;
        for (int row = 0, count = outlineView->numberOfRows(); row < count; ++row)
            rows.push_back(outlineView->itemAtRow(row));
        for (const auto& layer : rows)
            if (layer)
                outlineView->collapseItem(*layer, true);
        for (const auto& layer : m_state)
            outlineView->expandItem(*layer);
    }
    m_outlineView = nullptr;
    m_state.clear();
}
