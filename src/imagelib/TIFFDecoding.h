#pragma once

// Decoding the first image of TIFF data held in memory (libtiff).

#include "imagelib/BufferDescription.h"
#include "imagelib/ChannelPermute.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace imagelib {

struct DecodedTIFFImage {
    std::size_t width = 0;
    std::size_t height = 0;
    // 8-bit red, green, blue, alpha in memory order, premultiplied, top row
    // first, rows packed (width × 4 bytes each).
    std::vector<std::uint8_t> pixels;
};

// Nothing when the data is not a readable TIFF image, has no pixels, or is
// larger than kMaximumDecodedPixels.
std::optional<DecodedTIFFImage> decodeTIFF(const void* data, std::size_t length);

// The same pixels straight into a four-channel buffer that bufferFor(width,
// height) makes once the size is known (an empty description gives up),
// each pixel's bytes taken from red, green, blue, alpha by `map`. An image
// stored top row first in strips goes through a small band of rows at a
// time, not a copy of the whole image. False when decodeTIFF answers
// nothing; the buffer's pixels are then unspecified.
using TIFFBufferMaker = std::function<BufferDescription(std::size_t width, std::size_t height)>;
bool decodeTIFFInto(const void* data, std::size_t length, const TIFFBufferMaker& bufferFor, const ChannelMap& map);

// The fuzz targets' tree lowers it, so that a run out of memory there is a
// fault of its own and not a large image within the budget.
#ifdef ZV_MAXIMUM_DECODED_PIXELS
inline constexpr std::size_t kMaximumDecodedPixels = ZV_MAXIMUM_DECODED_PIXELS;
#else
inline constexpr std::size_t kMaximumDecodedPixels = std::size_t(1) << 30;
#endif

} // namespace imagelib
