#pragma once

// The selection tools' images, drawn by our own code and registered with the
// kit's image registry on first use: the mode buttons ("NewSelection",
// "AddSelection", "SubtractSelection", "IntersectSelection"), the move cursor
// ("MoveSelection"), the marquee's palette cells ("Rectangular_marquee",
// "Elliptical_marquee") and animation icons ("SelectMarquee",
// "SelectOvalBig"), and its four cursors ("Cross", "CrossPlus", "CrossMinus",
// "CrossIntersection"). resources/tools-images.md lists them.

void registerSelectionToolImages();
