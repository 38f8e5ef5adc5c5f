#pragma once

// ci::Context renders images into memory. It evaluates the image's graph
// tile by tile on all cores (oneTBB: inside a caller's tbb::task_arena it
// uses that arena's threads), in premultiplied float RGBA in its working
// colour space, and converts to the output colour space with lcms2 only when
// the two differ. Pixels are not linearised.
//
//   ci::Context context;                          // sRGB working and output space
//   context.render(image, bytes, rowBytes, ci::Rect(0, 0, w, h), ci::PixelFormat::BGRA8);
//
// The bitmap gets as many rows as `bounds` holds pixel centres vertically,
// the top row of `bounds` first (Core Image space is y up), each `rowBytes`
// apart (when negative, each row lies lower in memory than the one above);
// only width × bytes-per-pixel bytes of a row are written, so padding stays as
// it was. No pixels: transparent. Fractional bounds: the centres inside.
// A null image leaves the bitmap untouched. Float output in the working
// space is rendered in place, tile by tile: the image must not read the
// bitmap it is rendered into (ci::ImageAccumulator copies its pixels first).
//
// A render first moves transforms that reduce below the per-pixel kernels
// and the crops of clamped images under them, merged with the transforms
// they meet: a composite of layers scaled up from reduced copies, seen
// zoomed out, is computed once at the output's resolution (kernels that
// read their pixels' position keep theirs, see ci/Kernel.h).
//
// A context is immutable after construction and may render from several threads.

#include "ci/ColorSpace.h"
#include "ci/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ci {

class Context {
public:
    struct Options {
        ColorSpace workingColorSpace = ColorSpace::sRGB();
        ColorSpace outputColorSpace = ColorSpace::sRGB();
    };

    Context();
    explicit Context(const Options& options);
    ~Context();

    const ColorSpace& workingColorSpace() const;
    const ColorSpace& outputColorSpace() const;

    // Into the context's output colour space.
    void render(const Image& image, void* bitmap, std::ptrdiff_t rowBytes, const Rect& bounds,
                PixelFormat format) const;
    // Into `colorSpace` (a null one means the output colour space).
    void render(const Image& image, void* bitmap, std::ptrdiff_t rowBytes, const Rect& bounds,
                PixelFormat format, const ColorSpace& colorSpace) const;

    // Whether render makes the 8-bit pixels of `bounds` straight from 8-bit
    // pixels, with no colour conversion: each tile then writes every pixel
    // of the area itself, so memory rendered into needs no clearing first.
    bool rendersBytesStraight(const Image& image, const Rect& bounds, PixelFormat format,
                              const ColorSpace& colorSpace) const;
    // The stored bytes a render of `bounds` into `colorSpace` would copy,
    // where `image` holds them there as a bitmap of 4-byte pixels (or a crop
    // or whole-pixel move of one) and the render converts no colour: `rows`
    // is the area's top row, `rowBytes` the step to the row below and
    // `format` their byte order. A caller converting them itself reads them
    // once, where a render would copy them first. False otherwise.
    bool viewBytes(const Image& image, const Rect& bounds, const ColorSpace& colorSpace, const std::uint8_t** rows,
                   std::ptrdiff_t* rowBytes, PixelFormat* format) const;
    // Whether every pixel `image` holds is a bitmap of 4-byte pixels lying
    // wholly outside the `length` bytes at `memory`: a render into that
    // memory cannot change what the render reads.
    static bool readsOnlyBitmapsOutside(const Image& image, const void* memory, std::size_t length);

    // The image with its pixels over `bounds` of it seen through `transform`
    // rendered now, in the working space, and kept (ci/KeptPixels.cpp): the
    // same pixels as `image` everywhere. A later render that sees it through
    // the same transform and sampling (or untransformed, for the identity)
    // and asks for no more than `bounds` reads the kept pixels; any other
    // computes `image`. For a backdrop that stays while what lies over it
    // changes: a null or infinite image comes back as it was.
    Image imageByKeepingPixels(const Image& image, const AffineTransform& transform, const Rect& bounds,
                               Sampling sampling = Sampling::Linear) const;

private:
    std::uint64_t identity() const;
    // The pixels of `bounds`, where a render of them into `colorSpace`
    // converts no colour; none otherwise.
    std::optional<PixelRect> straightArea(const Image& image, const Rect& bounds, const ColorSpace& colorSpace) const;

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace ci
