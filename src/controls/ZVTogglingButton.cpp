/*
 * Fits the button with the cell that draws its two states, at construction and once more on
 * loading from a nib, where a fresh cell takes over the old one's settings.
 */
#include "controls/ZVTogglingButton.h"

#include "controls/ZVTogglingButtonCell.h"

ZVTogglingButton::ZVTogglingButton(QWidget* parent) : ZVPlatformButton(cellClass(), parent) {}

std::unique_ptr<ZVPlatformButtonCell> ZVTogglingButton::cellClass()
{
    return std::make_unique<ZVTogglingButtonCell>();
}

void ZVTogglingButton::awakeFromNib()
{
    auto cell = std::make_unique<ZVTogglingButtonCell>(QString());
    // The settings are read from the old cell, so this must come before setCell.
    cell->copySettings(*buttonCell(), ZVCopyAction | ZVCopyTitle | ZVCopyBordered | ZVCopyImage | ZVCopyAlternateImage
                                          | ZVCopyKeyEquivalent | ZVCopyBezelStyle | ZVCopyState);
    setCell(std::move(cell));
}
