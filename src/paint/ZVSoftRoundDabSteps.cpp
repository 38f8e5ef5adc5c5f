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

} // namespace HWY_NAMESPACE
} // namespace softrounddab
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace softrounddab {

HWY_EXPORT(FallOffSteps);

void fallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride)
{
    HWY_DYNAMIC_DISPATCH(FallOffSteps)(firstColumn, count, firstRow, rows, centreX, centreY, radius, divisor, steps,
                                       stride);
}

} // namespace softrounddab
#endif
