// The document window controller: the redraw path, the window's size for
// the image, the fitting and zoom frames, print size, the rulers' origin
// with undo, and progress values from other threads.

#include "WindowTestSupport.h"

#include "app/ZVPalettesController.h"
#include "controls/ZVBlackMatrixCell.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVRulerView.h"
#include "window/ZVViewInterfaceController.h"

#include <QScreen>
#include <QScrollBar>

#include <thread>

namespace ZVDrawWindowControllerTest {

namespace {

using windowtest::WindowFixture;

// The fixture adds nothing to WindowFixture; its own name only groups these tests. A test gets its
// window from makeDocument, which takes the image's size and hands back the controller by
// reference.
class ZVDrawWindowControllerTest : public WindowFixture {};

TEST_F(ZVDrawWindowControllerTest, EveryRedrawRequestChecksTheModelAndMarksTheWholeImage)
{
    // Marks are cleared by real drawing, so the test needs a window that can be exposed and
    // painted. Without one the polling below would only run into its limit.
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    ZVDrawWindowController& controller = makeDocument({120, 80});
    // The layers palette is loaded before the window shows.
    EXPECT_TRUE(ZVPalettesController::sharedPalettesController()->loadedPalettes().count(
        ZVPalettesController::LayersPalette));
    ZVView* view = controller.view();
    controller.documentWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.documentWindow()));
    // A frame drawn now clears what was marked.
    const auto drawNow = [view] {
        // Asks for a frame, then lets the event loop run in steps of 20 ms until nothing is
        // marked, for about a second at most. Running out of time is not reported here; the caller
        // has to check dirtyRect itself.
        view->update();
        for (int waited = 0; waited < 1000 && !platform::isEmptyRect(view->dirtyRect()); waited += 20)
            QTest::qWait(20);
    };
    const platform::Rect whole{0, 0, 120, 80};
    // Four ways to ask for a redraw, with and without threads and with an explicit rectangle, must
    // all end in the same mark: the full 120 by 80 image.
    for (const auto& request : std::vector<std::function<void()>>{
             [&] { controller.imageChanged(nullptr); }, [&] { controller.redrawWithThreads(true); },
             [&] { controller.redrawWithThreads(false); },
             [&] { controller.redrawWithThreads(false, whole, 1); }}) {
        // The mark has to be empty before each request. Otherwise the rectangle left by the
        // previous request would satisfy the comparison even if this request marked nothing.
        drawNow();
        ASSERT_TRUE(platform::isEmptyRect(view->dirtyRect()));
        request();
        EXPECT_EQ(view->dirtyRect(), whole);
    }
    // A rectangle partly outside the image is marked whole, at the zoom.
    view->setZoom(2);
    // The view's frame follows the new zoom only after this call, so it comes before the frame is
    // drawn and the next rectangle is marked.
    view->updateFrameWithNewZoomValue();
    drawNow();
    // The rectangle is given in image pixels and marked in view coordinates. At zoom 2 the origin
    // 100.5, -10 becomes 201, -20 and the size 40 by 20 becomes 80 by 40. Neither the negative top
    // nor the part beyond the right edge is cut off.
    controller.imageChangedInRect({100.5, -10, 40, 20});
    EXPECT_EQ(view->dirtyRect(), (platform::Rect{201, -20, 80, 40}));
    controller.documentWindow()->hide();
}

TEST_F(ZVDrawWindowControllerTest, TheWindowIsSizedForTheImageWithinItsLimitsAndTheScreensVisibleArea)
{
    ZVDrawWindowController& small = makeDocument({300, 200});
    const platform::Size content = small.windowContentSizeForImage();
    // The scroll bars' sizes are read from the widgets because they depend on the platform's
    // style. The vertical bar adds to the width and the horizontal one to the height.
    const int scroller = small.scrollView()->verticalScrollBar()->sizeHint().width();
    const int horizontalScroller = small.scrollView()->horizontalScrollBar()->sizeHint().height();
    EXPECT_EQ(content, (platform::Size{300.0 + scroller + 20, 200.0 + horizontalScroller + 22}));
    // The frame is wider than the content by nothing and taller by 24, so only the height changes
    // between content size and frame size.
    EXPECT_EQ(small.windowFrame().size, (platform::Size{content.width, content.height + 24}));

    // An image this small would give less than the window's minimum in both directions, so the
    // minimum size is returned instead of the sum.
    ZVDrawWindowController& tiny = makeDocument({10, 10});
    EXPECT_EQ(tiny.windowContentSizeForImage(), tiny.documentWindow()->minSize());

    // Both sides: the frame, title bar included, within the visible area.
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Making the image 500 larger than the visible area on one side at a time shows that each side
    // has its own limit. The width may fill the whole area, while the content's height must leave
    // room for the title bar.
    ZVDrawWindowController& wide = makeDocument({double(visible.width() + 500), 100});
    EXPECT_EQ(wide.windowContentSizeForImage().width, visible.width());
    ZVDrawWindowController& tall = makeDocument({100, double(visible.height() + 500)});
    EXPECT_EQ(tall.windowContentSizeForImage().height, visible.height() - ZVCustomWindow::titleBarHeight);
    EXPECT_EQ(tall.windowFrame().size.height, visible.height());
}

TEST_F(ZVDrawWindowControllerTest, TheFittingFrameKeepsTheTopLeftCornerWithinTheLimits)
{
    ZVDrawWindowController& controller = makeDocument({400, 300});
    ZVDocumentWindow* window = controller.documentWindow();
    // The starting frame is larger than the image needs, so the fitting frame has to shrink it.
    // The 400 by 300 image gives 423 by 347, that is 23 more in width and 47 more in height, while
    // the origin 100, 120 stays.
    window->setFrame({100, 120, 500, 450}, false);
    EXPECT_EQ(controller.calculateFittingRectForWindow(), (platform::Rect{100, 120, 423, 347}));
    // The window's maximum caps each side separately: the height drops from 347 to 200, and the
    // width of 423 is below 2000 and stays.
    window->setMaxSize({2000, 200});
    EXPECT_EQ(controller.calculateFittingRectForWindow(), (platform::Rect{100, 120, 423, 200}));
    // The standard frame for zooming is the same calculation. The empty rectangle passed as a
    // proposal has no influence on the result.
    EXPECT_EQ(controller.windowWillUseStandardFrame({}), controller.calculateFittingRectForWindow());
}

TEST_F(ZVDrawWindowControllerTest, TheZoomButtonIsRefusedForAFreshWindowThatFitsAndInFullScreen)
{
    ZVDrawWindowController& controller = makeDocument({100, 100});
    ZVDocumentWindow* window = controller.documentWindow();
    // This is exactly the fitting size for a 100 by 100 image: 100 + 23 by 100 + 47. Zooming would
    // change nothing, so it is refused, and the refusal leaves firstZoom set.
    window->setFrame({10, 10, 123, 147}, false);
    EXPECT_FALSE(controller.windowShouldZoom({}));
    EXPECT_TRUE(controller.firstZoom());
    // A frame that differs from the fitting one gives the zoom something to do. It is allowed, and
    // allowing it clears firstZoom.
    window->setFrame({10, 10, 600, 600}, false);
    EXPECT_TRUE(controller.windowShouldZoom({}));
    EXPECT_FALSE(controller.firstZoom());
    // A resize during a zoom of a fresh window keeps its size.
    controller.setFirstZoom(true);
    // Both flags must be set for the size to be held: the proposed 50 by 50 is then answered with
    // the window's current 600 by 600.
    window->setZoomIsInProgress(true);
    EXPECT_EQ(controller.windowWillResizeToSize({50, 50}), (platform::Size{600, 600}));
    window->setZoomIsInProgress(false);
    // Once the zoom is over, the proposed size passes unchanged, and this first ordinary resize
    // clears firstZoom.
    EXPECT_EQ(controller.windowWillResizeToSize({500, 500}), (platform::Size{500, 500}));
    EXPECT_FALSE(controller.firstZoom());
}

TEST_F(ZVDrawWindowControllerTest, PrintSizeUsesTheResolutionInInchesAndTreatsZeroAs72)
{
    // The zoom is 72 divided by the resolution, so 300 gives 72 / 300 = 0.24. Zero cannot be a
    // divisor and is taken as 72, which gives 1.
    EXPECT_EQ(ZVDrawWindowController::printSizeZoomForResolution(72), 1.0f);
    EXPECT_FLOAT_EQ(ZVDrawWindowController::printSizeZoomForResolution(300), 0.24f);
    EXPECT_EQ(ZVDrawWindowController::printSizeZoomForResolution(0), 1.0f);

    ZVDrawWindowController& controller = makeDocument({100, 100});
    IMMagickWand* model = controller.magickWand();
    // 118.11 pixels per centimetre is 300 per inch.
    model->setImageUnits(2);
    // The conversion to inches gives 118.11 × 2.54 = 299.9994 rather than 300, so the zoom is
    // compared with a tolerance instead of exactly.
    model->setImageResolution({118.11, 118.11});
    controller.printSize();
    EXPECT_NEAR(controller.view()->zoom(), 0.24f, 0.001f);
    // The units are still centimetres here, so the rule for zero has to hold for a model with
    // either unit. The zoom returns from 0.24 to exactly 1.
    model->setImageResolution({0, 0});
    controller.printSize();
    EXPECT_EQ(controller.view()->zoom(), 1.0f);
}

TEST_F(ZVDrawWindowControllerTest, TheRulersOriginChangesWithUndoAndRedo)
{
    ZVDrawWindowController& controller = makeDocument({100, 100});
    controller.setRulersVisible(true);
    platform::UndoManager* undo = controller.undoManager();
    ASSERT_TRUE(undo);
    // The test never returns to the event loop between its steps, so it opens and closes the undo
    // group by hand. Each undo below then reverts exactly this one change.
    undo->setGroupsByEvent(false);
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{0, 0}));

    undo->beginUndoGrouping();
    // One call has to store the point, name the undo action and move both rulers. The point's x
    // goes to the horizontal ruler and its y to the vertical one.
    controller.setRulerOffset({12, 34});
    undo->endUndoGrouping();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Ruler's Origin"));
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{12, 34}));
    ZVRulerView* horizontal = controller.scrollView()->horizontalRulerView();
    ZVRulerView* vertical = controller.scrollView()->verticalRulerView();
    EXPECT_EQ(horizontal->originOffset(), 12);
    EXPECT_EQ(vertical->originOffset(), 34);

    // Undo must restore the stored value as well as the ruler on screen. The document's dictionary
    // keeps the offset as a string, so it is compared with the string form of 0, 0.
    undo->undo();
    EXPECT_EQ(controller.zvDocument()->rulersDictionary().value(ZVDrawWindowController::RulersOffsetKey).toString(),
              ZVPalettesController::stringFromPoint({0, 0}));
    EXPECT_EQ(horizontal->originOffset(), 0);
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Ruler's Origin"));
    // Redo works only if the undo step registered its own reversal, under the same action name,
    // while it ran.
    undo->redo();
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{12, 34}));
}

TEST_F(ZVDrawWindowControllerTest, RulersVisibilityIsWrittenToTheDefaultsAndTheDocument)
{
    ZVDrawWindowController& controller = makeDocument({100, 100});
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The same key is used in the user defaults and in the document's dictionary. Showing the
    // rulers also gives them the canvas as their client view, and the horizontal one measures in
    // points.
    controller.setRulersVisible(true);
    EXPECT_TRUE(defaults.boolForKey(ZVDrawWindowController::RulersVisibleKey));
    ZVRulerView* horizontal = controller.scrollView()->horizontalRulerView();
    EXPECT_EQ(horizontal->measurementUnits(), QStringLiteral("Points"));
    EXPECT_EQ(horizontal->clientView(), controller.view());
    controller.setRulersVisible(false);
    EXPECT_FALSE(defaults.boolForKey(ZVDrawWindowController::RulersVisibleKey));
    EXPECT_EQ(controller.zvDocument()->rulersDictionary().value(ZVDrawWindowController::RulersVisibleKey), false);
}

TEST_F(ZVDrawWindowControllerTest, AProgressValueFromAWorkerIsHandedOverWithoutWaiting)
{
    ZVDrawWindowController& controller = makeDocument({10, 10});
    // The worker returns while the main thread is busy here: nothing waits
    // for the main thread.
    std::thread worker([&controller] { controller.setProgressBarValue(40); });
    // Joining blocks the main thread until the worker is done. If setProgressBarValue waited for
    // the main thread, the two would wait for each other and the test would hang here.
    worker.join();
    // The value is still queued at this point: the worker has returned, yet nothing was received,
    // because delivery needs the main thread's event loop.
    EXPECT_EQ(controller.progressValuesReceived(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.progressValuesReceived(), 1);
}

TEST_F(ZVDrawWindowControllerTest, SheetsSitLowerAndTheMatrixOffsetsFollowTheTags)
{
    ZVDrawWindowController& controller = makeDocument({10, 10});
    // Only y changes, from 20 to 22; the sheet's x and size are passed through.
    EXPECT_EQ(controller.windowWillPositionSheet({10, 20, 100, 50}), (platform::Rect{10, 22, 100, 50}));
    const struct {
        int tag;
        platform::Point icon, text;
    } cases[] = {{0, {-1, -2}, {0, 0}}, {1, {-5, -3}, {-4, 0}}, {2, {0, 2}, {-5, 0}}, {9, {0, 0}, {0, 0}}};
    // Tags 0 to 2 have their own offsets for icon and text. Tag 9 stands for a tag without any,
    // which must give zero for both.
    for (const auto& c : cases) {
        EXPECT_EQ(controller.matrixCellIconAdjustmentForTag(c.tag), c.icon) << c.tag;
        EXPECT_EQ(controller.matrixCellTextAdjustmentForTag(c.tag), c.text) << c.tag;
    }
    // As an option list's delegate, for the dark matrix cells placed in it too.
    ZVColorsPanelMatrix matrix(1, 1, QSizeF(220, 40), [] { return std::make_unique<ZVBlackMatrixCell>(); });
    // The controller answers the matrix's questions about offsets, so the values asked through the
    // matrix must equal those of the table above.
    matrix.setAdjustmentDelegate(&controller);
    EXPECT_EQ(matrix._iconXadjustmentForCellWithTag(1), QPointF(-5, -3));
    EXPECT_EQ(matrix._textXadjustmentForCellWithTag(2), QPointF(-5, 0));
    matrix.cellAtRow(0, 0)->setTag(1);
    // The cast holds because the factory given to the matrix makes nothing but ZVBlackMatrixCell
    // objects.
    auto* cell = static_cast<ZVBlackMatrixCell*>(matrix.cellAtRow(0, 0));
    // The layout is measured first without a delegate. The second measurement can then be compared
    // with it, and only the shift of -5, -3 for tag 1 remains, whatever the cell's own margins
    // are.
    matrix.setAdjustmentDelegate(nullptr);
    const QPointF plain = cell->layoutForFrame(QRectF(0, 0, 220, 40), &matrix).iconOrigin;
    matrix.setAdjustmentDelegate(&controller);
    EXPECT_EQ(cell->layoutForFrame(QRectF(0, 0, 220, 40), &matrix).iconOrigin, plain + QPointF(-5, -3));
}

TEST_F(ZVDrawWindowControllerTest, AForbiddenQuickMaskSwitchBeepsAndChangesNothing)
{
    class Forbidding : public ZVViewInterfaceProtocol {
    public:
        // The controller asks the chain before it switches; this single true is enough to forbid
        // the switch.
        bool shouldDisableSwitchingToQuickMask() override { return true; }
    };
    ZVDrawWindowController& controller = makeDocument({10, 10});
    controller.viewInterfaceController()->addDelegate(std::make_shared<Forbidding>(), 5001,
                                                      QStringLiteral("kOperationName_Transform"));
    // The counter is static and may already hold beeps from earlier tests, so only the increase
    // counts.
    const int beeps = windowtest::TestApplication::beeps;
    controller.toggleQuickMask();
    EXPECT_FALSE(controller.magickWand()->isQuickMaskMode());
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
}

} // namespace

namespace {

// The layers palette's part: a sheet controller that records its showings.
class RecordingLayers : public ZVShellLayers {
public:
    // The sheet writes into the palette's list through a reference. The test can therefore read
    // the showings from the palette after the controller has taken ownership of the sheet.
    struct Sheet : ZVShellNewLayerSheet {
        explicit Sheet(std::vector<std::pair<QWidget*, ZVDocument*>>& shown) : shown(shown) {}
        void showNewLayerSheetForWindow(QWidget* window, ZVDocument* document) override
        {
            shown.emplace_back(window, document);
        }
        std::vector<std::pair<QWidget*, ZVDocument*>>& shown;
    };
    std::unique_ptr<ZVShellNewLayerSheet> makeNewLayerSheetController() override
    {
        // Counting the calls tells a sheet controller that is kept from one that is made anew for
        // each showing.
        ++made;
        return std::make_unique<Sheet>(shown);
    }
    int made = 0;
    std::vector<std::pair<QWidget*, ZVDocument*>> shown;
};

TEST_F(ZVDrawWindowControllerTest, TheNewLayerSheetControllerIsMadeByTheLayersPaletteOnceAndKept)
{
    ZVDrawWindowController& controller = makeDocument({10, 10});
    // Without a palette nothing shows.
    controller.showNewLayerSheet(nullptr);

    RecordingLayers layers;
    // The earlier call without a palette must not be remembered as a final answer: once a palette
    // is installed, the next call still gets its sheet controller.
    ZVShellService<ZVShellLayers>::install(&layers);
    controller.showNewLayerSheet(nullptr);
    controller.showNewLayerSheet(nullptr);
    // The service holds a plain pointer to a local object, so it is taken out before that object
    // goes out of scope. Left installed, it would dangle for later tests.
    ZVShellService<ZVShellLayers>::install(nullptr);
    // Two showings but one making: the first call makes the sheet controller and the second reuses
    // it, each time with the same window and document.
    EXPECT_EQ(layers.made, 1);
    const std::pair<QWidget*, ZVDocument*> expected{controller.window(), controller.zvDocument()};
    EXPECT_EQ(layers.shown, (std::vector<std::pair<QWidget*, ZVDocument*>>{expected, expected}));
}

} // namespace

}  // namespace ZVDrawWindowControllerTest
