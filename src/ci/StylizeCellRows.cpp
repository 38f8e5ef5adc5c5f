// Compiled once per SIMD target; the dispatcher at the end picks the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/StylizeCellRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/StylizeCellRows.h"

#include <climits>

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// An id in the range a double demotes to 32-bit lanes without saturating.
inline double signedId(std::uint32_t id)
{
    return double(std::int32_t(id ^ 0x80000000u));
}

// Each lane as the pixel loop computes it: the same products and sums,
// none fused (this file is built without contraction), ties to the first.
void SeedLabels(const RowSeeds& nearest, const RowSeeds& covering, double reach, int x0, int count,
                std::uint32_t* label)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const auto lanes = int(hn::Lanes(d));
    const auto limit = hn::Set(d, reach);
    for (int n = 0; n < count; n += lanes) {
        const auto px = hn::Add(hn::Iota(d, double(x0 + n)), hn::Set(d, 0.5));
        auto distance = [&](const RowSeeds& s, int k) {
            const auto dx = hn::Sub(hn::Set(d, s.x[k]), px);
            return hn::Add(hn::Mul(dx, dx), hn::Set(d, s.dy2[k]));
        };
        // Ids as doubles of their signed counterparts, made whole again below.
        auto id = hn::Zero(d);
        if (nearest.count > 0) {
            auto least = distance(nearest, 0);
            id = hn::Set(d, signedId(nearest.id[0]));
            for (int k = 1; k < nearest.count; ++k) {
                const auto dk = distance(nearest, k);
                // Equal distances are the same value: the least is either.
                id = hn::IfThenElse(hn::Lt(dk, least), hn::Set(d, signedId(nearest.id[k])), id);
                least = hn::Min(dk, least);
            }
        }
        for (int k = covering.count - 1; k >= 0; --k)
            id = hn::IfThenElse(hn::Le(distance(covering, k), limit), hn::Set(d, signedId(covering.id[k])), id);
        const auto whole = hn::Xor(hn::DemoteTo(di, id), hn::Set(di, std::int32_t(INT32_MIN)));
        hn::StoreU(whole, di, reinterpret_cast<std::int32_t*>(label + n));
    }
}

void HexagonLabels(const double* across0, const double* across1, double down0, double down1, const int* down,
                   const int* up, std::uint32_t base0, std::uint32_t base1, int count, std::uint32_t* label)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const auto lanes = int(hn::Lanes(d));
    const auto d0 = hn::Set(d, down0), d1 = hn::Set(d, down1);
    // Labels below 2^31, exact as doubles.
    const auto b0 = hn::Set(d, double(base0)), b1 = hn::Set(d, double(base1));
    int k = 0;
    for (; k + lanes <= count; k += lanes) {
        const auto nearer = hn::Lt(hn::Add(hn::LoadU(d, across1 + k), d1), hn::Add(hn::LoadU(d, across0 + k), d0));
        const auto l0 = hn::Add(b0, hn::PromoteTo(d, hn::LoadU(di, down + k)));
        const auto l1 = hn::Add(b1, hn::PromoteTo(d, hn::LoadU(di, up + k)));
        hn::StoreU(hn::DemoteTo(di, hn::IfThenElse(nearer, l1, l0)), di, reinterpret_cast<std::int32_t*>(label + k));
    }
    for (; k < count; ++k)
        label[k] = across1[k] + down1 < across0[k] + down0 ? base1 + std::uint32_t(up[k]) : base0 + std::uint32_t(down[k]);
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(SeedLabels);
HWY_EXPORT(HexagonLabels);

void seedLabels(const RowSeeds& nearest, const RowSeeds& covering, double reach, int x0, int count,
                std::uint32_t* label)
{
    HWY_DYNAMIC_DISPATCH(SeedLabels)(nearest, covering, reach, x0, count, label);
}

void hexagonLabels(const double* across0, const double* across1, double down0, double down1, const int* down,
                   const int* up, std::uint32_t base0, std::uint32_t base1, int count, std::uint32_t* label)
{
    HWY_DYNAMIC_DISPATCH(HexagonLabels)(across0, across1, down0, down1, down, up, base0, base1, count, label);
}

} // namespace ci
#endif
