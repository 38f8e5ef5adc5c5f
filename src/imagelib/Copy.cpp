/*
 * Copies the rectangle two buffers share, row by row in bands, and writes nothing when either
 * description cannot hold its pixels.
 */
#include "imagelib/Copy.h"

#include "imagelib/RowBands.h"

#include <algorithm>
#include <cstring>

namespace imagelib {

void copyPixels(const BufferDescription& source, const BufferDescription& destination, PixelSize pixelSize)
{
    if (!holdsPixels(source, pixelSize) || !holdsPixels(destination, pixelSize))
        return;
    // A source 100 pixels wide and a destination of 80, at 4 bytes a pixel, give 320 bytes.
    const std::size_t rowLength = std::min(source.width, destination.width) * static_cast<std::size_t>(pixelSize);
    const std::size_t height = std::min(source.height, destination.height);
    forEachRowBand(height, rowLength, [&](std::size_t firstRow, std::size_t endRow) {
        for (std::size_t y = firstRow; y < endRow; ++y)
            std::memcpy(destination.row(y), source.row(y), rowLength);
    });
}

} // namespace imagelib
