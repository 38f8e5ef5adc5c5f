// The press of the Brush tool on a 10000 × 10000 layer, from mouse-down to
// the first dab of its click: the tool's surface over the layer, the layer's
// editor and brush layer, the brush placed, and the click's dab laid into
// the fresh surface, with a round brush of radius 50 and one of radius 300.
// Beside it, as the peer: a libmypaint brush of the same settings laying the
// same click into libmypaint's fixed tiled surface of the same size, made
// after the press as our surface is. Threads pinned to 8 (our arena,
// libmypaint's OpenMP). Run under Xvfb: the canvas is a real view.

// oneTBB before Qt: Qt defines emit.
#include <tbb/global_control.h>

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/MyPaintBridge.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVPaintingBrush.h"
#include "render/ZVView.h"
#include "render/ZVViewEvent.h"
#include "render/ZVViewCollaborators.h"

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <chrono>
#include <memory>

namespace {

constexpr int kSide = 10000;
constexpr int kThreads = 8;
using Clock = std::chrono::steady_clock;

// Forwards to the engine and notes when the first dab arrives.
class FirstDabEngine : public ZVBrushEngine {
public:
    // Takes ownership of the wrapped engine, which must not be null: each call below goes straight
    // through it.
    explicit FirstDabEngine(std::unique_ptr<ZVBrushEngine> engine) : m_engine(std::move(engine)) {}
    void setBaseValueOfID(int setting, float value) override { m_engine->setBaseValueOfID(setting, value); }
    float getBaseValueOfID(int setting) const override { return m_engine->getBaseValueOfID(setting); }
    void setMappingNumberOfID(int setting, int input, int number) override
    {
        m_engine->setMappingNumberOfID(setting, input, number);
    }
    void setMappingPointOfID(int setting, int input, int index, MappingPoint xy) override
    {
        m_engine->setMappingPointOfID(setting, input, index, xy);
    }
    int statesCount() const override { return m_engine->statesCount(); }
    void setStateOfID(int state, float value) override { m_engine->setStateOfID(state, value); }
    float getStateOfID(int state) const override { return m_engine->getStateOfID(state); }
    void newStroke() override { m_engine->newStroke(); }
    // The engine draws into a local wrapper in place of the tool's surface, which is how the dab
    // is seen without changing engine or tool. The wrapper dies when this call returns, so the
    // wrapped engine must not hold on to the surface it is given.
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override
    {
        Noting noting(surface);
        m_engine->strokeTo(x, y, pressure, dTime, noting);
    }
    double getActualRadius() const override { return m_engine->getActualRadius(); }
    // The copy is wrapped again; a bare copy of the inner engine would paint without being noted.
    std::unique_ptr<ZVBrushEngine> copy() const override
    {
        return std::make_unique<FirstDabEngine>(m_engine->copy());
    }

    // Static, so a dab is noted whichever instance lays it, the original or a copy. The zero time
    // point means no dab yet. It has no synchronisation, so the dab has to be laid on the thread
    // that later reads it.
    static inline Clock::time_point firstDab{};

private:
    class Noting : public ZVBrushEngineSurface {
    public:
        explicit Noting(ZVBrushEngineSurface& surface) : m_surface(surface) {}
        bool drawAtPoint(double x, double y, double radius, float red, float green, float blue, float opaque,
                         float hardness, float alphaEraser) override
        {
            // The surface lays the dab before the clock is read, so the noted time includes the
            // dab itself. Later dabs of the same press leave the first time in place.
            const bool drawn = m_surface.drawAtPoint(x, y, radius, red, green, blue, opaque, hardness, alphaEraser);
            if (firstDab == Clock::time_point{})
                firstDab = Clock::now();
            return drawn;
        }
        void getColorForPoint(double x, double y, double radius, float& red, float& green, float& blue,
                              float& alpha) override
        {
            m_surface.getColorForPoint(x, y, radius, red, green, blue, alpha);
        }

    private:
        ZVBrushEngineSurface& m_surface;
    };

    std::unique_ptr<ZVBrushEngine> m_engine;
};

// Both benchmarks build their brush here, so the two sides differ in the surface and the route to
// it, not in the brush settings.
ZVPaintingBrush::Pointer brushOfRadius(int radius, std::unique_ptr<ZVBrushEngine> engine)
{
    auto brush = ZVPaintingBrush::init(std::move(engine));
    brush->setBaseValueOfID(3, float(radius));
    return brush;
}

// Hands the tool a brush chosen by the benchmark; it must be set before the mouse goes down.
class PressTool : public ZVBrushTool {
public:
    ZVPaintingBrush::Pointer brush;

protected:
    ZVPaintingBrush::Pointer brushForStroke() override { return brush; }
};

struct Canvas : ZVViewWindowController {
    std::unique_ptr<IMMagickWand> model;
    std::shared_ptr<IMBitmapLayer> layer;
    ZVView* view = nullptr;

    void imageChanged(const void*) override {}
    ZVViewDocument* viewDocument() override { return nullptr; }
    IMMagickWand* magickWand() override { return model.get(); }
};

// Built on the first call, which needs a running QApplication because it shows a widget. The
// object is never deleted, so the raw pointer in the editing source stays valid and no widget is
// destroyed after the application.
Canvas& canvas()
{
    static Canvas* made = [] {
        auto* c = new Canvas;
        c->model = std::make_unique<IMMagickWand>();
        c->model->newImageWithSize({1, 1}, 72, 1, nullptr, true);
        c->model->setImageSize({kSide, kSide});
        // Leaves the layer inserted below as the root's only sublayer.
        c->model->rootLayer()->removeAllSublayers();
        // Untouched pages of the layer cost nothing: the press never reads them.
        const ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({kSide, kSide}, false);
        c->layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                        QStringLiteral("Layer"));
        c->model->rootLayer()->insertSublayer(c->layer, 0);
        ZVLayerEditor::setLayerForEditingSource([c] { return c->layer; });
        c->view = new ZVView;
        c->view->setWindowController(c);
        c->view->setBaseSize({double(kSide), double(kSide)});
        c->view->awakeFromNib();
        c->view->resize(1920, 1080);
        c->view->show();
        // Showing a widget only asks for a window. Events are pumped, at most 10 ms a turn, until
        // the window exists and is exposed, so that no press meets a view still waiting to appear.
        while (!c->view->windowHandle() || !c->view->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return c;
    }();
    return *made;
}

ZVViewEvent press(ZVViewEvent::Type type, platform::Point at)
{
    ZVViewEvent event;
    event.type = type;
    event.locationInView = at;
    return event;
}

// Times from just before the mouse-down to the end of the first dab; whatever the tool does after
// that dab, and the mouse-up, stay outside.
void BM_OursPressToFirstDab(benchmark::State& state)
{
    Canvas& c = canvas();
    PressTool tool;
    // The first dab's time is read as soon as the mouse-down returns, so the stroke must have run
    // by then.
    tool.setRunsStrokeThread(false);
    const platform::Point at{5000, 5000};
    for (auto _ : state) {
        tool.brush = brushOfRadius(int(state.range(0)), std::make_unique<FirstDabEngine>(
                                                            std::make_unique<mypaintbridge::Engine>()));
        // Without this reset the previous press's time would remain, and the difference to the new
        // start would be negative.
        FirstDabEngine::firstDab = {};
        const Clock::time_point start = Clock::now();
        tool.mouseDownAt(at, 0, press(ZVViewEvent::Type::LeftMouseDown, at), *c.view);
        if (FirstDabEngine::firstDab == Clock::time_point{}) {
            state.SkipWithError("the press laid no dab");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(FirstDabEngine::firstDab - start).count());
        tool.mouseUpAt(at, 0, press(ZVViewEvent::Type::LeftMouseUp, at), *c.view);
        // Drops the editor the press left on the layer, so the next iteration has to set one up
        // again.
        c.layer->setLayerEditor(nullptr);
    }
}

void BM_LibmypaintPressToFirstDab(benchmark::State& state)
{
    // The TBB limit set in main does not reach OpenMP, so the peer's threads are set here.
    omp_set_num_threads(kThreads);
    for (auto _ : state) {
        auto brush = brushOfRadius(int(state.range(0)), std::make_unique<mypaintbridge::Engine>());
        // A borrowed handle: the brush owns the engine behind it and must outlive its use. The
        // cast holds because the engine was made as this type one line above.
        MyPaintBrush* peer = static_cast<mypaintbridge::Engine&>(brush->engine()).handle();
        const Clock::time_point start = Clock::now();
        // Inside the timed part, since our press also has to make its surface.
        MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
        MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
        mypaint_brush_new_stroke(peer);
        mypaint_surface_begin_atomic(surface);
        mypaint_brush_stroke_to(peer, surface, 5000, 5000, 1, 0, 0, 0);
        // Motion is measured between successive events, so a second one follows half a pixel to
        // the right, from x 5000 to 5000.5, at the same full pressure.
        mypaint_brush_stroke_to(peer, surface, 5000.5f, 5000, 1, 0, 0, 0);
        MyPaintRectangle roi{};
        // The tiled surface queues dabs and works them into its tiles here, so the clock may only
        // be read afterwards. The changed area it reports is not needed.
        mypaint_surface_end_atomic(surface, &roi);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        mypaint_surface_unref(surface);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The data and configuration paths point into a temporary folder, deleted when main returns.
    // The variables are set before the application starts, so that start-up code already finds
    // them.
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
    qputenv("ZANVORA_CONFIG_DIR", folder.filePath("config").toLocal8Bit());
    qputenv("LP_NUM_THREADS", QByteArray::number(kThreads));
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // second converts to it.
    for (const auto& [name, function] : {std::pair{"BM_OursPressToFirstDab", &BM_OursPressToFirstDab},
                                         {"BM_LibmypaintPressToFirstDab", &BM_LibmypaintPressToFirstDab}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(50)
            ->Arg(300)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    canvas();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
