// The colour-range diameter filter beside libvips computing the same
// distance, in one process, on the engine benchmarks' 4096 x 4096 RGBA8
// picture (opaque), both on 8 threads and both writing every result pixel
// to memory. libvips: the HSV from vips_bandrank (greatest and least
// component) and vips_ifthenelse (the hue's sector), the chroma point from
// vips_math's sine and cosine of the hue, the distance from products and a
// square root, and the ramp as one vips_linear cast to 8 bits. The outputs
// are compared (within 1/255) before the pair is timed.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "render/ZVRendererFilters.h"
#include "support/EngineBenchSupport.h"

#include <array>
#include <cmath>

namespace bench {
namespace {

// A colour of the picture's middle and the widest range (slider at 200).
constexpr double kTarget[3] = {0.65, 0.45, 0.4};
constexpr double kDiameter = 200;

ci::Image ourMask()
{
    return applyFilter("ZVSmartReplaceColorDiameterFilter",
                       {{"inputImage", ourImage(picture())},
                        {"targetColor", ci::Color(kTarget[0], kTarget[1], kTarget[2])},
                        {"diameter", kDiameter}});
}

template <class Operation>
VipsImage* run(VipsChain& chain, const Operation& operation)
{
    VipsImage* out = nullptr;
    return operation(&out) ? nullptr : chain.keep(out);
}

// The target's point: chroma (s cos θ, s sin θ), value v, θ = hue × 60°.
std::array<double, 3> targetPoint()
{
    const double r = kTarget[0], g = kTarget[1], b = kTarget[2];
    const double v = std::max({r, g, b}), x = std::min({r, g, b});
    if (v == x)
        return {0, 0, v};
    const double f = r == x ? g - b : g == x ? b - r : r - g;
    const double i = r == x ? 3 : g == x ? 5 : 1;
    const double h = i - f / (v - x), s = (v - x) / v;
    return {s * std::cos(h * M_PI / 3), s * std::sin(h * M_PI / 3), v};
}

VipsImage* theirMask(VipsChain& chain, VipsImage* in)
{
    if (!in)
        return nullptr;
    const auto band = [&](VipsImage* image, int n) {
        return run(chain, [&](VipsImage** out) { return vips_extract_band(image, out, n, nullptr); });
    };
    const auto linear = [&](VipsImage* image, double a, double b) {
        return image ? run(chain, [&](VipsImage** out) { return vips_linear1(image, out, a, b, nullptr); }) : nullptr;
    };
    const auto binary = [&](VipsImage* a, VipsImage* b, int (*op)(VipsImage*, VipsImage*, VipsImage**, ...)) {
        return a && b ? run(chain, [&](VipsImage** out) { return op(a, b, out, nullptr); }) : nullptr;
    };
    VipsImage* rgb = linear(run(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); }),
                            1.0 / 255, 0);
    VipsImage* r = rgb ? band(rgb, 0) : nullptr;
    VipsImage* g = rgb ? band(rgb, 1) : nullptr;
    VipsImage* b = rgb ? band(rgb, 2) : nullptr;
    if (!r || !g || !b)
        return nullptr;
    VipsImage* components[3] = {r, g, b};
    VipsImage* v = run(chain, [&](VipsImage** out) { return vips_bandrank(components, out, 3, "index", 2, nullptr); });
    VipsImage* x = run(chain, [&](VipsImage** out) { return vips_bandrank(components, out, 3, "index", 0, nullptr); });
    VipsImage* d = binary(v, x, vips_subtract);
    // The sector, tested as the kernel does: red least, else green least, else blue.
    VipsImage* redLeast = binary(r, x, vips_equal);
    VipsImage* greenLeast = binary(g, x, vips_equal);
    VipsImage* gb = binary(g, b, vips_subtract), *br = binary(b, r, vips_subtract), *rg = binary(r, g, vips_subtract);
    const auto choose = [&](VipsImage* test, VipsImage* yes, VipsImage* no) {
        return test && yes && no ? run(chain, [&](VipsImage** out) { return vips_ifthenelse(test, yes, no, out, nullptr); })
                                 : nullptr;
    };
    const auto constant = [&](double value) { return linear(r, 0, value); };
    VipsImage* f = choose(redLeast, gb, choose(greenLeast, br, rg));
    VipsImage* i = choose(redLeast, constant(3), choose(greenLeast, constant(5), constant(1)));
    VipsImage* h = binary(i, binary(f, d, vips_divide), vips_subtract);
    VipsImage* s = binary(d, v, vips_divide);
    VipsImage* degrees = linear(h, 60, 0);
    const auto math = [&](VipsImage* image, VipsOperationMath op) {
        return image ? run(chain, [&](VipsImage** out) { return vips_math(image, out, op, nullptr); }) : nullptr;
    };
    const std::array<double, 3> t = targetPoint();
    VipsImage* dx = linear(binary(s, math(degrees, VIPS_OPERATION_MATH_COS), vips_multiply), 1, -t[0]);
    VipsImage* dy = linear(binary(s, math(degrees, VIPS_OPERATION_MATH_SIN), vips_multiply), 1, -t[1]);
    VipsImage* dv = linear(v, 1, -t[2]);
    VipsImage* sum = binary(binary(binary(dx, dx, vips_multiply), binary(dy, dy, vips_multiply), vips_add),
                            binary(dv, dv, vips_multiply), vips_add);
    VipsImage* distance = sum ? run(chain, [&](VipsImage** out) {
        return vips_math2_const1(sum, out, VIPS_OPERATION_MATH2_POW, 0.5, nullptr);
    }) : nullptr;
    // q = 1 − (w − mark) / (wD − mark), w = distance / √5, wD = range / 3, mark = wD / 2; clamped by the cast.
    const double range = kDiameter / 200, wD = range / 3, mark = wD / 2;
    const double a = -255.0 / (std::sqrt(5.0) * (wD - mark)), c = 255.0 * (1 + mark / (wD - mark));
    VipsImage* q = distance ? run(chain, [&](VipsImage** out) {
        return vips_linear1(distance, out, a, c, "uchar", TRUE, nullptr);
    }) : nullptr;
    VipsImage* alpha = band(in, 3);
    if (!q || !alpha)
        return nullptr;
    VipsImage* bands[4] = {q, q, q, alpha};
    return run(chain, [&](VipsImage** out) { return vips_bandjoin(bands, out, 4, nullptr); });
}

std::vector<Case> cases()
{
    return {pair("ColourRangeMask", ourMask, onPicture(theirMask))};
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
