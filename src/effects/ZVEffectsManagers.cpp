/*
 * Fills the filter manager factory with one entry per manager class, each pairing a class name
 * with a lambda that builds that class, and then installs the canvas target for the centre
 * controls. The lambdas hold no state, so the entries do not depend on this function's lifetime.
 * Unlike the filter registration, there is no once-guard here.
 */
#include "effects/ZVEffectsManagers.h"

#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVColorEffectFiltersManager.h"
#include "effects/ZVCustomUnitsManager.h"
#include "effects/ZVDistortionFiltersManager.h"
#include "effects/ZVGeneratorFiltersManager.h"
#include "effects/ZVHalftoneFiltersManager.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "effects/ZVQCCompositionsController.h"
#include "effects/ZVSharpenFiltersManager.h"
#include "effects/ZVStylizeFiltersManager.h"
#include "effects/ZVTileEffectFiltersManager.h"
#include "effects/ZVTransitionFiltersManager.h"

void registerEffectsManagers()
{
    // The key is plain text that the compiler does not compare with the class made in the lambda.
    // When a class is renamed or added, both halves of the pair have to be changed together.
    // Calling the lambda makes a new manager, and the unique_ptr passes its ownership to whoever
    // called it.
    ZVFilterManager::registerClass(QStringLiteral("ZVBlurFiltersManager"),
                                   [] { return std::make_unique<ZVBlurFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVSharpenFiltersManager"),
                                   [] { return std::make_unique<ZVSharpenFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVColorEffectFiltersManager"),
                                   [] { return std::make_unique<ZVColorEffectFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVHalftoneFiltersManager"),
                                   [] { return std::make_unique<ZVHalftoneFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVStylizeFiltersManager"),
                                   [] { return std::make_unique<ZVStylizeFiltersManager>(); });
    // The spelling is part of the key, so it has to stay letter for letter what callers ask for.
    ZVFilterManager::registerClass(QStringLiteral("ZVPalleteLessFiltersManager"),
                                   [] { return std::make_unique<ZVPalleteLessFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVGeneratorFiltersManager"),
                                   [] { return std::make_unique<ZVGeneratorFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVTileEffectFiltersManager"),
                                   [] { return std::make_unique<ZVTileEffectFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVDistortionFiltersManager"),
                                   [] { return std::make_unique<ZVDistortionFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVTransitionFiltersManager"),
                                   [] { return std::make_unique<ZVTransitionFiltersManager>(); });
    ZVFilterManager::registerClass(QStringLiteral("ZVCustomUnitsManager"),
                                   [] { return std::make_unique<ZVCustomUnitsManager>(); });
    // The keys share no common suffix, so one cannot be derived from a palette's name by a
    // pattern.
    ZVFilterManager::registerClass(QStringLiteral("ZVQCCompositionsController"),
                                   [] { return std::make_unique<ZVQCCompositionsController>(); });
    // The palettes' centre controls point into the main document's canvas.
    ZVCanvasRopeTarget::install();
}
