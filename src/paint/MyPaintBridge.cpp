/*
 * Drives a libmypaint brush with settings numbered and scaled as the brush engine's callers know
 * them. Setters first record a value or curve, then translate it into libmypaint's logarithmic
 * radius, HSV colour and additive curves; the getters for base values answer from the record,
 * while states live in the libmypaint brush itself. During a stroke, libmypaint computes the dabs
 * and calls back through a short-lived adapter, which passes them to the engine's surface. A copy
 * replays the record onto a fresh brush and then takes over the states.
 */
#include "paint/MyPaintBridge.h"

#include <mypaint-brush.h>

#include <algorithm>
#include <cmath>

namespace mypaintbridge {

namespace {

// The brush's numbers for the roles libmypaint plays.
constexpr int flowSetting = 1;
constexpr int radiusSetting = 3;
constexpr int hardnessSetting = 4;
constexpr int dabsPerRadiusSetting = 6;
constexpr int randomRadiusSetting = 8;
constexpr int scatterSetting = 13;
constexpr int strokeJitterSetting = 18;
constexpr int redSetting = 19;
constexpr int greenSetting = 20;
constexpr int blueSetting = 21;
constexpr int pressureInput = 0;
constexpr int randomInput = 3;

// libmypaint's curves hold few points; ours never need more.
constexpr int maximumCurvePoints = 8;
// Pressures the radius loss is sampled at.
constexpr int radiusCurveSamples = 5;
// The smallest radius factor the logarithmic curve reaches.
constexpr double smallestRadiusFactor = 0.01;

// The states the brush names keep their numbers (X, Y, PRESSURE,
// PARTIAL_DABS, and ACTUAL_X and ACTUAL_Y as 9 and 10); the two states those
// numbers belong to in libmypaint take 14 and 15, so every state has one
// number each way.
MyPaintBrushState libmypaintState(int state)
{
    // The mapping is a swap: 9 goes to ACTUAL_X and ACTUAL_X goes to 9. Without the return half,
    // two numbers would reach one state and another state would be out of reach.
    switch (state) {
    case 9:
        return MYPAINT_BRUSH_STATE_ACTUAL_X;
    case 10:
        return MYPAINT_BRUSH_STATE_ACTUAL_Y;
    case MYPAINT_BRUSH_STATE_ACTUAL_X:
        return MyPaintBrushState(9);
    case MYPAINT_BRUSH_STATE_ACTUAL_Y:
        return MyPaintBrushState(10);
    default:
        return MyPaintBrushState(state);
    }
}

// Callers test the number here before it is cast to the enum and handed to libmypaint.
bool isState(int state)
{
    return state >= 0 && state < MYPAINT_BRUSH_STATES_COUNT;
}

// Any input but the random one falls to pressure, so applyMapping turns other inputs away before
// it asks.
MyPaintBrushInput libmypaintInput(int input)
{
    return input == randomInput ? MYPAINT_BRUSH_INPUT_RANDOM : MYPAINT_BRUSH_INPUT_PRESSURE;
}

// The curve's value at x, linear between points and level beyond the ends.
double valueOfCurve(const std::vector<ZVBrushEngine::MappingPoint>& points, double x)
{
    // Needs at least one point, with x rising. For points (0, 0) and (1, 0.8), x = 0.25 gives 0.2
    // and x = 2 gives 0.8.
    if (x <= points.front().x)
        return points.front().y;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (x <= points[i].x) {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return points.back().y;
}

// Strictly rising x; equal neighbours fail, and so does a NaN among two or more points, because
// the test is negated. A single point passes.
bool increases(const std::vector<ZVBrushEngine::MappingPoint>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x > points[i - 1].x))
            return false;
    return true;
}

// Hue comes out as a fraction of the circle, from 0 to 1. Pure blue gives 4 / 6 = 0.667; red 1,
// green 0, blue 0.5 gives -0.5 / 6 = -0.083, which wraps to 0.917. Greys have no hue and keep 0,
// and black keeps saturation 0 instead of dividing by zero.
void rgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value)
{
    const float maximum = std::max({red, green, blue});
    const float minimum = std::min({red, green, blue});
    const float delta = maximum - minimum;
    value = maximum;
    saturation = maximum > 0 ? delta / maximum : 0;
    hue = 0;
    if (delta <= 0)
        return;
    if (maximum == red)
        hue = (green - blue) / delta;
    else if (maximum == green)
        hue = 2 + (blue - red) / delta;
    else
        hue = 4 + (red - green) / delta;
    hue /= 6;
    if (hue < 0)
        hue += 1;
}

} // namespace

// libmypaint sees only `base`; the callbacks cast that pointer back to the adapter, so `base` has
// to stay at the adapter's very start. The atomic hooks do nothing, as dabs go straight to the
// target.
SurfaceAdapter::SurfaceAdapter(ZVBrushEngineSurface* surface) : target(surface)
{
    base.draw_dab = drawDab;
    base.get_color = getColor;
    base.begin_atomic = [](MyPaintSurface*) {};
    base.end_atomic = [](MyPaintSurface*, MyPaintRectangle*) {};
    base.refcount = 1;
}

// Without a target nothing is drawn and 0 is returned. The unnamed arguments are dropped, so the
// surface receives round, plain dabs.
int SurfaceAdapter::drawDab(MyPaintSurface* self, float x, float y, float radius, float red, float green, float blue,
                            float opaque, float hardness, float alphaEraser, float /*aspectRatio*/, float /*angle*/,
                            float /*lockAlpha*/, float /*colorize*/)
{
    auto* adapter = reinterpret_cast<SurfaceAdapter*>(self);
    return adapter->target
        && adapter->target->drawAtPoint(x, y, radius, red, green, blue, opaque, hardness, alphaEraser);
}

void SurfaceAdapter::getColor(MyPaintSurface* self, float x, float y, float radius, float* red, float* green,
                              float* blue, float* alpha)
{
    auto* adapter = reinterpret_cast<SurfaceAdapter*>(self);
    *red = *green = *blue = *alpha = 0;
    // The zeros written above stand as the answer, transparent black, when there is no target.
    if (adapter->target)
        adapter->target->getColorForPoint(x, y, radius, *red, *green, *blue, *alpha);
}

Engine::Engine() : m_brush(mypaint_brush_new())
{
    // Only the brush's roles shape the dabs: every other libmypaint setting
    // stays at the 0 it starts at.
    mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1);
    mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_ELLIPTICAL_DAB_RATIO, 1);
    // A new libmypaint brush zeroes its states at its first stroke_to and
    // lays nothing there; spend that call now so states written before the
    // first stroke survive it.
    SurfaceAdapter nowhere(nullptr);
    mypaint_brush_stroke_to(m_brush, &nowhere.base, 0, 0, 0, 0, 0, 0);
}

Engine::~Engine()
{
    mypaint_brush_unref(m_brush);
}

int Engine::brushStatesCount()
{
    return MYPAINT_BRUSH_STATES_COUNT;
}

void Engine::setBaseValueOfID(int setting, float value)
{
    // Stored first, because applyBaseValue reads the number back from the map.
    m_baseValues[setting] = value;
    applyBaseValue(setting);
}

float Engine::getBaseValueOfID(int setting) const
{
    const auto found = m_baseValues.find(setting);
    return found == m_baseValues.end() ? 0.0f : found->second;
}

void Engine::setMappingNumberOfID(int setting, int input, int number)
{
    // Points that still fit keep their values, and a negative number counts as 0, which removes
    // the curve. When a new curve gets two or more points they all start with the same x, so
    // applyMapping sends no curve until their x values rise.
    m_mappings[{setting, input}].resize(std::size_t(std::max(0, number)));
    applyMapping(setting, input);
}

void Engine::setMappingPointOfID(int setting, int input, int index, MappingPoint xy)
{
    auto& points = m_mappings[{setting, input}];
    // The number of points has to be set first; an index outside it is ignored.
    if (index < 0 || std::size_t(index) >= points.size())
        return;
    points[std::size_t(index)] = xy;
    applyMapping(setting, input);
}

void Engine::setStateOfID(int state, float value)
{
    if (isState(state))
        mypaint_brush_set_state(m_brush, libmypaintState(state), value);
}

float Engine::getStateOfID(int state) const
{
    return isState(state) ? mypaint_brush_get_state(m_brush, libmypaintState(state)) : 0.0f;
}

void Engine::newStroke()
{
    mypaint_brush_new_stroke(m_brush);
}

void Engine::strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface)
{
    // The adapter lives for this one call, while the brush carries its states from call to call.
    // Tilt is always passed as 0.
    SurfaceAdapter adapter(&surface);
    mypaint_brush_stroke_to(m_brush, &adapter.base, float(x), float(y), pressure, 0, 0, dTime);
}

double Engine::getActualRadius() const
{
    // The radius as it was set, before pressure or randomness change it.
    return getBaseValueOfID(radiusSetting);
}

std::unique_ptr<ZVBrushEngine> Engine::copy() const
{
    auto copy = std::make_unique<Engine>();
    // Both maps are filled before anything is applied, since applying one setting can read others:
    // random radius needs the radius, and each colour component needs the other two.
    copy->m_baseValues = m_baseValues;
    copy->m_mappings = m_mappings;
    for (const auto& [setting, value] : m_baseValues)
        copy->applyBaseValue(setting);
    for (const auto& [key, points] : m_mappings)
        copy->applyMapping(key.first, key.second);
    // Both sides use libmypaint's own numbering here, so the states are copied without the swap of
    // libmypaintState.
    for (int state = 0; state < MYPAINT_BRUSH_STATES_COUNT; ++state)
        mypaint_brush_set_state(copy->m_brush, MyPaintBrushState(state),
                                mypaint_brush_get_state(m_brush, MyPaintBrushState(state)));
    return copy;
}

// Sends one recorded value to libmypaint, and sends again whatever was computed from it.
void Engine::applyBaseValue(int setting)
{
    const float value = getBaseValueOfID(setting);
    switch (setting) {
    case flowSetting:
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, value);
        // Flow curves are scaled by the base flow, so both are rebuilt when it changes.
        applyMapping(flowSetting, pressureInput);
        applyMapping(flowSetting, randomInput);
        break;
    case radiusSetting:
        // A radius of 10 becomes 2.303; the floor of 0.01 keeps zero and negative radii out of the
        // logarithm.
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                     std::log(std::max(value, float(smallestRadiusFactor))));
        // The random part is relative to the radius and has to follow it. The radius curve holds
        // pure factors and needs no rebuilding.
        applyBaseValue(randomRadiusSetting);
        break;
    case hardnessSetting:
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_HARDNESS, value);
        break;
    case dabsPerRadiusSetting:
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, value);
        break;
    case randomRadiusSetting: {
        const float radius = getBaseValueOfID(radiusSetting);
        // On the logarithmic scale a difference becomes a ratio: radius 10 with random radius 5
        // gives log(1.5) = 0.405, a step that takes 10 to 15. A radius of 0 would divide by zero,
        // so it gets no randomness.
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM,
                                     radius > 0 ? std::log1p(value / radius) : 0.0f);
        break;
    }
    case scatterSetting:
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM, value);
        applyMapping(scatterSetting, pressureInput);
        break;
    case strokeJitterSetting:
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_TRACKING_NOISE, value);
        break;
    case redSetting:
    case greenSetting:
    case blueSetting: {
        // HSV depends on all three components, so a change to one converts them all again; one not
        // yet set counts as 0.
        const auto component = [this](int id) { return std::clamp(getBaseValueOfID(id), 0.0f, 1.0f); };
        // This `value` is the V of HSV and hides the setting's value above.
        float hue, saturation, value;
        rgbToHsv(component(redSetting), component(greenSetting), component(blueSetting), hue, saturation, value);
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_COLOR_H, hue);
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_COLOR_S, saturation);
        mypaint_brush_set_base_value(m_brush, MYPAINT_BRUSH_SETTING_COLOR_V, value);
        break;
    }
    default:
        break; // recorded only
    }
}

// Curves here state a loss, while libmypaint adds a curve's output to the base value, so each loss
// is turned into a negative amount to add.
void Engine::applyMapping(int setting, int input)
{
    MyPaintBrushSetting target;
    if (setting == radiusSetting && input == pressureInput)
        target = MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC;
    else if (setting == flowSetting && (input == pressureInput || input == randomInput))
        target = MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY;
    else if (setting == scatterSetting && input == pressureInput)
        target = MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM;
    else
        return; // recorded only

    const auto found = m_mappings.find({setting, input});
    const std::vector<MappingPoint> none;
    const std::vector<MappingPoint>& points = found == m_mappings.end() ? none : found->second;
    // Stays empty when the points are missing, not rising or too many; the count of 0 sent below
    // then clears any earlier curve.
    std::vector<MappingPoint> curve;
    if (!points.empty() && increases(points) && int(points.size()) <= maximumCurvePoints) {
        if (setting == radiusSetting) {
            // The logarithm of a straight line is not straight, so the loss is sampled at
            // pressures 0, 0.25, 0.5, 0.75 and 1. A loss of 0.5 adds log(0.5) = -0.693, halving
            // the radius; a full loss stops at a factor of 0.01. Bends between samples are
            // smoothed over.
            for (int i = 0; i < radiusCurveSamples; ++i) {
                const double x = double(i) / (radiusCurveSamples - 1);
                curve.push_back({x, std::log(std::max(smallestRadiusFactor, 1 - valueOfCurve(points, x)))});
            }
        } else {
            // Adding -y × base leaves base × (1 - y): flow 0.8 with a loss of 0.5 adds -0.4 and
            // leaves 0.4.
            const double base = getBaseValueOfID(setting);
            for (const MappingPoint& point : points)
                curve.push_back({point.x, -point.y * base});
        }
        // libmypaint draws no curve through one point: hold its value.
        if (curve.size() == 1)
            curve.push_back({curve.front().x + 1, curve.front().y});
    }

    const MyPaintBrushInput engineInput = libmypaintInput(input);
    // The count goes first, because libmypaint accepts only points below the count already set.
    mypaint_brush_set_mapping_n(m_brush, target, engineInput, int(curve.size()));
    for (std::size_t i = 0; i < curve.size(); ++i)
        mypaint_brush_set_mapping_point(m_brush, target, engineInput, int(i), float(curve[i].x),
                                        float(curve[i].y));
}

} // namespace mypaintbridge
