/*
 * Computes a stop's colour from a wavelength by interpolating in a small spectrum table, dimming
 * the ends and applying a gamma. The stop stores the wavelength and no colour, so color() works it
 * out anew on each call. The setter therefore has to read the old colour before it stores the new
 * wavelength. Encoding and decoding share the same two keys.
 */
#include "paint/TinctWavelengthStop.h"

#include <cmath>

namespace {

const QString kPositionKey = QStringLiteral("position");

constexpr float kShortestWavelength = 380;
constexpr float kLongestWavelength = 780;
constexpr double kGamma = 0.8;

// One linear piece of the spectrum: from `from` nm up to `to` nm each channel
// runs from its value at the start to its value at the end.
struct SpectrumPiece {
    float from;
    float to;
    std::array<double, 3> start;
    std::array<double, 3> end;
};

// The pieces ascend and touch, covering 380 to 780 without a gap. The look-up relies on this
// order, since it takes the first piece whose upper end is not below the wavelength.
constexpr SpectrumPiece kSpectrum[] = {
    {380, 440, {1, 0, 1}, {0, 0, 1}}, // violet to blue
    {440, 490, {0, 0, 1}, {0, 1, 1}}, // blue to cyan
    {490, 510, {0, 1, 1}, {0, 1, 0}}, // cyan to green
    {510, 580, {0, 1, 0}, {1, 1, 0}}, // green to yellow
    {580, 645, {1, 1, 0}, {1, 0, 0}}, // yellow to red
    {645, 780, {1, 0, 0}, {1, 0, 0}}, // red
};

// The eye's sensitivity falls off towards both ends of the visible range.
double intensity(float wavelength)
{
    // At 400 this gives 0.3 + 0.7 * 20 / 40 = 0.65, and it reaches 1 at 420.
    if (wavelength < 420)
        return 0.3 + 0.7 * (wavelength - 380) / (420 - 380);
    if (wavelength > 700)
        return 0.3 + 0.7 * (780 - wavelength) / (780 - 700);
    return 1;
}

} // namespace

TinctColorStop::Components TinctWavelengthStop::colorOfWavelength(float wavelength)
{
    // Written as a negation so that NaN, which fails both comparisons, turns black too.
    if (!(wavelength >= kShortestWavelength && wavelength <= kLongestWavelength))
        return {0, 0, 0, 1};
    for (const SpectrumPiece& piece : kSpectrum) {
        if (wavelength > piece.to)
            continue;
        // For 530 in the piece 510 to 580, t is 20 / 70 = 0.29, so red is 0.29 to the power 0.8,
        // about 0.37, with green 1 and blue 0.
        const double t = (wavelength - piece.from) / (piece.to - piece.from);
        const double factor = intensity(wavelength);
        Components rgba{0, 0, 0, 1};
        for (int channel = 0; channel < 3; ++channel) {
            const double linear = piece.start[channel] + (piece.end[channel] - piece.start[channel]) * t;
            rgba[channel] = linear > 0 ? std::pow(linear * factor, kGamma) : 0.0;
        }
        return rgba;
    }
    return {0, 0, 0, 1};
}

TinctWavelengthStop::Pointer TinctWavelengthStop::initWithWavelength(float wavelength, float position)
{
    auto stop = std::make_shared<TinctWavelengthStop>();
    stop->m_position = TinctFiniteOrZero(position);
    stop->m_wavelength = TinctFiniteOrZero(wavelength);
    return stop;
}

TinctWavelengthStop::Pointer TinctWavelengthStop::initWithCoder(const TesselPlistKeyValueCoding& coder)
{
    auto stop = std::make_shared<TinctWavelengthStop>();
    stop->setPosition(coder.decodeFloatForKey(kPositionKey));
    stop->m_wavelength = coder.decodeFloatForKey(WavelengthKey);
    return stop;
}

TinctColorStop::Pointer TinctWavelengthStop::copy() const
{
    return initWithWavelength(m_wavelength, m_position);
}

void TinctWavelengthStop::setWavelength(float wavelength)
{
    // NaN never equals itself, so it must become 0 before the comparison, or each such call would
    // count as a change.
    const float finite = TinctFiniteOrZero(wavelength);
    if (finite == m_wavelength)
        return;
    const ZVColor::Pointer oldColor = color();
    m_wavelength = finite;
    colorChanged(oldColor);
}

ZVColor::Pointer TinctWavelengthStop::color() const
{
    const Components rgba = colorOfWavelength(m_wavelength);
    return ZVColor::colorWithRed(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
}

void TinctWavelengthStop::encodeWithCoder(TesselPlistKeyValueCoding& coder) const
{
    coder.encodeFloat(m_position, kPositionKey);
    coder.encodeFloat(m_wavelength, WavelengthKey);
}

bool TinctWavelengthStop::isKindOfClassOf(const TinctColorStop& other) const
{
    // The cast also accepts classes derived from this one.
    return dynamic_cast<const TinctWavelengthStop*>(&other) != nullptr;
}
