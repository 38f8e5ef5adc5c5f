// The filter operation on a 4000 × 3000 photo-like layer whose view shows
// 1920 × 1080, timed from the apply call to the view rectangle rendered in
// memory, each beside the bare engine doing the same work in the same
// process: (a) a Gaussian blur of σ 10 previewed at zoom 0.25 (level of
// detail 0.25), (b) a colour matrix previewed at zoom 1, both beside the
// filter rendered over the same captured image and rectangle with a context
// alone; (c) the commit of (a)'s filter beside the bare full-size render
// plus the undo store saving the same region, each undo step kept by the
// document until the next run, as the program's document keeps it. Our
// threads: 8.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "ci/Context.h"
#include "ci/Filter.h"
#include "document/ZVDocument.h"
#include "filters/ZVFilterOperation.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kViewWidth = 1920, kViewHeight = 1080, kThreads = 8;

// What a document window gives the model: the document whose undo manager
// keeps each commit's step, as in the program (without one the step would be
// dropped at once, and dropping it waits for its pixels to reach the store).
class DocumentWindow : public ZVViewWindowController {
public:
    explicit DocumentWindow(ZVDocument* document) : m_document(document) {}
    ZVDocumentUndo* document() const override { return m_document; }
    void imageChanged(const void*) override {}
    ZVViewDocument* viewDocument() override { return nullptr; }
    IMMagickWand* magickWand() override { return &m_document->magickWand(); }

private:
    ZVDocument* m_document;
};

struct Fixture {
    std::unique_ptr<ZVDocument> document;
    std::unique_ptr<DocumentWindow> window;
    std::unique_ptr<ZVView> view;
    std::shared_ptr<IMBitmapLayer> layer;
    ZVLayerPixelsHolder::Pointer original;
};

Fixture& fixture()
{
    static Fixture f = [] {
        IMMagickWand::setCollaborators(
            {.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
        Fixture made;
        made.document = std::make_unique<ZVDocument>();
        IMMagickWand& model = made.document->magickWand();
        model.newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        made.layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
        auto buffer = zvbench::photoBuffer(kWidth, kHeight);
        made.original = ZVLayerPixelsHolder::initWithImageBuffer(buffer);
        made.layer->setMagickWandContainer(made.original);
        made.view = std::make_unique<ZVView>();
        made.window = std::make_unique<DocumentWindow>(made.document.get());
        made.view->setWindowController(made.window.get());
        model.setView(made.view.get());
        return made;
    }();
    return f;
}

// The canvas part a 1920 × 1080 view shows at the zoom, top left, in engine space.
ci::Rect viewRect(float zoom)
{
    const double w = std::min<double>(kWidth, kViewWidth / zoom), h = std::min<double>(kHeight, kViewHeight / zoom);
    return {0, kHeight - h, w, h};
}

std::vector<std::uint8_t>& viewBuffer()
{
    static std::vector<std::uint8_t> bytes(std::size_t(kViewWidth) * kViewHeight * 4);
    return bytes;
}

// The image as the view shows it at the zoom, rendered into memory.
void renderView(const ci::Image& image, float zoom)
{
    const ci::Rect source = viewRect(zoom);
    const ci::Image shown = image.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom));
    const ci::Rect bounds{source.origin.x * zoom, source.origin.y * zoom, std::round(source.size.width * zoom),
                          std::round(source.size.height * zoom)};
    safeRender(IMCIRenderingContext(), shown, viewBuffer().data(), std::size_t(bounds.size.width) * 4, bounds,
               ci::PixelFormat::BGRA8, {});
}

ZVFilterOperation::FilterPointer makeFilter(bool blur, float lod)
{
    if (blur)
        return ci::Filter::filterWithName("CIGaussianBlur", {{"inputRadius", 10.0 * lod}});
    return ci::Filter::filterWithName(
        "CIColorMatrix", {{"inputRVector", ci::Vector(0.9, 0.1, 0, 0)}, {"inputGVector", ci::Vector(0, 0.8, 0.2, 0)}});
}

ci::Image holderImage(const IMBitmapLayer& layer)
{
    auto* holder = dynamic_cast<IMCIImageHolderLayer*>(layer.layerEditor()->layer().get());
    return holder->ciImage();
}

void preview(benchmark::State& state, bool blur, float zoom, bool bare)
{
    Fixture& f = fixture();
    f.view->setZoom(zoom);
    tbb::task_arena arena(kThreads);
    // The first preview captures the layer; later ones reuse it, as a palette's do.
    ZVFilterOperation first(f.document.get(), f.layer, nullptr, {}, blur);
    first.applyCoreImageFilter(makeFilter(blur, first.lodLevel()), true);
    const float lod = first.lodLevel();
    const auto* captured = static_cast<const ci::Image*>(f.layer->layerEditor()->contextObject().get());
    for (auto _ : state) {
        arena.execute([&] {
            if (bare) {
                auto filter = makeFilter(blur, lod);
                ci::Image input = *captured;
                if (lod != 1.0f)
                    input = input.imageByApplyingTransform(ci::AffineTransform::scale(lod, lod));
                filter->setValue(input, "inputImage");
                ci::Image out = filter->outputImage();
                if (lod != 1.0f)
                    out = out.imageByApplyingTransform(ci::AffineTransform::scale(1 / lod, 1 / lod));
                renderView(out, zoom);
            } else {
                ZVFilterOperation operation(f.document.get(), f.layer, nullptr, {}, blur);
                operation.applyCoreImageFilter(makeFilter(blur, operation.lodLevel()), true);
                renderView(holderImage(*f.layer), zoom);
            }
        });
    }
    f.layer->setLayerEditor(nullptr);
}

void commit(benchmark::State& state, bool bare)
{
    Fixture& f = fixture();
    f.view->setZoom(1.0f);
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> bytes(std::size_t(kWidth) * kHeight * 4);
    // The bare commit's undo step, let go with the document's between runs.
    ZVLayerUndoHolder::Pointer holder;
    for (auto _ : state) {
        state.PauseTiming();
        f.layer->setMagickWandContainer(f.original->copy());
        f.document->undoManager()->removeAllActions();
        holder.reset();
        state.ResumeTiming();
        arena.execute([&] {
            if (bare) {
                holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(f.layer, {0, 0, kWidth, kHeight});
                benchmark::DoNotOptimize(holder);
                auto filter = makeFilter(true, 1.0f);
                const auto& pixels = f.layer->layerPixelsHolder();
                filter->setValue(ci::Image::imageWithBitmap(pixels->bytes(), pixels->rowBytes(), kWidth, kHeight,
                                                            ci::PixelFormat::BGRA8),
                                 "inputImage");
                safeRender(IMCIRenderingContext(), filter->outputImage(), bytes.data(), std::size_t(kWidth) * 4,
                           {0, 0, kWidth, kHeight}, ci::PixelFormat::BGRA8, {});
            } else {
                ZVFilterOperation operation(f.document.get(), f.layer, nullptr, {});
                operation.setUndoString("Gaussian Blur");
                operation.applyCoreImageFilter(makeFilter(true, 1.0f));
            }
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("FilterOperation/blur_preview_lod0.25/ours", [](benchmark::State& s) { preview(s, true, 0.25f, false); });
    add("FilterOperation/blur_preview_lod0.25/bare", [](benchmark::State& s) { preview(s, true, 0.25f, true); });
    add("FilterOperation/matrix_preview_zoom1/ours", [](benchmark::State& s) { preview(s, false, 1.0f, false); });
    add("FilterOperation/matrix_preview_zoom1/bare", [](benchmark::State& s) { preview(s, false, 1.0f, true); });
    add("FilterOperation/blur_commit/ours", [](benchmark::State& s) { commit(s, false); });
    add("FilterOperation/blur_commit/bare", [](benchmark::State& s) { commit(s, true); });

    benchmark::Initialize(&argc, argv);
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nA %d x %d layer, a %d x %d view, %d threads (median ms, ours / bare)\n", kWidth, kHeight, kViewWidth,
                kViewHeight, kThreads);
    for (const char* run : {"blur_preview_lod0.25", "matrix_preview_zoom1", "blur_commit"}) {
        const double ours = reporter.medianOf(std::string("FilterOperation/") + run + "/ours");
        const double bare = reporter.medianOf(std::string("FilterOperation/") + run + "/bare");
        if (ours > 0 && bare > 0)
            std::printf("  %-22s %8.1f %8.1f  %.2fx\n", run, ours, bare, ours / bare);
    }
    return 0;
}
