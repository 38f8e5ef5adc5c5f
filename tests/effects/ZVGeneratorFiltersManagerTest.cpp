// The generator palettes on real palettes over a real document window: the
// five pattern generators in the shared colours of each preview, their
// centres, scalings and bounds; the clouds texture, its fill and its images
// kept by the model; the Clouds palette's wells, seeds, Reset, Cancel and
// OK; the repeat of a clouds run; and the Noise palette.
#include "EffectPalettesTestSupport.h"

#include "CloudsTestSupport.h"

#include "ci/ColorSpace.h"
#include "controls/ZVPlatformColorWell.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCloudsNoise.h"
#include "effects/ZVGeneratorFiltersManager.h"
#include "model/IMMagickWand.h"

#include <cmath>
#include <cstring>
#include <set>

namespace ZVGeneratorFiltersManagerTest {

namespace {

using namespace effectstest;
using Generators = Recording<ZVGeneratorFiltersManager>;
using M = ZVGeneratorFiltersManager;

// The model gives no image of the texture.
class WithoutContainerImage : public ZVGeneratorFiltersManager {
protected:
    // An empty image makes the manager fall back on the texture from the bundle, the path that the
    // last clouds palette test follows.
    ci::Image textureContainerImage(const QString&) override { return {}; }
};

// The texture's bytes, top row first, without the rows' padding.
std::vector<std::uint8_t> textureOf(ZVLayerPixelsHolder& holder)
{
    // The result is a packed copy, so two textures compare with == and the texel (c, r) starts at
    // (r * 1024 + c) * 4. Being a copy, it also keeps the old content when the holder is filled
    // again.
    std::vector<std::uint8_t> out;
    const auto* bytes = static_cast<const std::uint8_t*>(holder.bytes());
    for (int r = 0; r < M::kTextureSize; ++r)
        out.insert(out.end(), bytes + std::size_t(r) * holder.rowBytes(),
                   bytes + std::size_t(r) * holder.rowBytes() + 4 * M::kTextureSize);
    return out;
}

class GeneratorFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so the rest has to be left out
        // here as well.
        if (IsSkipped())
            return;
        useRecording<ZVGeneratorFiltersManager>("ZVGeneratorFiltersManager");
        ZVShellService<ZVShellColors>::install(&colors);
    }
    void TearDown() override
    {
        // The service points at a member of this fixture and has to be withdrawn before that
        // member goes.
        ZVShellService<ZVShellColors>::install(nullptr);
        EffectPaletteFixture::TearDown();
    }
    // The manager is made on first use, so this is called from inside a running palette or after
    // one has been opened.
    Generators* generators() const { return managerOf<ZVGeneratorFiltersManager>("ZVGeneratorFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return generators()->palette(filter); }
    static ci::Color colorOf(const ZVFilterOperation::FilterPointer& filter, const char* key)
    {
        return filter->valueForKey(QLatin1String(key)).toColor();
    }
    void setForeground(float r, float g, float b) { colors.foreground = ZVColor::colorWithRed(r, g, b, 1); }
    ci::Image modelImage(const QString& key, const ZVGeneratorFiltersManager* manager = nullptr) const
    {
        // Asks the model under a given key. The model keeps the image it makes, so the same key
        // gives an equal image, and the tests use that to see whose image a filter carries.
        return document->magickWand().layerPixelsHolderContainerCIImage(
            (manager ? manager : generators())->textureHolder(), key, ci::ColorSpace::genericRGB());
    }

    // The clouds tests count on its starting values, a red foreground and a blue background.
    SharedColors colors;
};

TEST_F(GeneratorFiltersManagerTest, EachGeneratorPreviewsAtOpeningInTheColoursOfEachPreview)
{
    // The crop column is what the manager hands over with the chain: a zero rectangle for the
    // Checkerboard and nothing for the other four.
    const struct {
        const char* filter;
        std::size_t index;
        bool twoColours;
        const char* crop;
    } cases[] = {{"Checkerboard", M::kCheckerboard, true, "[0 0 0 0]"},
                 {"Lenticular Halo", M::kHalo, false, ""},
                 {"Star Shine", M::kStarShine, false, ""},
                 {"Stripes", M::kStripes, true, ""},
                 {"Sunbeams", M::kSunbeams, false, ""}};
    for (const auto& c : cases) {
        // Set again on each pass because the pass before left the foreground green.
        colors.background = ZVColor::colorWithRed(0, 0, 1, 1);
        setForeground(1, 0, 0);
        runPalette(c.filter, [&] {
            Generators& g = *generators();
            // Opening the palette previews once by itself, before any control is touched.
            ASSERT_EQ(g.previews.size(), 1u) << c.filter;
            EXPECT_NE(layer->layerEditor(), nullptr) << c.filter;
            const ci::Color red = g.primaryGlobalColor();
            const ci::Color blue = g.secondaryGlobalColor();
            const Chain& first = g.previews[0];
            EXPECT_EQ(colorOf(first[0], c.twoColours ? "inputColor0" : "inputColor"), red) << c.filter;
            if (c.twoColours) {
                EXPECT_EQ(colorOf(first[0], "inputColor1"), blue) << c.filter;
            }
            EXPECT_EQ(g.previewCrops.back(), c.crop) << c.filter;
            // Lets the running preview finish. If its end wrongly saw changed values, it would
            // start a second one here.
            drain();
            EXPECT_EQ(g.previews.size(), 1u) << c.filter << ": the end of the preview has nothing new";

            // A colour alone previews nothing; the next preview shows it.
            setForeground(0, 1, 0);
            // The action arrives with unmoved sliders. A preview starts only for changed values,
            // and the shared colour is not among the things compared, so the count stays at one.
            g.sliderAction(c.index);
            EXPECT_EQ(g.previews.size(), 1u) << c.filter;
            // A step of the first slider is a real change. The preview it starts reads the shared
            // colours afresh and so turns green.
            click(palette(c.index).increaseButtons[0]);
            drain();
            ASSERT_EQ(g.previews.size(), 2u) << c.filter;
            const ci::Color green = g.primaryGlobalColor();
            EXPECT_NE(green, red);
            EXPECT_EQ(colorOf(g.previews[1][0], c.twoColours ? "inputColor0" : "inputColor"), green) << c.filter;
            click(palette(c.index).okButton);
        });
        ASSERT_EQ(generators()->commits.size(), 1u) << c.filter;
        EXPECT_EQ(generators()->commitCrops.back(), c.crop) << c.filter;
        EXPECT_EQ(colorOf(generators()->commits[0][0], c.twoColours ? "inputColor0" : "inputColor"),
                  generators()->primaryGlobalColor())
            << c.filter;
        EXPECT_TRUE(undo().canUndo()) << c.filter;
        // Not every generator has a centre on its palette, so the pointer is tested first.
        if (palette(c.index).centerView) {
            EXPECT_EQ(palette(c.index).centerView->layer(), nullptr) << c.filter << ": detached by OK";
        }
        // The recordings live in the manager, which outlasts a palette. Emptying them lets the
        // next pass expect exactly one preview again.
        generators()->previews.clear();
        generators()->commits.clear();
    }
}

TEST_F(GeneratorFiltersManagerTest, TheCheckerboardOfALayer101PixelsWideIsCentredAtX50)
{
    // Odd sides show how the halves are rounded: 101 / 2 gives 50 and 31 / 2 gives 15, both
    // without the half.
    openDocument({101, 31});
    runPalette("Checkerboard", [&] {
        ASSERT_EQ(generators()->previews.size(), 1u);
        EXPECT_EQ(generators()->previews[0][0]->valueForKey("inputCenter").toVector(), ci::Vector(50, 15));
        click(palette(M::kCheckerboard).cancelButton);
    });
}

TEST_F(GeneratorFiltersManagerTest, ScalingsFieldsAndBoundsOfStarShineHaloAndStripes)
{
    runPalette("Star Shine", [&] {
        slide(palette(M::kStarShine).sliders[2], 90);
        ASSERT_EQ(generators()->previews.size(), 2u);
        const double angle = number(generators()->previews[1][0], "inputCrossAngle");
        // The factor is 0.0174 and not pi / 180, so 90 degrees give 1.566 instead of 1.5708. The
        // cast through float matches the precision in which the filter receives the value; a plain
        // double would not compare equal.
        EXPECT_EQ(angle, double(float(90.0 * 0.0174)));
        EXPECT_NEAR(angle, 1.566, 1e-6);
        EXPECT_EQ(palette(M::kStarShine).valueFields[2]->stringValue(), "90");
        EXPECT_EQ(palette(M::kStarShine).valueFields[3]->stringValue(), "-200") << "opacity in hundredths";
        EXPECT_EQ(palette(M::kStarShine).valueFields[4]->stringValue(), "25") << "width in tenths";
        drain();
        click(palette(M::kStarShine).cancelButton);
    });
    runPalette("Lenticular Halo", [&] {
        UmbraSlider* overlap = palette(M::kHalo).sliders[2];
        EXPECT_EQ(palette(M::kHalo).valueFields[2]->stringValue(), "77");
        // Close enough to the top that a full step would overshoot; the button has to stop at
        // exactly 1.0.
        slide(overlap, 0.995);
        drain();
        // Counted only after draining, so that a preview still owed to the slide is not taken for
        // one caused by the button.
        const std::size_t before = generators()->previews.size();
        click(palette(M::kHalo).increaseButtons[2]);
        EXPECT_DOUBLE_EQ(overlap->doubleValue(), 1.0);
        ASSERT_EQ(generators()->previews.size(), before + 1);
        EXPECT_EQ(number(generators()->previews.back()[0], "inputHaloOverlap"), 1.0);
        drain();
        // The value is already at its bound, so the click changes nothing and no preview may
        // follow.
        click(palette(M::kHalo).increaseButtons[2]);
        drain();
        EXPECT_DOUBLE_EQ(overlap->doubleValue(), 1.0);
        EXPECT_EQ(generators()->previews.size(), before + 1) << "nothing past the bound";
        click(palette(M::kHalo).cancelButton);
    });
    runPalette("Stripes", [&] {
        EXPECT_EQ(palette(M::kStripes).sliders[1]->doubleValue(), 1.0);
        EXPECT_EQ(palette(M::kStripes).valueFields[1]->stringValue(), "100");
        EXPECT_EQ(number(generators()->previews.back()[0], "inputSharpness"), 1.0);
        const std::size_t before = generators()->previews.size();
        // The palette still has its opening values, so Reset finds no difference and starts no
        // preview.
        click(palette(M::kStripes).resetButton);
        EXPECT_EQ(palette(M::kStripes).sliders[1]->doubleValue(), 1.0);
        EXPECT_EQ(generators()->previews.size(), before) << "Reset gives the opening values";
        click(palette(M::kStripes).cancelButton);
    });
}

TEST_F(GeneratorFiltersManagerTest, MovingTheSunbeamsCentrePreviewsAgainWithTheSameSliderValues)
{
    runPalette("Sunbeams", [&] {
        ZVRopeControl* centre = palette(M::kSunbeams).centerView;
        ASSERT_EQ(centre->layer(), layer);
        ASSERT_EQ(generators()->previews.size(), 1u);
        drain();
        // Placing the rope from code does not report the move, so the notification a drag would
        // send is called by hand.
        centre->setRopePosToLayerPoint({3, 4});
        centre->_notifyAboutRopeChange();
        ASSERT_EQ(generators()->previews.size(), 2u);
        // Only the centre may differ between these two chains; the loop below holds every other
        // input to its earlier value.
        const Chain& before = generators()->previews[0];
        const Chain& after = generators()->previews[1];
        EXPECT_EQ(after[0]->valueForKey("inputCenter").toVector(), ci::Vector(3, 4));
        for (const char* key : {"inputSunRadius", "inputMaxStriationRadius", "inputStriationStrength",
                                "inputStriationContrast", "inputTime"})
            EXPECT_EQ(number(after[0], key), number(before[0], key)) << key;
        // Compared as floats, since 1.38 has no exact binary form and the float and double
        // versions differ.
        EXPECT_FLOAT_EQ(float(number(after[0], "inputStriationContrast")), 1.38f);
        drain();
        EXPECT_EQ(generators()->previews.size(), 2u);
        click(palette(M::kSunbeams).cancelButton);
    });
    // Cancel detaches the centre from the layer, so the palette holds no pointer to it between
    // runs.
    EXPECT_EQ(palette(M::kSunbeams).centerView->layer(), nullptr);
}

TEST(CloudsTexture, HoldsTheHashOfItsSeedAndTheBandedFillEqualsAOneThreadFill)
{
    ZVGeneratorFiltersManager manager;
    for (const std::int32_t seed : {0, 1976436}) {
        // Marks the texture as used, so the update fills it anew. An unused texture is kept, and
        // the second seed would otherwise be checked against the first seed's texels.
        manager.clouds_textureWasUsed();
        manager.clouds_updateNoiseTextureWithSeed(seed);
        ASSERT_TRUE(manager.textureHolder());
        ZVLayerPixelsHolder& holder = *manager.textureHolder();
        ASSERT_EQ(holder.getImageWidth(), 1024u);
        ASSERT_EQ(holder.getImageHeight(), 1024u);
        const auto expected = cloudstest::textureBytes(std::uint32_t(seed));
        const std::vector<std::uint8_t> got = textureOf(holder);
        // The four corners and two texels inside, which would show swapped axes or a wrong row
        // length on their own, before the full comparison.
        for (const auto& [c, r] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {517, 3}, {1023, 1023}, {64, 700}}) {
            const std::size_t at = (std::size_t(r) * 1024 + std::size_t(c)) * 4;
            // The hash takes seed + column and seed + row and answers about -1 to 1. Adding 1 and
            // halving brings that to 0 to 1, and the byte is this times 255, rounded.
            const double v = std::clamp((Noise2d(std::uint32_t(seed + c), std::uint32_t(seed + r)) + 1.0) / 2, 0.0, 1.0);
            const int b = int(std::lround(v * 255));
            EXPECT_EQ(int(got[at]), b) << seed << " at " << c << ", " << r;
            EXPECT_EQ(int(got[at + 1]), b);
            EXPECT_EQ(int(got[at + 2]), b);
            EXPECT_EQ(int(got[at + 3]), 255);
        }
        // Wrapped in EXPECT_TRUE because a failing EXPECT_EQ would try to print vectors of
        // 4,194,304 bytes each.
        EXPECT_TRUE(got == *expected) << seed << ": every texel";
    }
    // Seed 0 at (0, 0): 1 − 1376312589 / 2^30 = −0.2818, so the byte is round(0.3591 × 255).
    EXPECT_NEAR(Noise2d(0, 0), -0.28179, 1e-4);

    // A width whose rows are padded, many bands.
    const int width = 333, height = 517;
    // 333 texels take 1332 bytes, which leaves 12 bytes of padding in each row.
    const std::size_t rowBytes = 1344;
    // Both buffers start filled with 7, so a byte that the fill should not touch can be recognised
    // afterwards.
    std::vector<std::uint8_t> banded(rowBytes * height, 7), single(rowBytes * height, 7);
    zvclouds::fillTexture(banded.data(), rowBytes, width, height, 40503);
    // The same rows in a single call are the reference: the result must not depend on where the
    // bands are cut.
    zvclouds::fillTextureRows(single.data(), rowBytes, width, 40503, 0, height);
    EXPECT_TRUE(banded == single);
    EXPECT_EQ(banded[rowBytes - 1], 7) << "the padding stays";

    // Rows narrower than the hash's row stride, and inputs that wrap past 32 bits.
    for (const int narrow : {5, 200}) {
        const std::uint32_t seed = 4294967000u;
        // Two texels' worth of padding: 28 bytes for 5 texels, 808 bytes for 200.
        const std::size_t stride = std::size_t(narrow) * 4 + 8;
        std::vector<std::uint8_t> got(stride * 40, 7);
        zvclouds::fillTexture(got.data(), stride, narrow, 40, seed);
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < narrow; ++c) {
                const double v = std::clamp((Noise2d(seed + std::uint32_t(c), seed + std::uint32_t(r)) + 1.0) / 2, 0.0, 1.0);
                const std::uint8_t* p = got.data() + std::size_t(r) * stride + std::size_t(c) * 4;
                // An assertion stops at the first wrong texel; an expectation could report
                // thousands of them.
                ASSERT_EQ(int(p[0]), int(std::lround(v * 255))) << narrow << " at " << c << ", " << r;
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << narrow << " at " << c << ", " << r;
            }
        EXPECT_EQ(got[stride - 1], 7) << "the padding stays";
    }
}

TEST_F(GeneratorFiltersManagerTest, TheModelKeepsAnImageOverTheTextureUntilItsKeyIsRemoved)
{
    // A manager of the test's own, because no palette has been opened and the fixture's manager
    // does not exist yet.
    ZVGeneratorFiltersManager manager;
    manager.clouds_updateNoiseTextureWithSeed(12);
    const ci::Image first = modelImage("KEY_A", &manager);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.extent(), ci::Rect(0, 0, 1024, 1024));
    EXPECT_EQ(modelImage("KEY_A", &manager), first) << "kept";
    // The key alone decides: a second key over the same texture gets an image of its own.
    EXPECT_NE(modelImage("KEY_B", &manager), first);
    const auto expected = cloudstest::textureBytes(12);
    const QImage seen = rendered(first);
    // Compares one row of 1024 texels at 4 bytes each, enough to show that the image is not upside
    // down.
    EXPECT_EQ(std::memcmp(seen.constBits(), expected->data(), 1024 * 4), 0) << "the top row, at zoom 1";
    document->magickWand().removeCacheForUUID("KEY_A");
    EXPECT_NE(modelImage("KEY_A", &manager), first) << "made again";
    // Without a holder the model has nothing to make an image from and answers an empty one.
    EXPECT_FALSE(document->magickWand().layerPixelsHolderContainerCIImage(nullptr, "KEY_C", ci::ColorSpace::genericRGB()));
}

TEST_F(GeneratorFiltersManagerTest, CloudsTakesTheSharedColoursIntoItsWellsAndPreviewsEachNewColour)
{
    runPalette("Clouds", [&] {
        Generators& g = *generators();
        const auto& wells = palette(M::kClouds).colorWells;
        ASSERT_EQ(wells.size(), 2u);
        EXPECT_EQ(wells[0]->color(), QColor::fromRgbF(1, 0, 0));
        EXPECT_EQ(wells[1]->color(), QColor::fromRgbF(0, 0, 1));
        ASSERT_EQ(g.previews.size(), 1u);
        const Chain& first = g.previews[0];
        EXPECT_EQ(colorOf(first[0], "inputBeginColor"), ci::Color(1, 0, 0, 1));
        EXPECT_EQ(colorOf(first[0], "inputEndColor"), ci::Color(0, 0, 1, 1));
        // Equal to what the model keeps under the preview key, so the preview uses the kept image
        // and does not make one each time.
        EXPECT_EQ(first[0]->valueForKey("inputTexture").toImage(), modelImage(M::previewTextureKey));
        EXPECT_GE(g.cloudsSeed(), 0);
        EXPECT_LE(g.cloudsSeed(), 1022);
        EXPECT_EQ(number(first[0], "inputSeed"), double(g.cloudsSeed()));
        drain();
        EXPECT_EQ(g.previews.size(), 1u);

        wells[1]->setColor(Qt::yellow);
        // The action is what reports the new colour to the manager, as a choice made in the well
        // would.
        wells[1]->sendAction();
        ASSERT_EQ(g.previews.size(), 2u);
        EXPECT_EQ(colorOf(g.previews[1][0], "inputEndColor"), ci::Color(1, 1, 0, 1));
        drain();
        // The manager compares the colours with those of the last preview. Sending yellow twice
        // therefore starts one preview, not two.
        wells[1]->setColor(Qt::yellow);
        wells[1]->sendAction();
        drain();
        EXPECT_EQ(g.previews.size(), 2u) << "the same colour again";

        // Reset: the opening colours, the wells let go.
        setForeground(0, 1, 0);
        wells[0]->activate(true);
        ASSERT_TRUE(wells[0]->isActive());
        click(palette(M::kClouds).resetButton);
        EXPECT_FALSE(wells[0]->isActive());
        EXPECT_EQ(wells[0]->color(), QColor::fromRgbF(1, 0, 0));
        EXPECT_EQ(wells[1]->color(), QColor::fromRgbF(0, 0, 1));
        // Both wells are set back, yet only one preview follows.
        ASSERT_EQ(g.previews.size(), 3u);
        EXPECT_EQ(colorOf(g.previews[2][0], "inputEndColor"), ci::Color(0, 0, 1, 1));
        drain();
        // Cancel has to let the wells go as well; an active one would stay tied to the shared
        // colour panel after the palette closed.
        wells[1]->activate(true);
        click(palette(M::kClouds).cancelButton);
        EXPECT_FALSE(wells[1]->isActive());
    });
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(GeneratorFiltersManagerTest, CancelKeepsTheTextureWithNewSeedsAndOKCommitsTheCloudsThenFillsANewOne)
{
    std::vector<std::uint8_t> texture;
    std::set<std::int32_t> seeds;
    ZVLayerPixelsHolder* holder = nullptr;
    // A drawn seed can repeat by chance, so the check after the loop asks only for more than one
    // value among four openings.
    for (int opening = 0; opening < 4; ++opening) {
        runPalette("Clouds", [&] {
            seeds.insert(generators()->cloudsSeed());
            if (opening == 0) {
                // The address shows later that the holder itself is kept, and the copied bytes
                // show that its content is.
                holder = generators()->textureHolder().get();
                texture = textureOf(*holder);
            }
            EXPECT_EQ(generators()->textureHolder().get(), holder);
            EXPECT_TRUE(textureOf(*holder) == texture) << opening << ": the same texture";
            click(palette(M::kClouds).cancelButton);
        });
    }
    EXPECT_GT(seeds.size(), 1u) << "a new seed at each opening";

    // From red to green, so the blue byte of each committed pixel must be 0 and any mix-up of
    // channels stands out.
    colors.background = ZVColor::colorWithRed(0, 1, 0, 1);
    std::int32_t seed = 0;
    runPalette("Clouds", [&] {
        seed = generators()->cloudsSeed();
        EXPECT_TRUE(textureOf(*holder) == texture);
        click(palette(M::kClouds).okButton);
    });
    // Runs the work that was put off to the end of the turn, so that the checks see the finished
    // commit.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(generators()->isNoiseTextureUsed());
    ASSERT_EQ(generators()->commits.size(), 1u);
    EXPECT_EQ(number(generators()->commits[0][0], "inputSeed"), double(seed));
    EXPECT_TRUE(undo().canUndo());

    // The committed pixels: red to green along the summed octaves of the texture.
    const std::vector<std::uint8_t> got = bytes();
    int worst = 0;
    for (int r = 0; r < kCanvas; ++r) {
        for (int x = 0; x < kCanvas; ++x) {
            // The filter's y runs upwards while the rows run from the top, hence the flipped row;
            // 0.5 picks the pixel's centre. The sum of about -1 to 1 becomes a share t of the end
            // colour. With t = 0.25 the pixel is red 191 and green 64.
            const double t = std::clamp(
                (cloudstest::cloudsSum(texture, x + 0.5, (kCanvas - 1 - r) + 0.5, float(seed)) + 1) / 2, 0.0, 1.0);
            const std::uint8_t* p = got.data() + (std::size_t(r) * kCanvas + std::size_t(x)) * 4;
            worst = std::max({worst, std::abs(int(p[2]) - int(std::lround(255 * (1 - t)))),
                              std::abs(int(p[1]) - int(std::lround(255 * t))), std::abs(int(p[0])),
                              std::abs(int(p[3]) - 255)});
        }
    }
    // One step of difference is allowed, since the filter and this reference may round
    // differently.
    EXPECT_LE(worst, 1);

    runPalette("Clouds", [&] {
        // The next opening has already replaced the used texture, which also clears the mark.
        EXPECT_FALSE(generators()->isNoiseTextureUsed());
        EXPECT_FALSE(textureOf(*generators()->textureHolder()) == texture) << "filled anew after OK";
        click(palette(M::kClouds).cancelButton);
    });
}

TEST_F(GeneratorFiltersManagerTest, WithoutAContainerImageTheBundleTextureServesPreviewAndOK)
{
    // Registers under the same class name, so the controller makes this manager in place of the
    // one from SetUp.
    useRecording<WithoutContainerImage>("ZVGeneratorFiltersManager");
    auto* manager = managerOf<WithoutContainerImage>("ZVGeneratorFiltersManager");
    EXPECT_EQ(manager, nullptr) << "made on first use";
    const QImage bundle = rendered(ZVGeneratorFiltersManager::bundleTextureImage());
    ASSERT_FALSE(bundle.isNull());
    runPalette("Clouds", [&] {
        // Fetched again from inside the palette because opening it is what creates the manager;
        // the variable is then good for the checks after the run.
        manager = managerOf<WithoutContainerImage>("ZVGeneratorFiltersManager");
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->previews.size(), 1u);
        // The pixels are compared because the two images are made separately and need not be the
        // same object.
        EXPECT_EQ(rendered(manager->previews[0][0]->valueForKey("inputTexture").toImage()), bundle);
        EXPECT_FALSE(manager->isNoiseTextureUsed());
        click(manager->palette(M::kClouds).okButton);
    });
    ASSERT_EQ(manager->commits.size(), 1u);
    EXPECT_EQ(rendered(manager->commits[0][0]->valueForKey("inputTexture").toImage()), bundle);
    EXPECT_TRUE(undo().canUndo());
}

TEST_F(GeneratorFiltersManagerTest, ARepeatedCloudsRunGetsANewSeedAndTextureInTheColoursOfTheMoment)
{
    runPalette("Clouds", [&] { click(palette(M::kClouds).okButton); });
    ASSERT_EQ(generators()->commits.size(), 1u);
    // A reference to the committed filter itself. The hook changes it in place, so the checks on
    // commits[0][0] read what the hook has just written.
    ci::Filter& stored = *generators()->commits[0][0];
    // The texture is refilled inside the same holder, so one reference serves all the repeats.
    ZVLayerPixelsHolder& holder = *generators()->textureHolder();

    colors.foreground = ZVColor::colorWithRed(1, 1, 0, 1);
    colors.background = ZVColor::colorWithRed(0, 1, 1, 1);
    // Begins with the texture and the seed of the OK, so the first repeat already has something to
    // differ from.
    std::vector<std::vector<std::uint8_t>> textures{textureOf(holder)};
    std::set<std::int32_t> seeds{generators()->cloudsSeed()};
    for (int repeat = 0; repeat < 3; ++repeat) {
        // Called the way the replay calls it, once for one filter; the empty map shows that the
        // clouds need nothing from the record.
        generators()->_lastConfigureFilterIfNeeded(stored, {});
        EXPECT_TRUE(generators()->isNoiseTextureUsed());
        seeds.insert(generators()->cloudsSeed());
        EXPECT_EQ(number(generators()->commits[0][0], "inputSeed"), double(generators()->cloudsSeed()));
        EXPECT_EQ(colorOf(generators()->commits[0][0], "inputBeginColor"), ci::Color(1, 1, 0, 1));
        EXPECT_EQ(colorOf(generators()->commits[0][0], "inputEndColor"), ci::Color(0, 1, 1, 1));
        const ci::Image texture = stored.valueForKey("inputTexture").toImage();
        // If the hook had taken its image from the model under the OK key, asking for that key now
        // would give the same image back.
        EXPECT_NE(texture, modelImage(M::okTextureKey)) << "the model keeps no image for OK";
        // Rendered before the next repeat, because the image reads the holder's memory and the
        // holder will be filled again.
        const QImage seen = rendered(texture);
        textures.push_back(textureOf(holder));
        EXPECT_EQ(std::memcmp(seen.constBits(), textures.back().data(), 1024 * 4), 0) << "over the texture";
        // Compared with the entry before it, so two repeats in a row with the same texture fail
        // even if both differ from the OK's.
        EXPECT_FALSE(textures.back() == textures[textures.size() - 2]) << repeat << ": a texture of its own";
    }
    EXPECT_GT(seeds.size(), 1u);

    // Other filters pass as they are, and leave the texture be.
    auto blur = ci::Filter::filterWithName("CIGaussianBlur");
    blur->setDefaults();
    blur->setValue(3.0, "inputRadius");
    const std::int32_t seed = generators()->cloudsSeed();
    // The hook is run for every filter of a replayed chain, so it has to recognise the clouds and
    // leave the rest alone, seed and texture included.
    generators()->_lastConfigureFilterIfNeeded(*blur, {});
    EXPECT_EQ(number(blur, "inputRadius"), 3.0);
    EXPECT_EQ(generators()->cloudsSeed(), seed);
    EXPECT_TRUE(textureOf(holder) == textures.back());
}

TEST_F(GeneratorFiltersManagerTest, NoiseOpensMonochromeAt25AndStepsItsAmountByTag)
{
    runPalette("Noise", [&] {
        Generators& g = *generators();
        const auto& noise = palette(M::kNoise);
        ASSERT_EQ(noise.checkBoxes.size(), 1u);
        EXPECT_EQ(noise.checkBoxes[0]->state(), ZVOnState);
        EXPECT_EQ(noise.sliders[0]->doubleValue(), 25.0);
        EXPECT_EQ(noise.valueFields[0]->stringValue(), "25");
        ASSERT_EQ(g.previews.size(), 1u);
        EXPECT_EQ(number(g.previews[0][0], "inputAmount"), 25.0);
        EXPECT_EQ(number(g.previews[0][0], "inputIsMonochrome"), 1.0);
        drain();

        // The checkbox previews by itself, and the amount stays as it was.
        click(noise.checkBoxes[0]);
        EXPECT_EQ(noise.checkBoxes[0]->state(), ZVOffState);
        ASSERT_EQ(g.previews.size(), 2u);
        EXPECT_EQ(number(g.previews[1][0], "inputAmount"), 25.0);
        EXPECT_EQ(number(g.previews[1][0], "inputIsMonochrome"), 0.0);
        drain();

        EXPECT_EQ(noise.increaseButtons[0]->tag(), 11);
        EXPECT_EQ(noise.decreaseButtons[0]->tag(), 10);
        click(noise.increaseButtons[0]);
        EXPECT_EQ(noise.sliders[0]->doubleValue(), 26.0);
        drain();
        click(noise.decreaseButtons[0]);
        EXPECT_EQ(noise.sliders[0]->doubleValue(), 25.0);
        drain();
        const std::size_t before = g.previews.size();
        // Four previews so far: the opening, the checkbox, one step up and one step down.
        EXPECT_EQ(before, 4u);
        // The amount answers only to the tags 11 and 10 of its own buttons; these four leave the
        // slider where it is.
        for (const int tag : {21, 20, 1, 0}) {
            g.adjustButtonAction(M::kNoise, 0, tag);
            EXPECT_EQ(noise.sliders[0]->doubleValue(), 25.0) << tag;
        }
        slide(noise.sliders[0], 100);
        drain();
        // The slider already stands at 100, so the one extra preview counted below belongs to the
        // slide and not to this click.
        click(noise.increaseButtons[0]);
        EXPECT_EQ(noise.sliders[0]->doubleValue(), 100.0) << "within the slider's range";
        EXPECT_EQ(g.previews.size(), before + 1);

        // Sets back the checkbox and the slider together, so the OK that follows commits 25 and
        // not the 100 from before.
        click(noise.resetButton);
        EXPECT_EQ(noise.checkBoxes[0]->state(), ZVOnState);
        EXPECT_EQ(noise.sliders[0]->doubleValue(), 25.0);
        EXPECT_EQ(number(g.previews.back()[0], "inputIsMonochrome"), 1.0);
        drain();
        click(noise.okButton);
    });
    ASSERT_EQ(generators()->commits.size(), 1u);
    EXPECT_EQ(number(generators()->commits[0][0], "inputAmount"), 25.0);
    EXPECT_TRUE(undo().canUndo());
}

} // namespace

}  // namespace ZVGeneratorFiltersManagerTest
