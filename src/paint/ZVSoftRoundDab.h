#pragma once

// The rows of a soft round dab, once its radius has been widened: each pixel
// (i, j) with dx = i − x and dy = j − y inside the circle takes the dab's
// opacity, falling along the hardness table towards the rim, and is laid
// over what the pixel holds, in the painting order (blue first) or the
// preview order (red first).
//
// paintRows finds each row's span inside the circle and its core at full
// opacity, and lays the core through per-dab tables; plain::paintRows tests
// every pixel of the box. Both give the same bytes; the plain one is the
// reference.

#include "imagelib/BufferDescription.h"

#include <cstdint>

namespace softrounddab {

struct Dab {
    float centreX = 0;
    float centreY = 0;
    float radius = 0; // widened
    float opacity = 0;
    // Fall-off divisor: the integer part of (1 − fall-off hardness) × radius × 256.
    std::int64_t divisor = 0;
    // False for a fall-off hardness of 1 or more: the whole dab at the opacity.
    bool fallsOff = false;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool preview = false;
};

// Columns and rows inclusive, already clipped to the pixels.
void paintRows(const Dab& dab, const imagelib::BufferDescription& pixels, std::int64_t firstColumn,
               std::int64_t lastColumn, std::int64_t firstRow, std::int64_t lastRow);

namespace plain {
void paintRows(const Dab& dab, const imagelib::BufferDescription& pixels, std::int64_t firstColumn,
               std::int64_t lastColumn, std::int64_t firstRow, std::int64_t lastRow);
} // namespace plain

} // namespace softrounddab
