#pragma once

// Mirroring a buffer in place: left to right (horizontal) or top to bottom
// (vertical), for four-channel and planar 8-bit pixels.

#include "imagelib/BufferDescription.h"

namespace imagelib {

void reflectHorizontal(const BufferDescription& buffer, PixelSize pixelSize);
void reflectVertical(const BufferDescription& buffer, PixelSize pixelSize);

} // namespace imagelib
