// The colour-range slider on a palette under the virtual display, with
// QTest's pointer: a press on the knob starts the mask preview and the
// rings, a drag shows the new range, the release dissolves back and shrinks
// the rings from where the fade-in stopped; the rings' thirds; the ring
// window lets clicks through to the palette; a continue-tracking while the
// slider is not pressed is refused.
#include "AdjustmentPalettesTestSupport.h"

#include "adjustments/ZVSmartColorAnimator.h"
#include "adjustments/ZVSmartColorRangeSlider.h"
#include "paint/ZVSmartColorWellView.h"
#include "render/ZVView.h"

#include <QPushButton>

namespace ZVSmartColorRangeSliderTest {

namespace {

using namespace adjustmentstest;

class SmartColorRangeSliderTest : public AdjustmentPaletteFixture {
protected:
    void SetUp() override
    {
        AdjustmentPaletteFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this check the palette would be built on a view and layer that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        palette = std::make_unique<QWidget>();
        palette->resize(400, 120);
        well = new ZVSmartColorWellView(palette.get());
        well->setGeometry(300, 40, ZVSmartColorWellView::kWidth, ZVSmartColorWellView::kHeight);
        well->setColor(QColor(colourAt(5, 9)[0], colourAt(5, 9)[1], colourAt(5, 9)[2]));
        slider = new ZVSmartReplaceColorSlider(palette.get());
        slider->setGeometry(40, 40, 200, 22);
        slider->setDoubleValue(50);
        slider->awakeFromNib();
        slider->setTargetColorWell(well);
        // Within the ring window's margin, right of the slider.
        beside = new QPushButton(palette.get());
        // The slider ends at x = 240 and the ring window reaches 20 points farther, to 260. The
        // button spans 244 to 256, so it lies beside the slider and wholly within that window's
        // rectangle.
        beside->setGeometry(244, 44, 12, 12);
        QObject::connect(beside, &QPushButton::clicked, [this] { ++besideClicks; });
        palette->show();
        // The pointer events and the ring window need a shown palette, so the test waits for
        // exposure instead of assuming that show() took effect at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
        // Gives null if the slider was built with another kind of cell, and the assertion then
        // stops the test before knobCentre() uses it.
        cell = dynamic_cast<ZVSmartColorRangeSliderCell*>(slider->sliderCell());
        ASSERT_TRUE(cell);
        animator().setZVView(view);
        animator().setMergedImage(ci::Image(), false);
        animator().setWorkLayer(layer);
    }

    void TearDown() override
    {
        // The shared animator outlives the test: leave it as a closed palette does.
        ZVSmartColorAnimator& shared = animator();
        // Both animations are stopped before the view and layer are taken away, so that no later
        // step runs without them. Either pointer may be null, as some tests start no animation.
        // The casts give the list one element type.
        for (ZVAnimation* animation : {(ZVAnimation*)shared.animationToMask(), (ZVAnimation*)shared.animationFromMask()})
            if (animation)
                animation->stopAnimation();
        shared.setZVView(nullptr);
        shared.setMergedImage(ci::Image(), true);
        shared.setWorkLayer(nullptr);
        shared.resetLayerSelectionMaskImage();
        // Cleared while the slider still exists, so that the animator does not go on pointing at a
        // ring view after the palette is destroyed.
        shared.__setSliderAnimationView(nullptr);
        // Destroying the palette also destroys its child widgets. GoogleTest calls TearDown even
        // after a skipped or failed SetUp, when the palette may never have been made; reset() then
        // does nothing.
        palette.reset();
        AdjustmentPaletteFixture::TearDown();
    }

    static ZVSmartColorAnimator& animator() { return ZVSmartReplaceColorAnimator::sharedInstance(); }
    QPoint knobCentre() const { return cell->knobRectFlipped(true).center().toPoint(); }
    ZVSmartColorSliderAnimationWindowContentView* rings() const { return slider->ringView(); }

    static void expectFractions(const ZVSmartColorSliderAnimationWindowContentView* view, float r1, float r2, float r3,
                                const char* when)
    {
        // A fatal assertion leaves this helper but not the test that called it. Here it keeps a
        // missing ring view from being dereferenced in the checks that follow.
        ASSERT_TRUE(view) << when;
        EXPECT_NEAR(view->fractionR1(), r1, 1e-3) << when;
        EXPECT_NEAR(view->fractionR2(), r2, 1e-3) << when;
        EXPECT_NEAR(view->fractionR3(), r3, 1e-3) << when;
    }

    // Owns the well, the slider and the button through Qt's parent and child tree. The raw
    // pointers below are borrowed and end with it.
    std::unique_ptr<QWidget> palette;
    ZVSmartColorWellView* well = nullptr;
    ZVSmartReplaceColorSlider* slider = nullptr;
    ZVSmartColorRangeSliderCell* cell = nullptr;
    QPushButton* beside = nullptr;
    int besideClicks = 0;
};

TEST_F(SmartColorRangeSliderTest, AClickOnTheKnobFadesTheMaskInAndOutAndTheRingsGrowAndShrinkOnce)
{
    EXPECT_EQ(slider->minValue(), 0);
    EXPECT_EQ(slider->maxValue(), 200) << "the range the palettes' filters apply";
    EXPECT_EQ(cell->knobThickness(), 15);
    EXPECT_FALSE(slider->animationWindow()) << "no ring window before the first press";
    QTest::mousePress(slider, Qt::LeftButton, {}, knobCentre());
    ASSERT_TRUE(slider->isMouseDowned());
    ASSERT_TRUE(slider->animationWindow());
    EXPECT_TRUE(slider->animationWindow()->isVisible());
    // The slider at (40, 40), 200 by 22, grown by 20 on each side: the origin becomes 20, the
    // width 240 and the height 62.
    EXPECT_EQ(slider->animationWindow()->geometry(), QRect(20, 20, 240, 62)) << "20 points beyond the slider";
    EXPECT_EQ(animator().sliderAnimationView(), rings());
    EXPECT_FLOAT_EQ(animator().normalizedDiameter(), float(slider->doubleValue()) / 200);
    EXPECT_EQ(animator().getTargetColor(), *ZVFilterManager::CIColorFromNSColor(well->color()));
    ZVSmartColorAnimation* in = animator().animationToMask();
    ASSERT_TRUE(in && in->isAnimating());
    expectFractions(rings(), 0, 0, 0, "pressed");
    // The ring window begins 20 points left of and above the slider, so a point in the slider's
    // coordinates needs that offset to name the same place in the window.
    EXPECT_EQ(rings()->baseRingsPoint(), cell->lastKnobDrawPoint() + QPointF(20, 20)) << "the rings sit at the knob";

    // Progress is set by hand instead of waiting for the timer. Each ring takes a third of the
    // way: 0.5 × 3 is 1.5, so the first is full, the second half grown and the third not begun.
    in->setCurrentProgress(0.5f);
    expectFractions(rings(), 1, 0.5f, 0, "half way in");
    in->setCurrentProgress(1.0f);
    expectFractions(rings(), 1, 1, 1, "in");
    EXPECT_EQ(rendered(view->getRenderImage()), rendered(animator().maskFrame()));
    // Ends the fade-in before the drag, so that the image checked next comes from the drag step
    // and not from another tick of the animation.
    in->stopAnimation();

    // A drag step shows the mask of the new value at once.
    QTest::mouseMove(slider, knobCentre() + QPoint(40, 0));
    EXPECT_GT(slider->doubleValue(), 50);
    EXPECT_FLOAT_EQ(animator().normalizedDiameter(), float(slider->doubleValue()) / 200);
    EXPECT_EQ(rendered(view->getRenderImage()), rendered(animator().maskFrame()));

    // The release has to stop the tracking, forget the last knob point and start the dissolve
    // back, in which the rings run the same thirds in reverse.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knobCentre());
    EXPECT_FALSE(slider->isMouseDowned());
    EXPECT_EQ(slider->getLastCellKnobDrawPoint(), QPointF());
    ZVSmartColorAnimation* out = animator().animationFromMask();
    ASSERT_TRUE(out && out->isAnimating());
    expectFractions(rings(), 1, 1, 1, "released");
    out->setCurrentProgress(0.5f);
    expectFractions(rings(), 1, 0.5f, 0, "half way out");
    out->setCurrentProgress(1.0f);
    expectFractions(rings(), 0, 0, 0, "out");
    EXPECT_EQ(animator().sliderAnimationView(), nullptr) << "the animator lets the rings go at the end";
    EXPECT_TRUE(slider->animationWindow()) << "the ring window stays";
}

TEST_F(SmartColorRangeSliderTest, AReleaseWithinTheFadeInStopsTheRingsAndShrinksThemFromFull)
{
    QTest::mousePress(slider, Qt::LeftButton, {}, knobCentre());
    ZVSmartColorAnimation* in = animator().animationToMask();
    ASSERT_TRUE(in);
    // 0.4 × 3 is 1.2: the first ring is full and the second a fifth grown when the button is let
    // go.
    in->setCurrentProgress(0.4f);
    expectFractions(rings(), 1, 0.2f, 0, "fading in");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knobCentre());
    EXPECT_FALSE(in->isAnimating());
    ASSERT_TRUE(animator().animationFromMask()->isAnimating());
    // The rings jump from the 0.4 reached above to 1 and shrink from there, so they stay in step
    // with the dissolve, which also begins at its start.
    EXPECT_FLOAT_EQ(rings()->animationProgress(), 1.0f) << "the dissolve back starts at its beginning";
    animator().animationFromMask()->setCurrentProgress(0.8f);
    // At 0.8 of the way out the rings stand at 1 − 0.8 = 0.2, and 0.2 × 3 leaves the first ring at
    // 0.6.
    expectFractions(rings(), 0.6f, 0, 0, "fading out");
}

TEST_F(SmartColorRangeSliderTest, TheRingsFadeInByThirdsAndDrawNothingAtZero)
{
    ZVSmartColorSliderAnimationWindowContentView view(nullptr);
    view.resize(240, 62);
    struct Case {
        float progress, r1, r2, r3;
    };
    // Ring k is 3p − (k − 1), clamped to 0 and 1: at 0.8 the product is 2.4, which gives 1, 1 and
    // 0.4. The entries at −0.5 and 1.5 show that progress out of range is clamped.
    for (const Case& c : {Case{-0.5f, 0, 0, 0}, {0, 0, 0, 0}, {0.2f, 0.6f, 0, 0}, {0.3333f, 1, 0, 0}, {0.5f, 1, 0.5f, 0},
                          {0.8f, 1, 1, 0.4f}, {1, 1, 1, 1}, {1.5f, 1, 1, 1}}) {
        view.updateRingsWithProgress(c.progress, {110, 24});
        expectFractions(&view, c.r1, c.r2, c.r3, "progress");
        EXPECT_EQ(view.animationProgress(), std::clamp(c.progress, 0.0f, 1.0f));
    }
    const auto drawn = [&view](float progress) {
        view.updateRingsWithProgress(progress, {110, 24});
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so without this the count would include leftovers
        // from memory.
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background that render() paints by default; a
        // painted background would be counted along with the rings.
        view.render(&image, {}, {}, QWidget::DrawChildren);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        return opaque;
    };
    EXPECT_EQ(drawn(0), 0);
    const int small = drawn(0.3333f), all = drawn(1);
    EXPECT_GT(small, 0);
    EXPECT_GT(all, 2 * small) << "the middle and big rings join the small one";
    // The small ring lies around the knob's centre.
    view.updateRingsWithProgress(1, {110, 24});
    // The point passed in is the knob's top left corner. Half the knob's thickness of 15 is added
    // on both axes: 110 + 7.5 and 24 + 7.5.
    EXPECT_EQ(view.ringsCentre(), QPointF(117.5, 31.5));
}

TEST_F(SmartColorRangeSliderTest, ClicksBesideTheSliderReachThePaletteThroughTheRingWindow)
{
    QTest::mousePress(slider, Qt::LeftButton, {}, knobCentre());
    // The ring window outlives the release, so after this one click it still covers the button,
    // which is the situation to be tested.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knobCentre());
    ASSERT_TRUE(slider->animationWindow());
    ASSERT_TRUE(slider->animationWindow()->geometry().contains(beside->geometry()));
    EXPECT_EQ(palette->childAt(beside->geometry().center()), beside);
    // The click goes to the native window, so Qt itself picks the widget under the pointer. Sent
    // straight to the button, it would arrive whatever lay on top.
    QTest::mouseClick(palette->windowHandle(), Qt::LeftButton, {}, beside->geometry().center());
    EXPECT_EQ(besideClicks, 1);
}

TEST_F(SmartColorRangeSliderTest, AContinueTrackingWhileNotPressedIsRefusedAndLeavesTheAnimatorAlone)
{
    // The slider at 50 would give 50 / 200 = 0.25, so 0.9 is a value that tracking could not leave
    // by chance.
    animator().setNormalizedDiameter(0.9f, 0.45f);
    const ci::Image shownBefore = view->getRenderImage();
    ASSERT_FALSE(slider->isMouseDowned());
    EXPECT_FALSE(cell->continueTracking(knobCentre(), knobCentre() + QPoint(30, 0), slider));
    EXPECT_FLOAT_EQ(animator().normalizedDiameter(), 0.9f);
    EXPECT_EQ(view->getRenderImage(), shownBefore);
    // Either no fade-in was ever made or it is not running; both mean that the refused call
    // started nothing.
    EXPECT_FALSE(animator().animationToMask() && animator().animationToMask()->isAnimating());
    EXPECT_EQ(slider->doubleValue(), 50);
}

} // namespace

}  // namespace ZVSmartColorRangeSliderTest
