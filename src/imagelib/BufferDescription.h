#pragma once

// The four-field description of a block of pixels that every image-library
// operation takes: where the first row starts, how many rows, how many pixels
// a row, and how many bytes from one row to the next. The description does not
// own the bytes. Four-channel buffers have 4 bytes a pixel, planar buffers 1.

#include <cstddef>
#include <cstdint>

namespace imagelib {

// Bytes a pixel of the two layouts the library handles.
enum class PixelSize : std::size_t { planar8 = 1, fourChannel8 = 4 };

struct BufferDescription {
    void* data = nullptr;
    std::size_t height = 0;
    std::size_t width = 0;
    std::size_t rowBytes = 0;

    std::uint8_t* row(std::size_t y) const { return static_cast<std::uint8_t*>(data) + y * rowBytes; }
    bool isEmpty() const { return data == nullptr || width == 0 || height == 0; }
};

// True when the description can be read or written as pixels of the given
// size: it has bytes, and a row holds its pixels.
inline bool holdsPixels(const BufferDescription& buffer, std::size_t bytesPerPixel)
{
    return !buffer.isEmpty() && buffer.width <= buffer.rowBytes / bytesPerPixel;
}

inline bool holdsPixels(const BufferDescription& buffer, PixelSize pixelSize)
{
    return holdsPixels(buffer, static_cast<std::size_t>(pixelSize));
}

} // namespace imagelib
