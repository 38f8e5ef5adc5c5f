// Lanczos-3 resampling, the scaling of Convolution.h.

#include "ci/ConvolutionSupport.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionKernels.h"

#include <cmath>
#include <numbers>

namespace ci {

namespace {

using namespace convolution;

constexpr int kLanczosLobes = 3;

// For each output pixel along one axis, the first source pixel it reads and
// `taps` normalised weights from there on.
struct AxisWeights {
    // The weight of source pixel first[i] + t for output i is weights[i * taps + t]; every output
    // has the same number of taps.
    int taps = 0;
    std::vector<int> first;
    std::vector<float> weights;
};

struct LanczosGeometry {
    double support; // in source pixels, either side of the centre
    double stretch; // source distance to kernel argument
    int taps;
};

// Shrinking widens the kernel so that it also filters; enlarging keeps it at 3 source pixels. A
// scale of 0.5 gives stretch 0.5, support 6 and 13 taps, a scale of 2 gives 1, 3 and 7. The sign
// of the scale plays no part here, but zero would divide by zero, so scales are checked
// beforehand.
LanczosGeometry lanczosGeometry(double scale)
{
    const double stretch = std::min(1.0, std::fabs(scale));
    const double support = kLanczosLobes / stretch;
    return {support, stretch, int(std::ceil(2 * support)) + 1};
}

// The first source pixel whose centre lies within the support of output i.
int lanczosFirstTap(int i, double scale, double support)
{
    // Kept well inside int range for extreme positions and scales.
    const double centre = std::clamp((i + 0.5) / scale, -1e9, 1e9);
    // For i = 0 at scale 0.5 the centre is 1 and the support 6, giving floor(-5.5) + 1 = -5. That
    // pixel's centre, -4.5, lies inside the edge at -5, while pixel -6 at -5.5 does not.
    return int(std::floor(centre - support - 0.5)) + 1;
}

// Builds the weights for outputs [outputFirst, outputEnd), in double until they are normalised. An
// empty or reversed range yields empty lists.
AxisWeights lanczosAxis(int outputFirst, int outputEnd, double scale)
{
    const LanczosGeometry g = lanczosGeometry(scale);
    AxisWeights axis;
    axis.taps = g.taps;
    const int count = std::max(0, outputEnd - outputFirst);
    axis.first.resize(std::size_t(count));
    axis.weights.resize(std::size_t(count) * std::size_t(g.taps));
    std::vector<double> w(std::size_t(g.taps));
    // The taps' arguments step by `stretch`, so their sines come from two
    // rotations instead of two sine calls per tap.
    const double step = std::numbers::pi * g.stretch;
    // sinA follows sin(pi x) and sinB follows sin(pi x / 3); each tap turns them by a fixed angle
    // using the addition formulas.
    const double cosStep = std::cos(step), sinStep = std::sin(step);
    const double cosThird = std::cos(step / kLanczosLobes), sinThird = std::sin(step / kLanczosLobes);
    for (int i = 0; i < count; ++i) {
        const double centre = (outputFirst + i + 0.5) / scale;
        const int first = lanczosFirstTap(outputFirst + i, scale, g.support);
        const double x0 = (first + 0.5 - centre) * g.stretch;
        const double angle = std::numbers::pi * x0;
        double sinA = std::sin(angle), cosA = std::cos(angle);
        double sinB = std::sin(angle / kLanczosLobes), cosB = std::cos(angle / kLanczosLobes);
        double sum = 0;
        for (int t = 0; t < g.taps; ++t) {
            const double x = x0 + t * g.stretch;
            // The weight is sinc(x) * sinc(x / 3), for instance about 0.61 at x = 0.5. At x = 0
            // the quotient would be 0 / 0, so its limit 1 is set directly; from 3 on the weight
            // stays 0, which covers the spare tap.
            double value = 0;
            if (std::fabs(x) < 1e-9)
                value = 1;
            else if (std::fabs(x) < kLanczosLobes)
                value = kLanczosLobes * sinA * sinB / (std::numbers::pi * std::numbers::pi * x * x);
            w[std::size_t(t)] = value;
            sum += value;
            // The new sine waits in a temporary because the cosine's update still needs the old
            // one.
            const double nextA = sinA * cosStep + cosA * sinStep;
            cosA = cosA * cosStep - sinA * sinStep;
            sinA = nextA;
            const double nextB = sinB * cosThird + cosB * sinThird;
            cosB = cosB * cosThird - sinB * sinThird;
            sinB = nextB;
        }
        // Dividing by the sum below keeps a constant input constant. The sum includes taps that
        // may fall outside the source, so near an edge the missing ones count as transparent
        // instead of being shared out among the rest.
        axis.first[std::size_t(i)] = first;
        for (int t = 0; t < g.taps; ++t)
            axis.weights[std::size_t(i) * std::size_t(g.taps) + std::size_t(t)] = float(w[std::size_t(t)] / sum);
    }
    return axis;
}

// Source columns [first, end) that the destination reads, within the source.
PixelSpan clippedSpan(const AxisWeights& axis, int sourceFirst, int sourceEnd)
{
    if (axis.first.empty())
        return {0, 0};
    // Both extremes are searched for because a negative scale makes the first taps descend as the
    // output advances.
    const auto [lo, hi] = std::minmax_element(axis.first.begin(), axis.first.end());
    const int first = std::max(*lo, sourceFirst);
    const int end = std::min(*hi + axis.taps, sourceEnd);
    return first < end ? PixelSpan{first, end} : PixelSpan{0, 0};
}

// The kernel's negative lobes can push a sum below 0 or a colour above its alpha, so the finished
// pixel is brought back into range.
void clampPremultipliedReference(float* p)
{
    const float alpha = std::clamp(p[3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        p[c] = std::clamp(p[c], 0.0f, alpha);
    p[3] = alpha;
}

// Plain loops for the same two passes as lanczosFast: columns are summed into a scratch area
// first, then rows. Taps outside the source are skipped, which equals reading transparent pixels.
void lanczosReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    const AxisWeights& columns, const AxisWeights& rows)
{
    const PixelSpan cx = clippedSpan(columns, s.x, s.x + s.width);
    Scratch vertical(cx.end - cx.first, d.height);
    // The vertical pass accumulates with +=, so it has to start from zeros.
    vertical.clear();
    for (int r = 0; r < d.height; ++r) {
        for (int t = 0; t < rows.taps; ++t) {
            const int sy = rows.first[std::size_t(r)] + t;
            if (sy < s.y || sy >= s.y + s.height)
                continue;
            const float w = rows.weights[std::size_t(r) * std::size_t(rows.taps) + std::size_t(t)];
            for (int x = cx.first; x < cx.end; ++x)
                for (int c = 0; c < 4; ++c)
                    vertical.row(r)[(x - cx.first) * 4 + c] += w * s.pixelAt(x, sy)[c];
        }
    }
    for (int r = 0; r < d.height; ++r) {
        for (int i = 0; i < d.width; ++i) {
            float sum[4] = {0, 0, 0, 0};
            for (int t = 0; t < columns.taps; ++t) {
                const int sx = columns.first[std::size_t(i)] + t;
                if (sx < cx.first || sx >= cx.end)
                    continue;
                const float w = columns.weights[std::size_t(i) * std::size_t(columns.taps) + std::size_t(t)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * vertical.row(r)[(sx - cx.first) * 4 + c];
            }
            clampPremultipliedReference(sum);
            std::memcpy(d.pixelAt(d.x + i, d.y + r), sum, sizeof sum);
        }
    }
}

// Gathers the taps of output i that fall inside [first, end) as row pointers
// and weights; answers how many.
int gatherTaps(const AxisWeights& axis, int i, int first, int end, auto rowAt, const float** rows,
    float* weights)
{
    // Kept taps are packed from index 0, so both arrays need room for axis.taps entries. At scale
    // 0.5 output 0 has taps -5 to 7; with a source starting at 0, five fall outside and the last
    // has weight 0, leaving 7.
    int used = 0;
    for (int t = 0; t < axis.taps; ++t) {
        const int p = axis.first[std::size_t(i)] + t;
        const float w = axis.weights[std::size_t(i) * std::size_t(axis.taps) + std::size_t(t)];
        if (p < first || p >= end || w == 0.0f)
            continue;
        rows[used] = rowAt(p);
        weights[used] = w;
        ++used;
    }
    return used;
}

void lanczosFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    const AxisWeights& columns, const AxisWeights& rows)
{
    // Vertical first: the horizontal pass, done down a transposed copy as
    // well, then has only the destination's rows to make.
    const PixelSpan cx = clippedSpan(columns, s.x, s.x + s.width);
    const int spanWidth = cx.end - cx.first;
    Scratch vertical(spanWidth, d.height);
    forRows(d.height, std::size_t(spanWidth) * std::size_t(d.height), [&](int firstRow, int endRow) {
        // The tap lists are made inside the lambda so that each range of rows fills its own.
        auto in = std::vector<const float*>(std::size_t(rows.taps));
        auto w = std::vector<float>(std::size_t(rows.taps));
        for (int r = firstRow; r < endRow; ++r) {
            const int used = gatherTaps(rows, r, s.y, s.y + s.height,
                [&](int sy) { return s.pixelAt(cx.first, sy); }, in.data(), w.data());
            if (used > 0)
                weightedSum(vertical.row(r), in.data(), w.data(), used, std::size_t(spanWidth) * 4);
            else
                std::memset(vertical.row(r), 0, std::size_t(spanWidth) * 16);
        }
    });
    // Row k holds source column cx.first + k, so the horizontal pass too becomes a weighted sum of
    // whole rows.
    Scratch transposed(d.height, spanWidth);
    transposePixels(vertical, spanWidth, d.height, transposed.row(0),
        transposed.stride);
    Scratch horizontal(d.height, d.width);
    forRows(d.width, std::size_t(d.width) * std::size_t(d.height), [&](int firstColumn, int endColumn) {
        auto in = std::vector<const float*>(std::size_t(columns.taps));
        auto w = std::vector<float>(std::size_t(columns.taps));
        for (int i = firstColumn; i < endColumn; ++i) {
            const int used = gatherTaps(columns, i, cx.first, cx.end,
                [&](int sx) { return transposed.row(sx - cx.first); }, in.data(), w.data());
            float* out = horizontal.row(i);
            // Nothing else writes this row, so an output column without taps must be zeroed here.
            if (used == 0) {
                std::memset(out, 0, std::size_t(d.height) * 16);
                continue;
            }
            weightedSum(out, in.data(), w.data(), used, std::size_t(d.height) * 4);
            // Clamping waits for the second pass: the values between the passes may be negative or
            // too large, and cutting them there would change the result.
            clampPremultiplied(out, std::size_t(d.height) * 4);
        }
    });
    transposePixels(horizontal, d.height, d.width, d.pixels, d.rowStride);
}

} // namespace

// Negative scales pass and mirror the image. The lower bound on the magnitude also bounds the
// taps, which grow as 6 / |scale|.
bool isUsableLanczosScale(double scale)
{
    return std::isfinite(scale) && std::fabs(scale) >= minimumLanczosScale;
}

PixelSpan lanczosSourceSpan(int outputFirst, int outputEnd, double scale)
{
    if (outputEnd <= outputFirst || !isUsableLanczosScale(scale))
        return {0, 0};
    const LanczosGeometry g = lanczosGeometry(scale);
    // First taps move in one direction along the output, so its two end pixels bound the whole
    // span. Outputs 0 to 3 at scale 0.5 start at -5 and 1, giving [-5, 14) with 13 taps. The span
    // is not clipped to any source.
    const int a = lanczosFirstTap(outputFirst, scale, g.support);
    const int b = lanczosFirstTap(outputEnd - 1, scale, g.support);
    return {std::min(a, b), std::max(a, b) + g.taps};
}

void lanczosScale(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double scaleX, double scaleY, ConvolutionPath path)
{
    if (isEmpty(destination))
        return;
    // The destination is still cleared in these cases, so the caller gets transparent pixels and
    // not old contents. The scales must pass this check before lanczosAxis divides by them.
    if (isEmpty(source) || !isUsableLanczosScale(scaleX) || !isUsableLanczosScale(scaleY)) {
        clearRegion(destination);
        return;
    }
    const AxisWeights columns = lanczosAxis(destination.x, destination.x + destination.width, scaleX);
    const AxisWeights rows = lanczosAxis(destination.y, destination.y + destination.height, scaleY);
    // Only the columns need this early exit, which spares both paths a scratch area of zero width;
    // output rows that miss the source come out as zeros in the vertical pass.
    const PixelSpan read = clippedSpan(columns, source.x, source.x + source.width);
    if (read.first >= read.end) {
        clearRegion(destination);
        return;
    }
    if (path == ConvolutionPath::Reference)
        lanczosReference(source, destination, columns, rows);
    else
        lanczosFast(source, destination, columns, rows);
}

} // namespace ci
