// The colour effect palettes: Gamma Adjust's tagged steps and field, the
// intensities of Color Monochrome and Sepia Tone, the foreground colour
// read at each preview, Color Map's well with its rainbow, drops, Reset and
// OK, and which ends of previews report progress.
#include "EffectPalettesTestSupport.h"

#include "controls/UmbraImages.h"
#include "effects/ZVColorEffectFiltersManager.h"
#include "effects/ZVFilterPaletteImahgeView.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace ZVColorEffectFiltersManagerTest {

namespace {

using namespace effectstest;
using Effects = Recording<ZVColorEffectFiltersManager>;

// These positions select a filter's palette, last values and inputs in the manager. The tests pair
// each one with its palette title by hand, so a filter that changes place in the manager needs its
// number changed here too.
constexpr std::size_t kMonochrome = 0, kSepia = 1, kMap = 2, kGamma = 3;

class ColorEffectFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // lines below would go on to set up a test that is not going to run.
        if (IsSkipped())
            return;
        useRecording<ZVColorEffectFiltersManager>("ZVColorEffectFiltersManager");
        // The service is handed the address of a member of this fixture, so the pointer is good
        // only as long as the fixture lives. TearDown withdraws it.
        ZVShellService<ZVShellColors>::install(&colors);
        // The rainbow is read before the first palette makes the manager.
        ZVColorEffectFiltersManager::registerImages();
    }
    void TearDown() override
    {
        // Withdrawn before the fixture and its `colors` are destroyed, so that no later test reads
        // a foreground colour through a dangling pointer. GoogleTest calls TearDown after a
        // skipped SetUp as well, when there is nothing to withdraw.
        ZVShellService<ZVShellColors>::install(nullptr);
        EffectPaletteFixture::TearDown();
    }
    Effects* effects() const { return managerOf<ZVColorEffectFiltersManager>("ZVColorEffectFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return effects()->palette(filter); }
    // Color Map's single well. `at` throws if the palette has no image well, where an index would
    // read past the end.
    ZVFilterPaletteImahgeView* well() const { return palette(kMap).imageWells.at(0); }
    // Takes the gradient from the first filter of a recorded chain, so the chain must not be empty
    // and Color Map must come first in it.
    static ci::Image gradientOf(const Chain& chain)
    {
        return chain.at(0)->valueForKey("inputGradientImage").toImage();
    }

    // Stands in for the application's foreground colour. A test assigns `colors.colour` to change
    // it while a palette is open.
    Foreground colors;
};

// The colour the map gives an opaque colour: its luma along the ramp's
// bottom row, linear between pixel centres.
QColor mapped(const QImage& ramp, QColor colour)
{
    // Pure red gives 0.2125 and pure blue 0.0721, so the two halves of the test picture land at
    // different places on the ramp. The clamp keeps rounding in the sum from passing 1.
    const double luma = std::clamp(0.2125 * colour.redF() + 0.7154 * colour.greenF() + 0.0721 * colour.blueF(), 0.0, 1.0);
    const double t = luma * (ramp.width() - 1);
    // Stopping at width - 2 keeps the right-hand neighbour i + 1 inside the ramp. On a ramp 4
    // wide, luma 1 gives t = 3, i = 2 and f = 1, which is exactly the last pixel. The ramp must be
    // at least two pixels wide.
    const int i = std::min(int(t), ramp.width() - 2);
    const double f = t - i;
    const QColor a = ramp.pixelColor(i, ramp.height() - 1), b = ramp.pixelColor(i + 1, ramp.height() - 1);
    return QColor::fromRgbF(float(a.redF() + f * (b.redF() - a.redF())), float(a.greenF() + f * (b.greenF() - a.greenF())),
                            float(a.blueF() + f * (b.blueF() - a.blueF())));
}

// Allows two levels of 255 in each channel, because the rendered and the calculated colour are
// rounded along different ways. Alpha is not compared.
void expectNear(QColor got, QColor expected, const char* where)
{
    EXPECT_NEAR(got.red(), expected.red(), 2) << where;
    EXPECT_NEAR(got.green(), expected.green(), 2) << where;
    EXPECT_NEAR(got.blue(), expected.blue(), 2) << where;
}

TEST_F(ColorEffectFiltersManagerTest, GammaOpensPreviewingItsPowerAndStepsByTagWithinItsBounds)
{
    runPalette("Gamma Adjust", [&] {
        // Checked before any drain, so the preview must already have been made when the palette
        // comes up.
        ASSERT_EQ(effects()->previews.size(), 1u);
        EXPECT_FLOAT_EQ(float(number(effects()->previews[0][0], "inputPower")), 0.75f);
        EXPECT_EQ(palette(kGamma).valueFields[0]->stringValue(), "0.75");
        UmbraSlider* power = palette(kGamma).sliders[0];
        ZVPlatformButton* plus = palette(kGamma).increaseButtons[0];
        ZVPlatformButton* minus = palette(kGamma).decreaseButtons[0];
        EXPECT_EQ(plus->tag(), 11);
        EXPECT_EQ(minus->tag(), 10);
        drain();

        // 2.98 lies less than one step below the upper bound, so the click has to stop at 3.0 and
        // not overshoot. 0.12 does the same for the lower bound of 0.1 further down.
        slide(power, 2.98);
        drain();
        click(plus);
        EXPECT_DOUBLE_EQ(power->doubleValue(), 3.0);
        EXPECT_EQ(palette(kGamma).valueFields[0]->stringValue(), "3.00");
        drain();
        const std::size_t atTop = effects()->previews.size();
        EXPECT_FLOAT_EQ(float(number(effects()->previews.back()[0], "inputPower")), 3.0f);
        click(plus);
        EXPECT_DOUBLE_EQ(power->doubleValue(), 3.0);
        EXPECT_EQ(effects()->previews.size(), atTop) << "nothing past the bound";

        slide(power, 0.12);
        drain();
        click(minus);
        EXPECT_DOUBLE_EQ(power->doubleValue(), 0.1);
        drain();
        const std::size_t atBottom = effects()->previews.size();
        // The tens digit of a tag names the parameter and the last digit the direction, 1 for up
        // and 0 for down. Both calls ask for an increase, which would show because the slider
        // stands at its lower bound, but the tens digits 2 and 0 name nothing here.
        effects()->adjustButtonAction(kGamma, 0, 21);
        effects()->adjustButtonAction(kGamma, 0, 1);
        EXPECT_DOUBLE_EQ(power->doubleValue(), 0.1) << "only the tens digit 1 names the power";
        EXPECT_EQ(effects()->previews.size(), atBottom);
        click(palette(kGamma).cancelButton);
    });
    // The recording goes on across palettes. Gamma's previews have to go, or the check that Sepia
    // opens without one would fail.
    effects()->previews.clear();
    runPalette("Sepia Tone", [&] {
        EXPECT_EQ(effects()->lastDoneValues(kSepia), std::vector<float>{0.0f});
        EXPECT_EQ(palette(kSepia).sliders[0]->doubleValue(), 0.0);
        EXPECT_EQ(palette(kSepia).valueFields[0]->stringValue(), "0");
        EXPECT_TRUE(effects()->previews.empty()) << "its own defaults: nothing to preview";
        click(palette(kSepia).cancelButton);
    });
}

TEST_F(ColorEffectFiltersManagerTest, MonochromeAndSepiaOpenWithoutAPreviewAndPassTheIntensityInHundredths)
{
    const struct {
        const char* filter;
        std::size_t index;
        const char* engine;
    } cases[] = {{"Color Monochrome", kMonochrome, "CIColorMonochrome"}, {"Sepia Tone", kSepia, "CISepiaTone"}};
    for (const auto& c : cases) {
        runPalette(c.filter, [&] {
            // At opening the intensity is still 0, so no preview is made and the layer gets no
            // editor. The slide below is what makes the first one.
            EXPECT_TRUE(effects()->previews.empty()) << c.filter;
            EXPECT_EQ(layer->layerEditor(), nullptr) << c.filter;
            slide(palette(c.index).sliders[0], 50);
            ASSERT_EQ(effects()->previews.size(), 1u) << c.filter;
            EXPECT_EQ(effects()->previews[0][0]->name(), c.engine);
            EXPECT_FLOAT_EQ(float(number(effects()->previews[0][0], "inputIntensity")), 0.5f) << c.filter;
            EXPECT_EQ(palette(c.index).valueFields[0]->stringValue(), "50");
            drain();
            click(palette(c.index).okButton);
        });
        ASSERT_EQ(effects()->commits.size(), 1u) << c.filter;
        EXPECT_FLOAT_EQ(float(number(effects()->commits[0][0], "inputIntensity")), 0.5f) << c.filter;
        // Takes back this round's commit and empties both recordings, so that the next filter
        // starts from the unchanged picture and its counts of one hold again.
        undo().undo();
        effects()->previews.clear();
        effects()->commits.clear();
    }
}

TEST_F(ColorEffectFiltersManagerTest, TheForegroundColourChangedWhileMonochromeIsOpenShowsFromTheNextPreview)
{
    runPalette("Color Monochrome", [&] {
        slide(palette(kMonochrome).sliders[0], 30);
        drain();
        ASSERT_EQ(effects()->previews.size(), 1u);
        // The expected colour is asked of the manager and not built by hand, so whatever
        // conversion it applies is the same on both sides of the comparison.
        const ci::Color black = effects()->primaryGlobalColor();
        EXPECT_EQ(effects()->previews[0][0]->valueForKey("inputColor").toColor(), black);
        colors.colour = ZVColor::colorWithRed(0, 0.5f, 1, 1);
        const ci::Color blue = effects()->primaryGlobalColor();
        // If the two colours came out equal, the check after the next slide would pass without
        // proving anything.
        ASSERT_NE(blue, black);
        // Gives a preview that the colour change might have queued the chance to run, so that the
        // unchanged count below means something.
        drain();
        EXPECT_EQ(effects()->previews.size(), 1u) << "a colour alone previews nothing";
        slide(palette(kMonochrome).sliders[0], 31);
        ASSERT_EQ(effects()->previews.size(), 2u);
        EXPECT_EQ(effects()->previews[1][0]->valueForKey("inputColor").toColor(), blue);
        drain();
        // Set after the last preview. A commit that reused the previewed chain would still carry
        // blue, so the check after the palette closes tells the two apart.
        colors.colour = ZVColor::colorWithRed(1, 0, 0, 1);
        click(palette(kMonochrome).okButton);
    });
    ASSERT_EQ(effects()->commits.size(), 1u);
    EXPECT_EQ(effects()->commits[0][0]->valueForKey("inputColor").toColor(), effects()->primaryGlobalColor())
        << "read again at OK";
}

TEST_F(ColorEffectFiltersManagerTest, ColorMapOpensPreviewingTheRainbowOnTheCanvas)
{
    const QImage rainbow = UmbraImages::imageNamed(ZVColorEffectFiltersManager::rainbowImageName);
    ASSERT_FALSE(rainbow.isNull());
    // Left to right: red, through the hues, to magenta.
    expectNear(rainbow.pixelColor(0, 0), QColor(255, 0, 0), "first column");
    expectNear(rainbow.pixelColor(rainbow.width() - 1, 0), QColor(255, 0, 255), "last column");
    runPalette("Color Map", [&] {
        EXPECT_EQ(well()->image(), rainbow);
        ASSERT_EQ(effects()->previews.size(), 1u);
        EXPECT_EQ(effects()->count("colormap_checkIfNeedUpdate"), 1);
        EXPECT_EQ(rendered(gradientOf(effects()->previews[0])), rainbow);
        const QImage shown = rendered(previewImage());
        ASSERT_EQ(shown.size(), QSize(kCanvas, kCanvas));
        // The samples lie a few pixels inside the left and right edges, well away from the border
        // between the red and the blue half.
        expectNear(shown.pixelColor(2, 10), mapped(rainbow, Qt::red), "the red half");
        expectNear(shown.pixelColor(kCanvas - 3, 10), mapped(rainbow, Qt::blue), "the blue half");
        click(palette(kMap).cancelButton);
    });
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_TRUE(effects()->lastInputsDone(kMap).isEmpty()) << "Cancel releases the data";
}

TEST_F(ColorEffectFiltersManagerTest, ColorMapDropsPreviewOnceForTheSameImageAndNotForAFileThatIsNoImage)
{
    const QImage rainbow = UmbraImages::imageNamed(ZVColorEffectFiltersManager::rainbowImageName);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name ends in .png but the content is plain text, so only reading the data can show that
    // it is no image.
    QFile text(QDir(folder.path()).filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all\n");
    text.close();
    // One row of four colours from (0, 0, 255) to (0, 180, 75). It differs from the rainbow in
    // size and content, so the two cannot be confused in the checks.
    QImage ramp(4, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 4; ++x)
        ramp.setPixelColor(x, 0, QColor(0, 60 * x, 255 - 60 * x));
    const std::vector<std::uint8_t> before = bytes();

    runPalette("Color Map", [&] {
        drain();
        QMimeData image;
        image.setData(QStringLiteral("image/png"), pngOf(ramp));
        // Both drops reach the change handler, which is why its count becomes 2. Only the first
        // makes a preview, the second after the one from the opening.
        for (int drop = 0; drop < 2; ++drop) {
            dropOn(well(), image);
            drain();
        }
        EXPECT_EQ(effects()->count("colormap_imageHasChanged:"), 2);
        ASSERT_EQ(effects()->previews.size(), 2u) << "the second drop brings the same bytes";
        EXPECT_EQ(rendered(gradientOf(effects()->previews[1])), ramp);

        const QByteArray kept = well()->TIFFRepresentation();
        const QImage shown = rendered(previewImage());
        QMimeData notImage;
        notImage.setUrls({QUrl::fromLocalFile(text.fileName())});
        dropOn(well(), notImage);
        drain();
        EXPECT_EQ(effects()->count("colormap_imageHasChanged:"), 3);
        EXPECT_EQ(well()->TIFFRepresentation(), kept) << "the well keeps its image";
        EXPECT_EQ(effects()->previews.size(), 2u);
        EXPECT_EQ(rendered(previewImage()), shown) << "and the canvas its preview";

        // Reset puts the rainbow back and previews at once, without a drain. The ramp dropped
        // afterwards therefore counts as a change again, although it was shown before.
        click(palette(kMap).resetButton);
        EXPECT_EQ(well()->image(), rainbow);
        ASSERT_EQ(effects()->previews.size(), 3u);
        EXPECT_EQ(rendered(gradientOf(effects()->previews[2])), rainbow);
        drain();
        dropOn(well(), image);
        drain();
        ASSERT_EQ(effects()->previews.size(), 4u);
        click(palette(kMap).okButton);
    });
    // Work still waiting in the run loop is carried out before the commit and the release of the
    // data are checked.
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(effects()->commits.size(), 1u);
    ASSERT_EQ(effects()->commits[0].size(), 1u) << "no crop";
    EXPECT_EQ(effects()->commits[0][0]->name(), "CIColorMap");
    EXPECT_EQ(rendered(gradientOf(effects()->commits[0])), ramp) << "the well's image";
    EXPECT_TRUE(effects()->lastInputsDone(kMap).isEmpty()) << "the kept data is released";
    EXPECT_EQ(layer->layerEditor(), nullptr);
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Color Map");
    // Premultiplied B, G, R, A of the committed pixels.
    const std::vector<std::uint8_t> after = bytes();
    // Rows follow each other without padding, kCanvas pixels of 4 bytes each. The pixels sampled
    // here are expected to be opaque, where premultiplied and plain values are the same.
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = after.data() + (std::size_t(y) * kCanvas + x) * 4;
        return QColor(p[2], p[1], p[0], p[3]);
    };
    // Red has luma 0.2125, so t = 0.2125 * 3 = 0.6375 between (0, 0, 255) and (0, 60, 195), which
    // gives about (0, 38, 217).
    expectNear(at(1, 1), mapped(ramp, Qt::red), "committed red half");
    expectNear(at(kCanvas - 2, 1), mapped(ramp, Qt::blue), "committed blue half");
    undo().undo();
    EXPECT_EQ(bytes(), before);
}

TEST_F(ColorEffectFiltersManagerTest, OnlyMonochromeAndSepiaReportProgressAtTheEndOfAPreview)
{
    const struct {
        const char* filter;
        std::size_t index;
        bool reports;
    } cases[] = {{"Color Monochrome", kMonochrome, true},
                 {"Sepia Tone", kSepia, true},
                 {"Gamma Adjust", kGamma, false},
                 {"Color Map", kMap, false}};
    for (const auto& c : cases) {
        // Counted from before the opening: a preview at opening may end before the palette is up.
        drain();
        const int before = progressValues();
        runPalette(c.filter, [&] {
            // Color Map has no slider; its preview at opening is the one that counts. Monochrome
            // and Sepia open without a preview and need the slide to get one.
            if (!palette(c.index).sliders.empty()) {
                slide(palette(c.index).sliders[0], 1);
            }
            const std::size_t previews = effects()->previews.size();
            ASSERT_GE(previews, 1u) << c.filter;
            // Waits up to two seconds for the first report. The drain after it then lets a surplus
            // report arrive, so the later check proves exactly one. For the filters that report
            // nothing the drain alone has to do.
            if (c.reports)
                EXPECT_TRUE(QTest::qWaitFor([&] { return progressValues() - before >= 1; }, 2000)) << c.filter;
            drain();
            EXPECT_EQ(effects()->previews.size(), previews) << c.filter;
            EXPECT_EQ(progressValues() - before, c.reports ? 1 : 0) << c.filter;
            click(palette(c.index).cancelButton);
        });
        // Otherwise the previews of this filter would satisfy the next one's check for at least
        // one.
        effects()->previews.clear();
    }
}

} // namespace

}  // namespace ZVColorEffectFiltersManagerTest
