// The reduction node: a leaf of the graph it is rendered in, holding its
// input privately, so a render of the small output never asks for the
// input's pixels itself; the node renders them once per context and keeps
// the result.

// oneTBB first: Qt's keyword macros (emit) clash with its headers.
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "ci/Reduction.h"

#include "ci/ImageNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ci {
namespace {

// Wraps a Reduction in a graph node whose output pixels are computed once for each context
// identity. applyReduction clips the area and builds the node; render and evaluateIntermediate
// reach copyOutput, which asks output for the cached pixels, and output runs reduce on the first
// request. reduce plans and renders the private input with its own RenderState, gathers totals per
// thread, sums them and calls finish. The base class is given no inputs, so a walk over the graph
// stops here.
class ReductionNode final : public ImageNode {
public:
    ReductionNode(const Reduction& reduction, NodePointer input, const PixelRect& area, const Rect& outputExtent)
        : ImageNode(outputExtent), reduction_(std::make_shared<const Reduction>(reduction)),
          input_(std::move(input)), area_(area), results_(std::make_shared<Results>())
    {
        // prepareIntermediates then evaluates this node before any tile is rendered, so the tiles
        // copy or view held pixels instead of starting the reduction themselves.
        markIntermediate();
    }

    // The base version renders inputs().front(), which this node does not have, so this override
    // is required.
    IntermediatePixels evaluateIntermediate(RenderState& state, const PixelRect& area) const override
    {
        IntermediatePixels held = IntermediatePixels::allocate(area);
        const PixelBuffer out{area, held.pixels(), std::ptrdiff_t(area.width) * 4};
        copyOutput(state, out);
        return held;
    }

    void render(RenderState& state, const PixelBuffer& out) const override
    {
        // Falls back to the cached output when the state holds no pixels for this node or they do
        // not cover the part asked for.
        if (!copyIntermediate(state, *this, out))
            copyOutput(state, out);
    }

    bool viewPixels(RenderState& state, const PixelRect& region, const float** pixels,
                    std::ptrdiff_t* stride) const override
    {
        return viewIntermediate(state, *this, region, pixels, stride);
    }

private:
    // The output pixels of one context, made once.
    struct Entry {
        std::once_flag once;
        std::vector<float> pixels;
    };
    // Held through a pointer so that const methods can fill it. Entries are not erased, so they
    // live as long as the node's results.
    struct Results {
        std::mutex mutex;
        std::map<std::uint64_t, std::shared_ptr<Entry>> byContext;
    };

    void copyOutput(RenderState& state, const PixelBuffer& out) const
    {
        const std::vector<float>& pixels = output(state.contextIdentity());
        const PixelRect& extent = pixelExtent();
        const PixelRect inside = intersectPixelRects(out.region, extent);
        clearOutside(out, inside);
        for (int y = inside.y; y < inside.maxY(); ++y) {
            // Rows are packed without padding: in an extent 256 wide starting at (0, 0), pixel (3,
            // 1) begins at float (256 + 3) * 4 = 1036.
            const float* source = pixels.data()
                + (std::size_t(y - extent.y) * std::size_t(extent.width) + std::size_t(inside.x - extent.x)) * 4;
            std::memcpy(out.pixel(inside.x, y), source, std::size_t(inside.width) * 16);
        }
    }

    const std::vector<float>& output(std::uint64_t context) const
    {
        std::shared_ptr<Entry> entry;
        {
            // The lock covers only the lookup. The reduction runs outside it, so one context does
            // not hold up another.
            std::lock_guard lock(results_->mutex);
            auto& slot = results_->byContext[context];
            if (!slot)
                slot = std::make_shared<Entry>();
            entry = slot;
        }
        // Isolated: a thread waiting for the input's tiles takes no other
        // work of an outer render, which could wait on this same entry.
        std::call_once(entry->once, [&] { tbb::this_task_arena::isolate([&] { entry->pixels = reduce(context); }); });
        // The reference outlives the local pointer because the map shares ownership of the entry.
        return entry->pixels;
    }

    std::vector<float> reduce(std::uint64_t context) const
    {
        const Reduction& r = *reduction_;
        const std::size_t size = std::size_t(std::max(r.totalCount, 0));
        // Each thread's totals are created, zeroed, when that thread first calls local().
        tbb::enumerable_thread_specific<std::vector<double>> partial([size] { return std::vector<double>(size, 0.0); });
        if (!area_.isEmpty()) {
            // A fresh state: intermediates prepared for the outer render are not visible here,
            // only the context identity is passed on.
            RenderState state;
            state.setContextIdentity(context);
            const NodePointer root = planRender(input_);
            const std::uint8_t* bytes = nullptr;
            std::ptrdiff_t stride = 0;
            PixelFormat format = PixelFormat::RGBA8;
            if (r.accumulateBytes && root->viewBytes(area_, &bytes, &stride, &format)) {
                // Bands of rows, y up as the view's rows are.
                constexpr int kBandRows = 32;
                // Rounded up so the last band may be short: 70 rows make 3 bands of 32, 32 and 6.
                const int bands = (area_.height + kBandRows - 1) / kBandRows;
                tbb::parallel_for(0, bands, [&](int band) {
                    const int first = band * kBandRows;
                    const int rows = std::min(kBandRows, area_.height - first);
                    r.accumulateBytes(bytes + std::ptrdiff_t(first) * stride, stride, area_.width, rows, format,
                                      partial.local().data());
                });
            } else {
                renderTiled(state, *root, area_, [&](const PixelBuffer& tile) {
                    r.accumulate(tile.row(tile.region.y), tile.stride, tile.region.width, tile.region.height,
                                 partial.local().data());
                });
            }
        }
        // How tiles fall to threads varies, so sums of fractions can differ in their last bits
        // between runs; whole counts up to 2^53 stay exact.
        std::vector<double> totals(size, 0.0);
        for (const std::vector<double>& p : partial)
            for (std::size_t i = 0; i < size; ++i)
                totals[i] += p[i];
        const PixelRect& extent = pixelExtent();
        std::vector<float> pixels(std::size_t(std::max(extent.width, 0)) * std::size_t(std::max(extent.height, 0)) * 4, 0.0f);
        // finish runs even when the area was empty, and then sees totals that are all 0.
        if (!pixels.empty())
            r.finish(totals.data(), pixels.data());
        return pixels;
    }

    std::shared_ptr<const Reduction> reduction_;
    NodePointer input_;
    PixelRect area_;
    std::shared_ptr<Results> results_;
};

} // namespace

Image applyReduction(const Reduction& reduction, const Image& input, const Rect& area, const Rect& outputExtent)
{
    if (input.isNull())
        return {};
    PixelRect pixels;
    // Logging here does not end the call: `pixels` stays empty, and the node is still built and
    // finishes from zero totals.
    if (isInfiniteRect(area))
        ZV_LOG(QStringLiteral("%1: an infinite area is not reduced").arg(reduction.name));
    else
        pixels = pixelsTouchedBy(intersectRects(area, input.extent()));
    // Checked once here, since calling an empty std::function during a render would throw.
    if (!reduction.accumulate || !reduction.finish) {
        ZV_LOG(QStringLiteral("%1: a reduction without its routines").arg(reduction.name));
        return {};
    }
    return Image(std::make_shared<ReductionNode>(reduction, input.node(), pixels, outputExtent));
}

} // namespace ci
