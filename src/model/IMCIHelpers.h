#pragma once

// Small pieces the image model uses around the image engine: the guarded
// render of an image into a caller's memory (every render into layer
// pixels, thumbnails and read-backs goes through it), the context those
// renders use, and the flip between canvas rectangles (y down) and Core
// Image rectangles (y up).
//
//   safeRender(IMCIRenderingContext(workingSpace), image, bytes, rowBytes,
//              canvasRectToCoreImage(rect, canvasHeight), ci::PixelFormat::ARGB8, {});

#include "ci/ColorSpace.h"
#include "ci/Context.h"
#include "ci/Image.h"
#include "platform/Geometry.h"

#include <cstddef>

class IMSelectionServices;

// The context through which the model renders into memory, one for each
// working space (sRGB for a null one), which is its output space too: a
// render of a document's layers into pixels (merging, flattening, saving,
// printing, thumbnails, commits) stays in the document's space, so pixels
// that nothing changes come out exactly as they went in.
const ci::Context& IMCIRenderingContext(const ci::ColorSpace& workingSpace = {});

// Canvas (x, y, w, h) ↔ Core Image (x, H − y − h, w, h); the same formula both ways.
inline platform::Rect canvasRectToCoreImage(const platform::Rect& rect, double canvasHeight)
{
    return {rect.origin.x, canvasHeight - rect.origin.y - rect.size.height, rect.size.width, rect.size.height};
}

// The grey a mask pixel multiplies its layer by, of its red, green and blue.
inline double IMMaskLuminance(double red, double green, double blue)
{
    return 0.2125 * red + 0.7154 * green + 0.0721 * blue;
}

// The selection mask's rectangle for a canvas rectangle: the mask keeps
// its rows upward with its own offset.
platform::Rect selectionMaskRectForCanvasRect(const IMSelectionServices& selection, const platform::Rect& rect,
                                              double canvasHeight);

// Renders the bounds of the image into `toBitmap`: the pixels the engine
// writes for them (those whose centres lie inside, so whole-pixel bounds give
// as many rows as they are high), each row `rowBytes` apart, and only width ×
// pixel-size bytes of each row. The render goes through a scratch buffer of
// an even number of rows (one extra row below when the height is odd) with
// 64-byte-aligned rows, so the caller's memory never sees the scratch
// layout. A null image, infinite bounds or a scratch that cannot be had
// write nothing. A null colour space renders into the context's output
// space.
void safeRender(const ci::Context& context, const ci::Image& image, void* toBitmap, std::size_t rowBytes,
                const platform::Rect& bounds, ci::PixelFormat format, const ci::ColorSpace& colorSpace);
