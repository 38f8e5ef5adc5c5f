// oneTBB first: Qt's keyword macros clash with names in its headers.
#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include "document/ZVTrimScan.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The first and last content columns of every row of a band, folded: the
// first and last rows with content, and the least first and greatest last
// column over them.
struct Extent {
    std::int64_t firstRow = std::numeric_limits<std::int64_t>::max();
    std::int64_t lastRow = -1;
    std::int64_t firstColumn = std::numeric_limits<std::int64_t>::max();
    std::int64_t lastColumn = -1;

    void add(std::int64_t row, std::int64_t first, std::int64_t last)
    {
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        firstColumn = std::min(firstColumn, first);
        lastColumn = std::max(lastColumn, last);
    }
    void join(const Extent& other)
    {
        firstRow = std::min(firstRow, other.firstRow);
        lastRow = std::max(lastRow, other.lastRow);
        firstColumn = std::min(firstColumn, other.firstColumn);
        lastColumn = std::max(lastColumn, other.lastColumn);
    }
};

// A pixel is content when it differs from the reference: in alpha alone
// (mode 0, the reference transparent) or in blue, green and red.
struct Background {
    std::uint32_t mask;
    std::uint32_t value;
    bool isContent(const std::uint8_t* pixel) const
    {
        std::uint32_t word;
        std::memcpy(&word, pixel, 4);
        return (word & mask) != value;
    }
};

Extent scanRows(const std::uint8_t* bytes, std::size_t rowBytes, std::int64_t width, const Background& background,
                std::int64_t begin, std::int64_t end)
{
    Extent extent;
    for (std::int64_t row = begin; row < end; ++row) {
        const std::uint8_t* line = bytes + std::size_t(row) * rowBytes;
        std::int64_t first = 0;
        while (first < width && !background.isContent(line + first * 4))
            ++first;
        if (first == width)
            continue;
        std::int64_t last = width - 1;
        while (last > first && !background.isContent(line + last * 4))
            --last;
        extent.add(row, first, last);
    }
    return extent;
}

} // namespace

platform::Rect ZVTrimScan::keptRect(const std::uint8_t* bytes, std::size_t rowBytes, std::int64_t width,
                                    std::int64_t height, std::int32_t mode, Sides sides)
{
    if (width <= 0 || height <= 0 || !bytes)
        return platform::zeroRect;

    Background background{};
    if (mode == 0) {
        const std::uint8_t alphaOnly[4] = {0, 0, 0, 0xff};
        std::memcpy(&background.mask, alphaOnly, 4);
        background.value = 0;
    } else {
        const std::uint8_t colourOnly[4] = {0xff, 0xff, 0xff, 0};
        std::memcpy(&background.mask, colourOnly, 4);
        const std::uint8_t* reference =
            mode == 1 ? bytes : bytes + std::size_t(height - 1) * rowBytes + std::size_t(width - 1) * 4;
        std::uint32_t word;
        std::memcpy(&word, reference, 4);
        background.value = word & background.mask;
    }

    const Extent content = tbb::parallel_reduce(
        tbb::blocked_range<std::int64_t>(0, height, 16), Extent{},
        [&](const tbb::blocked_range<std::int64_t>& rows, Extent extent) {
            extent.join(scanRows(bytes, rowBytes, width, background, rows.begin(), rows.end()));
            return extent;
        },
        [](Extent a, const Extent& b) {
            a.join(b);
            return a;
        });

    // Each side stops at the first line with content and keeps one line at
    // least; rows and columns outside the others' scans hold no content, so
    // the folded extent answers every scan.
    std::int64_t left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (sides.left && width > 1)
        left = std::min(width - 1, content.firstColumn);
    if (sides.top && height > 1)
        top = std::min(height - 1, content.firstRow);
    if (sides.right && right > left)
        right = std::max(left, content.lastColumn);
    if (sides.bottom && bottom > top)
        bottom = std::max(top, content.lastRow);

    if (left == right || top == bottom)
        return {0, 0, double(width), double(height)};
    return {double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}
