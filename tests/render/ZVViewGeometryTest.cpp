/*
 * Checks how the view turns zoom, scroll position and marked rectangles into frames, visible parts
 * and image coordinates. The tests build a view over a canvas and a clip area of given sizes, set
 * a zoom, then compare the results with values worked out by hand. Setting the zoom leaves the
 * frame to a separate update, so tests that read the frame or the visible part after a plain
 * setZoom call that first, while the zoom commands bring the frame along themselves. Rectangles
 * have y going up, widget points y going down.
 */
#include "ViewTestSupport.h"
#include "render/ZVZoomLevels.h"

#include <QElapsedTimer>
#include <QTest>

namespace ZVViewGeometryTest {

namespace {

using namespace viewtest;

class ZVViewGeometry : public ViewFixture {};

TEST_F(ZVViewGeometry, SetZoomRoundsDownToThreeDecimalsAndIgnoresOutOfRange)
{
    makeView({100, 100}, {200, 200});
    const struct {
        float value, expected;
    } cases[] = {{0.0015f, 0.001f}, {100.0f, 100.0f}, {100.0001f, 100.0f}, {1.23456f, 1.234f}, {0.5f, 0.5f}};
    // The cases share one view, so a value that was ignored would leave the zoom of the case
    // before.
    for (const auto& c : cases) {
        view->setZoom(c.value);
        EXPECT_FLOAT_EQ(view->zoom(), c.expected) << c.value;
    }
    // A start value unlike either limit tells ignoring from clamping: a clamped 1000 would not
    // read 2.
    view->setZoom(2.0f);
    for (const float ignored : {0.0009f, 0.0f, -1.0f, 100.01f, 1000.0f}) {
        view->setZoom(ignored);
        EXPECT_FLOAT_EQ(view->zoom(), 2.0f) << ignored;
    }
}

TEST_F(ZVViewGeometry, ConversionsBetweenViewAndImageCoordinates)
{
    // Odd sizes show the rounding: at 0.5 the canvas would be 50.5 x 49.5, and both sides round
    // down.
    makeView({101, 99}, {200, 200});
    view->setZoom(0.5f);
    EXPECT_EQ(view->sizeWithZoom(0.5f), (platform::Size{50, 49}));
    view->updateFrameWithNewZoomValue();
    EXPECT_EQ(view->frame().size, (platform::Size{50, 49}));

    view->setZoom(2.0f);
    // Points round down, not towards zero: 7 / 2 = 3.5 gives 3, and -1 / 2 = -0.5 gives -1. The
    // visible rectangle grows outwards instead: 3 ... 7 is 1.5 ... 3.5 in the image, so 1 ... 4, a
    // width of 3.
    EXPECT_EQ(view->basePointFromPoint({7, 7}), (platform::Point{3, 3}));
    EXPECT_EQ(view->unroundedBasePointFromPoint({7, 7}), (platform::Point{3.5, 3.5}));
    EXPECT_EQ(view->basePointFromPoint({-1, 7}), (platform::Point{-1, 3}));
    EXPECT_EQ(view->baseVisibleRectFromVisibleRect({3, 3, 4, 4}), (platform::Rect{1, 1, 3, 3}));
    // Halves away from zero.
    EXPECT_EQ(view->baseRectFromRect({7, 7, 5, 3}), (platform::Rect{3, 3, 3, 2}));
    // 99 high: y' = 99 − (1 + 3).
    EXPECT_EQ(view->flippedBaseVisibleRectFromVisibleRect({3, 3, 4, 4}), (platform::Rect{1, 95, 3, 3}));
    // The flip is y' = 100 - y, taken from the image's height even though the zoom is still 2; x
    // stays, and flipping twice gives the point back.
    view->setBaseSize({100, 100});
    EXPECT_EQ(view->flippedPoint({10, 0}), (platform::Point{10, 100}));
    EXPECT_EQ(view->flippedPoint(view->flippedPoint({10, 30})), (platform::Point{10, 30}));
}

TEST_F(ZVViewGeometry, InvalidationRoundsOutwardsToWholeViewPixels)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    makeView({100, 100}, {200, 200});
    clipWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clipWidget.get()));
    // The scaled edges round apart, the near ones down and the far ones up. In the last case x
    // runs 1 ... 3 and stays, while y runs 0.5 ... 2.5 and becomes 0 ... 3.
    const struct {
        float zoom;
        platform::Rect imageRect, marked;
    } cases[] = {
        {1.5f, {1, 1, 1, 1}, {1, 1, 2, 2}},
        {0.25f, {1, 1, 1, 1}, {0, 0, 1, 1}},
        {2.0f, {0.5, 0.25, 1, 1}, {1, 0, 2, 3}},
    };
    for (const auto& c : cases) {
        view->setZoom(c.zoom);
        // Start from a clean slate: a frame takes the dirty rectangle.
        view->grabFramebuffer();
        // Anything still marked here, by the case before or by the new zoom, could be mistaken for
        // part of this case's result.
        ASSERT_EQ(view->dirtyRect(), platform::zeroRect);
        view->markAsNeedsDisplayInRect(stringFromRect(c.imageRect));
        EXPECT_EQ(view->dirtyRect(), c.marked) << c.zoom;
    }
    view->grabFramebuffer();
    // This rectangle is in view coordinates already, so the zoom of 2 plays no part: 0.5 ... 1.7
    // and 0.5 ... 1.5 both become 0 ... 2.
    view->setNeedsDisplayInRect({0.5, 0.5, 1.2, 1.0});
    EXPECT_EQ(view->dirtyRect(), (platform::Rect{0, 0, 2, 2}));
}

TEST_F(ZVViewGeometry, ClipAndSourceRectanglesOfAFrame)
{
    // A dirty rectangle partly outside the visible one: limited to it, origin not negative.
    const platform::Rect visible{100, 50, 200, 100};
    // The result is relative to the visible origin: x 80 ... 130 is cut to 100 ... 130, which is 0
    // ... 30 once 100 is taken off.
    EXPECT_EQ(ZVView::clipRectForDirtyRect(visible, {80, 40, 50, 30}), (platform::Rect{0, 0, 30, 20}));
    EXPECT_EQ(ZVView::clipRectForDirtyRect(visible, {150, 60, 500, 10}), (platform::Rect{50, 10, 150, 10}));
    // Two extra image pixels on the far sides.
    EXPECT_EQ(ZVView::sourceRectForClipRect(visible, {50, 10, 150, 10}, 2.0f), (platform::Rect{75, 30, 77, 7}));
}

TEST_F(ZVViewGeometry, FitInWindowUsesSevenPixelsOfMarginAndAtMost32)
{
    makeView({1000, 500}, {600, 600});
    view->fitInWindow();
    // The margin is added to the image's size: 600 / (1000 + 7) = 0.5958, rounded down to three
    // decimals. The wider side decides.
    EXPECT_FLOAT_EQ(view->zoom(), 0.595f);
    EXPECT_EQ(tips.back(), QStringLiteral("Fit in Window"));

    view->setBaseSize({4, 4});
    view->fitInWindow();
    EXPECT_FLOAT_EQ(view->zoom(), 32.0f);
    EXPECT_EQ(view->frame().size, (platform::Size{128, 128}));

    // A zero-sized image divides by 7 only.
    view->setBaseSize({0, 0});
    view->fitInWindow();
    EXPECT_FLOAT_EQ(view->zoom(), 32.0f);
}

TEST_F(ZVViewGeometry, ZoomCommandsStepTheLevelsAndScheduleOneRedraw)
{
    makeView({400, 300}, {200, 200});
    int didZoom = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZVZoomLevels::viewDidZoomNotificationName, nullptr, [&](const platform::Notification&) { ++didZoom; });

    view->setZoom(0.16f);
    view->zoomOut();
    EXPECT_FLOAT_EQ(view->zoom(), 0.12f);
    view->zoomIn();
    EXPECT_FLOAT_EQ(view->zoom(), 0.16f);
    // 0.29 lies between levels, so the step goes to the next level up, not by a fixed factor.
    view->setZoom(0.29f);
    view->zoomIn();
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();
    EXPECT_FLOAT_EQ(view->zoom(), 0.33f);
    // One notification for each of the three commands; the plain setZoom calls post none.
    EXPECT_EQ(didZoom, 3);
    EXPECT_TRUE(model->renderer() && static_cast<ZVRenderer*>(model->renderer())->_ignoreCacheZoomCheck());
    EXPECT_TRUE(ZVZoomLevels::sharedInstance().hasPendingRedraw());
    EXPECT_EQ(view->frame().size, (platform::Size{132, 99}));
    EXPECT_GT(tools.sliderUpdates, 0);
    EXPECT_GT(chain->zoomChanges, 0);

    // One redraw, 0.2 s after the last change, with the cache check back on.
    QTest::qWait(100);
    // Only a check while the 0.2 s have not passed: a loaded machine may take longer to get here.
    if (sinceLastChange.elapsed() < 190) {
        EXPECT_EQ(controller.imageChanges, 0);
    }
    // On a slow machine the first redraw may have come already. Clearing the count makes what
    // follows measure the next command's redraw alone.
    controller.imageChanges = 0;
    view->zoomIn();
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit of 3 s makes a redraw that never comes fail the check below instead of hanging the
    // test.
    while (controller.imageChanges == 0 && elapsed.elapsed() < 3000)
        QTest::qWait(5);
    EXPECT_EQ(controller.imageChanges, 1);
    // The clock starts after the command has started the delay, and a coarse
    // timer may fire up to 5 % early.
    EXPECT_GE(elapsed.elapsed(), 190);
    // A further wait would catch a second redraw left over from the earlier commands.
    QTest::qWait(50);
    EXPECT_EQ(controller.imageChanges, 1);
    EXPECT_EQ(controller.document.slicesIgnores, 1);
    EXPECT_FALSE(static_cast<ZVRenderer*>(model->renderer())->_ignoreCacheZoomCheck());

    // At the top level the command still posts, though nothing changes.
    view->setZoom(32.0f);
    view->zoomIn();
    EXPECT_FLOAT_EQ(view->zoom(), 32.0f);
    EXPECT_EQ(didZoom, 5);
    // The observer writes to a local variable through a reference, and the default centre outlives
    // this test, so it must go before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ZVViewGeometry, ZoomOutReachesTheSmallestLevelThenStops)
{
    makeView({400, 300}, {2000, 2000});
    view->setZoom(0.02f);
    std::vector<float> reached;
    // The cap of ten steps ends the loop even if zooming out never reports its end.
    while (ZVZoomLevels::canZoomOutView(*view) && reached.size() < 10) {
        view->zoomOut();
        reached.push_back(view->zoom());
    }
    EXPECT_EQ(reached, (std::vector<float>{0.01f, 0.007f, 0.005f, 0.004f, 0.003f}));
    // The commands stop at 0.003, although setZoom itself takes values down to 0.001.
    EXPECT_FLOAT_EQ(view->zoom(), ZVZoomLevels::minimumZoom());
    view->zoomIn();
    EXPECT_FLOAT_EQ(view->zoom(), 0.004f);
}

TEST_F(ZVViewGeometry, ActualSizeCentresAndShowsItsTip)
{
    makeView({400, 300}, {200, 100});
    view->setZoom(2.0f);
    view->updateFrameWithNewZoomValue();
    view->actualSize();
    EXPECT_FLOAT_EQ(view->zoom(), 1.0f);
    // Centred: (400 - 200) / 2 = 100 across and (300 - 100) / 2 = 100 up.
    EXPECT_EQ(clip->scroll, (platform::Point{100, 100}));
    EXPECT_EQ(view->visibleRect(), (platform::Rect{100, 100, 200, 100}));
    EXPECT_EQ(tips.back(), QStringLiteral("Actual Pixels"));
}

TEST_F(ZVViewGeometry, WheelZoomKeepsTheImagePointUnderThePointer)
{
    makeView({1000, 800}, {300, 200});
    view->setZoom(1.0f);
    view->updateFrameWithNewZoomValue();
    clip->scrollToPoint({200, 300});

    ZVViewEvent wheel;
    wheel.type = ZVViewEvent::Type::ScrollWheel;
    wheel.locationInView = {260, 330}; // widget point (60, 170)
    wheel.deltaY = 5;
    const QPointF widgetBefore = view->widgetPointFromViewPoint(wheel.locationInView);
    // Taken before the zoom changes, since the conversion uses the current one. The same image
    // point is then scaled by the new zoom, (390, 495) at 1.5, and must land on the same widget
    // point to within a pixel.
    const platform::Point imagePoint = view->unroundedBasePointFromPoint(wheel.locationInView);
    view->performAutoscrollZoomWithEvent(wheel);
    EXPECT_FLOAT_EQ(view->zoom(), 1.5f);
    const platform::Point nowInView{imagePoint.x * view->zoom(), imagePoint.y * view->zoom()};
    const QPointF widgetAfter = view->widgetPointFromViewPoint(nowInView);
    EXPECT_NEAR(widgetAfter.x(), widgetBefore.x(), 1.0);
    EXPECT_NEAR(widgetAfter.y(), widgetBefore.y(), 1.0);

    // A step out never goes beyond three times the zoom: −10 at 2 is −6, target 1.4.
    view->setZoom(2.0f);
    view->updateFrameWithNewZoomValue();
    // Each unit of the wheel counts a tenth, as 5 took 1 to 1.5 above. Without the limit, -10
    // would take 2 to 1.0.
    wheel.deltaY = -10;
    view->performAutoscrollZoomWithEvent(wheel);
    EXPECT_FLOAT_EQ(view->zoom(), 1.4f);
}

TEST_F(ZVViewGeometry, FrameFollowsTheZoomAndTheDrawableCoversTheVisiblePart)
{
    makeView({400, 300}, {200, 100});
    view->setZoom(0.25f);
    view->updateFrameWithNewZoomValue();
    // Smaller than the clip view: all of it shows.
    EXPECT_EQ(view->visibleRect(), (platform::Rect{0, 0, 100, 75}));
    // The canvas sits at the clip area's bottom left; widget y counts from the top, hence 100 - 75
    // = 25.
    EXPECT_EQ(view->geometry(), QRect(0, 25, 100, 75));

    view->setZoom(1.0f);
    view->updateFrameWithNewZoomValue();
    clip->scrollToPoint({50, 20});
    EXPECT_EQ(view->visibleRect(), (platform::Rect{50, 20, 200, 100}));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 200, 100));
    // Widget (0, 0) is the visible rectangle's top-left corner.
    EXPECT_EQ(view->viewPointFromWidgetPoint({0, 0}), (platform::Point{50, 120}));
    // The visible part's top is at 20 + 100 = 120, and widget y is taken off it: 120 - 100 = 20.
    EXPECT_EQ(view->viewPointFromWidgetPoint({10, 100}), (platform::Point{60, 20}));
}

TEST_F(ZVViewGeometry, InFullScreenAtLeast35PointsOfTheCanvasStayInTheWindow)
{
    makeView({400, 300}, {200, 100}, false);
    view->setFrameOrigin({-390, -290});
    EXPECT_EQ(view->frame().origin, (platform::Point{-390, -290}));
    controller.fullScreen = true;
    view->setFrameOrigin({-390, -290});
    // The lower bound is 35 less the canvas's size: 35 - 400 = -365 and 35 - 300 = -265. The upper
    // one below is the window's size less 35: 165 and 65.
    EXPECT_EQ(view->frame().origin, (platform::Point{-365, -265}));
    view->setFrameOrigin({190, 90});
    EXPECT_EQ(view->frame().origin, (platform::Point{165, 65}));
    view->setFrameOrigin({-10, -20});
    EXPECT_EQ(view->frame().origin, (platform::Point{-10, -20}));
}

} // namespace

}  // namespace ZVViewGeometryTest
