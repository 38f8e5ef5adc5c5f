// The filter-brush base and the blur and sharpen tools: the base's answers,
// the strength slider with its field and saved value, and strokes on a real
// canvas: one blur of the pre-stroke pixels at most per stroke, the preview
// committed as shown and undone byte for byte, redraws of a small region
// equal to a whole render, and the layer left alone without a filtered image.

#include "../ci/EngineTestSupport.h"
#include "PaintCanvasTestSupport.h"

#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "paint/ZVBlurTool.h"
#include "paint/ZVCoreImagePaintTool.h"
#include "paint/ZVPaintShellTools.h"
#include "paint/ZVSharpenTool.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"

#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace ZVFilterBrushToolTest {

namespace {

using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::loggingBrush;
using paintcanvastest::Pixel;
using paintcanvastest::roundSettings;
using paintcanvastest::Testing;

// Run before and after the tests that touch the sliders, so a strength saved by one test is not
// what the next one loads.
void clearStrengthKeys()
{
    for (const char* key : {"toolsOptions_blur_strength", "toolsOptions_sharpen_strength"})
        painttest::defaults().removeObjectForKey(QString::fromLatin1(key));
}

// A uniform square with every byte, alpha included, at 200. The vector dies on return, so the
// image has to be made with the copying call.
ci::Image opaqueSquare(int size)
{
    const std::vector<std::uint8_t> bytes(std::size_t(size) * std::size_t(size) * 4, 200);
    return ci::Image::imageWithBitmapCopy(bytes.data(), size * 4, size, size, ci::PixelFormat::RGBA8);
}

} // namespace

TEST(CoreImagePaintTool, TheBaseBlendsThroughANewFilterAndHasNoFilteredImageOfItsOwn)
{
    // The blend filter is made by name, so the renderer's filters must be registered before the
    // tool is asked for one.
    registerRendererFilters();
    ZVCoreImagePaintTool tool;
    EXPECT_EQ(tool.strength(), 1.0f);
    EXPECT_EQ(tool.opaqueMultiplier(), 1.0f);
    const auto first = tool.blendFilter();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), QStringLiteral("ZVBlendBrushFilter"));
    // The first filter is still held here, so a new one cannot reuse its address and the
    // comparison of pointers means something.
    EXPECT_NE(tool.blendFilter(), first) << "a new filter on every call";

    QStringList failures;
    // Collects assertion messages instead of passing them to the usual handler. The lambda refers
    // to a local list, so the former handler must be put back before the test returns; the checks
    // in between are all EXPECTs, which do not return early.
    const auto previous = platform::setAssertionHandler(
        [&failures](const char*, int, const QString& message) { failures << message; });
    const ci::Image layer = opaqueSquare(4);
    const ci::Image brush = opaqueSquare(4);
    EXPECT_TRUE(tool.filteredImageWithInput(layer).isNull());
    EXPECT_EQ(failures, QStringList{QStringLiteral("Must be overridden by subclasses")});
    // Without a filtered image, the layer as it is.
    EXPECT_EQ(tool.blendedBrushImage(brush, layer), layer);
    platform::setAssertionHandler(previous);

    // No brush image: the layer; no layer image: nothing.
    ZVBlurTool blur;
    EXPECT_EQ(blur.blendedBrushImage({}, layer), layer);
    EXPECT_TRUE(blur.blendedBrushImage(brush, {}).isNull());
    EXPECT_TRUE(blur.filteredImageWithInput({}).isNull());
    // With both images and a working filter the result is a new image, which shows that the
    // equalities above come from the fallbacks.
    EXPECT_NE(blur.blendedBrushImage(brush, layer), layer);
}

namespace {

// For tests of the options alone, which need no canvas. The saved strengths are removed on both
// sides of each test.
class StrengthToolOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerRendererFilters();
        clearStrengthKeys();
    }
    void TearDown() override { clearStrengthKeys(); }
};

struct ToolCase {
    const char* identifier;
    const char* undoName;
    // A factory rather than a tool, because the saving tests need several fresh tools of the same
    // class.
    std::function<std::unique_ptr<ZVStrengthPaintTool>()> make;
};

const ToolCase toolCases[] = {
    {"blur", "Blur", [] { return std::make_unique<ZVBlurTool>(); }},
    {"sharpen", "Sharpen", [] { return std::make_unique<ZVSharpenTool>(); }},
};

} // namespace

TEST_F(StrengthToolOptionsTest, bothToolsAnswerTheirNamesAndReadTenPixelsAroundARedraw)
{
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.identifier);
        const auto tool = c.make();
        EXPECT_EQ(tool->settingsIdentifier(), QString::fromLatin1(c.identifier));
        EXPECT_EQ(tool->undoString(), QString::fromLatin1(c.undoName));
        EXPECT_TRUE(tool->hasSettingsView());
        EXPECT_EQ(tool->opacity(), 100);
        EXPECT_EQ(tool->iconForAnimation().size(), QSize(32, 32));
        // Ten pixels are added on each side: 5 − 10 = −5, 7 − 10 = −3, 20 + 20 = 40 and 10 + 20 =
        // 30. The result is not clipped at zero, and the answer does not need a layer.
        EXPECT_EQ(tool->roiForSourceLayer(nullptr, {5, 7, 20, 10}), platform::Rect(-5, -3, 40, 30));
        // The slider starts at half: a twentieth of every dab.
        EXPECT_EQ(tool->strengthSlider()->doubleValue(), 0.5);
        EXPECT_EQ(tool->strengthField()->text(), QStringLiteral("50%"));
        EXPECT_EQ(tool->strength(), 0.05f);
        EXPECT_EQ(tool->opaqueMultiplier(), 0.05f);
    }
}

TEST_F(StrengthToolOptionsTest, theFieldShowsTheTruncatedPercentAndTheStrengthIsATenthOfTheSlider)
{
    ZVSharpenTool sharpen;
    // 0.359 shows that the percentage is cut, not rounded: 35.9 gives 35. 0.29 shows that the
    // product is taken in float, where it rounds to 29; in double it is just below 29 and would be
    // cut to 28. Sharpness is 1 + 5 × strength, so 0.0359 gives 1.1795.
    const struct {
        double slider;
        const char* field;
        float strength;
        float sharpness;
    } cases[] = {
        {1, "100%", 0.1f, 1.5f},
        {0.359, "35%", 0.0359f, 1.1795f},
        {0.29, "29%", 0.029f, 1.145f},
        {0, "0%", 0, 1.0f},
    };
    for (const auto& c : cases) {
        sharpen.strengthSlider()->setDoubleValue(c.slider);
        // Setting the value from code does not stand in for the user's action, so the action that
        // rewrites the field is called by hand.
        sharpen.strengthSliderAction(sharpen.strengthSlider());
        EXPECT_EQ(sharpen.strengthField()->text(), QString::fromLatin1(c.field)) << c.slider;
        EXPECT_FLOAT_EQ(sharpen.strength(), c.strength) << c.slider;
        EXPECT_FLOAT_EQ(sharpen.sharpness(), c.sharpness) << c.slider;
    }
    sharpen.strengthSlider()->setDoubleValue(0.1);
    // Just the slider was set here, without its action, so sharpness is worked out from the slider
    // when asked. The division by 10 is done in float and the rest in double; another order could
    // differ in the last bit, and the comparison is exact.
    EXPECT_EQ(sharpen.sharpness(), float(double(0.1f / 10.0f) * 5 + 1)) << "in double, then a float";

    // The slider's own action, from a press on its track.
    std::unique_ptr<QWidget> page(sharpen.makeOptionsView());
    page->resize(251, 80);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    UmbraSlider* slider = sharpen.strengthSlider();
    // A press at three quarters of the width must land above the middle. The exact value depends
    // on the slider's geometry, so the field is compared with whatever the slider reports.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    EXPECT_GT(slider->doubleValue(), 0.5);
    EXPECT_EQ(sharpen.strengthField()->text(), QStringLiteral("%1%").arg(int(slider->floatValue() * 100.0f)));
}

TEST_F(StrengthToolOptionsTest, eachToolSavesItsSliderAsAFloatUnderItsOwnKeyAndLoadsItBack)
{
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.identifier);
        const QString key = QStringLiteral("toolsOptions_%1_strength").arg(QString::fromLatin1(c.identifier));
        auto saving = c.make();
        saving->strengthSlider()->setDoubleValue(0.75);
        saving->saveSettingsToPreferences();
        const QVariant stored = painttest::defaults().objectForKey(key);
        // The type is checked as well as the number, since a double of 0.75 would compare equal.
        // 0.75 is exact in both types, so no tolerance is needed.
        EXPECT_EQ(stored.typeId(), QMetaType::Float);
        EXPECT_EQ(stored.toFloat(), 0.75f);

        auto loading = c.make();
        loading->loadSettingsFromPreferences();
        EXPECT_EQ(loading->strengthSlider()->doubleValue(), 0.75);
        EXPECT_EQ(loading->strengthField()->text(), QStringLiteral("75%"));

        // An absent key, or one that is no number, keeps the slider.
        painttest::defaults().setObject(QStringLiteral("strong"), key);
        loading->loadSettingsFromPreferences();
        EXPECT_EQ(loading->strengthSlider()->doubleValue(), 0.75);
        painttest::defaults().removeObjectForKey(key);
        // A new tool is needed to see the default of 0.5, because the loading tool keeps the 0.75
        // it already has when the key is absent.
        auto fresh = c.make();
        fresh->loadSettingsFromPreferences();
        EXPECT_EQ(fresh->strengthSlider()->doubleValue(), 0.5);
    }
    auto blur = std::make_unique<ZVBlurTool>();
    blur->loadSettingsFromPreferences();
    EXPECT_EQ(blur->strengthSlider()->doubleValue(), 0.5) << "the sharpen's key is not the blur's";
}

namespace {

// Byte rows of the canvas, top first, BGRA premultiplied.
using Bytes = std::vector<std::uint8_t>;

// Strokes on a real layer with both tools prepared. Pictures are compared as packed byte rows, so
// the layer, the preview and a computed expectation can be set against one another directly.
class FilterBrushCanvasTest : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        // A skip in the base's SetUp returns from that function only, so this one has to stop by
        // itself before it touches a canvas that was not made.
        if (IsSkipped())
            return;
        clearStrengthKeys();
        prepareTool(blur);
        prepareTool(sharpen);
        model = view->magickWand();
        // Opaque squares of 6 pixels in two colours, so every blur shows.
        fillPixels([](int x, int y) {
            return (x / 6 + y / 6) % 2 ? Pixel{200, 40, 10, 255} : Pixel{20, 180, 240, 255};
        });
        // Drops whatever filling the layer registered, so the undo a test finds afterwards belongs
        // to its stroke.
        undo->removeAllActions();
    }
    void TearDown() override
    {
        // The same condition guards the cleaning as the canvas, and the base is torn down last, in
        // the reverse of SetUp.
        if (canShowOpenGL())
            clearStrengthKeys();
        PaintCanvasFixture::TearDown();
    }

    // Copies row by row because the holder's rows may be longer than 4 × canvasWidth; the padding
    // would otherwise shift later rows and upset the comparisons.
    Bytes layerBytes() const
    {
        const auto& holder = layer->layerPixelsHolder();
        Bytes bytes;
        for (int y = 0; y < canvasHeight; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            bytes.insert(bytes.end(), row, row + 4 * canvasWidth);
        }
        return bytes;
    }
    // Renders to the same packed BGRA layout as layerBytes(). The context is static, so it is made
    // once and shared by all calls.
    static Bytes render(const ci::Image& image)
    {
        Bytes bytes(std::size_t(canvasWidth) * canvasHeight * 4);
        static const ci::Context context;
        context.render(image, bytes.data(), canvasWidth * 4, ci::Rect(0, 0, canvasWidth, canvasHeight),
                       ci::PixelFormat::BGRA8);
        return bytes;
    }
    // What the tool's filter makes of these pixels.
    static Bytes filtered(ZVCoreImagePaintTool& tool, const Bytes& pixels)
    {
        return render(tool.filteredImageWithInput(ci::Image::imageWithBitmapCopy(
            pixels.data(), canvasWidth * 4, canvasWidth, canvasHeight, ci::PixelFormat::BGRA8)));
    }
    // The layer as the canvas shows it now, at zoom 1.
    Bytes preview()
    {
        auto* renderer = dynamic_cast<ZVRenderer*>(model->renderer());
        return render(renderer->imageForLayerVisibleRect(layer, {0, 0, double(canvasWidth), double(canvasHeight)}, 1,
                                                         ZVRenderer::kFinishedImagePlacement));
    }
    static int alphaOf(const Bytes& bytes, int x, int y) { return bytes[(std::size_t(y) * canvasWidth + x) * 4 + 3]; }
    // The alpha of the stroke's painting surface, 0 to 255: how far the filtered image shows
    // through at this pixel. Valid while the tool has a surface.
    int maskAlpha(const ZVPaintTool& tool, int x, int y) const
    {
        const auto& holder = tool.surface()->pixelsHolder();
        return static_cast<const std::uint8_t*>(holder->bytes())[std::size_t(y) * holder->rowBytes() + 4 * x + 3];
    }
    // The largest gap in any one channel among the pixels the predicate picks; 0 if it picks none.
    static int largestDifference(const Bytes& a, const Bytes& b, const std::function<bool(int x, int y)>& where)
    {
        int largest = 0;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x)
                if (where(x, y))
                    for (int c = 0; c < 4; ++c) {
                        const std::size_t i = (std::size_t(y) * canvasWidth + x) * 4 + c;
                        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
                    }
        return largest;
    }

    // Presses at (32, 24) with a hard brush of 30 pixels and goes back and
    // forth over the place; the stroke is left open.
    template <class Tool>
    void scrub(Tool& tool, int passes)
    {
        // Every dab is also written to the shared list, from which a test can replay the stroke.
        tool.nextBrush = loggingBrush(roundSettings(30, 100), dabs);
        down(tool, 32, 24);
        for (int i = 1; i <= passes; ++i) {
            // Event times must go forward, so the fixture's clock advances by a hundredth for each
            // one. Odd passes go to x = 35, even ones to x = 29.
            clock += 0.01;
            tool.addEventToQueue({clock, 1, 0, 0, {}, {32.0 + (i % 2 ? 3 : -3), 24}});
        }
        // Paints the queued events now and without smoothing, then redraws, so the mask and the
        // preview are complete when this returns.
        tool.paintCurrentQueueWithSmooth(false);
        tool._redrawPainting();
    }
    // The top laid over the bottom through the tool's mask, as bytes.
    Bytes throughMask(const ZVPaintTool& tool, const Bytes& top, const Bytes& bottom) const
    {
        Bytes out(top.size());
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                const std::size_t i = (std::size_t(y) * canvasWidth + x) * 4;
                const double m = maskAlpha(tool, x, y) / 255.0;
                const double under = 1 - top[i + 3] / 255.0 * m;
                for (int c = 0; c < 4; ++c)
                    out[i + c] = std::uint8_t(std::lround(top[i + c] * m + bottom[i + c] * under));
            }
        return out;
    }
    static bool everywhere(int, int) { return true; }
    // Within 8 pixels of the press, where the scrubbed mask is full.
    static bool nearPress(int x, int y) { return std::hypot(x - 32, y - 24) <= 8; }
    // Beyond the brush and the blur's reach.
    static bool farFromPress(int x, int y) { return std::abs(x - 32) > 28 || std::abs(y - 24) > 22; }

    // Belongs to the view; set once the base has built the canvas.
    IMMagickWand* model = nullptr;
    Testing<ZVBlurTool> blur;
    Testing<ZVSharpenTool> sharpen;
};

// A blur whose filter cannot be made.
class BlurWithoutItsFilter : public Testing<ZVBlurTool> {
public:
    ci::Image filteredImageWithInput(const ci::Image&) override { return {}; }
};

} // namespace

TEST_F(FilterBrushCanvasTest, aStrokeBlursAtMostOnceHoweverOftenItPassesAndASecondStrokeBlursAgain)
{
    // Full slider means a tenth per dab. Each one leaves 0.9 of what is still uncovered, so about
    // 27 full dabs on one spot bring the mask to 255 × (1 − 0.9^27) ≈ 240.
    blur.strengthSlider()->setDoubleValue(1);
    const Bytes before = layerBytes();
    scrub(blur, 80);
    // Dabs of a tenth build the mask up to nearly full where the brush went
    // back and forth; the preview is the one blur of the pixels the stroke
    // started from, through that mask.
    EXPECT_GE(maskAlpha(blur, 32, 24), 240);
    const Bytes shown = preview();
    // Blurring the preview again on each pass would drift far from this single blur. The one level
    // allowed is for rounding to bytes.
    EXPECT_LE(largestDifference(shown, throughMask(blur, filtered(blur, before), before), everywhere), 1);
    EXPECT_GE(largestDifference(shown, before, nearPress), 60) << "blurred";
    EXPECT_EQ(largestDifference(shown, before, farFromPress), 0);
    up(blur, 32, 24);

    // The next stroke starts from the committed pixels and blurs them again.
    const Bytes after = layerBytes();
    // The expectation now starts from the committed bytes, not from the first ones. Were the old
    // pixels blurred once more, the picture would hardly change from the first stroke's.
    scrub(blur, 80);
    const Bytes again = preview();
    EXPECT_LE(largestDifference(again, throughMask(blur, filtered(blur, after), after), everywhere), 1);
    EXPECT_GE(largestDifference(again, shown, nearPress), 10) << "blurred again";
    up(blur, 32, 24);
}

TEST_F(FilterBrushCanvasTest, theCommitIsTheLastPreviewAndOneUndoRestoresTheLayerByteForByte)
{
    const Bytes before = layerBytes();
    // Generic because the two tools are different types. The undo at its end also puts the layer
    // back for the second tool, so the bytes taken at the top serve both runs.
    const auto check = [&](auto& tool, const QString& undoName) {
        SCOPED_TRACE(undoName.toStdString());
        tool.strengthSlider()->setDoubleValue(1);
        scrub(tool, 30);
        const Bytes shown = preview();
        EXPECT_GE(largestDifference(shown, before, nearPress), 10);
        up(tool, 32, 24);
        // No tolerance: what was last shown is exactly what is stored, with no second rounding on
        // release.
        EXPECT_EQ(largestDifference(layerBytes(), shown, everywhere), 0);
        // One turn of the event loop lets work queued by the commit run before the undo manager is
        // asked.
        QTest::qWait(0);
        ASSERT_TRUE(undo->canUndo());
        EXPECT_EQ(undo->undoActionName(), undoName);
        undo->undo();
        EXPECT_EQ(layerBytes(), before);
    };
    check(blur, QStringLiteral("Blur"));
    check(sharpen, QStringLiteral("Sharpen"));
}

TEST_F(FilterBrushCanvasTest, everyDabIsWeakenedByTheStrengthAndAtZeroAStrokeChangesNothing)
{
    blur.strengthSlider()->setDoubleValue(0.5);
    blur.nextBrush = loggingBrush(roundSettings(12, 100), dabs);
    down(blur, 20, 20);
    // The surface has taken over the tool's strength by the time the press is handled: 0.5 / 10 =
    // 0.05.
    ASSERT_EQ(blur.surface()->opaqueMultiplier(), 0.05f);
    // The press's dabs at a twentieth of their opacity.
    ASSERT_FALSE(dabs->empty());
    // Draws the logged dabs on a fresh surface with the factor multiplied in by hand. An equal
    // mask means that the tool's surface applies it exactly once per dab.
    ZVPaintingSurface replay({double(canvasWidth), double(canvasHeight)});
    for (const RecordedDab& d : *dabs)
        replay.drawAtPoint(d.x, d.y, d.radius, d.red, d.green, d.blue, 0.05f * d.opaque, d.hardness, d.alphaEraser);
    const auto& replayed = replay.pixelsHolder();
    EXPECT_EQ(maskAlpha(blur, 20, 20),
              static_cast<const std::uint8_t*>(replayed->bytes())[std::size_t(20) * replayed->rowBytes() + 4 * 20 + 3]);
    EXPECT_GT(maskAlpha(blur, 20, 20), 0);
    // One fully opaque dab at 0.05 gives about 13 of 255 and two give about 25, so a mask drawn
    // without the weakening would be far above this limit.
    EXPECT_LT(maskAlpha(blur, 20, 20), 30);
    up(blur, 20, 20);

    // Taken after the first stroke was committed, since that stroke has changed the layer.
    const Bytes before = layerBytes();
    for (auto* tool : std::initializer_list<ZVStrengthPaintTool*>{&blur, &sharpen})
        tool->strengthSlider()->setDoubleValue(0);
    scrub(blur, 40);
    // At strength 0 the dabs leave the mask empty, so nothing of the filtered image shows and the
    // bytes must match exactly.
    EXPECT_EQ(preview(), before);
    up(blur, 32, 24);
    scrub(sharpen, 40);
    up(sharpen, 32, 24);
    EXPECT_EQ(layerBytes(), before);
}

TEST_F(FilterBrushCanvasTest, aRedrawOfASmallRectangleEqualsAWholeRenderAtItsEdges)
{
    auto* renderer = dynamic_cast<ZVRenderer*>(model->renderer());
    // Lies around the press, where the mask is strong, so its edge pixels depend on layer pixels
    // outside it. They come out right only if the tool asks for enough surrounding source.
    const platform::Rect small{26, 18, 12, 10};
    // The small rectangle counts y from the top and the image from the bottom, so its lower edge
    // is at canvasHeight − 18 − 10.
    const ci::Rect bounds(small.origin.x, canvasHeight - small.origin.y - small.size.height, small.size.width,
                          small.size.height);
    const platform::Rect canvas{0, 0, double(canvasWidth), double(canvasHeight)};
    const auto check = [&](auto& tool, const char* name) {
        SCOPED_TRACE(name);
        tool.strengthSlider()->setDoubleValue(1);
        scrub(tool, 30);
        // The small one first, so the whole one cannot reuse what it read.
        const citest::FloatBitmap part = citest::renderFloats(
            renderer->imageForLayerVisibleRect(layer, small, 1, ZVRenderer::kFinishedImagePlacement), bounds);
        const citest::FloatBitmap whole = citest::renderFloats(
            renderer->imageForLayerVisibleRect(layer, canvas, 1, ZVRenderer::kFinishedImagePlacement), bounds);
        // Both pictures are read over the same bounds, so a difference here means that the small
        // redraw lacked neighbouring pixels.
        EXPECT_LE(citest::largestDifference(part, whole), 1.0f / 255);
        // Closes this tool's stroke before the other tool begins. The second check starts from the
        // changed layer, which does no harm because it compares two renders of one state.
        up(tool, 32, 24);
    };
    check(blur, "blur");
    check(sharpen, "sharpen");
}

TEST_F(FilterBrushCanvasTest, withoutAFilteredImageTheLayerIsShownAndCommittedUnchanged)
{
    BlurWithoutItsFilter tool;
    prepareTool(tool);
    tool.strengthSlider()->setDoubleValue(1);
    const Bytes before = layerBytes();
    scrub(tool, 20);
    // The stroke did paint a mask, so the unchanged layer is due to the null filtered image and
    // not to an empty stroke.
    EXPECT_GT(maskAlpha(tool, 32, 24), 100);
    EXPECT_EQ(preview(), before);
    up(tool, 32, 24);
    EXPECT_EQ(layerBytes(), before);
}

namespace {

// Both tools in their places of the palette, on the canvas of the window.
class FilterBrushWindowTest : public FilterBrushCanvasTest {
protected:
    void SetUp() override
    {
        FilterBrushCanvasTest::SetUp();
        if (IsSkipped())
            return;
        // The order matters: the old instance goes first, then the makers are set, and the first
        // call to tools() comes after them so that the new controller is built with them.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::setToolMaker(ZVBlurTool::staticClassName, [this](ZVToolsController&) {
            auto tool = std::make_unique<Testing<ZVBlurTool>>();
            // The pointer is kept before ownership passes to the controller; it is valid as long
            // as the controller holds the tool.
            palette.blur = tool.get();
            return tool;
        });
        ZVToolsController::setToolMaker(ZVSharpenTool::staticClassName, [this](ZVToolsController&) {
            auto tool = std::make_unique<Testing<ZVSharpenTool>>();
            palette.sharpen = tool.get();
            return tool;
        });
        ZVShellService<ZVShellTools>::install(&shellTools);
        tools().setMainView(view);
        view->window()->activateWindow();
        // Keys are meant for a focused view in an active window, so the test waits for activation
        // before it sets the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        view->setFocus();
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    void pressKey(quint16 macKey, Qt::Key key, const QString& text)
    {
        // The event carries a native key code as well as the Qt key. The Mac code is translated to
        // its X11 counterpart, or to 0 if it has none.
        const quint32 scanCode = platform::KeyCodes::x11KeycodeFromMac(macKey).value_or(0);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, text);
            // Sent directly, so the key has been handled when this returns and the selected tool
            // can be checked at once.
            QApplication::sendEvent(view, &event);
        }
    }

    // The tools the makers built, owned by the controller.
    struct {
        Testing<ZVBlurTool>* blur = nullptr;
        Testing<ZVSharpenTool>* sharpen = nullptr;
    } palette;
    ZVPaintShellTools shellTools;
};

} // namespace

// Runs on the plain canvas fixture because it is about the makers that installInToolsController
// sets, which the window fixture replaces with its own.
TEST_F(FilterBrushCanvasTest, theInstalledToolsTakeThePlaceholdersPlacesTagsAndOptionsPages)
{
    ZVToolsController::resetSharedInstance();
    ZVStrengthPaintTool::installInToolsController();
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    ZVPaintShellTools shellTools;
    ZVShellService<ZVShellTools>::install(&shellTools);
    // Position in the list and tag are separate numbers: blur is at index 16 with tag 13, sharpen
    // at 17 with tag 14.
    struct Case {
        QString className;
        std::size_t listIndex;
        int tag;
    } cases[] = {{ZVBlurTool::staticClassName, 16, 13}, {ZVSharpenTool::staticClassName, 17, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        // The cast tells an installed tool from any placeholder that is no strength tool.
        auto* tool = dynamic_cast<ZVStrengthPaintTool*>(tools.toolOfClass(c.className));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tools.tools().at(c.listIndex), tool);
        EXPECT_EQ(ZVToolsController::tagFromToolClass(c.className), c.tag);
        tools.changeToolTo(c.className);
        EXPECT_EQ(ZVStrengthPaintTool::selectedStrengthPaintTool(), tool);
        // Asks whether the slider would show if the tab view did, so the tab view itself need not
        // be on screen.
        EXPECT_TRUE(tool->strengthSlider()->isVisibleTo(tools.toolOptionsTabView())) << "on its options page";
        // The bracket keys step the brush of any painting tool.
        EXPECT_EQ(shellTools.selectedToolKind(), ZVShellTools::ToolKind::OtherPainting);
        EXPECT_TRUE(shellTools.selectedToolIsPainting());
    }
}

TEST_F(FilterBrushWindowTest, theKeysSelectTheToolsAndAMouseDragBlursAlongItsPathAndNowhereElse)
{
    // Sharpen is chosen first and blur second, which leaves blur selected for the drag.
    pressKey(platform::MacKey::O, Qt::Key_O, QStringLiteral("o"));
    ASSERT_EQ(tools().selectedTool(), palette.sharpen);
    EXPECT_EQ(tools().selectedToolOptionsTabIdentifier(), QStringLiteral("sharpen"));
    pressKey(platform::MacKey::R, Qt::Key_R, QStringLiteral("r"));
    ASSERT_EQ(tools().selectedTool(), palette.blur);
    EXPECT_EQ(tools().selectedToolOptionsTabIdentifier(), QStringLiteral("blur"));

    // A brush of 10 pixels dragged across the middle, at full strength.
    prepareTool(*palette.blur);
    palette.blur->strengthSlider()->setDoubleValue(1);
    palette.blur->nextBrush = loggingBrush(roundSettings(10, 100), dabs);
    const Bytes before = layerBytes();
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(12, 24));
    for (int pass = 0; pass < 6; ++pass)
        for (int i = 1; i <= 8; ++i) {
            // Even passes run from 17 to 52 and odd ones back from 47 to 12. Six passes therefore
            // end at 12, where the button is released.
            const int x = pass % 2 ? 52 - 5 * i : 12 + 5 * i;
            QTest::mouseMove(view, widgetPoint(x, 24));
            // Paints after each move, so the stroke does not depend on when a timer would next
            // empty the queue.
            palette.blur->paintCurrentQueue();
            QTest::qWait(5);
        }
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(12, 24));

    const Bytes after = layerBytes();
    // The bounds start inside out, so the first changed pixel sets all four. If nothing changed,
    // left stays at canvasWidth and the first check fails.
    int left = canvasWidth, right = -1, top = canvasHeight, bottom = -1;
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x)
            if (largestDifference(after, before, [x, y](int u, int v) { return u == x && v == y; }) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Along the path from 12 to 52, within the brush's reach of it.
    EXPECT_LE(left, 12 - 3);
    // The left edge must fall in 4 … 9, and the right one in 55 … 60: far enough to show that the
    // ends were reached, but no wider than the brush's reach.
    EXPECT_GE(left, 12 - 8);
    EXPECT_GE(right, 52 + 3);
    EXPECT_LE(right, 52 + 8);
    EXPECT_GE(top, 24 - 8);
    EXPECT_LE(bottom, 24 + 8);
    // The box alone could come from faint changes; this asks for a clear one on the middle row
    // between the ends.
    EXPECT_GE(largestDifference(after, before, [](int x, int y) { return y == 24 && x >= 14 && x <= 50; }), 30);
    QTest::qWait(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Blur"));
}

}  // namespace ZVFilterBrushToolTest
