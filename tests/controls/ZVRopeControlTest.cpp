// Both centre controls against a stand-in canvas, answering alike: where the
// crosshair goes, the layer point it stands for, the notification on every
// drag, the rope window and its input shape, and the canvas overlay when no
// compositor runs.
#include "controls/Rope.h"

#include "RopeControlTestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/shape.h>

#include <cmath>
#include <cstdlib>

namespace ZVRopeControlTest {

namespace {

using namespace ropetest;

// Setting a layer creates the rope, its window and its animator together, and setting null takes
// the rope, the window and the target view away again. The rope works in coordinates local to its
// window, so its bounds start at (0, 0) whatever the frame's place on the screen.
TEST_P(RopeFixture, NewLayerBuildsTheRopeAtTheCentreOfTheVisibleCanvas)
{
    EXPECT_TRUE(control->showsRope());
    control->setLayer(newLayer());
    ASSERT_NE(control->rope(), nullptr);
    ASSERT_NE(control->ropeWindow(), nullptr);
    EXPECT_FALSE(control->ropeWindow()->isVisible()); // shown with its palette
    EXPECT_EQ(control->ropeWindow()->geometry(), ZVRopeControl::ropeWindowFrame());
    EXPECT_EQ(control->rope()->numLinks(), 30);
    EXPECT_EQ(control->rope()->bounds(), platform::Rect(0, 0, ZVRopeControl::ropeWindowFrame().width(),
        ZVRopeControl::ropeWindowFrame().height()));
    EXPECT_EQ(control->ropeAnimator()->duration(), 1.0);
    EXPECT_EQ(control->ropeAnimator()->frameRate(), 24.0f);
    EXPECT_EQ(control->targetView(), &canvas);

    // Visible (100, 50, 400, 300) at zoom 2: the centre (300, 200) is layer
    // pixel (150, 100) from the top of the 600-pixel canvas, 500 from its bottom.
    EXPECT_EQ(control->vector().X(), 150);
    EXPECT_EQ(control->vector().Y(), 500);
    const QPointF end = ropePointOfCanvasPoint({300, 200});
    EXPECT_EQ(control->rope()->lastLinkPos(), platform::Point::fromQPointF(end));

    // The window pointer stands for the whole set-up: if setting the same layer rebuilt the rope,
    // a running drag or animation would lose its objects.
    RopeWindow* first = control->ropeWindow();
    auto same = control->layer();
    control->setLayer(same); // the same layer again does nothing
    EXPECT_EQ(control->ropeWindow(), first);

    control->setLayer(nullptr);
    EXPECT_EQ(control->rope(), nullptr);
    EXPECT_EQ(control->ropeWindow(), nullptr);
    EXPECT_EQ(control->targetView(), nullptr);
}

// The vector is rounded to whole pixels, but the selected point keeps its fraction and the
// crosshair is placed from that unrounded point. For (120.6, 80.2) the vector is (121, 80), while
// the crosshair goes to floor(241.2) = 241 and floor(519.8 × 2) = 1039.
TEST_P(RopeFixture, LayerPointsAndVectorsRound)
{
    control->setLayer(newLayer());
    struct Case {
        platform::Point layerPoint;
        int x, y;              // the vector
        QPointF canvasPoint;   // floor(x × 2), floor((600 − y) × 2) in canvas-view points
    };
    for (const Case& c : {Case{{120.6, 80.2}, 121, 80, {241, 1039}}, Case{{10.4, 20.6}, 10, 21, {20, 1158}}}) {
        control->setRopePosToLayerPoint(c.layerPoint);
        EXPECT_EQ(control->vector().X(), c.x);
        EXPECT_EQ(control->vector().Y(), c.y);
        EXPECT_EQ(control->selectedPoint(), c.layerPoint);
        EXPECT_EQ(control->rope()->lastLinkPos(), platform::Point::fromQPointF(ropePointOfCanvasPoint(c.canvasPoint)));
    }

    // A point set in rope-window coordinates comes back floored, counted from the bottom.
    control->setLastRopePosToRopePoint(platform::Point::fromQPointF(ropePointOfCanvasPoint({251.5, 171})));
    // At zoom 2, 251.5 / 2 = 125.75 floors to 125 and 171 / 2 = 85.5 floors to 85; y is then
    // turned over in the 600-pixel canvas, giving 515.
    EXPECT_EQ(control->selectedPoint(), (platform::Point{125, 600 - 85}));
}

// A drag keeps the distance between the mouse and the crosshair's centre as it was at the press.
// Pressing at (3, -2) and dragging to (13, 8) therefore moves the end by (10, 10), not (13, 8).
TEST_P(RopeFixture, EveryDragOfTheCrosshairPostsTheChange)
{
    control->setLayer(newLayer());
    RopeWindowContentView* view = control->ropeContentView();
    const QPointF end = control->rope()->lastLinkPos().toQPointF();

    // A press away from the crosshair starts nothing.
    hudtest::press(view, end + QPointF(30, 30));
    // The drag is sent as well, because a press that missed must also keep later drags from moving
    // the rope.
    hudtest::drag(view, end + QPointF(40, 40));
    EXPECT_EQ(notifications, 0);

    hudtest::press(view, end + QPointF(3, -2));
    EXPECT_TRUE(view->isDragging());
    hudtest::drag(view, end + QPointF(13, 8));
    // 10 points at zoom 2 are 5 layer pixels from the centre (150, 500),
    // downward on the screen: lower in the layer.
    EXPECT_EQ(control->selectedPoint(), (platform::Point{155, 495}));
    EXPECT_EQ(notifications, 1);
    // Drags are measured from the press and not added up: (23, 18) less the grip of (3, -2) is
    // (20, 20) from the starting point.
    hudtest::drag(view, end + QPointF(23, 18));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(control->rope()->lastLinkPos(), platform::Point::fromQPointF(end + QPointF(20, 20)));
    // (300, 200) + (20, 20) in canvas-view points is layer pixel (160, 600 − 110).
    EXPECT_EQ(control->selectedPoint(), (platform::Point{160, 490}));
    hudtest::release(view, end + QPointF(23, 18));
    EXPECT_TRUE(view->isDragging()); // the drag lasts until the next press
}

// Hiding the rope takes away its links on the screen but not its function: the crosshair is still
// drawn, still marked for redrawing, and still posts a change when dragged.
TEST_P(RopeFixture, HiddenRopeKeepsTheCrosshairDrawnAndDraggable)
{
    control->setLayer(newLayer());
    palette.show();
    hudtest::press(control, {7, 7}); // the knob toggles the rope
    EXPECT_FALSE(control->showsRope());

    RopeWindowContentView* view = control->ropeContentView();
    view->resize(ZVRopeControl::ropeWindowFrame().size());
    QImage drawn(view->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&drawn);
        view->drawRope(painter);
    }
    const platform::Point end = control->rope()->lastLinkPos();
    // The reported bounds shrink to the crosshair, from 8 points left of and above the end to 12
    // right of and below it. With the rope shown they would have to take in the links too.
    EXPECT_EQ(view->lastRopeBounds(), QRectF(end.x - 8, end.y - 8, 20, 20));
    EXPECT_GT(qAlpha(drawn.pixel(int(end.x), int(end.y) + 4)), 0); // the crosshair
    EXPECT_EQ(qAlpha(drawn.pixel(int(end.x) - 40, int(end.y) - 40)), 0);

    // A frame only marks the crosshair.
    control->animationProgressChanged(control->ropeAnimator());
    EXPECT_EQ(control->lastRopeCrosshairRect(), QRectF(end.x - 10, end.y - 10, 20, 20));

    hudtest::press(view, end.toQPointF());
    hudtest::drag(view, end.toQPointF() + QPointF(4, 0));
    EXPECT_EQ(notifications, 1);
}

// At a high zoom a drag leaves the crosshair between whole layer pixels: the
// redraw follows the crosshair where it is drawn, not the pixel it stands for.
TEST_P(RopeWithoutCompositorFixture, HiddenRopeRedrawsTheCrosshairWhereItIsDrawnAtHighZoom)
{
    // The zoom is set before the layer, since the rope is placed from the zoom in force when it is
    // built. At 16, a step of 13 points is 0.8125 of a layer pixel, so the crosshair ends up
    // between whole pixels.
    canvas.m_zoom = 16.0f;
    control->setLayer(newLayer());
    control->setShowRope(false);
    RopeWindowContentView* view = control->ropeContentView();
    const QPointF start = control->rope()->lastLinkPos().toQPointF();
    hudtest::press(view, start);
    for (const QPointF step : {QPointF(13, 14), QPointF(28, 29)}) {
        // The marked area is emptied before each step, so that the area left by one drag cannot
        // cover for the next.
        canvas.overlayDirty = QRectF();
        const QPointF before = control->rope()->lastLinkPos().toQPointF();
        hudtest::drag(view, start + step);
        const QPointF end = control->rope()->lastLinkPos().toQPointF();
        // The crosshair must follow the mouse exactly; if it snapped to whole layer pixels, the
        // two checks below would no longer test the fractional position.
        ASSERT_EQ(end, start + step);
        EXPECT_TRUE(canvas.overlayDirty.contains(QRectF(end - QPointF(7, 7), QSizeF(14, 14))));
        // The old place needs marking as much as the new one, or a stale crosshair would remain
        // there.
        EXPECT_TRUE(canvas.overlayDirty.contains(QRectF(before - QPointF(7, 7), QSizeF(14, 14))));
    }
}

// The rope's frame does not move with the document window, so the same layer point needs a new
// position in the rope window. The end is recomputed from the layer point and not the other way
// round, which is why the selected point stays at (120, 80).
TEST_P(RopeFixture, MovingTheDocumentWindowKeepsTheLayerPointAndPosts)
{
    control->setLayer(newLayer());
    control->setRopePosToLayerPoint({120, 80});
    canvas.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas.window));
    // Earlier posts are dropped here so that they cannot satisfy the wait that follows the move.
    notifications = 0;
    canvas.window.move(canvas.window.pos() + QPoint(30, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }));
    EXPECT_EQ(control->selectedPoint(), (platform::Point{120, 80}));
    // Layer point (120, 80) at zoom 2 is canvas point (240, (600 - 80) × 2) = (240, 1040). The
    // helper is called after the move, so it converts with the window's new position.
    EXPECT_EQ(control->rope()->lastLinkPos(), platform::Point::fromQPointF(ropePointOfCanvasPoint({240, 1040})));
}

TEST_P(RopeFixture, MovingThePaletteWindowMovesTheRopesAnchor)
{
    control->setLayer(newLayer());
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    control->_ropeBecameVisible();
    // Gives the knob's centre in rope-window coordinates, worked out anew from the control's
    // present place on the screen. The knob is 8.5 up from the bottom of a height of 14, which is
    // 5.5 from the top in Qt's downward y.
    const auto anchor = [this] {
        const QPointF knob = control->mapToGlobal(QPointF(7.5, 14 - 8.5)) - QPointF(ZVRopeControl::ropeWindowFrame().topLeft());
        return platform::Point(float(knob.x()), float(knob.y()));
    };
    const auto firstLink = [this] {
        return platform::Point(control->rope()->links().front().x, control->rope()->links().front().y);
    };
    const platform::Point before = firstLink();
    palette.move(palette.pos() - QPoint(300, 120));
    // The move reaches the control through events, so the test waits for the first link to change
    // instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstLink() != before; }));
    EXPECT_EQ(firstLink(), anchor());
    EXPECT_EQ(before.x - firstLink().x, 300);
}

// The canvas is 800 × 600 layer pixels, hence a zoomed size of 1600 × 1200 at zoom 2. A visible
// scale is turned into a share of that size by adding the scroll origin: 0.5 × 400 + 100 = 300,
// and 300 / 1600 = 0.1875.
TEST_P(RopeFixture, GeometryQuestionsOfThePalettes)
{
    control->setLayer(newLayer());
    const QVariantMap info = control->viewInfoDict();
    EXPECT_EQ(info.value("_zoom_").toFloat(), 2.0f);
    EXPECT_EQ(info.value("_origin_").toString(), QStringLiteral("{100, 50}"));
    EXPECT_EQ(info.value("_visibleSize_").toString(), QStringLiteral("{400, 300}"));
    EXPECT_EQ(info.value("_zoomSize_").toString(), QStringLiteral("{1600, 1200}"));

    const platform::Point scale = control->getLayerScalePointForVisibleScale({0.5, 0.25});
    EXPECT_DOUBLE_EQ(scale.x, (200.0 + 100.0) / 1600.0);
    EXPECT_DOUBLE_EQ(scale.y, (75.0 + 50.0) / 1200.0);

    // The visible origin (100, 50) is (50, 25) in layer pixels, counted from the top. In the next
    // step (20, 10) is added to that origin, so (120, 60) becomes (60, 30).
    control->setToCenter(); // the rope's end to the visible origin
    EXPECT_EQ(control->selectedPoint(), (platform::Point{50, 600 - 25}));
    control->setToRightPositionInWindow({20, 10});
    EXPECT_EQ(control->selectedPoint(), (platform::Point{60, 600 - 30}));
}

// The rope window lies over other windows, so it must let the mouse through everywhere but at the
// crosshair. Its input region is the hit rectangle widened to whole pixels.
TEST_P(RopeFixture, RopeWindowShowsWithItsPaletteAndTakesTheMouseOnlyAtTheCrosshair)
{
    control->setLayer(newLayer());
    palette.show();
    palette.activateWindow();
    control->_ropeBecameVisible();
    RopeWindow* window = control->ropeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(control->ropeAnimator()->isAnimating());
    EXPECT_TRUE(window->worksWhenModal());
    const QRectF hit = control->ropeContentView()->crosshairHitRect();
    EXPECT_EQ(window->inputRegion(), hit.toAlignedRect());
    EXPECT_EQ(hit.size(), QSizeF(14, 14));

    // The window system holds exactly that input shape.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The server's own record is read over Qt's xcb connection, which exists on that platform
        // alone; elsewhere the check is skipped.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11->connection();
        auto* reply = xcb_shape_get_rectangles_reply(connection,
            xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window->winId()), XCB_SHAPE_SK_INPUT), nullptr);
        ASSERT_NE(reply, nullptr);
        // A single rectangle means that no other part of the window takes the mouse.
        ASSERT_EQ(xcb_shape_get_rectangles_rectangles_length(reply), 1);
        const xcb_rectangle_t r = xcb_shape_get_rectangles_rectangles(reply)[0];
        EXPECT_EQ(QRect(r.x, r.y, r.width, r.height), window->inputRegion());
        // An xcb reply is allocated with malloc and belongs to the caller, so it is released with
        // free, not delete.
        std::free(reply);
    }

    // The first link hangs just below the knob's centre.
    const QPointF knob = control->mapToGlobal(QPointF(7.5, 14 - 8.5)) - QPointF(ZVRopeControl::ropeWindowFrame().topLeft());
    EXPECT_EQ(control->rope()->links().front().x, float(knob.x()));
    EXPECT_EQ(control->rope()->links().front().y, float(knob.y()));

    // A few frames move the free links and track what was drawn.
    const float before = control->rope()->links()[15].y;
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->rope()->links()[15].y != before; }, 2000));

    control->_ropeBecameInvisible();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(control->ropeAnimator()->isAnimating());
}

// Without a compositor the content view is handed to the canvas as an overlay. The rope window
// still exists but stays hidden, while the animator runs as usual and its frames mark areas of the
// canvas instead.
TEST_P(RopeWithoutCompositorFixture, CanvasOverlayShowsTheRopeInstead)
{
    control->setLayer(newLayer());
    EXPECT_TRUE(control->drawsInCanvasOverlay());
    EXPECT_EQ(canvas.overlay, control->ropeContentView());
    palette.show();
    control->_ropeBecameVisible();
    EXPECT_FALSE(control->ropeWindow()->isVisible());
    EXPECT_TRUE(control->ropeAnimator()->isAnimating());

    // Emptied so that the check below sees just what this one frame marks.
    canvas.overlayDirty = QRectF();
    control->animationProgressChanged(control->ropeAnimator());
    EXPECT_FALSE(canvas.overlayDirty.isEmpty());

    // The overlay hands presses and drags on the crosshair to the rope.
    const QPointF end = control->rope()->lastLinkPos().toQPointF();
    // The overlay is given points in the same rope-window coordinates as the window's own view, so
    // the rope's end can be passed unconverted.
    canvas.overlay->ropeMouseDown(end);
    canvas.overlay->ropeMouseDragged(end + QPointF(6, 4));
    EXPECT_EQ(notifications, 1);

    // Removing the layer must also detach the overlay, or the canvas would keep a pointer to a
    // view that is gone.
    control->setLayer(nullptr);
    EXPECT_EQ(canvas.overlay, nullptr);
}

// The tests run once for each control. GoogleTest expands the parameters when the program starts,
// so the RopeFixture test defined further down is included as well.
INSTANTIATE_TEST_SUITE_P(BothControls, RopeFixture, ::testing::Values(Control::Rope, Control::ColorPicker), controlTestName);
INSTANTIATE_TEST_SUITE_P(BothControls, RopeWithoutCompositorFixture,
    ::testing::Values(Control::Rope, Control::ColorPicker), controlTestName);

} // namespace

// The fractions are first taken of the layer: (0.25, 0.9) gives 100 + 0.25 × 400 = 200 and 200 +
// 0.9 × 300 = 470, which is visible and kept. (0.5, 0.5) gives (300, 350), outside the view, so
// the same fractions are taken of the visible rectangle: 50 + 100 = 150 and 425 + 75 = 500. That
// point is written back as layer fractions, 50 / 400 = 0.125 and 300 / 300 = 1.
TEST_P(RopeFixture, VisibleScalesPlaceTheCrosshairInsideTheVisibleRectangle)
{
    // Layer pixels 100…500 × 200…500; the canvas shows 50…250 × 425…575.
    auto layer = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({400, 300})), "L");
    layer->setLayerOrigin({100, 200});
    control->setLayer(layer);
    struct Case {
        platform::Point fractions;
        platform::Point crosshair;
        platform::Point written;
    };
    for (const Case& c : {Case{{0.25, 0.9}, {200, 470}, {0.25, 0.9}},
                          // Half the visible rectangle across, half up from its bottom.
                          Case{{0.5, 0.5}, {150, 500}, {0.125, 1.0}}}) {
        platform::Point point = c.fractions;
        // The method is called by name and changes the point through the pointer. The direct
        // connection makes it finish before the checks, and the assertion fails if a control does
        // not offer the method to Qt's meta-object system.
        ASSERT_TRUE(QMetaObject::invokeMethod(control, "setToVisibleScales", Qt::DirectConnection,
                                              Q_ARG(platform::Point*, &point)));
        EXPECT_DOUBLE_EQ(control->selectedPoint().x, c.crosshair.x);
        EXPECT_DOUBLE_EQ(control->selectedPoint().y, c.crosshair.y);
        EXPECT_DOUBLE_EQ(point.x, c.written.x);
        EXPECT_DOUBLE_EQ(point.y, c.written.y);
    }
}

}  // namespace ZVRopeControlTest
