/*
 * Offers a drag's files as URLs and delays writing them until a target reads the URL list. The
 * format queries announce the list without writing anything; retrieveData goes through
 * promisedFileURLs, which runs the writer on the first request and keeps the answer in m_urls for
 * later ones.
 */
#include "platform/PromisedFilesMimeData.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// One private folder for the process; each drag writes into a folder of its own inside it.
QString newDragFolder()
{
    static QTemporaryDir root(QDir::temp().filePath(QStringLiteral("Zanvora_drags_XXXXXX")));
    if (!root.isValid())
        return {};
    QTemporaryDir folder(root.filePath(QStringLiteral("drag_XXXXXX")));
    if (!folder.isValid())
        return {};
    // Keeps the folder after this local object dies; the destructor of root removes it with its
    // contents at exit.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

namespace platform {

PromisedFilesMimeData::PromisedFilesMimeData(FileWriter writer)
    : m_writer(std::move(writer))
{
}

bool PromisedFilesMimeData::hasFormat(const QString& mimeType) const
{
    return (m_writer && mimeType == uriListType) || QMimeData::hasFormat(mimeType);
}

QStringList PromisedFilesMimeData::formats() const
{
    QStringList list = QMimeData::formats();
    if (m_writer && !list.contains(uriListType))
        list.append(uriListType);
    return list;
}

QList<QUrl> PromisedFilesMimeData::promisedFileURLs() const
{
    if (m_urls)
        return *m_urls;
    // Set before the writer runs, so a failed attempt also counts as made and later requests get
    // an empty list.
    m_urls.emplace();
    const QString folder = m_writer ? newDragFolder() : QString();
    if (folder.isEmpty())
        return {};
    for (const QString& name : m_writer(folder))
        m_urls->append(QUrl::fromLocalFile(QDir(folder).filePath(name)));
    return *m_urls;
}

QVariant PromisedFilesMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    // Without a writer, the list is whatever was set as ordinary data.
    if (mimeType != uriListType || !m_writer)
        return QMimeData::retrieveData(mimeType, type);
    const QList<QUrl> urls = promisedFileURLs();
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        QByteArray lines;
        for (const QUrl& url : urls)
            lines += url.toEncoded() + "\r\n";
        return lines;
    }
    QVariantList list;
    for (const QUrl& url : urls)
        list.append(url);
    return list;
}

QString safeFileName(const QString& name, const QString& fallback)
{
    QString safe;
    for (const QChar c : name)
        safe.append(c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
                        ? QLatin1Char('-')
                        : c);
    // Done after the replacement: "../a" becomes "..-a", then "-a", while "..." becomes empty and
    // yields the fallback.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    return safe.isEmpty() ? fallback : safe;
}

} // namespace platform
