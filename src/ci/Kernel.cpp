// The three kernel kinds and their graph nodes. Consecutive colour kernels
// are fused: a tile of a colour kernel runs every colour kernel below it row
// by row, so the intermediate rows stay in the first-level cache.

#include "ci/Kernel.h"

#include "ci/ImageNode.h"
#include "ci/LineSampling.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ci {

// What a colour kernel and its nodes share through one const pointer. withInputs and
// transformedBelow pass the pointer on, and madeNode recognises a kernel's nodes by this object's
// address, so two kernels built from equal arguments stay different kernels.
struct ColorKernel::Data {
    QString name;
    int inputCount;
    ColorKernelRoutine routine;
    // Anything but ColorsOnly keeps the kernel from being moved past a transform, see
    // transformedBelow.
    ColorKernelReads reads;
    // May be empty: rendersBytes then refuses and the node renders through floats.
    ColorKernelByteRoutine byteRoutine;
    bool wideTiles = false;
};

struct WarpKernel::Data {
    QString name;
    WarpKernelRoutine routine;
};

// Shared by the tiled node of apply and the whole-region node of applyOnce. `byteRoutine`, `tiles`
// and `inputs` matter to the tiled node alone; the whole-region node calls `routine` and binds
// float pixels whatever they say.
struct GeneralKernel::Data {
    QString name;
    GeneralKernelRoutine routine;
    GeneralKernelByteRoutine byteRoutine;
    KernelTiles tiles = KernelTiles::Engine;
    KernelInputs inputs = KernelInputs::Floats;
};

namespace {

// The tile width a kernel asks for, wide or the engine's.
int tileWidthFor(bool wideTiles)
{
    return wideTiles ? 4 * tileWidth : tileWidth;
}

} // namespace

// A colour kernel in the graph. ImageNode::asColorKernel returns this type, so the class is named
// in ci itself and not in an anonymous namespace. FusedPlan uses that call to find kernels below
// this one and run them without a tile between them.
class ColorKernelNode final : public ImageNode {
public:
    ColorKernelNode(std::shared_ptr<const ColorKernel::Data> kernel, const Rect& extent,
                    std::vector<NodePointer> inputs)
        : ImageNode(extent, std::move(inputs)), kernel_(std::move(kernel))
    {
    }

    const ColorKernelNode* asColorKernel() const override { return this; }
    const ColorKernel::Data& kernel() const { return *kernel_; }
    int tileWidthWanted() const override { return tileWidthFor(kernel_->wideTiles); }

    void render(RenderState& state, const PixelBuffer& out) const override;
    bool renderRows(RenderState& state, const PixelRect& region,
                    const std::function<void(const PixelBuffer& row)>& consume) const override;

    // Over a bitmap's own bytes, read where they lie.
    bool rendersBytes(const PixelRect& region, PixelFormat) const override
    {
        // The view is asked for as a test and dropped; renderBytes asks again. The region must lie
        // wholly within the extent because the byte path clears nothing outside it.
        const std::uint8_t* bytes;
        std::ptrdiff_t stride;
        PixelFormat format;
        return kernel_->byteRoutine && inputs().size() == 1 && intersectPixelRects(region, pixelExtent()) == region
            && inputs().front()->viewBytes(region, &bytes, &stride, &format) && bytesPerPixel(format) == 4;
    }
    // Each pixel's bytes whatever span it falls in, as its floats.
    bool bytesIndependentOfTiles() const override { return true; }
    // Expects a region that rendersBytes has accepted: that is what gives the one input, its
    // four-byte view and a region without pixels outside the extent. The byte routine is called
    // once a row.
    void renderBytes(RenderState&, const PixelRect& region, std::uint8_t* out, std::ptrdiff_t outStride,
                     PixelFormat outFormat, bool uncached) const override
    {
        ColorKernelByteSpan span;
        std::ptrdiff_t inStride = 0;
        inputs().front()->viewBytes(region, &span.input, &inStride, &span.inputFormat);
        span.count = region.width;
        span.outputFormat = outFormat;
        span.outputUncached = uncached;
        // Positions are pixel centres: a region starting at x = 10 gives 10.5, the same convention
        // as the float spans in renderFused.
        span.x = region.x + 0.5;
        for (int y = region.y; y < region.maxY(); ++y, span.input += inStride, out += outStride) {
            span.output = out;
            span.y = y + 0.5;
            // The row after this one, or null on the last row, so a routine that looks ahead stays
            // within the region. With rows 0 to 2, row 1 is given row 2 and row 2 is given null.
            span.nextInput = y + 1 < region.maxY() ? span.input + inStride : nullptr;
            span.nextOutput = y + 1 < region.maxY() ? out + outStride : nullptr;
            kernel_->byteRoutine(span);
        }
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<ColorKernelNode>(kernel_, extent(), std::move(inputs));
    }

    // Each pixel from the same pixel of the inputs: the kernel may as well
    // run after the transform, on its pixels. The same pixels for nearest
    // sampling; for linear, the kernel of interpolated inputs instead of the
    // interpolation of the kernel's output.
    NodePointer transformedBelow(const AffineTransform& transform, Sampling,
                                 const TransformInput& transformInput) const override
    {
        // A routine is told its position in span.x and span.y. Run after the transform it would be
        // told the output's position instead of its own, so a kernel that declares more than
        // colours is not moved.
        if (kernel_->reads != ColorKernelReads::ColorsOnly)
            return nullptr;
        std::vector<NodePointer> moved;
        for (const NodePointer& input : inputs())
            moved.push_back(transformInput(input));
        // The extent moves with the inputs. Left as it was, renderFused would clip the moved
        // picture to the old place.
        return std::make_shared<ColorKernelNode>(kernel_, transform.apply(extent()), std::move(moved));
    }

private:
    // The fused kernels over `inside` (within the extent), row y of the
    // output at outputRow(y); rowDone(y) after each row, when given.
    void renderFused(RenderState& state, const PixelRect& inside, const std::function<float*(int y)>& outputRow,
                     const std::function<void(int y)>& rowDone) const;

    std::shared_ptr<const ColorKernel::Data> kernel_;
};

namespace {

// Fusion stops past this many kernels in one tree; deeper ones render as tiles
// of their own (a stack of a hundred layers would otherwise hold a hundred rows).
constexpr int maximumFusedKernels = 24;

// The tree below one colour kernel laid out flat: `sources` are the nodes that bring pixels in,
// `steps` the kernels run on them. Results pass between them through slots, one row of pixels
// each. For kernel A over kernel B and bitmap C, with B over bitmap D: D takes slot 0, B slot 1, C
// slot 2, and A writes to the output; the steps are B, then A.
struct FusedPlan {
    struct Source {
        const ImageNode* node;
        int slot;
        // How a source's rows are come by: `perRow` renders them singly or reads `held`; otherwise
        // `reader` gives them in sequence; with neither, `tile` holds the current band.
        bool perRow;
        std::unique_ptr<RowReader> reader;
        RenderedRegion tile;
        // Pixels the source holds for the whole area, read in place.
        const float* held = nullptr;
        std::ptrdiff_t heldStride = 0;
    };
    struct Step {
        const ColorKernelNode* node;
        int inputs[maximumColorKernelInputs];
        int slot; // -1: the tile's own output
    };
    std::vector<Source> sources;
    std::vector<Step> steps;
    int slotCount = 0;
    int admitted = 0;

    // Post-order: a step comes after the steps that make its inputs.
    int add(const ImageNode* node, bool root)
    {
        const ColorKernelNode* kernel = node->asColorKernel();
        // The root is admitted whatever the count. In a chain of 30 kernels the first 24 are fused
        // and the 25th becomes a source, which renders with a plan of its own. Admission goes
        // depth first, so a long first input can use up the budget before the second is visited.
        if (kernel && (root || admitted < maximumFusedKernels)) {
            ++admitted;
            Step step{kernel, {-1, -1, -1}, -1};
            const int count = int(node->inputs().size());
            for (int i = 0; i < count && i < maximumColorKernelInputs; ++i)
                step.inputs[i] = add(node->inputs()[size_t(i)].get(), false);
            // Taken after the inputs have theirs. A node reached by two paths is added twice, with
            // a slot for each, so its work is done twice.
            step.slot = root ? -1 : slotCount++;
            steps.push_back(step);
            return step.slot;
        }
        // Not a colour kernel, or one too many: its pixels are rendered by the node itself.
        // Reader, tile and held pixels are filled in by renderFused, which knows the area.
        const int slot = slotCount++;
        sources.push_back({node, slot, node->rendersRowsCheaply(), nullptr, {}, nullptr, 0});
        return slot;
    }
};

// The rows rendered at a time of the inputs that are not cheap per row: all
// of them, unless they would not stay in the processor's cache, and as long
// as smaller bands do not make those inputs read much more of theirs.
int bandHeight(const FusedPlan& plan, const PixelRect& inside)
{
    constexpr std::size_t cachedBytes = 512 * 1024;
    constexpr int smallestBand = 4;
    constexpr double allowedGrowth = 1.25;
    std::size_t tiles = 0;
    // Sources read by row or by reader need no band. The readers must therefore be in place before
    // this is called.
    for (const FusedPlan::Source& source : plan.sources)
        tiles += source.perRow || source.reader ? 0 : 1;
    // Bytes in one row of every banded source together, at 16 bytes for a pixel of four floats.
    const std::size_t rowBytes = tiles * std::size_t(inside.width) * 16;
    // Pixels the inputs' own inputs are asked for over the area in bands of `height`.
    auto pixelsRead = [&](int height) {
        // The first band stands for the others, and a short last band counts as a full one, so
        // this is an estimate. For an input that reads 10 rows above and below, unclipped by its
        // extent, 64 rows read 84; two bands of 32 read 2 × 52 = 104, and four of 16 read 4 × 36 =
        // 144.
        const PixelRect first{inside.x, inside.y, inside.width, height};
        const double bands = std::ceil(double(inside.height) / height);
        double total = 0;
        for (const FusedPlan::Source& source : plan.sources) {
            if (source.perRow || source.reader)
                continue;
            const ImageNode& node = *source.node;
            for (int i = 0; i < int(node.inputs().size()); ++i) {
                const Rect roi = intersectRects(node.regionOfInterest(i, first.toRect()),
                                                node.inputs()[std::size_t(i)]->extent());
                // An unbounded read costs the same at every height. If the whole area is infinite
                // too, the growth test compares infinity with infinity, which is false, and the
                // band goes on shrinking to fit the cache.
                if (isInfiniteRect(roi))
                    return std::numeric_limits<double>::infinity();
                if (!isNullRect(roi))
                    total += roi.size.width * roi.size.height * bands;
            }
        }
        return total;
    };
    int band = inside.height;
    // Without banded sources, or when they fit the cache at full height, the area is a single
    // band.
    if (rowBytes == 0 || rowBytes * std::size_t(band) <= cachedBytes)
        return band;
    const double whole = pixelsRead(band);
    // One banded source 2048 pixels wide takes 32 KiB a row, so 64 rows are halved to 32 and then
    // 16, which is exactly 512 KiB. The growth limit can stop this earlier: with the 84 rows read
    // above, the limit is 105, so bands of 32 pass at 104 and bands of 16 fail at 144.
    while (band > smallestBand && rowBytes * std::size_t(band) > cachedBytes) {
        // Halves round up and stop at the smallest band: 9 becomes 5, then 4.
        const int next = std::max((band + 1) / 2, smallestBand);
        if (pixelsRead(next) > whole * allowedGrowth)
            break;
        band = next;
    }
    return band;
}

} // namespace

void ColorKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    // The root writes straight into the tile. What lies outside the extent was cleared before,
    // since renderFused covers `inside` alone.
    renderFused(state, inside, [&](int y) { return out.pixel(inside.x, y); }, {});
}

// Hands over the region's rows from the lowest y up, blank ones included, all in one reused
// buffer. The consumer must be done with a row when it returns, because the next row overwrites
// it.
bool ColorKernelNode::renderRows(RenderState& state, const PixelRect& region,
                                 const std::function<void(const PixelBuffer& row)>& consume) const
{
    if (region.isEmpty())
        return true;
    const PixelRect inside = intersectPixelRects(region, pixelExtent());
    ScratchBuffer storage(std::size_t(paddedRowFloats(region.width)));
    auto rowBuffer = [&](int y) {
        return PixelBuffer{{region.x, y, region.width, 1}, storage.data(), std::ptrdiff_t(region.width) * 4};
    };
    auto blankRow = [&](int y) {
        clearBuffer(rowBuffer(y));
        consume(rowBuffer(y));
    };
    // With nothing inside the extent, both bounds are the region's end: the first loop then blanks
    // every row and the last one does nothing. For rows 0 to 9 and an extent over rows 3 to 5,
    // rows 0 to 2 are blank, 3 to 5 are rendered and 6 to 9 are blank.
    const int firstRow = inside.isEmpty() ? region.maxY() : inside.y;
    const int endRow = inside.isEmpty() ? region.maxY() : inside.maxY();
    for (int y = region.y; y < firstRow; ++y)
        blankRow(y);
    if (!inside.isEmpty()) {
        // Cleared again each row: the consumer may change the row it is given.
        renderFused(
            state, inside,
            [&](int y) {
                const PixelBuffer row = rowBuffer(y);
                clearOutside(row, {inside.x, y, inside.width, 1});
                return row.pixel(inside.x, y);
            },
            [&](int y) { consume(rowBuffer(y)); });
    }
    for (int y = endRow; y < region.maxY(); ++y)
        blankRow(y);
    return true;
}

// Builds the plan, opens the sources, then goes up row by row: bring each source's row into its
// slot, run the steps in order, report the row. The caller guarantees that `inside` is not empty
// and lies within this node's extent; the kernels below are clipped to their own extents here.
void ColorKernelNode::renderFused(RenderState& state, const PixelRect& inside,
                                  const std::function<float*(int y)>& outputRow,
                                  const std::function<void(int y)>& rowDone) const
{
    FusedPlan plan;
    plan.add(this, true);
    const int width = inside.width;
    const std::ptrdiff_t slotFloats = paddedRowFloats(width);
    ScratchBuffer rows(std::size_t(std::max(plan.slotCount, 1)) * std::size_t(slotFloats));
    auto slotRow = [&](int slot) { return rows.data() + std::ptrdiff_t(slot) * slotFloats; };

    // One pointer a slot, to where that slot's current row lies: in `rows`, in a band's tile or in
    // held pixels. The local array serves nearly all plans, but 24 fused kernels of three inputs
    // each make 72 slots, hence the vector.
    const float* rowPointers[64];
    std::vector<const float*> manyRows;
    const float** slotPointer = rowPointers;
    if (plan.slotCount > 64) {
        manyRows.resize(size_t(plan.slotCount));
        slotPointer = manyRows.data();
    }

    // Float bitmaps are read where they lie: copying their rows first would
    // move every byte twice. Inputs that are cheap neither per row nor in
    // sequence are rendered first, a band of rows at a time.
    for (FusedPlan::Source& source : plan.sources) {
        // `held` keeps its null unless a view is given, and the row loop goes by that to choose
        // between reading in place and rendering the row.
        if (source.perRow)
            source.node->viewPixels(state, inside, &source.held, &source.heldStride);
        else
            source.reader = source.node->rowReader(state, inside);
    }
    // After the loop above, because the choice of height depends on which sources got a reader.
    const int band = bandHeight(plan, inside);
    for (int y = inside.y; y < inside.maxY(); ++y) {
        // A new band starts here and its tiles replace the previous ones. Ten rows in bands of
        // four are rendered as 4, 4 and 2.
        if ((y - inside.y) % band == 0) {
            const PixelRect bandRows{inside.x, y, width, std::min(band, inside.maxY() - y)};
            for (FusedPlan::Source& source : plan.sources) {
                if (!source.perRow && !source.reader)
                    source.tile = renderRegion(state, *source.node, bandRows);
            }
        }
        for (FusedPlan::Source& source : plan.sources) {
            if (source.held) {
                const float* held = source.held + std::ptrdiff_t(y - inside.y) * source.heldStride;
                // Kept pixels lie far from the rows of the other sources:
                // the next row is asked for ahead of its use.
                if (y + 1 < inside.maxY())
                    prefetchBytes(held + source.heldStride, std::size_t(width) * 16);
                slotPointer[source.slot] = held;
            } else if (source.perRow || source.reader) {
                float* row = slotRow(source.slot);
                // Called once a row with y rising by one, the order a sequential reader is opened
                // for.
                if (source.reader)
                    source.reader->readRow(y, row);
                else
                    source.node->render(state, {{inside.x, y, width, 1}, row, std::ptrdiff_t(width) * 4});
                slotPointer[source.slot] = row;
            } else {
                slotPointer[source.slot] = source.tile.row(y);
            }
        }
        // The plan's order puts a kernel after the kernels it reads, so the slot pointers of its
        // inputs already stand at this row.
        for (const FusedPlan::Step& step : plan.steps) {
            float* row = step.slot < 0 ? outputRow(y) : slotRow(step.slot);
            // Each fused kernel has its own extent, which may be smaller than the root's. Beyond
            // it the kernel gives transparent pixels, just as it would if rendered alone.
            const PixelRect& e = step.node->pixelExtent();
            const int x0 = std::max(inside.x, e.x);
            const int x1 = std::min(inside.maxX(), e.maxX());
            if (y < e.y || y >= e.maxY() || x1 <= x0) {
                // The zeros must be written: a slot's buffer still holds the row before.
                std::memset(row, 0, std::size_t(width) * 16);
            } else {
                if (x0 > inside.x)
                    std::memset(row, 0, std::size_t(x0 - inside.x) * 16);
                if (x1 < inside.maxX())
                    std::memset(row + std::ptrdiff_t(x1 - inside.x) * 4, 0, std::size_t(inside.maxX() - x1) * 16);
                // In floats, and the same for output and inputs, as every slot's row starts at
                // inside.x. With `inside` from 0 to 100 and an extent from 20 to 60, 20 pixels are
                // cleared, the routine runs on 40 from offset 80, and the last 40 are cleared.
                const std::ptrdiff_t offset = std::ptrdiff_t(x0 - inside.x) * 4;
                ColorKernelSpan span;
                span.count = x1 - x0;
                span.output = row + offset;
                span.inputCount = int(step.node->inputs().size());
                for (int i = 0; i < span.inputCount; ++i)
                    span.inputs[i] = slotPointer[step.inputs[i]] + offset;
                span.x = x0 + 0.5;
                span.y = y + 0.5;
                step.node->kernel().routine(span);
            }
            // Later steps find the row through this pointer. The root has no slot, since nothing
            // reads its row but the caller.
            if (step.slot >= 0)
                slotPointer[step.slot] = row;
        }
        if (rowDone)
            rowDone(y);
    }
}

namespace {

// Asks the routine for a source point for each output pixel, then samples the input there. The
// sampler supplies the modes; the pixels come from inputs(), so a node put in by withInputs is
// rendered although the sampler still names its first image.
class WarpKernelNode final : public ImageNode {
public:
    WarpKernelNode(std::shared_ptr<const WarpKernel::Data> kernel, const Rect& extent, const Sampler& input,
                   RegionOfInterest roi, NodePointer inputNode = {})
        : ImageNode(extent, {inputNode ? inputNode : input.image().node()}), kernel_(std::move(kernel)),
          sampler_(input), roi_(std::move(roi))
    {
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<WarpKernelNode>(kernel_, extent(), sampler_, roi_, std::move(inputs.front()));
    }

    Rect regionOfInterest(int index, const Rect& rect) const override
    {
        // Without a function nothing is known about where the points fall, so the input's whole
        // extent is asked for.
        return roi_ ? roi_(index, rect) : inputs().front()->extent();
    }

    void render(RenderState& state, const PixelBuffer& out) const override;

private:
    std::shared_ptr<const WarpKernel::Data> kernel_;
    Sampler sampler_;
    RegionOfInterest roi_;
};

// Gives the routine a rectangle of output and samplers bound to the input pixels that rectangle
// needs. The index i means the same input in inputs(), in `samplers_` and in the region function,
// so their order must stay the same.
class GeneralKernelNode final : public ImageNode {
public:
    // `inputNodes`, when given, replace the samplers' images as the inputs
    // rendered; the samplers keep their modes.
    GeneralKernelNode(std::shared_ptr<const GeneralKernel::Data> kernel, const Rect& domain,
                      std::vector<Sampler> samplers, RegionOfInterest roi, std::vector<NodePointer> inputNodes = {})
        : ImageNode(domain, inputNodes.empty() ? nodesOf(samplers) : std::move(inputNodes)), kernel_(std::move(kernel)),
          samplers_(std::move(samplers)), roi_(std::move(roi))
    {
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<GeneralKernelNode>(kernel_, extent(), samplers_, roi_, std::move(inputs));
    }

    Rect regionOfInterest(int index, const Rect& rect) const override
    {
        // Without a function a kernel is taken to read its inputs just where it writes. One that
        // reads neighbouring pixels has to bring a function, or those pixels are not rendered for
        // it.
        return roi_ ? roi_(index, rect) : rect;
    }

    void render(RenderState& state, const PixelBuffer& out) const override;

    int tileWidthWanted() const override
    {
        return kernel_->tiles == KernelTiles::Large ? 2 * tileWidth : tileWidthFor(kernel_->tiles == KernelTiles::Wide);
    }
    int tileHeightWanted() const override { return kernel_->tiles == KernelTiles::Large ? 2 * tileHeight : 0; }

    // Inputs are read as they lie where they can be, else rendered tile by
    // tile; an input holding a whole-region step is left to the float render,
    // which evaluates it once.
    bool rendersBytes(const PixelRect& region, PixelFormat) const override
    {
        // The region must be within the extent because renderBytes clears nothing outside it.
        return kernel_->byteRoutine && !containsIntermediate() && intersectPixelRects(region, pixelExtent()) == region;
    }
    void renderBytes(RenderState& state, const PixelRect& region, std::uint8_t* bytes, std::ptrdiff_t stride,
                     PixelFormat format, bool uncached) const override;

private:
    static std::vector<NodePointer> nodesOf(const std::vector<Sampler>& samplers)
    {
        std::vector<NodePointer> nodes;
        for (const Sampler& s : samplers)
            nodes.push_back(s.image().node());
        return nodes;
    }

    std::shared_ptr<const GeneralKernel::Data> kernel_;
    std::vector<Sampler> samplers_;
    RegionOfInterest roi_;
};

// A general kernel evaluated once over the whole region a render needs.
class WholeRegionKernelNode final : public ImageNode {
public:
    WholeRegionKernelNode(std::shared_ptr<const GeneralKernel::Data> kernel, const Rect& domain,
                          std::vector<Sampler> samplers, RegionOfInterest roi, std::vector<NodePointer> inputNodes)
        : ImageNode(domain, std::move(inputNodes)), kernel_(std::move(kernel)), samplers_(std::move(samplers)),
          roi_(std::move(roi))
    {
        // Done in the constructor so that the copies made by withInputs are marked too.
        markIntermediate();
    }

    NodePointer withInputs(std::vector<NodePointer> inputs) const override
    {
        return std::make_shared<WholeRegionKernelNode>(kernel_, extent(), samplers_, roi_, std::move(inputs));
    }

    Rect regionOfInterest(int index, const Rect& rect) const override
    {
        return roi_ ? roi_(index, rect) : rect;
    }

    IntermediatePixels evaluateIntermediate(RenderState& state, const PixelRect& area) const override;

    void render(RenderState& state, const PixelBuffer& out) const override;

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        return viewIntermediate(state, *this, region, pixels, stride);
    }

private:
    std::shared_ptr<const GeneralKernel::Data> kernel_;
    std::vector<Sampler> samplers_;
    RegionOfInterest roi_;
};

// The input pixels a kernel reads for `inside`, kept to a sane size: an ROI
// function that answers the infinite plane for an infinite input is cut to
// a generous margin around the output instead of exhausting memory.
PixelRect inputRegion(const ImageNode& node, const ImageNode& input, int index, const PixelRect& inside)
{
    const Rect roi = node.regionOfInterest(index, inside.toRect());
    // Cut to the input's extent twice: as a rectangle of reals, then as pixels, because rounding
    // outwards to whole pixels may step past the edge.
    PixelRect region = intersectPixelRects(pixelsTouchedBy(intersectRects(roi, input.extent())), input.pixelExtent());
    // 2^28 pixels come to 4 GiB of float RGBA. The product is taken in 64 bits: 65536 × 65536
    // would already overflow an int.
    constexpr long long largestRegion = 1LL << 28;
    if (!region.isEmpty() && (long long)region.width * region.height > largestRegion) {
        ZV_LOG(QStringLiteral("A kernel's region of interest is too large; cut to the output and a margin"));
        constexpr int margin = 4096;
        // For a 256 × 256 tile this leaves at most 8448 × 8448, about 71 million pixels.
        region = intersectPixelRects(region, {inside.x - margin, inside.y - margin, inside.width + 2 * margin,
                                              inside.height + 2 * margin});
    }
    return region;
}

void WarpKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    const ImageNode& input = *inputs().front();
    const PixelRect asked = inputRegion(*this, input, 0, inside);
    // Two doubles a pixel, x then y, filled anew by the routine for each row.
    std::vector<double> points(std::size_t(inside.width) * 2);
    // 8-bit pixels are sampled where they lie: a wide region of interest
    // then costs no conversion of pixels that no point reads.
    BytePixels bytes{.region = asked};
    // sampleBytesAt is given no modes, so this path is taken just for linear sampling with
    // transparent surroundings. Other modes, other formats and an empty region go through floats
    // below.
    if (sampler_.sampling() == Sampling::Linear && sampler_.wrap() == Wrap::Transparent && !asked.isEmpty()
        && input.viewBytes(asked, &bytes.pixels, &bytes.stride, &bytes.format) && bytesPerPixel(bytes.format) == 4) {
        const ByteOrder order = byteOrder(bytes.format);
        for (int y = inside.y; y < inside.maxY(); ++y) {
            WarpKernelSpan span{inside.width, points.data(), inside.x + 0.5, y + 0.5};
            kernel_->routine(span);
            float* row = out.pixel(inside.x, y);
            for (int i = 0; i < inside.width; ++i)
                sampleBytesAt(bytes, order, points[2 * size_t(i)], points[2 * size_t(i) + 1], row + 4 * i);
        }
        return;
    }
    RenderedRegion pixels = renderRegion(state, input, asked);
    // A copy is bound, as the node is const and its own sampler must not keep pointers into this
    // tile's pixels. `pixels` has to live until the loop ends.
    Sampler sampler = sampler_;
    sampler.bind(pixels.pixels, pixels.stride, pixels.region);
    for (int y = inside.y; y < inside.maxY(); ++y) {
        WarpKernelSpan span{inside.width, points.data(), inside.x + 0.5, y + 0.5};
        kernel_->routine(span);
        float* row = out.pixel(inside.x, y);
        for (int i = 0; i < inside.width; ++i)
            sampler.sample(points[2 * size_t(i)], points[2 * size_t(i) + 1], row + 4 * i);
    }
}

// A general kernel's inputs over what `region` reads of them: 8-bit pixels
// held as bytes viewed where they lie when `bytesWhereHeld`, the sampler
// then holding the region alone; the others rendered as floats.
struct BoundInputs {
    // Owns the float pixels the samplers point into, so a BoundInputs must outlive the routine's
    // call. All three vectors have one entry an input, in the same order.
    std::vector<RenderedRegion> pixels;
    std::vector<KernelByteInput> views;
    std::vector<Sampler> samplers;

    BoundInputs(RenderState& state, const ImageNode& node, const std::vector<Sampler>& unbound,
                const PixelRect& region, bool bytesWhereHeld)
        : pixels(unbound.size()), views(unbound.size()), samplers(unbound)
    {
        for (size_t i = 0; i < unbound.size(); ++i) {
            const ImageNode& input = *node.inputs()[i];
            const PixelRect asked = inputRegion(node, input, int(i), region);
            KernelByteInput& view = views[i];
            if (bytesWhereHeld && !asked.isEmpty() && input.viewBytes(asked, &view.bytes, &view.rowStride, &view.format)
                && bytesPerPixel(view.format) == 4) {
                // No pixels to sample, just the region: for this input the routine has to read the
                // view of the same index.
                samplers[i].bind(nullptr, 0, asked);
                continue;
            }
            // The call may have filled the view before its format was turned down. Reset, it tells
            // the routine that this input is in floats.
            view = {};
            pixels[i] = renderRegion(state, input, asked);
            samplers[i].bind(pixels[i].pixels, pixels[i].stride, pixels[i].region);
        }
    }
};

void GeneralKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    // Bytes are offered to the float routine just when the kernel declared that it takes them;
    // renderBytes offers them regardless.
    const BoundInputs bound(state, *this, samplers_, inside, kernel_->inputs == KernelInputs::BytesWhereHeld);
    const KernelOutput output{inside, out.pixel(inside.x, inside.y), out.stride, out.uncached, bound.views};
    kernel_->routine(output, std::span<const Sampler>(bound.samplers));
}

void GeneralKernelNode::renderBytes(RenderState& state, const PixelRect& region, std::uint8_t* bytes,
                                    std::ptrdiff_t stride, PixelFormat format, bool uncached) const
{
    const BoundInputs bound(state, *this, samplers_, region, true);
    kernel_->byteRoutine({region, bytes, stride, format, uncached, bound.samplers, bound.views});
}

// Renders each input over what `area` needs of it, binds copies of the samplers to the results and
// runs the routine once over the area. `pixels` keeps the inputs alive until the routine has
// returned.
IntermediatePixels WholeRegionKernelNode::evaluateIntermediate(RenderState& state, const PixelRect& area) const
{
    IntermediatePixels result = IntermediatePixels::allocate(area);
    std::vector<IntermediatePixels> pixels;
    // Room for all of them at once, so that adding one does not move those already bound.
    pixels.reserve(samplers_.size());
    std::vector<Sampler> bound = samplers_;
    for (size_t i = 0; i < samplers_.size(); ++i) {
        const ImageNode& input = *inputs()[i];
        pixels.push_back(renderIntermediate(state, input, inputRegion(*this, input, int(i), area)));
        const IntermediatePixels& p = pixels.back();
        // Intermediates are packed: the stride is the region's own width at four floats a pixel.
        bound[i].bind(p.pixels(), std::ptrdiff_t(p.region.width) * 4, p.region);
    }
    const KernelOutput output{area, result.pixels(), std::ptrdiff_t(area.width) * 4};
    kernel_->routine(output, std::span<const Sampler>(bound));
    return result;
}

// Outside a planned render, or for a region it did not foresee: the routine
// over the tile alone.
void WholeRegionKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    if (copyIntermediate(state, *this, out))
        return;
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    // Computed for this call and dropped after it, so a whole-region kernel that ends up here pays
    // for its inputs again with each tile.
    const IntermediatePixels held = evaluateIntermediate(state, inside);
    // The result is packed to the width of `inside` while the tile has its own stride, hence a
    // copy for each row.
    for (int y = inside.y; y < inside.maxY(); ++y)
        std::memcpy(out.pixel(inside.x, y), held.pixels() + std::ptrdiff_t(y - inside.y) * inside.width * 4,
                    std::size_t(inside.width) * 16);
}

} // namespace

ColorKernel::ColorKernel(QString name, int inputCount, ColorKernelRoutine routine, ColorKernelReads reads,
                         ColorKernelByteRoutine byteRoutine, bool wideTiles)
{
    ZV_ASSERT(inputCount >= 1 && inputCount <= maximumColorKernelInputs, "A colour kernel takes 1 to 3 inputs");
    // Clamped as well as asserted, because a plan's Step has room for three inputs: a count of 5
    // is stored as 3.
    data_ = std::make_shared<const Data>(Data{std::move(name), std::clamp(inputCount, 1, maximumColorKernelInputs),
                                              std::move(routine), reads, std::move(byteRoutine), wideTiles});
}

const QString& ColorKernel::name() const
{
    static const QString none;
    return data_ ? data_->name : none;
}

int ColorKernel::inputCount() const
{
    return data_ ? data_->inputCount : 0;
}

ColorKernelReads ColorKernel::reads() const
{
    return data_ ? data_->reads : ColorKernelReads::ColorsOnly;
}

Image ColorKernel::apply(const Rect& extent, const std::vector<Image>& inputs) const
{
    // Three outcomes to keep apart: a wrong number of inputs is logged and gives a null image, a
    // null input gives a null image without a log, and an empty extent gives the empty image. Null
    // inputs are looked for first, so they win over an empty extent.
    if (!data_ || int(inputs.size()) != data_->inputCount) {
        ZV_LOG(QStringLiteral("Colour kernel \"%1\" applied to the wrong number of inputs").arg(name()));
        return {};
    }
    std::vector<NodePointer> nodes;
    for (const Image& input : inputs) {
        if (input.isNull())
            return {};
        nodes.push_back(input.node());
    }
    if (isEmptyExtent(extent))
        return Image::emptyImage();
    return Image(std::make_shared<ColorKernelNode>(data_, extent, std::move(nodes)));
}

bool ColorKernel::madeNode(const ImageNode& node) const
{
    const ColorKernelNode* kernelNode = node.asColorKernel();
    // The same shared data, not the same name. Nodes rebuilt by withInputs or transformedBelow
    // still count as this kernel's.
    return data_ && kernelNode && &kernelNode->kernel() == data_.get();
}

WarpKernel::WarpKernel(QString name, WarpKernelRoutine routine)
    : data_(std::make_shared<const Data>(Data{std::move(name), std::move(routine)}))
{
}

const QString& WarpKernel::name() const
{
    static const QString none;
    return data_ ? data_->name : none;
}

Image WarpKernel::apply(const Rect& extent, const Sampler& input, RegionOfInterest roi) const
{
    if (!data_ || input.isNull())
        return {};
    if (isEmptyExtent(extent))
        return Image::emptyImage();
    // `roi` may be empty; the node then asks for the whole input.
    return Image(std::make_shared<WarpKernelNode>(data_, extent, input, std::move(roi)));
}

GeneralKernel::GeneralKernel(QString name, GeneralKernelRoutine routine, GeneralKernelByteRoutine byteRoutine,
                             KernelTiles tiles, KernelInputs inputs)
    : data_(std::make_shared<const Data>(
          Data{std::move(name), std::move(routine), std::move(byteRoutine), tiles, inputs}))
{
}

const QString& GeneralKernel::name() const
{
    static const QString none;
    return data_ ? data_->name : none;
}

Image GeneralKernel::apply(const Rect& domainOfDefinition, const std::vector<Sampler>& inputs,
                           RegionOfInterest roi) const
{
    if (!data_)
        return {};
    for (const Sampler& input : inputs) {
        if (input.isNull())
            return {};
    }
    if (isEmptyExtent(domainOfDefinition))
        return Image::emptyImage();
    return Image(std::make_shared<GeneralKernelNode>(data_, domainOfDefinition, inputs, std::move(roi)));
}

// Takes the same arguments and makes the same checks as apply, but its node runs the routine over
// the whole needed region in one go rather than for each tile. That suits a routine whose result
// at one pixel depends on work shared across the region.
Image GeneralKernel::applyOnce(const Rect& domainOfDefinition, const std::vector<Sampler>& inputs,
                               RegionOfInterest roi) const
{
    if (!data_)
        return {};
    std::vector<NodePointer> nodes;
    for (const Sampler& input : inputs) {
        if (input.isNull())
            return {};
        nodes.push_back(input.image().node());
    }
    if (isEmptyExtent(domainOfDefinition))
        return Image::emptyImage();
    return Image(std::make_shared<WholeRegionKernelNode>(data_, domainOfDefinition, inputs, std::move(roi),
                                                         std::move(nodes)));
}

} // namespace ci
