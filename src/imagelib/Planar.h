#pragma once

// Operations on planar 8-bit buffers (one byte a pixel: masks and coverage),
// and the conversions between planar and four-channel buffers. Where two
// buffers are given, the operation covers the rows and columns both hold.

#include "imagelib/BufferDescription.h"

#include <array>
#include <cstdint>

namespace imagelib {

// The largest byte of the buffer; 0 for an empty description.
std::uint8_t maximumPlanar8(const BufferDescription& buffer);

// v → 255 − v, in place.
void invertPlanar8(const BufferDescription& buffer);

// destination ← round(destination × source / 255).
void multiplyAndScalePlanar8(const BufferDescription& source, const BufferDescription& destination);

// v → newValue where v > threshold; other bytes stay.
void thresholdGreaterPlanar8(const BufferDescription& buffer, std::uint8_t threshold, std::uint8_t newValue);

// Every byte becomes value.
void setPlanar8(const BufferDescription& buffer, std::uint8_t value);

// Byte c of each destination pixel comes from plane c.
void interleavePlanar8(const BufferDescription& plane0, const BufferDescription& plane1,
                       const BufferDescription& plane2, const BufferDescription& plane3,
                       const BufferDescription& destination);

// Every fourth byte, starting at the source's data address, into a planar
// buffer: the source describes four-channel pixels whose first byte is the
// wanted channel (its data address points at that channel of the first pixel).
// No byte after the wanted channel of a row's last pixel is read.
void extractChannelToPlanar8(const BufferDescription& source, const BufferDescription& destination);

// How far each four-channel source pixel lies from a colour: the largest of
// the four byte differences, and at least `least`, into a planar buffer.
void largestDifferenceToPlanar8(const BufferDescription& source, const std::array<std::uint8_t, 4>& color,
                                std::uint8_t least, const BufferDescription& destination);

namespace plain {
// One byte at a time: the references the vector code is tested against.
std::uint8_t maximumPlanar8(const BufferDescription& buffer);
void invertPlanar8(const BufferDescription& buffer);
void multiplyAndScalePlanar8(const BufferDescription& source, const BufferDescription& destination);
void thresholdGreaterPlanar8(const BufferDescription& buffer, std::uint8_t threshold, std::uint8_t newValue);
void interleavePlanar8(const BufferDescription& plane0, const BufferDescription& plane1,
                       const BufferDescription& plane2, const BufferDescription& plane3,
                       const BufferDescription& destination);
void extractChannelToPlanar8(const BufferDescription& source, const BufferDescription& destination);
void largestDifferenceToPlanar8(const BufferDescription& source, const std::array<std::uint8_t, 4>& color,
                                std::uint8_t least, const BufferDescription& destination);
} // namespace plain

} // namespace imagelib
