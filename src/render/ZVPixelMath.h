#pragma once

// Small per-pixel helpers the renderer's kernels share. Pixels are the
// engine's premultiplied float RGBA.

namespace zvpixel {

// Colour over alpha; 0 where the pixel is transparent.
inline float unpremultiplied(float colour, float alpha)
{
    return alpha > 0 ? colour / alpha : 0.0f;
}

inline float clamp01(float value)
{
    return value < 0 ? 0.0f : (value > 1 ? 1.0f : value);
}

// The weights the blend kernels and the quick mask compare pixels by.
inline float luma(const float* pixel)
{
    return 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2];
}

} // namespace zvpixel
