#pragma once

// A brush's description as a collection file stores it: "attributes", the
// saved form {"bitmapBuffer"?, "settings"} as a binary property list, and
// "attributesUnpacked", the saved form itself, kept in memory only.
//
//   holder->setSavedForm(brush->saveDictionary());  // both fields
//   QVariantMap saved = holder->savedForm();        // decoded again when not in memory

#include <QByteArray>
#include <QVariantMap>

#include <memory>
#include <optional>

class ZVBrushAttributesHolder {
public:
    using Pointer = std::shared_ptr<ZVBrushAttributesHolder>;

    // No saved form is larger: the largest tip with its settings fits well.
    static constexpr qsizetype maximumAttributesBytes = 80 * 1024 * 1024;

    const QByteArray& attributes() const { return m_attributes; }
    void setAttributes(QByteArray attributes);
    const std::optional<QVariantMap>& attributesUnpacked() const { return m_attributesUnpacked; }

    // Encodes the saved form into "attributes" and keeps it unpacked.
    void setSavedForm(const QVariantMap& savedForm);
    // The unpacked form, else "attributes" decoded (not kept); the empty form
    // when there are no attributes or they do not decode.
    QVariantMap savedForm() const;

    // The bounded decoder: a binary or XML property list of at most
    // maximumAttributesBytes holding a dictionary whose "settings" is a
    // dictionary of numbers and whose "bitmapBuffer" is a readable tip.
    // Other entries are dropped. Empty, with the reason, otherwise.
    static std::optional<QVariantMap> decodeAttributes(const QByteArray& attributes, QString* reason = nullptr);
    static QByteArray encodeSavedForm(const QVariantMap& savedForm);

private:
    QByteArray m_attributes;
    std::optional<QVariantMap> m_attributesUnpacked;
};
