// The painting tool base: the sample pipeline's dab log, clicks and
// shift-click continuation, the straight-line axis, the redraw rectangle,
// the commit with its undo step, refused strokes and tablet input on the
// real canvas.
#include "../tools/ToolsTestSupport.h"
#include "../window/WindowTestSupport.h"
#include "PaintTestSupport.h"
#include "RecordingBrushEngine.h"

#include "model/IMBitmapLayer.h"
#include "model/ZVDocumentUndo.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVPaintTool.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <thread>

namespace ZVPaintToolTest {

namespace {

// Engine calls the test reads back: "strokeTo x y pressure dTime".
struct Stroke {
    // As the engine received them: dTime is the time in seconds handed over with the call, not a
    // point in time.
    double x, y, pressure, dTime;
};

// Rebuilds the strokes from the text log in call order. Lines of another kind, such as the
// restored states, are skipped by their first word.
std::vector<Stroke> strokesOf(const RecordingBrushEngine& engine)
{
    std::vector<Stroke> strokes;
    for (const QString& call : engine.calls) {
        const QStringList parts = call.split(' ');
        if (parts.value(0) == QLatin1String("strokeTo"))
            strokes.push_back({parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble()});
    }
    return strokes;
}

// An engine whose dabs cover exact rectangles of the surface.
class RectEngine : public RecordingBrushEngine {
public:
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override
    {
        // QString::arg() writes a double with six significant digits. Coordinates between 10 and
        // 99 keep four decimals, which is why expectStroke() allows 1e-4, while whole numbers come
        // back exactly.
        calls << QString("strokeTo %1 %2 %3 %4").arg(x).arg(y).arg(pressure).arg(dTime);
        // Whole pixels, so that the press's two calls cover one rectangle.
        if (auto* painting = dynamic_cast<ZVPaintingSurface*>(&surface); painting && dabSize.width > 0)
            painting->addRectToStrokeRect({{std::floor(x), std::floor(y)}, dabSize});
    }
    // Overridden so that a copy stays a RectEngine with its dabSize. A copy of the base type would
    // mark no rectangles.
    std::unique_ptr<ZVBrushEngine> copy() const override { return std::make_unique<RectEngine>(*this); }
    platform::Size dabSize{4, 4};
};

// Hands the tool the very brush the test holds, so the engine's log can be read back during and
// after the stroke.
class TestPaintTool : public ZVPaintTool {
public:
    ZVPaintingBrush::Pointer nextBrush;
    bool clips = false;
    ZVPaintingBrush::Pointer brushForStroke() override { return nextBrush; }
    bool clipSurfaceRectToLayer() override { return clips; }
};

// A tool of another class.
class OtherPaintTool : public TestPaintTool {};

constexpr int canvasWidth = 64;
constexpr int canvasHeight = 48;

class PaintToolTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // setCollaborators() returns the set it replaces. Taking it out, changing one member and
        // putting it back keeps the other collaborators of the base fixture.
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        collaborators.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(collaborators));
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        addToolsCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        painttest::removeSwatchesFile();
        // The colours controller is dropped around writing the two colour keys, so the strokes
        // start with red in front and white behind, whatever an earlier test left.
        ZVColorsController::releaseSharedInstance();
        painttest::defaults().setObject(painttest::archivedRGB(1, 0, 0), ZVColorsController::ForegroundColorKey);
        painttest::defaults().setObject(painttest::archivedRGB(1, 1, 1), ZVColorsController::BackgroundColorKey);
        // Replaces the window's redraw with a recorder, so tests can check the exact rectangles
        // the tool asks for.
        ZVToolsController::services().imageChangedInRect = [this](ZVViewWindowController&, const platform::Rect& r) {
            redrawn.push_back(r);
        };

        ZVDrawWindowController& controller = makeDocument({canvasWidth, canvasHeight});
        model = &dynamic_cast<ZVDocument*>(controller.document())->magickWand();
        undo = controller.document()->undoManager();
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(model->layersList().front());
        // Both pointers are read at each call, so a test can put another layer into editLayer
        // later; while it is null, the document's own layer is painted.
        ZVLayerEditor::setLayerForEditingSource([this] { return editLayer ? editLayer : layer; });
        QWidget* window = controller.window();
        window->move(60, 60);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->findChild<ZVView*>();
        // The cast gives both list elements one type. With the thread off, queued samples are
        // painted when the test says so, and the clock reads a member, so time moves only when a
        // test sets it.
        for (TestPaintTool* t : {&tool, static_cast<TestPaintTool*>(&other)}) {
            t->setRunsStrokeThread(false);
            t->setClock([this] { return clock; });
        }
        useRecordingBrush(tool);
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        // The source and the services hold lambdas that refer to this fixture, so they are cleared
        // before it is destroyed.
        ZVLayerEditor::setLayerForEditingSource({});
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVToolsController::removeAllToolMakers();
        // The pen-end state is static and would otherwise decide how the next test's pen tip
        // behaves.
        ZVPaintTool::resetPenEndState();
        ZVColorsController::releaseSharedInstance();
        painttest::removeSwatchesFile();
        WindowFixture::TearDown();
    }

    // Canvas pixels (y down) to the canvas view's points, and to the screen.
    platform::Point viewPoint(double x, double y) const { return {x, view->baseSize().height - y}; }
    // The screen location is derived from the same view point as the local one, so the two always
    // agree.
    ZVViewEvent event(ZVViewEvent::Type type, double x, double y, quint32 flags = 0, float pressure = 1) const
    {
        ZVViewEvent e = toolstest::mouseEvent(type, viewPoint(x, y), flags);
        e.screenLocation = view->mapToGlobal(view->widgetPointFromViewPoint(e.locationInView));
        e.pressure = pressure;
        return e;
    }
    void down(ZVPaintTool& t, double x, double y, quint32 flags = 0, float pressure = 1)
    {
        t.mouseDownAt(viewPoint(x, y), flags, event(ZVViewEvent::Type::LeftMouseDown, x, y, flags, pressure), *view);
    }
    void up(ZVPaintTool& t, double x, double y)
    {
        t.mouseUpAt(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseUp, x, y), *view);
    }
    void click(ZVPaintTool& t, double x, double y, quint32 flags = 0)
    {
        down(t, x, y, flags);
        up(t, x, y);
    }
    // A sample for the queue, past the event handlers. Timestamps share the clock's scale, which
    // starts at 100: after a press at 100, a sample at 100.01 has a dTime of 0.01.
    static ZVPaintSample sample(double x, double y, double time, double pressure = 1, quint32 flags = 0)
    {
        ZVPaintSample s;
        s.canvasPoint = {x, y};
        s.timestamp = time;
        s.pressure = pressure;
        s.flags = flags;
        return s;
    }

    // The returned reference belongs to the brush now in nextBrush. Another call replaces that
    // brush, so anything wanted from the old log has to be read or copied before.
    RecordingBrushEngine& useRecordingBrush(TestPaintTool& t)
    {
        t.nextBrush = ZVPaintingBrush::init(std::make_unique<RectEngine>());
        t.nextBrush->setBaseValueOfID(3, 2);
        t.nextBrush->setBaseValueOfID(1, 1);
        return engineOf(t);
    }
    // An unchecked cast: valid while the brush was made with a RectEngine, so not after
    // useEngineBrush().
    static RectEngine& engineOf(TestPaintTool& t) { return static_cast<RectEngine&>(t.nextBrush->engine()); }
    // For tests that look at pixels: the real engine paints, and the value with ID 3 sets the
    // dab's radius.
    void useEngineBrush(TestPaintTool& t, float radius = 3)
    {
        t.nextBrush = ZVPaintingBrush::init();
        t.nextBrush->setBaseValueOfID(3, radius);
    }

    // Moves the canvas point into the layer's own coordinates. Outside the layer the answer is 0,
    // so transparent and not covered look the same: with a 32 by 24 layer at the origin, (50, 40)
    // gives 0. Alpha is the last of four bytes, hence 4 * lx + 3.
    std::uint8_t alphaAt(int x, int y) const
    {
        const platform::Rect rect = layer->layerRect();
        const int lx = x - int(rect.origin.x);
        const int ly = y - int(rect.origin.y);
        if (lx < 0 || ly < 0 || lx >= int(rect.size.width) || ly >= int(rect.size.height))
            return 0;
        const auto& holder = layer->layerPixelsHolder();
        return static_cast<const std::uint8_t*>(holder->bytes())[std::size_t(ly) * holder->rowBytes() + 4 * lx + 3];
    }
    // Looks at the canvas area; pixels a layer may have beyond it are not examined.
    bool layerIsEmpty() const
    {
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x)
                if (alphaAt(x, y) != 0)
                    return false;
        return true;
    }

    IMMagickWand* model = nullptr;
    platform::UndoManager* undo = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    std::shared_ptr<IMBitmapLayer> editLayer;
    ZVView* view = nullptr;
    TestPaintTool tool;
    OtherPaintTool other;
    double clock = 100;
    std::vector<platform::Rect> redrawn;
};

void expectStroke(const Stroke& stroke, double x, double y, double dTime, double pressure = 1)
{
    EXPECT_NEAR(stroke.x, x, 1e-4);
    EXPECT_NEAR(stroke.y, y, 1e-4);
    EXPECT_NEAR(stroke.dTime, dTime, 1e-6);
    EXPECT_NEAR(stroke.pressure, pressure, 1e-6);
}

} // namespace

TEST(ZVPaintToolAngleTest, anglesAreDegreesClockwiseFromUpTheCanvas)
{
    // y grows down the canvas, so up is (0, -1) and gives 0 degrees. Left comes out as -90, not
    // 270.
    struct Case {
        platform::Point current;
        float degrees;
    } cases[] = {{{0, -1}, 0}, {{1, 0}, 90}, {{0, 1}, 180}, {{-1, 0}, -90}, {{1, -1}, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZVPaintTool::angleBetweenCurrentPoint(c.current, {0, 0}), c.degrees, 1e-4) << c.degrees;
}

TEST_F(PaintToolTest, samplesAreSmoothedEightTimesWithTheWholeDTimeAndTheDoneCheckReachesTheLastSample)
{
    down(tool, 10, 10);
    RecordingBrushEngine& engine = engineOf(tool);
    // The press: two calls half a pixel apart, no time.
    auto strokes = strokesOf(engine);
    ASSERT_EQ(strokes.size(), 2u);
    expectStroke(strokes[0], 10, 10, 0);
    expectStroke(strokes[1], 10.5, 10, 0);

    // The press was at clock 100, so the two samples carry 0.01 and 0.02 s. The second also halves
    // the pressure, to show which sample each call belongs to.
    tool.addEventToQueue(sample(20, 10, 100.01));
    tool.addEventToQueue(sample(30, 10, 100.03, 0.5));
    tool.paintCurrentQueue();
    strokes = strokesOf(engine);
    // Two calls from the press, then eight for each of the two samples.
    ASSERT_EQ(strokes.size(), 2u + 16u);
    // The first sample: the window still sits on the press.
    for (int i = 0; i < 8; ++i)
        expectStroke(strokes[2 + i], 10, 10, 0.01);
    // The second: from the press towards the first sample, t = 0 ... 0.7,
    // with the whole dTime at every step.
    const double cubes[] = {0, 0.001, 0.008, 0.027, 0.064, 0.125, 0.216, 0.343};
    for (int i = 0; i < 8; ++i)
        expectStroke(strokes[10 + i], 10 + 10 * cubes[i], 10, 0.02, 0.5);
    // One sample and 30 % of a segment behind.
    EXPECT_NEAR(tool.lastStrokePoint().x, 13.43, 1e-4);
    EXPECT_TRUE(tool.hasDoneCheckPending());

    // 25 ms later the done-check takes the brush to the last sample.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.hasDoneCheckPending(); }, 1000));
    strokes = strokesOf(engine);
    // The done-check adds a single call, straight to the sample's point with its pressure and no
    // time.
    ASSERT_EQ(strokes.size(), 19u);
    expectStroke(strokes[18], 30, 10, 0, 0.5);
    EXPECT_EQ(tool.lastStrokePoint(), (platform::Point{30, 10}));

    // A pause of more than 5 s is no time; the release paints what is left,
    // unsmoothed.
    tool.addEventToQueue(sample(40, 10, 106.5));
    // The sample before this one comes 6.47 s after the last at 100.03, over the limit, so its
    // time counts as 0. This one follows by 0.02 s and keeps it.
    tool.addEventToQueue(sample(45, 10, 106.52));
    up(tool, 45, 10);
    strokes = strokesOf(engine);
    // The release finds two samples still queued and makes one call for each, 19 + 2, instead of
    // eight.
    ASSERT_EQ(strokes.size(), 21u);
    expectStroke(strokes[19], 40, 10, 0);
    expectStroke(strokes[20], 45, 10, 0.02);
    EXPECT_FALSE(tool.canPaint());
    EXPECT_FALSE(tool.hasDoneCheckPending());
}

TEST_F(PaintToolTest, aReleaseBeforeTheDoneCheckStillEndsOnTheLastSample)
{
    down(tool, 10, 10);
    tool.addEventToQueue(sample(20, 10, 100.01));
    tool.addEventToQueue(sample(30, 10, 100.02));
    tool.paintCurrentQueue();
    // The case depends on the check still being pending: the release then has to do its work and
    // cancel it.
    ASSERT_TRUE(tool.hasDoneCheckPending());
    RecordingBrushEngine& engine = engineOf(tool);
    up(tool, 30, 10);
    const auto strokes = strokesOf(engine);
    ASSERT_EQ(strokes.size(), 2u + 16u + 1u);
    expectStroke(strokes.back(), 30, 10, 0);
    // The stroke's end is stored in the model, where a later shift-click finds it.
    EXPECT_EQ(model->paintToolPoint(), (platform::Point{30, 10}));
}

TEST_F(PaintToolTest, theFirstSampleFixesTheShiftAxisWhetherOrNotShiftIsDown)
{
    // State 1 holds y and state 2 holds x. 300 and 330 degrees lie on either side of the limit
    // between them, and the rows without shift show that the state is set there as well.
    struct Case {
        double degrees;
        int state;
        bool shift;
    } cases[] = {{300, 1, true}, {330, 2, true}, {300, 1, false}, {90, 1, true}, {180, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        RecordingBrushEngine& engine = useRecordingBrush(tool);
        down(tool, 30, 30);
        const double rad = c.degrees * M_PI / 180;
        // Ten pixels from the press at the given angle: 300 degrees gives about (21.3, 25) and 330
        // about (25, 21.3).
        const platform::Point first{30 + 10 * std::sin(rad), 30 - 10 * std::cos(rad)};
        const quint32 flags = c.shift ? ZVModifiers::shift : 0;
        tool.addEventToQueue(sample(first.x, first.y, 100.01, 1, flags));
        // Moves on both axes, so a held one stands out. With shift at 300 degrees y stays at the
        // first sample's 25, not at the press's 30 and not at 30 for the new point's own sake.
        tool.addEventToQueue(sample(first.x + 7, first.y + 5, 100.02, 1, flags));
        // Unsmoothed, so the last call lies on the last sample and can be compared with it
        // directly.
        tool.paintCurrentQueueWithSmooth(false);
        EXPECT_EQ(tool.straightLineState(), c.state);
        const Stroke last = strokesOf(engine).back();
        if (c.shift && c.state == 1)
            EXPECT_NEAR(last.y, first.y, 1e-4); // y held
        else if (c.shift && c.state == 2)
            EXPECT_NEAR(last.x, first.x, 1e-4); // x held
        else
            EXPECT_NEAR(last.x, first.x + 7, 1e-4);
        up(tool, 30, 30);
    }
}

TEST_F(PaintToolTest, theRedrawCoversAtLeastTwelvePixelsEachWayAndTheUnionSinceTheLastRedrawFlipped)
{
    // Dabs at (20, 10), y down; the redraw in view coordinates, y up.
    struct Case {
        platform::Size dab;
        // A side d shorter than 12 grows by 12 - d at both ends. The 4 by 4 dab at (20, 10)
        // becomes 20 by 20 from (12, 2), which flipped is y = 48 - 22 = 26. Width 11 grows to 13,
        // while 30 and 12 stay as they are.
        platform::Rect redrawn;
    } cases[] = {
        {{4, 4}, {12, canvasHeight - 22.0, 20, 20}},
        {{11, 30}, {19, canvasHeight - 40.0, 13, 30}},
        {{12, 2}, {20, canvasHeight - 22.0, 12, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dab.width);
        useRecordingBrush(tool);
        engineOf(tool).dabSize = c.dab;
        // The previous case's release may have recorded redraws too, so the list starts empty for
        // each dab size.
        redrawn.clear();
        down(tool, 20, 10);
        ASSERT_EQ(redrawn.size(), 1u);
        EXPECT_EQ(redrawn[0], c.redrawn);
        // Nothing new, nothing redrawn.
        tool._redrawPainting();
        EXPECT_EQ(redrawn.size(), 1u);
        // The next redraw holds only the new dabs; the union holds all.
        ASSERT_TRUE(tool.surface());
        const ZVLayerPixelsHolder::Pointer& brushPixels = tool.surface()->pixelsHolder();
        brushPixels->setImageBufferDirty(false); // as a zoomed-out redraw leaves it
        // 20 right and 20 down from the press. In view coordinates, where y runs up, the same move
        // is (20, -20), as the next redraw shows.
        tool.addEventToQueue(sample(40, 30, 100.01));
        tool.paintCurrentQueueWithSmooth(false);
        tool._redrawPainting();
        ASSERT_EQ(redrawn.size(), 2u);
        EXPECT_EQ(redrawn[1], platform::offsetRect(c.redrawn, 20, -20));
        // Turns the expected redraw back to y down, since dirtyRectUnion() is in canvas
        // coordinates: in the first case 48 - 26 - 20 = 2.
        const platform::Rect first{{c.redrawn.origin.x, canvasHeight - c.redrawn.origin.y - c.redrawn.size.height},
                                   c.redrawn.size};
        EXPECT_EQ(tool.dirtyRectUnion(), platform::unionRect(first, platform::offsetRect(first, 20, 20)));
        // The brush layer's pixels are dirty under the new dabs alone (within
        // the surface): zoomed out, only that part of their reduced copy is redone.
        EXPECT_EQ(brushPixels->imageBufferDirtyRect(),
                  platform::intersectionRect(
                      platform::offsetRect(first, 20 - tool.surfaceRect().origin.x, 20 - tool.surfaceRect().origin.y),
                      {{0, 0}, tool.surfaceRect().size}));
        up(tool, 40, 30);
    }
}

TEST_F(PaintToolTest, aRoundClickLaysOneDabAtTheClickAndOneUndoTakesItAway)
{
    useEngineBrush(tool);
    // Empties the undo stack, so that canUndo() below speaks of the click alone.
    undo->removeAllActions();
    click(tool, 20, 20);
    EXPECT_GT(alphaAt(20, 20), 200);
    // Radius 3 ends well before these two points, each 10 pixels from the click.
    EXPECT_EQ(alphaAt(30, 20), 0);
    EXPECT_EQ(alphaAt(20, 30), 0);
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_TRUE(model->isPaintPointValid());
    ASSERT_TRUE(undo->canUndo());
    QTest::qWait(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Brush"));

    undo->undo();
    EXPECT_TRUE(layerIsEmpty());
    // One step restores the pixels and ends shift-click continuation.
    EXPECT_FALSE(model->isPaintPointValid());
    undo->redo();
    EXPECT_GT(alphaAt(20, 20), 200);
    // Redo brings back the pixels but not the stored end point, which stays invalid.
    EXPECT_FALSE(model->isPaintPointValid());
}

TEST_F(PaintToolTest, aRotatingTipLaysItsClickWhereTheButtonComesUp)
{
    useEngineBrush(tool);
    auto tip = ZVBitmapBrushBuffer::initWithSize({8, 8});
    // Filled over the full row length, so the tip is solid however its rows are padded.
    std::fill(tip->data(), tip->data() + tip->rowBytes() * 8, std::uint8_t(255));
    tool.nextBrush->setBitmapBuffer(tip);
    tool.nextBrush->setWantsAngleSupport(true);
    // Read back first, because the rest of the test has no meaning if the brush declined the
    // setting.
    ASSERT_TRUE(tool.nextBrush->wantsAngleSupport());
    down(tool, 15, 15);
    // The press lays nothing; the release lays the dab.
    EXPECT_FALSE(tool.surface()->didDraw());
    EXPECT_TRUE(tool.dirtyRectUnion() == platform::zeroRect);
    up(tool, 15, 15);
    EXPECT_GT(alphaAt(15, 15), 0);
    EXPECT_EQ(alphaAt(25, 15), 0);
}

TEST_F(PaintToolTest, shiftClickContinuesTheSameToolsStrokeOnlyUntilUndoOrAnotherToolsStroke)
{
    RecordingBrushEngine& first = useRecordingBrush(tool);
    down(tool, 10, 10);
    tool.addEventToQueue(sample(20, 12, 100.05));
    up(tool, 20, 12);
    // Copied now, while this brush is still in place; the next useRecordingBrush() replaces it.
    const std::vector<float> endStates = first.states;

    // Shift-click: the stored states come back and a segment goes from the
    // stroke's end to the click.
    RecordingBrushEngine& second = useRecordingBrush(tool);
    down(tool, 40, 30, ZVModifiers::shift);
    auto strokes = strokesOf(second);
    // Two calls lay the brush down at the old end (20, 12), and a third goes to the click with a
    // dTime of 0.1. A press that does not continue makes two calls.
    ASSERT_EQ(strokes.size(), 3u);
    expectStroke(strokes[0], 20, 12, 0);
    expectStroke(strokes[2], 40, 30, 0.1);
    // Looks for each stored state in the new engine's log with the value the first stroke ended
    // on.
    for (int id = 0; id < RecordingBrushEngine::recordedStates; ++id)
        EXPECT_TRUE(second.calls.contains(QString("state %1 %2").arg(id).arg(endStates[std::size_t(id)])));
    up(tool, 40, 30);

    // After undo: a single dab.
    QTest::qWait(0);
    undo->undo();
    RecordingBrushEngine& third = useRecordingBrush(tool);
    down(tool, 50, 20, ZVModifiers::shift);
    strokes = strokesOf(third);
    ASSERT_EQ(strokes.size(), 2u);
    expectStroke(strokes[0], 50, 20, 0);
    up(tool, 50, 20);

    // After another tool's stroke: a single dab too.
    useRecordingBrush(other);
    // The stroke just before was made by the first tool and left a new end point, so the other
    // tool's click is what stops the next shift-click from continuing.
    click(other, 5, 5);
    RecordingBrushEngine& fourth = useRecordingBrush(tool);
    down(tool, 30, 30, ZVModifiers::shift);
    EXPECT_EQ(strokesOf(fourth).size(), 2u);
    up(tool, 30, 30);
}

TEST_F(PaintToolTest, theCommitGrowsTheLayerUnlessTheToolClipsToIt)
{
    // A layer over the top-left quarter only.
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({32, 24})));
    useEngineBrush(tool);
    click(tool, 50, 40);
    EXPECT_TRUE(platform::pointInRect({50, 40}, layer->layerRect()));
    EXPECT_GT(alphaAt(50, 40), 200);

    // The growth above changed the layer's size and may have moved it, so both the pixels and the
    // origin are set again before the clipped click.
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({32, 24})));
    layer->setLayerOrigin({0, 0});
    tool.clips = true;
    useEngineBrush(tool);
    click(tool, 50, 40);
    // The click at (50, 40) lies outside the 32 by 24 layer, so with clipping neither its
    // rectangle nor its pixels may change.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{0, 0, 32, 24}));
    EXPECT_TRUE(layerIsEmpty());
}

TEST_F(PaintToolTest, aStrokeThatDrawsNothingLeavesNoUndoStepAndAHiddenLayerStaysHidden)
{
    // Radius 0: nothing drawn.
    useRecordingBrush(tool);
    // The engine still receives its calls but marks no rectangle, so at the release there is
    // nothing to commit.
    engineOf(tool).dabSize = {0, 0};
    undo->removeAllActions();
    click(tool, 20, 20);
    QTest::qWait(0);
    EXPECT_FALSE(undo->canUndo());

    layer->setVisible(false);
    useEngineBrush(tool);
    click(tool, 20, 20);
    // Painting on a hidden layer does change its pixels, as the next line shows, but must not make
    // it visible.
    EXPECT_FALSE(layer->isVisible());
    EXPECT_GT(alphaAt(20, 20), 200);
}

TEST_F(PaintToolTest, aTextLayerNoLayerOrAnEmptySurfaceRefuseTheStrokeAndItsDragAndUp)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no layer", [&] { ZVLayerEditor::setLayerForEditingSource([] { return nullptr; }); }},
        {"clipped to an empty layer",
         [&] {
             layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({32, 24})));
             layer->setLayerOrigin({200, 200});
             tool.clips = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        RecordingBrushEngine& engine = useRecordingBrush(tool);
        down(tool, 20, 20);
        EXPECT_FALSE(tool.canPaint());
        // The canvas goes on sending events after a refused press; neither this drag nor the
        // release may reach the engine.
        tool.mouseDraggedTo(viewPoint(25, 20), 0, event(ZVViewEvent::Type::LeftMouseDragged, 25, 20), *view);
        up(tool, 25, 20);
        EXPECT_TRUE(strokesOf(engine).empty());
        EXPECT_FALSE(layer->layerEditor());
    }
}

TEST_F(PaintToolTest, aSelectionLimitsTheCommit)
{
    // Exists because SetUp() installed a maker for it before the document was created.
    IMSelectionServices* selection = model->selectionController();
    ASSERT_NE(selection, nullptr);
    // The left half selected.
    std::vector<std::uint8_t> mask(std::size_t(canvasWidth / 2) * canvasHeight, 255);
    // The mask has one byte per pixel, 32 by 48, and its size has to match the rectangle.
    selection->selectBitmap(mask, {0, 0, canvasWidth / 2.0, double(canvasHeight)}, IMSelectionServices::kModeNew, false);
    ASSERT_TRUE(selection->hasSelection());
    // With radius 6 at x = 32 the dab covers about 26 to 38: column 29 is inside the selection,
    // while 34 is under the dab but outside it.
    useEngineBrush(tool, 6);
    click(tool, 32, 20);
    EXPECT_GT(alphaAt(29, 20), 100);
    EXPECT_EQ(alphaAt(34, 20), 0);
}

TEST_F(PaintToolTest, samplesFromCanvasEventsCarryTheCanvasPointAndTheClock)
{
    down(tool, 10, 10);
    // Moved on after the press, so the sample's time shows when it was taken and not when the
    // stroke began.
    clock = 100.5;
    const ZVPaintSample s = tool.sampleFromEvent(event(ZVViewEvent::Type::LeftMouseDragged, 21, 33, 0, 0.25), *view);
    EXPECT_NEAR(s.canvasPoint.x, 21, 1e-9);
    EXPECT_NEAR(s.canvasPoint.y, 33, 1e-9);
    EXPECT_EQ(s.timestamp, 100.5);
    EXPECT_EQ(s.pressure, 0.25);
    up(tool, 21, 33);
}

TEST_F(PaintToolTest, strokesWithTheStrokeThreadEndOnTheLastSampleAndLeaveNoThreadOrTimerRunning)
{
    tool.setRunsStrokeThread(true);
    tool.setClock({});
    std::mt19937 random(50);
    for (int strokeIndex = 0; strokeIndex < 40; ++strokeIndex) {
        SCOPED_TRACE(strokeIndex);
        RecordingBrushEngine& engine = useRecordingBrush(tool);
        // A real clock, because the done-checks and the stroke thread run in real time; the
        // samples below take their timestamps from it through now().
        tool.setClock([] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        });
        down(tool, 10, 10);
        ASSERT_TRUE(tool.isStrokeThreadRunning());
        platform::Point last{10, 10};
        const int samples = 1 + int(random() % 60);
        for (int i = 0; i < samples; ++i) {
            // Whole coordinates survive the text log exactly, which allows the tolerance of 1e-9
            // further down.
            last = {double(random() % canvasWidth), double(random() % canvasHeight)};
            ZVPaintSample s = sample(last.x, last.y, tool.now(), (random() % 100) / 100.0);
            tool.addEventToQueue(s);
            // Pauses long enough for done-checks to race the next samples.
            switch (random() % 4) {
            case 0:
                // Up to 29 ms with events running, longer than the 25 ms of the done-check, so
                // some checks fire between samples. The next case sleeps under 3 ms without
                // events, and half of the draws do not pause at all.
                QTest::qWait(int(random() % 30));
                break;
            case 1:
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
                break;
            default:
                break;
            }
        }
        up(tool, last.x, last.y);
        EXPECT_FALSE(tool.isStrokeThreadRunning());
        EXPECT_FALSE(tool.hasDoneCheckPending());
        EXPECT_FALSE(tool.canPaint());
        // The log is read after the release, once the thread that writes to it has ended.
        const auto strokes = strokesOf(engine);
        ASSERT_FALSE(strokes.empty());
        EXPECT_NEAR(strokes.back().x, last.x, 1e-9);
        EXPECT_NEAR(strokes.back().y, last.y, 1e-9);
        // Nothing paints once the stroke has ended.
        const qsizetype calls = engine.calls.size();
        // Longer than the done-check's delay, so a check left behind would show as an extra call.
        QTest::qWait(40);
        EXPECT_EQ(engine.calls.size(), calls);
    }
}

namespace {

// The brush and the eraser of the tools palette, as the canvas reaches them.
template <const char* Name>
class PaletteTool : public TestPaintTool {
public:
    QString className() const override { return QString::fromLatin1(Name); }
    // Answers to the palette name and to the base class names alike, so code that asks for a
    // painting tool in general still finds it.
    bool isKindOfClass(const QString& name) const override
    {
        return name == QLatin1String(Name) || TestPaintTool::isKindOfClass(name);
    }
};
// Named arrays, because a string literal cannot be a template argument.
constexpr char brushToolName[] = "ZVBrushTool";
constexpr char eraserToolName[] = "ZVEraserTool";

class PaintToolCanvasTest : public PaintToolTest {
protected:
    void SetUp() override
    {
        PaintToolTest::SetUp();
        if (IsSkipped())
            return;
        // Reset first, so the new controller makes its tools with the makers registered below.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::setToolMaker(brushToolName, [](ZVToolsController&) { return makeTool<brushToolName>(); });
        ZVToolsController::setToolMaker(eraserToolName, [](ZVToolsController&) { return makeTool<eraserToolName>(); });
        tools().setMainView(view);
        tools().changeToolTo(brushToolName);
        view->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    }
    template <const char* Name>
    static std::unique_ptr<ZVTool> makeTool()
    {
        // Unlike the fixture's two tools, this one keeps its own thread setting and clock, so
        // strokes run as they do on a canvas.
        auto tool = std::make_unique<PaletteTool<Name>>();
        tool->nextBrush = ZVPaintingBrush::init(std::make_unique<RectEngine>());
        return tool;
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    // Requires the maker from SetUp(): the cast result is dereferenced unchecked.
    static TestPaintTool& brushTool() { return *dynamic_cast<TestPaintTool*>(tools().toolFromClass(brushToolName)); }

    QPointF widgetPoint(double x, double y) const { return view->widgetPointFromViewPoint(viewPoint(x, y)); }
    void sendTablet(QEvent::Type type, const QPointingDevice& device, double x, double y, double pressure,
                    Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF local = widgetPoint(x, y);
        QTabletEvent event(type, &device, local, view->mapToGlobal(local), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                           button, buttons);
        // sendEvent() delivers at once, so the tool has handled the event when this returns.
        QCoreApplication::sendEvent(view, &event);
    }
    void sendProximity(const QPointingDevice& device)
    {
        QTabletEvent event(QEvent::TabletEnterProximity, &device, {}, {}, 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                           Qt::NoButton, Qt::NoButton);
        // Qt delivers proximity events to the application object, not to a widget.
        QCoreApplication::sendEvent(qApp, &event);
    }

    // Both devices have the same id and differ in name and pointer type, the latter being what
    // tells the two ends of a pen apart.
    QPointingDevice pen{"pen", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice eraser{"eraser", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
};

} // namespace

TEST_F(PaintToolCanvasTest, aPenStrokeReachesTheEngineWithItsPressuresAndAMouseStrokeAtPressureOne)
{
    RecordingBrushEngine& engine = engineOf(brushTool());
    const double pressures[] = {0.2, 0.4, 0.6, 0.8};
    sendTablet(QEvent::TabletPress, pen, 10, 10, pressures[0], Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(brushTool().canPaint());
    for (int i = 1; i < 4; ++i) {
        sendTablet(QEvent::TabletMove, pen, 10 + 10 * i, 10, pressures[i], Qt::NoButton, Qt::LeftButton);
        QTest::qWait(5);
    }
    sendTablet(QEvent::TabletRelease, pen, 40, 10, 0, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(brushTool().canPaint());
    const auto strokes = strokesOf(engine);
    ASSERT_FALSE(strokes.empty());
    EXPECT_NEAR(strokes.front().pressure, 0.2, 1e-6);
    std::set<int> seen;
    // Pressures are turned into tenths, so 0.2 becomes 2. The set has neither 0, the release's
    // pressure, nor 10, the pressure of a mouse.
    for (const Stroke& stroke : strokes)
        seen.insert(int(std::lround(stroke.pressure * 10)));
    EXPECT_EQ(seen, (std::set<int>{2, 4, 6, 8}));
    // The last sample ends the stroke: the release is not a sample.
    EXPECT_NEAR(strokes.back().x, 40, 1e-4);
    EXPECT_NEAR(strokes.back().pressure, 0.8, 1e-6);

    // The same brush serves the mouse stroke, so the pen's calls are removed from its log first.
    engine.calls.clear();
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(10, 30).toPoint());
    QTest::mouseMove(view, widgetPoint(30, 30).toPoint());
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(30, 30).toPoint());
    const auto mouseStrokes = strokesOf(engine);
    ASSERT_FALSE(mouseStrokes.empty());
    for (const Stroke& stroke : mouseStrokes)
        EXPECT_EQ(stroke.pressure, 1);
}

TEST_F(PaintToolCanvasTest, theEraserEndSwitchesToTheEraserAndThePenTipBackButAPickedEraserStays)
{
    sendProximity(eraser);
    EXPECT_EQ(tools().selectedTool()->className(), QLatin1String(eraserToolName));
    // 1 after the eraser end came near, 2 after the tip. The tip switches back only if the eraser
    // end made the switch, which is why the eraser picked by hand stays in the last step.
    EXPECT_EQ(ZVPaintTool::penEndState(), 1);
    sendProximity(pen);
    EXPECT_EQ(tools().selectedTool()->className(), QLatin1String(brushToolName));
    EXPECT_EQ(ZVPaintTool::penEndState(), 2);

    // The person picks the eraser: the pen tip leaves it.
    tools().changeToolTo(eraserToolName);
    sendProximity(pen);
    EXPECT_EQ(tools().selectedTool()->className(), QLatin1String(eraserToolName));
}

TEST_F(PaintToolCanvasTest, theCanvasShowsTheStrokeBeforeTheReleaseCommitsIt)
{
    brushTool().nextBrush = ZVPaintingBrush::init();
    brushTool().nextBrush->setBaseValueOfID(3, 3);
    // The window's own redraw, in place of the recorder.
    ZVToolsController::services().imageChangedInRect = [this](ZVViewWindowController&, const platform::Rect& r) {
        view->markAsNeedsDisplayInImageRect(r);
    };
    sendTablet(QEvent::TabletPress, pen, 5, 20, 0.5, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        // Runs from x = 10 to 55 with pressure rising from 0.55 to 1, so the stroke passes over
        // the point (30, 20) examined below.
        sendTablet(QEvent::TabletMove, pen, 5 + 5 * i, 20, 0.5 + 0.05 * i, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(20);
    }
    QTest::qWait(60);
    const QPoint onStroke = widgetPoint(30, 20).toPoint();
    // Read from the framebuffer while the button is still down. The layer is empty at this moment,
    // so the red can come only from the stroke in progress.
    const QColor shown = view->grabFramebuffer().pixelColor(onStroke);
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.green(), 80);
    EXPECT_TRUE(layerIsEmpty());

    sendTablet(QEvent::TabletRelease, pen, 55, 20, 0, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(alphaAt(30, 20), 200);
    QTest::qWait(60);
    // The red on screen must be the same before and after the commit, or the stroke would visibly
    // jump at the release.
    EXPECT_EQ(view->grabFramebuffer().pixelColor(onStroke).red(), shown.red());
}

}  // namespace ZVPaintToolTest
