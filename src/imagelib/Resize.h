#pragma once

// Resampling a buffer into another of any size. The automatic kernel, along
// each axis, averages the source area each destination pixel covers for a
// reduction below one half, and uses a Lanczos-3 (three-lobed windowed sinc)
// filter, widened for reductions, at every other scale. Bilinear weighs the
// two nearest source pixels; area average always averages the covered area.
// Edge pixels repeat beyond the border.
//
// Four-channel pixels are premultiplied with alpha in the fourth byte, in and
// out: no colour byte of the result exceeds its alpha, whatever the filter's
// overshoot. Planar results stay within 0 to 255.

#include "imagelib/BufferDescription.h"

namespace imagelib {

enum class ResizeKernel { automatic, bilinear, areaAverage };

// Fills the whole destination with the whole source scaled to its size.
void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination,
                       ResizeKernel kernel = ResizeKernel::automatic);
void scalePlanar8(const BufferDescription& source, const BufferDescription& destination,
                  ResizeKernel kernel = ResizeKernel::automatic);

// A rectangle of source pixels, origin at the first row.
struct SourceArea {
    std::size_t x = 0, y = 0, width = 0, height = 0;
};

// After the source changed inside the area: remakes only the destination
// pixels whose filter reads it, each exactly as the whole scale makes it; the
// rest of the destination stays.
void rescaleFourChannel8Area(const BufferDescription& source, const BufferDescription& destination,
                             ResizeKernel kernel, const SourceArea& changed);

namespace plain {
// The same arithmetic one value at a time: the reference the vector code is
// tested against. Results are identical.
void scaleFourChannel8(const BufferDescription& source, const BufferDescription& destination,
                       ResizeKernel kernel = ResizeKernel::automatic);
void scalePlanar8(const BufferDescription& source, const BufferDescription& destination,
                  ResizeKernel kernel = ResizeKernel::automatic);
} // namespace plain

} // namespace imagelib
