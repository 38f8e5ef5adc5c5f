/*
 * Checks the zoom arithmetic of ZVZoomLevels through its static functions, with no view or
 * fixture, so the tests share no state and can run in any order. Free values are rounded and
 * clamped, stepped to neighbouring levels, and converted between slider ticks, table entries and
 * percentages. The table test pins the entries that the slider test then relies on.
 */
#include "render/ZVZoomLevels.h"

#include <gtest/gtest.h>

namespace ZVZoomLevelsTest {

namespace {

TEST(ZVZoomLevels, NormalisationRoundsToHundredthsWithinTheLevels)
{
    // Below 1 % to thousandths, so the sub-percent levels stay themselves.
    const struct {
        // Hundredths would turn 0.004 into 0, hence the finer step below 0.01. Values outside the
        // levels go to the nearest end: 0.001 to 0.003, 33 and 100 to 32.
        float value, expected;
    } cases[] = {{0.663f, 0.66f},  {0.007f, 0.007f}, {0.0049f, 0.005f}, {0.005f, 0.005f}, {0.004f, 0.004f},
                 {0.0031f, 0.003f}, {0.001f, 0.003f}, {0.0099f, 0.01f},  {0.012f, 0.01f},  {33.0f, 32.0f},
                 {1.234f, 1.23f},  {0.125f, 0.13f},  {100.0f, 32.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ZVZoomLevels::_normalizedValue(c.value), c.expected) << c.value;
}

TEST(ZVZoomLevels, StepsGoToTheNeighbouringLevels)
{
    // A zoom between two levels goes to the one on either side, 0.29 to 0.33 or 0.25. At the ends
    // the step returns the zoom itself: 32 in, 0.003 out.
    const struct {
        float zoom, in, out;
    } cases[] = {
        {0.16f, 0.25f, 0.12f}, {0.12f, 0.16f, 0.08f}, {0.29f, 0.33f, 0.25f}, {0.5f, 0.66f, 0.33f},
        {0.66f, 1.0f, 0.5f},   {1.0f, 2.0f, 0.66f},   {16.0f, 32.0f, 12.0f}, {20.0f, 32.0f, 16.0f},
        {32.0f, 32.0f, 16.0f}, {0.003f, 0.004f, 0.003f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ZVZoomLevels::closestZoomInValue(c.zoom), c.in) << c.zoom;
        EXPECT_FLOAT_EQ(ZVZoomLevels::closestZoomOutValue(c.zoom), c.out) << c.zoom;
    }
    EXPECT_FALSE(ZVZoomLevels::canZoomIn(32.0f));
    EXPECT_TRUE(ZVZoomLevels::canZoomOut(32.0f));
    EXPECT_FALSE(ZVZoomLevels::canZoomOut(0.003f));
    EXPECT_TRUE(ZVZoomLevels::canZoomIn(0.003f));
    // Every level below 1 % is reached in both directions.
    const float subPercent[] = {0.01f, 0.007f, 0.005f, 0.004f, 0.003f};
    // Each pair is walked out and back, such as 0.01 to 0.007 and 0.007 to 0.01, so a level
    // skipped in one direction fails.
    for (std::size_t i = 0; i + 1 < std::size(subPercent); ++i) {
        EXPECT_FLOAT_EQ(ZVZoomLevels::_normalizedValue(ZVZoomLevels::closestZoomOutValue(subPercent[i])),
                        subPercent[i + 1]);
        EXPECT_FLOAT_EQ(ZVZoomLevels::_normalizedValue(ZVZoomLevels::closestZoomInValue(subPercent[i + 1])),
                        subPercent[i]);
    }
}

TEST(ZVZoomLevels, SliderTableHoldsTheListedValues)
{
    const auto& t = ZVZoomLevels::predefinedZoom();
    const float low[] = {0.003f, 0.02f, 0.03f, 0.05f, 0.07f, 0.09f, 0.1f, 0.12f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(t[std::size_t(i)], low[i]) << i;
    EXPECT_FLOAT_EQ(t[57], 0.98f);
    // Four neighbouring entries hold 1.0, which gives the slider a wider resting place at 100 %.
    for (int i = 58; i <= 61; ++i)
        EXPECT_FLOAT_EQ(t[std::size_t(i)], 1.0f) << i;
    EXPECT_FLOAT_EQ(t[62], 1.01f);
    EXPECT_FLOAT_EQ(t[72], 1.5f);
    EXPECT_FLOAT_EQ(t[90], 5.0f);
    EXPECT_FLOAT_EQ(t[91], 5.0f);
    EXPECT_FLOAT_EQ(t[92], 5.87f);
    EXPECT_FLOAT_EQ(t[101], 13.71f);
    EXPECT_FLOAT_EQ(t[120], 30.26f);
    EXPECT_FLOAT_EQ(t[121], 32.0f);
}

TEST(ZVZoomLevels, SliderPositionsTicksAndPercentages)
{
    // Tick k has the value k × 121 / 120: tick 60 chooses entry 61.
    EXPECT_FLOAT_EQ(ZVZoomLevels::sliderValueOfTick(60), 60.5f);
    EXPECT_FLOAT_EQ(ZVZoomLevels::zoomForSliderValue(ZVZoomLevels::sliderValueOfTick(60)), 1.0f);
    EXPECT_FLOAT_EQ(ZVZoomLevels::zoomForSliderValue(ZVZoomLevels::sliderValueOfTick(120)), 32.0f);
    // Slider values outside the table take its first or last entry instead of reading past it.
    EXPECT_FLOAT_EQ(ZVZoomLevels::zoomForSliderValue(-4.0f), 0.003f);
    EXPECT_FLOAT_EQ(ZVZoomLevels::zoomForSliderValue(500.0f), 32.0f);

    // Where entries repeat, the last one is returned: 61 of 58 to 61 for 1.0, and 91 of 90 and 91
    // for 5.0. A zoom between entries takes the lower one, 1.55 the entry 72 that holds 1.5.
    EXPECT_EQ(ZVZoomLevels::sliderPositionForZoom(1.0f), 61);
    EXPECT_EQ(ZVZoomLevels::sliderPositionForZoom(5.0f), 91);
    EXPECT_EQ(ZVZoomLevels::sliderPositionForZoom(1.55f), 72);
    EXPECT_EQ(ZVZoomLevels::sliderPositionForZoom(32.0f), 121);
    EXPECT_EQ(ZVZoomLevels::sliderPositionForZoom(0.001f), 121);

    // 0.3 % is shown as 1 %, not as 0 %.
    EXPECT_EQ(ZVZoomLevels::stringZoomValue(0.003f), QStringLiteral("1%"));
    EXPECT_EQ(ZVZoomLevels::stringZoomValue(0.66f), QStringLiteral("66%"));
    EXPECT_EQ(ZVZoomLevels::stringZoomValue(32.0f), QStringLiteral("3200%"));
    EXPECT_FLOAT_EQ(ZVZoomLevels::onePercentUp(32.0f), 32.0f);
    EXPECT_FLOAT_EQ(ZVZoomLevels::onePercentUp(0.5f), 0.51f);
    // One percent less than 0.01 would be 0, so the result stops at the lowest level.
    EXPECT_FLOAT_EQ(ZVZoomLevels::onePercentDown(0.01f), 0.003f);
}

} // namespace

}  // namespace ZVZoomLevelsTest
