// The eraser: its two blends worked out by hand, brush erasing (hard, at
// half opacity twice, within the layer, refused where transparency is kept,
// hard-edged as a pencil), magic erasing (a clicked area with its soft edge,
// a drag to the whole fill rectangle within the selection), a click's kind
// fixed at its mouse-down, and the mode with its options, cursor and icons
// following the key and surviving a restart.

#include "../ci/EngineTestSupport.h"
#include "MagicFillTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformMatrix.h"
#include "model/ZVImageBuffer.h"
#include "paint/ZVBlendEraserFilter.h"
#include "paint/ZVEraserTool.h"
#include "paint/ZVMagickEraserFilter.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVCursors.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVToolsPaletteImages.h"

#include <QStackedWidget>

namespace ZVEraserToolTest {

namespace {

using citest::Pixel;
using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::loggingBrush;
using paintcanvastest::roundSettings;
using paintcanvastest::Testing;

// Runs one of the two filters by its registered name. Both classes are registered on each call, so
// a test need not register them first. The inputs are not interchangeable: the eraser goes in as
// inputImage and the layer it takes from as inputBackgroundImage.
ci::Image eraseWith(const char* name, const ci::Image& layer, const ci::Image& eraser)
{
    ci::registerFilterClass<ZVBlendEraserFilter>();
    ci::registerFilterClass<ZVMagickEraserFilter>();
    const auto filter = ci::Filter::filterWithName(QString::fromLatin1(name));
    filter->setValue(eraser, QStringLiteral("inputImage"));
    filter->setValue(layer, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

} // namespace

TEST(EraserFilters, bothTakeTheEraserAlphaFromEveryChannelOverTheirDomains)
{
    // With an eraser alpha of 0.25 the layer keeps 1 - 0.25 = 0.75 of every channel, so this pixel
    // becomes {0.3, 0.15, 0.45, 0.6}. The colour is scaled along with the alpha, and the eraser's
    // own strong green must leave no trace.
    const Pixel layerPixel{0.4f, 0.2f, 0.6f, 0.8f};
    const ci::Image layer = citest::solidImage(4, 4, layerPixel);
    // A quarter-opaque eraser of any colour, 6 × 2 from the origin.
    const ci::Image eraser = citest::solidImage(6, 2, {0.1f, 0.9f, 0, 0.25f});
    for (const char* name : {"ZVBlendEraserFilter", "ZVMagickEraserFilter"}) {
        SCOPED_TRACE(name);
        const ci::Image out = eraseWith(name, layer, eraser);
        // Rendered wider than either image, so that points outside the layer can be read as well.
        // The eraser covers rows 0 and 1, which puts (1, 1) under it and (1, 3) beyond it.
        const citest::FloatBitmap pixels = citest::renderFloats(out, ci::Rect(0, 0, 8, 4));
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(pixels.atCI(1, 1)[c], layerPixel[c] * 0.75f, 1e-6);
            EXPECT_NEAR(pixels.atCI(1, 3)[c], layerPixel[c], 1e-6) << "no eraser there";
        }
        // Inside the eraser but to the right of the 4-wide layer: erasing must not put the
        // eraser's colour where the layer has nothing.
        EXPECT_EQ(pixels.atCI(5, 1), (Pixel{0, 0, 0, 0}));
        // No eraser image: the layer; no layer: nothing.
        EXPECT_TRUE(eraseWith(name, {}, eraser).isNull());
    }
    // The pixels agree but the extents differ. The brush blend keeps the layer's 4 × 4, while the
    // magic blend reports the union of 4 × 4 and 6 × 2, which is 6 × 4.
    EXPECT_EQ(eraseWith("ZVBlendEraserFilter", layer, eraser).extent(), layer.extent());
    EXPECT_EQ(eraseWith("ZVMagickEraserFilter", layer, eraser).extent(), ci::Rect(0, 0, 6, 4));
    EXPECT_EQ(ci::Filter::attributesForFilterName(QStringLiteral("ZVBlendEraserFilter"))->displayName,
              QStringLiteral("Blend eraser filter"));

    ZVEraserTool tool;
    // The tool's own entry points treat missing images alike: without an eraser the layer comes
    // back as it was, without a layer the result is null. Mind the argument order, which differs:
    // the brush call takes the eraser first, the magic call takes the layer first.
    EXPECT_EQ(tool.blendedBrushImage({}, layer), layer);
    EXPECT_TRUE(tool.blendedBrushImage(eraser, {}).isNull());
    EXPECT_EQ(ZVEraserTool::blendMagickEraserOfEditor(layer, {}), layer);
    EXPECT_TRUE(ZVEraserTool::blendMagickEraserOfEditor({}, eraser).isNull());
    EXPECT_EQ(tool.blendFilter()->name(), QStringLiteral("ZVBlendEraserFilter"));
}

namespace {

// Adds an eraser tool and an opaque white layer to the magic fill fixture, so brush strokes and
// magic clicks can be tried on the same pixels.
class EraserTest : public magicfilltest::MagicFillFixture {
protected:
    void SetUp() override
    {
        MagicFillFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked again here before the tool is built on a half-made fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Cleared before the tool is constructed, because a new eraser takes its mode, opacity and
        // magic flag from these keys and would otherwise start with what an earlier test left.
        clearKeys();
        registerRendererFilters();
        eraser = std::make_unique<Testing<ZVEraserTool>>();
        eraser->setToolsController(&ZVToolsController::sharedInstance());
        prepareTool(*eraser);
        opaqueWhite();
    }
    void TearDown() override
    {
        // The tool goes first, while the base fixture it was prepared with is still standing.
        eraser.reset();
        clearKeys();
        MagicFillFixture::TearDown();
    }
    static void clearKeys()
    {
        magicfilltest::removeKeys({"toolsOptions_eraser_mode", "toolsOptions_eraser_opacity",
                                   "toolsOptions_eraser_isMagic"});
    }
    // On opaque white the alpha shows directly how much was erased: 255 is untouched and 0 is
    // fully cleared.
    void opaqueWhite()
    {
        fillPixels([](int, int) { return paintcanvastest::Pixel{255, 255, 255, 255}; });
    }
    // Sets the brush for the next stroke. The tests call it again before each stroke, even when
    // the settings are the same as before.
    void useBrush(double diameter, double hardness)
    {
        eraser->nextBrush = loggingBrush(roundSettings(diameter, hardness), dabs);
    }
    // Clicks once and then runs the pending run loop actions, so that work the stroke has put off
    // is done before a test reads pixels or the undo name.
    void stroke(double x, double y)
    {
        click(*eraser, x, y);
        platform::RunLoop::runPendingActionsForTesting();
    }
    int alphaAt(int x, int y) const { return pixelAt(x, y).alpha; }

    std::unique_ptr<Testing<ZVEraserTool>> eraser;
};

} // namespace

TEST_F(EraserTest, aHardStrokeAtFullOpacityClearsAndASecondChangesNothingWhileHalfOpacityHalvesEachTime)
{
    useBrush(12, 100);
    stroke(20, 20);
    EXPECT_EQ(alphaAt(20, 20), 0);
    EXPECT_EQ(pixelAt(20, 20).red, 0) << "the premultiplied colour goes with the alpha";
    EXPECT_EQ(alphaAt(40, 20), 255);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Erase"));
    // Where the first stroke cleared or never reached, the second changes nothing.
    std::vector<int> once;
    // The samples run from x = 10 to 30, so column x is kept at index x - 10. A 12-wide brush
    // centred on 20 reaches only about 14 to 26, which leaves untouched columns at both ends.
    for (int x = 10; x < 31; ++x)
        once.push_back(alphaAt(x, 20));
    useBrush(12, 100);
    stroke(20, 20);
    // Pixels on the rim with an alpha between 0 and 255 are left out, since a second pass may
    // rightly lower them further.
    for (int x = 10; x < 31; ++x)
        if (const int first = once[std::size_t(x - 10)]; first == 0 || first == 255)
            EXPECT_EQ(alphaAt(x, 20), first) << x;
    // Keeps the comparison above from passing on a stroke that cleared next to nothing: at least
    // nine of the 21 columns must be empty.
    EXPECT_GE(std::count(once.begin(), once.end(), 0), 9);

    // The new strokes are at x = 45, clear of the earlier ones, so they start from 255. Half of
    // that is 127.5, read as about 128, and the second stroke leaves about 64. Opacity thus works
    // on what remains and is not a fixed amount taken from 255.
    eraser->opacitySlider()->setDoubleValue(50);
    useBrush(12, 100);
    stroke(45, 20);
    EXPECT_NEAR(alphaAt(45, 20), 128, 1);
    useBrush(12, 100);
    stroke(45, 20);
    EXPECT_NEAR(alphaAt(45, 20), 64, 1) << "each commit removes half of what is there";
}

TEST_F(EraserTest, brushErasingStaysWithinTheLayerAndIsRefusedWhereTransparencyIsKept)
{
    // A 32 × 24 layer at (10, 8), opaque.
    auto buffer = ZVImageBuffer::initWithSize({32, 24});
    // Sets every byte of all 24 rows to 255, which makes the buffer opaque white. The size comes
    // from rowBytes, not from the width, so any row padding is covered too.
    std::memset(buffer->bytes(), 255, buffer->rowBytes() * 24);
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    layer->setLayerOrigin({10, 8});
    const platform::Rect before = layer->layerRect();
    // The 16-wide brush is centred on the layer's top corner at (10, 8), so most of the dab falls
    // outside the layer. That is the case in which a layer that grows to fit its strokes would
    // change its rectangle.
    useBrush(16, 100);
    stroke(10, 8);
    EXPECT_EQ(layer->layerRect(), before) << "no growth beyond the layer's rectangle";
    EXPECT_EQ(alphaAt(11, 9), 0);
    EXPECT_EQ(alphaAt(30, 20), 255);

    undo->undo();
    layer->setPreserveTransparency(true);
    useBrush(16, 100);
    // Press and release are sent separately so that canPaint can be asked while the button is
    // still down. After the release there must be neither a changed pixel nor a layer editor left
    // open.
    down(*eraser, 20, 20);
    EXPECT_FALSE(eraser->canPaint());
    up(*eraser, 20, 20);
    EXPECT_EQ(alphaAt(20, 20), 255);
    EXPECT_FALSE(layer->layerEditor());
}

TEST_F(EraserTest, thePencilStyleErasesHardEdgedWhereTheBrushIsSoft)
{
    for (const bool pencil : {false, true}) {
        SCOPED_TRACE(pencil ? "pencil" : "brush");
        // Both passes erase at the same spot, so the second needs a fresh layer to be measured by
        // itself.
        opaqueWhite();
        eraser->setPencilMode(pencil);
        EXPECT_EQ(eraser->isPencilMode(), pencil);
        useBrush(14, 0);
        stroke(30, 24);
        // Counts pixels in a window of 29 × 30 around the dab, large enough for the whole 14-wide
        // brush. Each comparison adds 0 or 1.
        int partial = 0, cleared = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 16; x < 45; ++x) {
                partial += alphaAt(x, y) > 0 && alphaAt(x, y) < 255;
                cleared += alphaAt(x, y) == 0;
            }
        // Without this the pencil case would pass on a stroke that erased nothing, because its
        // count of partial pixels would be 0 as well.
        EXPECT_GT(cleared + partial, 20);
        if (pencil)
            EXPECT_EQ(partial, 0);
        else
            EXPECT_GT(partial, 10);
    }
}

TEST_F(EraserTest, aMagicClickClearsTheConnectedAreaWithASoftEdgeJustOutsideIt)
{
    twoHalves();
    // The two halves meet between x = 31 and x = 32. A click at (10, 10) must empty the left one
    // up to and including column 31, so the soft edge takes nothing from the area itself and only
    // thins the neighbouring column.
    eraser->setMagickEraser(true);
    fillDragging(*eraser, 10, 10, 0);
    EXPECT_EQ(alphaAt(0, 24), 0);
    EXPECT_EQ(alphaAt(31, 24), 0);
    EXPECT_GT(alphaAt(32, 24), 20) << "the soft edge lies just outside the area";
    EXPECT_LT(alphaAt(32, 24), 235);
    EXPECT_EQ(alphaAt(36, 24), 255);
    // Magic erasing registers its undo as "Eraser" and brush erasing as "Erase". Other tests here
    // rely on that difference to tell which kind of erase took place.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Eraser"));
    EXPECT_FALSE(layer->layerEditor());
}

TEST_F(EraserTest, aMagicDragTo255ClearsTheFillRectangleWithinTheSelection)
{
    // The case without a selection comes first, so nothing has to be deselected between the two.
    const struct {
        const char* name;
        std::optional<platform::Rect> selection;
    } cases[] = {{"whole layer", std::nullopt}, {"selection", platform::Rect{8, 8, 40, 24}}};
    eraser->setMagickEraser(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoHalves();
        if (c.selection)
            selectRect(*c.selection);
        // Dividing by the zoom makes the drag 300 long on screen at any zoom, which is past 255.
        // The erase must then spread beyond the clicked half to the entire rectangle.
        fillDragging(*eraser, 20, 20, 300 / view->zoom());
        const platform::Rect r = c.selection.value_or(platform::Rect{0, 0, double(canvasWidth), double(canvasHeight)});
        int wrong = 0;
        // Each pixel is judged by its centre. For the selection that starts at 8 and is 40 wide,
        // column 8 (8.5) and column 47 (47.5) are inside, while 7 (7.5) and 48 (48.5) are outside.
        // Counting the wrong ones gives one failure in place of thousands.
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x)
                wrong += alphaAt(x, y) != (platform::pointInRect({x + 0.5, y + 0.5}, r) ? 0 : 255);
        EXPECT_EQ(wrong, 0);
        undo->undo();
    }
}

TEST_F(EraserTest, aClicksKindIsFixedAtItsMouseDown)
{
    // Magic at the press, brush by the release: a magic erase.
    twoHalves();
    eraser->setMagickEraser(true);
    // The mode is switched between press and release, so the result shows which of the two moments
    // decided.
    press(*eraser, 10, 10);
    eraser->toggleMagicMode();
    EXPECT_FALSE(eraser->isMagickEraser());
    release(*eraser, 10, 10);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Eraser"));
    EXPECT_EQ(alphaAt(5, 5), 0);
    undo->undo();

    // Brush at the press, magic by the release: a stroke.
    useBrush(8, 100);
    // The toggle above has left the tool in brush mode, so this press starts a stroke and the next
    // toggle turns magic on in the middle of it.
    down(*eraser, 48, 30);
    eraser->toggleMagicMode();
    up(*eraser, 48, 30);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Erase"));
    EXPECT_EQ(alphaAt(48, 30), 0);
    // This point lies in the area a magic click clears but far from the 8-wide dab at (48, 30), so
    // it would be empty had the release been taken as magic.
    EXPECT_EQ(alphaAt(5, 5), 255);
}

TEST_F(EraserTest, aRefusedMagicClickOnATextLayerBeepsAndTheBrushStrokeAfterItPaints)
{
    eraser->setMagickEraser(true);
    const auto text = magicfilltest::TextLayerStandIn::create();
    // Swaps the layer that editing works on for a text layer, which the magic eraser refuses. The
    // fixture's own layer is put back below, before the brush is tried.
    ZVLayerEditor::setLayerForEditingSource([text] { return text; });
    fillDragging(*eraser, 10, 10, 20);
    // One beep for the entire gesture: the drag after the refused press must not beep again.
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(eraser->canMagickEraserProcess());
    EXPECT_FALSE(undo->canUndo());
    ZVLayerEditor::setLayerForEditingSource([this] { return layer; });
    eraser->setMagickEraser(false);
    useBrush(8, 100);
    // The refusal must leave nothing behind that blocks the next gesture, so an ordinary stroke
    // has to erase and register its undo.
    stroke(20, 30);
    EXPECT_EQ(alphaAt(20, 30), 0);
    EXPECT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Erase"));
}

namespace {

// Runs the eraser inside the shared tools controller with its window, where the key, the options
// and the tool cell work together.
class EraserWindowTest : public EraserTest {
protected:
    void SetUp() override
    {
        EraserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Starts from a new controller, so that no tool selected by an earlier test is left; the
        // first press of E must find the eraser not yet selected.
        ZVToolsController::resetSharedInstance();
        ZVEraserTool::installInToolsController();
        tools().toolsWindow();
        tools().setMainView(view);
        view->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    // Sends a press and a release of E straight to the view. The event carries a native scan code
    // derived from the Mac key code as well as the Qt key.
    void pressE()
    {
        const quint32 scanCode = platform::KeyCodes::x11KeycodeFromMac(platform::MacKey::E).value_or(0);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_E, Qt::NoModifier, scanCode, 0, 0, QStringLiteral("e"));
            QApplication::sendEvent(view, &event);
        }
    }
    QImage cellImage() const { return tools().toolsMatrix()->cellWithTag(9)->image(); }
};

} // namespace

TEST_F(EraserWindowTest, theKeyTogglesModeOptionsCursorAndIconsAndTheModeSurvivesARestart)
{
    // The first press only selects the eraser. Pressing the key again while it is selected is what
    // toggles the magic mode.
    pressE();
    auto* tool = tools().tool<ZVEraserTool>();
    ASSERT_TRUE(tool);
    ASSERT_EQ(tools().selectedTool(), tool);
    EXPECT_FALSE(tool->isMagickEraser());
    ASSERT_TRUE(tool->eraseModeContainer());
    EXPECT_FALSE(tool->eraseModeContainer()->isHidden());
    const QImage plainCell = cellImage();

    pressE();
    EXPECT_TRUE(tool->isMagickEraser());
    EXPECT_EQ(tool->toolModeMatrix()->selectedTag(), 1);
    EXPECT_TRUE(tool->eraseModeContainer()->isHidden());
    // The magic flag is in the preferences as soon as it is toggled. The pencil style and opacity
    // are checked further down, after an explicit save.
    EXPECT_TRUE(painttest::defaults().boolForKey(QStringLiteral("toolsOptions_eraser_isMagic")));
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(
        tool->cursorForView(*view), ZVCursorExtensions::cursorWithImage(QStringLiteral("MagicEraserCursor"), {7, 18})));
    EXPECT_FALSE(tool->supportsCanvasEditing());
    EXPECT_EQ(tool->iconForAnimation(), UmbraImages::imageNamed(QStringLiteral("MagicEraserBig")));
    EXPECT_EQ(cellImage(), toolCellIcon(UmbraImages::imageNamed(QStringLiteral("MagicEraser"))));
    // Guards the comparison above: if both modes shared one picture, the cell would match without
    // ever having been changed.
    EXPECT_NE(cellImage(), plainCell);

    // The options and the mode, back after a restart.
    tool->setPencilMode(true);
    tool->opacitySlider()->setDoubleValue(35);
    tool->saveSettingsToPreferences();
    EXPECT_EQ(painttest::defaults().objectForKey(QStringLiteral("toolsOptions_eraser_mode")).toInt(), 1);
    // Dropping the shared controller plays the part of a restart. The next use builds a new one,
    // which offers the eraser without a second install, and the tool is fetched again instead of
    // being used through the old pointer.
    ZVToolsController::resetSharedInstance();
    auto* restarted = tools().tool<ZVEraserTool>();
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(restarted->isMagickEraser());
    EXPECT_TRUE(restarted->isPencilMode());
    EXPECT_EQ(restarted->opacity(), 35);
    EXPECT_EQ(restarted->opacityValueField()->text(), QStringLiteral("35%"));
    EXPECT_EQ(restarted->iconForAnimation(), UmbraImages::imageNamed(QStringLiteral("MagicEraserBig")));
    restarted->toggleMagicMode();
    EXPECT_FALSE(painttest::defaults().boolForKey(QStringLiteral("toolsOptions_eraser_isMagic")));
    EXPECT_EQ(restarted->iconForAnimation(), UmbraImages::imageNamed(QStringLiteral("EraserBig")));
    EXPECT_EQ(restarted->undoString(), QStringLiteral("Erase"));
}

}  // namespace ZVEraserToolTest
