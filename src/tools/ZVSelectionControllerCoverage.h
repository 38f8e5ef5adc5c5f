#pragma once

// Painting shapes into an 8-bit selection mask, as the selection model
// combines them. Pixel (i, j) of the mask covers [i, i + 1] × [j, j + 1] in
// the coordinates given here (j is the row index: whichever way the rows run,
// shapes are placed in row units). A pixel covered by a fraction c of the
// shape takes old + (value − old) × c, rounded. Without antialiasing a pixel
// is covered wholly when its centre lies inside the shape and not at all
// otherwise; with it, c is the covered fraction of the pixel's area.
// Everything outside the mask is clipped.
//
//   selectioncoverage::fillOval(mask, {2, 3, 10, 6}, 255, true);
//   selectioncoverage::fillPath(mask, points, 0, false);   // non-zero winding

#include "imagelib/BufferDescription.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <span>

namespace selectioncoverage {

// Pixels whose centre lies in the rectangle (minimum edges in, maximum out).
void fillRect(const imagelib::BufferDescription& mask, const platform::Rect& rect, std::uint8_t value);

// The oval inscribed in the rectangle.
void fillOval(const imagelib::BufferDescription& mask, const platform::Rect& rect, std::uint8_t value,
              bool antialias);

// The closed polygon through the points (closed back to the first), filled
// by the non-zero winding rule.
void fillPath(const imagelib::BufferDescription& mask, std::span<const platform::Point> points, std::uint8_t value,
              bool antialias);

// Paints the value through a coverage map (byte / 255) of width × height
// bytes, whose first row lands on mask row y + height − 1 and its last on row
// y: a map stored top row first over a mask stored bottom row first.
void paintMapReversingRows(const imagelib::BufferDescription& mask, const std::uint8_t* map, std::int64_t width,
                           std::int64_t height, std::int64_t x, std::int64_t y, std::uint8_t value);
// The same with 255 over a mask of zeros, where each byte takes the map's own:
// the map's rows copied.
void copyMapReversingRows(const imagelib::BufferDescription& mask, const std::uint8_t* map, std::int64_t width,
                          std::int64_t height, std::int64_t x, std::int64_t y);

} // namespace selectioncoverage
