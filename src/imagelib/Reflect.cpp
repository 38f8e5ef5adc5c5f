/*
 * Mirrors a buffer in place by swapping pixels from both ends of each row, or whole rows from the
 * top and bottom. Both entry points return without touching a pixel when holdsPixels rejects the
 * buffer, and they divide the work through forEachRowBand into pieces that have no row in common.
 */
#include "imagelib/Reflect.h"

#include "imagelib/RowBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imagelib {

namespace {

template <typename Pixel>
void reverseRows(const BufferDescription& buffer)
{
    forEachRowBand(buffer.height, buffer.width * sizeof(Pixel), [&](std::size_t firstRow, std::size_t endRow) {
        for (std::size_t y = firstRow; y < endRow; ++y) {
            std::uint8_t* row = buffer.row(y);
            // An odd width leaves the middle pixel alone: width 5 swaps 0 with 4 and 1 with 3. The
            // width must be at least 1, or width - 1 would wrap.
            for (std::size_t left = 0, right = buffer.width - 1; left < right; ++left, --right) {
                Pixel a;
                Pixel b;
                std::memcpy(&a, row + left * sizeof(Pixel), sizeof(Pixel));
                std::memcpy(&b, row + right * sizeof(Pixel), sizeof(Pixel));
                std::memcpy(row + left * sizeof(Pixel), &b, sizeof(Pixel));
                std::memcpy(row + right * sizeof(Pixel), &a, sizeof(Pixel));
            }
        }
    });
}

} // namespace

void reflectHorizontal(const BufferDescription& buffer, PixelSize pixelSize)
{
    if (!holdsPixels(buffer, pixelSize))
        return;
    if (pixelSize == PixelSize::fourChannel8)
        reverseRows<std::uint32_t>(buffer);
    else
        reverseRows<std::uint8_t>(buffer);
}

void reflectVertical(const BufferDescription& buffer, PixelSize pixelSize)
{
    if (!holdsPixels(buffer, pixelSize))
        return;
    const std::size_t rowLength = buffer.width * static_cast<std::size_t>(pixelSize);
    const std::size_t pairs = buffer.height / 2;
    // Bands divide pairs, not rows, so both rows of a swap belong to one band. Height 5 gives 2
    // pairs and row 2 stays.
    forEachRowBand(pairs, rowLength * 2, [&](std::size_t firstPair, std::size_t endPair) {
        std::vector<std::uint8_t> spare(rowLength);
        for (std::size_t top = firstPair; top < endPair; ++top) {
            std::uint8_t* upper = buffer.row(top);
            std::uint8_t* lower = buffer.row(buffer.height - 1 - top);
            std::memcpy(spare.data(), upper, rowLength);
            std::memcpy(upper, lower, rowLength);
            std::memcpy(lower, spare.data(), rowLength);
        }
    });
}

} // namespace imagelib
