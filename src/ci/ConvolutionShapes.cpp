// The motion, disc and zoom blurs, the 3 x 3 median and the noise-reduction
// mean of Convolution.h.

#include "ci/ConvolutionSupport.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionFFT.h"
#include "ci/ConvolutionKernels.h"
#include "ci/LineOverlayRows.h"
#include "ci/ZoomBlurRows.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <ranges>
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

// Rows of pixels the taps read: the padded source, its prefix sums, or
// the source itself where it already covers the destination grown by the reach.
struct TapRows {
    const float* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    TapRows() = default;
    explicit TapRows(const Scratch& scratch)
        : first(scratch.row(0)), stride(scratch.stride), width(scratch.width), height(scratch.height)
    {
    }
    const float* row(int r) const { return first + std::ptrdiff_t(r) * stride; }
};

// The source as the padded copy would hold it, when it covers all of that
// copy: then every tap reads it in place.
std::optional<TapRows> sourceCovering(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, PixelReach reach)
{
    const int px0 = d.x - reach.x, py0 = d.y - reach.y;
    const int width = d.width + 2 * reach.x, height = d.height + 2 * reach.y;
    if (isEmpty(s) || s.x > px0 || s.y > py0 || s.x + s.width < px0 + width || s.y + s.height < py0 + height)
        return std::nullopt;
    TapRows rows;
    rows.first = s.pixelAt(px0, py0);
    rows.stride = s.rowStride;
    rows.width = width;
    rows.height = height;
    return rows;
}

// Two channels' sums, in vectors of the compiler's: the loop over four rows
// is one the vectoriser leaves alone.
using FloatPair = float __attribute__((vector_size(8)));
using DoublePair = double __attribute__((vector_size(16)));

// Per row, the sums of the pixels before each column: column k holds the
// sum of padded columns [0, k). Four rows at a time, whose sums are apart,
// so that their additions overlap.
Scratch prefixSums(const TapRows& padded)
{
    Scratch prefix(padded.width + 1, padded.height);
    constexpr int kRows = 4;
    forRows(padded.height, std::size_t(padded.width) * std::size_t(padded.height), [&](int r0, int r1) {
        int r = r0;
        for (; r + kRows <= r1; r += kRows) {
            const float* in[kRows];
            float* out[kRows];
            DoublePair sum[kRows][2] = {};
            for (int j = 0; j < kRows; ++j) {
                in[j] = padded.row(r + j);
                out[j] = prefix.row(r + j);
            }
            auto store = [&](int j, int k) {
                for (int half = 0; half < 2; ++half) {
                    const FloatPair rounded = __builtin_convertvector(sum[j][half], FloatPair);
                    std::memcpy(out[j] + k * 4 + half * 2, &rounded, sizeof rounded);
                }
            };
            for (int k = 0; k < padded.width; ++k)
                for (int j = 0; j < kRows; ++j) {
                    store(j, k);
                    for (int half = 0; half < 2; ++half) {
                        FloatPair pixel;
                        std::memcpy(&pixel, in[j] + k * 4 + half * 2, sizeof pixel);
                        sum[j][half] += __builtin_convertvector(pixel, DoublePair);
                    }
                }
            for (int j = 0; j < kRows; ++j)
                store(j, padded.width);
        }
        for (; r < r1; ++r) {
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

// A sum over many taps goes this many taps at a time over stretches of
// this many floats of the row: all of a disc's up to a radius of about 20,
// so its sums stay in registers instead of going back to the output
// between groups of taps (which changes no bit: the sums are the same).
constexpr std::size_t kTapsAtOnce = 128;
constexpr std::size_t kStretchFloats = 1024;

void applyTaps(const TapRows& padded, const Scratch* prefix, PixelReach reach, const std::vector<Tap>& taps,
    const FloatPixelRegion& d)
{
    if (taps.empty()) {
        clearRegion(d);
        return;
    }
    // Many taps read as many rows: a few of them at a time over a stretch
    // of the row, so that each is read in one sequential run while the
    // stretch of the output stays in cache.
    const std::size_t count = std::size_t(d.width) * 4;
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int r0, int r1) {
        std::vector<const float*> in(taps.size());
        std::vector<float> w(taps.size());
        std::vector<const float*> part(kTapsAtOnce);
        for (int r = r0; r < r1; ++r) {
            for (std::size_t t = 0; t < taps.size(); ++t) {
                const int row = r + reach.y + taps[t].dy;
                in[t] = (taps[t].fromPrefix ? prefix->row(row) : padded.row(row)) + std::ptrdiff_t(reach.x + taps[t].dx) * 4;
                w[t] = taps[t].weight;
            }
            float* out = d.pixelAt(d.x, d.y + r);
            if (taps.size() <= kTapsAtOnce) {
                weightedSum(out, in.data(), w.data(), int(taps.size()), count);
                continue;
            }
            for (std::size_t first = 0; first < count; first += kStretchFloats) {
                const std::size_t length = std::min(kStretchFloats, count - first);
                for (std::size_t t0 = 0; t0 < taps.size(); t0 += kTapsAtOnce) {
                    const int used = int(std::min(kTapsAtOnce, taps.size() - t0));
                    for (int t = 0; t < used; ++t)
                        part[std::size_t(t)] = in[t0 + std::size_t(t)] + first;
                    (t0 == 0 ? weightedSum : weightedSumAdd)(out + first, part.data(), w.data() + t0, used, length);
                }
            }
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
// sampled at every source column centre it crosses (cones along y read the
// source turned about its diagonal, so rays run along rows). A pixel's
// streak is then the mean over u in [(1 - k) u_p, u_p] along its ray,
// a difference of the ray's running integral, interpolated between the two
// fan rays either side of it. Streaks shorter than zoomBlurDirectStreak
// pixels are cheaper sampled directly.
// Rays at most this far apart (pixels) where the sector's pixels lie.
constexpr double kZoomRaySpacing = 0.4;
// Across the rays a streak's mean is smoothed over the rows (or columns) the
// streak crosses, so the interpolation's error between rays falls with
// their count, at least with its square root (for noise). Past this many
// the rays spread as its fourth root, up to the widest spacing.
constexpr double kZoomSmoothRows = 4;
constexpr double kZoomWidestRaySpacing = 1.5;
// Samples along a ray, in pixels: column centres and the edges between;
// streaks this long or longer take the centres only, as the errors of the
// coarser steps average out along them.
constexpr double kZoomNodeSpacing = 0.5;
constexpr double kZoomCoarseStreak = 100;
// Each cone is cut into bands of the offset along its axis, each half as
// far out as the one outside it, and the bands into sectors of equal slope
// about this many pixels wide at their outer edge (wide enough that the
// rays at a sector's sides and each node's search for the rays inside the
// source stay a small part of its work). A piece's rays run from
// its nearest streak end to its farthest pixel, at most twice its depth, so
// the cost does not grow with the streaks' length.
constexpr double kZoomSectorWidth = 64;
constexpr double kZoomInnermostBand = 64;
constexpr int kZoomMostSectors = 1024;

// The source seen along a cone's major axis, transparent outside. The nodes
// of a ray fall on column centres and on the edges between, so each sample
// is a lerp between two rows of a column or of the mean of two columns.
// `turned` sees the source turned about its diagonal (its pixel (x, y) is
// the source's (y, x)).
struct ZoomConeSource {
    const ConstFloatPixelRegion& s;
    bool turned = false;
    int x0 = 0; // the first column and row, in the turned frame when turned
    int y0 = 0;
    int columns = 0;
    int rows = 0;

    ZoomConeSource(const ConstFloatPixelRegion& source, bool turnedFrame)
        : s(source), turned(turnedFrame), x0(turned ? s.y : s.x), y0(turned ? s.x : s.y),
          columns(turned ? s.height : s.width), rows(turned ? s.width : s.height)
    {
    }

    // Pixel (column, row) relative to (x0, y0), or null outside.
    const float* at(int column, int row) const
    {
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return nullptr;
        return turned ? s.pixels + std::ptrdiff_t(column) * s.rowStride + std::ptrdiff_t(row) * 4
                      : s.pixels + std::ptrdiff_t(row) * s.rowStride + std::ptrdiff_t(column) * 4;
    }

    // The column's pixel in `row`, or the mean of it and the next column's.
    void node(int column, int row, bool edge, float out[4]) const
    {
        const float* a = at(column, row);
        const float* b = edge ? at(column + 1, row) : nullptr;
        for (int c = 0; c < 4; ++c)
            out[c] = edge ? 0.5f * ((a ? a[c] : 0.0f) + (b ? b[c] : 0.0f)) : (a ? a[c] : 0.0f);
    }

    // The linear sample at node `halfColumn` (twice the column, plus one on
    // an edge) and pixel-centre row position `row`.
    void sample(int halfColumn, double row, float out[4]) const
    {
        const int column = halfColumn >> 1;
        const double position = std::clamp(row - y0, -2.0, double(rows) + 1);
        const double below = std::floor(position);
        const int r = int(below);
        const float fy = float(position - below);
        const bool edge = (halfColumn & 1) != 0;
        if (column >= 0 && r >= 0 && column + 1 < columns && r + 1 < rows) {
            // Inside: no pixel missing (the common case).
            sampleInside(at(column, r), edge, fy, out);
            return;
        }
        float top[4], bottom[4];
        node(column, r, edge, top);
        node(column, r + 1, edge, bottom);
        for (int c = 0; c < 4; ++c)
            out[c] = top[c] + fy * (bottom[c] - top[c]);
    }

    // sample() for `count` rays at one node, the first at row position
    // `row`, each next `rowStep` further: the runs of rays whose rows lie
    // inside read them with no checks.
    void sampleRays(int halfColumn, double row, double rowStep, int count, float* out) const
    {
        const int column = halfColumn >> 1;
        const bool edge = (halfColumn & 1) != 0;
        if (column < 0 || column + 1 >= columns) {
            for (int j = 0; j < count; ++j)
                sample(halfColumn, row + j * rowStep, out + std::ptrdiff_t(j) * 4);
            return;
        }
        const std::ptrdiff_t down = turned ? 4 : s.rowStride, across = turned ? s.rowStride : 4;
        const float* first = turned ? s.pixels + std::ptrdiff_t(column) * s.rowStride : s.pixels + std::ptrdiff_t(column) * 4;
        const double last = double(rows) - 1, start = row - y0;
        // The positions run monotonically with j, so the rays inside make
        // one run, found by bisection: a fan has hundreds of rays a node.
        const auto position = [&](int j) { return start + j * rowStep; };
        const auto firstWhere = [count](auto&& test) {
            return *std::ranges::partition_point(std::views::iota(0, count), [&](int j) { return !test(j); });
        };
        const bool rising = rowStep >= 0;
        const int begin = rising ? firstWhere([&](int j) { return position(j) >= 0; })
                                 : firstWhere([&](int j) { return position(j) < last; });
        const int end = rising ? firstWhere([&](int j) { return position(j) >= last; })
                               : firstWhere([&](int j) { return !(position(j) >= 0); });
        for (int j = 0; j < count; ++j) {
            if (j == begin && begin < end) {
                zoomColumnSamples(first, down, edge ? across : 0, start, rowStep, begin, end, out);
                j = end - 1;
                continue;
            }
            sample(halfColumn, row + j * rowStep, out + std::ptrdiff_t(j) * 4);
        }
    }

    // The sample between pixel p's row and the next, all four pixels read
    // lying inside.
    void sampleInside(const float* p, bool edge, float fy, float out[4]) const
    {
        const std::ptrdiff_t down = turned ? 4 : s.rowStride, across = turned ? s.rowStride : 4;
        const float* q = p + down;
        if (edge)
            for (int c = 0; c < 4; ++c) {
                const float top = 0.5f * (p[c] + p[c + across]), bottom = 0.5f * (q[c] + q[c + across]);
                out[c] = top + fy * (bottom - top);
            }
        else
            for (int c = 0; c < 4; ++c)
                out[c] = p[c] + fy * (q[c] - p[c]);
    }
};

// The pixels of one column of a cone's piece: all share their offset u
// along the major axis, and lie in at most two runs across it (either side
// of the short streaks about the centre).
struct ZoomConeColumn {
    double u = 0;
    int major = 0; // the column (or row) along the axis
    int runs = 0;
    std::array<std::pair<int, int>, 2> run; // [first, end) across the axis
};

// The pixels of the cone along +x (or -x, `negative`) about (cx, cy), their
// columns in order of growing u. The rays' running integrals are carried
// outwards node by node: passing a column's near streak end keeps the
// integrals there, reaching its far end (always a node) finishes its
// pixels, so only the integrals of the columns in between stay in memory.
void zoomBlurCone(const ZoomConeSource& s, const FloatPixelRegion& d, double cx, double cy, double k,
    bool negative, const std::vector<ZoomConeColumn>& columns)
{
    if (columns.empty())
        return;
    const double q = 1 - k;
    const double uMin = columns.front().u, uMax = columns.back().u;
    // The slopes grow across a column, so its runs' ends bound them.
    const auto slope = [cy](const ZoomConeColumn& column, int b) { return (b + 0.5 - cy) / column.u; };
    double mMin = HUGE_VAL, mMax = -HUGE_VAL;
    for (const ZoomConeColumn& column : columns) {
        mMin = std::min(mMin, slope(column, column.run[0].first));
        mMax = std::max(mMax, slope(column, column.run[std::size_t(column.runs) - 1].second - 1));
    }
    // Nodes where u crosses a source column (or row) centre or the edge
    // between two: u = uFirst + i h.
    const double offset = negative ? cx - 0.5 : 0.5 - cx;
    const double phase = offset - std::floor(offset);
    const double h = k * uMin >= kZoomCoarseStreak ? 2 * kZoomNodeSpacing : kZoomNodeSpacing;
    const double uFirst = phase + h * std::floor((q * uMin - phase) / h);
    // The rows the shortest, least steep streak crosses.
    const double crossed = k * uMin * (mMin > 0 ? mMin : mMax < 0 ? -mMax : 0);
    const double spacing = std::clamp(kZoomRaySpacing * std::sqrt(std::sqrt(crossed / kZoomSmoothRows)),
        kZoomRaySpacing, kZoomWidestRaySpacing);
    const double mStep = spacing / uMax;
    // Rays at whole multiples of the step, so that mirrored pieces get
    // mirrored rays and a symmetric input stays symmetric.
    const int firstRay = int(std::floor(mMin / mStep));
    const int rays = std::max(int(std::ceil(mMax / mStep)) - firstRay + 1, 2);
    const std::size_t rowFloats = std::size_t(rays) * 4;
    // The buffers stay with the thread from piece to piece (a render runs
    // thousands), so that their pages are not mapped afresh each time.
    thread_local std::vector<float> before, after, integral, nearIntegrals;
    before.resize(rowFloats), after.resize(rowFloats), integral.assign(rowFloats, 0.0f);
    nearIntegrals.resize(columns.size() * rowFloats);
    // Nodes lie half a column or a column apart: the column position in
    // halves.
    const int firstHalfColumn = int(std::lround(2 * (cx + (negative ? -uFirst : uFirst) - 0.5 - s.x0)));
    const int halfStep = (negative ? -1 : 1) * int(std::lround(2 * h));
    const auto sampleNode = [&](int i, float* out) {
        const double u = uFirst + i * h;
        s.sampleRays(firstHalfColumn + i * halfStep, cy + firstRay * mStep * u - 0.5, mStep * u, rays, out);
    };
    sampleNode(0, before.data());
    const float hf = float(h), halfStepLength = 0.5f * hf;
    std::size_t nearNext = 0, farNext = 0;
    // What every column of the cone shares; each sets its own offset and runs.
    ZoomFanColumn fan;
    fan.minorCentre = cy;
    fan.rayStep = mStep;
    fan.firstRay = firstRay;
    fan.rays = rays;
    fan.outStride = s.turned ? 4 : d.rowStride;
    for (int i = 0;; ++i) {
        // Here `integral` holds the rays' integrals to node i and `before`
        // their samples there. Pixels whose far end is this node: the
        // integrals between their two ends, weighed by their nearness to
        // the rays either side and divided by the streak's length along u.
        // A streak spans many nodes, so its near end has been passed.
        while (farNext < columns.size() && farNext < nearNext &&
               std::lround((columns[farNext].u - uFirst) / h) <= i) {
            const ZoomConeColumn& column = columns[farNext];
            fan.u = column.u;
            fan.perLength = float(1 / (column.u * k));
            for (int r = 0; r < column.runs; ++r) {
                std::tie(fan.first, fan.end) = column.run[std::size_t(r)];
                float* out = s.turned ? d.pixelAt(fan.first, column.major) : d.pixelAt(column.major, fan.first);
                zoomColumnMeans(integral.data(), nearIntegrals.data() + farNext * rowFloats, fan, out);
            }
            ++farNext;
        }
        if (farNext == columns.size())
            break;
        sampleNode(i + 1, after.data());
        // Near ends between this node and the next: there the samples run
        // linearly, so the integral grows by a quadratic.
        while (nearNext < columns.size()) {
            const double position = std::max(0.0, (q * columns[nearNext].u - uFirst) / h);
            if (!(position < i + 1))
                break;
            const float t = float(std::min(position - i, 1.0));
            zoomIntegralBetween(nearIntegrals.data() + nearNext * rowFloats, integral.data(), before.data(),
                after.data(), hf * t, 0.5f * t, rowFloats);
            ++nearNext;
        }
        // The running trapezoid integrals to the next node.
        zoomIntegralStep(integral.data(), before.data(), after.data(), halfStepLength, rowFloats);
        std::swap(before, after);
    }
}

// Squared lengths: the test runs for every pixel of the fan's pieces. The
// direct rows and the fan split the pixels by this one test.
bool zoomIsShort(int x, int y, double cx, double cy, double k)
{
    const double vx = x + 0.5 - cx, vy = y + 0.5 - cy;
    return !(k * k * (vx * vx + vy * vy) >= zoomBlurDirectStreak * zoomBlurDirectStreak);
}

// The first b in [lo, hi) where `test` holds (hi if none), for a test
// false and then true over the span: galloping out from `guess`, then
// bisection.
template <class Test>
int zoomFirstWhere(int lo, int hi, int guess, const Test& test)
{
    if (lo >= hi)
        return hi;
    int no = lo - 1, yes = hi;
    guess = std::clamp(guess, lo, hi - 1);
    if (test(guess)) {
        yes = guess;
        for (int step = 1; yes - step > no; step *= 2) {
            if (!test(yes - step)) {
                no = yes - step;
                break;
            }
            yes -= step;
        }
    } else {
        no = guess;
        for (int step = 1; no + step < yes; step *= 2) {
            if (test(no + step)) {
                yes = no + step;
                break;
            }
            no += step;
        }
    }
    while (yes - no > 1) {
        const int middle = no + (yes - no) / 2;
        (test(middle) ? yes : no) = middle;
    }
    return yes;
}

int zoomSector(double m, int sectors)
{
    return std::clamp(int(std::floor((m + 1) * 0.5 * sectors)), 0, sectors - 1);
}

// A piece of a cone: the pixels whose offset along the major axis lies in
// [uLow, uHigh) and whose slope falls in sector `sector` of `sectors`.
struct ZoomPiece {
    int cone = 0;
    double uLow = 0;
    double uHigh = 0;
    int sector = 0;
    int sectors = 1;
};

// The streaks of one piece: its pixels are found column by column along the
// cone's major axis, between the sector's two slopes.
void zoomBlurPiece(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double cx, double cy, double k,
    const ZoomPiece& piece)
{
    const int cone = piece.cone, sector = piece.sector, sectors = piece.sectors;
    const bool alongY = cone >= 2, negative = (cone & 1) != 0;
    const double majorCentre = alongY ? cy : cx, minorCentre = alongY ? cx : cy;
    const int majorFirst = alongY ? d.y : d.x, majorEnd = majorFirst + (alongY ? d.height : d.width);
    const int minorFirst = alongY ? d.x : d.y, minorEnd = minorFirst + (alongY ? d.width : d.height);
    const double m0 = -1 + 2.0 * sector / sectors, m1 = -1 + 2.0 * (sector + 1) / sectors;
    auto minorBound = [&](double v) { return std::clamp(v, minorFirst - 2.0, minorEnd + 2.0); };
    // The columns of the band, and one either side for the rounding.
    const double nearEdge = negative ? majorCentre - piece.uHigh : majorCentre + piece.uLow;
    const double farEdge = negative ? majorCentre - piece.uLow : majorCentre + piece.uHigh;
    const int aFirst = std::max(majorFirst, int(std::floor(std::clamp(nearEdge, majorFirst - 2.0, majorEnd + 2.0))) - 1);
    const int aEnd = std::min(majorEnd, int(std::ceil(std::clamp(farEdge, majorFirst - 2.0, majorEnd + 2.0))) + 1);
    thread_local std::vector<ZoomConeColumn> threadColumns;
    // Looked up once: a thread's own variable costs a lookup at each use.
    std::vector<ZoomConeColumn>& columns = threadColumns;
    columns.clear();
    // Columns from the centre outwards.
    for (int n = 0; n < aEnd - aFirst; ++n) {
        const int a = negative ? aEnd - 1 - n : aFirst + n;
        const double offset = a + 0.5 - majorCentre;
        if (negative ? !(offset < 0) : !(offset > 0))
            continue;
        const double u = std::fabs(offset);
        if (!(u >= piece.uLow && u < piece.uHigh))
            continue;
        const int b0 = std::max(minorFirst, int(std::floor(minorBound(minorCentre + m0 * u - 0.5))) - 1);
        const int b1 = std::min(minorEnd, int(std::ceil(minorBound(minorCentre + m1 * u - 0.5))) + 2);
        if (b0 >= b1)
            continue;
        // The column's pixels of this piece: long streaks, in the cone and
        // in the sector. Each test holds over one span of the column, found
        // by the test itself.
        const auto minor = [&](int b) { return b + 0.5 - minorCentre; };
        const auto first = [b0, b1](int guess, auto&& test) { return zoomFirstWhere(b0, b1, guess, test); };
        const auto sectorOf = [&](int b) { return zoomSector(minor(b) / u, sectors); };
        const auto guess = [&](double m) {
            return int(std::floor(minorBound(minorCentre + m * u - 0.5))) + 1;
        };
        int lo = first(guess(m0), [&](int b) { return sectorOf(b) >= sector; });
        int hi = first(guess(m1), [&](int b) { return sectorOf(b) > sector; });
        // Ties of |minor| = u lean to the x axis.
        lo = std::max(lo, first(b0, [&](int b) { return alongY ? minor(b) > -u : minor(b) >= -u; }));
        hi = std::min(hi, first(b1 - 1, [&](int b) { return alongY ? minor(b) >= u : minor(b) > u; }));
        if (lo >= hi)
            continue;
        const auto isShort = [&](int b) {
            return alongY ? zoomIsShort(b, a, cx, cy, k) : zoomIsShort(a, b, cx, cy, k);
        };
        const int zero = first(guess(0) - 1, [&](int b) { return minor(b) >= 0; });
        const int shortFirst = zoomFirstWhere(b0, zero, zero - 1, isShort);
        const int shortEnd = zoomFirstWhere(zero, b1, zero, [&](int b) { return !isShort(b); });
        ZoomConeColumn column{u, a, 0, {}};
        for (const auto& [runFirst, runEnd] : {std::pair{lo, std::min(hi, shortFirst)}, std::pair{std::max(lo, shortEnd), hi}}) {
            if (runFirst >= runEnd)
                continue;
            if (column.runs > 0 && column.run[0].second == runFirst)
                column.run[0].second = runEnd;
            else
                column.run[std::size_t(column.runs++)] = {runFirst, runEnd};
        }
        if (column.runs > 0)
            columns.push_back(column);
    }
    if (alongY)
        zoomBlurCone(ZoomConeSource(s, true), d, cy, cx, k, negative, columns);
    else
        zoomBlurCone(ZoomConeSource(s, false), d, cx, cy, k, negative, columns);
}

// The columns of row y in [first, end) whose streaks are short: one span,
// as the squared length grows with the distance from the centre's column.
// Found from its estimated ends by the pixels' own test.
std::pair<int, int> zoomShortColumns(int y, int first, int end, double cx, double cy, double k)
{
    const double vy = y + 0.5 - cy;
    const double reach = std::sqrt(std::max(0.0, zoomBlurDirectStreak * zoomBlurDirectStreak / (k * k) - vy * vy));
    const auto column = [first, end](double x) {
        return !(x > first) ? first : !(x < end) ? end : int(x);
    };
    int a = column(std::floor(cx - 0.5 - reach)), b = column(std::ceil(cx - 0.5 + reach) + 1);
    while (a < b && !zoomIsShort(a, y, cx, cy, k))
        ++a;
    while (a > first && zoomIsShort(a - 1, y, cx, cy, k))
        --a;
    while (b > a && !zoomIsShort(b - 1, y, cx, cy, k))
        --b;
    while (b < end && zoomIsShort(b, y, cx, cy, k))
        ++b;
    return {a, b};
}

void zoomBlurFast(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, double cx, double cy, double k)
{
    // The short streaks, near the centre.
    const double reach = std::min(zoomBlurDirectStreak / k + 1, 1e9);
    const int rowFirst = std::max(d.y, int(std::floor(std::max(cy - reach, -1e9))));
    const int rowEnd = std::min(d.y + d.height, int(std::ceil(std::min(cy + reach, 1e9))) + 1);
    const int columnFirst = std::max(d.x, int(std::floor(std::max(cx - reach, -1e9))));
    const int columnEnd = std::min(d.x + d.width, int(std::ceil(std::min(cx + reach, 1e9))) + 1);
    if (rowFirst < rowEnd && columnFirst < columnEnd)
        forRows(rowEnd - rowFirst, std::size_t(rowEnd - rowFirst) * std::size_t(columnEnd - columnFirst),
            [&](int r0, int r1) {
                // The streaks reaching outside the source, sampled with
                // checks.
                std::vector<int> outside(std::size_t(columnEnd - columnFirst));
                for (int y = rowFirst + r0; y < rowFirst + r1; ++y) {
                    const auto [first, end] = zoomShortColumns(y, columnFirst, columnEnd, cx, cy, k);
                    const int missed = first < end
                        ? zoomDirectRow(s, y, first, end, cx, cy, k, d.pixelAt(first, y), outside.data())
                        : 0;
                    for (int n = 0; n < missed; ++n)
                        zoomBlurPixel<float>(s, outside[std::size_t(n)], y, cx, cy, k, d.pixelAt(outside[std::size_t(n)], y));
                }
            });

    // The long ones, piece by piece: bands of the offset along the major
    // axis, each half as far out as the one before, cut into sectors.
    double farthest = 0, farthestSquared = 0;
    for (const double x : {double(d.x), double(d.x + d.width)})
        for (const double y : {double(d.y), double(d.y + d.height)}) {
            farthest = std::max({farthest, std::fabs(x - cx), std::fabs(y - cy)});
            farthestSquared = std::max(farthestSquared, (x - cx) * (x - cx) + (y - cy) * (y - cy));
        }
    // No pixel so far out that its streak is long: all were sampled directly.
    if (k * k * farthestSquared < zoomBlurDirectStreak * zoomBlurDirectStreak)
        return;
    std::vector<ZoomPiece> pieces;
    for (double uHigh = std::min(farthest + 1, 1e9); uHigh > 0; uHigh /= 2) {
        const double uLow = uHigh > kZoomInnermostBand ? uHigh / 2 : 0;
        const int sectors = int(std::clamp(std::ceil(2 * uHigh / kZoomSectorWidth), 1.0, double(kZoomMostSectors)));
        for (int cone = 0; cone < 4; ++cone)
            for (int sector = 0; sector < sectors; ++sector)
                pieces.push_back({cone, uLow, uHigh, sector, sectors});
        if (uLow == 0)
            break;
    }
    const int tasks = int(pieces.size());
    auto task = [&](int index) { zoomBlurPiece(s, d, cx, cy, k, pieces[std::size_t(index)]); };
    if (std::size_t(d.width) * std::size_t(d.height) < kParallelPixels) {
        for (int i = 0; i < tasks; ++i)
            task(i);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, tasks, 1), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i)
            task(i);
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
    // A source that holds the whole neighbourhood (an input clamped to its
    // extent) is read where it lies; otherwise padded with transparency.
    const bool covered = s.x <= d.x - 1 && s.y <= d.y - 1 && s.x + s.width >= d.x + d.width + 1 &&
        s.y + s.height >= d.y + d.height + 1;
    const Scratch padded = covered ? Scratch(0, 0) : paddedSource(s, d, {1, 1});
    const int width = d.width + 2, height = d.height + 2;
    // Row r of the neighbourhood, from its left pixel: destination row r − 1.
    const auto row = [&](int r) { return covered ? s.pixelAt(d.x - 1, d.y - 1 + r) : padded.row(r); };
    Scratch lumas(width, height);
    forRows(height, std::size_t(width) * std::size_t(height), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            unpremultipliedLumaRow(row(r), lumas.row(r), std::size_t(width), LumaLayout::Repeated);
    });
    const float threshold = float(level);
    forRows(d.height, std::size_t(d.width) * std::size_t(d.height), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            // Neighbourhood rows r, r + 1, r + 2 around destination row r.
            const float* rows[3] = {row(r), row(r + 1), row(r + 2)};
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
    const Scratch padded = paddedSource(source, destination, reach);
    applyTaps(TapRows(padded), nullptr, reach, taps, destination);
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
    const std::vector<Tap> taps = discTaps(radius);
    // The soft rim costs a tap a pixel of it, about 2 pi r in all, which no
    // running sum shares; large discs go by Fourier transforms instead.
    if (fftIsCheaper(destination.width, destination.height, r, taps.size())) {
        correlateByFFT(source, destination, discKernelWeights(radius), r);
    } else {
        const PixelReach reach{r, r};
        std::optional<Scratch> copy;
        std::optional<TapRows> rows = sourceCovering(source, destination, reach);
        if (!rows) {
            copy.emplace(paddedSource(source, destination, reach));
            rows = TapRows(*copy);
        }
        const Scratch prefix = prefixSums(*rows);
        applyTaps(*rows, &prefix, reach, taps, destination);
    }
    // Differences of prefix sums, and transforms, round a little below zero
    // or past alpha.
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
