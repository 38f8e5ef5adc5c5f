/*
 * Builds image presets, copies and compares them, and converts them to and from dictionaries.
 * Reading a dictionary is the strict path: loose values pass through the helpers below, and the
 * preset is created only after keys, types, size, resolution and units have been checked. The
 * other factories take their arguments unchecked. Sizes are held in double precision and
 * resolutions in single, and the text form of a size is made to survive a round trip.
 */
#include "app/ZVImagePreset.h"

#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A generated ID is this prefix (24 characters), a UUID (36), a dash and a time stamp (18), 79 in
// all. Reading a dictionary compares lengths with generatedIDLength, so a change to the format
// must keep the two in step.
const QString kIDFormatPrefix = QStringLiteral("ZANVORA-PRESET-IMAGE-ID-");

// Halves away from zero, kept within the range of an int.
long long roundedForTitle(double value)
{
    // Infinity and NaN have no integer to round to, so they show as 0. Otherwise 1920.5 gives 1921
    // and -2.5 gives -3.
    if (!std::isfinite(value))
        return 0;
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    return std::llround(std::clamp(value, -limit, limit));
}

// A value the readers take as a number: a number, or a string that holds one.
std::optional<double> numericValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        // As a string answers its number: the leading number, else 0.
        static const QRegularExpression leadingNumber(
            QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
        // Text after the number is ignored: "300 dpi" gives 300 and "abc" gives 0. A string
        // therefore never counts as "not a number"; checks on the resulting value have to catch
        // it.
        const QRegularExpressionMatch match = leadingNumber.match(value.toString());
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    }
    // Lists, maps, invalid values and number types not named above end here, and the dictionary
    // reader refuses them.
    default:
        return std::nullopt;
    }
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. Nothing is returned only when
// the value isn't numeric at all.
std::optional<std::int32_t> integerValue(const QVariant& value)
{
    const std::optional<double> number = numericValue(value);
    if (!number)
        return std::nullopt;
    if (!std::isfinite(*number))
        return 0;
    // The clamp must come before the cast, because casting a double outside the integer's range is
    // undefined. 3e9 becomes 2147483647.
    const double clamped = std::clamp(std::trunc(*number), double(std::numeric_limits<std::int32_t>::min()),
                                      double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(clamped);
}

std::optional<bool> booleanValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // Only the first letter counts, in either case: "yes" and "True" are true. Other strings
        // go by their leading number, so "1" is true, while "no" holds no number, reads as 0 and
        // is false.
        if (text.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) || text.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
            return true;
    }
    const std::optional<double> number = numericValue(value);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

bool isKnownSizeUnit(std::int32_t unit)
{
    return unit == ZVImagePreset::Pixels || unit == ZVImagePreset::Inches || unit == ZVImagePreset::Centimeters;
}

bool isKnownResolutionUnit(std::int32_t unit)
{
    return unit == ZVImagePreset::PixelsPerInch || unit == ZVImagePreset::PixelsPerCentimeter;
}

bool isPositiveAndFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

// Can be called before the keys are checked, since a missing title or ID just logs as empty text.
void logRefusal(const QVariantMap& dictionary, const QString& reason)
{
    ZV_LOG(QStringLiteral("Image preset \"%1\" (%2) refused: %3")
               .arg(dictionary.value(ZVImagePreset::TitleKey).toString(),
                    dictionary.value(ZVImagePreset::IDKey).toString(), reason));
}

} // namespace

// A new object always starts with a fresh ID; copying and reading a dictionary then overwrite it.
ZVImagePreset::ZVImagePreset(ConstructionKey)
    : m_uniqueID(_generateID())
{
}

ZVImagePreset::Pointer ZVImagePreset::newGroupTitlePreset(const QString& title)
{
    auto preset = std::make_shared<ZVImagePreset>(ConstructionKey());
    preset->setTitle(title);
    preset->setIsGroupTitlePreset(true);
    return preset;
}

ZVImagePreset::Pointer ZVImagePreset::newPresetWithTitle(const QString& title, std::int32_t group, platform::Size size,
                                                         std::int32_t sizeUnits, float resolution,
                                                         std::int32_t resolutionUnits)
{
    auto preset = std::make_shared<ZVImagePreset>(ConstructionKey());
    // An empty title is replaced by the rounded size without its unit: 8.5 by 11 becomes "9 x 11".
    preset->setTitle(title.isEmpty() ? QStringLiteral("%1 x %2")
                                           .arg(roundedForTitle(size.width))
                                           .arg(roundedForTitle(size.height))
                                     : title);
    preset->setGroup(group);
    preset->setSize(size);
    preset->setSizeUnit(sizeUnits);
    preset->setResolution(resolution);
    preset->setResolutionUnit(resolutionUnits);
    return preset;
}

// Returns a complete preset or, after logging the reason, null. The order of the checks matters:
// presence comes first, so that the later steps can read each value without asking again.
ZVImagePreset::Pointer ZVImagePreset::newPresetWithDictionary(const QVariantMap& dictionary)
{
    for (const QString& key : {IDKey, GroupKey, TitleKey, SizeKey, SizeUnitsKey, ResolutionKey, ResolutionUnitsKey,
                               IsGroupKey}) {
        if (!dictionary.contains(key) || !dictionary.value(key).isValid()) {
            logRefusal(dictionary, QStringLiteral("\"%1\" is missing").arg(key));
            return nullptr;
        }
    }
    // These three must already be strings, because QVariant would quietly turn a number into text
    // and hide a malformed entry.
    for (const QString& key : {IDKey, TitleKey, SizeKey}) {
        if (dictionary.value(key).typeId() != QMetaType::QString) {
            logRefusal(dictionary, QStringLiteral("\"%1\" is not a string").arg(key));
            return nullptr;
        }
    }
    const std::optional<std::int32_t> group = integerValue(dictionary.value(GroupKey));
    const std::optional<platform::Size> size = sizeFromString(dictionary.value(SizeKey).toString());
    const std::optional<std::int32_t> sizeUnits = integerValue(dictionary.value(SizeUnitsKey));
    const std::optional<double> resolution = numericValue(dictionary.value(ResolutionKey));
    const std::optional<std::int32_t> resolutionUnits = integerValue(dictionary.value(ResolutionUnitsKey));
    const std::optional<bool> isGroup = booleanValue(dictionary.value(IsGroupKey));
    // The size is left out here, as its own message below quotes the text that failed to parse.
    if (!group || !sizeUnits || !resolution || !resolutionUnits || !isGroup) {
        logRefusal(dictionary, QStringLiteral("a value is not a number"));
        return nullptr;
    }
    // A preset that describes no canvas would make no image; it is refused
    // here so that neither the library nor an import can hold one.
    const float singleResolution = ZVImagePreset::singlePrecision(*resolution);
    if (!size || !isPositiveAndFinite(size->width) || !isPositiveAndFinite(size->height)) {
        logRefusal(dictionary, QStringLiteral("the size \"%1\" is not positive").arg(dictionary.value(SizeKey).toString()));
        return nullptr;
    }
    // The test is made on the single-precision value, since that is what gets stored. A resolution
    // of 1e-60 is positive as a double but becomes 0, and 1e300 becomes infinity; both are
    // refused.
    if (!isPositiveAndFinite(singleResolution)) {
        logRefusal(dictionary, QStringLiteral("the resolution is not positive"));
        return nullptr;
    }
    // Units must be known, but the group isn't checked: an unknown group number is accepted and
    // has an empty name in the description.
    if (!isKnownSizeUnit(*sizeUnits) || !isKnownResolutionUnit(*resolutionUnits)) {
        logRefusal(dictionary, QStringLiteral("unknown unit"));
        return nullptr;
    }

    auto preset = std::make_shared<ZVImagePreset>(ConstructionKey());
    preset->_setID(dictionary.value(IDKey).toString());
    preset->setGroup(*group);
    // The default presets store English titles; the string table shows them
    // in the person's language.
    preset->setTitle(platform::localizedString(dictionary.value(TitleKey).toString().toUtf8().constData()));
    preset->setSize(*size);
    preset->setSizeUnit(*sizeUnits);
    preset->setResolution(singleResolution);
    preset->setResolutionUnit(*resolutionUnits);
    preset->setIsGroupTitlePreset(*isGroup);
    // An ID shorter than a generated one, an empty one included, is replaced, so the preset's ID
    // can differ from the one in the dictionary. Longer IDs are kept as they are.
    if (preset->getID().length() < generatedIDLength)
        preset->_regenerateID();
    return preset;
}

// The copy shares the original's ID and so compares equal to it until one of them changes. A new
// field has to be added here, in isEqualTo and in the dictionary code, or it is lost without
// notice.
ZVImagePreset::Pointer ZVImagePreset::copy() const
{
    auto preset = std::make_shared<ZVImagePreset>(ConstructionKey());
    preset->m_uniqueID = m_uniqueID;
    preset->m_title = m_title;
    preset->m_group = m_group;
    preset->m_size = m_size;
    preset->m_sizeUnits = m_sizeUnits;
    preset->m_resolution = m_resolution;
    preset->m_resolutionUnits = m_resolutionUnits;
    preset->m_isGroupTitlePreset = m_isGroupTitlePreset;
    return preset;
}

float ZVImagePreset::getWidth() const
{
    // Narrows only the returned value; the stored size keeps its double precision, which is what
    // the dictionary writes.
    return singlePrecision(m_size.width);
}

float ZVImagePreset::getHeight() const
{
    return singlePrecision(m_size.height);
}

void ZVImagePreset::_setID(const QString& identifier)
{
    if (identifier != m_uniqueID)
        m_uniqueID = identifier;
}

void ZVImagePreset::setTitle(const QString& title)
{
    if (title != m_title)
        m_title = title;
}

void ZVImagePreset::setSize(platform::Size size)
{
    if (!(size == m_size))
        m_size = size;
}

float ZVImagePreset::singlePrecision(double value)
{
    // Converting a finite double beyond float's range is undefined in C++, so infinity is chosen
    // explicitly: 1e39 gives infinity and -1e39 gives negative infinity. NaN and existing
    // infinities pass through the cast.
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

QString ZVImagePreset::_generateID()
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    return kIDFormatPrefix + uuid + QLatin1Char('-') + stamp;
}

QString ZVImagePreset::getFileTitle() const
{
    // Works on a copy, so the preset's title keeps its colons and semicolons. "A: 4;5" gives "A
    // 45", and a title made only of these characters comes back empty.
    QString title = getTitle();
    title.remove(QLatin1Char(':'));
    title.remove(QLatin1Char(';'));
    return title;
}

// Writes the eight keys the dictionary reader demands, in types it accepts: the size as text, the
// numbers as 64-bit integers or a double. Nothing is checked here, so a preset of zero width can
// be written but is refused on reading. The title is the current one, already localized if the
// preset came from a dictionary.
QVariantMap ZVImagePreset::representationDictionary() const
{
    return {
        {IDKey, getID()},
        {GroupKey, qint64(getGroup())},
        {TitleKey, getTitle()},
        {SizeKey, stringFromSize(getSize())},
        {SizeUnitsKey, qint64(getSizeUnit())},
        {ResolutionKey, double(singlePrecision(getResolution()))},
        {ResolutionUnitsKey, qint64(getResolutionUnit())},
        {IsGroupKey, isGroupTitlePreset()},
    };
}

// The ID takes part, so two presets made separately with the same values differ. Sizes and
// resolutions are compared without a tolerance, and null is equal to no preset.
bool ZVImagePreset::isEqualTo(const ZVImagePreset* other) const
{
    return other && other->getID() == getID() && other->getTitle() == getTitle() && other->m_size == m_size
        && other->m_group == m_group && other->m_sizeUnits == m_sizeUnits && other->m_resolution == m_resolution
        && other->m_resolutionUnits == m_resolutionUnits && other->m_isGroupTitlePreset == m_isGroupTitlePreset;
}

QString ZVImagePreset::description() const
{
    // All texts go into one arg call, which fills the places in a single pass; with chained calls
    // a title containing "%2" would be taken for a placeholder. A resolution of 72 prints as
    // "72.000000".
    return QStringLiteral("Zanvora image preset [%1]\n\t Group: %2\n\t Size: %3 %4\n\t Resolution: %5 %6\n\t Is Group: %7")
        .arg(m_title, _stringRepresentationOfGroup(m_group), stringFromSize(m_size),
             _stringRepresentationOfSizeUnit(m_sizeUnits), QString::number(m_resolution, 'f', 6),
             _stringRepresentationOfResolutionUnit(m_resolutionUnits),
             m_isGroupTitlePreset ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// These names are fixed English text for the description and aren't localized.
QString ZVImagePreset::_stringRepresentationOfGroup(std::int32_t group)
{
    switch (group) {
    case ScreenGroup: return QStringLiteral("Screen");
    case WebGroup: return QStringLiteral("Web");
    case PhotoGroup: return QStringLiteral("Photo");
    case PrintGroup: return QStringLiteral("Print");
    case OtherGroup: return QStringLiteral("Other");
    default: return QString();
    }
}

QString ZVImagePreset::_stringRepresentationOfSizeUnit(std::int32_t unit)
{
    switch (unit) {
    case Pixels: return QStringLiteral("px");
    case Inches: return QStringLiteral("inches");
    case Centimeters: return QStringLiteral("cm");
    default: return QString();
    }
}

QString ZVImagePreset::_stringRepresentationOfResolutionUnit(std::int32_t unit)
{
    switch (unit) {
    case PixelsPerInch: return QStringLiteral("pixels/inch");
    case PixelsPerCentimeter: return QStringLiteral("pixels/cm");
    default: return QString();
    }
}

QString ZVImagePreset::stringFromSize(platform::Size size)
{
    // The shortest text that reads back to the same double.
    const auto number = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    // Number formatting here ignores the user's locale, so the decimal sign is a point and can't
    // be confused with the separating comma: 8.5 by 11 gives "{8.5, 11}".
    return QStringLiteral("{%1, %2}").arg(number(size.width), number(size.height));
}

// The whole text has to match, apart from blanks around the parts: "{8.5, 11}" is read, while
// "{8.5 11}" or text after the brace gives nothing. Exponents are accepted because stringFromSize
// may write them. Signs are accepted too, so "{-1, 5}" parses and the caller must test for
// positive values. An infinite size is written as "inf", which this pattern doesn't match.
std::optional<platform::Size> ZVImagePreset::sizeFromString(const QString& text)
{
    static const QRegularExpression braced(QStringLiteral(
        "^\\s*\\{\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*,\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*\\}\\s*$"));
    const QRegularExpressionMatch match = braced.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return platform::Size{match.captured(1).toDouble(), match.captured(2).toDouble()};
}
