#pragma once

// TinctWavelengthStop: a gradient stop whose colour is that of a light
// wavelength in nanometres, computed on every read; setting a colour on it
// does nothing.
//
//   auto stop = TinctWavelengthStop::initWithWavelength(530, 0.5f);
//   stop->color();                         // a green
//   TinctWavelengthStop::colorOfWavelength(300); // black: outside 380 to 780

#include "paint/TinctColorStop.h"

class TinctWavelengthStop : public TinctColorStop {
public:
    using Pointer = std::shared_ptr<TinctWavelengthStop>;

    static inline const QString ClassName = QStringLiteral("TinctWavelengthStop");
    static inline const QString WavelengthKey = QStringLiteral("wavelength");

    // The position is kept as given, not clamped; a non-number becomes 0.
    static Pointer initWithWavelength(float wavelength, float position);
    static Pointer initWithCoder(const TesselPlistKeyValueCoding& coder);
    // Calibrated RGB, alpha 1: a piecewise-linear spectrum from 380 to 780 nm
    // that fades towards both ends, gamma 0.8; black outside that range.
    static TinctColorStop::Components colorOfWavelength(float wavelength);

    TinctColorStop::Pointer copy() const override;

    float wavelength() const { return m_wavelength; }
    void setWavelength(float wavelength);

    ZVColor::Pointer color() const override;
    void setColor(const ZVColor::Pointer&) override {}
    // The wavelength's colour: its cache would stay empty, and mixing with
    // an empty cache would draw transparent black between the stops.
    Components components() const override { return colorOfWavelength(m_wavelength); }

    QString className() const override { return ClassName; }
    void encodeWithCoder(TesselPlistKeyValueCoding& coder) const override;

protected:
    bool isKindOfClassOf(const TinctColorStop& other) const override;

private:
    float m_wavelength = 0;
};
