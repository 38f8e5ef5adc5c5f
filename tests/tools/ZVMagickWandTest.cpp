/*
 * Exercises the magic wand on a real document, from its static tolerance and colour rules to
 * presses, drags and releases on the canvas. The fixture paints a blue square into the photo,
 * points the layer editor at a layer the tests can swap, and makes the wand the current tool. A
 * press normally starts a flood fill, the drag's length sets the tolerance, and the release turns
 * the fill into the selection. Flipped pixel positions count from the top while view and image
 * points count from the bottom, so the helpers convert with the image height of 300.
 */
#include "MarqueeTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "tools/ZVMagickWand.h"

#include <QScreen>

#include <cstring>

namespace ZVMagickWandTest {

namespace {

// The photo is red; a blue square covers flipped (100, 100) to (199, 199).
constexpr int kSquare = 100;

class MagickWandFixture : public marqueetest::MarqueeFixture {
protected:
    void SetUp() override
    {
        MarqueeFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here before the document is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stored preferences could otherwise decide the wand's starting state, and tests below
        // write to these settings.
        for (const char* key : {"toolsOptions_wand_aaOff", "toolsOptions_wand_sampleAllLayers", "toolsOptions_wand_mode"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(document->magickWand().layersList().front());
        ASSERT_TRUE(layer);
        auto pixels = layer->layerPixelsHolder()->_imageBuffer();
        for (int y = kSquare; y < 2 * kSquare; ++y)
            for (int x = kSquare; x < 2 * kSquare; ++x) {
                // Byte order is blue, green, red, alpha.
                const std::uint8_t blue[4] = {220, 30, 30, 255};
                std::memcpy(static_cast<std::uint8_t*>(pixels->bytes()) + y * pixels->rowBytes() + x * 4, blue, 4);
            }
        // The lambda reads editedLayer at each call, so a test changes the layer being edited just
        // by assigning the field, even to null.
        ZVLayerEditor::setLayerForEditingSource([this]() -> std::shared_ptr<IMBaseLayer> { return editedLayer; });
        editedLayer = layer;
        tools().changeToolTo(ZVMagickWand::staticClassName);
        wand = tools().tool<ZVMagickWand>();
        ASSERT_TRUE(wand);
        endTurn();
    }
    void TearDown() override
    {
        // The source captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        ZVLayerEditor::setLayerForEditingSource({});
        MarqueeFixture::TearDown();
    }

    // The view point over the centre of the image pixel at flipped (x, y).
    platform::Point viewPointOf(double x, double y) const
    {
        // The half pixel aims at the centre: at zoom 1, flipped (150, 150) becomes the view point
        // (150.5, 149.5).
        const double zoom = view->zoom();
        return {(x + 0.5) * zoom, (300 - y - 0.5) * zoom};
    }
    // The selection's byte at the flipped image pixel; 0 outside the mask.
    int selected(int x, int y) const
    {
        // The mask holds only the bytes of its own rectangle, with rows counted from the bottom.
        // For a mask rectangle of {100, 100, 100, 100}, flipped (150, 150) gives ix = 50 and iy =
        // 149 - 100 = 49, hence index 4950.
        const platform::Rect r = selection->maskRect();
        const int ix = x - int(r.origin.x), iy = (300 - 1 - y) - int(r.origin.y);
        if (!selection->hasSelection() || ix < 0 || iy < 0 || ix >= int(r.size.width) || iy >= int(r.size.height))
            return 0;
        return selection->mask()[std::size_t(iy) * std::size_t(r.size.width) + std::size_t(ix)];
    }
    void click(platform::Point p)
    {
        press(*wand, p);
        release(*wand, p);
    }

    std::shared_ptr<IMBitmapLayer> layer;
    // What the layer editor's source returns; it starts as the photo's layer.
    std::shared_ptr<IMBaseLayer> editedLayer;
    ZVMagickWand* wand = nullptr;
};

} // namespace

TEST(ZVMagickWandRules, ToleranceLabelAndPreviewColour)
{
    struct Drag {
        platform::Point to;
        double zoom;
        int tolerance;
    };
    // Tolerance is the drag's straight length times the zoom, cut to a whole number and capped at
    // 255: (30, 40) is 50 long, so 100 at zoom 2, and 254.9 gives 254.
    for (const Drag d : {Drag{{0, 0}, 1, 0}, Drag{{30, 40}, 1, 50}, Drag{{30, 40}, 2, 100}, Drag{{254.9, 0}, 1, 254},
                         Drag{{255, 0}, 1, 255}, Drag{{0, 400}, 1, 255}})
        EXPECT_EQ(ZVMagickWand::toleranceForDrag({0, 0}, d.to, d.zoom), d.tolerance) << d.to.x << "," << d.to.y;
    // Percentages are cut, not rounded: 254 of 255 is 99.6 %, shown as 99, so 100 appears only at
    // full tolerance.
    for (const auto [tolerance, percent] : {std::pair{0, 0}, {1, 0}, {128, 50}, {254, 99}, {255, 100}})
        EXPECT_EQ(ZVMagickWand::percentageOfTolerance(tolerance), percent) << tolerance;

    // Bytes are blue, green, red, alpha; dark goes light and light dark.
    const ci::Color c = ZVMagickWand::previewColorFromSeed({255, 126, 0, 255});
    // Low components gain 127 and high ones lose 127: red 0 becomes 127, green 126 becomes 253,
    // blue 255 becomes 128.
    EXPECT_NEAR(c.red(), 127.0 / 255, 1e-6);
    EXPECT_NEAR(c.green(), 253.0 / 255, 1e-6);
    EXPECT_NEAR(c.blue(), 128.0 / 255, 1e-6);
}

TEST_F(MagickWandFixture, StartsAntiAliasedWithoutSamplingAllLayers)
{
    EXPECT_TRUE(wand->antialias());
    EXPECT_FALSE(wand->sampleAllLayers());
    wand->setAntialias(false);
    wand->setSampleAllLayers(true);
    wand->saveSettingsToPreferences();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Despite its name, this key is expected to hold 0 when anti-aliasing is off.
    EXPECT_EQ(defaults.objectForKey("toolsOptions_wand_aaOff").toInt(), 0);
    EXPECT_EQ(defaults.objectForKey("toolsOptions_wand_sampleAllLayers").toInt(), 1);
}

TEST_F(MagickWandFixture, ClickSelectsTheSquareHardOrSoft)
{
    wand->setAntialias(false);
    click(viewPointOf(150, 150));
    ASSERT_TRUE(selection->hasSelection());
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (platform::Rect{100, 100, 100, 100}));
    EXPECT_EQ(selected(150, 150), 255);
    EXPECT_EQ(selected(100, 100), 255);
    // Columns 99 and 200 are the first ones beyond the square on either side.
    EXPECT_EQ(selected(99, 150), 0);
    EXPECT_EQ(selected(200, 150), 0);
    // The release must leave neither the preview overlay nor the flood fill behind.
    EXPECT_FALSE(static_cast<ZVRenderer*>(view->renderer())->overlayLayer());
    EXPECT_FALSE(wand->currentFloodFill());
    EXPECT_TRUE(undo->canUndo());

    // Anti-aliased: a soft edge just outside the square. (A click inside
    // the selection would drag it.)
    selection->deselect();
    wand->setAntialias(true);
    click(viewPointOf(150, 150));
    EXPECT_EQ(selected(150, 150), 255);
    EXPECT_EQ(selected(199, 150), 255);
    bool soft = false;
    // The scan accepts a partial value in any of four columns, so it doesn't fix the exact blur
    // profile; the check at 210 limits how far the edge may spread.
    for (int x = 200; x < 204; ++x)
        soft = soft || (selected(x, 150) > 0 && selected(x, 150) < 255);
    EXPECT_TRUE(soft);
    EXPECT_EQ(selected(210, 150), 0);
}

TEST_F(MagickWandFixture, DragRaisesTheToleranceToTheWholeCanvasAndBack)
{
    wand->setAntialias(false);
    const platform::Point start = viewPointOf(150, 150);
    press(*wand, start);
    // At zoom 1 this point is x = 410.5, beyond the 400 pixel canvas, so the pointer must not be
    // clamped to the image or the tolerance would fall short of 255.
    dragTo(*wand, {start.x + 260, start.y});
    EXPECT_EQ(labelText(), "Tolerance: 100%");
    EXPECT_EQ(wand->overlayView()->tolerance(), 255);
    // Tolerance follows the current distance from the press, not the path travelled, so returning
    // to the start gives 0 again.
    dragTo(*wand, start);
    EXPECT_EQ(labelText(), "Tolerance: 0%");
    dragTo(*wand, {start.x + 260, start.y});
    // The preview reaches the renderer while the press lasts.
    QTRY_VERIFY(static_cast<ZVRenderer*>(view->renderer())->overlayLayer());
    release(*wand, {start.x + 260, start.y});
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (platform::Rect{0, 0, 400, 300}));
    EXPECT_EQ(selected(0, 0), 255);
    EXPECT_EQ(selected(399, 299), 255);
}

TEST_F(MagickWandFixture, NewModeClickInsideTheSelectionDragsIt)
{
    selection->selectRect({10, 240, 50, 50}, 0); // image points: flipped (10, 10)
    press(*wand, viewPointOf(20, 20));
    // The press falls inside the existing selection, so it moves that selection rather than
    // filling; ten pixels to the right take its left edge from 10 to 20.
    EXPECT_FALSE(wand->currentFloodFill());
    EXPECT_FALSE(wand->selectionInfo().isInAction);
    dragTo(*wand, viewPointOf(30, 20));
    release(*wand, viewPointOf(30, 20));
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (platform::Rect{20, 10, 50, 50}));
}

TEST_F(MagickWandFixture, SubtractPreviewStaysInsideTheSelection)
{
    selection->selectRect({120, 160, 20, 20}, 0); // flipped (120, 120)
    ASSERT_EQ(selected(125, 125), 255);
    wand->setOptionValue(2, ZVSelectionTool::modeOptionName);
    // The mode has to be loaded before the press, which takes its selectionMode from it.
    wand->loadSettingsFromPreferences();
    press(*wand, viewPointOf(150, 150));
    EXPECT_EQ(wand->selectionInfo().selectionMode, 2);
    // Waiting for the fill makes the preview available without running the event loop.
    auto preview = wand->currentFloodFill()->waitAndReturnLastFilledLayer();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->layerEditor());
    EXPECT_TRUE(preview->layerEditor()->selectionLayer());
    release(*wand, viewPointOf(150, 150));
    // The first pixel was in both the selection and the fill, so it is removed. The second was
    // only in the fill, and subtracting must not add it.
    EXPECT_EQ(selected(125, 125), 0);
    EXPECT_EQ(selected(145, 145), 0);
}

TEST_F(MagickWandFixture, SampleAllLayersFollowsTheMergedImage)
{
    // The edited layer is empty: alone it gives the whole canvas.
    editedLayer = IMBitmapLayer::create();
    wand->setAntialias(false);
    wand->setSampleAllLayers(true);
    click(viewPointOf(150, 150));
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (platform::Rect{100, 100, 100, 100}));
    // With all layers sampled, the wand works even without an edited layer. The click lies outside
    // the square, so the new selection of the red area replaces the old one.
    editedLayer = nullptr;
    click(viewPointOf(10, 150));
    EXPECT_EQ(selected(10, 150), 255);
    EXPECT_EQ(selected(150, 150), 0);
}

TEST_F(MagickWandFixture, NoLayerDoesNothing)
{
    // Sampling all layers is off here, so there is no image to fill from.
    editedLayer = nullptr;
    click(viewPointOf(150, 150));
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_FALSE(wand->currentFloodFill());
}

TEST_F(MagickWandFixture, ToleranceIsMeasuredInViewPoints)
{
    // 50 image pixels away: 50 view points at 100 %, 100 at 200 %.
    for (const auto [zoom, label] : {std::pair{1.0f, "Tolerance: 19%"}, {2.0f, "Tolerance: 39%"}}) {
        SCOPED_TRACE(zoom);
        setZoom(zoom);
        press(*wand, viewPointOf(150, 150));
        dragTo(*wand, viewPointOf(200, 150));
        EXPECT_EQ(labelText(), label);
        EXPECT_EQ(wand->overlayView()->tolerance(), int(50 * zoom));
        // The preview is coloured against the clicked blue.
        QTRY_VERIFY(static_cast<ZVRenderer*>(view->renderer())->overlayLayer());
        const auto preview = static_cast<ZVRenderer*>(view->renderer())->overlayLayer();
        const auto editor = std::dynamic_pointer_cast<IMBitmapLayer>(preview)->layerEditor();
        const ci::Color colour = editor->filter()->valueForKey("inputColor").toColor();
        // The seed's blue 220 drops to 93 and its red 30 rises to 157.
        EXPECT_NEAR(colour.blue(), (220 - 127) / 255.0, 1e-6);
        EXPECT_NEAR(colour.red(), (30 + 127) / 255.0, 1e-6);
        EXPECT_EQ(preview->opacity(), 85);
        release(*wand, viewPointOf(200, 150));
        // Without this, the second pass would press inside the selection and drag it.
        selection->deselect();
    }
}

}  // namespace ZVMagickWandTest
