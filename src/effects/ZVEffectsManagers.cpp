#include "effects/ZVEffectsManagers.h"

#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVSharpenFiltersManager.h"

void registerEffectsManagers()
{
    ZVFilterManager::registerClass(QStringLiteral("ZVBlurFiltersManager"),
                                   [] { return std::make_unique<ZVBlurFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVSharpenFiltersManager"),
                                   [] { return std::make_unique<ZVSharpenFiltersManager>(); });
    // The palettes' centre controls point into the main document's canvas.
    ZVCanvasRopeTarget::install();
}
