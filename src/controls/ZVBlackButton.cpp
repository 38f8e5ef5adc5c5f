/*
 * Starts with an UmbraButtonCell, which awakeFromNib() replaces by a dark cell made from the
 * settings held at that moment, so settings meant to carry over must be in place before it.
 */
#include "controls/ZVBlackButton.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraButtonCell.h"

ZVBlackButton::ZVBlackButton(QWidget* parent) : ZVPlatformButton(cellClass(), parent) {}

std::unique_ptr<ZVPlatformButtonCell> ZVBlackButton::cellClass()
{
    return std::make_unique<UmbraButtonCell>();
}

void ZVBlackButton::awakeFromNib()
{
    setCell(UmbraButton::darkCellCopyingSettings(*buttonCell(), true));
}
