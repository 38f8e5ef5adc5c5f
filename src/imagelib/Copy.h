#pragma once

// Row-by-row copies between buffers of any row length: width × pixel size
// bytes of each row, never the padding after them.

#include "imagelib/BufferDescription.h"

namespace imagelib {

// Copies the rows and columns both descriptions hold. The two must not overlap.
void copyPixels(const BufferDescription& source, const BufferDescription& destination, PixelSize pixelSize);

} // namespace imagelib
