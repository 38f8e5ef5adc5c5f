#pragma once

// TinctColorStop: one colour of a gradient at a position from 0 to 1. The
// colour is converted to calibrated RGB when set and its four components are
// cached, so evaluating a gradient never asks the colour object.
//
//   auto stop = TinctColorStop::initWithColor(ZVColor::colorWithRed(1, 0, 0, 1), 0.2f);
//   stop->setPosition(1.5f);                  // clamped to 1
//   stop->isEqual(other.get());               // same position and equal colour
//   TesselPlistKeyValueCoding coder;
//   stop->encodeWithCoder(coder);             // "position" and "color"
//
// Views that show a stop register change callbacks for "color" and
// "position" (see TinctGradient::setUpKVOForObserver). Main thread only.

#include "model/ZVColor.h"
#include "paint/TesselPlistKeyValueCoding.h"
#include "paint/TinctPropertyObservers.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <cmath>
#include <memory>

class TinctColorStop {
public:
    using Pointer = std::shared_ptr<TinctColorStop>;
    // Red, green, blue and alpha from 0 to 1.
    using Components = std::array<double, 4>;

    static inline const QString ClassName = QStringLiteral("TinctColorStop");

    static inline const QString ColorProperty = QStringLiteral("color");
    static inline const QString PositionProperty = QStringLiteral("position");

    TinctColorStop() = default;
    virtual ~TinctColorStop() = default;
    TinctColorStop(const TinctColorStop&) = delete;
    TinctColorStop& operator=(const TinctColorStop&) = delete;

    // The position is kept as given, not clamped; a non-number becomes 0.
    static Pointer initWithColor(const ZVColor::Pointer& color, float position);
    // Without a colour when "color" holds none.
    static Pointer initWithCoder(const TesselPlistKeyValueCoding& coder);

    virtual Pointer copy() const;

    // Null when the stop has none (a colour that could not be converted).
    virtual ZVColor::Pointer color() const { return m_color; }
    // Converted to calibrated RGB; null leaves the stop without colour and
    // the cached components as they were.
    virtual void setColor(const ZVColor::Pointer& color);
    // The same colour with that alpha.
    void setAlpha(float alpha);
    // What evaluation mixes: the components cached when the colour was set.
    virtual Components components() const { return m_components; }

    float position() const { return m_position; }
    // Clamped to 0 to 1; a non-number becomes 0.
    void setPosition(float position);

    // A stop of this class or a subclass, at exactly the same position, with
    // an equal colour.
    bool isEqual(const TinctColorStop* other) const;

    // The name "isa" holds for this stop.
    virtual QString className() const { return ClassName; }
    virtual void encodeWithCoder(TesselPlistKeyValueCoding& coder) const;
    // "(stop %1.1f %@)" with the position and the colour's description.
    QString styleScript() const;

    TinctPropertyObservers& propertyObservers() { return m_observers; }

protected:
    // Whether the other stop is of this stop's class or a subclass of it.
    virtual bool isKindOfClassOf(const TinctColorStop& other) const;
    void positionChanged(float oldPosition);
    void colorChanged(const ZVColor::Pointer& oldColor);

    float m_position = 0;

private:
    ZVColor::Pointer m_color;
    Components m_components{0, 0, 0, 0};
    TinctPropertyObservers m_observers;
};

// Equal colours: both present with exactly the same components.
bool TinctColorsAreEqual(const ZVColor* first, const ZVColor* second);
// A non-finite number as 0.
inline float TinctFiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
