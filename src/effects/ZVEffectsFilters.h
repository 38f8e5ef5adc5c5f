#pragma once

// The effect palettes' own engine filters (clouds, noise, reflection, mask
// invert), registered under their class names so that the palettes, the
// filter chain and the commands make them by name:
//
//   registerEffectsFilters();   // at start-up; later calls do nothing
//   auto noise = ci::Filter::filterWithName("ZV_CIF_Noise");
//
// Each filter file defines its registration function below.

#include <QStringList>

// Idempotent and thread-safe.
void registerEffectsFilters();

// The categories of the clouds, noise and reflection filters: composite
// operation, still image, interlaced, non-square pixels.
const QStringList& effectsFilterCategories();

void registerZV_CIF_CMaster();    // ZV_CIF_CMaster.cpp
void registerZV_CIF_CLayer();     // ZV_CIF_CLayer.cpp
void registerZV_CIF_Noise();      // ZV_CIF_Noise.cpp
void registerZVReflectionFilter(); // ZVReflectionFilter.cpp
void registerZVMaskLayerInvert(); // ZVMaskLayerInvert.cpp
