/*
 * Checks that a painting brush's settings, colour and stroke states reach libmypaint and come back
 * as the expected dabs. The tests either read libmypaint's values through the raw handle or send
 * strokes to a recording surface and compare the dabs it collected. startStroke has to run before
 * the first strokeLine, which sends only the samples after the start point. The stroke's progress
 * lives in the brush and not in the surface, so a new surface on the same brush collects just the
 * continuation.
 */
#include "paint/MyPaintBridge.h"
#include "paint/ZVPaintingBrush.h"

#include "RecordingBrushEngine.h"
#include "model/ZVColor.h"

#include <mypaint-brush.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace MyPaintBridgeTest {

using namespace brushkeys;

namespace {

// The cast is to a reference, so a brush with another kind of engine throws std::bad_cast here
// instead of handing a null handle to the libmypaint calls.
MyPaintBrush* handleOf(const ZVPaintingBrush& brush)
{
    return dynamic_cast<mypaintbridge::Engine&>(brush.engine()).handle();
}

// The extra keys are laid over the brush's default settings: a key given here replaces the
// default, and the others keep theirs. Expected numbers in the tests therefore also depend on the
// defaults, such as the radius of 10.5 where no radius is given.
ZVPaintingBrush::Pointer brushWith(const QVariantMap& extra)
{
    auto brush = ZVPaintingBrush::init();
    QVariantMap settings = *brush->settingsDictionary();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings[it.key()] = it.value();
    brush->updateSettingsToDictionary(settings);
    return brush;
}

// A stroke as the painting tool starts it: the states of the first point,
// then samples along a line at a steady pressure.
void startStroke(ZVPaintingBrush& brush, double x, double y, float pressure)
{
    brush.newStroke();
    brush.setStateOfID(3, 0.9999f);
    brush.setStateOfID(2, pressure);
    brush.setStateOfID(0, float(x));
    brush.setStateOfID(1, float(y));
    // States 9 and 10 are the brush's actual position, apart from the pointer's in 0 and 1. Both
    // pairs get the start point, so the first sample does not begin with a gap between them.
    brush.setStateOfID(9, float(x));
    brush.setStateOfID(10, float(y));
}

void strokeLine(ZVPaintingBrush& brush, RecordingSurface& surface, double fromX, double toX, double y,
                float pressure, int samples = 20)
{
    // Counting from 1 leaves out the start point and puts the last sample exactly on toX. From 20
    // to 220 in 20 samples, the points are 30, 40 and so on up to 220, each 0.01 after the one
    // before.
    for (int i = 1; i <= samples; ++i)
        brush.strokeTo(fromX + (toX - fromX) * i / samples, y, pressure, 0.01, surface);
}

// Each call makes its own brush and surface, so no stroke state carries over between the lists
// that a test compares.
std::vector<RecordedDab> dabsAtPressure(float pressure, const QVariantMap& extra = {})
{
    auto brush = brushWith(extra);
    RecordingSurface surface;
    startStroke(*brush, 20, 50, pressure);
    strokeLine(*brush, surface, 20, 220, 50, pressure);
    return surface.dabs;
}

} // namespace

TEST(MyPaintBridge, EachRoleReadsBackFromLibmypaint)
{
    auto brush = brushWith({{radius, 40}, {hardness, 30}, {spacing, 20}, {flow, 0.7}, {sizeJitter, 10},
                            {strokeJitter, 50}, {scatter, 2}, {flowByPressure, 0.4}, {scatterByPressure, 0.5},
                            {opacityJitter, 0.3}, {radiusBySpeed, 50}});
    brush->setColor(*ZVColor::colorWithRed(1, 0.5f, 0, 1));
    MyPaintBrush* engine = handleOf(*brush);
    const auto base = [&](MyPaintBrushSetting id) { return mypaint_brush_get_base_value(engine, id); };
    // A radius setting r gives a brush r + 1 wide, so 40 becomes 41 and its radius 20.5.
    // libmypaint keeps the natural logarithm of that.
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC), std::log(20.5f));
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_HARDNESS), 0.3f);
    // Spacing is a percentage of the width: 20 % of 41 is 8.2, and 20.5 / 8.2 gives 2.5 dabs per
    // radius.
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS), 20.5f / 8.2f);
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY), 0.7f);
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM), std::log(1.1f)); // ln(1 + 10 % of 20.5 / 20.5)
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_TRACKING_NOISE), 0.5f);
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM), 2);
    EXPECT_NEAR(base(MYPAINT_BRUSH_SETTING_COLOR_H), 30.0f / 360, 1e-5);
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_COLOR_S), 1);
    EXPECT_FLOAT_EQ(base(MYPAINT_BRUSH_SETTING_COLOR_V), 1);
    EXPECT_EQ(base(MYPAINT_BRUSH_SETTING_OPAQUE), 1);
    EXPECT_EQ(base(MYPAINT_BRUSH_SETTING_ELLIPTICAL_DAB_RATIO), 1);
    for (auto id : {MYPAINT_BRUSH_SETTING_ANTI_ALIASING, MYPAINT_BRUSH_SETTING_SNAP_TO_PIXEL,
                    MYPAINT_BRUSH_SETTING_SMUDGE, MYPAINT_BRUSH_SETTING_ERASER, MYPAINT_BRUSH_SETTING_LOCK_ALPHA,
                    MYPAINT_BRUSH_SETTING_COLORIZE, MYPAINT_BRUSH_SETTING_POSTERIZE,
                    MYPAINT_BRUSH_SETTING_SLOW_TRACKING, MYPAINT_BRUSH_SETTING_CHANGE_COLOR_H,
                    MYPAINT_BRUSH_SETTING_ELLIPTICAL_DAB_ANGLE})
        EXPECT_EQ(base(id), 0) << id;

    const auto curve = [&](MyPaintBrushSetting id, MyPaintBrushInput input) {
        // A setting without a curve for this input has no points, so the result is an empty
        // vector; the speed check below relies on that.
        std::vector<std::pair<float, float>> points(std::size_t(mypaint_brush_get_mapping_n(engine, id, input)));
        for (std::size_t i = 0; i < points.size(); ++i)
            mypaint_brush_get_mapping_point(engine, id, input, int(i), &points[i].first, &points[i].second);
        return points;
    };
    using Curve = std::vector<std::pair<float, float>>;
    const auto expectCurve = [](const Curve& actual, const Curve& expected) {
        // A failed size check leaves only this lambda, before the loop can index past the shorter
        // list; the test itself goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_FLOAT_EQ(actual[i].first, expected[i].first) << i;
            EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << i;
        }
    };
    // A loss at no pressure (or random 0) of the flow's or scatter's base.
    expectCurve(curve(MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_PRESSURE), {{0, -0.28f}, {1, 0}});
    // Curve values are added to the base, so losses are negative: 0.7 × 0.3 = 0.21 here, and 0.7 ×
    // 0.4 = 0.28 for pressure above. At the far end the curve adds 0 and the full base remains.
    expectCurve(curve(MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_RANDOM), {{0, -0.21f}, {1, 0}});
    expectCurve(curve(MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM, MYPAINT_BRUSH_INPUT_PRESSURE), {{0, -1}, {1, 0}});
    // From here on this local hides the settings key of the same name. The curve adds to a
    // logarithm and so multiplies the radius: log(0.5) turns 20.5 into 10.25, and 0 leaves it
    // whole.
    const Curve radius = curve(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, MYPAINT_BRUSH_INPUT_PRESSURE);
    ASSERT_EQ(radius.size(), 5u);
    EXPECT_FLOAT_EQ(radius[0].second, std::log(0.01f));
    EXPECT_FLOAT_EQ(radius[2].second, std::log(0.5f));
    EXPECT_FLOAT_EQ(radius[4].second, 0);
    // Speed curves have no counterpart.
    EXPECT_TRUE(curve(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, MYPAINT_BRUSH_INPUT_SPEED1).empty());

    // The brush's own numbers read back as given.
    EXPECT_EQ(brush->getBaseValueOfID(3), 20.5f);
    EXPECT_EQ(brush->getActualRadius(), 20.5);
    EXPECT_EQ(brush->getBaseValueOfID(31), 4.0f);
    EXPECT_EQ(ZVPaintingBrush::brushStatesCount(), MYPAINT_BRUSH_STATES_COUNT);
    brush->setStateOfID(9, 12.5f);
    EXPECT_EQ(mypaint_brush_get_state(engine, MYPAINT_BRUSH_STATE_ACTUAL_X), 12.5f);
    EXPECT_EQ(brush->getStateOfID(9), 12.5f);
}

TEST(MyPaintBridge, CopyIsIndependentAndLaysTheSameNextDabs)
{
    auto brush = brushWith({{radius, 12}, {hardness, 80}});
    RecordingSurface before;
    startStroke(*brush, 10, 10, 1);
    strokeLine(*brush, before, 10, 60, 10, 1);
    ASSERT_FALSE(before.dabs.empty());

    // The copy is taken in mid-stroke, so equal dabs afterwards need the stroke's progress copied
    // as well as the settings.
    auto copy = brush->copy();
    RecordingSurface fromSource;
    RecordingSurface fromCopy;
    strokeLine(*brush, fromSource, 60, 120, 30, 0.8f);
    strokeLine(*copy, fromCopy, 60, 120, 30, 0.8f);
    ASSERT_FALSE(fromSource.dabs.empty());
    EXPECT_EQ(fromSource.dabs, fromCopy.dabs);

    copy->updateSettingsToDictionary({{radius, 50}});
    // Still 12 + 1 wide with radius 6.5; settings shared with the copy would show 51 here.
    EXPECT_EQ(brush->size(), (platform::Size{13, 13}));
    EXPECT_FLOAT_EQ(mypaint_brush_get_base_value(handleOf(*brush), MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC),
                    std::log(6.5f));
}

TEST(MyPaintBridge, RestoredStatesContinueAStroke)
{
    auto brush = brushWith({{radius, 12}});
    RecordingSurface first;
    startStroke(*brush, 10, 10, 1);
    strokeLine(*brush, first, 10, 60, 10, 1);
    std::vector<float> states;
    // The states are read before the brush strokes on, because the continuation changes them.
    for (int i = 0; i < ZVPaintingBrush::brushStatesCount(); ++i)
        states.push_back(brush->getStateOfID(i));

    RecordingSurface continued;
    strokeLine(*brush, continued, 60, 100, 10, 1);

    // The states do not carry the settings, so the second brush needs the same radius to lay equal
    // dabs.
    auto other = brushWith({{radius, 12}});
    other->newStroke();
    for (int i = 0; i < int(states.size()); ++i)
        other->setStateOfID(i, states[std::size_t(i)]);
    RecordingSurface restored;
    strokeLine(*other, restored, 60, 100, 10, 1);
    ASSERT_FALSE(continued.dabs.empty());
    EXPECT_EQ(restored.dabs, continued.dabs);
}

TEST(MyPaintBridge, NewBrushLaysExactlyTheClickDabOfAMouseDown)
{
    // The painting tool's mouse-down with a round brush.
    auto brush = ZVPaintingBrush::init()->copy();
    brush->setAngle(0);
    brush->setColor(*ZVColor::colorWithRed(0, 0, 0, 1));
    brush->newStroke();
    double x = 40;
    const double y = 30;
    startStroke(*brush, x, y, 1);
    brush->setBaseValueOfID(38, 1);
    RecordingSurface surface;
    ASSERT_FALSE(brush->wantsAngleSupport());
    const float spacing = brush->getBaseValueOfID(6);
    // With the spacing as wide as the brush, 21, the half-pixel step below covers about 2 % of one
    // spacing, which leaves no room for a second dab. The saved spacing goes back once the click
    // is done.
    brush->setBaseValueOfID(6, float(brush->size().width));
    brush->strokeTo(x, y, 1, 0, surface);
    x += 0.5;
    brush->strokeTo(x, y, 1, 0, surface);
    brush->setBaseValueOfID(6, spacing);
    brush->setBaseValueOfID(38, 0);

    ASSERT_EQ(surface.dabs.size(), 1u);
    // The dab may fall anywhere between the two samples, 40 and 40.5; the tolerance spans just
    // that stretch.
    EXPECT_NEAR(surface.dabs[0].x, 40.25, 0.26);
    EXPECT_NEAR(surface.dabs[0].y, 30, 1e-3);
    EXPECT_NEAR(surface.dabs[0].radius, 10.5, 1e-3);
    EXPECT_NEAR(surface.dabs[0].opaque, 1, 1e-6);
}

TEST(MyPaintBridge, PressureNeverGrowsOrDarkensADab)
{
    // A value of 1 lets the flow lose everything at no pressure, so the opacity should equal the
    // pressure.
    const QVariantMap flowFollowsPressure = {{flowByPressure, 1}};
    const auto full = dabsAtPressure(1, flowFollowsPressure);
    const auto half = dabsAtPressure(0.5f, flowFollowsPressure);
    const auto none = dabsAtPressure(0, flowFollowsPressure);
    ASSERT_GT(full.size(), 5u);
    ASSERT_GT(half.size(), 5u);
    ASSERT_FALSE(none.empty()); // tiny, clear dabs still arrive
    for (const auto& dab : full) {
        EXPECT_NEAR(dab.radius, 10.5, 1e-3);
        EXPECT_NEAR(dab.opaque, 1, 1e-5);
    }
    for (const auto& dab : half) {
        EXPECT_NEAR(dab.radius, 10.5 * 0.5, 1e-3);
        EXPECT_NEAR(dab.opaque, 0.5, 1e-5);
    }
    for (const auto& dab : none) {
        // The pressure curve starts at log(0.01), which would make 10.5 about 0.105; the limit is
        // looser than that.
        EXPECT_LE(dab.radius, 0.5);
        EXPECT_LE(dab.opaque, 1e-5);
    }
}

TEST(MyPaintBridge, OpacityJitterSpreadsBelowFullFlow)
{
    // Full pressure takes nothing off, so only the jitter lowers the opacity, to between 0.5 and
    // 1. Spacing 5 is about 1.05 pixels, or some 190 dabs over 200 pixels, enough for random
    // values to come near both ends.
    const auto dabs = dabsAtPressure(1, {{opacityJitter, 0.5}, {spacing, 5}});
    ASSERT_GT(dabs.size(), 50u);
    const auto [low, high] = std::minmax_element(dabs.begin(), dabs.end(),
                                                 [](const auto& a, const auto& b) { return a.opaque < b.opaque; });
    EXPECT_GE(low->opaque, 0.5f - 1e-5f);
    EXPECT_LE(high->opaque, 1 + 1e-5f);
    EXPECT_LT(low->opaque, 0.6f);
    EXPECT_GT(high->opaque, 0.9f);
}

TEST(MyPaintBridge, ColourArrivesAsTheSameBytes)
{
    auto brush = brushWith({});
    brush->setColor(*ZVColor::colorWithRed(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1));
    RecordingSurface surface;
    startStroke(*brush, 20, 50, 1);
    strokeLine(*brush, surface, 20, 120, 50, 1);
    ASSERT_FALSE(surface.dabs.empty());
    for (const auto& dab : surface.dabs) {
        // The engine holds the colour as hue, saturation and value, so the components are compared
        // after rounding to bytes, which absorbs the float error of the conversion.
        EXPECT_EQ(std::lround(dab.red * 255), 10);
        EXPECT_EQ(std::lround(dab.green * 255), 20);
        EXPECT_EQ(std::lround(dab.blue * 255), 30);
    }
}

TEST(MyPaintBridge, KeysWithoutCounterpartLeaveTheDabsAlone)
{
    const auto plain = dabsAtPressure(0.7f);
    const auto withKeys = dabsAtPressure(0.7f, {{radiusBySpeed, 50}, {scatterBySpeed, 50}, {flowBySpeed, 50},
                                                {hue, 0.3}, {saturation, 0.3}, {lightness, 0.3}, {angleJitter, 30}});
    // Two empty lists would also compare equal, so the plain stroke must have laid dabs first.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(withKeys, plain);
}

}  // namespace MyPaintBridgeTest
