// The brightness-and-contrast, threshold, curves and levels filters beside libvips,
// in one process, on the engine benchmarks' 4096 x 4096 RGBA8 picture
// (opaque, so its colour is its unpremultiplied colour), both on 8 threads
// and both made to write every result pixel to memory: libvips's linear with
// its cast to 8 bits for the first; its luma by recomb, comparison and
// ifthenelse for the second; its maplut with the same 256-entry combined
// table per band for the curves, and with the levels tone map of points 20,
// 100 and 230 sampled at the 256 tones for the levels. Each pair's outputs are compared (within
// 1/255) before it is timed; each filter also runs with the clamp the
// filter chain puts after it.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVCurveRoutines.h"
#include "adjustments/ZVLevelsFilter.h"
#include "render/ZVRendererFilters.h"
#include "support/EngineBenchSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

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
            pair("Levels>Clamp", [] { return clamped(ourLevels()); }, onPicture(theirLevels))};
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
