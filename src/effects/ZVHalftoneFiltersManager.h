#pragma once

// ZVHalftoneFiltersManager: the palettes of the five halftone screens
// (Circular Screen, CMYK Halftone, Dot Screen, Hatched Screen, Line Screen)
// in the common effect form, each an engine filter with a screen centre
// dragged on the canvas. Dot, Hatched and Line Screen are one palette over
// three engine filters.

#include "effects/ZVEffectFilterManager.h"

class ZVHalftoneFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("HalftoneFilters");

    ZVHalftoneFiltersManager();

    // Degrees on the slider to the filter's radians: the factor 0.0174, in
    // double precision, kept in single.
    static float radiansOfDegrees(float degrees) { return float(double(degrees) * 0.0174); }

private:
    static std::vector<Declaration> blocks();
};
