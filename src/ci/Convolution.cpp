// The Gaussian and box blurs of Convolution.h.

#include "ci/ConvolutionSupport.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionKernels.h"

#include <cmath>
#include <complex>

namespace ci {

namespace {

using namespace convolution;

// Below this sigma the sampled kernel costs less than the recursive filter.
constexpr double kRecursiveSigma = 3.0;

// ---- Gaussian kernel ----

std::vector<double> gaussianKernel(double sigma)
{
    // Needs sigma above 0, since the exponent below divides by its square. The weights run from
    // -reach to reach, so sigma 2 gives a reach of 6 and 13 weights, with the centre at index 6.
    const int reach = gaussianBlurReach(sigma);
    std::vector<double> w(std::size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        w[std::size_t(i + reach)] = std::exp(-double(i) * i / (2 * sigma * sigma));
        sum += w[std::size_t(i + reach)];
    }
    // Cutting off the tails loses some of the sum, so dividing by what was kept makes the weights
    // add up to 1 and a flat area keeps its value.
    for (double& v : w)
        v /= sum;
    return w;
}

// Deriche's fourth-order approximation of the Gaussian, written as two
// conjugate pole pairs, each a second-order section: h(n) = sum over pairs of
// 2 Re(alpha r^|n|), r = exp(-lambda / sigma). Second-order sections keep
// large sigmas (poles near 1) accurate in single precision.
RecursiveFilter recursiveGaussianFilter(double sigma)
{
    using Complex = std::complex<double>;
    static const Complex alpha[2] = {{1.6797292232361107, 3.7348298269103580},
        {-0.6802783501806897, -0.2598300478959625}};
    static const Complex lambda[2] = {{1.7831906544515104, 0.6318113174569493},
        {1.7228297663338028, 1.9969276832487770}};

    // Coefficients stay in double precision here because the gain that scales them is known only
    // after both pairs are done. The b terms drive the forward pass, the c terms the backward
    // pass, and both share the feedback a1 and a2.
    struct Section {
        double b0, b1, c1, c2, a1, a2;
    } sections[2];
    double gain = 0;
    for (int k = 0; k < 2; ++k) {
        const Complex r = std::exp(-lambda[k] / sigma);
        Section& s = sections[k];
        s.b0 = 2 * alpha[k].real();
        s.b1 = -2 * (alpha[k] * std::conj(r)).real();
        // The backward half starts at n = 1, one step away from the pixel. The forward half
        // already holds n = 0, so the centre is counted once.
        s.c1 = 2 * (alpha[k] * r).real();
        s.c2 = -2 * alpha[k].real() * std::norm(r);
        s.a1 = -2 * r.real();
        s.a2 = std::norm(r);
        // Adds this section's response to a constant input of 1, over both directions. Dividing
        // the b and c terms by the total makes the whole filter pass a constant unchanged; a1 and
        // a2 set the decay and must not be scaled.
        gain += (s.b0 + s.b1 + s.c1 + s.c2) / (1 + s.a1 + s.a2);
    }
    RecursiveFilter filter;
    for (int k = 0; k < 2; ++k) {
        const Section& s = sections[k];
        const double denominator = 1 + s.a1 + s.a2;
        // The last two values are what each direction settles at for a constant input of 1. The
        // filter starts from them, and over both sections and directions they add up to 1.
        filter.sections[k] = RecursiveSection{float(s.b0 / gain), float(s.b1 / gain),
            float(s.c1 / gain), float(s.c2 / gain), float(s.a1), float(s.a2),
            float((s.b0 + s.b1) / gain / denominator), float((s.c1 + s.c2) / gain / denominator)};
    }
    return filter;
}

// One line through the recursive filter, as the fast path does it, in
// double precision: the reference.
void recursiveFilterLine(std::vector<double>& line, const RecursiveFilter& filter)
{
    const std::size_t n = line.size();
    if (n == 0)
        return;
    std::vector<double> out(n, 0.0);
    for (const RecursiveSection& s : filter.sections) {
        // Starts as if line[0] had gone on forever before the line: the earlier input is line[0]
        // and the earlier outputs are their settled value. A leading zero therefore starts the
        // filter at rest.
        double x1 = line[0], y1 = line[0] * s.causalGain, y2 = y1;
        for (std::size_t i = 0; i < n; ++i) {
            const double y = s.b0 * line[i] + s.b1 * x1 - s.a1 * y1 - s.a2 * y2;
            y2 = y1;
            y1 = y;
            x1 = line[i];
            // Both sections and both directions add into `out`, while `line` must stay unchanged
            // until the end because each pass reads the original input.
            out[i] += y;
        }
        // The backward pass starts the same way from the last value. Each step uses the two inputs
        // after position i, so line[i] is taken into xa1 only once that step's output is computed.
        double xa1 = line[n - 1], xa2 = xa1;
        y1 = y2 = xa1 * s.anticausalGain;
        for (std::size_t i = n; i-- > 0;) {
            const double y = s.c1 * xa1 + s.c2 * xa2 - s.a1 * y1 - s.a2 * y2;
            y2 = y1;
            y1 = y;
            xa2 = xa1;
            xa1 = line[i];
            out[i] += y;
        }
    }
    line.swap(out);
}

// The span of positions a recursive pass runs over along one axis: the source
// and destination together, with one transparent position before and after a
// transparent edge so the filter starts and ends at rest.
struct RecursiveSpan {
    int first;
    int end;
};
// The span covers the whole source even where the destination is smaller, as every source position
// affects every output of a recursion. Source 0 to 10 and destination 2 to 8 with transparent
// edges give -1 to 11; with both edges continuing, 0 to 10. It also contains the destination, so
// offsets from `first` are valid indices for each destination position.
RecursiveSpan recursiveSpan(int sourceFirst, int sourceEnd, int destinationFirst,
    int destinationEnd, bool firstContinues, bool endContinues)
{
    return {std::min(sourceFirst - (firstContinues ? 0 : 1), destinationFirst),
        std::max(sourceEnd + (endContinues ? 0 : 1), destinationEnd)};
}

// The input row at position p of a span: a source row, the repeated edge row
// where the source continues, or zeros.
const float* spanRow(int p, int sourceFirst, int sourceEnd, bool firstContinues, bool endContinues,
    const float* zeros, auto sourceRow)
{
    // `sourceRow` is called only with positions inside the source, so it needs no bounds check,
    // but the source must not be empty. `zeros` has to be as long as a source row.
    if (p < sourceFirst)
        return firstContinues ? sourceRow(sourceFirst) : zeros;
    if (p >= sourceEnd)
        return endContinues ? sourceRow(sourceEnd - 1) : zeros;
    return sourceRow(p);
}

// Filters one channel of one column or row at a time with recursiveFilterLine. It uses the same
// spans and edge rules as recursiveBlurFast, so a change to either belongs in both.
void recursiveBlurReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    const RecursiveFilter& filter, SourceEdges edges)
{
    const RecursiveSpan ys = recursiveSpan(s.y, s.y + s.height, d.y, d.y + d.height,
        edges.minYContinues, edges.maxYContinues);
    const RecursiveSpan xs = recursiveSpan(s.x, s.x + s.width, d.x, d.x + d.width,
        edges.minXContinues, edges.maxXContinues);
    auto sourceValue = [&](int x, int y, int c) {
        // The clamped row is used only where the edge continues, and there it repeats the edge
        // row. Past a transparent edge the next test returns 0 first.
        const int cy = std::clamp(y, s.y, s.y + s.height - 1);
        if ((y < s.y && !edges.minYContinues) || (y >= s.y + s.height && !edges.maxYContinues))
            return 0.0;
        return double(s.pixelAt(x, cy)[c]);
    };
    // Down the source columns into the destination rows.
    Scratch vertical(s.width, d.height);
    std::vector<double> line;
    for (int x = s.x; x < s.x + s.width; ++x) {
        for (int c = 0; c < 4; ++c) {
            line.clear();
            for (int y = ys.first; y < ys.end; ++y)
                line.push_back(sourceValue(x, y, c));
            recursiveFilterLine(line, filter);
            // The line begins at ys.first, not at the destination, hence the offset. Only
            // destination rows are kept, though the filter had to run over the whole span.
            for (int y = d.y; y < d.y + d.height; ++y)
                vertical.row(y - d.y)[(x - s.x) * 4 + c] = float(line[std::size_t(y - ys.first)]);
        }
    }
    // Then along the rows.
    for (int y = 0; y < d.height; ++y) {
        for (int c = 0; c < 4; ++c) {
            line.clear();
            for (int x = xs.first; x < xs.end; ++x) {
                // `vertical` holds just the source's columns, so this pass applies the left and
                // right edge rules itself, as sourceValue did for top and bottom.
                const bool before = x < s.x, after = x >= s.x + s.width;
                if ((before && !edges.minXContinues) || (after && !edges.maxXContinues)) {
                    line.push_back(0.0);
                    continue;
                }
                const int cx = std::clamp(x, s.x, s.x + s.width - 1) - s.x;
                line.push_back(vertical.row(y)[cx * 4 + c]);
            }
            recursiveFilterLine(line, filter);
            for (int x = d.x; x < d.x + d.width; ++x)
                d.pixelAt(x, d.y + y)[c] = float(line[std::size_t(x - xs.first)]);
        }
    }
}

// Runs vertical pass, transpose, horizontal pass and transpose back. Each pass gives
// recursiveFilterRows a list of row pointers, so edge rows are repeated or zero pointers and no
// padded copy of the source is made.
void recursiveBlurFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    const RecursiveFilter& filter, SourceEdges edges)
{
    // Vertical first, so the horizontal pass runs over the destination's rows
    // only. The horizontal pass runs down the rows of a transposed copy,
    // where the recursion vectorises across lines as the vertical one does.
    const RecursiveSpan ys = recursiveSpan(s.y, s.y + s.height, d.y, d.y + d.height,
        edges.minYContinues, edges.maxYContinues);
    const RecursiveSpan xs = recursiveSpan(s.x, s.x + s.width, d.x, d.x + d.width,
        edges.minXContinues, edges.maxXContinues);

    // One zero row serves both passes, so it must fit the longer of their rows: s.width pixels in
    // the vertical pass, d.height pixels in the transposed one.
    const std::vector<float> zeros(std::size_t(std::max(s.width, d.height)) * 4 + 64, 0.0f);
    Scratch vertical(s.width, d.height);
    {
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int y = ys.first; y < ys.end; ++y) {
            in.push_back(spanRow(y, s.y, s.y + s.height, edges.minYContinues, edges.maxYContinues,
                zeros.data(), [&](int row) { return s.pixelAt(s.x, row); }));
            // `in` and `out` stay in step, one entry per span position. A null output marks a
            // position outside the destination, which the recursion must still pass over to carry
            // its state on.
            out.push_back(y >= d.y && y < d.y + d.height ? vertical.row(y - d.y) : nullptr);
        }
        // The work is cut by columns, counted in floats at four per pixel. Columns do not depend
        // on each other, but each row needs the results of the rows before it, so the rows cannot
        // be split.
        forColumnChunks(std::size_t(s.width) * 4, int(in.size()), [&](std::size_t first, std::size_t count) {
            recursiveFilterRows(in.data(), out.data(), int(in.size()), first, count, filter);
        });
    }

    // Row i is source column s.x + i and holds d.height pixels, so running down these rows is
    // running along x.
    Scratch transposed(d.height, s.width);
    transposePixels(vertical, s.width, d.height, transposed.row(0),
        transposed.stride);

    Scratch horizontal(d.height, d.width);
    {
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int x = xs.first; x < xs.end; ++x) {
            in.push_back(spanRow(x, s.x, s.x + s.width, edges.minXContinues, edges.maxXContinues,
                zeros.data(), [&](int column) { return transposed.row(column - s.x); }));
            // Here an output row is a destination column, so the result is still transposed and
            // d.width rows high.
            out.push_back(x >= d.x && x < d.x + d.width ? horizontal.row(x - d.x) : nullptr);
        }
        forColumnChunks(std::size_t(d.height) * 4, int(in.size()), [&](std::size_t first, std::size_t count) {
            recursiveFilterRows(in.data(), out.data(), int(in.size()), first, count, filter);
        });
    }
    // The destination is first written here, after the last read of the source.
    transposePixels(horizontal, d.height, d.width, d.pixels, d.rowStride);
}

// ---- Separable kernels ----

void convolveSeparableReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    std::span<const float> weights)
{
    // Weight t applies to position t - reach and is not mirrored: with 7 weights, t = 0 reads
    // three rows above in index and t = 3 the row itself. The weights are taken as odd in number,
    // centred on the middle one.
    const int reach = int(weights.size() / 2);
    const int cx0 = d.x - reach;
    Scratch vertical(d.width + 2 * reach, d.height);
    // The sums below add into the scratch, and columns beyond the source are not visited at all,
    // so both need it to start at zero.
    vertical.clear();
    for (int y = d.y; y < d.y + d.height; ++y) {
        for (int x = std::max(cx0, s.x); x < std::min(d.x + d.width + reach, s.x + s.width); ++x) {
            float* out = vertical.row(y - d.y) + (x - cx0) * 4;
            for (int t = 0; t < int(weights.size()); ++t) {
                const int sy = y + t - reach;
                // A tap outside the source adds nothing and the other weights are not scaled up
                // for it, so the result fades towards transparent at the edges.
                if (sy < s.y || sy >= s.y + s.height)
                    continue;
                const float* in = s.pixelAt(x, sy);
                for (int c = 0; c < 4; ++c)
                    out[c] += weights[std::size_t(t)] * in[c];
            }
        }
    }
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int t = 0; t < int(weights.size()); ++t) {
                // Scratch column 0 lies `reach` left of the destination, so column x + t is
                // already the position t - reach from the output pixel.
                const float* in = vertical.row(y) + (x + t) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += weights[std::size_t(t)] * in[c];
            }
            std::memcpy(d.pixelAt(d.x + x, d.y + y), sum, sizeof sum);
        }
    }
}

// Gives the sums of convolveSeparableReference, but works on whole rows: each pass hands
// weightedSum a list of input rows and their weights.
void convolveSeparableFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d,
    std::span<const float> weights)
{
    const int taps = int(weights.size());
    const int reach = taps / 2;
    const int cx0 = d.x - reach;
    // The columns the vertical pass needs that the source really has. Where the two do not
    // overlap, sx0 is not below sx1, the tap loop is skipped and the row is zeroed.
    const int sx0 = std::max(cx0, s.x), sx1 = std::min(d.x + d.width + reach, s.x + s.width);
    // Zero columns on both sides stand for the transparent outside.
    Scratch vertical(d.width + 2 * reach, d.height);
    const std::size_t rowFloats = std::size_t(vertical.width) * 4;
    forRows(d.height, std::size_t(vertical.width) * std::size_t(d.height), [&](int firstRow, int endRow) {
        auto in = std::vector<const float*>(std::size_t(taps));
        auto w = std::vector<float>(std::size_t(taps));
        for (int r = firstRow; r < endRow; ++r) {
            float* row = vertical.row(r);
            // Only taps that hit a source row are listed, packed at the front with their weights,
            // so the sum needs no zero rows.
            int used = 0;
            for (int t = 0; t < taps && sx0 < sx1; ++t) {
                const int sy = d.y + r + t - reach;
                if (sy < s.y || sy >= s.y + s.height)
                    continue;
                in[std::size_t(used)] = s.pixelAt(sx0, sy);
                w[std::size_t(used)] = weights[std::size_t(t)];
                ++used;
            }
            if (used == 0) {
                std::memset(row, 0, rowFloats * 4);
                continue;
            }
            // Zeros, sum and zeros together cover the row, which is not cleared beforehand. With
            // destination x 10, width 4, reach 2 and a source from 9 to 100, the row starts at 8:
            // 4 zero floats, 28 summed and none after.
            const std::size_t left = std::size_t(sx0 - cx0) * 4, middle = std::size_t(sx1 - sx0) * 4;
            std::memset(row, 0, left * 4);
            weightedSum(row + left, in.data(), w.data(), used, middle);
            std::memset(row + left + middle, 0, (rowFloats - left - middle) * 4);
        }
    });
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int firstRow, int endRow) {
        auto in = std::vector<const float*>(std::size_t(taps));
        for (int r = firstRow; r < endRow; ++r) {
            // The inputs are the same row shifted by one pixel per tap, which turns the sum along
            // x into a weighted sum of rows.
            for (int t = 0; t < taps; ++t)
                in[std::size_t(t)] = vertical.row(r) + t * 4;
            weightedSum(d.pixelAt(d.x, d.y + r), in.data(), weights.data(), taps,
                std::size_t(d.width) * 4);
        }
    });
}

// Radius 2.5 gives two whole pixels each side, a fraction of 0.5 for the next one and a scale of
// 1/6, as 5 whole and 2 half pixels weigh 6. The scale is applied in each pass.
void boxBlurFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double radius)
{
    const int whole = int(std::floor(radius));
    const float fraction = float(radius - whole);
    const float scale = float(1.0 / (2 * radius + 1));
    // One more than `whole` even for a whole radius, where the fraction is 0 and the outermost
    // pixels weigh nothing.
    const int reach = whole + 1;
    const std::vector<float> zeros(std::size_t(std::max(s.width, d.height)) * 4 + 64, 0.0f);

    Scratch vertical(s.width, d.height);
    {
        std::vector<const float*> in;
        std::vector<float*> out;
        // A box has a finite reach, so the rows run over the destination widened by `reach`, not
        // over the whole source as in the recursive blur. Rows outside the source are zeros.
        for (int y = d.y - reach; y < d.y + d.height + reach; ++y) {
            in.push_back(y >= s.y && y < s.y + s.height ? s.pixelAt(s.x, y) : zeros.data());
            out.push_back(y >= d.y && y < d.y + d.height ? vertical.row(y - d.y) : nullptr);
        }
        forColumnChunks(std::size_t(s.width) * 4, int(in.size()), [&](std::size_t first, std::size_t count) {
            boxSumRows(in.data(), out.data(), int(in.size()), whole, fraction, scale, first, count);
        });
    }
    Scratch transposed(d.height, s.width);
    transposePixels(vertical, s.width, d.height, transposed.row(0),
        transposed.stride);
    Scratch horizontal(d.height, d.width);
    {
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int x = d.x - reach; x < d.x + d.width + reach; ++x) {
            in.push_back(x >= s.x && x < s.x + s.width ? transposed.row(x - s.x) : zeros.data());
            out.push_back(x >= d.x && x < d.x + d.width ? horizontal.row(x - d.x) : nullptr);
        }
        forColumnChunks(std::size_t(d.height) * 4, int(in.size()), [&](std::size_t first, std::size_t count) {
            boxSumRows(in.data(), out.data(), int(in.size()), whole, fraction, scale, first, count);
        });
    }
    transposePixels(horizontal, d.height, d.width, d.pixels, d.rowStride);
}

} // namespace

// ---- Public functions ----

int gaussianBlurReach(double sigma)
{
    // Zero, negative and NaN sigmas give 0. The small subtraction keeps a product that rounding
    // left just above a whole number from adding a tap on each side.
    return sigma > 0 ? int(std::ceil(3 * std::min(sigma, maximumBlurRadius) - 1e-9)) : 0;
}

bool gaussianBlurIsRecursive(double sigma) { return sigma >= kRecursiveSigma; }

std::vector<float> gaussianKernelWeights(double sigma)
{
    const std::vector<double> w = gaussianKernel(sigma);
    return {w.begin(), w.end()};
}

// Leaves the destination holding a defined result in each case: an empty source or an empty weight
// list clears it, which is also what lets both paths assume there is something to sum.
void convolveSeparable(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    std::span<const float> weights, ConvolutionPath path)
{
    if (isEmpty(destination))
        return;
    if (isEmpty(source) || weights.empty()) {
        clearRegion(destination);
        return;
    }
    if (path == ConvolutionPath::Reference)
        convolveSeparableReference(source, destination, weights);
    else
        convolveSeparableFast(source, destination, weights);
}

void recursiveGaussianBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double sigma, SourceEdges edges, ConvolutionPath path)
{
    if (isEmpty(destination))
        return;
    if (isEmpty(source)) {
        clearRegion(destination);
        return;
    }
    // Called directly, this takes any sigma, but one below 0.5 is blurred as 0.5. gaussianBlur
    // comes here only from sigma 3 upwards.
    const RecursiveFilter filter = recursiveGaussianFilter(std::clamp(sigma, 0.5, maximumBlurRadius));
    if (path == ConvolutionPath::Reference)
        recursiveBlurReference(source, destination, filter, edges);
    else
        recursiveBlurFast(source, destination, filter, edges);
}

void gaussianBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double sigma, SourceEdges edges, ConvolutionPath path)
{
    if (isEmpty(destination))
        return;
    // Written as a negation so that a NaN sigma also copies the source instead of reaching the
    // filters.
    if (!(sigma > 0)) {
        copyRegion(source, destination);
        return;
    }
    sigma = std::min(sigma, maximumBlurRadius);
    // `edges` counts only on this branch. The sampled kernel below takes no edges and treats
    // everything outside the source as transparent.
    if (gaussianBlurIsRecursive(sigma)) {
        recursiveGaussianBlur(source, destination, sigma, edges, path);
        return;
    }
    const std::vector<float> weights = gaussianKernelWeights(sigma);
    convolveSeparable(source, destination, weights, path);
}

int boxBlurReach(double radius)
{
    return radius > 0 ? int(std::ceil(std::min(radius, maximumBlurRadius) - 1e-9)) : 0;
}

// Radius 2.5 gives seven weights of 1/6 with the two ends halved to 1/12, which add up to 1.
// Radius 0 gives a single weight of 1.
std::vector<float> boxKernelWeights(double radius)
{
    radius = std::clamp(radius, 0.0, maximumBlurRadius);
    const int whole = int(std::floor(radius));
    const double fraction = radius - whole;
    const int reach = boxBlurReach(radius);
    std::vector<float> w(std::size_t(2 * reach + 1), float(1 / (2 * radius + 1)));
    // With a whole radius, `reach` equals `whole` and the end pixels count fully; scaling them by
    // a fraction of 0 would drop them.
    if (reach > whole) {
        w.front() *= float(fraction);
        w.back() *= float(fraction);
    }
    return w;
}

void boxBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double radius, ConvolutionPath path)
{
    if (finishesTrivially(source, destination, !(radius > 0)))
        return;
    // Capped after the early exit and before the paths part, because boxBlurFast uses the radius
    // as given while boxKernelWeights clamps its own.
    radius = std::min(radius, maximumBlurRadius);
    if (path == ConvolutionPath::Reference) {
        const std::vector<float> weights = boxKernelWeights(radius);
        convolveSeparableReference(source, destination, weights);
        return;
    }
    boxBlurFast(source, destination, radius);
}

} // namespace ci
