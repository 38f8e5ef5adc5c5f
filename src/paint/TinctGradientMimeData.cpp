/*
 * Offers a file to a drop target or paste without creating it until its data is requested. The
 * provide methods only store a writer, and formats and hasFormat announce the file from that
 * alone; retrieveData is what runs the writer, through writeFileIfNeeded. The written path is
 * remembered, so repeated requests share one file. Each new offer, declareTypes and the destructor
 * remove that file, while the folder is kept for reuse until the object is destroyed.
 */
#include "paint/TinctGradientMimeData.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <stdlib.h>
#include <sys/stat.h>

namespace {

// Gradient files written for other programs are readable by everyone.
constexpr mode_t kFileMode = 0644;

} // namespace

TinctGradientMimeData::~TinctGradientMimeData()
{
    // The file goes first, because rmdir removes only an empty folder.
    removeWrittenFile();
    if (!m_folder.isEmpty())
        QDir().rmdir(m_folder);
}

void TinctGradientMimeData::declareTypes()
{
    clear();
    removeWrittenFile();
    m_fileName.clear();
    m_writer = {};
    m_folderWriter = {};
}

void TinctGradientMimeData::provideFileOnDemand(const QString& fileName, const QByteArray& contents)
{
    // The bytes are captured by value, as the writer may run long after the caller's array is
    // gone.
    provideFileOnDemand(fileName, [contents](const QString& path) {
        platform::Error error;
        if (platform::AtomicFile::writeData(contents, path, &error))
            return true;
        ZV_LOG(QStringLiteral("The dragged file could not be written: %1").arg(error.localizedDescription()));
        return false;
    });
}

void TinctGradientMimeData::provideFileOnDemand(const QString& fileName, FileWriter writer)
{
    // A file written for earlier contents must not be handed out for these.
    removeWrittenFile();
    m_fileName = fileName;
    m_writer = std::move(writer);
    m_folderWriter = {};
}

void TinctGradientMimeData::provideFileInFolderOnDemand(FolderWriter writer)
{
    removeWrittenFile();
    m_fileName.clear();
    m_writer = {};
    m_folderWriter = std::move(writer);
}

void TinctGradientMimeData::removeWrittenFile()
{
    if (!m_writtenPath.isEmpty())
        QFile::remove(m_writtenPath);
    // Clearing the path makes the next request write a new file.
    m_writtenPath.clear();
}

QStringList TinctGradientMimeData::formats() const
{
    QStringList types = QMimeData::formats();
    if (offersFile() && !types.contains(FileNamesType))
        types.append(FileNamesType);
    return types;
}

bool TinctGradientMimeData::hasFormat(const QString& mimeType) const
{
    return (offersFile() && mimeType == FileNamesType) || QMimeData::hasFormat(mimeType);
}

QVariant TinctGradientMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!offersFile() || mimeType != FileNamesType)
        return QMimeData::retrieveData(mimeType, type);
    const QString path = writeFileIfNeeded();
    if (path.isEmpty())
        return {};
    // QMimeData turns a list of URLs into the bytes of "text/uri-list" too.
    return QVariantList{QUrl::fromLocalFile(path)};
}

QString TinctGradientMimeData::writeFileIfNeeded() const
{
    // If the file has been deleted meanwhile, it is written again in the same folder.
    if (!m_writtenPath.isEmpty() && QFile::exists(m_writtenPath))
        return m_writtenPath;
    if (m_folder.isEmpty()) {
        // A folder only this user can enter, so nobody can put a file of
        // their own in the file's place.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/Zanvora_drag_XXXXXX"));
        // mkdtemp replaces the X letters in place, so pattern holds the real folder name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ZV_LOG(QStringLiteral("No temporary folder for a dragged file: %1").arg(qt_error_string(errno)));
            return {};
        }
        m_folder = QFile::decodeName(pattern);
    }
    QString path;
    if (m_folderWriter) {
        const QString name = m_folderWriter(m_folder);
        if (name.isEmpty())
            return {};
        path = m_folder + QLatin1Char('/') + name;
    } else {
        path = m_folder + QLatin1Char('/') + m_fileName;
        if (!m_writer(path))
            return {};
    }
    ::chmod(QFile::encodeName(path).constData(), kFileMode);
    // Set only after a successful write, so a failed one is tried again at the next request.
    m_writtenPath = path;
    return path;
}
