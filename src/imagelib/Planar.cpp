// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
// Works on 8-bit planes: maximum, inversion, scaled product, threshold and fill, plus the steps
// between four-channel pixels and planes. Apart from the fill, the public functions validate their
// buffers, clip to the common size and hand bands of rows to a kernel that Highway compiled for
// the running processor. Each kernel does whole vectors first and finishes the row with scalar
// code that must give identical results. The maximum also has to merge an answer from its bands,
// through an atomic. The plain functions compute the same results with simple loops.
#define HWY_TARGET_INCLUDE "imagelib/Planar.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/Planar.h"
#include "imagelib/RowBands.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#ifndef IMAGELIB_PLANAR_SCALAR
#define IMAGELIB_PLANAR_SCALAR
namespace imagelib::detail {

// round(a × b / 255), exact for every a, b in 0..255.
inline std::uint8_t multiplyAndScale(std::uint32_t a, std::uint32_t b)
{
    // Adding t >> 8 before the last shift turns a division by 256 into one by 255. For 200 and
    // 100, t is 20128, t >> 8 is 78, and 20206 >> 8 is 78, the rounded value of 78.43.
    const std::uint32_t t = a * b + 128;
    return std::uint8_t((t + (t >> 8)) >> 8);
}

// Starts from the floor `least`, so the answer cannot fall below it. A pixel (10, 50, 200, 255)
// against the color (20, 50, 180, 255) differs by 10, 0, 20 and 0: the answer is 20 with a floor
// of 5, and 30 with a floor of 30. Taking the smaller from the larger avoids wrapping below zero.
inline std::uint8_t largestDifference(const std::uint8_t* pixel, const std::uint8_t* color, std::uint8_t least)
{
    std::uint8_t largest = least;
    for (int c = 0; c < 4; ++c)
        largest = std::max(largest, std::uint8_t(std::max(pixel[c], color[c]) - std::min(pixel[c], color[c])));
    return largest;
}

} // namespace imagelib::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace imagelib {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Keeps one running maximum per lane across all rows of the band and a separate one for the row
// ends, and joins them only once at the end. Both start at 0, the lowest byte value, so a band
// without rows answers 0.
std::uint8_t MaximumRows(const std::uint8_t* data, std::size_t rowBytes, std::size_t width, std::size_t firstRow,
                         std::size_t endRow)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t vectorLength = width - width % lanes;
    auto largest = hn::Zero(d);
    std::uint8_t tailLargest = 0;
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* row = data + y * rowBytes;
        std::size_t x = 0;
        for (; x < vectorLength; x += lanes)
            largest = hn::Max(largest, hn::LoadU(d, row + x));
        for (; x < width; ++x)
            tailLargest = std::max(tailLargest, row[x]);
    }
    // The array is sized by the compile-time upper bound, while the actual lane count may be
    // smaller. Only the first `lanes` entries are written by the store, so only those may be
    // searched. The store is the aligned kind, hence HWY_ALIGN.
    HWY_ALIGN std::uint8_t lanesOut[hn::MaxLanes(d)];
    hn::Store(largest, d, lanesOut);
    return std::max(tailLargest, *std::max_element(lanesOut, lanesOut + lanes));
}

// Flipping all bits of a byte equals subtracting it from 255, so the vector and tail loops agree:
// 200 becomes 55 in both.
void InvertRows(std::uint8_t* data, std::size_t rowBytes, std::size_t width, std::size_t firstRow,
                std::size_t endRow)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t vectorLength = width - width % lanes;
    for (std::size_t y = firstRow; y < endRow; ++y) {
        std::uint8_t* row = data + y * rowBytes;
        std::size_t x = 0;
        for (; x < vectorLength; x += lanes)
            hn::StoreU(hn::Not(hn::LoadU(d, row + x)), d, row + x);
        for (; x < width; ++x)
            row[x] = std::uint8_t(255 - row[x]);
    }
}

// The bytes are taken as the even and odd halves of 16-bit lanes so that each
// product has 16 bits of room without widening shuffles.
void MultiplyAndScaleRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                          std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow,
                          std::size_t endRow)
{
#if HWY_TARGET == HWY_SCALAR
    // With a single one-byte lane there is no pair of bytes to view as a 16-bit lane, so this
    // target uses the scalar formula throughout.
    for (std::size_t y = firstRow; y < endRow; ++y)
        for (std::size_t x = 0; x < width; ++x)
            destination[y * destinationRowBytes + x] =
                detail::multiplyAndScale(source[y * sourceRowBytes + x], destination[y * destinationRowBytes + x]);
#else
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const std::size_t lanes = hn::Lanes(d8);
    const std::size_t vectorLength = width - width % lanes;
    const auto lowByte = hn::Set(d16, 0x00FF);
    const auto rounding = hn::Set(d16, 128);
    // The same formula as detail::multiplyAndScale, in 16-bit lanes. The largest case fits: 255 ×
    // 255 + 128 is 65153, and adding its upper byte, 254, gives 65407, still below 65536. The low
    // half that Mul keeps is therefore the full product.
    const auto scale = [&](auto a, auto b) {
        const auto t = hn::Add(hn::Mul(a, b), rounding);
        return hn::ShiftRight<8>(hn::Add(t, hn::ShiftRight<8>(t)));
    };
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorLength; x += lanes) {
            const auto a = hn::BitCast(d16, hn::LoadU(d8, in + x));
            // The destination is both the second factor and the result, so it has to be loaded
            // before the store below.
            const auto b = hn::BitCast(d16, hn::LoadU(d8, out + x));
            // Masking isolates one byte of each 16-bit lane and shifting isolates the other. Both
            // inputs are split the same way, so bytes at the same position meet in the product.
            const auto even = scale(hn::And(a, lowByte), hn::And(b, lowByte));
            const auto odd = scale(hn::ShiftRight<8>(a), hn::ShiftRight<8>(b));
            // Each result is at most 255, so the odd one can be shifted back into the upper byte
            // and joined with the even one without disturbing it.
            hn::StoreU(hn::BitCast(d8, hn::Or(even, hn::ShiftLeft<8>(odd))), d8, out + x);
        }
        for (; x < width; ++x)
            out[x] = detail::multiplyAndScale(in[x], out[x]);
    }
#endif
}

// The comparison is strict: with a threshold of 127 and a new value of 255, 127 stays and 128
// becomes 255. A threshold of 255 changes nothing.
void ThresholdGreaterRows(std::uint8_t* data, std::size_t rowBytes, std::size_t width, std::size_t firstRow,
                          std::size_t endRow, std::uint8_t threshold, std::uint8_t newValue)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t vectorLength = width - width % lanes;
    const auto limit = hn::Set(d, threshold);
    const auto replacement = hn::Set(d, newValue);
    for (std::size_t y = firstRow; y < endRow; ++y) {
        std::uint8_t* row = data + y * rowBytes;
        std::size_t x = 0;
        for (; x < vectorLength; x += lanes) {
            const auto v = hn::LoadU(d, row + x);
            hn::StoreU(hn::IfThenElse(hn::Gt(v, limit), replacement, v), d, row + x);
        }
        for (; x < width; ++x)
            if (row[x] > threshold)
                row[x] = newValue;
    }
}

// Byte c of a destination pixel comes from plane c. The planes may differ in row length, so each
// pointer advances by its own planeRowBytes entry.
void InterleaveRows(const std::uint8_t* const* planes, const std::size_t* planeRowBytes, std::uint8_t* destination,
                    std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow, std::size_t endRow)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t vectorLength = width - width % lanes;
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* p0 = planes[0] + y * planeRowBytes[0];
        const std::uint8_t* p1 = planes[1] + y * planeRowBytes[1];
        const std::uint8_t* p2 = planes[2] + y * planeRowBytes[2];
        const std::uint8_t* p3 = planes[3] + y * planeRowBytes[3];
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        // One step reads `lanes` bytes from each plane and writes four times as many, hence the
        // offset x * 4 on the output only.
        for (; x < vectorLength; x += lanes)
            hn::StoreInterleaved4(hn::LoadU(d, p0 + x), hn::LoadU(d, p1 + x), hn::LoadU(d, p2 + x),
                                  hn::LoadU(d, p3 + x), d, out + x * 4);
        for (; x < width; ++x) {
            out[x * 4 + 0] = p0[x];
            out[x * 4 + 1] = p1[x];
            out[x * 4 + 2] = p2[x];
            out[x * 4 + 3] = p3[x];
        }
    }
}

// A vector reads four bytes a pixel from the wanted channel on, so the last
// three bytes it reads lie past that pixel's channel: vectors stop one pixel
// short of the row's end and the rest goes byte by byte.
void ExtractChannelRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                        std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow,
                        std::size_t endRow)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    // With 16 lanes, a width of 33 gives 32 pixels by vector and 1 by the tail, while a width of
    // 32 gives only 16 by vector. The test for width > lanes also keeps width - 1 from wrapping
    // when the width is 0.
    const std::size_t vectorEnd = width > lanes ? (width - 1) - (width - 1) % lanes : 0;
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorEnd; x += lanes) {
            hn::Vec<decltype(d)> wanted, skipped1, skipped2, skipped3;
            // The load separates four channels at once; only the first, the byte at the source
            // pointer itself, is kept.
            hn::LoadInterleaved4(d, in + x * 4, wanted, skipped1, skipped2, skipped3);
            hn::StoreU(wanted, d, out + x);
        }
        for (; x < width; ++x)
            out[x] = in[x * 4];
    }
}

// Four pixels' differences make one 32-bit lane each: the bytes' largest is
// folded into the lane's low byte, which the narrowing keeps.
void LargestDifferenceRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                           std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow,
                           std::size_t endRow, const std::uint8_t* color, std::uint8_t least)
{
#if HWY_TARGET == HWY_SCALAR
    for (std::size_t y = firstRow; y < endRow; ++y)
        for (std::size_t x = 0; x < width; ++x)
            destination[y * destinationRowBytes + x] =
                detail::largestDifference(source + y * sourceRowBytes + x * 4, color, least);
#else
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::Repartition<std::uint32_t, decltype(d8)> d32;
    const hn::Repartition<std::int32_t, decltype(d8)> di32;
    // One output byte for each 32-bit lane, so the store below writes exactly pixelsPerVector
    // bytes and does not run over the pixels that follow.
    const hn::Rebind<std::uint8_t, decltype(di32)> dOut;
    const std::size_t pixelsPerVector = hn::Lanes(d32);
    const std::size_t vectorEnd = width - width % pixelsPerVector;
    std::uint32_t packedColor = 0;
    // Copying the bytes as they lie in memory keeps color[c] opposite byte c of the pixel,
    // whatever the processor's byte order.
    std::memcpy(&packedColor, color, 4);
    const auto colorBytes = hn::BitCast(d8, hn::Set(d32, packedColor));
    const auto lowByte = hn::Set(d32, 0xFFu);
    const auto leastValue = hn::Set(d32, std::uint32_t(least));
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorEnd; x += pixelsPerVector) {
            const auto v = hn::LoadU(d8, in + x * 4);
            const auto difference = hn::BitCast(d32, hn::Sub(hn::Max(v, colorBytes), hn::Min(v, colorBytes)));
            // Two folds bring the largest byte down to the lowest position. Differences 10, 0, 20,
            // 5, lowest byte first, become 10, 20, 20, 5 after the shift by 8, and the shift by 16
            // then brings the third byte against the first, leaving 20 in the low byte.
            const auto pairs = hn::BitCast(
                d32, hn::Max(hn::BitCast(d8, difference), hn::BitCast(d8, hn::ShiftRight<8>(difference))));
            const auto all =
                hn::BitCast(d32, hn::Max(hn::BitCast(d8, pairs), hn::BitCast(d8, hn::ShiftRight<16>(pairs))));
            // The upper bytes still hold leftovers of the folding. Without the mask they would
            // make the lane exceed 255, and the saturating narrowing would store 255.
            const auto value = hn::Max(hn::And(all, lowByte), leastValue);
            // The values lie in 0 to 255, so viewing the lanes as signed, which the narrowing
            // takes here, does not change them.
            hn::StoreU(hn::DemoteTo(dOut, hn::BitCast(di32, value)), dOut, out + x);
        }
        for (; x < width; ++x)
            out[x] = detail::largestDifference(in + x * 4, color, least);
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

// One table of target versions per kernel; a new kernel needs its own export before
// HWY_DYNAMIC_DISPATCH can call it.
HWY_EXPORT(MaximumRows);
HWY_EXPORT(InvertRows);
HWY_EXPORT(MultiplyAndScaleRows);
HWY_EXPORT(ThresholdGreaterRows);
HWY_EXPORT(InterleaveRows);
HWY_EXPORT(ExtractChannelRows);
HWY_EXPORT(LargestDifferenceRows);

namespace {

std::uint8_t* bytes(const BufferDescription& buffer) { return static_cast<std::uint8_t*>(buffer.data); }

// Operations on two buffers run over the smaller width and height, so neither buffer is addressed
// beyond its description.
std::size_t commonWidth(const BufferDescription& a, const BufferDescription& b)
{
    return std::min(a.width, b.width);
}

std::size_t commonHeight(const BufferDescription& a, const BufferDescription& b)
{
    return std::min(a.height, b.height);
}

} // namespace

// Answers 0 for a buffer without pixels, which a caller cannot tell from a buffer filled with
// zeros.
std::uint8_t maximumPlanar8(const BufferDescription& buffer)
{
    if (!holdsPixels(buffer, 1))
        return 0;
    // Each band reduces its own rows to one number and merges it here, so the bands may finish in
    // any order or at the same time.
    std::atomic<unsigned> largest{0};
    forEachRowBand(buffer.height, buffer.width, [&](std::size_t firstRow, std::size_t endRow) {
        const unsigned band = HWY_DYNAMIC_DISPATCH(MaximumRows)(bytes(buffer), buffer.rowBytes, buffer.width,
                                                                firstRow, endRow);
        unsigned seen = largest.load();
        // A failed exchange reloads `seen`, so the comparison is repeated against the newest
        // value. If a band holds 90 and saw 40 while another stored 120, the exchange fails,
        // `seen` becomes 120 and the loop ends without lowering the maximum.
        while (band > seen && !largest.compare_exchange_weak(seen, band)) {
        }
    });
    return std::uint8_t(largest.load());
}

void invertPlanar8(const BufferDescription& buffer)
{
    if (!holdsPixels(buffer, 1))
        return;
    forEachRowBand(buffer.height, buffer.width, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(InvertRows)(bytes(buffer), buffer.rowBytes, buffer.width, firstRow, endRow);
    });
}

// The result replaces the destination, with the source acting as a mask: a source byte of 255
// leaves the destination byte as it was, and 0 clears it.
void multiplyAndScalePlanar8(const BufferDescription& source, const BufferDescription& destination)
{
    if (!holdsPixels(source, 1) || !holdsPixels(destination, 1))
        return;
    const std::size_t width = commonWidth(source, destination);
    forEachRowBand(commonHeight(source, destination), width, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(MultiplyAndScaleRows)(bytes(source), source.rowBytes, bytes(destination),
                                                   destination.rowBytes, width, firstRow, endRow);
    });
}

void thresholdGreaterPlanar8(const BufferDescription& buffer, std::uint8_t threshold, std::uint8_t newValue)
{
    if (!holdsPixels(buffer, 1))
        return;
    forEachRowBand(buffer.height, buffer.width, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(ThresholdGreaterRows)(bytes(buffer), buffer.rowBytes, buffer.width, firstRow, endRow,
                                                   threshold, newValue);
    });
}

void setPlanar8(const BufferDescription& buffer, std::uint8_t value)
{
    if (!holdsPixels(buffer, 1))
        return;
    // Rows without padding form one continuous block that a single memset can fill. Otherwise the
    // fill goes row by row, so that the bytes after each row's pixels keep their values.
    if (buffer.rowBytes == buffer.width) {
        std::memset(buffer.data, value, buffer.width * buffer.height);
        return;
    }
    for (std::size_t y = 0; y < buffer.height; ++y)
        std::memset(buffer.row(y), value, buffer.width);
}

void interleavePlanar8(const BufferDescription& plane0, const BufferDescription& plane1,
                       const BufferDescription& plane2, const BufferDescription& plane3,
                       const BufferDescription& destination)
{
    const BufferDescription* planes[] = {&plane0, &plane1, &plane2, &plane3};
    if (!holdsPixels(destination, 4))
        return;
    std::size_t width = destination.width;
    std::size_t height = destination.height;
    const std::uint8_t* planeBytes[4];
    std::size_t planeRowBytes[4];
    // The first plane without pixels ends the call before anything is written. The rest shrink the
    // area to the smallest width and height among the planes and the destination.
    for (int i = 0; i < 4; ++i) {
        if (!holdsPixels(*planes[i], 1))
            return;
        width = std::min(width, planes[i]->width);
        height = std::min(height, planes[i]->height);
        planeBytes[i] = bytes(*planes[i]);
        planeRowBytes[i] = planes[i]->rowBytes;
    }
    forEachRowBand(height, width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(InterleaveRows)(planeBytes, planeRowBytes, bytes(destination), destination.rowBytes,
                                             width, firstRow, endRow);
    });
}

// Takes the byte at the start of each four-byte step, so the channel is chosen by where
// source.data points: advanced by 3 bytes, it yields the fourth channel.
void extractChannelToPlanar8(const BufferDescription& source, const BufferDescription& destination)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 1))
        return;
    const std::size_t width = commonWidth(source, destination);
    forEachRowBand(commonHeight(source, destination), width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(ExtractChannelRows)(bytes(source), source.rowBytes, bytes(destination),
                                                 destination.rowBytes, width, firstRow, endRow);
    });
}

// All four channels count equally, so a difference in the fourth alone is enough to raise the
// result. `least` is the lowest value the destination can receive.
void largestDifferenceToPlanar8(const BufferDescription& source, const std::array<std::uint8_t, 4>& color,
                                std::uint8_t least, const BufferDescription& destination)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 1))
        return;
    const std::size_t width = commonWidth(source, destination);
    forEachRowBand(commonHeight(source, destination), width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(LargestDifferenceRows)(bytes(source), source.rowBytes, bytes(destination),
                                                    destination.rowBytes, width, firstRow, endRow, color.data(),
                                                    least);
    });
}

namespace plain {

// Needs no atomic, since a single loop visits the whole buffer.
std::uint8_t maximumPlanar8(const BufferDescription& buffer)
{
    if (!holdsPixels(buffer, 1))
        return 0;
    std::uint8_t largest = 0;
    for (std::size_t y = 0; y < buffer.height; ++y)
        for (std::size_t x = 0; x < buffer.width; ++x)
            largest = std::max(largest, buffer.row(y)[x]);
    return largest;
}

void invertPlanar8(const BufferDescription& buffer)
{
    if (!holdsPixels(buffer, 1))
        return;
    for (std::size_t y = 0; y < buffer.height; ++y)
        for (std::size_t x = 0; x < buffer.width; ++x)
            buffer.row(y)[x] = std::uint8_t(255 - buffer.row(y)[x]);
}

// Uses the same scalar product as the row ends of the kernel, so a comparison between the two
// versions chiefly exercises the 16-bit vector arithmetic.
void multiplyAndScalePlanar8(const BufferDescription& source, const BufferDescription& destination)
{
    if (!holdsPixels(source, 1) || !holdsPixels(destination, 1))
        return;
    for (std::size_t y = 0; y < commonHeight(source, destination); ++y)
        for (std::size_t x = 0; x < commonWidth(source, destination); ++x)
            destination.row(y)[x] = detail::multiplyAndScale(source.row(y)[x], destination.row(y)[x]);
}

void thresholdGreaterPlanar8(const BufferDescription& buffer, std::uint8_t threshold, std::uint8_t newValue)
{
    if (!holdsPixels(buffer, 1))
        return;
    for (std::size_t y = 0; y < buffer.height; ++y)
        for (std::size_t x = 0; x < buffer.width; ++x)
            if (buffer.row(y)[x] > threshold)
                buffer.row(y)[x] = newValue;
}

void interleavePlanar8(const BufferDescription& plane0, const BufferDescription& plane1,
                       const BufferDescription& plane2, const BufferDescription& plane3,
                       const BufferDescription& destination)
{
    const BufferDescription* planes[] = {&plane0, &plane1, &plane2, &plane3};
    if (!holdsPixels(destination, 4))
        return;
    std::size_t width = destination.width;
    std::size_t height = destination.height;
    // The whole set of planes is checked before the first write, as in the dispatched version, so
    // a refused call leaves the destination as it was.
    for (const BufferDescription* plane : planes) {
        if (!holdsPixels(*plane, 1))
            return;
        width = std::min(width, plane->width);
        height = std::min(height, plane->height);
    }
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                destination.row(y)[x * 4 + c] = planes[c]->row(y)[x];
}

void extractChannelToPlanar8(const BufferDescription& source, const BufferDescription& destination)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 1))
        return;
    for (std::size_t y = 0; y < commonHeight(source, destination); ++y)
        for (std::size_t x = 0; x < commonWidth(source, destination); ++x)
            destination.row(y)[x] = source.row(y)[x * 4];
}

// Calls the helper that also finishes the kernel's rows, which makes it the reference for the
// vector folding.
void largestDifferenceToPlanar8(const BufferDescription& source, const std::array<std::uint8_t, 4>& color,
                                std::uint8_t least, const BufferDescription& destination)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 1))
        return;
    for (std::size_t y = 0; y < commonHeight(source, destination); ++y)
        for (std::size_t x = 0; x < commonWidth(source, destination); ++x)
            destination.row(y)[x] = detail::largestDifference(source.row(y) + x * 4, color.data(), least);
}

} // namespace plain
} // namespace imagelib
#endif
