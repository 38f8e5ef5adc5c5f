// The Hue and Saturation palette on the real widgets over the adjustments'
// two-layer document: no preview at opening, the channel tabs and the
// sliders, wheel turns and band drags, the step buttons at their limits,
// Reset, OK and Cancel with the canvas's zoom shortcut; and the palette-less
// test identifier "__TEST_HUE__" that turns blues and magentas.

#include "AdjustmentPalettesTestSupport.h"

#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVHSTabView.h"
#include "adjustments/ZVSmartHueController.h"
#include "controls/UmbraSliderCell.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "render/ZVView.h"
#include "window/ZVActionTipAnimator.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <cmath>

namespace ZVHueSaturationPaletteTest {

namespace {

using namespace adjustmentstest;
using Values = ZVImageGroupFiltersManager::HueSaturationValues;

// Shortcuts to the one palette these tests use. The manager records each preview, and the tests
// count those records to tell a change that previews from one that does not. The helpers that act
// on the tabs and the wheel drain the queue afterwards, so follow-up work has run before anything
// is counted.
class HueSaturationPaletteTest : public AdjustmentPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::HueAndSaturation); }
    // Slider 0 is saturation and slider 1 lightness. The value fields and the step buttons use the
    // same indices.
    UmbraSlider* saturation() const { return controls().sliders[0]; }
    UmbraSlider* lightness() const { return controls().sliders[1]; }
    ZVHSControlView* wheel() const { return manager()->new_hs_controls().controlView; }
    std::size_t previews() const { return manager()->previews.size(); }

    void chooseTab(int tag)
    {
        manager()->new_hs_controls().tabView->tabButton(tag)->performClick();
        // Without draining, a preview queued by the tab would escape the count, and "a tab
        // previews nothing" would prove little.
        drain();
    }
    void dragOnWheel(double fromAngle, double toAngle, double radius)
    {
        adjustmentstest::dragOnWheel(wheel(), fromAngle, toAngle, radius);
        drain();
    }
    void expectFields(const char* saturationText, const char* lightnessText)
    {
        // Compares the shown text, not the slider's value, so that a field left stale after a
        // change of channel is caught.
        EXPECT_EQ(controls().valueFields[0]->stringValue(), saturationText);
        EXPECT_EQ(controls().valueFields[1]->stringValue(), lightnessText);
    }
};

TEST_F(HueSaturationPaletteTest, OpensWithoutAPreviewWithTheZoomShortcutOffUntilCancel)
{
    // The shortcut is checked before, during and after the run, so the value at the end is known
    // to be restored and not just unchanged.
    EXPECT_FALSE(view->isZoomOptimizationDisabled());
    runPalette("Hue And Saturation", [&] {
        drain();
        EXPECT_EQ(previews(), 0u);
        EXPECT_EQ(manager()->count("newHS_applyFilter:"), 0);
        // No layer editor means that opening the palette has not put a preview on the layer.
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_TRUE(view->isZoomOptimizationDisabled());
        EXPECT_EQ(wheel()->getHControllType(), ZVHSControlView::HueAndSaturationControll);
        EXPECT_EQ(manager()->new_hs_controls().tabView->selectedTag(), 0);
        EXPECT_EQ(saturation()->minValue(), -100.0);
        EXPECT_EQ(lightness()->maxValue(), 100.0);
        expectFields("0", "0");
        EXPECT_EQ(manager()->new_hs_lastDone(), Values{});
        // Channel 5 is Blues. The four hues are the outer start, inner start, inner end and outer
        // end of its band around 240 degrees.
        EXPECT_EQ(manager()->new_hs_lastDoneRanges()[5], (std::array<float, 4>{195, 225, 255, 285}));
        // With neutral settings the hue table maps each sampled degree to itself, including the
        // last entry, 359.
        for (int i : {0, 120, 359})
            EXPECT_EQ(ZVSmartHueController::sharedInstance().hueFinal()[std::size_t(i)], float(i));
        zvtest::saveScreenshot(controls().panel->grab().toImage(), QStringLiteral("hue_saturation_palette"));
        click(controls().cancelButton);
    });
    EXPECT_FALSE(view->isZoomOptimizationDisabled());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(HueSaturationPaletteTest, SlidersSetTheSelectedChannelAndATabShowsItsValuesWithoutAPreview)
{
    runPalette("Hue And Saturation", [&] {
        // A fractional position is used on purpose: the slider's -20.4 has to reach the wheel and
        // the field as -20.
        slide(saturation(), -20.4);
        drain();
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(wheel()->satForChannel(0), -20.0f) << "rounded";
        expectFields("-20", "0");

        chooseTab(3);
        EXPECT_EQ(saturation()->doubleValue(), 0.0);
        EXPECT_EQ(previews(), 1u) << "a tab previews nothing";
        slide(saturation(), 40);
        slide(lightness(), -15);
        drain();
        // One preview for Master's slider, none for the tab, and one for each of the two slides on
        // Greens.
        EXPECT_EQ(previews(), 3u);
        // Going through all the channels shows that a slider writes to the selected channel and
        // leaves the others alone.
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(wheel()->satForChannel(c), c == 3 ? 40.0f : c == 0 ? -20.0f : 0.0f) << c;
            EXPECT_EQ(wheel()->lghForChannel(c), c == 3 ? -15.0f : 0.0f) << c;
        }
        // The values lie flat, three to a channel: hue, saturation, lightness. Greens, channel 3,
        // therefore starts at 9, with its saturation at 10 and its lightness at 11.
        const Values& done = manager()->new_hs_lastDone();
        EXPECT_EQ(done[1], -20.0f);
        EXPECT_EQ(done[3 * 3 + 1], 40.0f);
        EXPECT_EQ(done[3 * 3 + 2], -15.0f);
        // Hue 120 lies in the middle of Greens, so the channel counts in full there: 40 from
        // Greens plus -20 from Master gives 20.
        EXPECT_EQ(ZVSmartHueController::sharedInstance().satFinal()[120], 20.0f) << "Greens and Master added";

        // Back on Master the sliders must show Master's own values again, and showing them must
        // not count as a change.
        chooseTab(0);
        EXPECT_EQ(saturation()->doubleValue(), -20.0);
        EXPECT_EQ(lightness()->doubleValue(), 0.0);
        expectFields("-20", "0");
        EXPECT_EQ(previews(), 3u);
        click(controls().cancelButton);
    });
}

TEST_F(HueSaturationPaletteTest, AWheelTurnAndABandDragPreview)
{
    runPalette("Hue And Saturation", [&] {
        // Red's knob at the right, turned counter-clockwise: hues grow.
        dragOnWheel(90, 60, ZVHSControlView::kKnobTrackRadius);
        ASSERT_GE(previews(), 1u) << "each step of the drag";
        const float shift = manager()->new_hs_lastDone()[0];
        // The drag covers 30 degrees. The tolerance leaves room for mouse positions that fall on
        // whole pixels.
        EXPECT_NEAR(shift, 30.0f, 2.0f);
        // The wheel keeps its turn with the opposite sign, and the filter gets it negated and
        // rounded to whole degrees.
        EXPECT_EQ(shift, std::round(-wheel()->hueForChannel(0)));
        // Master's shift applies to every hue, so entry 100 simply moves by it.
        EXPECT_EQ(ZVSmartHueController::sharedInstance().hueFinal()[100], 100.0f + shift);

        // Greens' outer left handle (hue 75, view angle 15) moved to hue 85.
        chooseTab(3);
        // Taken after the tab change, so the comparison below counts previews of the band drag
        // alone.
        const std::size_t turned = previews();
        // View angle and hue add up to 90 here: angle 15 is hue 75, and angle 5 is hue 85.
        dragOnWheel(15, 5, ZVHSControlView::kRangeHandleRadius);
        EXPECT_GT(previews(), turned);
        const std::array<float, 4> greens = manager()->new_hs_lastDoneRanges()[3];
        EXPECT_NE(greens[0], 75.0f);
        // The exact hue depends on the pixels the drag hits, so the test asks that the filter used
        // the wheel's own value for handle 0 of channel 3.
        EXPECT_EQ(greens[0], wheel()->getRangeIndex(0, 3));
        EXPECT_EQ(manager()->new_hs_lastDone()[0], shift) << "Master kept";
        click(controls().cancelButton);
    });
}

TEST_F(HueSaturationPaletteTest, StepsMoveByOneAndStopAtTheLimitsWithoutAPreview)
{
    // Slider index 0 is saturation and 1 is lightness, the same order as in the palette's lists.
    const auto button = [&](bool increase, int slider) {
        const auto& buttons = increase ? controls().increaseButtons : controls().decreaseButtons;
        return buttons[std::size_t(slider)];
    };
    runPalette("Hue And Saturation", [&] {
        // In these tags the tens digit is the slider counted from one and the last digit is 1 for
        // up or 0 for down: 11 raises saturation, 20 lowers lightness.
        EXPECT_EQ(button(true, 0)->tag(), 11);
        EXPECT_EQ(button(false, 1)->tag(), 20);
        click(button(true, 0));
        drain();
        EXPECT_EQ(saturation()->doubleValue(), 1.0);
        EXPECT_EQ(wheel()->satForChannel(0), 1.0f);
        ASSERT_EQ(previews(), 1u);
        // Each slider is pushed past one end and then stepped back. At 100 the up button changes
        // nothing and the down button gives 99; at -100 the roles swap and the result is -99.
        for (const auto& [slider, limit] : {std::pair{saturation(), 100.0}, {lightness(), -100.0}}) {
            slide(slider, limit);
            drain();
            // Counted after the slide has settled, so a preview after this point belongs to a
            // button.
            const std::size_t before = previews();
            const bool up = limit > 0;
            click(button(up, slider == saturation() ? 0 : 1));
            drain();
            EXPECT_EQ(slider->doubleValue(), limit);
            // A step that cannot move the value must not cost a preview.
            EXPECT_EQ(previews(), before) << limit;
            click(button(!up, slider == saturation() ? 0 : 1));
            drain();
            EXPECT_EQ(slider->doubleValue(), limit - (up ? 1 : -1));
            EXPECT_EQ(previews(), before + 1) << limit;
        }
        expectFields("99", "-99");
        click(controls().cancelButton);
    });
}

TEST_F(HueSaturationPaletteTest, ResetPreviewsTheNeutralSettingsUnlessAlreadyShown)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Hue And Saturation", [&] {
        click(controls().resetButton);
        drain();
        EXPECT_EQ(previews(), 0u) << "neutral already";
        // The changes are made on channel 5, so Reset also has to bring the row back to Master,
        // and not just clear the visible sliders.
        chooseTab(5);
        slide(lightness(), 30);
        dragOnWheel(90, 120, ZVHSControlView::kKnobTrackRadius);
        const std::size_t changed = previews();
        // At least one preview for the slider and one for the drag. The number of drag steps is
        // left open.
        ASSERT_GE(changed, 2u);
        click(controls().resetButton);
        drain();
        // Reset clears several values at once, yet previews a single time.
        EXPECT_EQ(previews(), changed + 1);
        EXPECT_EQ(manager()->new_hs_controls().tabView->selectedTag(), 0);
        EXPECT_EQ(manager()->new_hs_lastDone(), Values{});
        expectFields("0", "0");
        const QImage shown = rendered(previewImage());
        ASSERT_EQ(shown.width(), kSide);
        // Only the hue's rounding through 359 columns.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < 4 * kSide; ++x)
                EXPECT_NEAR(shown.constScanLine(y)[x], before[std::size_t(y * 4 * kSide + x)], 2) << x / 4 << "," << y;
        click(controls().cancelButton);
    });
}

TEST_F(HueSaturationPaletteTest, OKCommitsTheLastPreviewInOneStepAndTurnsTheZoomShortcutBackOn)
{
    const std::vector<std::uint8_t> before = bytes();
    // The lower layer is recorded as well, to show that the commit touches just the edited one.
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    QImage shown;
    runPalette("Hue And Saturation", [&] {
        dragOnWheel(90, 30, ZVHSControlView::kKnobTrackRadius);
        slide(saturation(), 60);
        drain();
        ASSERT_GE(previews(), 2u);
        // The image must be taken before OK, while the preview still exists.
        shown = rendered(previewImage());
        // Read by nothing until a check: OK does not read the controls again.
        wheel()->setWorkLightness(-80);
        click(controls().okButton);
    });
    // The end of the commit is queued, so it has to run before the shortcut and the layer are
    // checked.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(view->isZoomOptimizationDisabled());
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0].front()->name(), "ZV_CIF_HueSaturationBig");
    // Passed in as an extra check on single pixels: neither a hue turn nor more saturation may
    // tint a pixel whose source has equal red, green and blue.
    expectCommitOfPreview(shown, "Hue And Saturation", before, under, [&](int x, int y, const std::uint8_t* p) {
        const auto c = colourAt(x, y);
        if (c[0] == c[1] && c[1] == c[2])
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y << ": grey stays grey";
    });
}

TEST_F(HueSaturationPaletteTest, CancelLeavesTheLayerAndTurnsTheZoomShortcutBackOn)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Hue And Saturation", [&] {
        // Full desaturation makes a strong preview, so a trace of it left in the layer would show
        // in the byte comparison.
        slide(saturation(), -100);
        drain();
        ASSERT_EQ(previews(), 1u);
        click(controls().cancelButton);
    });
    // Checked straight after the palette closes, with no pending actions run first.
    EXPECT_FALSE(view->isZoomOptimizationDisabled());
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_FALSE(undo().canUndo());
}

// The palette-less manager's test path.
class TestHueIdentifier : public AdjustmentPaletteFixture {
protected:
    void TearDown() override
    {
        AdjustmentPaletteFixture::TearDown();
        // The run's tip lies over a window that is gone.
        ZVActionTipAnimator::releaseSharedAnimator();
    }
};

TEST_F(TestHueIdentifier, TurnsTheBluesAndMagentasInOneUndoStep)
{
    // Opaque colours (R, G, B) along the top row, and what they become.
    const struct {
        // The half-weight row can be followed by hand: the falling side runs from 285 back to 255,
        // so hue 270.1 weighs (285 - 270.1) / 30 = 0.496, and a turn of 180 * 0.496 = 89.3 degrees
        // takes it down to 180.8.
        std::array<int, 3> colour, expected;
    } cases[] = {
        {{0, 0, 255}, {255, 255, 0}},     // blue to yellow
        {{255, 0, 255}, {0, 255, 0}},     // magenta to green
        {{128, 0, 255}, {0, 251, 255}},   // hue 270.1 on the blues' falling side: weight 0.496, to 180.8
        {{255, 0, 0}, {255, 0, 0}},       // red
        {{0, 255, 0}, {0, 255, 0}},       // green
        {{0, 255, 255}, {0, 255, 255}},   // cyan, at the blues' edge
        {{100, 100, 100}, {100, 100, 100}},
    };
    auto buffer = ZVImageBuffer::initWithSize({kSide, kSide});
    // Everything starts as opaque white, so pixels outside the listed colours have a known value
    // that a hue turn must not change.
    std::memset(buffer->bytes(), 255, std::size_t(buffer->rowBytes()) * kSide);
    auto* row = static_cast<std::uint8_t*>(buffer->bytes());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        std::uint8_t* p = row + 4 * k;
        // The buffer stores blue, green, red, alpha, while the table lists red, green, blue, so
        // the indices run backwards here and in the checks below.
        p[0] = std::uint8_t(cases[k].colour[2]), p[1] = std::uint8_t(cases[k].colour[1]);
        p[2] = std::uint8_t(cases[k].colour[0]), p[3] = 255;
    }
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    layer->setDirty(true);
    // Recorded after the new pixels are in place, because this is the state that undo has to bring
    // back.
    const std::vector<std::uint8_t> before = bytes();

    // No menu offers it: straight to the manager, with the undo name the
    // filters controller gives every run.
    controller->setUndoLastName(controller->localizedNameForFilterID(QStringLiteral("__TEST_HUE__")));
    ZVPalleteLessFiltersManager manager;
    manager.applyFilter(QStringLiteral("__TEST_HUE__"));
    // Both the queued work and the pending run loop actions must finish before the result is read.
    drain();
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(manager.isThreadDone()) << "the end step ran";
    const std::vector<std::uint8_t> out = bytes();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::uint8_t* p = out.data() + 4 * k;
        EXPECT_NEAR(p[2], cases[k].expected[0], 3) << k;
        EXPECT_NEAR(p[1], cases[k].expected[1], 3) << k;
        EXPECT_NEAR(p[0], cases[k].expected[2], 3) << k;
        EXPECT_EQ(p[3], 255) << k;
    }
    // The offset skips the top row, kSide pixels of four bytes, and compares all the rows below
    // it.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4 * kSide, out.end()),
              std::vector<std::uint8_t>(before.begin() + 4 * kSide, before.end()))
        << "white stays";
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "__TEST_HUE__");
    undo().undo();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo()) << "one step";
}

} // namespace

}  // namespace ZVHueSaturationPaletteTest
