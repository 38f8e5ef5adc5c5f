#pragma once

// Named value transformers, through which bound controls convert a stored
// value to the value they show.

#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant& value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    // Only called when reverse transformation is allowed; the default answers the value unchanged.
    virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }

    // The registry is process-wide; registering a name again replaces the transformer.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
};

} // namespace platform
