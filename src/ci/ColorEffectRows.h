#pragma once

// Row routines of the colour-effect kernels, on premultiplied float RGBA,
// alpha kept. Vectorised with Highway, chosen for the processor at run time;
// the plain versions (namespace reference) are what the tests compare against.

#include "ci/Image.h"

#include <cstddef>
#include <cstdint>

namespace ci {

// A 32-bit integer hash with good avalanche (two multiply rounds): the
// noise of the random generator and the generators' striations.
constexpr std::uint32_t hash32(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// The engine's luma weights, on unpremultiplied colour.
inline constexpr float kLumaRed = 0.2125f;
inline constexpr float kLumaGreen = 0.7154f;
inline constexpr float kLumaBlue = 0.0721f;

// The sepia matrix's result, clamped to 0 to 1, mixed with the colour by
// `intensity`.
void sepiaRow(const float* in, float* out, int count, float intensity);
// Each unpremultiplied channel raised to `power` (0 stays 0).
void gammaRow(const float* in, float* out, int count, float power);
// colour0 + L × (colour1 − colour0) (both premultiplied), L the luma clamped
// to 0 to 1, times the input's alpha.
void falseColorRow(const float* in, float* out, int count, const float colour0[4], const float colour1[4]);

// Noise for pixels (x, y) ... (x + count − 1, y): four values in [0, 1)
// from a hash of the coordinates and the channel, the colour premultiplied
// by the fourth. The same bits for a pixel whatever the span.
void randomRow(float* out, int x, int y, int count);
// The same for `height` rows from y, `rowStride` floats apart.
void randomRows(float* out, std::ptrdiff_t rowStride, int x, int y, int width, int height);

// The same as 8-bit pixels in `format` (BGRA8, ARGB8 or RGBA8): the bytes
// the float rows round to, `rowStride` bytes apart; with `stream` the
// stores may bypass the caches.
void randomByteRows(std::uint8_t* out, std::ptrdiff_t rowStride, int x, int y, int width, int height,
                    PixelFormat format, bool stream);

namespace reference {
void randomRow(float* out, int x, int y, int count);
void sepiaRow(const float* in, float* out, int count, float intensity);
void gammaRow(const float* in, float* out, int count, float power);
void falseColorRow(const float* in, float* out, int count, const float colour0[4], const float colour1[4]);
} // namespace reference

} // namespace ci
