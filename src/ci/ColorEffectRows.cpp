// Colour-effect rows, compiled once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// file and follow it if it is renamed.
#define HWY_TARGET_INCLUDE "ci/ColorEffectRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "ci/ColorEffectRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef ZV_CI_COLOR_EFFECT_ROWS_ONCE
#define ZV_CI_COLOR_EFFECT_ROWS_ONCE
namespace ci {
namespace {

// Per channel, spaced 2^30 apart so no two channels of one row share a
// hashed value within a billion pixels.
constexpr std::uint32_t kChannelKeys[4] = {0x00000000u, 0x40000000u, 0x80000000u, 0xc0000000u};

// The row number is scrambled before it is xored into a column hash. The cast to unsigned gives
// negative rows a defined, wrapping key. The vector and the plain noise both use it, which keeps
// their bits equal.
inline std::uint32_t rowKey(int y)
{
    return hash32(std::uint32_t(y) * 0x9e3779b9u + 0x632be5abu);
}

// Rows R, G, B over r, g, b.
constexpr float kSepia[3][3] = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};

} // namespace
} // namespace ci
#endif

// From here to HWY_AFTER_NAMESPACE the code is compiled anew for each target, in a namespace of
// its own, so the same function names do not clash.
HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;


// On premultiplied colour the clamp to 0..1 is a clamp to 0..alpha, so no
// division is needed.
void Sepia(const float* in, float* out, int count, float intensity)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float lanes[4][hn::MaxLanes(df)];
    // The matrix is laid out by columns: lane k holds the factor for output channel k & 3. One
    // multiply-add with a broadcast input channel then adds that channel's share to every output
    // channel of each pixel in the vector.
    for (std::size_t k = 0; k < N; ++k) {
        const int c = k & 3;
        for (int column = 0; column < 3; ++column)
            lanes[column][k] = c == 3 ? 0.0f : kSepia[c][column];
        // Weight 0 in the alpha lanes makes the final mix c + (v − c) × 0, which leaves alpha as
        // it was.
        lanes[3][k] = c == 3 ? 0.0f : intensity;
    }
    const auto col0 = hn::Load(df, lanes[0]), col1 = hn::Load(df, lanes[1]), col2 = hn::Load(df, lanes[2]);
    const auto weight = hn::Load(df, lanes[3]);
    const auto zero = hn::Zero(df);
    ForEachVector(df, in, out, count, [&](auto c) {
        auto v = hn::Mul(hn::Broadcast<0>(c), col0);
        v = hn::MulAdd(hn::Broadcast<1>(c), col1, v);
        v = hn::MulAdd(hn::Broadcast<2>(c), col2, v);
        // The upper bound is each pixel's own alpha: at alpha 0.5 a sum of 0.6 becomes 0.5, which
        // is 1 once unpremultiplied.
        v = hn::Min(hn::Max(v, zero), hn::Broadcast<3>(c));
        return hn::MulAdd(hn::Sub(v, c), weight, c);
    });
#else
    reference::sepiaRow(in, out, count, intensity);
#endif
}

// x^p as 2^(p log2 x) for x > 0, to about 2e-7 relative: cheaper than the
// general Exp and Log, which made the gamma the slowest colour kernel.
template <class D, class V>
V PowPositive(D d, V x, V p)
{
    // The steps below take the float's bit fields apart, so x must be a positive normal number;
    // zero, negative and denormal values have to be replaced by the caller.
    const hn::RebindToSigned<D> di;
    // x = m 2^e with m in [√½, √2).
    const auto bits = hn::BitCast(di, x);
    // The exponent field less its bias: 8 has the field 130, so e = 3.
    auto e = hn::Sub(hn::ShiftRight<23>(bits), hn::Set(di, 127));
    // Keeping the 23 fraction bits under the exponent field of 1.0 gives m in [1, 2).
    auto m = hn::BitCast(d, hn::Or(hn::And(bits, hn::Set(di, 0x007fffff)), hn::Set(di, 0x3f800000)));
    const auto high = hn::Gt(m, hn::Set(d, 1.41421356f));
    // Halving m while raising e by one keeps the product: 6 = 1.5 × 2^2 becomes 0.75 × 2^3.
    // Centring m on 1 keeps t small enough for the short series.
    m = hn::IfThenElse(high, hn::Mul(m, hn::Set(d, 0.5f)), m);
    e = hn::IfThenElse(hn::RebindMask(di, high), hn::Add(e, hn::Set(di, 1)), e);
    // log2 m = 2/ln 2 (t + t³/3 + t⁵/5 + t⁷/7), t = (m − 1) / (m + 1), |t| < 0.172.
    const auto one = hn::Set(d, 1.0f);
    const auto denominator = hn::Add(m, one);
    auto reciprocal = hn::ApproximateReciprocal(denominator);
    // One Newton step, r (2 − d r), squares the relative error of the estimate: 1/1000 falls to
    // about 1/1000000.
    reciprocal = hn::Mul(reciprocal, hn::NegMulAdd(denominator, reciprocal, hn::Set(d, 2.0f)));
    const auto t = hn::Mul(hn::Sub(m, one), reciprocal);
    const auto t2 = hn::Mul(t, t);
    auto series = hn::MulAdd(t2, hn::Set(d, 1.0f / 7), hn::Set(d, 1.0f / 5));
    series = hn::MulAdd(series, t2, hn::Set(d, 1.0f / 3));
    series = hn::MulAdd(series, t2, one);
    const auto log2x = hn::MulAdd(hn::Mul(series, t), hn::Set(d, 2.88539008f), hn::ConvertTo(d, e));
    // 2^y = 2^n 2^f, n = round(y), |f| ≤ ½; 2^f = e^(f ln 2) by its series to the 6th power.
    const auto y = hn::Min(hn::Max(hn::Mul(p, log2x), hn::Set(d, -126.0f)), hn::Set(d, 126.0f));
    const auto n = hn::Round(y);
    const auto g = hn::Mul(hn::Sub(y, n), hn::Set(d, 0.693147181f));
    auto q = hn::MulAdd(g, hn::Set(d, 1.0f / 720), hn::Set(d, 1.0f / 120));
    q = hn::MulAdd(q, g, hn::Set(d, 1.0f / 24));
    q = hn::MulAdd(q, g, hn::Set(d, 1.0f / 6));
    q = hn::MulAdd(q, g, hn::Set(d, 0.5f));
    q = hn::MulAdd(q, g, one);
    q = hn::MulAdd(q, g, one);
    // n + 127 placed in the exponent field is 2^n: n = 3 gives 130, the field of 8.0. The limit of
    // ±126 on y keeps the field within 1 to 253; without it a large power would spill into the
    // sign bit or yield infinity.
    const auto scale = hn::BitCast(d, hn::ShiftLeft<23>(hn::Add(hn::ConvertTo(di, n), hn::Set(di, 127))));
    return hn::Mul(q, scale);
}

void Gamma(const float* in, float* out, int count, float power)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    // True in lanes 3, 7, 11 and so on, where the interleaved pixels hold alpha.
    const auto isAlpha = hn::RebindMask(df, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    const auto p = hn::Set(df, power);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    // Below this an unpremultiplied channel is taken as 0 (it would be a denormal).
    const auto tiny = hn::Set(df, 1e-30f);
    ForEachVector(df, in, out, count, [&](auto v) {
        const auto alpha = hn::Broadcast<3>(v);
        const auto hasAlpha = hn::Gt(alpha, zero);
        // Where alpha is not positive the estimate is taken of 1 instead, so no infinity arises;
        // `positive` drops those lanes further down.
        auto reciprocal = hn::ApproximateReciprocal(hn::IfThenElse(hasAlpha, alpha, one));
        reciprocal = hn::Mul(reciprocal, hn::NegMulAdd(alpha, reciprocal, hn::Set(df, 2.0f)));
        const auto colour = hn::Mul(v, reciprocal);
        const auto positive = hn::And(hn::Gt(colour, tiny), hasAlpha);
        // PowPositive runs on every lane, so those outside its domain are fed 1 and their result
        // is then zeroed. Negative channels and transparent pixels thus come out as 0.
        const auto raised = hn::IfThenElseZero(positive, PowPositive(df, hn::IfThenElse(positive, colour, one), p));
        // Alpha lanes are copied and the others premultiplied again. At alpha 0.5 and power 0.5, a
        // stored 0.125 is 0.25 unpremultiplied, rises to 0.5 and is stored as 0.25.
        return hn::IfThenElse(isAlpha, v, hn::Mul(raised, alpha));
    });
#else
    reference::gammaRow(in, out, count, power);
#endif
}

// With premultiplied luma Lp = a L, the output a (c0 + L (c1 − c0)) is
// a c0 + Lp (c1 − c0): no division either.
void FalseColor(const float* in, float* out, int count, const float* colour0, const float* colour1)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float lanes[2][hn::MaxLanes(df)];
    // Both colours are repeated every four lanes, the second as its difference from the first, so
    // the blend needs a single multiply-add.
    for (std::size_t k = 0; k < N; ++k) {
        lanes[0][k] = colour0[k & 3];
        lanes[1][k] = colour1[k & 3] - colour0[k & 3];
    }
    const auto base = hn::Load(df, lanes[0]), span = hn::Load(df, lanes[1]);
    const auto wr = hn::Set(df, kLumaRed), wg = hn::Set(df, kLumaGreen), wb = hn::Set(df, kLumaBlue);
    const auto zero = hn::Zero(df);
    ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        auto l = hn::Mul(hn::Broadcast<0>(c), wr);
        l = hn::MulAdd(hn::Broadcast<1>(c), wg, l);
        l = hn::MulAdd(hn::Broadcast<2>(c), wb, l);
        l = hn::Min(hn::Max(l, zero), a);
        // Alpha is blended like the colour channels, so the input's alpha survives unchanged only
        // where both colours are opaque. For a = 0.5 and l = 0.25, a channel running from 0 to 1
        // becomes 0.25.
        return hn::MulAdd(l, span, hn::Mul(a, base));
    });
#else
    reference::falseColorRow(in, out, count, colour0, colour1);
#endif
}

// The vector twin of hash32: shifts and multipliers must match it, or the noise no longer has the
// reference's bits.
template <class D, class V>
V Hash32(D, V v)
{
    v = hn::Xor(v, hn::ShiftRight<16>(v));
    v = hn::Mul(v, hn::Set(D(), 0x7feb352du));
    v = hn::Xor(v, hn::ShiftRight<15>(v));
    v = hn::Mul(v, hn::Set(D(), 0x846ca68bu));
    return hn::Xor(v, hn::ShiftRight<16>(v));
}

// Lane k holds channel k & 3 of pixel k >> 2, so a vector is whole pixels.
// The first hash depends on the column alone: it is made once for a run of
// columns and serves every row.
void Random(float* out, std::ptrdiff_t rowStride, int x, int y, int width, int height)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::RebindToSigned<decltype(df)> di;
    const std::size_t n = hn::Lanes(df);
    HWY_ALIGN std::uint32_t offsets[hn::MaxLanes(du)];
    // With eight lanes, the first four hold column offset 0 plus the four channel keys and the
    // next four hold offset 1 plus the same keys.
    for (std::size_t k = 0; k < n; ++k)
        offsets[k] = std::uint32_t(k >> 2) + kChannelKeys[k & 3];
    const auto laneKeys = hn::Load(du, offsets);
    const auto isAlpha = hn::RebindMask(df, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    // 2^−24: the largest 24-bit value, 16777215, still lands below 1, and a float holds each such
    // integer exactly.
    const auto scale = hn::Set(df, 1.0f / 16777216.0f);
    // A one-lane target would make this 0 and the loops would not advance, one reason the scalar
    // target takes the other branch.
    const int pixelsPerVector = int(n / 4);
    constexpr int kRun = 256;
    HWY_ALIGN std::uint32_t columns[4 * kRun + hn::MaxLanes(du)];
    // Working in runs of 256 columns bounds the table of column hashes on the stack whatever the
    // width, while each run's hashes still serve all rows.
    for (int start = 0; start < width; start += kRun) {
        const int count = std::min(kRun, width - start);
        // Coordinates wrap as unsigned 32-bit numbers, as in the reference.
        for (int i = 0; i < count; i += pixelsPerVector) {
            const auto keys = hn::Add(laneKeys, hn::Set(du, std::uint32_t(x) + std::uint32_t(start + i)));
            hn::Store(Hash32(du, keys), du, columns + 4 * i);
        }
        for (int r = 0; r < height; ++r) {
            const auto row = hn::Set(du, rowKey(y + r));
            float* target = out + std::ptrdiff_t(r) * rowStride + 4 * start;
            auto values = [&](int i) {
                const auto bits = Hash32(du, hn::Xor(hn::Load(du, columns + 4 * i), row));
                // Shifting out 8 bits clears the sign bit, so the conversion from signed integers
                // sees no negative value.
                const auto v = hn::Mul(hn::ConvertTo(df, hn::BitCast(di, hn::ShiftRight<8>(bits))), scale);
                return hn::IfThenElse(isAlpha, v, hn::Mul(v, hn::Broadcast<3>(v)));
            };
            int i = 0;
            for (; i + pixelsPerVector <= count; i += pixelsPerVector)
                hn::StoreU(values(i), df, target + 4 * i);
            // The last partial vector goes through a buffer so that nothing is written past the
            // row's end. With two pixels a vector and 255 columns, one pixel, four floats, is
            // copied.
            if (i < count) {
                HWY_ALIGN float padded[hn::MaxLanes(df)];
                hn::Store(values(i), df, padded);
                std::copy(padded, padded + 4 * (count - i), target + 4 * i);
            }
        }
    }
#else
    for (int r = 0; r < height; ++r)
        reference::randomRow(out + std::ptrdiff_t(r) * rowStride, x, y + r, width);
#endif
}

// The same noise as 8-bit pixels in `format`, one pixel a lane, so the
// four channels' values meet in one vector and the bytes need no shuffle:
// the bytes the float rows round to.
void RandomBytes(std::uint8_t* out, std::ptrdiff_t rowStride, int x, int y, int width, int height, PixelFormat format,
                 bool stream)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::RebindToSigned<decltype(df)> di;
    const int n = int(hn::Lanes(du));
    const auto order = MakeByteShifts(du, byteOrder(format));
    const auto scale = hn::Set(df, 1.0f / 16777216.0f);
    constexpr int kRun = 256;
    // A vector past the run's end as well: a span that starts unaligned reads its last vector there.
    HWY_ALIGN std::uint32_t columns[4][kRun + 2 * hn::MaxLanes(du)];
    for (int start = 0; start < width; start += kRun) {
        const int count = std::min(kRun, width - start);
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < count + n; i += n) {
                // Here neighbouring lanes are neighbouring columns and the channel key is the same
                // across the vector, unlike in Random, where one pixel fills four lanes.
                const auto keys = hn::Add(hn::Iota(du, 0u), hn::Set(du, std::uint32_t(x) + std::uint32_t(start + i) + kChannelKeys[c]));
                // Store needs an aligned address. The table's padding is a whole number of
                // vectors, so each channel's row starts aligned too.
                hn::Store(Hash32(du, keys), du, columns[c] + i);
            }
        }
        for (int r = 0; r < height; ++r) {
            const auto row = hn::Set(du, rowKey(y + r));
            ForEachPixelWords<false>(du, nullptr, out + std::ptrdiff_t(r) * rowStride + 4 * start, count, stream,
                                     [&](auto, int i) ZV_INLINED_LAMBDA {
                auto value = [&](int c) {
                    // i need not be a multiple of the vector length, hence the unaligned load.
                    const auto bits = Hash32(du, hn::Xor(hn::LoadU(du, columns[c] + i), row));
                    return hn::Mul(hn::ConvertTo(df, hn::BitCast(di, hn::ShiftRight<8>(bits))), scale);
                };
                const auto a = value(3);
                return PackPixels(df, hn::Mul(value(0), a), hn::Mul(value(1), a), hn::Mul(value(2), a), a, order);
            });
        }
    }
#else
    std::vector<float> pixels(std::size_t(width) * 4);
    for (int r = 0; r < height; ++r) {
        reference::randomRow(pixels.data(), x, y + r, width);
        convertRowFromFloat(pixels.data(), format, reinterpret_cast<std::byte*>(out + std::ptrdiff_t(r) * rowStride), width);
    }
    (void)stream;
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

// Each export builds a table of the per-target versions, from which HWY_DYNAMIC_DISPATCH picks at
// run time. HWY_ONCE keeps these tables and the functions below from being defined again for each
// target.
HWY_EXPORT(Sepia);
HWY_EXPORT(Gamma);
HWY_EXPORT(FalseColor);
HWY_EXPORT(Random);
HWY_EXPORT(RandomBytes);

void randomByteRows(std::uint8_t* out, std::ptrdiff_t rowStride, int x, int y, int width, int height,
                    PixelFormat format, bool stream)
{
    HWY_DYNAMIC_DISPATCH(RandomBytes)(out, rowStride, x, y, width, height, format, stream);
}

void randomRows(float* out, std::ptrdiff_t rowStride, int x, int y, int width, int height)
{
    HWY_DYNAMIC_DISPATCH(Random)(out, rowStride, x, y, width, height);
}

void randomRow(float* out, int x, int y, int count)
{
    // A stride of 0 will do because a single row is written.
    randomRows(out, 0, x, y, count, 1);
}

void sepiaRow(const float* in, float* out, int count, float intensity)
{
    HWY_DYNAMIC_DISPATCH(Sepia)(in, out, count, intensity);
}

void gammaRow(const float* in, float* out, int count, float power)
{
    HWY_DYNAMIC_DISPATCH(Gamma)(in, out, count, power);
}

void falseColorRow(const float* in, float* out, int count, const float colour0[4], const float colour1[4])
{
    HWY_DYNAMIC_DISPATCH(FalseColor)(in, out, count, colour0, colour1);
}

namespace reference {

void randomRow(float* out, int x, int y, int count)
{
    const std::uint32_t row = rowKey(y);
    for (int i = 0; i < count; ++i) {
        float v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = float(hash32(hash32(std::uint32_t(x) + std::uint32_t(i) + kChannelKeys[c]) ^ row) >> 8) * (1.0f / 16777216.0f);
        // The colour needs the fourth value, so all four must be hashed before the first is
        // multiplied and stored.
        for (int c = 0; c < 3; ++c)
            out[4 * i + c] = v[c] * v[3];
        out[4 * i + 3] = v[3];
    }
}

void sepiaRow(const float* in, float* out, int count, float intensity)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        for (int row = 0; row < 3; ++row) {
            // std::clamp is undefined when the upper bound is below the lower, so a negative alpha
            // is raised to 0 first. The source channels are read again for each row, so `out` must
            // not overlap `in`.
            const float s = std::clamp(kSepia[row][0] * c[0] + kSepia[row][1] * c[1] + kSepia[row][2] * c[2],
                                       0.0f, std::max(c[3], 0.0f));
            o[row] = c[row] + (s - c[row]) * intensity;
        }
        o[3] = c[3];
    }
}

void gammaRow(const float* in, float* out, int count, float power)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        // The tests come before the division and the power: zero alpha would divide by zero, and a
        // negative base with a fractional power gives NaN.
        for (int k = 0; k < 3; ++k)
            o[k] = a > 0 && c[k] > 0 ? std::pow(c[k] / a, power) * a : 0.0f;
        o[3] = a;
    }
}

void falseColorRow(const float* in, float* out, int count, const float colour0[4], const float colour1[4])
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        const float a = c[3];
        const float l = std::clamp(kLumaRed * c[0] + kLumaGreen * c[1] + kLumaBlue * c[2], 0.0f, std::max(a, 0.0f));
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = a * colour0[k] + l * (colour1[k] - colour0[k]);
    }
}

} // namespace reference
} // namespace ci
#endif
