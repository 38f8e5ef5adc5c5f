/*
 * Turns a brush's settings dictionary into base values and input curves of a numbered-parameter
 * engine, and prepares the bitmap tip for a stroke. Both ways of making a brush end in
 * updateSettingsToDictionary, which derives radius, spacing, jitter and colour changes and writes
 * them through setters that also renew the revision. The tip has to be set before the settings,
 * because the spacing floor depends on it. For each stroke newStroke clears the states and the
 * cached tip, after which bitmapBufferForSurface resamples the tip once and keeps the result.
 */
#include "paint/ZVPaintingBrush.h"

#include "imagelib/ZVILResize.h"
#include "model/ZVColor.h"
#include "paint/MyPaintBridge.h"
#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace {

enum Setting {
    flowSetting = 1,
    radiusSetting = 3,
    hardnessSetting = 4,
    dabsPerRadiusSetting = 6,
    randomRadiusSetting = 8,
    scatterSetting = 13,
    strokeJitterSetting = 18,
    redSetting = 19,
    greenSetting = 20,
    blueSetting = 21,
    hueChangeSetting = 22,
    lightnessChangeSetting = 23,
    saturationChangeSetting = 24,
    angleSetting = 37,
};

enum Input { pressureInput = 0, randomInput = 3, speedInput = 7 };

// The base values every new brush starts with, in the order they are set.
constexpr std::pair<int, float> creationBaseValues[] = {
    {31, 4.0f},  {15, 0.0f}, {9, 0.0f}, {10, 0.0f}, {11, 0.0f}, {12, 0.0f}, {35, 200.0f},
    {36, 1.9f},  {6, 0.0f},  {4, 0.5f}, {3, 2.0f},  {2, 0.0f},  {0, 1.0f},  {1, 1.0f},
    {19, 0.0f},  {20, 0.0f}, {21, 0.0f}, {16, 0.0f}, {32, 2.0f},
};

// Keeps the engine's hardness above zero: a dictionary hardness of 0 becomes 0.001.
constexpr double smallestHardness = 0.001;
// Caps the speed share so that the curve's first point stays above zero: 100 percent gives 1 -
// 0.99 = 0.01.
constexpr double largestSpeedFactor = 0.99;
// The tip-less spacing floor: the size / 20, within 1 to 10 pixels.
constexpr double spacingFloorDivisor = 20;
constexpr double smallestSpacingFloor = 1;
constexpr double largestSpacingFloor = 10;
// The interpolation mode for a tip scaled to the brush size.
constexpr int tipInterpolationMode = 5;

QVariantMap defaultSettings()
{
    using namespace brushkeys;
    return {{radius, 20},  {radiusByPressure, 100}, {radiusBySpeed, 0}, {hardness, 65},
            {spacing, 15}, {flow, 1},               {wantsAngle, true}};
}

// A null engine is replaced here, so a brush made through init always has one to forward to.
std::unique_ptr<ZVBrushEngine> engineOrDefault(std::unique_ptr<ZVBrushEngine> engine)
{
    return engine ? std::move(engine) : std::make_unique<mypaintbridge::Engine>();
}

} // namespace

ZVPaintingBrush::ZVPaintingBrush(ConstructionKey, std::unique_ptr<ZVBrushEngine> engine)
    : m_engine(std::move(engine))
{
    changed();
}

// Runs in the constructor too, so a copy gets its own number rather than its source's. The first
// number handed out is 1. Relaxed order is enough because only uniqueness matters; the counter
// publishes no other data.
void ZVPaintingBrush::changed()
{
    // Shared by every brush: two brushes never show one number.
    static std::atomic<std::uint64_t> lastRevision{0};
    m_revision = lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

ZVPaintingBrush::Pointer ZVPaintingBrush::init(std::unique_ptr<ZVBrushEngine> engine)
{
    auto brush = std::make_shared<ZVPaintingBrush>(ConstructionKey(), engineOrDefault(std::move(engine)));
    // The default settings applied next overwrite entries 1, 3, 4 and 6. The others, such as the
    // colour in 19 to 21, stay until a setter changes them.
    for (const auto& [setting, value] : creationBaseValues)
        brush->setBaseValueOfID(setting, value);
    brush->updateSettingsToDictionary(defaultSettings());
    return brush;
}

ZVPaintingBrush::Pointer ZVPaintingBrush::initWithDictionary(const QVariantMap& savedForm,
                                                             std::unique_ptr<ZVBrushEngine> engine)
{
    auto brush = init(std::move(engine));
    TipPointer tip;
    if (savedForm.contains("bitmapBuffer")) {
        tip = ZVBitmapBrushBuffer::initWithCoder(savedForm.value("bitmapBuffer").toMap());
        if (!tip)
            ZV_LOG("Brush: the saved tip is unreadable; the brush is round");
    }
    brush->setBitmapBuffer(std::move(tip));
    const auto settings = savedForm.find("settings");
    brush->updateSettingsToDictionary(settings == savedForm.end() ? QVariantMap() : settings->toMap());
    // The empty map was applied as settings and also stored. Dropping it makes saveDictionary
    // leave out "settings", as the saved form did.
    if (settings == savedForm.end())
        brush->setSettingsDictionary(std::nullopt);
    return brush;
}

int ZVPaintingBrush::brushStatesCount()
{
    return mypaintbridge::Engine::brushStatesCount();
}

// This is a full replacement, not a patch: a missing key reads as 0. A dictionary with only the
// radius therefore gives flow 0, the smallest hardness and no curves.
void ZVPaintingBrush::updateSettingsToDictionary(const QVariantMap& dictionary)
{
    using namespace brushkeys;
    setSettingsDictionary(dictionary);
    const auto number = [&](const QString& key) { return dictionary.value(key).toDouble(); };

    // The size is a whole number of pixels and the radius is half a pixel more than its half: size
    // 20 gives 10.5, so size() reports 21. An empty dictionary still gives radius 0.5.
    const double s = std::round(number(radius));
    const double r = s / 2 + 0.5;
    setBaseValueOfID(radiusSetting, float(r));
    setLossCurve(radiusSetting, pressureInput, number(radiusByPressure) / 100);
    setSpeedCurve(radiusSetting, number(radiusBySpeed));
    setBaseValueOfID(hardnessSetting, float(std::max(smallestHardness, number(hardness) / 100)));

    // Spacing is a percentage of the diameter: 15 at radius 10.5 is 3.15 pixels, or about 3.33
    // dabs per radius. The floor also prevents a division by zero. A round brush of size 100 has a
    // floor of 5, so spacing 2 (2.02 pixels) is raised to 5; with a tip the floor would be 1 and
    // 2.02 would stand.
    const double spacingPixels = number(spacing) * r / 50;
    const double floor = m_bitmapBuffer
        ? smallestSpacingFloor
        : std::clamp(s / spacingFloorDivisor, smallestSpacingFloor, largestSpacingFloor);
    setBaseValueOfID(dabsPerRadiusSetting, float(r / std::max(floor, spacingPixels)));

    setBaseValueOfID(randomRadiusSetting, float(number(sizeJitter) * r / 100));
    setBaseValueOfID(strokeJitterSetting, float(number(strokeJitter) / 100));
    // Flow and scatter losses are passed on as given, whereas the radius loss above is a
    // percentage divided by 100.
    setLossCurve(flowSetting, randomInput, number(opacityJitter));
    setBaseValueOfID(scatterSetting, float(number(scatter)));
    setLossCurve(scatterSetting, pressureInput, number(scatterByPressure));
    setSpeedCurve(scatterSetting, number(scatterBySpeed));
    setColourChange(hueChangeSetting, number(hue));
    setColourChange(saturationChangeSetting, number(saturation));
    setColourChange(lightnessChangeSetting, number(lightness));
    setBaseValueOfID(flowSetting, float(number(flow)));
    setLossCurve(flowSetting, pressureInput, number(flowByPressure));
    setSpeedCurve(flowSetting, number(flowBySpeed));
    setWantsAngleSupport(dictionary.value(wantsAngle).toBool());
    const double angleJitterValue = number(angleJitter);
    if (angleJitterValue > 0)
        setCurve(angleSetting, randomInput, {{0, angleJitterValue}, {1, 99}});
    else
        setCurve(angleSetting, randomInput, {});
}

// The point count goes first, then the points fill the indexes from 0. An empty list sets the
// count to 0 and writes no points, which is how a curve left by earlier settings is removed.
void ZVPaintingBrush::setCurve(int setting, int input, std::initializer_list<ZVBrushEngine::MappingPoint> points)
{
    setMappingNumberOfID(setting, input, int(points.size()));
    int index = 0;
    for (const auto& point : points)
        setMappingPointOfID(setting, input, index++, point);
}

// What the setting loses at no pressure (or at random 0); none at 0 or below.
void ZVPaintingBrush::setLossCurve(int setting, int input, double loss)
{
    if (loss > 0)
        setCurve(setting, input, {{0, loss}, {1, 0}});
    else
        setCurve(setting, input, {});
}

void ZVPaintingBrush::setSpeedCurve(int setting, double percent)
{
    const double q = percent / 100;
    if (q > 0)
        setCurve(setting, speedInput, {{0, 1 - std::min(q, largestSpeedFactor)}, {1, -1}, {2, 2}});
    else
        setCurve(setting, speedInput, {});
}

// Unlike the loss and speed curves, a negative value keeps its curve; only 0 removes it. A value
// of 0.3 sets the base to 0.6.
void ZVPaintingBrush::setColourChange(int setting, double value)
{
    setBaseValueOfID(setting, float(value != 0 ? 2 * value : 0));
    if (value != 0)
        setCurve(setting, randomInput, {{0, 1}, {1, 98}});
    else
        setCurve(setting, randomInput, {});
}

QVariantMap ZVPaintingBrush::saveDictionary() const
{
    QVariantMap saved;
    if (m_bitmapBuffer)
        saved.insert("bitmapBuffer", m_bitmapBuffer->encodeWithCoder());
    if (m_settingsDictionary)
        saved.insert("settings", *m_settingsDictionary);
    return saved;
}

// Uses the base radius, before pressure, speed or jitter act on it, so the tip keeps one size
// through a stroke.
platform::Size ZVPaintingBrush::size() const
{
    const double side = 2 * double(getBaseValueOfID(radiusSetting));
    return {side, side};
}

// Changes only engine values, so the colour never reaches the settings dictionary or the saved
// form.
void ZVPaintingBrush::setColor(const ZVColor& color)
{
    setBaseValueOfID(redSetting, std::clamp(color.red(), 0.0f, 1.0f));
    setBaseValueOfID(greenSetting, std::clamp(color.green(), 0.0f, 1.0f));
    setBaseValueOfID(blueSetting, std::clamp(color.blue(), 0.0f, 1.0f));
}

// A copy starts with its source's cached tip, which may have been made for another radius;
// clearing it forces a fresh resample.
void ZVPaintingBrush::newStroke()
{
    m_engine->newStroke();
    clearCache();
    resetState();
}

void ZVPaintingBrush::resetState()
{
    for (int state = 0; state < m_engine->statesCount(); ++state)
        setStateOfID(state, 0);
}

ZVPaintingBrush::TipPointer ZVPaintingBrush::bitmapBufferForSurface()
{
    if (!m_bitmapBuffer)
        return nullptr;
    // A radius or tip changed after this was filled has no effect here until clearCache or
    // newStroke.
    if (m_cacheDictionary.cachedBuffer)
        return m_cacheDictionary.cachedBuffer;
    const float width = float(m_bitmapBuffer->width());
    const float height = float(m_bitmapBuffer->height());
    const float side = float(size().width);
    // The longer side is fitted to the brush size and the proportions are kept: a 200 by 50 tip at
    // size 21 becomes 21 by 5. The minimum of 1 saves very thin tips from rounding to an empty
    // side.
    const float scale = height > width ? side / height : side / width;
    auto resampled = ZVBitmapBrushBuffer::initWithSize(
        {std::max(1.0, std::round(double(width * scale))), std::max(1.0, std::round(double(height * scale)))});
    if (!resampled)
        return nullptr;
    ZVILResize::sharedInstance()->imageLibScalePlanar8(m_bitmapBuffer->bufferDescription(),
                                                       resampled->bufferDescription(), tipInterpolationMode);
    // Cached only after the pixels are written, since later calls return it as it is.
    m_cacheDictionary.cachedBuffer = resampled;
    return resampled;
}

ZVPaintingBrush::Pointer ZVPaintingBrush::copy() const
{
    auto copy = std::make_shared<ZVPaintingBrush>(ConstructionKey(), m_engine->copy());
    copy->m_cacheDictionary = m_cacheDictionary;
    copy->m_bitmapBuffer = m_bitmapBuffer;
    // Takes the effective answer, so a copy of a brush with no tip holds false even if the
    // source's own flag is set.
    copy->m_wantsAngleSupport = wantsAngleSupport();
    copy->m_settingsDictionary = m_settingsDictionary;
    copy->m_angle = m_angle;
    copy->m_isPreview = m_isPreview;
    return copy;
}

float ZVPaintingBrush::flowValueFromFlow(float flow, float /*spacing*/)
{
    return flow;
}
