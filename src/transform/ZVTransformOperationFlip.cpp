/*
 * Mirrors the box by swapping pairs of places through a temporary copy, alike in the point sets it
 * loops over, then marks it dirty; the signed size is read from set 1.
 */
#include "transform/ZVTransformOperationFlip.h"

void ZVTransformOperationFlip::performTransformation()
{
    for (int type = 0; type < kPointTypes; ++type)
        for (const auto& [a, b] : exchangedPlaces()) {
            const platform::Point p = controlPointOfType(type, a);
            setControlPoint(controlPointOfType(type, b), type, a);
            setControlPoint(p, type, b);
        }
    setIsDirty(true);
}

double ZVTransformOperationFlip::currentWidth() const { return controlPointOfType(1, 6).x - controlPointOfType(1, 0).x; }

double ZVTransformOperationFlip::currentHeight() const { return controlPointOfType(1, 2).y - controlPointOfType(1, 0).y; }
