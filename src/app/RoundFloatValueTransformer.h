#pragma once

#include "platform/ValueTransformer.h"

// Shows a stored floating-point value as the nearest whole number (halves
// away from zero), for fields bound to fractional settings.
class RoundFloatValueTransformer : public platform::ValueTransformer {
public:
    static inline const QString name = QStringLiteral("RoundFloatValueTransformer");

    QVariant transformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
