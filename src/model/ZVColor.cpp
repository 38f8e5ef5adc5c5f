/*
 * Holds a colour as Generic RGB components with alpha and converts it to and from other colour
 * spaces through lcms2. Colours given in another space are converted on creation, and the
 * conversions out start from the stored value, so repeated requests do not accumulate error. The
 * 8-bit values are a separate cache, filled only when one of the cache methods is called.
 * Archiving writes the stored components without converting them.
 */
#include "model/ZVColor.h"

#include "platform/ColorArchive.h"
#include "platform/Log.h"

#include <QImage>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kColorKey = QStringLiteral("color");

// The Generic RGB components converted into the space; empty when lcms2
// cannot convert into it.
std::optional<QColor> convertedColor(const QColor& color, const ci::ColorSpace& colorSpace)
{
    const QColor rgb = color.toRgb();
    // The empty source space stands for Generic RGB. Alpha takes no part in the conversion and is
    // carried over below.
    const auto converted = ZVColor::convertedComponents({rgb.redF(), rgb.greenF(), rgb.blueF()}, {}, colorSpace);
    if (!converted)
        return std::nullopt;
    return QColor::fromRgbF((*converted)[0], (*converted)[1], (*converted)[2], rgb.alphaF());
}

// The colour as drawing it into an 8-bit premultiplied RGB bitmap and
// reading it back gives it.
QColor drawnColor(const QColor& color)
{
    QImage bitmap(16, 16, QImage::Format_RGBA8888_Premultiplied);
    bitmap.fill(Qt::transparent);
    bitmap.fill(color);
    const uchar* pixel = bitmap.constScanLine(0);
    const float alpha = float(pixel[3]) / 255.0f;
    // A transparent colour stays transparent rather than turning opaque black.
    if (alpha == 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    // The bitmap stores colours multiplied by alpha, so dividing by alpha recovers them: a red
    // byte of 64 with an alpha byte of 128 gives about 0.251 / 0.502 = 0.5. This is why zero alpha
    // has to return earlier.
    return QColor::fromRgbF(float(double(pixel[0]) / 255.0) / alpha, float(double(pixel[1]) / 255.0) / alpha,
                            float(double(pixel[2]) / 255.0) / alpha, alpha);
}

} // namespace

// A null space on either side means Generic RGB. The result is empty only when no transform can be
// made, and callers choose their own fallback.
std::optional<ZVColor::Components> ZVColor::convertedComponents(const Components& components,
                                                               const ci::ColorSpace& from, const ci::ColorSpace& to)
{
    const ci::ColorSpace generic = ci::ColorSpace::genericRGB();
    const ci::ColorSpace source = from.isNull() ? generic : from;
    const ci::ColorSpace target = to.isNull() ? generic : to;
    // Equal spaces skip lcms2, so the components come back exactly as given, without rounding.
    if (source == target)
        return components;

    const QByteArray sourceProfile = source.iccProfile();
    const QByteArray targetProfile = target.iccProfile();
    cmsHPROFILE sourceHandle = cmsOpenProfileFromMem(sourceProfile.constData(), cmsUInt32Number(sourceProfile.size()));
    cmsHPROFILE targetHandle = cmsOpenProfileFromMem(targetProfile.constData(), cmsUInt32Number(targetProfile.size()));
    cmsHTRANSFORM transform = nullptr;
    if (sourceHandle && targetHandle)
        transform = cmsCreateTransform(sourceHandle, TYPE_RGB_DBL, targetHandle, TYPE_RGB_DBL, INTENT_PERCEPTUAL,
                                       cmsFLAGS_NOCACHE);
    // An lcms2 transform does not need its profiles once created, so both are closed here, before
    // the failure test, and no path leaks a handle.
    if (sourceHandle)
        cmsCloseProfile(sourceHandle);
    if (targetHandle)
        cmsCloseProfile(targetHandle);
    if (!transform)
        return std::nullopt;
    const double in[3] = {components[0], components[1], components[2]};
    double out[3] = {0, 0, 0};
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    return Components{float(out[0]), float(out[1]), float(out[2])};
}

ZVColor::Pointer ZVColor::colorWithComponents(const Components& components, float alpha,
                                              const ci::ColorSpace& colorSpace)
{
    // When the space cannot be converted from, the numbers are taken unchanged as Generic RGB, so
    // a colour is still returned.
    const Components rgb = convertedComponents(components, colorSpace, {}).value_or(components);
    return colorWithRed(rgb[0], rgb[1], rgb[2], alpha);
}

ZVColor::Pointer ZVColor::colorWithRed(float red, float green, float blue, float alpha)
{
    return std::make_shared<ZVColor>(ConstructionKey{}, QColor::fromRgbF(red, green, blue, alpha));
}

ZVColor::Pointer ZVColor::blackAlphaColor()
{
    return colorWithRed(0, 0, 0, 0);
}

ZVColor::Pointer ZVColor::initWithNSColor(const QColor& color)
{
    // An invalid QColor yields null, so callers that may pass one must test the result.
    if (!color.isValid()) {
        ZV_ASSERT(false, "Bad init");
        return nullptr;
    }
    return std::make_shared<ZVColor>(ConstructionKey{}, color);
}

ZVColor::Pointer ZVColor::copy() const
{
    return initWithNSColor(m_color);
}

// Changes only the colour itself; the cached 8-bit values stay as they were until a cache method
// is called again.
void ZVColor::setRed(float red, float green, float blue, float alpha)
{
    m_color = QColor::fromRgbF(red, green, blue, alpha);
}

ci::Color ZVColor::ciColor() const
{
    return {red(), green(), blue(), alpha()};
}

QColor ZVColor::nsColorWithColorSpace(const ci::ColorSpace& colorSpace) const
{
    // If the conversion fails, the unconverted colour is used as an 8-bit bitmap would hold it, so
    // its components may be slightly rounded.
    if (const auto converted = convertedColor(m_color, colorSpace))
        return *converted;
    return drawnColor(m_color);
}

ci::Color ZVColor::ciColorWithColorSpace(const ci::ColorSpace& colorSpace) const
{
    const QColor color = nsColorWithColorSpace(colorSpace);
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

bool ZVColor::isEqualToColor(const ZVColor* other, std::uint8_t tolerance) const
{
    if (!other)
        return false;
    const float t = tolerance;
    // Compares on the 0 to 255 scale, with the limit itself included. Components 0.5 and 0.51 are
    // 127.5 and 130.05, a difference of 2.55, so they match at tolerance 3 but not at 2. All four
    // components must pass, alpha included.
    auto within = [t](float own, float theirs) {
        return 255.0f * own >= 255.0f * theirs - t && 255.0f * theirs + t >= 255.0f * own;
    };
    return within(red(), other->red()) && within(green(), other->green()) && within(blue(), other->blue())
        && within(alpha(), other->alpha());
}

void ZVColor::cache8BitValues()
{
    // The cast drops the fraction, so 0.5 (127.5) is cached as 127, whereas the colour-space
    // variant below rounds it to 128.
    m_red8Bit = std::uint8_t(red() * 255.0f);
    m_green8Bit = std::uint8_t(green() * 255.0f);
    m_blue8Bit = std::uint8_t(blue() * 255.0f);
}

void ZVColor::cache8BitValuesUsingCGColorSpace(const ci::ColorSpace& colorSpace)
{
    const auto converted = convertedColor(m_color, colorSpace);
    // A failed conversion leaves the earlier cached values in place; there is no fallback to the
    // drawn colour here.
    if (!converted)
        return;
    auto rounded = [](float component) {
        // Clamped before the cast, because converting a float outside the byte's range is
        // undefined in C++.
        return std::uint8_t(std::clamp(std::roundf(float(double(component) * 255.0)), 0.0f, 255.0f));
    };
    m_red8Bit = rounded(converted->redF());
    m_green8Bit = rounded(converted->greenF());
    m_blue8Bit = rounded(converted->blueF());
}

QString ZVColor::description() const
{
    return QStringLiteral("Color:%1 %2 %3 %4 %5")
        .arg(platform::CalibratedRGBColorSpace)
        .arg(double(red()))
        .arg(double(green()))
        .arg(double(blue()))
        .arg(double(alpha()));
}

QVariantMap ZVColor::encodeWithCoder() const
{
    const platform::ArchivedColor archived{platform::CalibratedRGBColorSpace, red(), green(), blue(), alpha()};
    return {{kColorKey, platform::archiveColor(archived)}};
}

ZVColor::Pointer ZVColor::initWithCoder(const QVariantMap& archive)
{
    // Two layouts are accepted: the single archived colour that encodeWithCoder writes, or else
    // four separate numbers.
    if (const auto archived = platform::unarchiveColor(archive.value(kColorKey))) {
        return colorWithRed(float(archived->red), float(archived->green), float(archived->blue),
                            float(archived->alpha));
    }
    auto component = [&](const char* key) {
        const float value = archive.value(QLatin1String(key)).toFloat();
        // A missing key reads as 0, and NaN or infinity is replaced by 0, so an archive with no
        // usable values gives transparent black rather than null.
        return std::isfinite(value) ? value : 0.0f;
    };
    return colorWithRed(component("red"), component("green"), component("blue"), component("alpha"));
}
