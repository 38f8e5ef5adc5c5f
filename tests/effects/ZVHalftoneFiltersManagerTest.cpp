// The halftone palettes: the opening values and centre, the clamped steps
// at their bounds, the angle's factor, the centre dragged and dragged back,
// a centre moved during a preview, the percent fields, Cancel taking the
// rope off the canvas, and the progress at the end of each preview.
#include "EffectPalettesTestSupport.h"

#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVHalftoneFiltersManager.h"

#include <QTest>

#include <cmath>

namespace ZVHalftoneFiltersManagerTest {

namespace {

using namespace effectstest;
using Halftones = Recording<ZVHalftoneFiltersManager>;

// Opens each halftone palette by its menu title through a recording manager and checks which
// filter chains the palette previews and commits. runPalette runs the lambda while the palette is
// up; inside it a test moves sliders, clicks steps or drags the centre, then ends with Cancel or
// OK. Previews land in a list whose first entry comes from the opening itself, so the counts start
// at one. drain lets a running preview end, along with any follow-up it starts, which is why it
// stands before most counts that must not change. The constants here index the manager's palettes.
constexpr std::size_t kCircular = 0, kCMYK = 1, kDot = 2, kHatched = 3, kLine = 4;
// The sliders of the angled screens.
constexpr std::size_t kAngle = 0, kWidth = 1, kSharpness = 2;

// Fixture that puts the recording manager in place of the plain one, so that a test can read
// previews, commits and handler calls after driving the real controls.
class HalftoneFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        // A skip in the base only returns from the base's SetUp, so it is checked again before the
        // manager is replaced.
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        useRecording<ZVHalftoneFiltersManager>("ZVHalftoneFiltersManager");
    }
    void TearDown() override
    {
        // The provider is static and would outlive the test; clearing it keeps a canvas set up
        // here from reaching the next test.
        ZVRopeControl::setMainCanvasProvider({});
        EffectPaletteFixture::TearDown();
    }
    Halftones* halftones() const { return managerOf<ZVHalftoneFiltersManager>("ZVHalftoneFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return halftones()->palette(filter); }
    static ci::Vector centreOf(const Chain& chain) { return chain.at(0)->valueForKey("inputCenter").toVector(); }
    // Setting the position alone tells nobody; the notification is what runs the palette's centre
    // handler. Tests that need a silent move call setRopePosToLayerPoint by itself.
    static void moveCentre(ZVRopeControl* centre, platform::Point to)
    {
        centre->setRopePosToLayerPoint(to);
        centre->_notifyAboutRopeChange();
    }
};

TEST_F(HalftoneFiltersManagerTest, DotScreenOpensPreviewingItsDefaultsAtTheMiddleOfTheVisibleCanvas)
{
    // Installed before the palette opens, because the opening preview already carries the centre
    // taken from the visible canvas.
    ZVCanvasRopeTarget::install();
    runPalette("Dot Screen", [&] {
        ZVRopeControl* centre = palette(kDot).centerView;
        ASSERT_TRUE(centre && centre->targetView());
        const QPointF middle = centre->targetView()->visibleRect().center();
        ASSERT_EQ(halftones()->previews.size(), 1u);
        const Chain& chain = halftones()->previews[0];
        ASSERT_EQ(chain.size(), 1u) << "no crop";
        EXPECT_EQ(chain[0]->name(), "CIDotScreen");
        EXPECT_EQ(number(chain[0], "inputAngle"), 0.0);
        EXPECT_EQ(number(chain[0], "inputWidth"), 6.0);
        EXPECT_FLOAT_EQ(float(number(chain[0], "inputSharpness")), 0.7f);
        // The middle is rounded down to whole coordinates: 50.5, 20.5 is expected as 50, 20.
        EXPECT_EQ(centreOf(chain), ci::Vector(std::floor(middle.x()), std::floor(middle.y())));
        EXPECT_EQ(centreOf(chain), centre->vector());
        EXPECT_EQ(palette(kDot).valueFields[kAngle]->stringValue(), "0");
        EXPECT_EQ(palette(kDot).valueFields[kWidth]->stringValue(), "6");
        EXPECT_EQ(palette(kDot).valueFields[kSharpness]->stringValue(), "70");
        drain();
        EXPECT_EQ(halftones()->previews.size(), 1u);
        click(palette(kDot).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, TheThreeAngledScreensAreOneFormOverTheirOwnFilters)
{
    // Pairs each palette title with its index and the engine filter it must build; the
    // expectations below are otherwise shared.
    const struct {
        const char* filter;
        std::size_t index;
        const char* engine;
    } cases[] = {{"Dot Screen", kDot, "CIDotScreen"},
                 {"Hatched Screen", kHatched, "CIHatchedScreen"},
                 {"Line Screen", kLine, "CILineScreen"}};
    for (const auto& c : cases) {
        runPalette(c.filter, [&] {
            slide(palette(c.index).sliders[kAngle], 90);
            drain();
            click(palette(c.index).okButton);
        });
        ASSERT_EQ(halftones()->commits.size(), 1u) << c.filter;
        const Chain& chain = halftones()->commits[0];
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ(chain[0]->name(), c.engine);
        // The product is formed in double and then narrowed: 90 × 0.0174 = 1.566. The width was
        // not touched and must still be the default 6.
        EXPECT_EQ(float(number(chain[0], "inputAngle")), float(90.0 * 0.0174)) << c.filter;
        EXPECT_EQ(number(chain[0], "inputWidth"), 6.0);
        EXPECT_EQ(palette(c.index).centerView->layer(), nullptr) << c.filter << ": detached after OK";
        // The manager is shared by all three cases, so the commit is undone and both lists
        // emptied; otherwise the next case would find two commits.
        undo().undo();
        halftones()->previews.clear();
        halftones()->commits.clear();
    }
}

TEST_F(HalftoneFiltersManagerTest, TheAngleFactorIsTheLiteralInDoublePrecisionKeptInSingle)
{
    // The factor is 0.0174 and not π / 180: 180 degrees must give 3.132, where π would give
    // 3.1416.
    const struct {
        float degrees;
        float radians;
    } angles[] = {{90, 1.566f}, {180, 3.132f}, {-180, -3.132f}, {1, 0.0174f}};
    for (const auto& a : angles)
        EXPECT_EQ(ZVHalftoneFiltersManager::radiansOfDegrees(a.degrees), a.radians) << a.degrees;
    runPalette("Dot Screen", [&] {
        slide(palette(kDot).sliders[kAngle], 90);
        ASSERT_EQ(halftones()->previews.size(), 2u);
        // Entry 0 is the opening preview, so the slide's own is entry 1.
        EXPECT_EQ(float(number(halftones()->previews[1][0], "inputAngle")), 1.566f);
        EXPECT_EQ(palette(kDot).valueFields[kAngle]->stringValue(), "90");
        drain();
        click(palette(kDot).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, StepsAtTheBoundsDoNothing)
{
    // Each row puts a slider on one end of its range and steps outwards: width 2 to 50, sharpness
    // 0 to 1, angle −180 to 180.
    const struct {
        std::size_t slider;
        double at;
        bool plus;
    } bounds[] = {{kWidth, 2, false}, {kWidth, 50, true}, {kSharpness, 1, true}, {kSharpness, 0, false},
                  {kAngle, -180, false}, {kAngle, 180, true}};
    runPalette("Dot Screen", [&] {
        for (const auto& b : bounds) {
            UmbraSlider* slider = palette(kDot).sliders[b.slider];
            slide(slider, b.at);
            drain();
            // Counted only after the slide's own preview has ended, so that a further entry could
            // only come from the step.
            const std::size_t previews = halftones()->previews.size();
            click(b.plus ? palette(kDot).increaseButtons[b.slider] : palette(kDot).decreaseButtons[b.slider]);
            EXPECT_EQ(slider->doubleValue(), b.at) << b.slider << " " << b.at;
            drain();
            EXPECT_EQ(halftones()->previews.size(), previews) << b.slider << " " << b.at;
        }
        // Inside the bounds a step clamps to them.
        slide(palette(kDot).sliders[kSharpness], 0.995);
        // Only 0.005 is left below the bound, so a larger step has to be cut to land on exactly
        // 1.0.
        click(palette(kDot).increaseButtons[kSharpness]);
        EXPECT_EQ(palette(kDot).sliders[kSharpness]->doubleValue(), 1.0);
        click(palette(kDot).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, DraggingTheCentrePreviewsAndDraggingItBackToTheLastPreviewedPointDoesNot)
{
    runPalette("Dot Screen", [&] {
        ZVRopeControl* centre = palette(kDot).centerView;
        // The opening preview has to end first, since a move made during a preview starts none of
        // its own.
        drain();
        ASSERT_EQ(halftones()->previews.size(), 1u);
        moveCentre(centre, {4, 5});
        ASSERT_EQ(halftones()->previews.size(), 2u);
        EXPECT_EQ(centreOf(halftones()->previews[1]), ci::Vector(4, 5));
        EXPECT_EQ(halftones()->count("dotscr_centerHasChanged:"), 1);
        drain();
        // Away and back between two previews: nothing new to show.
        centre->setRopePosToLayerPoint({9, 9});
        // The move to 9, 9 sent no notification, so the handler runs once, at 4, 5. That equals
        // the centre of the last preview, and the count stays at 2.
        moveCentre(centre, {4, 5});
        drain();
        EXPECT_EQ(halftones()->previews.size(), 2u);
        click(palette(kDot).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, ACentreMovedDuringAPreviewIsDroppedAndTheEndOfThePreviewShowsTheLatestPoint)
{
    runPalette("Line Screen", [&] {
        ZVRopeControl* centre = palette(kLine).centerView;
        drain();
        // Runs inside the preview that the slide below starts, so both moves arrive while it is
        // busy.
        halftones()->duringNextPreview = [&] {
            moveCentre(centre, {7, 8});
            moveCentre(centre, {11, 12});
        };
        slide(palette(kLine).sliders[kWidth], 10);
        ASSERT_EQ(halftones()->previews.size(), 2u) << "the moves start no step of their own";
        // The handler ran for both moves although neither added a preview.
        EXPECT_EQ(halftones()->count("linescr_centerHasChanged:"), 2);
        drain();
        // One follow-up preview stands for both moves: it takes 11, 12, never shows 7, 8, and
        // keeps the new width of 10.
        ASSERT_EQ(halftones()->previews.size(), 3u);
        EXPECT_EQ(centreOf(halftones()->previews[2]), ci::Vector(11, 12));
        EXPECT_EQ(number(halftones()->previews[2][0], "inputWidth"), 10.0);
        click(palette(kLine).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, CMYKHalftoneShowsItsFractionsAsPercent)
{
    runPalette("CMYK Halftone", [&] {
        const auto& fields = palette(kCMYK).valueFields;
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[3]->stringValue(), "100") << "grey-component replacement";
        EXPECT_EQ(fields[4]->stringValue(), "50") << "under-colour removal";
        ASSERT_EQ(halftones()->previews.size(), 1u);
        EXPECT_EQ(halftones()->previews[0][0]->name(), "CICMYKHalftone");
        // The filter gets the fraction itself, 1.0, while the field shows 100.
        EXPECT_EQ(number(halftones()->previews[0][0], "inputGCR"), 1.0);
        EXPECT_EQ(number(halftones()->previews[0][0], "inputUCR"), 0.5);
        // 0.57 in single precision times 100 is 57; in double it would truncate to 56.
        slide(palette(kCMYK).sliders[4], 0.57);
        EXPECT_EQ(fields[4]->stringValue(), "57") << "× 100 in single precision, truncated";
        drain();
        click(palette(kCMYK).cancelButton);
    });
}

TEST_F(HalftoneFiltersManagerTest, CancelTakesTheRopeOffTheCanvasAndLeavesTheLayer)
{
    ZVCanvasRopeTarget::install();
    // Taken before the palette opens, as the baseline for the comparison after Cancel.
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Circular Screen", [&] {
        ZVRopeControl* centre = palette(kCircular).centerView;
        EXPECT_EQ(centre->layer(), layer);
        EXPECT_TRUE(centre->rope()) << "on the canvas";
        ASSERT_EQ(halftones()->previews.size(), 1u);
        EXPECT_EQ(halftones()->previews[0][0]->name(), "CICircularScreen");
        // Gives Cancel a changed value to discard, not just the opening state.
        slide(palette(kCircular).sliders[0], 9);
        drain();
        click(palette(kCircular).cancelButton);
        EXPECT_EQ(centre->layer(), nullptr);
        EXPECT_FALSE(centre->rope()) << "taken down";
    });
    // Runs deferred actions first, so that a late change to the layer would still show in the
    // bytes.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(layer->layerEditor(), nullptr);
}

TEST_F(HalftoneFiltersManagerTest, TheEndOfEveryScreensPreviewSetsTheProgress)
{
    for (const char* filter : {"Circular Screen", "CMYK Halftone", "Dot Screen", "Hatched Screen", "Line Screen"}) {
        // Counted from before the opening: its preview may end before the palette is up.
        drain();
        const int before = progressValues();
        runPalette(filter, [&] {
            ASSERT_EQ(halftones()->previews.size(), 1u) << filter;
            // The wait returns at the first progress value or gives up after two seconds; the
            // drain and the exact count that follow catch a second one.
            EXPECT_TRUE(QTest::qWaitFor([&] { return progressValues() - before >= 1; }, 2000)) << filter;
            drain();
            EXPECT_EQ(progressValues() - before, 1) << filter;
            // The open palette is looked up from the manager, so the loop needs titles only.
            click(palette(*halftones()->openFilter()).cancelButton);
        });
        // Emptied so that the next screen's opening preview is again the only entry.
        halftones()->previews.clear();
    }
}

} // namespace

}  // namespace ZVHalftoneFiltersManagerTest
