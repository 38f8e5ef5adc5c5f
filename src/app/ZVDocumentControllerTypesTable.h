#pragma once

// The application's document types as the document controller looks them up:
// each entry of "CFBundleDocumentTypes" becomes a type info with up to three
// parts, each present only when the entry has its key: "name"
// ("CFBundleTypeName"), "UTIs" ("LSItemContentTypes") and "extensions"
// ("CFBundleTypeExtensions"). Infos are found by type name and by type
// identifier; an entry without a name is found by its identifiers only, and
// when two entries list the same identifier the later one wins.
//
//   ZVDocumentControllerTypesTable table(platform::DocumentController::documentTypes());
//   table.magickTypeFromType("public.png");           // "PNG"
//   table.allowedExtensionsForDocumentType("com.zanvora.zvm"); // {"zvm", "com.zanvora.zvm"}

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class ZVDocumentControllerTypesTable {
public:
    struct TypeInfo {
        std::optional<QString> name;
        std::optional<QStringList> UTIs;
        std::optional<QStringList> extensions;
    };

    explicit ZVDocumentControllerTypesTable(const QVariantList& documentTypes);

    // None when no entry has that name or lists that identifier.
    std::shared_ptr<const TypeInfo> infoForTypeName(const QString& typeName) const;
    std::shared_ptr<const TypeInfo> infoForUTI(const QString& uti) const;

    // A type identifier that conforms to "public.image".
    static bool isStringUsableUTI(const QString& string);
    // The string itself when it is a usable identifier; otherwise, of the
    // info found by identifier and then by name, the first identifier, or
    // failing that the first extension; null when there is neither.
    QString documentUTIforType(const QString& type) const;
    // For an identifier of the table its type's extensions followed by the
    // identifier; for a type name its extensions; otherwise none.
    QStringList allowedExtensionsForDocumentType(const QString& type) const;
    // The first extension, upper case, of the type found by name and then by
    // identifier; "JPG" when it is unknown or has no extension.
    QByteArray magickTypeFromType(const QString& type) const;
    // Whether magickTypeFromType answers from the table.
    bool hasMagickTypeForType(const QString& type) const;

private:
    std::shared_ptr<const TypeInfo> infoByNameThenUTI(const QString& type) const;

    QHash<QString, std::shared_ptr<const TypeInfo>> m_typeNameToInfo;
    QHash<QString, std::shared_ptr<const TypeInfo>> m_UTIToInfo;
};
