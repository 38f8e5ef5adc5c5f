#pragma once

// The graph node of Image::imageByApplyingTransform, private to the engine.
// Whole-pixel moves (and transforms that are one within a thousandth of a
// pixel over the area rendered) copy the input's pixels; transforms without
// rotation or shear read their input row by row; any other samples it point
// by point, an 8-bit input straight to 8-bit output where a render needs no
// colour conversion (the bytes its float render is stored as).

#include "ci/ImageNode.h"
#include "ci/LineSampling.h"

#include <functional>

namespace ci {

// A move by whole pixels, small enough for int coordinates.
bool isWholePixelTranslation(const AffineTransform& transform);

// The pixels `keep` (whole pixels of the crop's own space) of an image, seen
// through a transform without rotation, evaluated after the transform:
// `input` is the image transformed, `toCropSpace` the inverse transform.
NodePointer makeResampledCrop(NodePointer input, const PixelRect& keep, const AffineTransform& toCropSpace,
                              Sampling sampling);

class TransformNode final : public ImageNode {
public:
    TransformNode(NodePointer input, const AffineTransform& transform, Sampling sampling);

    const AffineTransform& transform() const { return transform_; }
    Sampling sampling() const { return sampling_; }

    Rect regionOfInterest(int index, const Rect& rect) const override;
    void render(RenderState& state, const PixelBuffer& out) const override;
    bool rendersRowsCheaply() const override;
    std::unique_ptr<RowReader> rowReader(RenderState& state, const PixelRect& region) const override;
    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override;
    bool rendersBytes(const PixelRect& region, PixelFormat format) const override;
    void renderBytes(RenderState& state, const PixelRect& region, std::uint8_t* bytes, std::ptrdiff_t stride,
                     PixelFormat format, bool uncached) const override;
    NodePointer withInputs(std::vector<NodePointer> inputs) const override;

private:
    // The input's pixels moved by (dx, dy) into `out`.
    void renderMoved(RenderState& state, const PixelBuffer& out, int dx, int dy) const;
    // Whether the transform moves every pixel centre of `region` by the same
    // whole pixels, give or take a thousandth of a pixel.
    bool movesByWholePixelsOver(const PixelRect& region, int* dx, int* dy) const;
    void renderAxisAligned(RenderState& state, const PixelBuffer& out) const;
    void renderPointByPoint(RenderState& state, const PixelBuffer& out) const;
    // The input's pixels whose taps the samples over `inside` (within the
    // extent) can read, clipped to the input.
    PixelRect sourceRead(const PixelRect& inside) const;
    // Hands `use` a close copy of the 8-bit pixels linear samples over
    // `inside` read; false, without calling it, when the input holds none.
    bool withHeldBytes(const PixelRect& inside, const std::function<void(const BytePixels& band)>& use) const;

    AffineTransform transform_;
    AffineTransform inverse_;
    Sampling sampling_;
    bool wholePixels_;
    int dx_;
    int dy_;
};

} // namespace ci
