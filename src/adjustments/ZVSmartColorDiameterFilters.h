#pragma once

// The colour-range palettes' mask filters, registered with the other
// adjustment filters (registerAdjustmentsFilters):
//
//   auto mask = ci::Filter::filterWithName("ZVSmartReplaceColorDiameterFilter",
//       {{"inputImage", layerImage}, {"targetColor", target}, {"diameter", slider / maximum * 200}});
//
// "ZVSmartSelectColorDiameterFilter" takes the same inputs and an optional
// "selectionMaskImage" that darkens what lies outside the selection.

void registerZVSmartColorDiameterFilters();
