#pragma once

// Colorize beside libvips, for the adjustment kernels' benchmark: the
// filter at one hue, saturation and lightness on the opaque picture, and
// libvips computing the same: the lightness shift as a linear, max and min
// by bandrank, their mean ℓ, then each channel p + (q − p) k for the
// channel's fixed k of the hue, with p and q linear in ℓ on each side of
// ℓ = ½, so one linear per side and an ifthenelse between them.

#include "support/EngineBenchSupport.h"

#include <array>

namespace bench {

// Wheel degrees (colour hue 330), saturation and lightness.
constexpr double kColorizeHue = 30, kColorizeSaturation = 60, kColorizeLightness = 20;

inline ci::Image ourColorize()
{
    return applyFilter("ZVSmartColorizeFilter", {{"inputImage", ourImage(picture())},
                                                 {"hue", kColorizeHue},
                                                 {"saturation", kColorizeSaturation},
                                                 {"lightness", kColorizeLightness}});
}

inline VipsImage* theirColorize(VipsChain& chain, VipsImage* in)
{
    const double L = kColorizeLightness / 100, S = kColorizeSaturation / 100, H = (360 - kColorizeHue) / 360;
    bool failed = !in;
    const auto op = [&](auto make) -> VipsImage* {
        if (failed)
            return nullptr;
        VipsImage* out = nullptr;
        failed = make(&out) != 0;
        return failed ? nullptr : chain.keep(out);
    };
    // The shift towards white on 0 to 1: c (1 − L) + L.
    const std::array<double, 3> scale{(1 - L) / 255, (1 - L) / 255, (1 - L) / 255}, offset{L, L, L};
    VipsImage* rgb = op([&](VipsImage** o) { return vips_extract_band(in, o, 0, "n", 3, nullptr); });
    VipsImage* alpha = op([&](VipsImage** o) { return vips_extract_band(in, o, 3, nullptr); });
    VipsImage* shifted = op([&](VipsImage** o) { return vips_linear(rgb, o, scale.data(), offset.data(), 3, nullptr); });
    std::array<VipsImage*, 3> bands{};
    for (int k = 0; k < 3; ++k)
        bands[std::size_t(k)] = op([&](VipsImage** o) { return vips_extract_band(shifted, o, k, nullptr); });
    const auto rank = [&](int index) {
        return op([&](VipsImage** o) { return vips_bandrank(bands.data(), o, 3, "index", index, nullptr); });
    };
    VipsImage* max = rank(2), *min = rank(0);
    VipsImage* sum = op([&](VipsImage** o) { return vips_add(max, min, o, nullptr); });
    VipsImage* l = op([&](VipsImage** o) { return vips_linear1(sum, o, 0.5, 0.0, nullptr); });
    VipsImage* dark = op([&](VipsImage** o) { return vips_less_const1(l, o, 0.5, nullptr); });
    // Below ½: p = ℓ(1 − S), q = ℓ(1 + S); else p = ℓ(1 + S) − S, q = ℓ(1 − S) + S.
    std::array<double, 3> darkScale{}, lightScale{}, lightOffset{}, zero{};
    const double t[3] = {H + 1.0 / 3, H, H - 1.0 / 3};
    for (int c = 0; c < 3; ++c) {
        double u = t[c] < 0 ? t[c] + 1 : t[c];
        u = u > 1 ? u - 1 : u;
        const double k = u < 1.0 / 6 ? 6 * u : u < 0.5 ? 1 : u < 2.0 / 3 ? 6 * (2.0 / 3 - u) : 0;
        darkScale[std::size_t(c)] = 255 * ((1 - S) * (1 - k) + (1 + S) * k);
        lightScale[std::size_t(c)] = 255 * ((1 + S) * (1 - k) + (1 - S) * k);
        lightOffset[std::size_t(c)] = 255 * S * (2 * k - 1) + 0.5;
        zero[std::size_t(c)] = 0.5;
    }
    VipsImage* below = op([&](VipsImage** o) { return vips_linear(l, o, darkScale.data(), zero.data(), 3, nullptr); });
    VipsImage* above =
        op([&](VipsImage** o) { return vips_linear(l, o, lightScale.data(), lightOffset.data(), 3, nullptr); });
    VipsImage* colour = op([&](VipsImage** o) { return vips_ifthenelse(dark, below, above, o, nullptr); });
    VipsImage* bytes = op([&](VipsImage** o) { return vips_cast(colour, o, VIPS_FORMAT_UCHAR, nullptr); });
    VipsImage* joined[2] = {bytes, alpha};
    return op([&](VipsImage** o) { return vips_bandjoin(joined, o, 2, nullptr); });
}

} // namespace bench
