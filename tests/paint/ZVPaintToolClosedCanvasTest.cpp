// A painting tool whose document window closes while the button is held: no
// release ever comes, so the stroke ends there without a commit, no thread
// or timer outlives the canvas, and the next document takes a whole stroke.

#include "PaintCanvasTestSupport.h"

#include "paint/ZVBrushTool.h"
#include "paint/ZVCloneStampTool.h"
#include "paint/ZVEraserTool.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "render/ZVRendererFilters.h"

#include <QPointer>

#include <array>

namespace ZVPaintToolClosedCanvasTest {

namespace {

using paintcanvastest::loggingBrush;
using paintcanvastest::Pixel;
using paintcanvastest::roundSettings;
using paintcanvastest::Testing;

// The two ways a canvas can go: its window is closed, or the document itself is.
enum class Closing { WindowCloseBox, DocumentClose };

// The layer's rectangle and bytes, to tell that nothing was committed.
struct LayerPixels {
    platform::Rect rect;
    QByteArray bytes;
    // Compares the rectangle as well as the bytes, so a layer that was moved or resized counts as
    // changed too.
    bool operator==(const LayerPixels&) const = default;
};

// QByteArray copies the bytes, so the snapshot keeps its content when the layer is painted later.
// Whole rows are taken, with any padding at their ends.
LayerPixels pixelsOf(const IMBitmapLayer& layer)
{
    const auto& holder = layer.layerPixelsHolder();
    const auto* bytes = static_cast<const char*>(holder->bytes());
    return {layer.layerRect(), QByteArray(bytes, qsizetype(holder->rowBytes() * layer.layerRect().size.height))};
}

class PaintToolClosedCanvasTest : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        if (IsSkipped())
            return;
        registerRendererFilters();
    }

    template <class Tool>
    void drag(Tool& tool, double x, double y)
    {
        tool.mouseDraggedTo(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseDragged, x, y), *view);
    }
    // The modifier is given in the flags argument of both calls; the events are built without it.
    // The clone stamp test sets its source point this way.
    template <class Tool>
    void altClick(Tool& tool, double x, double y)
    {
        const quint32 alt = platform::AlternateKeyMask;
        tool.mouseDownAt(viewPoint(x, y), alt, event(ZVViewEvent::Type::LeftMouseDown, x, y), *view);
        tool.mouseUpAt(viewPoint(x, y), alt, event(ZVViewEvent::Type::LeftMouseUp, x, y), *view);
    }

    // Down at (5, 5) with a brush 40 across, 40 drags, then the window goes
    // with the button held and events run for 100 ms.
    template <class Tool>
    void closeDuringStroke(Tool& tool, Closing closing)
    {
        // Held here so that the document outlives its closing and the checks below do not depend
        // on who else keeps it.
        const std::shared_ptr<ZVDocument> document = documents.back();
        // QPointer turns null when the widget is deleted, which shows that the window was
        // destroyed and not merely hidden.
        QPointer<QWidget> window = document->mainWindowController()->window();
        // The closed document's layer is kept alive so its pixels and editor can still be examined
        // afterwards.
        const std::shared_ptr<IMBitmapLayer> painted = layer;
        const LayerPixels before = pixelsOf(*painted);
        tool.nextBrush = loggingBrush(roundSettings(40, 100), dabs);
        down(tool, 5, 5);
        ASSERT_TRUE(tool.canPaint());
        // i / 2 is an integer division: the drags run from (6, 5) to (45, 25), moving down one
        // pixel in every two.
        for (int i = 1; i <= 40; ++i)
            drag(tool, 5 + i, 5 + i / 2);
        // Without its thread the samples are painted as the thread paints
        // them, leaving the done-check armed.
        if (!tool.isStrokeThreadRunning())
            tool.paintCurrentQueue();
        if (closing == Closing::WindowCloseBox)
            window->close();
        else
            document->close();
        QTest::qWait(100);

        // The view was a child of the window that has just gone, so the raw pointer is cleared at
        // once; openDocument() has to run before another stroke.
        view = nullptr;
        EXPECT_TRUE(window.isNull());
        EXPECT_FALSE(tool.canPaint());
        EXPECT_FALSE(tool.isStrokeThreadRunning());
        EXPECT_FALSE(tool.hasActiveTimers());
        EXPECT_FALSE(tool.hasDoneCheckPending());
        EXPECT_EQ(tool.surface(), nullptr);
        EXPECT_EQ(tool.brush(), nullptr);
        EXPECT_EQ(painted->layerEditor(), nullptr);
        EXPECT_TRUE(pixelsOf(*painted) == before) << "nothing committed";
    }

    // A whole stroke across the next document, committed under the name.
    template <class Tool>
    void strokeOnNextDocument(Tool& tool, const QString& undoName)
    {
        // A new brush is needed, as the tool must have let go of the last one when its canvas
        // closed.
        tool.nextBrush = loggingBrush(roundSettings(12, 100), dabs);
        down(tool, 20, 24);
        ASSERT_TRUE(tool.canPaint());
        for (double x = 22; x <= 40; x += 2)
            drag(tool, x, 24);
        // With no thread the queue is painted here, unsmoothed, so the line runs through the
        // samples themselves at y = 24.
        if (!tool.isStrokeThreadRunning())
            tool.paintCurrentQueueWithSmooth(false);
        up(tool, 40, 24);
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_FALSE(tool.hasActiveTimers());
        ASSERT_TRUE(undo->canUndo());
        EXPECT_EQ(undo->undoActionName(), undoName);
    }
};

} // namespace

TEST_F(PaintToolClosedCanvasTest, aBrushStrokeEndsUncommittedWithItsWindowAndTheNextDocumentTakesAStroke)
{
    const struct {
        bool strokeThread;
        Closing closing;
    } cases[] = {
        {true, Closing::WindowCloseBox},
        {false, Closing::WindowCloseBox},
        {true, Closing::DocumentClose},
        {false, Closing::DocumentClose},
    };
    for (const auto& [strokeThread, closing] : cases) {
        SCOPED_TRACE(testing::Message() << "thread " << strokeThread << ", closed by "
                                        << (closing == Closing::WindowCloseBox ? "the close box" : "the document"));
        // A new tool for each case, so nothing carries over from one way of closing to the next.
        Testing<ZVBrushTool> brush;
        if (!strokeThread)
            prepareTool(brush);
        closeDuringStroke(brush, closing);
        openDocument();
        // Makes sure the next document is transparent where the stroke will go; otherwise an
        // opaque pixel later would prove nothing.
        ASSERT_EQ(pixelAt(30, 24).alpha, 0);
        strokeOnNextDocument(brush, QStringLiteral("Brush"));
        const Pixel painted = pixelAt(30, 24);
        EXPECT_EQ(painted.alpha, 255);
        EXPECT_GE(painted.red, 254) << "the foreground red through the working space";
        // The brush is 12 across, so a stroke along y = 24 reaches about y = 30 and row 40 stays
        // clear.
        EXPECT_EQ(pixelAt(30, 40).alpha, 0);
    }
}

TEST_F(PaintToolClosedCanvasTest, anEraserStrokeEndsUncommittedWithItsWindowAndTheNextDocumentTakesAStroke)
{
    // Erasing shows only on opaque pixels, so both documents are filled before their strokes.
    const auto opaqueWhite = [this] { fillPixels([](int, int) { return Pixel{255, 255, 255, 255}; }); };
    Testing<ZVEraserTool> eraser;
    eraser.setToolsController(&ZVToolsController::sharedInstance());
    opaqueWhite();
    closeDuringStroke(eraser, Closing::WindowCloseBox);
    openDocument();
    opaqueWhite();
    strokeOnNextDocument(eraser, QStringLiteral("Erase"));
    EXPECT_EQ(pixelAt(30, 24).alpha, 0);
    EXPECT_EQ(pixelAt(30, 40).alpha, 255);
}

TEST_F(PaintToolClosedCanvasTest, aCloneStampStrokeEndsUncommittedWithItsWindowAndTheNextDocumentTakesAStroke)
{
    // Every pixel its own colour, opaque.
    const auto pattern = [](int x, int y) { return Pixel{4 * x, 5 * y, 100, 255}; };
    Testing<ZVCloneStampTool> stamp;
    fillPixels(pattern);
    altClick(stamp, 10, 10);
    closeDuringStroke(stamp, Closing::WindowCloseBox);
    openDocument();
    fillPixels(pattern);
    // The second document gets its own source point. The stroke begins at (20, 24), so the offset
    // is 10 and 20, and pixel (30, 24) must equal the pattern at (20, 4): blue 80, green 20, red
    // 100.
    altClick(stamp, 10, 4);
    strokeOnNextDocument(stamp, QStringLiteral("Clone Stamp"));
    // The stroke from (20, 24) copies from 10 left and 20 up.
    const Pixel copied = pixelAt(30, 24);
    const Pixel source = pattern(20, 4);
    EXPECT_EQ((std::array{copied.blue, copied.green, copied.red, copied.alpha}),
              (std::array{source.blue, source.green, source.red, source.alpha}));
}

}  // namespace ZVPaintToolClosedCanvasTest
