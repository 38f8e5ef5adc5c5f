#pragma once

// The per-pixel formulas of the blend-mode filters (CIMultiplyBlendMode and
// its siblings), on premultiplied float RGBA, the engine's pixel layout.
//
// Every mode lays a top (source) pixel s over a bottom (backdrop) pixel b:
//   co = cs·(1 − αb) + cb·(1 − αs) + αs·αb·B(Cb, Cs)    (premultiplied colour)
//   αo = αs + αb·(1 − αs)
// where B sees the unpremultiplied colours Cs and Cb. A transparent pixel
// leaves the other one as it is.
//
//   auto out = ci::blendPixel(ci::BlendMode::Screen, top, bottom);      // reference, one pixel
//   ci::blendSpan(ci::BlendMode::Screen, topRow, bottomRow, outRow, n); // fast path, n pixels

#include <array>
#include <cstddef>

namespace ci {

enum class BlendMode {
    // Separable: B works on each colour channel alone.
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    LinearBurn,
    LinearDodge,
    VividLight,
    LinearLight,
    PinLight,
    HardMix,
    // Non-separable: B mixes the channels through hue, saturation and luminosity.
    Hue,
    Saturation,
    Color,
    Luminosity,
};

inline constexpr int blendModeCount = int(BlendMode::Luminosity) + 1;

// Premultiplied red, green, blue, alpha.
using BlendPixel = std::array<float, 4>;

// The reference: one pixel, written as plainly as the formulas read.
BlendPixel blendPixel(BlendMode mode, const BlendPixel& top, const BlendPixel& bottom);

// The same over `count` pixels of interleaved RGBA floats, vectorised where
// the mode allows. `output` may be either input.
void blendSpan(BlendMode mode, const float* top, const float* bottom, float* output, std::size_t count);

} // namespace ci
