#pragma once

// The fall-off step of each pixel along part of a soft dab's row, a vector at
// a time: for column i, with dx = i − x, reach = the integer part of
// (R − √(dx² + dy²)) × 65536 (0 when negative), q = reach / divisor, and the
// step m = 255 − q, or 0 when q > 255. The same numbers, in the same single
// precision, as one pixel at a time.

#include <cstddef>
#include <cstdint>

namespace softrounddab {

// The vector steps hold reach in 32 bits: radius × 65536 must fit. Wider
// dabs, far beyond any brush, take their steps a pixel at a time.
constexpr float largestVectorStepRadius = 32000;

// Steps for columns firstColumn … firstColumn + count − 1 of rows firstRow …
// firstRow + rows − 1, with dy = j − y for row j; row k's steps start at
// steps + k × stride. stride is count rounded up to a multiple of 64.
void fallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride);

// A soft dab's rows in the painting order, columns and rows inclusive and
// already clipped: each row's steps over the columns that can hold the
// circle, each pixel laid over at the opacity of its step m: opacity[m], and
// opacityBytes[m] its 255ths. A step whose opacity and bytes are both 0
// leaves its pixel as it is.
struct PaintingRows {
    std::uint8_t* pixels;
    std::size_t rowBytes;
    std::int64_t firstColumn, lastColumn, firstRow, lastRow;
    float centreX, centreY, radius;
    std::int32_t divisor;
    std::uint8_t red, green, blue;
    // Steps from this one on have opacity and bytes 0 (step 255 always:
    // it is the step beyond the radius); pixels far enough out to take only
    // those are not visited.
    int firstKeepingStep = 255;
};
void paintRowsBySteps(const PaintingRows& rows, const float* opacity, const std::int32_t* opacityBytes);

// The first count steps' opacities at one dab opacity, from their coverage
// (0 to 1): opacity[m] = min(coverage[m] × dabOpacity, 1) and opacityBytes[m]
// its 255ths rounded half up, both 0 where that rounds to none.
void paintingOpacities(const float* coverage, float dabOpacity, int count, float* opacity,
                       std::int32_t* opacityBytes);

} // namespace softrounddab
