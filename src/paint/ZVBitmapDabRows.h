#pragma once

// A row of a bitmap dab laid over the surface's pixels, a vector at a time:
// each pixel takes a = coverage × opacity / 255, at most 1, and each of its
// four bytes becomes the integer part of colour × a + byte × (1 − a), with
// 255 as alpha's colour. Pixels at a of 0 or less are left. The same numbers,
// in the same single precision, as one pixel at a time.

#include <cstddef>
#include <cstdint>

namespace bitmapdab {

// colour: the three colour bytes in the pixels' own order.
void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3]);

// The same over rows of count pixels, each row's pixels and coverage the
// given numbers of bytes after the last's.
void layRows(std::uint8_t* pixels, std::size_t pixelsRowBytes, const std::uint8_t* coverage,
             std::size_t coverageRowBytes, std::size_t count, std::size_t rows, float opacity,
             const std::uint8_t colour[3]);

namespace plain {
void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3]);
} // namespace plain

} // namespace bitmapdab
