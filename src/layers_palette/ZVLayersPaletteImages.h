#pragma once

// The layers palette's named images and its clipping-mask cursor, drawn by
// our own code and registered with the kit's image registry once.

#include <QCursor>

void registerLayersPaletteImages();

// Made at its first showing, with its hot spot at (3, 11).
const QCursor& createClippingMaskCursor();
