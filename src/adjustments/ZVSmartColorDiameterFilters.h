#pragma once

// The colour-range palettes' mask filters, registered with the other
// adjustment filters (registerAdjustmentsFilters):
//
//   auto mask = ci::Filter::filterWithName("ZVSmartReplaceColorDiameterFilter",
//       {{"inputImage", layerImage}, {"targetColor", target}, {"diameter", slider / maximum * 200}});
//
// "ZVSmartSelectColorDiameterFilter" takes the same inputs and an optional
// "selectionMaskImage" that darkens what lies outside the selection.

#include "adjustments/ZVSmartColorDistance.h"

#include "ci/Color.h"

#include <QStringList>

void registerZVSmartColorDiameterFilters();

// What the colour-range filters share: their categories (composite
// operation, still image, interlaced, non-square pixels) and the target's
// point, a whole 8-bit level read as the pixels' bytes are.
const QStringList& colorRangeFilterCategories();
colordistance::ColorPoint colorRangeTargetPoint(const ci::Color& color);
