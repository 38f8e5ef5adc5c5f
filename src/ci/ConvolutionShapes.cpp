// The motion, disc and zoom blurs, the 3 x 3 median and the noise-reduction
// mean of Convolution.h.

#include "ci/ConvolutionSupport.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionKernels.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace ci {

namespace {

using namespace convolution;

// A copy of the source over the destination grown by `reach`, zero where the
// source is transparent, so every tap reads memory.
Scratch paddedSource(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, PixelReach reach)
{
    Scratch padded(d.width + 2 * reach.x, d.height + 2 * reach.y);
    padded.clear();
    const int px0 = d.x - reach.x, py0 = d.y - reach.y;
    const int x0 = std::max(s.x, px0), x1 = std::min(s.x + s.width, px0 + padded.width);
    const int y0 = std::max(s.y, py0), y1 = std::min(s.y + s.height, py0 + padded.height);
    for (int y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(padded.row(y - py0) + std::ptrdiff_t(x0 - px0) * 4, s.pixelAt(x0, y), std::size_t(x1 - x0) * 16);
    return padded;
}

// Per row, the sums of the pixels before each column: column k holds the
// sum of padded columns [0, k).
Scratch prefixSums(const Scratch& padded)
{
    Scratch prefix(padded.width + 1, padded.height);
    forRows(padded.height, std::size_t(padded.width) * std::size_t(padded.height), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const float* in = padded.row(r);
            float* out = prefix.row(r);
            double sum[4] = {0, 0, 0, 0};
            for (int k = 0; k <= padded.width; ++k) {
                for (int c = 0; c < 4; ++c)
                    out[k * 4 + c] = float(sum[c]);
                if (k < padded.width)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += in[k * 4 + c];
            }
        }
    });
    return prefix;
}

// One term of a sparse convolution: weight × the pixel at (dx, dy) from the
// output pixel, read from the padded source or from its prefix sums.
struct Tap {
    bool fromPrefix = false;
    int dx = 0;
    int dy = 0;
    float weight = 0;
};

void applyTaps(const Scratch& padded, const Scratch* prefix, PixelReach reach, const std::vector<Tap>& taps,
    const FloatPixelRegion& d)
{
    if (taps.empty()) {
        clearRegion(d);
        return;
    }
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int r0, int r1) {
        std::vector<const float*> in(taps.size());
        std::vector<float> w(taps.size());
        for (int r = r0; r < r1; ++r) {
            for (std::size_t t = 0; t < taps.size(); ++t) {
                const Scratch& plane = taps[t].fromPrefix ? *prefix : padded;
                in[t] = plane.row(r + reach.y + taps[t].dy) + std::ptrdiff_t(reach.x + taps[t].dx) * 4;
                w[t] = taps[t].weight;
            }
            weightedSum(d.pixelAt(d.x, d.y + r), in.data(), w.data(), int(taps.size()), std::size_t(d.width) * 4);
        }
    });
}

PixelReach tapReach(const std::vector<Tap>& taps)
{
    PixelReach reach;
    for (const Tap& t : taps) {
        reach.x = std::max(reach.x, std::abs(t.dx));
        reach.y = std::max(reach.y, std::abs(t.dy));
    }
    return reach;
}

// The linear sample of the source at a point (pixel centres at + 0.5),
// transparent outside.
template <class T>
void sampleLinear(const ConstFloatPixelRegion& s, double px, double py, T out[4])
{
    const double u = px - 0.5, v = py - 0.5;
    const double fi = std::floor(u), fj = std::floor(v);
    const T fx = T(u - fi), fy = T(v - fj);
    const int i = int(fi), j = int(fj);
    for (int c = 0; c < 4; ++c)
        out[c] = 0;
    const T weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int corner = 0; corner < 4; ++corner) {
        const int x = i + (corner & 1), y = j + (corner >> 1);
        if (x < s.x || y < s.y || x >= s.x + s.width || y >= s.y + s.height || weights[corner] == 0)
            continue;
        const float* p = s.pixelAt(x, y);
        for (int c = 0; c < 4; ++c)
            out[c] += weights[corner] * T(p[c]);
    }
}

// ---- Motion blur ----

// The samples along the segment, each of weight 1 (the end ones the
// radius's fraction), spread over the four pixels each reads.
std::vector<Tap> motionTaps(double radius, double angle)
{
    const int whole = int(std::floor(radius));
    const double fraction = radius - whole;
    const double cx = std::cos(angle), cy = std::sin(angle);
    std::map<std::pair<int, int>, double> weights;
    for (int t = -whole - 1; t <= whole + 1; ++t) {
        const double w = std::abs(t) <= whole ? 1.0 : fraction;
        if (!(w > 0))
            continue;
        const double dx = t * cx, dy = t * cy;
        const double fi = std::floor(dx), fj = std::floor(dy);
        const double fx = dx - fi, fy = dy - fj;
        const int i = int(fi), j = int(fj);
        weights[{i, j}] += w * (1 - fx) * (1 - fy);
        weights[{i + 1, j}] += w * fx * (1 - fy);
        weights[{i, j + 1}] += w * (1 - fx) * fy;
        weights[{i + 1, j + 1}] += w * fx * fy;
    }
    const double scale = 1 / (2 * radius + 1);
    std::vector<Tap> taps;
    for (const auto& [offset, w] : weights)
        if (w * scale > 1e-7)
            taps.push_back({false, offset.first, offset.second, float(w * scale)});
    return taps;
}

void motionBlurReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double radius, double angle)
{
    const int whole = int(std::floor(radius));
    const double fraction = radius - whole;
    const double cx = std::cos(angle), cy = std::sin(angle);
    for (int y = d.y; y < d.y + d.height; ++y) {
        for (int x = d.x; x < d.x + d.width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int t = -whole - 1; t <= whole + 1; ++t) {
                const double w = std::abs(t) <= whole ? 1.0 : fraction;
                if (!(w > 0))
                    continue;
                double sample[4];
                sampleLinear(s, x + 0.5 + t * cx, y + 0.5 + t * cy, sample);
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * sample[c];
            }
            float* out = d.pixelAt(x, y);
            for (int c = 0; c < 4; ++c)
                out[c] = float(sum[c] / (2 * radius + 1));
        }
    }
}

// ---- Disc blur ----

double discCoverage(double radius, int i, int j)
{
    return std::clamp(radius + 0.5 - std::hypot(double(i), double(j)), 0.0, 1.0);
}

double discTotalWeight(double radius)
{
    const int reach = discBlurReach(radius);
    double total = 0;
    for (int j = -reach; j <= reach; ++j)
        for (int i = -reach; i <= reach; ++i)
            total += discCoverage(radius, i, j);
    return total;
}

// Each row of the disc: its chord of whole pixels as a difference of two
// prefix sums, the partly covered pixels past it as single taps.
std::vector<Tap> discTaps(double radius)
{
    const int reach = discBlurReach(radius);
    const double total = discTotalWeight(radius);
    std::vector<Tap> taps;
    for (int j = -reach; j <= reach; ++j) {
        int chord = -1;
        while (chord + 1 <= reach && discCoverage(radius, chord + 1, j) >= 1)
            ++chord;
        if (chord >= 0) {
            taps.push_back({true, chord + 1, j, float(1 / total)});
            taps.push_back({true, -chord, j, float(-1 / total)});
        }
        for (int i = chord + 1; i <= reach; ++i) {
            const double w = discCoverage(radius, i, j);
            if (w <= 0)
                continue;
            taps.push_back({false, i, j, float(w / total)});
            if (i != 0)
                taps.push_back({false, -i, j, float(w / total)});
        }
    }
    return taps;
}

void discBlurReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double radius)
{
    const int reach = discBlurReach(radius);
    const double total = discTotalWeight(radius);
    for (int y = d.y; y < d.y + d.height; ++y) {
        for (int x = d.x; x < d.x + d.width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = std::max(-reach, s.y - y); j <= std::min(reach, s.y + s.height - 1 - y); ++j)
                for (int i = std::max(-reach, s.x - x); i <= std::min(reach, s.x + s.width - 1 - x); ++i) {
                    const double w = discCoverage(radius, i, j);
                    if (w <= 0)
                        continue;
                    const float* p = s.pixelAt(x + i, y + j);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * p[c];
                }
            float* out = d.pixelAt(x, y);
            for (int c = 0; c < 4; ++c)
                out[c] = float(sum[c] / total);
        }
    }
}

// ---- Zoom blur ----

// One pixel by direct sampling: its streak runs from p towards the centre
// over the fraction k of the way.
template <class T>
void zoomBlurPixel(const ConstFloatPixelRegion& s, int x, int y, double cx, double cy, double k, float* out)
{
    const double vx = x + 0.5 - cx, vy = y + 0.5 - cy;
    const double streak = k * std::hypot(vx, vy);
    const int samples = std::max(1, int(std::ceil(4 * streak)));
    T sum[4] = {0, 0, 0, 0};
    for (int n = 0; n < samples; ++n) {
        const double f = 1 - k * (n + 0.5) / samples;
        T sample[4];
        sampleLinear(s, cx + vx * f, cy + vy * f, sample);
        for (int c = 0; c < 4; ++c)
            sum[c] += sample[c];
    }
    for (int c = 0; c < 4; ++c)
        out[c] = float(sum[c] / T(samples));
}

// The fast path integrates along a fan of rays from the centre instead of
// along each pixel's own streak. Pixels are split by the axis their offset
// from the centre leans to (u, the major offset, made positive; v the minor
// one) so that within a cone every ray is v = m u with |m| <= 1 and can be
// sampled at every source column centre it crosses (cones along y work on
// the source turned about its diagonal, so rays run along rows). A pixel's
// streak is then the mean over u in [(1 - k) u_p, u_p] along its ray,
// a difference of the ray's running integral, interpolated between the two
// fan rays either side of it. Streaks shorter than kZoomDirectStreak pixels
// are cheaper sampled directly.
constexpr double kZoomDirectStreak = 8;
// Rays at most this far apart (pixels) where the block's pixels lie.
constexpr double kZoomRaySpacing = 0.5;
// Samples along a ray, in pixels: column centres and the edges between
// (ZoomConeSource holds both).
constexpr double kZoomNodeSpacing = 0.5;
// Blocks as large as the engine's tiles: each block samples its rays from
// its nearest streak end to its farthest pixel, so larger blocks share more.
constexpr int kZoomBlockWidth = 256;
constexpr int kZoomBlockHeight = 64;

struct ZoomConePixel {
    int x = 0; // destination pixel
    int y = 0;
    double u = 0;
    double m = 0;
};

// The source over a box (zero where it has no pixels), and beside it the
// means of neighbouring columns: the nodes of a ray fall on column centres
// and on the edges between, so each sample is a lerp between two rows of
// one of the two. `turned` makes the box of the source turned about its
// diagonal (its pixel (x, y) is the source's (y, x)).
struct ZoomConeSource {
    Scratch centres;
    Scratch edges; // column i: the mean of columns i and i + 1
    int x0 = 0;
    int y0 = 0;

    ZoomConeSource(const ConstFloatPixelRegion& s, int bx0, int by0, int bx1, int by1, bool turned)
        : centres(bx1 - bx0, by1 - by0), edges(bx1 - bx0, by1 - by0), x0(bx0), y0(by0)
    {
        centres.clear();
        for (int r = 0; r < centres.height; ++r) {
            float* out = centres.row(r);
            for (int c = 0; c < centres.width; ++c) {
                const int x = turned ? by0 + r : bx0 + c, y = turned ? bx0 + c : by0 + r;
                if (x >= s.x && y >= s.y && x < s.x + s.width && y < s.y + s.height)
                    std::memcpy(out + c * 4, s.pixelAt(x, y), 16);
            }
            float* half = edges.row(r);
            for (int f = 0; f < (centres.width - 1) * 4; ++f)
                half[f] = 0.5f * (out[f] + out[f + 4]);
            std::memset(half + (centres.width - 1) * 4, 0, 16);
        }
    }

    // The linear sample at node `halfColumn` (twice the column, plus one on
    // an edge) and pixel-centre row position `row`.
    void sample(int halfColumn, double row, float out[4]) const
    {
        const int column = std::clamp(halfColumn >> 1, 0, centres.width - 1);
        const int lastRow = std::max(centres.height - 2, 0);
        const double at = row - y0;
        const int r = std::clamp(int(std::floor(at)), 0, lastRow);
        const float fy = std::clamp(float(at - r), 0.0f, 1.0f);
        const float* top = ((halfColumn & 1) ? edges : centres).row(r) + column * 4;
        const float* bottom = centres.height > 1 ? top + centres.stride : top;
        for (int c = 0; c < 4; ++c)
            out[c] = top[c] + fy * (bottom[c] - top[c]);
    }
};

// The pixels of the cone along +x (or -x, `negative`) about (cx, cy).
void zoomBlurCone(const ZoomConeSource& s, const FloatPixelRegion& d, double cx, double cy, double k,
    bool negative, const std::vector<ZoomConePixel>& pixels)
{
    if (pixels.empty())
        return;
    const double q = 1 - k;
    double uMin = HUGE_VAL, uMax = -HUGE_VAL, mMin = HUGE_VAL, mMax = -HUGE_VAL;
    for (const ZoomConePixel& p : pixels) {
        uMin = std::min(uMin, p.u), uMax = std::max(uMax, p.u);
        mMin = std::min(mMin, p.m), mMax = std::max(mMax, p.m);
    }
    // Nodes where u crosses a source column (or row) centre or the edge
    // between two: u = uFirst + i h.
    const double offset = negative ? cx - 0.5 : 0.5 - cx;
    const double phase = offset - std::floor(offset);
    const double h = kZoomNodeSpacing;
    const double uFirst = phase + h * std::floor((q * uMin - phase) / h);
    const double mStep = kZoomRaySpacing / uMax;
    const int rays = int(std::floor((mMax - mMin) / mStep)) + 2;
    auto rayBelow = [&](double m) { return std::clamp(int(std::floor((m - mMin) / mStep)), 0, rays - 2); };

    // Each pixel asks the two rays either side of it for their integrals to
    // its far and near streak ends, weighed by its nearness to the ray and
    // divided by the streak's length along u.
    struct Query {
        int ray;
        int node; // answered once the sample after this node is known
        float t; // the fraction of the way to the next node
        float weight;
        int pixel;
    };
    std::vector<Query> queries;
    queries.reserve(pixels.size() * 4);
    for (int index = 0; index < int(pixels.size()); ++index) {
        const ZoomConePixel& p = pixels[std::size_t(index)];
        const int j = rayBelow(p.m);
        const double w = (p.m - mMin) / mStep - j;
        const double length = p.u * k; // along u
        for (int side = 0; side < 2; ++side) {
            const double rayWeight = (side == 0 ? 1 - w : w) / length;
            for (const auto& [u, sign] : {std::pair{p.u, 1.0}, std::pair{q * p.u, -1.0}}) {
                const double at = std::max(0.0, (u - uFirst) / h);
                const int node = int(std::floor(at));
                queries.push_back({j + side, node, float(at - node), float(sign * rayWeight), index});
            }
        }
    }
    // Grouped by ray (a counting sort).
    std::vector<int> rayStart(std::size_t(rays) + 1, 0);
    for (const Query& query : queries)
        ++rayStart[std::size_t(query.ray) + 1];
    for (int j = 0; j < rays; ++j)
        rayStart[std::size_t(j) + 1] += rayStart[std::size_t(j)];
    std::vector<Query> byRay(queries.size());
    {
        std::vector<int> next(rayStart.begin(), rayStart.end() - 1);
        for (const Query& query : queries)
            byRay[std::size_t(next[std::size_t(query.ray)]++)] = query;
    }

    std::vector<double> sums(pixels.size() * 4, 0.0);
    std::vector<float> samples, integrals; // of one ray, from its first node asked for
    for (int j = 0; j < rays; ++j) {
        const auto first = byRay.begin() + rayStart[std::size_t(j)], end = byRay.begin() + rayStart[std::size_t(j) + 1];
        if (first == end)
            continue;
        int startNode = first->node, endNode = first->node;
        for (auto query = first; query != end; ++query)
            startNode = std::min(startNode, query->node), endNode = std::max(endNode, query->node);
        const int count = endNode - startNode + 2;
        samples.resize(std::size_t(count) * 4);
        integrals.resize(std::size_t(count) * 4);
        // The running trapezoid integral along the ray from its first node.
        const double m = mMin + j * mStep;
        const double u0 = uFirst + startNode * h;
        // Nodes lie half a column apart: the column position in halves.
        int halfColumn = int(std::lround(2 * (cx + (negative ? -u0 : u0) - 0.5 - s.x0)));
        const int halfStep = negative ? -1 : 1;
        double row = cy + m * u0 - 0.5;
        const double rowStep = m * h;
        float sum[4] = {0, 0, 0, 0};
        float previous[4];
        const float halfStepLength = 0.5f * float(h);
        for (int i = 0; i < count; ++i, halfColumn += halfStep, row += rowStep) {
            float* g = samples.data() + i * 4;
            s.sample(halfColumn, row, g);
            float* integral = integrals.data() + i * 4;
            for (int c = 0; c < 4; ++c) {
                sum[c] += i > 0 ? halfStepLength * (previous[c] + g[c]) : 0.0f;
                integral[c] = sum[c];
                previous[c] = g[c];
            }
        }
        for (auto query = first; query != end; ++query) {
            const int i = query->node - startNode;
            const float* g = samples.data() + i * 4;
            const float* integral = integrals.data() + i * 4;
            const double t = query->t;
            double* out = sums.data() + std::size_t(query->pixel) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] += query->weight * (integral[c] + h * t * (g[c] + 0.5 * (double(g[c + 4]) - g[c]) * t));
        }
    }
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        float* out = d.pixelAt(pixels[index].x, pixels[index].y);
        for (int c = 0; c < 4; ++c)
            out[c] = float(sums[index * 4 + std::size_t(c)]);
    }
}

void zoomBlurBlock(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double cx, double cy, double k,
    int x0, int y0, int x1, int y1)
{
    std::vector<ZoomConePixel> cones[4];
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double vx = x + 0.5 - cx, vy = y + 0.5 - cy;
            if (!(k * std::hypot(vx, vy) >= kZoomDirectStreak)) {
                zoomBlurPixel<float>(s, x, y, cx, cy, k, d.pixelAt(x, y));
                continue;
            }
            const bool alongY = std::fabs(vy) > std::fabs(vx);
            const double major = alongY ? vy : vx, minor = alongY ? vx : vy;
            const ZoomConePixel pixel{x, y, std::fabs(major), minor / std::fabs(major)};
            cones[(alongY ? 2 : 0) + (major < 0 ? 1 : 0)].push_back(pixel);
        }
    // What the block's streaks read: the block and its copy shrunk towards
    // the centre, and two pixels round them for the linear samples.
    const double q = 1 - k;
    const int readX0 = int(std::floor(std::min(double(x0), cx + (x0 - cx) * q))) - 2;
    const int readY0 = int(std::floor(std::min(double(y0), cy + (y0 - cy) * q))) - 2;
    const int readX1 = int(std::ceil(std::max(double(x1), cx + (x1 - cx) * q))) + 2;
    const int readY1 = int(std::ceil(std::max(double(y1), cy + (y1 - cy) * q))) + 2;
    if (!cones[0].empty() || !cones[1].empty()) {
        const ZoomConeSource source(s, readX0, readY0, readX1, readY1, false);
        for (int cone = 0; cone < 2; ++cone)
            zoomBlurCone(source, d, cx, cy, k, cone == 1, cones[cone]);
    }
    // Cones along y see the source turned, their pixels as (y, x).
    if (!cones[2].empty() || !cones[3].empty()) {
        const ZoomConeSource turned(s, readY0, readX0, readY1, readX1, true);
        for (int cone = 2; cone < 4; ++cone)
            zoomBlurCone(turned, d, cy, cx, k, cone == 3, cones[cone]);
    }
}

void zoomBlurFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double cx, double cy, double k)
{
    const int columns = (d.width + kZoomBlockWidth - 1) / kZoomBlockWidth;
    const int rows = (d.height + kZoomBlockHeight - 1) / kZoomBlockHeight;
    auto block = [&](int index) {
        const int x0 = d.x + (index % columns) * kZoomBlockWidth, y0 = d.y + (index / columns) * kZoomBlockHeight;
        zoomBlurBlock(s, d, cx, cy, k, x0, y0, std::min(x0 + kZoomBlockWidth, d.x + d.width),
            std::min(y0 + kZoomBlockHeight, d.y + d.height));
    };
    if (std::size_t(d.width) * std::size_t(d.height) < kParallelPixels) {
        for (int i = 0; i < columns * rows; ++i)
            block(i);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, columns * rows, 1), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i)
            block(i);
    });
}

// ---- Median ----

// Sorts two pixels' channels so that a holds the smaller of each.
inline void sortPair(std::array<float, 4>& a, std::array<float, 4>& b)
{
    for (int c = 0; c < 4; ++c) {
        const float lo = std::min(a[c], b[c]), hi = std::max(a[c], b[c]);
        a[c] = lo;
        b[c] = hi;
    }
}

// The fifth of nine by a fixed network of 19 exchanges.
std::array<float, 4> medianOfNine(std::array<std::array<float, 4>, 9>& p)
{
    static constexpr int pairs[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2}, {4, 5}, {7, 8},
        {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4}, {2, 5}, {4, 7}, {2, 4}, {4, 6}, {2, 4}};
    for (const auto& pair : pairs)
        sortPair(p[std::size_t(pair[0])], p[std::size_t(pair[1])]);
    return p[4];
}

void medianFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d)
{
    const Scratch padded = paddedSource(s, d, {1, 1});
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int r0, int r1) {
        std::array<std::array<float, 4>, 9> window;
        for (int r = r0; r < r1; ++r) {
            float* out = d.pixelAt(d.x, d.y + r);
            for (int x = 0; x < d.width; ++x) {
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        std::memcpy(window[std::size_t(j * 3 + i)].data(), padded.row(r + j) + (x + i) * 4, 16);
                const std::array<float, 4> m = medianOfNine(window);
                std::memcpy(out + x * 4, m.data(), 16);
            }
        }
    });
}

void medianReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d)
{
    for (int y = d.y; y < d.y + d.height; ++y)
        for (int x = d.x; x < d.x + d.width; ++x)
            for (int c = 0; c < 4; ++c) {
                std::array<float, 9> values;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const int sx = x + i, sy = y + j;
                        const bool inside = sx >= s.x && sy >= s.y && sx < s.x + s.width && sy < s.y + s.height;
                        values[std::size_t((j + 1) * 3 + i + 1)] = inside ? s.pixelAt(sx, sy)[c] : 0.0f;
                    }
                std::nth_element(values.begin(), values.begin() + 4, values.end());
                d.pixelAt(x, y)[c] = values[4];
            }
}

// ---- Noise reduction ----

// `pixel(x, y)` gives the pixel with its neighbours around it, transparent
// outside the source; `luma(x, y)` its unpremultiplied luma.
template <class PixelAt, class LumaAt>
void noiseReductionPixel(int x, int y, double level, PixelAt pixel, LumaAt luma, float* out)
{
    const double own = luma(x, y);
    double sum[4] = {0, 0, 0, 0};
    int count = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            if ((i != 0 || j != 0) && !(std::fabs(luma(x + i, y + j) - own) < level))
                continue;
            const float* p = pixel(x + i, y + j);
            for (int c = 0; c < 4; ++c)
                sum[c] += p[c];
            ++count;
        }
    for (int c = 0; c < 4; ++c)
        out[c] = float(sum[c] / count);
}

void noiseReductionReference(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double level)
{
    static const float transparent[4] = {0, 0, 0, 0};
    auto pixel = [&](int x, int y) {
        const bool inside = x >= s.x && y >= s.y && x < s.x + s.width && y < s.y + s.height;
        return inside ? s.pixelAt(x, y) : transparent;
    };
    auto luma = [&](int x, int y) { return unpremultipliedLuma(pixel(x, y)); };
    for (int y = d.y; y < d.y + d.height; ++y)
        for (int x = d.x; x < d.x + d.width; ++x)
            noiseReductionPixel(x, y, level, pixel, luma, d.pixelAt(x, y));
}

// Each luma is repeated in the four floats of its pixel, so the vector
// kernel compares and sums whole pixels lane by lane, without branches (on
// noise the neighbour test goes either way at random).
void noiseReductionFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double level)
{
    const Scratch padded = paddedSource(s, d, {1, 1});
    Scratch lumas(padded.width, padded.height);
    forRows(padded.height, std::size_t(padded.width) * std::size_t(padded.height), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const float* p = padded.row(r);
            float* out = lumas.row(r);
            for (int x = 0; x < padded.width; ++x, p += 4, out += 4)
                out[0] = out[1] = out[2] = out[3] = float(unpremultipliedLuma(p));
        }
    });
    const float threshold = float(level);
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            // Padded rows r, r + 1, r + 2 around destination row r.
            const float* rows[3] = {padded.row(r), padded.row(r + 1), padded.row(r + 2)};
            const float* lumaRows[3] = {lumas.row(r), lumas.row(r + 1), lumas.row(r + 2)};
            selectiveMeanRow(d.pixelAt(d.x, d.y + r), rows, lumaRows, threshold, std::size_t(d.width) * 4);
        }
    });
}

} // namespace

// ---- Public functions ----

PixelReach motionBlurReach(double radius, double angle)
{
    if (!(radius > 0))
        return {};
    return tapReach(motionTaps(std::min(radius, maximumBlurRadius), angle));
}

std::vector<float> motionKernelWeights(double radius, double angle)
{
    if (!(radius > 0))
        return {1.0f};
    const std::vector<Tap> taps = motionTaps(std::min(radius, maximumBlurRadius), angle);
    const PixelReach reach = tapReach(taps);
    const int columns = 2 * reach.x + 1;
    std::vector<float> mask(std::size_t(columns) * std::size_t(2 * reach.y + 1), 0.0f);
    for (const Tap& t : taps)
        mask[std::size_t(t.dy + reach.y) * std::size_t(columns) + std::size_t(t.dx + reach.x)] = t.weight;
    return mask;
}

void motionBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, double radius,
    double angle, ConvolutionPath path)
{
    if (finishesTrivially(source, destination, !(radius > 0)))
        return;
    radius = std::min(radius, maximumBlurRadius);
    if (path == ConvolutionPath::Reference) {
        motionBlurReference(source, destination, radius, angle);
        return;
    }
    const std::vector<Tap> taps = motionTaps(radius, angle);
    const PixelReach reach = tapReach(taps);
    applyTaps(paddedSource(source, destination, reach), nullptr, reach, taps, destination);
}

int discBlurReach(double radius)
{
    return radius > 0 ? int(std::ceil(std::min(radius, maximumBlurRadius) - 1e-9)) : 0;
}

std::vector<float> discKernelWeights(double radius)
{
    radius = std::clamp(radius, 0.0, maximumBlurRadius);
    const int reach = discBlurReach(radius);
    const double total = discTotalWeight(radius);
    std::vector<float> mask;
    for (int j = -reach; j <= reach; ++j)
        for (int i = -reach; i <= reach; ++i)
            mask.push_back(float(discCoverage(radius, i, j) / total));
    return mask;
}

void discBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, double radius,
    ConvolutionPath path)
{
    if (finishesTrivially(source, destination, !(radius > 0)))
        return;
    radius = std::min(radius, maximumBlurRadius);
    if (path == ConvolutionPath::Reference) {
        discBlurReference(source, destination, radius);
        return;
    }
    const int r = discBlurReach(radius);
    const PixelReach reach{r, r};
    const Scratch padded = paddedSource(source, destination, reach);
    const Scratch prefix = prefixSums(padded);
    applyTaps(padded, &prefix, reach, discTaps(radius), destination);
    // Differences of prefix sums round a little below zero or past alpha.
    for (int r = 0; r < destination.height; ++r)
        clampPremultiplied(destination.pixelAt(destination.x, destination.y + r), std::size_t(destination.width) * 4);
}

void zoomBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, double centerX,
    double centerY, double k, ConvolutionPath path)
{
    k = std::clamp(std::isfinite(k) ? k : 0.0, 0.0, 1.0);
    if (finishesTrivially(source, destination, k == 0))
        return;
    if (path == ConvolutionPath::Reference) {
        for (int y = destination.y; y < destination.y + destination.height; ++y)
            for (int x = destination.x; x < destination.x + destination.width; ++x)
                zoomBlurPixel<double>(source, x, y, centerX, centerY, k, destination.pixelAt(x, y));
        return;
    }
    zoomBlurFast(source, destination, centerX, centerY, k);
}

void medianFilter(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, ConvolutionPath path)
{
    if (finishesTrivially(source, destination))
        return;
    if (path == ConvolutionPath::Reference)
        medianReference(source, destination);
    else
        medianFast(source, destination);
}

void noiseReductionMean(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double noiseLevel, ConvolutionPath path)
{
    if (finishesTrivially(source, destination))
        return;
    if (path == ConvolutionPath::Reference)
        noiseReductionReference(source, destination, noiseLevel);
    else
        noiseReductionFast(source, destination, noiseLevel);
}

} // namespace ci
