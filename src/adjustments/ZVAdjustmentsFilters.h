#pragma once

// The adjustments' own engine filters, registered under their class names so
// that the palettes make them by name:
//
//   registerAdjustmentsFilters();   // at start-up; later calls do nothing
//   auto threshold = ci::Filter::filterWithName("ZVTresholdFilter");
//   threshold->setValue(0.5, "threshold");
//
// They declare no defaults: every creator sets each number, and an output
// without them is null. Each filter file defines its registration function
// below.

#include "ci/Filter.h"

#include <QStringList>

// Idempotent and thread-safe.
void registerAdjustmentsFilters();

// Composite operation, video, still image, interlaced, non-square pixels:
// none of them a category the Filters menu lists.
const QStringList& adjustmentsFilterCategories();
// A number without a default, range or slider, which the output needs.
ci::InputDescription requiredNumberInput(const QString& key);
// An image the output needs.
ci::InputDescription requiredImageInput(const QString& key);

void registerZVBrightnessAndContrastFilter(); // ZVBrightnessAndContrastFilter.cpp
void registerZVTresholdFilter();              // ZVTresholdFilter.cpp
void registerZVCurvesFilter();                // ZVCurvesFilter.cpp
void registerZVLevelsFilter();                // ZVLevelsFilter.cpp
void registerZV_CIF_HueSaturationBig();       // ZV_CIF_HueSaturationBig.cpp
void registerZVSmartHueFilter();              // ZVSmartHueFilter.cpp
void registerZVHueFilter();                   // ZVHueFilter.cpp
void registerZVSmartColorizeFilter();         // ZVSmartColorizeFilter.cpp
