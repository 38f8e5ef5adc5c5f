// Compiled once per SIMD target; the dispatcher at the end picks the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/StylizeCellRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/StylizeCellRows.h"

#include "ci/VectorRows-inl.h"

#include <climits>
#include <type_traits>
#include <cstring>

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
        // The first covering disc decides a lane; lanes no disc covers take
        // their nearest seed, worked out only where some lane needs it.
        auto id = hn::Zero(d);
        auto covered = hn::Lt(id, id);
        for (int k = 0; k < covering.count && !hn::AllTrue(d, covered); ++k) {
            const auto within = hn::AndNot(covered, hn::Le(distance(covering, k), limit));
            id = hn::IfThenElse(within, hn::Set(d, signedId(covering.id[k])), id);
            covered = hn::Or(covered, within);
        }
        if (nearest.count > 0 && !hn::AllTrue(d, covered)) {
            auto least = distance(nearest, 0);
            auto closest = hn::Set(d, signedId(nearest.id[0]));
            for (int k = 1; k < nearest.count; ++k) {
                const auto dk = distance(nearest, k);
                // Equal distances are the same value: the least is either.
                closest = hn::IfThenElse(hn::Lt(dk, least), hn::Set(d, signedId(nearest.id[k])), closest);
                least = hn::Min(dk, least);
            }
            id = hn::IfThenElse(covered, id, closest);
        }
        const auto whole = hn::Xor(hn::DemoteTo(di, id), hn::Set(di, std::int32_t(INT32_MIN)));
        hn::StoreU(whole, di, reinterpret_cast<std::int32_t*>(label + n));
    }
}

// SeedLabels over each row of a block, taken in strips one vector wide: the
// seeds' squared distances are worked out once for all the rows (the same
// values, so the same labels), and a strip tests only the discs that reach
// some pixel of it, none past one that covers it whole. Over a strip the
// distances are bounded by the least and most of its columns' and rows'
// parts, the sum being monotonic in each.
void SeedBlockLabels(const BlockSeedList& seeds, double reach, int x0, int count, int y0, int y1,
                     std::uint8_t* label, std::ptrdiff_t stride)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const auto lanes = int(hn::Lanes(d));
    // Columns and rows are taken in chunks whose distances stay in the caches.
    constexpr int kSeeds = 18, kColumns = 64, kRows = 64;
    static_assert(HWY_MAX_BYTES / 8 <= kColumns, "a chunk holds whole vectors");
    const int total = seeds.nearest + seeds.covering;
    const int first = seeds.nearest; // the first covering seed
    HWY_ALIGN double across[kSeeds * kColumns];
    double down[kRows * kSeeds];
    double id[kSeeds];
    for (int k = 0; k < total; ++k)
        id[k] = signedId(seeds.id[k]);
    const auto limit = hn::Set(d, reach);
    const auto sign = hn::Set(di, std::int32_t(INT32_MIN));
    for (int r0 = y0; r0 < y1; r0 += kRows) {
        const int rows = y1 - r0 < kRows ? y1 - r0 : kRows;
        for (int y = 0; y < rows; ++y) {
            const double py = r0 + y + 0.5;
            for (int k = 0; k < total; ++k) {
                const double dy = seeds.y[k] - py;
                down[y * kSeeds + k] = dy * dy;
            }
        }
        // Each disc's least and most squared vertical distance over the rows.
        double downLow[kSeeds], downHigh[kSeeds];
        for (int c = 0; c < seeds.covering; ++c) {
            const int k = first + c;
            const double a = down[k], b = down[(rows - 1) * kSeeds + k];
            const bool between = seeds.y[k] >= r0 + 0.5 && seeds.y[k] <= r0 + rows - 0.5;
            downLow[c] = between ? 0.0 : (a < b ? a : b);
            downHigh[c] = a < b ? b : a;
        }
        for (int c0 = 0; c0 < count; c0 += kColumns) {
            const int width = count - c0 < kColumns ? count - c0 : kColumns;
            for (int k = 0; k < total; ++k)
                for (int n = 0; n < width; n += lanes) {
                    const auto px = hn::Add(hn::Iota(d, double(x0 + c0 + n)), hn::Set(d, 0.5));
                    const auto dx = hn::Sub(hn::Set(d, seeds.x[k]), px);
                    hn::Store(hn::Mul(dx, dx), d, across + k * kColumns + n);
                }
            for (int n = 0; n < width; n += lanes) {
                // The strip's discs, highest priority first.
                int list[kSeeds];
                int listed = 0;
                bool coversAll = false;
                for (int c = 0; c < seeds.covering; ++c) {
                    const auto a = hn::Load(d, across + (first + c) * kColumns + n);
                    const double low = hn::GetLane(hn::MinOfLanes(d, a)) + downLow[c];
                    const double high = hn::GetLane(hn::MaxOfLanes(d, a)) + downHigh[c];
                    const bool taken = !coversAll && low <= reach;
                    list[listed] = first + c;
                    listed += taken ? 1 : 0;
                    coversAll = coversAll || (taken && high <= reach);
                }
                std::uint8_t* const strip = label + std::ptrdiff_t(r0 - y0) * stride + std::ptrdiff_t(c0 + n) * 4;
                // The strip's rows, with `fixed` discs tested where it is
                // known at compile time (their distances and ids then kept in
                // registers), else `tested`. Later discs first, each
                // overwritten by those before it; under a disc that covers
                // every pixel, that disc's id.
                const int tested = coversAll ? listed - 1 : listed;
                auto stripRows = [&](auto fixed) HWY_ATTR {
                    constexpr int kFixed = decltype(fixed)::value;
                    const int discs = kFixed >= 0 ? kFixed : tested;
                    hn::Vec<decltype(d)> a[kFixed > 0 ? kFixed : 1], ids[kFixed > 0 ? kFixed : 1];
                    if constexpr (kFixed > 0)
                        for (int m = 0; m < kFixed; ++m)
                            a[m] = hn::Load(d, across + list[m] * kColumns + n), ids[m] = hn::Set(d, id[list[m]]);
                    auto distance = [&](int m, const double* dy2) HWY_ATTR {
                        const auto dx2 = kFixed > 0 ? a[m] : hn::Load(d, across + list[m] * kColumns + n);
                        return hn::Add(dx2, hn::Set(d, dy2[list[m]]));
                    };
                    auto idOf = [&](int m) HWY_ATTR { return kFixed > 0 ? ids[m] : hn::Set(d, id[list[m]]); };
                    std::uint8_t* row = strip;
                    if (coversAll) {
                        const auto under = hn::Set(d, id[list[listed - 1]]);
                        for (int y = 0; y < rows; ++y, row += stride) {
                            auto pick = under;
                            for (int m = discs - 1; m >= 0; --m)
                                pick = hn::IfThenElse(hn::Le(distance(m, down + y * kSeeds), limit), idOf(m), pick);
                            hn::StoreU(hn::Xor(hn::DemoteTo(di, pick), sign), di, reinterpret_cast<std::int32_t*>(row));
                        }
                        return;
                    }
                    for (int y = 0; y < rows; ++y, row += stride) {
                        const double* dy2 = down + y * kSeeds;
                        auto pick = hn::Zero(d);
                        auto covered = hn::Lt(pick, pick);
                        for (int m = discs - 1; m >= 0; --m) {
                            const auto within = hn::Le(distance(m, dy2), limit);
                            pick = hn::IfThenElse(within, idOf(m), pick);
                            covered = hn::Or(covered, within);
                        }
                        // The nearest seed, where no disc covers a pixel.
                        if (seeds.nearest > 0 && !hn::AllTrue(d, covered)) {
                            auto least = hn::Add(hn::Load(d, across + n), hn::Set(d, dy2[0]));
                            auto closest = hn::Set(d, id[0]);
                            for (int k = 1; k < seeds.nearest; ++k) {
                                const auto dk = hn::Add(hn::Load(d, across + k * kColumns + n), hn::Set(d, dy2[k]));
                                // Equal distances are the same value: the least is either.
                                closest = hn::IfThenElse(hn::Lt(dk, least), hn::Set(d, id[k]), closest);
                                least = hn::Min(dk, least);
                            }
                            pick = hn::IfThenElse(covered, pick, closest);
                        }
                        hn::StoreU(hn::Xor(hn::DemoteTo(di, pick), sign), di, reinterpret_cast<std::int32_t*>(row));
                    }
                };
                switch (tested) {
                case 0: stripRows(std::integral_constant<int, 0>()); break;
                case 1: stripRows(std::integral_constant<int, 1>()); break;
                case 2: stripRows(std::integral_constant<int, 2>()); break;
                case 3: stripRows(std::integral_constant<int, 3>()); break;
                case 4: stripRows(std::integral_constant<int, 4>()); break;
                default: stripRows(std::integral_constant<int, -1>()); break;
                }
            }
        }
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

// The four channels of a pixel in the lanes of one or two double vectors,
// each lane summing its channel as the pixel loop would.
void AddCellRuns(const std::uint32_t* label, const float* pixels, int count, double* sums, std::uint32_t* counts)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::CappedTag<double, 4> d;
    constexpr std::size_t kVectors = 4 / hn::MaxLanes(d);
    const hn::Rebind<float, decltype(d)> df;
    const std::size_t n = hn::Lanes(d);
    if (n * kVectors == 4) {
        for (int x = 0; x < count;) {
            const std::uint32_t c = label[x];
            hn::Vec<decltype(d)> run[kVectors];
            for (std::size_t v = 0; v < kVectors; ++v)
                run[v] = hn::Zero(d);
            const int start = x;
            for (; x < count && label[x] == c; ++x)
                for (std::size_t v = 0; v < kVectors; ++v)
                    run[v] = hn::Add(run[v], hn::PromoteTo(d, hn::LoadU(df, pixels + 4 * x + v * n)));
            double* s = sums + std::size_t(c) * 4;
            for (std::size_t v = 0; v < kVectors; ++v)
                hn::StoreU(hn::Add(hn::LoadU(d, s + v * n), run[v]), d, s + v * n);
            counts[c] += std::uint32_t(x - start);
        }
        return;
    }
#endif
    for (int x = 0; x < count;) {
        const std::uint32_t c = label[x];
        double r = 0, g = 0, b = 0, a = 0;
        const int start = x;
        for (const float* p = pixels + 4 * x; x < count && label[x] == c; ++x, p += 4)
            r += p[0], g += p[1], b += p[2], a += p[3];
        double* s = sums + std::size_t(c) * 4;
        s[0] += r, s[1] += g, s[2] += b, s[3] += a;
        counts[c] += std::uint32_t(x - start);
    }
}

// As AddCellRuns on the floats of 8-bit pixels, each byte's float made as
// the conversion to floats makes it (its value times the single-precision
// 1 / 255) and summed in double, which rounds nowhere: any order gives the
// same sums.
void AddCellByteRuns(const std::uint32_t* label, const std::uint8_t* pixels, int count, double* sums,
                     std::uint32_t* counts)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::CappedTag<double, 4> d;
    constexpr std::size_t kVectors = 4 / hn::MaxLanes(d);
    const hn::Rebind<float, decltype(d)> df;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const hn::Rebind<std::uint32_t, decltype(d)> du;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::size_t n = hn::Lanes(d);
    const auto scale = hn::Set(df, 1.0f / 255.0f);
    auto channels = [&](int x, std::size_t v) {
        const auto bytes = hn::PromoteTo(du, hn::LoadU(d8, pixels + 4 * std::ptrdiff_t(x) + std::ptrdiff_t(v * n)));
        return hn::PromoteTo(d, hn::Mul(hn::ConvertTo(df, hn::BitCast(di, bytes)), scale));
    };
    if (n * kVectors == 4) {
        for (int x = 0; x < count;) {
            const std::uint32_t c = label[x];
            hn::Vec<decltype(d)> run[kVectors], odd[kVectors];
            for (std::size_t v = 0; v < kVectors; ++v)
                run[v] = odd[v] = hn::Zero(d);
            const int start = x;
            for (; x + 1 < count && label[x] == c && label[x + 1] == c; x += 2)
                for (std::size_t v = 0; v < kVectors; ++v) {
                    run[v] = hn::Add(run[v], channels(x, v));
                    odd[v] = hn::Add(odd[v], channels(x + 1, v));
                }
            for (; x < count && label[x] == c; ++x)
                for (std::size_t v = 0; v < kVectors; ++v)
                    run[v] = hn::Add(run[v], channels(x, v));
            double* s = sums + std::size_t(c) * 4;
            for (std::size_t v = 0; v < kVectors; ++v)
                hn::StoreU(hn::Add(hn::LoadU(d, s + v * n), hn::Add(run[v], odd[v])), d, s + v * n);
            counts[c] += std::uint32_t(x - start);
        }
        return;
    }
#endif
    for (int x = 0; x < count;) {
        const std::uint32_t c = label[x];
        double sum[4] = {0, 0, 0, 0};
        const int start = x;
        for (const std::uint8_t* p = pixels + 4 * x; x < count && label[x] == c; ++x, p += 4)
            for (int k = 0; k < 4; ++k)
                sum[k] += double(float(p[k]) * (1.0f / 255.0f));
        double* s = sums + std::size_t(c) * 4;
        for (int k = 0; k < 4; ++k)
            s[k] += sum[k];
        counts[c] += std::uint32_t(x - start);
    }
}

void GatherWords(const std::uint32_t* table, const std::uint32_t* index, int count, std::uint8_t* out, bool stream)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint32_t> du;
    const hn::RebindToSigned<decltype(du)> di;
    const int n = int(hn::Lanes(du));
    const auto* words = reinterpret_cast<const std::int32_t*>(table);
    ForEachPixelWords<false>(du, nullptr, out, count, stream, [&](auto, int i) ZV_INLINED_LAMBDA {
        if (i + n <= count)
            return hn::BitCast(du, hn::GatherIndex(di, words, hn::BitCast(di, hn::LoadU(du, index + i))));
        // A last part of a vector reads only its own labels.
        HWY_ALIGN std::uint32_t last[hn::MaxLanes(du)] = {};
        std::memcpy(last, index + i, std::size_t(count - i) * 4);
        return hn::BitCast(du, hn::GatherIndex(di, words, hn::BitCast(di, hn::Load(du, last))));
    });
#else
    (void)stream;
    for (int k = 0; k < count; ++k)
        std::memcpy(out + 4 * k, &table[index[k]], 4);
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(SeedLabels);
HWY_EXPORT(SeedBlockLabels);
HWY_EXPORT(HexagonLabels);
HWY_EXPORT(AddCellRuns);
HWY_EXPORT(AddCellByteRuns);
HWY_EXPORT(GatherWords);

void seedLabels(const RowSeeds& nearest, const RowSeeds& covering, double reach, int x0, int count,
                std::uint32_t* label)
{
    HWY_DYNAMIC_DISPATCH(SeedLabels)(nearest, covering, reach, x0, count, label);
}

void seedBlockLabels(const BlockSeedList& seeds, double reach, int x0, int count, int y0, int y1,
                     std::uint8_t* label, std::ptrdiff_t stride)
{
    HWY_DYNAMIC_DISPATCH(SeedBlockLabels)(seeds, reach, x0, count, y0, y1, label, stride);
}

void hexagonLabels(const double* across0, const double* across1, double down0, double down1, const int* down,
                   const int* up, std::uint32_t base0, std::uint32_t base1, int count, std::uint32_t* label)
{
    HWY_DYNAMIC_DISPATCH(HexagonLabels)(across0, across1, down0, down1, down, up, base0, base1, count, label);
}

void addCellRuns(const std::uint32_t* label, const float* pixels, int count, double* sums, std::uint32_t* counts)
{
    HWY_DYNAMIC_DISPATCH(AddCellRuns)(label, pixels, count, sums, counts);
}

void addCellByteRuns(const std::uint32_t* label, const std::uint8_t* pixels, int count, double* sums,
                     std::uint32_t* counts)
{
    HWY_DYNAMIC_DISPATCH(AddCellByteRuns)(label, pixels, count, sums, counts);
}

void gatherWords(const std::uint32_t* table, const std::uint32_t* index, int count, std::uint8_t* out, bool stream)
{
    HWY_DYNAMIC_DISPATCH(GatherWords)(table, index, count, out, stream);
}

} // namespace ci
#endif
