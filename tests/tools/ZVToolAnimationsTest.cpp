// The enlarged tool icon's spring and icon swap, and the click ripple's
// window, drawing and restarts.

#include "ToolsTestSupport.h"

#include "controls/ZVCustomAnimation.h"
#include "controls/ZVSecondOrderResponseEvaluator.h"
#include "tools/ZVClickAnimator.h"
#include "tools/ZVToolAnimator.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace ZVToolAnimationsTest {

namespace {

// A solid image per colour lets the tests tell icons apart by comparing whole images.
QImage filled(QColor colour)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(ZVToolAnimatorTest, TheSpringHoldsEachSampleOfTheEvaluatorInTurn)
{
    QWidget view;
    ZVToolAnimator animator;
    animator.setView(&view);
    animator.animateToolIcon(filled(Qt::red), {30, 40});
    ZVCustomAnimation* spring = animator.scaleAnimation();
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->duration(), 800);
    const ZVSecondOrderResponseEvaluator evaluator(20, 0.333);
    // 30 interstitial steps: 32 samples at k / 31 of the way.
    for (const int k : {0, 3, 6, 12, 30}) {
        SCOPED_TRACE(k);
        // Lands just inside step k. For k = 3 the step begins at 77.4 ms, so the time set is 79
        // ms, well before step 4 at 103.2 ms. The value must therefore be the sample at 3 / 31,
        // with no blending towards the next one.
        spring->setCurrentTime(int(std::ceil(k * 800.0 / 31.0)) + 1);
        const double t = k / 31.0;
        // The evaluator's response runs from 0 to about 1 and is mapped onto the scale range from
        // 0.333 to full size.
        EXPECT_NEAR(animator.activeIconScale(), 0.333 + evaluator.evaluateAt(t) * (1.0 - 0.333), 1e-9);
    }
    // It overshoots full size on the way.
    double largest = 0;
    // The last pass sets 800 ms, the full duration, which ends the animation. The isAnimating
    // check below depends on that.
    for (int ms = 0; ms <= 800; ms += 10) {
        spring->setCurrentTime(ms);
        largest = std::max(largest, animator.activeIconScale());
    }
    EXPECT_GT(largest, 1.05);
    EXPECT_FALSE(animator.isAnimating());
}

TEST(ZVToolAnimatorTest, SwappingChangesOnlyTheActiveIconsImage)
{
    QWidget view;
    ZVToolAnimator animator;
    animator.setView(&view);
    // With no icon showing there is nothing to swap, and the call must not create one.
    animator.swapToolIcon(filled(Qt::blue));
    EXPECT_FALSE(animator.hasActiveIcon());

    animator.animateToolIcon(filled(Qt::red), {30, 40});
    // Stops partway through the spring, so a swap that restarted it or reset the scale would show
    // in the exact comparisons below.
    animator.scaleAnimation()->setCurrentTime(400);
    const double scale = animator.activeIconScale();
    animator.swapToolIcon(filled(Qt::blue));
    EXPECT_EQ(animator.activeIcon(), filled(Qt::blue));
    EXPECT_EQ(animator.activeIconCenter(), QPointF(30, 40));
    EXPECT_EQ(animator.activeIconScale(), scale);
    EXPECT_EQ(animator.scaleAnimation()->currentTime(), 400);
    // A new tool replaces the icon and starts its own spring.
    animator.animateToolIcon(filled(Qt::green), {10, 12});
    EXPECT_EQ(animator.activeIcon(), filled(Qt::green));
    EXPECT_NEAR(animator.activeIconScale(), 0.333, 1e-9);
}

class ZVClickAnimatorTest : public ::testing::Test {
protected:
    // The animator is a shared instance; releasing it keeps one test's window and progress out of
    // the next.
    void TearDown() override { ZVClickAnimator::releaseSharedInstance(); }
    static ZVClickAnimator& ripple() { return ZVClickAnimator::sharedInstance(); }
    // Counts visible ripple windows by object name among all top-level widgets. Each match adds 1,
    // because the boolean is summed as a number.
    static int rippleWindows()
    {
        int count = 0;
        for (QWidget* each : QApplication::topLevelWidgets())
            count += each->objectName() == QLatin1String("ZVClickAnimationWindow") && each->isVisible();
        return count;
    }
};

TEST_F(ZVClickAnimatorTest, TheWindowIs54SquareRoundedAboutThePoint)
{
    // The origin is the point less half of 54, rounded to the nearest pixel with halves going up:
    // 100.6 - 27 = 73.6 gives 74, 200.4 - 27 = 173.4 gives 173, and 27.5 - 27 = 0.5 gives 1.
    const struct {
        QPointF point;
        QPoint origin;
    } cases[] = {{{100, 200}, {73, 173}}, {{100.6, 200.4}, {74, 173}}, {{27.5, 40.5}, {1, 14}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x());
        ZVClickAnimator::animateAtScreenPoint(c.point);
        EXPECT_EQ(ripple().window()->geometry(), QRect(c.origin, QSize(54, 54)));
        EXPECT_TRUE(ripple().window()->isVisible());
    }
}

TEST_F(ZVClickAnimatorTest, TheRingGrowsWhileTheWindowFadesAndTheEndHidesIt)
{
    ZVClickAnimator::animateAtScreenPoint({300, 300});
    // The ring's side grows from 10 to 54 in proportion to progress and stays centred. At 0.5 it
    // is 10 + 22 = 32, leaving a margin of (54 - 32) / 2 = 11.
    const struct {
        float progress;
        QRect image;
    } steps[] = {{0.0f, {22, 22, 10, 10}}, {0.5f, {11, 11, 32, 32}}, {1.0f, {0, 0, 54, 54}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.progress);
        ripple().setCurrentProgress(step.progress);
        EXPECT_EQ(ripple().imageRect(), step.image);
        // Opacity is checked only before the end, since progress 1 hides the window. The tolerance
        // is one step of an 8-bit opacity.
        if (step.progress < 1.0f)
            EXPECT_NEAR(ripple().window()->windowOpacity(), 1.0 - step.progress, 1.0 / 255);
    }
    EXPECT_FALSE(ripple().window()->isVisible());
}

TEST_F(ZVClickAnimatorTest, TwoQuickClicksShowOneRippleRestartedAtTheSecondPoint)
{
    ZVClickAnimator::animateAtScreenPoint({100, 100});
    // Moves the first ripple well along, so that a second click which failed to restart it would
    // leave a progress of 0.6 and a wider ring.
    ripple().setCurrentProgress(0.6f);
    ZVClickAnimator::animateAtScreenPoint({400, 250});
    EXPECT_EQ(rippleWindows(), 1);
    EXPECT_EQ(ripple().centrePoint(), QPointF(400, 250));
    EXPECT_EQ(ripple().window()->geometry().topLeft(), QPoint(373, 223));
    EXPECT_EQ(ripple().animationValue(), 0.0f);
    EXPECT_EQ(ripple().imageRect().width(), 10);
    EXPECT_TRUE(ripple().animation()->isAnimating());
}

TEST_F(ZVClickAnimatorTest, ARippleRunsOutByItselfAndNoTimerIsLeftRunning)
{
    ZVClickAnimator::animateAtScreenPoint({200, 200});
    ASSERT_TRUE(ripple().animation()->isAnimating());
    // Runs the event loop so the animation's own timing drives it. The wait returns as soon as the
    // window hides and gives up after 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ripple().window()->isVisible(); }, 3000));
    EXPECT_FALSE(ripple().animation()->isAnimating());
    EXPECT_EQ(ripple().animationValue(), 1.0f);
}

class ZVToolClickRippleTest : public toolstest::ToolsFixture {
protected:
    void TearDown() override
    {
        // The ripple goes first, before the base fixture takes down the view it was started from.
        ZVClickAnimator::releaseSharedInstance();
        ToolsFixture::TearDown();
    }
};

TEST_F(ZVToolClickRippleTest, ARippleAtAViewPointIsCentredOnItsScreenPosition)
{
    makeToolsView({400, 300}, {100, 100});
    clipWidget->move(120, 80);
    clipWidget->show();
    // The expected point comes from mapToGlobal, so the window has to be on screen at its final
    // place before positions are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clipWidget.get()));
    // The view's bottom-left corner is its point (0, 0) while unscrolled.
    const platform::Point point = view->drawableRect().origin;
    const QPointF bottomLeft = view->mapToGlobal(QPointF(0, view->height()));
    ZVTool::animateAtView(*view, {point.x + 10, point.y + 20});
    // View points count y upwards while Qt's screen points count it downwards, so 20 up in the
    // view becomes -20 on the screen.
    EXPECT_EQ(ZVClickAnimator::sharedInstance().centrePoint(), bottomLeft + QPointF(10, -20));
}

} // namespace

}  // namespace ZVToolAnimationsTest
