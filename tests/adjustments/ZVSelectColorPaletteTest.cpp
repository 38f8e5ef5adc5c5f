// The Select Color palette and the canvas picker on the real widgets: picks
// by real presses at two zooms, on the palette, beside the canvas and over
// transparent layers; the cursor; OK turning the layer's colour range into
// the selection with its own undo step; Reset; Cancel.

#include "AdjustmentPalettesTestSupport.h"
#include "ColorDistanceReference.h"

#include "adjustments/ZVSmartColorRangeSlider.h"
#include "adjustments/ZVSmartFooWindow.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/RunLoop.h"
#include "render/ZVView.h"
#include "support/SettledGeometry.h"
#include "tools/ZVCursorController.h"

#include <QTest>

#include <cmath>

namespace ZVSelectColorPaletteTest {

namespace {

using namespace adjustmentstest;
using Point = platform::Point;

// Counts the presses that reach a widget.
class PressCounter : public QObject {
public:
    int presses = 0;
    // Returning false lets the event go on to the watched widget, so counting changes nothing
    // about how the press is handled. Qt reports the second press of a double click as its own
    // event type, which is not counted here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// The tests write known pixels with fill() or addLayer(), run the palette through the fixture, and
// compare selected() or the colour well with values worked out from the same pixels. Two vertical
// directions are in use: pixel functions and selected() count rows from the top, while canvas
// points given to globalOf(), modelColourAt() and the pick helpers have y going up.
class SelectColorPaletteTest : public AdjustmentPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::SelectColor); }
    ZVSmartColorWellView* well() const { return manager()->selectcolor_controls().colorWell; }
    UmbraSlider* range() const { return controls().sliders.front(); }
    // The cast gives null if the document holds another kind of controller, and the helpers here
    // use the result without checking it.
    ZVSelectionController* selection() const
    {
        return dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    }
    int height() const { return int(document->magickWand().imageSize().height); }
    int width() const { return int(document->magickWand().imageSize().width); }

    // A layer of the canvas size from colours (R, G, B, A straight) by pixel, top row first.
    static std::shared_ptr<ZVImageBuffer> bufferOf(platform::Size size,
                                                   const std::function<std::array<int, 4>(int x, int y)>& colour)
    {
        // The colour function is called once per pixel, and its straight values are stored
        // premultiplied in the byte order blue, green, red, alpha.
        auto buffer = ZVImageBuffer::initWithSize(size);
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const auto c = colour(x, y);
                // Rows are stepped by rowBytes(), not by four times the width, because a row may
                // carry padding at its end.
                std::uint8_t* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * x;
                // p[2 - k] puts red in byte 2, green in byte 1 and blue in byte 0. Each is scaled
                // by alpha first: red 200 at alpha 128 is stored as 200 * 128 / 255, rounded to
                // 100. At alpha 0 the stored colour becomes 0, whatever colour was asked for.
                for (int k = 0; k < 3; ++k)
                    p[2 - k] = std::uint8_t(std::lround(c[std::size_t(k)] * c[3] / 255.0));
                p[3] = std::uint8_t(c[3]);
            }
        return buffer;
    }
    // Replaces the layer's pixels but leaves its origin alone. The document is not told here, so
    // the tests call imageChanged() once their layers are in place.
    void fill(IMBitmapLayer& target, platform::Size size, const std::function<std::array<int, 4>(int, int)>& colour)
    {
        target.setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(bufferOf(size, colour)));
        target.setDirty(true);
    }
    std::shared_ptr<IMBitmapLayer> addLayer(platform::Size size, const std::function<std::array<int, 4>(int, int)>& colour)
    {
        auto made = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(bufferOf(size, colour)),
                                                         QStringLiteral("Added"));
        document->magickWand().rootLayer()->addSublayer(made);
        made->setDirty(true);
        return made;
    }

    // The selection of each canvas pixel, top row first.
    std::vector<int> selected() const
    {
        // Without a selection the result is the same row of zeros that an empty mask would give. A
        // test that must tell the two apart has to ask hasSelection() as well.
        std::vector<int> out(std::size_t(width() * height()), 0);
        ZVSelectionController* s = selection();
        if (!s->hasSelection())
            return out;
        // The mask has its own origin on the canvas, so the offset is taken off before a canvas
        // position is used to read it.
        const Point offset = s->maskOffset();
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                // Turns a row counted from the top into one counted from the bottom, as the mask
                // read expects. At height 64, row 0 becomes 63 and row 63 becomes 0.
                const int up = height() - 1 - y;
                out[std::size_t(y * width() + x)] =
                    s->getMaskRegion({x - offset.x, up - offset.y, 1, 1}).front();
            }
        return out;
    }

    // The global point of a canvas point (view coordinates, y up).
    QPoint globalOf(Point viewPoint) const { return view->mapToGlobal(view->widgetPointFromViewPoint(viewPoint)).toPoint(); }
    // A real press and release at a global point, on whatever window is there.
    static void clickAtGlobal(QWidget* on, QPoint global)
    {
        // The global point is mapped into the coordinates of `on`, so the caller has to name the
        // widget that lies at that point.
        QTest::mouseClick(on, Qt::LeftButton, {}, on->mapFromGlobal(global));
        drain();
    }
    // The result is dereferenced unchecked, so ask only for pixels where some layer gives a
    // colour.
    QColor modelColourAt(Point pixel) const { return *document->magickWand().getNSColorOfPixelAt(pixel); }

    void ok() { click(controls().okButton); drain(); }
    // Ends the undo group of the turn.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
};

TEST_F(SelectColorPaletteTest, PixelUnderThePointerRoundsDownTheNearestRoundsHalvesUp)
{
    struct Case {
        Point viewPoint;
        float zoom;
        Point down, nearest;
    };
    // The view point is divided by the zoom before rounding. At zoom 2, (101, 51) becomes (50.5,
    // 25.5), which gives (50, 25) rounded down and (51, 26) rounded to the nearest. At zoom 4,
    // (7.9, 0.2) becomes (1.975, 0.05), so the two results differ in x alone.
    for (const Case& c : {Case{{101, 51}, 2.0f, {50, 25}, {51, 26}}, Case{{10.5, 3.5}, 1.0f, {10, 3}, {11, 4}},
                          Case{{7.9, 0.2}, 4.0f, {1, 0}, {2, 0}}}) {
        EXPECT_EQ(ZVImageGroupFiltersManager::pickedPixel(c.viewPoint, c.zoom, false), c.down);
        EXPECT_EQ(ZVImageGroupFiltersManager::pickedPixel(c.viewPoint, c.zoom, true), c.nearest);
    }
}

TEST_F(SelectColorPaletteTest, PressesOnTheCanvasPickAndReachNeitherCanvasNorToolAndStopAfterTheRun)
{
    // Each pixel its own colour; a transparent band on the left whose
    // lower layer is opaque in the top half only.
    openDocument({64, 64});
    ASSERT_FALSE(HasFatalFailure());
    // With 64 columns and rows, x * 4 and y * 4 go up to 252 and still fit a byte. No two pixels
    // outside the transparent band share a colour, so a pick that lands one pixel off is noticed.
    fill(*layer, {64, 64}, [](int x, int y) { return std::array<int, 4>{x * 4, y * 4, 7, x < 4 ? 0 : 255}; });
    addLayer({64, 64}, [](int, int y) { return std::array<int, 4>{10, 200, 30, y < 32 ? 255 : 0}; });
    document->magickWand().imageChanged();
    PressCounter onCanvas;
    // The filter stays installed through both zoom rounds and the click at the end. Its count is
    // not reset between them, so a zero in the second round covers the first as well.
    view->installEventFilter(&onCanvas);
    ZVApplication* application = ZVApplication::sharedApplication();

    for (const float zoom : {2.0f, 1.0f}) {
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        drain();
        // The lambda runs while the palette is open. A failing ASSERT inside it leaves the lambda
        // alone, not the test, so the checks after the run are still carried out.
        runPalette(QStringLiteral("Select Color"), [&] {
            ZVSmartFooWindow* picker = manager()->pickerWindow();
            ASSERT_TRUE(picker);
            ASSERT_TRUE(application->isMouseListener(manager()));
            if (zoom == 2.0f) {
                // At zoom 2 this point falls on (50.5, 25.5), halfway between pixels in both
                // directions. The two checks that follow tell rounding down from rounding to the
                // nearest, which would pick (51, 26).
                clickAtGlobal(picker, globalOf({101, 51}));
                EXPECT_EQ(well()->color(), modelColourAt({50, 25}));
                EXPECT_NE(well()->color(), modelColourAt({51, 26}));
                EXPECT_GT(picker->pressesTaken(), 0);
            } else {
                pressAtCanvasPoint({10.5, 3.5});
                EXPECT_EQ(well()->color(), modelColourAt({10, 3}));
                // Column 10 was filled with red 10 * 4 = 40. This pins the pick to the known pixel
                // data and not just to what the model reports.
                EXPECT_EQ(well()->color().red(), 40);
                // Transparent on top, the opaque lower layer under it.
                pressAtCanvasPoint({1.5, 60.5});
                // View y 60.5 is pixel row 60 from the bottom, which is row 3 from the top. Column
                // 1 lies in the transparent band, and row 3 is in the half where the added layer
                // is opaque.
                EXPECT_EQ(well()->color(), QColor(10, 200, 30));
                // No layer qualifies: nothing picked.
                const QColor before = well()->color();
                // Row 2 from the bottom is row 61 from the top, where both layers are transparent
                // in column 1. The well has to keep its colour, and the range field still reads
                // 50.
                pressAtCanvasPoint({1.5, 2.5});
                EXPECT_EQ(well()->color(), before);
                EXPECT_EQ(controls().valueFields.front()->stringValue(), "50");
            }
            // Beside the canvas (inside the picker, off the canvas view).
            const QColor before = well()->color();
            const QRect canvasOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
            const QRect pickerOnScreen(picker->mapToGlobal(QPoint(0, 0)), picker->size());
            // Makes sure the picker reaches further right than the canvas, so that the point 4
            // pixels past the canvas edge is still on the picker. Otherwise the press below would
            // prove nothing.
            ASSERT_GT(pickerOnScreen.right(), canvasOnScreen.right() + 5);
            const QPoint beside(canvasOnScreen.right() + 4, canvasOnScreen.center().y());
            clickAtGlobal(picker, beside);
            EXPECT_EQ(well()->color(), before);
            EXPECT_EQ(manager()->cursorForGlobalPoint(beside).shape(), Qt::ArrowCursor);
            // The palette laid over the canvas: its press picks nothing.
            // Where the window system reports the palette is where it takes
            // the pointer: each move is waited for until it is reported.
            UmbraPanel* panel = controls().panel;
            panel->move(canvasOnScreen.topLeft());
            drain();
            ASSERT_EQ(zvtest::settledValue([&] { return panel->pos(); }, canvasOnScreen.topLeft()),
                      canvasOnScreen.topLeft());
            const QPoint onPalette = panel->contentView()->mapToGlobal(QPoint(5, 5));
            // The point has to be over the canvas as well as on the palette. If it were not, both
            // the missing pick and the arrow cursor could come from simply being off the canvas.
            ASSERT_TRUE(canvasOnScreen.contains(onPalette));
            clickAtGlobal(panel->contentView(), onPalette);
            EXPECT_EQ(well()->color(), before);
            EXPECT_EQ(manager()->cursorForGlobalPoint(onPalette).shape(), Qt::ArrowCursor);
            // The eyedropper over the canvas, set from the moves.
            const QPoint besidePicker = pickerOnScreen.topRight() + QPoint(40, 0);
            // The palette is moved clear of the picker, because while it covers the canvas the
            // cursor there is the arrow.
            panel->move(besidePicker);
            drain();
            ASSERT_EQ(zvtest::settledValue([&] { return panel->pos(); }, besidePicker), besidePicker);
            // A point on the vertical centre line, about three quarters of the way down the
            // canvas.
            const QPoint over = canvasOnScreen.center() + QPoint(0, canvasOnScreen.height() / 4);
            EXPECT_EQ(manager()->cursorForGlobalPoint(over).shape(), Qt::BitmapCursor);
            EXPECT_EQ(manager()->cursorForGlobalPoint(over).hotSpot(), QPoint(2, 15));
            // A move with no button held, carrying the picker's local position and the matching
            // global one. sendEvent() delivers it at once, so the cursor can be checked on the
            // next line.
            QMouseEvent move(QEvent::MouseMove, picker->mapFromGlobal(QPointF(over)), QPointF(over), Qt::NoButton,
                             Qt::NoButton, {});
            QApplication::sendEvent(picker, &move);
            ASSERT_TRUE(ZVCursorController::sharedInstance().cursorToShow());
            EXPECT_EQ(ZVCursorController::sharedInstance().cursorToShow()->shape(), Qt::BitmapCursor);
            EXPECT_EQ(onCanvas.presses, 0) << "the canvas and its tool saw a press";
            // The first round closes with OK and the second with Cancel, so the clean-up checks
            // after the run cover both ways out.
            zoom == 2.0f ? ok() : click(controls().cancelButton);
        });
        // The picker window, the mouse listener, the picker mode and the forced cursor all have to
        // be gone before the next round opens the palette again.
        EXPECT_EQ(manager()->pickerWindow(), nullptr);
        EXPECT_FALSE(application->isMouseListener(manager()));
        EXPECT_FALSE(application->_useMousedownAsPicker());
        EXPECT_FALSE(ZVCursorController::sharedInstance().cursorToShow());
    }
    // The canvas takes clicks again.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    drain();
    // Also shows that the counter does see presses on the view, which gives the zeros checked
    // during the runs their meaning.
    EXPECT_GT(onCanvas.presses, 0);
}

TEST_F(SelectColorPaletteTest, OkSelectsTheRangeOfTheEditedLayerAloneAsOneUndoStep)
{
    // Top layer: the target red, near reds, a transparent red and other
    // colours; the layers under it are the target red all over.
    const std::array<int, 4> target{200, 40, 40, 255};
    // Four bands by row from the top: the exact target, reds drifting away from it, the target
    // transparent in columns 0 to 7 and opaque after them, then a blue. Even the first near red,
    // (197, 41, 40), differs from the target, so a range of 0 has to leave it out.
    const auto colour = [&](int x, int y) -> std::array<int, 4> {
        if (y < 4)
            return target;
        if (y < 8)
            return {197 - x * 3, 41 + x, 40, 255};
        if (y < 12)
            return {200, 40, 40, x < 8 ? 0 : 255};
        return {20, 90, 200, 255};
    };
    fill(*layer, {kSide, kSide}, colour);
    // If the range were taken from the composite, this layer would show through the transparent
    // reds and get them selected. Those pixels are expected to be 0.
    addLayer({kSide, kSide}, [&](int, int) { return target; });
    document->magickWand().imageChanged();
    // Selecting the whole canvas keeps the old selection from limiting the result, and gives undo
    // a step named "Selection" to come back to.
    select({{0, 0}, {double(kSide), double(kSide)}});
    // Closes the undo group of the selection, so that the step made by OK is not merged into it.
    endTurn();
    const std::vector<int> before = selected();

    for (const double rangeValue : {60.0, 0.0}) {
        runPalette(QStringLiteral("Select Color"), [&] {
            well()->setColor(QColor(target[0], target[1], target[2]));
            // The slider's action is not sent here, so OK has to work with the value that the
            // slider holds.
            range()->setDoubleValue(rangeValue);
            ok();
        });
        endTurn();
        const std::vector<int> after = selected();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto c = colour(x, y);
                // A transparent pixel has weight 0 whatever its colour. For the others the slider
                // value is divided by 200 to get the reference range, so 60 becomes 0.3 and 0
                // stays 0.
                const double weight = c[3] == 0 ? 0
                                                : colordistancetest::referenceWeight({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0},
                                                                                     {target[0] / 255.0, target[1] / 255.0, target[2] / 255.0},
                                                                                     rangeValue / 200.0);
                const int got = after[std::size_t(y * kSide + x)];
                EXPECT_NEAR(got, weight * 255, 2) << x << "," << y << " range " << rangeValue;
                // At range 0 the result has to be exact, without the tolerance of 2: 255 on the
                // opaque target pixels and 0 on the near reds, the transparent reds and the blue.
                if (rangeValue == 0)
                    EXPECT_EQ(got, (y < 4 || (y >= 8 && y < 12 && x >= 8)) ? 255 : 0) << x << "," << y;
            }
        EXPECT_EQ(undo().undoActionName(), "Select Color");
        undo().undo();
        EXPECT_EQ(selected(), before);
        // After a single undo the next name is already that of the earlier selection, so OK left
        // no second step behind.
        EXPECT_EQ(undo().undoActionName(), "Selection") << "one step";
        undo().redo();
        EXPECT_EQ(selected(), after);
        // Goes back to the full selection, so that the second range starts from the same state as
        // the first.
        undo().undo();
    }
}

TEST_F(SelectColorPaletteTest, TheSelectionLiesAtTheLayersPlaceAndWithinTheOldSelection)
{
    const std::array<int, 4> target{30, 160, 90, 255};
    // Of a partial selection, a pixel keeps its share of the old value.
    std::vector<std::uint8_t> old(std::size_t(kSide) * kSide);
    // Columns 0 to 7 are about half selected and the rest fully, so a layer placed across column 8
    // covers both values.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            old[std::size_t(y * kSide + x)] = std::uint8_t(x < 8 ? 128 : 255);
    struct Case {
        Point origin;
        bool withSelection;
    };
    for (const Case c : {Case{{3, 2}, false}, Case{{13, 14}, false}, Case{{3, 2}, true}}) {
        SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << (c.withSelection ? " selected" : ""));
        // 6 × 4, the target colour but for its top-left pixel.
        fill(*layer, {6, 4}, [&](int x, int y) { return x == 0 && y == 0 ? std::array<int, 4>{250, 250, 0, 255} : target; });
        layer->setLayerOrigin(c.origin);
        document->magickWand().imageChanged();
        if (c.withSelection)
            selection()->selectBitmap(old, {{0, 0}, {double(kSide), double(kSide)}});
        else
            selection()->deselect();
        // Ends the turn, so that preparing the selection and the palette's OK do not share an undo
        // group.
        endTurn();
        runPalette(QStringLiteral("Select Color"), [&] {
            well()->setColor(QColor(target[0], target[1], target[2]));
            range()->setDoubleValue(10);
            ok();
        });
        endTurn();
        const std::vector<int> got = selected();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Canvas position minus layer origin gives the layer's own pixel. With origin (3,
                // 2), canvas (3, 2) is layer (0, 0), the odd colour, and expects 0. Canvas (4, 2)
                // is layer (1, 0) and expects 255, or 128 under the partial selection. Canvas (8,
                // 5) is the layer's last pixel.
                const int lx = x - int(c.origin.x), ly = y - int(c.origin.y);
                const bool inLayer = lx >= 0 && lx < 6 && ly >= 0 && ly < 4 && !(lx == 0 && ly == 0);
                const int expected = !inLayer ? 0 : c.withSelection ? old[std::size_t(y * kSide + x)] : 255;
                EXPECT_NEAR(got[std::size_t(y * kSide + x)], expected, 1) << x << "," << y;
            }
    }
}

TEST_F(SelectColorPaletteTest, AHiddenLayerSelectsNothingWithItsStepResetAndCancelKeepWhatWas)
{
    select({{2, 2}, {5, 5}});
    endTurn();
    const std::vector<int> before = selected();
    ASSERT_EQ(undo().undoActionName(), "Selection");
    // Cancel after a pick and Reset: nothing changed, the composite shown again.
    runPalette(QStringLiteral("Select Color"), [&] {
        // Read before anything is set, so this is the colour with which the palette opens. Reset
        // has to bring the same one back.
        EXPECT_EQ(well()->color(), QColor(Qt::black)) << "the foreground colour";
        EXPECT_EQ(controls().valueFields.front()->stringValue(), "50");
        well()->setColor(QColor(1, 2, 3));
        range()->setDoubleValue(120.6);
        // sendAction() stands in for the user's drag, after which the field follows the slider.
        // 120.6 is shown rounded, as 121.
        range()->sendAction();
        EXPECT_EQ(controls().valueFields.front()->stringValue(), "121");
        click(controls().resetButton);
        EXPECT_EQ(well()->color(), QColor(Qt::black));
        EXPECT_EQ(range()->doubleValue(), 50);
        EXPECT_EQ(controls().valueFields.front()->stringValue(), "50");
        // While the palette is open the document holds a merged image. After Cancel the same call
        // has to give nothing, and the view's render image has to be empty too.
        ASSERT_TRUE(document->magickWand().getMergedImage());
        click(controls().cancelButton);
    });
    endTurn();
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(undo().undoActionName(), "Selection");
    EXPECT_FALSE(document->magickWand().getMergedImage());
    EXPECT_FALSE(view->getRenderImage());

    layer->setVisible(false);
    document->magickWand().imageChanged();
    runPalette(QStringLiteral("Select Color"), [&] { ok(); });
    endTurn();
    // selected() would give zeros for an empty mask as well, so the lack of a selection is asked
    // for directly. OK still records its undo step, and undoing it brings the old rectangle back.
    EXPECT_FALSE(selection()->hasSelection());
    EXPECT_EQ(undo().undoActionName(), "Select Color");
    undo().undo();
    EXPECT_EQ(selected(), before);
}

TEST_F(SelectColorPaletteTest, FloatingContentIsSetDownBeforeTheRangeIsTaken)
{
    const std::array<int, 4> target{30, 160, 90, 255};
    // The whole layer has the target colour, so the old selection is the one thing that can shape
    // the result.
    fill(*layer, {kSide, kSide}, [&](int, int) { return target; });
    document->magickWand().imageChanged();
    select({{2, 2}, {4, 4}});
    endTurn();
    const std::vector<int> rect = selected();
    // Lifted off the layer: while it floats, the layer is transparent there.
    ASSERT_TRUE(selection()->createSelectionContentLayerWithCurrentSelectionAndLayer(layer, true));
    endTurn();
    // Without floating content the comparison at the end would hold trivially.
    ASSERT_TRUE(selection()->hasSelectionContent());
    runPalette(QStringLiteral("Select Color"), [&] {
        well()->setColor(QColor(target[0], target[1], target[2]));
        ok();
    });
    endTurn();
    EXPECT_FALSE(selection()->hasSelectionContent());
    // Had the range been taken while the content floated, the rectangle would have been
    // transparent in the layer and come out unselected. Getting the same rectangle back means the
    // content was set down first.
    EXPECT_EQ(selected(), rect);
    EXPECT_EQ(undo().undoActionName(), "Select Color");
}

} // namespace

}  // namespace ZVSelectColorPaletteTest
