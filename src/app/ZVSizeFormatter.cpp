/*
 * Trims the text of the base formatter from its end: a whole ".000" in one cut, then single zeros
 * of a fraction, then a separator left bare.
 */
#include "app/ZVSizeFormatter.h"

std::optional<QString> ZVSizeFormatter::stringForObjectValue(const QVariant& value) const
{
    QString result;
    if (const std::optional<QString> formatted = NumberFormatter::stringForObjectValue(value))
        result = *formatted;
    else if (value.typeId() == QMetaType::QString)
        result = value.toString();
    else
        result = QStringLiteral("0");

    const QString separator = decimalSeparator();
    if (!m_zerosuffix)
        m_zerosuffix = separator + QStringLiteral("000");
    if (result.endsWith(*m_zerosuffix))
        result.chop(m_zerosuffix->size());
    // Only a fraction loses its zeros; those of a whole number stay.
    while (!separator.isEmpty() && result.contains(separator) && result.endsWith(QLatin1Char('0')))
        result.chop(1);
    // With two decimals, "8.00" misses the cut above; the loop leaves "8.", and this makes it "8".
    if (!separator.isEmpty() && result.endsWith(separator))
        result.chop(separator.size());
    return result;
}
