/*
 * Turns a brush's saved form into property-list bytes and back, letting through only the entries
 * it knows and has checked. The bytes and the unpacked map describe the same brush; savedForm()
 * answers from the map when there is one and decodes the bytes otherwise. The work of decoding is
 * repeated at each such call, because the const getter keeps nothing.
 */
#include "paint/ZVBrushAttributesHolder.h"

#include "paint/ZVBitmapBrushBuffer.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

namespace {

// Booleans count as numbers. Types not listed fall to the default, so a number stored as text is
// refused.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<QVariantMap> refuse(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return std::nullopt;
}

} // namespace

void ZVBrushAttributesHolder::setAttributes(QByteArray attributes)
{
    m_attributes = std::move(attributes);
    // The old map must go, or savedForm() would keep answering with the brush that the previous
    // bytes described.
    m_attributesUnpacked.reset();
}

void ZVBrushAttributesHolder::setSavedForm(const QVariantMap& savedForm)
{
    m_attributes = encodeSavedForm(savedForm);
    m_attributesUnpacked = savedForm;
}

QVariantMap ZVBrushAttributesHolder::savedForm() const
{
    if (m_attributesUnpacked)
        return *m_attributesUnpacked;
    if (m_attributes.isEmpty())
        return {};
    QString reason;
    // A failed decode is only logged here; a caller that must tell damage from an empty brush
    // calls decodeAttributes() itself.
    if (std::optional<QVariantMap> decoded = decodeAttributes(m_attributes, &reason))
        return *decoded;
    ZV_LOG(QStringLiteral("Brush attributes: %1; the brush gets the empty saved form").arg(reason));
    return {};
}

std::optional<QVariantMap> ZVBrushAttributesHolder::decodeAttributes(const QByteArray& attributes, QString* reason)
{
    // The size is checked before parsing, so an oversized blob costs no decoding work.
    if (attributes.size() > maximumAttributesBytes)
        return refuse(reason, QStringLiteral("%1 bytes is more than a brush holds").arg(attributes.size()));
    platform::Error error;
    const std::optional<QVariant> value = platform::PropertyList::fromData(attributes, &error);
    if (!value)
        return refuse(reason, QStringLiteral("not a property list (%1)").arg(error.localizedDescription()));
    if (value->typeId() != QMetaType::QVariantMap)
        return refuse(reason, QStringLiteral("not a dictionary"));
    const QVariantMap map = value->toMap();
    QVariantMap savedForm;
    // Both entries are optional: a dictionary with neither decodes to an empty form, which is
    // still a success. One bad setting refuses the whole brush.
    if (const auto settings = map.find(QStringLiteral("settings")); settings != map.end()) {
        if (settings->typeId() != QMetaType::QVariantMap)
            return refuse(reason, QStringLiteral("the settings are not a dictionary"));
        const QVariantMap entries = settings->toMap();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            if (!isNumber(entry.value()))
                return refuse(reason, QStringLiteral("the setting \u201c%1\u201d is not a number").arg(entry.key()));
        savedForm.insert(QStringLiteral("settings"), entries);
    }
    if (const auto tip = map.find(QStringLiteral("bitmapBuffer")); tip != map.end()) {
        // The tip is built only to prove that it can be; the result is dropped and the original
        // dictionary is stored.
        if (tip->typeId() != QMetaType::QVariantMap || !ZVBitmapBrushBuffer::initWithCoder(tip->toMap()))
            return refuse(reason, QStringLiteral("the tip is unreadable"));
        savedForm.insert(QStringLiteral("bitmapBuffer"), *tip);
    }
    return savedForm;
}

QByteArray ZVBrushAttributesHolder::encodeSavedForm(const QVariantMap& savedForm)
{
    platform::Error error;
    QByteArray data = platform::PropertyList::toData(savedForm, platform::PropertyListFormat::Binary, &error);
    // The empty array is returned all the same, and savedForm() reads it as having no attributes.
    if (data.isEmpty())
        ZV_LOG(QStringLiteral("Brush attributes: cannot encode the saved form (%1)").arg(error.localizedDescription()));
    return data;
}
