#pragma once

// RGB ↔ hue, saturation, lightness in single precision, as the hue family's
// kernels (Hue and Saturation, the single-band hue filter, Colorize, Replace
// Color) compute them, with their constants as written: a sixth is
// 0.166666667, a third 0.333333333 on the way in and 0.3333333333 on the way
// back. Hue, saturation and lightness run 0 to 1; colours are
// unpremultiplied unless the caller means otherwise.
//
//   adjustments::HSLD c = adjustments::rgbToHSLD(r, g, b);   // c.h = kNoHue for grey
//   adjustments::hslToRGB(c.h, c.s, c.l, rgb);

#include <algorithm>
#include <cmath>

namespace adjustments {

// The hue of a colour whose channels are equal.
inline constexpr float kNoHue = -1.0f;

// Hue, saturation, lightness and chroma (max − min).
struct HSLD {
    float h;
    float s;
    float l;
    float d;
};

inline HSLD rgbToHSLD(float r, float g, float b)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;
    const float l = (max + min) / 2.0f;
    if (max == min)
        return {kNoHue, 0.0f, l, std::fabs(delta)};
    const float s = l <= 0.5f ? delta / (2.0f * l) : delta / (2.0f - 2.0f * l);
    float h;
    if (max == r) {
        h = (g - b) / delta * 0.166666667f;
        if (g < b)
            h += 1.0f;
    } else if (max == g) {
        h = (b - r) / delta * 0.166666667f + 0.333333333f;
    } else {
        h = (r - g) / delta * 0.166666667f + 0.666666667f;
    }
    return {h, s, l, std::fabs(delta)};
}

// One channel of the standard HSL to RGB, t the channel's shifted hue.
inline float hslChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 0.166666667f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 0.6666666666667f)
        return p + (q - p) * 6.0f * (0.6666666666667f - t);
    return p;
}

inline void hslToRGB(float h, float s, float l, float rgb[3])
{
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    rgb[0] = hslChannel(p, q, h + 0.3333333333f);
    rgb[1] = hslChannel(p, q, h);
    rgb[2] = hslChannel(p, q, h - 0.3333333333f);
}

// The table column of a hue: round-half-up(clamp(h, 0, 1) × 359).
inline int hueTableIndex(float h)
{
    const float x = std::clamp(h, 0.0f, 1.0f) * 359.0f;
    const float whole = std::floor(x);
    return int(whole) + (x - whole >= 0.5f ? 1 : 0);
}

} // namespace adjustments
