/*
 * Turns a shape's alpha into a spread that grows with each pass, then turns that spread into a
 * coloured, premultiplied band. The spread rules work on plain floats, while the image functions
 * wrap small pixel rules in kernels. An image has to go through preparation before the passes,
 * because the rules recognise untouched pixels by their large negative alpha. Afterwards
 * reverseIterations, clampAlpha, substractAlpha and colorize follow in that order, since red
 * carries a correction that clampAlpha must use up before colour is laid on. finishedStroke does
 * those closing steps in one kernel, cutting each row into runs by which inputs hold pixels there.
 */
#include "paint/ZVStrokeKernels.h"

#include "ci/Kernel.h"
#include "ci/PixelRows.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace ZVStrokeKernels {

// A covered pixel gains 1, or more when an edge neighbour is much stronger: v = 0.1 with edges = 1
// gives max(0.1, 0.1765) + 1 = 1.1765. An empty pixel takes its strongest neighbour's value
// without the 1, corners counting 0.4118 less. With -1000 all around, it stays at -1000.
float firstSpread(float v, float edges, float corners)
{
    return v > 0 ? std::max(v, edges - k210) + 1 : std::max(edges, corners - k105);
}

// This is what firstSpread added beyond v + 1, kept so that it can be taken off at the end: for v
// = 0.1 and edges = 1 it is 0.0765, and 1.1765 - 0.0765 = 1.1. The two formulas have to change
// together.
float firstCorrection(float v, float edges)
{
    return v > 0 ? std::max(0.0f, edges - k210 - v) : 0.0f;
}

float evenSpread(float v, float edges, float corners)
{
    if (v > 0)
        return v + 1;
    // Just below zero the pixel's own value still competes: v = -0.2 yields at least 0.8, however
    // weak its neighbours are.
    if (v > -1)
        return std::max(std::max(v + 1, corners - k105), edges);
    // The clamp limits how much a corner loses. With edges = 1 and corners = 1.5 the loss is
    // 0.3235, so the result is 1.1765, which is edges + k45. With corners = 2 the loss stops at
    // 0.4118 and gives 1.5882; with corners equal to edges it is 0.2353, and edges win.
    return std::max(edges, corners - std::clamp(corners - edges - k45, k60, k105));
}

float unevenSpread(float v, float edges, float corners)
{
    if (v > 0)
        return v + 1;
    if (v > -1)
        return std::max(std::max(v + 1, edges), corners - k105);
    // Only this case gives other values than evenSpread: a corner always loses 0.4118, so edges =
    // 1 and corners = 1.5 give 1.0882 here against 1.1765 there.
    return std::max(edges, corners - k105);
}

namespace {

// The rules of the closing kernels; finishedRow applies the same ones to a row at once.
float clampedAlpha(float v, float correction)
{
    // The correction comes off before the clamp. The other way round, a pixel of 1.1765 with a
    // correction of 0.0765 would end at 0.9235 instead of 1.
    return std::clamp(v - correction, 0.0f, 1.0f);
}

float alphaWithoutShape(float a, float shape)
{
    return std::clamp(a - shape, 0.0f, 1.0f);
}

void colored(float a, float r, float g, float b, float* out)
{
    // The colour is scaled by the alpha because the result is premultiplied.
    out[0] = r * a, out[1] = g * a, out[2] = b * a;
    out[3] = a;
}

// A kernel of one input whose routine maps each pixel on its own.
template <class PixelRule>
ci::ColorKernel pixelKernel(const char* name, PixelRule rule)
{
    // The rule is captured by value, as the kernel outlives this call.
    return ci::ColorKernel(name, 1, [rule](const ci::ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        float* out = span.output;
        for (int i = 0; i < span.count; ++i, in += 4, out += 4)
            rule(in, out);
    });
}

ci::Image applyKernel(const ci::ColorKernel& kernel, const ci::Rect& domain, const std::vector<ci::Image>& inputs)
{
    // One null input makes the result null, so nested calls pass a null image along without checks
    // of their own.
    for (const ci::Image& input : inputs) {
        if (input.isNull())
            return {};
    }
    return kernel.apply(domain, inputs);
}

// On the unpremultiplied pixel: alpha replaced by `newAlpha(alpha)`, then premultiplied again.
template <class AlphaRule>
void reweighAlpha(const float* in, float* out, AlphaRule newAlpha)
{
    const float a = in[3];
    // At alpha 0 there is no colour to recover; k = 0 then gives black instead of a division by
    // zero.
    const float k = a > 0 ? 1.0f / a : 0.0f;
    const float b = newAlpha(a);
    out[0] = in[0] * k * b;
    out[1] = in[1] * k * b;
    out[2] = in[2] * k * b;
    out[3] = b;
}

} // namespace

ci::Image preparation(const ci::Image& image, const ci::Rect& domain)
{
    // The rule captures nothing, so one static kernel serves all calls. Functions whose rule holds
    // an argument, such as reverseIterations, build theirs on each call.
    static const ci::ColorKernel kernel = pixelKernel("ZVStrokePreparation", [](const float* in, float* out) {
        out[0] = out[1] = out[2] = 0;
        // A transparent pixel must not stay at 0: the later rules raise a value between -1 and 0
        // to at least v + 1, so in the second pass the whole empty area would reach 1.
        out[3] = in[3] > 0 ? in[3] : negativeInfinity;
    });
    return applyKernel(kernel, domain, {image});
}

// Takes whole passes back off the spread. Along a straight, fully opaque edge, three passes leave
// 3, 2 and 1 on the pixels going outwards; a count of 1 makes them 2, 1 and 0, a band one pixel
// narrower. The result can be negative and still carries the correction in red, so clampAlpha has
// to follow.
ci::Image reverseIterations(const ci::Image& image, double count, const ci::Rect& domain)
{
    const float n = float(count);
    return applyKernel(pixelKernel("ZVStrokeReverseIterations",
                                   [n](const float* in, float* out) {
                                       out[0] = in[0], out[1] = in[1], out[2] = in[2];
                                       out[3] = in[3] - n;
                                   }),
                       domain, {image});
}

ci::Image inverseAlpha(const ci::Image& image, const ci::Rect& domain)
{
    static const ci::ColorKernel kernel = pixelKernel("ZVStrokeInverseAlpha", [](const float* in, float* out) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        // Only alpha is inverted, so the rgb no longer matches it as premultiplied colour. The
        // next step should read alpha alone, as preparation does.
        out[3] = 1 - in[3];
    });
    return applyKernel(kernel, domain, {image});
}

ci::Image clampAlpha(const ci::Image& image, const ci::Rect& domain)
{
    static const ci::ColorKernel kernel = pixelKernel("ZVStrokeClampAlpha", [](const float* in, float* out) {
        // Red is the correction up to this point. It is used once and then cleared, so that no
        // later step subtracts it again.
        out[3] = clampedAlpha(in[3], in[0]);
        out[0] = 0;
        out[1] = in[1], out[2] = in[2];
    });
    return applyKernel(kernel, domain, {image});
}

ci::Image cutHalfAlpha(const ci::Image& image, const ci::Rect& domain)
{
    static const ci::ColorKernel kernel = pixelKernel("ZVStrokeCutHalfAlpha", [](const float* in, float* out) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        // There is no clamp here: an alpha of 0.3 becomes -0.2.
        out[3] = in[3] - 0.5f;
    });
    return applyKernel(kernel, domain, {image});
}

ci::Image substractAlpha(const ci::Image& image, const ci::Image& shape, const ci::Rect& domain)
{
    static const ci::ColorKernel kernel("ZVStrokeSubstractAlpha", 2, [](const ci::ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        const float* shapePixels = span.inputs[1];
        for (int i = 0; i < span.count; ++i) {
            float* out = span.output + 4 * i;
            out[0] = in[4 * i], out[1] = in[4 * i + 1], out[2] = in[4 * i + 2];
            // Only the shape's alpha matters. The rgb passes through without being rescaled to the
            // new alpha, so colour belongs after this step.
            out[3] = alphaWithoutShape(in[4 * i + 3], shapePixels[4 * i + 3]);
        }
    });
    return applyKernel(kernel, domain, {image, shape});
}

ci::Image merge(const ci::Image& outside, const ci::Image& inside, const ci::Image& shape, const ci::Rect& domain)
{
    static const ci::ColorKernel kernel("ZVStrokeMerge", 3, [](const ci::ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            const float* o = span.inputs[0] + 4 * i;
            const float* n = span.inputs[1] + 4 * i;
            const float s = span.inputs[2][4 * i + 3];
            float* out = span.output + 4 * i;
            // Outside the shape the outer spread counts, and fully inside it the inner one. On a
            // partly covered pixel the smaller wins: 0.4 outside and 0.6 inside give 0.4.
            out[3] = s <= 0 ? o[3] : (s >= 1 ? n[3] : std::min(o[3], n[3]));
            // Both spreads may carry a correction for the same pixel; the larger one is kept.
            out[0] = std::max(o[0], n[0]);
            out[1] = out[2] = 0;
        }
    });
    return applyKernel(kernel, domain, {outside, inside, shape});
}

ci::Image colorize(const ci::Image& image, const ci::Color& color, const ci::Rect& domain)
{
    // The colour's own alpha is not used; opacity comes from the image's alpha alone.
    const float r = float(color.red()), g = float(color.green()), b = float(color.blue());
    return applyKernel(pixelKernel("ZVStrokeColorize",
                                   [r, g, b](const float* in, float* out) { colored(in[3], r, g, b, out); }),
                       domain, {image});
}

namespace {

// The pixels from ... to of row y (within x0 ... x1) that a bound sampler holds.
struct HeldSpan {
    // The span is half-open: `to` is the first pixel no longer held, and from == to means none.
    int from;
    int to;
    bool holds(int x) const { return x >= from && x < to; }
};

HeldSpan heldSpan(const ci::Sampler& sampler, int y, int x0, int x1)
{
    const ci::PixelRect& r = sampler.region();
    if (r.isEmpty() || y < r.y || y >= r.maxY())
        return {x0, x0};
    // A region wholly to the left clamps to x0 ... x0 and one wholly to the right to x1 ... x1,
    // both empty.
    return {std::clamp(r.x, x0, x1), std::clamp(r.maxX(), x0, x1)};
}

} // namespace

// Row y of x0 ... x1 in runs over which the spread and the shape each hold
// pixels throughout or none: run(from, count, spreadHeld, shapeHeld).
template <class Run>
void forEachRun(int y, int x0, int x1, const ci::Sampler& spread, const ci::Sampler* shape, const Run& run)
{
    const HeldSpan v = heldSpan(spread, y, x0, x1);
    // Without a shape the span is empty, so shapeHeld is false in every run and callers do not
    // reach for a second input.
    const HeldSpan s = shape ? heldSpan(*shape, y, x0, x1) : HeldSpan{x0, x0};
    // No span starts or ends between two neighbouring cuts, so testing a run's first pixel settles
    // the whole run. For a row 0 ... 10 with the spread on 2 ... 10 and the shape on 4 ... 6, the
    // runs are 0-2, 2-4, 4-6 and 6-10; equal cuts give empty runs, which are skipped.
    std::array<int, 6> cuts{x0, v.from, v.to, s.from, s.to, x1};
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int from = cuts[i], count = cuts[i + 1] - cuts[i];
        if (count > 0)
            run(from, count, v.holds(from), s.holds(from));
    }
}

ci::Image finishedStroke(const ci::Image& image, double surplus, const ci::Image& shape, const ci::Color& color,
                         const ci::Rect& domain)
{
    if (image.isNull())
        return {};
    const float n = float(surplus);
    const std::array<float, 3> rgb{float(color.red()), float(color.green()), float(color.blue())};
    const bool subtracts = !shape.isNull();
    // The spread less the surplus, its correction and the shape, in one
    // kernel that reads both inputs where they lie, a tile's rows at a time:
    // nothing is copied at the shape's edges, and no row of the spread is
    // fetched ahead where the shape covers it and the row is never read.
    const ci::GeneralKernel kernel(
        "ZVStrokeFinished",
        [=](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
            const ci::Sampler& spread = in[0];
            const int x0 = out.region.x, x1 = out.region.maxX();
            // Transparent pixels for any part of a row beyond the spread.
            std::vector<float> beyond;
            for (int y = out.region.y; y < out.region.maxY(); ++y) {
                forEachRun(y, x0, x1, spread, subtracts ? &in[1] : nullptr,
                           [&](int from, int count, bool spreadHeld, bool shapeHeld) {
                               // Allocated only once a run needs it, and as wide as the whole row,
                               // so that any run can read it from its start.
                               if (!spreadHeld && beyond.empty())
                                   beyond.assign(std::size_t(x1 - x0) * 4, 0.0f);
                               // Beyond the shape its alpha is 0: the same as no subtraction.
                               finishedRow(spreadHeld ? spread.pixel(from, y) : beyond.data(),
                                           shapeHeld ? in[1].pixel(from, y) : nullptr, n, rgb.data(),
                                           out.pixel(from, y), count, out.outputUncached);
                           });
            }
        },
        // For 8-bit output: straight to bytes, an 8-bit shape read as its own bytes.
        [=](const ci::KernelByteOutput& out) {
            const ci::Sampler& spread = out.inputs[0];
            const ci::Sampler* shape = subtracts ? &out.inputs[1] : nullptr;
            const ci::KernelByteInput* shapeBytes = subtracts && out.inputBytes[1].bytes ? &out.inputBytes[1] : nullptr;
            const int alphaByte = shapeBytes ? ci::byteOrder(shapeBytes->format).a : 3;
            const int x0 = out.region.x, x1 = out.region.maxX(), width = x1 - x0;
            std::vector<float> beyond;
            // Run by run from x0 to x1: make(x, count, spread, float shape, 8-bit shape).
            const auto runs = [&](int y, int from, int to, const auto& make) {
                forEachRun(y, from, to, spread, shape, [&](int x, int count, bool spreadHeld, bool shapeHeld) {
                    if (!spreadHeld && beyond.empty())
                        beyond.assign(std::size_t(width) * 4, 0.0f);
                    const float* in = spreadHeld ? spread.pixel(x, y) : beyond.data();
                    // The row's bytes begin at the left edge of the shape's region, not at x0,
                    // hence the offset of 4 bytes a pixel. At most one of `bytes` and `floats` is
                    // set, and neither where the shape holds nothing.
                    const std::uint8_t* bytes = shapeHeld && shapeBytes
                        ? shapeBytes->row(y, shape->region()) + std::ptrdiff_t(x - shape->region().x) * 4
                        : nullptr;
                    const float* floats = shapeHeld && !shapeBytes ? shape->pixel(x, y) : nullptr;
                    make(x, count, in, floats, bytes);
                });
            };
            // A row's last pixels short of a vector of 8 are made again in
            // floats and converted as a float render converts its rows.
            const int redone = width % 8 == 0 ? 0 : std::min(width, 8 + width % 8);
            // At most 8 + 7 = 15 pixels are made again, so 16 are enough.
            std::array<float, 4 * 16> last{};
            for (int y = out.region.y; y < out.region.maxY(); ++y) {
                std::uint8_t* row = out.row(y);
                runs(y, x0, x1, [&](int x, int count, const float* in, const float* floats, const std::uint8_t* bytes) {
                    finishedBytes(in, floats, bytes, alphaByte, n, rgb.data(), out.format, row + 4 * (x - x0), count);
                });
                if (redone == 0)
                    continue;
                // This has to come after the first run over the row, whose last bytes it
                // overwrites.
                runs(y, x1 - redone, x1,
                     [&](int x, int count, const float* in, const float* floats, const std::uint8_t* bytes) {
                         float* to = last.data() + 4 * (x - (x1 - redone));
                         if (bytes)
                             finishedRowOverBytes(in, bytes, alphaByte, n, rgb.data(), to, count);
                         else
                             finishedRow(in, floats, n, rgb.data(), to, count);
                     });
                ci::convertRowFromFloat(last.data(), out.format, reinterpret_cast<std::byte*>(row + 4 * (width - redone)),
                                        redone);
            }
        },
        // The spread, the shape and the output are each read or written in one long run a row.
        ci::KernelTiles::Wide);
    std::vector<ci::Sampler> inputs{ci::Sampler(image, ci::Sampling::Nearest, ci::Wrap::Transparent)};
    if (subtracts)
        inputs.emplace_back(shape, ci::Sampling::Nearest, ci::Wrap::Transparent);
    // Each output pixel depends only on the input pixels at the same place, so the region needed
    // equals the region made.
    return kernel.apply(domain, inputs, [](int, const ci::Rect& r) { return r; });
}

ci::Image increaseEdgeOpacity(const ci::Image& image, double strokeOpacity, const ci::Rect& domain)
{
    const float s = float(std::clamp(strokeOpacity, 0.0, 1.0));
    return applyKernel(pixelKernel("ZVStrokeIncreaseEdgeOpacity",
                                   [s](const float* in, float* out) {
                                       reweighAlpha(in, out, [s](float a) {
                                           // Strength 0 leaves alpha alone and strength 1 makes
                                           // any covered pixel opaque; a = 0.5 at s = 0.5 gives
                                           // 0.5 / 0.75 = 0.667. The test for a > 0 avoids 0 / 0
                                           // at full strength.
                                           return a > 0 ? a / (1 - (1 - a) * s) : 0.0f;
                                       });
                                   }),
                       domain, {image});
}

ci::Image decreaseEdgeOpacity(const ci::Image& image, double strokeOpacity, const ci::Rect& domain)
{
    const float s = float(std::clamp(strokeOpacity, 0.0, 1.0));
    return applyKernel(pixelKernel("ZVStrokeDecreaseEdgeOpacity",
                                   [s](const float* in, float* out) {
                                       reweighAlpha(in, out, [s](float a) {
                                           // The mirror image of increaseEdgeOpacity, as if it
                                           // were applied to 1 - a: a = 0.5 at s = 0.5 gives 0.25
                                           // / 0.75 = 0.333. Opaque pixels keep 1, which also
                                           // avoids 0 / 0 at s = 1.
                                           return a < 1 ? a * (1 - s) / (1 - a * s) : 1.0f;
                                       });
                                   }),
                       domain, {image});
}

} // namespace ZVStrokeKernels
