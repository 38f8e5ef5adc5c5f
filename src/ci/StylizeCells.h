#pragma once

// What the cell filters (pixellates, crystallize, pointillize) share. Cells
// depend only on pixel coordinates and the filter's inputs, never on the tile
// being rendered, so every tile of a render agrees.

#include "ci/Image.h"
#include "ci/Kernel.h"

#include <QString>

#include <cstdint>

namespace ci {

// The cells of the pixellates, each pixel in the cell of its centre: squares
// `width` on a side centred on (originX + i width, originY + j width), or
// hexagons `width` wide (flat sides left and right) in rows `rowHeight`
// apart, centred on (originX + (i + ½ if j is odd) width, originY + j
// rowHeight), a pixel in the hexagon whose centre is nearest.
struct CellLattice {
    enum class Shape { Squares, Hexagons };
    Shape shape = Shape::Squares;
    double width = 1;
    double rowHeight = 1;
    double originX = 0;
    double originY = 0;
};

// Each output pixel the mean of the input's pixels (premultiplied) that fall
// in its cell. Extent: the input's.
Image applyCellMeans(const QString& kernelName, const Image& input, const CellLattice& cells);

// A centre moved by whole periods next to the origin, so cell indices stay
// small whatever the centre; the grid it places is the same.
double reducedCentre(double centre, double period);

// Seeds of a square grid of spacing `spacing` whose cell (0, 0) starts at
// the origin given: one per cell, jittered inside it by a hash of (i, j),
// with a priority from the same hash.
struct CellSeed {
    double x = 0;
    double y = 0;
    std::uint32_t priority = 0;
};
CellSeed cellSeed(int i, int j, double spacing, double originX, double originY);

enum class SeedRule {
    Nearest,        // the nearest seed
    CoveringDisc,   // the highest-priority seed whose disc of radius `spacing` covers the pixel, else the nearest
};

// Each output pixel the input's pixel at a seed chosen among those of the
// 3 × 3 cells around its own (clamped to the input's pixels). Extent: the input's.
Image applySeedColours(const QString& kernelName, const Image& input, double spacing, double centreX,
                       double centreY, SeedRule rule);

} // namespace ci
