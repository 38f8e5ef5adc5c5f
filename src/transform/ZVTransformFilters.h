#pragma once

// The transform's own engine filters, each registered under its class name
// on first use (ci::registerFilterClass); the transform controller makes
// them by name:
//
//   registerTransformFilters();   // idempotent; each filter's outputImage registers what it uses
//   auto rotate = ci::Filter::filterWithName("ZV_CIF_LRotate");
//
// All coordinates are canvas pixels with y up; angles are in degrees. No
// input has a default: an unset input reads as empty, a number from it as 0.

#include <QStringList>

void registerTransformFilters();

// Composite operation, still image, interlaced, non-square pixels.
const QStringList& transformFilterCategories();

void registerZV_CF_AffineTransform();             // ZV_CF_AffineTransform.cpp
void registerZV_CIF_LRotate();                    // ZV_CIF_LRotate.cpp
void registerZV_CIF_TransformAffine();            // ZV_CIF_TransformAffine.cpp
void registerZV_CIF_TransformPerspective();       // ZV_CIF_TransformPerspective.cpp
void registerZV_CIF_ApplyInvertedSelectionMask(); // ZV_CIF_ApplyInvertedSelectionMask.cpp
