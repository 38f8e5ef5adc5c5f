/*
 * Turns a variant into a whole qint32, giving 0 for whatever has no usable number.
 */
#include "app/RoundFloatValueTransformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

QVariant RoundFloatValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant(qint32(0));
    bool ok = false;
    const double number = value.toDouble(&ok);
    // NaN would pass through the clamp and leave the cast undefined.
    if (!ok || std::isnan(number))
        return QVariant(qint32(0));
    // std::round rounds halves away from zero; clamp so the cast stays defined.
    const double rounded = std::round(number);
    // Both limits are exact in a double: 3e9 becomes 2147483647, -2.5 becomes -3.
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return QVariant(qint32(std::clamp(rounded, lowest, highest)));
}
