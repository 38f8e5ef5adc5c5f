#pragma once

// The noise filter's table of gaussian values, computed per pixel rather than
// stored: component c of the table pixel in column x, row y (both counted
// from the image's lower-left corner) is a pure function of (13, x, y, c),
// an integer of mean 32767 and standard deviation 9000 clamped to 0–65535.
// So the same image always gets the same noise, and any image the same
// pattern relative to its own corner, whatever was rendered before.
//
// A counter-based hash (the SplitMix64 finaliser) of the pixel gives four
// uniform 32-bit numbers, made gaussian in pairs by Box–Muller.

#include <cstdint>

namespace zvnoise {

inline constexpr std::uint64_t tableSeed = 13;
inline constexpr double tableMean = 32767;
inline constexpr double tableDeviation = 9000;

// Red, green, blue and alpha of the table pixel.
void tablePixel(std::int64_t column, std::int64_t row, std::uint16_t out[4]);

// The first `components` (1 to 4) of the table pixels (column + i, row),
// i < count, as tablePixel gives them: component c of pixel i at
// out[c × count + i].
void tableSpan(std::int64_t column, std::int64_t row, int count, int components, std::uint16_t* out);

// tableSpan, through a store of the spans last made (72 MB at most): a
// palette's previews ask for the same spans at every step. The noise
// palette lets them go when it closes.
void keptTableSpan(std::int64_t column, std::int64_t row, int count, int components, std::uint16_t* out);
void releaseKeptTableSpans();

} // namespace zvnoise
