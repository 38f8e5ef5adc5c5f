// The stroke filter's spreading passes. A run of W passes is one step of the
// engine: the region a render needs is split into bands of rows over the
// cores, each band grown by a halo of W pixels that shrinks by one pixel a
// pass, so that a band never waits on another. A pass keeps only v per
// pixel; the correction c is fixed by the first pass and carried unchanged.

// The rows of a pass are compiled once per SIMD target (Highway's foreach_target).

// oneTBB first: Qt's keyword macros (emit) clash with its headers.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "paint/ZVStrokeIterations.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "paint/ZVStrokeKernels.h"

#include "ci/ImageNode.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#ifndef ZV_STROKE_PASS_KINDS
#define ZV_STROKE_PASS_KINDS
namespace ZVStrokeKernels {
enum class Pass { First, Even, Uneven };
// Where the merged first pass makes the inside spread, and where the inverse it starts from is defined.
struct MergedDomains {
    ci::PixelRect inside;
    ci::PixelRect inverse;
};
} // namespace ZVStrokeKernels
#endif

HWY_BEFORE_NAMESPACE();
namespace ZVStrokeKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The same operations as the plain rules, in the same order, lane by lane,
// so both give the same values to the bit.
void SpreadRow(Pass kind, const float* above, const float* row, const float* below, float* out, int count)
{
    const hn::ScalableTag<float> d;
    const int lanes = int(hn::Lanes(d));
    const auto lowest = hn::Set(d, negativeInfinity);
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto minusOne = hn::Set(d, -1.0f);
    const auto c45 = hn::Set(d, k45), c60 = hn::Set(d, k60), c105 = hn::Set(d, k105), c210 = hn::Set(d, k210);
    int x = 0;
    for (; x + lanes <= count; x += lanes) {
        const auto v = hn::LoadU(d, row + x);
        const auto edges = hn::Max(hn::Max(hn::Max(hn::LoadU(d, row + x - 1), hn::LoadU(d, row + x + 1)),
                                           hn::Max(hn::LoadU(d, above + x), hn::LoadU(d, below + x))),
                                   lowest);
        const auto corners = hn::Max(hn::Max(hn::Max(hn::LoadU(d, above + x - 1), hn::LoadU(d, above + x + 1)),
                                             hn::Max(hn::LoadU(d, below + x - 1), hn::LoadU(d, below + x + 1))),
                                     lowest);
        const auto positive = hn::Gt(v, zero);
        hn::Vec<decltype(d)> result;
        if (kind == Pass::First) {
            result = hn::IfThenElse(positive, hn::Add(hn::Max(v, hn::Sub(edges, c210)), one),
                                    hn::Max(edges, hn::Sub(corners, c105)));
        } else {
            const auto grown = hn::Add(v, one);
            const auto cornerLess105 = hn::Sub(corners, c105);
            const auto near = kind == Pass::Even ? hn::Max(hn::Max(grown, cornerLess105), edges)
                                                 : hn::Max(hn::Max(grown, edges), cornerLess105);
            const auto gap = hn::Min(hn::Max(hn::Sub(hn::Sub(corners, edges), c45), c60), c105);
            const auto far = kind == Pass::Even ? hn::Max(edges, hn::Sub(corners, gap)) : hn::Max(edges, cornerLess105);
            result = hn::IfThenElse(positive, grown, hn::IfThenElse(hn::Gt(v, minusOne), near, far));
        }
        hn::StoreU(result, d, out + x);
    }
    for (; x < count; ++x) {
        const float edges =
            std::max(std::max(std::max(row[x - 1], row[x + 1]), std::max(above[x], below[x])), negativeInfinity);
        const float corners = std::max(
            std::max(std::max(above[x - 1], above[x + 1]), std::max(below[x - 1], below[x + 1])), negativeInfinity);
        out[x] = kind == Pass::First ? firstSpread(row[x], edges, corners)
                                     : (kind == Pass::Even ? evenSpread(row[x], edges, corners)
                                                           : unevenSpread(row[x], edges, corners));
    }
}


// The closing step on a row: alpha v - surplus - c within 0 ... 1, less the
// shape's alpha (when there is a shape) within 0 ... 1, in the colour. The
// selects give what std::max and std::min give (a NaN or -0 included).
// Nothing is left of the stroke where the shape's alpha is 1 or more, nor
// where the spread alone leaves +0 (beyond the band), so only one input need
// be read there: the one that settled the last vector is read first. Inside
// a shape or far outside it a pixel then moves a third fewer bytes.
// `shapeAt(x)` gives the shape's alpha in a vector from pixel x, `shapeAlpha(x)`
// at pixel x alone.
// `storeAt(a, x)` stores a vector of pixels of alpha a from pixel x (the
// colour r, g, b times a), `storeTail(pixels, x, n)` the n float pixels of a
// row's tail from pixel x.
template <class ShapeVector, class ShapeScalar, class Store, class StoreTail>
HWY_INLINE void FinishedRowWith(const float* in, bool hasShape, const ShapeVector& shapeAt,
                                const ShapeScalar& shapeAlpha, float surplus, const float* color, const Store& storeAt,
                                const StoreTail& storeTail, int count)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    using V = hn::Vec<decltype(d)>;
    const int lanes = int(hn::Lanes(d));
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto n = hn::Set(d, surplus);
    const auto unit = [&](V a) {
        a = hn::IfThenElse(hn::Lt(a, zero), zero, a);
        return hn::IfThenElse(hn::Lt(one, a), one, a);
    };
    const auto spreadAt = [&](int x) {
        V c, unused1, unused2, v;
        hn::LoadInterleaved4(d, in + 4 * x, c, unused1, unused2, v);
        return unit(hn::Sub(hn::Sub(v, n), c));
    };
    // +0 to the bit: -0 and NaN are left to the subtraction.
    const auto plusZero = [&](V a) { return hn::RebindMask(d, hn::Eq(hn::BitCast(di, a), hn::Zero(di))); };
    bool shapeFirst = true;
    int x = 0;
    for (; x + lanes <= count; x += lanes) {
        if (!hasShape) {
            storeAt(spreadAt(x), x);
            continue;
        }
        V s, a;
        if (shapeFirst) {
            s = shapeAt(x);
            if (hn::AllTrue(d, hn::Ge(s, one))) {
                storeAt(zero, x);
                continue;
            }
            a = spreadAt(x);
            shapeFirst = !hn::AllTrue(d, plusZero(a));
        } else {
            a = spreadAt(x);
            if (hn::AllTrue(d, plusZero(a))) {
                storeAt(a, x);
                continue;
            }
            s = shapeAt(x);
            shapeFirst = hn::AllTrue(d, hn::Ge(s, one));
        }
        a = hn::IfThenZeroElse(hn::Ge(s, one), hn::IfThenElse(plusZero(a), a, unit(hn::Sub(a, s))));
        storeAt(a, x);
    }
    if (x >= count)
        return;
    HWY_ALIGN float tail[4 * hn::MaxLanes(d)];
    for (int i = x; i < count; ++i) {
        float a = 0;
        const float s = hasShape ? shapeAlpha(i) : 0.0f;
        if (!hasShape || !(s >= 1)) {
            a = std::min(std::max((in[4 * i + 3] - surplus) - in[4 * i], 0.0f), 1.0f);
            if (hasShape && !(a == 0 && !std::signbit(a)))
                a = std::min(std::max(a - s, 0.0f), 1.0f);
        }
        float* p = tail + 4 * (i - x);
        p[0] = color[0] * a, p[1] = color[1] * a, p[2] = color[2] * a, p[3] = a;
    }
    storeTail(tail, x, count - x);
}

// Stores of float RGBA pixels into `out`.
template <class D>
struct FloatPixels {
    D d;
    hn::Vec<D> r, g, b;
    float* out;

    FloatPixels(const float* color, float* to)
        : r(hn::Set(d, color[0])), g(hn::Set(d, color[1])), b(hn::Set(d, color[2])), out(to)
    {
    }
    void operator()(hn::Vec<D> a, int x) const
    {
        hn::StoreInterleaved4(hn::Mul(r, a), hn::Mul(g, a), hn::Mul(b, a), a, d, out + 4 * x);
    }
    void tail(const float* pixels, int x, int n) const { std::copy(pixels, pixels + 4 * n, out + 4 * x); }
};

// The same stores past the caches, for `out` on a whole vector: a vector of
// pixels is put together on the stack, then streamed.
template <class D>
struct StreamedFloatPixels : FloatPixels<D> {
    using FloatPixels<D>::FloatPixels;
    void operator()(hn::Vec<D> a, int x) const
    {
        const D d;
        constexpr std::size_t lanes = hn::MaxLanes(D());
        HWY_ALIGN float pixels[4 * lanes];
        hn::StoreInterleaved4(hn::Mul(this->r, a), hn::Mul(this->g, a), hn::Mul(this->b, a), a, d, pixels);
        float* to = this->out + 4 * x;
        for (std::size_t i = 0; i < 4; ++i)
            hn::Stream(hn::Load(d, pixels + i * hn::Lanes(d)), d, to + i * hn::Lanes(d));
    }
};

static_assert(std::endian::native == std::endian::little, "pixels are put together as 32-bit words");

// Stores of 8-bit pixels into `out`, each channel at its byte of `order`,
// rounded and clamped as the engine's row conversion rounds a vector of
// float pixels: (v * 255 + 0.5) within 0 ... 255, truncated.
template <class D>
struct BytePixels {
    D d;
    hn::RebindToSigned<D> di;
    hn::RebindToUnsigned<D> du;
    hn::Vec<D> r, g, b, scale, half, zero, top;
    int shifts[4];
    std::uint8_t* out;

    BytePixels(const float* color, const int order[4], std::uint8_t* to)
        : r(hn::Set(d, color[0])), g(hn::Set(d, color[1])), b(hn::Set(d, color[2])), scale(hn::Set(d, 255.0f)),
          half(hn::Set(d, 0.5f)), zero(hn::Zero(d)), top(hn::Set(d, 255.0f)),
          shifts{8 * order[0], 8 * order[1], 8 * order[2], 8 * order[3]}, out(to)
    {
    }
    hn::Vec<decltype(du)> quantized(hn::Vec<D> v, int channel) const
    {
        const auto q = hn::BitCast(du, hn::ConvertTo(di, hn::Min(hn::Max(hn::MulAdd(v, scale, half), zero), top)));
        return hn::ShiftLeftSame(q, shifts[channel]);
    }
    void store(hn::Vec<D> red, hn::Vec<D> green, hn::Vec<D> blue, hn::Vec<D> a, std::uint8_t* to) const
    {
        const auto pixels = hn::Or(hn::Or(quantized(red, 0), quantized(green, 1)),
                                   hn::Or(quantized(blue, 2), quantized(a, 3)));
        hn::StoreU(pixels, du, reinterpret_cast<std::uint32_t*>(to));
    }
    void operator()(hn::Vec<D> a, int x) const { store(hn::Mul(r, a), hn::Mul(g, a), hn::Mul(b, a), a, out + 4 * x); }
    // The tail as one vector of pixels, padded.
    void tail(const float* pixels, int x, int n) const
    {
        HWY_ALIGN float padded[4 * hn::MaxLanes(D())] = {};
        std::copy(pixels, pixels + 4 * n, padded);
        hn::Vec<D> red, green, blue, a;
        hn::LoadInterleaved4(d, padded, red, green, blue, a);
        HWY_ALIGN std::uint8_t bytes[4 * hn::MaxLanes(D())];
        store(red, green, blue, a, bytes);
        std::copy(bytes, bytes + 4 * n, out + 4 * x);
    }
};

// The shape's alpha from an 8-bit pixel, at byte `alphaByte`, read as the
// engine reads it: the byte times 1 / 255.
template <class D>
struct ByteShape {
    D d;
    hn::RebindToUnsigned<D> du;
    const std::uint8_t* shape;
    int alphaByte;

    hn::Vec<D> operator()(int x) const
    {
        const auto pixels = hn::LoadU(du, reinterpret_cast<const std::uint32_t*>(shape + 4 * x));
        return ci::HWY_NAMESPACE::ByteChannel(d, pixels, hn::Set(du, 8u * unsigned(alphaByte)));
    }
    float at(int x) const { return shape[4 * x + alphaByte] * (1.0f / 255.0f); }
};

template <class Shape, class Out>
HWY_INLINE void FinishedRowInto(const float* in, const Shape* shape, float surplus, const float* color, const Out& out,
                                int count)
{
    FinishedRowWith(
        in, shape != nullptr, [&](int x) { return (*shape)(x); }, [&](int x) { return shape->at(x); }, surplus, color,
        out, [&](const float* pixels, int x, int n) { out.tail(pixels, x, n); }, count);
}

// A float shape's alpha, its fourth value.
template <class D>
struct FloatShape {
    D d;
    const float* shape;

    hn::Vec<D> operator()(int x) const
    {
        hn::Vec<D> s0, s1, s2, s;
        hn::LoadInterleaved4(d, shape + 4 * x, s0, s1, s2, s);
        return s;
    }
    float at(int x) const { return shape[4 * x + 3]; }
};

using FloatTag = hn::ScalableTag<float>;

void FinishedRow(const float* in, const float* shape, float surplus, const float* color, float* out, int count,
                 bool stream)
{
    const FloatTag d;
    const auto part = [&](int from, int to, auto store) {
        const FloatShape<FloatTag> floats{d, shape ? shape + 4 * from : nullptr};
        FinishedRowInto(in + 4 * from, shape ? &floats : nullptr, surplus, color, store, to - from);
    };
    // Whole vectors of pixels from a cache line's start past the caches, for
    // vectors of 4 pixels or more, which fill whole lines. A line written in
    // part there would cost a read of the rest from memory, so the pixels
    // before the first line and after the last vector go through the caches.
    const int lanes = int(hn::Lanes(d));
    using ci::HWY_NAMESPACE::StreamedPart;
    const auto [first, last] =
        stream && lanes >= 4 ? ci::HWY_NAMESPACE::StreamedPixels(out, count, 16, lanes, 4 * lanes) : StreamedPart();
    if (last == first) {
        part(0, count, FloatPixels<FloatTag>(color, out));
        return;
    }
    part(0, first, FloatPixels<FloatTag>(color, out));
    part(first, last, StreamedFloatPixels<FloatTag>(color, out + 4 * first));
    part(last, count, FloatPixels<FloatTag>(color, out + 4 * last));
    hwy::FlushStream();
}

void FinishedRowOverBytes(const float* in, const std::uint8_t* shape, int alphaByte, float surplus, const float* color,
                          float* out, int count)
{
    const ByteShape<FloatTag> bytes{FloatTag(), {}, shape, alphaByte};
    FinishedRowInto(in, &bytes, surplus, color, FloatPixels<FloatTag>(color, out), count);
}

// The same rows as 8-bit pixels, the shape float (`floatShape`), 8-bit
// (`byteShape`, its alpha at `alphaByte`) or none. One pixel of a target's
// vector is rounded as one of the row conversion's vectors; a target of one
// lane has none: its pixels are made in floats and converted.
void FinishedBytes(const float* in, const float* floatShape, const std::uint8_t* byteShape, int alphaByte,
                   float surplus, const float* color, ci::PixelFormat format, std::uint8_t* out, int count)
{
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    HWY_ALIGN float pixels[4 * 64];
    for (int x = 0; x < count; x += 64) {
        const int n = std::min(64, count - x);
        if (byteShape)
            FinishedRowOverBytes(in + 4 * x, byteShape + 4 * x, alphaByte, surplus, color, pixels, n);
        else
            FinishedRow(in + 4 * x, floatShape ? floatShape + 4 * x : nullptr, surplus, color, pixels, n, false);
        ci::convertRowFromFloat(pixels, format, reinterpret_cast<std::byte*>(out + 4 * x), n);
    }
#else
    const ci::ByteOrder o = ci::byteOrder(format);
    const int order[4] = {o.r, o.g, o.b, o.a};
    const BytePixels<FloatTag> bytes(color, order, out);
    if (byteShape) {
        const ByteShape<FloatTag> shape{FloatTag(), {}, byteShape, alphaByte};
        FinishedRowInto(in, &shape, surplus, color, bytes, count);
    } else {
        const FloatShape<FloatTag> shape{FloatTag(), floatShape};
        FinishedRowInto(in, floatShape ? &shape : nullptr, surplus, color, bytes, count);
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ZVStrokeKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace ZVStrokeKernels {

HWY_EXPORT(SpreadRow);
HWY_EXPORT(FinishedRow);
HWY_EXPORT(FinishedRowOverBytes);
HWY_EXPORT(FinishedBytes);

void finishedRow(const float* in, const float* shape, float surplus, const float color[3], float* out, int count,
                 bool stream)
{
    HWY_DYNAMIC_DISPATCH(FinishedRow)(in, shape, surplus, color, out, count, stream);
}

void finishedRowOverBytes(const float* in, const std::uint8_t* shape, int alphaByte, float surplus,
                          const float color[3], float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(FinishedRowOverBytes)(in, shape, alphaByte, surplus, color, out, count);
}

void finishedBytes(const float* in, const float* floatShape, const std::uint8_t* byteShape, int alphaByte,
                   float surplus, const float color[3], ci::PixelFormat format, std::uint8_t* out, int count)
{
    HWY_DYNAMIC_DISPATCH(FinishedBytes)(in, floatShape, byteShape, alphaByte, surplus, color, format, out, count);
}

namespace {

Pass passKind(int index)
{
    return index == 1 ? Pass::First : (index % 2 == 1 ? Pass::Uneven : Pass::Even);
}

float spread(Pass kind, float v, float edges, float corners)
{
    switch (kind) {
    case Pass::First:
        return firstSpread(v, edges, corners);
    case Pass::Even:
        return evenSpread(v, edges, corners);
    case Pass::Uneven:
        return unevenSpread(v, edges, corners);
    }
    return v;
}

// One row of a pass: `above`, `row` and `below` point at the pixel above,
// at and below the first pixel made; the pixels left of it and right of
// the last one are readable.
void spreadRow(Pass kind, const float* above, const float* row, const float* below, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(SpreadRow)(kind, above, row, below, out, count);
}

ci::PixelRect grownWithin(const ci::PixelRect& r, int by, const ci::PixelRect& within)
{
    const int x0 = std::max(r.x - by, within.x), y0 = std::max(r.y - by, within.y);
    const int x1 = std::min(r.maxX() + by, within.maxX()), y1 = std::min(r.maxY() + by, within.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

ci::PixelRect grown(const ci::PixelRect& r, int by)
{
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Values of one band over a region, with a column of readable pixels on
// each side: the edge values repeated, which is what clamping reads there.
struct Plane {
    ci::PixelRect bounds; // every region the band's passes make lies inside
    ci::ScratchBuffer values; // reused between runs: fresh pages cost a fault each
    std::ptrdiff_t stride = 0;

    explicit Plane(const ci::PixelRect& r)
        : bounds(r), values(std::size_t(r.width + 2) * std::size_t(r.height)), stride(r.width + 2)
    {
    }
    float* at(int x, int y) { return values.data() + std::ptrdiff_t(y - bounds.y) * stride + (x - bounds.x + 1); }
    void repeatEdges(const ci::PixelRect& r)
    {
        for (int y = r.y; y < r.maxY(); ++y) {
            at(r.x - 1, y)[0] = at(r.x, y)[0];
            at(r.maxX(), y)[0] = at(r.maxX() - 1, y)[0];
        }
    }
};

// Passes first ... last of a band, `previous` holding the values they start
// from over `made`; the band's values end in `previous`.
void runPasses(int first, int last, Plane& previous, Plane& next, ci::PixelRect made, const ci::PixelRect& band,
               const ci::PixelRect& domain)
{
    for (int index = first; index <= last; ++index) {
        const ci::PixelRect region = grownWithin(band, last - index, domain);
        previous.repeatEdges(made);
        for (int y = region.y; y < region.maxY(); ++y) {
            // Rows beyond the last pass's rows are clamped to its edge rows.
            const int above = std::min(y + 1, made.maxY() - 1);
            const int below = std::max(y - 1, made.y);
            spreadRow(passKind(index), previous.at(region.x, above), previous.at(region.x, y),
                      previous.at(region.x, below), next.at(region.x, y), region.width);
        }
        made = region;
        std::swap(previous, next);
    }
}

// Passes first ... last over `band` of `domain`, from the start image's
// pixels (the band grown by the number of passes, edges clamped).
void runBand(int first, int last, const ci::Sampler& start, const ci::PixelRect& band, const ci::PixelRect& domain,
             const ci::KernelOutput& output)
{
    const int passes = last - first + 1;
    const ci::PixelRect startRegion = grown(band, passes);
    Plane previous(startRegion);
    Plane next(startRegion);
    for (int y = startRegion.y; y < startRegion.maxY(); ++y) {
        const float* in = start.row(y) + std::ptrdiff_t(startRegion.x - start.region().x) * 4;
        float* v = previous.at(startRegion.x, y);
        for (int x = 0; x < startRegion.width; ++x)
            v[x] = in[4 * x + 3];
    }
    runPasses(first, last, previous, next, startRegion, band, domain);
    for (int y = band.y; y < band.maxY(); ++y) {
        const float* v = previous.at(band.x, y);
        float* out = output.pixel(band.x, y);
        for (int x = 0; x < band.width; ++x, out += 4) {
            const int px = band.x + x;
            float correction = start.pixel(px, y)[0];
            if (first == 1) {
                const float own = start.pixel(px, y)[3];
                const float edges = std::max({start.pixel(px - 1, y)[3], start.pixel(px + 1, y)[3],
                                              start.pixel(px, y - 1)[3], start.pixel(px, y + 1)[3], negativeInfinity});
                correction = firstCorrection(own, edges);
            }
            out[0] = correction;
            out[1] = out[2] = 0;
            out[3] = v[x];
        }
    }
}

float prepared(float alpha)
{
    return alpha > 0 ? alpha : negativeInfinity;
}

bool holds(const ci::PixelRect& r, int x, int y)
{
    return x >= r.x && x < r.maxX() && y >= r.y && y < r.maxY();
}

// The shape's alpha over `count` pixels of row y from x0; 0 where the
// sampler holds none (beyond the shape).
void shapeAlphaRow(const ci::Sampler& shape, int y, int x0, int count, float* out)
{
    std::fill(out, out + count, 0.0f);
    const ci::PixelRect& r = shape.region();
    if (y < r.y || y >= r.maxY())
        return;
    const int from = std::max(x0, r.x), to = std::min(x0 + count, r.maxX());
    const float* p = shape.row(y) + std::ptrdiff_t(from - r.x) * 4;
    for (int x = from; x < to; ++x, p += 4)
        out[x - x0] = p[3];
}

// Passes 1 ... last over `band`, the first pass the spread from the shape
// merged with the spread from its inverse, both made here from one read of
// the shape's alpha: what the two passes and Merge give, value for value.
void runMergedBand(int last, const ci::Sampler& shape, const MergedDomains& domains, const ci::PixelRect& band,
                   const ci::PixelRect& domain, const ci::KernelOutput& output)
{
    const ci::PixelRect firstRegion = grownWithin(band, last - 1, domain);
    Plane previous(firstRegion);
    Plane next(firstRegion);
    const int width = firstRegion.width + 2;
    const int x0 = firstRegion.x - 1;
    // Rows y - 1, y and y + 1 of the shape's alpha and of both prepared starts, in turn.
    std::vector<float> alpha(std::size_t(3 * width)), outside(std::size_t(3 * width)), inside(std::size_t(3 * width));
    std::vector<float> outsideSpread(static_cast<std::size_t>(width)), insideSpread(static_cast<std::size_t>(width));
    std::vector<float> corrections(std::size_t(band.width) * std::size_t(band.height));
    auto slot = [width](std::vector<float>& rows, int y) { return rows.data() + std::ptrdiff_t(((y % 3) + 3) % 3) * width; };
    auto prepare = [&](int y) {
        float* a = slot(alpha, y);
        float* o = slot(outside, y);
        float* n = slot(inside, y);
        shapeAlphaRow(shape, y, x0, width, a);
        for (int i = 0; i < width; ++i) {
            o[i] = prepared(a[i]);
            n[i] = holds(domains.inverse, x0 + i, y) ? prepared(1 - a[i]) : negativeInfinity;
        }
    };
    prepare(firstRegion.y - 1);
    prepare(firstRegion.y);
    for (int y = firstRegion.y; y < firstRegion.maxY(); ++y) {
        prepare(y + 1);
        const float* a = slot(alpha, y) + 1;
        const float* o = slot(outside, y) + 1;
        const float* n = slot(inside, y) + 1;
        const float* oAbove = slot(outside, y + 1) + 1;
        const float* oBelow = slot(outside, y - 1) + 1;
        const float* nAbove = slot(inside, y + 1) + 1;
        const float* nBelow = slot(inside, y - 1) + 1;
        spreadRow(Pass::First, oAbove, o, oBelow, outsideSpread.data(), firstRegion.width);
        spreadRow(Pass::First, nAbove, n, nBelow, insideSpread.data(), firstRegion.width);
        float* v = previous.at(firstRegion.x, y);
        const bool inBand = y >= band.y && y < band.maxY();
        for (int i = 0; i < firstRegion.width; ++i) {
            const int x = firstRegion.x + i;
            const bool insideMade = holds(domains.inside, x, y);
            const float s = a[i];
            const float vo = outsideSpread[std::size_t(i)];
            const float vi = insideMade ? insideSpread[std::size_t(i)] : 0.0f;
            v[i] = s <= 0 ? vo : (s >= 1 ? vi : std::min(vo, vi));
            if (inBand && x >= band.x && x < band.maxX()) {
                // The correction is 0 where the start is not positive: most pixels of one side or the other.
                const auto correctionOf = [i](const float* above, const float* row, const float* below) {
                    if (!(row[i] > 0))
                        return 0.0f;
                    const float edges = std::max(std::max(row[i - 1], row[i + 1]), std::max(above[i], below[i]));
                    return firstCorrection(row[i], std::max(edges, negativeInfinity));
                };
                const float co = correctionOf(oAbove, o, oBelow);
                const float ci = insideMade ? correctionOf(nAbove, n, nBelow) : 0.0f;
                corrections[std::size_t(y - band.y) * std::size_t(band.width) + std::size_t(x - band.x)] =
                    std::max(co, ci);
            }
        }
    }
    runPasses(2, last, previous, next, firstRegion, band, domain);
    for (int y = band.y; y < band.maxY(); ++y) {
        const float* v = previous.at(band.x, y);
        const float* c = corrections.data() + std::size_t(y - band.y) * std::size_t(band.width);
        float* out = output.pixel(band.x, y);
        for (int x = 0; x < band.width; ++x, out += 4) {
            out[0] = c[x];
            out[1] = out[2] = 0;
            out[3] = v[x];
        }
    }
}

// Rows of `area` in bands over the cores, each made by `run`.
template <class Run>
void inBands(const ci::PixelRect& area, Run run)
{
    // Bands of at least 16 rows: thinner ones would spend more on halos than they share out.
    const int bands = std::clamp(area.height / 16, 1, std::max(tbb::this_task_arena::max_concurrency(), 1));
    tbb::parallel_for(0, bands, [&](int b) {
        const int y0 = area.y + int(std::int64_t(area.height) * b / bands);
        const int y1 = area.y + int(std::int64_t(area.height) * (b + 1) / bands);
        if (y1 > y0)
            run(ci::PixelRect{area.x, y0, area.width, y1 - y0});
    });
}

} // namespace

ci::Image iterations(int first, int last, const ci::Image& image, const ci::Rect& domain)
{
    if (image.isNull() || first > last)
        return image;
    const int passes = last - first + 1;
    const ci::PixelRect bounds = ci::pixelsTouchedBy(domain);
    const ci::GeneralKernel kernel(
        "ZVStrokeIterations", [first, last, bounds](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
            inBands(out.region, [&](const ci::PixelRect& band) { runBand(first, last, in[0], band, bounds, out); });
        });
    const ci::Sampler start(image, ci::Sampling::Nearest, ci::Wrap::Clamp);
    const auto roi = [passes](int, const ci::Rect& r) { return ci::outsetRect(r, passes, passes); };
    // A single pass reads one pixel around each tile: tiles cost less than holding the whole region.
    return passes == 1 ? kernel.apply(bounds.toRect(), {start}, roi) : kernel.applyOnce(bounds.toRect(), {start}, roi);
}

ci::Image mergedIterations(int last, const ci::Image& shape, const ci::Rect& domain, const ci::Rect& insideDomain,
                           const ci::Rect& inverseDomain)
{
    if (shape.isNull())
        return {};
    last = std::max(last, 1);
    const ci::PixelRect bounds = ci::pixelsTouchedBy(domain);
    const MergedDomains domains{ci::pixelsTouchedBy(insideDomain), ci::pixelsTouchedBy(inverseDomain)};
    const ci::GeneralKernel kernel(
        "ZVStrokeMergedIterations", [last, bounds, domains](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
            inBands(out.region,
                    [&](const ci::PixelRect& band) { runMergedBand(last, in[0], domains, band, bounds, out); });
        });
    const ci::Sampler source(shape, ci::Sampling::Nearest, ci::Wrap::Transparent);
    const auto roi = [last](int, const ci::Rect& r) { return ci::outsetRect(r, last, last); };
    return last == 1 ? kernel.apply(bounds.toRect(), {source}, roi) : kernel.applyOnce(bounds.toRect(), {source}, roi);
}

ci::Image mergedFirstPassByKernels(const ci::Image& shape, const ci::Rect& domain, const ci::Rect& insideDomain,
                                   const ci::Rect& inverseDomain)
{
    const auto startOf = [](const ci::Image& image, const ci::Rect& runDomain) {
        return preparation(image, ci::outsetRect(runDomain, 1, 1));
    };
    const ci::Image outside = iterationsPassByPass(1, 1, startOf(shape, domain), domain);
    const ci::Image inside =
        iterationsPassByPass(1, 1, startOf(inverseAlpha(shape, inverseDomain), insideDomain), insideDomain);
    return merge(outside, inside, shape, domain);
}

ci::Image iterationsPassByPass(int first, int last, const ci::Image& image, const ci::Rect& domain)
{
    ci::Image result = image;
    for (int index = first; index <= last && !result.isNull(); ++index) {
        const Pass kind = passKind(index);
        const ci::GeneralKernel pass(
            "ZVStrokeIteration", [kind](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
                const ci::Sampler& previous = in[0];
                float p[3][3][4];
                for (int y = out.region.y; y < out.region.maxY(); ++y) {
                    for (int x = out.region.x; x < out.region.maxX(); ++x) {
                        for (int dy = 0; dy < 3; ++dy)
                            for (int dx = 0; dx < 3; ++dx)
                                previous.sample(x + dx - 0.5, y + dy - 0.5, p[dy][dx]);
                        const float v = p[1][1][3];
                        const float edges = std::max({p[0][1][3], p[2][1][3], p[1][0][3], p[1][2][3], negativeInfinity});
                        const float corners =
                            std::max({p[0][0][3], p[0][2][3], p[2][0][3], p[2][2][3], negativeInfinity});
                        float* o = out.pixel(x, y);
                        o[0] = kind == Pass::First ? firstCorrection(v, edges) : p[1][1][0];
                        o[1] = o[2] = 0;
                        o[3] = spread(kind, v, edges, corners);
                    }
                }
            });
        result = pass.apply(domain, {ci::Sampler(result, ci::Sampling::Nearest, ci::Wrap::Clamp)},
                            [](int, const ci::Rect& r) { return ci::outsetRect(r, 1, 1); });
    }
    return result;
}

} // namespace ZVStrokeKernels
#endif // HWY_ONCE
