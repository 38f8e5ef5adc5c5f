#pragma once

// Premultiplying and unpremultiplying 8-bit four-channel pixels whose alpha is
// the fourth byte (BGRA or RGBA). Both work in place or from one buffer into
// another of the rows and columns both descriptions hold.
//
// premultiply:   c' = round(c × a / 255)
// unpremultiply: c' = min(255, round(c × 255 / a)), and 0 where a is 0
//
// A round trip gives back each colour byte within 0.5 + 127.5 / a, so exactly
// at full alpha and within 1 for every alpha of 128 or more.

#include "imagelib/BufferDescription.h"

namespace imagelib {

void premultiply(const BufferDescription& source, const BufferDescription& destination);
void unpremultiply(const BufferDescription& source, const BufferDescription& destination);
// The same with the first and third bytes swapped on the way (BGRA ↔ RGBA),
// in one pass.
void premultiplySwappingFirstAndThird(const BufferDescription& source, const BufferDescription& destination);
void unpremultiplySwappingFirstAndThird(const BufferDescription& source, const BufferDescription& destination);

namespace plain {
// One pixel at a time: the reference the vector code is tested against.
void premultiply(const BufferDescription& source, const BufferDescription& destination);
void unpremultiply(const BufferDescription& source, const BufferDescription& destination);
} // namespace plain

} // namespace imagelib
