/*
 * Turns each entry into one shared info and files it under its name and under each identifier it
 * lists, so both hashes point to the same object. The lookups differ in the order they try the
 * hashes: documentUTIforType and allowedExtensionsForDocumentType go by identifier first, the two
 * Magick type methods by name first. A string that is a name in one entry and an identifier in
 * another can therefore lead to different entries.
 */
#include "app/ZVDocumentControllerTypesTable.h"

#include "platform/DocumentController.h"

#include <QVariantMap>

namespace {

// Keeps a missing key (no value) apart from a key with an empty list (an empty value), so callers
// test for both before they take the first string.
std::optional<QStringList> stringListFor(const QVariantMap& entry, const QString& key)
{
    if (!entry.contains(key))
        return std::nullopt;
    QStringList strings;
    for (const QVariant& value : entry.value(key).toList())
        strings.append(value.toString());
    return strings;
}

} // namespace

ZVDocumentControllerTypesTable::ZVDocumentControllerTypesTable(const QVariantList& documentTypes)
{
    for (const QVariant& value : documentTypes) {
        const QVariantMap entry = value.toMap();
        auto info = std::make_shared<TypeInfo>();
        if (entry.contains(QStringLiteral("CFBundleTypeName")))
            info->name = entry.value(QStringLiteral("CFBundleTypeName")).toString();
        info->UTIs = stringListFor(entry, QStringLiteral("LSItemContentTypes"));
        info->extensions = stringListFor(entry, QStringLiteral("CFBundleTypeExtensions"));
        if (info->name)
            m_typeNameToInfo.insert(*info->name, info);
        if (info->UTIs) {
            for (const QString& uti : *info->UTIs)
                m_UTIToInfo.insert(uti, info);
        }
    }
}

std::shared_ptr<const ZVDocumentControllerTypesTable::TypeInfo>
ZVDocumentControllerTypesTable::infoForTypeName(const QString& typeName) const
{
    return m_typeNameToInfo.value(typeName);
}

std::shared_ptr<const ZVDocumentControllerTypesTable::TypeInfo>
ZVDocumentControllerTypesTable::infoForUTI(const QString& uti) const
{
    return m_UTIToInfo.value(uti);
}

bool ZVDocumentControllerTypesTable::isStringUsableUTI(const QString& string)
{
    return platform::DocumentController::typeConformsTo(string, QStringLiteral("public.image"));
}

QString ZVDocumentControllerTypesTable::documentUTIforType(const QString& type) const
{
    // A usable identifier is answered as it stands, without a lookup, even when no entry lists it.
    if (isStringUsableUTI(type))
        return type;
    std::shared_ptr<const TypeInfo> info = infoForUTI(type);
    if (!info)
        info = infoForTypeName(type);
    if (!info)
        return {};
    if (info->UTIs && !info->UTIs->isEmpty())
        return info->UTIs->first();
    if (info->extensions && !info->extensions->isEmpty())
        return info->extensions->first();
    return {};
}

QStringList ZVDocumentControllerTypesTable::allowedExtensionsForDocumentType(const QString& type) const
{
    if (const std::shared_ptr<const TypeInfo> info = infoForUTI(type)) {
        QStringList extensions = info->extensions.value_or(QStringList());
        extensions.append(type);
        return extensions;
    }
    if (const std::shared_ptr<const TypeInfo> info = infoForTypeName(type))
        return info->extensions.value_or(QStringList());
    return {};
}

// The name wins here, the reverse of the order in documentUTIforType.
std::shared_ptr<const ZVDocumentControllerTypesTable::TypeInfo>
ZVDocumentControllerTypesTable::infoByNameThenUTI(const QString& type) const
{
    if (std::shared_ptr<const TypeInfo> info = infoForTypeName(type))
        return info;
    return infoForUTI(type);
}

QByteArray ZVDocumentControllerTypesTable::magickTypeFromType(const QString& type) const
{
    const std::shared_ptr<const TypeInfo> info = infoByNameThenUTI(type);
    if (!info || !info->extensions || info->extensions->isEmpty())
        return QByteArrayLiteral("JPG");
    // The first extension alone decides: {"jpeg", "jpg"} gives "JPEG".
    return info->extensions->first().toUpper().toUtf8();
}

bool ZVDocumentControllerTypesTable::hasMagickTypeForType(const QString& type) const
{
    const std::shared_ptr<const TypeInfo> info = infoByNameThenUTI(type);
    // This is the exact opposite of the fallback test in magickTypeFromType, so a caller can tell
    // a "JPG" found in the table from the default. Change the two together.
    return info && info->extensions && !info->extensions->isEmpty();
}
