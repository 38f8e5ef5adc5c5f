#pragma once

// What the halftone filters share. A screen turns a value v in 0 to 1 into
// coverage by comparing it with the screen's value P at each point: P is the
// fraction of a cell that a dot or line reaching that point covers, so P is
// spread evenly over the cell and a flat v covers the fraction v of the area.
//
// Pattern coordinates: the point relative to the centre, turned by −angle,
// divided by the width (one cell per unit).

#include "ci/Filter.h"
#include "ci/Image.h"

#include <vector>

namespace ci::halftone {

enum class Screen { Dot, Line, Hatched, Circular };

// P of a round dot growing from the cell's centre, for pattern coordinates
// (u, v): π d² up to d = ½ of the cell, then the part of the disc inside the
// cell, reaching 1 at the corners.
float dotValue(double u, double v);
// Lines along u: 2 |frac(v) − ½|.
float lineValue(double v);
// Two perpendicular line screens: max(P₁, P₂)².
float hatchedValue(double u, double v);
// Rings: 2 |frac(r) − ½|, r the distance to the centre in cells.
float circularValue(double r);

// How much of a point a value v covers against screen value p: ½ + (v − p) / edge
// clamped to 0 to 1, edge = 1 − sharpness. The edge narrows towards v = 0 and
// v = 1 so black and white print solid and a flat value still covers v of the
// cell; an edge of 0 is a step (covered where p < v, everywhere at v = 1).
float coverage(float value, float p, float edge);

// Where a screen lies, from a filter's "inputCenter", "inputAngle" and "inputWidth".
struct Placement {
    double centreX = 0;
    double centreY = 0;
    double angle = 0;
    double width = 1;
};
// The placement and edge the screen filters' inputs give. Widths below one
// pixel are taken as one; sharpness is clamped to 0 to 1.
Placement placementFromInputs(const FilterInputs& in, bool hasAngle);
float edgeFromInputs(const FilterInputs& in);

// The pattern coordinates of a point.
struct PatternPoint {
    double u;
    double v;
};
PatternPoint patternPoint(const Placement& placement, double x, double y);

// A grey screen of the input's luma, the input's alpha kept; the input's extent.
Image screenImage(const Image& input, Screen screen, const Placement& placement, float edge);
// The whole output of CIDotScreen, CILineScreen, CIHatchedScreen or CICircularScreen.
Image screenFilterOutput(const FilterInputs& in, Screen screen);

// The declaration blocks' inputs after "inputImage": centre, (angle,) width, sharpness.
std::vector<InputDescription> screenInputs(bool hasAngle, double minimumWidth = 1, double sliderMaximumWidth = 50);

} // namespace ci::halftone
