/*
 * Turns the box by the subclass's fixed angle, and measures its size by turning the corners of set
 * 1 back again, so performTransformation must have set the angle first.
 */
#include "transform/ZVTransformOperationRotate.h"

#include <numbers>

ci::AffineTransform ZVTransformOperationRotate::rotationAbout(platform::Point centre, double degrees)
{
    return ci::AffineTransform::translation(-centre.x, -centre.y)
        .rotatedBy(degrees * std::numbers::pi / 180)
        .translatedBy(centre.x, centre.y);
}

void ZVTransformOperationRotate::performTransformation()
{
    _rotationAngle = classAngle();
    for (int type = 0; type < kPointTypes; ++type)
        transformControlPointsOfType(type, type, rotationAbout(controlPointOfType(type, 8), -_rotationAngle), false);
    setIsDirty(true);
}

// For a 4 × 2 box turned right by 90°, corners 0 and 6 share the same x; turning them back about
// the centre makes the width 4 again instead of 0.
platform::Point ZVTransformOperationRotate::unrotated(int place) const
{
    return rotationAbout(controlPointOfType(1, 8), _rotationAngle).apply(controlPointOfType(1, place));
}

double ZVTransformOperationRotate::currentWidth() const { return unrotated(6).x - unrotated(0).x; }

double ZVTransformOperationRotate::currentHeight() const { return unrotated(2).y - unrotated(0).y; }
