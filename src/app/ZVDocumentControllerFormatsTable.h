#pragma once

// The formats table that the Save As options and the Export sheet build
// their format pop-ups from: the resource "fs" of type "formats", UTF-8 lines
// separated by a line feed with none after the last, each line three fields
// separated by "|||": display name, full format (a type identifier, or "-"
// on the separator line) and the open/save framework's format name. The
// lines before the separator are the main formats.
//
//   auto table = ZVDocumentControllerFormatsTable::parse(data);
//   table.mainFormatsInfo();            // the maps before the "-" line
//   table.infoForFull("public.png");    // {"displayName": "PNG", ...}
//
// The table ships with the program, so a malformed one is a programming
// error: the parse fails an assertion and answers an empty table.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class ZVDocumentControllerFormatsTable {
public:
    static inline const QString displayNameKey = QStringLiteral("displayName");
    static inline const QString fullFormatKey = QStringLiteral("fullFormat");
    static inline const QString magickFormatKey = QStringLiteral("magickFormat");
    static inline const QString separatorFullFormat = QStringLiteral("-");

    static ZVDocumentControllerFormatsTable parse(const QByteArray& text);

    // Every line in file order, the separator included.
    const QVariantList& allFormatsInfo() const { return m_allFormats; }
    // The lines before the separator; all of them without one.
    QVariantList mainFormatsInfo() const;
    // The last line with that full format.
    std::optional<QVariantMap> infoForFull(const QString& fullFormat) const;

private:
    QVariantList m_allFormats;
    QHash<QString, QVariantMap> m_fullToInfo;
};
