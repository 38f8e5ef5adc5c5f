#pragma once

// The fall-off step of each pixel along part of a soft dab's row, a vector at
// a time: for column i, with dx = i − x, reach = the integer part of
// (R − √(dx² + dy²)) × 65536 (0 when negative), q = reach / divisor, and the
// step m = 255 − q, or 0 when q > 255. The same numbers, in the same single
// precision, as one pixel at a time.

#include <cstdint>

namespace softrounddab {

// The vector steps hold reach in 32 bits: radius × 65536 must fit. Wider
// dabs, far beyond any brush, take their steps a pixel at a time.
constexpr float largestVectorStepRadius = 32000;

// Steps for columns first … first + count − 1 into steps[0 … count − 1];
// steps must have room for count rounded up to a multiple of 64.
void fallOffSteps(std::int64_t first, int count, float centreX, float dySquared, float radius,
                  std::int32_t divisor, std::uint8_t* steps);

} // namespace softrounddab
