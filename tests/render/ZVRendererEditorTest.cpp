// Live layer editors in the render chain: the filter path through an image
// holder with code 65, the layer path, placements, the selection modes, the
// clipping modes, preserving transparency, the callbacks and the
// rendering-disabled flag. The canvas is 8 × 6; the edited layer is opaque red.

#include "RenderTestSupport.h"

#include "model/IMCIImageHolderLayer.h"
#include "model/ZVLayerEditor.h"

namespace rendertest {
namespace ZVRendererEditorTest {
namespace {

const platform::Rect kCanvas(0, 0, 8, 6);
const platform::Rect kLeftHalf(0, 0, 4, 6);
const Pixel kClear{0, 0, 0, 0};
const Pixel kRed{1, 0, 0, 1};
const Pixel kBlue{0, 0, 1, 1};
const Pixel kCyan{0, 1, 1, 1};

// What a blending callback was handed.
struct BlendCall {
    int count = 0;
    ZVLayerEditor::Pointer editor;
    ci::Image original;
    ci::Image editorImage;
    ci::Image selection;
};

class Editors : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        layer = solidLayer(kCanvas, bgra(255, 0, 0, 255));
        addOnTop(layer);
        editor = ZVLayerEditor::create();
    }

    // The editor's own layer: opaque blue over the rectangle, blended by `code`.
    IMBitmapLayer::Pointer editorLayer(platform::Rect rect, std::int32_t code = 39)
    {
        auto blue = solidLayer(rect, bgra(0, 0, 255, 255), code);
        editor->setLayer(blue);
        return blue;
    }
    void attach() { layer->setLayerEditor(editor); }
    // Records the call and answers the editor's image over the original.
    void recordBlending(ci::Image (*answer)(const BlendCall&) = nullptr)
    {
        editor->setBlendingSelector(
            [this, answer](const ZVLayerEditor::Pointer& e, const ci::Image& original, const ci::Image& editorImage,
                           const ci::Image& selection) {
                call = {call.count + 1, e, original, editorImage, selection};
                return answer ? answer(call) : original;
            },
            std::make_shared<int>(0));
    }
    // The edited layer for a model rectangle, up to a placement.
    Bitmap layerImage(const platform::Rect& rect = kCanvas, std::int32_t placement = 10)
    {
        return render(renderer->imageForLayerVisibleRect(layer, rect, 1.0f, placement), rect);
    }

    IMBitmapLayer::Pointer layer;
    ZVLayerEditor::Pointer editor;
    BlendCall call;
};

TEST_F(Editors, AFilterAloneReplacesTheLayersImage)
{
    editor->setFilter(ci::Filter::filterWithName("CIColorInvert"));
    attach();
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(0, 0), kCyan, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(7, 5), kCyan, kByteTolerance));
    // The editor that was attached is attached again afterwards.
    EXPECT_EQ(layer->layerEditor(), editor);
    EXPECT_EQ(editor->attachedLayer(), layer);
    // The commit's read of placement 0 gives the same.
    EXPECT_TRUE(pixelNear(layerImage(kCanvas, 0).at(3, 3), kCyan, kByteTolerance));

    // Replace even where the filter's output is transparent.
    editor->setFilter(ci::Filter::filterWithName("ZVOpacityFilter", {{"inputOpacity", 0.0}}));
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kClear));
}

TEST_F(Editors, TheFilterPathHandsItsOutputOnAsACodeSixtyFiveHolder)
{
    editor->setFilter(ci::Filter::filterWithName("CIColorInvert"));
    recordBlending();
    attach();
    composite();
    ASSERT_EQ(call.count, 1);
    // The blending sees a copy of the editor whose layer holds the filter's output.
    ASSERT_TRUE(call.editor);
    EXPECT_NE(call.editor, editor);
    const auto holder = std::dynamic_pointer_cast<IMCIImageHolderLayer>(call.editor->layer());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->compositeOperator(), 65);
    EXPECT_EQ(holder->opacity(), 100);
    EXPECT_EQ(holder->layerOrigin(), platform::Point(0, 0));
    EXPECT_TRUE(pixelNear(render(call.editorImage).at(2, 2), kCyan, kByteTolerance));
    EXPECT_TRUE(pixelNear(render(call.original).at(2, 2), kRed, kByteTolerance));
    EXPECT_FALSE(editor->layer());
}

TEST_F(Editors, AFilterAndALayerRunFilterThenLayer)
{
    editor->setFilter(ci::Filter::filterWithName("CIColorInvert"));
    editorLayer({0, 0, 2, 2}, 37); // blue multiplied over the inverted cyan
    attach();
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(3, 3), kCyan, kByteTolerance));
}

TEST_F(Editors, TheEditorLayerIsBlendedByItsOwnCode)
{
    editorLayer({2, 2, 2, 2});
    attach();
    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(2, 2), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(1, 1), kRed, kByteTolerance));

    editor->layer()->setCompositeOperator(44); // Screen: red + blue
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(3, 3), {1, 0, 1, 1}, kByteTolerance));
}

TEST_F(Editors, ADisabledOrMisplacedEditorChangesNothing)
{
    editorLayer(kCanvas);
    editor->setEnabled(false);
    attach();
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kRed, kByteTolerance));
    editor->setEnabled(true);
    editor->setPlacement(3);
    EXPECT_TRUE(pixelNear(layerImage(kCanvas, 2).at(3, 3), kRed, kByteTolerance));
    EXPECT_TRUE(pixelNear(layerImage(kCanvas, 3).at(3, 3), kBlue, kByteTolerance));
}

TEST_F(Editors, AnEditorSeesTheChainUpToItsPlacement)
{
    layer->setLayerMask(solidMask(kLeftHalf, 102, 0));
    layer->setOpacity(50);
    editorLayer({0, 0, 1, 1});
    recordBlending();
    attach();
    for (std::int32_t placement : {0, 5, 6, 7, 8, 9}) {
        editor->setPlacement(placement);
        composite();
        const Pixel seen = render(call.original).at(1, 1);
        const float expected = placement < 6 ? 1.0f : placement < 8 ? 0.4f : 0.2f;
        EXPECT_TRUE(pixelNear(seen, {expected, 0, 0, expected}, kByteTolerance)) << "placement " << placement;
    }
}

TEST_F(Editors, WithTheLayersImageDisabledTheEditorDrawsAlone)
{
    editorLayer({2, 2, 2, 2});
    editor->setLayerImageRenderingDisabled(true);
    attach();
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(2, 2), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(1, 1), kClear));
}

TEST_F(Editors, SelectionModeZeroMasksTheNewContent)
{
    editorLayer(kCanvas);
    editor->setSelectionLayer(solidSelection(kLeftHalf, 255));
    attach();
    Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kRed, kByteTolerance));

    // Half selected: half the new content over the layer.
    editor->setSelectionLayer(solidSelection(kLeftHalf, 51));
    out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {0.8f, 0, 0.2f, 1}, kByteTolerance));

    // A selection with no pixels in the rectangle: nothing of the editor.
    editor->setSelectionLayer(solidSelection({0, 0, 2, 2}, 255));
    const platform::Rect away(4, 2, 4, 4);
    EXPECT_TRUE(pixelNear(layerImage(away).at(1, 1), kRed, kByteTolerance));
}

TEST_F(Editors, TheSelectionRegionCallbackSetsTheSelectionAreaRead)
{
    editorLayer(kCanvas);
    editor->setSelectionLayer(solidSelection(kCanvas, 255));
    platform::Rect asked;
    editor->setSelectionROISelector(
        [&asked](const std::shared_ptr<IMSelectionLayer>&, const platform::Rect& rect) {
            asked = rect;
            return kLeftHalf;
        },
        std::make_shared<int>(0));
    attach();
    const Bitmap out = composite();
    EXPECT_EQ(asked, kCanvas);
    EXPECT_TRUE(pixelNear(out.at(1, 1), kBlue, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kRed, kByteTolerance));
}

TEST_F(Editors, SelectionModeOneHandsTheSelectionToTheBlendingAndModeTwoIgnoresIt)
{
    editorLayer(kCanvas);
    editor->setSelectionLayer(solidSelection(kLeftHalf, 255));
    recordBlending([](const BlendCall& c) { return c.editorImage; });
    attach();

    editor->setSelectionRenderMode(1);
    Bitmap out = composite();
    ASSERT_FALSE(call.selection.isNull());
    EXPECT_TRUE(pixelNear(render(call.selection).at(1, 1), {1, 1, 1, 1}, kByteTolerance));
    // Not masked by the renderer.
    EXPECT_TRUE(pixelNear(out.at(6, 1), kBlue, kByteTolerance));

    editor->setSelectionRenderMode(2);
    out = composite();
    EXPECT_TRUE(call.selection.isNull());
    EXPECT_TRUE(pixelNear(out.at(6, 1), kBlue, kByteTolerance));

    // Mode 0 masks, and does not hand the selection over.
    editor->setSelectionRenderMode(0);
    out = composite();
    EXPECT_TRUE(call.selection.isNull());
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));
}

TEST_F(Editors, ABlendingTargetThatDoesNotAnswerKeepsTheLayersImage)
{
    editorLayer(kCanvas);
    editor->setBlendingSelector({}, std::make_shared<int>(0));
    attach();
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kRed, kByteTolerance));
    // A callable without a target is never called.
    editor->setBlendingSelector([](const ZVLayerEditor::Pointer&, const ci::Image&, const ci::Image&,
                                   const ci::Image&) { return ci::Image(); },
                                nullptr);
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kBlue, kByteTolerance));
}

// A layer and an editor layer that reach outside the canvas on the left and
// right, read over a rectangle larger than the canvas.
class EditorClipping : public Editors {
protected:
    void SetUp() override
    {
        Editors::SetUp();
        model->rootLayer()->removeAllSublayers();
        layer = solidLayer({-2, 0, 6, 6}, bgra(255, 0, 0, 255));
        addOnTop(layer);
        editorLayer({-4, 1, 14, 2});
        attach();
    }
    // Row 1 from x = −4 to 9: which columns show the editor's blue.
    std::vector<int> blueColumns(const platform::Rect& rect = kWide)
    {
        const Bitmap out = layerImage(rect);
        std::vector<int> columns;
        for (int x = 0; x < out.width; ++x)
            if (pixelNear(out.at(x, int(1 - rect.origin.y)), kBlue, kByteTolerance))
                columns.push_back(int(rect.origin.x) + x);
        return columns;
    }
    static std::vector<int> range(int from, int to)
    {
        std::vector<int> all;
        for (int x = from; x < to; ++x)
            all.push_back(x);
        return all;
    }
    static constexpr platform::Rect kWide{-4, 0, 14, 6};
};

TEST_F(EditorClipping, EachModeCutsTheNewContentToItsRectangle)
{
    editor->setClippingMode(0); // the layer's rectangle
    EXPECT_EQ(blueColumns(), range(-2, 4));
    editor->setClippingMode(2); // the canvas and the layer's rectangle
    EXPECT_EQ(blueColumns(), range(-2, 8));
    editor->setClippingMode(4); // none
    EXPECT_EQ(blueColumns(), range(-4, 10));
    editor->setClippingMode(1); // reaching outside the canvas: the canvas
    EXPECT_EQ(blueColumns(), range(0, 8));
}

TEST_F(EditorClipping, ModeOneLeavesContentInsideTheCanvasUncut)
{
    editor->setClippingMode(1);
    // Read over the canvas only, the editor's visible part lies inside it:
    // nothing is cut, not even to the layer's rectangle (mode 0 would).
    EXPECT_EQ(blueColumns(kCanvas), range(0, 8));
    editor->setClippingMode(0);
    EXPECT_EQ(blueColumns(kCanvas), range(0, 4));
    // Reaching outside on the right only: cut there.
    editor->setClippingMode(1);
    editor->layer()->setLayerOrigin({1, 1});
    EXPECT_EQ(blueColumns(), range(1, 8));
}

TEST_F(EditorClipping, AnUnknownModeAssertsAndDrawsUnclipped)
{
    editor->setClippingMode(3);
    AssertionCounter assertions;
    EXPECT_EQ(blueColumns(), range(-4, 10));
    EXPECT_GE(assertions.count, 1);
}

TEST_F(EditorClipping, PreservingTransparencyCutsToTheLayerAndKeepsItsAlpha)
{
    editor->setClippingMode(4);
    editor->setPreserveTransparencyMode(1);
    EXPECT_EQ(blueColumns(), range(-2, 4));
    // Mode 0 follows the layer's own setting, 2 never preserves.
    editor->setPreserveTransparencyMode(0);
    EXPECT_EQ(blueColumns(), range(-4, 10));
    layer->setPreserveTransparency(true);
    EXPECT_EQ(blueColumns(), range(-2, 4));
    editor->setPreserveTransparencyMode(2);
    EXPECT_EQ(blueColumns(), range(-4, 10));
}

TEST_F(Editors, PreservingTransparencyKeepsTheLayersAlpha)
{
    model->rootLayer()->removeAllSublayers();
    layer = solidLayer(kCanvas, bgra(0, 0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            setPixel(layer->layerPixelsHolder(), x, y, bgra(102, 0, 0, 102));
    addOnTop(layer);
    editorLayer(kCanvas);
    editor->setPreserveTransparencyMode(1);
    attach();
    const Bitmap out = composite();
    EXPECT_TRUE(pixelNear(out.at(1, 1), {0, 0, 0.4f, 0.4f}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(6, 1), kClear));
}

TEST_F(Editors, PreservingTransparencyWithoutALayerImageDrawsNothing)
{
    editorLayer(kCanvas);
    editor->setPreserveTransparencyMode(1);
    editor->setLayerImageRenderingDisabled(true);
    attach();
    EXPECT_TRUE(renderer->viewImageForVisibleRect({0, 0, 8, 6}, 1).isNull());
    // Without preserving the editor draws alone.
    editor->setPreserveTransparencyMode(2);
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kBlue, kByteTolerance));
}

TEST_F(Editors, AnEditorWhoseLayerIsTheEditedLayerAssertsAndDrawsTheLayer)
{
    editor->setLayer(layer);
    attach();
    AssertionCounter assertions;
    EXPECT_TRUE(pixelNear(composite().at(3, 3), kRed, kByteTolerance));
    EXPECT_EQ(assertions.count, 1);
    editor->setLayer(nullptr); // the two would keep each other alive
}

TEST_F(Editors, TheSourceRegionCallbackWidensTheLayerAreaRead)
{
    editor->setSourceROISelector(
        [](const std::shared_ptr<IMBitmapLayer>&, const platform::Rect&) { return platform::Rect(0, 0, 8, 6); },
        std::make_shared<int>(0));
    attach();
    const ci::Image wide = renderer->imageForLayerVisibleRect(layer, {2, 2, 1, 1}, 1.0f, 0);
    EXPECT_EQ(wide.extent(), ci::Rect(0, 0, 8, 6));
    // Without a target it is not asked.
    editor->setSourceROISelector(editor->sourceLayerROISelector(), nullptr);
    layer->setDirty(true);
    EXPECT_EQ(renderer->imageForLayerVisibleRect(layer, {2, 2, 1, 1}, 1.0f, 0).extent(), ci::Rect(2, 3, 1, 1));
}

} // namespace
}  // namespace ZVRendererEditorTest
} // namespace rendertest
