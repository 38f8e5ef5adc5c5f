// Motion curves and the key frames sampled from them.
#include "controls/ZVBezierEvaluator.h"
#include "controls/ZVCustomAnimation.h"
#include "controls/ZVExponentialDecayEvaluator.h"
#include "controls/ZVSecondOrderResponseEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZVCustomAnimationTest {

namespace {

TEST(ZVEvaluatorTest, BezierCurveValues)
{
    // Equal control values meet the straight line at 0, 0.5 and 1, the points checked here, but
    // not between them: at 0.25 the cubic gives about 0.297.
    const ZVBezierEvaluator linear(0.5, 0.5);
    const ZVBezierEvaluator easeInOut(0.0, 1.0);
    const ZVBezierEvaluator overshoot(1.6, 1.2);

    EXPECT_DOUBLE_EQ(linear.evaluateAt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(linear.evaluateAt(0.5), 0.5);
    EXPECT_DOUBLE_EQ(linear.evaluateAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(easeInOut.evaluateAt(0.5), 0.5);
    // Slow start and slow end: below the straight line early, above it late.
    EXPECT_LT(easeInOut.evaluateAt(0.1), 0.1);
    EXPECT_GT(easeInOut.evaluateAt(0.9), 0.9);
    // The first control value is 0, so only the second's term and the cube remain: 0.140625 +
    // 0.015625 = 0.15625.
    EXPECT_DOUBLE_EQ(easeInOut.evaluateAt(0.25), 3 * 0.25 * 0.75 * 0.25 + 0.25 * 0.25 * 0.25);
    // Control values above 1 carry the curve past its end: 0.4608 + 0.5184 + 0.216, about 1.195.
    EXPECT_GT(overshoot.evaluateAt(0.6), 1.0);
}

TEST(ZVEvaluatorTest, ExponentialDecayRunsFromZeroToOneAboveTheLine)
{
    const ZVExponentialDecayEvaluator decay(3.0);
    EXPECT_DOUBLE_EQ(decay.offset(), std::exp(-3.0));
    EXPECT_DOUBLE_EQ(decay.evaluateAt(0.0), 0.0);
    // The decay is scaled to end at exactly 1: (1 - exp(-1.5)) / (1 - exp(-3)), about 0.8176.
    EXPECT_NEAR(decay.evaluateAt(0.5), 0.818, 0.0005);
    EXPECT_DOUBLE_EQ(decay.evaluateAt(1.0), 1.0);
    // The curve meets the line at 1, where a strict comparison would fail; the 0.95 limit ends the
    // loop near 0.9 whatever rounding the repeated additions gather.
    for (double t = 0.1; t < 0.95; t += 0.1)
        EXPECT_GT(decay.evaluateAt(t), t) << t;

    // A negative rate bends the curve below the line, with about 0.18 at the middle.
    const ZVExponentialDecayEvaluator slowStart(-3.0);
    EXPECT_LT(slowStart.evaluateAt(0.5), 0.5);
    EXPECT_NEAR(slowStart.evaluateAt(1.0), 1.0, 1e-12);
}

TEST(ZVEvaluatorTest, SecondOrderResponseOvershootsAndSettles)
{
    const ZVSecondOrderResponseEvaluator spring(20.0, 0.333);
    // The sine of the phase equals s, which cancels 1 / s and leaves 0, but only up to rounding.
    EXPECT_NEAR(spring.evaluateAt(0.0), 0.0, 1e-12);
    const double s = std::sqrt(1 - 0.333 * 0.333);
    const double expected = 1 - (1 / s) * std::exp(-0.333 * 20 * 0.5) * std::sin(s * 20 * 0.5 + std::atan(s / 0.333));
    EXPECT_DOUBLE_EQ(spring.evaluateAt(0.5), expected);
    // Unlike the decay, the spring is not scaled to finish at 1. What is left of the swing by then
    // is at most about 0.0014.
    EXPECT_NE(spring.evaluateAt(1.0), 1.0);
    EXPECT_NEAR(spring.evaluateAt(1.0), 1.0, 0.01);
}

TEST(ZVCustomAnimationTest, NoInterstitialStepsGivesExactlyStartAndEnd)
{
    const ZVBezierEvaluator bezier(0.2, 0.9);
    const ZVExponentialDecayEvaluator decay(2.0);
    // The casts give both list entries the one base pointer type that the braced list needs.
    for (const ZVEvaluate* evaluator : {static_cast<const ZVEvaluate*>(&bezier), static_cast<const ZVEvaluate*>(&decay)}) {
        auto animation = ZVCustomAnimation::animationWithKeyPath("opacity", 10.0, 30.0, *evaluator, 0);
        ASSERT_EQ(animation->values().size(), 2);
        EXPECT_EQ(animation->values()[0], 10.0);
        EXPECT_EQ(animation->values()[1], 30.0);
        EXPECT_EQ(animation->propertyName(), QByteArray("opacity"));
        ASSERT_EQ(animation->keyValues().size(), 2);
        EXPECT_EQ(animation->keyValues()[1].first, 1.0);
    }
}

TEST(ZVCustomAnimationTest, SpringValuesPassTheEndAndSwingBack)
{
    const ZVSecondOrderResponseEvaluator spring(20.0, 0.333);
    // 30 steps between the ends make 32 values.
    auto animation = ZVCustomAnimation::animationWithKeyPath("transform.scale", 1.0, 2.0, spring, 30);
    const QList<double> values = animation->values();
    ASSERT_EQ(values.size(), 32);
    EXPECT_EQ(values.front(), 1.0);

    double highest = 0;
    qsizetype highestIndex = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i] > highest) {
            highest = values[i];
            highestIndex = i;
        }
    }
    EXPECT_GT(highest, 2.0);
    EXPECT_LT(values.back(), highest);
    EXPECT_NEAR(values.back(), 2.0, 0.02);
    // A peak before the last value means the motion has turned back, not just stopped beyond its
    // end.
    EXPECT_LT(highestIndex, values.size() - 1);

    // The values are spaced evenly over the animation.
    const auto keys = animation->keyValues();
    ASSERT_EQ(keys.size(), 32);
    // 32 keys span 31 intervals.
    EXPECT_DOUBLE_EQ(keys[1].first, 1.0 / 31.0);
    EXPECT_EQ(keys[1].second.toDouble(), values[1]);
}

TEST(ZVCustomAnimationTest, RecalculatingReplacesTheValues)
{
    ZVCustomAnimation animation;
    // With control values of one third and two thirds the cubic reduces to t itself, so the middle
    // of five values from 0 to 4 is 2.
    const ZVBezierEvaluator linear(1.0 / 3.0, 2.0 / 3.0);
    animation.calculateKeyFramesWithEvaluationObject(linear, 0.0, 4.0, 3);
    ASSERT_EQ(animation.values().size(), 5);
    EXPECT_NEAR(animation.values()[2], 2.0, 1e-12);
    // One step gives 1 + 2 = 3 values; adding to the earlier five would give 8.
    animation.calculateKeyFramesWithEvaluationObject(linear, 0.0, 1.0, 1);
    EXPECT_EQ(animation.values().size(), 3);
}

} // namespace

}  // namespace ZVCustomAnimationTest
