#pragma once

// Resampling a buffer into another of any size. Along each axis a reduction
// below one half averages the source area each destination pixel covers;
// every other scale uses a Lanczos-3 (three-lobed windowed sinc) filter,
// widened for reductions. Edge pixels repeat beyond the border.
//
// Four-channel pixels are premultiplied with alpha in the fourth byte, in and
// out: no colour byte of the result exceeds its alpha, whatever the filter's
// overshoot. Planar results stay within 0 to 255.

#include "imagelib/BufferDescription.h"

namespace imagelib {

// Fills the whole destination with the whole source scaled to its size.
void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination);
void scalePlanar8(const BufferDescription& source, const BufferDescription& destination);

namespace plain {
// The same arithmetic one value at a time: the reference the vector code is
// tested against. Results are identical.
void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination);
void scalePlanar8(const BufferDescription& source, const BufferDescription& destination);
} // namespace plain

} // namespace imagelib
