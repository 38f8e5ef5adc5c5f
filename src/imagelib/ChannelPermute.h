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

inline constexpr ChannelMap kSameChannels{0, 1, 2, 3};
inline constexpr ChannelMap kSwapFirstAndThirdChannel{2, 1, 0, 3}; // BGRA <-> RGBA
inline constexpr ChannelMap kReverseChannels{3, 2, 1, 0};          // ARGB <-> BGRA

// Works on the rows and columns both descriptions hold. Source and
// destination are either the same bytes (in place) or do not overlap. A map
// entry above 3 is a programming error and leaves the pixels as they are.
void permuteChannels(const BufferDescription& source, const BufferDescription& destination,
                     const ChannelMap& map);

// The same, each pixel scaled by its planar mask byte m: every byte v
// becomes the truncation of v × (m / 255) in single precision, so 255 keeps
// the pixel and 0 clears it. The mask covers the destination's rows and
// columns; source and destination do not overlap.
void permuteChannelsScaledByMask(const BufferDescription& source, const BufferDescription& mask,
                                 const BufferDescription& destination, const ChannelMap& map);

namespace plain {
// One pixel at a time: the reference the vector code is tested against.
void permuteChannels(const BufferDescription& source, const BufferDescription& destination,
                     const ChannelMap& map);
void permuteChannelsScaledByMask(const BufferDescription& source, const BufferDescription& mask,
                                 const BufferDescription& destination, const ChannelMap& map);
} // namespace plain

} // namespace imagelib
