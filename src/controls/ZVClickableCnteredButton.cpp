/*
 * Gives the button a ZVClickableCenteredButtonCell, first a blank one from the constructor, then
 * in awakeFromNib one that carries over the current cell's settings.
 */
#include "controls/ZVClickableCnteredButton.h"

#include "controls/ZVClickableCenteredButtonCell.h"

ZVClickableCnteredButton::ZVClickableCnteredButton(QWidget* parent) : ZVPlatformButton(cellClass(), parent) {}

std::unique_ptr<ZVPlatformButtonCell> ZVClickableCnteredButton::cellClass()
{
    return std::make_unique<ZVClickableCenteredButtonCell>();
}

void ZVClickableCnteredButton::awakeFromNib()
{
    auto cell = std::make_unique<ZVClickableCenteredButtonCell>(QString());
    // Must run before setCell, while buttonCell() is still the cell to copy from.
    cell->copySettings(*buttonCell(), ZVCopyAction | ZVCopyTitle | ZVCopyImage | ZVCopyKeyEquivalent | ZVCopyBezelStyle
                                          | ZVCopyState);
    cell->setBordered(false);
    cell->setHighlightsBy(ZVPushInCellMask);
    setCell(std::move(cell));
}
