// The clouds' hash, texture and octave rows; the texture's rows are compiled
// once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "effects/ZVCloudsNoise.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "effects/ZVCloudsNoise.h"

#include "imagelib/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#ifndef ZV_EFFECTS_CLOUDS_NOISE_ONCE
#define ZV_EFFECTS_CLOUDS_NOISE_ONCE
namespace {

constexpr std::uint32_t kHashMask = 0x7fffffffu;
constexpr std::uint32_t kHalfRange = 0x40000000u; // 2^30

// Point (x, y) hashes the input 57 y + x.
constexpr std::uint32_t kRowStride = 57;

// The hash of an input, below 2^31.
inline std::uint32_t hashInputHash(std::uint32_t n)
{
    n = (n << 13) ^ n;
    return ((n * n * 15731u + 789221u) * n + 1376312589u) & kHashMask;
}

inline std::uint32_t hashOf(std::uint32_t x, std::uint32_t y) { return hashInputHash(y * kRowStride + x); }

// The hash is below 2^31, so it converts to double through a signed integer.
inline float noiseOf(std::uint32_t x, std::uint32_t y)
{
    return float(1.0 - double(std::int32_t(hashOf(x, y))) / 1073741824.0);
}

// The texel byte of hash t, round((noise + 1) / 2 × 255) with halves up, in
// 32-bit integers: the noise is r / 2^30 with r = 2^30 − t rounded to
// float's 24 bits, so with u = r + 2^30 (0 to 2^31) the byte is
// ⌊(255 u + 2^30) / 2^31⌋ = ⌊(u + 2^22 − u / 256) / 2^23⌋, which is
// (u + 2^22 − ⌈u / 256⌉) >> 23. The vector rows take the same steps; every
// hash below 2^31 gives the byte of the double-precision formula.
inline std::uint32_t texelByte(std::uint32_t t)
{
    const std::uint32_t rounded = std::uint32_t(std::int32_t(float(std::int32_t(kHalfRange - t))));
    return (rounded + kHalfRange + (1u << 22) - ((rounded + kHalfRange + 255u) >> 8)) >> 23;
}

inline std::uint32_t greyPixel(std::uint32_t byte) { return byte * 0x010101u | 0xff000000u; }

// w1(t) = 3t² − 2t³; w0(t) = w1(1 − t) = 1 − w1(t).
inline double smoothStep(double t) { return t * t * (3 - 2 * t); }

// What an octave row takes from its y: the weights and the lattice rows below and above.
struct OctaveRow {
    double wy0 = 0, wy1 = 0;
    const float* below = nullptr;
    const float* above = nullptr;
};

inline OctaveRow octaveRowAt(const zvclouds::LatticeTable& table, const zvclouds::OctaveScale& scale, double y)
{
    const double py = (y + scale.seedY) * scale.zoomY * scale.frequencyY;
    const double latticeY = std::floor(py);
    OctaveRow row;
    row.wy1 = smoothStep(py - latticeY);
    row.wy0 = 1 - row.wy1;
    const std::int64_t Y = table.rowIndex(latticeY);
    row.below = table.row(Y);
    row.above = table.row(Y + 1);
    return row;
}

inline double latticeXOf(const zvclouds::OctaveScale& scale, double x0, int i)
{
    return (x0 + i + scale.seedX) * scale.zoomX * scale.frequencyX;
}

// Pixels [first, end) of the row, one at a time.
inline void addOctavePixels(const zvclouds::LatticeTable& table, const OctaveRow& row,
                            const zvclouds::OctaveScale& scale, double x0, int first, int end, float weight, float* sum)
{
    // Along a row the lattice column only grows, mostly by 0 or 1 a pixel:
    // the four corners carry over instead of being wrapped and read again.
    double lastLattice = std::numeric_limits<double>::quiet_NaN();
    std::int64_t X = 0;
    double b0 = 0, b1 = 0, a0 = 0, a1 = 0;
    const std::int64_t width = table.width();
    for (int i = first; i < end; ++i) {
        const double px = latticeXOf(scale, x0, i);
        const double latticeX = std::floor(px);
        if (latticeX != lastLattice) {
            if (latticeX == lastLattice + 1) {
                X = X + 1 == width ? 0 : X + 1;
                b0 = b1, a0 = a1;
            } else {
                X = table.column(latticeX);
                b0 = table.value(row.below, X), a0 = table.value(row.above, X);
            }
            b1 = table.value(row.below, X + 1), a1 = table.value(row.above, X + 1);
            lastLattice = latticeX;
        }
        const double wx1 = smoothStep(px - latticeX), wx0 = 1 - wx1;
        const double s0 = b0 * wx0 + b1 * wx1;
        const double s1 = a0 * wx0 + a1 * wx1;
        sum[i] += weight * float(s0 * row.wy0 + s1 * row.wy1);
    }
}

} // namespace
#endif

HWY_BEFORE_NAMESPACE();
namespace zvclouds {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The texels of hash inputs first + i, i < count, as BGRA words.
void FillTextureLine(std::uint8_t* line, int count, std::uint32_t first)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint32_t> du;
    const hn::RebindToSigned<decltype(du)> di;
    const hn::RebindToFloat<decltype(du)> df;
    const int lanes = int(hn::Lanes(du));
    const auto iota = hn::Iota(du, 0);
    const auto halfRange = hn::Set(du, kHalfRange);
    const auto ceilingOffset = hn::Set(du, kHalfRange + 255u);
    const auto byteOffset = hn::Set(du, kHalfRange + (1u << 22));
    for (; i + lanes <= count; i += lanes) {
        auto n = hn::Add(hn::Set(du, first + std::uint32_t(i)), iota);
        n = hn::Xor(hn::ShiftLeft<13>(n), n);
        auto t = hn::Add(hn::Mul(hn::Mul(n, n), hn::Set(du, 15731u)), hn::Set(du, 789221u));
        t = hn::And(hn::Add(hn::Mul(t, n), hn::Set(du, 1376312589u)), hn::Set(du, kHashMask));
        const auto rounded =
            hn::BitCast(du, hn::ConvertTo(di, hn::ConvertTo(df, hn::BitCast(di, hn::Sub(halfRange, t)))));
        const auto ceiling = hn::ShiftRight<8>(hn::Add(rounded, ceilingOffset));
        const auto byte = hn::ShiftRight<23>(hn::Sub(hn::Add(rounded, byteOffset), ceiling));
        const auto pixel = hn::Or(hn::Mul(byte, hn::Set(du, 0x010101u)), hn::Set(du, 0xff000000u));
        hn::StoreU(pixel, du, reinterpret_cast<std::uint32_t*>(line + 4 * std::size_t(i)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t pixel = greyPixel(texelByte(hashInputHash(first + std::uint32_t(i))));
        std::memcpy(line + 4 * std::size_t(i), &pixel, 4);
    }
}

// The octave row in vector lanes, a piece at a time: the lattice corners
// the piece spans are read once into a line of their own, which the lanes
// gather from; the arithmetic is the pixels' own, step for step.
void AddOctaveRow(const LatticeTable& table, const OctaveScale& scale, double x0, double y, int count, float weight,
                  float* sum)
{
    const OctaveRow row = octaveRowAt(table, scale, y);
    int start = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<double> dd;
    const hn::RebindToSigned<decltype(dd)> di;
    const hn::Rebind<float, decltype(dd)> df;
    const int lanes = int(hn::Lanes(dd));
    constexpr int piece = 256;
    // Corners for up to two lattice columns a pixel, and the last one's right neighbour.
    constexpr int cornerCapacity = 2 * piece + 2;
    HWY_ALIGN double below[cornerCapacity], above[cornerCapacity];
    const hn::Rebind<std::int32_t, decltype(dd)> di32;
    HWY_ALIGN double indices[HWY_MAX_BYTES / sizeof(double)];
    // Up to this many columns past a vector's first, picking beats gathering.
    constexpr int kFewColumns = 2;
    const std::int64_t width = table.width();
    for (; start < count; start += piece) {
        const int n = std::min(piece, count - start);
        const double first = latticeXOf(scale, x0, start), last = latticeXOf(scale, x0, start + n - 1);
        const double low = std::floor(std::min(first, last)), high = std::floor(std::max(first, last));
        // Far out or many columns a pixel: one pixel at a time.
        constexpr double reach = 1099511627776.0; // 2^40
        if (n < lanes || !(low > -reach && high < reach) || high - low + 2 > cornerCapacity) {
            addOctavePixels(table, row, scale, x0, start, start + n, weight, sum);
            continue;
        }
        const int corners = int(high - low) + 2;
        std::int64_t X = table.column(low);
        for (int k = 0; k < corners; ++k) {
            below[k] = table.value(row.below, X);
            above[k] = table.value(row.above, X);
            X = X + 1 == width ? 0 : X + 1;
        }
        const auto seedX = hn::Set(dd, scale.seedX), zoomX = hn::Set(dd, scale.zoomX);
        const auto frequencyX = hn::Set(dd, scale.frequencyX);
        const auto wy0 = hn::Set(dd, row.wy0), wy1 = hn::Set(dd, row.wy1);
        const auto one = hn::Set(dd, 1.0), two = hn::Set(dd, 2.0), three = hn::Set(dd, 3.0);
        const auto lowLattice = hn::Set(dd, low);
        const auto weights = hn::Set(df, weight);
        int i = start;
        for (; i + lanes <= start + n; i += lanes) {
            const auto px = hn::Mul(hn::Mul(hn::Add(hn::Add(hn::Set(dd, x0), hn::Iota(dd, double(i))), seedX), zoomX),
                                    frequencyX);
            const auto latticeX = hn::Floor(px);
            // Small whole numbers, exact in double.
            const auto index = hn::Sub(latticeX, lowLattice);
            hn::Store(index, dd, indices);
            const int firstIndex = int(indices[0]), spread = int(indices[lanes - 1]) - firstIndex;
            auto b0 = hn::Set(dd, below[firstIndex]), b1 = hn::Set(dd, below[firstIndex + 1]);
            auto a0 = hn::Set(dd, above[firstIndex]), a1 = hn::Set(dd, above[firstIndex + 1]);
            if (spread > kFewColumns) {
                const auto at = hn::PromoteTo(di, hn::DemoteTo(di32, index));
                b0 = hn::GatherIndex(dd, below, at), b1 = hn::GatherIndex(dd, below + 1, at);
                a0 = hn::GatherIndex(dd, above, at), a1 = hn::GatherIndex(dd, above + 1, at);
            } else {
                // The coarser octaves: the lanes share a few columns, picked lane by lane.
                for (int k = 1; k <= spread; ++k) {
                    const auto past = hn::Gt(index, hn::Set(dd, double(firstIndex + k - 1)));
                    b0 = hn::IfThenElse(past, hn::Set(dd, below[firstIndex + k]), b0);
                    b1 = hn::IfThenElse(past, hn::Set(dd, below[firstIndex + k + 1]), b1);
                    a0 = hn::IfThenElse(past, hn::Set(dd, above[firstIndex + k]), a0);
                    a1 = hn::IfThenElse(past, hn::Set(dd, above[firstIndex + k + 1]), a1);
                }
            }
            const auto t = hn::Sub(px, latticeX);
            const auto wx1 = hn::Mul(hn::Mul(t, t), hn::Sub(three, hn::Mul(two, t)));
            const auto wx0 = hn::Sub(one, wx1);
            const auto s0 = hn::Add(hn::Mul(b0, wx0), hn::Mul(b1, wx1));
            const auto s1 = hn::Add(hn::Mul(a0, wx0), hn::Mul(a1, wx1));
            const auto value = hn::DemoteTo(df, hn::Add(hn::Mul(s0, wy0), hn::Mul(s1, wy1)));
            hn::StoreU(hn::Add(hn::LoadU(df, sum + i), hn::Mul(weights, value)), df, sum + i);
        }
        addOctavePixels(table, row, scale, x0, i, start + n, weight, sum);
    }
#endif
    addOctavePixels(table, row, scale, x0, start, count, weight, sum);
}

} // namespace HWY_NAMESPACE
} // namespace zvclouds
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

float Noise2d(std::uint32_t x, std::uint32_t y) { return noiseOf(x, y); }

namespace zvclouds {

HWY_EXPORT(FillTextureLine);

void fillTextureRows(std::uint8_t* bytes, std::size_t rowBytes, int width, std::uint32_t seed, int firstRow,
                     int endRow)
{
    if (!bytes || width <= 0 || endRow <= firstRow)
        return;
    const std::uint32_t firstInput = (seed + std::uint32_t(firstRow)) * kRowStride + seed;
    if (width < int(kRowStride)) {
        for (int r = firstRow; r < endRow; ++r)
            HWY_DYNAMIC_DISPATCH(FillTextureLine)(bytes + std::size_t(r) * rowBytes, width,
                                                  firstInput + std::uint32_t(r - firstRow) * kRowStride);
        return;
    }
    // Texel (c, r) hashes 57 (seed + r) + seed + c: each row is a window,
    // 57 texels on from the row before's, of one line of texels, which is
    // hashed once and copied from.
    const std::size_t stride = kRowStride * 4;
    std::vector<std::uint8_t> line(stride * std::size_t(endRow - firstRow - 1) + 4 * std::size_t(width));
    HWY_DYNAMIC_DISPATCH(FillTextureLine)(line.data(), int(line.size() / 4), firstInput);
    for (int r = firstRow; r < endRow; ++r)
        std::memcpy(bytes + std::size_t(r) * rowBytes, line.data() + stride * std::size_t(r - firstRow),
                    4 * std::size_t(width));
}

void fillTexture(std::uint8_t* bytes, std::size_t rowBytes, int width, int height, std::uint32_t seed)
{
    if (!bytes || width <= 0 || height <= 0)
        return;
    imagelib::forEachRowBand(std::size_t(height), rowBytes, [&](std::size_t first, std::size_t end) {
        fillTextureRows(bytes, rowBytes, width, seed, int(first), int(end));
    });
}

LatticeTable::LatticeTable(const ci::Sampler& texture)
    : texture_(texture), width_(texture.region().width), height_(texture.region().height)
{
}

const float* LatticeTable::row(std::int64_t y) const
{
    // Buffer rows run top first; the sampler's rows run y up.
    const ci::PixelRect& region = texture_.region();
    return texture_.row(region.y + int(height_ - 1 - wrapped(y, height_)));
}

HWY_EXPORT(AddOctaveRow);

void addOctaveRow(const LatticeTable& table, const OctaveScale& scale, double x0, double y, int count,
                  float weight, float* sum)
{
    HWY_DYNAMIC_DISPATCH(AddOctaveRow)(table, scale, x0, y, count, weight, sum);
}

} // namespace zvclouds

#endif // HWY_ONCE
