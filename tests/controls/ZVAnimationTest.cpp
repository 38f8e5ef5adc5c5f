// The timed animation the kit's own animations are built on, and the pop.
#include "controls/ZVAnimatedPop.h"
#include "controls/ZVAnimation.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace ZVAnimationTest {

namespace {

// Keeps the two outcomes apart: running to the end counts as ended, being stopped early counts as
// stopped, and one run must not report both.
struct Recorder : ZVAnimationDelegate {
    void animationDidEnd(ZVAnimation*) override { ++ended; }
    void animationDidStop(ZVAnimation*) override { ++stopped; }
    int ended = 0;
    int stopped = 0;
};

// Keeps each progress value the animation sets on itself, in order, so that a test can look at the
// whole run and not just its result.
class CountingAnimation : public ZVAnimation {
public:
    using ZVAnimation::ZVAnimation;
    void setCurrentProgress(float progress) override
    {
        // The base call comes first because the animation's own state, such as currentProgress,
        // still has to follow each step.
        ZVAnimation::setCurrentProgress(progress);
        steps.append(progress);
    }
    QList<float> steps;
};

TEST(ZVAnimationTest, CurvesRunFromZeroToOne)
{
    for (ZVAnimationCurve curve : {ZVAnimationCurve::EaseInOut, ZVAnimationCurve::EaseIn, ZVAnimationCurve::EaseOut,
             ZVAnimationCurve::Linear}) {
        // The comparison is exact: a curve that ended at 0.9999 would leave whatever it drives
        // just short of its final place.
        EXPECT_EQ(ZVAnimation::valueForProgress(curve, 0.0f), 0.0f);
        EXPECT_EQ(ZVAnimation::valueForProgress(curve, 1.0f), 1.0f);
    }
    EXPECT_EQ(ZVAnimation::valueForProgress(ZVAnimationCurve::EaseInOut, 0.5f), 0.5f);
    // Easing in starts slowly, so an early value lies below the straight line, while the middle
    // stays at exactly one half.
    EXPECT_LT(ZVAnimation::valueForProgress(ZVAnimationCurve::EaseInOut, 0.2f), 0.2f);
    EXPECT_EQ(ZVAnimation::valueForProgress(ZVAnimationCurve::Linear, 0.3f), 0.3f);
}

TEST(ZVAnimationTest, StepsToTheEndThenTellsItsDelegate)
{
    CountingAnimation animation(0.1, ZVAnimationCurve::Linear);
    // At 50 frames a second a run of 0.1 seconds has room for about five steps.
    animation.setFrameRate(50);
    Recorder recorder;
    animation.setDelegate(&recorder);
    animation.startAnimation();
    EXPECT_TRUE(animation.isAnimating());
    // The wait runs the event loop that the animation needs to advance, and returns as soon as the
    // end is reported; 2000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.ended == 1; }, 2000));
    EXPECT_FALSE(animation.isAnimating());
    EXPECT_EQ(animation.currentProgress(), 1.0f);
    ASSERT_FALSE(animation.steps.isEmpty());
    // The last step is exactly 1, however late the timer ticks.
    EXPECT_EQ(animation.steps.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(animation.steps.begin(), animation.steps.end()));

    // Started again after its end, it runs from the start.
    animation.steps.clear();
    animation.startAnimation();
    // No events are processed between the start and this check, so the progress must be reset by
    // startAnimation itself and not by the first tick.
    EXPECT_EQ(animation.currentProgress(), 0.0f);
    animation.stopAnimation();
    EXPECT_EQ(recorder.stopped, 1);
    EXPECT_EQ(recorder.ended, 1);
    animation.stopAnimation(); // not running: nothing more
    EXPECT_EQ(recorder.stopped, 1);
}

TEST(ZVAnimatedPopTest, SwellsAndFadesOverFiveTimesTheFrameAndRestartsOnASecondPop)
{
    ZVAnimatedPop* pop = ZVAnimatedPop::sharedInstance();
    // There is one pop for the whole program, so its state carries over from one call to the next.
    EXPECT_EQ(pop, ZVAnimatedPop::sharedInstance());
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    pop->popWithImage(image, QRect(300, 200, 40, 20));
    // The window is five times the frame in each direction, with two widths and two heights added
    // on each side: 300 - 2 × 40 = 220 and 200 - 2 × 20 = 160. The image starts in the middle of
    // it, at (80, 40).
    EXPECT_EQ(pop->window()->geometry(), QRect(220, 160, 200, 100));
    EXPECT_EQ(pop->contentLayerFrame(), QRectF(80, 40, 40, 20));
    EXPECT_TRUE(pop->isAnimating());
    // Under way once its timer has ticked, which a loaded machine may delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pop->currentScale() > 1.0; }, 2000));
    EXPECT_LT(pop->currentOpacity(), 1.0);

    QImage second(10, 10, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::yellow);
    pop->popWithImage(second, QRect(100, 100, 10, 10));
    // The same rule for the new frame, although the first pop is still running: 100 - 2 × 10 = 80,
    // and a side of 5 × 10 = 50.
    EXPECT_EQ(pop->window()->geometry(), QRect(80, 80, 50, 50));
    EXPECT_EQ(pop->contents(), second);
    EXPECT_LT(pop->currentScale(), 1.5); // started again
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pop->isAnimating(); }, 2000));
    // At the end the image is let go and the opacity is left at 0, so nothing of the pop stays on
    // the screen.
    EXPECT_TRUE(pop->contents().isNull());
    EXPECT_EQ(pop->currentOpacity(), 0.0);
}

} // namespace

}  // namespace ZVAnimationTest
