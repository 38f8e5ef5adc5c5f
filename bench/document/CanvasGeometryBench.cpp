// The pixel work of Image Size (to 50 % and to 150 %), a clockwise quarter
// turn and a horizontal flip on the generated 20-layer 4000 × 3000 document,
// layer after layer as the document does it, ours in a task arena of 8
// threads beside libvips on the same premultiplied layers (8 threads, cache
// off, results written to memory): vips_resize with Lanczos 3, vips_rot and
// vips_flip. The undo snapshot of the 20 layers that each command saves
// first is timed apart, once. Prints the ratios ours / libvips and how far
// the resampled pixels are from libvips's.

#include "model/IMBitmapLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "../render/LayerStackDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace layerstack;

namespace {

// Built on the first call and then kept for the life of the process: release() gives up the unique
// owner, so the document is never destroyed. Every benchmark and the final comparison work on this
// one set of layers.
Document& document()
{
    static Document* made = makeDocument(false).release();
    return *made;
}

// Hands out the layer's live buffer, not a copy, so whatever writes through it changes the shared
// document for all later runs.
ZVImageBuffer::Pointer bufferOf(int index)
{
    return document().layers[std::size_t(index)]->layerPixelsHolder()->_imageBuffer();
}

// From 4000 × 3000 these give 2000 × 1500, 6000 × 4500, 3000 × 4000 and 4000 × 3000 again.
enum class Operation { half, oneAndAHalf, quarterTurn, flip };

// What the document does to one layer's holder; the layer's own buffer is
// left as it was, except for the flip, which mirrors in place.
void applyOurs(Operation operation, const ZVImageBuffer::Pointer& buffer)
{
    // A fresh holder for each call keeps the sizes from compounding: a second run of the half case
    // starts from 4000 columns again, not from 2000.
    const auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
    switch (operation) {
    case Operation::half:
        holder->resizeImageToColumns(kWidth / 2, kHeight / 2);
        break;
    case Operation::oneAndAHalf:
        // Multiplied before it is divided: 4000 * 3 / 2 is 6000, while 3 / 2 on its own would be 1
        // in integers.
        holder->resizeImageToColumns(kWidth * 3 / 2, kHeight * 3 / 2);
        break;
    case Operation::quarterTurn:
        holder->rotateImageByDegreees(90);
        break;
    case Operation::flip:
        // Since this mirrors the layer itself, an odd number of runs leaves it mirrored and the
        // next run turns it back. The work is the same either way.
        holder->flopImage();
        break;
    }
    benchmark::DoNotOptimize(holder->_imageBuffer()->bytes());
}

// The result in memory, rows packed; empty on failure.
std::vector<std::uint8_t> applyTheirs(Operation operation, const ZVImageBuffer::Pointer& buffer)
{
    // libvips neither copies this memory nor takes a row stride: it reads rows of 4000 × 4 = 16000
    // bytes back to back, so the buffer must be packed and must outlive the image. All four
    // channels count as plain bands, which suits premultiplied pixels.
    VipsImage* in = vips_image_new_from_memory(buffer->bytes(), buffer->rowBytes() * kHeight, kWidth, kHeight, 4,
                                               VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    int failed = 0;
    switch (operation) {
    case Operation::half:
        failed = vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
        break;
    case Operation::oneAndAHalf:
        failed = vips_resize(in, &out, 1.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
        break;
    case Operation::quarterTurn:
        failed = vips_rot(in, &out, VIPS_ANGLE_D90, nullptr);
        break;
    case Operation::flip:
        failed = vips_flip(in, &out, VIPS_DIRECTION_HORIZONTAL, nullptr);
        break;
    }
    std::vector<std::uint8_t> pixels;
    if (!failed) {
        std::size_t length = 0;
        // The calls above only set up a pipeline; the pixels are computed here. A timing that
        // stopped before this call would miss nearly all of the work.
        void* memory = vips_image_write_to_memory(out, &length);
        if (memory)
            pixels.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
        // The block belongs to the caller and is freed with GLib's function; after a failed write
        // it is null, which g_free accepts, and the vector stays empty.
        g_free(memory);
        g_object_unref(out);
    }
    g_object_unref(in);
    return pixels;
}

void benchOurs(benchmark::State& state, Operation operation)
{
    // Made outside the loop, so its setup is not timed. It caps the oneTBB work started within
    // execute(); the layers themselves go one after another, and threads can only share the work
    // inside a single layer.
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            for (int i = 0; i < kLayerCount; ++i)
                applyOurs(operation, bufferOf(i));
        });
    }
}

void benchTheirs(benchmark::State& state, Operation operation)
{
    for (auto _ : state) {
        for (int i = 0; i < kLayerCount; ++i) {
            // An empty vector is applyTheirs's only sign of failure. The message is handed over
            // before the buffer is cleared, and the return ends the timed loop, as it must after
            // SkipWithError.
            if (applyTheirs(operation, bufferOf(i)).empty()) {
                state.SkipWithError(vips_error_buffer());
                vips_error_clear();
                return;
            }
        }
    }
}

void benchUndoSnapshot(benchmark::State& state)
{
    // The list of base-class pointers is made before the loop, so only taking the snapshot is
    // timed, along with releasing the group at the end of the body.
    std::vector<IMBaseLayer::Pointer> layers(document().layers.begin(), document().layers.end());
    for (auto _ : state) {
        const ZVLayerUndoHolderGroup::Pointer group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
        benchmark::DoNotOptimize(group.get());
    }
}

// Our result of one layer, rows packed.
std::vector<std::uint8_t> oursPacked(Operation operation)
{
    // Works on a copy because the flip mirrors in place: applyTheirs reads layer 3 afterwards and
    // must find the same input.
    const auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(bufferOf(3)->bufferWithCopyFromArea(
        {0, 0, double(kWidth), double(kHeight)}));
    // These branches must match the cases in applyOurs, or the printed agreement would describe
    // other operations than the timed ones.
    if (operation == Operation::half)
        holder->resizeImageToColumns(kWidth / 2, kHeight / 2);
    else if (operation == Operation::oneAndAHalf)
        holder->resizeImageToColumns(kWidth * 3 / 2, kHeight * 3 / 2);
    else if (operation == Operation::quarterTurn)
        holder->rotateImageByDegreees(90);
    else
        holder->flopImage();
    const ZVImageBuffer::Pointer out = holder->_imageBuffer();
    std::vector<std::uint8_t> packed;
    const auto* bytes = static_cast<const std::uint8_t*>(out->bytes());
    // Copies only the width × 4 bytes in use from each row, since rowBytes may include padding and
    // libvips's result has none. Sizes come from the result, so a quarter turn gives 4000 rows of
    // 12000 bytes.
    for (std::size_t row = 0; row < out->bufferHeight(); ++row)
        packed.insert(packed.end(), bytes + row * out->rowBytes(), bytes + row * out->rowBytes() + out->bufferWidth() * 4);
    return packed;
}

void printAgreement(const char* what, Operation operation)
{
    const std::vector<std::uint8_t> ours = oursPacked(operation);
    const std::vector<std::uint8_t> theirs = applyTheirs(operation, bufferOf(3));
    // Keeps the loop below from reading past the shorter result. A failed libvips call ends here
    // too, reported as 0 bytes.
    if (ours.size() != theirs.size()) {
        std::printf("  %s: libvips gave %zu bytes, ours %zu\n", what, theirs.size(), ours.size());
        return;
    }
    int largest = 0;
    double sum = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Taken over every byte, alpha included: 200 against 203 counts as 3. The turn and the
        // flip only move pixels, so a difference there means the two sides put them in different
        // places.
        const int difference = std::abs(int(ours[i]) - int(theirs[i]));
        largest = std::max(largest, difference);
        sum += difference;
    }
    std::printf("  %s: largest byte difference %d, mean %.3f\n", what, largest, sum / double(ours.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Must come before any other libvips call; vips_error_exit ends the program, so nothing below
    // runs without the library.
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");

    struct Case {
        const char* name;
        Operation operation;
    };
    const Case cases[] = {{"ImageSize50", Operation::half},
                          {"ImageSize150", Operation::oneAndAHalf},
                          {"RotateQuarterTurn", Operation::quarterTurn},
                          {"FlipHorizontal", Operation::flip}};
    for (const Case& c : cases) {
        // Captured by value in the lambdas, which run long after this loop has ended. The "/ours"
        // and "/libvips" suffixes must stay the same as in the ratio lines below.
        const Operation operation = c.operation;
        benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(),
                                     [operation](benchmark::State& s) { benchOurs(s, operation); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(c.name) + "/libvips").c_str(),
                                     [operation](benchmark::State& s) { benchTheirs(s, operation); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Once: each run hands 960 MB to the undo store.
    benchmark::RegisterBenchmark("UndoSnapshot20Layers/ours", benchUndoSnapshot)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(1);

    benchmark::Initialize(&argc, argv);
    // Builds the 20 layers now; otherwise the first benchmark to ask for one would carry the cost
    // in its time.
    document();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n20 layers of 4000 x 3000, 8 threads, ratio ours/libvips (median):\n");
    for (const Case& c : cases)
        reporter.printRatio(c.name, std::string(c.name) + "/ours", std::string(c.name) + "/libvips");
    const double snapshot = reporter.medianOf("UndoSnapshot20Layers/ours");
    if (snapshot > 0)
        std::printf("  undo snapshot of the 20 layers (apart): %.1f ms\n", snapshot);
    // Runs after the timings and before vips_shutdown, as each comparison calls libvips again.
    // Both sides take layer 3 as the flip runs left it, mirrored or not.
    std::printf("Layer 3 against libvips:\n");
    printAgreement("Image Size 50 %", Operation::half);
    printAgreement("Image Size 150 %", Operation::oneAndAHalf);
    printAgreement("quarter turn", Operation::quarterTurn);
    printAgreement("horizontal flip", Operation::flip);

    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
