// Edit > Stroke on a real document window: the panel's run from the Edit
// menu and the canvas menu, OK, Cancel and Reset with their defaults, the
// live stroke with its cache of passes, the commit with its undo step, the
// edge it follows, its opacity and its refusals.
#include "EditPanelFixture.h"

#include "ci/ImageAccumulator.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformMatrix.h"
#include "paint/ZVSmartColorWellView.h"
#include "paint/ZVStrokeController.h"
#include "paint/ZVStrokeFilter.h"

#include <QColorDialog>
#include <QPushButton>

#include <functional>

namespace ZVDocumentStrokeTest {

namespace {

using painttest::click;
using painttest::kBlue;
using painttest::kRed;
using painttest::LayerState;
using painttest::Pixel;
using painttest::screenshot;
using painttest::slide;

// Drives the stroke both ways: through the shared panel with runPanel(), and directly through
// performStrokeOperationWithInfo() with a map from info(). Each test starts from the fixture's
// opaque red square, kSquare, which covers pixels 10 to 29 both ways, and from stroke defaults
// written in SetUp().
class DocumentStrokeTest : public painttest::EditPanelFixture {
protected:
    void SetUp() override
    {
        EditPanelFixture::SetUp();
        // A skip raised in the base SetUp() only returns from that function, so it has to be
        // checked here before the panel or the defaults are touched.
        if (IsSkipped())
            return;
        // The panel is a shared instance. Dropping it makes the next run build its controls anew
        // instead of inheriting what the previous test left in them.
        ZVStrokeController::releaseSharedInstance();
        writeStrokeDefaults(1.0f, 2, 0, 100.0f, 0);
    }
    void TearDown() override
    {
        // TearDown() also runs after a skipped SetUp(), so the panel is released only where a
        // window could have been shown.
        if (canShowOpenGL())
            ZVStrokeController::releaseSharedInstance();
        EditPanelFixture::TearDown();
    }

    // Positions are the columns of the panel's matrix: 0 inside, 1 centre, 2 outside. The blend
    // mode is stored as the index of the pop-up item, not as the compositeOp number that info()
    // carries.
    static void writeStrokeDefaults(float width, int position, int blendIndex, float opacity, int preserve)
    {
        platform::UserDefaults& d = painttest::defaults();
        d.setFloat(width, ZVStrokeController::WidthKey);
        d.setInteger(position, ZVStrokeController::PositionKey);
        d.setInteger(blendIndex, ZVStrokeController::BlendModeKey);
        d.setFloat(opacity, ZVStrokeController::OpacityKey);
        d.setInteger(preserve, ZVStrokeController::PreserveTransparencyKey);
    }
    // The order is width, position, blend mode, opacity, preserve transparency. Tests index into
    // this list, so a new value belongs at the end.
    static QVariantList strokeDefaults()
    {
        const platform::UserDefaults& d = painttest::defaults();
        return {d.floatForKey(ZVStrokeController::WidthKey), d.integerForKey(ZVStrokeController::PositionKey),
                d.integerForKey(ZVStrokeController::BlendModeKey), d.floatForKey(ZVStrokeController::OpacityKey),
                d.integerForKey(ZVStrokeController::PreserveTransparencyKey)};
    }

    // An opaque red rectangle (the square unless told) on a transparent layer.
    static void fillSquare(IMBitmapLayer& target, const platform::Rect& rect = kSquare)
    {
        painttest::fillLayerRect(target, rect);
    }
    ZVDocumentStroke& stroke() const { return operations(); }

    // Builds the same kind of map the panel hands to the stroke. With the default arguments it
    // describes a preview in opaque blue; pass preview as false for a commit.
    static QVariantMap info(int width, int position, bool preview = true, float opacity = 100, int compositeOp = 39,
                            bool preserve = false, const QColor& color = QColor(0, 0, 255))
    {
        QVariantMap map{{"width", width},
                        {"strokePosition", position},
                        {"opacity", opacity},
                        {"compositeOp", compositeOp},
                        {"preserveTransparency", preserve},
                        {"color", QVariant::fromValue(ZVColor::colorWithNSColor(color))}};
        // The key is left out for a commit rather than set to false.
        if (preview)
            map.insert("isPreview", true);
        return map;
    }
    // The layer drawn as the canvas draws it, which runs the stroke's blending.
    void drawLayer(float zoom = 1, const platform::Rect& visible = {0, 0, kCanvas, kCanvas}) const
    {
        model_->renderer()->imageForLayerVisibleRect(layer, visible, zoom, 0);
    }
    // Setting the values computes no pass by itself; the passes are accumulated when the layer is
    // drawn. Both steps are therefore needed before a test can look at the cache.
    void preview(const QVariantMap& values, float zoom = 1, const platform::Rect& visible = {0, 0, kCanvas, kCanvas})
    {
        stroke().performStrokeOperationWithInfo(values);
        drawLayer(zoom, visible);
    }

    // Runs the panel from `open`; `whileUp` acts on it during its run and
    // must end it. A run left open is cancelled after a while.
    void runPanel(const std::function<void()>& open, const std::function<void(ZVStrokeController&)>& whileUp)
    {
        painttest::runSharedPanel<ZVStrokeController>(open, whileUp);
    }
    // Opens the panel through the document's own entry point. The menu test uses the other
    // overload to open it from a menu item.
    void runPanel(const std::function<void(ZVStrokeController&)>& whileUp)
    {
        runPanel([this] { document->showStrokePanel(); }, whileUp);
    }
};

// The square covers columns and rows 10 to 29, so one pixel outside adds 9 and 30 and the layer
// rectangle grows from 20 to 22 a side.
TEST_F(DocumentStrokeTest, OKWithTheDefaultsStrokesOnePixelOutsideInTheForegroundColourAsOneUndoStep)
{
    runPanel([&](ZVStrokeController& panel) {
        EXPECT_EQ(panel.widthValueField()->stringValue(), "1");
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "100%");
        EXPECT_EQ(panel.strokePositionMatrix()->selectedColumn(), 2);
        EXPECT_EQ(panel.blendModesPopUp()->titleOfSelectedItem(), "Normal");
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 0, 255));
        // The preview shows; the pixels are not touched yet.
        EXPECT_TRUE(layer->layerEditor());
        // A preview lives in the layer editor only, so the stored layer must still match the
        // original while the panel is up.
        EXPECT_EQ(state(), original);
        click(panel.okButton());
    });
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_EQ(layer->layerRect(), (platform::Rect{9, 9, 22, 22}));
    // One point in the middle of each side, so a band missing or shifted on one side is caught.
    for (const auto& [x, y] : {std::pair{9, 20}, {30, 20}, {20, 9}, {20, 30}})
        EXPECT_EQ(pixel(x, y), kBlue) << x << "," << y;
    EXPECT_EQ(pixel(10, 20), kRed);
    EXPECT_EQ(pixel(20, 20), kRed);
    EXPECT_EQ(pixel(8, 20)[3], 0);
    // Kept before the undo so that the redo can be compared with the whole result and not just a
    // few pixels.
    const LayerState stroked = state();

    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Stroke");
    undo().undo();
    EXPECT_EQ(state(), original);
    // Nothing is left to undo after a single undo, which shows that the previews added no steps of
    // their own.
    EXPECT_FALSE(undo().canUndo());
    undo().redo();
    EXPECT_EQ(state(), stroked);
}

TEST_F(DocumentStrokeTest, CancelAfterPreviewsLeavesTheLayerTheUndoAndTheDefaultsAndEmptiesTheCache)
{
    // Values unlike those of SetUp(), so a Cancel that wrote the controls back, or restored some
    // fixed set, would show in the comparison at the end.
    writeStrokeDefaults(3, 1, 0, 80, 1);
    const QVariantList before = strokeDefaults();
    runPanel([&](ZVStrokeController& panel) {
        slide(panel.widthSlider(), 12);
        drawLayer();
        slide(panel.opacitySlider(), 40);
        // The remembered value is on, so this click turns the box off.
        click(panel.preserveTransparencyButton());
        drawLayer();
        // The width of 12 alone decides the count. The second draw, after the opacity and the box
        // changed, adds no passes to the 6.
        EXPECT_EQ(stroke().strokeIterationsAccumulated(), 6); // centre: half the width
        click(panel.cancelButton());
    });
    EXPECT_EQ(state(), original);
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(stroke().strokeIterationsAccumulated(), 0);
    EXPECT_EQ(stroke().strokeAccumulator(), nullptr);
    EXPECT_EQ(strokeDefaults(), before);

    // A panel closed from outside cancels too, and opens again.
    for (int run = 0; run < 2; ++run) {
        // The second round shows that closing the window ends the run properly and leaves the
        // shared panel fit to be opened again.
        runPanel([&](ZVStrokeController& panel) {
            EXPECT_TRUE(layer->layerEditor());
            panel.window()->close();
        });
        EXPECT_FALSE(layer->layerEditor());
        EXPECT_EQ(state(), original);
    }
}

TEST_F(DocumentStrokeTest, OKWritesTheFiveDefaultsFromTheControls)
{
    runPanel([&](ZVStrokeController& panel) {
        // The field shows the whole part, 7, while the default keeps the slider's 7.6, as checked
        // below. The opacity behaves alike: 55% on show, 55.7 stored.
        slide(panel.widthSlider(), 7.6);
        EXPECT_EQ(panel.widthValueField()->stringValue(), "7");
        // Row 0, column 0 is the inside position. A real click on the cell is used so that the
        // matrix's own action runs.
        QTest::mouseClick(panel.strokePositionMatrix(), Qt::LeftButton, {},
                          panel.strokePositionMatrix()->cellFrameAtRow(0, 0).center().toPoint());
        EXPECT_EQ(stroke().strokeIterationsAccumulated(), 0); // nothing drawn yet
        panel.blendModesPopUp()->selectItemAtIndex(2);
        slide(panel.opacitySlider(), 55.7);
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "55%");
        click(panel.preserveTransparencyButton());
        click(panel.okButton());
    });
    const QVariantList written = strokeDefaults();
    // The values pass through a float on their way to the defaults, so they are compared within a
    // small tolerance.
    EXPECT_NEAR(written[0].toDouble(), 7.6, 1e-5);
    EXPECT_EQ(written[1].toInt(), 0);
    EXPECT_EQ(written[2].toInt(), 2);
    EXPECT_NEAR(written[3].toDouble(), 55.7, 1e-4);
    EXPECT_EQ(written[4].toInt(), 1);
    EXPECT_TRUE(undo().canUndo());
}

// The layer's own setting forces the box on and disables it. That forced state belongs to the
// layer and not to the user's choice, so OK must not store it: the default stays 0 though the box
// reads on.
TEST_F(DocumentStrokeTest, AlayerThatPreservesTransparencyHoldsTheBoxOnThroughResetAndKeepsItsDefault)
{
    layer->setPreserveTransparency(true);
    runPanel([&](ZVStrokeController& panel) {
        ZVPlatformButton* box = panel.preserveTransparencyButton();
        EXPECT_EQ(box->state(), ZVOnState);
        EXPECT_FALSE(box->isEnabled());
        // A click on a disabled box has no effect. The reset that follows reads a default of 0 and
        // must not switch the box off either.
        click(box);
        panel.resetAction();
        EXPECT_EQ(box->state(), ZVOnState);
        EXPECT_FALSE(box->isEnabled());
        slide(panel.widthSlider(), 4);
        click(panel.okButton());
    });
    EXPECT_EQ(painttest::defaults().integerForKey(ZVStrokeController::PreserveTransparencyKey), 0);
    // An outside stroke cannot reach the transparent pixels.
    EXPECT_EQ(state(), original);
    // Shows that OK did write the defaults, so the 0 found above was kept on purpose and not
    // because nothing was saved. The slider need not land on exactly 4, hence the loose check.
    EXPECT_NE(painttest::defaults().floatForKey(ZVStrokeController::WidthKey), 1.0f);
}

// Reset reads the stored defaults again for width, blend mode, opacity and the box. The position
// stays at the centre chosen here although 2 is stored, and the well keeps its green.
TEST_F(DocumentStrokeTest, ResetBringsBackTheRememberedValuesButKeepsThePositionAndTheColour)
{
    writeStrokeDefaults(9, 2, 4, 70, 1);
    runPanel([&](ZVStrokeController& panel) {
        slide(panel.widthSlider(), 30);
        panel.blendModesPopUp()->selectItemAtIndex(0);
        slide(panel.opacitySlider(), 20);
        click(panel.preserveTransparencyButton());
        panel.strokeCenter();
        panel.colorWell()->setColor(QColor(0, 255, 0));
        click(panel.resetButton());
        EXPECT_EQ(panel.widthSlider()->doubleValue(), 9);
        EXPECT_EQ(panel.widthValueField()->stringValue(), "9");
        EXPECT_EQ(panel.blendModesPopUp()->indexOfSelectedItem(), 4);
        EXPECT_EQ(panel.opacitySlider()->doubleValue(), 70);
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "70%");
        EXPECT_EQ(panel.preserveTransparencyButton()->state(), ZVOnState);
        EXPECT_EQ(panel.strokePositionMatrix()->selectedColumn(), 1);
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 255, 0));
        // The map for the stroke must agree with the controls after a reset: the restored width of
        // 9 together with the kept centre position.
        const QVariantMap values = panel.strokeInfo(true);
        EXPECT_EQ(values.value("width").toInt(), 9);
        EXPECT_EQ(values.value("strokePosition").toInt(), 1);
        click(panel.cancelButton());
    });
}

// Each pass widens the band by one step and is kept, so a narrower width is served from the cache
// and a wider one only adds the difference. Widths 10, 4, 10 cost 10 passes, and going on to 15
// costs 5 more.
TEST_F(DocumentStrokeTest, PassesAreComputedOncePerWidthReachedAndNeverForOtherChanges)
{
    // The counter is static and runs on across tests, so only differences from this starting value
    // mean anything.
    const long start = ZVStrokeFilter::passesRequested();
    preview(info(10, 2));
    preview(info(4, 2));
    preview(info(10, 2));
    EXPECT_EQ(ZVStrokeFilter::passesRequested() - start, 10);
    preview(info(15, 2));
    EXPECT_EQ(ZVStrokeFilter::passesRequested() - start, 15);
    EXPECT_EQ(stroke().strokeIterationsAccumulated(), 15);
    ASSERT_NE(stroke().strokeAccumulator(), nullptr);
    EXPECT_EQ(stroke().strokeAccumulator()->format(), ci::PixelFormat::RGBAf);

    // Colour, opacity, blend mode and the transparency flag are applied after the passes, and a
    // centred stroke of 15 needs fewer passes than the 15 held. None of these may add to the
    // count.
    preview(info(15, 2, true, 100, 39, false, QColor(0, 255, 0)));
    preview(info(15, 2, true, 50));
    preview(info(15, 2, true, 100, 40));
    preview(info(15, 2, true, 100, 39, true));
    preview(info(15, 1));
    EXPECT_EQ(ZVStrokeFilter::passesRequested() - start, 15);

    // The commit of a width the cache holds equals one made from nothing.
    preview(info(4, 2));
    stroke().performStrokeOperationWithInfo(info(4, 2, false));
    const LayerState fromCache = state();
    // The commit has emptied the cache, so the second commit below has to compute its passes
    // afresh. That is what makes the two results worth comparing.
    EXPECT_EQ(stroke().strokeIterationsAccumulated(), 0);
    undo().undo();
    ASSERT_EQ(state(), original);
    stroke().performStrokeOperationWithInfo(info(4, 2, false));
    EXPECT_EQ(state(), fromCache);
}

TEST_F(DocumentStrokeTest, TheCommittedRectangleGrowsByThePositionsShare)
{
    // An outside stroke grows the rectangle by its full width, an inside one by nothing, and a
    // centred one by half, rounded up. Width 5 centred grows 3 on each side, so the square of 20
    // becomes 26.
    struct Case {
        int width, position, grows;
    } cases[] = {{5, 1, 3}, {4, 1, 2}, {6, 0, 0}, {3, 2, 3}, {7, 2, 7}};
    for (const Case& c : cases) {
        stroke().performStrokeOperationWithInfo(info(c.width, c.position, false));
        EXPECT_EQ(layer->layerRect(), platform::insetRect(kSquare, -c.grows, -c.grows))
            << c.width << " " << c.position;
        // Each case has to start from the plain square, or the next stroke would follow the edge
        // of the previous one.
        undo().undo();
        ASSERT_EQ(state(), original);
    }
    // Inside: the band lies within the square.
    stroke().performStrokeOperationWithInfo(info(3, 0, false));
    // An inside stroke of 3 fills columns 10, 11 and 12, so 13 is the first one left red.
    EXPECT_EQ(pixel(12, 20), kBlue);
    EXPECT_EQ(pixel(13, 20), kRed);
}

TEST_F(DocumentStrokeTest, WithASelectionTheStrokeFollowsItsEdgeAndFloatingContentIsSetDownFirst)
{
    IMSelectionServices* selection = model_->selectionController();
    ASSERT_NE(selection, nullptr);
    // Nearer the top than the bottom, so a flip would show.
    std::vector<std::uint8_t> mask(10 * 10, 255);
    // The mask covers columns 15 to 24 and rows 12 to 21, wholly inside the red square.
    selection->selectBitmap(mask, {15, 12, 10, 10}, IMSelectionServices::kModeNew, false);
    ASSERT_TRUE(selection->hasSelection());
    auto* selectionModel = dynamic_cast<ZVSelectionController*>(selection);
    // Lifts the selected pixels into floating content. The first preview must put them back into
    // the layer, or the stroke would be made on a layer without them.
    ASSERT_TRUE(selectionModel->createSelectionContentLayerWithCurrentSelectionAndLayer(layer, false));
    ASSERT_TRUE(selectionModel->hasSelectionContent());

    preview(info(2, 2));
    EXPECT_FALSE(selectionModel->hasSelectionContent());
    stroke().performStrokeOperationWithInfo(info(2, 2, false));
    // Two pixels on each side of the selection: columns 13, 14 and 25, 26, rows 10, 11 and 22, 23.
    // The red points after them are the neighbours just beyond the band and just within the
    // selection.
    for (const auto& [x, y] : {std::pair{13, 16}, {14, 16}, {25, 16}, {26, 16}, {20, 10}, {20, 11}, {20, 22}, {20, 23}})
        EXPECT_EQ(pixel(x, y), kBlue) << x << "," << y;
    for (const auto& [x, y] : {std::pair{12, 16}, {15, 16}, {20, 16}, {27, 16}, {20, 24}, {20, 12}})
        EXPECT_EQ(pixel(x, y), kRed) << x << "," << y;
    // The band reaches row 10 at the top, still inside the square, so the layer has no reason to
    // grow.
    EXPECT_EQ(layer->layerRect(), kSquare);
}

TEST_F(DocumentStrokeTest, ACommitBelowZoomOneIsMadeAtFullResolution)
{
    // Wide enough for the canvas to draw it from a reduced copy below zoom 1.
    fillSquare(*layer, {10, 10, 820, 21});
    // The fixture's original describes the square, so it is taken again for the wide rectangle
    // before anything is compared with it.
    original = state();
    stroke().performStrokeOperationWithInfo(info(6, 1, false));
    const LayerState atOne = state();
    undo().undo();
    ASSERT_EQ(state(), original);

    // A preview showing the whole layer, as a commit reads it.
    view->setZoom(0.5f);
    // The inset of -3 adds the 3 pixels by which a centred stroke of 6 reaches beyond the layer.
    preview(info(6, 1), 0.5f, platform::insetRect(layer->layerRect(), -3, -3));
    // The cache now holds passes made while drawing at half size. The commit that follows must
    // still equal the one made at zoom one.
    EXPECT_GT(stroke().strokeIterationsAccumulated(), 0);
    stroke().performStrokeOperationWithInfo(info(6, 1, false));
    EXPECT_EQ(state(), atOne);
}

TEST_F(DocumentStrokeTest, OpacityIsWholePercentAndThereIsNothingToStrokeWithoutASourceOrALayer)
{
    // The fraction of a percent is dropped before blending: 55.7 becomes 55, and 0.55 x 255 =
    // 140.25 gives 140. For 56 it is 142.8, which rounds to 143.
    for (const auto& [opacity, alpha] : {std::pair{55.7f, 140}, {56.0f, 143}, {100.0f, 255}}) {
        stroke().performStrokeOperationWithInfo(info(2, 2, false, opacity));
        EXPECT_EQ(pixel(8, 20)[3], alpha) << opacity;
        // Byte 0 is blue and is premultiplied, so for a pure blue stroke over transparent pixels
        // it equals the alpha.
        EXPECT_EQ(pixel(8, 20)[0], alpha) << opacity;
        undo().undo();
    }

    // A source thinner than a pixel comes back as it was.
    stroke().performStrokeOperationWithInfo(info(3, 2));
    const ZVLayerEditor::Pointer editor = layer->layerEditor();
    ASSERT_TRUE(editor);
    const ci::Image sliver = ci::Image::imageWithColor(ci::Color(1, 0, 0, 1)).imageByCroppingToRect({5, 5, 0.5, 10});
    EXPECT_TRUE(stroke().blendStrokeOfEditor(editor, sliver, {}, {}) == sliver);
    // Without a source there is no edge to follow, so the result is null even though another image
    // is passed in the last place.
    EXPECT_TRUE(stroke().blendStrokeOfEditor(editor, {}, {}, sliver).isNull());
    stroke().cancelStroke();
    EXPECT_FALSE(layer->layerEditor());

    // Makes the fixture report no current layer. Both a commit and a preview must then do nothing:
    // no undo step, no editor, no changed pixels.
    noLayer = true;
    stroke().performStrokeOperationWithInfo(info(3, 2, false));
    stroke().performStrokeOperationWithInfo(info(3, 2));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_EQ(state(), original);
}

TEST_F(DocumentStrokeTest, WhileThePanelRunsOnlyItAndTheColourPanelTakeInputAndTheWellKeepsItsColour)
{
    QPushButton other(QStringLiteral("Other"));
    other.setGeometry(700, 500, 120, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    const ZVColor::Pointer foreground = ZVColorsController::sharedInstance().foregroundColor();

    runPanel([&](ZVStrokeController& panel) {
        click(&other);
        EXPECT_EQ(otherClicks, 0);
        // The well opens the shared colour panel, which works during the run.
        click(panel.colorWell());
        QColorDialog* colours = ZVColorsController::sharedInstance().colorPanel();
        // A failed ASSERT leaves only this lambda, not the test. The panel would then stay up
        // until runPanel() cancels it.
        ASSERT_TRUE(colours);
        EXPECT_TRUE(ZVApplication::worksWhenModal(colours));
        EXPECT_TRUE(colours->isVisible());
        colours->setCurrentColor(QColor(0, 255, 0));
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 255, 0));
        drawLayer();
        click(panel.okButton());
        EXPECT_TRUE(QTest::qWaitFor([colours] { return !colours->isVisible(); }, 2000));
    });
    // Compares the pointers, so even an equal colour set in its place would fail. The well's
    // colour goes to the stroke alone.
    EXPECT_EQ(ZVColorsController::sharedInstance().foregroundColor(), foreground);
    EXPECT_EQ(pixel(9, 20), (Pixel{0, 255, 0, 255}));
}

TEST_F(DocumentStrokeTest, ThePanelRunsFromTheEditMenuAndFromTheCanvasMenu)
{
    EditMenu menu(*this);
    QAction* item = menu.item(ZVDocument::StrokeMenuTag);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());

    runPanel([&] { item->trigger(); },
             [&](ZVStrokeController& panel) {
                 slide(panel.widthSlider(), 4);
                 // Gives the window time to paint before the screenshot is taken.
                 QTest::qWait(100);
                 screenshot("stroke-edit-menu");
                 click(panel.okButton());
             });
    EXPECT_EQ(layer->layerRect(), platform::insetRect(kSquare, -4, -4));
    // The document window has the keys again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));

    // The canvas menu shows with a selection.
    select({15, 15, 10, 10});
    QAction* canvasItem = canvasMenuItem(ZVDocument::StrokeMenuTag);
    ASSERT_TRUE(canvasItem);
    runPanel([&] { canvasItem->trigger(); },
             [&](ZVStrokeController& panel) {
                 panel.strokeInside();
                 slide(panel.widthSlider(), 3);
                 QTest::qWait(100);
                 screenshot("stroke-canvas-menu");
                 click(panel.okButton());
             });
    // The inside stroke of 3 now follows the selection, which starts at column 15: columns 15 to
    // 17 turn blue and 18 stays red. The earlier stroke lies outside the square and does not touch
    // these pixels.
    EXPECT_EQ(pixel(15, 20), kBlue);
    EXPECT_EQ(pixel(18, 20), kRed);
}

} // namespace

}  // namespace ZVDocumentStrokeTest
