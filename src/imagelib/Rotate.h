#pragma once

// Turning buffers: by quarter turns into a buffer of the turned size, and
// planar 8-bit buffers by any angle about their centres.

#include "imagelib/BufferDescription.h"

#include <cstdint>

namespace imagelib {

// Counter-clockwise quarter turns, as seen with the first row at the top:
// 1 is a quarter turn to the left, 3 a quarter turn to the right.
enum class QuarterTurn { none = 0, counterClockwise = 1, half = 2, clockwise = 3 };

// The destination is width × height of the source for none and half, height ×
// width for the others; false, and nothing written, when it is not.
bool rotateQuarterTurns(const BufferDescription& source, const BufferDescription& destination, QuarterTurn turn,
                        PixelSize pixelSize);

// Turns the source counter-clockwise by the angle (radians, first row at the
// top) about its centre into the destination, whose centre it lands on.
// Destination pixels are sampled bilinearly; those that fall outside the
// source take the background value.
void rotatePlanar8(const BufferDescription& source, const BufferDescription& destination, double radians,
                   std::uint8_t background);

namespace plain {
// The same turn pixel by pixel through the library's floor and rounding: the
// reference the fast loop is tested against. Results are identical.
void rotatePlanar8(const BufferDescription& source, const BufferDescription& destination, double radians,
                   std::uint8_t background);
} // namespace plain

} // namespace imagelib
