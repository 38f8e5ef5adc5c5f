// Tiles, scratch storage, regions of interest and intermediates: the parts
// of a render that every node shares.

// oneTBB first: Qt's keyword macros (emit) clash with its headers.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "ci/ImageNode.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace ci {

// Carries out the shared steps of a render: intermediates are evaluated first, then the root is
// rendered in tiles on several threads. renderTiled and renderTiledInto call prepareIntermediates,
// which fills the RenderState; after that the tiles only look it up, through copyIntermediate and
// viewIntermediate, without a lock. renderRegion gives a node's pixels as a view where the node
// offers one, and otherwise in scratch storage recycled per thread. Pixels are four floats, hence
// the 4 in strides and the 16 in byte counts.
PixelRect intersectPixelRects(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.maxX(), b.maxX());
    const int y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that merely touch, such as columns 0 to 4 and 4 to 8, give the default empty
    // rectangle, so empty results compare equal.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Goes row by row because the stride may be wider than the region, as it is for a tile inside a
// larger destination.
void clearBuffer(const PixelBuffer& buffer)
{
    for (int y = buffer.region.y; y < buffer.region.maxY(); ++y)
        std::memset(buffer.row(y), 0, std::size_t(buffer.region.width) * 16);
}

// `keep` must lie inside the buffer's region, as an intersection with it does; its pixels are left
// for the caller to write. For columns 0 to 10 with 3 to 7 kept, each kept row has 3 pixels
// cleared on the left and 3 from float 28 on.
void clearOutside(const PixelBuffer& buffer, const PixelRect& keep)
{
    const PixelRect& r = buffer.region;
    if (keep.isEmpty()) {
        clearBuffer(buffer);
        return;
    }
    for (int y = r.y; y < r.maxY(); ++y) {
        float* row = buffer.row(y);
        if (y < keep.y || y >= keep.maxY()) {
            std::memset(row, 0, std::size_t(r.width) * 16);
            continue;
        }
        if (keep.x > r.x)
            std::memset(row, 0, std::size_t(keep.x - r.x) * 16);
        if (keep.maxX() < r.maxX())
            std::memset(row + std::ptrdiff_t(keep.maxX() - r.x) * 4, 0, std::size_t(r.maxX() - keep.maxX()) * 16);
    }
}

// Inputs must not be null. The flag is gathered from them once, here, so that prepareIntermediates
// can skip whole branches without walking them.
ImageNode::ImageNode(const Rect& extent, std::vector<std::shared_ptr<const ImageNode>> inputs)
    : extent_(extent), pixelExtent_(pixelsTouchedBy(extent)), inputs_(std::move(inputs))
{
    for (const auto& input : inputs_)
        containsIntermediate_ = containsIntermediate_ || input->containsIntermediate();
}

// Right only for nodes whose pixel depends on the same pixel of the input. A node that reads
// neighbours must widen the rectangle, or the intermediates below it are prepared too small.
Rect ImageNode::regionOfInterest(int, const Rect& rect) const
{
    return rect;
}

int ImageNode::tileWidthWanted() const
{
    return tileWidth;
}

// 0 lets forEachTile choose the height from the width.
int ImageNode::tileHeightWanted() const
{
    return 0;
}

// Refusing makes renderRegion call render into scratch storage.
bool ImageNode::viewPixels(RenderState&, const PixelRect&, const float**, std::ptrdiff_t*) const
{
    return false;
}

bool ImageNode::viewBytes(const PixelRect&, const std::uint8_t**, std::ptrdiff_t*, PixelFormat*) const
{
    return false;
}

std::unique_ptr<RowReader> ImageNode::rowReader(RenderState&, const PixelRect&) const
{
    return nullptr;
}

// An override that returns true must have handed the tile's pixels to the callback itself, because
// renderTiles then does nothing more for that tile.
bool ImageNode::renderRows(RenderState&, const PixelRect&, const std::function<void(const PixelBuffer&)>&) const
{
    return false;
}

// Null makes the planner keep the node as it was, even if its inputs could be replaced.
NodePointer ImageNode::withInputs(std::vector<NodePointer>) const
{
    return nullptr;
}

// Null makes the planner put the transform above this node instead of below it.
NodePointer ImageNode::transformedBelow(const AffineTransform&, Sampling, const TransformInput&) const
{
    return nullptr;
}

// Scratch storage: each thread keeps a few blocks and hands them out again,
// so tiles do not go through the allocator.
namespace {

struct ScratchPool {
    struct Block {
        float* data;
        std::size_t capacity;
    };
    std::vector<Block> free;

    ~ScratchPool()
    {
        for (const Block& b : free)
            std::free(b.data);
    }
};

// One pool per thread needs no lock. A block joins the pool of the thread that releases it,
// whichever thread allocated it.
thread_local ScratchPool scratchPool;
// Limits the number of blocks, not their total size.
constexpr std::size_t keptBlocks = 24;

} // namespace

// Takes the smallest free block that is large enough, so large ones stay available for large
// requests. The contents are not cleared: they are whatever the last user left, or uninitialised.
ScratchBuffer::ScratchBuffer(std::size_t floats)
{
    std::vector<ScratchPool::Block>& blocks = scratchPool.free;
    auto best = blocks.end();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it->capacity >= floats && (best == blocks.end() || it->capacity < best->capacity))
            best = it;
    }
    if (best != blocks.end()) {
        data_ = best->data;
        capacity_ = best->capacity;
        blocks.erase(best);
        return;
    }
    capacity_ = std::max<std::size_t>(floats, 16);
    // The size passed to aligned_alloc must be a multiple of the alignment: 100 floats are 400
    // bytes, rounded up to 448. The minimum of 16 floats gives even a request for 0 a real block.
    const std::size_t bytes = (capacity_ * sizeof(float) + 63) / 64 * 64;
    data_ = static_cast<float*>(std::aligned_alloc(64, bytes));
    ZV_ASSERT(data_, "Out of memory for a render tile");
}

ScratchBuffer::~ScratchBuffer()
{
    // A moved-from buffer owns nothing.
    if (!data_)
        return;
    std::vector<ScratchPool::Block>& blocks = scratchPool.free;
    if (blocks.size() >= keptBlocks) {
        // Keep the larger blocks: they are the expensive ones to make again.
        auto smallest = std::min_element(blocks.begin(), blocks.end(),
                                         [](const auto& a, const auto& b) { return a.capacity < b.capacity; });
        // A full pool takes this block only if it is strictly larger than the smallest one kept,
        // which is freed to make room.
        if (smallest->capacity >= capacity_) {
            std::free(data_);
            return;
        }
        std::free(smallest->data);
        blocks.erase(smallest);
    }
    blocks.push_back({data_, capacity_});
}

ScratchBuffer::ScratchBuffer(ScratchBuffer&& other) noexcept : data_(other.data_), capacity_(other.capacity_)
{
    other.data_ = nullptr;
    other.capacity_ = 0;
}

ScratchBuffer& ScratchBuffer::operator=(ScratchBuffer&& other) noexcept
{
    if (this != &other) {
        // `old` takes the present block and returns it to the pool at the end of this scope;
        // overwriting data_ directly would leak it.
        ScratchBuffer old(std::move(*this));
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.capacity_ = 0;
    }
    return *this;
}

RenderedRegion renderRegion(RenderState& state, const ImageNode& node, const PixelRect& region)
{
    RenderedRegion out;
    out.region = region;
    if (region.isEmpty())
        return out;
    // With a view, `storage` stays empty and the pixels belong to someone else, so they are valid
    // only as long as their owner keeps them.
    if (node.viewPixels(state, region, &out.pixels, &out.stride))
        return out;
    out.storage = ScratchBuffer(std::size_t(region.width) * std::size_t(region.height) * 4);
    const PixelBuffer buffer{region, out.storage.data(), std::ptrdiff_t(region.width) * 4};
    node.render(state, buffer);
    // Still valid after `out` is returned: moving a ScratchBuffer hands over the same block.
    out.pixels = buffer.pixels;
    out.stride = buffer.stride;
    return out;
}

const RenderState::Intermediate* RenderState::intermediate(const ImageNode* node) const
{
    const auto it = intermediates_.find(node);
    return it == intermediates_.end() ? nullptr : it->second.get();
}

void RenderState::setIntermediate(const ImageNode* node, Intermediate intermediate)
{
    // Each intermediate has its own allocation, so adding others does not move it. Setting the
    // same node again destroys the earlier one.
    intermediates_[node] = std::make_unique<Intermediate>(std::move(intermediate));
}

void forEachTile(const PixelRect& region, const std::function<void(const PixelRect& tile)>& renderTile)
{
    forEachTile(region, tileWidth, renderTile);
}

void forEachTile(const PixelRect& region, int width, const std::function<void(const PixelRect& tile)>& renderTile,
                 int lead, int height)
{
    if (region.isEmpty())
        return;
    // Tiles of other widths keep the pixels of one, unless told their height.
    const int across = std::clamp(width, 1, tileWidth * tileHeight);
    // A tile twice tileWidth across gets half of tileHeight, and never less than one row.
    const int down = height > 0 ? height : std::max(tileWidth * tileHeight / across, 1);
    // The grid starts a column early, clipped to the lead.
    const int left = lead > 0 && lead < across && lead < region.width ? region.x + lead - across : region.x;
    // With a region 100 wide at x = 0, tiles 40 across and a lead of 10, `left` is -30 and there
    // are 4 columns: 0 to 10, 10 to 50, 50 to 90 and 90 to 100.
    const int columns = (region.maxX() - left + across - 1) / across;
    const int rows = (region.height + down - 1) / down;
    const auto tileAt = [&](int index) {
        const PixelRect tile{left + index % columns * across, region.y + index / columns * down, across, down};
        return intersectPixelRects(tile, region);
    };
    const int count = columns * rows;
    // A single tile runs on the calling thread, without starting a parallel loop.
    if (count == 1) {
        renderTile(tileAt(0));
        return;
    }
    // Returns only when all tiles are done, so callbacks may capture the caller's locals by
    // reference. They run at the same time in no fixed order, so what they share must allow that.
    tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i)
            renderTile(tileAt(i));
    });
}

namespace {

// Tiles of `region` over the cores, each rendered into `destination` when
// it has one (covering the region), else into scratch storage (or row by
// row where the root can), then handed to `consume`.
void renderTiles(RenderState& state, const ImageNode& root, const PixelRect& region, const PixelBuffer* destination,
                 const std::function<void(const PixelBuffer& tile)>& consume)
{
    forEachTile(region, root.tileWidthWanted(), [&](const PixelRect& tile) {
        // Tiles do not overlap, so threads write to the destination without a lock. `consume` may
        // be empty only in this mode; the paths below rely on it.
        if (destination) {
            const PixelBuffer buffer = destination->sub(tile);
            root.render(state, buffer);
            if (consume)
                consume(buffer);
            return;
        }
        if (root.renderRows(state, tile, consume))
            return;
        // The storage is recycled when the tile ends, so `consume` must not keep the pointer.
        ScratchBuffer storage(std::size_t(tile.width) * std::size_t(tile.height) * 4);
        const PixelBuffer buffer{tile, storage.data(), std::ptrdiff_t(tile.width) * 4};
        root.render(state, buffer);
        consume(buffer);
    }, 0, root.tileHeightWanted());
}

// Parents before children.
void topologicalOrder(const ImageNode* node, std::unordered_set<const ImageNode*>& seen,
                      std::vector<const ImageNode*>& postOrder)
{
    if (!seen.insert(node).second)
        return;
    for (const auto& input : node->inputs())
        topologicalOrder(input.get(), seen, postOrder);
    // Added after its inputs, so the list runs children first until prepareIntermediates reverses
    // it.
    postOrder.push_back(node);
}

} // namespace

void prepareIntermediates(RenderState& state, const ImageNode& root, const PixelRect& region)
{
    if (!root.containsIntermediate() || region.isEmpty())
        return;
    std::unordered_set<const ImageNode*> seen;
    std::vector<const ImageNode*> order;
    topologicalOrder(&root, seen, order);
    std::reverse(order.begin(), order.end());

    // What each node is asked for, over all the paths that reach it.
    std::unordered_map<const ImageNode*, Rect> needed;
    needed[&root] = region.toRect();
    for (const ImageNode* node : order) {
        // All consumers of a node come before it in `order`, so its entry is already the union of
        // their requests. Passing requests on earlier would miss those from longer paths.
        const auto it = needed.find(node);
        if (it == needed.end() || !node->containsIntermediate())
            continue;
        const PixelRect asked = intersectPixelRects(pixelsTouchedBy(it->second), node->pixelExtent());
        if (asked.isEmpty())
            continue;
        for (int i = 0; i < int(node->inputs().size()); ++i) {
            const ImageNode* input = node->inputs()[size_t(i)].get();
            const Rect roi = node->regionOfInterest(i, asked.toRect());
            auto [slot, inserted] = needed.try_emplace(input, roi);
            if (!inserted)
                slot->second = uniteRects(slot->second, roi);
        }
    }

    // Innermost first, so an intermediate's own input can use the ones below it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ImageNode* node = *it;
        if (!node->isIntermediate())
            continue;
        const auto found = needed.find(node);
        if (found == needed.end())
            continue;
        // The union is one bounding rectangle: requests for columns 0 to 10 and 20 to 30 prepare 0
        // to 30, gap included.
        const PixelRect area = intersectPixelRects(pixelsTouchedBy(found->second), node->pixelExtent());
        if (area.isEmpty())
            continue;
        RenderState::Intermediate intermediate = node->evaluateIntermediate(state, area);
        state.setIntermediate(node, std::move(intermediate));
    }
}

// Does not prepare intermediates itself; those below `node` must already be in the state, which
// the innermost-first loop in prepareIntermediates provides.
IntermediatePixels renderIntermediate(RenderState& state, const ImageNode& node, const PixelRect& area)
{
    IntermediatePixels result = IntermediatePixels::allocate(area);
    if (area.isEmpty())
        return result;
    const PixelBuffer whole{area, result.pixels(), std::ptrdiff_t(area.width) * 4};
    renderTiles(state, node, area, &whole, {});
    return result;
}

// The pixels are not cleared, so the caller must write all of them.
IntermediatePixels IntermediatePixels::allocate(const PixelRect& region)
{
    IntermediatePixels result;
    result.region = region;
    if (!region.isEmpty())
        result.storage = ScratchBuffer(std::size_t(region.width) * std::size_t(region.height) * 4);
    return result;
}

// The default holds the first input's pixels unchanged, so a node that keeps it needs at least one
// input.
IntermediatePixels ImageNode::evaluateIntermediate(RenderState& state, const PixelRect& area) const
{
    return renderIntermediate(state, *inputs().front(), area);
}

bool copyIntermediate(const RenderState& state, const ImageNode& node, const PixelBuffer& out)
{
    const RenderState::Intermediate* held = state.intermediate(&node);
    const PixelRect inside = intersectPixelRects(out.region, node.pixelExtent());
    // Only the part inside the node's extent has to be held, since the rest is cleared. If no part
    // is inside, any held intermediate will do and the output is all zeros.
    if (!held || intersectPixelRects(inside, held->region) != inside)
        return false;
    clearOutside(out, inside);
    const PixelBuffer whole{held->region, held->pixels(), std::ptrdiff_t(held->region.width) * 4};
    for (int y = inside.y; y < inside.maxY(); ++y)
        std::memcpy(out.pixel(inside.x, y), whole.pixel(inside.x, y), std::size_t(inside.width) * 16);
    return true;
}

bool viewIntermediate(const RenderState& state, const ImageNode& node, const PixelRect& region, const float** pixels,
                      std::ptrdiff_t* stride)
{
    const RenderState::Intermediate* held = state.intermediate(&node);
    // Stricter than copyIntermediate: a view cannot add zeros around the held pixels, so they must
    // cover the whole region.
    if (!held || intersectPixelRects(region, held->region) != region)
        return false;
    // The stride is that of the held pixels, not of the region. Held from (10, 20) and 100 wide, a
    // view at (12, 21) starts at float 1 * 400 + 2 * 4 = 408.
    const std::ptrdiff_t s = std::ptrdiff_t(held->region.width) * 4;
    *pixels = held->pixels() + std::ptrdiff_t(region.y - held->region.y) * s
        + std::ptrdiff_t(region.x - held->region.x) * 4;
    *stride = s;
    return true;
}

void renderTiled(RenderState& state, const ImageNode& root, const PixelRect& region,
                 const std::function<void(const PixelBuffer& tile)>& consume)
{
    // Must finish before the tiles start, because they read the state's intermediates from many
    // threads without a lock.
    prepareIntermediates(state, root, region);
    renderTiles(state, root, region, nullptr, consume);
}

void renderTiledInto(RenderState& state, const ImageNode& root, const PixelBuffer& destination)
{
    prepareIntermediates(state, root, destination.region);
    renderTiles(state, root, destination.region, &destination, {});
}

} // namespace ci
