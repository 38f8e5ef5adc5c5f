// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imagelib/Premultiply.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/Premultiply.h"
#include "imagelib/RowBands.h"

#include <algorithm>
#include <cstring>

#ifndef IMAGELIB_PREMULTIPLY_SCALAR
#define IMAGELIB_PREMULTIPLY_SCALAR
namespace imagelib::detail {

// round(c × a / 255) without a division; exact for every c, a in 0..255.
inline std::uint32_t multiplyAndScale(std::uint32_t c, std::uint32_t a)
{
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// round(c × 255 / a) as an integer division, clamped for colour above alpha.
inline std::uint32_t divideAndScale(std::uint32_t c, std::uint32_t a)
{
    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
}

// With the first and third bytes swapped on the way when kSwap (BGRA ↔ RGBA);
// in place too.
template <bool kSwap = false>
inline void premultiplyPixel(const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t a = in[3];
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::uint8_t(multiplyAndScale(in[i], a));
    for (int i = 0; i < 3; ++i)
        out[kSwap ? 2 - i : i] = c[i];
    out[3] = std::uint8_t(a);
}

template <bool kSwap = false>
inline void unpremultiplyPixel(const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t a = in[3];
    if (a == 0) {
        std::memset(out, 0, 4);
        return;
    }
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::uint8_t(divideAndScale(in[i], a));
    for (int i = 0; i < 3; ++i)
        out[kSwap ? 2 - i : i] = c[i];
    out[3] = std::uint8_t(a);
}

} // namespace imagelib::detail
#endif

// The single-lane fallback target cannot split a pixel into lanes; it runs the
// pixel loops.
HWY_BEFORE_NAMESPACE();
namespace imagelib {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Each 32-bit lane is one pixel. Its bytes are split into the even and the odd
// bytes of 16-bit lanes, so every product c × a has 16 bits of room and no
// widening or narrowing shuffle is needed. kSwap swaps the first and third
// bytes on the way.
template <bool kSwap>
void PremultiplyRowsOf(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                       std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow, std::size_t endRow)
{
#if HWY_TARGET == HWY_SCALAR
    for (std::size_t y = firstRow; y < endRow; ++y)
        for (std::size_t x = 0; x < width; ++x)
            detail::premultiplyPixel<kSwap>(source + y * sourceRowBytes + x * 4,
                                            destination + y * destinationRowBytes + x * 4);
#else
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::Repartition<std::uint16_t, decltype(d32)> d16;
    const hn::Repartition<std::uint8_t, decltype(d32)> d8;
    const std::size_t lanes = hn::Lanes(d32);
    const std::size_t vectorPixels = width - width % lanes;
    const auto lowByte = hn::Set(d16, 0x00FF);
    const auto rounding = hn::Set(d16, 128);
    const auto colourMask = hn::Set(d32, 0x00FFFFFFu);
    const auto alphaMask = hn::Set(d32, 0xFF000000u);

    const auto scale = [&](auto c, auto a) {
        const auto t = hn::Add(hn::Mul(c, a), rounding);
        return hn::ShiftRight<8>(hn::Add(t, hn::ShiftRight<8>(t)));
    };

    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorPixels; x += lanes) {
            const auto pixels = hn::BitCast(d32, hn::LoadU(d8, in + x * 4));
            const auto alpha32 = hn::ShiftRight<24>(pixels);
            const auto alpha = hn::BitCast(d16, hn::Or(alpha32, hn::ShiftLeft<16>(alpha32)));
            const auto halves = hn::BitCast(d16, pixels);
            auto even = hn::BitCast(d32, scale(hn::And(halves, lowByte), alpha));
            // The first and third bytes are the even 16-bit halves of a pixel.
            if constexpr (kSwap)
                even = hn::RotateRight<16>(even);
            const auto odd = scale(hn::ShiftRight<8>(halves), alpha);
            const auto scaled = hn::Or(even, hn::BitCast(d32, hn::ShiftLeft<8>(odd)));
            const auto result = hn::Or(hn::And(scaled, colourMask), hn::And(pixels, alphaMask));
            hn::StoreU(hn::BitCast(d8, result), d8, out + x * 4);
        }
        for (; x < width; ++x)
            detail::premultiplyPixel<kSwap>(in + x * 4, out + x * 4);
    }
#endif
}

// The division is done in single precision, one reciprocal a pixel: r is
// 1/a rounded to nearest and raised by one unit in the last place, so it is
// never below 1/a and above it by less than 1.5 units. The numerator
// n = c × 255 + a / 2 is a whole number below 2^16, so n × r rounded is
// never below the whole part of n / a (a whole number below n × r cannot be
// rounded past); and where n / a is below 256 it exceeds n / a by less than
// 6e-5, less than the 1/a (at least 1/255) between the quotient's fraction
// and the next whole number. Truncated, it is the integer division of the
// plain loop; from 256 up both clamp to 255. Opaque pixels come out as they
// went in, so a vector of them is only moved.
template <bool kSwap>
void UnpremultiplyRowsOf(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                         std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow,
                         std::size_t endRow)
{
#if HWY_TARGET == HWY_SCALAR
    for (std::size_t y = firstRow; y < endRow; ++y)
        for (std::size_t x = 0; x < width; ++x)
            detail::unpremultiplyPixel<kSwap>(source + y * sourceRowBytes + x * 4,
                                              destination + y * destinationRowBytes + x * 4);
#else
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::Repartition<std::int32_t, decltype(d32)> di;
    const hn::Repartition<float, decltype(d32)> df;
    const hn::Repartition<std::uint8_t, decltype(d32)> d8;
    const std::size_t lanes = hn::Lanes(d32);
    const std::size_t vectorPixels = width - width % lanes;
    const auto byteMask = hn::Set(d32, 0xFFu);
    const auto one = hn::Set(d32, 1u);
    const auto opaque = hn::Set(d32, 255u);
    const auto unit = hn::Set(df, 1.0f);
    const auto maximum = hn::Set(di, 255);
    const auto middleBytes = hn::Set(d32, 0xFF00FF00u);

    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorPixels; x += lanes) {
            const auto pixels = hn::BitCast(d32, hn::LoadU(d8, in + x * 4));
            const auto alpha = hn::ShiftRight<24>(pixels);
            if (hn::AllTrue(d32, hn::Eq(alpha, opaque))) {
                auto same = pixels;
                if constexpr (kSwap)
                    same = hn::Or(hn::And(pixels, middleBytes), hn::RotateRight<16>(hn::AndNot(middleBytes, pixels)));
                hn::StoreU(hn::BitCast(d8, same), d8, out + x * 4);
                continue;
            }
            const auto divisor = hn::ConvertTo(df, hn::BitCast(di, hn::Max(alpha, one)));
            const auto reciprocal = hn::BitCast(df, hn::Add(hn::BitCast(d32, hn::Div(unit, divisor)), one));
            const auto half = hn::ShiftRight<1>(alpha);
            const auto channel = [&](auto shifted) {
                const auto c = hn::And(shifted, byteMask);
                const auto numerator = hn::Add(hn::Sub(hn::ShiftLeft<8>(c), c), half);
                const auto dividend = hn::ConvertTo(df, hn::BitCast(di, numerator));
                const auto quotient = hn::ConvertTo(di, hn::Mul(dividend, reciprocal));
                return hn::BitCast(d32, hn::Min(quotient, maximum));
            };
            const auto first = channel(pixels);
            const auto third = channel(hn::ShiftRight<16>(pixels));
            auto result = hn::Or(kSwap ? third : first, hn::ShiftLeft<8>(channel(hn::ShiftRight<8>(pixels))));
            result = hn::Or(result, hn::ShiftLeft<16>(kSwap ? first : third));
            result = hn::Or(result, hn::ShiftLeft<24>(alpha));
            result = hn::IfThenZeroElse(hn::Eq(alpha, hn::Zero(d32)), result);
            hn::StoreU(hn::BitCast(d8, result), d8, out + x * 4);
        }
        for (; x < width; ++x)
            detail::unpremultiplyPixel<kSwap>(in + x * 4, out + x * 4);
    }
#endif
}

// The first and third bytes swapped on the way with `swap`.
void PremultiplyRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                     std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow, std::size_t endRow,
                     bool swap)
{
    (swap ? PremultiplyRowsOf<true> : PremultiplyRowsOf<false>)(source, sourceRowBytes, destination,
                                                                destinationRowBytes, width, firstRow, endRow);
}

void UnpremultiplyRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                       std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow, std::size_t endRow,
                       bool swap)
{
    (swap ? UnpremultiplyRowsOf<true> : UnpremultiplyRowsOf<false>)(source, sourceRowBytes, destination,
                                                                    destinationRowBytes, width, firstRow, endRow);
}

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

HWY_EXPORT(PremultiplyRows);
HWY_EXPORT(UnpremultiplyRows);

namespace {

template <typename RowsFunction>
void forEachBand(const BufferDescription& source, const BufferDescription& destination, RowsFunction rows, bool swap)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 4))
        return;
    const std::size_t width = std::min(source.width, destination.width);
    const std::size_t height = std::min(source.height, destination.height);
    const auto* in = static_cast<const std::uint8_t*>(source.data);
    auto* out = static_cast<std::uint8_t*>(destination.data);
    forEachRowBand(height, width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        rows(in, source.rowBytes, out, destination.rowBytes, width, firstRow, endRow, swap);
    });
}

template <typename PixelFunction>
void eachPixel(const BufferDescription& source, const BufferDescription& destination, PixelFunction pixel)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 4))
        return;
    const std::size_t width = std::min(source.width, destination.width);
    const std::size_t height = std::min(source.height, destination.height);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            pixel(source.row(y) + x * 4, destination.row(y) + x * 4);
}

} // namespace

void premultiply(const BufferDescription& source, const BufferDescription& destination)
{
    forEachBand(source, destination, HWY_DYNAMIC_DISPATCH(PremultiplyRows), false);
}

void unpremultiply(const BufferDescription& source, const BufferDescription& destination)
{
    forEachBand(source, destination, HWY_DYNAMIC_DISPATCH(UnpremultiplyRows), false);
}

void premultiplySwappingFirstAndThird(const BufferDescription& source, const BufferDescription& destination)
{
    forEachBand(source, destination, HWY_DYNAMIC_DISPATCH(PremultiplyRows), true);
}

void unpremultiplySwappingFirstAndThird(const BufferDescription& source, const BufferDescription& destination)
{
    forEachBand(source, destination, HWY_DYNAMIC_DISPATCH(UnpremultiplyRows), true);
}

namespace plain {

void premultiply(const BufferDescription& source, const BufferDescription& destination)
{
    eachPixel(source, destination, detail::premultiplyPixel<>);
}

void unpremultiply(const BufferDescription& source, const BufferDescription& destination)
{
    eachPixel(source, destination, detail::unpremultiplyPixel<>);
}

} // namespace plain
} // namespace imagelib
#endif
