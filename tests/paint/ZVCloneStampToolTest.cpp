// The clone stamp: the source point and its offset through real mouse
// events, the snapshot each stroke copies from, the blend modes and opacity,
// the pop-up and its keys, the cross, the cursor and what a redraw reads.

#include "PaintCanvasTestSupport.h"

#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "ci/Kernel.h"
#include "model/IMGroupLayer.h"
#include "paint/ZVCloneStampTool.h"
#include "paint/ZVPaintShellTools.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "render/ZVRenderer.h"

#include <QMouseEvent>
#include <QStackedWidget>

#include <atomic>
#include <cmath>
#include <cstring>

namespace ZVCloneStampToolTest {

namespace {

using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::loggingBrush;
using paintcanvastest::Pixel;
using paintcanvastest::roundSettings;
using paintcanvastest::Testing;

// Removes the saved stamp options, so that a value stored by an earlier test cannot decide what a
// newly loaded tool shows. SetUp and TearDown both call it, which also keeps these tests from
// leaving keys behind.
void clearStampKeys()
{
    for (const char* key :
         {"toolsOptions_stamp_blendMode", "toolsOptions_stamp_opacity", "toolsOptions_stamp_sampleAll"})
        painttest::defaults().removeObjectForKey(QString::fromLatin1(key));
}

// Every pixel its own colour, opaque.
Pixel pattern(int x, int y) { return {4 * x, 5 * y, 100, 255}; }

// Compares channel by channel within the tolerance. Neighbouring columns of the pattern differ by
// 4 in blue and neighbouring rows by 5 in green, so the default tolerance of 1 absorbs rounding
// and still tells a copy that is one pixel off.
bool samePixel(const Pixel& a, const Pixel& b, int tolerance = 1)
{
    return std::abs(a.blue - b.blue) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.red - b.red) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// Prints the channels in the order blue, green, red, alpha, so pattern(10, 35) reads (40, 175,
// 100, 255) in a failure message.
std::string describe(const Pixel& p)
{
    return QString::asprintf("(%d, %d, %d, %d)", p.blue, p.green, p.red, p.alpha).toStdString();
}

// A renderer that counts the cache drops of the snapshots and the source
// pixels a redraw reads from them.
class CountingRenderer : public ZVRenderer {
public:
    using ZVRenderer::ZVRenderer;
    // Only records the identifier. The base class is not called, so this override itself drops
    // nothing from a cache.
    void removeCacheForUUID(const QString& uuid) override { removed << uuid; }
    ci::Image imageForLayerVisibleRect(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect, float zoom,
                                       std::int32_t placement) override
    {
        ci::Image image = ZVRenderer::imageForLayerVisibleRect(layer, visibleRect, zoom, placement);
        // With no image, no layer or the edited layer there is nothing to count, and the base
        // class's image goes back as it is.
        if (!image || !layer || layer.get() == edited)
            return image;
        // The kernel hands each pixel on unchanged, four floats apiece, and adds the span's length
        // to the count when it runs. It is static and its function captures nothing, which works
        // because sourceReads is static too.
        static const ci::ColorKernel counter("CountingSource", 1, [](const ci::ColorKernelSpan& span) {
            sourceReads += span.count;
            std::memcpy(span.output, span.inputs[0], sizeof(float) * 4 * std::size_t(span.count));
        });
        return counter.apply(image.extent(), {image});
    }
    // Any other layer drawn is the snapshot.
    const IMBaseLayer* edited = nullptr;
    // Identifiers in the order of the calls. A test compares the whole list, so a second drop of
    // the same snapshot would show as well.
    QStringList removed;
    // Shared by all renderers of this class, so a test sets it to zero right before the redraw it
    // measures. It is atomic so that spans run on different threads would still add up.
    static inline std::atomic<long long> sourceReads = 0;
};

// Calls the tool's mouse methods directly, with positions counted from the top left of the canvas;
// viewPoint turns them into view points, whose y runs upwards. The layer starts as the pattern, so
// the colour of a pixel tells the place it was copied from.
class CloneStampCanvasTest : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        // A skip inside the base SetUp only leaves that function, so it has to be asked for again
        // before the view is used below.
        if (IsSkipped())
            return;
        clearStampKeys();
        prepareTool(stamp);
        stamp.nextBrush = loggingBrush(roundSettings(6, 100), dabs);
        model = view->magickWand();
        fillPixels(pattern);
        // Empties the history after the fill, so that canUndo speaks of the test's own strokes.
        undo->removeAllActions();
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp too, hence the condition before the
        // defaults are touched.
        if (canShowOpenGL())
            clearStampKeys();
        PaintCanvasFixture::TearDown();
    }

    // Sets the source: press and release at the same place, both with Alt held.
    void altClick(double x, double y)
    {
        stamp.mouseDownAt(viewPoint(x, y), platform::AlternateKeyMask, event(ZVViewEvent::Type::LeftMouseDown, x, y),
                          *view);
        stamp.mouseUpAt(viewPoint(x, y), platform::AlternateKeyMask, event(ZVViewEvent::Type::LeftMouseUp, x, y),
                        *view);
    }
    void drag(double x, double y)
    {
        // Moves the clock on before each drag, then paints the queue at once, so that the result
        // does not hang on when a timer fires.
        clock += 0.01;
        stamp.mouseDraggedTo(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseDragged, x, y), *view);
        stamp.paintCurrentQueueWithSmooth(false);
    }
    // A horizontal stroke from x0 to x1 along y.
    void stroke(double x0, double x1, double y)
    {
        // Drags in steps of two pixels after the press: from 40 to 44 it goes to 42 and 44. With
        // x0 equal to x1 the loop does not run, and the stroke is a single press and release.
        down(stamp, x0, y);
        for (double x = x0 + 2; x <= x1; x += 2)
            drag(x, y);
        up(stamp, x1, y);
        // Lets pending events run before the caller looks at the undo name or begins another
        // stroke.
        QTest::qWait(0);
    }
    // A second layer above the first, empty, made the edited one.
    std::shared_ptr<IMBitmapLayer> addEmptyLayerOnTop()
    {
        auto top = std::dynamic_pointer_cast<IMBitmapLayer>(layer->copy());
        const auto& holder = top->layerPixelsHolder();
        // Clears whole rows, padding included, which is why the length is rowBytes times the
        // height and not the width in pixels.
        std::memset(holder->bytes(), 0, holder->rowBytes() * std::size_t(canvasHeight));
        // The bytes were written directly, so the holder is told that its image no longer matches
        // them.
        holder->setImageBufferDirty(true);
        model->rootLayer()->insertSublayer(top, 0);
        // From here on pixelAt looks at the new layer, and a test sees only what was painted
        // there, not the pattern below it.
        layer = top;
        return top;
    }

    // Belongs to the document. The source point is kept here and not in the tool.
    IMMagickWand* model = nullptr;
    Testing<ZVCloneStampTool> stamp;
};

} // namespace

// The first click carries no Alt: as long as the document has no source point, a plain click sets
// one instead of painting. A stroke needs that point, so the tests below set it before they paint.
TEST_F(CloneStampCanvasTest, aFirstClickSetsTheSourceAndPaintsNothingAndEachDocumentKeepsItsOwn)
{
    ASSERT_FALSE(model->isClonePointValid());
    // Equal cache keys mean that both cursors share the same pixmap, so no pixels need comparing.
    EXPECT_EQ(stamp.cursorForView(*view).pixmap().cacheKey(), ZVCloneStampTool::sourceCursor().pixmap().cacheKey())
        << "the label asks for a source";
    click(stamp, 20, 30);
    ASSERT_TRUE(model->isClonePointValid());
    // The point is stored counted from the top of the canvas, unlike the cross, which is given in
    // view points.
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{20, 30}));
    EXPECT_FALSE(undo->canUndo()) << "nothing painted";
    EXPECT_TRUE(samePixel(pixelAt(20, 30), pattern(20, 30), 0));
    EXPECT_NE(stamp.cursorForView(*view).pixmap().cacheKey(), ZVCloneStampTool::sourceCursor().pixmap().cacheKey())
        << "the brush cursor once there is a source";

    // A second document starts without a source, although the same tool has just set one in the
    // first.
    ZVDrawWindowController& other = makeDocument({32, 32});
    EXPECT_FALSE(other.magickWand()->isClonePointValid());
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{20, 30}));
}

TEST_F(CloneStampCanvasTest, theCursorsHotSpotIsTheTargetsCentreBelowTheLabel)
{
    const QCursor& cursor = ZVCloneStampTool::sourceCursor();
    const QPixmap pixmap = cursor.pixmap();
    // The label is 36 high and the target 17: its centre lies 36 + 1 + 9 down.
    EXPECT_EQ(pixmap.height(), 36 + 1 + 17);
    // Half of 17 is 8.5 and counts as 9, so the hot spot lies in row 46 of 54. The column is
    // rounded the same way.
    EXPECT_EQ(cursor.hotSpot(), QPoint(int(std::lround(pixmap.width() / 2.0)), 36 + 1 + 9));
    EXPECT_GT(pixmap.width(), 100) << "wide enough for its text";
}

TEST_F(CloneStampCanvasTest, theOffsetStaysForLaterStrokesUntilANewSourceIsSet)
{
    altClick(10, 10);
    stroke(40, 44, 10);
    // The offset is the start of the stroke less the source: (40, 10) − (10, 10) = (30, 0).
    EXPECT_EQ(stamp.cloneOffset(), (platform::Point{30, 0}));
    for (int x : {40, 42, 44})
        EXPECT_TRUE(samePixel(pixelAt(x, 10), pattern(x - 30, 10))) << x << ": " << describe(pixelAt(x, 10));
    // The second stroke copies from the same offset, not from the old source.
    stroke(40, 40, 35);
    EXPECT_TRUE(samePixel(pixelAt(40, 35), pattern(10, 35))) << describe(pixelAt(40, 35));
    // The source point travels with the brush: (40, 35) − (30, 0) = (10, 35). A test that needs
    // the old point has to set it again.
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{10, 35}));

    // A new source fixes a new offset at the next stroke.
    altClick(5, 40);
    stroke(25, 25, 42);
    // (25, 42) − (5, 40) = (20, 2), with nothing left of the earlier (30, 0).
    EXPECT_EQ(stamp.cloneOffset(), (platform::Point{20, 2}));
    EXPECT_TRUE(samePixel(pixelAt(25, 42), pattern(5, 40))) << describe(pixelAt(25, 42));
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Clone Stamp"));
}

TEST_F(CloneStampCanvasTest, aStrokeThatCrossesItsSourceCopiesTheImageAsItWasWhenItBegan)
{
    // Ten to the left: the brush soon paints over where it copies from.
    altClick(10, 24);
    // Reading the live layer would repeat the start of the stroke: x = 30 would copy x = 20,
    // already painted from x = 10, and come out with a blue of 40. From the snapshot it gets the
    // untouched x = 20, a blue of 80.
    stroke(20, 50, 24);
    for (int x : {30, 40, 50})
        EXPECT_TRUE(samePixel(pixelAt(x, 24), pattern(x - 10, 24))) << x << ": " << describe(pixelAt(x, 24));
}

TEST_F(CloneStampCanvasTest, sampleAllCopiesTheVisibleCompositeOntoAnEmptyLayerAndOffCopiesNothing)
{
    const auto top = addEmptyLayerOnTop();
    // The source lies on the empty layer, so with the option off the snapshot holds nothing but
    // clear pixels and the stroke leaves no trace.
    altClick(10, 10);
    stroke(40, 40, 10);
    EXPECT_EQ(pixelAt(40, 10).alpha, 0) << "the empty layer copied";

    stamp.sampleAllLayersButton()->setState(ZVOnState);
    // The offset of (30, 0) from the first stroke still holds, so row 20 is copied from x = 10 in
    // row 20.
    stroke(40, 40, 20);
    EXPECT_TRUE(samePixel(pixelAt(40, 20), pattern(10, 20))) << describe(pixelAt(40, 20));
}

TEST_F(CloneStampCanvasTest, halfOpacityLaysHalfTheCopyAndBehindFillsOnlyTransparentPixels)
{
    stamp.opacitySlider()->setDoubleValue(50);
    altClick(12, 10);
    stroke(40, 40, 10);
    const Pixel source = pattern(12, 10), under = pattern(40, 10), got = pixelAt(40, 10);
    // Worked out: the blues 48 and 160 give 104, and both greens are 50 because source and target
    // share a row.
    const Pixel half{(source.blue + under.blue) / 2, (source.green + under.green) / 2, 100, 255};
    EXPECT_TRUE(samePixel(got, half)) << describe(got) << " for " << describe(half);

    // The right half transparent.
    stamp.opacitySlider()->setDoubleValue(100);
    // The fill also wipes out the first stroke, so only the second one is judged below.
    fillPixels([](int x, int y) { return x < 40 ? pattern(x, y) : Pixel{0, 0, 0, 0}; });
    undo->removeAllActions();
    stamp.blendModesPopUp()->selectItemAtIndex(2);
    ASSERT_EQ(stamp.blendFilter()->name(), QStringLiteral("ZVBehindCompositing"));
    // The stroke starts at 32, which makes the offset 28. Up to its end at 48 the centre copies
    // from x = 4 to 20, all within the opaque half, so a clear result could not come from a clear
    // source.
    altClick(4, 24);
    // From 32 to 48: across the edge of the transparent half.
    stroke(32, 48, 24);
    EXPECT_TRUE(samePixel(pixelAt(34, 24), pattern(34, 24), 0)) << "opaque pixels keep their colour";
    EXPECT_TRUE(samePixel(pixelAt(46, 24), pattern(46 - 28, 24))) << describe(pixelAt(46, 24));
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Clone Stamp"));
    undo->undo();
    EXPECT_EQ(pixelAt(46, 24).alpha, 0) << "one undo restores the layer";
    EXPECT_TRUE(samePixel(pixelAt(34, 24), pattern(34, 24), 0));
}

TEST_F(CloneStampCanvasTest, thePopUpsIndexRoundTripsThroughItsKeyAndTheKeysStepOverSeparators)
{
    const ZVPlatformPopUpButtonCell& cell = *stamp.blendModesPopUp()->popUpCell();
    const int last = cell.numberOfItems() - 1;
    // The moves below use index 4 and the last one as separate places, so the menu has to reach
    // beyond 4.
    ASSERT_GT(last, 4);
    EXPECT_TRUE(cell.itemAtIndex(1)->separator);
    EXPECT_EQ(cell.itemAtIndex(2)->tag, ZVCloneStampTool::behindTag);
    EXPECT_TRUE(cell.itemAtIndex(3)->separator);
    EXPECT_EQ(stamp.blendModesPopUp()->indexOfSelectedItem(), 0);
    EXPECT_EQ(stamp.opacitySlider()->doubleValue(), 100);
    EXPECT_EQ(stamp.opacityValueField()->text(), QStringLiteral("100%"));
    EXPECT_EQ(stamp.samplesAllLayers(), false);

    // Each move starts from a chosen item, so one wrong step does not spoil the next. Indices 1
    // and 3 are separators and are stepped over, and both ends wrap round.
    struct Move {
        int from;
        bool next;
        int to;
    } moves[] = {{0, true, 2}, {2, true, 4}, {4, false, 2}, {2, false, 0}, {0, false, last}, {last, true, 0}};
    for (const Move& m : moves) {
        stamp.blendModesPopUp()->selectItemAtIndex(m.from);
        m.next ? stamp.selectNextBlendingMode() : stamp.selectPreviousBlendingMode();
        EXPECT_EQ(stamp.blendModesPopUp()->indexOfSelectedItem(), m.to) << m.from << (m.next ? " next" : " previous");
    }

    stamp.blendModesPopUp()->selectItemAtIndex(2);
    // A fraction on purpose: the whole percent is cut off, not rounded, so 37.8 comes back as 37.
    stamp.opacitySlider()->setDoubleValue(37.8);
    stamp.sampleAllLayersButton()->setState(ZVOnState);
    stamp.saveSettingsToPreferences();
    EXPECT_EQ(painttest::defaults().objectForKey(QStringLiteral("toolsOptions_stamp_blendMode")).toInt(), 2);
    EXPECT_TRUE(painttest::defaults().objectForKey(QStringLiteral("toolsOptions_stamp_sampleAll")).toBool());
    // A new tool has only the defaults to take its state from, so what it shows has made the trip
    // through the keys.
    ZVCloneStampTool fresh;
    fresh.loadSettingsFromPreferences();
    EXPECT_EQ(fresh.blendModesPopUp()->indexOfSelectedItem(), 2);
    EXPECT_EQ(fresh.blendFilter()->name(), QStringLiteral("ZVBehindCompositing"));
    EXPECT_EQ(fresh.opacity(), 37);
    EXPECT_EQ(fresh.opacityValueField()->text(), QStringLiteral("37%"));
    EXPECT_TRUE(fresh.samplesAllLayers());
}

TEST_F(CloneStampCanvasTest, theCrossRedrawsTheUnionOfItsSquaresAndGoesAtTheRelease)
{
    altClick(10, 10);
    EXPECT_FALSE(stamp.wantsCustomViewDrawing()) << "no cross while setting the source";
    down(stamp, 30, 10);
    ASSERT_TRUE(stamp.wantsCustomViewDrawing());
    // The source at (10, 10) from the top: y = 48 − 10 up.
    EXPECT_EQ(stamp.crossHairPoint(), (platform::Point{10, 38}));
    // The square reaches 7 to each side of the cross: 10 − 7 = 3, 38 − 7 = 31, and 7 + 1 + 7 = 15
    // wide and high.
    EXPECT_EQ(stamp.lastRedrawRect(), (platform::Rect{3, 31, 15, 15}));
    EXPECT_TRUE(stamp.sourceLayer());
    drag(34, 12);
    EXPECT_EQ(stamp.crossHairPoint(), (platform::Point{14, 36}));
    // The kept rectangle is the square round the new place alone: 14 − 7 = 7 and 36 − 7 = 29.
    EXPECT_EQ(stamp.lastRedrawRect(), (platform::Rect{7, 29, 15, 15}));
    up(stamp, 34, 12);
    EXPECT_FALSE(stamp.wantsCustomViewDrawing());
    EXPECT_EQ(stamp.crossHairPoint(), ZVCloneStampTool::noCrossHair);
    EXPECT_FALSE(stamp.sourceLayer()) << "the snapshot goes after the release";
}

namespace {

// A document of its own, drawn by a counting renderer.
class CloneStampCountingTest : public CloneStampCanvasTest {
protected:
    void openCountingDocument(platform::Size size)
    {
        // setCollaborators hands back the set it replaces, so passing an empty one fetches the
        // current set. Only the renderer's maker is changed before it goes back in, and that must
        // happen before makeDocument creates the model.
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        collaborators.makeRenderer = [](IMMagickWand& m) { return std::make_shared<CountingRenderer>(&m); };
        IMMagickWand::setCollaborators(std::move(collaborators));
        ZVDrawWindowController& controller = makeDocument(size);
        QWidget* window = controller.window();
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        bigView = window->findChild<ZVView*>();
        bigModel = controller.magickWand();
        // Points the fixture at the layer of the new document in place of the first one's.
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(bigModel->layersList().front());
        renderer = dynamic_cast<CountingRenderer*>(bigModel->renderer());
        ASSERT_NE(renderer, nullptr);
        // Without this the edited layer would be counted as a source too.
        renderer->edited = layer.get();
    }
    void press(ZVViewEvent::Type type, double x, double y, quint32 flags = 0)
    {
        // Turns y over with the height of this document's view, since the fixture's own helpers
        // serve the first window. In a document 48 high, (10, 10) becomes (10, 38).
        const platform::Point p{x, bigView->baseSize().height - y};
        ZVViewEvent e = toolstest::mouseEvent(type, p, flags);
        e.screenLocation = bigView->mapToGlobal(bigView->widgetPointFromViewPoint(p));
        if (type == ZVViewEvent::Type::LeftMouseDown)
            stamp.mouseDownAt(p, flags, e, *bigView);
        else if (type == ZVViewEvent::Type::LeftMouseDragged)
            stamp.mouseDraggedTo(p, flags, e, *bigView);
        else
            stamp.mouseUpAt(p, flags, e, *bigView);
    }

    ZVView* bigView = nullptr;
    IMMagickWand* bigModel = nullptr;
    CountingRenderer* renderer = nullptr;
};

} // namespace

TEST_F(CloneStampCountingTest, theSnapshotIsReleasedAndItsCacheDroppedAfterTheRelease)
{
    openCountingDocument({64, 48});
    press(ZVViewEvent::Type::LeftMouseDown, 10, 10, platform::AlternateKeyMask);
    press(ZVViewEvent::Type::LeftMouseUp, 10, 10, platform::AlternateKeyMask);
    EXPECT_TRUE(renderer->removed.isEmpty()) << "no snapshot for a source-setting click";
    press(ZVViewEvent::Type::LeftMouseDown, 30, 10);
    ASSERT_TRUE(stamp.sourceLayer());
    // A weak pointer, so that the test itself does not keep the snapshot alive. The identifier is
    // copied as well, because the layer can no longer be asked after the release.
    const std::weak_ptr<IMBitmapLayer> snapshot = stamp.sourceLayer();
    const QString id = stamp.sourceLayer()->uniqueID();
    EXPECT_NE(id, layer->uniqueID());
    press(ZVViewEvent::Type::LeftMouseUp, 30, 10);
    EXPECT_EQ(renderer->removed, QStringList{id});
    EXPECT_TRUE(snapshot.expired());
}

TEST_F(CloneStampCountingTest, aSmallRedrawOfALargeDocumentReadsSourcePixelsOfItsRegionOnly)
{
    openCountingDocument({6000, 4000});
    press(ZVViewEvent::Type::LeftMouseDown, 100, 100, platform::AlternateKeyMask);
    press(ZVViewEvent::Type::LeftMouseUp, 100, 100, platform::AlternateKeyMask);
    press(ZVViewEvent::Type::LeftMouseDown, 3000, 2000);
    press(ZVViewEvent::Type::LeftMouseDragged, 3010, 2010);
    stamp.paintCurrentQueueWithSmooth(false);

    // Set to zero only now, so that reads made while the stroke was painted do not count.
    CountingRenderer::sourceReads = 0;
    const platform::Rect redraw{2990, 1990, 64, 64};
    const ci::Image image = renderer->imageForLayerVisibleRect(layer, redraw, 1, ZVRenderer::kFinishedImagePlacement);
    ASSERT_TRUE(image);
    std::vector<std::uint8_t> bytes(64 * 64 * 4);
    const ci::Context context;
    // The redraw's rectangle counts y from the top and this one from the bottom: 4000 − 1990 − 64
    // = 1946.
    context.render(image, bytes.data(), 64 * 4, ci::Rect(2990, 4000 - 1990 - 64, 64, 64), ci::PixelFormat::BGRA8);
    // Guards the limit below, which would also hold if the counter had never run. That limit is
    // 65536 reads against the 24 million pixels of the canvas.
    EXPECT_GT(CountingRenderer::sourceReads.load(), 0);
    EXPECT_LE(CountingRenderer::sourceReads.load(), 16 * 64 * 64) << "in proportion to the region, not the canvas";
    press(ZVViewEvent::Type::LeftMouseUp, 3010, 2010);
}

namespace {

// The clone stamp in its place of the palette, driven by mouse events on
// the window's canvas.
class CloneStampWindowTest : public CloneStampCanvasTest {
protected:
    void SetUp() override
    {
        CloneStampCanvasTest::SetUp();
        if (IsSkipped())
            return;
        // The makers have to be in place before the new shared controller builds its tools, so the
        // old one is dropped first.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::setToolMaker(ZVCloneStampTool::staticClassName, [this](ZVToolsController&) {
            auto tool = std::make_unique<Testing<ZVCloneStampTool>>();
            // The controller owns the tool; the fixture keeps a plain pointer to reach it, and
            // uses this tool instead of the inherited stamp.
            palette = tool.get();
            return tool;
        });
        ZVShellService<ZVShellTools>::install(&shellTools);
        tools().setMainView(view);
        view->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        view->setFocus();
        tools().changeToolTo(ZVCloneStampTool::staticClassName);
        ASSERT_NE(palette, nullptr);
        prepareTool(*palette);
        palette->nextBrush = loggingBrush(roundSettings(6, 100), dabs);
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    void mouse(QEvent::Type type, double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = widgetPoint(x, y);
        // As Qt reports them: a move names no button of its own but has the left one held, and a
        // release no longer counts it as held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
        if (type == QEvent::MouseMove)
            palette->paintCurrentQueueWithSmooth(false);
    }
    void stampAt(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        mouse(QEvent::MouseButtonPress, x, y, modifiers);
        mouse(QEvent::MouseButtonRelease, x, y, modifiers);
        QTest::qWait(0);
    }

    // Set by the maker and valid as long as the controller keeps the tool.
    Testing<ZVCloneStampTool>* palette = nullptr;
    ZVPaintShellTools shellTools;
};

} // namespace

TEST_F(CloneStampWindowTest, itTakesThePlaceholdersPlaceAndItsKindReachesTheBlendKeys)
{
    EXPECT_EQ(ZVToolsController::tagFromToolClass(ZVCloneStampTool::staticClassName), 7);
    EXPECT_EQ(tools().selectedTool(), palette);
    EXPECT_EQ(tools().selectedToolOptionsTabIdentifier(), QStringLiteral("clonestamp"));
    EXPECT_TRUE(palette->blendModesPopUp()->isVisibleTo(tools().toolOptionsTabView()));
    EXPECT_EQ(shellTools.selectedToolKind(), ZVShellTools::ToolKind::CloneStamp);
    // One step from Normal lands on 2, since the separator at 1 is passed over.
    shellTools.selectNextBlendModeOfSelectedTool();
    EXPECT_EQ(palette->blendModesPopUp()->indexOfSelectedItem(), 2);
    shellTools.selectPreviousBlendModeOfSelectedTool();
    EXPECT_EQ(palette->blendModesPopUp()->indexOfSelectedItem(), 0);
}

TEST_F(CloneStampWindowTest, altClicksAndStrokesOfTheMouseCopyFromTheirOffsets)
{
    stampAt(10, 10, Qt::AltModifier);
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{10, 10}));
    EXPECT_FALSE(undo->canUndo());
    stampAt(40, 10);
    EXPECT_TRUE(samePixel(pixelAt(40, 10), pattern(10, 10))) << describe(pixelAt(40, 10));
    stampAt(40, 30);
    EXPECT_TRUE(samePixel(pixelAt(40, 30), pattern(10, 30))) << describe(pixelAt(40, 30));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Clone Stamp"));

    // An Alt-drag takes the source along; Alt let go before the button
    // leaves it at the last place dragged to with Alt.
    mouse(QEvent::MouseButtonPress, 5, 5, Qt::AltModifier);
    mouse(QEvent::MouseMove, 8, 6, Qt::AltModifier);
    mouse(QEvent::MouseMove, 12, 9, Qt::AltModifier);
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{12, 9}));
    // A move without Alt in a drag that began with Alt neither shifts the source nor paints.
    mouse(QEvent::MouseMove, 20, 20);
    mouse(QEvent::MouseButtonRelease, 20, 20);
    EXPECT_EQ(model->cloneToolPoint(), (platform::Point{12, 9}));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Clone Stamp")) << "still the second stroke's";
    // The new source gives a new offset, (52, 40) − (12, 9) = (40, 31).
    stampAt(52, 40);
    EXPECT_TRUE(samePixel(pixelAt(52, 40), pattern(12, 9))) << describe(pixelAt(52, 40));
}

TEST_F(CloneStampWindowTest, theCrossInvertsWhatLiesUnderItOverLightAndDarkAndGoesAtTheRelease)
{
    // Light left of x = 16, dark from it on; the cross's arm spans both.
    fillPixels([](int x, int) { return x < 16 ? Pixel{220, 220, 220, 255} : Pixel{30, 30, 30, 255}; });
    stampAt(16, 10, Qt::AltModifier);
    const auto wholeGrab = [this] {
        view->setNeedsDisplay();
        QTest::qWait(60);
        return view->grabFramebuffer();
    };
    // The press lies well away from the source, so the dab does not cover the pixels compared. The
    // cross is drawn round x = 16, and its arm runs from 9 to 23 over both greys.
    mouse(QEvent::MouseButtonPress, 46, 30);
    const platform::Point cross = palette->crossHairPoint();
    const QImage during = wholeGrab();
    mouse(QEvent::MouseButtonRelease, 46, 30);
    const QImage after = wholeGrab();
    EXPECT_FALSE(palette->wantsCustomViewDrawing());

    // Half a pixel is added to aim at the middle of the cross's pixel, so that the floor below
    // picks that pixel and not its neighbour.
    const QPointF centre = view->widgetPointFromViewPoint({cross.x + 0.5, cross.y + 0.5});
    const int cx = int(std::floor(centre.x())), cy = int(std::floor(centre.y()));
    int light = 0, dark = 0;
    const auto inverted = [&](int x, int y) {
        const QColor a = during.pixelColor(x, y), b = after.pixelColor(x, y);
        // An inverted value and the original add up to 255: 220 turns into 35 and 30 into 225. The
        // 3 allows for rounding.
        if (std::abs(a.red() + b.red() - 255) > 3 || std::abs(a.green() + b.green() - 255) > 3)
            return false;
        (b.red() > 128 ? light : dark) += 1;
        return true;
    };
    // Both arms but their shared centre, which two lines invert twice.
    for (int d = -7; d <= 7; ++d) {
        if (d == 0)
            continue;
        EXPECT_TRUE(inverted(cx + d, cy)) << "across at " << d;
        EXPECT_TRUE(inverted(cx, cy + d)) << "down at " << d;
    }
    // Both counts must be above zero, or the cross would have been checked over one of the greys
    // only.
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    EXPECT_EQ(during.pixelColor(cx + 3, cy + 3), after.pixelColor(cx + 3, cy + 3)) << "beside the cross";
}

}  // namespace ZVCloneStampToolTest
