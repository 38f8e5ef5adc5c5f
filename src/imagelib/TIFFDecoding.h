#pragma once

// Decoding the first image of TIFF data held in memory (libtiff).

#include <cstddef>
#include <cstdint>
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

inline constexpr std::size_t kMaximumDecodedPixels = std::size_t(1) << 30;

} // namespace imagelib
