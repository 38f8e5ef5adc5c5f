#pragma once

// The engine's graph: every ci::Image points to an immutable ImageNode. A
// render asks the root for tiles of premultiplied float RGBA; each node fills
// the tile it is given, asking its inputs for the regions it reads. Private
// to the engine's own files.

#include "ci/Geometry.h"
#include "ci/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ci {

class ColorKernelNode;
class RenderState;

// A rectangle of float RGBA pixels, rows y up: `pixels` is pixel (region.x,
// region.y); the stride (in floats, may be negative) steps one row up.
struct PixelBuffer {
    PixelRect region;
    float* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    // The caller's memory, so large that it leaves the caches before anyone
    // reads it: whole cache lines may be written past them.
    bool uncached = false;

    float* row(int y) const { return pixels + std::ptrdiff_t(y - region.y) * stride; }
    float* pixel(int x, int y) const { return row(y) + std::ptrdiff_t(x - region.x) * 4; }
    // `part` must lie inside region.
    PixelBuffer sub(const PixelRect& part) const { return {part, pixel(part.x, part.y), stride, uncached}; }
};

PixelRect intersectPixelRects(const PixelRect& a, const PixelRect& b);
// Floats between rows of scratch storage `width` pixels wide: rows a cache
// line more than a multiple of 4 KiB apart, so that loads from one row never
// wait on stores to another that the processor takes for the same address.
inline std::ptrdiff_t paddedRowFloats(int width)
{
    return std::ptrdiff_t(width) * 4 + (width % 256 == 0 ? 16 : 0);
}
// Asks for `length` bytes from `start` to be brought into the second-level
// cache (for writing when `forWriting`): a hint, never a fault.
inline void prefetchBytes(const void* start, std::size_t length, bool forWriting = false)
{
    const auto* p = static_cast<const char*>(start);
    for (std::size_t offset = 0; offset < length; offset += 64) {
        if (forWriting)
            __builtin_prefetch(p + offset, 1, 2);
        else
            __builtin_prefetch(p + offset, 0, 2);
    }
}
void clearBuffer(const PixelBuffer& buffer);
// Clears every pixel of `buffer` outside `keep`.
void clearOutside(const PixelBuffer& buffer, const PixelRect& keep);

using NodePointer = std::shared_ptr<const ImageNode>;

struct IntermediatePixels; // below

// Successive rows of a region of a node, bottom to top, each computed when
// asked for from what the rows before it read.
class RowReader {
public:
    virtual ~RowReader() = default;
    // Row y of the region (region.width pixels) into `out`; rows are asked
    // for in increasing order.
    virtual void readRow(int y, float* out) = 0;
};
// What a node that lets a transform pass hands each of its inputs to: the
// input seen through the same transform.
using TransformInput = std::function<NodePointer(const NodePointer& input)>;

class ImageNode : public std::enable_shared_from_this<ImageNode> {
public:
    explicit ImageNode(const Rect& extent, std::vector<std::shared_ptr<const ImageNode>> inputs = {});
    virtual ~ImageNode() = default;

    const Rect& extent() const { return extent_; }
    // The whole pixels the extent touches: where the node may be non-transparent.
    const PixelRect& pixelExtent() const { return pixelExtent_; }
    const std::vector<std::shared_ptr<const ImageNode>>& inputs() const { return inputs_; }
    bool containsIntermediate() const { return containsIntermediate_; }

    // The rectangle of input `index` that rendering `rect` reads.
    virtual Rect regionOfInterest(int index, const Rect& rect) const;
    // Fills every pixel of `out`; transparent outside the extent.
    virtual void render(RenderState& state, const PixelBuffer& out) const = 0;
    // Whether a one-row render reads no more than that row of each input
    // (bitmaps, crops, whole-pixel moves): fused colour kernels then fetch it
    // row by row instead of rendering a tile first.
    virtual bool rendersRowsCheaply() const { return false; }
    // The width of the tiles a render with this node at its root is split
    // into (each of tileWidth × tileHeight pixels unless the node gives their
    // height): wider for a node that reads large inputs where they lie, row
    // by row, so each read runs long.
    virtual int tileWidthWanted() const;
    // Their height; 0 for as many pixels as one of the engine's tiles.
    virtual int tileHeightWanted() const;
    // For a node that does not render rows cheaply one at a time but does in
    // sequence (a scale reads each input row once): its rows of `region`;
    // null when it has no such reader.
    virtual std::unique_ptr<RowReader> rowReader(RenderState& state, const PixelRect& region) const;
    // Read-only pixels the node already holds for `region` (inside the
    // extent), without copying; false when it has none.
    virtual bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                            std::ptrdiff_t* stride) const;
    // The same for the stored bytes of a bitmap of four bytes a pixel, in
    // its own format; false for every other node.
    virtual bool viewBytes(const PixelRect& region, const std::uint8_t** bytes, std::ptrdiff_t* stride,
                           PixelFormat* format) const;
    // Hands the rows of `region`, bottom to top, to `consume` as one-row
    // buffers the moment each is made, so they are used while in the cache;
    // false for a node that renders whole tiles only.
    virtual bool renderRows(RenderState& state, const PixelRect& region,
                            const std::function<void(const PixelBuffer& row)>& consume) const;
    // Straight to 8-bit pixels (BGRA8, ARGB8 or RGBA8), for a node that makes
    // them without float rows between: whether it can for `region` (inside
    // its extent) in `format`, and then those bytes, `bytes` being pixel
    // (region.x, region.y) and `stride` the bytes to the row above, every
    // pixel of the region written. They are the bytes its float render
    // rounds to; `uncached` as in ColorKernelByteSpan.
    virtual bool rendersBytes(const PixelRect&, PixelFormat) const { return false; }
    // Whether those bytes are the same wherever a render's tiles fall, so the
    // tiles may be lined up with the destination's cache lines.
    virtual bool bytesIndependentOfTiles() const { return false; }
    virtual void renderBytes(RenderState&, const PixelRect&, std::uint8_t*, std::ptrdiff_t, PixelFormat, bool) const {}
    virtual const ColorKernelNode* asColorKernel() const { return nullptr; }
    bool isIntermediate() const { return isIntermediate_; }
    // For an intermediate: its pixels over `area`, evaluated once before the
    // tiles of a render. By default its input rendered over all cores.
    virtual IntermediatePixels evaluateIntermediate(RenderState& state, const PixelRect& area) const;

    // Planning a render (planRender). The same node over other inputs, one
    // for each of its own; null for a node without inputs.
    virtual NodePointer withInputs(std::vector<NodePointer> inputs) const;
    // This node seen through `transform` (no rotation or shear), rebuilt
    // with the transform applied to its inputs instead (`transformInput`
    // makes each), when that gives the same pixels or as good as (per-pixel
    // kernels, crops); null when the transform must stay above the node.
    virtual NodePointer transformedBelow(const AffineTransform& transform, Sampling sampling,
                                 const TransformInput& transformInput) const;

protected:
    void markIntermediate() { isIntermediate_ = containsIntermediate_ = true; }

private:
    Rect extent_;
    PixelRect pixelExtent_;
    std::vector<std::shared_ptr<const ImageNode>> inputs_;
    bool containsIntermediate_ = false;
    bool isIntermediate_ = false;
};

// Thread-local, reusable float storage for tiles.
class ScratchBuffer {
public:
    ScratchBuffer() = default;
    explicit ScratchBuffer(std::size_t floats);
    ~ScratchBuffer();
    ScratchBuffer(ScratchBuffer&& other) noexcept;
    ScratchBuffer& operator=(ScratchBuffer&& other) noexcept;
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    float* data() const { return data_; }

private:
    float* data_ = nullptr;
    std::size_t capacity_ = 0;
};

// The pixels of an intermediate over the region a render needs of it, in
// reused scratch storage (a fresh block would cost a page fault per 4 KiB).
struct IntermediatePixels {
    PixelRect region;
    ScratchBuffer storage;

    // region.width × region.height pixels, rows y up, not cleared.
    static IntermediatePixels allocate(const PixelRect& region);
    float* pixels() const { return storage.data(); }
};

// Pixels of a node over a region: a view of pixels the node holds, or a
// scratch tile the node was rendered into.
struct RenderedRegion {
    PixelRect region;
    const float* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    ScratchBuffer storage;

    const float* row(int y) const { return pixels + std::ptrdiff_t(y - region.y) * stride; }
};

RenderedRegion renderRegion(RenderState& state, const ImageNode& node, const PixelRect& region);

// What one render shares between its tiles: the intermediates evaluated
// before the tiles run. Read-only while tiles render.
class RenderState {
public:
    using Intermediate = IntermediatePixels;
    // The context the render runs for (0: none): what a node that keeps
    // results between renders keys them by.
    std::uint64_t contextIdentity() const { return contextIdentity_; }
    void setContextIdentity(std::uint64_t identity) { contextIdentity_ = identity; }
    const Intermediate* intermediate(const ImageNode* node) const;
    void setIntermediate(const ImageNode* node, Intermediate intermediate);

private:
    std::unordered_map<const ImageNode*, std::unique_ptr<Intermediate>> intermediates_;
    std::uint64_t contextIdentity_ = 0;
};

// The graph a render evaluates for `root`: transforms that reduce are moved
// down through per-pixel kernels and crops of clamped images and merged with
// the transforms they meet, so layers scaled up to the model's size and the
// composite scaled down for a view are evaluated once, at the view's
// resolution.
NodePointer planRender(const NodePointer& root);

// The tiles renders split `region` into (tileWidth × tileHeight from its
// corner, the last ones smaller), handed to `renderTile` over all cores:
// renders to floats and to bytes sample the same tiles alike.
void forEachTile(const PixelRect& region, const std::function<void(const PixelRect& tile)>& renderTile);
// The same with tiles `width` wide and `height` tall (0: as many pixels as
// one of tileWidth × tileHeight); with a `lead` (below `width`), the first
// column is that many pixels wide and the others follow from there.
void forEachTile(const PixelRect& region, int width, const std::function<void(const PixelRect& tile)>& renderTile,
                 int lead = 0, int height = 0);
// Renders `region` of `root` over all cores, tile by tile, handing each
// finished tile to `consume` (called from many threads at once).
// Intermediates under `root` are evaluated first.
void renderTiled(RenderState& state, const ImageNode& root, const PixelRect& region,
                 const std::function<void(const PixelBuffer& tile)>& consume);
// The same, each tile rendered straight into its place in `destination`.
void renderTiledInto(RenderState& state, const ImageNode& root, const PixelBuffer& destination);
void prepareIntermediates(RenderState& state, const ImageNode& root, const PixelRect& region);
// `node` rendered over `area` over all cores, into one block of pixels.
IntermediatePixels renderIntermediate(RenderState& state, const ImageNode& node, const PixelRect& area);
// A tile or a view of an intermediate's held pixels; false when the render
// holds none for it covering the region.
bool copyIntermediate(const RenderState& state, const ImageNode& node, const PixelBuffer& out);
bool viewIntermediate(const RenderState& state, const ImageNode& node, const PixelRect& region, const float** pixels,
                      std::ptrdiff_t* stride);

// Tile sizes the engine splits renders into (float RGBA tiles that stay in cache).
inline constexpr int tileWidth = 256;
inline constexpr int tileHeight = 64;

} // namespace ci
