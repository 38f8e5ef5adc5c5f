// Finding the rectangle Trim keeps on the merged 4000 × 3000 image of the
// generated 20-layer document: ours (one parallel pass over the rows of the
// premultiplied bytes, in a task arena of 8 threads) beside libvips
// vips_find_trim on the same pixels (8 threads, cache off), for transparent
// borders (the alpha band against 0) and for the top-left pixel's colour
// (the colour bands against it), threshold 0; and the same image with a
// transparent border. On the image as it is, our scan stops at the first
// pixels of each side while vips_find_trim makes its full pass: those two
// cases print both times and no ratio; the bordered ones, where both read the
// background rows whole, print the ratio. The whole Trim of a document
// holding those layers (merge, scan, undo snapshot, cut and move) is timed
// apart, once. Prints the figures and both rectangles.

#include "document/ZVDocument.h"
#include "document/ZVTrimScan.h"
#include "model/IMRootLayer.h"
#include "platform/UndoManager.h"
#include "../render/LayerStackDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace layerstack;

namespace {

// The merged image as it is (its content reaches every edge, so each row's
// scan stops at once), and the same with all but its centre half cleared to
// transparent, so that a quarter of the rows and columns are background and
// read whole.
enum Image { Merged, Bordered, ImageCount };

ZVImageBuffer::Pointer& image(Image which)
{
    static ZVImageBuffer::Pointer buffers[ImageCount];
    return buffers[which];
}

const std::uint8_t* bytesOf(Image which) { return static_cast<const std::uint8_t*>(image(which)->bytes()); }

platform::Rect ours(Image which, int mode)
{
    return ZVTrimScan::keptRect(bytesOf(which), image(which)->rowBytes(), kWidth, kHeight, mode, ZVTrimScan::allSides);
}

// vips_find_trim over the band(s) of the mode; false when libvips failed.
bool theirs(Image which, int mode, platform::Rect* found)
{
    const ZVImageBuffer::Pointer& buffer = image(which);
    VipsImage* in = vips_image_new_from_memory(buffer->bytes(), buffer->rowBytes() * kHeight, kWidth, kHeight, 4,
                                               VIPS_FORMAT_UCHAR);
    VipsImage* bands = nullptr;
    int failed = mode == 0 ? vips_extract_band(in, &bands, 3, nullptr)
                           : vips_extract_band(in, &bands, 0, "n", 3, nullptr);
    int left = 0, top = 0, width = 0, height = 0;
    if (!failed) {
        const std::uint8_t* first = bytesOf(which);
        const double colour[3] = {double(first[0]), double(first[1]), double(first[2])};
        const double transparent[1] = {0};
        VipsArrayDouble* background =
            mode == 0 ? vips_array_double_new(transparent, 1) : vips_array_double_new(colour, 3);
        failed = vips_find_trim(bands, &left, &top, &width, &height, "threshold", 0.0, "background", background,
                                nullptr);
        vips_area_unref(VIPS_AREA(background));
        g_object_unref(bands);
    }
    g_object_unref(in);
    *found = {double(left), double(top), double(width), double(height)};
    return !failed;
}

void benchOurs(benchmark::State& state, Image which, int mode)
{
    tbb::task_arena arena(kThreads);
    for (auto _ : state)
        arena.execute([&] { benchmark::DoNotOptimize(ours(which, mode)); });
}

void benchTheirs(benchmark::State& state, Image which, int mode)
{
    for (auto _ : state) {
        platform::Rect found;
        if (!theirs(which, mode, &found)) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            return;
        }
        benchmark::DoNotOptimize(found);
    }
}

// The document's Trim of all four sides on the 20 layers, from the merge to
// the last layer cut; the undo step is taken back after each run.
void benchWholeTrim(benchmark::State& state)
{
    static std::shared_ptr<ZVDocument> document = [] {
        auto made = std::make_shared<ZVDocument>();
        made->magickWand().newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        const IMRootLayer::Pointer root = made->magickWand().rootLayer();
        root->removeAllSublayers();
        const std::unique_ptr<Document> generated = makeDocument(false);
        const auto layers = generated->model->rootLayer()->sublayers();
        generated->model->rootLayer()->removeAllSublayers();
        for (const IMBaseLayer::Pointer& layer : layers)
            root->addSublayer(layer);
        return made;
    }();
    platform::UndoManager& undo = *document->_realUndoManager();
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            undo.beginUndoGrouping();
            document->trim_performWithInfo({{"mode", 0}, {"top", true}, {"right", true}, {"bottom", true}, {"left", true}});
            undo.endUndoGrouping();
        });
        state.PauseTiming();
        undo.undo();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");

    const struct {
        const char* name;
        Image image;
        int mode;
    } cases[] = {{"TrimRectTransparent", Merged, 0},
                 {"TrimRectTopLeftColour", Merged, 1},
                 {"TrimRectTransparentBordered", Bordered, 0},
                 {"TrimRectTopLeftColourBordered", Bordered, 1}};
    for (const auto& c : cases) {
        const int mode = c.mode;
        const Image which = c.image;
        benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(),
                                     [which, mode](benchmark::State& s) { benchOurs(s, which, mode); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(c.name) + "/libvips").c_str(),
                                     [which, mode](benchmark::State& s) { benchTheirs(s, which, mode); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Once: each run snapshots the 20 layers for undo.
    benchmark::RegisterBenchmark("WholeTrim20Layers/ours", benchWholeTrim)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(1);

    benchmark::Initialize(&argc, argv);
    {
        const std::unique_ptr<Document> document = makeDocument(false);
        image(Merged) = document->model->pixelHolderOfMergedLayers({}, true)->_imageBuffer();
        image(Bordered) = image(Merged)->bufferWithCopyFromArea({0, 0, double(kWidth), double(kHeight)});
        auto* bytes = static_cast<std::uint8_t*>(image(Bordered)->bytes());
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = bytes + std::size_t(y) * image(Bordered)->rowBytes();
            if (y < kHeight / 4 || y >= kHeight * 3 / 4) {
                std::memset(row, 0, std::size_t(kWidth) * 4);
                continue;
            }
            std::memset(row, 0, std::size_t(kWidth / 4) * 4);
            std::memset(row + std::size_t(kWidth * 3 / 4) * 4, 0, std::size_t(kWidth / 4) * 4);
        }
    }
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMerged 4000 x 3000 of 20 layers, 8 threads, ratio ours/libvips (medians ± standard deviations):\n");
    for (const auto& c : cases) {
        const std::string oursName = std::string(c.name) + "/ours", peerName = std::string(c.name) + "/libvips";
        if (c.image == Bordered)
            reporter.printRatio(c.name, oursName, peerName);
        else if (reporter.medianOf(oursName) > 0)
            std::printf("  %s: ours %s ms, vips_find_trim's full pass %s ms (no ratio: content on every edge ends "
                        "our scan at once)\n",
                        c.name, reporter.describe(oursName).c_str(), reporter.describe(peerName).c_str());
        platform::Rect found;
        const platform::Rect mine = ours(c.image, c.mode);
        if (theirs(c.image, c.mode, &found))
            std::printf("  %s: ours (%g, %g, %g, %g), libvips (%g, %g, %g, %g)\n", c.name, mine.origin.x,
                        mine.origin.y, mine.size.width, mine.size.height, found.origin.x, found.origin.y,
                        found.size.width, found.size.height);
    }
    if (reporter.medianOf("WholeTrim20Layers/ours") > 0)
        std::printf("  the whole Trim of the 20 layers (apart, run once): %s ms\n",
                    reporter.describe("WholeTrim20Layers/ours", "%.1f").c_str());

    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
