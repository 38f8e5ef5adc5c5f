#pragma once

// The lasso's images, drawn by our own code and registered with the kit's
// image registry on first use: the freehand cursors ("LassoMouseCursor",
// "LassoCursorPlus", "LassoCursorMinus", "LassoCursorIntersection"), the
// polygonal ones ("PolyLassoCursor", "PolyLassoCursorAdd",
// "PolyLassoCursorRemove", "PolyLassoCursorIntersection",
// "PolyLassoCursorFinish"), the palette cells ("LassoCursor",
// "PolyLassoSmall") and the animation icons ("LassoBig", "PolyLasso").
// resources/tools-images.md lists them.

void registerLassoToolImages();
