/*
 * Gives the filter manager a class name, the identifiers that go with it and a lambda making a new
 * manager per call.
 */
#include "adjustments/ZVAdjustmentsManagers.h"

#include "adjustments/ZVImageGroupFiltersManager.h"

void registerAdjustmentsManagers()
{
    ZVFilterManager::registerClass(QStringLiteral("ZVImageGroupFiltersManager"),
                                   [] { return std::make_unique<ZVImageGroupFiltersManager>(); },
                                   ZVImageGroupFiltersManager::filterIDs());
}
