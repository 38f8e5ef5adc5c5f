#pragma once

// The pasteboard a gradient or a dragged brush is written to: the types set
// on it so far and, for file names, a file written into a private temporary
// folder only when a drop target or a paste first asks for "text/uri-list". X11 has no file promises and no file-contents type; this
// on-demand file stands in for both. The folder goes with the object.
//
//   auto* mime = new TinctGradientMimeData;
//   gradient->writeToPasteboard(*mime);
//   QGuiApplication::clipboard()->setMimeData(mime);

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>

class TinctGradientMimeData : public QMimeData {
    Q_OBJECT

public:
    static inline const QString FileNamesType = QStringLiteral("text/uri-list");

    TinctGradientMimeData() = default;
    ~TinctGradientMimeData() override;

    // Every type and the file offer removed, with a file already written.
    void declareTypes();
    // Offers file names: one file with that name and those bytes, mode 0644.
    void provideFileOnDemand(const QString& fileName, const QByteArray& contents);
    // The same, the file made by the writer at the path it is given; a
    // writer answering false offers no file.
    using FileWriter = std::function<bool(const QString& path)>;
    void provideFileOnDemand(const QString& fileName, FileWriter writer);
    // The same, the writer choosing the file's name in the private folder:
    // it answers the name of the file it wrote there, or nothing.
    using FolderWriter = std::function<QString(const QString& folder)>;
    void provideFileInFolderOnDemand(FolderWriter writer);
    bool offersFile() const { return !m_fileName.isEmpty() || m_folderWriter; }
    // The file's path once a target asked for it; empty before.
    QString providedFilePath() const { return m_writtenPath; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // The file's path, written on the first call; empty when it could not be.
    QString writeFileIfNeeded() const;
    void removeWrittenFile();

    QString m_fileName;
    FileWriter m_writer;
    FolderWriter m_folderWriter;
    mutable QString m_folder;
    mutable QString m_writtenPath;
};
