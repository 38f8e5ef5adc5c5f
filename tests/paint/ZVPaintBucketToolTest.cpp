// The paint bucket: fills at tolerance 0 or dragged, hard or soft, limited
// to the selection, coloured by the options copied at the press; refused
// presses; its four option keys, context menu and blend-mode steps; results
// handed to the main thread and dropped once their press is over; and a
// real press, drag and release on a canvas.

#include "MagicFillTestSupport.h"

#include "app/ZVShellServices.h"
#include "controls/ZVInfoLabelsController.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVPaintBucketTool.h"
#include "paint/ZVPaintShellTools.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVCursors.h"

#include <QMenu>

#include <chrono>
#include <random>
#include <thread>

namespace ZVPaintBucketToolTest {

namespace {

using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::Pixel;

// Both constants are menu tags, not positions: the tests pass them to selectItemWithTag() and
// compare them with selectedBlendTag(), while the stored blend-mode key holds the index of the
// selected item.
constexpr int kNormal = 39;
constexpr int kMultiply = 37;

class PaintBucketTest : public magicfilltest::MagicFillFixture {
protected:
    // The option keys are cleared before the tool is made, so values left by an earlier test are
    // gone by then, and the image starts as a white left half and a blue right half that meet at x
    // = 32.
    void SetUp() override
    {
        MagicFillFixture::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function alone, so this
        // one has to look for itself before it touches the fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        clearKeys();
        registerRendererFilters();
        bucket = std::make_unique<ZVPaintBucketTool>();
        bucket->setToolsController(&ZVToolsController::sharedInstance());
        twoHalves();
    }
    // Undoes SetUp() in reverse: the tool goes first, while the canvas and controllers of the base
    // fixture still exist.
    void TearDown() override
    {
        bucket.reset();
        // The hook is static and outlives a test. One test installs a hook that refers to a mutex
        // on its own stack, which would dangle in the next test if it stayed.
        ZVMagicFillPress::setFillMadeHookForTesting({});
        clearKeys();
        MagicFillFixture::TearDown();
    }
    static void clearKeys()
    {
        magicfilltest::removeKeys({"toolsOptions_bucket_blendMode", "toolsOptions_bucket_opacity",
                                   "toolsOptions_bucket_tolerance", "toolsOptions_bucket_aaOff"});
    }
    void setAntialias(bool on) { bucket->antialiasButton()->setState(on ? ZVOnState : ZVOffState); }
    // Gives an empty string both when there is no labels controller and when it shows nothing, so
    // a missing label fails the text comparison instead of dereferencing null.
    static QString labelText()
    {
        ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists();
        const auto shown = labels ? labels->currentlyDisplayedAttributedString() : std::nullopt;
        return shown ? shown->string : QString();
    }
    // Snapshot in row order: the pixel at (x, y) has index y * canvasWidth + x. Two snapshots can
    // therefore be compared element by element.
    std::vector<Pixel> allPixels() const
    {
        std::vector<Pixel> pixels;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x)
                pixels.push_back(pixelAt(x, y));
        return pixels;
    }

    std::unique_ptr<ZVPaintBucketTool> bucket;
};

// Leaves two steps of room for rounding in the colour conversion: (253, 2, 2) passes as red, (252,
// 0, 0) does not. Alpha must be exactly 255.
bool isRed(const Pixel& p) { return p.red >= 253 && p.green <= 2 && p.blue <= 2 && p.alpha == 255; }
// Exact on purpose, unlike isRed(): the blue half is what a fill must leave alone, so a change of
// a single step has to show.
bool isBlue(const Pixel& p) { return p.blue == 200 && p.green == 0 && p.red == 0 && p.alpha == 255; }
// The four-iterator form of std::equal also compares the lengths, so snapshots of different sizes
// are unequal and nothing is read past the shorter one.
bool samePixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Pixel& p, const Pixel& q) {
        return p.red == q.red && p.green == q.green && p.blue == q.blue && p.alpha == q.alpha;
    });
}

} // namespace

TEST_F(PaintBucketTest, aClickFillsTheConnectedHalfAtToleranceZeroHardOrWithASoftEdgeJustOutside)
{
    // Without a drag the tolerance stays 0, so the fill spreads over the white columns 0 to 31 and
    // stops at the blue ones from 32 on. Both passes use the same click and differ in the edge
    // alone.
    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias ? "anti-aliased" : "hard");
        twoHalves();
        setAntialias(antialias);
        fillDragging(*bucket, 10, 10, 0);
        // The corner pixel is held to pure red in the hard pass only; with the soft edge any
        // colour is accepted there.
        EXPECT_TRUE(isRed(pixelAt(0, 0)) || antialias);
        EXPECT_TRUE(isRed(pixelAt(31, 20)));
        EXPECT_TRUE(isRed(pixelAt(10, 47)));
        // Column 32 is the first one the fill does not reach, so this is where hard and soft edges
        // differ.
        const Pixel edge = pixelAt(32, 20);
        if (antialias) {
            // Plain blue has red 0 and blue 200. A quarter of red mixed in byte by byte would give
            // about red 64 and blue 150, which is just enough for both limits.
            EXPECT_GT(edge.red, 60) << "the soft edge lies just outside the filled pixels";
            EXPECT_LT(edge.blue, 160);
        } else {
            EXPECT_TRUE(isBlue(edge));
        }
        // Four columns past the boundary the softening must have ended, so the blue is exact again
        // in both passes.
        EXPECT_TRUE(isBlue(pixelAt(36, 20)));
        EXPECT_TRUE(isBlue(pixelAt(63, 47)));
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Paint Bucket"));
        EXPECT_FALSE(layer->layerEditor());
        undo->undo();
        EXPECT_TRUE(isBlue(pixelAt(32, 20)));
        // Red is 255 in the fill and in the white original alike; the blue value on the next line
        // is what tells them apart.
        EXPECT_EQ(pixelAt(10, 10).red, 255);
        EXPECT_EQ(pixelAt(10, 10).blue, 255) << "undone to white";
    }
}

TEST_F(PaintBucketTest, aDragOf300PointsFillsTheWholeFillRectangleWithThePlainKernel)
{
    // The selection covers x 8 to 47 and so lies across both halves: a full-tolerance fill has to
    // take white and blue inside it. The case without a selection must come first, because the
    // loop does not clear a selection once it is made.
    const struct {
        const char* name;
        std::optional<platform::Rect> selection;
    } cases[] = {{"whole image", std::nullopt}, {"selection", platform::Rect{8, 8, 40, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoHalves();
        if (c.selection)
            selectRect(*c.selection);
        setAntialias(true);
        // Press, drag and release are separate calls here, since the overlay and its tolerance can
        // be read only while the button is held.
        press(*bucket, 20, 20);
        ASSERT_TRUE(bucket->press().overlayView());
        EXPECT_EQ(bucket->press().overlayView()->tolerance(), 0);
        // The tolerance counts view points and dragTo() takes image pixels, so dividing by the
        // zoom gives 300 points at whatever zoom the view has. 300 is over the top of the range
        // and is held at 255, shown as 100%.
        dragTo(*bucket, 20 + 300 / view->zoom(), 20);
        EXPECT_EQ(labelText(), QStringLiteral("Tolerance: 100%"));
        EXPECT_EQ(bucket->press().overlayView()->tolerance(), 255);
        release(*bucket, 20 + 300 / view->zoom(), 20);
        EXPECT_FALSE(bucket->press().overlayView());
        const platform::Rect r = c.selection.value_or(platform::Rect{0, 0, double(canvasWidth), double(canvasHeight)});
        int wrong = 0;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                // Tests the pixel's centre, so no point falls on the rectangle's border. For the
                // selection x = 8 gives 8.5, inside, and x = 48 gives 48.5, outside.
                const bool inside = platform::pointInRect({x + 0.5, y + 0.5}, r);
                const Pixel p = pixelAt(x, y);
                // Outside the rectangle the original must remain: white left of column 32, blue
                // from there on. Mismatches are counted, so a bad fill gives one failure rather
                // than thousands.
                const bool expected = inside ? isRed(p) : (x < 32 ? p.blue == 255 && p.red == 255 : isBlue(p));
                wrong += !expected;
            }
        EXPECT_EQ(wrong, 0) << "hard to the rectangle's edges, nothing outside it";
        undo->undo();
    }
}

// 50 image pixels at zoom 2 are 100 view points, which is tolerance 100 of 255. 100 / 255 is
// 39.2%, and the label shows 39%.
TEST_F(PaintBucketTest, atZoomTwoFiftyImagePixelsGiveTolerance100And39Percent)
{
    view->setZoom(2);
    // View points are scaled by the zoom and run upwards, while image rows run downwards, hence
    // the subtraction from canvasHeight before doubling.
    const auto at = [this](double x, double y) { return platform::Point{x * 2, (canvasHeight - y) * 2}; };
    // The same event serves the press, the drag and the release. Its own location stays at (10,
    // 20), so the distance can come only from the point argument.
    const ZVViewEvent e = toolstest::mouseEvent(ZVViewEvent::Type::LeftMouseDown, at(10, 20));
    bucket->mouseDownAt(at(10, 20), 0, e, *view);
    bucket->mouseDraggedTo(at(60, 20), 0, e, *view);
    EXPECT_EQ(labelText(), QStringLiteral("Tolerance: 39%"));
    ASSERT_TRUE(bucket->press().overlayView());
    EXPECT_EQ(bucket->press().overlayView()->tolerance(), 100);
    bucket->mouseUpAt(at(60, 20), 0, e, *view);
}

TEST_F(PaintBucketTest, theForegroundAlphaHasNoEffectWhileOpacityAndBlendModeDo)
{
    // Pixel lists blue first. Over grey 128, full red gives {0, 0, 255}; at 50% the grey halves to
    // 64 and red becomes (255 + 128) / 2 = 191; multiplied, red is 128 * 255 / 255 = 128 and the
    // others are 0. The first row has a half-transparent foreground and still expects full cover.
    const struct {
        double foregroundAlpha;
        double opacity;
        int blend;
        Pixel expected;
    } cases[] = {
        {0.5, 100, kNormal, {0, 0, 255, 255}},
        {1, 50, kNormal, {64, 64, 191, 255}},
        {1, 100, kMultiply, {0, 0, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        fillPixels([](int, int) { return Pixel{128, 128, 128, 255}; });
        painttest::defaults().setObject(painttest::archivedRGB(1, 0, 0, c.foregroundAlpha),
                                        ZVColorsController::ForegroundColorKey);
        // Dropped after the key is written, so that a controller made for the previous case cannot
        // go on serving its colour.
        ZVColorsController::releaseSharedInstance();
        bucket->opacitySlider()->setDoubleValue(c.opacity);
        // An assertion, because a tag without a menu item would leave the previous case's mode
        // selected and make the pixel checks below misleading.
        ASSERT_TRUE(bucket->blendModesPopUp()->selectItemWithTag(c.blend));
        setAntialias(false);
        fillDragging(*bucket, 10, 10, 0);
        const Pixel p = pixelAt(30, 30);
        EXPECT_NEAR(p.blue, c.expected.blue, 2);
        EXPECT_NEAR(p.green, c.expected.green, 2);
        EXPECT_NEAR(p.red, c.expected.red, 2);
        EXPECT_EQ(p.alpha, 255);
    }
}

TEST_F(PaintBucketTest, refusedPressesChangeNothingAndOnlyATextLayerBeeps)
{
    // The first row sets 0.3 rather than 0: an opacity below one percent is refused just as none
    // at all would be.
    const struct {
        const char* name;
        std::function<void()> arrange;
        int beeps;
    } cases[] = {
        {"opacity 0", [this] { bucket->opacitySlider()->setDoubleValue(0.3); }, 0},
        {"text layer",
         [] {
             const auto text = magicfilltest::TextLayerStandIn::create();
             ZVLayerEditor::setLayerForEditingSource([text] { return text; });
         },
         1},
        {"no layer", [] { ZVLayerEditor::setLayerForEditingSource([] { return nullptr; }); }, 0},
        {"a click outside the selection reaches no pixel", [this] { selectRect({0, 0, 10, 10}); }, 0},
    };
    // One snapshot serves the whole loop, since a refused press must leave the image as it was.
    const std::vector<Pixel> before = allPixels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        c.arrange();
        press(*bucket, 40, 40);
        // The drag and the release still arrive after a refused press, and they must be as
        // harmless as the press itself.
        dragTo(*bucket, 50, 40);
        release(*bucket, 50, 40);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_FALSE(undo->canUndo()) << "no undo step";
        EXPECT_TRUE(samePixels(allPixels(), before));
        EXPECT_FALSE(layer->layerEditor());
    }
}

TEST_F(PaintBucketTest, theFourKeysRoundTripAndAbsentKeysKeepTheInitialControls)
{
    EXPECT_EQ(bucket->opacitySlider()->doubleValue(), 100);
    EXPECT_EQ(bucket->opacityValueField()->text(), QStringLiteral("100%"));
    EXPECT_EQ(bucket->toleranceSlider()->doubleValue(), 0);
    EXPECT_EQ(bucket->toleranceValueField()->text(), QStringLiteral("0"));
    EXPECT_EQ(bucket->antialiasButton()->state(), ZVOnState);
    EXPECT_EQ(bucket->selectedBlendTag(), kNormal);

    // Each value set here differs from the initial one checked above, so a load that did nothing
    // would be noticed. The fractions show that the sliders are stored unrounded while the text
    // fields cut them off: 42.7 reads "42%" and 99.5 reads "99".
    bucket->blendModesPopUp()->selectItemWithTag(kMultiply);
    bucket->opacitySlider()->setDoubleValue(42.7);
    bucket->toleranceSlider()->setDoubleValue(99.5);
    setAntialias(false);
    bucket->saveSettingsToPreferences();
    auto& defaults = painttest::defaults();
    // The key holds the item's position in the pop-up, not its tag, so moving items in the menu
    // changes what a stored value means.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("toolsOptions_bucket_blendMode")).toInt(),
              bucket->blendModesPopUp()->indexOfSelectedItem());
    EXPECT_FLOAT_EQ(defaults.objectForKey(QStringLiteral("toolsOptions_bucket_opacity")).toFloat(), 42.7f);
    EXPECT_FLOAT_EQ(defaults.objectForKey(QStringLiteral("toolsOptions_bucket_tolerance")).toFloat(), 99.5f);
    // Whatever the key's name suggests, 0 goes with a button that is off: the state is stored as
    // it is, and the load below brings back ZVOffState.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("toolsOptions_bucket_aaOff")).toInt(), 0);

    ZVPaintBucketTool loaded;
    loaded.loadSettingsFromPreferences();
    EXPECT_EQ(loaded.selectedBlendTag(), kMultiply);
    // The value went through a float. Neighbouring floats near 42.7 lie about 4e-6 apart, so 1e-5
    // is wide enough.
    EXPECT_NEAR(loaded.opacitySlider()->doubleValue(), 42.7, 1e-5);
    EXPECT_EQ(loaded.opacityValueField()->text(), QStringLiteral("42%"));
    EXPECT_EQ(loaded.toleranceValueField()->text(), QStringLiteral("99"));
    EXPECT_EQ(loaded.antialiasButton()->state(), ZVOffState);
    EXPECT_EQ(loaded.undoString(), QStringLiteral("Paint Bucket"));
    EXPECT_EQ(loaded.settingsIdentifier(), QStringLiteral("bucket"));
    EXPECT_TRUE(loaded.wantsAutoEyeDropperSwitch());
    EXPECT_EQ(loaded.iconForAnimation().size(), QSize(32, 32));
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(
        loaded.cursorForView(*view),
        ZVCursorExtensions::cursorWithImage(QStringLiteral("PaintBucketCursor"), QPoint(2, 16))));
}

TEST_F(PaintBucketTest, theContextMenuChecksTheModeAndTheStepsWrapOverSeparators)
{
    bucket->blendModesPopUp()->selectItemWithTag(kMultiply);
    // The caller owns the returned menu, and the smart pointer deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(bucket->contextualMenuForView(*view));
    ASSERT_TRUE(menu);
    int checked = 0;
    for (QAction* item : menu->actions()) {
        // A separator passes whatever its data holds; an ordinary item with behindTag fails.
        EXPECT_FALSE(item->data().toInt() == ZVBlendOpacityControls::behindTag && !item->isSeparator());
        if (item->isChecked()) {
            ++checked;
            EXPECT_EQ(item->data().toInt(), kMultiply);
        }
    }
    EXPECT_EQ(checked, 1);
    // Triggering the item goes the way of a real choice: it has to change the pop-up's selection,
    // which also puts the steps below at index 0.
    ZVSharedInfoManager::itemWithTag(*menu, kNormal)->trigger();
    EXPECT_EQ(bucket->selectedBlendTag(), kNormal);

    // A reference to the pop-up's own cell, so each index read below shows the selection after the
    // latest step.
    const ZVPlatformPopUpButtonCell& cell = *bucket->blendModesPopUp()->popUpCell();
    const int last = cell.numberOfItems() - 1;
    bucket->selectPreviousBlendingMode();
    EXPECT_EQ(cell.indexOfSelectedItem(), last) << "back from the first wraps to the last";
    bucket->selectNextBlendingMode();
    EXPECT_EQ(cell.indexOfSelectedItem(), 0);
    // Normal, Dissolve, then a separator.
    bucket->selectNextBlendingMode();
    // The step before this moved from index 0 to 1. With a separator at index 2, the next step has
    // to pass over it and land on 3.
    ASSERT_TRUE(cell.itemAtIndex(2)->separator);
    bucket->selectNextBlendingMode();
    EXPECT_EQ(cell.indexOfSelectedItem(), 3);
}

TEST_F(PaintBucketTest, aDragStormCommitsExactlyTheLastFillReadingOptionsOnTheMainThreadOnly)
{
    // Columns of rising grey: each tolerance reaches its own number of them.
    fillPixels([](int x, int) {
        // Column x has grey 4x, from 0 up to 252 at x = 63, so a fill from column 0 with tolerance
        // 100 ends near column 25. The final pixels thus tell which drag distance was committed.
        const int v = 4 * x;
        return Pixel{v, v, v, 255};
    });
    setAntialias(false);
    QStringList failures;
    // Assertions that fire during the storm are collected as text, and the list must be empty at
    // the end.
    const auto previous = platform::setAssertionHandler(
        [&failures](const char*, int, const QString& message) { failures << message; });
    // The fixed seed repeats the same distances and pauses from run to run; the timing of the
    // threads still varies.
    std::mt19937 random(57);
    std::uniform_int_distribution<int> distance(0, 255), pause(0, 2);
    press(*bucket, 0, 20);
    double last = 0;
    for (int i = 0; i < 200; ++i) {
        // The press is at x = 0, so the x passed to dragTo() is also the drag's length in image
        // pixels.
        last = distance(random);
        dragTo(*bucket, last, 20);
        // One time in three the event loop runs and takes finished results. Otherwise a second
        // draw gives a sleep of 0, 300 or 600 microseconds with no events run, so results pile up
        // behind newer drags.
        if (pause(random) == 0)
            QCoreApplication::processEvents();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(300 * pause(random)));
    }
    release(*bucket, last, 20);
    // Read straight after the release, before events run: the release itself must have committed
    // the last fill. The wait that follows lets late results arrive, and they must change nothing.
    const std::vector<Pixel> stormed = allPixels();
    QTest::qWait(50);
    EXPECT_TRUE(samePixels(allPixels(), stormed));
    EXPECT_FALSE(layer->layerEditor()) << "late results attach nothing";
    // The handler refers to the local list, so it has to be put back before the test returns. The
    // checks since it was set are EXPECTs, which do not return early; an ASSERT among them could
    // skip this line.
    platform::setAssertionHandler(previous);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();

    // One drag straight to the last distance gives the same pixels.
    undo->undo();
    fillDragging(*bucket, 0, 20, last);
    EXPECT_TRUE(samePixels(allPixels(), stormed));
    int filled = 0;
    for (int x = 0; x < canvasWidth; ++x)
        filled += isRed(pixelAt(x, 20));
    // Two untouched images would also compare equal above, so at least one red column is required.
    EXPECT_GT(filled, 0);
}

TEST_F(PaintBucketTest, resultsOfAnEarlierPressNeverReachTheNextPressesEditor)
{
    // The first press is in the white half and the second in the blue one, so the position of a
    // result tells which press made it.
    press(*bucket, 10, 10);
    for (int d = 1; d <= 20; ++d)
        dragTo(*bucket, 10 + d, 10);
    // Their hand-overs wait in the event queue while the press ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release(*bucket, 30, 10);

    // The next press's own results are held back until the test lets them go.
    std::mutex gate;
    // Locked before the hook is installed, so no delivery of the second press can slip through
    // first. The waiting has to happen off the main thread: this thread holds the mutex while it
    // processes events, and it must also be the one to unlock it.
    gate.lock();
    ZVMagicFillPress::setFillMadeHookForTesting([&gate](ZVFloodFill& fill) {
        // Each delivery locks the gate and lets it go at once, so a single unlock() in the test
        // frees them one after another.
        fill.setBeforeDeliveryHookForTesting([&gate](int) { std::lock_guard open(gate); });
    });
    undo->undo();
    press(*bucket, 40, 10);
    // Runs the hand-overs still queued from the first press. The second press's own are behind the
    // gate, so a result shown now could only be a stale one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bucket->press().shownResult()) << "the first press's hand-overs are dropped";
    gate.unlock();
    QTRY_VERIFY(bucket->press().shownResult());
    // A result of the first press would begin in the white half, left of 32.
    EXPECT_GE(bucket->press().shownResult()->layerRect().origin.x, 32) << "the blue half's fill";
    release(*bucket, 40, 10);
    EXPECT_TRUE(isRed(pixelAt(40, 10)));
    EXPECT_TRUE(isBlue(pixelAt(10, 10)) == false);
}

namespace {

class PaintBucketWindowTest : public PaintBucketTest {
protected:
    void SetUp() override
    {
        PaintBucketTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The shared controller is dropped before the bucket is registered, so the tests work with
        // a new controller and the tool it makes itself, not with the inherited bucket member.
        ZVToolsController::resetSharedInstance();
        ZVPaintBucketTool::installInToolsController();
        ZVShellService<ZVShellTools>::install(&shellTools);
        tools().setMainView(view);
        view->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    }
    // Looked up at each call, because SetUp() replaces the shared instance and a stored reference
    // would go stale.
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    ZVPaintShellTools shellTools;
};

} // namespace

TEST_F(PaintBucketWindowTest, aRealPressDragAndReleaseShowTheOverlayAndCommitTheFill)
{
    tools().changeToolTo(ZVPaintBucketTool::staticClassName);
    auto* tool = tools().tool<ZVPaintBucketTool>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(shellTools.selectedToolKind(), ZVShellTools::ToolKind::PaintBucket);
    shellTools.selectNextBlendModeOfSelectedTool();
    EXPECT_EQ(tool->blendModesPopUp()->indexOfSelectedItem(), 1);
    // Back to the first mode, so the stepping above does not colour the fill that follows.
    tool->blendModesPopUp()->selectItemAtIndex(0);

    // From here events go through the widget rather than straight to the tool's handlers, so
    // positions are given in widget coordinates.
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(10, 20));
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(view, widgetPoint(10 + 4 * i, 20));
        // The waits run the event loop between moves, which lets fills finish and be handed over
        // in the middle of the drag.
        QTest::qWait(15);
    }
    ASSERT_TRUE(tool->press().overlayView());
    QTRY_VERIFY(tool->press().shownResult());
    QTest::qWait(40);
    // The grabs are for looking at; the result of save() is not checked, so an unwritable folder
    // does not fail the test.
    tool->press().overlayView()->grab().save(QStringLiteral("/tmp/zv-bucket-overlay.png"));
    view->window()->grab().save(QStringLiteral("/tmp/zv-bucket-dragging.png"));
    // Released where the last move ended, 10 + 4 * 6 = 34, so the release adds no distance.
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(34, 20));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(isRed(pixelAt(5, 5)));
    EXPECT_TRUE(isBlue(pixelAt(50, 5)));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Paint Bucket"));
    const QColor shown = shownAt(5, 5);
    // Loose limits, because this is the colour on screen and not the stored pixel. White would
    // fail on blue and the blue half on red.
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.blue(), 40);
    view->window()->grab().save(QStringLiteral("/tmp/zv-bucket-committed.png"));
}

}  // namespace ZVPaintBucketToolTest
