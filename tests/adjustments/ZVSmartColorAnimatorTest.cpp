// The colour-range mask preview on a real document window: mask frames
// against the double-precision weights of the layer's own pixels, black
// beyond the layer and outside the selection; the two dissolves stepped by
// hand (press, drag during the fade-in, early release, the end
// notification, the marching ants, a hidden layer, frames after the palette
// let go) and once run by the event loop to their natural end.
#include "AdjustmentPalettesTestSupport.h"
#include "ColorDistanceReference.h"

#include "adjustments/ZVSmartColorAnimator.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h"

namespace ZVSmartColorAnimatorTest {

namespace {

using namespace adjustmentstest;
using Family = ZVSmartColorAnimator::Family;

// prepared() puts an animator into the state a palette gives it, and the tests then start a
// dissolve and step it with setCurrentProgress() or let the event loop run it. Frames are read
// back through shown() and compared with greys computed from the layer's stored bytes.
class SmartColorAnimatorTest : public AdjustmentPaletteFixture {
protected:
    void TearDown() override
    {
        for (ZVSmartColorAnimator* made : {&replace, &selectAnimator}) {
            // The animations are null in tests that did not start a dissolve. Running ones are
            // stopped before the base fixture is torn down, so that no frame is drawn during the
            // teardown.
            for (ZVAnimation* animation : {(ZVAnimation*)made->animationToMask(), (ZVAnimation*)made->animationFromMask()})
                if (animation)
                    animation->stopAnimation();
        }
        // The observer's callback captures this fixture, so it has to be unregistered before the
        // fixture goes away.
        if (observer)
            platform::NotificationCenter::defaultCenter().removeObserver(observer);
        AdjustmentPaletteFixture::TearDown();
    }

    // As a palette sets it up when it opens.
    ZVSmartColorAnimator& prepared(ZVSmartColorAnimator& animator, float range = 0.5f)
    {
        animator.setZVView(view);
        // Starts with an empty merged image. The real starting image is put in by
        // startAnimationToMask().
        animator.setMergedImage(ci::Image(), false);
        animator.setWorkLayer(layer);
        animator.setTargetColor(kTarget);
        // The first value is the range that expectedGrey() has to be given as well. The second is
        // passed as half of it throughout these tests.
        animator.setNormalizedDiameter(range, range / 2);
        return animator;
    }

    void countEndNotifications(const ZVSmartColorAnimator& animator)
    {
        // The animator is given as the sender, so the other animator's notifications are not
        // counted. One token is kept for removal, so a test should call this at most once.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("ZVSmartReplaceAnimationDidEnd"), &animator, [this](const platform::Notification&) { ++ends; });
    }

    // The layer pixel's weight as a grey byte, from its stored bytes.
    int expectedGrey(int x, int y, float range) const
    {
        const std::vector<std::uint8_t> pixels = bytes();
        const std::uint8_t* p = pixels.data() + std::size_t(y * 4 * kSide + 4 * x);
        // A transparent pixel counts as weight 0. Returning here also avoids dividing by a zero
        // alpha.
        if (p[3] == 0)
            return 0;
        const double a = p[3];
        // Dividing the premultiplied bytes by alpha gives back the straight colour from 0 to 1,
        // and reading them as 2, 1, 0 gives red, green, blue. A red byte of 100 at alpha 128
        // becomes about 0.78.
        const double q = colordistancetest::referenceWeight({p[2] / a, p[1] / a, p[0] / a},
                                                            {kTarget.red(), kTarget.green(), kTarget.blue()}, range);
        return int(std::lround(q * 255));
    }

    QImage shown() const { return rendered(view->getRenderImage()); }

    // Every canvas pixel of `image` (B, G, R, A) opaque grey as `grey` says.
    static void expectGreys(const QImage& image, const std::function<int(int x, int y)>& grey, const char* what)
    {
        // A failing ASSERT leaves this helper but not the test that called it. The size is checked
        // first because the loop reads kSide rows and columns.
        ASSERT_EQ(image.size(), QSize(kSide, kSide)) << what;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t* p = image.constScanLine(y) + 4 * x;
                const int expected = grey(x, y);
                // The three colour bytes may be off by 1 from rounding, while alpha has to be
                // exactly 255.
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(p[c], expected, 1) << what << " at " << x << "," << y;
                ASSERT_EQ(p[3], 255) << what << " at " << x << "," << y;
            }
    }

    // The colour of the layer's pixel (5, 9): its range holds a band of the ramp.
    const ci::Color kTarget{colourAt(5, 9)[0] / 255.0, colourAt(5, 9)[1] / 255.0, colourAt(5, 9)[2] / 255.0};
    ZVSmartColorAnimator replace{Family::Replace};
    ZVSmartColorAnimator selectAnimator{Family::Select};
    // Zero stands for no observer, and TearDown() relies on that.
    platform::NotificationCenter::Token observer = 0;
    int ends = 0;
};

TEST_F(SmartColorAnimatorTest, MaskFramesAreTheWeightsOverTheLayerAndBlackBeyondIt)
{
    for (ZVSmartColorAnimator* animator : {&replace, &selectAnimator}) {
        prepared(*animator, 0.5f);
        expectGreys(rendered(animator->maskFrame()), [&](int x, int y) { return expectedGrey(x, y, 0.5f); },
                    "the whole canvas is the layer");
        // Counts the pixels of full weight, so that the comparison above cannot pass on a mask
        // that is nearly all black or nearly all white.
        int white = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                white += expectedGrey(x, y, 0.5f) == 255;
        EXPECT_GT(white, 1) << "the range holds more than the target";
        EXPECT_LT(white, kSide * kSide / 2);
    }
    // A live editor (the Replace Color palette's preview) is left out of the
    // Replace mask and kept in the Select mask.
    const auto editor = ZVLayerEditor::layerEditorWithFilter(ci::Filter::filterWithName("CIColorInvert"), 0);
    layer->setLayerEditor(editor);
    expectGreys(rendered(replace.maskFrame()), [&](int x, int y) { return expectedGrey(x, y, 0.5f); },
                "Replace: without the editor");
    // The Replace frame takes the editor off the layer for its rendering, so the same editor has
    // to be back in place afterwards.
    EXPECT_EQ(layer->layerEditor(), editor) << "attached again";
    const QImage inverted = rendered(selectAnimator.maskFrame());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide - 1; ++x) {
            const auto c = colourAt(x, y);
            // The expected weight is that of the inverted colour: a byte of 200 enters as 1 - 200
            // / 255, about 0.22.
            const double q = colordistancetest::referenceWeight(
                {1 - c[0] / 255.0, 1 - c[1] / 255.0, 1 - c[2] / 255.0}, {kTarget.red(), kTarget.green(), kTarget.blue()},
                0.5);
            ASSERT_NEAR(inverted.constScanLine(y)[4 * x], q * 255, 1) << "Select: with the editor, at " << x << "," << y;
        }
    // The editor has to go before the next part, which expects plain weights from the Select mask
    // too.
    layer->setLayerEditor(nullptr);

    // Moved by (4, 4), the layer leaves the top and left strips of the canvas.
    const std::vector<std::uint8_t> before = bytes();
    // Canvas pixel (4, 4) now shows layer pixel (0, 0), and canvas (3, 9) lies off the layer and
    // is expected to be black.
    layer->setLayerOrigin({4, 4});
    layer->setDirty(true);
    for (ZVSmartColorAnimator* animator : {&replace, &selectAnimator}) {
        expectGreys(
            rendered(animator->maskFrame()),
            [&](int x, int y) { return x < 4 || y < 4 ? 0 : expectedGrey(x - 4, y - 4, 0.5f); }, "a moved layer");
    }
    EXPECT_EQ(bytes(), before) << "a preview never touches the layer";
}

TEST_F(SmartColorAnimatorTest, OutsideTheSelectionBothMasksAreBlackAndAPartlySelectedPixelKeepsOrScalesItsWeight)
{
    // Unselected, a quarter selected and selected thirds of the columns.
    std::vector<std::uint8_t> bitmap(std::size_t(kSide) * kSide);
    // Columns 0 to 4 are unselected, 5 to 9 have the value 64, and the rest are fully selected.
    const auto selectedAt = [](int x) { return x < 5 ? 0 : x < 10 ? 64 : 255; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            bitmap[std::size_t(y * kSide + x)] = std::uint8_t(selectedAt(x));
    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    ASSERT_TRUE(selection);
    selection->selectBitmap(bitmap, {{0, 0}, {kSide, kSide}});
    ASSERT_TRUE(selection->hasSelection());
    const float range = 1.0f;
    for (ZVSmartColorAnimator* animator : {&replace, &selectAnimator}) {
        // The captured selection is held by the animator and used for later mask frames, so it has
        // to be saved while the bitmap selection is still in force.
        prepared(*animator, range).saveLayerSelectionMaskImage();
        ASSERT_TRUE(animator->layerSelectionMaskImage());
    }
    // Captured once: a later selection does not reach the mask.
    selection->selectAll();
    // By now everything is selected. If this second call took a new capture, columns 0 to 4 would
    // show their weights instead of black.
    replace.saveLayerSelectionMaskImage();
    // Replace treats the selection as in or out. A pixel with grey 200 in a column selected at 64
    // still shows 200.
    expectGreys(
        rendered(replace.maskFrame()),
        [&](int x, int y) { return selectedAt(x) == 0 ? 0 : expectedGrey(x, y, range); }, "Replace: weights kept");
    // Select scales by the selection value. The same grey 200 at 64 gives 200 * 64 / 255, which
    // rounds to 50.
    expectGreys(
        rendered(selectAnimator.maskFrame()),
        [&](int x, int y) { return int(std::lround(expectedGrey(x, y, range) * selectedAt(x) / 255.0)); },
        "Select: blended towards black");
    replace.resetLayerSelectionMaskImage();
    EXPECT_FALSE(replace.layerSelectionMaskImage());
}

TEST_F(SmartColorAnimatorTest, APressDissolvesIntoTheMaskAndADragDuringTheFadeInWaitsForTheNextFrame)
{
    ZVSmartColorAnimator& animator = prepared(replace, 0.5f);
    // Taken before the start, this is the empty image that prepared() set. It is compared below to
    // show that the start puts in a new one.
    const QImage layerAlone = rendered(animator.mergedImage());
    animator.startAnimationToMask();
    ZVSmartColorAnimation* in = animator.animationToMask();
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->isAnimating());
    EXPECT_EQ(in->duration(), 0.2);
    EXPECT_EQ(in->animationCurve(), ZVAnimationCurve::Linear);
    const QImage start = shown();
    ASSERT_EQ(start.size(), QSize(kSide, kSide));
    EXPECT_EQ(rendered(animator.mergedImage()), start) << "the first frame is the layer alone";
    EXPECT_NE(layerAlone, start) << "the dissolve starts from the layer, not the blank opening image";

    // Setting the progress draws the frame for that moment directly, so the test does not depend
    // on timers.
    in->setCurrentProgress(0.5f);
    const QImage halfway = shown();
    // Pixel (5, 9) is the one the target colour was taken from, so its mask value is 255. Halfway,
    // a layer byte of 101 should read about (101 + 255) / 2 = 178.
    const std::uint8_t* half = halfway.constScanLine(9) + 4 * 5;
    const std::uint8_t* layerPixel = start.constScanLine(9) + 4 * 5;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(half[c], (layerPixel[c] + 255) / 2.0, 1.5) << "halfway to the white of the target";

    // A drag while fading in: nothing until the next frame.
    const ci::Image before = view->getRenderImage();
    animator.setNormalizedDiameter(1.0f, 0.5f);
    // While the fade-in runs, this call must leave the shown image alone. The new range is picked
    // up by the next animation frame, which at progress 1 is the mask by itself.
    animator.updateMaskImage();
    EXPECT_EQ(view->getRenderImage(), before);
    in->setCurrentProgress(1.0f);
    expectGreys(shown(), [&](int x, int y) { return expectedGrey(x, y, 1.0f); }, "the next frame, new range");

    // After the fade-in a drag shows the new mask at once.
    in->stopAnimation();
    animator.setNormalizedDiameter(0.2f, 0.1f);
    // With the fade-in stopped there is no next frame to wait for, so this call has to draw the
    // mask itself.
    animator.updateMaskImage();
    expectGreys(shown(), [&](int x, int y) { return expectedGrey(x, y, 0.2f); }, "a drag after the fade-in");
}

TEST_F(SmartColorAnimatorTest, AnEarlyReleaseDissolvesBackFromTheMaskAloneAndOnlyAnEndedDissolveBackIsPosted)
{
    ZVSmartColorAnimator& animator = prepared(replace, 0.5f);
    countEndNotifications(animator);
    animator.startAnimationToMask();
    animator.animationToMask()->setCurrentProgress(0.4f);
    animator.startAnimationFromMask();
    EXPECT_FALSE(animator.animationToMask()->isAnimating()) << "the fade-in stops where it was";
    ZVSmartColorAnimation* out = animator.animationFromMask();
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->isAnimating());
    // The dissolve back starts from the full mask, not from the 40 percent blend that was on
    // screen when the fade-in stopped.
    expectGreys(shown(), [&](int x, int y) { return expectedGrey(x, y, 0.5f); }, "the mask alone");
    out->setCurrentProgress(0.5f);
    EXPECT_EQ(ends, 0);

    // A press stops the dissolve back: no notification for it.
    animator.startAnimationToMask();
    EXPECT_FALSE(out->isAnimating());
    // Stopping the dissolve back partway must not count as its end. The count rises when the
    // progress reaches 1.
    EXPECT_EQ(ends, 0);

    // The test goes on using `out`, so this start has to run the same animation object again and
    // not replace it.
    animator.startAnimationFromMask();
    out->setCurrentProgress(1.0f);
    EXPECT_EQ(ends, 1);
    const ZVRenderer* renderer = view->renderer();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(shown(), rendered(animator.mergedImage())) << "the last frame is the document";
    // Stopping after the end must not post again, as the later total of 2 shows.
    out->stopAnimation();

    // Run by the event loop to its end: one more notification, and the
    // canvas draws the document again.
    animator.startAnimationToMask();
    animator.startAnimationFromMask();
    // Runs the event loop until the animation has stopped by itself or the wait times out.
    QTRY_VERIFY(!out->isAnimating());
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(view->getRenderImage()) << "render image cleared";
}

TEST_F(SmartColorAnimatorTest, SelectHidesTheAntsFromThePressToTheEndOfTheDissolveBackAndStartsFromTheComposite)
{
    select({{2, 2}, {8, 8}});
    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    ASSERT_TRUE(selection);
    ZVSmartColorAnimator& animator = prepared(selectAnimator, 0.5f);
    countEndNotifications(animator);
    animator.startAnimationToMask();
    EXPECT_TRUE(selection->isSelectionDrawingDisabled());
    // The same visible rectangle and zoom as the view's own drawing, so that the two renderings
    // can be compared byte for byte.
    const platform::Rect visible = view->baseVisibleRectFromVisibleRect(view->visibleRect());
    EXPECT_EQ(rendered(animator.mergedImage()), rendered(view->renderer()->viewImageForVisibleRect(visible, view->zoom())))
        << "the composite, not the layer alone";
    animator.animationToMask()->setCurrentProgress(1.0f);
    animator.startAnimationFromMask();
    // Just short of the end the marching ants must still be hidden. They come back when the
    // dissolve back finishes, which the event loop brings about below.
    animator.animationFromMask()->setCurrentProgress(0.99f);
    EXPECT_TRUE(selection->isSelectionDrawingDisabled());
    QTRY_VERIFY(!animator.animationFromMask()->isAnimating());
    EXPECT_FALSE(selection->isSelectionDrawingDisabled());
    EXPECT_FALSE(view->getRenderImage());
    EXPECT_EQ(ends, 0) << "Select posts nothing";
}

TEST_F(SmartColorAnimatorTest, AHiddenLayerFadesInFromTransparentIntoTheBlackBackdrop)
{
    layer->setVisible(false);
    for (ZVSmartColorAnimator* animator : {&replace, &selectAnimator}) {
        prepared(*animator, 1.0f);
        const QImage mask = rendered(animator->maskFrame());
        // With the layer hidden there is nothing to weigh, yet the frame is still opaque black
        // over the whole canvas.
        expectGreys(mask, [](int, int) { return 0; }, "the backdrop alone");
    }
    replace.startAnimationToMask();
    const QImage start = rendered(replace.mergedImage());
    ASSERT_EQ(start.size(), QSize(kSide, kSide));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(start.pixel(x, y), 0u) << x << "," << y;
    // Alpha goes from 0 in the start image to 255 in the mask, so halfway it is 127.5, rounded to
    // 128.
    replace.animationToMask()->setCurrentProgress(0.5f);
    EXPECT_EQ(qAlpha(shown().pixel(3, 3)), 128) << "half way from transparent to the opaque backdrop";
}

TEST_F(SmartColorAnimatorTest, FramesAfterThePaletteLetGoDrawNothing)
{
    ZVSmartColorAnimator& animator = prepared(replace, 0.5f);
    countEndNotifications(animator);
    animator.startAnimationToMask();
    // OK while the dissolve runs.
    animator.setZVView(nullptr);
    animator.setMergedImage(ci::Image(), true);
    animator.setWorkLayer(nullptr);
    animator.resetLayerSelectionMaskImage();
    // Clears the picture already on the view, so that anything drawn by the calls below would show
    // up in the check.
    view->setRenderImage(ci::Image());
    // These calls cover the late arrivals in turn: a frame of the fade-in, a drag, and a complete
    // dissolve back.
    animator.animationToMask()->setCurrentProgress(0.5f);
    animator.updateMaskImage();
    animator.startAnimationFromMask();
    animator.animationFromMask()->setCurrentProgress(1.0f);
    EXPECT_FALSE(view->getRenderImage());
    // The end notification does not depend on a view or a layer being set.
    EXPECT_EQ(ends, 1) << "still posted; the palette no longer listens";
    animator.animationFromMask()->stopAnimation();

    // A view that went away is let go of, not drawn into.
    auto* gone = new ZVView;
    animator.setZVView(gone);
    // The layer is given back, so the deleted view is the one thing missing when maskFrame() has
    // to come out empty.
    animator.setWorkLayer(layer);
    delete gone;
    // The animator must not keep a dangling pointer: once the view is destroyed, zvView() has to
    // read as null.
    EXPECT_EQ(animator.zvView(), nullptr);
    EXPECT_FALSE(animator.maskFrame());
    animator.startAnimationToMask();
    // Even the final frame of a new dissolve has to be skipped quietly when there is no view to
    // draw into.
    animator.animationToMask()->setCurrentProgress(1.0f);
    EXPECT_FALSE(view->getRenderImage());
}

} // namespace

}  // namespace ZVSmartColorAnimatorTest
