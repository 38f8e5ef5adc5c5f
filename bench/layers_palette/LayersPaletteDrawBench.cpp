// The layers palette drawing a large document on the GUI thread: 1000 layers
// (ten groups, open, a mask on every other layer, thumbnails made) in a
// 270 × 600 palette. Timed: a reload with the selection refresh and one
// repaint of the list, and a repaint after the thumbnails changed. No peer
// library does this work; the target is one 60 Hz frame (16.7 ms) each.
// Run under Xvfb.

#include "controls/UmbraPanel.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The palette is built once from these sizes, before the runs, and both benchmarks then redraw
// that same window. Each group takes a row of its own beside its 99 layers, so 10 × (99 + 1) gives
// 1000 rows.
constexpr int kGroups = 10;
constexpr int kLayersPerGroup = 99;
// Layers are 300 × 200 with origins up to (299, 199), so the furthest edges, 599 and 399, stay
// inside this canvas.
constexpr platform::Size kImageSize{600, 400};

// The band is 50 rows high and starts at index % 150, so the lowest one covers rows 149 to 198 and
// stays inside the 200 rows. Colours and origin also follow the index, which makes neighbouring
// layers differ.
IMBitmapLayer::Pointer generatedLayer(int index)
{
    auto buffer = ZVImageBuffer::initWithSize({300, 200});
    auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
    // A band of opaque colour whose place moves with the index.
    for (std::size_t y = std::size_t(index % 150); y < std::size_t(index % 150) + 50; ++y)
        for (std::size_t x = 0; x < 300; ++x) {
            // Rows are stepped by rowBytes because a row may be longer than its 300 × 4 bytes of
            // pixels.
            std::uint8_t* pixel = bytes + y * buffer->rowBytes() + x * 4;
            // The casts wrap modulo 256: index 40 gives 280, stored as 24.
            pixel[0] = std::uint8_t(index * 7);
            pixel[1] = std::uint8_t(index * 13);
            pixel[2] = std::uint8_t(255 - index);
            pixel[3] = 255;
        }
    auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                      QStringLiteral("Layer %1").arg(index));
    layer->setLayerOrigin({double(index % 300), double(index % 200)});
    if (index % 2 == 0) {
        layer->setLayerMask(IMBitmapLayerMask::newLayerMask());
        layer->setIsLinkedWithMask(true);
    }
    return layer;
}

// The document is owned here; the controller is the shared instance, and this pointer doesn't own
// it.
struct Palette {
    std::shared_ptr<ZVDocument> document;
    ZVLayersController* controller = nullptr;
};

// Built on the first call, which needs a live QApplication and the collaborators that main sets.
// The object is never deleted, so the document is not torn down by static destruction after
// QApplication has gone.
Palette& palette()
{
    static Palette* made = [] {
        auto* shown = new Palette;
        shown->document = std::make_shared<ZVDocument>();
        IMMagickWand& model = shown->document->magickWand();
        model.newImageWithSize(kImageSize, 72, 1, nullptr, true);
        IMRootLayer& root = *model.rootLayer();
        // Whatever layers the new image starts with are dropped, so the list holds just the
        // generated ones.
        root.removeAllSublayers();
        // Runs on across the groups, from 0 to 989, so names don't repeat and 495 layers get a
        // mask.
        int index = 0;
        std::vector<IMGroupLayer::Pointer> groups;
        for (int g = 0; g < kGroups; ++g) {
            auto group = IMGroupLayer::create();
            group->setName(QStringLiteral("Group %1").arg(g));
            for (int i = 0; i < kLayersPerGroup; ++i)
                group->addSublayer(generatedLayer(index++));
            root.addSublayer(group);
            groups.push_back(group);
        }
        // Every thumbnail made before the timing.
        for (const auto& layer : model.layersList()) {
            layer->thumbnailWithImageSize(kImageSize, nullptr);
            // A mask has a thumbnail of its own, made separately from its layer's. Layers that
            // can't carry a mask fail the cast and are passed over.
            if (const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get()))
                if (maskable->layerMask())
                    maskable->layerMask()->thumbnailWithImageSize(kImageSize, nullptr);
        }
        // The window controllers have to exist before the main window is asked for below.
        shown->document->makeWindowControllers();
        shown->controller = &ZVLayersController::sharedInstance();
        shown->controller->setMainWindow(shown->document->mainWindowController()->window());
        // Rows inside a closed group are not shown, so each group is opened to bring its 99 layers
        // into the list.
        for (const auto& group : groups)
            shown->controller->layersOutlineView()->expandItem(*group);
        UmbraPanel* window = shown->controller->window();
        window->resize(270, 600);
        window->show();
        // show() returns before the window system has exposed the window, and the native handle
        // may not exist yet. Painting reaches the screen only once it is exposed, so events are
        // pumped until then.
        while (!window->windowHandle() || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Handles events still queued after exposure, so they don't run during the benchmarks.
        QCoreApplication::processEvents();
        return shown;
    }();
    return *made;
}

void BM_reloadSelectAndRepaint(benchmark::State& state)
{
    ZVLayersController& layers = *palette().controller;
    for (auto _ : state) {
        layers.reloadTable();
        layers.selectionChanged();
        // repaint() paints before it returns, whereas update() would only queue a paint event that
        // falls outside the timed iteration.
        layers.layersOutlineView()->viewport()->repaint();
    }
    // Reported so that a list with closed groups shows up as a smaller row count beside the time.
    state.counters["rows"] = double(layers.layersOutlineView()->numberOfRows());
}

// Leaves out the reload and selection refresh, so the difference from the benchmark above shows
// roughly what those two cost.
void BM_repaintAfterThumbnailsChanged(benchmark::State& state)
{
    ZVLayersController& layers = *palette().controller;
    for (auto _ : state) {
        layers.updateThumbnailOfLayers(nullptr);
        layers.layersOutlineView()->viewport()->repaint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The editor's settings stay untouched.
    QTemporaryDir settings;
    ::setenv("ZANVORA_CONFIG_DIR", QDir(settings.path()).absolutePath().toLocal8Bit().constData(), 1);
    QApplication application(argc, argv);
    // The collaborators and the window factory are installed before palette() runs, since that
    // call creates the model and its windows.
    IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
    ZVViewCollaborators view;
    addDocumentWindowCollaborators(view);
    ZVView::setCollaborators(std::move(view));
    installDocumentWindowFactory();

    // These names are the keys for the medians printed at the end, so a change here must be
    // repeated there.
    for (const auto& [name, function] :
         {std::pair{"LayersPalette/reload+selectionChanged+repaint", &BM_reloadSelectAndRepaint},
          std::pair{"LayersPalette/repaintAfterThumbnailsChanged", &BM_repaintAfterThumbnailsChanged}})
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    // Builds the document and window ahead of the runs, so the first benchmark starts with
    // everything in place.
    palette();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d layers (%d groups, open; a mask on every other layer) in a 270 x 600 palette; target 16.7 ms\n",
                kGroups * (kLayersPerGroup + 1), kGroups);
    for (const char* name :
         {"LayersPalette/reload+selectionChanged+repaint", "LayersPalette/repaintAfterThumbnailsChanged"}) {
        const double ms = reporter.medianOf(name);
        // The limit is inclusive: a median of exactly 16.7 ms still counts as within a frame.
        std::printf("  %-48s %6.2f ms %s\n", name, ms, ms <= 16.7 ? "(within a frame)" : "(over a frame)");
    }
    // The window is hidden while QApplication is still alive; the palette object itself outlives
    // main.
    palette().controller->window()->hide();
    return 0;
}
