#pragma once

// ci::ImageAccumulator: a mutable image that can be drawn into and read as
// an image. Its storage is RGBA float, RGBA16 or ARGB8 (premultiplied) over
// a whole-pixel extent.
//
//   ci::ImageAccumulator acc(ci::Rect(0, 0, 256, 256), ci::PixelFormat::RGBAf);
//   acc.setImage(stroke.imageByCompositingOverImage(acc.image()), dirty);
//   ci::Image snapshot = acc.image();  // keeps its pixels when acc changes later
//
// setImage(image) replaces the whole extent with the image (transparent where
// the image has no pixels); setImage(image, dirtyRect) only the pixels that
// dirtyRect touches. Not thread-safe: one owner draws into it.

#include "ci/Context.h"
#include "ci/Image.h"

#include <memory>

namespace ci {

class ImageAccumulator {
public:
    // Formats other than RGBAf, RGBA16 and ARGB8 are logged and stored as RGBAf.
    // The extent is rounded outward to whole pixels; it starts transparent.
    ImageAccumulator(const Rect& extent, PixelFormat format);
    // Renders through `context` (its working colour space; no conversion).
    ImageAccumulator(const Rect& extent, PixelFormat format, std::shared_ptr<const Context> context);
    ~ImageAccumulator();

    Rect extent() const;
    PixelFormat format() const;

    // A snapshot of the current contents.
    Image image() const;
    void setImage(const Image& image);
    void setImage(const Image& image, const Rect& dirtyRect);
    // Back to transparent.
    void clear();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace ci
