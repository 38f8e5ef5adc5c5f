#pragma once

// The renderer's own filters: the compositing filters that the blend codes
// choose, the filters of the layer walk (opacity, layer masks, the quick-mask
// tint, preserving a base layer's alpha, the layer editors' soft crop), the
// clamped rescale of reduced copies and the canvas's nearest-pixel filter.
// Each registers under its class name; callers create them by name:
//
//   registerRendererFilters();   // once, before any is asked for; later calls do nothing
//   auto opacity = ci::Filter::filterWithName("ZVOpacityFilter");
//
// Each filter file defines its registration function below.

#include "ci/Filter.h"

#include <QStringList>

// Idempotent and thread-safe. Also registers the selection model's
// "ZVApplySelectionMaskFilter", which the layer editors ask for by name.
void registerRendererFilters();

// The categories every one of these filters is registered with.
const QStringList& rendererFilterCategories();

// The output of a filter made by name with the inputs set; nil when no
// filter has the name.
ci::Image outputOfFilter(const QString& name, const ci::ValueMap& inputs);

// Compositing filters chosen by blend code.
void registerZVSourceOverCompositing();   // ZVSourceOverCompositing.cpp
void registerZVBehindCompositing();       // ZVBehindCompositing.cpp
void registerZVMultiplyFilter();          // ZVMultiplyFilter.cpp
void registerZVDarkerColorFilter();       // ZVDarkerColorFilter.cpp
void registerZVLighterColorFilter();      // ZVLighterColorFilter.cpp
void registerZVDissolveFilter();          // ZVDissolveFilter.cpp
void registerZVSubtractBlendMode();       // ZVSubtractAndDivideBlendModes.cpp
void registerZVDivideBlendMode();         // ZVSubtractAndDivideBlendModes.cpp
void registerZVReplaceBlendMode();        // ZVReplaceBlendMode.cpp

// Filters of the layer walk, the reduced copies and the canvas.
void registerZVOpacityFilter();           // ZVOpacityFilter.cpp
void registerZVQuickMaskFilter();         // ZVQuickMaskFilter.cpp
void registerZVApplyMaskFilter();         // ZVApplyMaskFilter.cpp
void registerZVPreserveTransparencyFilter(); // ZVPreserveTransparencyFilter.cpp
void registerZVAffineRescaleClampedFilter(); // ZVAffineRescaleClampedFilter.cpp
void registerZVViewZoomFilter();          // ZVViewZoomFilter.cpp
void registerZVQuickCropFilter();         // ZVQuickCropFilter.cpp

// The adjustments' shared kernels, which the filter chain, the selection
// sheet and the commands create by name.
void registerZVEqualizeFilter();          // ZVEqualizeFilter.cpp
void registerZVClampColorsFilter();       // ZVClampColorsFilter.cpp
void registerZVResetAlphaFilter();        // ZVResetAlphaFilter.cpp
void registerZVAutoEnhanceDummyFilter();  // ZVAutoEnhanceDummyFilter.cpp
