#pragma once

// ci::Image: an immutable recipe for pixels with an extent in Core Image
// space (y up; the extent may be infinite). Copies are cheap (a shared
// pointer); a default-constructed image is null ("no image"), and every
// operation on a null image answers a null image.
//
// Pixels are premultiplied float RGBA while the engine works; nothing is
// computed until a ci::Context renders the image.
//
//   auto image = ci::Image::imageWithBitmap(buffer.bytes(), buffer.rowBytes(),
//                                           width, height, ci::PixelFormat::BGRA8, keepAlive);
//   auto moved = image.imageByApplyingTransform(ci::AffineTransform::translation(0.5, 0));
//   auto part = moved.imageByCroppingToRect(ci::Rect(0, 0, 64, 64));
//   auto both = part.imageByCompositingOverImage(ci::Image::imageWithColor(ci::Color::white()));

#include "ci/Color.h"
#include "ci/Geometry.h"

#include <cstddef>
#include <memory>

namespace ci {

class ImageNode; // the engine's graph node (ci/ImageNode.h, private to the engine)

// Bitmap layouts. All hold premultiplied alpha. The 8-bit formats are named
// by their byte order in memory; RGBA16 is native-endian 16-bit, RGBAf 32-bit float.
enum class PixelFormat { BGRA8, ARGB8, RGBA8, RGBA16, RGBAf };

int bytesPerPixel(PixelFormat format);

// How a sampler or a transform reads between pixel centres.
enum class Sampling { Linear, Nearest };
// What a sampler reads outside its image's extent.
enum class Wrap { Transparent, Clamp };

class Image {
public:
    Image() = default;

    bool isNull() const { return !node_; }
    explicit operator bool() const { return bool(node_); }
    // Null rectangle for the null and the empty image.
    Rect extent() const;
    bool isInfinite() const { return isInfiniteRect(extent()); }

    // Over memory that stays the caller's: the first row in memory is the top
    // row of the image; the extent is (0, 0, width, height). `owner` (may be
    // empty) is kept alive as long as any image made from this one; without
    // one the caller keeps the bytes alive and unchanged while the image is used.
    static Image imageWithBitmap(const void* bytes, std::ptrdiff_t rowBytes, int width, int height,
                                 PixelFormat format, std::shared_ptr<const void> owner = {});
    // The same over a private copy of the bytes.
    static Image imageWithBitmapCopy(const void* bytes, std::ptrdiff_t rowBytes, int width, int height,
                                     PixelFormat format);
    // An infinite image of one colour.
    static Image imageWithColor(const Color& color);
    // No pixels at all: null extent, renders transparent. Not a null image.
    static Image emptyImage();

    // The image moved by an affine transform; its extent is the transformed
    // extent's bounding box. Nearest sampling at whole-pixel offsets copies
    // pixels exactly.
    Image imageByApplyingTransform(const AffineTransform& transform, Sampling sampling = Sampling::Linear) const;
    // Transparent outside `rect`; the extent becomes the intersection.
    Image imageByCroppingToRect(const Rect& rect) const;
    // Source over: this image on top of `background`; extent: the union.
    // A null background gives a null image.
    Image imageByCompositingOverImage(const Image& background) const;
    // The edge pixels repeated outward: an infinite image.
    Image imageByClampingToExtent() const;
    // A point where a render evaluates the image once, for the whole region
    // the rest of the graph needs, instead of once per tile. For filters that
    // need a large or whole input (recursive blurs, histograms); use sparingly.
    Image imageByInsertingIntermediate() const;

    // Same recipe (not same pixels).
    friend bool operator==(const Image& a, const Image& b) { return a.node_ == b.node_; }

    // For the engine's own files.
    explicit Image(std::shared_ptr<const ImageNode> node) : node_(std::move(node)) {}
    const std::shared_ptr<const ImageNode>& node() const { return node_; }

private:
    std::shared_ptr<const ImageNode> node_;
};

} // namespace ci
