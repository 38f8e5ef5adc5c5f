#pragma once

// The system's colour value: foreground and background colours, swatches,
// the scratch pad, the eyedropper, fills, gradients and the paint tools pass
// colours as ZVColor. It wraps one platform colour (QColor, whatever its
// model) and answers red, green, blue and alpha in the RGB sense, converts
// to engine colours and into other colour spaces, compares with a
// tolerance, and is archived as plain values. Its RGB is Generic RGB
// (ci::ColorSpace::genericRGB()), the space of a new document, so a colour
// lands in such a document with the components it shows.
//
//   auto colour = ZVColor::colorWithRed(1, 0.5f, 0, 1);
//   colour->isEqualToColor(other.get(), 2);           // within 2 of 255 per channel
//   ci::Color c = colour->ciColorWithColorSpace(documentSpace);
//   QVariantMap archive = colour->encodeWithCoder();  // ZVColor::initWithCoder(archive) reads it back

#include "ci/Color.h"
#include "ci/ColorSpace.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class ZVColor {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVColor>;
    // Red, green and blue from 0 to 1 in some colour space.
    using Components = std::array<float, 3>;

    ZVColor(ConstructionKey, const QColor& color) : m_color(color) {}

    // Components from 0 to 1.
    static Pointer colorWithRed(float red, float green, float blue, float alpha);
    // Fully transparent black.
    static Pointer blackAlphaColor();
    // The colour of components in the space (Generic RGB when null); kept
    // unconverted when lcms2 cannot convert from the space.
    static Pointer colorWithComponents(const Components& components, float alpha, const ci::ColorSpace& colorSpace);
    // Components of one space in another (null spaces are Generic RGB);
    // empty when lcms2 cannot convert between them.
    static std::optional<Components> convertedComponents(const Components& components, const ci::ColorSpace& from,
                                                         const ci::ColorSpace& to);
    // A value always has a colour: an invalid one fails an assertion ("Bad
    // init") and gives null.
    static Pointer initWithNSColor(const QColor& color);
    static Pointer colorWithNSColor(const QColor& color) { return initWithNSColor(color); }

    Pointer copy() const;

    // Replaces the colour; the 8-bit cache is not refreshed.
    void setRed(float red, float green, float blue, float alpha);

    // In RGB, whatever model the colour was made in.
    float red() const { return m_color.redF(); }
    float green() const { return m_color.greenF(); }
    float blue() const { return m_color.blueF(); }
    float alpha() const { return m_color.alphaF(); }

    QColor NSColorRepresentation() const { return m_color; }
    ci::Color ciColor() const;
    // The colour's components in the space (the generic RGB space when the
    // space is null).
    QColor nsColorWithColorSpace(const ci::ColorSpace& colorSpace = {}) const;
    ci::Color ciColorWithColorSpace(const ci::ColorSpace& colorSpace = {}) const;

    // Each of red, green, blue and alpha within the tolerance on the 0 to
    // 255 scale; never equal to no colour.
    bool isEqualToColor(const ZVColor* other, std::uint8_t tolerance = 0) const;

    // The cached 8-bit components, 0 until a cache operation fills them.
    std::uint8_t red8Bit() const { return m_red8Bit; }
    std::uint8_t green8Bit() const { return m_green8Bit; }
    std::uint8_t blue8Bit() const { return m_blue8Bit; }
    // Truncates the components × 255.
    void cache8BitValues();
    // Rounds the components × 255 in the space (generic RGB when null);
    // leaves the cache as it was when the colour cannot be converted.
    void cache8BitValuesUsingCGColorSpace(const ci::ColorSpace& colorSpace = {});

    // "Color:<colour>".
    QString description() const;

    // {"color": archived colour}.
    QVariantMap encodeWithCoder() const;
    // From "color", or else from the numbers under "red", "green", "blue"
    // and "alpha" (a missing one reads as 0).
    static Pointer initWithCoder(const QVariantMap& archive);

private:
    QColor m_color;
    std::uint8_t m_red8Bit = 0;
    std::uint8_t m_green8Bit = 0;
    std::uint8_t m_blue8Bit = 0;
};
