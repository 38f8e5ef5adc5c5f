#pragma once

// A row of a planar 8-bit turn, a vector of destination pixels at a time:
// each pixel's centre taken back to the source, bilinearly sampled from its
// 2 × 2 neighbourhood, rounded to the nearest byte; a centre outside the
// source takes the background. The same doubles, in the same order, as the
// pixel loop.

#include <cstddef>
#include <cstdint>

namespace imagelib::rotaterows {

// The source inside a border of the background one pixel wide: bytes is
// the border's first pixel, (−1, −1), rows are stride bytes apart, and at
// least three bytes follow the last row, which reads of a pixel's pair of
// neighbours may reach.
struct PaddedSource {
    const std::uint8_t* bytes = nullptr;
    std::size_t stride = 0;
    double width = 0, height = 0;
    double centreX = 0, centreY = 0;
};

// Columns [first, end) of one row: column dx reads its source point at
// (columnCosine[dx] − rowSine, columnSine[dx] + rowCosine) from the centre.
void turnRow(const PaddedSource& source, const double* columnCosine, const double* columnSine, double rowSine,
             double rowCosine, std::uint8_t background, std::uint8_t* out, std::size_t first, std::size_t end);

} // namespace imagelib::rotaterows
