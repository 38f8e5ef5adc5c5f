// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs.
#undef HWY_TARGET_INCLUDE
// Fills the 4-connected pixels around a seed whose bytes stay near the seed's value and returns
// the box they cover. rangeFill4 checks the seed, derives the range from the seed byte before
// anything is written, then picks a row helper for the shared scanlineWalk. With the new value
// outside the range, RangeRows tests whole vectors through Highway's dispatch; otherwise
// VisitedRows keeps one bit per pixel in the caller's scratch. The walk ends because filled pixels
// stop counting as fillable. The plain version reaches its pixels breadth first and shares just
// the range, seed check and box.
#define HWY_TARGET_INCLUDE "imagelib/RangeFill.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/RangeFill.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#ifndef IMAGELIB_RANGE_FILL_SHARED
#define IMAGELIB_RANGE_FILL_SHARED
namespace imagelib::detail {

// v ∈ [low, low + span], as one unsigned compare.
struct Range {
    std::uint8_t low;
    std::uint8_t span;
    // The subtraction wraps at 8 bits, so a value below low turns into a large number and fails
    // the same compare as one above the range. With low 10 and span 20, 5 becomes 251 and is
    // rejected, while 30 becomes 20 and is accepted. This relies on low + span not exceeding 255.
    bool contains(std::uint8_t v) const { return std::uint8_t(v - low) <= span; }
};

// Works in int and clamps to 0..255 so the bounds can't wrap. A seed of 250 with minDelta 10 and
// maxDelta 20 gives low 240, high 255 and so span 15. The seed value itself is always inside.
inline Range rangeAround(std::uint8_t seedValue, std::uint8_t minDelta, std::uint8_t maxDelta)
{
    const int low = std::max(0, int(seedValue) - int(minDelta));
    const int high = std::min(255, int(seedValue) + int(maxDelta));
    return {std::uint8_t(low), std::uint8_t(high - low)};
}

// Grows a bounding box from horizontal spans. Both ends are inclusive, so region adds 1 to turn a
// difference into a size: columns 3 to 7 give width 5.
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

// The scanline walk: each popped seed grows into the widest fillable span of
// its row, which is filled; each run of fillable pixels above and below the
// span becomes a seed. Rows tells fillable pixels, finds span ends and runs,
// and fills.
template <typename Rows>
FilledRegion scanlineWalk(const BufferDescription& buffer, std::size_t seedX, std::size_t seedY, Rows& rows)
{
    Box box;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    stack.emplace_back(seedX, seedY);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        std::uint8_t* row = buffer.row(y);
        // A pixel can be pushed from more than one span and be filled before its turn comes, so it
        // is tested again here.
        if (!rows.fillable(row, x, y))
            continue;
        const std::size_t left = rows.spanStart(row, x, y);
        const std::size_t right = rows.spanEnd(row, x, y, buffer.width);
        // Filled before the neighbouring rows are searched, so these pixels already fail fillable
        // when a later span looks back at this row.
        rows.fill(row, left, right, y);
        box.add(left, right, y);
        for (int step : {-1, 1}) {
            if ((step < 0 && y == 0) || (step > 0 && y + 1 >= buffer.height))
                continue;
            // For step -1 the cast wraps to SIZE_MAX and the addition wraps back to y - 1; the
            // check above has ruled out y 0.
            const std::size_t ny = y + std::size_t(step);
            // Searching just the columns from left to right keeps the fill 4-connected: a pixel
            // touching the span diagonally is not seeded. One seed per run is enough because
            // spanStart and spanEnd widen it again.
            rows.forEachRunStart(buffer.row(ny), left, right, ny, [&](std::size_t i) { stack.emplace_back(i, ny); });
        }
    }
    return box.region();
}

// Pixel by pixel, with visited bits: needed when the new value lies in the
// range, so a filled pixel would still look fillable.
class VisitedRows {
public:
    VisitedRows(Range range, std::uint8_t newValue, void* bits, std::size_t width)
        : m_range(range), m_newValue(newValue), m_bits(static_cast<std::uint8_t*>(bits)), m_width(width)
    {
    }
    bool fillable(const std::uint8_t* row, std::size_t x, std::size_t y) const
    {
        // Bits are numbered row after row without row padding. In a buffer 10 wide, x 3 on row 2
        // is bit 23, which is byte 2, bit 7.
        const std::size_t i = y * m_width + x;
        return m_range.contains(row[x]) && !(m_bits[i >> 3] & (1u << (i & 7)));
    }
    std::size_t spanStart(const std::uint8_t* row, std::size_t x, std::size_t y) const
    {
        while (x > 0 && fillable(row, x - 1, y))
            --x;
        return x;
    }
    std::size_t spanEnd(const std::uint8_t* row, std::size_t x, std::size_t y, std::size_t width) const
    {
        while (x + 1 < width && fillable(row, x + 1, y))
            ++x;
        return x;
    }
    void fill(std::uint8_t* row, std::size_t left, std::size_t right, std::size_t y)
    {
        std::memset(row + left, m_newValue, right - left + 1);
        for (std::size_t x = left; x <= right; ++x) {
            const std::size_t i = y * m_width + x;
            m_bits[i >> 3] |= std::uint8_t(1u << (i & 7));
        }
    }
    template <typename Push>
    void forEachRunStart(const std::uint8_t* row, std::size_t left, std::size_t right, std::size_t y,
                         const Push& push) const
    {
        bool inRun = false;
        for (std::size_t x = left; x <= right; ++x) {
            const bool can = fillable(row, x, y);
            if (can && !inRun)
                push(x);
            inRun = can;
        }
    }

private:
    Range m_range;
    std::uint8_t m_newValue;
    std::uint8_t* m_bits;
    std::size_t m_width;
};

inline bool seedInside(const BufferDescription& buffer, std::int64_t x, std::int64_t y)
{
    return holdsPixels(buffer, PixelSize::planar8) && x >= 0 && y >= 0 && std::uint64_t(x) < buffer.width &&
           std::uint64_t(y) < buffer.height;
}

} // namespace imagelib::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace imagelib {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// With the new value outside the range a filled pixel is no longer
// fillable, so the range alone decides and whole vectors are tested at once.
class RangeRows {
public:
    RangeRows(detail::Range range, std::uint8_t newValue) : m_range(range), m_newValue(newValue) {}
    bool fillable(const std::uint8_t* row, std::size_t x, std::size_t) const { return m_range.contains(row[x]); }
    std::size_t spanStart(const std::uint8_t* row, std::size_t x, std::size_t) const
    {
        // Whole vectors back while they hold no stop, then byte by byte.
        const std::size_t lanes = hn::Lanes(d);
        // Each load covers the vector of bytes just before x, and x >= lanes keeps it from
        // starting before the row.
        while (x >= lanes && hn::AllFalse(d, outside(row + x - lanes)))
            x -= lanes;
        while (x > 0 && m_range.contains(row[x - 1]))
            --x;
        return x;
    }
    std::size_t spanEnd(const std::uint8_t* row, std::size_t x, std::size_t, std::size_t width) const
    {
        // x is known to be fillable, so the search for a stop begins one past it. With no stop,
        // find returns width and the span ends at the last column.
        return find<false>(row, x + 1, width) - 1;
    }
    void fill(std::uint8_t* row, std::size_t left, std::size_t right, std::size_t)
    {
        std::memset(row + left, m_newValue, right - left + 1);
    }
    template <typename Push>
    void forEachRunStart(const std::uint8_t* row, std::size_t left, std::size_t right, std::size_t,
                         const Push& push) const
    {
        const std::size_t end = right + 1;
        // Alternates between the two searches. With columns 4 to 9 and fillable bytes at 4, 5, 8
        // and 9, it pushes 4, finds the stop at 6, pushes 8, then reaches the end at 10.
        for (std::size_t x = find<true>(row, left, end); x < end; x = find<true>(row, x, end)) {
            push(x);
            x = find<false>(row, x + 1, end);
        }
    }

private:
    static constexpr hn::ScalableTag<std::uint8_t> d{};

    hn::Mask<decltype(d)> outside(const std::uint8_t* p) const
    {
        return hn::Gt(hn::Sub(hn::LoadU(d, p), hn::Set(d, m_range.low)), hn::Set(d, m_range.span));
    }

    // The first x in [from, end) whose byte is in the range (Inside) or out
    // of it; end when there is none.
    template <bool Inside>
    std::size_t find(const std::uint8_t* row, std::size_t from, std::size_t end) const
    {
        const std::size_t lanes = hn::Lanes(d);
        std::size_t x = from;
        // A vector is loaded only when all of it lies before end; the shorter tail is tested by
        // byte, so nothing at or past end is read.
        for (; x + lanes <= end; x += lanes) {
            const auto stop = Inside ? hn::Not(outside(row + x)) : outside(row + x);
            const intptr_t first = hn::FindFirstTrue(d, stop);
            if (first >= 0)
                return x + std::size_t(first);
        }
        for (; x < end; ++x)
            if (m_range.contains(row[x]) == Inside)
                return x;
        return end;
    }

    detail::Range m_range;
    std::uint8_t m_newValue;
};

// The per-target entry point: the walk is instantiated here with this target's RangeRows, so
// dispatch happens once per fill and not per row.
FilledRegion FillOutsideTheRange(const BufferDescription& buffer, std::size_t seedX, std::size_t seedY,
                                 detail::Range range, std::uint8_t newValue)
{
    RangeRows rows(range, newValue);
    return detail::scanlineWalk(buffer, seedX, seedY, rows);
}

} // namespace HWY_NAMESPACE
} // namespace imagelib
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib {

HWY_EXPORT(FillOutsideTheRange);

using detail::Box;
using detail::Range;
using detail::rangeAround;
using detail::seedInside;

// One bit per pixel, rounded up to whole bytes: 10 by 3 pixels are 30 bits and need 4 bytes.
std::size_t rangeFillScratchLength(std::size_t width, std::size_t height) { return (width * height + 7) / 8; }

FilledRegion rangeFill4(const BufferDescription& buffer, std::int64_t seedX, std::int64_t seedY,
                        std::uint8_t newValue, std::uint8_t minDelta, std::uint8_t maxDelta, void* scratch)
{
    if (!seedInside(buffer, seedX, seedY))
        return {};
    const Range range = rangeAround(buffer.row(seedY)[seedX], minDelta, maxDelta);
    if (!range.contains(newValue))
        return HWY_DYNAMIC_DISPATCH(FillOutsideTheRange)(buffer, std::size_t(seedX), std::size_t(seedY), range,
                                                         newValue);
    // Here newValue lies in the range and the visited bits are required; without scratch nothing
    // is written and the region is empty.
    if (!scratch)
        return {};
    // Cleared on every fill that uses it, so the caller may pass it with old contents.
    std::memset(scratch, 0, rangeFillScratchLength(buffer.width, buffer.height));
    detail::VisitedRows rows(range, newValue, scratch, buffer.width);
    return detail::scanlineWalk(buffer, std::size_t(seedX), std::size_t(seedY), rows);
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
    // Marked when queued, not when taken out, so a pixel with several filled neighbours enters the
    // queue once.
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
#endif
