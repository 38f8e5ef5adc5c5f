#pragma once

// The rotation's Lanczos table: 512 phases × 8 taps of the radius-4 Lanczos
// window, normalised per phase, stored as 16-bit RGBA in 2 rows of 512
// pixels (4,096 bytes each): the first row holds taps 0–3 of phase p in the
// channels of column p, the second taps 4–7. A weight w is stored as
// (w / 2 + 0.5) × 65535 cut toward zero and read back as (c / 65535 − 0.5) × 2.
// Tap k weighs the source pixel k − 3 from the one at or before the sample
// point; phase p is for the sample point (p + 0.5) / 512 before that pixel's successor.

#include <array>
#include <cstdint>

namespace zvlanczos {

inline constexpr int phaseCount = 512;
inline constexpr int tapCount = 8;

// Phase p's weights before encoding (they sum to 1).
std::array<float, tapCount> phaseWeights(int phase);
// The table's 16-bit values, row by row, as the image holds them; made once.
const std::array<std::uint16_t, phaseCount * tapCount>& tableData();
// Phase p's weights decoded from the table, taps 0 to 7; made once.
const float* decodedWeights(int phase);

} // namespace zvlanczos
