// The twelve Distortion palettes on a real document window: their sliders,
// which of them preview at opening, the angle conversions, the step
// buttons and fields, Circle Splash's cut OK, Glass Lozenge's two points,
// Displacement's well, Glass's fixed texture and centre, and every palette's
// Cancel and OK leaving no rope and no kept image data behind.
#include "EffectPalettesTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVDistortionFiltersManager.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "platform/NotificationCenter.h"

#include <cmath>
#include <numbers>

namespace ZVDistortionFiltersManagerTest {

namespace {

using namespace effectstest;
using D = ZVDistortionFiltersManager;
using Form = ZVEffectFilterManager::AdjustForm;

// Positions matter: the tests index this array with the same number as declarations() and
// palette(), so kIdentifiers[D::Twirl] must name the palette that palette(D::Twirl) returns. The
// first test holds the order against the manager's declarations.
const char* const kIdentifiers[] = {"Bump Distortion",       "Circle Splash Distortion", "Circular Wrap Distortion",
                                    "Displacement Distortion", "Glass Distortion",       "Hole Distortion",
                                    "Pinch Distortion",      "Torus Lens Distortion",    "Twirl Distortion",
                                    "Vortex Distortion",     "Linear Bump Distortion",   "Glass Lozenge Distortion"};

// Runs the real manager inside a recording wrapper, so a test can open a palette with runPalette,
// act on its controls and then read which filter chains were previewed or committed. One manager
// serves all openings within a test, so its records add up until forget() clears the previews.
class DistortionPalettesTest : public EffectPaletteFixture {
protected:
    using Distortion = Recording<ZVDistortionFiltersManager>;

    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function; without this check the
        // derived set-up would carry on for a test that is not going to run.
        if (IsSkipped())
            return;
        // The name given here has to be the one manager() looks up.
        useRecording<ZVDistortionFiltersManager>("ZVDistortionFiltersManager");
        ZVCanvasRopeTarget::install();
    }
    void TearDown() override
    {
        // The provider is static state of ZVRopeControl and would outlive this test, so it is
        // emptied before the base fixture takes its own set-up down.
        ZVRopeControl::setMainCanvasProvider({});
        EffectPaletteFixture::TearDown();
    }
    Distortion* manager() const { return managerOf<ZVDistortionFiltersManager>("ZVDistortionFiltersManager"); }
    // Dereferences manager() unchecked, so it may be called only once a palette has been opened in
    // the test.
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return manager()->palette(filter); }
    // Reads from the first filter of the chain, the distortion itself, and narrows to float. The
    // expectations can therefore be exact float literals such as 4.95f instead of needing a
    // tolerance.
    static float passed(const Chain& chain, const char* key) { return float(number(chain.at(0), key)); }
    static ci::Vector vectorOf(const Chain& chain, const char* key)
    {
        return chain.at(0)->valueForKey(QLatin1String(key)).toVector();
    }
    static ci::Image imageOf(const Chain& chain, const char* key)
    {
        return chain.at(0)->valueForKey(QLatin1String(key)).toImage();
    }
    // Setting the position and announcing it are two steps: the palette's centre action runs on
    // the notification. One call counts as one change, which the centerHasChanged counts in the
    // tests below rely on.
    static void moveRope(ZVRopeControl* rope, platform::Point to)
    {
        rope->setRopePosToLayerPoint(to);
        rope->_notifyAboutRopeChange();
    }
    // Counts the chains recorded since the last clear, not those of the current opening alone.
    // Tests that open several palettes call forget() first or compare with a count taken earlier.
    std::size_t previews() const { return manager()->previews.size(); }
    // Before the first opening there is no manager yet.
    void forget() const
    {
        if (manager())
            manager()->previews.clear();
    }
    // Gathers the free points and, where there is one, the centre. Displacement and Glass have
    // neither, so loops over the result do nothing for them.
    std::vector<ZVRopeControl*> ropes(std::size_t filter) const
    {
        std::vector<ZVRopeControl*> all = palette(filter).points;
        if (palette(filter).centerView)
            all.push_back(palette(filter).centerView);
        return all;
    }
};

TEST_F(DistortionPalettesTest, DeclaresTheTwelveWithTheirSlidersInOrder)
{
    // Rows of one filter must stand in the order of its sliders, since the k-th row met for a
    // filter is held against its k-th parameter. The last column is the text of the value field,
    // which may be scaled: 0.5 at a step of 0.01 shows as 50, and 1.7 at a step of 0.05 as 34.
    const struct Row {
        std::size_t filter;
        const char* engine;
        const char* key;
        double opening, minimum, maximum, step;
        Form form;
        const char* previewKey;
        const char* field;
    } rows[] = {
        {D::Bump, "CIBumpDistortion", "inputRadius", 0, 0, 600, 1, Form::Clamped, "_radius", "0"},
        {D::Bump, "CIBumpDistortion", "inputScale", 0, -1, 1, 0.01, Form::Clamped, "_scale", "0"},
        {D::CircleSplash, "CICircleSplashDistortion", "inputRadius", 150, 0, 1000, 1, Form::Clamped, "_radius", "150"},
        {D::CircularWrap, "CICircularWrap", "inputRadius", 150, 0, 600, 1, Form::Clamped, "_radius", "150"},
        {D::CircularWrap, "CICircularWrap", "inputAngle", 0, -180, 180, 1, Form::Clamped, "_angle", "0"},
        {D::Displacement, "CIDisplacementDistortion", "inputScale", 50, 0, 200, 1, Form::Clamped, "_scale", "50"},
        {D::Glass, "CIGlassDistortion", "inputScale", 200, 0, 500, 1, Form::Clamped, "_scale", "200"},
        {D::Hole, "CIHoleDistortion", "inputRadius", 150, 0, 1000, 1, Form::Clamped, "_radius", "150"},
        {D::Pinch, "CIPinchDistortion", "inputRadius", 0, 0, 1000, 1, Form::Clamped, "_radius", "0"},
        {D::Pinch, "CIPinchDistortion", "inputScale", 0, -1, 1, 0.01, Form::Clamped, "_scale", "0"},
        {D::TorusLens, "CITorusLensDistortion", "inputRadius", 160, 0, 500, 1, Form::Clamped, "_radius", "160"},
        {D::TorusLens, "CITorusLensDistortion", "inputWidth", 80, 0, 200, 1, Form::Clamped, "_width", "80"},
        {D::TorusLens, "CITorusLensDistortion", "inputRefraction", 1.7, -5, 5, 0.05, Form::Clamped, "_refraction",
         "34"},
        {D::Twirl, "CITwirlDistortion", "inputRadius", 300, 0, 500, 1, Form::Clamped, "_radius", "300"},
        {D::Twirl, "CITwirlDistortion", "inputAngle", 0, -720, 720, 1, Form::Clamped, "_angle", "0"},
        {D::Vortex, "CIVortexDistortion", "inputRadius", 300, 0, 800, 1, Form::Clamped, "_radius", "300"},
        {D::Vortex, "CIVortexDistortion", "inputAngle", 0, -720, 720, 1, Form::Clamped, "_angle", "0"},
        {D::LinearBump, "CIBumpDistortionLinear", "inputRadius", 300, 0, 600, 1, Form::Clamped, "_radius", "300"},
        {D::LinearBump, "CIBumpDistortionLinear", "inputAngle", 0, 0, 360, 1, Form::Clamped, "_angle", "0"},
        {D::LinearBump, "CIBumpDistortionLinear", "inputScale", 0.5, -1, 1, 0.01, Form::Clamped, "_scale", "50"},
        {D::GlassLozenge, "CIGlassLozenge", "inputRadius", 100, 0, 1000, 1, Form::Tagged, "_radius", "100"},
        {D::GlassLozenge, "CIGlassLozenge", "inputRefraction", 17, -50, 50, 1, Form::Tagged, "_refraction", "17"},
    };
    // Made directly, without opening a palette; loadNib() has to come before the sliders, fields
    // and buttons are read.
    ZVDistortionFiltersManager made;
    made.loadNib();
    // Fatal on a mismatch, because the loops below index twelve entries without further checks.
    ASSERT_EQ(made.declarations().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(made.declarations()[i].identifier, kIdentifiers[i]);
    // Rows met so far for each filter. The three Torus Lens rows, for example, get k = 0, 1 and 2
    // and so check its radius, width and refraction sliders.
    std::vector<std::size_t> seen(12, 0);
    for (const Row& row : rows) {
        const ZVEffectFilterManager::Declaration& d = made.declarations()[row.filter];
        const std::size_t k = seen[row.filter]++;
        // Stops before reading past the end when the table has more rows than the filter has
        // parameters. The opposite case, a parameter without a row, is caught by the comparison of
        // seen after this loop.
        ASSERT_LT(k, d.parameters.size()) << d.identifier.toStdString();
        const ZVEffectFilterManager::Parameter& p = d.parameters[k];
        const std::string what = (d.identifier + ' ' + row.key).toStdString();
        EXPECT_EQ(d.filters, QStringList{row.engine}) << what;
        EXPECT_EQ(p.inputKey, row.key) << what;
        EXPECT_EQ(p.defaultValue, row.opening) << what;
        EXPECT_EQ(p.step, row.step) << what;
        EXPECT_EQ(p.form, row.form) << what;
        EXPECT_EQ(p.previewKey, row.previewKey) << what;
        UmbraSlider* slider = made.palette(row.filter).sliders[k];
        EXPECT_EQ(slider->minValue(), row.minimum) << what;
        EXPECT_EQ(slider->maxValue(), row.maximum) << what;
        // No opening has filled the fields here, so they are brought up to date from the sliders
        // by hand before the text is read.
        made.updateValueFields(row.filter);
        EXPECT_EQ(made.palette(row.filter).valueFields[k]->stringValue(), row.field) << what;
    }
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(seen[i], made.declarations()[i].parameters.size()) << kIdentifiers[i];
    // The centres, Glass Lozenge's two points and Displacement's well.
    for (std::size_t i = 0; i < 12; ++i) {
        // Displacement and Glass have no centre to place, and Glass Lozenge uses two points
        // instead; the other nine carry one centre rope.
        const bool centred = i != D::Displacement && i != D::Glass && i != D::GlassLozenge;
        EXPECT_EQ(made.palette(i).centerView != nullptr, centred) << kIdentifiers[i];
    }
    EXPECT_EQ(made.palette(D::GlassLozenge).points.size(), 2u);
    EXPECT_EQ(made.palette(D::Displacement).imageWells.size(), 1u);
    // In these tags the tens digit counts the slider from 1 and the last digit is 1 for plus and 0
    // for minus, so 21 raises the second slider, the refraction.
    EXPECT_EQ(made.palette(D::GlassLozenge).increaseButtons[1]->tag(), 21);
}

// Bump, Pinch, Twirl and Vortex open on values equal to their last-done
// ones; the end of a preview sets the progress to 100 but for Linear Bump
// and Glass Lozenge.
TEST_F(DistortionPalettesTest, OpeningsPreviewButForFourAndEndsOfPreviewSetTheProgress)
{
    const std::vector<std::uint8_t> before = bytes();
    for (std::size_t i = 0; i < 12; ++i) {
        // For these four the opening values already equal the last-done ones, so nothing counts as
        // changed and no preview runs until a control moves.
        const bool opensUnchanged = i == D::Bump || i == D::Pinch || i == D::Twirl || i == D::Vortex;
        const bool setsProgress = i != D::LinearBump && i != D::GlassLozenge;
        forget();
        // Counted from before the opening: the end of its preview is queued
        // and may run before or after the palette's first moment here.
        drain();
        const int received = progressValues();
        // Before the very first opening there is no manager, and the count is then 0. Counts go on
        // across openings, so the test looks for an increase over endsBefore, not for a fixed
        // number.
        const auto ends = [&] { return manager() ? manager()->count(manager()->declarations()[i].names.endOfPreview) : 0; };
        const int endsBefore = ends();
        runPalette(kIdentifiers[i], [&] {
            EXPECT_EQ(previews(), opensUnchanged ? 0u : 1u) << kIdentifiers[i];
            if (opensUnchanged) {
                // With no preview run, no editor may have been put on the layer.
                EXPECT_EQ(layer->layerEditor(), nullptr) << kIdentifiers[i] << ": the layer as it is";
                // A first step previews.
                click(palette(i).increaseButtons[0]);
                EXPECT_EQ(previews(), 1u) << kIdentifiers[i];
            }
            EXPECT_TRUE(bool(previewImage())) << kIdentifiers[i];
            // The end of a preview arrives through the event loop, so the test waits for the count
            // to rise instead of reading it straight away.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ends() > endsBefore; })) << kIdentifiers[i];
            drain();
            EXPECT_EQ(progressValues() - received, setsProgress ? 1 : 0) << kIdentifiers[i];
            // When a preview ends the palette compares its values again; they are the ones just
            // done, so a second preview here would mean an endless round of them.
            EXPECT_EQ(previews(), 1u) << kIdentifiers[i] << ": the end of the preview has nothing new";
            click(palette(i).cancelButton);
        });
        // Cancel must give back the layer's pixels byte for byte, also after a finished preview.
        EXPECT_EQ(bytes(), before) << kIdentifiers[i];
    }
}

TEST_F(DistortionPalettesTest, AnglesAreDegreesTimesTheirFactorsInSinglePrecision)
{
    // Twirl, Vortex and Circular Wrap multiply by 0.0174, Linear Bump by pi / 180. At 90 degrees
    // that is 1.566 against 1.5707964, far enough apart for an exact comparison to tell the
    // factors from each other.
    const struct {
        std::size_t filter;
        double degrees;
        float radians;
    } cases[] = {{D::Twirl, 1, 0.0174f},
                 {D::Twirl, 90, 1.566f},
                 {D::Vortex, -720, float(-720 * 0.0174)},
                 {D::CircularWrap, 180, float(180 * 0.0174)},
                 {D::LinearBump, 90, 1.5707964f}};
    for (const auto& c : cases) {
        forget();
        runPalette(kIdentifiers[c.filter], [&] {
            drain();
            // Taken after the opening has settled, because Circular Wrap and Linear Bump have
            // already previewed once by now while Twirl and Vortex have not.
            const std::size_t before = previews();
            // The angle is the second slider in all four palettes used here; the slider itself
            // holds degrees.
            slide(palette(c.filter).sliders[1], c.degrees);
            ASSERT_EQ(previews(), before + 1) << kIdentifiers[c.filter];
            EXPECT_EQ(passed(manager()->previews.back(), "inputAngle"), c.radians)
                << kIdentifiers[c.filter] << " at " << c.degrees;
            // The last-done value is kept in radians and single precision, as handed to the
            // filter. Keeping degrees here would make each later comparison see a change.
            EXPECT_EQ(manager()->lastDoneValues(c.filter)[1], c.radians) << "compared as passed";
            EXPECT_EQ(palette(c.filter).valueFields[1]->stringValue(), QString::number(int(c.degrees)));
            drain();
            click(palette(c.filter).cancelButton);
        });
    }
    // Ties the literal in the table to its formula, rounded to float.
    EXPECT_EQ(float(90 * std::numbers::pi / 180), 1.5707964f);
}

TEST_F(DistortionPalettesTest, StepButtonsClampAndFieldsShowTheirFactors)
{
    runPalette("Torus Lens Distortion", [&] {
        const auto& p = palette(D::TorusLens);
        EXPECT_EQ(passed(manager()->previews[0], "inputRefraction"), 1.7f);
        // The field counts steps of 0.05: 1.7 / 0.05 = 34.
        EXPECT_EQ(p.valueFields[2]->stringValue(), "34");
        drain();
        // Puts the slider at its maximum, so that the next plus has nowhere to go.
        slide(p.sliders[2], 5);
        drain();
        const std::size_t before = previews();
        // The step is clamped back to 5, the value equals the last-done one and no preview
        // follows. The minus after it gives 5 - 0.05 = 4.95.
        click(p.increaseButtons[2]);
        EXPECT_EQ(p.sliders[2]->doubleValue(), 5.0);
        EXPECT_EQ(previews(), before) << "plus at 5 runs no preview";
        click(p.decreaseButtons[2]);
        EXPECT_EQ(passed(manager()->previews.back(), "inputRefraction"), 4.95f);
        drain();
        click(p.cancelButton);
    });
    runPalette("Bump Distortion", [&] {
        slide(palette(D::Bump).sliders[1], -0.5);
        EXPECT_EQ(palette(D::Bump).valueFields[1]->stringValue(), "-50");
        EXPECT_EQ(passed(manager()->previews.back(), "inputScale"), -0.5f);
        drain();
        click(palette(D::Bump).cancelButton);
    });
    // The previews of Torus Lens and Bump are still recorded on the shared manager; without
    // clearing them the count of one below could not hold.
    forget();
    runPalette("Glass Lozenge Distortion", [&] {
        const auto& p = palette(D::GlassLozenge);
        ASSERT_EQ(previews(), 1u);
        // This slider works in tenths: 17 on the slider and in the field is passed to the filter
        // as 1.7.
        EXPECT_EQ(passed(manager()->previews[0], "inputRefraction"), 1.7f);
        EXPECT_EQ(passed(manager()->previews[0], "inputRadius"), 100.0f);
        EXPECT_EQ(p.valueFields[1]->stringValue(), "17");
        drain();
        slide(p.sliders[1], 50);
        drain();
        // The tag alone chooses slider and direction. The argument before it is 1 in each of these
        // calls, yet tags 10 and 11 move the first slider and 20 and 21 the second.
        manager()->adjustButtonAction(D::GlassLozenge, 1, 21);
        EXPECT_EQ(p.sliders[1]->doubleValue(), 50.0);
        // The two are the opening and the slide to 50; the clamped plus adds none.
        EXPECT_EQ(previews(), 2u) << "tag 21 at 50 changes nothing";
        // One step down goes from 50 to 49, passed as 4.9.
        manager()->adjustButtonAction(D::GlassLozenge, 1, 20);
        EXPECT_EQ(passed(manager()->previews.back(), "inputRefraction"), 4.9f);
        drain();
        manager()->adjustButtonAction(D::GlassLozenge, 1, 10);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 99.0);
        drain();
        // Two steps in a row without draining between them: 99 becomes 101, and the last preview
        // must already carry the second value.
        manager()->adjustButtonAction(D::GlassLozenge, 1, 11);
        manager()->adjustButtonAction(D::GlassLozenge, 1, 11);
        EXPECT_EQ(p.sliders[0]->doubleValue(), 101.0);
        EXPECT_EQ(passed(manager()->previews.back(), "inputRadius"), 101.0f);
        // Tags 21, 20, 10, 11 and 11 make five calls; the one that was clamped counts as well.
        EXPECT_EQ(manager()->count("glassloz_adjustButtonAction:"), 5);
        drain();
        click(p.cancelButton);
    });
}

TEST_F(DistortionPalettesTest, CircleSplashPreviewsUncutAndCommitsCutToTheCanvasUnion)
{
    runPalette("Circle Splash Distortion", [&] {
        ASSERT_EQ(previews(), 1u);
        drain();
        click(palette(D::CircleSplash).okButton);
    });
    EXPECT_EQ(manager()->previewCrops, QStringList{""});
    ASSERT_EQ(manager()->commits.size(), 1u);
    // A committed chain has two entries here: the distortion first, then the filter whose
    // inputRectangle limits the result.
    EXPECT_EQ(manager()->commits[0][0]->name(), "CICircleSplashDistortion");
    EXPECT_EQ(manager()->commitCrops, QStringList{"[0 0 0 0]"});
    // Filled in with the union of layer and canvas: here both the 20 × 20 square.
    EXPECT_EQ(manager()->commits[0][1]->valueForKey("inputRectangle").toVector(), ci::Vector(0, 0, 20, 20));
    // The undo name is read only after the queued run-loop actions have run.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Circle Splash Distortion");
}

TEST_F(DistortionPalettesTest, GlassLozengesFirstPointStartsHalfwayFromTheSecondToTheLeftEdge)
{
    runPalette("Glass Lozenge Distortion", [&] {
        const auto& p = palette(D::GlassLozenge);
        ZVRopeControl* first = p.points[0];
        ZVRopeControl* second = p.points[1];
        ASSERT_EQ(second->layer(), layer);
        // A copy, not a reference, so it keeps the opening position while the rope is moved about
        // below.
        const ci::Vector centre = second->vector();
        EXPECT_EQ(first->vector(), ci::Vector(std::round(float(centre.X()) / 2.0f), centre.Y()));
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(vectorOf(manager()->previews[0], "inputPoint0"), first->vector());
        EXPECT_EQ(vectorOf(manager()->previews[0], "inputPoint1"), centre);
        drain();
        moveRope(first, {3, 4});
        ASSERT_EQ(previews(), 2u);
        EXPECT_EQ(vectorOf(manager()->previews.back(), "inputPoint0"), ci::Vector(3, 4));
        drain();
        moveRope(second, {16, 12});
        ASSERT_EQ(previews(), 3u);
        EXPECT_EQ(vectorOf(manager()->previews.back(), "inputPoint1"), ci::Vector(16, 12));
        EXPECT_EQ(manager()->count("glassloz_centerHasChanged:"), 2);
        drain();
        // The point equals the one last previewed, so the action runs but finds nothing to do.
        moveRope(second, {16, 12});
        EXPECT_EQ(previews(), 3u) << "back at the point last previewed";
        // Reset takes the placed points as last done: the sliders decide.
        click(p.resetButton);
        EXPECT_EQ(second->vector(), centre) << "recentred";
        EXPECT_EQ(first->vector(), ci::Vector(std::round(float(centre.X()) / 2.0f), centre.Y()));
        EXPECT_EQ(previews(), 3u) << "the sliders were at their defaults";
        // The radius goes from 100 to 101, and this preview must use the recentred points, not
        // those the ropes had before the reset.
        click(p.increaseButtons[0]);
        ASSERT_EQ(previews(), 4u);
        EXPECT_EQ(vectorOf(manager()->previews.back(), "inputPoint0"), first->vector());
        EXPECT_EQ(vectorOf(manager()->previews.back(), "inputPoint1"), centre);
        drain();
        moveRope(second, {4, 4});
        drain();
        click(p.resetButton);
        // The plus made the fourth preview and moving the second point the fifth. Reset takes the
        // radius from 101 back to 100, a slider change, and so makes the sixth.
        ASSERT_EQ(previews(), 6u) << "the radius back at 100";
        EXPECT_EQ(vectorOf(manager()->previews.back(), "inputPoint1"), centre);
        EXPECT_EQ(passed(manager()->previews.back(), "inputRadius"), 100.0f);
        drain();
        click(p.cancelButton);
    });
    // A layer whose middle column is x = 1: point 1 goes to the left edge.
    openDocument({3, 20});
    runPalette("Glass Lozenge Distortion", [&] {
        const auto& p = palette(D::GlassLozenge);
        ASSERT_EQ(p.points[1]->vector().X(), 1.0);
        // The halving used above would give round(0.5) = 1 here and put both points on the same
        // spot; the first point is expected at 0 instead.
        EXPECT_EQ(p.points[0]->vector(), ci::Vector(0, p.points[1]->vector().Y()));
        click(p.cancelButton);
    });
}

TEST_F(DistortionPalettesTest, DisplacementPreviewsEachNewImageAtOnceAndNothingWithoutOne)
{
    // The images have to be registered before one can be looked up by name.
    ZVFilterPaletteImahgeView::registerImages();
    const QImage sphere = UmbraImages::imageNamed(ZVFilterPaletteImahgeView::lightballImageName);
    // Opaque and in premultiplied ARGB, so that the image survives the PNG round trip unchanged
    // and can be compared whole with the rendered one.
    QImage grey(6, 6, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(90, 90, 90));
    QMimeData other;
    other.setData(QStringLiteral("image/png"), pngOf(grey));
    // Announced as a PNG but not decodable, to reach the path where a drop of the right type
    // yields no image.
    QMimeData noImage;
    noImage.setData(QStringLiteral("image/png"), QByteArray("no image at all"));
    runPalette("Displacement Distortion", [&] {
        ZVFilterPaletteImahgeView* well = palette(D::Displacement).imageWells.at(0);
        EXPECT_EQ(well->image(), sphere);
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(passed(manager()->previews[0], "inputScale"), 50.0f);
        EXPECT_EQ(rendered(imageOf(manager()->previews[0], "inputDisplacementImage")), sphere);
        drain();
        // The scale stays at 50, so only the image can be the reason for the second preview: the
        // comparison with the last-done values has to include it.
        dropOn(well, other);
        ASSERT_EQ(previews(), 2u) << "a new image at the same scale";
        EXPECT_EQ(rendered(imageOf(manager()->previews[1], "inputDisplacementImage")), grey);
        EXPECT_EQ(manager()->count("displacement_imageHasChanged:"), 1);
        drain();
        dropOn(well, other);
        drain();
        EXPECT_EQ(previews(), 2u) << "the same image again";
        dropOn(well, noImage);
        drain();
        EXPECT_EQ(previews(), 2u) << "a file that is no image";
        // The failed drop leaves the grey image of the earlier drop in the well.
        EXPECT_EQ(well->image().size(), grey.size());
        click(palette(D::Displacement).resetButton);
        EXPECT_EQ(well->image(), sphere);
        // The scale was at its default already; the return from grey to the sphere alone causes
        // this preview.
        ASSERT_EQ(previews(), 3u);
        EXPECT_EQ(rendered(imageOf(manager()->previews[2], "inputDisplacementImage")), sphere);
        drain();
        click(palette(D::Displacement).okButton);
    });
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(rendered(imageOf(manager()->commits[0], "inputDisplacementImage")), sphere);

    // Taken after the first OK has changed the layer, since the second opening is measured against
    // that state.
    const std::vector<std::uint8_t> before = bytes();
    const bool couldUndo = undo().canUndo();
    manager()->previews.clear();
    runPalette("Displacement Distortion", [&] {
        drain();
        ZVFilterPaletteImahgeView* well = palette(D::Displacement).imageWells.at(0);
        // Emptying the well in code is followed by posting the notification by hand, so that the
        // palette takes notice of it.
        well->setImage(QImage());
        platform::NotificationCenter::defaultCenter().postNotification(
            ZVFilterPaletteImahgeView::ImageChangedNotification, well);
        click(palette(D::Displacement).increaseButtons[0]);
        drain();
        // The one preview is that of the opening, before the well was emptied. The plus changes
        // the scale but has no image to work with.
        EXPECT_EQ(previews(), 1u) << "an empty well never previews";
        click(palette(D::Displacement).okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(bytes(), before) << "its OK commits nothing";
    EXPECT_EQ(undo().canUndo(), couldUndo);
    EXPECT_EQ(layer->layerEditor(), nullptr);
}

TEST_F(DistortionPalettesTest, GlassRendersItsOwnTextureCentredOnTheWorkArea)
{
    // An odd width shows the rounding of the centre: half of 301 is 150.5, and 150 is expected.
    openDocument({301, 200});
    const QByteArray texture = ZVDistortionFiltersManager::glassTextureData();
    // Converted to the format of the rendered images, because QImage comparison takes the format
    // into account.
    const QImage expected =
        ZVPlatformImageView::imageFromData(texture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(expected.size(), QSize(256, 256));
    runPalette("Glass Distortion", [&] {
        ASSERT_EQ(previews(), 1u);
        // What is kept while the palette is open is the encoded texture data, not a decoded image;
        // OK has to let go of it again.
        EXPECT_EQ(manager()->glassLastImageDone(), texture);
        const Chain& first = manager()->previews[0];
        EXPECT_EQ(passed(first, "inputScale"), 200.0f);
        EXPECT_EQ(rendered(imageOf(first, "inputTexture")), expected);
        EXPECT_EQ(vectorOf(first, "inputCenter"), ci::Vector(150, 100)) << "filled in by the filter operation";
        drain();
        click(palette(D::Glass).decreaseButtons[0]);
        ASSERT_EQ(previews(), 2u);
        EXPECT_EQ(rendered(imageOf(manager()->previews[1], "inputTexture")), expected);
        drain();
        click(palette(D::Glass).okButton);
    });
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(passed(manager()->commits[0], "inputScale"), 199.0f);
    EXPECT_EQ(rendered(imageOf(manager()->commits[0], "inputTexture")), expected);
    EXPECT_EQ(vectorOf(manager()->commits[0], "inputCenter"), ci::Vector(150, 100));
    EXPECT_TRUE(manager()->glassLastImageDone().isEmpty()) << "released at OK";
    // The texture is soft noise, not a flat grey.
    int lowest = 255, highest = 0;
    // Looks for the darkest and the lightest grey of the texture; a spread above 100 of 255 rules
    // out a plain or nearly plain image.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            lowest = std::min(lowest, qGray(expected.pixel(x, y)));
            highest = std::max(highest, qGray(expected.pixel(x, y)));
        }
    EXPECT_GT(highest - lowest, 100);
    EXPECT_EQ(expected.pixel(0, 0), ZVPlatformImageView::imageFromData(ZVDistortionFiltersManager::glassTextureData())
                                        .pixel(0, 0))
        << "the same texture each time";
}

TEST_F(DistortionPalettesTest, MovingACentreRepreviewsUnlessItIsBackAtTheLastPreviewedPoint)
{
    runPalette("Hole Distortion", [&] {
        ZVRopeControl* centre = palette(D::Hole).centerView;
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(vectorOf(manager()->previews[0], "inputCenter"), centre->vector());
        drain();
        moveRope(centre, {5, 6});
        // The centre is compared as well as the sliders, so a move alone is enough for a new
        // preview.
        ASSERT_EQ(previews(), 2u) << "the sliders unchanged";
        EXPECT_EQ(vectorOf(manager()->previews[1], "inputCenter"), ci::Vector(5, 6));
        EXPECT_EQ(manager()->count("holedist_centerHasChanged:"), 1);
        drain();
        moveRope(centre, {5, 6});
        EXPECT_EQ(previews(), 2u);
        click(palette(D::Hole).okButton);
    });
    ASSERT_EQ(manager()->commits.size(), 1u);
    // OK commits with the moved centre, not with the one the palette opened on.
    EXPECT_EQ(vectorOf(manager()->commits[0], "inputCenter"), ci::Vector(5, 6));
}

// The committed layer is the engine's twirl of the layer with the values
// the palette passed.
TEST_F(DistortionPalettesTest, TwirlCommitsTheEnginesTwirlOfTheLayer)
{
    // Rebuilds an image from the raw layer bytes, four to a pixel. Row y starts at y * 4 * kCanvas
    // in the buffer; rows are copied one at a time into the image's own scan lines.
    const auto image = [this] {
        const std::vector<std::uint8_t> b = bytes();
        QImage made(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kCanvas; ++y)
            std::copy_n(b.data() + std::size_t(y) * 4 * kCanvas, 4 * kCanvas, made.scanLine(y));
        return made;
    };
    // Read before the palette opens, as the untouched source for the expected result.
    const QImage original = image();
    runPalette("Twirl Distortion", [&] {
        const auto& p = palette(D::Twirl);
        moveRope(p.centerView, {9, 11});
        slide(p.sliders[0], 8);
        slide(p.sliders[1], 120);
        drain();
        click(p.okButton);
    });
    ASSERT_EQ(manager()->commits.size(), 1u);
    const ci::Image source = ZVFilterPaletteImahgeView::engineImageFromData(pngOf(original));
    // Runs the same filter directly. The angle goes through float first, as the palette passes it:
    // 120 * 0.0174 = 2.088 in single precision. The crop brings the output back to the source's
    // extent so that both images have the same size.
    const QImage expected = rendered(ci::Filter::filterWithName("CITwirlDistortion", {{"inputImage", source},
                                                                                     {"inputCenter", ci::Vector(9, 11)},
                                                                                     {"inputRadius", 8.0},
                                                                                     {"inputAngle", double(float(120 * 0.0174))}})
                                         ->outputImage()
                                         .imageByCroppingToRect(source.extent()));
    const QImage committed = image();
    // Fatal, because the loops below read both images by the same row and byte positions.
    ASSERT_EQ(expected.size(), committed.size());
    int worst = 0;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas * 4; ++x)
            worst = std::max(worst, std::abs(int(committed.constScanLine(y)[x]) - int(expected.constScanLine(y)[x])));
    // One level per channel is allowed for rounding between the two ways of rendering.
    EXPECT_LE(worst, 1);
    // Guards against a pass in which the twirl left the layer as it was.
    EXPECT_NE(committed, original);
}

TEST_F(DistortionPalettesTest, EachCancelAndEachOkTakesTheRopesOffAndReleasesTheKeptData)
{
    for (std::size_t i = 0; i < 12; ++i) {
        // Taken anew in each round, since the OK of the palette before has changed both the pixels
        // and the undo stack.
        const std::vector<std::uint8_t> before = bytes();
        const bool couldUndo = undo().canUndo();
        runPalette(kIdentifiers[i], [&] {
            drain();
            // One step makes sure that each palette has previewed, including the four that open
            // without doing so; Cancel then has something to take back.
            click(palette(i).increaseButtons[0]);
            drain();
            for (ZVRopeControl* rope : ropes(i))
                EXPECT_EQ(rope->layer(), layer) << kIdentifiers[i];
            click(palette(i).cancelButton);
        });
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_EQ(bytes(), before) << kIdentifiers[i];
        EXPECT_EQ(undo().canUndo(), couldUndo) << kIdentifiers[i];
        EXPECT_EQ(layer->layerEditor(), nullptr) << kIdentifiers[i];
        // The inputs kept for comparison are dropped on closing, so they do not hold on to image
        // data between openings.
        EXPECT_TRUE(manager()->lastInputsDone(i).isEmpty()) << kIdentifiers[i];
        EXPECT_TRUE(manager()->glassLastImageDone().isEmpty()) << kIdentifiers[i];
        for (ZVRopeControl* rope : ropes(i)) {
            EXPECT_EQ(rope->layer(), nullptr) << kIdentifiers[i];
            EXPECT_FALSE(rope->rope()) << kIdentifiers[i];
        }
        // Exactly one, since each palette is cancelled once in this test and the count starts with
        // the test's own manager.
        EXPECT_EQ(manager()->count(manager()->declarations()[i].names.cancelAction), 1) << kIdentifiers[i];

        // The second opening goes straight to OK without touching a control, and a commit under
        // the palette's own name is still expected, also for the palettes that can open without a
        // preview.
        runPalette(kIdentifiers[i], [&] {
            drain();
            click(palette(i).okButton);
        });
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_EQ(undo().undoActionName(), kIdentifiers[i]);
        EXPECT_TRUE(manager()->lastInputsDone(i).isEmpty()) << kIdentifiers[i];
        EXPECT_TRUE(manager()->glassLastImageDone().isEmpty()) << kIdentifiers[i];
        for (ZVRopeControl* rope : ropes(i))
            EXPECT_EQ(rope->layer(), nullptr) << kIdentifiers[i];
    }
}

} // namespace

}  // namespace ZVDistortionFiltersManagerTest
