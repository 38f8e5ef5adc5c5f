#pragma once

// The photo browser's one source: a picture folder (the user's Pictures
// folder), its sub-folders as nodes and the files the program opens as
// pictures. Listing reads folder entries only; nothing is decoded.

#include <QString>
#include <QStringList>

#include <vector>

// An entry of the picture list: a picture or a sub-folder. An object
// without a path is one the source cannot locate on disk.
struct ZVBrowserObject {
    QString name;
    QString path;
    bool isFolder = false;
};

class ZVBrowserImageFolderParser {
public:
    static inline const QString parserClassName = QStringLiteral("ZVBrowserImageFolderParser");

    // The user's Pictures folder ($XDG_PICTURES_DIR, else ~/Pictures).
    static QString picturesFolderPath();
    // The extensions of the files the program opens, lower case: those of
    // every format of the formats table (the layered format included).
    static const QStringList& pictureExtensions();
    static bool isPicturePath(const QString& path);

    explicit ZVBrowserImageFolderParser(QString rootPath = picturesFolderPath());
    const QString& rootPath() const { return m_rootPath; }
    // The folder's name for the library pop-up.
    QString libraryName() const;

    // The sub-folders of a folder, then its pictures, each group by name
    // regardless of case; hidden entries left out.
    std::vector<ZVBrowserObject> objectsInFolder(const QString& folderPath) const;
    QStringList subfolderPaths(const QString& folderPath) const;

private:
    QString m_rootPath;
};
