#pragma once

// The 4-connected range fill over a planar 8-bit buffer: from a seed, every
// pixel reachable through pixels whose value lies within
// [seed value − minDelta, seed value + maxDelta] takes newValue. The box of
// the filled pixels is written in buffer columns and rows; an empty box
// (width or height 0) when nothing was filled, as for a seed outside the
// buffer.

#include "imagelib/BufferDescription.h"

#include <cstddef>
#include <cstdint>

namespace imagelib {

struct FilledRegion {
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

// Bytes of scratch memory one fill over a buffer of that size needs.
std::size_t rangeFillScratchLength(std::size_t width, std::size_t height);

// A scanline fill. The scratch (of rangeFillScratchLength bytes) is used only
// when newValue itself lies in the range, to tell filled pixels from ones
// still to visit; it may be null otherwise.
FilledRegion rangeFill4(const BufferDescription& buffer, std::int64_t seedX, std::int64_t seedY,
                        std::uint8_t newValue, std::uint8_t minDelta, std::uint8_t maxDelta, void* scratch);

namespace plain {
// One pixel at a time, breadth first: the reference the scanline fill is
// tested against.
FilledRegion rangeFill4(const BufferDescription& buffer, std::int64_t seedX, std::int64_t seedY,
                        std::uint8_t newValue, std::uint8_t minDelta, std::uint8_t maxDelta);
} // namespace plain

} // namespace imagelib
