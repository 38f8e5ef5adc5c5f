// The blur and sharpen palettes: their slider mappings, the previews at the
// level of detail, Motion Blur's angle, the step bounds of Box and Disc Blur, the
// Zoom Blur centre, the crops of the chains and the transparent background.
#include "EffectPalettesTestSupport.h"

#include "ci/Vector.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVSharpenFiltersManager.h"
#include "model/IMRootLayer.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"

namespace ZVBlurFiltersManagerTest {

namespace {

using namespace effectstest;
using Blur = Recording<ZVBlurFiltersManager>;
using Sharpen = Recording<ZVSharpenFiltersManager>;

// The indices that palette(), convertedValues() and lastCenterDone() take. Palettes are opened by
// name, so each name a test opens has to go with its index here.
constexpr std::size_t kGaussian = 0, kMotion = 1, kNoise = 2, kZoom = 3, kBox = 4, kDisc = 5;

// Puts recording managers in place of the blur and sharpen ones. A manager stays the same object
// across the openings of one test, so its recorded chains add up from palette to palette until a
// test clears them.
class BlurFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        // managerOf() casts to the Recording type and gives null for a manager made by another
        // factory, so both names are registered before a palette can open.
        useRecording<ZVBlurFiltersManager>("ZVBlurFiltersManager");
        useRecording<ZVSharpenFiltersManager>("ZVSharpenFiltersManager");
    }
    Blur* blur() const { return managerOf<ZVBlurFiltersManager>("ZVBlurFiltersManager"); }
    Sharpen* sharpen() const { return managerOf<ZVSharpenFiltersManager>("ZVSharpenFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return blur()->palette(filter); }
};

TEST_F(BlurFiltersManagerTest, TheGaussianMappingAndItsPreviewAtTheLevelOfDetail)
{
    // At zoom 0.5 the 20 pixel layer is previewed as a 10 pixel image, so the radius has to shrink
    // with it or the preview would look twice as blurred as the result.
    view->setZoom(0.5f);
    runPalette("Gaussian Blur", [&] {
        UmbraSlider* radius = palette(kGaussian).sliders[0];
        const struct {
            double slider;
            float radius;
        } mapping[] = {{9, 0.9f}, {10, 1.0f}, {50, 25.0f}, {100, 100.0f}};
        // The rows fit v / 10 up to 10 and v² / 100 above it: 9 gives 0.9 rather than 0.81, and 50
        // gives 25. Setting the value without sending the action starts no preview, which is why
        // the slide below is expected to leave exactly one.
        for (const auto& m : mapping) {
            radius->setDoubleValue(m.slider);
            EXPECT_EQ(blur()->convertedValues(kGaussian), std::vector<float>{m.radius}) << m.slider;
        }
        slide(radius, 50);
        drain();
        // A failed ASSERT leaves just this lambda. runModal() then finds the palette still up,
        // reports it and presses its cancel button, so the test ends instead of hanging in the
        // modal run.
        ASSERT_EQ(blur()->previews.size(), 1u);
        EXPECT_FLOAT_EQ(float(number(blur()->previews[0][0], "inputRadius")), 12.5f) << "half the radius";
        const ci::Image input = blur()->previews[0][0]->valueForKey("inputImage").toImage();
        EXPECT_EQ(input.extent().size.width, kCanvas / 2.0) << "on the half-size image";
        // The field shows the slider's position, not the radius of 25 it converts to.
        EXPECT_EQ(palette(kGaussian).valueFields[0]->stringValue(), "50");
        click(palette(kGaussian).okButton);
    });
    // runPalette() returns after the modal run has ended, so the commit made by OK is already
    // recorded here.
    ASSERT_EQ(blur()->commits.size(), 1u);
    EXPECT_FLOAT_EQ(float(number(blur()->commits[0][0], "inputRadius")), 25.0f);
    EXPECT_EQ(blur()->commits[0][0]->valueForKey("inputImage").toImage().extent().size.width, double(kCanvas));
    EXPECT_EQ(blur()->count("gaussianBlurOK:"), 1);
}

// Disc, Motion and Zoom Blur preview at the canvas's level of detail as the
// Gaussian does, their lengths and the zoom centre scaled with the image; OK
// blurs the full-size layer the same at any zoom.
TEST_F(BlurFiltersManagerTest, DiscMotionAndZoomPreviewAtTheLevelOfDetailAndCommitAtFullSize)
{
    // atHalf is the value expected at zoom 0.5. The two radii are lengths in pixels and halve, 6
    // to 3 and 8 to 4; the zoom amount stays at 150, and for that filter the centre alone is
    // scaled.
    const struct {
        const char* filter;
        std::size_t index;
        double slider;
        const char* key;
        double atHalf;
    } cases[] = {{"Disc Blur", kDisc, 6, "inputRadius", 3},
                 {"Motion Blur", kMotion, 8, "inputRadius", 4},
                 {"Zoom Blur", kZoom, 150, "inputAmount", 150}};
    const std::vector<std::uint8_t> original = bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<std::vector<std::uint8_t>> committed;
        for (const float zoom : {1.0f, 0.5f}) {
            view->setZoom(zoom);
            runPalette(c.filter, [&] {
                // Drops what the opening itself previewed, as Disc Blur does, and the commits of
                // earlier rounds, so that the single commit checked below belongs to this round.
                blur()->previews.clear();
                blur()->commits.clear();
                if (ZVRopeControl* centre = palette(c.index).centerView)
                    centre->setRopePosToLayerPoint({6, 8});
                // The centre is set before this action, so the preview it starts already carries
                // the new point: (6, 8) at full size, (3, 4) at half.
                slide(palette(c.index).sliders[0], c.slider);
                drain();
                ASSERT_FALSE(blur()->previews.empty());
                const ZVFilterOperation::FilterPointer& preview = blur()->previews.back()[0];
                EXPECT_FLOAT_EQ(float(number(preview, c.key)), float(zoom == 1.0f ? c.slider : c.atHalf)) << zoom;
                if (palette(c.index).centerView)
                    EXPECT_EQ(preview->valueForKey("inputCenter").toVector(),
                              zoom == 1.0f ? ci::Vector(6, 8) : ci::Vector(3, 4));
                // Motion Blur's input lies over the canvas's transparent background, a pixel wider each side.
                const ci::Rect input = preview->valueForKey("inputImage").toImage().extent();
                // At zoom 0.5 the width has to lie between 10 and 12, which tells the reduced
                // image from the full 20 pixels while allowing for the background's two extra
                // columns.
                EXPECT_GE(input.size.width, kCanvas * zoom) << zoom;
                EXPECT_LE(input.size.width, kCanvas * zoom + 2) << "on the image at the level of detail, " << zoom;
                click(palette(c.index).okButton);
            });
            ASSERT_EQ(blur()->commits.size(), 1u);
            EXPECT_EQ(number(blur()->commits[0][0], c.key), c.slider);
            if (c.index == kZoom)
                EXPECT_EQ(blur()->commits[0][0]->valueForKey("inputCenter").toVector(), ci::Vector(6, 8));
            EXPECT_GE(blur()->commits[0][0]->valueForKey("inputImage").toImage().extent().size.width, double(kCanvas));
            // The modal run is over, so the pending actions are run by hand before the pixels and
            // the undo step are read.
            platform::RunLoop::runPendingActionsForTesting();
            committed.push_back(bytes());
            ASSERT_TRUE(undo().canUndo());
            // Both zooms must start from the same pixels. Without the undo the second round would
            // blur an already blurred layer, and its result could not equal the first.
            undo().undo();
            ASSERT_EQ(bytes(), original);
        }
        // Index 0 is the commit made at zoom 1 and index 1 the one at zoom 0.5. The first check
        // keeps the second from passing on two commits that did nothing.
        EXPECT_NE(committed[0], original) << "the blur changed the layer";
        EXPECT_EQ(committed[1], committed[0]) << "the same full-size blur at either zoom";
    }
}

TEST_F(BlurFiltersManagerTest, MotionBlurAngleInRadiansAndDegrees)
{
    runPalette("Motion Blur", [&] {
        UmbraSlider* angle = palette(kMotion).sliders[1];
        UmbraTextField* shown = palette(kMotion).valueFields[1];
        EXPECT_EQ(shown->stringValue(), "0") << "the opening's slider action";
        EXPECT_TRUE(blur()->previews.empty()) << "the defaults convert to 0";
        // The rows fit (v − 100) × 0.0314 radians and (v − 100) × 1.8 degrees, with the middle of
        // the slider at no turn. The ends are therefore ±3.14 exactly, not pi.
        const struct {
            double slider;
            float radians;
            const char* degrees;
        } cases[] = {{100, 0.0f, "0"}, {0, -3.14f, "-180"}, {200, 3.14f, "180"}};
        for (const auto& c : cases) {
            slide(angle, c.slider);
            EXPECT_FLOAT_EQ(blur()->convertedValues(kMotion)[1], c.radians) << c.slider;
            EXPECT_EQ(shown->stringValue(), c.degrees) << c.slider;
        }
        drain();
        // Counted after drain(), so late previews of the slides above are already in. Of the steps
        // that follow, the two clicks at the ends of the range change nothing, and the slide to 0
        // adds the one preview expected.
        const std::size_t previews = blur()->previews.size();
        click(palette(kMotion).increaseButtons[1]);
        EXPECT_EQ(angle->doubleValue(), 200.0) << "plus at 200";
        slide(angle, 0);
        drain();
        click(palette(kMotion).decreaseButtons[1]);
        EXPECT_EQ(angle->doubleValue(), 0.0) << "minus at 0";
        EXPECT_EQ(blur()->previews.size(), previews + 1) << "only the slide previewed";
        slide(angle, 100);
        click(palette(kMotion).increaseButtons[1]);
        EXPECT_EQ(shown->stringValue(), "1") << "one plus is one degree";
        drain();
        // One plus moves the slider by 0.556, about 1 / 1.8: from 100 to 100.556, which is 0.556 ×
        // 1.8 ≈ 1 degree, or about 0.01746 radians.
        EXPECT_FLOAT_EQ(float(number(blur()->previews.back()[0], "inputAngle")), 0.556f * 0.0314f);
        click(palette(kMotion).cancelButton);
    });
}

TEST_F(BlurFiltersManagerTest, BoxBlurStopsAtOneAndDiscBlurReachesZero)
{
    runPalette("Box Blur", [&] {
        slide(palette(kBox).sliders[0], 1);
        drain();
        // The slide's own preview is already counted here, so a minus that is refused at the bound
        // has to leave the count as it is.
        const std::size_t previews = blur()->previews.size();
        click(palette(kBox).decreaseButtons[0]);
        EXPECT_EQ(palette(kBox).sliders[0]->doubleValue(), 1.0);
        EXPECT_EQ(blur()->previews.size(), previews);
        click(palette(kBox).cancelButton);
    });
    runPalette("Disc Blur", [&] {
        // Box Blur's chains are still in the list, so the last entry is the one to read for what
        // this opening ran.
        EXPECT_EQ(number(blur()->previews.back()[0], "inputRadius"), 8.0) << "previewed at opening";
        slide(palette(kDisc).sliders[0], 1);
        drain();
        click(palette(kDisc).decreaseButtons[0]);
        EXPECT_EQ(palette(kDisc).sliders[0]->doubleValue(), 0.0);
        drain();
        EXPECT_EQ(number(blur()->previews.back()[0], "inputRadius"), 0.0);
        click(palette(kDisc).cancelButton);
    });
}

TEST_F(BlurFiltersManagerTest, MovingOnlyTheZoomCentrePreviewsAgainAndTheCentreOutlivesTheOpening)
{
    runPalette("Zoom Blur", [&] {
        ZVRopeControl* centre = palette(kZoom).centerView;
        ASSERT_TRUE(centre);
        EXPECT_EQ(centre->layer(), layer) << "attached for editing";
        slide(palette(kZoom).sliders[0], 12);
        drain();
        ASSERT_EQ(blur()->previews.size(), 1u);
        // The amount stays at 12 and the centre alone moves. A check for changes that looked at
        // the slider values and nothing else would skip this preview.
        centre->setRopePosToLayerPoint({5, 7});
        centre->_notifyAboutRopeChange();
        drain();
        ASSERT_EQ(blur()->previews.size(), 2u);
        EXPECT_EQ(number(blur()->previews[1][0], "inputAmount"), 12.0);
        EXPECT_EQ(blur()->previews[1][0]->valueForKey("inputCenter").toVector(), ci::Vector(5, 7));
        EXPECT_EQ(blur()->count("blur_zoom_centerChanged:"), 1);
        click(palette(kZoom).cancelButton);
        EXPECT_EQ(centre->layer(), nullptr) << "detached";
    });
    // The palette was cancelled, yet the moved centre is remembered; cancelling takes back the
    // preview, not the point.
    ASSERT_TRUE(blur()->lastCenterDone(kZoom));
    EXPECT_EQ(*blur()->lastCenterDone(kZoom), ci::Vector(5, 7));
    runPalette("Zoom Blur", [&] {
        // Amount and centre differ across openings: the amount is back at 0 although 12 was
        // previewed, while the centre is still where it was left.
        EXPECT_EQ(blur()->lastDoneValues(kZoom), std::vector<float>{0.0f});
        ASSERT_TRUE(blur()->lastCenterDone(kZoom)) << "kept across openings";
        EXPECT_EQ(*blur()->lastCenterDone(kZoom), ci::Vector(5, 7));
        click(palette(kZoom).okButton);
    });
    ASSERT_EQ(blur()->commits.size(), 1u);
    ASSERT_EQ(blur()->commits[0].size(), 2u);
    // The recorder noted the rectangle before the run and keeps the same filter object in the
    // chain. So the string shows the marker [0 0 0 0], and reading the filter afterwards shows the
    // rectangle the run filled in, 0, 0, 20, 20.
    EXPECT_EQ(blur()->commitCrops[0], "[0 0 0 0]") << "cut to the layer and the canvas";
    EXPECT_EQ(blur()->commits[0][1]->valueForKey("inputRectangle").toVector(), ci::Vector(0, 0, kCanvas, kCanvas));
}

TEST_F(BlurFiltersManagerTest, TheZoomCentreStartsInTheMiddleOfTheVisibleCanvas)
{
    ZVCanvasRopeTarget::install();
    view->setZoom(2.0f);
    view->updateFrameWithNewZoomValue();
    runPalette("Zoom Blur", [&] {
        ZVRopeControl* centre = palette(kZoom).centerView;
        ASSERT_TRUE(centre->targetView());
        const QRectF visible = centre->targetView()->visibleRect();
        // visibleRect() is measured in the zoomed view, where a layer pixel is two units wide, so
        // its middle is halved and then rounded down to a whole pixel: a middle at 25 would give
        // 12.5 and then 12.
        const QPointF middle = visible.center() / 2.0;
        EXPECT_EQ(centre->vector(), ci::Vector(std::floor(middle.x()), std::floor(middle.y())));
        const QPointF p(3, 4);
        EXPECT_EQ(centre->targetView()->mapFromGlobal(centre->targetView()->mapToGlobal(p)), p);
        EXPECT_EQ(centre->targetView()->canvasWindow(), window);
        click(palette(kZoom).cancelButton);
    });
    // The provider is static and would otherwise still be set for the next test, since this
    // fixture's TearDown does not clear it.
    ZVRopeControl::setMainCanvasProvider({});
}

TEST_F(BlurFiltersManagerTest, TheChainsEndWithTheirCropMarkers)
{
    runPalette("Noise Reduction", [&] {
        slide(palette(kNoise).sliders[0], 40);
        slide(palette(kNoise).sliders[1], 50);
        drain();
        ASSERT_FALSE(blur()->previews.empty());
        const Chain& preview = blur()->previews.back();
        ASSERT_EQ(preview.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(preview[0], "inputNoiseLevel")), 0.04f);
        EXPECT_FLOAT_EQ(float(number(preview[0], "inputSharpness")), 1.0f);
        // Previews of this filter carry a different marker from commits, whose [0 0 0 0] stands
        // for the layer and the canvas. This one is replaced by the extent of the chain's input.
        EXPECT_EQ(blur()->previewCrops.back(), "[-2 -2 -2 -2]");
        EXPECT_EQ(preview[1]->valueForKey("inputRectangle").toVector(), ci::Vector(0, 0, kCanvas, kCanvas))
            << "the extent of the chain's input, not of the blur over its wider background";
        click(palette(kNoise).okButton);
    });
    runPalette("Motion Blur", [&] {
        slide(palette(kMotion).sliders[0], 3);
        drain();
        // The preview holds the blur alone. The crop joins the chain for the commit, as the second
        // marker in commitCrops shows.
        ASSERT_EQ(blur()->previews.back().size(), 1u) << "no crop in the preview";
        click(palette(kMotion).okButton);
    });
    ASSERT_EQ(blur()->commits.size(), 2u);
    EXPECT_EQ(blur()->commitCrops, QStringList({"[0 0 0 0]", "[0 0 0 0]"}));
}

TEST_F(BlurFiltersManagerTest, TheTransparentBackgroundFitsTheCanvasOfEachOpening)
{
    runPalette("Noise Reduction", [&] {
        slide(palette(kNoise).sliders[0], 10);
        // One pixel beyond the canvas on each side: the origin moves to −1 and a side of 20
        // becomes 22.
        EXPECT_EQ(blur()->transBackgroundCache().extent(), platform::Rect(-1, -1, kCanvas + 2, kCanvas + 2));
        click(palette(kNoise).okButton);
    });
    EXPECT_FALSE(blur()->transBackgroundCache()) << "OK releases it";

    // The new document becomes the current one and has another size. A background left over from
    // the first would still measure 22 × 22 here instead of 32 × 14.
    openDocument({30, 12});
    runPalette("Motion Blur", [&] {
        slide(palette(kMotion).sliders[0], 2);
        EXPECT_EQ(blur()->transBackgroundCache().extent(), platform::Rect(-1, -1, 32, 14));
        click(palette(kMotion).cancelButton);
    });
    EXPECT_FALSE(blur()->transBackgroundCache()) << "Cancel releases it";
}

TEST_F(BlurFiltersManagerTest, SharpenPassesScaledValuesAndTheRadiusAlonePreviewsAgain)
{
    runPalette("Sharpen Luminance", [&] {
        EXPECT_TRUE(sharpen()->previews.empty());
        slide(sharpen()->palette(0).sliders[0], 50);
        drain();
        ASSERT_EQ(sharpen()->previews.size(), 1u);
        EXPECT_EQ(sharpen()->previews[0][0]->name(), "CISharpenLuminance");
        EXPECT_FLOAT_EQ(float(number(sharpen()->previews[0][0], "inputSharpness")), 1.0f);
        click(sharpen()->palette(0).cancelButton);
    });
    // Both sharpen palettes belong to one manager, so the preview of the first is dropped before
    // those of the second are counted.
    sharpen()->previews.clear();
    runPalette("Unsharp Mask", [&] {
        const auto& unsharp = sharpen()->palette(1);
        // The intensity is set first, 50 passing as 0.5. The radius then changes alone, so the
        // second chain has to differ from the first in the radius and in nothing else.
        slide(unsharp.sliders[1], 50);
        drain();
        slide(unsharp.sliders[0], 7);
        drain();
        ASSERT_EQ(sharpen()->previews.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(sharpen()->previews[0][0], "inputIntensity")), 0.5f);
        EXPECT_EQ(number(sharpen()->previews[1][0], "inputRadius"), 7.0) << "unscaled";
        EXPECT_FLOAT_EQ(float(number(sharpen()->previews[1][0], "inputIntensity")), 0.5f) << "the same intensity";
        click(unsharp.okButton);
    });
    ASSERT_EQ(sharpen()->commits.size(), 1u);
    EXPECT_EQ(sharpen()->commits[0].size(), 1u) << "no crop";
    // The commit's undo step is looked up by name, so the pending actions have to run first.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Unsharp Mask");
}

} // namespace

namespace {

// A layer over another: each preview frame blends the filtered layer over
// the composite kept beneath it, and shows what the whole stack shows.
TEST_F(BlurFiltersManagerTest, PreviewFramesBlendOverTheKeptCompositeBeneath)
{
    auto bottom = IMBitmapLayer::create();
    auto pixels = ZVImageBuffer::initWithSize({kCanvas, kCanvas});
    // Each column and row gets its own value, 0 to 190 in steps of 10, so a backdrop shifted by a
    // single pixel would show when the two frames are compared.
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x) {
            auto* p = static_cast<std::uint8_t*>(pixels->bytes()) + std::size_t(y) * pixels->rowBytes() + 4 * x;
            p[0] = std::uint8_t(10 * x), p[1] = 200, p[2] = std::uint8_t(10 * y), p[3] = 255;
        }
    bottom->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(pixels));
    bottom->setDirty(true);
    document->magickWand().rootLayer()->addSublayer(bottom);
    // At half opacity the layer beneath shows through. Under an opaque layer a wrong backdrop
    // would be hidden and the comparison could not fail.
    layer->setOpacity(50);
    auto* renderer = dynamic_cast<ZVRenderer*>(document->magickWand().renderer());
    ASSERT_TRUE(renderer);
    // Marks the view for display before grabbing it, so each call asks for a new frame rather than
    // the last one.
    const auto frame = [&] {
        view->setNeedsDisplay();
        return view->grabFramebuffer();
    };
    runPalette("Box Blur", [&] {
        frame();
        frame();
        slide(palette(kBox).sliders[0], 3);
        drain();
        const QImage kept = frame();
        ASSERT_FALSE(kept.isNull());
        EXPECT_GT(renderer->_liveEditKeptBackdropCount(), 0u) << "the layers beneath are not composited again";
        // A new mark on the layer beneath drops what was kept.
        bottom->setDirty(true);
        document->magickWand().imageChanged();
        const QImage whole = frame();
        // The count follows the latest frame. Zero shows that this one composited the whole stack,
        // so the equality below sets a kept backdrop against a fresh one and not two kept ones
        // against each other.
        EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
        EXPECT_EQ(kept, whole) << "the same pixels as the whole stack";
        click(palette(kBox).cancelButton);
    });
}

} // namespace

}  // namespace ZVBlurFiltersManagerTest
