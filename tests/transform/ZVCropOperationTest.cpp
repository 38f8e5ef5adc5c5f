// The crop operation on a real document window: the crop of every layer,
// guide and slice in both modes, the rotated crop, undo and redo, and the
// overlay, snapshot and geometry answers while the frame is up.
#include "CropTestSupport.h"

#include "../document/LayeredDocumentFixture.h"

#include "document/ZVDocument.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "render/ZVRenderer.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropOverlayWindow.h"
#include "window/ZVViewInterfaceController.h"

#include <QCursor>
#include <QScrollBar>

#include <cmath>

namespace ZVCropOperationTest {

namespace {

using croptest::Pixel;

// Components run blue, green, red, alpha, so opaque red has its 255 in the third place and opaque
// blue in the first.
constexpr Pixel kRed{0, 0, 255, 255};
constexpr Pixel kBlue{255, 0, 0, 255};
const QString kGuides = QStringLiteral("ZVGuidesArrayKey");

// Orientation 0 positions shift with the crop's y offset and orientation 1 positions with its x
// offset, as the expected values in the first test show.
QVariantMap guide(int orientation, double position)
{
    return {{QStringLiteral("ZVGuideOrientationKey"), orientation}, {QStringLiteral("ZVGuidePositionKey"), position}};
}

class CropOperationTest : public croptest::CropFixture {
protected:
    // The caller picks the id, so a slice can be looked up again after a crop or an undo has
    // moved, removed or restored it.
    void addSlice(qint32 id, const platform::Rect& rect)
    {
        ZVSliceInfo info;
        info.uniqueID = id;
        document->slicesController()->addSliceWithRect(rect, info, false);
    }
    // Gives nullopt for a slice that does not exist, so one comparison can tell a removed slice
    // from a moved one.
    std::optional<platform::Rect> sliceRect(qint32 id) const
    {
        const auto slice = document->slicesController()->sliceWithUniqueID(id);
        if (!slice)
            return std::nullopt;
        return slice->rect;
    }
    // Compares pointers, not names or contents. A removed layer is still held by the test, so it
    // can be asked about after it has left the tree.
    bool inTree(const std::shared_ptr<IMBaseLayer>& layer) const
    {
        const auto layers = model().layers();
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    }
};

// The crop area (10, 20, 50, 40) in base coordinates on the 100 × 100 canvas:
// C = (10, 40, 50, 40) in image-model coordinates.
TEST_F(CropOperationTest, BothModesMoveOrCutEveryLayerGuideAndSlice)
{
    // Both modes run on the same document, so the end of the pass must bring it back to where the
    // pass began.
    for (const bool removing : {false, true}) {
        SCOPED_TRACE(removing ? "delete mode" : "keep mode");
        // Cropping at C subtracts 40 from vertical positions and 10 from horizontal ones: 50
        // becomes 10, and 5 becomes -5.
        document->setRulersValue(QVariantList{guide(0, 50), guide(1, 5)}, kGuides);
        // Ends at y = 15, while C starts at y = 40, so nothing of this slice is left after
        // clipping. Slice 2 lies wholly inside C and moves from (20, 50) to (10, 10).
        addSlice(1, {0, 0, 15, 15});
        addSlice(2, {20, 50, 20, 20});
        const auto full = addLayer({0, 0, 100, 100}, kRed, "full");
        // Starts at x = 70, past C's right edge at 10 + 50 = 60, so it shares no pixel with the
        // crop.
        const auto outside = addLayer({70, 0, 20, 20}, kBlue, "outside");
        const auto inside = addLayer({30, 50, 10, 10}, kBlue, "inside");
        auto* selection = dynamic_cast<ZVSelectionController*>(model().selectionController());
        selection->selectRect({5, 5, 30, 30}, IMSelectionServices::kModeNew);
        // Read before the crop, because the same rectangle in view coordinates is expected
        // afterwards.
        const platform::Rect selected = selection->selectionRectInViewCoordinates();

        crop({10, 20, 50, 40}, removing);

        EXPECT_EQ(model().imageSize(), (platform::Size{50, 40}));
        EXPECT_EQ(view->baseSize(), (platform::Size{50, 40}));
        // The guide at -5 now lies off the canvas and is kept in both modes; guides are shifted,
        // not clipped.
        EXPECT_EQ(document->guides(), (QVariantList{guide(0, 10), guide(1, -5)}));
        EXPECT_EQ(selection->selectionRectInViewCoordinates(), selected) << "the selection keeps its pixels' place";
        EXPECT_EQ(inside->layerRect(), (platform::Rect{20, 10, 10, 10}));
        EXPECT_EQ(sliceRect(2), (platform::Rect{10, 10, 20, 20}));
        if (removing) {
            // The 100 × 100 layer is cut to C, and C's corner becomes the new origin, hence (0, 0,
            // 50, 40).
            EXPECT_EQ(full->layerRect(), (platform::Rect{0, 0, 50, 40}));
            EXPECT_FALSE(inTree(outside));
            EXPECT_EQ(sliceRect(1), std::nullopt) << "clipped to nothing";
        } else {
            EXPECT_EQ(full->layerRect(), (platform::Rect{-10, -40, 100, 100})) << "keeps all its pixels";
            EXPECT_EQ(outside->layerRect(), (platform::Rect{60, -40, 20, 20}));
            // Slices are clipped whatever the mode: keep mode spares the layers' pixels but not a
            // slice outside the area.
            EXPECT_EQ(sliceRect(1), std::nullopt);
        }
        // One undo takes back the whole crop, including the removal of the outside layer. The
        // layers, slices and guides made by this pass are then cleared by hand, or the next pass
        // would find them twice.
        undo().undo();
        for (const auto& layer : {full, outside, inside})
            model().removeLayers({layer});
        document->slicesController()->removeSlices(document->slicesController()->slices(), false);
        document->setRulersValue({}, kGuides);
    }
}

TEST_F(CropOperationTest, TheOnlyLayerWhollyOutsideStaysInRegister)
{
    for (const bool removing : {false, true}) {
        // Empties the root first, so that the layer added next is the last top-level one, the case
        // in which delete mode does not remove an outside layer.
        model().rootLayer()->removeAllSublayers();
        const auto only = addLayer({70, 0, 20, 20}, kBlue, "only");
        crop({10, 20, 50, 40}, removing);
        ASSERT_TRUE(inTree(only)) << "the last top-level layer stays";
        // Moved by the crop's offset like any other layer: 70 - 10 = 60 and 0 - 40 = -40. It ends
        // up off the canvas but in the right place relative to it.
        EXPECT_EQ(only->layerOrigin(), (platform::Point{60, -40})) << removing;
        undo().undo();
    }
}

TEST_F(CropOperationTest, ACollapsedAreaCropsNothingAndAnEmptiedDocumentGetsAnUntitledLayer)
{
    // One area has no width; the other has a height of 0.4, less than half a pixel, which counts
    // as collapsed too.
    for (const platform::Rect& collapsed : {platform::Rect{5, 5, 0, 10}, platform::Rect{5, 5, 10, 0.4}}) {
        crop(collapsed, true);
        EXPECT_EQ(model().imageSize(), (platform::Size{100, 100}));
        // Holds because nothing earlier in this test has registered an undo step, so a step found
        // here would come from the collapsed crop.
        EXPECT_FALSE(undo().canUndo()) << "no undo step";
        EXPECT_FALSE(view->hasCropInProgress());
    }
    // With no layers at all, the crop has to supply one itself: a 1 × 1 layer with the default
    // name.
    model().rootLayer()->removeAllSublayers();
    crop({10, 20, 50, 40}, true);
    // Fatal on failure, since calling front() on an empty list below would be undefined.
    ASSERT_EQ(model().layers().size(), 1u);
    EXPECT_EQ(model().layers().front()->name(), "Untitled Layer");
    EXPECT_EQ(model().layers().front()->layerRect().size, (platform::Size{1, 1}));
}

TEST_F(CropOperationTest, AFloatingSelectionIsCommittedAsItsOwnStepFirst)
{
    const auto layer = addLayer({0, 0, 100, 100}, kRed);
    auto* selection = dynamic_cast<ZVSelectionController*>(model().selectionController());
    selection->selectRect({10, 10, 20, 20}, IMSelectionServices::kModeNew);
    // Lifts the selected pixels of the layer into a floating content layer. The next check makes
    // sure there is one, or the commit would not be tested.
    ASSERT_TRUE(selection->createSelectionContentLayerWithCurrentSelectionAndLayer(layer, true));
    ASSERT_TRUE(selection->hasSelectionContent());
    crop({10, 20, 50, 40}, false);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(selection->hasSelectionContent());
    // The crop is the newest step, so the commit must have been registered before it.
    EXPECT_EQ(undo().undoActionName(), "Crop");
    undo().undo();
    // Without this check an empty undo stack would pass the next line, as its action name is not
    // "Crop" either.
    ASSERT_TRUE(undo().canUndo());
    EXPECT_NE(undo().undoActionName(), "Crop") << "the commit is a step of its own";
}

// Live text is moved, never cut; in delete mode text wholly outside goes.
TEST_F(CropOperationTest, TextLayersAreMovedOrRemovedAndUndoPutsTheirBoxesBack)
{
    // Called for its effect before the first text layer is made; the result is not used here.
    layeredtest::textTool();
    const auto inside = layeredtest::textLayer("In", "Hi", {15, 45}, {30, 25}, {5, 5});
    const auto outside = layeredtest::textLayer("Out", "Ho", {70, 0}, {20, 20}, {5, 5});
    inside->TT_setHasBox(true);
    for (const auto& layer : {inside, outside})
        model().rootLayer()->insertSublayer(layer, 0);
    // The frame before the crop is the reference for the rest of the test: offset by (-10, -40)
    // when cropped, equal to this when undone.
    const platform::Rect insideFrame = inside->TT_getLayerFrame(false, true);
    ASSERT_TRUE(inside->isTextLayer());

    crop({10, 20, 50, 40}, true);
    EXPECT_TRUE(inTree(inside));
    EXPECT_TRUE(inside->isTextLayer() && !inside->TT_isRasterized()) << "never cut";
    // The whole frame is expected, size included, so a text box clipped to the crop area would
    // fail here.
    EXPECT_EQ(inside->TT_getLayerFrame(false, true),
              platform::offsetRect(insideFrame, -10, -40));
    EXPECT_FALSE(inTree(outside));

    undo().undo();
    EXPECT_TRUE(inTree(outside));
    EXPECT_EQ(inside->TT_getLayerFrame(false, true), insideFrame);
    // The redo has to repeat both effects, the move of the inside text and the removal of the
    // outside one.
    undo().redo();
    EXPECT_EQ(inside->TT_getLayerFrame(false, true), platform::offsetRect(insideFrame, -10, -40));
    EXPECT_FALSE(inTree(outside));
}

// Every whole-image command in one history, live text among the layers:
// undoing and redoing the whole chain, twice, brings back each state.
TEST_F(CropOperationTest, AChainOfWholeImageCommandsUndoesAndRedoesToEveryState)
{
    using layeredtest::textLayerState;
    layeredtest::textTool();
    // Reaches 10 pixels past the left edge of the canvas, so the chain also has to bring back
    // pixels that lie off the canvas.
    const auto pixels = addLayer({-10, 20, 60, 30}, kRed, "pixels");
    const auto point = layeredtest::textLayer("Point", "Hello", {-20, -18}, {120, 110}, {50, 50});
    const auto box = layeredtest::textLayer("Box", "<p>Boxed <b>words</b></p>", {40, 30}, {100, 80}, {50, 50});
    box->TT_setHasBox(true);
    for (const auto& layer : {point, box})
        model().rootLayer()->insertSublayer(layer, 0);
    // Both text layers are drawn and pending work is run before the first state is taken;
    // otherwise state 0 could differ from what undoing returns to.
    layeredtest::textTool().TT_redrawTextLayers({point, box}, nullptr);
    platform::RunLoop::runPendingActionsForTesting();

    // What is compared after each step: canvas size, the bitmap's place and bytes, and both text
    // layers' states. The values are copies, so later commands cannot change a stored state.
    struct State {
        platform::Size canvas;
        platform::Rect pixelsRect;
        std::vector<std::uint8_t> pixelBytes;
        layeredtest::TextLayerState point, box;
    };
    const auto state = [&] {
        return State{model().imageSize(), pixels->layerRect(), bytesOf(*pixels), textLayerState(*point),
                     textLayerState(*box)};
    };
    // Bytes are compared inside EXPECT_TRUE, so a mismatch does not print the buffers.
    const auto expectState = [](const State& actual, const State& expected) {
        EXPECT_EQ(actual.canvas, expected.canvas);
        EXPECT_EQ(actual.pixelsRect, expected.pixelsRect);
        EXPECT_TRUE(actual.pixelBytes == expected.pixelBytes);
        EXPECT_EQ(actual.point, expected.point);
        EXPECT_EQ(actual.box, expected.box);
    };
    // The canvas goes from 100 × 100 to 160 × 100, to 100 × 160 at the quarter turn, to 150 × 240
    // when resized by 1.5, to 240 × 150 at the turn back, and to 200 × 120 at the crop, which
    // fits: 20 + 200 ≤ 240 and 10 + 120 ≤ 150. A command added or moved changes the sizes after
    // it.
    const std::vector<std::function<void()>> commands{
        [&] { document->setCanvasSizeWithInfo({{"size", "{160, 100}"}, {"layersOffset", "{30, 0}"}}); },
        [&] { document->imageFlipHorizontal(); },
        [&] { document->imageRotate90CW(); },
        [&] { document->resizeImageWithInfo({{"size", "{150, 240}"}, {"resolution", 72}, {"resolutionType", 0}}); },
        [&] { document->imageRotate180(); },
        [&] { document->imageFlipVertical(); },
        [&] { document->imageRotate90CCW(); },
        [&] { crop({20, 10, 200, 120}, false); },
    };
    // Holds one entry more than there are commands: states[i] is the document after the first i
    // commands, and states[0] is the untouched one.
    std::vector<State> states{state()};
    for (const auto& command : commands) {
        command();
        platform::RunLoop::runPendingActionsForTesting();
        states.push_back(state());
    }
    // Checks that the chain took effect; if commands were ignored, the comparisons below would
    // match equal states and prove little.
    ASSERT_EQ(model().imageSize(), (platform::Size{200, 120}));
    // The second round runs on steps that have themselves been undone and redone, which catches a
    // redo that fails to restore what the next undo needs.
    for (int round = 0; round < 2; ++round) {
        // The decrement sits in the condition because i is unsigned: the body sees 7 down to 0,
        // and undoing from state i + 1 must give state i.
        for (std::size_t i = commands.size(); i-- > 0;) {
            SCOPED_TRACE("undone to state " + std::to_string(i) + ", round " + std::to_string(round));
            undo().undo();
            platform::RunLoop::runPendingActionsForTesting();
            expectState(state(), states[i]);
        }
        for (std::size_t i = 1; i <= commands.size(); ++i) {
            SCOPED_TRACE("redone to state " + std::to_string(i) + ", round " + std::to_string(round));
            undo().redo();
            platform::RunLoop::runPendingActionsForTesting();
            expectState(state(), states[i]);
        }
    }
}

// A 40 × 2 strip turned a quarter about (50, 50): 2 × 40, every pixel kept.
TEST_F(CropOperationTest, ARotatedCropTurnsEveryBitmapLayerAndLeavesNoUnrotatedPixel)
{
    // Moves the centre to the origin, turns, and moves back, in that order, so (50, 50) stays put.
    // For example (30, 50) becomes (-20, 0), then (0, -20), then (50, 30).
    const ci::AffineTransform quarter = ci::AffineTransform::translation(-50, -50)
                                            .concatenated(ci::AffineTransform::rotation(M_PI / 2))
                                            .concatenated(ci::AffineTransform::translation(50, 50));
    for (const bool removing : {false, true}) {
        SCOPED_TRACE(removing ? "delete mode" : "keep mode");
        model().rootLayer()->removeAllSublayers();
        // Spans x 30 to 70 and y 49 to 51, so its centre is the centre of the turn and the turned
        // strip should stay centred at (50, 50).
        const auto strip = addLayer({30, 49, 40, 2}, kRed, "strip");
        // The area is the whole canvas, so no crop offset mixes with the rotation in the measured
        // bounds.
        crop({0, 0, 100, 100}, removing, quarter);
        // Measures the opaque pixels, not the layer's rectangle, which may include clear margins
        // after a turn. The tolerance of 1 leaves room for resampled edges.
        const platform::Rect bounds = opaqueBounds(*strip);
        EXPECT_NEAR(bounds.size.width, 2, 1) << "turned";
        EXPECT_NEAR(bounds.size.height, 40, 1);
        EXPECT_NEAR(platform::midX(bounds), 50, 1);
        EXPECT_NEAR(platform::midY(bounds), 50, 1);
        // Nothing at the strip's old ends.
        EXPECT_FALSE(platform::pointInRect({31.5, 49.5}, bounds));
        // Both points were inside the flat strip. The turned one covers about x 49 to 51, so
        // finding either inside the bounds would mean unrotated pixels were left behind.
        EXPECT_FALSE(platform::pointInRect({68.5, 50.5}, bounds));
        undo().undo();
        // No tolerance here: undo must bring back the original rectangle, not turn the strip back.
        EXPECT_EQ(strip->layerRect(), (platform::Rect{30, 49, 40, 2}));
    }
}

TEST_F(CropOperationTest, UndoAndRedoAlternateBetweenTheTwoDocumentsExactly)
{
    const auto full = addLayer({0, 0, 100, 100}, kRed, "full");
    const auto outside = addLayer({70, 0, 20, 20}, kBlue, "outside");
    const auto fullBytes = bytesOf(*full);
    addSlice(1, {0, 0, 15, 15});
    addSlice(2, {20, 50, 20, 20});
    // Lies right of C, which ends at x = 60, so slices 1 and 3 both vanish and only slice 2
    // survives the crop.
    addSlice(3, {80, 80, 10, 10});
    auto* selection = dynamic_cast<ZVSelectionController*>(model().selectionController());
    selection->selectRect({5, 5, 30, 30}, IMSelectionServices::kModeNew);
    const platform::Rect selected = selection->selectionRectInViewCoordinates();
    platform::RunLoop::runPendingActionsForTesting();
    // The undo below is expected to remove the guides key altogether, which makes sense only if
    // the document had none before the crop.
    ASSERT_FALSE(document->hasGuides());

    crop({10, 20, 50, 40}, true);
    // The first crop's pixels are the reference for each redo, so a redo that drifts between
    // rounds is caught.
    const auto croppedBytes = bytesOf(*full);
    // Set after the crop, so the undo has to clear a key that was not there when the crop recorded
    // the old document.
    document->setRulersValue(QVariantList{guide(0, 3)}, kGuides);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        EXPECT_EQ(model().imageSize(), (platform::Size{100, 100}));
        EXPECT_EQ(bytesOf(*full), fullBytes);
        EXPECT_EQ(full->layerRect(), (platform::Rect{0, 0, 100, 100}));
        EXPECT_TRUE(inTree(outside));
        EXPECT_FALSE(document->rulersDictionaryValueForKey(kGuides).isValid()) << "the key removed";
        EXPECT_EQ(selection->selectionRectInViewCoordinates(), selected);
        // Fatal on failure, because front() is read below. All three slices must be back, with
        // slice 1 first again and not appended after the survivor.
        ASSERT_EQ(document->slicesController()->slices().size(), 3u);
        EXPECT_EQ(sliceRect(1), (platform::Rect{0, 0, 15, 15}));
        EXPECT_EQ(document->slicesController()->slices().front()->uniqueID, 1)
            << "back at its stacking place";
        undo().redo();
        EXPECT_EQ(model().imageSize(), (platform::Size{50, 40}));
        EXPECT_EQ(bytesOf(*full), croppedBytes);
        EXPECT_FALSE(inTree(outside));
        EXPECT_EQ(sliceRect(1), std::nullopt) << "removed again";
        EXPECT_EQ(sliceRect(2), (platform::Rect{10, 10, 20, 20}));
        EXPECT_EQ(undo().undoActionName(), "Crop");
    }
}

TEST_F(CropOperationTest, WhileShownTheSnapshotReplacesTheLayersAndTheOverlayCoversTheVisibleCanvas)
{
    addLayer({0, 0, 100, 100}, kRed);
    auto* renderer = dynamic_cast<ZVRenderer*>(model().renderer());
    // This local hides the fixture's crop() helper for the rest of the test; the operation stays
    // open until it is hidden.
    auto crop = beginCrop({10, 20, 50, 40});
    ASSERT_TRUE(crop->hasCropWindow());
    EXPECT_TRUE(view->hasCropInProgress());
    ASSERT_TRUE(renderer->overlayLayer());
    EXPECT_EQ(renderer->overlayLayer()->name(), "Crop Layer");
    // The snapshot covers the whole canvas, not just the crop area, as the parts outside the frame
    // are still shown while cropping.
    EXPECT_EQ(renderer->overlayLayer()->layerRect(), (platform::Rect{0, 0, 100, 100}));
    EXPECT_TRUE(renderer->isLayerRenderingDisabled());
    EXPECT_TRUE(renderer->_useROIBugFix());

    QWidget* clip = view->clipView()->widget();
    // A child's geometry is given in its parent's coordinates, so being equal to the clip widget's
    // own rect means covering exactly the visible part of the canvas.
    EXPECT_EQ(crop->cropWindow()->geometry(), clip->rect());
    EXPECT_EQ(crop->cropWindow()->parentWidget(), clip);
    // Qt delivers no mouse events to such a widget, and with no focus policy it does not take the
    // keyboard either, so input stays with the widgets beneath.
    EXPECT_TRUE(crop->cropWindow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(crop->cropWindow()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(crop->contentView()->isResizingEnabled()) << "no scroller on a small canvas";

    // A zoom that brings the scrollers: the overlay follows and the grip goes.
    view->setZoom(8);
    view->updateFrameWithNewZoomValue();
    // Lets the event loop deliver the resize events before the overlay's geometry is read.
    QTest::qWait(30);
    EXPECT_EQ(crop->cropWindow()->geometry(), clip->rect());
    EXPECT_FALSE(crop->contentView()->isResizingEnabled());
    controller->window()->resize(420, 330);
    QTest::qWait(30);
    EXPECT_EQ(crop->cropWindow()->geometry(), clip->rect());

    // Cancel: the document as it was, the renderer drawing the layers.
    crop->setCropTransform(std::nullopt);
    crop->hideCropWindow();
    EXPECT_FALSE(view->hasCropInProgress());
    EXPECT_FALSE(renderer->overlayLayer());
    EXPECT_FALSE(renderer->isLayerRenderingDisabled());
    EXPECT_EQ(model().imageSize(), (platform::Size{100, 100}));
    // Cancelling must leave no trace in the history, although the frame was shown, zoomed and
    // resized.
    EXPECT_FALSE(undo().canUndo());
}

// Records what the layers palette is told: it ignores clicks while the
// window it shows has a crop in progress.
class RecordingLayersPalette : public ZVDocumentLayersPalette {
public:
    void loadLayers() override {}
    void reloadTable() override {}
    void _documentWithUniqueIDWillDealloc(const QString&) override {}
    // Adds one entry per call and reads the crop flag at that moment, so the order of raising the
    // flag and telling the palette is tested too. A null window counts as not ignoring clicks.
    void setMainWindow(QWidget* window) override { ignoresClicks.push_back(window && view->hasCropInProgress()); }
    // Must be set before the palette is shared, as setMainWindow reads through it for a window
    // that is not null.
    ZVView* view = nullptr;
    std::vector<bool> ignoresClicks;
};

TEST_F(CropOperationTest, ThePaletteIgnoresClicksWhileShownAndUndoShowsTheOldVisibleRectangle)
{
    RecordingLayersPalette palette;
    palette.view = view;
    // The recording palette lives on this test's stack, so the previous one has to be put back
    // before the test returns.
    ZVDocumentLayersPalette* previous = ZVDocumentLayersPalette::shared();
    ZVDocumentLayersPalette::setShared(&palette);
    view->setZoom(4);
    view->updateFrameWithNewZoomValue();
    document->mainWindowController()->mainView()->scrollRectToVisible({300, 200, 50, 50});
    QTest::qWait(20);
    // Taken after scrolling away from the start, so that restoring the scroll position can be told
    // from resetting it.
    const platform::Rect visible = view->visibleRect();

    crop({10, 20, 50, 40}, false);
    // Exactly two calls: the flag is already up when the palette is first told, and already down
    // when it is told again.
    EXPECT_EQ(palette.ignoresClicks, (std::vector<bool>{true, false})) << "shown, then hidden";
    undo().undo();
    QTest::qWait(20);
    EXPECT_EQ(view->visibleRect(), visible);
    ZVDocumentLayersPalette::setShared(previous);
}

TEST_F(CropOperationTest, GeometryAnswers)
{
    auto crop = beginCrop({10, 20, 50, 40});
    // Each number is rounded by itself, halves upwards: 10.5 gives 11, 20.4 gives 20, 30.5 gives
    // 31 and 40.6 gives 41.
    crop->setCropAreaToRect({10.5, 20.4, 30.5, 40.6});
    EXPECT_EQ(crop->cropArea(), (platform::Rect{11, 20, 31, 41}));

    // Starting from 100 × 100, the width gains 2 in each case. An overhang of 10 counts twice: on
    // the left 100 + 20 + 2 = 122, below 100 + 20 = 120, above 100 + 20 + 2 = 122.
    const struct {
        platform::Rect area;
        platform::Size fit;
    } fits[] = {{{-10, 0, 110, 100}, {122, 100}}, {{10, 10, 50, 50}, {102, 100}}, {{0, -10, 100, 110}, {102, 120}},
                {{0, 0, 100, 110}, {102, 122}}};
    for (const auto& c : fits) {
        crop->setCropAreaToRect(c.area);
        // The size is both input and output, so each case starts from a fresh one. The call
        // returns false even though it has changed the size.
        platform::Size size{100, 100};
        EXPECT_FALSE(crop->fitInWindowSizePointer(&size)) << "the others are asked too";
        EXPECT_EQ(size, c.fit) << stringFromRect(c.area).toStdString();
    }

    view->setZoom(0.5f);
    // At half zoom the near edges fall at 1.5 and round to 2, and the far edges fall at 3, which
    // leaves a size of 1. Rounding the size 1.5 by itself would give 2.
    crop->setCropAreaToRect({3, 3, 3, 3});
    EXPECT_EQ(crop->zoomedCropArea(), (platform::Rect{2, 2, 1, 1}));

    // Starts as true, so the false expected below must have been written by the call.
    bool wants = true;
    EXPECT_TRUE(crop->wantsAutoscrollHandlingWithPointer(&wants));
    EXPECT_FALSE(wants);
    crop->hideCropWindow();
}

} // namespace

namespace {

// The overlay's drawing of the crop (10, 20, 50, 40) at zoom 1, captured
// before the window's alpha.
TEST_F(CropOperationTest, TheOverlayShadesTheCanvasAndDrawsTheFrameThirdsHandlesAndZones)
{
    auto crop = beginCrop({10, 20, 50, 40});
    ZVCropOverlayContentView* overlay = crop->contentView();
    ASSERT_TRUE(overlay);
    const auto capture = [&] { return captureOverlay(*overlay); };
    // A line on a whole coordinate lies in the pixel row either side of it.
    const auto lineAlphaAt = [&](const QImage& image, double x, double y) {
        // Takes the stronger of the two rows, so the check does not depend on which side of the
        // coordinate the line was drawn.
        return std::max(alphaAt(image, x, y), alphaAt(image, x, y - 1));
    };
    const platform::Rect r = overlay->localCropRect();
    ASSERT_EQ(r.size, (platform::Size{50, 40}));
    // One less than the 50 × 40 frame, as its lines run from pixel 0 to pixel 49 and 39. The
    // thirds then fall at round(49 / 3) = 16 and 13, and the middle at 25.
    const double x = r.origin.x, y = r.origin.y, w = 49, h = 39;

    QImage image = capture();
    // Kept for looking at by eye; no check reads the file.
    image.save(QDir::tempPath() + "/crop-overlay.png");
    EXPECT_EQ(alphaAt(image, 2, 2), 230) << "the shade";
    // The point is left of the vertical third at 16 and below the horizontal one at 13, so it
    // meets neither a line nor a handle.
    EXPECT_EQ(alphaAt(image, x + 12, y + 10), 18) << "the crop area, almost clear";
    EXPECT_GT(alphaAt(image, x, y + 20), 150) << "the frame";
    EXPECT_GT(alphaAt(image, x + std::round(w / 3), y + 20), 150) << "a vertical third";
    EXPECT_GT(lineAlphaAt(image, x + 25, y + std::round(h / 3)), 150) << "a horizontal third";
    EXPECT_GT(alphaAt(image, x + std::round(w / 2), y + 3), 150) << "the bottom middle handle above width 32";
    EXPECT_EQ(overlay->cursorRects()[1], (platform::Rect{x, y + h - 8, 8, 8}));
    // The edge strips lie outside the frame but overlap its line by one pixel: this one runs from
    // y - 7 up to y + 1.
    EXPECT_EQ(overlay->cursorRects()[9], (platform::Rect{x, y - 7, w + 1, 8}));
    EXPECT_EQ(overlay->cursorRects()[12], (platform::Rect{x + w, y, 8, h + 1}));

    // With a constraint the middle handles go; their zones stay.
    crop->setCropConstrainSize({3, 2});
    image = capture();
    // Two pixels left of the middle, inside the place of the handle, and the alpha is that of the
    // plain crop area.
    EXPECT_EQ(alphaAt(image, x + std::round(w / 2) - 2, y + 3), 18) << "no middle handle";
    EXPECT_EQ(overlay->cursorRects()[5], (platform::Rect{x + std::round(w / 2) - 4, y, 8, 8}));
    crop->setCropConstrainSize({0, 0});

    // A narrow, low frame: no thirds below 10, no centre disc below 50.
    crop->setCropAreaToRect({10, 20, 9, 9});
    image = capture();
    const platform::Rect small = overlay->localCropRect();
    // With 9 pixels the lines span 8, so a third would fall at round(8 / 3) = 3, the very column
    // sampled here.
    EXPECT_EQ(alphaAt(image, small.origin.x + 3, small.origin.y + 4), 18) << "no thirds";
    crop->hideCropWindow();
}

} // namespace

namespace {

// Presses and drags on the frame of (10, 20, 50, 40), the pointer moved on
// the screen as the person moves it.
TEST_F(CropOperationTest, TheFrameMovesResizesAndTakesKeys)
{
    auto crop = beginCrop({10, 20, 50, 40});
    ZVCropOverlayContentView* overlay = crop->contentView();
    overlay->repaint(); // the zones come with a drawing
    const platform::Rect r = overlay->localCropRect();
    // Takes overlay coordinates with y up and flips them for Qt. The real pointer is moved because
    // the events sent below carry no position.
    const auto moveTo = [&](double x, double y) {
        QCursor::setPos(overlay->mapToGlobal(QPoint(int(x), overlay->height() - int(y))));
        QTest::qWait(5);
    };
    // The same blank event serves for press, drag and release; what differs between them is where
    // the pointer is.
    ZVViewEvent event;
    const struct {
        const char* what;
        platform::Point press;
        int kind;
        platform::Point by; // overlay pixels, y up
        platform::Rect area;
    } drags[] = {
        {"inside: a move", {r.origin.x + 12, r.origin.y + 30}, ZVCropOverlayContentView::Move, {7, -4}, {17, 16, 50, 40}},
        {"the right edge strip", {platform::maxX(r) + 2, r.origin.y + 25}, ZVCropOverlayContentView::RightEdge, {5, 9},
         {10, 20, 55, 40}},
        {"the top-left corner", {r.origin.x + 2, platform::maxY(r) - 4}, ZVCropOverlayContentView::TopLeft, {-3, 6},
         {7, 20, 53, 46}},
        {"the left edge past the right one flips", {r.origin.x - 3, r.origin.y + 25}, ZVCropOverlayContentView::LeftEdge,
         {60, 0}, {60, 20, 10, 40}},
    };
    // At zoom 1 an overlay pixel is a canvas pixel. The right edge takes the 5 and ignores the 9,
    // giving width 55. The corner moves x to 7 and grows the size by 3 and 6. The left edge goes
    // from 10 to 70, past the right one at 60, so the frame becomes x 60 with width 10.
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        crop->setCropAreaToRect({10, 20, 50, 40});
        // The hit zones come from the last drawing, so after the area is reset they must be drawn
        // anew or the press would be tested against the previous drag's frame.
        overlay->repaint();
        moveTo(d.press.x, d.press.y);
        crop->mouseDown(event);
        EXPECT_EQ(overlay->dragType(), d.kind);
        moveTo(d.press.x + d.by.x, d.press.y + d.by.y);
        crop->mouseDragged(event);
        crop->mouseUp(event);
        EXPECT_EQ(crop->cropArea(), d.area);
    }

    // Arrows nudge; Return crops.
    crop->setCropAreaToRect({10, 20, 50, 40});
    ZVViewEvent key;
    key.type = ZVViewEvent::Type::KeyDown;
    key.keyCode = 126; // up
    key.modifierFlags = ZVModifiers::shift;
    crop->keyDown(key);
    key.keyCode = 123; // left
    key.modifierFlags = 0;
    crop->keyDown(key);
    // Shift with the up arrow moves by 10, from 20 to 30; the plain left arrow moves by 1, from 10
    // to 9. The size is unchanged.
    EXPECT_EQ(crop->cropArea(), (platform::Rect{9, 30, 50, 40}));
    key.keyCode = 47; // a period alone does nothing
    crop->keyDown(key);
    EXPECT_TRUE(view->hasCropInProgress());
    key.keyCode = 36;
    crop->keyDown(key);
    EXPECT_FALSE(view->hasCropInProgress());
    EXPECT_EQ(model().imageSize(), (platform::Size{50, 40}));
}

} // namespace

}  // namespace ZVCropOperationTest
