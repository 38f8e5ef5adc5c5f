// Snapping on the canvas: the reach at a zoom, the order of the passes and
// tests as tie-break, the layer, guide, slice and grid targets and their
// switches, the accuracies and the early stop.
#include "ViewTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/LayerTestSupport.h"
#include "platform/UserDefaults.h"

#include <QElapsedTimer>

#include <functional>
#include <limits>
#include <random>

namespace ZVViewSnappingTest {

namespace {

using namespace viewtest;

// switchOn writes all five, so a test that names one switch has the other four stored as false
// instead of left to a default, and TearDown removes the same five. A switch missing from this
// list would be neither set nor cleared.
const char* const kSwitches[] = {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToGuides", "ZVSnapToSlices",
                                 "ZVSnapToGrid"};
const char* const kGridKeys[] = {"ZVGridSpaceKey", "ZVGridSpaceUnitKey", "ZVGridSubdivisionsKey"};

// Orientation 1 is a vertical line that snaps x, 0 a horizontal one that snaps y: guide(106, 1)
// pulls x 103 to 106, guide(60, 0) pulls y 62 to 60.
QVariantMap guide(double position, qint64 orientation)
{
    return {{"ZVGuidePositionKey", position}, {"ZVGuideOrientationKey", orientation}};
}

class ZVViewSnapping : public ViewFixture {
protected:
    void TearDown() override
    {
        // The settings live in a shared object that outlasts the fixture, so values left behind
        // would reach the next test.
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        for (const char* key : kSwitches)
            defaults.removeObjectForKey(QString::fromLatin1(key));
        for (const char* key : kGridKeys)
            defaults.removeObjectForKey(QString::fromLatin1(key));
        ViewFixture::TearDown();
    }

    // Only the named switches on; the grid at 50 pixels without subdivisions.
    void switchOn(std::initializer_list<const char*> on)
    {
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        // The names are compared as text because equal literals at the call and in kSwitches need
        // not share an address.
        for (const char* key : kSwitches)
            defaults.setBool(std::find_if(on.begin(), on.end(), [key](const char* k) { return !strcmp(k, key); })
                                 != on.end(),
                             QString::fromLatin1(key));
        // The grid is rewritten on each call, so a test that wants another spacing or other
        // subdivisions must set them after switchOn, or they are lost.
        defaults.setFloat(50, "ZVGridSpaceKey");
        defaults.setFloat(0, "ZVGridSpaceUnitKey");
        defaults.setInteger(0, "ZVGridSubdivisionsKey");
    }

    // The size is cut to whole pixels for the holder while the origin is passed on with its
    // fraction. Without a group the layer goes into the root layer. The returned pointer lets a
    // test hide the layer, leave it out by identity or read the rectangle it kept.
    IMBaseLayer::Pointer addLayer(const platform::Rect& rect, const IMGroupLayer::Pointer& group = nullptr)
    {
        auto layer = IMBitmapLayer::initWithWandContainer(
            layertest::holderOfSize(int(rect.size.width), int(rect.size.height)), "layer");
        layer->setLayerOrigin(rect.origin);
        (group ? group : model->rootLayer())->addSublayer(layer);
        return layer;
    }

    StandInDocument& document() { return controller.document; }
};

// Each case asks for one snapped point on the same 200 by 200 canvas. A coordinate that no target
// reaches must come back unchanged, so many cases keep one axis away from the targets and test the
// other.
TEST_F(ZVViewSnapping, EdgeCasesOfTheTargetsAndTheirOrder)
{
    makeView({200, 200}, {300, 300});
    // setUp is stored and runs in the loop below, after the reset. Run while the table is built,
    // the layers and settings of all cases would pile up before the first check.
    struct Case {
        const char* name;
        float zoom;
        std::function<void()> setUp;
        platform::Point point;
        platform::Point expected;
    };
    // The guides are captured by value because the parameter is gone by the time the loop runs the
    // returned function.
    const auto guidesOnly = [this](QVariantList guides) {
        return [this, guides] {
            switchOn({"ZVSnapToGuides"});
            document().rulers.insert("ZVGuidesArrayKey", guides);
        };
    };
    // switchOn has to come first: it stores spacing 50 and 0 subdivisions, which the two calls at
    // the end replace.
    const auto gridOnly = [this](float space, qint64 subdivisions, platform::Point offset) {
        return [this, space, subdivisions, offset] {
            switchOn({"ZVSnapToGrid"});
            document().rulers.insert("ZVGridVisibleKey", true);
            document().offset = offset;
            platform::UserDefaults::standardUserDefaults().setFloat(space, "ZVGridSpaceKey");
            platform::UserDefaults::standardUserDefaults().setInteger(subdivisions, "ZVGridSubdivisionsKey");
        };
    };
    const auto layers = [this](std::function<void()> add) {
        return [this, add] {
            switchOn({"ZVSnapToLayers"});
            add();
        };
    };
    // Five subdivisions cut a spacing of 50 into six parts of 8.33, and each offset is truncated
    // from its own line: 8, 16, 25, 33, 41. After the line at -50 the last one is thus -9, after
    // the line at 150 it is 191. A spacing of 24 gives parts of 4, which are dropped, so 4.2
    // stays. The grid's offset is added across and subtracted down: with {10, 10} the lines at 0
    // move to x 10 and y -10.
    const Case cases[] = {
        // A guide at 106 at zoom 1 reaches 103 ... 110 (d = 4).
        {"guide reach below", 1, guidesOnly({guide(106, 1)}), {102, 50}, {102, 50}},
        {"guide reach low end", 1, guidesOnly({guide(106, 1)}), {103, 50}, {106, 50}},
        {"guide reach high end", 1, guidesOnly({guide(106, 1)}), {110, 50}, {106, 50}},
        {"guide reach above", 1, guidesOnly({guide(106, 1)}), {111, 50}, {111, 50}},
        {"horizontal guide", 1, guidesOnly({guide(60, 0)}), {30, 62}, {30, 60}},
        {"earlier guide wins a tie", 1, guidesOnly({guide(10, 1), guide(14, 1)}), {12, 50}, {10, 50}},
        {"guides hidden", 1,
         [&] {
             // The trailing parentheses run the returned function at once. The guide is 1 pixel
             // from the point and would snap it if the guides were not hidden.
             guidesOnly({guide(106, 1)})();
             document().rulers.insert("ZVGuidesHiddenKey", true);
         },
         {105, 50}, {105, 50}},
        {"layer centre before edge", 1, layers([this] { addLayer({0, 100, 10, 10}); }), {7.5, 50}, {5, 50}},
        {"centres floor across and round down", 1, layers([this] { addLayer({100, 100, 5, 5}); }), {102.6, 103.4},
         {102, 103}},
        {"canvas before layers", 1,
         [&] {
             // At x 1 the canvas edge at 0 and the layer edge at 2 are both 1 away, so the result
             // tells which pass came first.
             switchOn({"ZVSnapToDocumentBounds", "ZVSnapToLayers"});
             addLayer({2, 100, 20, 20});
         },
         {1, 50}, {0, 50}},
        {"hidden layers are targets", 1,
         layers([this] { addLayer({40, 40, 10, 10})->setVisible(false); }), {42, 120}, {40, 120}},
        {"groups are not", 1,
         layers([this] {
             // The layers span 50 to 60 and 70 to 80, so the group's own centre would be 65, 1
             // away from x 64. The result 60, 4 away, is an edge of the first layer: layers inside
             // a group count, the group's bounds do not.
             auto group = IMGroupLayer::create();
             model->rootLayer()->addSublayer(group);
             addLayer({50, 150, 10, 10}, group);
             addLayer({70, 170, 10, 10}, group);
         }),
         {64, 10}, {60, 10}},
        {"grid hidden", 1,
         [&] {
             // gridOnly makes the grid visible, so the key has to be overwritten after it has run.
             gridOnly(50, 0, {})();
             document().rulers.insert("ZVGridVisibleKey", false);
         },
         {51, 51}, {51, 51}},
        {"grid line before the canvas", 1, gridOnly(50, 0, {}), {-48, 98}, {-50, 100}},
        {"last grid line", 1, gridOnly(50, 0, {}), {152, 148}, {150, 150}},
        {"no grid line past it", 1, gridOnly(50, 0, {}), {198, 198}, {198, 198}},
        {"grid offset, opposite signs", 1, gridOnly(50, 0, {10, 10}), {-38, 42}, {-40, 40}},
        {"grid offset, next lines", 1, gridOnly(50, 0, {10, 10}), {12, -12}, {10, -10}},
        {"spacing 3 is used as 5", 4, gridOnly(3, 0, {}), {9.2, 4.6}, {10, 5}},
        {"subdivisions truncate", 4, gridOnly(50, 5, {}), {16.9, 25.3}, {16, 25}},
        {"subdivisions 8 and 41", 4, gridOnly(50, 5, {}), {8.4, 40.6}, {8, 41}},
        {"subdivisions dropped below 5 pixels", 4, gridOnly(24, 5, {}), {4.2, 4.2}, {4.2, 4.2}},
        {"subdivisions of the first and last lines", 4, gridOnly(50, 5, {}), {-8.6, 191.4}, {-9, 191}},
        // 1e9 in 1e8 + 1 parts, 1e11 in 1e10 + 1: subdivisions every 10 after the line at 0.
        {"a hundred million subdivisions", 4, gridOnly(1e9f, 100000000, {}), {10.6, 29.4}, {10, 30}},
        {"ten billion subdivisions", 4, gridOnly(1e11f, 10000000000, {}), {10.6, 29.4}, {10, 30}},
        {"subdivisions past a qint64", 4, gridOnly(50, std::numeric_limits<qint64>::max(), {}), {49.6, 10.4},
         {50, 10.4}},
        {"slices by their edges and centres", 1,
         [&] {
             // Across, the centre at 65 is 1 away from 66; down, the edge at 60 is 2 away from 58.
             switchOn({"ZVSnapToSlices"});
             document().sliceList = {{5, {60, 60, 10, 10}}};
         },
         {66, 58}, {65, 60}},
    };
    // The cases share one model and document, so layers, rulers, offset and slices are emptied
    // before each. The switches need no reset here because every setUp goes through switchOn,
    // which writes all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->rootLayer()->removeAllSublayers();
        document().rulers.clear();
        document().offset = {};
        document().sliceList.clear();
        view->setZoom(c.zoom);
        c.setUp();
        EXPECT_EQ(view->snappedPoint(c.point), c.expected);
    }
}

// Listing every subdivision took seconds a snap, or ended the editor.
TEST_F(ZVViewSnapping, SubdivisionsAsManyAsTheSettingsHoldSnapAtOnce)
{
    makeView({200, 200}, {300, 300});
    // The largest qint64 is included because a count of parts one above it no longer fits the
    // type.
    const std::pair<float, qint64> grids[] = {
        {1e9f, 100000000}, {1e11f, 10000000000}, {1e30f, 1000000000000000000}, {50, std::numeric_limits<qint64>::max()}};
    for (const auto& [space, subdivisions] : grids) {
        SCOPED_TRACE(testing::Message() << space << " in " << subdivisions);
        switchOn({"ZVSnapToGrid"});
        document().rulers.insert("ZVGridVisibleKey", true);
        platform::UserDefaults::standardUserDefaults().setFloat(space, "ZVGridSpaceKey");
        platform::UserDefaults::standardUserDefaults().setInteger(subdivisions, "ZVGridSubdivisionsKey");
        // The clock starts after the settings are stored, so the limit covers the 40 snaps alone,
        // about 12 milliseconds each.
        QElapsedTimer drag;
        drag.start();
        // A rectangle dragged across the canvas, both its edges near subdivisions.
        for (int step = 0; step < 40; ++step) {
            const platform::Rect snapped = view->snappedRect({step * 5.3, step * 4.1, 33.7, 21.2});
            EXPECT_EQ(snapped.size, (platform::Size{33.7, 21.2}));
        }
        EXPECT_LT(drag.elapsed(), 500);
    }
}

// Each argument is tested with a rectangle that a target would otherwise move, so an unchanged
// result shows that the target was left out.
TEST_F(ZVViewSnapping, ArgumentsLeaveTargetsOutAndTheSizeNeverChanges)
{
    makeView({200, 200}, {300, 300});
    switchOn({"ZVSnapToDocumentBounds", "ZVSnapToGuides", "ZVSnapToSlices"});
    document().rulers.insert("ZVGuidesArrayKey", QVariantList{guide(120, 1)});
    document().sliceList = {{5, {60, 100, 10, 10}}, {6, {140, 100, 10, 10}}};

    // The max edge snaps: the rectangle moves and keeps its size.
    EXPECT_EQ(view->snappedRect({181, 3, 20, 30}), (platform::Rect{180, 0, 20, 30}));
    // x 1 is within reach of the canvas edge at 0 and would move there without the last argument.
    EXPECT_EQ(view->snappedRect({1, 50, 4, 4}, nullptr, true, true, nullptr, /*ignoreDocumentBounds*/ true),
              (platform::Rect{1, 50, 4, 4}));
    // The guide at 120 is 2 away; the next check repeats the call with guides allowed and does
    // snap.
    EXPECT_EQ(view->snappedRect({118, 30, 0, 0}, nullptr, /*snapToGuides*/ false), (platform::Rect{118, 30, 0, 0}));
    EXPECT_EQ(view->snappedRect({118, 30, 0, 0}), (platform::Rect{120, 30, 0, 0}));

    // Slices are left out by unique ID.
    const std::vector<qint32> ignoredSlices{5};
    EXPECT_EQ(view->snappedRectIgnoreSlices({62, 30, 0, 0}, ignoredSlices), (platform::Rect{62, 30, 0, 0}));
    EXPECT_EQ(view->snappedRectIgnoreSlices({62, 30, 0, 0}, {}), (platform::Rect{60, 30, 0, 0}));
    // Leaving out slice 5 must not affect slice 6, whose edge at 140 is 2 away.
    EXPECT_EQ(view->snappedRectIgnoreSlices({142, 30, 0, 0}, ignoredSlices), (platform::Rect{140, 30, 0, 0}));
    // The slice being drawn is a target; the one it replaces is not.
    EXPECT_EQ(view->snappedRectIgnoreSlice({32, 30, 5, 5}, 5, {{30, 80}, {10, 10}}),
              (platform::Rect{30, 30, 5, 5}));
    // Slice 5 still lies at 60 in the document, 2 away, but the rectangle passed in stands for it,
    // and that one spans 30 to 40, out of reach.
    EXPECT_EQ(view->snappedRectIgnoreSlice({62, 30, 0, 0}, 5, {{30, 80}, {10, 10}}),
              (platform::Rect{62, 30, 0, 0}));

    // Layers are left out by identity.
    platform::UserDefaults::standardUserDefaults().setBool(true, "ZVSnapToLayers");
    const IMBaseLayer::Pointer layer = addLayer({90, 90, 6, 6});
    // The list holds the same pointer that addLayer put into the model, which is what identity is
    // judged by.
    const ZVView::LayerList ignored{layer};
    EXPECT_EQ(view->snappedRect({91, 30, 0, 0}).origin.x, 90);
    EXPECT_EQ(view->snappedRect({91, 30, 0, 0}, &ignored).origin.x, 91);
}

TEST_F(ZVViewSnapping, AccuraciesTellTheDistanceAndTheExactHitStopsTheSearch)
{
    makeView({200, 200}, {300, 300});
    // With no target at all the rectangle stays put and both accuracies report 100 times the snap
    // distance, 100 × 4 = 400 at zoom 1. The starting value -1 would show an accuracy that was
    // never written.
    switchOn({});
    float x = -1, y = -1;
    EXPECT_EQ(view->snappedRect({37, 41, 3, 3}, nullptr, true, true, nullptr, false, platform::zeroRect, &x, &y),
              (platform::Rect{37, 41, 3, 3}));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 400);
    view->setZoom(0.5f);
    // The reach is 4 screen pixels turned into canvas pixels: 4 / 0.5 = 8. Further down 4 / 1.5 =
    // 2.67 comes back as 3, and 4 / 8 = 0.5 as 1.
    EXPECT_EQ(view->snapDistance(), 8);
    view->setZoom(1.5f);
    EXPECT_EQ(view->snapDistance(), 3);
    view->setZoom(8);
    EXPECT_EQ(view->snapDistance(), 1);
    view->setZoom(1);

    switchOn({"ZVSnapToDocumentBounds", "ZVSnapToGuides"});
    document().rulers.insert("ZVGuidesArrayKey", QVariantList{guide(198.5, 1)});
    // Across, the canvas edge at 200 is 3 away and the guide at 198.5 only 1.5, so a later pass
    // wins when it is nearer. Down, the canvas edge at 0 is 2.5 away. Both distances are exact in
    // a float, which allows the plain comparison.
    view->snappedRect({197, 2.5, 0, 0}, nullptr, true, true, nullptr, false, platform::zeroRect, &x, &y);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.5f);
    // Both axes hit the canvas exactly: the guides are never read.
    document().guidesReads = 0;
    EXPECT_EQ(view->snappedPoint({200, 0}), (platform::Point{200, 0}));
    EXPECT_EQ(document().guidesReads, 0);
    // One exact axis is not enough to stop: x hits 200, but y is 1 off, so the guides are read.
    view->snappedPoint({200, 1});
    EXPECT_EQ(document().guidesReads, 1);
}

TEST_F(ZVViewSnapping, AWideRectangleSnapsWhicheverEdgeIsNearerAGridLine)
{
    makeView({200, 200}, {300, 300});
    switchOn({"ZVSnapToGrid"});
    document().rulers.insert("ZVGridVisibleKey", true);
    float x = 0;
    // The edges lie at -48 and 153, 2 from the line at -50 and 3 from the one at 150, so the left
    // edge decides.
    EXPECT_EQ(view->snappedRect({-48, 10, 201, 5}, nullptr, true, true, nullptr, false, platform::zeroRect, &x).origin.x,
              -50);
    EXPECT_EQ(x, 2);
    // Now the edges lie at -46 and 151, 4 and 1 away. The right edge goes to 150, which puts the
    // origin at 150 - 197 = -47.
    EXPECT_EQ(view->snappedRect({-46, 10, 197, 5}, nullptr, true, true, nullptr, false, platform::zeroRect, &x).origin.x,
              -47);
    EXPECT_EQ(x, 1);
}

TEST_F(ZVViewSnapping, BasePointsAreFlippedAroundTheSnap)
{
    // Width and height differ so that a flip around the wrong one shows: 200 - 72 = 128 is nowhere
    // near the guide, and y would stay 72.
    makeView({200, 100}, {300, 300});
    switchOn({"ZVSnapToGuides"});
    document().rulers.insert("ZVGuidesArrayKey", QVariantList{guide(30, 0)});
    // Flipped, y 72 is 28 from the top: it snaps to the guide at 30, base 70.
    EXPECT_EQ(view->snappedBasePoint({12, 72}), (platform::Point{12, 70}));
}

} // namespace

namespace {

// The layer pass as plainly as it reads: each layer's centre and edges
// against both edges of the moving rectangle, nearest first, the first of
// equal distances kept, stopping once both axes hit exactly.
platform::Rect snappedByLayersPlainly(const std::vector<platform::Rect>& layers, const platform::Rect& moving, float d,
                                      float* xAccuracy, float* yAccuracy)
{
    // Index 0 is x and 1 is y throughout. An axis that finds no target keeps this start value as
    // its accuracy and its old origin.
    float best[2] = {100 * d, 100 * d};
    double snapped[2] = {moving.origin.x, moving.origin.y};
    const double origin[2] = {moving.origin.x, moving.origin.y};
    const double size[2] = {moving.size.width, moving.size.height};
    for (const platform::Rect& r : layers) {
        // The order decides ties: centre, then near edge, then far edge. A centre is narrowed to
        // float, then floored across and rounded down the canvas, so 102.5 gives 102 for x and 103
        // for y.
        const double targets[2][3] = {
            {std::floor(float(r.origin.x + r.size.width / 2)), r.origin.x, platform::maxX(r)},
            {std::round(float(r.origin.y + r.size.height / 2)), r.origin.y, platform::maxY(r)}};
        for (int axis = 0; axis < 2; ++axis)
            for (int edge = 0; edge < 2; ++edge)
                for (const double t : targets[axis]) {
                    const double e = origin[axis] + (edge ? size[axis] : 0);
                    // The target counts as one pixel wide, which makes the reach lopsided: with d
                    // = 4 and t = 106, e must lie above 102 and below 111. The strict comparison
                    // of distances keeps the first of equals.
                    if (t < e + d && t + 1 > e - d && float(std::fabs(t - e)) < best[axis]) {
                        best[axis] = float(std::fabs(t - e));
                        // When the far edge is the one that snaps, the size is taken off again to
                        // get the origin, so the rectangle moves without being resized.
                        snapped[axis] = t - (edge ? size[axis] : 0);
                    }
                }
        // No distance can be below 0, so stopping here saves work without changing the result.
        if (best[0] == 0 && best[1] == 0)
            break;
    }
    *xAccuracy = best[0];
    *yAccuracy = best[1];
    return {snapped[0], snapped[1], moving.size.width, moving.size.height};
}

} // namespace

TEST_F(ZVViewSnapping, LayersSnapAsThePlainTestOfEveryCentreAndEdgeAtEveryZoom)
{
    makeView({4000, 3000}, {300, 300});
    switchOn({"ZVSnapToLayers"});
    // The fixed seed makes a failure repeat on the next run.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-100, 3900);
    std::uniform_int_distribution<int> extent(1, 90);
    std::uniform_int_distribution<int> half(0, 1);
    std::vector<platform::Rect> layers;
    for (int i = 0; i < 300; ++i) {
        // Whole and half-pixel origins (as the layer keeps them), odd and
        // even sizes: the centres' rounding matters.
        const platform::Rect r{std::floor(place(random)) + 0.5 * half(random),
                               std::floor(place(random)) + 0.5 * half(random), double(extent(random)),
                               double(extent(random))};
        // The rectangle is read back from the layer, so both sides work with what the model kept.
        // The list follows the order of adding, which matters because the first of equal distances
        // wins.
        layers.push_back(addLayer(r)->layerRect());
    }
    for (const float zoom : {0.05f, 0.5f, 1.0f, 3.0f}) {
        view->setZoom(zoom);
        for (int i = 0; i < 400; ++i) {
            // Quarter pixels across give distances that whole and half-pixel targets alone would
            // not. Taking 1 off the extent allows a size of 0, where both edges of the moving
            // rectangle coincide.
            const platform::Rect moving{std::floor(place(random)) + 0.25 * half(random), std::floor(place(random)),
                                        double(extent(random) - 1), double(extent(random) - 1)};
            float x = 0, y = 0, plainX = 0, plainY = 0;
            const platform::Rect snapped =
                view->snappedRect(moving, nullptr, true, true, nullptr, false, platform::zeroRect, &x, &y);
            // The reach comes from the view itself, so this test compares the search and not the
            // distance rule, which the accuracy test checks.
            const platform::Rect expected = snappedByLayersPlainly(layers, moving, view->snapDistance(), &plainX, &plainY);
            // The comparison is exact, so the plain version must keep the same steps through float
            // as the view; a tolerance would hide a different choice between near targets.
            ASSERT_EQ(snapped, expected) << "zoom " << zoom << ", moving " << moving.origin.x << ", " << moving.origin.y;
            ASSERT_EQ(x, plainX);
            ASSERT_EQ(y, plainY);
        }
    }
}

}  // namespace ZVViewSnappingTest
