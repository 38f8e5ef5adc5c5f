#pragma once

// libvips computing the colour-range weight of an RGBA8 picture as one 8-bit
// band: the HSV from vips_bandrank (greatest and least component) and
// vips_ifthenelse (the hue's sector), the chroma point from vips_math's sine
// and cosine of the hue, the distance from products and a square root, and
// the ramp as one vips_linear cast to 8 bits.

#include "support/EngineBenchSupport.h"

#include <array>
#include <cmath>

namespace bench {

template <class Operation>
VipsImage* runVips(VipsChain& chain, const Operation& operation)
{
    VipsImage* out = nullptr;
    return operation(&out) ? nullptr : chain.keep(out);
}

// The target's point: chroma (s cos θ, s sin θ), value v, θ = hue × 60°.
inline std::array<double, 3> colourRangeTargetPoint(const std::array<double, 3>& target)
{
    const double r = target[0], g = target[1], b = target[2];
    const double v = std::max({r, g, b}), x = std::min({r, g, b});
    if (v == x)
        return {0, 0, v};
    const double f = r == x ? g - b : g == x ? b - r : r - g;
    const double i = r == x ? 3 : g == x ? 5 : 1;
    const double h = i - f / (v - x), s = (v - x) / v;
    return {s * std::cos(h * M_PI / 3), s * std::sin(h * M_PI / 3), v};
}

// The weight q of each pixel for a slider value `diameter` (0 to 200): uchar
// 0 to 255, or with `eightBit` false float 0 to 1.
inline VipsImage* colourRangeWeight(VipsChain& chain, VipsImage* in, const std::array<double, 3>& target, double diameter,
                                    bool eightBit = true)
{
    if (!in)
        return nullptr;
    const auto band = [&](VipsImage* image, int n) {
        return runVips(chain, [&](VipsImage** out) { return vips_extract_band(image, out, n, nullptr); });
    };
    const auto linear = [&](VipsImage* image, double a, double b) {
        return image ? runVips(chain, [&](VipsImage** out) { return vips_linear1(image, out, a, b, nullptr); }) : nullptr;
    };
    const auto binary = [&](VipsImage* a, VipsImage* b, int (*op)(VipsImage*, VipsImage*, VipsImage**, ...)) {
        return a && b ? runVips(chain, [&](VipsImage** out) { return op(a, b, out, nullptr); }) : nullptr;
    };
    VipsImage* rgb = linear(runVips(chain, [&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); }),
                            1.0 / 255, 0);
    VipsImage* r = rgb ? band(rgb, 0) : nullptr;
    VipsImage* g = rgb ? band(rgb, 1) : nullptr;
    VipsImage* b = rgb ? band(rgb, 2) : nullptr;
    if (!r || !g || !b)
        return nullptr;
    VipsImage* components[3] = {r, g, b};
    VipsImage* v = runVips(chain, [&](VipsImage** out) { return vips_bandrank(components, out, 3, "index", 2, nullptr); });
    VipsImage* x = runVips(chain, [&](VipsImage** out) { return vips_bandrank(components, out, 3, "index", 0, nullptr); });
    VipsImage* d = binary(v, x, vips_subtract);
    // The sector, tested as the kernel does: red least, else green least, else blue.
    VipsImage* redLeast = binary(r, x, vips_equal);
    VipsImage* greenLeast = binary(g, x, vips_equal);
    VipsImage* gb = binary(g, b, vips_subtract), *br = binary(b, r, vips_subtract), *rg = binary(r, g, vips_subtract);
    const auto choose = [&](VipsImage* test, VipsImage* yes, VipsImage* no) {
        return test && yes && no ? runVips(chain, [&](VipsImage** out) { return vips_ifthenelse(test, yes, no, out, nullptr); })
                                 : nullptr;
    };
    const auto constant = [&](double value) { return linear(r, 0, value); };
    VipsImage* f = choose(redLeast, gb, choose(greenLeast, br, rg));
    VipsImage* i = choose(redLeast, constant(3), choose(greenLeast, constant(5), constant(1)));
    VipsImage* h = binary(i, binary(f, d, vips_divide), vips_subtract);
    VipsImage* s = binary(d, v, vips_divide);
    VipsImage* degrees = linear(h, 60, 0);
    const auto math = [&](VipsImage* image, VipsOperationMath op) {
        return image ? runVips(chain, [&](VipsImage** out) { return vips_math(image, out, op, nullptr); }) : nullptr;
    };
    const std::array<double, 3> t = colourRangeTargetPoint(target);
    VipsImage* dx = linear(binary(s, math(degrees, VIPS_OPERATION_MATH_COS), vips_multiply), 1, -t[0]);
    VipsImage* dy = linear(binary(s, math(degrees, VIPS_OPERATION_MATH_SIN), vips_multiply), 1, -t[1]);
    VipsImage* dv = linear(v, 1, -t[2]);
    VipsImage* sum = binary(binary(binary(dx, dx, vips_multiply), binary(dy, dy, vips_multiply), vips_add),
                            binary(dv, dv, vips_multiply), vips_add);
    VipsImage* distance = sum ? runVips(chain, [&](VipsImage** out) {
        return vips_math2_const1(sum, out, VIPS_OPERATION_MATH2_POW, 0.5, nullptr);
    }) : nullptr;
    // q = 1 − (w − mark) / (wD − mark), w = distance / √5, wD = range / 3, mark = wD / 2; clamped by the cast.
    const double range = diameter / 200, wD = range / 3, mark = wD / 2;
    const double a = -255.0 / (std::sqrt(5.0) * (wD - mark)), c = 255.0 * (1 + mark / (wD - mark));
    if (!eightBit) {
        VipsImage* q = linear(distance, a / 255, c / 255);
        const auto beyond = [&](VipsOperationRelational op, double bound) {
            return q ? runVips(chain, [&](VipsImage** out) { return vips_relational_const1(q, out, op, bound, nullptr); })
                     : nullptr;
        };
        return choose(beyond(VIPS_OPERATION_RELATIONAL_LESS, 0), linear(q, 0, 0),
                      choose(beyond(VIPS_OPERATION_RELATIONAL_MORE, 1), linear(q, 0, 1), q));
    }
    VipsImage* q = distance ? runVips(chain, [&](VipsImage** out) {
        return vips_linear1(distance, out, a, c, "uchar", TRUE, nullptr);
    }) : nullptr;
    return q;
}

} // namespace bench
