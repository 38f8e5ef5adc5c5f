/*
 * Turns numbers into text and text into numbers by up to three parsed patterns. setFormat() splits
 * the format and parsePattern() reduces each part to a prefix, a suffix and digit counts, which
 * both directions then use. Formatting picks a pattern by the sign of the rounded value; reading
 * tries the negative pattern, then the positive one, then a bare sign. The separators come from
 * the locale or are fixed, and both directions ask the same two methods for them.
 */
#include "platform/NumberFormatter.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

NumberFormatter::NumberFormatter()
{
    // Lets a formatter work before setFormat(): with the default counts, 12 gives "12".
    m_positive.present = true;
}

NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::setLocale(const QLocale& locale)
{
    m_locale = locale;
}

QString NumberFormatter::decimalSeparator() const
{
    return m_localizesFormat ? m_locale.decimalPoint() : QStringLiteral(".");
}

QString NumberFormatter::thousandSeparator() const
{
    return m_localizesFormat ? m_locale.groupSeparator() : QStringLiteral(",");
}

void NumberFormatter::setFormat(const QString& format)
{
    m_format = format;
    const QStringList parts = format.split(QLatin1Char(';'));
    m_positive = parsePattern(parts.value(0));
    m_positive.present = true;
    // The second part always serves zero, so a negative pattern needs three parts. An empty part
    // still counts as present: with "0;;-0" zero is shown as an empty text.
    m_zero = parts.size() > 1 ? parsePattern(parts[1]) : Pattern();
    m_negative = parts.size() > 2 ? parsePattern(parts[2]) : Pattern();
    // Overwrites an earlier setHasThousandSeparators(), so that call belongs after setFormat().
    // Only the positive pattern decides.
    m_hasThousandSeparators = m_positive.groupingSize > 0;
}

// Reads literal prefix, number body and literal suffix in one pass. "#,##0.0#" gives at least one
// integer digit, one to two fraction digits and groups of three.
NumberFormatter::Pattern NumberFormatter::parsePattern(const QString& text) const
{
    // The pattern language's own symbols; only the texts are localised.
    const QChar decimalSymbol = QLatin1Char('.');
    const QChar groupingSymbol = QLatin1Char(',');
    const auto isBodyAt = [&](qsizetype i) {
        const QChar c = text[i];
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == decimalSymbol || c == groupingSymbol;
    };

    Pattern pattern;
    pattern.present = true;
    pattern.minimumIntegerDigits = 0;
    qsizetype i = 0;
    while (i < text.size() && !isBodyAt(i))
        ++i;
    pattern.prefix = text.left(i);

    bool inFraction = false;
    // -1 means no comma yet. Each comma restarts the count, so the digits after the last one set
    // the group size.
    int digitsSinceGrouping = -1;
    while (i < text.size() && isBodyAt(i)) {
        if (text[i] == decimalSymbol && !inFraction) {
            inFraction = true;
            ++i;
            continue;
        }
        if (text[i] == groupingSymbol && !inFraction) {
            digitsSinceGrouping = 0;
            ++i;
            continue;
        }
        const bool required = text[i] == QLatin1Char('0');
        if (inFraction) {
            ++pattern.maximumFractionDigits;
            // A '0' also makes the '#' places before it required: "0.#0" always shows two digits.
            if (required)
                pattern.minimumFractionDigits = pattern.maximumFractionDigits;
        } else {
            if (required)
                ++pattern.minimumIntegerDigits;
            if (digitsSinceGrouping >= 0)
                ++digitsSinceGrouping;
        }
        ++i;
    }
    pattern.groupingSize = std::max(digitsSinceGrouping, 0);
    pattern.suffix = text.mid(i);
    return pattern;
}

// Rounds through the same text conversion as formatting, so a value read equals the value shown:
// at three digits 1.23456 becomes 1.235. The positive pattern's digits apply to negative input
// too.
double NumberFormatter::roundedToFraction(double value) const
{
    return QString::number(value, 'f', m_positive.maximumFractionDigits).toDouble();
}

std::optional<QString> NumberFormatter::stringForObjectValue(const QVariant& value) const
{
    // Checked by type because QVariant would also convert a string such as "12", which must give
    // nothing here.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        break;
    default:
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("+∞") : QStringLiteral("-∞");

    const double magnitude = std::fabs(number);
    // Which pattern serves is decided on the value as it will be shown.
    const Pattern& rounding = number < 0 && m_negative.present ? m_negative : m_positive;
    // Keeps a minus off values that round to zero: with "0.0", -0.04 takes this branch and shows
    // "0.0".
    if (QString::number(magnitude, 'f', rounding.maximumFractionDigits).toDouble() == 0)
        return formatWithPattern(0, m_zero.present ? m_zero : m_positive);
    if (number > 0)
        return formatWithPattern(magnitude, m_positive);
    // The pattern's own texts carry the sign: with "0;0;(0)", -5 gives "(5)".
    if (m_negative.present)
        return formatWithPattern(magnitude, m_negative);
    return QStringLiteral("-") + formatWithPattern(magnitude, m_positive);
}

// Expects a magnitude without sign. For 1234.5 and "#,##0.0#", the digits "1234.50" lose one
// optional zero, the integer part is grouped, and the result is "1,234.5".
QString NumberFormatter::formatWithPattern(double magnitude, const Pattern& pattern) const
{
    const QString digits = QString::number(magnitude, 'f', pattern.maximumFractionDigits);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (fraction.size() > pattern.minimumFractionDigits && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Without a required integer digit, 0.5 in "#.##" becomes ".5".
    if (integer == QLatin1String("0") && pattern.minimumIntegerDigits == 0)
        integer.clear();
    while (integer.size() < pattern.minimumIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (hasThousandSeparators() && usesGroupingSeparator() && pattern.groupingSize > 0) {
        // Works from the right so that earlier insertions do not shift later positions: "1234567"
        // is split at 4, then at 1. Stopping at 0 avoids a leading separator.
        for (qsizetype at = integer.size() - pattern.groupingSize; at > 0; at -= pattern.groupingSize)
            integer.insert(at, thousandSeparator());
    }
    QString body = integer;
    if (!fraction.isEmpty())
        body += decimalSeparator() + fraction;
    return pattern.prefix + body + pattern.suffix;
}

std::optional<double> NumberFormatter::parseWithPattern(const QString& text, const Pattern& pattern) const
{
    // The length test keeps prefix and suffix from claiming the same characters, as a lone "-"
    // would for "-0-".
    if (!text.startsWith(pattern.prefix) || !text.endsWith(pattern.suffix)
        || text.size() < pattern.prefix.size() + pattern.suffix.size())
        return std::nullopt;
    QString body = text.mid(pattern.prefix.size(), text.size() - pattern.prefix.size() - pattern.suffix.size());
    // Grouping goes before the decimal separator is replaced. Where '.' groups and ',' is the
    // decimal, "1.234,5" becomes "1234,5" and then "1234.5"; the other order would give 12345.
    if (hasThousandSeparators() && !thousandSeparator().isEmpty())
        body.remove(thousandSeparator());
    body.replace(decimalSeparator(), QStringLiteral("."));
    // Accepts "5", "5.", "5.5" and ".5", but no sign, exponent or empty text; signs are the
    // caller's business.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(body).hasMatch())
        return std::nullopt;
    // Digits past the largest double read as infinity, which no field can take.
    const double value = body.toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> NumberFormatter::numberFromString(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A negative pattern without prefix and suffix is skipped, since it would match plain positive
    // numbers and negate them.
    if (m_negative.present && !(m_negative.prefix.isEmpty() && m_negative.suffix.isEmpty())) {
        if (const std::optional<double> value = parseWithPattern(trimmed, m_negative))
            return roundedToFraction(-*value);
    }
    if (const std::optional<double> value = parseWithPattern(trimmed, m_positive))
        return roundedToFraction(*value);
    // Without a negative pattern, a sign in front of the positive one.
    if (m_positive.prefix.isEmpty()
        && (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')))) {
        if (const std::optional<double> value = parseWithPattern(trimmed.mid(1), m_positive))
            return roundedToFraction(trimmed.startsWith(QLatin1Char('-')) ? -*value : *value);
    }
    return std::nullopt;
}

} // namespace platform
