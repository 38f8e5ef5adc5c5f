#pragma once

// The Filters menu's compositions part as the filters controller fills it:
// "Compositions" (6020) with the five group submenus (6021 to 6025) in
// `menu`, the controller made its delegate and the menu updated.

#include "app/ZVMainMenu.h"
#include "filters/ZVFiltersController.h"

#include <QMenu>

namespace filterstest {

inline QMenu* fillCompositionsMenu(ZVFiltersController& controller, QMenu& menu)
{
    QMenu* compositions = menu.addMenu("Compositions");
    ZVMainMenu::setTagOfItem(compositions->menuAction(), 6020);
    for (int tag = 6021; tag <= 6025; ++tag)
        ZVMainMenu::setTagOfItem(compositions->addMenu(QString::number(tag))->menuAction(), tag);
    controller.becomeDelegateOfFiltersMenu(&menu);
    controller.menuNeedsUpdate(&menu);
    return compositions;
}

} // namespace filterstest
