// Edit > Fill on a real document window: the panel's run from the Edit menu
// and the canvas menu, OK, Cancel and Reset with their defaults, the live
// fill, the commit with its undo step, the masks without a selection, the
// preserve-transparency box, and the one-step fills.
#include "../ci/EngineTestSupport.h"
#include "EditPanelFixture.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "paint/ZVFillController.h"
#include "paint/ZVPaintShellTools.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"

#include <QColorDialog>
#include <QPushButton>

namespace ZVDocumentFillTest {

namespace {

using painttest::click;
using painttest::kRed;
using painttest::LayerState;
using painttest::Pixel;
using painttest::screenshot;
using painttest::slide;

// Each channel within one step of rounding.
void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where)
{
    // Stored pixels run blue, green, red, alpha, with the colour premultiplied by alpha. The one
    // step of slack is for products such as 50 % of 255 = 127.5, which may land on 127 or 128.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << where << " channel " << c;
}

// Gives each test a document with a red layer smaller than its canvas, plus known fill defaults.
// Tests either run the panel through runPanel() or drive the fill directly:
// _prepareForFillOperationWithSelectedLayer() makes the mask, fillApplyAction() shows a preview,
// fillOkAction() commits. The pixel() and state() helpers see committed pixels, shownLayer() sees
// the preview as well.
class DocumentFillTest : public painttest::EditPanelFixture {
protected:
    void SetUp() override
    {
        EditPanelFixture::SetUp();
        // A skip in the base class only returns from its own SetUp, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        // The shared panel outlives a single test, so an old one is dropped before the defaults
        // are written. The values are Normal, 60 % and the box off, which the first test expects
        // to find in the controls.
        ZVFillController::releaseSharedInstance();
        writeFillDefaults(0, 60.0f, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, hence the same condition again.
        if (canShowOpenGL()) {
            // Some tests install a tools object that lives on their stack. It is gone by now, and
            // its address must not stay in the service for the next test.
            ZVShellService<ZVShellTools>::install(nullptr);
            ZVFillController::releaseSharedInstance();
        }
        EditPanelFixture::TearDown();
    }

    // The blend mode is stored as the index of the pop-up item, not as the compositing number that
    // fillInfo() reports. Opacity is in percent, and preserve is 0 or 1.
    static void writeFillDefaults(int blendIndex, float opacity, int preserve)
    {
        platform::UserDefaults& d = painttest::defaults();
        d.setInteger(blendIndex, ZVFillController::BlendModeKey);
        d.setFloat(opacity, ZVFillController::OpacityKey);
        d.setInteger(preserve, ZVFillController::PreserveTransparencyKey);
    }
    // The order matches the arguments of writeFillDefaults(), so a result can be compared with a
    // list written the same way.
    static QVariantList fillDefaults()
    {
        const platform::UserDefaults& d = painttest::defaults();
        return {d.integerForKey(ZVFillController::BlendModeKey), d.floatForKey(ZVFillController::OpacityKey),
                d.integerForKey(ZVFillController::PreserveTransparencyKey)};
    }

    ZVDocumentStroke& fill() const { return operations(); }

    // The same dictionary the panel builds in fillInfo(), for tests that work without a panel. 39
    // is what the panel reports for Normal, and opacity is a percentage, not a fraction.
    static QVariantMap info(int opacity = 100, bool preserve = false, int compositeOp = 39,
                            const QColor& color = QColor(0, 0, 255))
    {
        return {{"compositeOp", compositeOp},
                {"opacity", opacity},
                {"preserveTransparency", preserve},
                {"color", QVariant::fromValue(ZVColor::colorWithNSColor(color))}};
    }
    // The layer as the canvas shows it, live fill included; rows top first.
    citest::FloatBitmap shownLayer() const
    {
        // Goes through the renderer, so an uncommitted fill is included. The result holds floats
        // in the order red, green, blue, alpha, unlike the bytes from pixel().
        const ci::Image image = model_->renderer()->imageForLayerVisibleRect(layer, {0, 0, kCanvas, kCanvas}, 1, 0);
        return citest::renderFloats(image, {0, 0, kCanvas, kCanvas});
    }

    // open starts the panel and whileUp works on it while it is up. Each callback in these tests
    // finishes with OK, Cancel or closing the window, and the checks after runPanel() count on the
    // panel being done.
    void runPanel(const std::function<void()>& open, const std::function<void(ZVFillController&)>& whileUp)
    {
        painttest::runSharedPanel<ZVFillController>(open, whileUp);
    }
    void runPanel(const std::function<void(ZVFillController&)>& whileUp)
    {
        runPanel([this] { document->showFillPanel(); }, whileUp);
    }
};

TEST_F(DocumentFillTest, OKWithNothingChangedFillsWithTheForegroundAtTheRememberedValuesAsOneUndoStep)
{
    runPanel([&](ZVFillController& panel) {
        EXPECT_EQ(panel.blendModesPopUp()->titleOfSelectedItem(), "Normal");
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "60%");
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 0, 255));
        const QVariantMap values = panel.fillInfo();
        EXPECT_EQ(values.value("compositeOp").toInt(), 39);
        EXPECT_EQ(values.value("opacity"), QVariant(60));
        EXPECT_EQ(values.value("preserveTransparency"), QVariant(false));
        // The preview shows; the pixels are not touched yet.
        EXPECT_TRUE(layer->layerEditor());
        // The layer has an editor for the preview while its stored pixels are still the original
        // ones.
        EXPECT_EQ(state(), original);
        click(panel.okButton());
    });
    EXPECT_FALSE(layer->layerEditor());
    // The whole canvas: blue at 60 % over red and over nothing.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{0, 0, kCanvas, kCanvas}));
    // Blue gives 0.6 * 255 = 153 and the red beneath keeps 0.4 * 255 = 102, which add up to an
    // alpha of 255.
    expectNear(pixel(20, 20), {153, 0, 102, 255}, "inside");
    // With nothing beneath, blue and alpha are both 153, since the colour is premultiplied.
    expectNear(pixel(2, 2), {153, 0, 0, 153}, "outside");
    expectNear(pixel(39, 39), {153, 0, 0, 153}, "corner");
    EXPECT_EQ(fillDefaults(), (QVariantList{0, 60.0f, 0}));

    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Fill");
    // Kept so that redo can be held against the exact pixels of the first commit. That canUndo()
    // is false after one undo shows the fill was a single step.
    const LayerState filled = state();
    undo().undo();
    EXPECT_EQ(state(), original);
    EXPECT_FALSE(undo().canUndo());
    undo().redo();
    EXPECT_EQ(state(), filled);
}

TEST_F(DocumentFillTest, CancelAfterPreviewsLeavesThePixelsTheKeysAndTheUndoAndNoPreview)
{
    // These differ from what the controls are moved to below (index 0, 30 %, box off), so a Cancel
    // that stored the controls would be noticed.
    writeFillDefaults(2, 80, 1);
    const QVariantList before = fillDefaults();
    runPanel([&](ZVFillController& panel) {
        slide(panel.opacitySlider(), 30);
        // The result is not used. Rendering makes the live fill actually draw, so Cancel has a
        // real preview to take back.
        shownLayer();
        panel.blendModesPopUp()->selectItemAtIndex(0);
        // Selecting an item from code is followed by an explicit call of the action, which stands
        // in for the user's choice. The colour well is handled the same way below.
        panel.blendModeChanged();
        click(panel.preserveTransparencyButton());
        shownLayer();
        panel.colorWell()->setColor(QColor(0, 255, 0));
        panel.colorWeelAction();
        EXPECT_TRUE(layer->layerEditor());
        click(panel.cancelButton());
    });
    EXPECT_EQ(state(), original);
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(fillDefaults(), before);

    // A panel closed from outside cancels too.
    runPanel([&](ZVFillController& panel) { panel.window()->close(); });
    // Closing the window must clear the preview just as the Cancel button does, or the layer would
    // keep an editor with no panel to end it.
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(DocumentFillTest, ResetRestoresModeOpacityAndBoxButKeepsTheColourAndOKWritesTheControls)
{
    // Values away from Normal, 60 % and off, so the test can tell a return to the stored values
    // from a return to fixed ones.
    writeFillDefaults(4, 70, 1);
    runPanel([&](ZVFillController& panel) {
        panel.blendModesPopUp()->selectItemAtIndex(0);
        panel.blendModeChanged();
        slide(panel.opacitySlider(), 20);
        click(panel.preserveTransparencyButton());
        // The box started on, so one click turns it off and Reset has something to restore.
        EXPECT_EQ(panel.fillInfo().value("preserveTransparency"), QVariant(false));
        panel.colorWell()->setColor(QColor(0, 255, 0));
        panel.colorWeelAction();
        click(panel.resetButton());
        // Reset goes back to what was stored when the panel opened: index 4, 70 % and the box on.
        // The green picked above stays, because the colour is not among the remembered values.
        EXPECT_EQ(panel.blendModesPopUp()->indexOfSelectedItem(), 4);
        EXPECT_EQ(panel.opacitySlider()->doubleValue(), 70);
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "70%");
        EXPECT_EQ(panel.preserveTransparencyButton()->state(), ZVOnState);
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 255, 0));
        const QVariantMap values = panel.fillInfo();
        // The fill gets the selected item's tag, while the defaults get its index. Mixing up the
        // two would apply another blend mode.
        EXPECT_EQ(values.value("compositeOp").toInt(), panel.blendModesPopUp()->popUpCell()->selectedItem()->tag);
        EXPECT_EQ(values.value("opacity"), QVariant(70));
        EXPECT_EQ(values.value("preserveTransparency"), QVariant(true));
        EXPECT_EQ(values.value("color").value<ZVColor::Pointer>()->NSColorRepresentation(), QColor(0, 255, 0));

        // What OK writes: the item's index, the slider's value, the box.
        panel.blendModesPopUp()->selectItemAtIndex(2);
        panel.blendModeChanged();
        // The field and the fill cut the value down to a whole percent: 55.7 gives 55, where
        // rounding would give 56. The defaults keep the slider's full 55.7.
        slide(panel.opacitySlider(), 55.7);
        EXPECT_EQ(panel.opacityValueField()->stringValue(), "55%");
        EXPECT_EQ(panel.fillInfo().value("opacity"), QVariant(55));
        click(panel.okButton());
    });
    const QVariantList written = fillDefaults();
    EXPECT_EQ(written[0].toInt(), 2);
    // The value is stored in single precision, which cannot hold 55.7 exactly, hence the
    // tolerance.
    EXPECT_NEAR(written[1].toDouble(), 55.7, 1e-4);
    // Still on from the Reset, as the box was not clicked again.
    EXPECT_EQ(written[2].toInt(), 1);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Fill");
}

TEST_F(DocumentFillTest, WithTheBoxOnTransparentPixelsStayTransparentWhateverTheLayersOwnFlag)
{
    // Both passes must give the same pixels: the panel's box decides, and the layer's own flag is
    // neither obeyed nor changed.
    for (const bool layerFlag : {false, true}) {
        layer->setPreserveTransparency(layerFlag);
        // Preparing makes the mask that both the preview and the commit use, so it comes before
        // either of them.
        fill()._prepareForFillOperationWithSelectedLayer();
        fill().fillApplyAction(info(100, true));
        const citest::FloatBitmap shown = shownLayer();
        // (2, 2) lies outside the red square, where the layer is empty, so its alpha must stay 0.
        // (20, 20) is opaque and takes the full blue.
        EXPECT_EQ(shown.at(2, 2)[3], 0.0f) << layerFlag;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(shown.at(20, 20)[c], (citest::Pixel{0, 0, 1, 1})[c], 1e-6) << layerFlag;

        fill().fillOkAction(info(100, true));
        EXPECT_FALSE(layer->layerEditor());
        EXPECT_EQ(pixel(2, 2)[3], 0) << layerFlag;
        EXPECT_EQ(pixel(20, 20), painttest::kBlue) << layerFlag;
        // Checked after the commit and again after the undo, so a temporary change of the flag
        // during the fill must be put back both times.
        EXPECT_EQ(layer->preserveTransparency(), layerFlag);
        undo().undo();
        EXPECT_EQ(state(), original) << layerFlag;
        EXPECT_EQ(layer->preserveTransparency(), layerFlag);
    }
    // Without the box the layer's own flag does not hold the fill back.
    layer->setPreserveTransparency(true);
    // The opposite pairing: the layer's flag is on but the box is off, so the empty pixel at (2,
    // 2) does turn blue.
    fill()._prepareForFillOperationWithSelectedLayer();
    fill().fillOkAction(info(100, false));
    EXPECT_EQ(pixel(2, 2), painttest::kBlue);
    EXPECT_TRUE(layer->preserveTransparency());
}

TEST_F(DocumentFillTest, TheMaskIsTheSelectionTheCanvasOrTheUnionOfLayerAndCanvas)
{
    struct Case {
        const char* name;
        platform::Size canvas;
        platform::Rect layerRect;
        bool selection;
        // Canvas and layer rectangles count y from the top, mask extents from the bottom. The
        // selection {5, 8, 10, 12} on a canvas 40 high therefore starts at 40 - 8 - 12 = 20. A
        // selection mask keeps its place on the canvas, while a union mask starts at 0, 0 and
        // relies on maskPoint.
        ci::Rect maskExtent;
        // The mask's lower left corner relative to the canvas's, with y upwards. A layer covering
        // rows 40 to 140 on a canvas 100 high reaches 40 below it, which gives -40. Moved up to
        // rows -40 to 60 it does not pass the lower edge, so y stays 0, although the union is 140
        // high in both cases.
        platform::Point maskPoint;
    } cases[] = {
        {"selection", {40, 40}, {10, 10, 20, 20}, true, {5, 40 - 8 - 12, 10, 12}, {0, 0}},
        {"smaller both ways", {40, 40}, {10, 10, 20, 20}, false, {0, 0, 40, 40}, {0, 0}},
        {"wider, lower", {1000, 1000}, {-100, 50, 1200, 800}, false, {0, 0, 1200, 1000}, {-100, 0}},
        {"as high, down 40", {200, 100}, {20, 40, 50, 100}, false, {0, 0, 200, 140}, {0, -40}},
        {"as high, up 40", {200, 100}, {20, -40, 50, 100}, false, {0, 0, 200, 140}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument(c.canvas);
        painttest::fillLayerRect(*layer, c.layerRect);
        if (c.selection)
            select({5, 8, 10, 12});
        fill()._prepareForFillOperationWithSelectedLayer();
        ASSERT_TRUE(fill().maskImage());
        EXPECT_EQ(fill().maskImage().extent(), c.maskExtent);
        EXPECT_EQ(fill().maskPoint(), c.maskPoint);
    }

    // The union mask covers the whole of the wide layer (the last but two).
    openDocument({1000, 1000});
    painttest::fillLayerRect(*layer, {-100, 50, 1200, 800});
    fill()._prepareForFillOperationWithSelectedLayer();
    fill().fillOkAction(info());
    // The layer grows to the union: x from -100 to 1100 and y from 0 to 1000. The last pixel is
    // therefore (1099, 999), and the points below are the four corners plus two inside.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{-100, 0, 1200, 1000}));
    for (const auto& [x, y] : {std::pair{-100, 0}, {1099, 999}, {-100, 999}, {1099, 0}, {500, 500}, {-50, 60}})
        EXPECT_EQ(pixel(x, y), painttest::kBlue) << x << "," << y;
    // Preparing had set the point to (-100, 0) for this layer; the commit puts it back to zero, so
    // the offset does not carry over into a later fill.
    EXPECT_EQ(fill().maskPoint(), (platform::Point{0, 0}));

    // The all-selected mask: opaque white over its size.
    const ci::Image white = ZVDocumentStroke::generateTransparentCIImageWithWidth(3, 2);
    // Despite the function's name the image is not transparent: every channel, alpha included, is
    // 1, which lets the fill through everywhere.
    EXPECT_EQ(white.extent(), (ci::Rect{0, 0, 3, 2}));
    const citest::FloatBitmap bytes = citest::renderFloats(white, {0, 0, 3, 2});
    EXPECT_TRUE(std::all_of(bytes.pixels.begin(), bytes.pixels.end(), [](float v) { return v == 1.0f; }));
}

TEST_F(DocumentFillTest, WithASelectionOnlyItsPixelsAreFilledAndWithoutAMaskNothingHappens)
{
    // Covers columns 12 to 17 and rows 14 to 17, counted from the top.
    select({12, 14, 6, 4});
    fill()._prepareForFillOperationWithSelectedLayer();
    EXPECT_EQ(fill().maskPoint(), (platform::Point{0, 0}));
    fill().fillOkAction(info());
    // The first and last selected pixels are blue. The four checks after them look one pixel
    // beyond the left, top, right and bottom edges, so a mask shifted or flipped by even one pixel
    // fails.
    EXPECT_EQ(pixel(12, 14), painttest::kBlue);
    EXPECT_EQ(pixel(17, 17), painttest::kBlue);
    EXPECT_EQ(pixel(11, 14), kRed);
    EXPECT_EQ(pixel(12, 13), kRed);
    EXPECT_EQ(pixel(18, 17), kRed);
    EXPECT_EQ(pixel(17, 18), kRed);
    undo().undo();
    ASSERT_EQ(state(), original);

    // A mask that could not be made: no preview, no pixels, no undo step.
    noLayer = true;
    // The layer is missing only while the mask is prepared and is back for the preview and the
    // commit. What stops those two is thus the empty mask, not a missing layer.
    fill()._prepareForFillOperationWithSelectedLayer();
    noLayer = false;
    EXPECT_FALSE(fill().maskImage());
    fill().fillApplyAction(info());
    EXPECT_FALSE(layer->layerEditor());
    fill().fillOkAction(info());
    EXPECT_EQ(state(), original);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(DocumentFillTest, TheOneStepFillsCommitAtFullOpacityInOneStepAndNeedABitmapLayer)
{
    ZVPaintShellTools tools;
    ZVShellService<ZVShellTools>::install(&tools);
    EditMenu current(*this);
    // Commands can ask this before filling; it turns false further down, once no layer can be
    // edited.
    EXPECT_TRUE(tools.hasBitmapLayerToEdit());

    // The application's command: the mask is prepared first (here the canvas).
    tools.fillOkAction({{"compositeOp", 39}, {"preserveTransparency", false}, {"opacity", 100},
                        {"color", QVariant::fromValue(ZVColor::colorWithNSColor(QColor(0, 0, 255)))}});
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_EQ(pixel(2, 2), painttest::kBlue);
    EXPECT_EQ(pixel(20, 20), painttest::kBlue);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Fill");
    undo().undo();
    ASSERT_EQ(state(), original);
    // One undo took back the whole fill, so neither the mask nor a preview left a step of its own.
    EXPECT_FALSE(undo().canUndo());

    // The Delete-key form: the selection's mask, then the commit.
    select({12, 12, 4, 4});
    // The selection's mask has to exist before the commit. The opacity is passed as a float here
    // and as an integer above, and both must work.
    tools.generateMaskImageFromCurrentLayer();
    tools.fillOkAction({{"compositeOp", 39}, {"preserveTransparency", true}, {"opacity", 100.0f},
                        {"color", QVariant::fromValue(ZVColor::colorWithNSColor(QColor(0, 0, 255)))}});
    EXPECT_EQ(pixel(13, 13), painttest::kBlue);
    // The selection ends at column 15, so column 17 keeps the layer's red.
    EXPECT_EQ(pixel(17, 13), kRed);
    undo().undo();
    ASSERT_EQ(state(), original);

    noLayer = true;
    EXPECT_FALSE(tools.hasBitmapLayerToEdit());
    // With no layer to edit, the command must return without leaving an undo step or a preview
    // behind.
    tools.fillOkAction(info());
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(layer->layerEditor());
    noLayer = false;
    EXPECT_EQ(state(), original);
}

TEST_F(DocumentFillTest, TheWindowsDeleteKeysFillTheSelectionWithTheForegroundOrTheBackground)
{
    ZVPaintShellTools tools;
    ZVShellService<ZVShellTools>::install(&tools);
    // Stands in for the application's layer list and hands out the test's own layer as the one
    // being edited.
    struct Layers : ZVShellLayers {
        std::shared_ptr<IMBaseLayer> layer;
        std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }
    } layers;
    layers.layer = layer;
    ZVShellService<ZVShellLayers>::install(&layers);
    // Declared after layers and so destroyed before it: the service is cleared while the object
    // still exists, even when a failed ASSERT leaves the test early.
    struct LayersReset {
        ~LayersReset() { ZVShellService<ZVShellLayers>::install(nullptr); }
    } reset;
    EditMenu current(*this);
    ZVColorsController::sharedInstance(); // the shared colours: blue over white
    auto* controller = dynamic_cast<ZVDrawWindowController*>(document->mainWindowController());
    ASSERT_TRUE(controller);
    // Hands the key event straight to the window controller, so the test does not depend on
    // keyboard focus. The result tells whether the controller took the key.
    const auto deleteKey = [&](quint32 modifiers) {
        ZVViewEvent event;
        event.type = ZVViewEvent::Type::KeyDown;
        event.keyCode = platform::MacKey::Delete;
        event.modifierFlags = modifiers;
        return controller->performKeyEquivalent(event);
    };

    select({12, 12, 4, 4});
    // Option with Delete fills with the foreground, which is blue. Columns 12 to 15 are selected,
    // so 16 is the first one left red.
    ASSERT_TRUE(deleteKey(platform::AlternateKeyMask));
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_EQ(pixel(13, 13), painttest::kBlue);
    EXPECT_EQ(pixel(16, 13), kRed);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Fill");
    undo().undo();
    ASSERT_EQ(state(), original);

    // Command with Delete uses the background instead, which is white. The undo before it restored
    // the red, so the white cannot be left over from the first fill.
    ASSERT_TRUE(deleteKey(platform::CommandKeyMask));
    EXPECT_EQ(pixel(13, 13), (Pixel{255, 255, 255, 255}));
    undo().undo();
    ASSERT_EQ(state(), original);
}

TEST_F(DocumentFillTest, WhileThePanelRunsOnlyItAndTheColourPanelTakeInput)
{
    QPushButton other(QStringLiteral("Other"));
    other.setGeometry(700, 500, 120, 40);
    other.show();
    // A click needs a window that is really on screen, otherwise a count of zero would say nothing
    // about the panel blocking it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });

    runPanel([&](ZVFillController& panel) {
        click(&other);
        EXPECT_EQ(otherClicks, 0);
        // Clicking the well brings up the shared colour panel on top of the running fill panel. It
        // has to be exempt from the modal block or no colour could be chosen.
        click(panel.colorWell());
        QColorDialog* colours = ZVColorsController::sharedInstance().colorPanel();
        ASSERT_TRUE(colours);
        EXPECT_TRUE(ZVApplication::worksWhenModal(colours));
        EXPECT_TRUE(colours->isVisible());
        // Changing the colour panel must update the well and the live fill at once, with no
        // further call from the test.
        colours->setCurrentColor(QColor(0, 255, 0));
        EXPECT_EQ(panel.colorWell()->color(), QColor(0, 255, 0));
        const citest::Pixel shown = shownLayer().at(2, 2);
        // Green at the remembered 60 % over nothing gives 0.6 in both green and alpha, as the
        // colour is premultiplied.
        EXPECT_NEAR(shown[1], 0.6, 0.01);
        EXPECT_NEAR(shown[3], 0.6, 0.01);
        click(panel.okButton());
        // OK also puts the colour panel away. The wait allows up to two seconds, since it need not
        // be hidden by the time the click returns.
        EXPECT_TRUE(QTest::qWaitFor([colours] { return !colours->isVisible(); }, 2000));
    });
    expectNear(pixel(2, 2), {0, 153, 0, 153}, "outside");
}

TEST_F(DocumentFillTest, ThePanelRunsFromTheEditMenuAndFromTheCanvasMenu)
{
    ZVPaintShellTools tools;
    ZVShellService<ZVShellTools>::install(&tools);
    EditMenu menu(*this);
    // The item is looked up by its tag, the same one used for the canvas menu below, so the test
    // does not depend on the titles.
    QAction* item = menu.item(ZVDocument::FillMenuTag);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());

    runPanel([&] { item->trigger(); },
             [&](ZVFillController& panel) {
                 slide(panel.opacitySlider(), 50);
                 // Leaves time for the new opacity to be painted before the picture is taken.
                 QTest::qWait(100);
                 screenshot("fill-edit-menu");
                 click(panel.okButton());
             });
    // Half of 255 is 127.5, so 127 to 129 is accepted for blue and alpha.
    expectNear(pixel(2, 2), {128, 0, 0, 128}, "edit menu");
    // Once the panel has closed, the document window has to become active again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));
    undo().undo();
    ASSERT_EQ(state(), original);

    select({15, 15, 10, 10});
    QAction* canvasItem = canvasMenuItem(ZVDocument::FillMenuTag);
    ASSERT_TRUE(canvasItem);
    runPanel([&] { canvasItem->trigger(); },
             [&](ZVFillController& panel) {
                 // The first OK stored 50 %, so the opacity is set explicitly to get a full blue.
                 slide(panel.opacitySlider(), 100);
                 QTest::qWait(100);
                 screenshot("fill-canvas-menu");
                 click(panel.okButton());
             });
    // The selection spans 15 to 24 both ways. (20, 20) is inside it, while (12, 12) is on the red
    // square but outside the selection and stays red.
    EXPECT_EQ(pixel(20, 20), painttest::kBlue);
    EXPECT_EQ(pixel(12, 12), kRed);
}

} // namespace

}  // namespace ZVDocumentFillTest
