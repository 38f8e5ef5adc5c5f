// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
// Reorders the four bytes of each pixel by a channel map, optionally scaling them by a mask byte.
// The public functions check the buffers and the map, clip to the area the buffers share and pass
// bands of rows to a row kernel, which Highway's dispatch selects for the running processor.
// Highway includes this source again for each target through the name defined here, so the kernels
// are compiled repeatedly, while the scalar helper and the part under HWY_ONCE are compiled once.
// The plain functions cover the same area one pixel at a time.
#define HWY_TARGET_INCLUDE "imagelib/ChannelPermute.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/ChannelPermute.h"
#include "imagelib/RowBands.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

#ifndef IMAGELIB_CHANNEL_PERMUTE_SCALAR
#define IMAGELIB_CHANNEL_PERMUTE_SCALAR
namespace imagelib::detail {

// Handles one pixel for the row ends, the mixed vectors and the plain version, so all three agree
// on the arithmetic. Reading the pixel into a local copy first keeps a write to out[0] from
// destroying a byte that a later channel still needs.
inline void permuteScaledPixel(const std::uint8_t* in, std::uint8_t value, std::uint8_t* out,
                               const std::uint8_t* map)
{
    std::uint8_t pixel[4];
    std::memcpy(pixel, in, 4);
    if (value == 255) {
        for (int c = 0; c < 4; ++c)
            out[c] = pixel[map[c]];
    } else if (value == 0) {
        std::memset(out, 0, 4);
    } else {
        // The conversion back to a byte truncates: a mask of 128 gives a factor of about 0.502, so
        // a byte of 200 becomes 100.39 and is stored as 100.
        const float factor = float(value) / 255.0f;
        for (int c = 0; c < 4; ++c)
            out[c] = std::uint8_t(float(pixel[map[c]]) * factor);
    }
}

} // namespace imagelib::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace imagelib {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Byte shuffles act within 16-byte blocks, so one 16-byte table of indices
// serves every vector width.
void PermuteRows(const std::uint8_t* source, std::size_t sourceRowBytes, std::uint8_t* destination,
                 std::size_t destinationRowBytes, std::size_t width, std::size_t firstRow, std::size_t endRow,
                 const std::uint8_t* map)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    alignas(16) std::uint8_t table[16];
    // i & 12 is the first byte of the pixel within the block and map[i & 3] the channel inside it.
    // The map (2, 1, 0, 3) gives 2, 1, 0, 3, 6, 5, 4, 7 and so on, which is right only while map
    // entries stay below 4.
    for (int i = 0; i < 16; ++i)
        table[i] = std::uint8_t((i & 12) + map[i & 3]);
    const auto indices = hn::LoadDup128(d, table);
    const std::size_t rowLength = width * 4;
    // Vectors shorter than 16 bytes cannot hold the whole index table, so they leave the full row
    // to the tail loop. With 32 lanes, a row of 10 pixels is 40 bytes: 32 go by vector and 8 by
    // the tail.
    const std::size_t vectorLength = lanes >= 16 ? rowLength - rowLength % lanes : 0;

    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t i = 0;
        // The whole vector is loaded before it is stored, so source and destination may be the
        // same bytes.
        for (; i < vectorLength; i += lanes)
            hn::StoreU(hn::TableLookupBytes(hn::LoadU(d, in + i), indices), d, out + i);
        for (; i < rowLength; i += 4) {
            std::uint8_t pixel[4];
            std::memcpy(pixel, in + i, 4);
            for (int c = 0; c < 4; ++c)
                out[i + c] = pixel[map[c]];
        }
    }
}

// A vector's worth of pixels whose mask bytes are all 255 or all 0 is
// reordered or cleared whole; a mixed one goes pixel by pixel.
void PermuteScaledRows(const std::uint8_t* source, std::size_t sourceRowBytes, const std::uint8_t* mask,
                       std::size_t maskRowBytes, std::uint8_t* destination, std::size_t destinationRowBytes,
                       std::size_t width, std::size_t firstRow, std::size_t endRow, const std::uint8_t* map)
{
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t pixelsPerVector = lanes / 4;
    alignas(16) std::uint8_t table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = std::uint8_t((i & 12) + map[i & 3]);
    const auto indices = hn::LoadDup128(d, table);
    // Counted in pixels here, not bytes. On a one-lane target pixelsPerVector is 0, and the
    // condition on lanes keeps the modulo by zero from being evaluated.
    const std::size_t vectorEnd = lanes >= 16 ? width - width % pixelsPerVector : 0;
    const auto all = [](const std::uint8_t* values, std::size_t count, std::uint8_t value) {
        for (std::size_t i = 0; i < count; ++i)
            if (values[i] != value)
                return false;
        return true;
    };
    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        const std::uint8_t* values = mask + y * maskRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t x = 0;
        for (; x < vectorEnd; x += pixelsPerVector) {
            if (all(values + x, pixelsPerVector, 255)) {
                hn::StoreU(hn::TableLookupBytes(hn::LoadU(d, in + x * 4), indices), d, out + x * 4);
            } else if (all(values + x, pixelsPerVector, 0)) {
                hn::StoreU(hn::Zero(d), d, out + x * 4);
            } else {
                for (std::size_t i = x; i < x + pixelsPerVector; ++i)
                    detail::permuteScaledPixel(in + i * 4, values[i], out + i * 4, map);
            }
        }
        for (; x < width; ++x)
            detail::permuteScaledPixel(in + x * 4, values[x], out + x * 4, map);
    }
}

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

// The exports build the tables of per-target kernels that HWY_DYNAMIC_DISPATCH chooses from. They
// belong in the part compiled once, after the kernels of all targets exist.
HWY_EXPORT(PermuteRows);
HWY_EXPORT(PermuteScaledRows);

namespace {

// An entry of 4 or more would index past the four-byte pixel copy. The answer is returned as well
// as asserted, so that callers can stop before touching any pixel.
bool usableMap(const ChannelMap& map)
{
    const bool usable = std::all_of(map.begin(), map.end(), [](std::uint8_t c) { return c < 4; });
    ZV_ASSERT(usable, "A channel map names channels 0 to 3 only.");
    return usable;
}

// The pixels a masked permute covers: what all three buffers hold; none
// when one holds no pixels or the map is unusable.
BufferDescription maskedArea(const BufferDescription& source, const BufferDescription& mask,
                             const BufferDescription& destination, const ChannelMap& map)
{
    if (!holdsPixels(source, 4) || !holdsPixels(mask, 1) || !holdsPixels(destination, 4) || !usableMap(map))
        return {};
    // The row length and data pointer are the destination's; the callers take only the width, the
    // height and the emptiness from this area and address each buffer by its own row length.
    return {destination.data, std::min({source.height, mask.height, destination.height}),
            std::min({source.width, mask.width, destination.width}), destination.rowBytes};
}

} // namespace

void permuteChannels(const BufferDescription& source, const BufferDescription& destination, const ChannelMap& map)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 4) || !usableMap(map))
        return;
    const std::size_t width = std::min(source.width, destination.width);
    const std::size_t height = std::min(source.height, destination.height);
    const auto* in = static_cast<const std::uint8_t*>(source.data);
    auto* out = static_cast<std::uint8_t*>(destination.data);
    forEachRowBand(height, width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(PermuteRows)(in, source.rowBytes, out, destination.rowBytes, width, firstRow, endRow,
                                          map.data());
    });
}

void permuteChannelsScaledByMask(const BufferDescription& source, const BufferDescription& mask,
                                 const BufferDescription& destination, const ChannelMap& map)
{
    const BufferDescription area = maskedArea(source, mask, destination, map);
    const std::size_t width = area.width;
    // An unusable input arrives here as an empty area and becomes a request for 0 rows.
    forEachRowBand(area.isEmpty() ? 0 : area.height, width * 4, [&](std::size_t firstRow, std::size_t endRow) {
        HWY_DYNAMIC_DISPATCH(PermuteScaledRows)(source.row(0), source.rowBytes, mask.row(0), mask.rowBytes,
                                                destination.row(0), destination.rowBytes, width, firstRow, endRow,
                                                map.data());
    });
}

namespace plain {

// Uses the same checks and clipping as the dispatched version, so the two can be compared byte for
// byte, in place as well.
void permuteChannels(const BufferDescription& source, const BufferDescription& destination, const ChannelMap& map)
{
    if (!holdsPixels(source, 4) || !holdsPixels(destination, 4) || !usableMap(map))
        return;
    const std::size_t width = std::min(source.width, destination.width);
    const std::size_t height = std::min(source.height, destination.height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t pixel[4];
            std::memcpy(pixel, in + x * 4, 4);
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = pixel[map[c]];
        }
    }
}

void permuteChannelsScaledByMask(const BufferDescription& source, const BufferDescription& mask,
                                 const BufferDescription& destination, const ChannelMap& map)
{
    const BufferDescription area = maskedArea(source, mask, destination, map);
    for (std::size_t y = 0; y < (area.isEmpty() ? 0 : area.height); ++y)
        for (std::size_t x = 0; x < area.width; ++x)
            detail::permuteScaledPixel(source.row(y) + x * 4, mask.row(y)[x], destination.row(y) + x * 4, map.data());
}

} // namespace plain
} // namespace imagelib
#endif
