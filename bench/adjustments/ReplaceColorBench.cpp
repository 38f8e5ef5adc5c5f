// The Replace Color kernel beside libvips computing the same replacement,
// in one process, on the engine benchmarks' 4096 x 4096 RGBA8 picture
// (opaque), both on 8 threads and both writing every result pixel to
// memory. libvips: the weight q from the mask preview's distance pipeline,
// the lightness shift as products, then HSL from vips_bandrank (greatest
// and least component) and vips_ifthenelse (the hue's sector), the hue and
// saturation shifts, and back to RGB by vips_ifthenelse over the hue's
// sixths, every linear step a vips_linear. The outputs are compared
// (within 1/255) before the pair is timed.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "render/ZVRendererFilters.h"
#include "ColourRangeVips.h"
#include "support/EngineBenchSupport.h"

#include <array>
#include <cmath>

namespace bench {
namespace {

constexpr double kTarget[3] = {0.65, 0.45, 0.4};
// The widest range, the wheel at 90° (−0.25 turn), saturation +30, lightness −20.
constexpr double kDiameter = 200, kWheelHue = 90, kSaturation = 30, kLightness = -20;
constexpr double kHueShift = -0.25;

ci::Image ourReplacement()
{
    return applyFilter("ZVSmartReplaceColorFilter", {{"inputImage", ourImage(picture())},
                                                     {"targetColor", ci::Color(kTarget[0], kTarget[1], kTarget[2])},
                                                     {"diameter", kDiameter},
                                                     {"hue", kWheelHue},
                                                     {"saturation", kSaturation},
                                                     {"lightness", kLightness}});
}

VipsImage* theirReplacement(VipsChain& chain, VipsImage* in)
{
    using Binary = int (*)(VipsImage*, VipsImage*, VipsImage**, ...);
    const auto linear = [&](VipsImage* image, double a, double b) {
        return image ? runVips(chain, [&](VipsImage** out) { return vips_linear1(image, out, a, b, nullptr); }) : nullptr;
    };
    const auto binary = [&](VipsImage* a, VipsImage* b, Binary op) {
        return a && b ? runVips(chain, [&](VipsImage** out) { return op(a, b, out, nullptr); }) : nullptr;
    };
    const auto compare = [&](VipsImage* image, VipsOperationRelational op, double value) {
        return image ? runVips(chain, [&](VipsImage** out) { return vips_relational_const1(image, out, op, value, nullptr); })
                     : nullptr;
    };
    const auto choose = [&](VipsImage* test, VipsImage* yes, VipsImage* no) {
        return test && yes && no ? runVips(chain, [&](VipsImage** out) { return vips_ifthenelse(test, yes, no, out, nullptr); })
                                 : nullptr;
    };
    const auto band = [&](VipsImage* image, int n) {
        return image ? runVips(chain, [&](VipsImage** out) { return vips_extract_band(image, out, n, nullptr); }) : nullptr;
    };
    VipsImage* q = colourRangeWeight(chain, in, {kTarget[0], kTarget[1], kTarget[2]}, kDiameter, false);
    VipsImage* rgb = linear(runVips(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); }),
                            1.0 / 255, 0);
    // Lightness ≤ 0: c × (1 + L q).
    VipsImage* scale = linear(q, kLightness / 100, 1);
    VipsImage* c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = binary(band(rgb, k), scale, vips_multiply);
    if (!c[0] || !c[1] || !c[2])
        return nullptr;
    VipsImage* max = runVips(chain, [&](VipsImage** out) { return vips_bandrank(c, out, 3, "index", 2, nullptr); });
    VipsImage* min = runVips(chain, [&](VipsImage** out) { return vips_bandrank(c, out, 3, "index", 0, nullptr); });
    VipsImage* d = binary(max, min, vips_subtract);
    VipsImage* l = linear(binary(max, min, vips_add), 0.5, 0);
    VipsImage* s = choose(compare(l, VIPS_OPERATION_RELATIONAL_LESSEQ, 0.5), binary(d, linear(l, 2, 0), vips_divide),
                          binary(d, linear(l, -2, 2), vips_divide));
    // The hue in turns; grey comes out 0, which the shifts below treat as the kernel's −1.
    VipsImage* redMax = binary(c[0], max, vips_equal);
    VipsImage* greenMax = binary(c[1], max, vips_equal);
    VipsImage* fromRed = linear(binary(binary(c[1], c[2], vips_subtract), d, vips_divide), 1.0 / 6, 0);
    fromRed = choose(binary(c[1], c[2], vips_less), linear(fromRed, 1, 1), fromRed);
    VipsImage* fromGreen = linear(binary(binary(c[2], c[0], vips_subtract), d, vips_divide), 1.0 / 6, 1.0 / 3);
    VipsImage* fromBlue = linear(binary(binary(c[0], c[1], vips_subtract), d, vips_divide), 1.0 / 6, 2.0 / 3);
    VipsImage* h = choose(redMax, fromRed, choose(greenMax, fromGreen, fromBlue));
    // H + h q, wrapped once; S + s q, clamped.
    h = binary(h, linear(q, kHueShift, 0), vips_add);
    h = choose(compare(h, VIPS_OPERATION_RELATIONAL_LESS, 0), linear(h, 1, 1),
               choose(compare(h, VIPS_OPERATION_RELATIONAL_MOREEQ, 1), linear(h, 1, -1), h));
    s = binary(s, linear(q, kSaturation / 100, 0), vips_add);
    VipsImage* zero = linear(s, 0, 0), *one = linear(s, 0, 1);
    s = choose(compare(s, VIPS_OPERATION_RELATIONAL_LESS, 0), zero,
               choose(compare(s, VIPS_OPERATION_RELATIONAL_MORE, 1), one, s));
    // Back: q2 = l < ½ ? l (1 + s) : l + s − l s; p = 2 l − q2.
    VipsImage* ls = binary(l, s, vips_multiply);
    VipsImage* q2 = choose(compare(l, VIPS_OPERATION_RELATIONAL_LESS, 0.5), binary(l, ls, vips_add),
                           binary(binary(l, s, vips_add), ls, vips_subtract));
    VipsImage* p = binary(linear(l, 2, 0), q2, vips_subtract);
    VipsImage* span = binary(q2, p, vips_subtract);
    const auto channel = [&](double offset) {
        VipsImage* t = linear(h, 1, offset);
        t = choose(compare(t, VIPS_OPERATION_RELATIONAL_LESS, 0), linear(t, 1, 1),
                   choose(compare(t, VIPS_OPERATION_RELATIONAL_MORE, 1), linear(t, 1, -1), t));
        VipsImage* rising = binary(p, binary(span, linear(t, 6, 0), vips_multiply), vips_add);
        VipsImage* falling = binary(p, binary(span, linear(t, -6, 4), vips_multiply), vips_add);
        return choose(compare(t, VIPS_OPERATION_RELATIONAL_LESS, 1.0 / 6), rising,
                      choose(compare(t, VIPS_OPERATION_RELATIONAL_LESS, 0.5), q2,
                             choose(compare(t, VIPS_OPERATION_RELATIONAL_LESS, 2.0 / 3), falling, p)));
    };
    VipsImage* out[4] = {channel(1.0 / 3), channel(0), channel(-1.0 / 3), nullptr};
    for (int k = 0; k < 3; ++k)
        out[k] = out[k] ? runVips(chain, [&](VipsImage** made) { return vips_linear1(out[k], made, 255, 0, "uchar", TRUE, nullptr); })
                        : nullptr;
    out[3] = band(in, 3);
    if (!out[0] || !out[1] || !out[2] || !out[3])
        return nullptr;
    return runVips(chain, [&](VipsImage** made) { return vips_bandjoin(out, made, 4, nullptr); });
}

std::vector<Case> cases() { return {pair("ReplaceColor", ourReplacement, onPicture(theirReplacement))}; }

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
