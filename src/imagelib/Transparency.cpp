/*
 * Looks for non-zero alpha in parallel bands of rows that share one atomic flag, so a hit in one
 * band ends the others at their next row.
 */
#include "imagelib/Transparency.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <atomic>

namespace imagelib {

bool hasVisiblePixels(const BufferDescription& fourChannel)
{
    if (fourChannel.data == nullptr)
        return false;
    // Relaxed order is enough inside the bands because the flag guards no other data; parallel_for
    // returns after all bands have ended, so the final load sees a hit.
    std::atomic<bool> found{false};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, fourChannel.height, 64),
                      [&](const tbb::blocked_range<std::size_t>& band) {
                          for (std::size_t y = band.begin(); y != band.end(); ++y) {
                              if (found.load(std::memory_order_relaxed))
                                  return;
                              const std::uint8_t* row = fourChannel.row(y);
                              // A row is ORed without branches and tested once: alphas 0, 0, 8
                              // give 8.
                              std::uint8_t alphas = 0;
                              for (std::size_t x = 0; x < fourChannel.width; ++x)
                                  alphas |= row[x * 4 + 3];
                              if (alphas) {
                                  found.store(true, std::memory_order_relaxed);
                                  return;
                              }
                          }
                      });
    return found.load();
}

} // namespace imagelib
