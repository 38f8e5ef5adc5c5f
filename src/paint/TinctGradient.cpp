/*
 * Holds an ordered list of colour stops plus drawing settings, and computes the colour at any
 * value along it. Edits to the list or the settings are bracketed by Will and Did notifications,
 * so observers can detach from the old stops and attach to the new ones. Evaluation picks the two
 * stops around a value, shapes the fraction between them and mixes in RGB or HSB. It relies on
 * stops in ascending position, which addColorStop and reverseColorStops restore by sorting. Radial
 * and angular settings live in an optional extension dictionary that is created on first use.
 */
#include "paint/TinctGradient.h"

#include "platform/NotificationCenter.h"

#include <QColor>
#include <QPointF>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString kGradientTypeKey = QStringLiteral("gradientType");
const QString kGradientAngleKey = QStringLiteral("gradientAngle");
const QString kGradientStopsKey = QStringLiteral("gradientStops");
const QString kTracksAngleKey = QStringLiteral("tracksAngle");
const QString kBlendingKey = QStringLiteral("blending");
const QString kInterpolationKey = QStringLiteral("interpolation");
const QString kExtensionDataKey = QStringLiteral("extension_data");
const QString kThumbnailKey = QStringLiteral("thumbnail");

// A point is stored as two plain numbers under "<key>.x" and "<key>.y", because the property-list
// encoder has no form for point values.
QString xKey(const QString& key)
{
    return key + QStringLiteral(".x");
}

QString yKey(const QString& key)
{
    return key + QStringLiteral(".y");
}

// A named gradient: its stops as (position, red, green, blue), alpha 1.
struct NamedStop {
    float position;
    float red;
    float green;
    float blue;
};

// The stops go through addColor, which sorts stably, so two stops at the same position keep the
// order in which they are listed.
TinctGradient::Pointer namedGradient(std::initializer_list<NamedStop> stops, bool vertical = true)
{
    auto gradient = std::make_shared<TinctGradient>();
    for (const NamedStop& stop : stops)
        gradient->addColor(ZVColor::colorWithRed(stop.red, stop.green, stop.blue, 1), stop.position);
    if (vertical)
        gradient->setAngleInDegrees(90);
    return gradient;
}

NamedStop grey(float position, float value)
{
    return {position, value, value, value};
}

// Hue in degrees (negative when undefined), saturation and value.
struct HSB {
    double hue;
    double saturation;
    double value;
};

HSB hsbFromRGB(double r, double g, double b)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    // Black would divide by zero, so its saturation is set to 0. The hue stays at -1 for any grey,
    // where the range is 0 and no hue exists.
    HSB hsb{-1, max == 0 ? 0 : 1 - min / max, max};
    if (max != min) {
        const double range = max - min;
        // The largest channel picks the third of the circle. For (1, 0, 0.5) red is largest and
        // green is below blue, so 60 * (0 - 0.5) / 1 + 360 gives 330; without the 360 the result
        // would look like the "undefined" marker.
        if (max == r)
            hsb.hue = 60 * (g - b) / range + (g < b ? 360 : 0);
        else if (max == g)
            hsb.hue = 60 * (b - r) / range + 120;
        else
            hsb.hue = 60 * (r - g) / range + 240;
    }
    return hsb;
}

void rgbFromHSB(double hue, double s, double v, double rgb[3])
{
    // mixHSB may pass a hue beyond 360, so it is wrapped first: 390 becomes 30.
    hue = std::fmod(hue, 360.0);
    if (hue < 0)
        hue += 360;
    // The sector is the 60-degree slice and f the fraction within it. Hue 30 with s and v at 1
    // gives sector 0 and f 0.5, so p is 0, u is 0.5 and the first table row yields (1, 0.5, 0).
    int sector = int(std::floor(hue / 60)) % 6;
    const double f = hue / 60 - std::floor(hue / 60);
    const double p = v * (1 - s);
    const double q = v * (1 - f * s);
    const double u = v * (1 - (1 - f) * s);
    const double table[6][3] = {{v, u, p}, {q, v, p}, {p, v, u}, {p, q, v}, {u, p, v}, {v, p, q}};
    for (int channel = 0; channel < 3; ++channel)
        rgb[channel] = table[sector][channel];
}

void mixHSB(const TinctColorStop::Components& first, const TinctColorStop::Components& second, float t,
            double out[4])
{
    HSB from = hsbFromRGB(first[0], first[1], first[2]);
    HSB to = hsbFromRGB(second[0], second[1], second[2]);
    // A grey end borrows the other end's hue, so a blend from red to grey just loses saturation
    // instead of sweeping through unrelated hues. With two greys, hue 0 is as good as any, since
    // the saturation is 0.
    if (from.hue < 0 && to.hue < 0)
        from.hue = to.hue = 0;
    else if (from.hue < 0)
        from.hue = to.hue;
    else if (to.hue < 0)
        to.hue = from.hue;
    // The hue always runs upward from the first stop's, through 360 if need be.
    if (from.hue > to.hue)
        to.hue += 360;
    // From hue 300 to hue 60 the target has become 420, so halfway is 360, which wraps to red.
    // From 60 to 300 the halfway hue is 180.
    const double hue = from.hue + (to.hue - from.hue) * t;
    const double saturation = from.saturation + (to.saturation - from.saturation) * t;
    const double value = from.value + (to.value - from.value) * t;
    rgbFromHSB(hue, saturation, value, out);
    // Alpha has no part in the HSB conversion and is mixed linearly.
    out[3] = first[3] + (second[3] - first[3]) * t;
}

void writeComponents(const TinctColorStop::Components& components, double out[4])
{
    std::copy(components.begin(), components.end(), out);
}

} // namespace

// Named gradients.

TinctGradient::Pointer TinctGradient::defaultGradient()
{
    // Passing false leaves the angle unset, unlike the other named gradients, which are turned to
    // 90 degrees.
    return namedGradient({grey(0, 0), grey(1, 1)}, false);
}

TinctGradient::Pointer TinctGradient::aquaSelectedGradient()
{
    // Two stops share position 0.5 to make a hard edge: values up to 0.5 run toward the first of
    // them, values just above start from the second. Swapping them in this list would change the
    // picture.
    return namedGradient({{0, 0.58f, 0.86f, 0.98f}, {0.5f, 0.42f, 0.68f, 0.90f}, {0.5f, 0.64f, 0.80f, 0.94f},
                          {1, 0.56f, 0.70f, 0.90f}});
}

TinctGradient::Pointer TinctGradient::aquaNormalGradient()
{
    return namedGradient({grey(0, 0.95f), grey(0.5f, 0.83f), grey(0.5f, 0.95f), grey(1, 0.92f)});
}

TinctGradient::Pointer TinctGradient::aquaPressedGradient()
{
    return namedGradient({grey(0, 0.8f), grey(0.5f, 0.64f), grey(0.5f, 0.8f), grey(1, 0.77f)});
}

TinctGradient::Pointer TinctGradient::unifiedSelectedGradient()
{
    return namedGradient({grey(0, 0.85f), grey(1, 0.95f)});
}

TinctGradient::Pointer TinctGradient::unifiedNormalGradient()
{
    return namedGradient({grey(0, 0.75f), grey(1, 0.9f)});
}

TinctGradient::Pointer TinctGradient::unifiedPressedGradient()
{
    return namedGradient({grey(0, 0.6f), grey(1, 0.75f)});
}

TinctGradient::Pointer TinctGradient::unifiedDarkGradient()
{
    return namedGradient({grey(0, 0.68f), grey(1, 0.83f)});
}

TinctGradient::Pointer TinctGradient::sourceListSelectedGradient()
{
    return namedGradient({{0, 0.06f, 0.37f, 0.85f}, {1, 0.30f, 0.60f, 0.92f}});
}

TinctGradient::Pointer TinctGradient::sourceListUnselectedGradient()
{
    return namedGradient({grey(0, 0.43f), grey(1, 0.6f)});
}

// Identity and persistence.

TinctGradient::Pointer TinctGradient::copy() const
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->m_gradientType = m_gradientType;
    gradient->m_angle = m_angle;
    gradient->m_blending = m_blending;
    gradient->m_interpolation = m_interpolation;
    gradient->m_tracksObjectAngle = m_tracksObjectAngle;
    // The stops are copied, not shared, so recolouring or moving a stop of the copy leaves this
    // gradient alone. gradientByColorizingWithColor depends on that.
    for (const TinctColorStop::Pointer& stop : m_colorStops)
        gradient->addColorStop(stop->copy());
    gradient->m_thumbnail = m_thumbnail;
    gradient->m_extensionData = m_extensionData;
    // The new ID means isEqualToGradient does not treat the copy as equal to its source.
    gradient->generateUniqueID();
    return gradient;
}

void TinctGradient::encodeWithCoder(TesselPlistKeyValueCoding& coder) const
{
    QVariantList stops;
    // Wrapping as the base pointer type is what the coder recognises; it turns each stop into a
    // dictionary with its own "isa".
    for (const TinctColorStop::Pointer& stop : m_colorStops)
        stops.append(QVariant::fromValue(stop));
    coder.encodeInt(m_gradientType, kGradientTypeKey);
    coder.encodeFloat(m_angle, kGradientAngleKey);
    coder.encodeObject(stops, kGradientStopsKey);
    coder.encodeBool(m_tracksObjectAngle, kTracksAngleKey);
    coder.encodeInt(m_blending, kBlendingKey);
    coder.encodeInt(gradientInterpolation(), kInterpolationKey);
    // Both optional entries are left out when absent, so the decoder can tell "no extension data"
    // from an empty dictionary.
    if (m_extensionData)
        coder.encodeObject(*m_extensionData, kExtensionDataKey);
    if (!m_thumbnail.isNull())
        coder.encodeObject(m_thumbnail, kThumbnailKey);
}

TinctGradient::Pointer TinctGradient::initWithCoder(const TesselPlistKeyValueCoding& coder)
{
    auto gradient = std::make_shared<TinctGradient>();
    // The fields are set directly. setGradientType would add default radial or angular settings
    // here, before the stored extension data has been read.
    gradient->m_gradientType = coder.decodeIntForKey(kGradientTypeKey);
    gradient->m_angle = coder.decodeFloatForKey(kGradientAngleKey);
    // Only stops: a stored "null" or a foreign entry would be read as a stop.
    Stops stops;
    for (const QVariant& entry : coder.decodeObjectForKey(kGradientStopsKey).toList()) {
        if (entry.typeId() != qMetaTypeId<TinctColorStop::Pointer>())
            continue;
        if (TinctColorStop::Pointer stop = entry.value<TinctColorStop::Pointer>())
            stops.push_back(stop);
    }
    // The stops keep their stored order, since setColorStops does not sort.
    gradient->setColorStops(stops);
    gradient->m_tracksObjectAngle = coder.decodeBoolForKey(kTracksAngleKey);
    gradient->m_blending = coder.decodeIntForKey(kBlendingKey);
    gradient->m_interpolation = coder.decodeIntForKey(kInterpolationKey);
    const QVariant extensionData = coder.decodeObjectForKey(kExtensionDataKey);
    if (extensionData.typeId() == QMetaType::QVariantMap)
        gradient->m_extensionData = extensionData.toMap();
    // A new image of its own, not the archive's.
    const QVariant thumbnail = coder.decodeObjectForKey(kThumbnailKey);
    if (thumbnail.typeId() == QMetaType::QImage)
        gradient->m_thumbnail = thumbnail.value<QImage>().copy();
    // Has to follow the loading of the extension data, because it rewrites entries in that
    // dictionary.
    gradient->convertOldKeys();
    gradient->generateUniqueID();
    return gradient;
}

void TinctGradient::generateUniqueID()
{
    m_uniqueID = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Two gradients are equal when settings, stops in order and ID all match. The extension data and
// the thumbnail are not compared, and a gradient without an ID equals nothing, itself included.
bool TinctGradient::isEqualToGradient(const TinctGradient& other) const
{
    if (m_angle != other.m_angle || m_gradientType != other.m_gradientType || m_blending != other.m_blending
        || m_interpolation != other.m_interpolation || m_tracksObjectAngle != other.m_tracksObjectAngle)
        return false;
    if (m_colorStops.size() != other.m_colorStops.size())
        return false;
    for (std::size_t index = 0; index < m_colorStops.size(); ++index) {
        if (!m_colorStops[index]->isEqual(other.m_colorStops[index].get()))
            return false;
    }
    return !m_uniqueID.isNull() && !other.m_uniqueID.isNull() && m_uniqueID == other.m_uniqueID;
}

// Stops.

TinctColorStop::Pointer TinctGradient::objectInColorStopsAtIndex(int index) const
{
    // An index out of range gives null rather than an error, so callers must check the result.
    if (index < 0 || index >= countOfColorStops())
        return nullptr;
    return m_colorStops[std::size_t(index)];
}

void TinctGradient::setColorStops(const Stops& stops)
{
    // Posted while the old stops are still in the list: tearDownKVOForObserver reaches just the
    // stops that are in it at that moment.
    post(WillAddColorStopNotification);
    m_colorStops = stops;
    // Other methods dereference the stops without a check, so null entries must not stay in the
    // list.
    std::erase(m_colorStops, nullptr);
    post(DidAddColorStopNotification);
}

TinctColorStop::Pointer TinctGradient::addColor(const ZVColor::Pointer& color, float at)
{
    // When an equal stop is already present, addColorStop does nothing and the returned stop is
    // not part of the gradient.
    TinctColorStop::Pointer stop = TinctColorStop::initWithColor(color, at);
    addColorStop(stop);
    return stop;
}

void TinctGradient::addColorStop(const TinctColorStop::Pointer& stop)
{
    if (!stop)
        return;
    // Equality is by position and colour, not identity: adding red at 0.2 twice leaves one stop,
    // and the second attempt posts nothing.
    const bool present = std::any_of(m_colorStops.begin(), m_colorStops.end(),
                                     [&](const TinctColorStop::Pointer& own) { return own->isEqual(stop.get()); });
    if (present)
        return;
    post(WillAddColorStopNotification);
    m_colorStops.push_back(stop);
    // Sorted before the Did notification, so observers that redraw on it evaluate an ordered list.
    sortColorStops();
    post(DidAddColorStopNotification);
}

void TinctGradient::removeColorStop(const TinctColorStop::Pointer& stop)
{
    if (!stop)
        return;
    // Held here: the stop may be one of ours, and erasing it would free it.
    const TinctColorStop::Pointer removed = stop;
    // Matches by value, so the caller may pass a stop that is not in the list, and each equal stop
    // goes.
    auto equal = [&](const TinctColorStop::Pointer& own) { return own->isEqual(removed.get()); };
    if (std::none_of(m_colorStops.begin(), m_colorStops.end(), equal))
        return;
    post(WillRemoveColorStopNotification);
    std::erase_if(m_colorStops, equal);
    post(DidRemoveColorStopNotification);
}

void TinctGradient::removeLastColor()
{
    if (!m_colorStops.empty())
        removeColorStop(m_colorStops.back());
}

void TinctGradient::removeAllColors()
{
    // Unlike removeColorStop, this posts both notifications even when the list is already empty.
    post(WillRemoveColorStopNotification);
    m_colorStops.clear();
    post(DidRemoveColorStopNotification);
}

// The sort must be stable: stops that share a position form a hard edge, and their order decides
// which colour lies on which side.
void TinctGradient::sortColorStops()
{
    std::stable_sort(m_colorStops.begin(), m_colorStops.end(),
                     [](const TinctColorStop::Pointer& first, const TinctColorStop::Pointer& second) {
                         return first->position() < second->position();
                     });
}

void TinctGradient::reverseColorStops()
{
    changeAnnounced([this] {
        for (const TinctColorStop::Pointer& stop : m_colorStops)
            stop->setPosition(1.0f - stop->position());
        // Mirroring turns positions 0, 0.25, 1 into 1, 0.75, 0, so the list now descends and
        // evaluation needs it ascending again. Each setPosition above also notifies that stop's
        // own observers.
        sortColorStops();
    });
}

// Properties.

void TinctGradient::setGradientType(int gradientType)
{
    // The defaults are filled in before the early return below, so setting the current type again
    // still supplies missing settings. Existing extension data is left as it is.
    if (gradientType == AngularType && !m_extensionData)
        setRadialStartingPoint({0.5, 0.5});
    // The default is a circle around the middle, growing from radius 0 to 0.5. The four setters
    // post nothing themselves; a change of type is announced below.
    if (gradientType == RadialType && !hasRadialSettings()) {
        setRadialStartingPoint({0.5, 0.5});
        setRadialEndingPoint({0.5, 0.5});
        setRadialStartingRadius(0);
        setRadialEndingRadius(0.5f);
    }
    if (gradientType == m_gradientType)
        return;
    const int oldType = m_gradientType;
    changeAnnounced([&] { m_gradientType = gradientType; });
    // There are two channels: the notifications around the change, and this per-property callback,
    // which carries the old and the new value.
    m_observers.notify(this, GradientTypeProperty, oldType, m_gradientType);
}

void TinctGradient::setAngle(float angle)
{
    const float oldAngle = m_angle;
    // The change is announced even when the angle stays the same; the property callback below
    // fires just for a real difference. NaN and infinity are stored as 0.
    changeAnnounced([&] { m_angle = TinctFiniteOrZero(angle); });
    if (m_angle != oldAngle)
        m_observers.notify(this, AngleProperty, oldAngle, m_angle);
}

float TinctGradient::angleInDegrees() const
{
    // The angle is stored in radians. fmod drops whole turns but keeps the sign, so a stored -450
    // degrees reads as about -90, not 270.
    return float(std::fmod(double(m_angle) * 180.0 / std::numbers::pi, 360.0));
}

void TinctGradient::setAngleInDegrees(float degrees)
{
    setAngle(float(double(degrees) * std::numbers::pi / 180.0));
}

void TinctGradient::setGradientBlending(int blending)
{
    if (blending != m_blending)
        changeAnnounced([&] { m_blending = blending; });
}

void TinctGradient::setGradientInterpolation(int interpolation)
{
    if (interpolation != m_interpolation)
        changeAnnounced([&] { m_interpolation = interpolation; });
}

// Extension data.

void TinctGradient::initExtensionData()
{
    // The setters below dereference the optional and must call this first. Existing entries are
    // kept, so settings can be made in any order.
    if (!m_extensionData)
        m_extensionData = QVariantMap();
}

void TinctGradient::setRadialStartingPoint(platform::Point point)
{
    initExtensionData();
    TinctStructEncoding::setPoint(*m_extensionData, point, RadialStartingPointKey);
}

void TinctGradient::setRadialEndingPoint(platform::Point point)
{
    initExtensionData();
    TinctStructEncoding::setPoint(*m_extensionData, point, RadialEndingPointKey);
}

void TinctGradient::setRadialStartingRadius(float radius)
{
    initExtensionData();
    TinctStructEncoding::setFloat(*m_extensionData, radius, RadialStartingRadiusKey);
}

void TinctGradient::setRadialEndingRadius(float radius)
{
    initExtensionData();
    TinctStructEncoding::setFloat(*m_extensionData, radius, RadialEndingRadiusKey);
}

void TinctGradient::setNumberOfAngularSegments(int segments)
{
    initExtensionData();
    m_extensionData->insert(AngularSegmentsKey, segments);
}

float TinctGradient::radialStartingRadius() const
{
    // Without extension data the radius reads as 0, the same as a dictionary that lacks the key.
    return m_extensionData ? TinctStructEncoding::floatForKey(*m_extensionData, RadialStartingRadiusKey) : 0.0f;
}

float TinctGradient::radialEndingRadius() const
{
    return m_extensionData ? TinctStructEncoding::floatForKey(*m_extensionData, RadialEndingRadiusKey) : 0.0f;
}

bool TinctGradient::hasRadialSettings() const
{
    // Testing the x entries is enough for points written by setPoint, which stores both
    // coordinates together.
    return m_extensionData && m_extensionData->contains(xKey(RadialStartingPointKey))
        && m_extensionData->contains(xKey(RadialEndingPointKey));
}

// Turns a fraction of the rectangle into a position: (0.5, 0.25) in a 200 by 100 rectangle at (10,
// 20) gives (110, 45).
platform::Point TinctGradient::mapPointToRect(platform::Point point, const platform::Rect& rect)
{
    return {point.x * rect.size.width + rect.origin.x, point.y * rect.size.height + rect.origin.y};
}

// The inverse of mapPointToRect: (110, 45) in that rectangle gives (0.5, 0.25) again. A rectangle
// without width or height would divide by zero, and that coordinate then becomes 0.
platform::Point TinctGradient::mapPointFromRect(platform::Point point, const platform::Rect& rect)
{
    auto fraction = [](double offset, double length) {
        const double value = offset / length;
        return std::isfinite(value) ? value : 0.0;
    };
    return {fraction(point.x - rect.origin.x, rect.size.width), fraction(point.y - rect.origin.y, rect.size.height)};
}

void TinctGradient::convertOldKeys()
{
    if (!m_extensionData)
        return;
    // The keys are taken as a separate list because convertOldKey removes and inserts entries
    // while the loop runs.
    const QStringList keys = m_extensionData->keys();
    for (const QString& key : keys)
        convertOldKey(key);
}

void TinctGradient::convertOldKey(const QString& key)
{
    if (!m_extensionData)
        return;
    const QVariant value = m_extensionData->value(key);
    // Other kinds of value are left untouched, including the numbers written by an earlier
    // conversion, so running this again changes nothing.
    if (value.typeId() != QMetaType::QPointF && value.typeId() != QMetaType::QPoint)
        return;
    // An entry "start" holding the point (0.5, 0.25) is replaced by "start.x" with 0.5 and
    // "start.y" with 0.25.
    m_extensionData->remove(key);
    TinctStructEncoding::setPoint(*m_extensionData, platform::Point::fromQPointF(value.toPointF()), key);
}

// Evaluation.

ZVColor::Pointer TinctGradient::colorAtValue(float value) const
{
    // An empty gradient evaluates to opaque mid grey, so callers get a colour even without stops.
    if (m_colorStops.empty())
        return ZVColor::colorWithRed(0.5f, 0.5f, 0.5f, 1);
    const ZVColor::Pointer last = m_colorStops.back()->color();
    // One stop gives its colour at every value, and 1 or more gives the last stop's colour. The
    // result is null when that stop has no colour.
    if (m_colorStops.size() == 1 || TinctFiniteOrZero(value) >= 1.0f)
        return last ? last->copy() : nullptr;
    // Starts from zeros because the evaluation below leaves the array alone for a blending value
    // it does not know.
    double components[4] = {0, 0, 0, 0};
    private_colorAtValue(value, components, nullptr);
    return ZVColor::colorWithRed(float(components[0]), float(components[1]), float(components[2]),
                                 float(components[3]));
}

// Finds the pair of stops around the value and mixes their components. Without a cursor each call
// searches from the start; with one, the pair is remembered between calls, which suits a sweep of
// rising values. With fewer than two stops the output is untouched, so callers handle that case
// and initialise the array.
void TinctGradient::private_colorAtValue(float value, double components[4], EvaluationCursor* cursor) const
{
    const int count = countOfColorStops();
    if (count < 2)
        return;
    value = TinctFiniteOrZero(value);

    int lower = 0;
    int upper = 1;
    if (cursor) {
        // A new sweep begins with stops 0 and 1, and stop 2 as the next to bring in. A value of 0
        // or less restarts a cursor that is already in use.
        if (!cursor->isSet || value <= 0)
            *cursor = {true, 0, 1, 2};
        // One stop per sample at most: samples come in small increasing steps.
        if (value > m_colorStops[std::size_t(cursor->upper)]->position() && cursor->next < count) {
            // With stops at 0, 0.3, 0.6 and 1, a sample at 0.4 moves the pair from (0, 1) to (1,
            // 2) and sets next to 3. Once next reaches the count, the last pair stays.
            cursor->lower = cursor->upper;
            cursor->upper = cursor->next;
            ++cursor->next;
        }
        lower = cursor->lower;
        upper = cursor->upper;
    } else {
        // The search halts at the last pair, so a value beyond the final stop still has two valid
        // indices. With stops at 0, 0.5, 0.5 and 1, the value 0.6 steps over the shared position
        // and ends on the pair (2, 3).
        while (upper < count - 1 && value > m_colorStops[std::size_t(upper)]->position()) {
            lower = upper;
            ++upper;
        }
    }

    const TinctColorStop& first = *m_colorStops[std::size_t(lower)];
    const TinctColorStop& second = *m_colorStops[std::size_t(upper)];
    const float p1 = first.position();
    const float p2 = second.position();
    // Values before the first stop take its colour unmixed. If both stops share a position, this
    // test or the next one returns, so the division further down never sees a zero distance.
    if (value <= p1) {
        writeComponents(first.components(), components);
        return;
    }
    if (value >= p2) {
        writeComponents(second.components(), components);
        // A sample at 1 or above ends the sweep here, and the next call with this cursor starts
        // again at the first pair.
        if (cursor && value >= 1.0f)
            cursor->isSet = false;
        return;
    }

    // With stops at 0.2 and 0.6 and the value 0.3, t is 0.1 / 0.4, or 0.25.
    float t = (value - p1) / (p2 - p1);
    // Each curve maps 0 to 0 and 1 to 1, so colours still meet at the stops. For t of 0.25 the
    // square gives 0.0625, the cube about 0.016 and the sine about 0.38; other settings stay
    // linear.
    switch (m_interpolation) {
    case 2:
        t = t * t;
        break;
    case 3:
        t = t * t * t;
        break;
    case 4:
    case 5:
        t = std::sin(t * std::numbers::pi_v<float> / 2);
        break;
    default:
        break;
    }

    // components is virtual, so a subclass may supply its own values; each stop is asked once per
    // sample.
    const TinctColorStop::Components c1 = first.components();
    const TinctColorStop::Components c2 = second.components();
    if (m_blending == RGBBlending) {
        for (int channel = 0; channel < 4; ++channel)
            components[channel] = c1[std::size_t(channel)] + (c2[std::size_t(channel)] - c1[std::size_t(channel)]) * t;
    } else if (m_blending == HSBBlending) {
        mixHSB(c1, c2, t, components);
    }
}

// Fills four components for one step of a sweep. The caller keeps the cursor between calls, and
// the output is fully written on every path.
void TinctGradient::sampleComponents(float value, double components[4], EvaluationCursor& cursor) const
{
    if (m_colorStops.size() < 2) {
        const ZVColor::Pointer only = colorAtValue(value);
        // A single stop without a colour yields transparent black here, where colorAtValue returns
        // null.
        const QColor rgb = only ? only->NSColorRepresentation().toRgb() : QColor(Qt::transparent);
        components[0] = rgb.redF();
        components[1] = rgb.greenF();
        components[2] = rgb.blueF();
        components[3] = rgb.alphaF();
        return;
    }
    // A blending that mixes nothing leaves transparent black.
    std::fill(components, components + 4, 0.0);
    private_colorAtValue(value, components, &cursor);
}

// Other operations.

TinctGradient::Pointer TinctGradient::gradientByColorizingWithColor(const ZVColor::Pointer& color) const
{
    Pointer gradient = copy();
    if (!color)
        return gradient;
    const QColor tint = color->NSColorRepresentation().toRgb();
    // Qt reports a hue of -1 for a tint without colour. It is raised to 0, which has no visible
    // effect because the saturation is 0 as well.
    const float hue = std::max(0.0f, tint.hsvHueF());
    const float saturation = tint.hsvSaturationF();
    for (const TinctColorStop::Pointer& stop : gradient->m_colorStops) {
        const ZVColor::Pointer own = stop->color();
        if (!own)
            continue;
        const QColor rgb = own->NSColorRepresentation().toRgb();
        // Hue and saturation come from the tint, brightness and alpha from the stop. With a pure
        // blue tint, a grey stop of 0.5 becomes (0, 0, 0.5), so the light and dark pattern
        // survives.
        stop->setColor(ZVColor::colorWithNSColor(QColor::fromHsvF(hue, saturation, rgb.valueF(), rgb.alphaF())));
    }
    return gradient;
}

// Registers with the gradient and with the stops it holds right now. Stops added later are not
// covered, so an observer has to tear down and set up again after the list changes.
void TinctGradient::setUpKVOForObserver(const void* observer, const TinctPropertyObservers::Callback& callback)
{
    m_observers.addObserver(observer, GradientTypeProperty, callback);
    m_observers.addObserver(observer, AngleProperty, callback);
    for (const TinctColorStop::Pointer& stop : m_colorStops) {
        stop->propertyObservers().addObserver(observer, TinctColorStop::ColorProperty, callback);
        stop->propertyObservers().addObserver(observer, TinctColorStop::PositionProperty, callback);
    }
}

// A stop that has already left the list is not reached and would keep its callback, so this has to
// run before the removal.
void TinctGradient::tearDownKVOForObserver(const void* observer)
{
    m_observers.removeObserver(observer);
    for (const TinctColorStop::Pointer& stop : m_colorStops)
        stop->propertyObservers().removeObserver(observer);
}

QString TinctGradient::description() const
{
    QString text = QStringLiteral("(gradient ");
    if (m_gradientType == RadialType)
        text += QStringLiteral("gradientType:1 ");
    // The test is in degrees, but the text shows the stored radians: a quarter turn prints as
    // 1.57.
    if (angleInDegrees() != 0)
        text += QStringLiteral("angle: %1 ").arg(double(m_angle), 0, 'f', 2);
    for (const TinctColorStop::Pointer& stop : m_colorStops)
        text += stop->styleScript();
    return text + QStringLiteral(")");
}

void TinctGradient::post(const QString& name) const
{
    // The gradient's own address goes along as the sender, which lets observers register for this
    // one object.
    platform::NotificationCenter::defaultCenter().postNotification(name, this);
}

void TinctGradient::changeAnnounced(const std::function<void()>& change)
{
    // Posted before the callable runs, so observers of this notification still find the old
    // values.
    post(WillChangeNotification);
    change();
    post(DidChangeNotification);
}

namespace TinctStructEncoding {

void setPoint(QVariantMap& dictionary, platform::Point point, const QString& key)
{
    // Coordinates are narrowed to float, and each one is checked for finiteness separately in
    // setFloat.
    setFloat(dictionary, float(point.x), xKey(key));
    setFloat(dictionary, float(point.y), yKey(key));
}

platform::Point pointForKey(const QVariantMap& dictionary, const QString& key)
{
    return {floatForKey(dictionary, xKey(key)), floatForKey(dictionary, yKey(key))};
}

void setFloat(QVariantMap& dictionary, float value, const QString& key)
{
    // Replacing NaN and infinity on writing keeps them out of the dictionary and so out of saved
    // data.
    dictionary.insert(key, TinctFiniteOrZero(value));
}

float floatForKey(const QVariantMap& dictionary, const QString& key)
{
    // A missing key or a value that does not convert gives 0. Text holding a number does convert
    // here, unlike in the coder's decodeFloatForKey.
    return TinctFiniteOrZero(dictionary.value(key).toFloat());
}

} // namespace TinctStructEncoding
