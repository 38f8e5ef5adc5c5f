// Compiled once per SIMD target; the dispatchers at the end pick the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each target being compiled, so this path
// must keep naming this very file. Everything inside HWY_NAMESPACE is built once per target, while
// the block under HWY_ONCE is built a single time and holds the functions callers reach. Each row
// kernel cuts its float count into wide blocks, then single vectors, then whole pixels.
#define HWY_TARGET_INCLUDE "ci/ConvolutionKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "ci/ConvolutionKernels.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace ci::convolution::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Rows are whole pixels: a tail shorter than a full vector is done four
// floats at a time.
using PixelTag = hn::CappedTag<float, 4>;

// Columns are done a few vectors at a time so that several independent
// multiply-add chains are in flight.
constexpr int kColumnVectors = 4;

// Loops over those few vectors (and the two filter sections) must unroll, or
// their accumulators live in memory instead of registers.
#define ZV_UNROLLED _Pragma("GCC unroll 8")

// Makes B vectors of output starting at float i. The sums stay in registers across all taps and
// are stored once at the end, so with Add the old output is read first and merely seeds them. With
// no taps the block becomes zeros, or keeps its contents under Add.
template <class D, int B, bool Add = false>
void weightedSumBlock(D d, float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t i)
{
    using V = hn::Vec<D>;
    const std::size_t n = hn::Lanes(d);
    V sum[B];
    ZV_UNROLLED
    for (int b = 0; b < B; ++b)
        sum[b] = Add ? hn::LoadU(d, out + i + b * n) : hn::Zero(d);
    for (int t = 0; t < taps; ++t) {
        const V w = hn::Set(d, weights[t]);
        const float* row = inputs[t] + i;
        ZV_UNROLLED
        for (int b = 0; b < B; ++b)
            sum[b] = hn::MulAdd(w, hn::LoadU(d, row + b * n), sum[b]);
    }
    ZV_UNROLLED
    for (int b = 0; b < B; ++b)
        hn::StoreU(sum[b], d, out + i + b * n);
}

// A weighted sum's chain is one multiply-add a tap, each waiting on the one
// before: enough of them side by side to keep both multiply-add units busy
// over the latency.
constexpr int kSumVectors = 8;

// Covers count in ever smaller steps. With 8-float vectors and count = 108, one block of 64 floats
// reaches 64, one of 32 reaches 96, a single vector reaches 104 and the pixel loop does the last
// 4.
template <bool Add>
void weightedSumOver(float* out, const float* const* inputs, const float* weights, int taps, std::size_t count)
{
    const hn::ScalableTag<float> d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + kSumVectors * n <= count; i += kSumVectors * n)
        weightedSumBlock<decltype(d), kSumVectors, Add>(d, out, inputs, weights, taps, i);
    for (; i + kColumnVectors * n <= count; i += kColumnVectors * n)
        weightedSumBlock<decltype(d), kColumnVectors, Add>(d, out, inputs, weights, taps, i);
    for (; i + n <= count; i += n)
        weightedSumBlock<decltype(d), 1, Add>(d, out, inputs, weights, taps, i);
    // The step is Lanes(d4) and not a literal 4 because the tag is only capped at 4: a target with
    // one-float vectors takes four steps a pixel.
    const PixelTag d4;
    for (; i < count; i += hn::Lanes(d4))
        weightedSumBlock<PixelTag, 1, Add>(d4, out, inputs, weights, taps, i);
}

void WeightedSum(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count)
{
    weightedSumOver<false>(out, inputs, weights, taps, count);
}

void WeightedSumAdd(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count)
{
    weightedSumOver<true>(out, inputs, weights, taps, count);
}

// Runs both passes over the full height for B vectors starting at float col. The forward pass
// writes the outputs and the backward pass reads the inputs again while adding to them, so an
// output row must not share memory with an input row.
template <class D, int B>
void recursiveColumns(D d, const float* const* inputs, float* const* outputs, int rows,
    std::size_t col, const RecursiveFilter& filter)
{
    using V = hn::Vec<D>;
    const std::size_t n = hn::Lanes(d);
    V b0[2], b1[2], c1[2], c2[2], a1[2], a2[2];
    ZV_UNROLLED
    for (int k = 0; k < 2; ++k) {
        const RecursiveSection& s = filter.sections[k];
        b0[k] = hn::Set(d, s.b0);
        b1[k] = hn::Set(d, s.b1);
        c1[k] = hn::Set(d, s.c1);
        c2[k] = hn::Set(d, s.c2);
        a1[k] = hn::Set(d, s.a1);
        a2[k] = hn::Set(d, s.a2);
    }

    // Forward: the state before row 0 is the steady state of a constant
    // input equal to row 0.
    V x1[B], y1[2][B], y2[2][B];
    // For a constant input each section settles at causalGain times that input, so starting both
    // past outputs there avoids a transient at the edge. With row 0 at 0.5 and a gain of 0.3, both
    // start at 0.15.
    ZV_UNROLLED
    for (int b = 0; b < B; ++b) {
        x1[b] = hn::LoadU(d, inputs[0] + col + b * n);
        ZV_UNROLLED
        for (int k = 0; k < 2; ++k)
            y1[k][b] = y2[k][b] = hn::Mul(x1[b], hn::Set(d, filter.sections[k].causalGain));
    }
    for (int r = 0; r < rows; ++r) {
        const float* in = inputs[r] + col;
        float* out = outputs[r];
        ZV_UNROLLED
        for (int b = 0; b < B; ++b) {
            const V x = hn::LoadU(d, in + b * n);
            V sum = hn::Zero(d);
            ZV_UNROLLED
            for (int k = 0; k < 2; ++k) {
                // Each section computes y[n] = b0 x[n] + b1 x[n - 1] - a1 y[n - 1] - a2 y[n - 2];
                // the two sections run in parallel on the same input and their outputs are added.
                V y = hn::MulAdd(b0[k], x, hn::Mul(b1[k], x1[b]));
                y = hn::NegMulAdd(a2[k], y2[k][b], y);
                // The newest output enters last, so just this multiply-add separates one row's
                // result from the next in the dependency chain.
                y = hn::NegMulAdd(a1[k], y1[k][b], y);
                y2[k][b] = y1[k][b];
                y1[k][b] = y;
                sum = hn::Add(sum, y);
            }
            // Moved on only after both sections have used the previous input. A row without an
            // output still advances the state; only its store is skipped.
            x1[b] = x;
            if (out)
                hn::StoreU(sum, d, out + col + b * n);
        }
    }

    // Backward, from the steady state of the last row repeated.
    V xa1[B], xa2[B];
    ZV_UNROLLED
    for (int b = 0; b < B; ++b) {
        // xa1 and xa2 stand for the inputs one and two rows further down, which past the end are
        // both the last row.
        xa1[b] = xa2[b] = hn::LoadU(d, inputs[rows - 1] + col + b * n);
        ZV_UNROLLED
        for (int k = 0; k < 2; ++k)
            y1[k][b] = y2[k][b] = hn::Mul(xa1[b], hn::Set(d, filter.sections[k].anticausalGain));
    }
    for (int r = rows - 1; r >= 0; --r) {
        const float* in = inputs[r] + col;
        float* out = outputs[r];
        ZV_UNROLLED
        for (int b = 0; b < B; ++b) {
            V sum = hn::Zero(d);
            ZV_UNROLLED
            for (int k = 0; k < 2; ++k) {
                // The backward part at row r uses rows r + 1 and r + 2 but not r itself, whose
                // share the forward pass already added through b0. That is why row r is loaded
                // into xa1 only after the sum is stored.
                V y = hn::MulAdd(c1[k], xa1[b], hn::Mul(c2[k], xa2[b]));
                y = hn::NegMulAdd(a2[k], y2[k][b], y);
                y = hn::NegMulAdd(a1[k], y1[k][b], y);
                y2[k][b] = y1[k][b];
                y1[k][b] = y;
                sum = hn::Add(sum, y);
            }
            if (out) {
                float* p = out + col + b * n;
                // Adds to what the forward pass stored, so that pass must have finished with this
                // row.
                hn::StoreU(hn::Add(hn::LoadU(d, p), sum), d, p);
            }
            xa2[b] = xa1[b];
            xa1[b] = hn::LoadU(d, in + b * n);
        }
    }
}

// Cuts the width into strips that each run the whole height with their own state, so disjoint
// ranges of floats can be filtered independently.
void RecursiveFilterRows(const float* const* inputs, float* const* outputs, int rows,
    std::size_t first, std::size_t count, const RecursiveFilter& filter)
{
    // The starting states read the first and the last row, so at least one must exist.
    if (rows <= 0)
        return;
    const hn::ScalableTag<float> d;
    const std::size_t n = hn::Lanes(d);
    const std::size_t end = first + count;
    std::size_t i = first;
    for (; i + kColumnVectors * n <= end; i += kColumnVectors * n)
        recursiveColumns<decltype(d), kColumnVectors>(d, inputs, outputs, rows, i, filter);
    for (; i + n <= end; i += n)
        recursiveColumns<decltype(d), 1>(d, inputs, outputs, rows, i, filter);
    const PixelTag d4;
    for (; i < end; i += hn::Lanes(d4))
        recursiveColumns<PixelTag, 1>(d4, inputs, outputs, rows, i, filter);
}

// Keeps a running sum, so the cost of a row does not depend on the box size. With whole = 2,
// fraction = 0.5 and scale = 1/6, five full rows and two half rows weigh 6 together, and a
// constant input comes out unchanged.
template <class D, int B>
void boxColumns(D d, const float* const* inputs, float* const* outputs, int rows, int whole,
    float fraction, float scale, std::size_t col)
{
    using V = hn::Vec<D>;
    const std::size_t n = hn::Lanes(d);
    const int reach = whole + 1;
    // The first row written needs reach rows on both sides of it: with whole = 2, reach is 3 and 7
    // rows give exactly one output, row 3. With fewer, no output row is touched.
    if (rows <= 2 * reach)
        return;
    const V f = hn::Set(d, fraction);
    const V s = hn::Set(d, scale);
    // sum holds inputs[r - whole .. r + whole] for the row r being written.
    V sum[B];
    ZV_UNROLLED
    for (int b = 0; b < B; ++b) {
        // The window of the first output row, r = reach, spans inputs 1 to 2 * whole + 1; input 0
        // is only its fractional edge.
        sum[b] = hn::Zero(d);
        for (int r = reach - whole; r <= reach + whole; ++r)
            sum[b] = hn::Add(sum[b], hn::LoadU(d, inputs[r] + col + b * n));
    }
    for (int r = reach; r < rows - reach; ++r) {
        const float* leaving = inputs[r - whole] + col;
        const float* outer0 = inputs[r - reach] + col;
        const float* outer1 = inputs[r + reach] + col;
        float* out = outputs[r];
        ZV_UNROLLED
        for (int b = 0; b < B; ++b) {
            // This row is used twice: as the fractional lower edge of row r, and then as a full
            // member of the window of row r + 1.
            const V entering = hn::LoadU(d, outer1 + b * n);
            if (out) {
                const V edge = hn::Add(hn::LoadU(d, outer0 + b * n), entering);
                hn::StoreU(hn::Mul(hn::MulAdd(f, edge, sum[b]), s), d, out + col + b * n);
            }
            // Slides the window after the output is made, and also for rows whose output is null.
            // With whole = 2 at r = 3 the sum holds rows 1 to 5; adding row 6 and taking off row 1
            // leaves rows 2 to 6 for r = 4.
            sum[b] = hn::Sub(hn::Add(sum[b], entering), hn::LoadU(d, leaving + b * n));
        }
    }
}

// Each strip builds its sum afresh from the first rows, so nothing carries over between strips or
// calls.
void BoxSumRows(const float* const* inputs, float* const* outputs, int rows, int whole,
    float fraction, float scale, std::size_t first, std::size_t count)
{
    const hn::ScalableTag<float> d;
    const std::size_t n = hn::Lanes(d);
    const std::size_t end = first + count;
    std::size_t i = first;
    for (; i + kColumnVectors * n <= end; i += kColumnVectors * n)
        boxColumns<decltype(d), kColumnVectors>(d, inputs, outputs, rows, whole, fraction, scale, i);
    for (; i + n <= end; i += n)
        boxColumns<decltype(d), 1>(d, inputs, outputs, rows, whole, fraction, scale, i);
    const PixelTag d4;
    for (; i < end; i += hn::Lanes(d4))
        boxColumns<PixelTag, 1>(d4, inputs, outputs, rows, whole, fraction, scale, i);
}

// Since a pixel's luma fills all four of its floats, the comparison masks whole pixels: the four
// channels are taken or dropped together and share one count.
template <class D>
void selectiveMeanBlock(D d, float* out, const float* const* rows, const float* const* lumas, float threshold,
    std::size_t i)
{
    using V = hn::Vec<D>;
    // The pixel itself, then each neighbour whose luma is near enough.
    const std::size_t centre = i + 4;
    // The rows begin one pixel to the left of the output, so the pixel itself sits 4 floats on
    // from i.
    const V own = hn::LoadU(d, lumas[1] + centre);
    const V limit = hn::Set(d, threshold);
    const V one = hn::Set(d, 1.0f);
    V sum = hn::LoadU(d, rows[1] + centre);
    V count = one;
    ZV_UNROLLED
    for (int j = 0; j < 3; ++j)
        ZV_UNROLLED
        for (int k = 0; k < 3; ++k) {
            // The centre is already in sum and count. Starting from it keeps the divisor at 1 or
            // more, even for a threshold of 0, where the strict comparison rejects every neighbour
            // and the pixel passes unchanged.
            if (j == 1 && k == 1)
                continue;
            // k = 0, 1, 2 reads the pixel to the left, the same column and the pixel to the right,
            // so the source rows must hold two pixels more than the output.
            const std::size_t at = i + std::size_t(k) * 4;
            const auto near = hn::Lt(hn::Abs(hn::Sub(hn::LoadU(d, lumas[j] + at), own)), limit);
            sum = hn::Add(sum, hn::IfThenElseZero(near, hn::LoadU(d, rows[j] + at)));
            count = hn::Add(count, hn::IfThenElseZero(near, one));
        }
    hn::StoreU(hn::Div(sum, count), d, out + i);
}

void SelectiveMeanRow(float* out, const float* const* rows, const float* const* lumas, float threshold,
    std::size_t count)
{
    const hn::ScalableTag<float> d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n)
        selectiveMeanBlock(d, out, rows, lumas, threshold, i);
    const PixelTag d4;
    for (; i < count; i += hn::Lanes(d4))
        selectiveMeanBlock(d4, out, rows, lumas, threshold, i);
}

// A premultiplied pixel of (1.2, 0.5, -0.1, 0.8) becomes (0.8, 0.5, 0, 0.8).
void ClampPremultiplied(float* pixels, std::size_t count)
{
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    // A vector holds whole pixels, so each lane finds its pixel's alpha in
    // lane 3 of its 128-bit block.
    const hn::ScalableTag<float> d;
    const std::size_t n = hn::Lanes(d);
    for (; i + n <= count; i += n) {
        const auto v = hn::Max(hn::LoadU(d, pixels + i), hn::Zero(d));
        const auto alpha = hn::Min(hn::Broadcast<3>(v), hn::Set(d, 1.0f));
        // The alpha lane needs no special case: its minimum with the limited alpha is that alpha.
        hn::StoreU(hn::Min(v, alpha), d, pixels + i);
    }
#endif
    // Finishes what the vectors left, and does all the work on the scalar target, which has no
    // 4-lane block to broadcast from. Alpha is clamped first because it is the upper bound of the
    // colours.
    for (; i < count; i += 4) {
        float* p = pixels + i;
        const float alpha = std::clamp(p[3], 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            p[c] = std::clamp(p[c], 0.0f, alpha);
        p[3] = alpha;
    }
}

} // namespace ci::convolution::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci::convolution {

// Each export builds a table of one kernel's compiled targets, from which HWY_DYNAMIC_DISPATCH
// picks at the call. A new kernel needs its function in HWY_NAMESPACE, an export here and a
// dispatcher below.
HWY_EXPORT(WeightedSum);
HWY_EXPORT(WeightedSumAdd);
HWY_EXPORT(RecursiveFilterRows);
HWY_EXPORT(BoxSumRows);
HWY_EXPORT(ClampPremultiplied);
HWY_EXPORT(SelectiveMeanRow);

// The target is looked up once per call and not per vector, so long rows make the lookup cheap.
void weightedSum(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(WeightedSum)(out, inputs, weights, taps, count);
}

void weightedSumAdd(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(WeightedSumAdd)(out, inputs, weights, taps, count);
}

void recursiveFilterRows(const float* const* inputs, float* const* outputs, int rows,
    std::size_t first, std::size_t count, const RecursiveFilter& filter)
{
    HWY_DYNAMIC_DISPATCH(RecursiveFilterRows)(inputs, outputs, rows, first, count, filter);
}

void boxSumRows(const float* const* inputs, float* const* outputs, int rows, int whole,
    float fraction, float scale, std::size_t first, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(BoxSumRows)(inputs, outputs, rows, whole, fraction, scale, first, count);
}

void clampPremultiplied(float* pixels, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(ClampPremultiplied)(pixels, count);
}

void selectiveMeanRow(float* out, const float* const rows[3], const float* const lumas[3], float threshold,
    std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(SelectiveMeanRow)(out, rows, lumas, threshold, count);
}

} // namespace ci::convolution
#endif
