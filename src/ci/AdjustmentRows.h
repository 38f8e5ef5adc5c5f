#pragma once

// Row routines of the colour adjustments that are no colour matrix, on
// premultiplied float RGBA; each works on unpremultiplied colour and keeps
// alpha unless it says otherwise.

namespace ci {

// min(1, floor(c × levels) / (levels − 1)) per channel; `levels` above 1.
void posterizeRow(const float* in, float* out, int count, float levels);
// The luma L overlaid with `colour` (2LC below L = 0.5, else
// 1 − 2(1 − L)(1 − C)), mixed with the colour by `intensity`.
void monochromeRow(const float* in, float* out, int count, const float colour[3], float intensity);
// Every component, alpha too, clamped to 0 to 1.
void clampColorsRow(const float* in, float* out, int count);
// Y′ = Y × gain + offset of the luma Y; the colour times Y′ / Y, clamped to
// 0 to 1; where Y is 0 the grey (Y′, Y′, Y′), clamped.
void equalizeRow(const float* in, float* out, int count, float gain, float offset);

struct HighlightShadowSettings {
    float shadow = 0;           // shadow amount − 1
    float highlight = 0;        // highlight amount − 1
    float shadowWidth = 1;      // tonal widths
    float highlightWidth = 1;
    float colorCorrection = 0;  // 0 scales the colour by Y′ / Y, 1 adds Y′ − Y
    float midtoneContrast = 1;
};
// `shadowLuma` and `highlightLuma`: the luma blurred with each radius,
// premultiplied (its alpha the blurred coverage); they may be one row.
void highlightShadowRow(const float* in, const float* shadowLuma, const float* highlightLuma, float* out, int count,
                        const HighlightShadowSettings& settings);
// The histogram bucket of each unpremultiplied channel: floor(v × scale −
// start) clamped to 0 ... last, a NaN in 0; four per pixel, the fourth 0.
// Transparent pixels get the bucket of 0.
void histogramBucketsRow(const float* in, int count, float scale, float start, int last, int* buckets);
// The premultiplied luma (L, L, L, a) of each pixel.
void lumaRow(const float* in, float* out, int count);

} // namespace ci
