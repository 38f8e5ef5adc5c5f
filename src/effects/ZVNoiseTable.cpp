// The noise table, its spans compiled once per SIMD target (Highway's
// foreach_target). A span's vector lanes work the same formula with vector
// logarithms and cosines, a few units in the last place from the C
// library's; a value that lands within kRoundingMargin of a rounding
// boundary, where that could matter, is worked out again by tablePixel, so
// spans and pixels agree to the bit.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "effects/ZVNoiseTable.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "effects/ZVNoiseTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <numbers>
#include <tuple>
#include <vector>

#ifndef ZV_EFFECTS_NOISE_TABLE_ONCE
#define ZV_EFFECTS_NOISE_TABLE_ONCE
namespace zvnoise {
namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;
// Far beyond the vector functions' error, a fraction of a unit of the table.
constexpr double kRoundingMargin = 1.0 / 1024;

// Distinct counters for every (seed, column, row, pair); 32 bits of each coordinate.
inline std::uint64_t counterOf(std::int64_t column, std::int64_t row)
{
    return (std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(column)) * 2;
}

inline std::uint64_t splitMix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

inline std::uint64_t pairBits(std::uint64_t counter, int pair)
{
    return splitMix64((counter + std::uint64_t(pair)) * kGolden + tableSeed * kGolden + kGolden);
}

inline std::uint16_t tableValue(double gaussian)
{
    return std::uint16_t(std::clamp(std::nearbyint(tableMean + tableDeviation * gaussian), 0.0, 65535.0));
}

} // namespace
} // namespace zvnoise
#endif

HWY_BEFORE_NAMESPACE();
namespace zvnoise {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// The low 64 bits of a × b.
template <class D, class V>
HWY_INLINE V Mul64(D d, V a, V b)
{
    const hn::Repartition<std::uint32_t, D> d32;
    const V low = hn::MulEven(hn::BitCast(d32, a), hn::BitCast(d32, b));
    const V cross = hn::Add(hn::MulEven(hn::BitCast(d32, hn::ShiftRight<32>(a)), hn::BitCast(d32, b)),
                            hn::MulEven(hn::BitCast(d32, a), hn::BitCast(d32, hn::ShiftRight<32>(b))));
    (void)d;
    return hn::Add(low, hn::ShiftLeft<32>(cross));
}

template <class D, class V>
HWY_INLINE V SplitMix64(D d, V z)
{
    z = Mul64(d, hn::Xor(z, hn::ShiftRight<30>(z)), hn::Set(d, 0xbf58476d1ce4e5b9ull));
    z = Mul64(d, hn::Xor(z, hn::ShiftRight<27>(z)), hn::Set(d, 0x94d049bb133111ebull));
    return hn::Xor(z, hn::ShiftRight<31>(z));
}
#endif

void TableSpan(std::int64_t column, std::int64_t row, int count, int components, std::uint16_t* out)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint64_t> du;
    const hn::RebindToSigned<decltype(du)> di;
    const hn::RebindToFloat<decltype(du)> dd;
    const int lanes = int(hn::Lanes(du));
    const auto rowBits = hn::Set(du, std::uint64_t(std::uint32_t(row)) << 32);
    const auto low32 = hn::Set(du, 0xffffffffull);
    const auto golden = hn::Set(du, kGolden);
    const auto offset = hn::Set(du, tableSeed * kGolden + kGolden);
    const auto twoPi = hn::Set(dd, 2 * std::numbers::pi);
    const auto margin = hn::Set(dd, 0.5 - kRoundingMargin);
    HWY_ALIGN double values[4][HWY_MAX_BYTES / sizeof(double)];
    // Pairs of the components wanted: (cos, sin) of pair 0 gives red and green, pair 1 blue.
    const int pairs = components > 2 ? 2 : 1;
    for (; i + lanes <= count; i += lanes) {
        const auto columns = hn::Add(hn::Set(du, std::uint64_t(column + i)), hn::Iota(du, 0));
        const auto counter = hn::ShiftLeft<1>(hn::Or(rowBits, hn::And(columns, low32)));
        // The largest distance of a value from its whole number.
        auto distance = hn::Zero(dd);
        for (int pair = 0; pair < pairs; ++pair) {
            const auto bits = SplitMix64(
                du, hn::Add(Mul64(du, hn::Add(counter, hn::Set(du, std::uint64_t(pair))), golden), offset));
            const auto u1 = hn::Mul(hn::Add(hn::ConvertTo(dd, hn::BitCast(di, hn::ShiftRight<32>(bits))),
                                            hn::Set(dd, 0.5)),
                                    hn::Set(dd, 1.0 / 4294967296.0));
            const auto u2 = hn::Mul(hn::ConvertTo(dd, hn::BitCast(di, hn::And(bits, low32))),
                                    hn::Set(dd, 1.0 / 4294967296.0));
            const auto radius = hn::Sqrt(hn::Mul(hn::Set(dd, -2.0), hn::Log(dd, u1)));
            const auto angle = hn::Mul(twoPi, u2);
            const int made = std::min(2, components - 2 * pair);
            for (int k = 0; k < made; ++k) {
                const auto gaussian = hn::Mul(radius, k == 0 ? hn::Cos(dd, angle) : hn::Sin(dd, angle));
                const auto value = hn::Add(hn::Set(dd, tableMean), hn::Mul(hn::Set(dd, tableDeviation), gaussian));
                const auto rounded = hn::Round(value);
                distance = hn::Max(distance, hn::Abs(hn::Sub(value, rounded)));
                hn::Store(hn::Min(hn::Max(rounded, hn::Zero(dd)), hn::Set(dd, 65535.0)), dd, values[2 * pair + k]);
            }
        }
        if (!hn::AllFalse(dd, hn::Gt(distance, margin))) {
            for (int lane = 0; lane < lanes; ++lane) {
                std::uint16_t pixel[4];
                tablePixel(column + i + lane, row, pixel);
                for (int c = 0; c < components; ++c)
                    out[std::ptrdiff_t(c) * count + i + lane] = pixel[c];
            }
            continue;
        }
        for (int c = 0; c < components; ++c)
            for (int lane = 0; lane < lanes; ++lane)
                out[std::ptrdiff_t(c) * count + i + lane] = std::uint16_t(values[c][lane]);
    }
#endif
    for (; i < count; ++i) {
        std::uint16_t pixel[4];
        tablePixel(column + i, row, pixel);
        for (int c = 0; c < components; ++c)
            out[std::ptrdiff_t(c) * count + i] = pixel[c];
    }
}

} // namespace HWY_NAMESPACE
} // namespace zvnoise
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zvnoise {

HWY_EXPORT(TableSpan);

void tablePixel(std::int64_t column, std::int64_t row, std::uint16_t out[4])
{
    const std::uint64_t counter = counterOf(column, row);
    for (int pair = 0; pair < 2; ++pair) {
        const std::uint64_t bits = pairBits(counter, pair);
        // u1 in (0, 1) keeps the logarithm finite.
        const double u1 = (double(bits >> 32) + 0.5) / 4294967296.0;
        const double u2 = double(bits & 0xffffffffu) / 4294967296.0;
        const double radius = std::sqrt(-2 * std::log(u1));
        const double angle = 2 * std::numbers::pi * u2;
        out[2 * pair] = tableValue(radius * std::cos(angle));
        out[2 * pair + 1] = tableValue(radius * std::sin(angle));
    }
}

void tableSpan(std::int64_t column, std::int64_t row, int count, int components, std::uint16_t* out)
{
    if (count <= 0 || components < 1 || components > 4)
        return;
    HWY_DYNAMIC_DISPATCH(TableSpan)(column, row, count, components, out);
}

namespace {

// Row, first column, count and components.
using Key = std::tuple<std::int64_t, std::int64_t, int, int>;

class KeptSpans {
public:
    static KeptSpans& shared()
    {
        static KeptSpans spans;
        return spans;
    }

    // The render's threads look up and copy side by side.
    bool find(const Key& key, std::uint16_t* out)
    {
        const std::shared_lock<std::shared_mutex> held(m_lock);
        const auto span = m_spans.find(key);
        if (span == m_spans.end())
            return false;
        std::copy(span->second.begin(), span->second.end(), out);
        return true;
    }

    void keep(const Key& key, const std::uint16_t* values, std::size_t count)
    {
        const std::lock_guard<std::shared_mutex> held(m_lock);
        if (m_kept + count > budget)
            return;
        if (m_spans.try_emplace(key, values, values + count).second)
            m_kept += count;
    }

    void clear()
    {
        const std::lock_guard<std::shared_mutex> held(m_lock);
        m_spans.clear();
        m_kept = 0;
    }

private:
    // Three components of the whole of a 4096 × 3072 layer in view, 72 MB.
    static constexpr std::size_t budget = std::size_t(3) * 4096 * 3072; // values

    std::shared_mutex m_lock;
    std::map<Key, std::vector<std::uint16_t>> m_spans;
    std::size_t m_kept = 0;
};

} // namespace

void keptTableSpan(std::int64_t column, std::int64_t row, int count, int components, std::uint16_t* out)
{
    if (count <= 0 || components < 1 || components > 4)
        return;
    const Key key{row, column, count, components};
    if (KeptSpans::shared().find(key, out))
        return;
    tableSpan(column, row, count, components, out);
    KeptSpans::shared().keep(key, out, std::size_t(count) * std::size_t(components));
}

void releaseKeptTableSpans()
{
    KeptSpans::shared().clear();
}

} // namespace zvnoise
#endif // HWY_ONCE
