#pragma once

// The image library's resampler for four-channel and planar 8-bit buffers.
// Synchronous; the source stays unchanged and the whole destination (or its
// region) is filled, within 0 to 255. Interpolation modes: 1 bilinear, 3 area
// average, 5 (and every other number) a filter chosen from the scale (area
// average below one half, Lanczos otherwise). Four-channel buffers are premultiplied
// with alpha in the fourth byte, in and out.
//
//   ZVILResize::sharedInstance()->imageLibScaleRGBA8888(full, reduced, 6);

#include "imagelib/BufferDescription.h"
#include "platform/Geometry.h"

#include <optional>

class ZVILResize {
public:
    static ZVILResize* sharedInstance();

    // With regions (pixel rectangles, origin at the first row; truncated to
    // whole pixels and clipped to their buffers): the source region scaled
    // into the destination region, the rest of the destination untouched.
    void imageLibScaleRGBA8888(const imagelib::BufferDescription& source,
                               const imagelib::BufferDescription& destination, int interpolationMode,
                               std::optional<platform::Rect> sourceROI = std::nullopt,
                               std::optional<platform::Rect> destinationROI = std::nullopt) const;

    // After the source changed inside the area (pixels, origin at the first
    // row): the destination pixels that read it remade as the whole scale
    // makes them, the others untouched.
    void imageLibRescaleRGBA8888Area(const imagelib::BufferDescription& source,
                                     const imagelib::BufferDescription& destination, int interpolationMode,
                                     const platform::Rect& changedArea) const;

    void imageLibScalePlanar8(const imagelib::BufferDescription& source,
                              const imagelib::BufferDescription& destination, int interpolationMode) const;

private:
    ZVILResize() = default;
};
