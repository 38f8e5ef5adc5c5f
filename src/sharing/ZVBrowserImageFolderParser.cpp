/*
 * Reads folders from disk and turns their entries into the rows of the picture list and the nodes
 * of the source list. Both listings go through one sorted directory read, so they order
 * sub-folders alike, and a file passes only when its extension is in a set built once from the
 * formats table. Here the root path serves just the library name: the listings take their folder
 * from the caller and read the disk afresh on each call.
 */
#include "sharing/ZVBrowserImageFolderParser.h"

#include "app/ZVDocumentControllerFormatsTable.h"
#include "platform/Bundle.h"
#include "platform/DocumentController.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

QStringList stringsOf(const QVariant& value)
{
    QStringList strings;
    for (const QVariant& each : value.toList())
        strings.append(each.toString().toLower());
    return strings;
}

// Hidden entries stay out because the filters passed in don't ask for them, and a missing folder
// gives an empty list. Names that differ only in case compare equal, and std::sort leaves their
// order open.
QFileInfoList sortedEntries(const QString& folderPath, QDir::Filters filters)
{
    QFileInfoList entries = QDir(folderPath).entryInfoList(filters | QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    return entries;
}

} // namespace

QString ZVBrowserImageFolderParser::picturesFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

const QStringList& ZVBrowserImageFolderParser::pictureExtensions()
{
    // Built on the first call and kept, so a later change to the formats file goes unseen. A
    // document type counts when one of its content types equals a format's type, case aside.
    static const QStringList extensions = [] {
        QFile file(platform::Bundle::mainBundle().pathForResource(QStringLiteral("fs"), QStringLiteral("formats")));
        const ZVDocumentControllerFormatsTable table = file.open(QIODevice::ReadOnly)
            ? ZVDocumentControllerFormatsTable::parse(file.readAll())
            : ZVDocumentControllerFormatsTable();
        QStringList found;
        for (const QVariant& info : table.allFormatsInfo()) {
            const QString type = info.toMap().value(ZVDocumentControllerFormatsTable::fullFormatKey).toString();
            for (const QVariant& documentType : platform::DocumentController::documentTypes()) {
                const QVariantMap entry = documentType.toMap();
                if (stringsOf(entry.value(QStringLiteral("LSItemContentTypes"))).contains(type.toLower()))
                    found += stringsOf(entry.value(QStringLiteral("CFBundleTypeExtensions")));
            }
        }
        // Several formats may match the same document type, which adds its extensions more than
        // once.
        found.removeDuplicates();
        return found;
    }();
    return extensions;
}

bool ZVBrowserImageFolderParser::isPicturePath(const QString& path)
{
    // The suffix is what follows the last dot: "a.b.PNG" is tested as "png".
    return pictureExtensions().contains(QFileInfo(path).suffix().toLower());
}

ZVBrowserImageFolderParser::ZVBrowserImageFolderParser(QString rootPath) : m_rootPath(std::move(rootPath)) {}

QString ZVBrowserImageFolderParser::libraryName() const { return QFileInfo(m_rootPath).fileName(); }

QStringList ZVBrowserImageFolderParser::subfolderPaths(const QString& folderPath) const
{
    QStringList paths;
    for (const QFileInfo& entry : sortedEntries(folderPath, QDir::Dirs))
        paths.append(entry.absoluteFilePath());
    return paths;
}

std::vector<ZVBrowserObject> ZVBrowserImageFolderParser::objectsInFolder(const QString& folderPath) const
{
    std::vector<ZVBrowserObject> objects;
    for (const QFileInfo& entry : sortedEntries(folderPath, QDir::Dirs))
        objects.push_back({entry.fileName(), entry.absoluteFilePath(), true});
    for (const QFileInfo& entry : sortedEntries(folderPath, QDir::Files)) {
        if (isPicturePath(entry.fileName()))
            objects.push_back({entry.fileName(), entry.absoluteFilePath(), false});
    }
    return objects;
}
