// The Color Balance palette on the real widgets over the adjustments' two-
// layer document: the curves its nine values make in the shared calculator,
// the slope tables, the range chooser and its views, the step buttons, the
// value fields, Reset, OK and Cancel.
#include "AdjustmentPalettesTestSupport.h"

#include "adjustments/ZVCValuesCalculator.h"
#include "controls/ZVPlatformMatrix.h"

#include <QTest>

#include <cmath>

namespace ZVColorBalanceTest {

namespace {

using namespace adjustmentstest;

// The palette stores nine values at index 3 * range + axis, with ranges 0 shadows, 1 midtones, 2
// highlights and axes 0 red, 1 green, 2 blue. So index 3 is midtones red and index 8 is highlights
// blue. The tests work inside the callback given to runPalette, while the palette is open.
class ColorBalanceTest : public AdjustmentPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::ColorBalance); }
    // The same three sliders serve all three ranges, so what a slider's value means depends on the
    // range chosen at that moment.
    UmbraSlider* slider(int axis) const { return controls().sliders[std::size_t(axis)]; }

    // A click on the chooser's cell of the range.
    void chooseRange(int range)
    {
        // The click goes through the chooser's own mouse handling, so the cell tracking and the
        // range action are tested along with the palette.
        ZVPlatformMatrix* chooser = manager()->colorbalance_controls().rangeChooser;
        QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->cellFrameAtRow(0, range).center().toPoint());
    }

    // Each range's three values through the chooser and the sliders, a
    // preview following each change.
    void setValues(const std::array<int, 9>& values)
    {
        // Leaves the chooser on highlights, the last range visited. A caller that goes on with
        // another range must choose it again.
        for (int range = 0; range < 3; ++range) {
            chooseRange(range);
            for (int axis = 0; axis < 3; ++axis) {
                slide(slider(axis), values[std::size_t(3 * range + axis)]);
                // Draining after each slide lets the preview for that value run before the next
                // value is set. A value the slider already holds brings no new preview.
                drain();
            }
        }
    }

    // This is a reference into the one shared calculator, so it shows the curves of the latest
    // calculation. Read it after the change has been drained and before the next one.
    static const ZVCurveChannel& curve(int channel) { return ZVCValuesCalculator::sharedInstance().channel(channel); }
    static float yAt(const ZVCurveChannel& channel, float x)
    {
        // The match on x is exact, so x must be one of the curve's control points; nothing is
        // interpolated. A missing point records a failure, and the NAN returned equals no expected
        // number, so the caller's own check fails too.
        for (const ZVCurvePoint& point : channel.points)
            if (point.x == x)
                return point.y;
        ADD_FAILURE() << "no point at " << x;
        return NAN;
    }
    static void expectIdentity(const ZVCurveChannel& channel, const char* what)
    {
        // ASSERT leaves this helper at once on a wrong count, so front() and back() below are not
        // reached with an empty list.
        ASSERT_EQ(channel.points.size(), 27u) << what;
        for (const ZVCurvePoint& point : channel.points)
            EXPECT_EQ(point.y, point.x) << what;
        EXPECT_EQ(channel.points.front().x, 0.0f) << what;
        EXPECT_EQ(channel.points.back().x, 255.0f) << what;
    }
};

TEST_F(ColorBalanceTest, TheNineValuesMakeTheCurvesOfTheirRanges)
{
    // Used by each row whose values should cancel out, and run over all four channels, the
    // composite as well as the three colours.
    const auto everyCurveTheIdentity = [] {
        for (int channel = 0; channel < 4; ++channel)
            expectIdentity(curve(channel), "channel");
    };
    // Shadows, midtones and highlights, each red, green and blue.
    const struct {
        const char* name;
        std::array<int, 9> values;
        // Runs while the palette is still open, straight after the row's values have been applied.
        std::function<void()> check;
    } cases[] = {
        {"all 0 after a move",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         everyCurveTheIdentity},
        {"shadows red +20",
         {20, 0, 0, 0, 0, 0, 0, 0, 0},
         [] {
             // A shadow value does not move its own colour. Each channel's black end sits at the
             // largest of the three values minus its own: red 20 - 20 = 0, green and blue 20 - 0 =
             // 20. With all three at +20 the differences are 0, which is why the next row expects
             // the identity.
             EXPECT_EQ(curve(ZVCurveRed).points.front().x, 0.0f);
             for (int channel : {ZVCurveGreen, ZVCurveBlue}) {
                 const ZVCurveChannel& c = curve(channel);
                 EXPECT_EQ(c.points.front().x, 20.0f);
                 EXPECT_EQ(c.points.front().y, 0.0f);
                 EXPECT_EQ(c.points.back().x, 255.0f);
                 // The straight line from (20, 0) to (255, 255), not rounded.
                 EXPECT_FLOAT_EQ(yAt(c, 30), 10.0f * 255.0f / 235.0f);
                 // Entries at and below the black end are held at 0 and do not follow the line to
                 // negative values.
                 EXPECT_EQ(c.table[20], 0.0f);
                 EXPECT_EQ(c.table[10], 0.0f);
             }
         }},
        {"all shadows +20",
         {20, 20, 20, 0, 0, 0, 0, 0, 0},
         everyCurveTheIdentity},
        {"highlights red +30",
         {0, 0, 0, 0, 0, 0, 30, 0, 0},
         [] {
             // The white ends work from the smallest value: red moves to 255 - (30 - 0) = 225,
             // while green and blue, which hold the smallest, stay at 255.
             EXPECT_EQ(curve(ZVCurveRed).points.back().x, 225.0f);
             EXPECT_EQ(curve(ZVCurveRed).points.back().y, 255.0f);
             EXPECT_EQ(curve(ZVCurveGreen).points.back().x, 255.0f);
             EXPECT_EQ(curve(ZVCurveBlue).points.back().x, 255.0f);
         }},
        {"midtones red +40",
         {0, 0, 0, 40, 0, 0, 0, 0, 0},
         [] {
             // The numbers fit a move of 40 percent from x towards the slope tables' entries. For
             // 130 the plus table has 182, and 130 + 0.4 * 52 = 150.8 gives 151. The minus table
             // has 66, and 130 - 0.4 * 64 = 104.4 gives the composite's 104.
             EXPECT_EQ(yAt(curve(ZVCurveRed), 130), 151.0f);
             EXPECT_EQ(curve(ZVCurveRed).table[130], 151.0f);
             EXPECT_EQ(yAt(curve(ZVCurveComposite), 130), 104.0f);
             EXPECT_EQ(curve(ZVCurveComposite).points.size(), 27u);
         }},
        {"all midtones +50",
         {0, 0, 0, 50, 50, 50, 0, 0, 0},
         everyCurveTheIdentity},
        {"reversed ends",
         {-100, 100, 100, 0, 0, 0, 100, -100, -100},
         [] {
             // Red's black end would be at 100 - (-100) = 200 and its white end at 255 - 200 = 55,
             // so the ends pass each other. The curve then becomes a vertical step at 55 made of
             // two points with the same x.
             const ZVCurveChannel& red = curve(ZVCurveRed);
             // Must hold before the two points are indexed.
             ASSERT_EQ(red.points.size(), 2u);
             EXPECT_EQ(red.points[0].x, 55.0f);
             EXPECT_EQ(red.points[0].y, 0.0f);
             EXPECT_EQ(red.points[1].x, 55.0f);
             EXPECT_EQ(red.points[1].y, 255.0f);
             // The step lies between entries 54 and 55; x = 55 itself already counts as white.
             EXPECT_EQ(red.table[54], 0.0f);
             EXPECT_EQ(red.table[55], 255.0f);
             EXPECT_EQ(red.table[255], 255.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runPalette("Color Balance", [&] {
            // A move away first, so that the values wanted differ from the last preview.
            slide(slider(0), 7);
            drain();
            setValues(c.values);
            // The empty braces make nine zeros, so this branch is for the first row alone.
            // setValues has left the chooser on highlights, so midtones are chosen again before
            // red is put at 0.
            if (c.values == std::array<int, 9>{}) {
                chooseRange(1);
                slide(slider(0), 0);
                drain();
            }
            // Shows that the calculator's curves belong to the values now stored. Without it a
            // check could read the curves of an earlier preview.
            ASSERT_EQ(manager()->colorbalance_lastApplied(), manager()->colorbalance_values());
            c.check();
            click(controls().cancelButton);
        });
    }
}

TEST_F(ColorBalanceTest, SlopeTablesFollowTheirRulesAndExceptions)
{
    // The manager does not exist until a palette has been opened, so one is opened and cancelled
    // when needed. The casts to void give both branches of the conditional the same type.
    manager() ? void() : runPalette("Color Balance", [&] { click(controls().cancelButton); });
    const std::array<int, 256>& minus = manager()->colorbalance_slope1_100Minus();
    const std::array<int, 256>& plus = manager()->colorbalance_slope1_100Plus();
    // The plus table's entries 1 to 27, so entry i is start[i - 1]. They stay well below the
    // square root rule, which would already give 16 for entry 1 where the table has 4.
    const int start[27] = {4, 8, 12, 16, 19, 23, 26, 30, 33, 37, 40, 43, 46, 49,
                           52, 55, 58, 61, 64, 66, 69, 71, 73, 76, 78, 80, 82};
    for (int i = 0; i < 256; ++i) {
        // The minus rule is i * i / 255 rounded to the nearest whole number, so 128 gives 64.25
        // and then 64. The three exceptions are each one away from it: 41 gives 6.59, yet the
        // entry is 6 and not 7.
        int expectedMinus = int(std::floor(i * i / 255.0 + 0.5));
        if (i == 41)
            expectedMinus = 6;
        else if (i == 155)
            expectedMinus = 95;
        else if (i == 183)
            expectedMinus = 132;
        EXPECT_EQ(minus[std::size_t(i)], expectedMinus) << "minus " << i;
        // The plus rule is the square root of 255 * i, rounded: 64 gives 127.7 and then 128.
        int expectedPlus = int(std::floor(std::sqrt(255.0 * i) + 0.5));
        if (i >= 1 && i <= 27)
            expectedPlus = start[i - 1];
        // Single entries one away from the rounded root: 29 gives 85.99 but holds 85, and 90 gives
        // 151.49 but holds 152.
        for (const auto& [entry, value] : {std::pair{29, 85}, {90, 152}, {96, 157}, {117, 172}, {138, 187}, {153, 197}})
            if (i == entry)
                expectedPlus = value;
        EXPECT_EQ(plus[std::size_t(i)], expectedPlus) << "plus " << i;
    }
    // Written as plain numbers, so that a slip in the formulas above cannot hide. Entry 28 is the
    // first one after the listed start.
    const struct {
        int entry, minus, plus;
    } samples[] = {{0, 0, 0}, {28, 3, 84}, {64, 16, 128}, {128, 64, 181}, {192, 145, 221}, {255, 255, 255}};
    for (const auto& s : samples) {
        EXPECT_EQ(minus[std::size_t(s.entry)], s.minus) << s.entry;
        EXPECT_EQ(plus[std::size_t(s.entry)], s.plus) << s.entry;
    }
}

TEST_F(ColorBalanceTest, OpensOnMidtonesWithoutAPreviewAndTheRangeChooserPutsEachRangeBack)
{
    runPalette("Color Balance", [&] {
        const auto& views = manager()->colorbalance_controls().rangeViews;
        EXPECT_TRUE(manager()->previews.empty());
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_EQ(manager()->colorbalance_selectedRange(), 1);
        EXPECT_EQ(manager()->colorbalance_controls().rangeChooser->selectedTag(), 1);
        EXPECT_TRUE(!views[0]->isVisible() && views[1]->isVisible() && !views[2]->isVisible());
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(controls().valueFields[std::size_t(axis)]->stringValue(), "0");

        // The field cuts the fraction off towards zero, so 30.8 shows 30 and -12.9 shows -12. The
        // slider and the stored value keep the fraction, as the checks after changing back show.
        slide(slider(0), 30.8);
        EXPECT_EQ(controls().valueFields[0]->stringValue(), "30");
        drain();
        ASSERT_EQ(manager()->previews.size(), 1u);
        EXPECT_EQ(manager()->previews[0][0]->name(), "ZVCurvesFilter");
        EXPECT_TRUE(manager()->previews[0][0]->valueForKey("rezImage").toImage());
        chooseRange(0);
        EXPECT_TRUE(views[0]->isVisible() && !views[1]->isVisible());
        EXPECT_EQ(slider(0)->doubleValue(), 0.0) << "the shadows' values";
        slide(slider(1), -12.9);
        EXPECT_EQ(controls().valueFields[1]->stringValue(), "-12");
        drain();
        EXPECT_EQ(manager()->previews.size(), 2u);
        chooseRange(1);
        drain();
        EXPECT_EQ(manager()->previews.size(), 2u) << "a range shown previews nothing";
        EXPECT_FLOAT_EQ(slider(0)->floatValue(), 30.8f);
        EXPECT_EQ(slider(1)->doubleValue(), 0.0);
        chooseRange(0);
        EXPECT_FLOAT_EQ(slider(1)->floatValue(), -12.9f);

        // Outside 0 to 2: the sliders and views stay, moves are not stored.
        const auto stored = manager()->colorbalance_values();
        // Called directly because the chooser has no cell for 5. The selected range takes the
        // number even though no range answers to it.
        manager()->colorBalance_changeRange(5);
        EXPECT_EQ(manager()->colorbalance_selectedRange(), 5);
        EXPECT_TRUE(views[0]->isVisible() && !views[1]->isVisible() && !views[2]->isVisible());
        slide(slider(2), 60);
        drain();
        EXPECT_EQ(manager()->colorbalance_values(), stored);
        EXPECT_EQ(manager()->previews.size(), 2u);
        chooseRange(2);
        // Choosing a real range loads its stored value, so the 60 set under range 5 is gone from
        // the slider.
        EXPECT_EQ(slider(2)->doubleValue(), 0.0);
        slide(slider(2), 60);
        drain();
        EXPECT_EQ(manager()->colorbalance_values()[8], 60.0f);
        EXPECT_EQ(manager()->previews.size(), 3u);
        click(controls().cancelButton);
    });
}

TEST_F(ColorBalanceTest, StepButtonsMoveTheirSliderByOneWithinTheLimits)
{
    runPalette("Color Balance", [&] {
        const auto& c = controls();
        for (int axis = 0; axis < 3; ++axis) {
            // The tens digit names the slider, counted from 1, and the last digit the direction:
            // 10 and 11 for red, 20 and 21 for green, 30 and 31 for blue.
            EXPECT_EQ(c.decreaseButtons[std::size_t(axis)]->tag(), 10 * (axis + 1));
            EXPECT_EQ(c.increaseButtons[std::size_t(axis)]->tag(), 10 * (axis + 1) + 1);
            click(c.increaseButtons[std::size_t(axis)]);
            click(c.increaseButtons[std::size_t(axis)]);
            click(c.decreaseButtons[std::size_t(axis)]);
            EXPECT_EQ(slider(axis)->doubleValue(), 1.0) << axis;
            drain();
        }
        // The palette opens on midtones, so the steps land in indexes 3 to 5.
        EXPECT_EQ(manager()->colorbalance_values()[3], 1.0f);
        EXPECT_EQ(manager()->colorbalance_values()[5], 1.0f);
        // Any tag of a slider's ten; none outside them.
        manager()->colorBalance_adjustButtonAction(17);
        manager()->colorBalance_adjustButtonAction(26);
        EXPECT_EQ(slider(0)->doubleValue(), 2.0);
        EXPECT_EQ(slider(1)->doubleValue(), 0.0);
        drain();
        const int actions = manager()->count("colorBalance_sliderAction:");
        for (int tag : {0, 9, 40, 41, -11})
            manager()->colorBalance_adjustButtonAction(tag);
        EXPECT_EQ(manager()->count("colorBalance_sliderAction:"), actions + 5) << "the slider action with nil";
        EXPECT_EQ(slider(0)->doubleValue(), 2.0);
        EXPECT_EQ(slider(1)->doubleValue(), 0.0);
        EXPECT_EQ(slider(2)->doubleValue(), 1.0);

        slide(slider(0), 100);
        slide(slider(2), -100);
        drain();
        // Counted after the drain, so that the previews of the two slides are not taken for
        // previews of the clicks.
        const std::size_t previews = manager()->previews.size();
        click(c.increaseButtons[0]);
        click(c.decreaseButtons[2]);
        EXPECT_EQ(slider(0)->doubleValue(), 100.0);
        EXPECT_EQ(slider(2)->doubleValue(), -100.0);
        EXPECT_EQ(c.valueFields[2]->stringValue(), "-100");
        drain();
        EXPECT_EQ(manager()->previews.size(), previews) << "nothing changed";
        click(c.cancelButton);
    });
}

TEST_F(ColorBalanceTest, ResetPreviewsTheUnchangedImage)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Color Balance", [&] {
        setValues({10, -30, 0, 45, 0, -20, 0, 0, 35});
        const std::size_t previews = manager()->previews.size();
        ASSERT_GT(previews, 0u);
        const QImage changed = rendered(previewImage());
        // The size is checked first because std::equal is given no end for the image's bytes.
        ASSERT_EQ(changed.width(), kSide);
        EXPECT_FALSE(std::equal(before.begin(), before.end(), changed.constBits())) << "a changed image first";
        click(controls().resetButton);
        EXPECT_EQ(manager()->colorbalance_values(), ZVImageGroupFiltersManager::ColorBalanceValues{});
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(slider(axis)->doubleValue(), 0.0);
            EXPECT_EQ(controls().valueFields[std::size_t(axis)]->stringValue(), "0");
        }
        // Checked before any drain: Reset makes its preview at once, and exactly one for all nine
        // values.
        ASSERT_EQ(manager()->previews.size(), previews + 1);
        const QImage shown = rendered(previewImage());
        ASSERT_EQ(shown.width(), kSide);
        // Rows are read through constScanLine because a QImage row may be padded, while the saved
        // bytes are packed at 4 * kSide a row. A difference of 1 is allowed for rounding in the
        // render.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < 4 * kSide; ++x)
                EXPECT_NEAR(shown.constScanLine(y)[x], before[std::size_t(y * 4 * kSide + x)], 1) << x / 4 << "," << y;
        drain();
        click(controls().cancelButton);
    });
}

TEST_F(ColorBalanceTest, OKCommitsOneStepEqualToTheLastPreview)
{
    const std::vector<std::uint8_t> before = bytes();
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    QImage shown;
    runPalette("Color Balance", [&] {
        // Highlights red +30: red's white end at 225, a straight red curve.
        chooseRange(2);
        slide(slider(0), 30);
        drain();
        // Taken while the palette is open, to be compared with what OK commits.
        shown = rendered(previewImage());
        click(controls().okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0][0]->name(), "ZVCurvesFilter");
    expectCommitOfPreview(shown, "Color Balance", before, under, [&](int x, int y, const std::uint8_t* p) {
        const auto c = colourAt(x, y);
        // The exact arithmetic below is for opaque pixels, whose stored bytes are the colour
        // itself and not the colour times alpha. For example, red 180 becomes 204, and red above
        // 225 stops at 255.
        if (c[3] != 255)
            return;
        // B, G, R: red scaled by 255 / 225 up to white, green and blue kept.
        EXPECT_NEAR(p[2], std::min(255.0, std::round(c[0] * 255.0 / 225.0)), 1) << x << "," << y;
        EXPECT_EQ(p[1], c[1]) << x << "," << y;
        EXPECT_EQ(p[0], c[2]) << x << "," << y;
        EXPECT_EQ(p[3], 255);
    });
}

TEST_F(ColorBalanceTest, CancelAfterPreviewsLeavesTheLayerAsItWas)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Color Balance", [&] {
        setValues({0, 40, 0, -60, 20, 0, 0, 0, -15});
        EXPECT_TRUE(previewImage());
        EXPECT_EQ(manager()->lastOperationLayer(), layer);
        click(controls().cancelButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    // Four of the nine values differ from 0, which is enough to pass this bound.
    EXPECT_GT(manager()->previews.size(), 2u);
    EXPECT_TRUE(manager()->commits.empty());
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_EQ(manager()->lastOperationLayer(), nullptr);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(controls().panel->isVisible());
}

} // namespace

}  // namespace ZVColorBalanceTest
