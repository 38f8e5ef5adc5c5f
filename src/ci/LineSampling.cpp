// Bilinear samples straight from 8-bit pixels, compiled once per SIMD target
// (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/LineSampling.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/LineSampling.h"

#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#ifndef ZV_CI_LINE_SAMPLING_ONCE
#define ZV_CI_LINE_SAMPLING_ONCE
namespace ci {
namespace {

constexpr float byteScale = 1.0f / 255.0f;

// The taps inside the region of each kind of pixels, as the engine's float
// conversion gives them (× 1/255).
struct ByteTaps {
    const BytePixels& source;
    ByteOrder order;

    const PixelRect& region() const { return source.region; }
    void read(int x, int y, float* tap) const
    {
        const std::uint8_t* p = source.pixels + std::ptrdiff_t(y - source.region.y) * source.stride
            + std::ptrdiff_t(x - source.region.x) * 4;
        tap[0] = p[order.r] * byteScale;
        tap[1] = p[order.g] * byteScale;
        tap[2] = p[order.b] * byteScale;
        tap[3] = p[order.a] * byteScale;
    }
};

struct FloatTaps {
    const FloatPixels& source;

    const PixelRect& region() const { return source.region; }
    void read(int x, int y, float* tap) const
    {
        const float* p = source.pixels + std::ptrdiff_t(y - source.region.y) * source.stride
            + std::ptrdiff_t(x - source.region.x) * 4;
        std::copy(p, p + 4, tap);
    }
};

// The sample at (x, y), every tap checked against the region: the Sampler's
// steps, value for value.
template <class Taps>
void samplePoint(const Taps& taps, double x, double y, float* out)
{
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const double x0 = floorForSampling(fx);
    const double y0 = floorForSampling(fy);
    const float wx = float(fx - x0);
    const float wy = float(fy - y0);
    const PixelRect& r = taps.region();
    float values[4][4] = {};
    for (int k = 0; k < 4; ++k) {
        const double tx = x0 + (k & 1), ty = y0 + (k >> 1);
        if (tx >= r.x && tx < r.maxX() && ty >= r.y && ty < r.maxY())
            taps.read(int(tx), int(ty), values[k]);
    }
    for (int c = 0; c < 4; ++c) {
        const float bottom = values[0][c] + (values[1][c] - values[0][c]) * wx;
        const float top = values[2][c] + (values[3][c] - values[2][c]) * wx;
        out[c] = bottom + (top - bottom) * wy;
    }
}

// The first i in [0, count] at which a predicate that is false and then true
// along the line holds, stepping from a guess.
template <class Predicate>
int firstIndexWhere(Predicate holds, double guess, int count)
{
    int i = guess >= 0 ? (guess <= count ? int(guess) : count) : 0; // NaN: 0
    while (i > 0 && holds(i - 1))
        --i;
    while (i < count && !holds(i))
        ++i;
    return i;
}

// The samples i in [0, count) whose first tap's whole coordinate along one
// axis, floor(start + i × step − 0.5), lies in [low, high]: a run, since the
// coordinate only rises (or only falls) along the line.
std::pair<int, int> samplesWithTapsIn(double start, double step, double low, double high, int count)
{
    const auto coordinate = [&](int i) { return floorForSampling(start + step * i - 0.5); };
    if (step == 0 || !std::isfinite(step)) {
        const double c = coordinate(0);
        return c >= low && c <= high && std::isfinite(step) ? std::pair{0, count} : std::pair{0, 0};
    }
    // Where the line meets the two bounds, to start the steps from.
    const double atLow = (low + 0.5 - start) / step, atHigh = (high + 1.5 - start) / step;
    if (step > 0) {
        const int begin = firstIndexWhere([&](int i) { return coordinate(i) >= low; }, atLow, count);
        const int end = firstIndexWhere([&](int i) { return coordinate(i) > high; }, atHigh, count);
        return {begin, std::max(begin, end)};
    }
    const int begin = firstIndexWhere([&](int i) { return coordinate(i) <= high; }, atHigh, count);
    const int end = firstIndexWhere([&](int i) { return coordinate(i) < low; }, atLow, count);
    return {begin, std::max(begin, end)};
}

std::pair<int, int> intersectRuns(std::pair<int, int> a, std::pair<int, int> b)
{
    const int begin = std::max(a.first, b.first);
    return {begin, std::max(begin, std::min(a.second, b.second))};
}

template <class Taps>
void samplePoints(const Taps& taps, Point start, Point step, float* out, int begin, int end)
{
    for (int i = begin; i < end; ++i)
        samplePoint(taps, start.x + step.x * i, start.y + step.y * i, out + 4 * i);
}

// Where a line's samples go: float RGBA, or 8-bit pixels rounded as
// convertRowFromFloat rounds those floats.
struct FloatOutput {
    float* out;

    void transparent(int begin, int end) const
    {
        std::fill(out + std::ptrdiff_t(begin) * 4, out + std::ptrdiff_t(end) * 4, 0.0f);
    }
    template <class Taps>
    void points(const Taps& taps, Point start, Point step, int begin, int end) const
    {
        samplePoints(taps, start, step, out, begin, end);
    }
};

struct ByteOutput {
    std::uint8_t* out;
    PixelFormat format;

    void transparent(int begin, int end) const
    {
        if (end > begin)
            std::memset(out + std::ptrdiff_t(begin) * 4, 0, std::size_t(end - begin) * 4);
    }
    // A piece at a time through floats, rounded by the store itself.
    template <class Taps>
    void points(const Taps& taps, Point start, Point step, int begin, int end) const
    {
        constexpr int piece = 64;
        float values[4 * piece];
        for (int i = begin; i < end; i += piece) {
            const int n = std::min(piece, end - i);
            for (int k = 0; k < n; ++k)
                samplePoint(taps, start.x + step.x * (i + k), start.y + step.y * (i + k), values + 4 * k);
            convertRowFromFloat(values, format, reinterpret_cast<std::byte*>(out + std::ptrdiff_t(i) * 4), n);
        }
    }
};

// The line worked in runs: transparent where no tap lies inside, one by one
// where some do, by `inside` (samples [begin, end); it answers where its
// lanes stopped) where all four do. `lanesFit`: whether the region's offsets
// fit the lanes' ints.
template <class Taps, class Output, class Inside>
void sampleInRuns(const Taps& taps, Point start, Point step, const Output& output, int count, bool lanesFit,
                  Inside inside)
{
    const PixelRect& r = taps.region();
    if (r.isEmpty() || count <= 0) {
        output.transparent(0, std::max(count, 0));
        return;
    }
    const auto touching = intersectRuns(samplesWithTapsIn(start.x, step.x, r.x - 1, r.maxX() - 1, count),
                                        samplesWithTapsIn(start.y, step.y, r.y - 1, r.maxY() - 1, count));
    auto within = intersectRuns(samplesWithTapsIn(start.x, step.x, r.x, r.maxX() - 2, count),
                                samplesWithTapsIn(start.y, step.y, r.y, r.maxY() - 2, count));
    if (within.first >= within.second || !lanesFit)
        within = {touching.first, touching.first};
    output.transparent(0, touching.first);
    output.points(taps, start, step, touching.first, within.first);
    const int lanesEnd = within.first < within.second ? inside(within.first, within.second) : within.second;
    output.points(taps, start, step, lanesEnd, touching.second);
    output.transparent(touching.second, count);
}

// Whether the offsets of the region's pixels in bytes fit an int.
bool offsetsFitInts(std::ptrdiff_t strideBytes, const PixelRect& r)
{
    return double(std::abs(strideBytes)) * (r.height + 1) + 16.0 * r.width < double(INT_MAX);
}

} // namespace
} // namespace ci
#endif

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The first taps and the weights of a run of samples all of whose taps lie
// inside the region, a vector of doubles at a time, from the region's corner.
template <class DD>
struct LineCoordinates {
    LineCoordinates(DD dd, const PixelRect& r, Point start, Point step)
        : startX(hn::Set(dd, start.x - 0.5 - r.x)), startY(hn::Set(dd, start.y - 0.5 - r.y)),
          stepX(hn::Set(dd, step.x)), stepY(hn::Set(dd, step.y)), lanes(hn::Iota(dd, 0)), zero(hn::Zero(dd)),
          lastX(hn::Set(dd, r.width - 1.0)), lastY(hn::Set(dd, r.height - 1.0)),
          lastFirstX(hn::Set(dd, r.width - 2.0)), lastFirstY(hn::Set(dd, r.height - 2.0))
    {
    }

    using V = hn::Vec<DD>;
    // Samples i, i + 1, …: the first tap's whole coordinates and the weights.
    void at(DD dd, int i, V* x, V* y, V* wx, V* wy) const
    {
        const V index = hn::Add(lanes, hn::Set(dd, double(i)));
        *wx = along(startX, stepX, lastX, lastFirstX, index, x);
        *wy = along(startY, stepY, lastY, lastFirstY, index, y);
    }

private:
    // A coordinate rounded across a pixel edge by a fused multiply-add,
    // where the run's ends were found without one, is held at the edge: the
    // taps stay inside and the sample keeps its value.
    V along(V startAt, V stepBy, V last, V lastFirst, V index, V* whole) const
    {
        const V f = hn::Min(hn::Max(hn::Add(startAt, hn::Mul(stepBy, index)), zero), last);
        *whole = hn::Min(hn::Floor(f), lastFirst);
        return hn::Sub(f, *whole);
    }

    V startX, startY, stepX, stepY, lanes, zero, lastX, lastY, lastFirstX, lastFirstY;
};

// 8-bit samples [begin, end), all of whose taps lie inside, a vector of
// samples at a time: the taps gathered as whole pixels, each channel mixed
// in its own vector; `write(r, g, b, a, i)` takes the channels of samples
// i, i + 1, … Answers where the lanes stopped: the rest are one by one.
template <class Write>
HWY_INLINE int SampleBytesInLanes(const BytePixels& source, const ByteOrder& order, Point start, Point step, int begin,
                                  int end, const Write& write)
{
    int i = begin;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Half<decltype(df)> dfHalf;
    const hn::Half<decltype(di)> diHalf;
    const hn::Rebind<double, decltype(dfHalf)> dd;
    const hn::Rebind<std::int64_t, decltype(dd)> di64;
    const hn::Rebind<std::uint64_t, decltype(dd)> du64;
    const int N = int(hn::Lanes(df));
    const int halfN = int(hn::Lanes(dd));
    const LineCoordinates<decltype(dd)> line(dd, source.region, start, step);
    const auto* bottomRow = reinterpret_cast<const std::uint64_t*>(source.pixels);
    const auto* topRow = reinterpret_cast<const std::uint64_t*>(source.pixels + source.stride);
    const auto stride = hn::Set(di, std::int32_t(source.stride / 4));
    const auto scale = hn::Set(df, byteScale);
    // Byte k of every pixel moved to the bottom of its lane, the rest zero.
    const hn::Repartition<std::uint8_t, decltype(du)> du8;
    const auto channelBytes = [&](int k) {
        HWY_ALIGN std::uint8_t indices[hn::MaxLanes(du8)];
        for (int j = 0; j < int(hn::Lanes(du8)); ++j)
            indices[j] = j % 4 == 0 ? std::uint8_t(j % 16 + k) : 0x80;
        return hn::Load(du8, indices);
    };
    const decltype(channelBytes(0)) pick[4] = {channelBytes(order.r), channelBytes(order.g), channelBytes(order.b),
                                               channelBytes(order.a)};
    // A piece of the run at a time in two passes: the taps' places and
    // weights, then the taps mixed. One pass over both is one long chain of
    // steps per vector, too long for the processor to overlap the next.
    constexpr int piece = int(std::max<std::size_t>(64, hn::MaxLanes(df)));
    HWY_ALIGN std::int32_t offsetsOf[piece];
    HWY_ALIGN float xWeights[piece];
    HWY_ALIGN float yWeights[piece];
    while (i + N <= end) {
        const int n = std::min(piece / N, (end - i) / N) * N;
        for (int k = 0; k < n; k += N) {
            auto x0 = hn::Zero(dd), x1 = x0, y0 = x0, y1 = x0, wx0 = x0, wx1 = x0, wy0 = x0, wy1 = x0;
            line.at(dd, i + k, &x0, &y0, &wx0, &wy0);
            line.at(dd, i + k + halfN, &x1, &y1, &wx1, &wy1);
            hn::Store(hn::Combine(df, hn::DemoteTo(dfHalf, wx1), hn::DemoteTo(dfHalf, wx0)), df, xWeights + k);
            hn::Store(hn::Combine(df, hn::DemoteTo(dfHalf, wy1), hn::DemoteTo(dfHalf, wy0)), df, yWeights + k);
            const auto ix = hn::Combine(di, hn::DemoteTo(diHalf, x1), hn::DemoteTo(diHalf, x0));
            const auto iy = hn::Combine(di, hn::DemoteTo(diHalf, y1), hn::DemoteTo(diHalf, y0));
            hn::Store(hn::ShiftLeft<2>(hn::Add(hn::Mul(iy, stride), ix)), di, offsetsOf + k);
        }
        for (int k = 0; k < n; k += N, i += N) {
            const auto wx = hn::Load(df, xWeights + k);
            const auto wy = hn::Load(df, yWeights + k);
            // Each tap pair of a row (the pixel and the one right of it) as
            // one 64-bit lane, the pairs then parted into left and right taps.
#if HWY_TARGET == HWY_AVX2
            // Loaded one by one: the processors this runs on most decode a
            // gather into many steps, slower than its eight loads. Pairs 0,
            // 1, 4, 5 in one vector and 2, 3, 6, 7 in the other part into
            // taps in order within each half.
            const std::int32_t* at = offsetsOf + k;
            const auto pairs = [&](const std::uint64_t* row, auto* left, auto* right) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
                const auto two = [&](int j) {
                    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at[j]));
                    return _mm_castpd_si128(
                        _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(bytes + at[j + 1])));
                };
                const auto halves = [&](int j) {
                    return _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(j)), two(j + 4), 1));
                };
                const __m256 first = halves(0), second = halves(2);
                *left = hn::BitCast(du, hn::Vec256<float>{_mm256_shuffle_ps(first, second, 0x88)});
                *right = hn::BitCast(du, hn::Vec256<float>{_mm256_shuffle_ps(first, second, 0xDD)});
            };
#else
            const auto offsets = hn::Load(di, offsetsOf + k);
            const auto lowOffsets = hn::PromoteTo(di64, hn::LowerHalf(diHalf, offsets));
            const auto highOffsets = hn::PromoteTo(di64, hn::UpperHalf(diHalf, offsets));
            const auto pairs = [&](const std::uint64_t* row, auto* left, auto* right) {
                const auto low = hn::BitCast(du, hn::GatherOffset(du64, row, lowOffsets));
                const auto high = hn::BitCast(du, hn::GatherOffset(du64, row, highOffsets));
                *left = hn::ConcatEven(du, high, low);
                *right = hn::ConcatOdd(du, high, low);
            };
#endif
            auto p00 = hn::Zero(du), p10 = p00, p01 = p00, p11 = p00;
            pairs(bottomRow, &p00, &p10);
            pairs(topRow, &p01, &p11);
            const auto channel = [&](int c) {
                const auto value = [&](decltype(p00) pixel) {
                    return hn::ConvertTo(df, hn::BitCast(di, hn::TableLookupBytesOr0(pixel, hn::BitCast(du, pick[c]))));
                };
                const auto a = value(p00), b = value(p10), cc = value(p01), d = value(p11);
                const auto bottom = hn::MulAdd(hn::Sub(b, a), wx, a);
                const auto top = hn::MulAdd(hn::Sub(d, cc), wx, cc);
                return hn::Mul(hn::MulAdd(hn::Sub(top, bottom), wy, bottom), scale);
            };
            write(df, channel(0), channel(1), channel(2), channel(3), i);
        }
    }
#else
    (void)source, (void)order, (void)start, (void)step, (void)end, (void)write;
#endif
    return i;
}

int SampleBytesInside(const BytePixels& source, const ByteOrder& order, Point start, Point step, float* out,
                      int begin, int end)
{
    const auto store = [&](auto df, auto r, auto g, auto b, auto a, int i) {
        hn::StoreInterleaved4(r, g, b, a, df, out + 4 * i);
    };
    return SampleBytesInLanes(source, order, start, step, begin, end, store);
}

// The same samples rounded to bytes in the lanes, by the steps the store
// to 8-bit pixels takes on each float (convertRowFromFloat).
int SampleBytesInsideToBytes(const BytePixels& source, const ByteOrder& order, Point start, Point step,
                             std::uint8_t* out, const ByteOrder& outOrder, int begin, int end)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const auto top = hn::Set(df, 255.0f), half = hn::Set(df, 0.5f);
#if HWY_TARGET == HWY_AVX2
    // Mixes of bytes scaled by 1/255 lie in [0, 1], so the store's clamp to
    // [0, 255] changes nothing and the plain truncation is the checked one;
    // the four channels are packed to bytes and put in pixel order at once.
    alignas(32) std::int8_t shuffle[32];
    const int places[4] = {outOrder.r, outOrder.g, outOrder.b, outOrder.a};
    for (int k = 0; k < 32; ++k) {
        const int pixel = k % 16 / 4, place = k % 4;
        int c = 0;
        while (places[c] != place)
            ++c;
        shuffle[k] = std::int8_t(c * 4 + pixel);
    }
    const __m256i pixelOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle));
    return SampleBytesInLanes(source, order, start, step, begin, end, [&](auto, auto r, auto g, auto b, auto a, int i) {
        const auto rounded = [&](auto v) { return _mm256_cvttps_epi32(hn::MulAdd(v, top, half).raw); };
        const __m256i words = _mm256_packus_epi32(rounded(r), rounded(g));
        const __m256i moreWords = _mm256_packus_epi32(rounded(b), rounded(a));
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(words, moreWords), pixelOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * std::ptrdiff_t(i)), bytes);
    });
#else
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Repartition<std::uint8_t, decltype(du)> du8;
    const auto zero = hn::Zero(df);
    const int shifts[4] = {8 * outOrder.r, 8 * outOrder.g, 8 * outOrder.b, 8 * outOrder.a};
    const auto byteOf = [&](hn::Vec<decltype(df)> v, int c) {
        const auto rounded = hn::ConvertTo(di, hn::Min(hn::Max(hn::MulAdd(v, top, half), zero), top));
        return hn::ShiftLeftSame(hn::BitCast(du, rounded), shifts[c]);
    };
    return SampleBytesInLanes(source, order, start, step, begin, end, [&](auto, auto r, auto g, auto b, auto a, int i) {
        const auto pixels = hn::Or(hn::Or(byteOf(r, 0), byteOf(g, 1)), hn::Or(byteOf(b, 2), byteOf(a, 3)));
        hn::StoreU(hn::BitCast(du8, pixels), du8, out + 4 * std::ptrdiff_t(i));
    });
#endif
#else
    (void)source, (void)order, (void)start, (void)step, (void)out, (void)outOrder, (void)end;
    return begin;
#endif
}

// Float samples [begin, end), all of whose taps lie inside: the taps' places
// and weights a vector of samples at a time, then each sample's four pixels
// mixed as one vector of channels.
int SampleFloatsInside(const FloatPixels& source, Point start, Point step, float* out, int begin, int end)
{
    int i = begin;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> di;
    const hn::Rebind<float, decltype(dd)> df;
    const hn::Full128<float> d4;
    const int N = int(hn::Lanes(dd));
    const LineCoordinates<decltype(dd)> line(dd, source.region, start, step);
    const auto stride = hn::Set(dd, double(source.stride));
    const auto four = hn::Set(dd, 4.0);
    const std::ptrdiff_t up = source.stride;
    HWY_ALIGN std::int32_t offsets[hn::MaxLanes(dd)];
    HWY_ALIGN float xWeights[hn::MaxLanes(dd)];
    HWY_ALIGN float yWeights[hn::MaxLanes(dd)];
    for (; i + N <= end; i += N) {
        auto x = hn::Zero(dd), y = x, wx = x, wy = x;
        line.at(dd, i, &x, &y, &wx, &wy);
        hn::Store(hn::DemoteTo(di, hn::MulAdd(y, stride, hn::Mul(x, four))), di, offsets);
        hn::Store(hn::DemoteTo(df, wx), df, xWeights);
        hn::Store(hn::DemoteTo(df, wy), df, yWeights);
        for (int k = 0; k < N; ++k) {
            const float* p = source.pixels + offsets[k];
            const auto a0 = hn::LoadU(d4, p), a1 = hn::LoadU(d4, p + 4);
            const auto b0 = hn::LoadU(d4, p + up), b1 = hn::LoadU(d4, p + up + 4);
            const auto u = hn::Set(d4, xWeights[k]);
            const auto bottom = hn::MulAdd(hn::Sub(a1, a0), u, a0);
            const auto top = hn::MulAdd(hn::Sub(b1, b0), u, b0);
            hn::StoreU(hn::MulAdd(hn::Sub(top, bottom), hn::Set(d4, yWeights[k]), bottom), d4, out + 4 * (i + k));
        }
    }
#else
    (void)source, (void)start, (void)step, (void)out, (void)end;
#endif
    return i;
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(SampleBytesInside);
HWY_EXPORT(SampleBytesInsideToBytes);
HWY_EXPORT(SampleFloatsInside);

namespace {

// Gathers take whole pixels at int offsets.
bool byteLanesFit(const BytePixels& source)
{
    return source.stride % 4 == 0 && reinterpret_cast<std::uintptr_t>(source.pixels) % 4 == 0
        && offsetsFitInts(source.stride, source.region);
}

} // namespace

void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count)
{
    const ByteOrder order = byteOrder(source.format);
    sampleInRuns(ByteTaps{source, order}, start, step, FloatOutput{out}, count, byteLanesFit(source),
                 [&](int begin, int end) {
                     return HWY_DYNAMIC_DISPATCH(SampleBytesInside)(source, order, start, step, out, begin, end);
                 });
}

void sampleBytesAlongLineToBytes(const BytePixels& source, Point start, Point step, std::uint8_t* out,
                                 PixelFormat format, int count)
{
    const ByteOrder order = byteOrder(source.format), outOrder = byteOrder(format);
    sampleInRuns(ByteTaps{source, order}, start, step, ByteOutput{out, format}, count, byteLanesFit(source),
                 [&](int begin, int end) {
                     return HWY_DYNAMIC_DISPATCH(SampleBytesInsideToBytes)(source, order, start, step, out, outOrder,
                                                                           begin, end);
                 });
}

void sampleFloatsAlongLine(const FloatPixels& source, Point start, Point step, float* out, int count)
{
    const bool lanesFit = offsetsFitInts(source.stride * std::ptrdiff_t(sizeof(float)), source.region);
    sampleInRuns(FloatTaps{source}, start, step, FloatOutput{out}, count, lanesFit, [&](int begin, int end) {
        return HWY_DYNAMIC_DISPATCH(SampleFloatsInside)(source, start, step, out, begin, end);
    });
}

namespace reference {

void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count)
{
    samplePoints(ByteTaps{source, byteOrder(source.format)}, start, step, out, 0, count);
}

void sampleFloatsAlongLine(const FloatPixels& source, Point start, Point step, float* out, int count)
{
    samplePoints(FloatTaps{source}, start, step, out, 0, count);
}

} // namespace reference
} // namespace ci
#endif
