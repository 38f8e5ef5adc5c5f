#pragma once

// Splitting per-row work over the cores. Small buffers run on the calling
// thread: below a few hundred kilobytes the hand-off costs more than it saves.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>

namespace imagelib {

inline constexpr std::size_t kParallelThresholdBytes = std::size_t(1) << 18;
inline constexpr std::size_t kBandBytes = std::size_t(1) << 16;

// Calls body(firstRow, endRow) for bands of rows that together cover [0, rows),
// in parallel when rows × bytesPerRow is large.
template <typename Body>
void forEachRowBand(std::size_t rows, std::size_t bytesPerRow, const Body& body)
{
    if (rows == 0)
        return;
    const std::size_t rowCost = std::max<std::size_t>(bytesPerRow, 1);
    if (rows < 2 || rows < kParallelThresholdBytes / rowCost) {
        body(std::size_t(0), rows);
        return;
    }
    const std::size_t grain = std::max<std::size_t>(1, kBandBytes / rowCost);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, rows, grain),
                      [&](const tbb::blocked_range<std::size_t>& band) { body(band.begin(), band.end()); });
}

} // namespace imagelib
