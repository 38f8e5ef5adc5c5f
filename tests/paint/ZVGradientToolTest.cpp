// The gradient tool on a real canvas with the tools controller: placing the
// line with the pointer, the commit and cancel triggers and their undo steps,
// the level of detail of the preview, the selection, and the cycling keys.

#include "GradientToolTestSupport.h"

#include "ci/Context.h"

#include <QGuiApplication>

#include <cstring>

namespace ZVGradientToolTest {

namespace {

using gradienttooltest::GradientToolTest;
using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::Pixel;

// Covers the whole life of one gradient: a preview on the layer's editor while the button is down,
// the pixels written on release, and the two undo steps it leaves.
TEST_F(GradientToolTest, aDragCommitsOneGradientUndoneToTheExactBytes)
{
    drag(0, 24, 63, 24);
    EXPECT_TRUE(tool->isGradientActive());
    ASSERT_TRUE(previewHolder()) << "the preview is a holder layer on the edited layer";
    EXPECT_EQ(ZVLayerEditor::kClipToCanvasAndLayer, layer->layerEditor()->clippingMode());
    release(63, 24);
    EXPECT_FALSE(tool->isGradientActive());
    EXPECT_FALSE(layer->layerEditor()) << "the commit detaches the editor";

    // Black on the left to white on the right, opaque everywhere.
    const Pixel left = pixelAt(0, 24);
    const Pixel middle = pixelAt(32, 10);
    const Pixel right = pixelAt(63, 40);
    EXPECT_LE(left.red, 8);
    EXPECT_NEAR(middle.red, 128, 8);
    EXPECT_GE(right.red, 247);
    for (const Pixel& p : {left, middle, right})
        EXPECT_EQ(p.alpha, 255);

    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Gradient"));
    // This takes back the commit; the second undo takes back the step recorded at the start of the
    // line, which changed no pixels.
    undo->undo();
    EXPECT_TRUE(canvasBytes() == original);
    undo->undo();
    EXPECT_TRUE(canvasBytes() == original) << "the start step holds the untouched layer";
}

TEST_F(GradientToolTest, aClickWithoutMovingLeavesTheLineFollowingThePointerUntilTheNextClick)
{
    press(10, 24);
    release(10, 24);
    ASSERT_TRUE(tool->isGradientActive());
    pointerMovedTo(50, 24);
    // currentPoint() is in view units, so the image column is multiplied by the zoom.
    EXPECT_EQ(tool->currentPoint().x, 50 * view->zoom());
    press(50, 24);
    // The second press commits by itself; the release that follows has nothing left to do.
    EXPECT_FALSE(tool->isGradientActive());
    release(50, 24);
    // The samples lie outside the line from 10 to 50, where the end colours carry on.
    EXPECT_LE(pixelAt(5, 24).red, 8);
    EXPECT_GE(pixelAt(55, 24).red, 247);
}

TEST_F(GradientToolTest, commitAndCancelTriggers)
{
    // Both actions are sent as the subject of the same notification; only their tags differ, and
    // the tag decides whether the gradient is ended.
    QAction exempt, other;
    ZVMainMenu::setTagOfItem(&exempt, 7002);
    ZVMainMenu::setTagOfItem(&other, 3001);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    QWidget elsewhere;
    elsewhere.setGeometry(1200, 600, 100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    // The canvas's window active again before the first press: an activation
    // that came in later would end the gradient of the case running then.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    // And every focus event the display server still holds delivered now.
    QGuiApplication::sync();

    // One way to end a gradient, and whether it is expected to write pixels or leave the canvas as
    // it was.
    struct Trigger {
        const char* name;
        bool commits;
        std::function<void()> run;
    };
    const std::vector<Trigger> triggers = {
        {"mouse-up after a drag", true, [&] { release(50, 24); }},
        {"Return", true, [&] { QTest::keyClick(keysView(), Qt::Key_Return); }},
        {"second click", true, [&] { press(40, 24); release(40, 24); }},
        {"click in another window", true,
         [&] {
             // The event is posted as the application's mouse-down notification, with the global
             // position of a point in the other window, so the tool learns of a press the canvas
             // never receives.
             const QPoint global = elsewhere.mapToGlobal(QPoint(50, 50));
             QMouseEvent down(QEvent::MouseButtonPress, QPointF(50, 50), global, Qt::LeftButton, Qt::LeftButton, {});
             center.postNotification(ZVApplication::LeftMouseDownNotification, &down);
         }},
        {"main-menu validation", true,
         [&] { center.postNotification(ZVApplicationDelegate::MainMenuValidationNotification, &other); }},
        {"menu action", true, [&] { center.postNotification(ZVMainMenu::MenuWillSendActionNotification, &other); }},
        {"Escape", false, [&] { QTest::keyClick(keysView(), Qt::Key_Escape); }},
        {"tool change", false,
         [&] { ZVToolsController::sharedInstance().toolChanged(); }},
        {"document change", false, [&] { tool->documentWillChange(); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        const QByteArray before = canvasBytes();
        // Starts each case with an empty history, so the undo checks below count only the steps
        // made here.
        undo->removeAllActions();
        drag(0, 24, 50, 24);
        // The line follows the pointer after a click, except for the mouse-up case.
        if (std::string(trigger.name) != "mouse-up after a drag") {
            release(50, 24);
            // The release has committed the drag, so that is undone before a line is begun again
            // with a click. The drag's start step stays in the history below the new one, but it
            // changes no pixels.
            undo->undo();
            press(0, 24);
            release(0, 24);
            pointerMovedTo(50, 24);
        }
        ASSERT_TRUE(tool->isGradientActive());
        // A click in a document window and an exempt menu item leave it alone.
        center.postNotification(ZVMainMenu::MenuWillSendActionNotification, &exempt);
        ASSERT_TRUE(tool->isGradientActive());
        trigger.run();
        endTurn();
        ASSERT_FALSE(tool->isGradientActive());
        EXPECT_FALSE(layer->layerEditor());
        // A commit must have changed the canvas and is worth one undo. A cancel must have left it
        // alone and adds no step, so both paths meet at the same bytes.
        if (trigger.commits) {
            EXPECT_FALSE(canvasBytes() == before);
            undo->undo();
        } else {
            EXPECT_TRUE(canvasBytes() == before);
        }
        EXPECT_TRUE(canvasBytes() == before);
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Gradient")) << "the start step stays";
        // Undoing the start step must not alter pixels either.
        undo->undo();
        EXPECT_TRUE(canvasBytes() == before);
        // A cancel ends in the pointer-following state of nothing.
        view->setFocus();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        QGuiApplication::sync();
    }
}

TEST_F(GradientToolTest, returnAndEscapeActWhileTheButtonIsStillHeld)
{
    struct Case {
        Qt::Key key;
        bool commits;
    };
    for (const Case& c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Escape, false}}) {
        SCOPED_TRACE(c.commits ? "Return" : "Escape");
        undo->removeAllActions();
        drag(0, 24, 63, 24);
        // Confirms that the button still counts as held, as the case depends on the key arriving
        // inside the canvas's mouse handling.
        ASSERT_TRUE(view->isInMouseLoop());
        QTest::keyClick(keysView(), c.key);
        endTurn();
        EXPECT_FALSE(tool->isGradientActive()) << "the key reached the tool during the press";
        EXPECT_FALSE(layer->layerEditor());
        EXPECT_EQ(!(canvasBytes() == original), c.commits);
        // The button goes up after the gradient has ended; this must not commit a second time or
        // begin a new line.
        release(63, 24);
        EXPECT_FALSE(tool->isGradientActive()) << "the release starts nothing";
        // Return leaves a commit step above the start step, so it takes two undos; Escape leaves
        // only the start step.
        if (c.commits)
            undo->undo();
        undo->undo();
        EXPECT_TRUE(canvasBytes() == original);
    }
}

TEST_F(GradientToolTest, shiftSnapsToTheNearestFortyFiveDegreesKeepingTheLength)
{
    struct Case {
        platform::Point current;
        platform::Point expected;
    };
    // Start at the origin, y up: 0 degrees up, 90 left, 270 right.
    const Case cases[] = {
        {{1, 10}, {0, std::hypot(1, 10)}},
        {{10, -1}, {std::hypot(10, 1), 0}},
        {{-7, 7.5}, {-std::hypot(7, 7.5) * std::sqrt(0.5), std::hypot(7, 7.5) * std::sqrt(0.5)}},
        {{0, -4}, {0, -4}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const platform::Point end = ZVGradientTool::snappedEndPoint({0, 0}, c.current);
        EXPECT_NEAR(end.x, c.expected.x, 1e-9) << c.current.x << ", " << c.current.y;
        EXPECT_NEAR(end.y, c.expected.y, 1e-9) << c.current.x << ", " << c.current.y;
    }
    // A line without length has no direction; the point is returned unchanged, away from the
    // origin too.
    EXPECT_EQ(ZVGradientTool::snappedEndPoint({3, 4}, {3, 4}), (platform::Point{3, 4}));

    // On the canvas: straight up is 0, to the right 90.
    drag(20, 40, 21, 10, Qt::ShiftModifier);
    // The label counts clockwise, so right reads 90, whereas the angles in the table above count
    // the other way and have right at 270.
    EXPECT_EQ(tool->lastLabelText(), QStringLiteral("Angle: 0%1").arg(QChar(0x00B0)));
    EXPECT_EQ(tool->currentPoint().x, tool->startPoint().x) << "exactly on the ray";
    // Cancelling does not lift the button; the release is still needed before the next drag can
    // begin with a press.
    tool->cancelGradient();
    release(21, 10);
    drag(20, 24, 50, 25, Qt::ShiftModifier);
    EXPECT_EQ(tool->lastLabelText(), QStringLiteral("Angle: 90%1").arg(QChar(0x00B0)));
    EXPECT_EQ(tool->currentPoint().y, tool->startPoint().y);
    tool->cancelGradient();
}

TEST_F(GradientToolTest, theRadiusLabelIsInImagePixelsAtAnyZoom)
{
    // A radial gradient makes the label show a length and not an angle.
    ZVGradientsController::library().front()->setGradientType(TinctGradient::RadialType);
    for (const float zoom : {0.5f, 2.0f}) {
        SCOPED_TRACE(zoom);
        view->setZoom(zoom);
        QTest::qWait(20);
        // A radius of 100 image pixels runs off the small canvas; the label measures the line.
        press(10, 10);
        dragTo(10, 20);
        // The start is converted to image pixels first, so that exactly 100 of them can be added
        // whatever the zoom.
        const platform::Point start = view->basePointFromPoint(tool->startPoint());
        const QPoint global = view->mapToGlobal(view->widgetPointFromViewPoint(
            {(start.x + 100) * zoom + 0.5 * zoom, start.y * zoom + 0.5 * zoom}).toPoint());
        QCursor::setPos(global);
        QTest::qWait(5);
        // updateLine() takes no point, so the pointer has to be in place before the call.
        tool->updateLine();
        EXPECT_EQ(tool->lastLabelText(), QStringLiteral("Radius: 100 px"));
        tool->cancelGradient();
        release(10, 20);
    }
}

TEST_F(GradientToolTest, belowFullSizeThePreviewIsComputedInViewSpaceAndScaledBack)
{
    view->setZoom(0.5f);
    QTest::qWait(20);
    drag(0, 24, 62, 24);
    const auto holder = previewHolder();
    ASSERT_TRUE(holder);
    // The draw area (the canvas) cropped one unit wider in view space, scaled by 2 and moved by 2.
    const ci::Rect extent = holder->ciImage().extent();
    // On the 64 by 48 canvas this gives an origin of (0 - 1) * 2 + 2 = 0, a width of (32 + 2) * 2
    // = 68 and a height of (24 + 2) * 2 = 52.
    EXPECT_DOUBLE_EQ(extent.origin.x, (0 / 2.0 - 1) * 2 + 2);
    EXPECT_DOUBLE_EQ(extent.size.width, (canvasWidth / 2.0 + 2) * 2);
    EXPECT_DOUBLE_EQ(extent.size.height, (canvasHeight / 2.0 + 2) * 2);
    // The filter works in unscaled view units: a drag to image column 62 ends near 31, and the
    // fraction is dropped.
    EXPECT_FLOAT_EQ(tool->filterOfType(0).end().X(), float(int(tool->currentPoint().x)));
    release(62, 24);

    // From full size up the preview is the committed image.
    view->setZoom(1.0f);
    QTest::qWait(20);
    // Removes the gradient committed at half size before the next one is drawn.
    undo->undo();
    drag(0, 24, 62, 24);
    const ci::Image preview = previewHolder()->ciImage();
    const platform::Rect area = tool->drawArea();
    // At full size there is no scaling back, just one unit of margin on each side of the draw
    // area.
    EXPECT_DOUBLE_EQ(preview.extent().origin.x, area.origin.x - 1);
    EXPECT_DOUBLE_EQ(preview.extent().size.width, area.size.width + 2);
    const ci::Image committed = tool->imageFromParamatersWithSize(area.size, 1.0f);
    EXPECT_EQ(preview.extent(), committed.extent());
    tool->cancelGradient();
}

// The holder can say which area changed since an earlier image, so that less has to be redrawn.
// Radial previews are expected to give such an area and linear ones none, at full and at half
// size.
TEST_F(GradientToolTest, aRadialPreviewTellsItsHolderWhereItDiffersFromTheLast)
{
    const struct {
        int type;
        float zoom;
        bool told;
    } cases[] = {{TinctGradient::RadialType, 1.0f, true},
                 {TinctGradient::RadialType, 0.5f, true},
                 {TinctGradient::LinearType, 1.0f, false},
                 {TinctGradient::LinearType, 0.5f, false}};
    for (const auto& c : cases) {
        // The trace number combines both values: the type times ten, plus 4 at full size or 2 at
        // half size.
        SCOPED_TRACE(c.type * 10 + int(c.zoom * 4));
        ZVGradientsController::library().front()->setGradientType(c.type);
        view->setZoom(c.zoom);
        QTest::qWait(20);
        // Short lines near the view's bottom-left corner (y is measured from
        // the canvas's height up): at half size the area told stays within it.
        press(4, 40);
        dragTo(6, 41);
        const auto holder = previewHolder();
        ASSERT_TRUE(holder);
        // The older image is kept by value, as the holder is given a new one by the next dragTo().
        const ci::Image before = holder->ciImage();
        dragTo(7, 39);
        const ci::Image after = holder->ciImage();
        ASSERT_NE(after, before);
        const std::optional<ci::Rect> changed = holder->changedAreaSince(before);
        if (!c.told) {
            EXPECT_FALSE(changed);
        } else {
            ASSERT_TRUE(changed);
            // Both images rendered over their extent: outside the area told
            // they are the same, and inside it they differ.
            const ci::Rect extent = before.extent();
            ASSERT_EQ(after.extent(), extent);
            // An area that covered the whole image would be correct but would save nothing.
            EXPECT_FALSE(platform::containsRect(*changed, extent));
            const int w = int(extent.size.width), h = int(extent.size.height);
            // Four bytes a pixel and w * 4 a row, without padding; the index into both buffers
            // below relies on this.
            std::vector<std::uint8_t> a(std::size_t(w) * h * 4), b(a.size());
            ci::Context().render(before, a.data(), std::ptrdiff_t(w) * 4, extent, ci::PixelFormat::RGBA8);
            ci::Context().render(after, b.data(), std::ptrdiff_t(w) * 4, extent, ci::PixelFormat::RGBA8);
            int outside = 0, inside = 0;
            for (int row = 0; row < h; ++row) {
                // Rows run top first; Core Image's y up.
                const double y = extent.origin.y + h - 1 - row;
                for (int column = 0; column < w; ++column) {
                    const double x = extent.origin.x + column;
                    const std::size_t at = (std::size_t(row) * w + column) * 4;
                    const bool differs = std::memcmp(a.data() + at, b.data() + at, 4) != 0;
                    // A pixel counts as inside only if the area holds all of it. One cut by the
                    // border counts as outside, so a difference there fails the test.
                    const bool in = platform::containsRect(*changed, {x, y, 1, 1});
                    (in ? inside : outside) += differs ? 1 : 0;
                }
            }
            EXPECT_EQ(outside, 0);
            // Without this an area in the wrong place would pass whenever the two images happened
            // to be equal outside it.
            EXPECT_GT(inside, 0);
        }
        tool->cancelGradient();
        release(7, 39);
    }
}

TEST_F(GradientToolTest, zoomedOutARadialPreviewRedrawsPartOfTheCanvasAndShowsWhatAFullRedrawShows)
{
    ZVGradientsController::library().front()->setGradientType(TinctGradient::RadialType);
    view->setZoom(0.5f);
    QTest::qWait(20);
    const platform::Rect whole = view->visibleRect();
    // The same drag twice: each step drawn as the tool tells the canvas, then
    // with each new image handed over untold, which redraws the whole view.
    const auto frames = [&](bool told, int* narrowed) {
        std::vector<QImage> shown;
        press(10, 40);
        dragTo(12, 41);
        // Draws what the press and the first move asked for, so the steps measured below start
        // with nothing left over.
        view->grabFramebuffer();
        view->grabFramebuffer();
        for (const auto& [x, y] : {std::pair{13.0, 39.0}, {15.0, 42.0}, {11.0, 38.0}, {14.0, 40.0}}) {
            dragTo(x, y);
            if (!told) {
                // The same image, by way of none, forgets what changed.
                const auto holder = previewHolder();
                const ci::Image image = holder->ciImage();
                holder->setCIImage(ci::Image());
                holder->setCIImage(image);
            }
            // The grab draws what the view was asked to draw.
            shown.push_back(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32));
            const std::vector<platform::Rect>& rendered = view->renderedRects();
            if (told)
                *narrowed += rendered.size() == 1 && rendered.front() != whole ? 1 : 0;
            else
                EXPECT_EQ(rendered, std::vector<platform::Rect>{whole}) << x;
        }
        // Nothing is committed, so the second run starts from the same canvas as the first.
        tool->cancelGradient();
        release(14, 40);
        return shown;
    };
    int narrowed = 0;
    const std::vector<QImage> told = frames(true, &narrowed), untold = frames(false, nullptr);
    // At least one step must have been drawn in part; otherwise the comparison below would only
    // set full redraws against each other.
    EXPECT_GT(narrowed, 0);
    ASSERT_EQ(told.size(), untold.size());
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_TRUE(told[i] == untold[i]) << i;
}

TEST_F(GradientToolTest, aSelectionLimitsTheDrawAreaThePreviewAndTheCommit)
{
    auto* document = dynamic_cast<ZVDocument*>(view->windowController()->document());
    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    // Rows 8 to 19 from the bottom: 28 to 39 from the top.
    selection->selectRect({10, 8, 20, 12}, IMSelectionServices::kModeNew);
    undo->removeAllActions();
    drag(0, 24, 63, 24);
    EXPECT_EQ(tool->drawArea(), (platform::Rect{10, 28, 20, 12}));
    ASSERT_TRUE(layer->layerEditor());
    EXPECT_TRUE(layer->layerEditor()->selectionLayer());
    release(63, 24);
    EXPECT_EQ(pixelAt(15, 30).alpha, 255);
    EXPECT_EQ(pixelAt(29, 39).alpha, 255);
    // The first four points lie one pixel beyond the left, right, top and bottom edges of the
    // selection, which covers columns 10 to 29 and rows 28 to 39.
    for (const auto& [x, y] : {std::pair{9, 30}, {30, 30}, {15, 27}, {15, 40}, {50, 10}})
        EXPECT_EQ(pixelAt(x, y).alpha, 0) << x << ", " << y;
}

TEST_F(GradientToolTest, withLivePreviewOffNothingRendersUntilTheCommit)
{
    // The setting is stored before the controller is made anew, so that the new tool starts with
    // it. The fixture's tool pointer belongs to the old controller and has to be fetched again.
    painttest::defaults().setBool(false, ZVGradientTool::LiveKey);
    ZVToolsController::resetSharedInstance();
    ZVToolsController::sharedInstance().changeToolTo(ZVGradientTool::staticClassName);
    tool = ZVGradientTool::selectedGradientTool();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->isLiveEnabled());
    drag(0, 24, 63, 24);
    EXPECT_TRUE(tool->isGradientActive());
    // The line is active, but without a preview no editor has been attached to the layer.
    EXPECT_FALSE(layer->layerEditor());
    release(63, 24);
    EXPECT_GE(pixelAt(60, 24).red, 240) << "the commit attached the editor and rendered at once";
}

TEST_F(GradientToolTest, withoutABitmapLayerToEditNothingStarts)
{
    // An empty source leaves the tool without a layer to edit.
    ZVLayerEditor::setLayerForEditingSource({});
    drag(0, 24, 63, 24);
    EXPECT_FALSE(tool->isGradientActive());
    // Not even the start step may be recorded.
    EXPECT_FALSE(undo->canUndo());
    release(63, 24);
    EXPECT_TRUE(canvasBytes() == original);
}

TEST_F(GradientToolTest, cyclingTypesGradientsBlendModesAndTheOpacityField)
{
    EXPECT_EQ(tool->cursor().hotSpot(), QPoint(9, 14));
    EXPECT_FALSE(tool->cursor().pixmap().isNull()) << "drawn by our own code";

    ZVGradientsController& library = ZVGradientsController::sharedInstance();
    const TinctGradient::Pointer first = library.gradientAtIndex(0);
    // The types go round in the order 0, 1, 2 and back to 0; stepping back from 0 gives 2.
    for (const int expected : {1, 2, 0}) {
        tool->selectNextGradientType();
        EXPECT_EQ(first->gradientType(), expected);
    }
    tool->selectPreviousGradientType();
    EXPECT_EQ(first->gradientType(), 2);
    EXPECT_FALSE(first->thumbnail().isNull()) << "the thumbnail is made again";
    // Reading the file back shows that the changed type reaches the disk and not just the object
    // in memory.
    library.saveGradients();
    const auto saved = TinctGradient::gradientsWithContentsOfLibraryFile(ZVGradientsController::gradientsSavePath());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front()->gradientType(), 2);

    // The fixture's library has two gradients, so a second step forward wraps to 0 and a step back
    // from 0 wraps to 1.
    tool->selectNextGradient();
    EXPECT_EQ(library.selectedIndex(), 1);
    tool->selectNextGradient();
    EXPECT_EQ(library.selectedIndex(), 0);
    tool->selectPreviousGradient();
    EXPECT_EQ(library.selectedIndex(), 1);

    const ZVPlatformPopUpButtonCell& cell = *tool->blendModesPopUp()->popUpCell();
    // Twice the number of items takes the selection past the end of the menu and round again, so
    // separators are met there as well.
    for (int step = 0; step < 2 * cell.numberOfItems(); ++step) {
        tool->selectNextBlendingMode();
        EXPECT_FALSE(cell.selectedItem()->separator);
    }
    for (int step = 0; step < 2 * cell.numberOfItems(); ++step) {
        tool->selectPreviousBlendingMode();
        EXPECT_FALSE(cell.selectedItem()->separator);
    }

    tool->opacitySlider()->setDoubleValue(42.7);
    tool->opacitySliderAction();
    // The field drops the fraction while opacity() keeps it: 42.7 shows as 42% but gives 0.427.
    EXPECT_EQ(tool->opacityValueField()->stringValue(), QStringLiteral("42%"));
    EXPECT_FLOAT_EQ(tool->opacity(), 0.427f);
}

TEST_F(GradientToolTest, theOptionsAreTheBlendModesAndTheOpacityUnderTheGradientsKeys)
{
    // The plain blend-mode menu: every item but the separators is a blend code.
    const ZVPlatformPopUpButtonCell& cell = *tool->blendModesPopUp()->popUpCell();
    for (int i = 0; i < cell.numberOfItems(); ++i)
        EXPECT_NE(cell.itemAtIndex(i)->tag, ZVBlendOpacityControls::behindTag);

    painttest::defaults().setObject(3, QStringLiteral("toolsOptions_gradients_blendMode"));
    painttest::defaults().setObject(55.0, QStringLiteral("toolsOptions_gradients_opacity"));
    tool->loadSettingsFromPreferences();
    // The stored number is a position in the menu, not a tag. If item 3 is a separator, the first
    // item is selected in its place.
    EXPECT_EQ(tool->blendModesPopUp()->indexOfSelectedItem(), cell.itemAtIndex(3)->separator ? 0 : 3);
    EXPECT_EQ(tool->opacityValueField()->stringValue(), QStringLiteral("55%"));
    EXPECT_FLOAT_EQ(tool->opacity(), 0.55f);

    // A preview in progress takes a new opacity from the slider.
    drag(0, 24, 63, 24);
    tool->opacitySlider()->setDoubleValue(20);
    tool->opacitySliderAction();
    ASSERT_TRUE(previewHolder());
    // The holder takes the opacity in percent, whereas the tool's own opacity() is a fraction.
    EXPECT_EQ(previewHolder()->opacity(), 20);
    tool->cancelGradient();
    release(63, 24);

    // Moves away from the loaded mode, so that the value saved cannot simply be the one stored
    // above.
    tool->selectNextBlendingMode();
    tool->saveSettingsToPreferences();
    EXPECT_EQ(painttest::defaults().objectForKey(QStringLiteral("toolsOptions_gradients_blendMode")).toInt(),
              tool->blendModesPopUp()->indexOfSelectedItem());
    EXPECT_FLOAT_EQ(painttest::defaults().objectForKey(QStringLiteral("toolsOptions_gradients_opacity")).toFloat(), 20);
    // The defaults outlast this test, so the keys are removed lest a later one load these options.
    for (const char* key : {"toolsOptions_gradients_blendMode", "toolsOptions_gradients_opacity"})
        painttest::defaults().removeObjectForKey(QString::fromLatin1(key));
}

} // namespace

}  // namespace ZVGradientToolTest
