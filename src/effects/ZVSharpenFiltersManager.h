#pragma once

// ZVSharpenFiltersManager: the palettes of Sharpen Luminance and Unsharp
// Mask, plain engine filters previewed and committed in the common effect
// form.

#include "effects/ZVEffectFilterManager.h"

class ZVSharpenFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("SharpenFilters");

    ZVSharpenFiltersManager();

private:
    static std::vector<Declaration> blocks();
};
