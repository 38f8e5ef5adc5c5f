#pragma once

// The per-pixel rows of the line overlay's chain (the noise reduction's and
// the luminance sharpening's lumas, the edges, the lines), vectorised with
// Highway and chosen for the processor at run time. Each lane rounds as the
// pixel loops beside them round (built without contraction), so both give
// the same bits. Rows are whole RGBA float pixels.

#include <cstddef>

namespace ci {

// How a row of lumas is laid out: in all four floats of each pixel, as an
// opaque grey (R, G, B the luma, alpha 1), or one float a pixel.
enum class LumaLayout { Repeated, OpaqueGrey, Single };

// The unpremultiplied luma 0.2125 R + 0.7154 G + 0.0721 B of each pixel
// (0 where transparent), computed in double and rounded to float.
void unpremultipliedLumaRow(const float* in, float* out, std::size_t pixels, LumaLayout layout);

// The luminance sharpening before its clamp: each colour channel plus
// s × (luma − blurred luma) × alpha, alpha kept; `blurred` holds the blurred
// luma in each pixel's first float.
void sharpenLuminanceRow(const float* in, const float* blurred, float s, float* out, std::size_t pixels);

// The Sobel magnitude of each colour channel times k, at most 1, opaque.
// `below`, `at` and `above` start one pixel left of the first output pixel,
// in the rows under, at and over it.
void sobelRow(const float* below, const float* at, const float* above, float k, float* out, std::size_t pixels);

// The lines: black with alpha clamp((luma of the opaque edges − threshold) ×
// contrast, 0, 1) × the input's alpha, the luma in double rounded to float.
void lineOverlayRow(const float* edges, const float* input, float threshold, float contrast, float* out,
                    std::size_t pixels);

} // namespace ci
