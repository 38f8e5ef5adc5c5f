/*
 * Supplies a ZVClickableButtonCell on both routes: the constructor hands a blank one to the base
 * class, and awakeFromNib swaps in another that inherits the current cell's settings.
 */
#include "controls/ZVClickableButton.h"

#include "controls/ZVClickableButtonCell.h"

ZVClickableButton::ZVClickableButton(QWidget* parent) : ZVPlatformButton(cellClass(), parent) {}

std::unique_ptr<ZVPlatformButtonCell> ZVClickableButton::cellClass()
{
    return std::make_unique<ZVClickableButtonCell>();
}

void ZVClickableButton::awakeFromNib()
{
    auto cell = std::make_unique<ZVClickableButtonCell>(QString());
    cell->copySettings(*buttonCell(), ZVCopyAction | ZVCopyTitle | ZVCopyImage | ZVCopyKeyEquivalent | ZVCopyBezelStyle
                                          | ZVCopyState);
    // Set after the copy, so these two values hold whatever the old cell had.
    cell->setBordered(false);
    cell->setHighlightsBy(ZVPushInCellMask);
    setCell(std::move(cell));
}
