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
#include "ci/Reduction.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ci {
namespace {

constexpr int kMaximumBuckets = 2048;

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
