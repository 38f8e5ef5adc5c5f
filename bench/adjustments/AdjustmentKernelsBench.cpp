// The brightness-and-contrast, threshold, curves and levels filters beside libvips,
// in one process, on the engine benchmarks' 4096 x 4096 RGBA8 picture
// (opaque, so its colour is its unpremultiplied colour), both on 8 threads
// and both made to write every result pixel to memory: libvips's linear with
// its cast to 8 bits for the first; its luma by recomb, comparison and
// ifthenelse for the second; its maplut with the same 256-entry combined
// table per band for the curves, and with the levels tone map of points 20,
// 100 and 230 sampled at the 256 tones for the levels. Each pair's outputs are compared (within
// 1/255) before it is timed; each filter also runs with the clamp the
// filter chain puts after it. Hue and saturation: ZV_CIF_HueSaturationBig
// with a table of several channels beside libvips computing the same HSL
// round trip in float (bandrank for max and min, ifthenelse for the hue's
// cases and the ramps, maplut on the hue's column for the look-ups).
// Colorize: ColorizeBench.h.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVCurveRoutines.h"
#include "adjustments/ZVLevelsFilter.h"
#include "adjustments/ZVSmartHueController.h"
#include "render/ZVRendererFilters.h"
#include "support/EngineBenchSupport.h"

#include "ColorizeBench.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace bench {
namespace {

constexpr double kBrightness = 0.1, kContrast = 1.6;
constexpr double kThreshold = 128.0 / 255.0;

ci::Image ourBrightnessContrast()
{
    return applyFilter("ZVBrightnessAndContrastFilter",
                       {{"inputImage", ourImage(picture())}, {"inputBrightness", kBrightness}, {"inputContrast", kContrast}});
}

ci::Image ourThreshold()
{
    return applyFilter("ZVTresholdFilter", {{"inputImage", ourImage(picture())}, {"threshold", kThreshold}});
}

// A curve per channel and a composite, all bent.
const ZVCurveChannels& curves()
{
    static const ZVCurveChannels made = [] {
        ZVCurveChannels channels;
        channels[ZVCurveComposite].points = {{0, 0}, {100, 120}, {255, 255}};
        channels[ZVCurveRed].points = {{0, 0}, {64, 100}, {255, 255}};
        channels[ZVCurveGreen].points = {{0, 20}, {128, 140}, {255, 230}};
        channels[ZVCurveBlue].points = {{0, 0}, {200, 180}, {255, 255}};
        for (ZVCurveChannel& channel : channels)
            recalculateCurveValues(channel);
        return channels;
    }();
    return made;
}

ci::Image ourCurves()
{
    static const ci::Image ramp = floatValuesImage(curves());
    return applyFilter("ZVCurvesFilter", {{"inputImage", ourImage(picture())}, {"rezImage", ramp}});
}

const LevelsVectors& levels()
{
    static const LevelsVectors made = levelsVectors(20 / 255.0, 100 / 255.0, 230 / 255.0);
    return made;
}

ci::Image ourLevels()
{
    ci::ValueMap inputs = levels().inputs();
    inputs["inputImage"] = ourImage(picture());
    return applyFilter("ZVLevelsFilter", inputs);
}

ci::Image clamped(const ci::Image& image) { return applyFilter("ZVClampColorsFilter", {{"inputImage", image}}); }

template <class Operation>
VipsImage* run(VipsChain& chain, const Operation& operation)
{
    VipsImage* out = nullptr;
    return operation(&out) ? nullptr : chain.keep(out);
}

// (x − ½) c + ½ + b on 0 to 255: x c + 255 (½ − ½c + b), cast to 8 bits.
VipsImage* theirBrightnessContrast(VipsChain& chain, VipsImage* in)
{
    const double bias = 255.0 * (0.5 - 0.5 * kContrast + kBrightness);
    const std::array<double, 4> a{kContrast, kContrast, kContrast, 1}, b{bias, bias, bias, 0};
    VipsImage* linear = in ? run(chain, [&](VipsImage** out) {
        return vips_linear(in, out, a.data(), b.data(), 4, "uchar", TRUE, nullptr);
    }) : nullptr;
    return linear;
}

// 255 where the luma reaches the threshold (the same half step of slack), else 0; alpha kept.
VipsImage* theirThreshold(VipsChain& chain, VipsImage* in)
{
    if (!in)
        return nullptr;
    VipsImage* rgb = run(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); });
    VipsImage* alpha = run(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 3, nullptr); });
    const double weights[3] = {adjustments::kThresholdRed, adjustments::kThresholdGreen, adjustments::kThresholdBlue};
    VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(3, 1, weights, 3));
    VipsImage* luma = rgb ? run(chain, [&](VipsImage** out) { return vips_recomb(rgb, out, matrix, nullptr); }) : nullptr;
    const double level = 255.0 * (kThreshold - adjustments::kThresholdSlack);
    VipsImage* reaches = luma ? run(chain, [&](VipsImage** out) { return vips_moreeq_const1(luma, out, level, nullptr); })
                              : nullptr;
    VipsImage* black = alpha ? run(chain, [&](VipsImage** out) { return vips_black(out, kSide, kSide, nullptr); }) : nullptr;
    VipsImage* grey = reaches && black ? run(chain, [&](VipsImage** out) {
        return vips_ifthenelse(reaches, alpha, black, out, nullptr);
    }) : nullptr;
    VipsImage* grey8 = asUchar(chain, grey);
    if (!grey8)
        return nullptr;
    VipsImage* bands[4] = {grey8, grey8, grey8, alpha};
    return run(chain, [&](VipsImage** out) { return vips_bandjoin(bands, out, 4, nullptr); });
}

// The combined entries as a 256 x 1 four-band table, alpha mapped to itself.
VipsImage* theirCurves(VipsChain& chain, VipsImage* in)
{
    static const std::vector<std::uint8_t> table = [] {
        const ZVCurveEntries entries = combinedCurveEntries(curves());
        std::vector<std::uint8_t> bytes(256 * 4);
        for (std::size_t i = 0; i < 256; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                bytes[4 * i + k] = std::uint8_t(entries[i][k]);
            bytes[4 * i + 3] = std::uint8_t(i);
        }
        return bytes;
    }();
    VipsImage* lut = chain.keep(vips_image_new_from_memory(table.data(), table.size(), 256, 1, 4, VIPS_FORMAT_UCHAR));
    return in && lut ? run(chain, [&](VipsImage** out) { return vips_maplut(in, out, lut, nullptr); }) : nullptr;
}

// The levels filter's own row over the 256 opaque greys, clamped and rounded, alpha mapped to itself.
VipsImage* theirLevels(VipsChain& chain, VipsImage* in)
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<float> greys(256 * 4), mapped(256 * 4);
        for (std::size_t i = 0; i < 256; ++i) {
            std::fill_n(greys.begin() + std::ptrdiff_t(4 * i), 3, float(i) / 255.0f);
            greys[4 * i + 3] = 1;
        }
        adjustments::levelsRow(greys.data(), mapped.data(), 256, levels());
        std::vector<std::uint8_t> bytes(256 * 4);
        for (std::size_t i = 0; i < 256; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                bytes[4 * i + k] = std::uint8_t(std::lround(std::clamp(mapped[4 * i + k], 0.0f, 1.0f) * 255.0f));
            bytes[4 * i + 3] = std::uint8_t(i);
        }
        return bytes;
    }();
    VipsImage* lut = chain.keep(vips_image_new_from_memory(table.data(), table.size(), 256, 1, 4, VIPS_FORMAT_UCHAR));
    return in && lut ? run(chain, [&](VipsImage** out) { return vips_maplut(in, out, lut, nullptr); }) : nullptr;
}

// Master, Reds and Blues changed; the calculator's tables of them.
const ZVSmartHueController& hueTables()
{
    static const bool made = [] {
        ZVSmartHueController& hues = ZVSmartHueController::sharedInstance();
        hues.resetCalculations();
        const auto& ranges = ZVSmartHueController::defaultRanges();
        const float settings[7][3] = {{20, 25, 10}, {0, -30, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-40, 0, -20}, {0, 0, 0}};
        for (int c = 0; c < 7; ++c)
            hues.setHue(settings[c][0], settings[c][1], settings[c][2], ranges[std::size_t(c)].data(), c);
        hues.calculateHueSaturationTable();
        return true;
    }();
    (void)made;
    return ZVSmartHueController::sharedInstance();
}

ci::Image ourHueSaturation()
{
    static const ci::Image lut = hueTables().valuesImageForColorSpace(ci::ColorSpace(), false);
    return applyFilter("ZV_CIF_HueSaturationBig", {{"inputImage", ourImage(picture())}, {"inputLUT", lut}});
}

// The four stages on the opaque picture, one libvips operation at a time.
VipsImage* theirHueSaturation(VipsChain& chain, VipsImage* in)
{
    using Op = std::function<int(VipsImage**)>;
    bool failed = !in;
    const auto op = [&](const Op& make) -> VipsImage* {
        if (failed)
            return nullptr;
        VipsImage* out = nullptr;
        failed = make(&out) != 0;
        return failed ? nullptr : chain.keep(out);
    };
    const auto lin = [&](VipsImage* x, double a, double b) {
        return op([=](VipsImage** o) { return vips_linear1(x, o, a, b, nullptr); });
    };
    const auto add = [&](VipsImage* x, VipsImage* y) { return op([=](VipsImage** o) { return vips_add(x, y, o, nullptr); }); };
    const auto sub = [&](VipsImage* x, VipsImage* y) {
        return op([=](VipsImage** o) { return vips_subtract(x, y, o, nullptr); });
    };
    const auto mul = [&](VipsImage* x, VipsImage* y) {
        return op([=](VipsImage** o) { return vips_multiply(x, y, o, nullptr); });
    };
    const auto div = [&](VipsImage* x, VipsImage* y) {
        return op([=](VipsImage** o) { return vips_divide(x, y, o, nullptr); });
    };
    const auto below = [&](VipsImage* x, double c) {
        return op([=](VipsImage** o) { return vips_less_const1(x, o, c, nullptr); });
    };
    const auto atMost = [&](VipsImage* x, double c) {
        return op([=](VipsImage** o) { return vips_lesseq_const1(x, o, c, nullptr); });
    };
    const auto above = [&](VipsImage* x, double c) {
        return op([=](VipsImage** o) { return vips_more_const1(x, o, c, nullptr); });
    };
    const auto equal = [&](VipsImage* x, VipsImage* y) {
        return op([=](VipsImage** o) { return vips_equal(x, y, o, nullptr); });
    };
    const auto pick = [&](VipsImage* c, VipsImage* x, VipsImage* y) {
        return op([=](VipsImage** o) { return vips_ifthenelse(c, x, y, o, nullptr); });
    };
    const auto band = [&](VipsImage* x, int k) {
        return op([=](VipsImage** o) { return vips_extract_band(x, o, k, nullptr); });
    };
    const auto rank = [&](VipsImage* x, VipsImage* y, VipsImage* z, int index) {
        return op([=](VipsImage** o) {
            VipsImage* bands[3] = {x, y, z};
            return vips_bandrank(bands, o, 3, "index", index, nullptr);
        });
    };
    const auto clamp01 = [&](VipsImage* x) {
        return pick(below(x, 0), lin(x, 0, 0), pick(above(x, 1), lin(x, 0, 1), x));
    };
    const auto column = [&](VipsImage* hue) {
        VipsImage* scaled = lin(clamp01(hue), 359.0, 0.5);
        VipsImage* whole = op([=](VipsImage** o) { return vips_floor(scaled, o, nullptr); });
        return op([=](VipsImage** o) { return vips_cast(whole, o, VIPS_FORMAT_USHORT, nullptr); });
    };
    // The tables as 360 x 1 float images: (hue, saturation) and (colour lightness, Master lightness), 0 to 1.
    static const std::array<std::vector<float>, 2> tables = [] {
        const ZVSmartHueController& hues = hueTables();
        std::array<std::vector<float>, 2> made{std::vector<float>(720), std::vector<float>(720)};
        for (std::size_t i = 0; i < 360; ++i) {
            made[0][2 * i] = hues.hueFinal()[i] / 359.0f;
            made[0][2 * i + 1] = (hues.satFinal()[i] / 100.0f) / 2.0f + 0.5f;
            made[1][2 * i] = (hues.lghFinal()[i] / 100.0f) / 2.0f + 0.5f;
            made[1][2 * i + 1] = (hues.masterLghFinal()[i] / 100.0f) / 2.0f + 0.5f;
        }
        return made;
    }();
    const auto lut = [&](int k) {
        return chain.keep(vips_image_new_from_memory(tables[std::size_t(k)].data(), 720 * sizeof(float), 360, 1, 2,
                                                     VIPS_FORMAT_FLOAT));
    };

    VipsImage* rgba = op([=](VipsImage** o) { return vips_cast(in, o, VIPS_FORMAT_FLOAT, nullptr); });
    VipsImage* r = lin(band(rgba, 0), 1 / 255.0, 0), *g = lin(band(rgba, 1), 1 / 255.0, 0),
               *b = lin(band(rgba, 2), 1 / 255.0, 0);
    VipsImage* alpha = band(in, 3);
    // RGB to hue, saturation, lightness and chroma.
    VipsImage* max = rank(r, g, b, 2), *min = rank(r, g, b, 0);
    VipsImage* d = sub(max, min);
    VipsImage* l = lin(add(max, min), 0.5, 0);
    VipsImage* grey = equal(max, min);
    VipsImage* zero = lin(r, 0, 0);
    VipsImage* s = pick(grey, zero, pick(atMost(l, 0.5), div(d, lin(l, 2, 0)), div(d, lin(l, -2, 2))));
    VipsImage* redHue = add(lin(div(sub(g, b), d), 0.166666667, 0), lin(below(sub(g, b), 0), 1 / 255.0, 0));
    VipsImage* greenHue = lin(div(sub(b, r), d), 0.166666667, 0.333333333);
    VipsImage* blueHue = lin(div(sub(r, g), d), 0.166666667, 0.666666667);
    VipsImage* h = pick(equal(max, r), redHue, pick(equal(max, g), greenHue, blueHue));
    // The hue's column: the new hue and the saturation change, faded below a chroma of 0.01.
    VipsImage* hueColumn = column(h), *hueTable = lut(0);
    VipsImage* looked = op([=](VipsImage** o) { return vips_maplut(hueColumn, o, hueTable, nullptr); });
    VipsImage* newHue = pick(grey, zero, clamp01(band(looked, 0)));
    VipsImage* fade = pick(below(d, 0.01), mul(lin(d, 100, 0), lin(d, 100, 0)), lin(zero, 0, 1));
    VipsImage* newSat = clamp01(pick(grey, s, add(s, mul(lin(band(looked, 1), 2, -1), fade))));
    VipsImage* newL = clamp01(l);
    // Back to RGB.
    VipsImage* q = pick(below(newL, 0.5), mul(newL, lin(newSat, 1, 1)), sub(add(newL, newSat), mul(newL, newSat)));
    VipsImage* p = sub(lin(newL, 2, 0), q);
    VipsImage* spread = sub(q, p);
    const auto channel = [&](double shift) {
        VipsImage* t = lin(newHue, 1, shift);
        t = pick(below(t, 0), lin(t, 1, 1), t);
        t = pick(above(t, 1), lin(t, 1, -1), t);
        return pick(below(t, 0.166666667), add(p, mul(spread, lin(t, 6, 0))),
                    pick(below(t, 0.5), q,
                         pick(below(t, 0.6666666666667), add(p, mul(spread, lin(t, -6, 6 * 0.6666666666667))), p)));
    };
    VipsImage* rgb[3] = {channel(0.3333333333), channel(0), channel(-0.3333333333)};
    // The lightness changes of the new hue's column.
    VipsImage* newColumn = column(newHue), *lightnessTable = lut(1);
    VipsImage* changes = op([=](VipsImage** o) { return vips_maplut(newColumn, o, lightnessTable, nullptr); });
    VipsImage* colour = lin(band(changes, 0), 2, -1), *master = lin(band(changes, 1), 2, -1);
    VipsImage* lowest = rank(rgb[0], rgb[1], rgb[2], 0), *highest = rank(rgb[0], rgb[1], rgb[2], 2);
    VipsImage* out[4] = {nullptr, nullptr, nullptr, alpha};
    for (int k = 0; k < 3; ++k) {
        VipsImage* x = rgb[k];
        x = clamp01(pick(atMost(colour, 0), add(x, mul(sub(x, lowest), colour)), add(x, mul(sub(highest, x), colour))));
        x = clamp01(pick(atMost(master, 0), add(x, mul(x, master)), add(x, mul(lin(x, -1, 1), master))));
        VipsImage* levels = lin(x, 255, 0.5);
        out[k] = op([=](VipsImage** o) { return vips_cast(levels, o, VIPS_FORMAT_UCHAR, nullptr); });
    }
    return op([&](VipsImage** o) { return vips_bandjoin(out, o, 4, nullptr); });
}

std::vector<Case> cases()
{
    return {pair("BrightnessAndContrast", ourBrightnessContrast, onPicture(theirBrightnessContrast)),
            pair("BrightnessAndContrast>Clamp", [] { return clamped(ourBrightnessContrast()); },
                 onPicture(theirBrightnessContrast)),
            pair("Threshold", ourThreshold, onPicture(theirThreshold)),
            pair("Threshold>Clamp", [] { return clamped(ourThreshold()); }, onPicture(theirThreshold)),
            pair("Curves", ourCurves, onPicture(theirCurves)),
            pair("Curves>Clamp", [] { return clamped(ourCurves()); }, onPicture(theirCurves)),
            pair("Levels", ourLevels, onPicture(theirLevels)),
            pair("Levels>Clamp", [] { return clamped(ourLevels()); }, onPicture(theirLevels)),
            pair("HueSaturation", ourHueSaturation, onPicture(theirHueSaturation)),
            pair("HueSaturation>Clamp", [] { return clamped(ourHueSaturation()); }, onPicture(theirHueSaturation)),
            pair("Colorize", ourColorize, onPicture(theirColorize)),
            pair("Colorize>Clamp", [] { return clamped(ourColorize()); }, onPicture(theirColorize))};
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
