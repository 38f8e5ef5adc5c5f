// One snap of a dragged rectangle, as every drag event asks it: a 30000 ×
// 30000 canvas at zoom 0.5 with 1000 layers, 100 guides, 200 slices and a
// shown grid of 30 pixels with 5 subdivisions, every target switched on and
// none in reach (the search never stops early). Beside it, a plain loop
// running the same in-reach test over the same target positions gathered
// beforehand: the lower bound of any snap that visits every target.

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kSide = 30000;
constexpr int kLayers = 1000;
constexpr int kGuides = 100;
constexpr int kSlices = 200;
constexpr float kGridSpace = 30;
constexpr int kSubdivisions = 5;
constexpr float kZoom = 0.5f;
// Off the canvas by more than the grid reaches: no target is in reach.
const platform::Rect kMoving{-5000, -5000, 40, 40};

// Answers the view's questions from memory. Guides are stored in the rulers map under their own
// key, so a map without that key yields an empty list.
class BenchDocument : public ZVViewDocument {
public:
    QVariant rulersDictionaryValueForKey(const QString& key) const override { return rulers.value(key); }
    void setRulersValue(const QVariant& value, const QString& key) override { rulers.insert(key, value); }
    QVariantList guides() const override { return rulers.value(QStringLiteral("ZVGuidesArrayKey")).toList(); }
    std::vector<ZVViewSlice> slices() const override { return sliceList; }

    QVariantMap rulers;
    std::vector<ZVViewSlice> sliceList;
};

// Holds the document by value and owns the model, so one object keeps alive all that the view asks
// for through it.
class BenchWindowController : public ZVViewWindowController {
public:
    void imageChanged(const void*) override {}
    ZVViewDocument* viewDocument() override { return &document; }
    IMMagickWand* magickWand() override { return model.get(); }

    BenchDocument document;
    std::unique_ptr<IMMagickWand> model;
};

struct Scene {
    BenchWindowController controller;
    ZVView* view = nullptr;
    // Every target position on each axis, as the snap visits them.
    std::vector<double> xs, ys;
};

// Builds the scene on the first call and returns the same one after that. It is never deleted, so
// the pointers between view and controller stay valid for the whole run. The model and the two
// position lists are filled side by side: a target added to one must be added to the other, or the
// two benchmarks stop measuring the same work.
Scene& scene()
{
    static Scene* made = [] {
        auto* s = new Scene;
        // The fixed seed repeats the same layout on each run, so timings can be compared.
        std::mt19937 random(7);
        // The margin of 100 exceeds the largest extent of 64, so layers and slices stay inside the
        // canvas: at most 29900 + 64 = 29964.
        std::uniform_real_distribution<double> place(0, kSide - 100);
        std::uniform_int_distribution<int> extent(8, 64);

        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        // These settings are switched on before the view exists, along with the grid's spacing and
        // subdivisions.
        for (const char* key :
             {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToGuides", "ZVSnapToSlices", "ZVSnapToGrid"})
            defaults.setBool(true, QString::fromLatin1(key));
        defaults.setFloat(kGridSpace, QStringLiteral("ZVGridSpaceKey"));
        defaults.setFloat(0, QStringLiteral("ZVGridSpaceUnitKey"));
        defaults.setInteger(kSubdivisions, QStringLiteral("ZVGridSubdivisionsKey"));

        s->controller.model = std::make_unique<IMMagickWand>();
        IMMagickWand& model = *s->controller.model;
        model.newImageWithSize({1, 1}, 72, 1, nullptr, true);
        model.setImageSize({kSide, kSide});
        model.rootLayer()->removeAllSublayers();
        // A rectangle gives three targets an axis: centre, near edge and far edge. The centre is
        // floored in x but rounded in y: an origin of 10 and a length of 15 give 17.5, which
        // becomes 17 in x and 18 in y.
        const auto rectTargets = [s](const platform::Rect& r) {
            const double cx = std::floor(float(r.origin.x + r.size.width / 2));
            const double cy = std::round(float(r.origin.y + r.size.height / 2));
            s->xs.insert(s->xs.end(), {cx, r.origin.x, platform::maxX(r)});
            s->ys.insert(s->ys.end(), {cy, r.origin.y, platform::maxY(r)});
        };
        s->xs = {0, kSide};
        s->ys = {0, kSide};
        for (int i = 0; i < kLayers; ++i) {
            const int w = extent(random), h = extent(random);
            auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({double(w), double(h)})),
                                                              QStringLiteral("layer"));
            layer->setLayerOrigin({std::floor(place(random)), std::floor(place(random))});
            model.rootLayer()->addSublayer(layer);
            // Reads the rectangle back from the layer, so the list follows what the model holds
            // and not the numbers drawn above.
            rectTargets(layer->layerRect());
        }
        QVariantList guides;
        for (int i = 0; i < kGuides; ++i) {
            const double p = std::floor(place(random));
            // Even indices are vertical guides and go to the x list, odd ones to the y list, which
            // makes 50 an axis.
            const bool vertical = i % 2 == 0;
            guides.append(QVariantMap{{QStringLiteral("ZVGuidePositionKey"), p},
                                      {QStringLiteral("ZVGuideOrientationKey"), qint64(vertical)}});
            (vertical ? s->xs : s->ys).push_back(float(p));
        }
        s->controller.document.rulers.insert(QStringLiteral("ZVGuidesArrayKey"), guides);
        s->controller.document.rulers.insert(QStringLiteral("ZVGridVisibleKey"), true);
        for (int i = 0; i < kSlices; ++i) {
            // A braced list is evaluated left to right, so the four draws always come in the order
            // x, y, width, height.
            const platform::Rect r{std::floor(place(random)), std::floor(place(random)), double(extent(random)),
                                   double(extent(random))};
            s->controller.document.sliceList.push_back({i, r});
            rectTargets(r);
        }
        // The grid's lines and subdivisions: origin −30, 1001 lines an axis.
        const qint64 n = qint64(std::ceil(float(kSide / kGridSpace)));
        // Five subdivisions cut a cell into six parts: 30 / 6 = 5 pixels.
        const float sub = kGridSpace / float(kSubdivisions + 1);
        for (qint64 i = 0; i <= n; ++i) {
            // Runs from -30 at i = 0 to 29970 at i = 1000.
            const double line = std::trunc(std::floor(float(i) * kGridSpace) - kGridSpace);
            s->xs.push_back(line);
            s->ys.push_back(line);
        }
        for (qint64 i = 0; i <= n; ++i) {
            const double base = std::trunc(std::round(float(i) * kGridSpace) - kGridSpace);
            // Starts at 1 because k = 0 would repeat the grid line itself. For the first cell the
            // base is -30 and the positions are -25, -20, -15, -10 and -5.
            for (int k = 1; k <= kSubdivisions; ++k) {
                s->xs.push_back(base + std::trunc(float(k) * sub));
                s->ys.push_back(base + std::trunc(float(k) * sub));
            }
        }

        s->view = new ZVView;
        // The view is given a pointer into the Scene, so the controller must not move or go away
        // while the view is in use.
        s->view->setWindowController(&s->controller);
        s->view->setBaseSize({kSide, kSide});
        s->view->setZoom(kZoom);
        return s;
    }();
    return *made;
}

void snappedRect(benchmark::State& state)
{
    Scene& s = scene();
    float x = 0, y = 0;
    for (auto _ : state) {
        // The two floats at the end receive the distances found, which are checked after the loop.
        benchmark::DoNotOptimize(s.view->snappedRect(kMoving, nullptr, true, true, nullptr, false,
                                                     platform::zeroRect, &x, &y));
    }
    // 800 is the value that stands for no hit, the same start value plainLoop gives its best
    // distances. Anything else means that a target was reached and the timing no longer covers the
    // full search.
    if (x != 100 * 8 || y != 100 * 8)
        state.SkipWithError("a target was in reach");
    // An axis has 2 canvas edges, 3000 layer targets, 50 guides, 600 slice targets, 1001 grid
    // lines and 5005 subdivisions: 9658, or 19316 for both.
    state.counters["targets"] = double(s.xs.size() + s.ys.size());
}

// The same test, min edge then max edge, over the gathered positions.
void plainLoop(benchmark::State& state)
{
    Scene& s = scene();
    // The reach on either side of an edge, in the same units as the target positions.
    const float d = 8;
    for (auto _ : state) {
        float best[2] = {100 * d, 100 * d};
        double snapped[2] = {kMoving.origin.x, kMoving.origin.y};
        const double origin[2] = {kMoving.origin.x, kMoving.origin.y};
        const double size[2] = {kMoving.size.width, kMoving.size.height};
        const std::vector<double>* targets[2] = {&s.xs, &s.ys};
        for (int axis = 0; axis < 2; ++axis) {
            for (const double t : *targets[axis]) {
                for (const double e : {origin[axis], origin[axis] + size[axis]}) {
                    // Treats the target as one pixel wide, from t to t + 1. For the edge at -5000,
                    // t has to lie above -5009 and below -4992; the lowest target gathered is -30,
                    // so the block below is not entered and the test alone is timed.
                    if (t < e + d && t + 1 > e - d) {
                        const float distance = float(std::fabs(t - e));
                        // Strictly less, so of two targets equally far away the first one visited
                        // wins.
                        if (distance < best[axis]) {
                            best[axis] = distance;
                            // The result is always an origin, so a hit on the far edge has the
                            // size taken off: with size 40, a far edge snapping to 143 puts the
                            // origin at 103.
                            snapped[axis] = e == origin[axis] ? t : t - size[axis];
                        }
                    }
                }
            }
        }
        // Without these two lines the compiler could drop the loop, as nothing else reads its
        // results.
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(snapped);
    }
}

} // namespace

// The application object is created before scene() makes the view. The scene is built before the
// benchmarks run, so its cost stays out of the first timing.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Five repetitions are run and only their aggregates reported, which gives the reporter
    // medians to compare.
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    add("Snapping/snappedRect", snappedRect);
    add("Snapping/plainLoop", plainLoop);
    benchmark::Initialize(&argc, argv);
    scene();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nOne snap: %d layers, %d guides, %d slices, grid %g px with %d subdivisions, %g x %g at zoom %g\n",
                kLayers, kGuides, kSlices, double(kGridSpace), kSubdivisions, kSide, kSide, double(kZoom));
    // The names must stay in step with those passed to add above.
    reporter.printRatio("snappedRect / plain loop", "Snapping/snappedRect", "Snapping/plainLoop");
    return 0;
}
