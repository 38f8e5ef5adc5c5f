/*
 * Splits the text into lines and each line into three fields, and keeps every resulting map twice:
 * in a list in line order and in a hash by full format. mainFormatsInfo needs both, as it takes
 * the separator's map from the hash and then looks for an equal map in the list.
 */
#include "app/ZVDocumentControllerFormatsTable.h"

#include "platform/Log.h"

#include <QStringList>

ZVDocumentControllerFormatsTable ZVDocumentControllerFormatsTable::parse(const QByteArray& text)
{
    const QString contents = QString::fromUtf8(text);
    if (contents.isEmpty()) {
        ZV_ASSERT(false, "FIle formats info must be provided.");
        return {};
    }
    const QStringList lines = contents.split(QLatin1Char('\n'));
    if (lines.isEmpty()) {
        ZV_ASSERT(false, "At least one format must be provided.");
        return {};
    }
    ZVDocumentControllerFormatsTable table;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QStringLiteral("|||"));
        // A line feed after the last line would give one more, empty line with a single part, and
        // the whole table would be refused, lines already read included.
        if (parts.size() != 3) {
            ZV_ASSERT(false, "Info need 3 parts.");
            return {};
        }
        const QVariantMap info{{displayNameKey, parts[0]}, {fullFormatKey, parts[1]}, {magickFormatKey, parts[2]}};
        table.m_allFormats.append(info);
        table.m_fullToInfo.insert(parts[1], info);
    }
    return table;
}

QVariantList ZVDocumentControllerFormatsTable::mainFormatsInfo() const
{
    const auto separator = m_fullToInfo.constFind(separatorFullFormat);
    if (separator == m_fullToInfo.constEnd())
        return m_allFormats;
    const qsizetype position = m_allFormats.indexOf(QVariant(*separator));
    return position < 0 ? m_allFormats : m_allFormats.mid(0, position);
}

std::optional<QVariantMap> ZVDocumentControllerFormatsTable::infoForFull(const QString& fullFormat) const
{
    const auto found = m_fullToInfo.constFind(fullFormat);
    if (found == m_fullToInfo.constEnd())
        return std::nullopt;
    return *found;
}
