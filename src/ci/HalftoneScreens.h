#pragma once

// What the halftone filters share. A screen turns a value v in 0 to 1 into
// coverage by comparing it with the screen's value P at each point: P is the
// fraction of a cell that a dot or line reaching that point covers, so P is
// spread evenly over the cell and a flat v covers the fraction v of the area.
//
// Pattern coordinates: the point relative to the centre, turned by −angle,
// divided by the width (one cell per unit).

#include "ci/Filter.h"
#include "ci/Image.h"
#include "ci/PixelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ci::halftone {

enum class Screen { Dot, Line, Hatched, Circular };

namespace detail {
// By truncation, not std::floor, which is a library call on the base
// instruction set and was most of a screen's time.
inline double frac(double x)
{
    // Past 2^52 every double is whole (and the truncation would overflow).
    if (!(std::fabs(x) < 4.5e15))
        return 0;
    double whole = double(std::int64_t(x));
    whole -= whole > x ? 1.0 : 0.0;
    return x - whole;
}
// The dot's covered fraction against the squared distance s from the centre,
// at s = i / (2 × kDotSteps), i = 0 ... kDotSteps + 1.
inline constexpr int kDotSteps = 4096;
extern const std::array<float, kDotSteps + 2> dotTable;
} // namespace detail

// P of a round dot growing from the cell's centre, for pattern coordinates
// (u, v): π d² up to d = ½ of the cell, then the part of the disc inside the
// cell, reaching 1 at the corners (read from a table: an acos per pixel
// would cost more than the rest of the screen).
inline float dotValue(double u, double v)
{
    const double du = detail::frac(u) - 0.5, dv = detail::frac(v) - 0.5;
    const double position = std::min(du * du + dv * dv, 0.5) * (2.0 * detail::kDotSteps);
    const int i = int(position);
    const float f = float(position - i);
    const float* table = detail::dotTable.data() + i;
    return table[0] + f * (table[1] - table[0]);
}

// Lines along u: 2 |frac(v) − ½|.
inline float lineValue(double v)
{
    return float(2 * std::fabs(detail::frac(v) - 0.5));
}

// Two perpendicular line screens: max(P₁, P₂)².
inline float hatchedValue(double u, double v)
{
    const float p = std::max(lineValue(u), lineValue(v));
    return p * p;
}

// Rings: 2 |frac(r) − ½|, r the distance to the centre in cells.
inline float circularValue(double r)
{
    return lineValue(r);
}

// How much of a point a value v covers against screen value p: ½ + (v − p) / edge
// clamped to 0 to 1, edge = 1 − sharpness. The edge narrows towards v = 0 and
// v = 1 so black and white print solid and a flat value still covers v of the
// cell; an edge of 0 is a step (covered where p < v, everywhere at v = 1).
inline float coverage(float value, float p, float edge)
{
    const float width = edge * std::min(1.0f, 2 * std::min(value, 1 - value));
    if (!(width > 0))
        return value >= 1 || p < value ? 1.0f : 0.0f;
    const float c = 0.5f + (value - p) / width;
    return c < 0 ? 0.0f : (c > 1 ? 1.0f : c);
}

// Where a screen lies, from a filter's "inputCenter", "inputAngle" and "inputWidth".
struct Placement {
    double centreX = 0;
    double centreY = 0;
    double angle = 0;
    double width = 1;
};
// The placement and edge the screen filters' inputs give. Widths below one
// pixel are taken as one; sharpness is clamped to 0 to 1.
Placement placementFromInputs(const FilterInputs& in, bool hasAngle);
float edgeFromInputs(const FilterInputs& in);

// The pattern coordinates of a point.
struct PatternPoint {
    double u;
    double v;
};
PatternPoint patternPoint(const Placement& placement, double x, double y);
// The same with the angle's cosine and sine given, for callers placing many points.
PatternPoint patternPoint(const Placement& placement, double cosAngle, double sinAngle, double x, double y);

// A span of 8-bit pixels (BGRA8, ARGB8 or RGBA8) for the rows below, which
// give the bytes their float rows round to; with `stream` the output may
// bypass the caches.
struct BytePixels {
    const std::uint8_t* in;
    PixelFormat inFormat;
    std::uint8_t* out;
    PixelFormat outFormat;
    bool stream;
    // The next row's input, or null (see ColorKernelByteSpan::nextInput).
    const std::uint8_t* next = nullptr;
    // The next row's output, or null (see ColorKernelByteSpan::nextOutput).
    std::uint8_t* nextOut = nullptr;
};

// A span of float RGBA pixels for the same rows.
struct FloatRow {
    const float* in;
    float* out;
};

// A kernel's byte span as the rows above take it.
template <class Span>
BytePixels bytePixels(const Span& span)
{
    return {span.input, span.inputFormat, span.output, span.outputFormat, span.outputUncached, span.nextInput,
            span.nextOutput};
}

// Fetches a line at each end of pixels start ... start + count − 1 of the
// next row's output, where there is one: they span a page or two, whose
// translations the next row's stores would otherwise wait for. Always
// inlined: the vector loops it sits in are compiled worse around a call.
__attribute__((always_inline)) inline void fetchOutputBelow(const BytePixels& row, int start, int count)
{
    if (!row.nextOut)
        return;
    const std::uint8_t* below = row.nextOut + 4 * std::ptrdiff_t(start);
    __builtin_prefetch(below, 0, 0);
    __builtin_prefetch(below + 4 * std::ptrdiff_t(count) - 1, 0, 0);
}

// The part of a byte row from pixel `start`.
inline BytePixels bytesFrom(const BytePixels& row, int start)
{
    BytePixels part = row;
    part.in += 4 * std::ptrdiff_t(start);
    part.out += 4 * std::ptrdiff_t(start);
    if (part.next)
        part.next += 4 * std::ptrdiff_t(start);
    if (part.nextOut)
        part.nextOut += 4 * std::ptrdiff_t(start);
    return part;
}

// Calls f(part, piece) for each piece of a span, part its pixels.
template <class Piece, class F>
void forEachPiece(const BytePixels& row, const Piece* pieces, int pieceCount, const F& f)
{
    for (int k = 0, start = 0; k < pieceCount; start += pieces[k].count, ++k)
        f(bytesFrom(row, start), pieces[k]);
}

// The plain rows on bytes, for processors without vectors: the row through
// the float conversions, floats(in, out) making its float pixels.
template <class F>
void bytesThroughFloats(const BytePixels& row, int count, const F& floats)
{
    std::vector<float> in(std::size_t(count) * 4), out(std::size_t(count) * 4);
    convertRowToFloat(reinterpret_cast<const std::byte*>(row.in), row.inFormat, in.data(), count);
    floats(in.data(), out.data());
    convertRowFromFloat(out.data(), row.outFormat, reinterpret_cast<std::byte*>(row.out), count);
}

// Pixels of a screen's grey (dot, line or hatched): pixel i's pattern point
// is (u0 + (first + i) stepU, v0 + (first + i) stepV) in single precision,
// so first should stay small and u0 and v0 lie within a cell of 0.
// Vectorised; the reference is the plain loop.
void periodicScreenRow(Screen screen, const float* in, float* out, int count, int first, float u0, float v0,
                       float stepU, float stepV, float edge);
// The same over bytes for a span made of pieces of blocks (see forEachBlock),
// in order, each with its own first point: the span's pixels run as one row,
// its cache lines whole, wherever the blocks split it.
struct PeriodicPiece {
    int count, first;
    float u0, v0;
};
void periodicScreenRow(Screen screen, const BytePixels& row, std::span<const PeriodicPiece> pieces, float stepU,
                       float stepV, float edge);
void periodicScreenRowReference(Screen screen, const float* in, float* out, int count, int first, float u0, float v0,
                                float stepU, float stepV, float edge);

// The rings' pixels. Far from the centre a distance in single precision
// cannot resolve a ring's fraction, so a span starts from its first point's
// distance r₀ in cells (its fraction kept apart) and pixel i, n = first + i
// steps along, lies at r₀ + q / (√(r₀² + q) + r₀), q = n (2 along + n stepSquared):
// `along` the step's projection on the way out from the centre, stepSquared
// its squared length, both in cells.
struct RingPoints {
    float fraction, radius, along, stepSquared;
};
// The rings' points for a span starting at pattern point start, stepping by (stepU, stepV).
RingPoints ringPoints(PatternPoint start, double stepU, double stepV);
void ringScreenRow(const float* in, float* out, int count, int first, const RingPoints& rings, float edge);
struct RingPiece {
    int count, first;
    RingPoints rings;
};
void ringScreenRow(const BytePixels& row, std::span<const RingPiece> pieces, float edge);
void ringScreenRowReference(const float* in, float* out, int count, int first, const RingPoints& rings, float edge);

// The four inks' dot screens of CICMYKHalftone (cyan, magenta, yellow,
// black), and its pixels. Their pattern points are fixed-point phases, in
// 2^-32 of a cell, of the coordinates plus ½: pixel i of a row is at phase
// u0 + n stepU (mod 2^32), n = first + i, its offset from the cell's centre
// that as a signed number, exact, with no rounding to find the cell.
struct InkPoints {
    std::uint32_t u0[4], v0[4], stepU[4], stepV[4];
};
// The phase of a coordinate plus ½, and of a step.
std::uint32_t cellPhase(double coordinate);
std::uint32_t phaseStep(double step);
// The inks' points from their first coordinates and their steps, in cells.
InkPoints inkPoints(const std::array<double, 4>& u0, const std::array<double, 4>& v0,
                    const std::array<double, 4>& stepU, const std::array<double, 4>& stepV);
// A phase's offset from its cell's centre, in cells: −½ to ½.
inline double offsetFromCentre(std::uint32_t phase)
{
    return double(std::int32_t(phase)) * 0x1p-32;
}
void cmykRowReference(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                      float ucr);
// The same pixels as the filter makes them, over floats or bytes.
void cmykScreenRow(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                   float ucr);
void cmykScreenRow(const BytePixels& row, int count, int first, const InkPoints& inks, float edge, float gcr,
                   float ucr);

// Single-precision pattern points restart every kBlock pixels of a row, at
// multiples of kBlock, so a pixel gets the same bits whatever span it falls
// in. Calls f(i, count, blockX, first) for the pieces of a span of `count`
// pixels from whole-pixel column x: pixels i ... i + count − 1, the block
// starting at column blockX, pixel i being its `first`th.
inline constexpr int kBlock = 256;
template <class F>
void forEachBlock(int x, int count, const F& f)
{
    for (int i = 0; i < count;) {
        const int column = x + i;
        const int blockX = (column >= 0 ? column / kBlock : -((-column + kBlock - 1) / kBlock)) * kBlock;
        const int n = std::min(count - i, blockX + kBlock - column);
        f(i, n, blockX, column - blockX);
        i += n;
    }
}

// Runs row(part, pieces) over a byte span's blocks a few at a time, each
// run as one row, part their pixels; piece(blockX, count, first) makes the
// piece of the block starting at column blockX (see forEachBlock).
template <class Span, class MakePiece, class Row>
void runBlocksAsPieces(const Span& span, const MakePiece& piece, const Row& row)
{
    constexpr int kPieces = 8;
    std::array<decltype(piece(0, 0, 0)), kPieces> pieces;
    int count = 0, start = 0;
    auto flush = [&] {
        row(bytesFrom(bytePixels(span), start), std::span(pieces.data(), std::size_t(count)));
        for (int k = 0; k < count; ++k)
            start += pieces[std::size_t(k)].count;
        count = 0;
    };
    forEachBlock(int(std::floor(span.x)), span.count, [&](int, int n, int blockX, int first) {
        pieces[std::size_t(count++)] = piece(blockX, n, first);
        if (count == kPieces)
            flush();
    });
    if (count > 0)
        flush();
}

// A grey screen of the input's luma, the input's alpha kept; the input's extent.
Image screenImage(const Image& input, Screen screen, const Placement& placement, float edge);
// The whole output of CIDotScreen, CILineScreen, CIHatchedScreen or CICircularScreen.
Image screenFilterOutput(const FilterInputs& in, Screen screen);

// The declaration blocks' inputs after "inputImage": centre, (angle,) width, sharpness.
std::vector<InputDescription> screenInputs(bool hasAngle, double minimumWidth = 1, double sliderMaximumWidth = 50);

} // namespace ci::halftone
