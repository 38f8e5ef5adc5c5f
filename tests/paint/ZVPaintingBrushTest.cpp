/*
 * Exercises the painting brush against an engine that records its calls, so the tests can check
 * both the values a settings dictionary produces and the order in which they reach the engine. A
 * brush is built fresh or from a saved form, a dictionary or bitmap tip may then be applied, and
 * the results are read from the recorder or the brush's own getters. Brush and recorder travel
 * together because the brush is handed the engine while the test keeps only a plain pointer to it.
 */
#include "paint/ZVPaintingBrush.h"

#include "RecordingBrushEngine.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZVPaintingBrushTest {

using namespace brushkeys;
using Point = ZVBrushEngine::MappingPoint;
using Points = std::vector<Point>;

namespace {

// Keep the brush alive while using engine: the pointer owns nothing, and ownership was moved into
// the brush.
struct RecordedBrush {
    ZVPaintingBrush::Pointer brush;
    RecordingBrushEngine* engine;
};

// The flag, not the map's contents, selects the path, so savedForm is ignored when it is false and
// an empty map can still be loaded as a saved form.
RecordedBrush recordedBrush(const QVariantMap& savedForm = {}, bool fromSavedForm = false)
{
    auto engine = std::make_unique<RecordingBrushEngine>();
    // Taken before the move below, after which the unique_ptr is null.
    RecordingBrushEngine* recorder = engine.get();
    auto brush = fromSavedForm ? ZVPaintingBrush::initWithDictionary(savedForm, std::move(engine))
                               : ZVPaintingBrush::init(std::move(engine));
    return {brush, recorder};
}

// Encodes a real buffer, so the tests need not spell out the archive layout. Equal sizes are
// expected to give equal archives, which the round trip relies on.
QVariantMap tipArchive(std::uint32_t width, std::uint32_t height)
{
    // The casts are required: braces reject an implicit conversion from a non-constant integer to
    // a floating type.
    return ZVBitmapBrushBuffer::initWithSize({double(width), double(height)})->encodeWithCoder();
}

} // namespace

TEST(ZVPaintingBrush, CreationSetsTheBaseValuesInOrderThenAppliesTheDefaults)
{
    const auto [brush, engine] = recordedBrush();
    // Order matters here, since a later entry overrides an earlier one: setting 3 starts at 2 and
    // ends at 10.5. In a mapping entry the last number is the point count, so "mapping 3 0 2" is
    // followed by two point entries, and a count of 0 leaves that curve empty.
    const QStringList expected = {
        "base 31 4", "base 15 0", "base 9 0", "base 10 0", "base 11 0", "base 12 0", "base 35 200", "base 36 1.9",
        "base 6 0", "base 4 0.5", "base 3 2", "base 2 0", "base 0 1", "base 1 1", "base 19 0", "base 20 0",
        "base 21 0", "base 16 0", "base 32 2",
        // The default dictionary, in the order it is applied.
        "base 3 10.5", "mapping 3 0 2", "point 3 0 0 (0, 1)", "point 3 0 1 (1, 0)", "mapping 3 7 0",
        "base 4 0.65", QString("base 6 %1").arg(float(10.5 / 3.15)), "base 8 0", "base 18 0", "mapping 1 3 0",
        "base 13 0", "mapping 13 0 0", "mapping 13 7 0", "base 22 0", "mapping 22 3 0", "base 24 0",
        "mapping 24 3 0", "base 23 0", "mapping 23 3 0", "base 1 1", "mapping 1 0 0", "mapping 1 7 0",
        "mapping 37 3 0"};
    EXPECT_EQ(engine->calls, expected);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(brush->size(), (platform::Size{21, 21}));
    EXPECT_FALSE(brush->wantsAngleSupport()); // round, though the defaults ask for it
    // The stored request stays true even though the brush answers false; having no tip does not
    // rewrite the settings.
    EXPECT_EQ(brush->settingsDictionary()->value(wantsAngle).toBool(), true);
}

TEST(ZVPaintingBrush, SettingsDictionaryEdgeCases)
{
    struct Case {
        const char* name;
        QVariantMap settings;
        bool withTip;
        std::function<void(const ZVPaintingBrush&, const RecordingBrushEngine&)> check;
    };
    // Spacing is a percentage of the brush size, and setting 6 is the engine radius divided by the
    // resulting step. Radius 20 gives size 21, and 15% of that is 3.15. At 1%, size 401 would give
    // 4.01 but the step is held at 10, and size 101 would give 1.01 but is held at 5. With a tip,
    // the 1.01 is used as it is.
    const Case cases[] = {
        {"radius 20", {{radius, 20}}, false,
         [](const auto& brush, const auto& engine) {
             // The engine radius is 20 / 2 + 0.5 = 10.5, and the size is twice that, 21.
             EXPECT_EQ(engine.getBaseValueOfID(3), 10.5f);
             EXPECT_EQ(brush.size(), (platform::Size{21, 21}));
         }},
        {"radius 0.4", {{radius, 0.4}}, false,
         [](const auto& brush, const auto& engine) {
             // 0.4 rounds to 0, leaving 0 / 2 + 0.5. In the next case 2.5 rounds to 3, giving 2.0
             // and size 4; rounding to even would give size 3.
             EXPECT_EQ(engine.getBaseValueOfID(3), 0.5f);
             EXPECT_EQ(brush.size(), (platform::Size{1, 1}));
         }},
        {"halves round away from zero", {{radius, 2.5}}, false,
         [](const auto& brush, const auto&) { EXPECT_EQ(brush.size(), (platform::Size{4, 4})); }},
        {"hardness 0", {{radius, 20}, {hardness, 0}}, false,
         [](const auto&, const auto& engine) { EXPECT_EQ(engine.getBaseValueOfID(4), 0.001f); }},
        {"spacing 15, radius 20", {{radius, 20}, {spacing, 15}}, false,
         [](const auto&, const auto& engine) { EXPECT_FLOAT_EQ(engine.getBaseValueOfID(6), 10.5 / 3.15); }},
        {"spacing 1, radius 400", {{radius, 400}, {spacing, 1}}, false,
         [](const auto&, const auto& engine) { EXPECT_FLOAT_EQ(engine.getBaseValueOfID(6), 200.5 / 10); }},
        {"spacing floor without a tip", {{radius, 100}, {spacing, 1}}, false,
         [](const auto&, const auto& engine) { EXPECT_FLOAT_EQ(engine.getBaseValueOfID(6), 50.5 / 5); }},
        {"spacing floor with a tip", {{radius, 100}, {spacing, 1}}, true,
         [](const auto&, const auto& engine) { EXPECT_FLOAT_EQ(engine.getBaseValueOfID(6), 50.5 / 1.01); }},
        {"radius by speed 150", {{radius, 20}, {radiusBySpeed, 150}}, false,
         [](const auto&, const auto& engine) {
             const Points points = engine.mapping(3, 7);
             // Must be fatal, as the indexing below would run past a shorter list. It returns from
             // this lambda only, so the remaining cases still run.
             ASSERT_EQ(points.size(), 3u);
             EXPECT_NEAR(points[0].x, 0, 1e-12);
             EXPECT_NEAR(points[0].y, 0.01, 1e-12);
             EXPECT_EQ(points[1], (Point{1, -1}));
             EXPECT_EQ(points[2], (Point{2, 2}));
         }},
        {"hue 0 is off", {{radius, 20}, {hue, 0}}, false,
         [](const auto&, const auto& engine) {
             EXPECT_EQ(engine.getBaseValueOfID(22), 0.0f);
             EXPECT_TRUE(engine.mapping(22, 3).empty());
         }},
        {"negative hue is on", {{radius, 20}, {hue, -0.25}}, false,
         [](const auto&, const auto& engine) {
             // The sign is kept and the value doubled, so a test for "greater than zero" would
             // wrongly switch this off.
             EXPECT_EQ(engine.getBaseValueOfID(22), -0.5f);
             EXPECT_EQ(engine.mapping(22, 3), (Points{{0, 1}, {1, 98}}));
         }},
        {"round brush never turns", {{radius, 20}, {wantsAngle, true}}, false,
         [](const auto& brush, const auto&) { EXPECT_FALSE(brush.wantsAngleSupport()); }},
        {"tip brush turns when asked", {{radius, 20}, {wantsAngle, true}}, true,
         [](const auto& brush, const auto&) { EXPECT_TRUE(brush.wantsAngleSupport()); }},
        {"pressure and jitter curves", {{radius, 20}, {flowByPressure, 0.4}, {opacityJitter, 0.3},
                                        {scatterByPressure, 2}, {angleJitter, 15}, {sizeJitter, 10}},
         false,
         [](const auto&, const auto& engine) {
             // The setting's value becomes the y of the first point, at x = 0.
             EXPECT_EQ(engine.mapping(1, 0), (Points{{0, 0.4}, {1, 0}}));
             EXPECT_EQ(engine.mapping(1, 3), (Points{{0, 0.3}, {1, 0}}));
             EXPECT_EQ(engine.mapping(13, 0), (Points{{0, 2}, {1, 0}}));
             EXPECT_EQ(engine.mapping(37, 3), (Points{{0, 15}, {1, 99}}));
             // Size jitter is a percentage of the engine radius, not of the size: 10% of 10.5 is
             // 1.05.
             EXPECT_FLOAT_EQ(engine.getBaseValueOfID(8), 10 * 10.5 / 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new brush per case keeps one case's values and tip from reaching the next.
        auto [brush, engine] = recordedBrush();
        // The tip goes in first so that the dictionary is applied with it present, which the
        // spacing case with a tip depends on.
        if (c.withTip)
            brush->setBitmapBuffer(ZVBitmapBrushBuffer::initWithSize({8, 8}));
        brush->updateSettingsToDictionary(c.settings);
        c.check(*brush, *engine);
    }
}

// A dictionary replaces the previous one rather than merging with it: a key left out of the second
// call empties the curve that the first call filled.
TEST(ZVPaintingBrush, ApplyingADictionaryReplacesEveryCurveItDrives)
{
    auto [brush, engine] = recordedBrush();
    brush->updateSettingsToDictionary({{radius, 20}, {flowBySpeed, 50}, {hue, 0.2}, {scatterByPressure, 1}});
    brush->updateSettingsToDictionary({{radius, 20}});
    // Only the first pair names its type; the loop deduces the element type from it, and the bare
    // braces then convert. Curve 3 on 0 was filled by the defaults, the other three by the first
    // dictionary.
    for (auto [setting, input] : {std::pair{1, 7}, {22, 3}, {13, 0}, {3, 0}})
        EXPECT_TRUE(engine->mapping(setting, input).empty()) << setting << " on " << input;
    EXPECT_EQ(engine->getBaseValueOfID(31), 4.0f); // no key drives it
}

TEST(ZVPaintingBrush, SavedFormWithoutSettingsReadsEveryKeyAsZero)
{
    auto [brush, engine] = recordedBrush({{"bitmapBuffer", tipArchive(4, 4)}}, true);
    EXPECT_FALSE(brush->settingsDictionary().has_value());
    // A radius read as 0 still gives 0 / 2 + 0.5 = 0.5, hence size 1. Hardness likewise stops at
    // 0.001, while flow has no such minimum and drops to 0.
    EXPECT_EQ(brush->size(), (platform::Size{1, 1}));
    EXPECT_EQ(engine->getBaseValueOfID(3), 0.5f);
    EXPECT_EQ(engine->getBaseValueOfID(4), 0.001f);
    EXPECT_EQ(engine->getBaseValueOfID(1), 0.0f);
    for (const auto& [key, points] : engine->mappings)
        EXPECT_TRUE(points.empty()) << key.first << " on " << key.second;
    ASSERT_NE(brush->bitmapBuffer(), nullptr);
    EXPECT_FALSE(brush->wantsAngleSupport());
    // Absent settings stay absent on saving, instead of being written out as zeros or defaults.
    EXPECT_EQ(brush->saveDictionary().keys(), QStringList{"bitmapBuffer"});
}

TEST(ZVPaintingBrush, SavedFormRoundTripsAndABadTipLeavesARoundBrush)
{
    const QVariantMap settings = {{radius, 30}, {hardness, 40}, {spacing, 25}, {flow, 0.5}, {wantsAngle, true}};
    auto [brush, engine] = recordedBrush({{"settings", settings}, {"bitmapBuffer", tipArchive(10, 6)}}, true);
    EXPECT_TRUE(brush->wantsAngleSupport());
    const QVariantMap saved = brush->saveDictionary();
    EXPECT_EQ(saved.value("settings").toMap(), settings);
    EXPECT_EQ(saved.value("bitmapBuffer").toMap(), tipArchive(10, 6));

    // Through a stored property list, where integers come back 64 bits wide.
    const auto stored = platform::PropertyList::fromData(
        platform::PropertyList::toData(saved, platform::PropertyListFormat::Binary));
    ASSERT_TRUE(stored.has_value());
    auto [reread, rereadEngine] = recordedBrush(stored->toMap(), true);
    ASSERT_NE(reread->bitmapBuffer(), nullptr);
    EXPECT_EQ(reread->bitmapBuffer()->size(), (platform::Size{10, 6}));
    // Comparing what the two engines hold shows that the wider integers are read as the same
    // settings.
    EXPECT_EQ(rereadEngine->baseValues, engine->baseValues);
    EXPECT_EQ(rereadEngine->mappings, engine->mappings);

    QVariantMap badTip = tipArchive(10, 6);
    // Three bytes cannot hold a row of 10 pixels at even one byte each, so the tip is rejected
    // while the brush itself is still created.
    badTip["rowBytes"] = 3;
    auto [round, roundEngine] = recordedBrush({{"settings", settings}, {"bitmapBuffer", badTip}}, true);
    EXPECT_EQ(round->bitmapBuffer(), nullptr);
    EXPECT_FALSE(round->wantsAngleSupport());
    EXPECT_FALSE(round->saveDictionary().contains("bitmapBuffer"));
}

TEST(ZVPaintingBrush, NewStrokeStartsTheEngineThenClearsTheCacheAndEveryState)
{
    auto [brush, engine] = recordedBrush();
    brush->setBitmapBuffer(ZVBitmapBrushBuffer::initWithSize({8, 8}));
    brush->setStateOfID(5, 3);
    // Fills the cache, so the null check after newStroke shows a real clearing.
    ASSERT_NE(brush->bitmapBufferForSurface(), nullptr);
    // Drops the creation and setup calls, so index 0 is the first call made by newStroke and state
    // n sits at index n + 1.
    engine->calls.clear();
    brush->newStroke();
    EXPECT_EQ(brush->cacheDictionary().cachedBuffer, nullptr);
    ASSERT_EQ(engine->calls.size(), std::size_t(1 + RecordingBrushEngine::recordedStates));
    EXPECT_EQ(engine->calls.front(), "newStroke");
    for (int state = 0; state < RecordingBrushEngine::recordedStates; ++state)
        EXPECT_EQ(engine->calls[state + 1], QString("state %1 0").arg(state));
}

TEST(ZVPaintingBrush, CopyIsIndependentAndSharesTipCacheAndSettings)
{
    auto [brush, engine] = recordedBrush();
    brush->setBitmapBuffer(ZVBitmapBrushBuffer::initWithSize({8, 8}));
    brush->setAngle(30);
    brush->setStateOfID(2, 0.75f);
    const auto cached = brush->bitmapBufferForSurface();
    const auto copy = brush->copy();
    EXPECT_EQ(copy->bitmapBuffer(), brush->bitmapBuffer());
    EXPECT_EQ(copy->cacheDictionary().cachedBuffer, cached);
    EXPECT_EQ(copy->settingsDictionary(), brush->settingsDictionary());
    // True without any explicit setting: the defaults ask for turning, and the brush now has a
    // tip.
    EXPECT_TRUE(copy->wantsAngleSupport());
    EXPECT_EQ(copy->angle(), 30.0f);
    EXPECT_EQ(copy->getStateOfID(2), 0.75f);
    EXPECT_EQ(copy->getBaseValueOfID(3), 10.5f);
    // The copy must have its own engine values; a shared engine would make the original read 40
    // here.
    copy->setBaseValueOfID(3, 40);
    EXPECT_EQ(brush->getBaseValueOfID(3), 10.5f);
}

}  // namespace ZVPaintingBrushTest
