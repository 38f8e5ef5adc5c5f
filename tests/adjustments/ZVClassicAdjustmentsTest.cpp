// Channel Mixer, the classic Hue and Saturation and the classic Colorize on
// their real palettes over the adjustments' two-layer document: the mixer's
// rows per channel, its value fields and steps, the constant against alpha;
// the classic palettes' defaults, fields and steps; and the pixels each
// leaves after OK against references worked out here.
#include "AdjustmentPalettesTestSupport.h"

#include "app/ZVShellServices.h"
#include "ci/Filter.h"
#include "controls/ZVPlatformMatrix.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace ZVClassicAdjustmentsTest {

namespace {

using namespace adjustmentstest;

// An unpremultiplied colour, 0 to 1, and its alpha.
struct Colour {
    // Expected colours may leave 0 to 1; expectCommitted clamps them before it compares.
    double r, g, b, a;
};

// Tests drive a palette inside the runPalette callback: move sliders with slide(), call drain()
// before counting previews, then click OK or Cancel. What OK leaves in the layer is checked after
// runPalette returns, once the pending run loop actions have run.
class ClassicAdjustmentsTest : public ForegroundPaletteFixture {
protected:

    const ZVEffectFilterManager::Palette& mixer() const { return palette(Block::ChannelMixer); }
    const ZVEffectFilterManager::Palette& hueSat() const { return palette(Block::ClassicHueAndSaturation); }
    const ZVEffectFilterManager::Palette& colorize() const { return palette(Block::ClassicColorize); }
    // A running count of the preview chains the manager has recorded. Tests that loop over cases
    // clear the list, so that a later case cannot pass on an earlier one's preview.
    std::size_t previews() const { return manager()->previews.size(); }
    static Colour inputAt(int x, int y)
    {
        const auto c = colourAt(x, y);
        return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
    }

    // Clicks the real chooser cell, so the control's wiring to the manager is tested too. Columns
    // 0, 1 and 2 are red, green and blue.
    void chooseChannel(int channel)
    {
        ZVPlatformMatrix* chooser = manager()->colmix_controls().channelChooser;
        QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->cellFrameAtRow(0, channel).center().toPoint());
    }
    QStringList mixerFields() const
    {
        // Texts in slider order: the red, green and blue shares, then the constant.
        QStringList fields;
        for (UmbraTextField* field : mixer().valueFields)
            fields << field->stringValue();
        return fields;
    }

    // After OK: one undo step of the name, equal to the shown preview, each
    // pixel's unpremultiplied colour within `tolerance` levels of `expected`.
    void expectCommitted(const QImage& shown, const char* name, const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& under, const std::function<Colour(int, int)>& expected,
                         int tolerance)
    {
        // The pending actions have to run first, as the commit is examined straight after.
        platform::RunLoop::runPendingActionsForTesting();
        // The bytes at p are in blue, green, red, alpha order, hence p[2 - k] for channel k.
        expectCommitOfPreview(shown, name, before, under, [&](int x, int y, const std::uint8_t* p) {
            const Colour e = expected(x, y);
            // Uses the alpha found in the result to premultiply, so an alpha off by one level is
            // not counted again in the colours. The clamp comes first: a blue of 1.4 at alpha 0.5
            // is expected as 0.5·255, not 0.7·255.
            const double a = p[3] / 255.0;
            EXPECT_NEAR(p[3], e.a * 255.0, 1) << x << "," << y;
            const double channels[3] = {e.r, e.g, e.b};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[2 - k], std::clamp(channels[k], 0.0, 1.0) * a * 255.0, tolerance)
                    << x << "," << y << " channel " << k;
        });
    }
};

// The colour matrix of a hue rotation by `angle` radians (the Filter
// Effects hueRotate), applied to an unpremultiplied colour.
Colour hueRotated(const Colour& c, double angle)
{
    const double cs = std::cos(angle), s = std::sin(angle);
    // At angle 0 the matrix is the identity. In each row the cosine terms cancel, the sine terms
    // cancel and the constants add up to 1, so greys keep their value at any angle, while strong
    // colours may leave 0 to 1.
    return {(0.213 + cs * 0.787 - s * 0.213) * c.r + (0.715 - cs * 0.715 - s * 0.715) * c.g +
                (0.072 - cs * 0.072 + s * 0.928) * c.b,
            (0.213 - cs * 0.213 + s * 0.143) * c.r + (0.715 + cs * 0.285 + s * 0.140) * c.g +
                (0.072 - cs * 0.072 - s * 0.283) * c.b,
            (0.213 - cs * 0.213 - s * 0.787) * c.r + (0.715 - cs * 0.715 + s * 0.715) * c.g +
                (0.072 + cs * 0.928 + s * 0.072) * c.b,
            c.a};
}

// The weights sum to 1, so a grey is its own luma. They differ slightly from the constants in
// hueRotated, and the two sets are not interchangeable.
double lumaOf(const Colour& c) { return 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b; }

// Channel Mixer.

TEST_F(ClassicAdjustmentsTest, ChannelMixerOKAtOnceAppliesTheIdentity)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Channel Mixer", [&] {
        // Lets any preview started by opening the palette show up before the count is read.
        drain();
        EXPECT_EQ(previews(), 0u) << "the identity is the last applied matrix";
        EXPECT_EQ(manager()->colmix_currentChannel(), 0);
        EXPECT_EQ(mixerFields(), (QStringList{"100%", "0%", "0%", "0%"}));
        EXPECT_TRUE(manager()->colmix_controls().channelViews[0]->isVisible());
        EXPECT_FALSE(manager()->colmix_controls().channelViews[1]->isVisible());
        click(mixer().okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    // OK commits although nothing was previewed. ASSERT guards the read of commits[0] that
    // follows.
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0].front()->name(), "CIColorMatrix");
    const std::vector<std::uint8_t> out = bytes();
    // One level of slack for the round trip through the filter and back to bytes.
    for (std::size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR(out[k], before[k], 1) << k;
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Channel Mixer");
}

TEST_F(ClassicAdjustmentsTest, ChannelMixerKeepsARowPerChannelAndChoosingOneStartsNoPreview)
{
    runPalette("Channel Mixer", [&] {
        chooseChannel(1);
        drain();
        EXPECT_EQ(manager()->colmix_currentChannel(), 1);
        // Green's own identity row: its 100% stands in the second field.
        EXPECT_EQ(mixerFields(), (QStringList{"0%", "100%", "0%", "0%"}));
        EXPECT_TRUE(manager()->colmix_controls().channelViews[1]->isVisible());
        EXPECT_FALSE(manager()->colmix_controls().channelViews[0]->isVisible());
        EXPECT_EQ(previews(), 0u);
        // Sliders hold half the percentage, so −30 becomes −60% and −30/50 = −0.6 in the matrix.
        // The change must land in row 1, the chosen channel.
        slide(mixer().sliders[2], -30);
        drain();
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(manager()->colmix_matrix()[1], (std::array<float, 4>{0, 1, -0.6f, 0}));

        chooseChannel(0);
        // Red row sliders 25, 25, 0, 0.
        slide(mixer().sliders[0], 25);
        slide(mixer().sliders[1], 25);
        drain();
        EXPECT_EQ(mixerFields(), (QStringList{"50%", "50%", "0%", "0%"}));
        // Going back to green reloads its stored row, with the slider returned from −0.6 to −30,
        // while the red row keeps the 0.5 and 0.5 just entered.
        chooseChannel(1);
        EXPECT_EQ(mixerFields(), (QStringList{"0%", "100%", "-60%", "0%"}));
        EXPECT_FLOAT_EQ(float(mixer().sliders[2]->doubleValue()), -30.0f);
        EXPECT_EQ(manager()->colmix_matrix()[0], (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
        // Taken after the earlier drain, so a preview started by the channel choice would raise
        // the count.
        const std::size_t shown = previews();
        drain();
        EXPECT_EQ(previews(), shown) << "choices preview nothing";

        // A button of another tag: no row stored or loaded.
        slide(mixer().sliders[3], 10);
        drain();
        const auto matrix = manager()->colmix_matrix();
        // Sets the slider without telling the manager, so it now disagrees with the matrix. If tag
        // 7 stored the row, the matrix would change; if it loaded one, the slider would leave 80.
        mixer().sliders[0]->setDoubleValue(80);
        manager()->colmix_channelChooseAction(7);
        EXPECT_EQ(manager()->colmix_matrix(), matrix);
        EXPECT_EQ(manager()->colmix_currentChannel(), 1);
        EXPECT_EQ(mixer().sliders[0]->doubleValue(), 80.0);

        // The latest chain comes from the constant's move to 10, which is 0.2. It must carry all
        // three rows, including red's, which is not on show, and blue's, which was never edited.
        const Chain& last = manager()->previews.back();
        const struct {
            const char* key;
            std::array<float, 4> row;
        } vectors[] = {{"inputRVector", {0.5f, 0.5f, 0, 0}}, {"inputGVector", {0, 1, -0.6f, 0.2f}},
                       {"inputBVector", {0, 0, 1, 0}}};
        for (const auto& v : vectors)
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(float(last[0]->valueForKey(v.key).toVector().valueAtIndex(k)), v.row[std::size_t(k)])
                    << v.key << " " << k;
        click(mixer().cancelButton);
    });
}

TEST_F(ClassicAdjustmentsTest, ChannelMixerStepsByHalvesWithinTheLimitsForItsTagsOnly)
{
    runPalette("Channel Mixer", [&] {
        // The tens digit of a tag is the slider's row counted from 1, so 4 is the constant; a last
        // digit of 1 steps up.
        EXPECT_EQ(mixer().increaseButtons[3]->tag(), 41);
        click(mixer().increaseButtons[1]);
        drain();
        // Half a slider unit is one percent.
        EXPECT_EQ(mixer().sliders[1]->doubleValue(), 0.5);
        EXPECT_EQ(previews(), 1u);
        slide(mixer().sliders[0], 100);
        drain();
        const std::size_t shown = previews();
        // Already at the upper limit of 100, which is 200%, so the step changes nothing.
        click(mixer().increaseButtons[0]);
        EXPECT_EQ(mixer().sliders[0]->doubleValue(), 100.0);
        manager()->colmix_adjustButtonPressed(48);
        EXPECT_EQ(mixer().sliders[3]->doubleValue(), -0.5) << "tag 48: the constant down";
        drain();
        const auto matrix = manager()->colmix_matrix();
        // None of these names a row from 1 to 4: the tens digit is 0 or 5. The matrix must stay
        // put, and the single new preview belongs to the constant's step to −0.5.
        for (int tag : {9, 50, 0, 1})
            manager()->colmix_adjustButtonPressed(tag);
        drain();
        EXPECT_EQ(manager()->colmix_matrix(), matrix);
        EXPECT_EQ(previews(), shown + 1);
        // The same stop at the lower limit.
        slide(mixer().sliders[2], -100);
        click(mixer().decreaseButtons[2]);
        EXPECT_EQ(mixer().sliders[2]->doubleValue(), -100.0);
        click(mixer().cancelButton);
    });
}

TEST_F(ClassicAdjustmentsTest, ChannelMixerConstantWeighsAlpha)
{
    // One transparent pixel in the top row.
    {
        // Byte offset 4 * 3 in the first row is the pixel at x = 3, y = 0. The write goes straight
        // to memory, so the layer is marked dirty by hand, and the braces release the holder
        // before the palette opens.
        auto holder = layer->layerPixelsHolder();
        auto* p = static_cast<std::uint8_t*>(holder->bytes()) + 4 * 3;
        std::fill(p, p + 4, 0);
        layer->setDirty(true);
    }
    // Captured after the pixel is cleared, so the comparison starts from the layer the palette
    // really sees.
    const std::vector<std::uint8_t> before = bytes();
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    QImage shown;
    runPalette("Channel Mixer", [&] {
        chooseChannel(2);
        // Slider 50 is a constant of 1 in the blue row.
        slide(mixer().sliders[3], 50);
        drain();
        ASSERT_EQ(previews(), 1u);
        shown = rendered(previewImage());
        click(mixer().okButton);
    });
    expectCommitted(shown, "Channel Mixer", before, under,
                    [&](int x, int y) {
                        const std::uint8_t* p = before.data() + std::size_t(y * 4 * kSide + 4 * x);
                        // Read from the saved bytes, because inputAt still reports the fill
                        // pattern for this pixel. A constant added without regard to alpha would
                        // turn it blue.
                        if (p[3] == 0)
                            return Colour{0, 0, 0, 0};
                        const Colour c = inputAt(x, y);
                        // The constant multiplies alpha and is added to unpremultiplied blue: blue
                        // 0.25 at alpha 0.5 becomes 0.75.
                        return Colour{c.r, c.g, c.b + c.a, c.a};
                    },
                    1);
}

// The classic Hue and Saturation.

TEST_F(ClassicAdjustmentsTest, ClassicHueAndSaturationDefaultsFieldsAndSteps)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Hue And Saturation ", [&] {
        drain();
        EXPECT_EQ(previews(), 0u);
        for (UmbraTextField* field : hueSat().valueFields)
            EXPECT_EQ(field->stringValue(), "0");
        // The field shows (slider − 100)·1.8, rounded to the nearest whole degree: 150.3 gives
        // 90.54 and reads 91, 99.7 gives −0.54 and reads −1.
        const struct {
            double hue;
            const char* text;
        } fields[] = {{0, "-180"}, {200, "180"}, {150.3, "91"}, {99.7, "-1"}, {100.28, "1"}};
        for (const auto& f : fields) {
            slide(hueSat().sliders[0], f.hue);
            EXPECT_EQ(hueSat().valueFields[0]->stringValue(), f.text) << f.hue;
            drain();
        }
        slide(hueSat().sliders[0], 100);
        drain();
        click(hueSat().increaseButtons[0]);
        drain();
        // A step of 0.556 is 0.556·1.8 = 1.0008, one degree in the field.
        EXPECT_NEAR(hueSat().sliders[0]->doubleValue(), 100.556, 1e-9);
        EXPECT_EQ(hueSat().valueFields[0]->stringValue(), "1");
        const Chain& chain = manager()->previews.back();
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chain[1]->name(), "ZVHueFilter");
        // The angle is the slider's distance from 100 times 0.0314, so the full range reaches 3.14
        // radians either way.
        EXPECT_FLOAT_EQ(float(number(chain[1], "inputAngle")), 0.556f * 0.0314f);
        // Saturation reads as the slider minus 100.
        slide(hueSat().sliders[1], 0);
        EXPECT_EQ(hueSat().valueFields[1]->stringValue(), "-100");
        click(hueSat().decreaseButtons[1]);
        EXPECT_EQ(hueSat().sliders[1]->doubleValue(), 0.0) << "no step below 0";
        // Back to the defaults before OK, so the commit has to leave the pixels as they were,
        // within rounding, though it still records an undo step.
        click(hueSat().resetButton);
        drain();
        click(hueSat().okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    const std::vector<std::uint8_t> out = bytes();
    for (std::size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR(out[k], before[k], 1) << k;
    EXPECT_EQ(undo().undoActionName(), "Hue And Saturation ");
}

TEST_F(ClassicAdjustmentsTest, ClassicHueAndSaturationPixels)
{
    // Each case moves one slider off the neutral 100, so its effect can be worked out on its own.
    const struct {
        const char* what;
        double hue, saturation, lightness;
        std::function<Colour(const Colour&)> expected;
    } cases[] = {
        {"saturation 0: grey", 100, 0, 100,
         [](const Colour& c) {
             // With no saturation left, all three channels meet at the luma.
             const double l = lumaOf(c);
             return Colour{l, l, l, c.a};
         }},
        {"lightness 200: brightness +1", 100, 100, 200, [](const Colour& c) { return Colour{1, 1, 1, c.a}; }},
        {"hue 200: 3.14 radians", 200, 100, 100, [](const Colour& c) { return hueRotated(c, 3.14); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case committed into the layer, so the fill is restored and the undo stack
        // emptied before each case.
        fillTopLayer();
        undo().removeAllActions();
        const std::vector<std::uint8_t> before = bytes();
        const std::vector<std::uint8_t> under = bytesOf(*bottom);
        QImage shown;
        runPalette("Hue And Saturation ", [&] {
            slide(hueSat().sliders[0], c.hue);
            slide(hueSat().sliders[1], c.saturation);
            drain();
            slide(hueSat().sliders[2], c.lightness);
            drain();
            // At least one and not an exact number, as some of these moves go to the value the
            // slider already holds.
            ASSERT_GE(previews(), 1u);
            // Rendered while the palette is still open, to be compared with what OK commits.
            shown = rendered(previewImage());
            click(hueSat().okButton);
        });
        expectCommitted(shown, "Hue And Saturation ", before, under,
                        [&](int x, int y) { return c.expected(inputAt(x, y)); }, 2);
        manager()->previews.clear();
    }
}

// The classic Colorize.

TEST_F(ClassicAdjustmentsTest, ClassicColorizeTintsWithTheForegroundOfTheMomentAndRotates)
{
    // Intensity 0 must hide the foreground entirely, and hue 100 must leave out the rotation, so
    // each case isolates one half of the effect.
    const struct {
        const char* what;
        double hue, intensity;
        std::array<double, 3> foreground;
        std::function<Colour(const Colour&, const std::array<double, 3>&)> expected;
    } cases[] = {
        {"intensity 0: the rotation alone", 150, 0, {1, 0, 0},
         [](const Colour& c, const auto&) { return hueRotated(c, 50 * 0.0314); }},
        {"intensity 100 at hue 100: the overlay of the colour", 100, 100, {0.2, 0.6, 0.9},
         [](const Colour& c, const std::array<double, 3>& f) {
             const double l = lumaOf(c);
             double out[3];
             // Overlay of the foreground on the pixel's luma, not on its colour. For f = 0.6, a
             // luma of 0.25 gives 2·0.25·0.6 = 0.3 and a luma of 0.75 gives 1 − 2·0.25·0.4 = 0.8.
             for (int k = 0; k < 3; ++k)
                 out[k] = l < 0.5 ? 2 * l * f[k] : 1 - 2 * (1 - l) * (1 - f[k]);
             return Colour{out[0], out[1], out[2], c.a};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fillTopLayer();
        undo().removeAllActions();
        // The palette opens on pure green, and the foreground changes once a first preview exists.
        colors.colour = ZVColor::colorWithRed(0, 1, 0, 1);
        const std::vector<std::uint8_t> before = bytes();
        const std::vector<std::uint8_t> under = bytesOf(*bottom);
        QImage shown;
        runPalette("Colorize ", [&] {
            drain();
            EXPECT_EQ(previews(), 0u);
            slide(colorize().sliders[1], 50);
            drain();
            // Read again by the next chain.
            colors.colour = ZVColor::colorWithRed(float(c.foreground[0]), float(c.foreground[1]),
                                                  float(c.foreground[2]), 1);
            slide(colorize().sliders[0], c.hue);
            slide(colorize().sliders[1], c.intensity);
            drain();
            const ci::Color used = manager()->previews.back()[0]->valueForKey("inputColor").toColor();
            // Green tells the two foregrounds apart: 1 at the opening against 0 or 0.6 afterwards,
            // so a colour kept from the opening would fail.
            EXPECT_NEAR(used.green(), c.foreground[1], 1e-3);
            shown = rendered(previewImage());
            click(colorize().okButton);
        });
        expectCommitted(shown, "Colorize ", before, under,
                        [&](int x, int y) { return c.expected(inputAt(x, y), c.foreground); }, 2);
        manager()->previews.clear();
    }
}

TEST_F(ClassicAdjustmentsTest, ClassicColorizeHueStepsStopAtTheirLimitsWithoutAPreview)
{
    runPalette("Colorize ", [&] {
        EXPECT_EQ(colorize().valueFields[0]->stringValue(), "0");
        EXPECT_EQ(colorize().increaseButtons[0]->tag(), 11);
        EXPECT_EQ(colorize().decreaseButtons[1]->tag(), 20);
        // Both ends in turn: the step outward must leave slider and preview count alone, then the
        // step inward must move by 0.556, to 199.444 or 0.556, with one new preview.
        for (const auto& [value, up] : {std::pair{200.0, true}, {0.0, false}}) {
            slide(colorize().sliders[0], value);
            drain();
            // Counted after the drain, so the preview from reaching the limit is already included.
            const std::size_t shown = previews();
            click(up ? colorize().increaseButtons[0] : colorize().decreaseButtons[0]);
            drain();
            EXPECT_EQ(colorize().sliders[0]->doubleValue(), value);
            EXPECT_EQ(previews(), shown) << value;
            click(up ? colorize().decreaseButtons[0] : colorize().increaseButtons[0]);
            drain();
            EXPECT_NEAR(colorize().sliders[0]->doubleValue(), value + (up ? -0.556 : 0.556), 1e-9);
            EXPECT_EQ(previews(), shown + 1) << value;
        }
        // Unlike the classic hue field, which rounds, intensity drops the fraction.
        slide(colorize().sliders[1], 37.9);
        EXPECT_EQ(colorize().valueFields[1]->stringValue(), "37") << "truncated";
        click(colorize().cancelButton);
    });
}

TEST_F(ClassicAdjustmentsTest, CancelLeavesTheLayerAsItWas)
{
    // Taken once for all three palettes, so anything left behind by one would also show up in the
    // next comparison.
    const std::vector<std::uint8_t> before = bytes();
    for (const auto& [identifier, block] : {std::pair{"Channel Mixer", Block::ChannelMixer},
                                           {"Hue And Saturation ", Block::ClassicHueAndSaturation},
                                           {"Colorize ", Block::ClassicColorize}}) {
        runPalette(identifier, [&, block = block] {
            slide(palette(block).sliders[1], 10);
            drain();
            // Makes sure there is a preview to discard; without one, Cancel would have nothing to
            // prove.
            EXPECT_TRUE(previewImage()) << identifier;
            click(palette(block).cancelButton);
        });
        // Exact bytes, no editor left on the layer and no undo step: Cancel may not go through a
        // commit that happens to look the same.
        EXPECT_EQ(bytes(), before) << identifier;
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_FALSE(undo().canUndo());
    }
}

} // namespace

}  // namespace ZVClassicAdjustmentsTest
