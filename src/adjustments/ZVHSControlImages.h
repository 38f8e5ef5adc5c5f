#pragma once

// The art of the hue wheel, its tab row and its sliders, drawn by our own
// code and registered by name with the kit's images once per process
// (listed in resources/adjustments-images.md).

#include <QColor>

namespace ZVHSControlImages {

// Registers every image once; later calls do nothing.
void registerImages();

// The wheel's colour at a hue angle (degrees counter-clockwise from red at
// the right) and a saturation from 0 at the centre to 1 at the rim.
QColor wheelColor(double hueDegrees, double saturation);

// The wheel images' side and the radius of their disc, in points.
constexpr int kWheelSide = 196;
constexpr double kWheelRadius = 96;

} // namespace ZVHSControlImages
