#include "effects/ZVEffectsManagers.h"

#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVSharpenFiltersManager.h"

void registerEffectsManagers()
{
    ZVFilterManager::registerClass(QStringLiteral("ZVBlurFiltersManager"),
                                   [] { return std::make_unique<ZVBlurFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVSharpenFiltersManager"),
                                   [] { return std::make_unique<ZVSharpenFiltersManager>(); });
}
