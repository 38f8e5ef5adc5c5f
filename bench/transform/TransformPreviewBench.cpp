// One step of the transform's live preview on a 4000 × 3000 photo-like
// layer: the controller's update (a new filter handed to the layer's
// editor) and the render of the 1920 × 1080 view into memory, at zoom 1 and
// 0.5, for the affine path (30°, scale 0.8) and the perspective path (a
// keystone), each without a selection and with one covering most of the
// layer (each step then also renders the selection's copy and rebuilds the
// mask). Each beside the render of the same view with the layer
// untransformed. The view is set to show that rectangle, since a step's
// selection covers what the view shows. 8 threads; every step moves the box
// by one pixel so no two steps are the same.
//
// Then OK on the same layer rotated by 30° and scaled by 0.8, from okAction
// until the pixels are written and the document step stored, beside the sum
// of its parts timed alone: the final rendering of the layer into a buffer
// and one snapshot of it into the undo store.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "ci/Context.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"
#include "tools/ZVSelectionController.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformOperation.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Benchmarks the live preview of a transform and its final OK on one shared document, view and
// controller that fixture() builds once. step() feeds a test operation new control points, has the
// controller update the layer's editor and renders the view into memory; untransformed() does the
// same render without an editor as the baseline. commit() times either okAction or the snapshot
// and final render on their own. As the runs share the layer, each one that puts an editor on it
// takes it off again before the next. main() registers the cases, runs them and prints medians and
// ratios.
constexpr int kWidth = 4000, kHeight = 3000, kViewWidth = 1920, kViewHeight = 1080, kThreads = 8;

// The window's part the view and the controller ask: the model, and redraws that do nothing.
class BenchWindow final : public ZVViewWindowController {
public:
    // Keeps a reference to the model, so the document that owns the model must outlive this
    // window.
    explicit BenchWindow(IMMagickWand& model) : m_model(model) {}
    ZVViewDocument* viewDocument() override { return nullptr; }
    ZVDocumentUndo* document() const override { return documentShown; }
    // Null until fixture() sets it after construction; document() hands it out as the document
    // that holds the undo steps.
    ZVDocumentUndo* documentShown = nullptr;
    IMMagickWand* magickWand() override { return &m_model; }
    void imageChanged(const void*) override {}

private:
    IMMagickWand& m_model;
};

// Reports a stored size and angle instead of working them out from its control points. The caller
// therefore has to set both to the same shape: 3200 × 2400 at 30° goes with boxPoints(0.8, 30,
// dx).
class AffineOperation final : public ZVTransformOperation, public ZVTransformAffineInfoProtocol {
public:
    QString operationID() const override { return QStringLiteral("AffineOperation"); }
    int typeTag() const override { return kTypeFree; }
    double currentWidth() const override { return width; }
    double currentHeight() const override { return height; }
    double currentAngle() const override { return angle; }
    double width = 0, height = 0, angle = 0;
};

// Has no affine numbers to offer: a keystone has no single width, height or angle, so its shape is
// carried by the control points alone.
class PerspectiveOperation final : public ZVTransformOperation {
public:
    QString operationID() const override { return QStringLiteral("PerspectiveOperation"); }
    int typeTag() const override { return kTypePerspective; }
};

// The window, view and controller hold plain pointers or references to one another and to the
// document. They are held through pointers so that their addresses stay the same when the struct
// is moved out of the function that fills it.
struct Fixture {
    std::unique_ptr<ZVDocument> document;
    std::unique_ptr<BenchWindow> window;
    std::unique_ptr<ZVView> view;
    std::shared_ptr<IMBitmapLayer> layer;
    // Not owned here: it points at the selection controller the model uses.
    ZVSelectionController* selection = nullptr;
    std::unique_ptr<ZVTransformController> controller;
    // The holder with the photo's pixels as first installed. commit() gives the layer a copy of it
    // before each run, since OK replaces what the layer shows.
    ZVLayerPixelsHolder::Pointer original;
};

// Made once and never destroyed: the view must not outlive the application.
Fixture& fixture()
{
    static Fixture& f = *new Fixture([] {
        // Has to come before the document is made, because its model gets its renderer and
        // selection controller from these makers; renderView() and the cast below rely on those
        // concrete types.
        IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        .makeSelectionController = [] { return ZVSelectionController::create(); }});
        Fixture made;
        made.document = std::make_unique<ZVDocument>();
        IMMagickWand& model = made.document->magickWand();
        model.newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        made.layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
        auto buffer = zvbench::photoBuffer(kWidth, kHeight);
        // The new image's first layer gets the generated photo as its pixels, in place of the
        // blank ones.
        made.layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        made.window = std::make_unique<BenchWindow>(model);
        made.window->documentShown = made.document.get();
        made.original = made.layer->layerPixelsHolder();
        made.view = std::make_unique<ZVView>();
        made.view->setWindowController(made.window.get());
        made.view->setBaseSize({kWidth, kHeight});
        // The link is needed both ways: the view reaches the model through its window controller,
        // and the model is told its view here.
        model.setView(made.view.get());
        made.selection = dynamic_cast<ZVSelectionController*>(model.selectionController());
        made.controller = std::make_unique<ZVTransformController>(made.view.get());
        return made;
    }());
    return f;
}

// The canvas part a 1920 × 1080 view shows at the zoom, about the middle, in engine space.
ci::Rect viewRect(float zoom)
{
    // Zoom 1 gives 1920 × 1080 at (1040, 960); zoom 0.5 gives 3840 × 2160 at (80, 420). Both lie
    // inside the 4000 × 3000 layer, so the view is filled at either zoom.
    const double w = kViewWidth / zoom, h = kViewHeight / zoom;
    return {std::round((kWidth - w) / 2), std::round((kHeight - h) / 2), w, h};
}

std::vector<std::uint8_t>& viewBuffer()
{
    // Made at the first render and reused by later ones, so they do not pay for an allocation.
    static std::vector<std::uint8_t> bytes(std::size_t(kViewWidth) * kViewHeight * 4);
    return bytes;
}

// Renders in two spaces: the composite is asked for in canvas units, then scaled by the zoom, so
// the bounds must be scaled too. At zoom 0.5 the canvas origin (80, 420) becomes (40, 210), while
// the size stays 1920 × 1080 to match the buffer.
void renderView(float zoom)
{
    Fixture& f = fixture();
    const ci::Rect visible = viewRect(zoom);
    auto* renderer = dynamic_cast<ZVRenderer*>(f.document->magickWand().renderer());
    const ci::Image composite = renderer->viewImageForVisibleRect(visible, zoom);
    const ci::Image shown = composite.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom));
    const ci::Rect bounds{std::round(visible.origin.x * zoom), std::round(visible.origin.y * zoom), kViewWidth,
                          kViewHeight};
    safeRender(IMCIRenderingContext(), shown, viewBuffer().data(), std::size_t(kViewWidth) * 4, bounds,
               ci::PixelFormat::BGRA8, {});
}

// Nine points of a box about the layer's centre, shifted by dx: four corners and four edge middles
// in turn round the outline, then the centre at index 8. The angle is negated, so positive degrees
// turn clockwise with y up. For scale 0.8 and 30° the half sizes are 1600 and 1200, and point 0
// lands at about (14.4, 1260.8).
ZVTransformOperation::Points boxPoints(double scale, double degrees, double dx)
{
    const double cx = kWidth / 2.0 + dx, cy = kHeight / 2.0;
    const double r = -degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    const double hw = kWidth * scale / 2, hh = kHeight * scale / 2;
    const double offsets[9][2] = {{-hw, -hh}, {-hw, 0}, {-hw, hh}, {0, hh}, {hw, hh}, {hw, 0}, {hw, -hh}, {0, -hh}, {0, 0}};
    ZVTransformOperation::Points points{};
    for (int i = 0; i < 9; ++i)
        points[i] = {cx + offsets[i][0] * c - offsets[i][1] * s, cy + offsets[i][0] * s + offsets[i][1] * c};
    return points;
}

ZVTransformOperation::Points keystone(double dx)
{
    ZVTransformOperation::Points points = boxPoints(1, 0, dx);
    // Indices 2 and 4 are the two corners at y = 3000. Drawing each in by 400 narrows that edge
    // from 4000 to 3200 pixels, which no affine map of the rectangle can do.
    points[2].x += 400, points[4].x -= 400;
    return points;
}

enum class Path { Affine, Perspective };

// The view set to show the rectangle the steps render.
void showViewRect(float zoom)
{
    Fixture& f = fixture();
    f.view->setZoom(zoom);
    f.view->updateFrameWithNewZoomValue();
    f.view->resize(kViewWidth, kViewHeight);
    const ci::Rect visible = viewRect(zoom);
    // The origin is negative because the frame slides under the window: at zoom 0.5 it is (-40,
    // -210). It is set last, after the zoom and size changes, and rounded as in renderView() so
    // both show the same pixels.
    f.view->setFrameOrigin({-std::round(visible.origin.x * zoom), -std::round(visible.origin.y * zoom)});
}

// Runs one preview case. The operation and the controller must get the same layer list, and the
// operation its view, rectangle and layer information, before the controller is given the
// operation and the loop starts.
void step(benchmark::State& state, Path path, float zoom, bool withSelection)
{
    Fixture& f = fixture();
    showViewRect(zoom);
    tbb::task_arena arena(kThreads);
    ZVLayerList layers{f.layer};
    if (withSelection) {
        // Leaves out 100 pixels on each side: 3800 × 2800, about 89% of the layer.
        f.selection->_selectRect({100, 100, kWidth - 200, kHeight - 200}, IMSelectionServices::kModeNew);
        f.selection->_clearSelectionLayer();
        // The selection's layer goes in front, since the box below is taken from the first layer
        // of the list.
        layers.insert(layers.begin(), f.selection->selectionLayer());
    }
    std::shared_ptr<ZVTransformOperation> operation;
    std::shared_ptr<AffineOperation> affine;
    if (path == Path::Affine) {
        affine = std::make_shared<AffineOperation>();
        affine->width = kWidth * 0.8, affine->height = kHeight * 0.8, affine->angle = 30;
        operation = affine;
    } else {
        operation = std::make_shared<PerspectiveOperation>();
    }
    operation->setZVView(f.view.get());
    const platform::Rect box = withSelection ? layers.front()->layerRect() : f.layer->layerRect();
    operation->initControlPointsWithRect(box);
    operation->initLayersTransformInfoWithLayers(layers, box, false, true, platform::zeroRect);
    f.controller->setLayersToTransform(layers);
    f.controller->setActiveOperation(operation);

    int frame = 0;
    for (auto _ : state) {
        // Alternates 0 and 1, so each step differs from the one before without the box drifting
        // away over many iterations.
        const double dx = frame++ % 2;
        operation->copyControlPoints(path == Path::Affine ? boxPoints(0.8, 30, dx) : keystone(dx), 1);
        // Both the update and the render run inside the arena, so the two together are held to 8
        // threads.
        arena.execute([&] {
            f.controller->updateActiveOperationTransformWithInfo({});
            renderView(zoom);
        });
    }
    // The fixture outlives this run. Without this the next case would start with this editor on
    // the layer; the dirty mark makes the layer be drawn from its own pixels again.
    f.controller->setActiveOperation(nullptr);
    f.layer->setLayerEditor(nullptr);
    f.layer->setDirty(true);
    if (withSelection)
        f.selection->_deselect();
}

void untransformed(benchmark::State& state, float zoom)
{
    Fixture& f = fixture();
    showViewRect(zoom);
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        // Nothing else changes between iterations, so the mark is what tells the renderer that the
        // layer has to be drawn anew.
        f.layer->setDirty(true);
        arena.execute([&] { renderView(zoom); });
    }
}

// The operation of the OK runs, over the whole layer as it was.
std::shared_ptr<AffineOperation> rotatedOperation()
{
    Fixture& f = fixture();
    auto operation = std::make_shared<AffineOperation>();
    operation->width = kWidth * 0.8, operation->height = kHeight * 0.8, operation->angle = 30;
    operation->setZVView(f.view.get());
    // Reads the layer's rectangle as it is now, so commit() must restore the layer's pixels and
    // origin before calling this.
    operation->initControlPointsWithRect(f.layer->layerRect());
    operation->initLayersTransformInfoWithLayers({f.layer}, f.layer->layerRect(), false, true, platform::zeroRect);
    operation->copyControlPoints(boxPoints(0.8, 30, 0), 1);
    return operation;
}

// Times okAction, or with `parts` the undo snapshot and the final render by themselves. Both
// variants share the same untimed setup, so their difference is what OK costs beyond those two.
void commit(benchmark::State& state, bool parts)
{
    Fixture& f = fixture();
    f.view->setZoom(1.0f);
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts back pixels and origin, so that an iteration does not transform the result of the
        // previous one.
        f.layer->setMagickWandContainer(f.original->copy());
        f.layer->setLayerOrigin({0, 0});
        f.layer->setDirty(true);
        // Drops the steps stored by earlier iterations, which would otherwise pile up with their
        // snapshots.
        f.document->_realUndoManager()->removeAllActions();
        const auto operation = rotatedOperation();
        f.controller->setLayersToTransform({f.layer});
        f.controller->setActiveOperation(operation);
        if (parts) {
            // The editor's final filter, built as the preview builds it.
            f.controller->updateActiveOperationTransformWithInfo(
                {{ZVTransformController::ForceOKrenderingKey, true}});
        }
        state.ResumeTiming();
        arena.execute([&] {
            if (parts) {
                const ZVLayerUndoHolderGroup::Pointer group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers({f.layer});
                benchmark::DoNotOptimize(group);
                const auto filter = f.layer->layerEditor()->filter();
                const auto& pixels = f.layer->layerPixelsHolder();
                // The filter built by the controller is given the layer's full pixels as input, so
                // the whole layer is rendered and not just a view. The fixed size holds because
                // the layer was just reset to the original's copy.
                filter->setValue(ci::Image::imageWithBitmap(pixels->bytes(), pixels->rowBytes(), kWidth, kHeight,
                                                            ci::PixelFormat::BGRA8),
                                 "inputImage");
                const ci::Image out = filter->outputImage();
                // The output is sized by its own extent, rounded out to whole pixels, not by the
                // layer: a 3200 × 2400 box turned by 30° spans about 3971 × 3678 pixels, taller
                // than the layer's 3000.
                const ci::Rect extent = ci::pixelsTouchedBy(out.extent()).toRect();
                bytes.resize(std::size_t(extent.size.width) * std::size_t(extent.size.height) * 4);
                safeRender(IMCIRenderingContext(), out, bytes.data(), std::size_t(extent.size.width) * 4, extent,
                           ci::PixelFormat::BGRA8, {});
            } else {
                f.controller->okAction(nullptr);
            }
        });
        state.PauseTiming();
        f.layer->setLayerEditor(nullptr);
        f.controller->setActiveOperation(nullptr);
        // The timer must be running when an iteration ends, as the next one starts by pausing it.
        state.ResumeTiming();
    }
}

// Builds the label both for registering a case and for finding its median later, so the two cannot
// drift apart, as in "TransformPreview/affine/zoom0.5/selection". The longest label has 46
// characters, well within the buffer.
std::string name(const char* path, float zoom, bool selection)
{
    char text[96];
    std::snprintf(text, sizeof text, "TransformPreview/%s/zoom%.1f/%s", path, zoom, selection ? "selection" : "plain");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before fixture() makes the view, which is a widget.
    QApplication application(argc, argv);
    // The limit lasts as long as this object, so it has to stay in scope until the benchmarks have
    // run.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    const auto add = [](const std::string& label, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark(label.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const float zoom : {1.0f, 0.5f}) {
        add(name("untransformed", zoom, false), [zoom](benchmark::State& s) { untransformed(s, zoom); });
        for (const bool selection : {false, true}) {
            // Captured by value: the cases run after these loops have ended.
            add(name("affine", zoom, selection), [=](benchmark::State& s) { step(s, Path::Affine, zoom, selection); });
            add(name("perspective", zoom, selection),
                [=](benchmark::State& s) { step(s, Path::Perspective, zoom, selection); });
        }
    }

    add("TransformOK/ours", [](benchmark::State& s) { commit(s, false); });
    add("TransformOK/parts", [](benchmark::State& s) { commit(s, true); });

    benchmark::Initialize(&argc, argv);
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nOne preview step: a %d x %d layer, a %d x %d view, %d threads (median ms; x untransformed)\n", kWidth,
                kHeight, kViewWidth, kViewHeight, kThreads);
    for (const float zoom : {1.0f, 0.5f}) {
        const double plain = reporter.medianOf(name("untransformed", zoom, false));
        std::printf("  zoom %.1f untransformed %8.1f\n", zoom, plain);
        for (const char* path : {"affine", "perspective"})
            for (const bool selection : {false, true}) {
                const double ours = reporter.medianOf(name(path, zoom, selection));
                // A row needs both medians, for instance when a filter on the command line left
                // one case out; this also keeps the division away from zero.
                if (ours > 0 && plain > 0)
                    std::printf("  zoom %.1f %-12s %-9s %8.1f  %.2fx\n", zoom, path, selection ? "selection" : "plain",
                                ours, ours / plain);
            }
    }
    // A ratio near 1 means okAction costs little more than its snapshot and render.
    const double ok = reporter.medianOf("TransformOK/ours"), parts = reporter.medianOf("TransformOK/parts");
    if (ok > 0 && parts > 0)
        std::printf("  OK, 30 degrees, scale 0.8: %8.1f  parts alone %8.1f  %.2fx\n", ok, parts, ok / parts);
    return 0;
}
