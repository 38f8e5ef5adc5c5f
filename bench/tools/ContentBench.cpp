// Cutting a 4096 × 4096 soft selection out of a 4096 × 4096 layer into
// floating content, and setting it down again, on 8 threads. Setting down is
// timed beside libvips compositing the same masked content over the same
// premultiplied layer (over, cache off, result in memory); cutting beside a
// memcpy of the layer's bytes. The undo store's queue is drained outside the
// timing.

// oneTBB first: Qt's keyword macros clash with its headers.
#include <tbb/task_arena.h>

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoStoreManager.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVSelectionController.h"

#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// 4096 × 4096 pixels at four bytes are 67,108,864 bytes, 64 MiB, for the layer and for each copy
// of it.
constexpr int kSide = 4096;
// Used for both the oneTBB arena and libvips, so the two sides get the same number of threads.
constexpr int kThreads = 8;

// The layer, its soft selection and an untouched copy of the pixels. Cut and SetDown change the
// layer and put it back from that copy; the memcpy and libvips benchmarks read the copy and leave
// the layer alone.
struct Scene {
    Scene()
    {
        registerRendererFilters();
        IMMagickWand::setCollaborators({[](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        [] { return ZVSelectionController::create(); }});
        model = std::make_unique<IMMagickWand>();
        model->newImageWithSize({kSide, kSide}, 72, 1, nullptr, true);
        model->rootLayer()->removeAllSublayers();
        ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({kSide, kSide});
        std::mt19937 random(3);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        // Walks the buffer as one run of pixels, any row padding included, which relies on the
        // stride being a multiple of four.
        for (std::size_t i = 0; i < buffer->rowBytes() * kSide; i += 4) {
            const std::uint8_t alpha = std::uint8_t(random() | 0x80);
            for (int c = 0; c < 3; ++c)
                bytes[i + c] = std::uint8_t((random() & 0xff) * alpha / 255);
            bytes[i + 3] = alpha;
        }
        // Copied before the layer receives the buffer, because cutting clears the layer's pixels.
        pristine = buffer->copy();
        layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                     QStringLiteral("layer"));
        model->rootLayer()->insertSublayer(layer, 0);
        selection = static_cast<ZVSelectionController*>(model->selectionController());
        // A soft selection: a horizontal ramp over the whole image.
        soft = QByteArray(kSide * kSide, 0);
        // Coverage grows from 0 at x = 0 to 255 at x = 4095, with 2048 × 255 / 4095 = 127 in the
        // middle. Every row is the same, and nearly all pixels are partly selected, so the
        // blending cannot be skipped.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                soft[qsizetype(y) * kSide + x] = char(std::uint8_t(x * 255 / (kSide - 1)));
        // No event loop here: the ants' clock stays stopped.
        selection->pauseSelectionAnimation();
        selection->restoreSelectionFromData(soft, {0, 0, kSide, kSide}, {});
    }

    // A cut that is not set down leaves the layer cleared (and trimmed): each
    // run starts from the whole layer again.
    void restoreLayer()
    {
        // The layer gets a fresh copy each time; handing it the pristine buffer itself would let
        // the next cut spoil it.
        layer->setMagickWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(pristine->copy()));
        // Trimming can move the layer's origin, so the whole image is put back at the corner.
        layer->setLayerOrigin({0, 0});
    }

    std::unique_ptr<IMMagickWand> model;
    ZVImageBuffer::Pointer pristine;
    IMBitmapLayer::Pointer layer;
    ZVSelectionController* selection = nullptr;
    QByteArray soft;
};

// Kept to the end of the process: the image model outlives the runs.
Scene& scene()
{
    static Scene* shared = new Scene;
    return *shared;
}

tbb::task_arena& arena()
{
    // Work started inside the arena is spread over at most 8 threads, however many cores the
    // machine has.
    static tbb::task_arena shared(kThreads);
    return shared;
}

void drainUndoStore()
{
    ZVUndoStoreManager::sharedUndoStoreManager()->operationQueue().waitUntilAllOperationsAreFinished();
}

void Cut(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        // The one timed statement. The clock runs on entering the iteration and stops right after
        // the cut.
        arena().execute([&] { s.selection->createSelectionContentLayerWithCurrentSelectionAndLayer(s.layer, true); });
        state.PauseTiming();
        // Ends the move without compositing, so the floating content is gone before the next cut
        // starts.
        s.selection->endSelectionContentMoveWithCompositing(false, false);
        // Waits while the clock is stopped; otherwise leftover background work would compete with
        // the next timed cut.
        drainUndoStore();
        s.restoreLayer();
        state.ResumeTiming();
    }
}

void SetDown(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        // Each setting down uses up its content, so a new cut is made off the clock. Its undo work
        // is drained too, before the clock starts again.
        s.selection->createSelectionContentLayerWithCurrentSelectionAndLayer(s.layer, true);
        drainUndoStore();
        state.ResumeTiming();
        arena().execute([&] { s.selection->endSelectionContentMoveWithCompositing(true, false); });
        state.PauseTiming();
        drainUndoStore();
        // Compositing rounds the pixels, and without this step each iteration would start from the
        // result of the one before.
        s.restoreLayer();
        state.ResumeTiming();
    }
}

void MemcpyOfTheLayer(benchmark::State& state)
{
    const ZVImageBuffer::Pointer buffer = scene().pristine;
    const std::size_t length = buffer->rowBytes() * kSide;
    // The vector is filled with zeros here, so its memory is already in use and the loop times
    // copying, not first access to new pages.
    std::vector<std::uint8_t> copy(length);
    for (auto _ : state) {
        std::memcpy(copy.data(), buffer->bytes(), length);
        benchmark::DoNotOptimize(copy.data());
    }
}

// The content as it floats: the layer's pixels times the soft selection.
struct VipsInputs {
    // Works out the masked content in plain code, so that libvips gets ready inputs and has just
    // the compositing to do.
    VipsInputs()
    {
        Scene& s = scene();
        const ZVImageBuffer::Pointer buffer = s.pristine;
        base.assign(static_cast<const std::uint8_t*>(buffer->bytes()),
                    static_cast<const std::uint8_t*>(buffer->bytes()) + buffer->rowBytes() * kSide);
        content = base;
        rowBytes = buffer->rowBytes();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The mask's rows run the opposite way to the buffer's: buffer row 0 takes mask
                // row 4095. The cast matters where char is signed, as 255 would otherwise read as
                // −1.
                const unsigned m = std::uint8_t(s.soft[qsizetype(kSide - 1 - y) * kSide + x]);
                // All four channels are scaled, since the pixels are premultiplied: at coverage
                // 127 an alpha of 200 becomes 200 × 127 / 255 = 99, and the colours shrink with
                // it.
                for (int c = 0; c < 4; ++c) {
                    std::uint8_t& byte = content[std::size_t(y) * rowBytes + 4 * std::size_t(x) + std::size_t(c)];
                    byte = std::uint8_t(byte * m / 255);
                }
            }
    }
    std::vector<std::uint8_t> base;
    std::vector<std::uint8_t> content;
    std::size_t rowBytes = 0;
};

// Pixels in memory as libvips' sRGB with alpha.
VipsImage* taggedImage(const std::vector<std::uint8_t>& bytes, std::size_t rowBytes)
{
    // libvips does not copy this memory, so the vector must outlive the image. The width comes
    // from the stride, which makes any row padding count as extra pixels instead of skewing the
    // rows.
    VipsImage* raw = vips_image_new_from_memory(bytes.data(), bytes.size(), int(rowBytes / 4), kSide, 4,
                                                VIPS_FORMAT_UCHAR);
    VipsImage* tagged = nullptr;
    vips_copy(raw, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    // The tagged image holds its own reference to the raw one, so ours can be dropped at once.
    g_object_unref(raw);
    return tagged;
}

void LibvipsComposite(benchmark::State& state)
{
    // Built on the first call and kept for later repetitions, ahead of the timed loop.
    static const VipsInputs inputs;
    for (auto _ : state) {
        VipsImage* base = taggedImage(inputs.base, inputs.rowBytes);
        VipsImage* overlay = taggedImage(inputs.content, inputs.rowBytes);
        VipsImage* out = nullptr;
        VipsImage* bytes = nullptr;
        // libvips returns nonzero on failure. The chain stops at the first problem, so the cast
        // never sees a missing composite. The cast brings the composite's float result back to
        // bytes, the format of the layer.
        if (!base || !overlay
            || vips_composite2(base, overlay, &out, VIPS_BLEND_MODE_OVER, "premultiplied", TRUE, nullptr)
            || vips_cast(out, &bytes, VIPS_FORMAT_UCHAR, nullptr)) {
            state.SkipWithError(vips_error_buffer());
            // The error text stays in libvips' buffer until cleared and would otherwise show up in
            // the next message.
            vips_error_clear();
        } else {
            std::size_t length = 0;
            // libvips computes lazily: the calls above set up the operations, and the pixels are
            // made here. The block belongs to the caller, who frees it with g_free.
            void* memory = vips_image_write_to_memory(bytes, &length);
            benchmark::DoNotOptimize(memory);
            g_free(memory);
        }
        // Released from the last result back to the inputs. After a failure some were never made,
        // hence the null test.
        for (VipsImage* image : {bytes, out, overlay, base})
            if (image)
                g_object_unref(image);
    }
}

// A fixed count bounds the untimed work as well: 3 × 3 = 9 cuts, each followed by a full restore
// of the layer.
BENCHMARK(Cut)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(SetDown)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(MemcpyOfTheLayer)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(LibvipsComposite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // libvips must be running before its benchmark makes an image; on failure the process ends
    // here.
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    // Comes after the runs, when the loops that fill the undo store have finished and drained its
    // queue.
    ZVUndoStoreManager::flushUndoFolder();

    std::printf("\nFloating content of a 4096 x 4096 soft selection on a 4096 x 4096 layer, 8 threads:\n");
    reporter.printRatio("setting down / libvips composite2", "SetDown/", "LibvipsComposite/");
    reporter.printRatio("cutting / memcpy of the layer", "Cut/", "MemcpyOfTheLayer/");
    return 0;
}
