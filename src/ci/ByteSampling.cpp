// Bilinear samples straight from 8-bit pixels, compiled once per SIMD target
// (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ByteSampling.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ByteSampling.h"

#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#ifndef ZV_CI_BYTE_SAMPLING_ONCE
#define ZV_CI_BYTE_SAMPLING_ONCE
namespace ci {
namespace {

constexpr float byteScale = 1.0f / 255.0f;

// The sample at (x, y), every tap checked against the region; the engine's
// float conversion (× 1/255) and the Sampler's steps, value for value.
void samplePoint(const BytePixels& source, const ByteOrder& order, double x, double y, float* out)
{
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const double x0 = floorForSampling(fx);
    const double y0 = floorForSampling(fy);
    const float wx = float(fx - x0);
    const float wy = float(fy - y0);
    const PixelRect& r = source.region;
    float taps[4][4] = {};
    for (int k = 0; k < 4; ++k) {
        const double tx = x0 + (k & 1), ty = y0 + (k >> 1);
        if (!(tx >= r.x && tx < r.maxX() && ty >= r.y && ty < r.maxY()))
            continue;
        const std::uint8_t* p =
            source.pixels + std::ptrdiff_t(int(ty) - r.y) * source.stride + std::ptrdiff_t(int(tx) - r.x) * 4;
        taps[k][0] = p[order.r] * byteScale;
        taps[k][1] = p[order.g] * byteScale;
        taps[k][2] = p[order.b] * byteScale;
        taps[k][3] = p[order.a] * byteScale;
    }
    for (int c = 0; c < 4; ++c) {
        const float bottom = taps[0][c] + (taps[1][c] - taps[0][c]) * wx;
        const float top = taps[2][c] + (taps[3][c] - taps[2][c]) * wx;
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

void samplePoints(const BytePixels& source, const ByteOrder& order, Point start, Point step, float* out, int begin,
                  int end)
{
    for (int i = begin; i < end; ++i)
        samplePoint(source, order, start.x + step.x * i, start.y + step.y * i, out + 4 * i);
}

} // namespace
} // namespace ci
#endif

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Samples [begin, end), whose four taps all lie inside the region, a vector
// of samples at a time: the taps gathered as whole pixels, each channel
// mixed in its own vector, the channels interleaved on the way out.
void SampleInside(const BytePixels& source, const ByteOrder& order, Point start, Point step, float* out, int begin,
                  int end)
{
    int i = begin;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Half<decltype(df)> dfHalf;
    const hn::Half<decltype(di)> diHalf;
    const hn::Rebind<double, decltype(dfHalf)> dd;
    const int N = int(hn::Lanes(df));
    const int halfN = int(hn::Lanes(dd));
    const PixelRect& r = source.region;
    const hn::Rebind<std::int64_t, decltype(dd)> di64;
    const hn::Rebind<std::uint64_t, decltype(dd)> du64;
    const auto* bottomRow = reinterpret_cast<const std::uint64_t*>(source.pixels);
    const auto* topRow = reinterpret_cast<const std::uint64_t*>(source.pixels + source.stride);
    const std::ptrdiff_t rowPixels = source.stride / 4;
    const auto stride = hn::Set(di, std::int32_t(rowPixels));
    const auto startX = hn::Set(dd, start.x - 0.5 - r.x), startY = hn::Set(dd, start.y - 0.5 - r.y);
    const auto stepX = hn::Set(dd, step.x), stepY = hn::Set(dd, step.y);
    const auto lanes = hn::Iota(dd, 0);
    // A coordinate rounded across a pixel edge by a fused multiply-add, where
    // the run's ends were found without one, is held at the edge: the taps
    // stay inside and the sample keeps its value.
    const auto zero = hn::Zero(dd);
    const auto lastX = hn::Set(dd, r.width - 1.0), lastY = hn::Set(dd, r.height - 1.0);
    const auto lastFirstX = hn::Set(dd, r.width - 2.0), lastFirstY = hn::Set(dd, r.height - 2.0);
    const auto byteMask = hn::Set(du, 0xFFu);
    const auto scale = hn::Set(df, byteScale);
    const int shifts[4] = {8 * order.r, 8 * order.g, 8 * order.b, 8 * order.a};
    // One half of the lanes along an axis: the first tap's whole coordinate and the weight.
    const auto along = [&](auto startAt, auto stepBy, auto last, auto lastFirst, auto at, auto* whole) {
        const auto f = hn::Min(hn::Max(hn::Add(startAt, hn::Mul(stepBy, at)), zero), last);
        *whole = hn::Min(hn::Floor(f), lastFirst);
        return hn::Sub(f, *whole);
    };
    for (; i + N <= end; i += N) {
        const auto first = hn::Add(lanes, hn::Set(dd, double(i)));
        const auto second = hn::Add(first, hn::Set(dd, double(halfN)));
        auto x0 = first, x1 = first, y0 = first, y1 = first;
        const auto wx0 = along(startX, stepX, lastX, lastFirstX, first, &x0);
        const auto wx1 = along(startX, stepX, lastX, lastFirstX, second, &x1);
        const auto wy0 = along(startY, stepY, lastY, lastFirstY, first, &y0);
        const auto wy1 = along(startY, stepY, lastY, lastFirstY, second, &y1);
        const auto wx = hn::Combine(df, hn::DemoteTo(dfHalf, wx1), hn::DemoteTo(dfHalf, wx0));
        const auto wy = hn::Combine(df, hn::DemoteTo(dfHalf, wy1), hn::DemoteTo(dfHalf, wy0));
        const auto ix = hn::Combine(di, hn::DemoteTo(diHalf, x1), hn::DemoteTo(diHalf, x0));
        const auto iy = hn::Combine(di, hn::DemoteTo(diHalf, y1), hn::DemoteTo(diHalf, y0));
        // Each tap pair of a row (the pixel and the one right of it) as one
        // 64-bit gather lane, the pairs then parted into left and right taps.
        const auto offsets = hn::ShiftLeft<2>(hn::Add(hn::Mul(iy, stride), ix));
        const auto lowOffsets = hn::PromoteTo(di64, hn::LowerHalf(diHalf, offsets));
        const auto highOffsets = hn::PromoteTo(di64, hn::UpperHalf(diHalf, offsets));
        const auto pairs = [&](const std::uint64_t* row, auto* left, auto* right) {
            const auto low = hn::BitCast(du, hn::GatherOffset(du64, row, lowOffsets));
            const auto high = hn::BitCast(du, hn::GatherOffset(du64, row, highOffsets));
            *left = hn::ConcatEven(du, high, low);
            *right = hn::ConcatOdd(du, high, low);
        };
        auto p00 = hn::Zero(du), p10 = p00, p01 = p00, p11 = p00;
        pairs(bottomRow, &p00, &p10);
        pairs(topRow, &p01, &p11);
        const auto channel = [&](int c) {
            const auto value = [&](decltype(p00) pixel) {
                return hn::ConvertTo(df, hn::BitCast(di, hn::And(hn::ShiftRightSame(pixel, shifts[c]), byteMask)));
            };
            const auto a = value(p00), b = value(p10), cc = value(p01), d = value(p11);
            const auto bottom = hn::MulAdd(hn::Sub(b, a), wx, a);
            const auto top = hn::MulAdd(hn::Sub(d, cc), wx, cc);
            return hn::Mul(hn::MulAdd(hn::Sub(top, bottom), wy, bottom), scale);
        };
        hn::StoreInterleaved4(channel(0), channel(1), channel(2), channel(3), df, out + 4 * i);
    }
#endif
    samplePoints(source, order, start, step, out, i, end);
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(SampleInside);

void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count)
{
    const PixelRect& r = source.region;
    const ByteOrder order = byteOrder(source.format);
    if (r.isEmpty() || count <= 0) {
        std::fill(out, out + std::ptrdiff_t(std::max(count, 0)) * 4, 0.0f);
        return;
    }
    // The samples some tap of which lies inside, and those all of whose taps do.
    const auto touching = intersectRuns(samplesWithTapsIn(start.x, step.x, r.x - 1, r.maxX() - 1, count),
                                        samplesWithTapsIn(start.y, step.y, r.y - 1, r.maxY() - 1, count));
    auto inside = intersectRuns(samplesWithTapsIn(start.x, step.x, r.x, r.maxX() - 2, count),
                                samplesWithTapsIn(start.y, step.y, r.y, r.maxY() - 2, count));
    // Gathers take whole pixels by int indices.
    const bool gathers = source.stride % 4 == 0 && reinterpret_cast<std::uintptr_t>(source.pixels) % 4 == 0
        && double(std::abs(source.stride)) * r.height < double(INT_MAX);
    if (inside.first >= inside.second || !gathers)
        inside = {touching.first, touching.first};
    std::fill(out, out + std::ptrdiff_t(touching.first) * 4, 0.0f);
    samplePoints(source, order, start, step, out, touching.first, inside.first);
    HWY_DYNAMIC_DISPATCH(SampleInside)(source, order, start, step, out, inside.first, inside.second);
    samplePoints(source, order, start, step, out, inside.second, touching.second);
    std::fill(out + std::ptrdiff_t(touching.second) * 4, out + std::ptrdiff_t(count) * 4, 0.0f);
}

namespace reference {

void sampleBytesAlongLine(const BytePixels& source, Point start, Point step, float* out, int count)
{
    samplePoints(source, byteOrder(source.format), start, step, out, 0, count);
}

} // namespace reference
} // namespace ci
#endif
