// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs. Products and sums stay apart (no fused
// multiply-add), as in the pixel loop.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "paint/ZVSoftRoundDabSteps.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "paint/ZVSoftRoundDabSteps.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace softrounddab {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void FallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride)
{
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<std::uint8_t, decltype(di)> d8;
    const int lanes = int(hn::Lanes(df));
    const auto zero = hn::Zero(di);
    const auto coreReach = hn::Set(di, 256 * divisor);
    const auto divisorLanes = hn::Set(di, divisor);
    const auto inverseDivisor = hn::Set(df, 1.0f / float(divisor));
    const auto centre = hn::Set(df, centreX);
    const auto r = hn::Set(df, radius);
    const auto scale = hn::Set(df, 65536.0f);
    const auto last = hn::Set(di, 255);
    const auto one = hn::Set(di, 1);
    for (int row = 0; row < rows; ++row) {
        const float dy = float(firstRow + row) - centreY;
        const auto dy2 = hn::Set(df, dy * dy);
        std::uint8_t* rowSteps = steps + std::size_t(row) * stride;
        for (int k = 0; k < count; k += lanes) {
            const auto column = hn::ConvertTo(df, hn::Iota(di, std::int32_t(firstColumn + k)));
            const auto dx = hn::Sub(column, centre);
            const auto squared = hn::Mul(dx, dx);
            const auto distance = hn::Sqrt(hn::Add(squared, dy2));
            // Negative reaches truncate to 0 or below and are raised to 0.
            auto reach = hn::Max(zero, hn::ConvertTo(di, hn::Mul(hn::Sub(r, distance), scale)));
            reach = hn::Min(reach, coreReach);
            // By the reciprocal the quotient is within one of the exact one
            // (it is below 257): corrected.
            auto q = hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, reach), inverseDivisor));
            q = hn::IfThenElse(hn::Gt(hn::Mul(q, divisorLanes), reach), hn::Sub(q, one), q);
            q = hn::IfThenElse(hn::Gt(hn::Mul(hn::Add(q, one), divisorLanes), reach), q, hn::Add(q, one));
            const auto step = hn::IfThenZeroElse(hn::Gt(q, last), hn::Sub(last, q));
            hn::StoreU(hn::DemoteTo(d8, step), d8, rowSteps + k);
        }
    }
}

// Each pixel laid over at its step's opacity, as the pixel loop lays it in
// the painting order: channels by single-precision products and one sum,
// truncated; alpha by whole 255ths (x / 255 as (x × 32897) >> 23, exact for
// x ≤ 255 × 255).
void LayPaintingSteps(std::uint8_t* pixels, const std::uint8_t* steps, int count, const float* opacity,
                      const std::int32_t* opacityBytes, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const hn::ScalableTag<std::int32_t> di;
    const hn::RebindToFloat<decltype(di)> df;
    const hn::Rebind<std::uint8_t, decltype(di)> d8;
    const hn::RebindToUnsigned<decltype(di)> du;
    const int lanes = int(hn::Lanes(di));
    const auto byteMask = hn::Set(di, 255);
    const auto full = hn::Set(di, 255);
    const auto oneF = hn::Set(df, 1.0f);
    const auto redF = hn::Set(df, float(red));
    const auto greenF = hn::Set(df, float(green));
    const auto blueF = hn::Set(df, float(blue));
    const auto by255 = hn::Set(di, 32897);
    int k = 0;
    for (; k + lanes <= count; k += lanes) {
        const auto step = hn::PromoteTo(di, hn::LoadU(d8, steps + k));
        // Outside the rim and inside the core a vector's steps are all one:
        // the corners are kept as they are, and the core takes no gathers.
        const int first = steps[k];
        const bool uniform = hn::AllTrue(di, hn::Eq(step, hn::Set(di, first)));
        if (uniform && opacityBytes[first] == 0 && opacity[first] == 0)
            continue;
        const auto a = uniform ? hn::Set(df, opacity[first]) : hn::GatherIndex(df, opacity, step);
        const auto ai = uniform ? hn::Set(di, opacityBytes[first]) : hn::GatherIndex(di, opacityBytes, step);
        const auto keep = hn::Sub(oneF, a);
        // Highway's loads and stores copy bytes: no aliasing.
        auto* at = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(k) * 4);
        const auto pixel = hn::BitCast(di, hn::LoadU(du, at));
        const auto channel = [&](const auto& colour, const auto& old) {
            return hn::ConvertTo(di, hn::Add(hn::Mul(colour, a), hn::Mul(hn::ConvertTo(df, old), keep)));
        };
        const auto b = channel(blueF, hn::And(pixel, byteMask));
        const auto g = channel(greenF, hn::And(hn::ShiftRight<8>(pixel), byteMask));
        const auto r = channel(redF, hn::And(hn::ShiftRight<16>(pixel), byteMask));
        const auto oldAlpha = hn::And(hn::ShiftRight<24>(pixel), byteMask);
        const auto alpha = hn::Add(ai, hn::ShiftRight<23>(hn::Mul(hn::Mul(oldAlpha, hn::Sub(full, ai)), by255)));
        const auto laid = hn::Or(hn::Or(b, hn::ShiftLeft<8>(g)), hn::Or(hn::ShiftLeft<16>(r), hn::ShiftLeft<24>(alpha)));
        hn::StoreU(hn::BitCast(du, laid), du, at);
    }
    for (; k < count; ++k) {
        const float a = opacity[steps[k]];
        const std::int32_t ai = opacityBytes[steps[k]];
        const float keep = 1 - a;
        std::uint8_t* pixel = pixels + std::size_t(k) * 4;
        pixel[0] = std::uint8_t(float(blue) * a + float(pixel[0]) * keep);
        pixel[1] = std::uint8_t(float(green) * a + float(pixel[1]) * keep);
        pixel[2] = std::uint8_t(float(red) * a + float(pixel[2]) * keep);
        pixel[3] = std::uint8_t(ai + pixel[3] * (255 - ai) / 255);
    }
}

} // namespace HWY_NAMESPACE
} // namespace softrounddab
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace softrounddab {

HWY_EXPORT(FallOffSteps);
HWY_EXPORT(LayPaintingSteps);

void fallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride)
{
    HWY_DYNAMIC_DISPATCH(FallOffSteps)(firstColumn, count, firstRow, rows, centreX, centreY, radius, divisor, steps,
                                       stride);
}

void layPaintingSteps(std::uint8_t* pixels, const std::uint8_t* steps, int count, const float* opacity,
                      const std::int32_t* opacityBytes, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    HWY_DYNAMIC_DISPATCH(LayPaintingSteps)(pixels, steps, count, opacity, opacityBytes, red, green, blue);
}

} // namespace softrounddab
#endif
