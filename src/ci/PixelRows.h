#pragma once

// Row conversions between bitmap formats and the engine's float RGBA, and the
// row routines kernels share (source over). Vectorised with Highway, chosen
// for the processor at run time; the plain versions (PixelRowsReference)
// stay as the reference tests compare against.

#include "ci/Image.h"

#include <cstddef>

namespace ci {

// Where R, G, B, A sit in a pixel of each 8-bit format.
struct ByteOrder {
    int r, g, b, a;
};
constexpr ByteOrder byteOrder(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA8:
        return {2, 1, 0, 3};
    case PixelFormat::ARGB8:
        return {1, 2, 3, 0};
    default:
        return {0, 1, 2, 3};
    }
}

void convertRowToFloat(const std::byte* source, PixelFormat format, float* destination, int count);
void convertRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count);
// The bytes convertRowFromFloat gives of clampColorsRow's result, without
// the clamp's own pass where the format is 8-bit.
void convertClampedRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count);
// out = top + bottom × (1 − top.alpha), premultiplied; out may be top or bottom.
void sourceOverRow(const float* top, const float* bottom, float* out, int count);
// Two rows mixed pixel by pixel: out = bottom + (top − bottom) × weight;
// out may be bottom or top.
void mixRows(const float* bottom, const float* top, float weight, float* out, int count);
// Every channel times one factor (a premultiplied pixel's opacity); out may be in.
void scaleRow(const float* in, float factor, float* out, int count);
// Unpremultiplied colour is inverted, alpha kept: out = (a − r, a − g, a − b, a).
void invertRow(const float* in, float* out, int count);

// A colour matrix: rows R, G, B, A (each over r, g, b, a) and a bias, on
// unpremultiplied colour; alpha is clamped to 0 to 1 before premultiplying.
struct ColorMatrixRows {
    float rows[4][4];
    float bias[4];
    // A = (0, 0, 0, 1) and no alpha bias: computed without unpremultiplying.
    bool keepsAlpha() const;
};
void colorMatrixRow(const ColorMatrixRows& matrix, const float* in, float* out, int count);

namespace reference {
void convertRowToFloat(const std::byte* source, PixelFormat format, float* destination, int count);
void convertRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count);
void sourceOverRow(const float* top, const float* bottom, float* out, int count);
void mixRows(const float* bottom, const float* top, float weight, float* out, int count);
void scaleRow(const float* in, float factor, float* out, int count);
void invertRow(const float* in, float* out, int count);
void colorMatrixRow(const ColorMatrixRows& matrix, const float* in, float* out, int count);
} // namespace reference

} // namespace ci
