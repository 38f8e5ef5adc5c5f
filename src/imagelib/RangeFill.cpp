#include "imagelib/RangeFill.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace imagelib {

namespace {

struct Range {
    std::uint8_t low;
    std::uint8_t high;
    bool contains(std::uint8_t v) const { return v >= low && v <= high; }
};

Range rangeAround(std::uint8_t seedValue, std::uint8_t minDelta, std::uint8_t maxDelta)
{
    return {std::uint8_t(std::max(0, int(seedValue) - int(minDelta))),
            std::uint8_t(std::min(255, int(seedValue) + int(maxDelta)))};
}

bool seedInside(const BufferDescription& buffer, std::int64_t x, std::int64_t y)
{
    return holdsPixels(buffer, PixelSize::planar8) && x >= 0 && y >= 0 && std::uint64_t(x) < buffer.width &&
           std::uint64_t(y) < buffer.height;
}

class Box {
public:
    void add(std::size_t x0, std::size_t x1, std::size_t y)
    {
        m_minX = std::min(m_minX, x0);
        m_maxX = std::max(m_maxX, x1);
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
        m_any = true;
    }
    FilledRegion region() const
    {
        if (!m_any)
            return {};
        return {m_minX, m_minY, m_maxX - m_minX + 1, m_maxY - m_minY + 1};
    }

private:
    std::size_t m_minX = SIZE_MAX, m_maxX = 0, m_minY = SIZE_MAX, m_maxY = 0;
    bool m_any = false;
};

// Visited bits, needed only when a filled pixel would still look fillable.
class Visited {
public:
    Visited(void* bits, std::size_t width) : m_bits(static_cast<std::uint8_t*>(bits)), m_width(width) {}
    bool test(std::size_t x, std::size_t y) const
    {
        if (!m_bits)
            return false;
        const std::size_t i = y * m_width + x;
        return m_bits[i >> 3] & (1u << (i & 7));
    }
    void set(std::size_t x, std::size_t y)
    {
        if (!m_bits)
            return;
        const std::size_t i = y * m_width + x;
        m_bits[i >> 3] |= std::uint8_t(1u << (i & 7));
    }

private:
    std::uint8_t* m_bits;
    std::size_t m_width;
};

} // namespace

std::size_t rangeFillScratchLength(std::size_t width, std::size_t height) { return (width * height + 7) / 8; }

namespace {

// The scanline walk; WithVisited tells filled pixels apart by bits.
template <bool WithVisited>
FilledRegion scanlineFill(const BufferDescription& buffer, std::size_t seedX, std::size_t seedY, Range range,
                          std::uint8_t newValue, void* scratch)
{
    Visited visited(WithVisited ? scratch : nullptr, buffer.width);
    const auto fillable = [&](const std::uint8_t* row, std::size_t x, std::size_t y) {
        if constexpr (WithVisited)
            return range.contains(row[x]) && !visited.test(x, y);
        else
            return range.contains(row[x]);
    };

    Box box;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    stack.emplace_back(seedX, seedY);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        std::uint8_t* row = buffer.row(y);
        if (!fillable(row, x, y))
            continue;
        std::size_t left = x, right = x;
        while (left > 0 && fillable(row, left - 1, y))
            --left;
        while (right + 1 < buffer.width && fillable(row, right + 1, y))
            ++right;
        std::memset(row + left, newValue, right - left + 1);
        if constexpr (WithVisited)
            for (std::size_t i = left; i <= right; ++i)
                visited.set(i, y);
        box.add(left, right, y);
        // One seed for each run of fillable pixels above and below the span.
        for (int step : {-1, 1}) {
            if ((step < 0 && y == 0) || (step > 0 && y + 1 >= buffer.height))
                continue;
            const std::size_t ny = y + std::size_t(step);
            const std::uint8_t* next = buffer.row(ny);
            bool inRun = false;
            for (std::size_t i = left; i <= right; ++i) {
                const bool can = fillable(next, i, ny);
                if (can && !inRun)
                    stack.emplace_back(i, ny);
                inRun = can;
            }
        }
    }
    return box.region();
}

} // namespace

FilledRegion rangeFill4(const BufferDescription& buffer, std::int64_t seedX, std::int64_t seedY,
                        std::uint8_t newValue, std::uint8_t minDelta, std::uint8_t maxDelta, void* scratch)
{
    if (!seedInside(buffer, seedX, seedY))
        return {};
    const Range range = rangeAround(buffer.row(seedY)[seedX], minDelta, maxDelta);
    if (!range.contains(newValue))
        return scanlineFill<false>(buffer, std::size_t(seedX), std::size_t(seedY), range, newValue, nullptr);
    if (!scratch)
        return {};
    std::memset(scratch, 0, rangeFillScratchLength(buffer.width, buffer.height));
    return scanlineFill<true>(buffer, std::size_t(seedX), std::size_t(seedY), range, newValue, scratch);
}

namespace plain {

FilledRegion rangeFill4(const BufferDescription& buffer, std::int64_t seedX, std::int64_t seedY,
                        std::uint8_t newValue, std::uint8_t minDelta, std::uint8_t maxDelta)
{
    if (!seedInside(buffer, seedX, seedY))
        return {};
    const Range range = rangeAround(buffer.row(seedY)[seedX], minDelta, maxDelta);
    std::vector<bool> seen(buffer.width * buffer.height, false);
    std::deque<std::pair<std::size_t, std::size_t>> queue{{std::size_t(seedX), std::size_t(seedY)}};
    seen[seedY * buffer.width + seedX] = true;
    std::vector<std::pair<std::size_t, std::size_t>> reached;
    Box box;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        reached.emplace_back(x, y);
        box.add(x, x, y);
        const std::pair<std::int64_t, std::int64_t> neighbours[] = {
            {std::int64_t(x) - 1, y}, {std::int64_t(x) + 1, y}, {x, std::int64_t(y) - 1}, {x, std::int64_t(y) + 1}};
        for (const auto& [nx, ny] : neighbours) {
            if (nx < 0 || ny < 0 || std::uint64_t(nx) >= buffer.width || std::uint64_t(ny) >= buffer.height)
                continue;
            if (seen[ny * buffer.width + nx] || !range.contains(buffer.row(ny)[nx]))
                continue;
            seen[ny * buffer.width + nx] = true;
            queue.emplace_back(nx, ny);
        }
    }
    // Written only at the end, so the range is always read from the original values.
    for (const auto& [x, y] : reached)
        buffer.row(y)[x] = newValue;
    return box.region();
}

} // namespace plain

} // namespace imagelib
