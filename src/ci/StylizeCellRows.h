#pragma once

// The inner loops of the cell filters (ci/StylizeCells.cpp): which hexagon
// or seed each pixel of a run takes, vectorised with Highway and chosen for
// the processor at run time.

#include <cstddef>
#include <cstdint>

namespace ci {

// Seeds as a row of pixels sees them: the seed's x, its squared vertical
// distance to the row's pixel centres and what the pixel is to take from it
// (any 32-bit value).
struct RowSeeds {
    const double* x;
    const double* dy2;
    const std::uint32_t* id;
    int count;
};

// For pixels x0 … x0 + count − 1 of the row, label[n] is the id of the first
// of `covering` whose squared distance (dx dx + dy2, rounded as written) is
// at most `reach`, else of the first of `nearest` at the least squared
// distance. `label` has room for count rounded up to 16. The renders label
// whole blocks (seedBlockLabels); this is the row reference they are held to.
void seedLabels(const RowSeeds& nearest, const RowSeeds& covering, double reach, int x0, int count,
                std::uint32_t* label);

// The seeds that can matter to a block of pixels: where they lie and what
// the pixels take from them, the `nearest` first, then the `covering`.
struct BlockSeedList {
    const double* x;
    const double* y;
    const std::uint32_t* id;
    int nearest;
    int covering;
};

// seedLabels for rows y0 … y1 − 1 of a block of pixels x0 … x0 + count − 1,
// each seed's dy2 (y − (row + 0.5))²: row y's labels from `label` + (y − y0)
// `stride` bytes, each row with room for count rounded up to 16.
void seedBlockLabels(const BlockSeedList& seeds, double reach, int x0, int count, int y0, int y1,
                     std::uint8_t* label, std::ptrdiff_t stride);

// label[k] = base1 + up[k] where across1[k] + down1 < across0[k] + down0,
// else base0 + down[k]: each pixel of a row in the nearer of two hexagons.
void hexagonLabels(const double* across0, const double* across1, double down0, double down1, const int* down,
                   const int* up, std::uint32_t base0, std::uint32_t base1, int count, std::uint32_t* label);

// Adds each run of one label along a row of pixels (4 floats each) to its
// cell: sums[4 label + c] += the run's double sum of channel c, summed in
// the row's order, and counts[label] += the run's length.
void addCellRuns(const std::uint32_t* label, const float* pixels, int count, double* sums, std::uint32_t* counts);

// The same for 8-bit pixels (4 bytes each) without their floats: the sums
// of each byte's float (its value times the single-precision 1 / 255) by
// byte, sums[4 label + b] for byte b of the pixel. Those floats are whole
// numbers of 2^-31, at least 1 / 255 where not 0: their double sums in a
// cell make no rounding, so they may be added in any order.
void addCellByteRuns(const std::uint32_t* label, const std::uint8_t* pixels, int count, double* sums,
                     std::uint32_t* counts);

// out[k] = table[index[k]] for k < count: each pixel of a row the 32-bit
// colour its label names. `out` need not be aligned; with `stream` its whole
// cache lines may bypass the caches (the caller fences).
void gatherWords(const std::uint32_t* table, const std::uint32_t* index, int count, std::uint8_t* out, bool stream);

} // namespace ci
