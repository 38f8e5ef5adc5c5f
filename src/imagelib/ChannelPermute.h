#pragma once

// Reordering the four 8-bit channels of every pixel: BGRA <-> RGBA, ARGB ->
// BGRA and the like. Destination channel i receives source channel map[i], so
// the map (2, 1, 0, 3) exchanges the first and the third byte.
//
//   imagelib::permuteChannels(buffer, buffer, {2, 1, 0, 3}); // in place

#include "imagelib/BufferDescription.h"

#include <array>
#include <cstdint>

namespace imagelib {

using ChannelMap = std::array<std::uint8_t, 4>;

inline constexpr ChannelMap kSwapFirstAndThirdChannel{2, 1, 0, 3}; // BGRA <-> RGBA
inline constexpr ChannelMap kReverseChannels{3, 2, 1, 0};          // ARGB <-> BGRA

// Works on the rows and columns both descriptions hold. Source and
// destination are either the same bytes (in place) or do not overlap. A map
// entry above 3 is a programming error and leaves the pixels as they are.
void permuteChannels(const BufferDescription& source, const BufferDescription& destination,
                     const ChannelMap& map);

namespace plain {
// One pixel at a time: the reference the vector code is tested against.
void permuteChannels(const BufferDescription& source, const BufferDescription& destination,
                     const ChannelMap& map);
} // namespace plain

} // namespace imagelib
