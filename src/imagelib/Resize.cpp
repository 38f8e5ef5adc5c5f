// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
// Scales 8-bit images of one or four channels with separable filters. makeAxisFilter turns a
// kernel and two lengths into fixed-point weights for one axis, and axisFilter keeps recent small
// results per thread. For each destination row it makes, scale builds a 16-bit intermediate row
// with the vertical function and hands it to the horizontal one, which writes the final bytes.
// Equal sizes are copied without filtering. The plain entry points run the same scale with scalar
// kernels using the same weights and rounding; an area update also runs it, limited to destination
// pixels whose windows reach the changed source.
#define HWY_TARGET_INCLUDE "imagelib/Resize.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/Resize.h"
#include "imagelib/RowBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

// Fixed point: weights carry 14 fraction bits; the vertical pass keeps 6 of
// them in its 16-bit intermediate rows, the horizontal pass drops them all.
#ifndef IMAGELIB_RESIZE_SCALAR
#define IMAGELIB_RESIZE_SCALAR
namespace imagelib::detail {

// Weights summing to 1 << 14 stand for 1. An 8-bit value therefore leaves the vertical pass times
// 64: 200 becomes 200 × 16384 >> 8 = 12800, and 255 becomes 16320, which leaves room in 16 bits
// for the overshoot that negative weights cause.
inline constexpr int kWeightBits = 14;
inline constexpr int kVerticalShift = 8;
// The fraction bits left after the first shift: 28 - 8 = 20. 12800 × 16384 >> 20 gives back 200.
inline constexpr int kHorizontalShift = 2 * kWeightBits - kVerticalShift;

// Adding half a step before the shift rounds to nearest. There is no clamp here: values below 0 or
// above 255 × 64 are carried into the horizontal pass, which clamps once at the end.
inline std::int16_t verticalValue(std::int32_t sum)
{
    return std::int16_t((sum + (1 << (kVerticalShift - 1))) >> kVerticalShift);
}

inline std::int32_t horizontalValue(std::int32_t sum)
{
    return std::clamp((sum + (1 << (kHorizontalShift - 1))) >> kHorizontalShift, 0, 255);
}

// Four channels with the same arithmetic as the vector kernel, alpha last.
inline void horizontalPixelFour(const std::int16_t* in, const std::int16_t* weights, std::size_t taps,
                                std::uint8_t* out)
{
    // Held until all four channels are summed, because the cap on the colours needs the final
    // alpha: a colour of 120 beside alpha 100 is stored as 100.
    std::int32_t value[4];
    for (int c = 0; c < 4; ++c) {
        std::int32_t sum = 0;
        for (std::size_t t = 0; t < taps; ++t)
            sum += std::int32_t(weights[t]) * in[t * 4 + c];
        value[c] = horizontalValue(sum);
    }
    for (int c = 0; c < 3; ++c)
        out[c] = std::uint8_t(std::min(value[c], value[3]));
    out[3] = std::uint8_t(value[3]);
}

inline std::uint8_t horizontalPixelPlanar(const std::int16_t* in, const std::int16_t* weights, std::size_t taps)
{
    std::int32_t sum = 0;
    for (std::size_t t = 0; t < taps; ++t)
        sum += std::int32_t(weights[t]) * in[t];
    return std::uint8_t(horizontalValue(sum));
}

} // namespace imagelib::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace imagelib {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One intermediate row: the weighted sum of `taps` source rows, contiguous
// values, so the vector runs along the row.
void VerticalPass(const std::uint8_t* const* rows, const std::int16_t* weights, std::size_t taps,
                  std::size_t length, std::int16_t* out)
{
    const hn::ScalableTag<std::int32_t> d32;
    const hn::Rebind<std::uint8_t, decltype(d32)> d8;
    const hn::Rebind<std::int16_t, decltype(d32)> d16;
    const std::size_t lanes = hn::Lanes(d32);
    const std::size_t vectorLength = length - length % lanes;
    const auto rounding = hn::Set(d32, 1 << (detail::kVerticalShift - 1));
    std::size_t x = 0;
    for (; x < vectorLength; x += lanes) {
        auto sum = hn::Zero(d32);
        for (std::size_t t = 0; t < taps; ++t)
            sum = hn::Add(sum, hn::Mul(hn::PromoteTo(d32, hn::LoadU(d8, rows[t] + x)), hn::Set(d32, weights[t])));
        const auto value = hn::ShiftRight<detail::kVerticalShift>(hn::Add(sum, rounding));
        hn::StoreU(hn::DemoteTo(d16, value), d16, out + x);
    }
    // The columns left over after whole vectors, with the same weights and rounding as above: with
    // 8 lanes a length of 1003 leaves 3.
    for (; x < length; ++x) {
        std::int32_t sum = 0;
        for (std::size_t t = 0; t < taps; ++t)
            sum += std::int32_t(weights[t]) * rows[t][x];
        out[x] = detail::verticalValue(sum);
    }
}

// Each four-channel pixel is one 4-lane vector of 32-bit sums.
void HorizontalPassFour(const std::int16_t* in, const std::int32_t* first, const std::int16_t* weights,
                        std::size_t taps, std::size_t width, std::uint8_t* out)
{
#if HWY_TARGET == HWY_SCALAR
    // The scalar target has one lane per vector, so the 4-lane tags below are not available there.
    for (std::size_t x = 0; x < width; ++x)
        detail::horizontalPixelFour(in + std::size_t(first[x]) * 4, weights + x * taps, taps, out + x * 4);
#else
    const hn::FixedTag<std::int32_t, 4> d32;
    const hn::FixedTag<std::int16_t, 4> d16;
    const hn::FixedTag<std::uint8_t, 4> d8;
    const auto rounding = hn::Set(d32, 1 << (detail::kHorizontalShift - 1));
    const auto zero = hn::Zero(d32);
    const auto maximum = hn::Set(d32, 255);
    for (std::size_t x = 0; x < width; ++x) {
        const std::int16_t* pixel = in + std::size_t(first[x]) * 4;
        const std::int16_t* w = weights + x * taps;
        auto sum = hn::Zero(d32);
        for (std::size_t t = 0; t < taps; ++t)
            sum = hn::Add(sum, hn::Mul(hn::PromoteTo(d32, hn::LoadU(d16, pixel + t * 4)), hn::Set(d32, w[t])));
        auto value = hn::ShiftRight<detail::kHorizontalShift>(hn::Add(sum, rounding));
        value = hn::Min(hn::Max(value, zero), maximum);
        value = hn::Min(value, hn::Broadcast<3>(value)); // colour never above alpha
        hn::StoreU(hn::DemoteTo(d8, value), d8, out + x * 4);
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

HWY_EXPORT(VerticalPass);
HWY_EXPORT(HorizontalPassFour);

namespace {

// The weights of one axis: for each destination index, `taps` weights for the
// source indices first, first + 1, ..., summing to 1 << kWeightBits.
struct AxisFilter {
    // Shared by every index, so the weights of index i start at i * taps. Shorter runs are padded
    // with zeros, and first[i] + taps stays within the source length.
    std::size_t taps = 0;
    std::vector<std::int32_t> first;
    std::vector<std::int16_t> weights;
};

// This is sin(πx)/(πx) times sin(πx/3)/(πx/3), folded into one fraction. At 0 that would divide by
// zero, so the limit 1 is returned near it; from 3 on the window is closed.
double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-12)
        return 1;
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

double tent(double x)
{
    return std::max(0.0, 1 - std::abs(x));
}

AxisFilter makeAxisFilter(std::size_t sourceLength, std::size_t destinationLength, ResizeKernel kernel)
{
    const double n = double(sourceLength);
    const double scale = double(destinationLength) / n;
    // automatic averages below half size and takes the Lanczos branch otherwise, exactly half
    // included.
    const bool averages = kernel == ResizeKernel::areaAverage || (kernel == ResizeKernel::automatic && scale < 0.5);
    const bool bilinear = kernel == ResizeKernel::bilinear;
    // For reductions the Lanczos kernel is stretched by the inverse scale so that it doesn't step
    // over source pixels: at scale 0.5 the radius grows from 3 to 6. Bilinear keeps radius 1 at
    // every scale.
    const double widening = bilinear ? 1.0 : std::min(1.0, scale);
    const double radius = bilinear ? 1.0 : 3 / widening;
    const long last = long(sourceLength) - 1;

    // Weights per destination index over clamped (hence contiguous) source
    // indices, one run after another in a single block: a small tip is
    // resampled at every dab, so no allocation per index.
    std::vector<double> raw;
    raw.reserve(destinationLength * (averages ? std::size_t(n / double(destinationLength)) + 2 : std::size_t(2 * radius) + 2));
    std::vector<std::size_t> runStart(destinationLength + 1, 0);
    std::vector<long> starts(destinationLength);
    std::size_t taps = 1;
    for (std::size_t i = 0; i < destinationLength; ++i) {
        long begin;
        long end; // inclusive
        double centre = 0;
        double low = 0;
        double high = 0;
        if (averages) {
            // Destination index i covers the source interval from low to high, and each source
            // pixel weighs as much as its overlap. Scaling 5 to 2, index 0 covers 0 to 2.5 and
            // gets weights 1, 1 and 0.5.
            low = double(i) * n / double(destinationLength);
            high = double(i + 1) * n / double(destinationLength);
            begin = long(std::floor(low));
            end = long(std::ceil(high)) - 1;
        } else {
            // Maps pixel centres onto each other, hence the two halves. Doubling a length puts
            // index 0 at -0.25.
            centre = (double(i) + 0.5) / scale - 0.5;
            begin = long(std::ceil(centre - radius));
            end = long(std::floor(centre + radius));
        }
        const long clampedBegin = std::clamp(begin, 0L, last);
        const long clampedEnd = std::clamp(end, 0L, last);
        const auto runLength = std::size_t(clampedEnd - clampedBegin + 1);
        runStart[i] = raw.size();
        raw.resize(raw.size() + runLength, 0.0);
        double* w = raw.data() + runStart[i];
        for (long j = begin; j <= end; ++j) {
            const double weight = averages ? std::min(high, double(j + 1)) - std::max(low, double(j))
                : bilinear             ? tent(double(j) - centre)
                                       : lanczos3((double(j) - centre) * widening);
            // Indices past an edge add their weight to the edge pixel, as if it were repeated.
            // When bilinear doubles a length, destination index 0 takes 0.25 from source index -1
            // and 0.75 from index 0, and both land on source pixel 0.
            w[std::size_t(std::clamp(j, 0L, last) - clampedBegin)] += weight;
        }
        starts[i] = clampedBegin;
        taps = std::max(taps, runLength);
    }
    runStart[destinationLength] = raw.size();

    AxisFilter filter;
    filter.taps = taps;
    filter.first.resize(destinationLength);
    filter.weights.assign(destinationLength * taps, 0);
    const double unit = double(1 << detail::kWeightBits);
    for (std::size_t i = 0; i < destinationLength; ++i) {
        const double* w = raw.data() + runStart[i];
        const std::size_t runLength = runStart[i + 1] - runStart[i];
        // Keep every tap window inside the source; the weights move within it.
        const long first = std::min(starts[i], long(sourceLength) - long(taps));
        // When the window was moved back, the padding comes before the run: with 8 source pixels,
        // taps 6 and a run of 3 starting at 5, first is 2 and offset is 3.
        const std::size_t offset = std::size_t(starts[i] - first);
        filter.first[i] = std::int32_t(first);
        double sum = 0;
        for (std::size_t k = 0; k < runLength; ++k)
            sum += w[k];
        std::int16_t* out = filter.weights.data() + i * taps + offset;
        // Written as a negated compare so that a sum that is not a number also lands here; the
        // run's first pixel then gets the full weight.
        if (!(std::abs(sum) > 1e-12)) {
            out[0] = std::int16_t(unit);
            continue;
        }
        int total = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < runLength; ++k) {
            out[k] = std::int16_t(std::lround(w[k] / sum * unit));
            total += out[k];
            if (std::abs(w[k]) > std::abs(w[largest]))
                largest = k;
        }
        // Rounding can miss the exact total, and the largest weight absorbs the difference.
        // Averaging 5 to 2 rounds index 0 to 6554, 6554 and 3277, one too many, so the first
        // becomes 6553. With the exact total a flat area keeps its value.
        out[largest] = std::int16_t(out[largest] + (int(unit) - total));
    }
    return filter;
}

// A tip is resampled at every dab, mostly between a few sizes: the last
// filters made on this thread are kept, small ones only.
std::shared_ptr<const AxisFilter> axisFilter(std::size_t sourceLength, std::size_t destinationLength,
                                             ResizeKernel kernel)
{
    struct Kept {
        std::size_t sourceLength = 0, destinationLength = 0;
        ResizeKernel kernel{};
        std::shared_ptr<const AxisFilter> filter;
    };
    constexpr std::size_t keptFilters = 32;
    constexpr std::size_t largestKeptWeights = 1 << 14;
    // Kept per thread, so lookups need no lock. next walks the slots in a circle and overwrites
    // the oldest entry; callers hold a shared pointer, so a filter in use survives its
    // replacement.
    thread_local std::array<Kept, keptFilters> kept;
    thread_local std::size_t next = 0;
    for (const Kept& entry : kept)
        if (entry.filter && entry.sourceLength == sourceLength && entry.destinationLength == destinationLength &&
            entry.kernel == kernel)
            return entry.filter;
    auto filter = std::make_shared<const AxisFilter>(makeAxisFilter(sourceLength, destinationLength, kernel));
    // The limit counts weights, which is destination length × taps: 100 × 7 is kept, 4096 × 6 =
    // 24576 is not.
    if (filter->weights.size() <= largestKeptWeights) {
        kept[next] = {sourceLength, destinationLength, kernel, filter};
        next = (next + 1) % keptFilters;
    }
    return filter;
}

using VerticalFunction = void (*)(const std::uint8_t* const*, const std::int16_t*, std::size_t, std::size_t,
                                  std::int16_t*);

void plainVerticalPass(const std::uint8_t* const* rows, const std::int16_t* weights, std::size_t taps,
                       std::size_t length, std::int16_t* out)
{
    for (std::size_t x = 0; x < length; ++x) {
        std::int32_t sum = 0;
        for (std::size_t t = 0; t < taps; ++t)
            sum += std::int32_t(weights[t]) * rows[t][x];
        out[x] = detail::verticalValue(sum);
    }
}

// The destination pixels, per axis, whose filter window reaches into the
// changed source span [first, end): windows move forward with the index.
struct Span {
    std::size_t first = 0;
    std::size_t end = 0;
};

Span clampedSpan(std::size_t start, std::size_t length, std::size_t limit)
{
    const std::size_t first = std::min(start, limit);
    // Avoids adding start and length, whose sum could overflow. With limit 100, start 90 and
    // length 50 give [90, 100), and a start of 120 gives the empty [100, 100).
    return {first, first + std::min(length, limit - first)};
}

Span reachedSpan(const AxisFilter& filter, std::size_t length, Span changed)
{
    Span span{length, 0};
    for (std::size_t i = 0; i < length; ++i) {
        const auto begin = std::size_t(filter.first[i]);
        // first never decreases with the index, so no later window can reach the change either.
        // When 5 is averaged to 2, the windows start at 0 and 2 with 3 taps: a change in pixel 0
        // reaches index 0 alone, one in pixel 2 reaches both.
        if (begin >= changed.end)
            break;
        if (begin + filter.taps > changed.first) {
            span.first = std::min(span.first, i);
            span.end = i + 1;
        }
    }
    return span.end > span.first ? span : Span{};
}

// Vertical first: for reductions it filters the wide source rows once per
// destination row with the vector running along the row, leaving the
// horizontal pass only the destination's rows. With a changed area only the
// destination pixels that read it are made, each as the whole scale makes it.
template <typename HorizontalRow>
void scale(const BufferDescription& source, const BufferDescription& destination, std::size_t channels,
           ResizeKernel kernel, VerticalFunction vertical, const HorizontalRow& horizontal,
           const SourceArea* changed = nullptr)
{
    if (!holdsPixels(source, channels) || !holdsPixels(destination, channels))
        return;
    Span changedColumns{0, source.width};
    Span changedRows{0, source.height};
    if (changed) {
        changedColumns = clampedSpan(changed->x, changed->width, source.width);
        changedRows = clampedSpan(changed->y, changed->height, source.height);
        if (changedColumns.end <= changedColumns.first || changedRows.end <= changedRows.first)
            return;
    }
    if (source.width == destination.width && source.height == destination.height) {
        const std::size_t rowLength = (changedColumns.end - changedColumns.first) * channels;
        const std::size_t offset = changedColumns.first * channels;
        forEachRowBand(changedRows.end - changedRows.first, rowLength, [&](std::size_t firstRow, std::size_t endRow) {
            for (std::size_t y = changedRows.first + firstRow; y < changedRows.first + endRow; ++y)
                std::memcpy(destination.row(y) + offset, source.row(y) + offset, rowLength);
        });
        return;
    }
    // Fetched before the rows are split, so the bands read the same two filters and don't touch
    // the cache. The shared pointers stay in scope across the band calls and keep the filters
    // alive.
    const auto columnsFilter = axisFilter(source.width, destination.width, kernel);
    const auto rowsFilter = axisFilter(source.height, destination.height, kernel);
    const AxisFilter& columns = *columnsFilter;
    const AxisFilter& rows = *rowsFilter;
    Span outColumns{0, destination.width};
    Span outRows{0, destination.height};
    if (changed) {
        outColumns = reachedSpan(columns, destination.width, changedColumns);
        outRows = reachedSpan(rows, destination.height, changedRows);
        if (outColumns.end <= outColumns.first || outRows.end <= outRows.first)
            return;
    }
    // The source columns those destination columns read.
    const std::size_t readFirst = std::size_t(columns.first[outColumns.first]) * channels;
    // Since windows move forward, the first column's start and the last column's end bound all the
    // reads between.
    const std::size_t readEnd = (std::size_t(columns.first[outColumns.end - 1]) + columns.taps) * channels;
    const std::size_t rowLength = source.width * channels;
    forEachRowBand(outRows.end - outRows.first, (readEnd - readFirst) * rows.taps,
                   [&](std::size_t firstRow, std::size_t endRow) {
        // Full source width, though just [readFirst, readEnd) is filled, so that the horizontal
        // pass can use the filter's first values as absolute column numbers. Allocated per band,
        // so bands share no working row.
        std::vector<std::int16_t> intermediate(rowLength);
        std::vector<const std::uint8_t*> taps(rows.taps);
        for (std::size_t y = outRows.first + firstRow; y < outRows.first + endRow; ++y) {
            for (std::size_t t = 0; t < rows.taps; ++t)
                taps[t] = source.row(std::size_t(rows.first[y]) + t) + readFirst;
            vertical(taps.data(), rows.weights.data() + y * rows.taps, rows.taps, readEnd - readFirst,
                     intermediate.data() + readFirst);
            horizontal(intermediate.data(), columns, outColumns.first, outColumns.end, destination.row(y));
        }
    });
}

void horizontalFourPlain(const std::int16_t* in, const AxisFilter& columns, std::size_t first, std::size_t end,
                         std::uint8_t* out)
{
    for (std::size_t x = first; x < end; ++x)
        detail::horizontalPixelFour(in + std::size_t(columns.first[x]) * 4, columns.weights.data() + x * columns.taps,
                                    columns.taps, out + x * 4);
}

void horizontalPlanar(const std::int16_t* in, const AxisFilter& columns, std::size_t first, std::size_t end,
                      std::uint8_t* out)
{
    for (std::size_t x = first; x < end; ++x)
        out[x] = detail::horizontalPixelPlanar(in + columns.first[x], columns.weights.data() + x * columns.taps,
                                               columns.taps);
}

// The vector kernel for four channels, over destination columns [first, end).
void horizontalFour(const std::int16_t* in, const AxisFilter& columns, std::size_t first, std::size_t end,
                    std::uint8_t* out)
{
    // The starts, weights and output are advanced to the first wanted column. in is not, because
    // the starts count from column 0 of the intermediate row.
    HWY_DYNAMIC_DISPATCH(HorizontalPassFour)(in, columns.first.data() + first, columns.weights.data() + first * columns.taps, columns.taps, end - first,
         out + first * 4);
}

} // namespace

void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination, ResizeKernel kernel)
{
    scale(source, destination, 4, kernel, HWY_DYNAMIC_DISPATCH(VerticalPass), horizontalFour);
}

// Leaves destination pixels outside the reached spans untouched, so for a complete result the
// destination must already hold the scale of the earlier source, made with the same sizes and
// kernel.
void rescaleFourChannel8Area(const BufferDescription& source, const BufferDescription& destination,
                             ResizeKernel kernel, const SourceArea& changed)
{
    scale(source, destination, 4, kernel, HWY_DYNAMIC_DISPATCH(VerticalPass), horizontalFour, &changed);
}

// One channel needs no cap by alpha, and its horizontal pass is the scalar one that the plain
// version also uses.
void scalePlanar8(const BufferDescription& source, const BufferDescription& destination, ResizeKernel kernel)
{
    scale(source, destination, 1, kernel, HWY_DYNAMIC_DISPATCH(VerticalPass), horizontalPlanar);
}

namespace plain {

// Replaces just the two kernels; filters, spans and bands are the same code, so comparing with the
// vector version tests the kernels and not the weights.
void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination, ResizeKernel kernel)
{
    scale(source, destination, 4, kernel, plainVerticalPass, horizontalFourPlain);
}

void scalePlanar8(const BufferDescription& source, const BufferDescription& destination, ResizeKernel kernel)
{
    scale(source, destination, 1, kernel, plainVerticalPass, horizontalPlanar);
}

} // namespace plain
} // namespace imagelib
#endif
