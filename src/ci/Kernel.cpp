// The three kernel kinds and their graph nodes. Consecutive colour kernels
// are fused: a tile of a colour kernel runs every colour kernel below it row
// by row, so the intermediate rows stay in the first-level cache.

#include "ci/Kernel.h"

#include "ci/ImageNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

namespace ci {

struct ColorKernel::Data {
    QString name;
    int inputCount;
    ColorKernelRoutine routine;
};

struct WarpKernel::Data {
    QString name;
    WarpKernelRoutine routine;
};

struct GeneralKernel::Data {
    QString name;
    GeneralKernelRoutine routine;
};

using NodePointer = std::shared_ptr<const ImageNode>;

class ColorKernelNode final : public ImageNode {
public:
    ColorKernelNode(std::shared_ptr<const ColorKernel::Data> kernel, const Rect& extent,
                    std::vector<NodePointer> inputs)
        : ImageNode(extent, std::move(inputs)), kernel_(std::move(kernel))
    {
    }

    const ColorKernelNode* asColorKernel() const override { return this; }
    const ColorKernel::Data& kernel() const { return *kernel_; }

    void render(RenderState& state, const PixelBuffer& out) const override;

private:
    std::shared_ptr<const ColorKernel::Data> kernel_;
};

namespace {

// Fusion stops past this many kernels in one tree; deeper ones render as tiles
// of their own (a stack of a hundred layers would otherwise hold a hundred rows).
constexpr int maximumFusedKernels = 24;

struct FusedPlan {
    struct Source {
        const ImageNode* node;
        int slot;
        bool perRow;
        RenderedRegion tile;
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
        if (kernel && (root || admitted < maximumFusedKernels)) {
            ++admitted;
            Step step{kernel, {-1, -1, -1}, -1};
            const int count = int(node->inputs().size());
            for (int i = 0; i < count && i < maximumColorKernelInputs; ++i)
                step.inputs[i] = add(node->inputs()[size_t(i)].get(), false);
            step.slot = root ? -1 : slotCount++;
            steps.push_back(step);
            return step.slot;
        }
        const int slot = slotCount++;
        sources.push_back({node, slot, node->rendersRowsCheaply(), {}});
        return slot;
    }
};

} // namespace

void ColorKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;

    FusedPlan plan;
    plan.add(this, true);
    const int width = inside.width;
    ScratchBuffer rows(std::size_t(std::max(plan.slotCount, 1)) * std::size_t(width) * 4);
    auto slotRow = [&](int slot) { return rows.data() + std::ptrdiff_t(slot) * width * 4; };

    // Inputs that are not cheap per row are rendered as tiles first.
    for (FusedPlan::Source& source : plan.sources) {
        if (!source.perRow)
            source.tile = renderRegion(state, *source.node, inside);
    }

    const float* rowPointers[64];
    std::vector<const float*> manyRows;
    const float** slotPointer = rowPointers;
    if (plan.slotCount > 64) {
        manyRows.resize(size_t(plan.slotCount));
        slotPointer = manyRows.data();
    }

    for (int y = inside.y; y < inside.maxY(); ++y) {
        for (FusedPlan::Source& source : plan.sources) {
            if (source.perRow) {
                float* row = slotRow(source.slot);
                source.node->render(state, {{inside.x, y, width, 1}, row, std::ptrdiff_t(width) * 4});
                slotPointer[source.slot] = row;
            } else {
                slotPointer[source.slot] = source.tile.row(y);
            }
        }
        for (const FusedPlan::Step& step : plan.steps) {
            float* row = step.slot < 0 ? out.pixel(inside.x, y) : slotRow(step.slot);
            const PixelRect& e = step.node->pixelExtent();
            const int x0 = std::max(inside.x, e.x);
            const int x1 = std::min(inside.maxX(), e.maxX());
            if (y < e.y || y >= e.maxY() || x1 <= x0) {
                std::memset(row, 0, std::size_t(width) * 16);
            } else {
                if (x0 > inside.x)
                    std::memset(row, 0, std::size_t(x0 - inside.x) * 16);
                if (x1 < inside.maxX())
                    std::memset(row + std::ptrdiff_t(x1 - inside.x) * 4, 0, std::size_t(inside.maxX() - x1) * 16);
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
            if (step.slot >= 0)
                slotPointer[step.slot] = row;
        }
    }
}

namespace {

class WarpKernelNode final : public ImageNode {
public:
    WarpKernelNode(std::shared_ptr<const WarpKernel::Data> kernel, const Rect& extent, const Sampler& input,
                   RegionOfInterest roi)
        : ImageNode(extent, {input.image().node()}), kernel_(std::move(kernel)), sampler_(input), roi_(std::move(roi))
    {
    }

    Rect regionOfInterest(int index, const Rect& rect) const override
    {
        return roi_ ? roi_(index, rect) : inputs().front()->extent();
    }

    void render(RenderState& state, const PixelBuffer& out) const override;

private:
    std::shared_ptr<const WarpKernel::Data> kernel_;
    Sampler sampler_;
    RegionOfInterest roi_;
};

class GeneralKernelNode final : public ImageNode {
public:
    GeneralKernelNode(std::shared_ptr<const GeneralKernel::Data> kernel, const Rect& domain,
                      std::vector<Sampler> samplers, RegionOfInterest roi)
        : ImageNode(domain, nodesOf(samplers)), kernel_(std::move(kernel)), samplers_(std::move(samplers)),
          roi_(std::move(roi))
    {
    }

    Rect regionOfInterest(int index, const Rect& rect) const override
    {
        return roi_ ? roi_(index, rect) : rect;
    }

    void render(RenderState& state, const PixelBuffer& out) const override;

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

// The input pixels a kernel reads for `inside`, kept to a sane size: an ROI
// function that answers the infinite plane for an infinite input is cut to
// a generous margin around the output instead of exhausting memory.
PixelRect inputRegion(const ImageNode& node, const ImageNode& input, int index, const PixelRect& inside)
{
    const Rect roi = node.regionOfInterest(index, inside.toRect());
    PixelRect region = intersectPixelRects(pixelsTouchedBy(intersectRects(roi, input.extent())), input.pixelExtent());
    constexpr long long largestRegion = 1LL << 28;
    if (!region.isEmpty() && (long long)region.width * region.height > largestRegion) {
        ZV_LOG(QStringLiteral("A kernel's region of interest is too large; cut to the output and a margin"));
        constexpr int margin = 4096;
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
    RenderedRegion pixels = renderRegion(state, input, inputRegion(*this, input, 0, inside));
    Sampler sampler = sampler_;
    sampler.bind(pixels.pixels, pixels.stride, pixels.region);
    std::vector<double> points(std::size_t(inside.width) * 2);
    for (int y = inside.y; y < inside.maxY(); ++y) {
        WarpKernelSpan span{inside.width, points.data(), inside.x + 0.5, y + 0.5};
        kernel_->routine(span);
        float* row = out.pixel(inside.x, y);
        for (int i = 0; i < inside.width; ++i)
            sampler.sample(points[2 * size_t(i)], points[2 * size_t(i) + 1], row + 4 * i);
    }
}

void GeneralKernelNode::render(RenderState& state, const PixelBuffer& out) const
{
    const PixelRect inside = intersectPixelRects(out.region, pixelExtent());
    clearOutside(out, inside);
    if (inside.isEmpty())
        return;
    std::vector<RenderedRegion> pixels;
    pixels.reserve(samplers_.size());
    std::vector<Sampler> bound = samplers_;
    for (size_t i = 0; i < samplers_.size(); ++i) {
        const ImageNode& input = *inputs()[i];
        pixels.push_back(renderRegion(state, input, inputRegion(*this, input, int(i), inside)));
        bound[i].bind(pixels.back().pixels, pixels.back().stride, pixels.back().region);
    }
    const KernelOutput output{inside, out.pixel(inside.x, inside.y), out.stride};
    kernel_->routine(output, std::span<const Sampler>(bound));
}

} // namespace

ColorKernel::ColorKernel(QString name, int inputCount, ColorKernelRoutine routine)
{
    ZV_ASSERT(inputCount >= 1 && inputCount <= maximumColorKernelInputs, "A colour kernel takes 1 to 3 inputs");
    data_ = std::make_shared<const Data>(
        Data{std::move(name), std::clamp(inputCount, 1, maximumColorKernelInputs), std::move(routine)});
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

Image ColorKernel::apply(const Rect& extent, const std::vector<Image>& inputs) const
{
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
    return Image(std::make_shared<WarpKernelNode>(data_, extent, input, std::move(roi)));
}

GeneralKernel::GeneralKernel(QString name, GeneralKernelRoutine routine)
    : data_(std::make_shared<const Data>(Data{std::move(name), std::move(routine)}))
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

} // namespace ci
