// The stylize palettes that take more than sliders: Shaded Material's
// shading well and its cut OK, Spot Color's six wells and tagged steps,
// Spot Light's colour and two ropes, Reflection's range from the layer and
// its whole-pixel OK; each Cancel leaving layer and undo as they were.
#include "StylizePalettesTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformColorWell.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVStylizeFiltersManager.h"
#include "platform/NotificationCenter.h"

#include <cmath>

namespace ZVStylizeInputPalettesTest {

namespace {

using namespace effectstest;

// Positions in the manager's list of palettes, which must follow its order. The numbers between
// them belong to the slider palettes.
constexpr std::size_t kShaded = 8, kSpotColor = 11, kSpotLight = 12, kReflection = 13;

class StylizeInputPalettesTest : public StylizePaletteFixture {
protected:
    static ci::Vector vectorOf(const Chain& chain, const char* key)
    {
        return chain.at(0)->valueForKey(QLatin1String(key)).toVector();
    }
    static ci::Color colorOf(const Chain& chain, const char* key)
    {
        return chain.at(0)->valueForKey(QLatin1String(key)).toColor();
    }
    // The parameter is counted from 0 in the palette's own order, and the click goes through the
    // real button, so its tag and action are exercised too.
    static void press(const ZVEffectFilterManager::Palette& p, std::size_t parameter, bool plus)
    {
        click(plus ? p.increaseButtons[parameter] : p.decreaseButtons[parameter]);
    }
    // The layer's pixels from a function of column and row (top row 0), BGRA premultiplied.
    void paintLayer(const std::function<std::array<std::uint8_t, 4>(int, int)>& colour)
    {
        // The size comes from the selected layer, so the same helper fits the default document and
        // one opened with another size.
        const platform::Size size = layer->layerRect().size;
        auto buffer = ZVImageBuffer::initWithSize(size);
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const auto c = colour(x, y);
                // Rows are addressed through rowBytes, since a row of the buffer may be longer
                // than its pixels.
                std::copy(c.begin(), c.end(), static_cast<std::uint8_t*>(buffer->bytes()) +
                                                  std::size_t(y) * buffer->rowBytes() + 4 * std::size_t(x));
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setDirty(true);
    }
    // The layer as an image, top row first.
    QImage layerImage() const
    {
        const platform::Rect rect = layer->layerRect();
        const std::vector<std::uint8_t> b = bytes();
        QImage image(int(rect.size.width), int(rect.size.height), QImage::Format_ARGB32_Premultiplied);
        // The layer's bytes are taken as packed rows of 4 × width, in the byte order that this
        // QImage format has on little-endian machines.
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(b.data() + std::size_t(y) * 4 * std::size_t(image.width()), 4 * image.width(),
                        image.scanLine(y));
        return image;
    }
    // Cancel after previews and a changed control: nothing left behind.
    void expectCancelLeavesNothing(const char* filter, std::size_t index, const std::function<void()>& change)
    {
        const std::vector<std::uint8_t> before = bytes();
        // The undo state is compared with what it was and not with false, so the helper also works
        // after an earlier commit.
        const bool couldUndo = undo().canUndo();
        runPalette(filter, [&] {
            drain();
            change();
            drain();
            // One preview comes from the opening and at least one from the change. Without the
            // second, Cancel would have nothing to take back and the checks below would prove
            // little.
            EXPECT_GE(stylize()->previews.size(), 2u) << filter;
            click(palette(index).cancelButton);
        });
        // Lets anything that Cancel left queued run first, so a late change to the layer would be
        // seen by the comparisons.
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_TRUE(stylize()->lastInputsDone(index).isEmpty()) << filter << ": kept data released";
        EXPECT_EQ(bytes(), before) << filter;
        // The helper is called for several palettes in turn, and the check for two previews must
        // count each one's own. Action counts are kept, as the caller reads them at the end.
        stylize()->previews.clear();
        EXPECT_EQ(undo().canUndo(), couldUndo) << filter;
        EXPECT_EQ(layer->layerEditor(), nullptr) << filter;
        // For a palette without ropes the list is empty and nothing is checked here.
        for (ZVRopeControl* rope : palette(index).points)
            EXPECT_EQ(rope->layer(), nullptr) << filter;
    }
};

TEST_F(StylizeInputPalettesTest, ShadedMaterialPreviewsItsWellsImageUncutAndCommitsItCutToTheCanvasUnion)
{
    // The sphere is looked up by name below, so the images have to be registered before that.
    ZVFilterPaletteImahgeView::registerImages();
    const QImage sphere = UmbraImages::imageNamed(ZVFilterPaletteImahgeView::lightballImageName);
    ASSERT_FALSE(sphere.isNull());
    QImage grey(6, 6, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(90, 90, 90));
    QMimeData other;
    other.setData(QStringLiteral("image/png"), pngOf(grey));
    runPalette("Shaded Material", [&] {
        ZVFilterPaletteImahgeView* well = palette(kShaded).imageWells.at(0);
        EXPECT_EQ(well->image(), sphere);
        ASSERT_EQ(stylize()->previews.size(), 1u);
        EXPECT_EQ(passed(stylize()->previews[0], "inputScale"), 10.0f);
        EXPECT_EQ(rendered(stylize()->previews[0][0]->valueForKey("inputShadingImage").toImage()), sphere);
        EXPECT_EQ(stylize()->previews[0].size(), 1u) << "no crop in the preview";
        drain();
        dropOn(well, other);
        EXPECT_EQ(stylize()->count("shadedmaterial_imageHasChanged:"), 1);
        // The scale has not changed, so this preview shows that the well's image takes part in
        // deciding whether something is new.
        ASSERT_EQ(stylize()->previews.size(), 2u) << "a new image at the same scale";
        EXPECT_EQ(passed(stylize()->previews[1], "inputScale"), 10.0f);
        EXPECT_EQ(rendered(stylize()->previews[1][0]->valueForKey("inputShadingImage").toImage()), grey);
        drain();
        dropOn(well, other);
        drain();
        // The drop leaves the picture as it was, so no input differs from the last preview and
        // none follows.
        EXPECT_EQ(stylize()->previews.size(), 2u) << "the same image again";
        click(palette(kShaded).resetButton);
        EXPECT_EQ(well->image(), sphere);
        // Reset puts the sphere back, which differs from the grey image just previewed, and so
        // makes the third preview.
        ASSERT_EQ(stylize()->previews.size(), 3u);
        drain();
        // Raises the scale from 10 to 11. This is the fourth preview and the value that OK
        // commits.
        press(palette(kShaded), 0, true);
        drain();
        click(palette(kShaded).okButton);
    });
    ASSERT_EQ(stylize()->commits.size(), 1u);
    EXPECT_EQ(passed(stylize()->commits[0], "inputScale"), 11.0f);
    EXPECT_EQ(stylize()->commitCrops, QStringList{"[0 0 0 0]"}) << "the canvas union's marker";
    // One empty entry for each of the four previews (opening, drop, Reset and step): the crop
    // belongs to the commit alone.
    EXPECT_EQ(stylize()->previewCrops, QStringList({"", "", "", ""}));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Shaded Material");
}

TEST_F(StylizeInputPalettesTest, ShadedMaterialWithAnEmptyWellPreviewsNothingAndCommitsNothing)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Shaded Material", [&] {
        drain();
        ZVFilterPaletteImahgeView* well = palette(kShaded).imageWells.at(0);
        // The well is emptied in code and the change announced by hand, which puts the manager in
        // the same state as a change made in the well.
        well->setImage(QImage());
        platform::NotificationCenter::defaultCenter().postNotification(
            ZVFilterPaletteImahgeView::ImageChangedNotification, well);
        press(palette(kShaded), 0, true);
        drain();
        // Only the opening's preview remains: neither the emptied well nor the step of the scale
        // previews while there is no shading image.
        EXPECT_EQ(stylize()->previews.size(), 1u);
        click(palette(kShaded).okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(bytes(), before);
    // OK closes the palette but leaves no undo step, no changed pixel and no layer editor behind.
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(layer->layerEditor(), nullptr);
}

TEST_F(StylizeInputPalettesTest, SpotColorPassesItsTwelveValuesAndStepsByTag)
{
    // The well's own components, with no conversion.
    const auto colour = [](int r, int g, int b) {
        // The components are the bytes over 255, so 20 becomes about 0.078; a conversion between
        // colour spaces on the way would break the equality.
        const QColor c(r, g, b);
        return ci::Color(c.redF(), c.greenF(), c.blueF(), 1);
    };
    runPalette("Spot Color", [&] {
        // Six wells and six sliders take their opening values, yet they result in one preview and
        // not one for each control.
        ASSERT_EQ(stylize()->previews.size(), 1u) << "the opening previews once";
        const Chain& first = stylize()->previews[0];
        EXPECT_EQ(first[0]->name(), "CISpotColor");
        const struct {
            const char* key;
            ci::Color colour;
        } wells[] = {{"inputCenterColor1", colour(20, 16, 18)},    {"inputReplacementColor1", colour(112, 49, 50)},
                     {"inputCenterColor2", colour(134, 78, 88)},   {"inputReplacementColor2", colour(233, 143, 129)},
                     {"inputCenterColor3", colour(235, 116, 85)},  {"inputReplacementColor3", colour(232, 192, 155)}};
        for (const auto& w : wells)
            EXPECT_EQ(colorOf(first, w.key), w.colour) << w.key << ": as the well holds it";
        const struct {
            const char* key;
            float value;
        } numbers[] = {{"inputCloseness1", 22 / 100.0f}, {"inputContrast1", 98 / 100.0f},
                       {"inputCloseness2", 15 / 100.0f}, {"inputContrast2", 98 / 100.0f},
                       {"inputCloseness3", 50 / 100.0f}, {"inputContrast3", 99 / 100.0f}};
        for (const auto& n : numbers)
            EXPECT_EQ(passed(first, n.key), n.value) << n.key;
        drain();

        const ZVEffectFilterManager::Palette& p = palette(kSpotColor);
        // The tag's tens digit is the parameter's index plus one and its units digit is 1 for
        // plus, so parameter 2 carries 30 and 31.
        EXPECT_EQ(p.decreaseButtons[2]->tag(), 30);
        EXPECT_EQ(p.increaseButtons[2]->tag(), 31);
        // Parameters alternate closeness and contrast, so index 4 is the third closeness. It opens
        // at 50, its maximum, and the step changes nothing.
        press(p, 4, true);
        EXPECT_EQ(stylize()->previews.size(), 1u) << "closeness 3 stops at 50";
        press(p, 5, true);
        ASSERT_EQ(stylize()->previews.size(), 2u);
        EXPECT_EQ(passed(stylize()->previews[1], "inputContrast3"), 1.0f);
        EXPECT_EQ(p.valueFields[5]->stringValue(), "100");
        drain();
        press(p, 5, true);
        EXPECT_EQ(stylize()->previews.size(), 2u) << "contrast stops at 100";
        // 70 and 71 name a seventh parameter where there are six. The slider argument 0 is not
        // used instead: a step of the first closeness would have previewed.
        stylize()->adjustButtonAction(kSpotColor, 0, 70);
        stylize()->adjustButtonAction(kSpotColor, 0, 71);
        EXPECT_EQ(stylize()->previews.size(), 2u) << "no seventh parameter";

        // The well reports the colour even though it is the one it holds, so the action count
        // rises. The preview is held back because no value has changed.
        p.colorWells[3]->setColor(QColor(233, 143, 129));
        drain();
        EXPECT_EQ(stylize()->previews.size(), 2u) << "the same colour again";
        p.colorWells[3]->setColor(QColor(10, 200, 30));
        EXPECT_EQ(stylize()->count("spotcolor_colorHasChanged:"), 2);
        ASSERT_EQ(stylize()->previews.size(), 3u);
        EXPECT_EQ(colorOf(stylize()->previews[2], "inputReplacementColor2"), colour(10, 200, 30));
        drain();
        // One Reset restores both the changed colour and the changed contrast, and makes a single
        // preview for the two.
        click(p.resetButton);
        ASSERT_EQ(stylize()->previews.size(), 4u);
        EXPECT_EQ(colorOf(stylize()->previews[3], "inputReplacementColor2"), colour(233, 143, 129));
        EXPECT_EQ(passed(stylize()->previews[3], "inputContrast3"), 99 / 100.0f);
        drain();
        click(p.cancelButton);
    });
}

// Red and half-transparent blue halves: the replacement turns red into
// green and leaves every alpha as it was.
TEST_F(StylizeInputPalettesTest, SpotColorKeepsTheLayersAlpha)
{
    // Bytes are blue, green, red, alpha. The right half is blue at alpha 64, with the blue
    // premultiplied to 64 as well.
    paintLayer([](int x, int) -> std::array<std::uint8_t, 4> {
        return x < kCanvas / 2 ? std::array<std::uint8_t, 4>{0, 0, 255, 255} : std::array<std::uint8_t, 4>{64, 0, 0, 64};
    });
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Spot Color", [&] {
        drain();
        const ZVEffectFilterManager::Palette& p = palette(kSpotColor);
        // Wells 0 and 1 are the first centre colour and its replacement; the other two pairs keep
        // their opening colours.
        p.colorWells[0]->setColor(Qt::red);
        p.colorWells[1]->setColor(Qt::green);
        drain();
        click(p.okButton);
    });
    const std::vector<std::uint8_t> after = bytes();
    ASSERT_EQ(after.size(), before.size());
    // Starts at the first pixel's alpha and goes on by whole pixels. The sizes are asserted equal
    // before, since both vectors are read at the same index.
    for (std::size_t i = 3; i < after.size(); i += 4)
        ASSERT_EQ(after[i], before[i]) << "pixel " << i / 4;
    // Byte 1 is the green of the first pixel, which lies in the red half and was painted with
    // green 0.
    EXPECT_GT(int(after[1]), 100) << "the red half turned green";
}

TEST_F(StylizeInputPalettesTest, SpotLightsDirectionStartsHalfwayToTheLeftEdge)
{
    // x is halved and y is kept, also when negative. The half keeps its fraction, as 3 gives 1.5,
    // yet x = 1 gives 0 and not 0.5.
    const struct {
        ci::Vector position;
        platform::Point direction;
    } cases[] = {{{400, 300}, {200, 300}}, {{1, 300}, {0, 300}}, {{2, 7}, {1, 7}}, {{3, -4}, {1.5, -4}}};
    for (const auto& c : cases) {
        const platform::Point made = ZVStylizeFiltersManager::lightDirectionFor(c.position);
        EXPECT_EQ(made.x, c.direction.x) << c.position.stringRepresentation().toStdString();
        EXPECT_EQ(made.y, c.direction.y);
    }
}

TEST_F(StylizeInputPalettesTest, SpotLightFollowsItsRopesAndColourAndLeavesNoRopeBehind)
{
    ZVCanvasRopeTarget::install();
    runPalette("Spot Light", [&] {
        const ZVEffectFilterManager::Palette& p = palette(kSpotLight);
        ZVRopeControl* position = p.points.at(0);
        ZVRopeControl* direction = p.points.at(1);
        ASSERT_EQ(position->layer(), layer);
        ASSERT_EQ(direction->layer(), layer);
        const ci::Vector at = position->vector();
        const platform::Point towards = ZVStylizeFiltersManager::lightDirectionFor(at);
        // The rope stands on whole points, so the computed direction is rounded before the
        // comparison: an x of 1.5 would be held as 2.
        EXPECT_EQ(direction->vector(), ci::Vector(std::round(towards.x), std::round(towards.y)));
        ASSERT_EQ(stylize()->previews.size(), 1u);
        const Chain& first = stylize()->previews[0];
        // The ropes supply x and y only. The light's height is 150 above the layer, and the point
        // it aims at lies on the layer at height 0.
        EXPECT_EQ(vectorOf(first, "inputLightPosition"), ci::Vector(at.X(), at.Y(), 150));
        EXPECT_EQ(vectorOf(first, "inputLightPointsAt"), ci::Vector(direction->vector().X(), direction->vector().Y(), 0));
        EXPECT_EQ(passed(first, "inputBrightness"), 3.0f);
        EXPECT_EQ(passed(first, "inputConcentration"), 0.1f);
        EXPECT_EQ(colorOf(first, "inputColor"), ci::Color(1, 1, 1, 1));
        drain();

        // Concentration: 140 steps to its end; brightness: 70.
        for (int i = 0; i < 141; ++i)
            press(p, 1, true);
        drain();
        for (int i = 0; i < 71; ++i)
            press(p, 0, true);
        drain();
        // Each slider got one click more than it needs and stays at its end: 10 + 140 = 150 and 30
        // + 70 = 100. Concentration is divided by 100 and brightness by 10, which gives 1.5 and
        // 10.
        EXPECT_EQ(p.sliders[1]->doubleValue(), 150.0);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 100.0);
        EXPECT_EQ(passed(stylize()->previews.back(), "inputConcentration"), 1.5f);
        EXPECT_EQ(passed(stylize()->previews.back(), "inputBrightness"), 10.0f);
        EXPECT_EQ(p.valueFields[1]->stringValue(), "150");

        // Counting starts anew here, as the number of previews made by the many clicks is not
        // checked. From now on each change must add exactly one.
        std::size_t previews = stylize()->previews.size();
        moveCentre(position, {5, 6});
        ASSERT_EQ(stylize()->previews.size(), ++previews);
        EXPECT_EQ(vectorOf(stylize()->previews.back(), "inputLightPosition"), ci::Vector(5, 6, 150));
        drain();
        moveCentre(direction, {2, 3});
        ASSERT_EQ(stylize()->previews.size(), ++previews);
        EXPECT_EQ(vectorOf(stylize()->previews.back(), "inputLightPointsAt"), ci::Vector(2, 3, 0));
        // Both ropes report to the same action, so one move of each makes two.
        EXPECT_EQ(stylize()->count("spotlight_centerChanged:"), 2);
        drain();
        p.colorWells[0]->setColor(QColor(255, 0, 0));
        ASSERT_EQ(stylize()->previews.size(), ++previews);
        EXPECT_EQ(colorOf(stylize()->previews.back(), "inputColor"), ci::Color(1, 0, 0, 1));
        EXPECT_EQ(stylize()->count("spotlight_colorChanged:"), 1);
        drain();
        // The second Reset finds all values at their opening state and still previews, unlike
        // Gloom's, which stays silent when nothing has changed.
        for (int i = 0; i < 2; ++i) {
            click(p.resetButton);
            ASSERT_EQ(stylize()->previews.size(), ++previews) << "Reset always previews";
            drain();
        }
        EXPECT_EQ(position->vector(), at);
        EXPECT_EQ(colorOf(stylize()->previews.back(), "inputColor"), ci::Color(1, 1, 1, 1));
        click(p.okButton);
        // Both ropes are checked, since a palette that released only its first would leave the
        // direction's rope on the canvas.
        EXPECT_EQ(position->layer(), nullptr);
        EXPECT_EQ(direction->layer(), nullptr);
        EXPECT_FALSE(position->rope());
        EXPECT_FALSE(direction->rope());
    });
    ASSERT_EQ(stylize()->commits.size(), 1u);
    EXPECT_EQ(stylize()->commits[0].size(), 1u);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Spot Light");
}

TEST_F(StylizeInputPalettesTest, ReflectionTakesItsRangeFromTheLayerAndCommitsWholePixels)
{
    // An odd height makes the half fractional, 150.5, so the test can tell the preview's exact
    // height from the whole pixels of the commit.
    openDocument({20, 301});
    // Each row a shade of its own, so the band's height shows in the pixels.
    paintLayer([](int x, int y) -> std::array<std::uint8_t, 4> {
        return {std::uint8_t(y % 251), std::uint8_t(x * 12), 200, 255};
    });
    // Kept before the palette runs, as the input for the reference result worked out further down.
    const QImage original = layerImage();
    runPalette("Reflection", [&] {
        const ZVEffectFilterManager::Palette& p = palette(kReflection);
        // Sliders 0 and 2 are the height and the space; both may go up to the layer's height.
        EXPECT_EQ(p.sliders[0]->maxValue(), 301.0);
        EXPECT_EQ(p.sliders[2]->maxValue(), 301.0);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 150.5);
        EXPECT_EQ(p.valueFields[0]->stringValue(), "150");
        // 0.38 in single precision lies just below 0.38, so a hundred times that is 37.99…, which
        // the field truncates to 37. One step more gives 38.99…, shown as 38.
        EXPECT_EQ(p.valueFields[1]->stringValue(), "37") << "0.38 in single precision";
        EXPECT_EQ(p.valueFields[3]->stringValue(), "50");
        ASSERT_EQ(stylize()->previews.size(), 1u);
        const Chain& first = stylize()->previews[0];
        EXPECT_EQ(first[0]->name(), "ZVReflectionFilter");
        // The preview gets the fraction; only OK cuts the height to whole pixels.
        EXPECT_EQ(passed(first, "height"), 150.5f);
        EXPECT_EQ(passed(first, "cutOffValue"), 0.38f);
        EXPECT_EQ(passed(first, "space"), 1.0f);
        EXPECT_EQ(passed(first, "opacity"), 0.5f);
        drain();
        press(p, 1, true);
        EXPECT_EQ(p.valueFields[1]->stringValue(), "38");
        drain();
        // The step adds 1 to 150.5 and then rounds, so 151.5 becomes 152. The minus step that
        // follows starts from a whole number and gives 151.
        press(p, 0, true);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 152.0) << "151.5 rounded away from zero";
        drain();
        press(p, 0, false);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 151.0);
        drain();
        slide(p.sliders[3], 0);
        drain();
        const std::size_t previews = stylize()->previews.size();
        press(p, 3, false);
        EXPECT_EQ(stylize()->previews.size(), previews) << "opacity minus at its minimum";
        // Moves the opacity off its minimum, as a minus click there neither changes the value nor
        // previews.
        slide(p.sliders[3], 0.5);
        drain();
        click(p.resetButton);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 150.5) << "half the current maximum";
        EXPECT_EQ(p.sliders[0]->maxValue(), 301.0);
        drain();
        click(p.okButton);
    });
    ASSERT_EQ(stylize()->commits.size(), 1u);
    // The slider is back at 150.5 after Reset, and the commit passes 150: the half is dropped, not
    // rounded up.
    EXPECT_EQ(passed(stylize()->commits[0], "height"), 150.0f);
    EXPECT_EQ(passed(stylize()->commits[0], "space"), 1.0f);

    // The committed layer is the filter run on the layer with those values.
    registerEffectsFilters();
    const ci::Image source = ZVFilterPaletteImahgeView::engineImageFromData(pngOf(original));
    // Opacity and cut-off are widened from float, so the reference gets the very values that the
    // palette passes and not the nearest doubles to 0.5 and 0.38.
    const ci::Image reflected = ci::Filter::filterWithName("ZVReflectionFilter", {{"inputImage", source},
                                                                                 {"height", 150.0},
                                                                                 {"space", 1.0},
                                                                                 {"opacity", double(0.5f)},
                                                                                 {"cutOffValue", double(0.38f)}})
                                    ->outputImage();
    // Its lowest 301 rows, the layer's place.
    const QImage whole = rendered(reflected);
    // The whole result has 150 + 1 + 301 = 452 rows, and QImage counts from the top, so the copy
    // starts at row 151. It holds the image's lower 150 rows, the gap and the band.
    const QImage expected = whole.copy(0, whole.height() - 301, 20, 301);
    // The layer keeps the rows that hold anything: the faded-out end of the
    // reflection is trimmed away.
    const QImage committed = layerImage();
    ASSERT_EQ(committed.width(), 20);
    ASSERT_LT(committed.height(), 301);
    // Trimming may only remove rows that are empty. With the cut-off at 0.38, no more than the top
    // 57 of the band's 150 rows have a weight above 0, so the rest must be transparent.
    for (int y = committed.height(); y < 301; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(qAlpha(expected.pixel(x, y)), 0) << x << ", " << y;
    int worst = 0;
    for (int y = 0; y < committed.height(); ++y)
        for (int x = 0; x < committed.width() * 4; ++x)
            worst = std::max(worst, std::abs(int(committed.constScanLine(y)[x]) - int(expected.constScanLine(y)[x])));
    // Both results are rounded to bytes along different paths, so one level of difference is
    // allowed in each channel.
    EXPECT_LE(worst, 1);
    // Shows that the layer did change; a commit that only cropped the original would equal this
    // copy.
    EXPECT_NE(committed, original.copy(0, 0, 20, committed.height()));

    // A second document with a lower layer: the same palette must take its maximum and its half,
    // 50.5, from this layer and not keep 301.
    openDocument({20, 101});
    runPalette("Reflection", [&] {
        EXPECT_EQ(palette(kReflection).sliders[0]->maxValue(), 101.0) << "the range of the layer now selected";
        EXPECT_EQ(palette(kReflection).sliders[0]->doubleValue(), 50.5);
        click(palette(kReflection).cancelButton);
    });
}

TEST_F(StylizeInputPalettesTest, EachCancelLeavesLayerAndUndoAsTheyWere)
{
    QImage grey(6, 6, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(90, 90, 90));
    QMimeData other;
    other.setData(QStringLiteral("image/png"), pngOf(grey));
    // Each change is of the kind that the palette adds to plain sliders or steps: a dropped image,
    // a colour, a moved rope and, for Reflection, a step of the space.
    expectCancelLeavesNothing("Shaded Material", kShaded, [&] { dropOn(palette(kShaded).imageWells[0], other); });
    expectCancelLeavesNothing("Spot Color", kSpotColor, [&] { palette(kSpotColor).colorWells[2]->setColor(Qt::cyan); });
    ZVCanvasRopeTarget::install();
    expectCancelLeavesNothing("Spot Light", kSpotLight, [&] { moveCentre(palette(kSpotLight).points[1], {3, 3}); });
    expectCancelLeavesNothing("Reflection", kReflection, [&] { press(palette(kReflection), 2, true); });
    // One click on each Cancel button reaches its palette's own action once; the counts survive
    // from the helper, which clears only the previews.
    EXPECT_EQ(stylize()->count("shadedmaterial_cancelAction:"), 1);
    EXPECT_EQ(stylize()->count("spotcolor_cancelAction:"), 1);
    EXPECT_EQ(stylize()->count("spotlight_cancelAction:"), 1);
}

} // namespace

}  // namespace ZVStylizeInputPalettesTest
