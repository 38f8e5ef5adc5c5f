// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imagelib/ChannelPermute.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/ChannelPermute.h"
#include "imagelib/RowBands.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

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
    for (int i = 0; i < 16; ++i)
        table[i] = std::uint8_t((i & 12) + map[i & 3]);
    const auto indices = hn::LoadDup128(d, table);
    const std::size_t rowLength = width * 4;
    const std::size_t vectorLength = lanes >= 16 ? rowLength - rowLength % lanes : 0;

    for (std::size_t y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source + y * sourceRowBytes;
        std::uint8_t* out = destination + y * destinationRowBytes;
        std::size_t i = 0;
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

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

HWY_EXPORT(PermuteRows);

namespace {

bool usableMap(const ChannelMap& map)
{
    const bool usable = std::all_of(map.begin(), map.end(), [](std::uint8_t c) { return c < 4; });
    ZV_ASSERT(usable, "A channel map names channels 0 to 3 only.");
    return usable;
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

namespace plain {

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

} // namespace plain
} // namespace imagelib
#endif
