// The colour adjustments, the equalize, the dissolve, the highlight/shadow
// filter and the histogram beside libvips, in one process, on the same
// 4096 x 4096 RGBA8 picture, both on 8 threads and both made to write every
// result pixel to memory; libvips computes the same formulas with its
// matrix, linear, floor, comparison and blur operations. Each pair's
// outputs are compared (within 1/255) before it is timed. The histogram is
// also timed beside a plain 8-thread counting loop over the same bytes,
// and the clamp that the filter chain appends is timed after the colour
// controls. The colour matrix has a constant column, as the Channel Mixer
// sets it: on the opaque picture it weighs alpha, 255 in libvips's recomb.

#include "render/ZVRendererFilters.h"
#include "support/EngineBenchSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {
namespace {

// The filter parameters here feed both sides, so changing one changes both formulas together. The
// "our" functions pass them to named filters in unit scale, while the libvips pipelines work
// mainly on bands of 0 to 255 and so multiply offsets by 255. Images made on that side are handed
// to a VipsChain, and the small helpers return nullptr for a null input or a failed operation,
// which lets an early error travel down a pipeline. cases() joins the two sides under a name, and
// main() registers the filters before running them. The histogram has run functions of its own,
// because its check is against counted bytes.
constexpr double kLuma[3] = {0.2125, 0.7154, 0.0721};
constexpr double kSaturation = 1.3, kBrightness = 0.05, kContrast = 1.2;
// In radians: theirHue passes it straight to cos and sin.
constexpr double kAngle = 0.8;
constexpr double kEV = 0.7;
constexpr double kLevels = 6;
const ci::Color kTint(0.6, 0.45, 0.3);
constexpr double kGain = 1.25, kOffset = -0.1;
constexpr double kTime = 0.4;
constexpr double kShadow = 1.5, kHighlight = 1.3, kRadius = 1;
constexpr int kBuckets = 256;

// ---- Our side ----

ci::Image input()
{
    return ourImage(picture());
}

ci::Image ourControls(const ci::Image& in)
{
    return applyFilter("CIColorControls", {{"inputImage", in}, {"inputSaturation", kSaturation},
                                           {"inputBrightness", kBrightness}, {"inputContrast", kContrast}});
}

// Takes any image, not just the picture, so that cases() can chain it after ourControls.
ci::Image ourClamp(const ci::Image& in)
{
    return applyFilter("ZVClampColorsFilter", {{"inputImage", in}});
}

ci::Image ourHue(const ci::Image& in)
{
    return applyFilter("CIHueAdjust", {{"inputImage", in}, {"inputAngle", kAngle}});
}

// Rows of red, green, blue and the constant, as the Channel Mixer sets them.
constexpr double kMixer[3][4] = {{0.5, 0.5, 0, 0.1}, {0, 1, -0.6, 0.2}, {0.2, 0, 0.9, -0.05}};

ci::Image ourColorMatrix(const ci::Image& in)
{
    const auto row = [](int r) { return ci::Vector(kMixer[r][0], kMixer[r][1], kMixer[r][2], kMixer[r][3]); };
    return applyFilter("CIColorMatrix",
                       {{"inputImage", in}, {"inputRVector", row(0)}, {"inputGVector", row(1)}, {"inputBVector", row(2)}});
}

ci::Image ourMonochrome(const ci::Image& in)
{
    // Intensity is 1 because theirMonochrome computes the full tint and has no step that blends it
    // with the source.
    return applyFilter("CIColorMonochrome", {{"inputImage", in}, {"inputColor", kTint}, {"inputIntensity", 1.0}});
}

ci::Image ourExposure(const ci::Image& in)
{
    return applyFilter("CIExposureAdjust", {{"inputImage", in}, {"inputEV", kEV}});
}

ci::Image ourPosterize(const ci::Image& in)
{
    return applyFilter("CIColorPosterize", {{"inputImage", in}, {"inputLevels", kLevels}});
}

ci::Image ourEqualize(const ci::Image& in)
{
    return applyFilter("ZVEqualizeFilter", {{"inputImage", in}, {"params", ci::Vector(kGain, kOffset)}});
}

ci::Image ourDissolve()
{
    return applyFilter("CIDissolveTransition",
                       {{"inputImage", input()}, {"inputTargetImage", ourImage(overlayPicture())}, {"inputTime", kTime}});
}

ci::Image ourHighlightShadow(const ci::Image& in)
{
    return applyFilter("CIHighlightShadow",
                       {{"inputImage", in}, {"inputShadowAmount", kShadow}, {"inputHighlightAmount", kHighlight},
                        {"inputShadowRadius", kRadius}, {"inputHighlightRadius", kRadius}});
}

ci::Image ourHistogram()
{
    return applyFilter("CIHistogram", {{"inputImage", input()}, {"inputBuckets", double(kBuckets)}, {"inputScale", 1.0}});
}

// ---- Their side ----

VipsImage* recomb(VipsChain& chain, VipsImage* in, const std::array<double, 16>& m)
{
    VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(4, 4, m.data(), 16));
    VipsImage* out = nullptr;
    if (!in || vips_recomb(in, &out, matrix, nullptr))
        return nullptr;
    return chain.keep(out);
}

// Computes a × band + b per band. `bands` tells libvips how many entries of the arrays to read, so
// the unused ones may stay zero. A one-band input with bands = 3 comes out with three bands, which
// theirMonochrome relies on. With `uchar` the result is clipped to 0 to 255 and cast; without it,
// it stays float for further steps.
VipsImage* linear(VipsChain& chain, VipsImage* in, const std::array<double, 4>& a, const std::array<double, 4>& b,
                  int bands = 4, bool uchar = false)
{
    VipsImage* out = nullptr;
    if (!in || vips_linear(in, &out, a.data(), b.data(), bands, "uchar", uchar ? TRUE : FALSE, nullptr))
        return nullptr;
    return chain.keep(out);
}

// Runs one libvips operation writing `out`, keeping its result.
template <class Operation>
VipsImage* run(VipsChain& chain, const Operation& operation)
{
    VipsImage* out = nullptr;
    // libvips operations return 0 on success, so a nonzero result becomes nullptr.
    return operation(&out) ? nullptr : chain.keep(out);
}

VipsImage* band(VipsChain& chain, VipsImage* in, int first, int count)
{
    return in ? run(chain, [&](VipsImage** out) { return vips_extract_band(in, out, first, "n", count, nullptr); })
              : nullptr;
}

VipsImage* join(VipsChain& chain, VipsImage* a, VipsImage* b)
{
    return a && b ? run(chain, [&](VipsImage** out) { return vips_bandjoin2(a, b, out, nullptr); }) : nullptr;
}

VipsImage* multiply(VipsChain& chain, VipsImage* a, VipsImage* b)
{
    return a && b ? run(chain, [&](VipsImage** out) { return vips_multiply(a, b, out, nullptr); }) : nullptr;
}

// The luma as one float band on the 0 to 255 scale.
VipsImage* theirLuma(VipsChain& chain, VipsImage* in, double scale = 1)
{
    // A single matrix row gives one output band, and its last weight of 0 leaves alpha out. With
    // scale = 1/255 the luma runs from 0 to 1 instead, as theirHighlightShadow needs.
    const double luma[4] = {kLuma[0] * scale, kLuma[1] * scale, kLuma[2] * scale, 0};
    VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(4, 1, luma, 4));
    return in ? run(chain, [&](VipsImage** out) { return vips_recomb(in, out, matrix, nullptr); }) : nullptr;
}

// Joins three computed colour bands to the alpha of `in`, then converts all four together. Alpha
// is taken from the input because the callers' formulas apply to colour only.
VipsImage* withAlpha(VipsChain& chain, VipsImage* rgb, VipsImage* in)
{
    return asUchar(chain, join(chain, rgb, band(chain, in, 3, 1)));
}

// Saturation mixes each component with the luma, then contrast scales the result. The red diagonal
// is 1.2 × (−0.3 × 0.2125 + 1.3) = 1.4835. The luma weights sum to 1, so each colour row sums to
// the contrast, 1.2, and a grey stays grey.
std::array<double, 16> controlsMatrix()
{
    std::array<double, 16> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[std::size_t(r * 4 + c)] = kContrast * ((1 - kSaturation) * kLuma[c] + (r == c ? kSaturation : 0.0));
    m[15] = 1;
    return m;
}

VipsImage* theirControls(VipsChain& chain, VipsImage* in)
{
    // Contrast pivots about mid-grey: the shift is 255 × (0.5 × −0.2 + 0.05) = −12.75. It is added
    // to the unclamped float product, so a value of 260 ends at 247.25; clamping before the shift
    // would give 242.25.
    const double shift = 255 * (0.5 * (1 - kContrast) + kBrightness);
    return linear(chain, recomb(chain, in, controlsMatrix()), {1, 1, 1, 1}, {shift, shift, shift, 0}, 4, true);
}

VipsImage* theirHue(VipsChain& chain, VipsImage* in)
{
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    // In each colour row the constant parts sum to 1 and the cosine and sine parts sum to 0, so
    // greys keep their value at any angle. The weights 0.213, 0.715 and 0.072 belong to this
    // rotation and are separate from kLuma.
    const std::array<double, 16> m = {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928, 0,
                                      0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283, 0,
                                      0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072, 0,
                                      0, 0, 0, 1};
    return asUchar(chain, recomb(chain, in, m));
}

VipsImage* theirColorMatrix(VipsChain& chain, VipsImage* in)
{
    std::array<double, 16> m{};
    // The column loop runs to 4, unlike controlsMatrix, to put the constant in the alpha column.
    // With alpha at 255, the red row's 0.1 adds 25.5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[std::size_t(4 * r + c)] = kMixer[r][c];
    m[15] = 1;
    return asUchar(chain, recomb(chain, in, m));
}

VipsImage* theirMonochrome(VipsChain& chain, VipsImage* in)
{
    VipsImage* luma = theirLuma(chain, in);
    const double tint[3] = {kTint.red(), kTint.green(), kTint.blue()};
    // Dark: 2 L C; light: 255 − 2 (255 − L)(1 − C), on the 0 to 255 scale.
    VipsImage* dark = linear(chain, luma, {2 * tint[0], 2 * tint[1], 2 * tint[2]}, {0, 0, 0}, 3);
    // The light formula multiplied out into a gain and an offset. For red, with C = 0.6 and L =
    // 200, it gives 0.8 × 200 + 255 − 204 = 211.
    VipsImage* light = linear(chain, luma, {2 * (1 - tint[0]), 2 * (1 - tint[1]), 2 * (1 - tint[2])},
                              {255 - 510 * (1 - tint[0]), 255 - 510 * (1 - tint[1]), 255 - 510 * (1 - tint[2])}, 3);
    VipsImage *isDark = nullptr, *mixed = nullptr;
    // At L = 127.5 both branches give 255 C, so the result has no jump at the threshold. The
    // one-band test selects all three colour bands at once.
    if (!luma || !dark || !light || vips_less_const1(luma, &isDark, 127.5, nullptr))
        return nullptr;
    chain.keep(isDark);
    if (vips_ifthenelse(isDark, dark, light, &mixed, nullptr))
        return nullptr;
    return withAlpha(chain, chain.keep(mixed), in);
}

VipsImage* theirExposure(VipsChain& chain, VipsImage* in)
{
    // One stop doubles the value, so 0.7 gives a gain of about 1.62. Inputs of 157 and above pass
    // 255 and are clipped by the cast; alpha keeps a gain of 1.
    const double gain = std::exp2(kEV);
    return linear(chain, in, {gain, gain, gain, 1}, {0, 0, 0, 0}, 4, true);
}

VipsImage* theirPosterize(VipsChain& chain, VipsImage* in)
{
    // Six levels lie 255 / 5 = 51 apart. Byte 100 scales to 2.35, floors to 2 and becomes 102.
    // Byte 255 floors to 6 and becomes 306, which only the final clip brings back to 255. Alpha is
    // a whole number with gain 1, so the floor leaves it alone.
    const double up = kLevels / 255, down = 255 / (kLevels - 1);
    VipsImage* scaled = linear(chain, in, {up, up, up, 1}, {0, 0, 0, 0});
    VipsImage* floored = nullptr;
    if (!scaled || vips_floor(scaled, &floored, nullptr))
        return nullptr;
    return linear(chain, chain.keep(floored), {down, down, down, 1}, {0, 0, 0, 0}, 4, true);
}

VipsImage* theirEqualize(VipsChain& chain, VipsImage* in)
{
    VipsImage* luma = theirLuma(chain, in);
    // The wanted luma is 1.25 L − 25.5, and its ratio to L scales all three components alike,
    // which keeps their proportions. L = 100 gives 0.995. Below L = 20.4 the ratio is negative and
    // the pixel clips to black. At L = 0 vips_divide yields 0, so black stays black.
    VipsImage* target = linear(chain, luma, {kGain}, {255 * kOffset}, 1);
    VipsImage* ratio = nullptr;
    if (!luma || !target || vips_divide(target, luma, &ratio, nullptr))
        return nullptr;
    return withAlpha(chain, multiply(chain, band(chain, in, 0, 3), chain.keep(ratio)), in);
}

VipsImage* theirDissolve(VipsChain& chain)
{
    // All four bands, alpha included, are weighted and summed as floats, so there is one
    // conversion at the end: 200 and 100 give 0.6 × 200 + 0.4 × 100 = 160.
    VipsImage* a = linear(chain, chain.keep(theirImage(picture())), {1 - kTime, 1 - kTime, 1 - kTime, 1 - kTime}, {0, 0, 0, 0});
    VipsImage* b = linear(chain, chain.keep(theirImage(overlayPicture())), {kTime, kTime, kTime, kTime}, {0, 0, 0, 0});
    VipsImage* sum = nullptr;
    if (!a || !b || vips_add(a, b, &sum, nullptr))
        return nullptr;
    return asUchar(chain, chain.keep(sum));
}

// The opaque picture: the blurred luma is a plain gaussian of the luma.
VipsImage* theirHighlightShadow(VipsChain& chain, VipsImage* in)
{
    VipsImage* y = theirLuma(chain, in, 1.0 / 255);
    VipsImage* b = nullptr;
    // min_ampl sets where the gaussian is cut. At 3 pixels its value is exp(−4.5) ≈ 0.0111, just
    // above 0.011, and at 4 it is far below, so the kernel is 7 wide. Changing the radius or this
    // limit changes the reach.
    if (!y || vips_gaussblur(y, &b, kRadius, "precision", VIPS_PRECISION_FLOAT, "min_ampl", 0.011, nullptr))
        return nullptr;
    chain.keep(b);
    // Tonal widths 1: shadow weight (1 − B)², highlight weight B².
    VipsImage* darkness = linear(chain, b, {-1}, {1}, 1);
    VipsImage* shadowWeight = multiply(chain, darkness, darkness);
    VipsImage* highlightWeight = multiply(chain, b, b);
    // Y₁ = Y + s w (1 − Y), then Y′ = Y₁ (1 − h w).
    VipsImage* lift = multiply(chain, shadowWeight, linear(chain, y, {-(kShadow - 1)}, {kShadow - 1}, 1));
    VipsImage* lifted = nullptr;
    if (!lift || vips_add(y, lift, &lifted, nullptr))
        return nullptr;
    chain.keep(lifted);
    VipsImage* target = multiply(chain, lifted, linear(chain, highlightWeight, {-(kHighlight - 1)}, {1}, 1));
    VipsImage* ratio = nullptr;
    if (!target || vips_divide(target, y, &ratio, nullptr))
        return nullptr;
    return withAlpha(chain, multiply(chain, band(chain, in, 0, 3), chain.keep(ratio)), in);
}

// ---- The histogram ----

// The picture's bytes counted per channel: the counts libvips and the loop find.
std::vector<double> countedBytes()
{
    // The channels lie one after another, 256 counts each: green value 10 is at index 256 + 10 =
    // 266. Alpha is not counted.
    std::vector<double> counts(3 * kBuckets, 0);
    const auto& bytes = picture();
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            counts[std::size_t(c * kBuckets + bytes[i + std::size_t(c)])] += 1;
    return counts;
}

void ourHistogramRun(benchmark::State& state)
{
    const std::vector<double> counts = countedBytes();
    std::vector<float> row(kBuckets * 4);
    // Each bucket is one RGBA float pixel of 16 bytes, so the row takes 256 × 16 bytes. Channels
    // are interleaved here but planar in `counts`, hence the two index forms in the check below.
    ci::Context().render(ourHistogram(), row.data(), kBuckets * 16, ci::Rect(0, 0, kBuckets, 1), ci::PixelFormat::RGBAf);
    for (int i = 0; i < kBuckets; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(row[std::size_t(4 * i + c)] - counts[std::size_t(c * kBuckets + i)] / (double(kSide) * kSide)) > 1e-6) {
                // The filter's values are fractions of all pixels. One pixel of 4096 × 4096 is
                // about 6e-8, so the 1e-6 tolerance absorbs float rounding and lets through a
                // miscount of at most 16 pixels.
                state.SkipWithError("our histogram differs from the counted bytes");
                return;
            }
    renderOurs(state, ourHistogram, ci::Rect(0, 0, kBuckets, 1));
    // The rate counts the picture's pixels read, not the 256 × 1 result rendered.
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

void theirHistogramRun(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) {
        // Alpha is dropped first, so that vips_hist_find counts the same three channels as the
        // other histograms.
        VipsImage* rgb = band(chain, chain.keep(theirImage(picture())), 0, 3);
        return rgb ? run(chain, [&](VipsImage** out) { return vips_hist_find(rgb, out, nullptr); }) : nullptr;
    });
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

// The memory's limit: 8 threads each counting its bands of the bytes, then the counts summed.
void countingLoopRun(benchmark::State& state)
{
    const auto& bytes = picture();
    tbb::task_arena arena(kThreads);
    constexpr int kBands = 64;
    for (auto _ : state) {
        // Each band has its own zeroed table, so threads never share a counter and need no
        // atomics. A band holds 262144 pixels, well within 32 bits. Clearing the tables is part of
        // the timed work.
        std::array<std::array<std::uint32_t, 3 * kBuckets>, kBands> bands{};
        arena.execute([&] {
            tbb::parallel_for(0, kBands, [&](int k) {
                auto& counts = bands[std::size_t(k)];
                // Dividing into whole pixels before scaling back by 4 makes every band start on a
                // red byte. Band k ends where band k + 1 begins, so no pixel is missed or counted
                // twice.
                const std::size_t begin = bytes.size() / 4 * std::size_t(k) / kBands * 4;
                const std::size_t end = bytes.size() / 4 * std::size_t(k + 1) / kBands * 4;
                for (std::size_t i = begin; i < end; i += 4) {
                    ++counts[bytes[i]];
                    ++counts[kBuckets + bytes[i + 1]];
                    ++counts[2 * kBuckets + bytes[i + 2]];
                }
            });
        });
        std::array<std::uint64_t, 3 * kBuckets> total{};
        for (const auto& counts : bands)
            for (std::size_t i = 0; i < total.size(); ++i)
                total[i] += counts[i];
        // Keeps the compiler from dropping the counting, as nothing else reads the totals.
        benchmark::DoNotOptimize(total.data());
    }
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back(pair("ColorControls", [] { return ourControls(input()); }, onPicture(theirControls)));
    // The clamp the filter chain appends, fused with the filter before it; libvips's cast clamps already.
    list.push_back(pair("ColorControls>Clamp", [] { return ourClamp(ourControls(input())); }, onPicture(theirControls)));
    list.push_back(pair("HueAdjust", [] { return ourHue(input()); }, onPicture(theirHue)));
    list.push_back(pair("ColorMatrix", [] { return ourColorMatrix(input()); }, onPicture(theirColorMatrix)));
    list.push_back(pair("ColorMonochrome", [] { return ourMonochrome(input()); }, onPicture(theirMonochrome)));
    list.push_back(pair("ExposureAdjust", [] { return ourExposure(input()); }, onPicture(theirExposure)));
    list.push_back(pair("ColorPosterize", [] { return ourPosterize(input()); }, onPicture(theirPosterize)));
    list.push_back(pair("Equalize", [] { return ourEqualize(input()); }, onPicture(theirEqualize)));
    // Passed without onPicture, because theirDissolve loads its two pictures itself.
    list.push_back(pair("DissolveTransition", ourDissolve, theirDissolve));
    // The last argument is ceil(3 × 1) = 3, the distance the 7-wide blur kernel reaches from its
    // centre.
    list.push_back(pair("HighlightShadow", [] { return ourHighlightShadow(input()); }, onPicture(theirHighlightShadow),
                        int(std::ceil(3 * kRadius))));
    list.push_back({"Histogram", ourHistogramRun, theirHistogramRun});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    // The counting loop goes in the separate list because it has no libvips counterpart to be
    // paired with.
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"HistogramCountingLoop", bench::countingLoopRun}});
}
