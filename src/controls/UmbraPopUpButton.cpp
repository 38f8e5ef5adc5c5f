/*
 * Replaces the button's platform cell with a dark one, reading the old cell's settings before the
 * swap.
 */
#include "controls/UmbraPopUpButton.h"

#include "controls/UmbraPopUpButtonCell.h"

UmbraPopUpButton::UmbraPopUpButton(QWidget* parent) : ZVPlatformPopUpButton(parent) {}

void UmbraPopUpButton::awakeFromNib()
{
    const ZVPlatformPopUpButtonCell* old = popUpCell();
    auto cell = std::make_unique<UmbraPopUpButtonCell>(QString(), false);
    cell->setMenu(old->menu());
    // The index refers to the menu, so the menu goes in first.
    cell->selectItemAtIndex(old->indexOfSelectedItem());
    cell->setAction(old->action());
    cell->setFont(old->font());
    cell->setEnabled(old->isEnabled());
    setCell(std::move(cell));
}
