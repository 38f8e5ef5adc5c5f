// CIHistogram: "inputBuckets" (n) buckets of each of red, green and blue,
// as an n × 1 image at the origin with alpha 1. The unpremultiplied value v
// of a channel falls in bucket floor((v − min) / (max − min) × n), the last
// holding v = max; values outside the range count in the end buckets (a
// NaN in the first). Each
// pixel counts with its alpha, so transparent pixels count nothing. A
// bucket's component is its count / the total weight × "inputScale", or,
// with a scale of 0, its count / the largest bucket of any channel.
// "inputQuality" is ignored: the counts are exact.

#include "ci/BuiltInFilters.h"
#include "ci/AdjustmentRows.h"
#include "ci/Filter.h"
#include "ci/PixelRows.h"
#include "ci/Reduction.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ci {
namespace {

constexpr int kMaximumBuckets = 2048;

// Counting stored bytes of four a pixel, the channels at compile-time
// offsets so the loop keeps them and its counts out of memory.
struct ByteCounting {
    int n;
    float first;
    float perValue;
    PixelFormat format;

    template <int R, int G, int B, int A>
    void count(const std::uint8_t* rows, std::ptrdiff_t stride, int width, int height, double* totals) const
    {
        std::uint8_t ramp[256 * 4];
        float converted[256 * 4];
        int rampBuckets[256 * 4];
        for (int v = 0; v < 256; ++v) {
            std::uint8_t* pixel = ramp + 4 * v;
            pixel[R] = pixel[G] = pixel[B] = std::uint8_t(v);
            pixel[A] = 255;
        }
        convertRowToFloat(reinterpret_cast<const std::byte*>(ramp), format, converted, 256);
        histogramBucketsRow(converted, 256, perValue, first * perValue, n - 1, rampBuckets);
        // Byte 255 is opaque when it converts to exactly 1, as the float path asks.
        const bool opaqueBytes = converted[3] == 1.0f;
        // One table a channel, already offset to its counts.
        std::uint32_t lut[3][256];
        for (int v = 0; v < 256; ++v)
            for (int c = 0; c < 3; ++c)
                lut[c][v] = std::uint32_t(c * n + rampBuckets[4 * v + c]);

        // Two sets of counts (even and odd pixels), as in the float path.
        thread_local std::vector<std::uint32_t> opaqueCounts;
        opaqueCounts.assign(std::size_t(6 * n), 0);
        std::uint32_t* const even = opaqueCounts.data();
        std::uint32_t* const odd = even + 3 * n;
        std::uint64_t opaqueCount = 0;
        double weight = 0;
        // Pixels neither opaque nor clear, as the float path counts them.
        const auto other = [&](const std::uint8_t* p) {
            float pixel[4];
            int buckets[4];
            convertRowToFloat(reinterpret_cast<const std::byte*>(p), format, pixel, 1);
            histogramBucketsRow(pixel, 1, perValue, first * perValue, n - 1, buckets);
            const float a = pixel[3];
            if (a == 1) {
                for (int c = 0; c < 3; ++c)
                    ++even[c * n + buckets[c]];
                ++opaqueCount;
            } else if (a > 0) {
                for (int c = 0; c < 3; ++c)
                    totals[c * n + buckets[c]] += a;
                weight += a;
            }
        };
        // Pixels in pairs: the first counts in the even set, the second in
        // the odd one, and a pair of opaque bytes takes no per-pixel branch.
        // With 256 buckets over the whole range a value is its own bucket,
        // and the table's load is left out.
        bool identity = n == 256;
        for (int v = 0; identity && v < 256; ++v)
            for (int c = 0; c < 3; ++c)
                identity = identity && lut[c][v] == std::uint32_t(c * 256 + v);
        std::uint64_t slowPixels = 0;
        const auto countRows = [&](auto bucket) {
            const auto one = [&](const std::uint8_t* q, std::uint32_t* set) {
                if (opaqueBytes && q[A] == 255) [[likely]] {
                    ++set[bucket(0, q[R])];
                    ++set[bucket(1, q[G])];
                    ++set[bucket(2, q[B])];
                } else {
                    ++slowPixels;
                    if (q[A] != 0)
                        other(q);
                }
            };
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* p = rows + std::ptrdiff_t(y) * stride;
                int x = 0;
                for (; x + 1 < width; x += 2, p += 8) {
                    if (opaqueBytes && (p[A] & p[A + 4]) == 255) [[likely]] {
                        ++even[bucket(0, p[R])];
                        ++even[bucket(1, p[G])];
                        ++even[bucket(2, p[B])];
                        ++odd[bucket(0, p[R + 4])];
                        ++odd[bucket(1, p[G + 4])];
                        ++odd[bucket(2, p[B + 4])];
                    } else {
                        one(p, even);
                        one(p + 4, odd);
                    }
                }
                if (x < width)
                    one(p, even);
            }
        };
        if (identity)
            countRows([](int c, std::uint8_t v) { return std::uint32_t(c * 256 + v); });
        else
            countRows([&lut](int c, std::uint8_t v) { return lut[c][v]; });
        const std::uint64_t opaqueBytesCount = std::uint64_t(width) * std::uint64_t(height) - slowPixels;
        opaqueCount += opaqueBytesCount;
        for (int i = 0; i < 3 * n; ++i)
            totals[i] += double(even[i]) + double(odd[i]);
        totals[3 * n] += weight + double(opaqueCount);
    }
};

Image histogramOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const int n = int(std::clamp(std::trunc(in.number("inputBuckets")), 1.0, double(kMaximumBuckets)));
    const double low = in.number("inputRangeMin"), high = in.number("inputRangeMax");
    const double scale = in.number("inputScale");
    // An empty or reversed range has no buckets: every component is 0.
    const bool counts = high > low;
    if (!counts)
        ZV_LOG(QStringLiteral("CIHistogram: the range %1 to %2 is empty; nothing is counted").arg(low).arg(high));
    const float first = float(low);
    const float perValue = counts ? float(n / (high - low)) : 0.0f;
    Reduction histogram;
    histogram.name = "CIHistogram";
    // Red, green and blue buckets, then the total weight.
    histogram.totalCount = 3 * n + 1;
    histogram.accumulate = [n, first, perValue, counts](const float* tile, std::ptrdiff_t stride, int width,
                                                        int height, double* totals) {
        if (!counts)
            return;
        // Opaque pixels are counted in whole numbers for the tile, in two
        // sets (even and odd pixels) so neighbours of one colour do not wait
        // on each other's counts; the others count by their alpha.
        thread_local std::vector<std::uint32_t> opaqueCounts;
        thread_local std::vector<int> buckets;
        opaqueCounts.assign(std::size_t(6 * n), 0);
        buckets.resize(std::size_t(width) * 4);
        std::uint32_t* const sets[2] = {opaqueCounts.data(), opaqueCounts.data() + 3 * n};
        int* const b = buckets.data();
        std::uint32_t opaqueCount = 0;
        double weight = 0;
        for (int y = 0; y < height; ++y) {
            const float* p = tile + std::ptrdiff_t(y) * stride;
            histogramBucketsRow(p, width, perValue, first * perValue, n - 1, b);
            for (int i = 0; i < 4 * width; i += 4) {
                const float a = p[i + 3];
                if (a == 1) {
                    std::uint32_t* const set = sets[(i >> 2) & 1];
                    ++set[b[i]];
                    ++set[n + b[i + 1]];
                    ++set[2 * n + b[i + 2]];
                    ++opaqueCount;
                } else if (a > 0) {
                    for (int c = 0; c < 3; ++c)
                        totals[c * n + b[i + c]] += a;
                    weight += a;
                }
            }
        }
        for (int i = 0; i < 3 * n; ++i)
            totals[i] += double(sets[0][i]) + double(sets[1][i]);
        totals[3 * n] += weight + opaqueCount;
    };
    // Stored bytes: an opaque pixel's buckets come from a table of the 256
    // values, made by the same conversion and bucketing as the float path;
    // any other pixel goes through that path itself, one at a time.
    histogram.accumulateBytes = [n, first, perValue, counts](const std::uint8_t* rows, std::ptrdiff_t stride,
                                                             int width, int height, PixelFormat format,
                                                             double* totals) {
        if (!counts)
            return;
        const ByteCounting counting{n, first, perValue, format};
        if (format == PixelFormat::BGRA8)
            counting.count<2, 1, 0, 3>(rows, stride, width, height, totals);
        else if (format == PixelFormat::ARGB8)
            counting.count<1, 2, 3, 0>(rows, stride, width, height, totals);
        else
            counting.count<0, 1, 2, 3>(rows, stride, width, height, totals);
    };
    histogram.finish = [n, scale](const double* totals, float* pixels) {
        double divisor = totals[3 * n] / scale;
        if (scale == 0)
            divisor = *std::max_element(totals, totals + 3 * n);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c)
                pixels[4 * i + c] = divisor > 0 ? float(totals[c * n + i] / divisor) : 0.0f;
            pixels[4 * i + 3] = 1;
        }
    };
    return applyReduction(histogram, input, input.extent(), Rect(0, 0, n, 1));
}

} // namespace

void registerHistogramFilter()
{
    static const FilterDescription description{
        .name = "CIHistogram",
        .displayName = "Histogram",
        .categories = {"CICategoryReduction", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputBuckets", "CIAttributeTypeInteger", 256.0, 1.0, double(kMaximumBuckets)),
                   numberInput("inputQuality", "CIAttributeTypeScalar", 1.0, 0.0, 1.0),
                   numberInput("inputScale", "CIAttributeTypeScalar", 1.0, 0.0, 100.0),
                   numberInput("inputRangeMin", "CIAttributeTypeScalar", 0.0, 0.0, 1.0),
                   numberInput("inputRangeMax", "CIAttributeTypeScalar", 1.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, histogramOutput);
}

} // namespace ci
