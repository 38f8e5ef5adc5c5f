// Colorize on its real palette over the adjustments' two-layer document:
// the opening hue from the foreground colour and the preview before the
// palette shows, the sliders, fields and steps, a wheel drag during a
// preview, OK and Cancel, and the pixels against references worked out
// here; ZVSmartColorizeFilter and ZVHueFilter on their own against
// double-precision references.
#include "AdjustmentPalettesTestSupport.h"
#include "ReplaceColorReference.h"

#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVSmartColorizeFilter.h"
#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "controls/UmbraSliderCell.h"

#include <QTest>

#include <cmath>
#include <random>

namespace ZVColorizePaletteTest {

namespace {

using namespace adjustmentstest;

// The colorize of an unpremultiplied colour: hue in the wheel's degrees,
// saturation 0 to 100, lightness −100 to 100; answered premultiplied.
std::array<double, 4> colorized(std::array<double, 4> c, double hue, double saturation, double lightness)
{
    // The wheel runs against the usual direction of hue, so its angle is turned round: 330 on the
    // wheel is a hue of 30 degrees, H = 0.083.
    const double L = lightness / 100, S = saturation / 100, H = (360 - hue) / 360;
    // Lightness is applied first, as a mix towards black or white: -35 multiplies by 0.65, and +40
    // moves each channel 40 percent of the way to 1.
    for (int k = 0; k < 3; ++k)
        c[k] = L <= 0 ? c[k] + c[k] * L : c[k] + (1 - c[k]) * L;
    // The HSL lightness of the shifted colour is all that remains of the source; its own hue and
    // saturation are dropped. With S = 0, q and p both equal l, and the result is a grey.
    const double l = (std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]})) / 2;
    const double q = l < 0.5 ? l * (1 + S) : l + S - l * S;
    const double p = 2 * l - q;
    // These can leave 0 to 1: wheel angle 0 gives H = 1 and a red position of 1.33, and 361.5
    // gives a slightly negative H.
    const double t[3] = {H + 1.0 / 3, H, H - 1.0 / 3};
    std::array<double, 4> out{};
    for (int k = 0; k < 3; ++k)
        out[k] = std::clamp(replacecolortest::channel(p, q, t[k]), 0.0, 1.0) * c[3];
    out[3] = c[3];
    return out;
}

// The palette has two sliders, saturation in row 0 and lightness in row 1; the hue comes from the
// wheel. The tests compare what the widgets show with the inputs of the recorded preview filters.
class ColorizePaletteTest : public ForegroundPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::Colorize); }
    UmbraSlider* saturation() const { return controls().sliders[0]; }
    UmbraSlider* lightness() const { return controls().sliders[1]; }
    ZVHSControlView* wheel() const { return manager()->new_colorize_controls().controlView; }
    std::size_t previews() const { return manager()->previews.size(); }
    // Reads an input of preview k's first filter. at() throws for a preview that was never made,
    // where plain indexing would be undefined.
    double previewed(std::size_t k, const char* key) const { return number(manager()->previews.at(k)[0], key); }

    void dragOnWheel(double fromAngle, double toAngle)
    {
        // The namespace is needed because this method hides the free function of the same name.
        // The knob's track radius makes the drag start where the knob can be.
        adjustmentstest::dragOnWheel(wheel(), fromAngle, toAngle, ZVHSControlView::kKnobTrackRadius);
    }

    // Opens, sets the sliders, OK; checks the commit against the reference.
    void expectColorized(double saturationValue, double lightnessValue)
    {
        SCOPED_TRACE(testing::Message() << "saturation " << saturationValue << ", lightness " << lightnessValue);
        // An earlier call has committed its result into the layer, so the layer is filled afresh
        // and the undo stack emptied. The step found afterwards then belongs to this commit.
        fillTopLayer();
        undo().removeAllActions();
        const std::vector<std::uint8_t> before = bytes();
        const std::vector<std::uint8_t> under = bytesOf(*bottom);
        QImage shown;
        double hue = 0;
        runPalette("Colorize", [&] {
            slide(saturation(), saturationValue);
            drain();
            slide(lightness(), lightnessValue);
            drain();
            // Read from the wheel before OK closes the palette, then used both for the committed
            // hue and for the reference.
            hue = wheel()->hueForChannel(0);
            shown = rendered(previewImage());
            click(controls().okButton);
        });
        platform::RunLoop::runPendingActionsForTesting();
        ASSERT_FALSE(manager()->commits.empty());
        EXPECT_EQ(number(manager()->commits.back()[0], "hue"), hue);
        expectCommitOfPreview(shown, "Colorize", before, under, [&](int x, int y, const std::uint8_t* p) {
            const auto c = colourAt(x, y);
            // The stored colour, unpremultiplied.
            const double a = c[3] / 255.0;
            std::array<double, 4> in{};
            // The layer holds the colour times alpha in 8 bits, and the reference must start from
            // the same loss. A channel of 200 at alpha 128 is stored as 100, and comes back as 100
            // / 128 = 0.781 where the original was 0.784.
            for (int k = 0; k < 3; ++k)
                in[k] = std::lround(c[k] * a) / 255.0 / a;
            in[3] = a;
            const auto e = colorized(in, hue, saturationValue, lightnessValue);
            // The bytes are in the order B, G, R, so channel k is at 2 - k. The margin of 1.5
            // leaves room for rounding to whole bytes.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[2 - k], e[k] * 255.0, 1.5) << x << "," << y << " channel " << k;
            EXPECT_EQ(p[3], c[3]);
        });
        // Emptied so that the next call in the same test starts counting from nothing.
        manager()->previews.clear();
        manager()->commits.clear();
    }
};

TEST_F(ColorizePaletteTest, OpensAtTheForegroundHueAndPreviewsItBeforeThePaletteShows)
{
    // The greys, black and white have no hue and count as 0. For (0.2, 0.4, 1) blue is largest, so
    // the hue is 240 + 60 * (0.2 - 0.4) / 0.8 = 225.
    const struct {
        std::array<float, 3> colour;
        float hue;
    } cases[] = {{{0.5f, 0.5f, 0.5f}, 0},   {{0, 0, 0}, 0},       {{1, 1, 1}, 0},     {{1, 0, 0.5f}, 330},
                 {{1, 1, 0}, 60},           {{0, 1, 1}, 180},     {{0.2f, 0.4f, 1}, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour[0] << " " << c.colour[1] << " " << c.colour[2]);
        colors.colour = ZVColor::colorWithRed(c.colour[0], c.colour[1], c.colour[2], 1);
        // There is no manager before the first palette. Later rows must drop the earlier previews,
        // or the count of 1 would not be this opening's own.
        if (manager())
            manager()->previews.clear();
        runPalette("Colorize", [&] {
            ASSERT_EQ(previews(), 1u);
            EXPECT_NEAR(ZVImageGroupFiltersManager::newColorize_hueOfColor(c.colour[0], c.colour[1], c.colour[2]), c.hue,
                        1e-3);
            // The filter gets the wheel's angle, which is 360 minus the colour's hue: 330 becomes
            // 30, and a grey's 0 becomes 360.
            EXPECT_NEAR(previewed(0, "hue"), 360 - c.hue, 1e-3);
            EXPECT_EQ(previewed(0, "saturation"), 25);
            EXPECT_EQ(previewed(0, "lightness"), 0);
            EXPECT_EQ(wheel()->getHControllType(), ZVHSControlView::ColorizeControll);
            EXPECT_TRUE(wheel()->isMasterOneColorMode());
            EXPECT_EQ(controls().valueFields[0]->stringValue(), "25");
            EXPECT_EQ(controls().valueFields[1]->stringValue(), "0");
            drain();
            EXPECT_EQ(previews(), 1u) << "the follow-up finds nothing new";
            click(controls().cancelButton);
        });
    }
}

TEST_F(ColorizePaletteTest, TheOpeningPreviewRunsBeforeThePanelIsShown)
{
    // This first run exists to have the manager made, since the hook below is set on it before the
    // palette opens again.
    runPalette("Colorize", [&] { click(controls().cancelButton); });
    manager()->previews.clear();
    // Starts as true so that the test also fails if the hook is never called.
    bool visible = true;
    manager()->duringNextPreview = [&] { visible = controls().panel->isVisible(); };
    runPalette("Colorize", [&] {
        EXPECT_EQ(previews(), 1u);
        click(controls().cancelButton);
    });
    EXPECT_FALSE(visible);
}

TEST_F(ColorizePaletteTest, FieldsRoundAndStepsStopAtTheLimitsWithoutAPreview)
{
    runPalette("Colorize", [&] {
        // 24.6 rounds to 25, the value the palette opened with, so no second preview is due.
        slide(saturation(), 24.6);
        drain();
        EXPECT_EQ(controls().valueFields[0]->stringValue(), "25");
        EXPECT_EQ(wheel()->satForChannel(0), 25.0f);
        EXPECT_EQ(previews(), 1u) << "rounded to the value shown";
        // Halves round away from zero: -12.5 becomes -13 in the field and on the wheel alike.
        slide(lightness(), -12.5);
        drain();
        EXPECT_EQ(controls().valueFields[1]->stringValue(), "-13");
        EXPECT_EQ(wheel()->lghForChannel(0), -13.0f);
        EXPECT_EQ(controls().increaseButtons[0]->tag(), 11);
        EXPECT_EQ(controls().decreaseButtons[1]->tag(), 20);
        const struct {
            UmbraSlider* slider;
            std::size_t row;
            double limit;
        } limits[] = {{saturation(), 0, 0}, {saturation(), 0, 100}, {lightness(), 1, -100}, {lightness(), 1, 100}};
        // At each limit the button pointing outwards must change nothing and preview nothing, and
        // the one pointing inwards must move by one with a single preview. Saturation's lower
        // limit is 0, so "up" is false for it as for lightness -100.
        for (const auto& l : limits) {
            slide(l.slider, l.limit);
            drain();
            // Taken after the drain, when the slide's own preview has been counted.
            const std::size_t before = previews();
            const bool up = l.limit > 0;
            click(up ? controls().increaseButtons[l.row] : controls().decreaseButtons[l.row]);
            drain();
            EXPECT_EQ(l.slider->doubleValue(), l.limit);
            EXPECT_EQ(previews(), before) << l.limit;
            click(up ? controls().decreaseButtons[l.row] : controls().increaseButtons[l.row]);
            drain();
            EXPECT_EQ(l.slider->doubleValue(), l.limit + (up ? -1 : 1));
            EXPECT_EQ(previews(), before + 1) << l.limit;
        }
        // Tags starting with 3 would belong to a third row, which this palette lacks. Lightness
        // stands at 99 because the last row of the loop ended one step below 100.
        manager()->newColorize_adjustButtonAction(31);
        EXPECT_EQ(lightness()->doubleValue(), 99.0) << "tag 31 steps nothing";
        // Reset returns to the opening 25 and 0, so saturation does not go to 0.
        click(controls().resetButton);
        drain();
        EXPECT_EQ(saturation()->doubleValue(), 25.0);
        EXPECT_EQ(lightness()->doubleValue(), 0.0);
        EXPECT_EQ(previewed(previews() - 1, "lightness"), 0);
        click(controls().cancelButton);
    });
}

TEST_F(ColorizePaletteTest, AHueDragDuringAPreviewIsShownByTheFollowUp)
{
    runPalette("Colorize", [&] {
        ASSERT_EQ(previews(), 1u);
        // The hook runs inside the preview that the next slide starts, so the wheel turns while
        // that preview is being made.
        manager()->duringNextPreview = [&] { dragOnWheel(90, 60); };
        slide(saturation(), 50);
        EXPECT_EQ(previews(), 2u) << "the drag started no second preview";
        const float dragged = wheel()->hueForChannel(0);
        // Preview 1 took its hue before the drag, so it is already out of date when it ends.
        EXPECT_NE(dragged, float(previewed(1, "hue")));
        // The follow-up compares the controls with the last preview and sends what is new: the
        // dragged hue together with the saturation of 50.
        drain();
        ASSERT_EQ(previews(), 3u);
        EXPECT_EQ(previewed(2, "hue"), dragged);
        EXPECT_EQ(previewed(2, "saturation"), 50);
        // A drag while idle previews at once.
        dragOnWheel(60, 30);
        drain();
        // The number of previews is left open here; what counts is that the last one has the
        // wheel's final hue.
        EXPECT_GT(previews(), 3u);
        EXPECT_EQ(previewed(previews() - 1, "hue"), wheel()->hueForChannel(0));
        click(controls().cancelButton);
    });
}

TEST_F(ColorizePaletteTest, OKCommitsTheWheelsValuesInOneStepEqualToTheLastPreview)
{
    // Hue 225 puts the wheel at 135 for each of the four commits below, since every call opens the
    // palette anew.
    colors.colour = ZVColor::colorWithRed(0.2f, 0.4f, 1, 1);
    expectColorized(60, 20);
    expectColorized(0, 40); // saturation 0: the grey of each pixel's lightness after the shift
    expectColorized(80, -100); // black
    expectColorized(30, 100); // white
}

TEST_F(ColorizePaletteTest, CancelLeavesTheLayerAsItWas)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Colorize", [&] {
        EXPECT_TRUE(previewImage());
        slide(lightness(), 50);
        drain();
        click(controls().cancelButton);
    });
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_FALSE(undo().canUndo());
}

// The filters on their own, over float pixels.

std::vector<float> runFilter(const char* name, const ci::ValueMap& values, const std::vector<float>& pixels)
{
    // The pixels form a single row of four floats each, hence 16 bytes a pixel and a height of 1.
    const int width = int(pixels.size() / 4);
    const ci::Image image =
        ci::Image::imageWithBitmap(pixels.data(), width * 16, width, 1, ci::PixelFormat::RGBAf);
    ci::ValueMap inputs = values;
    inputs["inputImage"] = image;
    const auto filter = ci::Filter::filterWithName(name, inputs);
    EXPECT_TRUE(filter) << name;
    std::vector<float> out(pixels.size());
    // A filter that was not found gives a null image, so the test reports the failures and goes on
    // with zeros where it would otherwise use a null pointer.
    const ci::Image output = filter ? filter->outputImage() : ci::Image();
    EXPECT_FALSE(output.isNull()) << name;
    if (!output.isNull())
        ci::Context().render(output, out.data(), width * 16, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBAf);
    return out;
}

// Premultiplied pixels of varied colour and alpha, fully transparent ones too.
std::vector<float> variedPixels()
{
    // The fixed seed gives the same pixels on every run, so a failing index can be looked up
    // again.
    std::mt19937 random(158);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> pixels;
    for (int i = 0; i < 512; ++i) {
        // Of each eight pixels one is fully transparent, one opaque and six random. Every fifth is
        // a mid grey with three equal channels, the case where largest and smallest coincide.
        const float a = i % 8 == 0 ? 0.0f : i % 8 == 1 ? 1.0f : unit(random);
        for (int k = 0; k < 3; ++k)
            pixels.push_back(i % 5 == 0 ? 0.5f * a : unit(random) * a);
        pixels.push_back(a);
    }
    return pixels;
}

TEST(ZVSmartColorizeFilter, EqualsTheDoubleReferenceOverVariedAlpha)
{
    // Registration has to come before any lookup by name, for the description here and for the
    // filters below.
    registerAdjustmentsFilters();
    const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName("ZVSmartColorizeFilter");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->displayName, "Custom Smart Colorize Filter");
    const std::vector<float> pixels = variedPixels();
    // The hues 361.5 and -2 lie outside one turn, and lightness 100 and -100 are the ends where
    // everything becomes white or black.
    const struct {
        double hue, saturation, lightness;
    } cases[] = {{30, 25, 0}, {0, 100, 0}, {361.5, 70, -35}, {-2, 50, 60}, {200, 0, 25}, {90, 100, 100}, {270, 40, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.saturation << " " << c.lightness);
        const std::vector<float> out = runFilter(
            "ZVSmartColorizeFilter", {{"hue", c.hue}, {"saturation", c.saturation}, {"lightness", c.lightness}}, pixels);
        // Wrong channels are counted, so a broken filter gives one failure for each case and not
        // thousands.
        int bad = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const double a = pixels[i + 3];
            std::array<double, 4> in{0, 0, 0, a};
            // Dividing by alpha undoes the premultiplication. Transparent pixels are given as 0,
            // which avoids 0 / 0 and makes the expected result zero as well.
            for (int k = 0; k < 3; ++k)
                in[k] = a > 0 ? pixels[i + k] / a : 0;
            const auto e = colorized(in, c.hue, c.saturation, c.lightness);
            for (int k = 0; k < 4; ++k)
                bad += std::fabs(out[i + k] - e[k]) > 2e-5;
        }
        EXPECT_EQ(bad, 0);
    }
    // A half-transparent pixel is alpha times the result of its colour.
    const std::vector<float> opaque = runFilter("ZVSmartColorizeFilter", {{"hue", 100.0}, {"saturation", 60.0}, {"lightness", 100.0}},
                                                {0.2f, 0.6f, 0.4f, 1});
    const std::vector<float> half = runFilter("ZVSmartColorizeFilter", {{"hue", 100.0}, {"saturation", 60.0}, {"lightness", 100.0}},
                                              {0.1f, 0.3f, 0.2f, 0.5f});
    // Both inputs are the same colour, (0.2, 0.6, 0.4), once opaque and once multiplied by an
    // alpha of 0.5.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(half[std::size_t(k)], 0.5f * opaque[std::size_t(k)], 1e-6);
    EXPECT_EQ(half[3], 0.5f);
}

TEST(ZVSmartColorizeFilter, TheVectorRowEqualsThePlainOneTailIncluded)
{
    std::vector<float> pixels = variedPixels();
    // Dropping three pixels leaves 509, which is odd, so a loop taking pixels in groups of two,
    // four or eight has some left over at the end.
    pixels.resize(pixels.size() - 4 * 3);
    const int count = int(pixels.size() / 4);
    // One set darkens and the other lightens, so both branches of the lightness shift are run.
    for (const auto& v : {adjustments::colorizeValues(300, 80, -40), adjustments::colorizeValues(10, 35, 70)}) {
        std::vector<float> vector(pixels.size()), plain(pixels.size());
        adjustments::smartColorizeRow(pixels.data(), vector.data(), count, v);
        adjustments::reference::smartColorizeRow(pixels.data(), plain.data(), count, v);
        for (std::size_t k = 0; k < pixels.size(); ++k)
            ASSERT_NEAR(vector[k], plain[k], 1e-6) << k;
    }
}

TEST(ZVHueFilter, TurnsAsTheEngineHueAdjustAtTheSameAngle)
{
    registerAdjustmentsFilters();
    const std::vector<float> pixels = variedPixels();
    // The angles are in radians; 3.14 is just short of half a turn, and 0 should leave the colours
    // in place.
    for (double angle : {0.0, 0.5, -1.2, 3.14}) {
        const std::vector<float> ours = runFilter("ZVHueFilter", {{"inputAngle", angle}}, pixels);
        const std::vector<float> engine = runFilter("CIHueAdjust", {{"inputAngle", angle}}, pixels);
        // Compares the floats exactly, with no margin, so both filters must do the same arithmetic
        // in the same order.
        EXPECT_EQ(ours, engine) << angle;
    }
}

} // namespace

}  // namespace ZVColorizePaletteTest
