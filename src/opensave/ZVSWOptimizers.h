#pragma once

// The web optimisers: slice pixels in memory, a whole file out, empty on
// failure. The settings are fixed; slice pixels are sRGB, so no profile or
// metadata is written.
//   JPEG: baseline with optimised Huffman tables; the chroma halved both ways
//         below quality 90, as the flat writer does.
//   PNG:  zlib level 9; adaptive filters for truecolour, none for palette
//         images; a palette image's tRNS gives the transparent index alpha 0
//         and every other entry 255.
//   GIF:  GIF89a, the transparent index in a graphics-control extension.
//   WebP: lossy at the given quality, method 4.

#include "imagelib/BufferDescription.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace opensave {

class ZVSWJPEGOptimizer {
public:
    // Pixels of 3 bytes, red, green, blue; quality 20 to 100 (clamped to 1
    // to 100).
    static QByteArray writeJPEGBuffer(const imagelib::BufferDescription& rgb, int quality);
    // Pixels of 4 bytes, an ignored byte, red, green, blue: opaque rendered
    // pixels as they are.
    static QByteArray writeJPEGFromXRGBBuffer(const imagelib::BufferDescription& xrgb, int quality);
    // The same, each row asked for as it is encoded (top first, once each);
    // the row stays readable until the next is asked for.
    static QByteArray writeJPEGFromXRGBRows(std::size_t width, std::size_t height, int quality,
                                            const std::function<const std::uint8_t*(std::size_t row)>& rowAt);
};

class ZVSWPNGOptimizer {
public:
    // Pixels of 4 bytes, red, green, blue and straight alpha.
    static QByteArray writeRGBABuffer(const imagelib::BufferDescription& rgba);
    // Pixels of 3 bytes, red, green, blue.
    static QByteArray writeRGBBuffer(const imagelib::BufferDescription& rgb);
    // One byte a pixel, each an index below `numOfColors` (1 to 256) into the
    // table of 3 bytes a colour; the transparent index, −1 for none, is
    // written only when `isTransparent`. The bit depth is the smallest that
    // holds the table.
    static QByteArray writePaletteBuffer(const imagelib::BufferDescription& indexes, bool isTransparent,
                                         const std::uint8_t* colorPalette, int numOfColors, int transparentIndex);
};

class ZVSWGIFOptimizer {
public:
    // One byte a pixel; `numOfColors` a power of two from 2 to 256; the
    // transparent index −1 for none.
    static QByteArray writeGIFBuffer(const imagelib::BufferDescription& indexes, const std::uint8_t* colorPalette,
                                     int numOfColors, int transparentIndex);
};

class ZVSWWebPOptimizer {
public:
    // Pixels of 4 bytes, red, green, blue and an ignored fourth byte; quality
    // 0 to 100.
    static QByteArray writeWebPFromRGBXBuffer(const imagelib::BufferDescription& rgbx, int quality);
};

} // namespace opensave
