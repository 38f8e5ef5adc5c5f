// Auto Enhance and Equalize on a 6000 × 4000 photo-like layer, 8 threads,
// each beside the bare work on the same pixels in the same process:
// (a) Auto Enhance from the portion read to the premultiplied buffer ready
// for the commit, beside a copy, unpremultiply, two lcms2 transforms
// RGB_8 → Lab_8 → RGB_8 in row bands, one histogram, the stretch and
// premultiply; (b) Equalize's read and histogram beside a plain counting
// loop over the same bytes. The whole Auto Enhance command, commit and undo
// step included, is printed beside them.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "app/ZVShellServices.h"
#include "document/ZVColorProfile.h"
#include "document/ZVDocument.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "imagelib/Premultiply.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <QApplication>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Registers five benchmarks that run two filters of ZVPalleteLessFiltersManager and hand-written
// counterparts over one shared fixture, then prints their medians. The fixture is built once, by
// main before the runs, and ties a document, its model, a view, a window controller and one bitmap
// layer together so that layer portions can be read from the model. Each benchmark does its work
// inside a TBB arena of kThreads slots. wholeCommand changes the fixture's layer, so it sets fresh
// pixels before each pass and is registered after the benchmarks that read that layer.
constexpr int kWidth = 6000, kHeight = 4000, kThreads = 8;
using Histogram = std::array<std::uint64_t, 256>;

// Leads from the view to the document, as its undo side, and to the document's model. Change
// notices end here without any work, and there is no view document to offer.
class DocumentWindow : public ZVViewWindowController {
public:
    explicit DocumentWindow(ZVDocument* document) : m_document(document) {}
    ZVDocumentUndo* document() const override { return m_document; }
    void imageChanged(const void*) override {}
    ZVViewDocument* viewDocument() override { return nullptr; }
    IMMagickWand* magickWand() override { return &m_document->magickWand(); }

private:
    // Borrowed: the fixture owns the document and destroys it after this object.
    ZVDocument* m_document;
};

// Answers all three layer queries with the same layer, so a command that asks the shell what to
// work on gets the fixture's layer.
class SelectedLayer : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return {layer}; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return {layer}; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }
    std::shared_ptr<IMBaseLayer> layer;
};

// Members are destroyed in reverse order: the view goes before the window controller it was given
// as a raw pointer, and that goes before the document it points to. Keep this order when adding
// members.
struct Fixture {
    std::unique_ptr<ZVDocument> document;
    std::unique_ptr<DocumentWindow> window;
    std::unique_ptr<ZVView> view;
    std::shared_ptr<IMBitmapLayer> layer;
    // The untouched pixels. Users either read them or work on a copy, so every pass starts from
    // the same image.
    ZVImageBuffer::Pointer original;
    ZVColorProfile::Pointer profile = ZVColorProfile::initWithGenericRGB();
    SelectedLayer selection;
};

Fixture& fixture()
{
    // Built on the first call and kept until the program ends. Returning the struct by value
    // leaves the raw pointers set below valid, because the objects they point to live on the heap.
    static Fixture f = [] {
        IMMagickWand::setCollaborators(
            {.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
        Fixture made;
        made.document = std::make_unique<ZVDocument>();
        IMMagickWand& model = made.document->magickWand();
        model.newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        // The new image's front layer must be an IMBitmapLayer: the cast gives null for any other
        // type, and the result is dereferenced below.
        made.layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
        made.original = zvbench::photoBuffer(kWidth, kHeight);
        // The layer gets a copy, so a command that changes its pixels leaves the original as the
        // source for the next pass.
        made.layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(made.original->copy()));
        made.view = std::make_unique<ZVView>();
        made.window = std::make_unique<DocumentWindow>(made.document.get());
        made.view->setWindowController(made.window.get());
        model.setView(made.view.get());
        made.selection.layer = made.layer;
        return made;
    }();
    return f;
}

// Adds the threads' histograms bin by bin. Call it only after the parallel loop has returned, when
// no thread is still counting. For one count per pixel the bins then sum to 6000 × 4000 =
// 24,000,000.
Histogram merged(const tbb::enumerable_thread_specific<Histogram>& partial)
{
    Histogram total{};
    for (const Histogram& part : partial)
        for (std::size_t k = 0; k < total.size(); ++k)
            total[k] += part[k];
    return total;
}

// The bare Auto Enhance: one pass to Lab with the histogram, one pass back.
void bareEnhance(ZVImageBuffer& buffer, void* rgbProfile)
{
    // Made on the first call and reused by later ones; null selects lcms2's default white point,
    // D50.
    static cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // One transform serves all bands at once. cmsFLAGS_NOCACHE turns off lcms2's one-pixel cache,
    // so nothing is carried from one pixel to the next. Both transforms are made on each call, so
    // their setup is part of the measured time.
    cmsHTRANSFORM toLab = cmsCreateTransform(rgbProfile, TYPE_RGB_8, lab, TYPE_Lab_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM back = cmsCreateTransform(lab, TYPE_Lab_8, rgbProfile, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    const std::size_t width = buffer.bufferWidth(), height = buffer.bufferHeight(), rowBytes = buffer.rowBytes();
    auto* bytes = static_cast<std::uint8_t*>(buffer.bytes());
    // Three packed bytes per pixel, 72,000,000 for this layer, kept between the two passes. Row y
    // starts at y * width * 3, so bands write separate parts and need no lock.
    std::vector<std::uint8_t> labBytes(width * height * 3);
    tbb::enumerable_thread_specific<Histogram> partial([] { return Histogram{}; });
    // Hands half-open row ranges to the body, with ranges of 16 rows or fewer not split further.
    // It returns only when all bands are done, which lets the code after it read their results.
    const auto bands = [&](auto body) {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, 16),
                          [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
    };
    bands([&](std::size_t first, std::size_t end) {
        std::vector<std::uint8_t> rgb(width * 3);
        Histogram& h = partial.local();
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* row = bytes + y * rowBytes;
            // Describes a single row, changed in place. The buffer holds straight colour from here
            // until the second pass premultiplies it again.
            const imagelib::BufferDescription line{row, 1, width, rowBytes};
            imagelib::unpremultiply(line, line);
            // The buffer stores blue, green, red, alpha while lcms2 is told RGB, so bytes 2, 1, 0
            // become 0, 1, 2. Alpha stays in the row for the later premultiply.
            for (std::size_t x = 0; x < width; ++x)
                rgb[3 * x] = row[4 * x + 2], rgb[3 * x + 1] = row[4 * x + 1], rgb[3 * x + 2] = row[4 * x];
            std::uint8_t* l = labBytes.data() + y * width * 3;
            cmsDoTransform(toLab, rgb.data(), l, cmsUInt32Number(width));
            // Byte 0 of each Lab triple is the lightness; the two colour components are not
            // counted.
            for (std::size_t x = 0; x < width; ++x)
                ++h[l[3 * x]];
        }
    });
    const Histogram h = merged(partial);
    const ZVPalleteLessFiltersManager::EnhanceClip clip = ZVPalleteLessFiltersManager::enhanceClipPoints(h, width, height);
    // The stretch maps lo..hi onto 0..255. With lo 20 and hi 220 the factor is 1.275: 19 becomes
    // 0, 120 becomes 127 (127.5 truncated) and 221 becomes 255. The max with 1 avoids a division
    // by zero when both points coincide.
    const float s = 255.0f / float(std::max(1, clip.hi - clip.lo));
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = v < clip.lo ? 0 : v > clip.hi ? 255 : std::uint8_t(float(v - clip.lo) * s);
    // A separate pass, because the table depends on the lightness of the whole image.
    bands([&](std::size_t first, std::size_t end) {
        std::vector<std::uint8_t> rgb(width * 3);
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* l = labBytes.data() + y * width * 3;
            for (std::size_t x = 0; x < width; ++x)
                l[3 * x] = table[l[3 * x]];
            cmsDoTransform(back, l, rgb.data(), cmsUInt32Number(width));
            std::uint8_t* row = bytes + y * rowBytes;
            // Puts the colours back in blue, green, red order and leaves alpha as it was, which
            // the premultiply below multiplies by.
            for (std::size_t x = 0; x < width; ++x)
                row[4 * x + 2] = rgb[3 * x], row[4 * x + 1] = rgb[3 * x + 1], row[4 * x] = rgb[3 * x + 2];
            const imagelib::BufferDescription line{row, 1, width, rowBytes};
            imagelib::premultiply(line, line);
        }
    });
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(back);
}

void enhance(benchmark::State& state, bool bare)
{
    Fixture& f = fixture();
    // Made before the timed loop, so its setup is not measured. TBB loops started inside execute
    // stay within its slots.
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            if (bare) {
                // bareEnhance overwrites its buffer, so each pass needs its own copy.
                const ZVImageBuffer::Pointer copy = f.original->copy();
                bareEnhance(*copy, f.profile->pReference());
                benchmark::DoNotOptimize(copy->bytes());
            } else {
                const ZVImageBuffer::Pointer portion = f.document->magickWand().selectedPortionOfLayer(f.layer, true);
                benchmark::DoNotOptimize(ZVPalleteLessFiltersManager::enhanceBuffer(*portion, *f.profile));
            }
        });
    }
}

void equalizeHistogram(benchmark::State& state, bool bare)
{
    Fixture& f = fixture();
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            if (bare) {
                // Unpremultiplied luminance of every pixel, counted.
                tbb::enumerable_thread_specific<Histogram> partial([] { return Histogram{}; });
                const auto* bytes = static_cast<const std::uint8_t*>(f.original->bytes());
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kHeight, 16), [&](const auto& r) {
                    Histogram& h = partial.local();
                    for (std::size_t y = r.begin(); y < r.end(); ++y) {
                        const std::uint8_t* p = bytes + y * f.original->rowBytes();
                        for (int x = 0; x < kWidth; ++x, p += 4) {
                            const int a = p[3];
                            // Rounds to nearest by adding half of alpha: c 64 with a 128 gives
                            // (16320 + 64) / 128 = 128. A colour above its alpha is capped at 255,
                            // and alpha 0 gives 0 instead of a division by zero.
                            const auto un = [a](int c) { return a ? std::min(255, (c * 255 + a / 2) / a) : 0; };
                            // The weights sum to 1, so the truncated luminance stays within the
                            // 256 bins. p[2] is red and p[0] blue.
                            ++h[std::size_t(0.3 * un(p[2]) + 0.59 * un(p[1]) + 0.11 * un(p[0]))];
                        }
                    }
                });
                benchmark::DoNotOptimize(merged(partial));
            } else {
                // The portion as the command reads it.
                const auto portion = f.document->magickWand().selectedPortionOfLayerForReading(f.layer, false);
                benchmark::DoNotOptimize(ZVPalleteLessFiltersManager::equalizeClipOfPortion(*portion));
            }
        });
    }
}

void wholeCommand(benchmark::State& state)
{
    Fixture& f = fixture();
    // The manager gets the document directly but finds its layers through this service, so the
    // selection must be installed before the command runs. It is taken out again after the loop.
    ZVShellService<ZVShellLayers>::install(&f.selection);
    ZVPalleteLessFiltersManager manager;
    manager.setCurrentDocument(f.document.get());
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        // The previous pass left enhanced pixels on the layer; without fresh ones each pass would
        // enhance its own output. Making the copy is kept out of the timing.
        state.PauseTiming();
        f.layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(f.original->copy()));
        state.ResumeTiming();
        arena.execute([&] { manager.applyEnhanceFilterWithThread(); });
        // The undo steps are dropped outside the timing.
        state.PauseTiming();
        f.document->undoManager()->removeAllActions();
        state.ResumeTiming();
    }
    ZVShellService<ZVShellLayers>::install(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Caps TBB at kThreads for the whole process while this object lives, including work outside
    // the arenas such as building the fixture.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
        // Wall time is used because the work is spread over worker threads, which the calling
        // thread's CPU time would miss.
        return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("PalleteLess/auto_enhance_pixels/ours", [](benchmark::State& s) { enhance(s, false); });
    add("PalleteLess/auto_enhance_pixels/bare", [](benchmark::State& s) { enhance(s, true); });
    add("PalleteLess/equalize_histogram/ours", [](benchmark::State& s) { equalizeHistogram(s, false); });
    add("PalleteLess/equalize_histogram/bare", [](benchmark::State& s) { equalizeHistogram(s, true); });
    // Keep this last: it leaves enhanced pixels on the layer that auto_enhance_pixels/ours and
    // equalize_histogram/ours read.
    add("PalleteLess/auto_enhance_command/ours", wholeCommand);

    benchmark::Initialize(&argc, argv);
    // Builds the fixture now, so that its cost does not fall into the first benchmark that asks
    // for it.
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nA %d x %d layer, %d threads (median ms, ours / bare)\n", kWidth, kHeight, kThreads);
    for (const char* run : {"auto_enhance_pixels", "equalize_histogram"}) {
        const double ours = reporter.medianOf(std::string("PalleteLess/") + run + "/ours");
        const double bare = reporter.medianOf(std::string("PalleteLess/") + run + "/bare");
        // A row needs both medians, so the ratio never divides by zero.
        if (ours > 0 && bare > 0)
            std::printf("  %-22s %8.1f %8.1f  %.2fx\n", run, ours, bare, ours / bare);
    }
    std::printf("  %-22s %8.1f  (the whole command, commit and undo step included)\n", "auto_enhance_command",
                reporter.medianOf("PalleteLess/auto_enhance_command/ours"));
    return 0;
}
