#include "platform/AtomicFile.h"

#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& injectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<bool(AtomicFile::Step)>& injection()
{
    static std::function<bool(AtomicFile::Step)> shouldProceed;
    return shouldProceed;
}

bool proceeds(AtomicFile::Step step)
{
    std::lock_guard lock(injectionMutex());
    return !injection() || injection()(step);
}

// The folder as the kernel sees it: a relative link inside a linked folder
// is relative to where the folder really is, so the path is split as text
// (no ".." dropped) and its folder resolved by the system.
QString physicalPath(const QString& path)
{
    QString absolute = path;
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash == 0 ? QStringLiteral("/") : absolute.left(slash);
    const QString name = absolute.mid(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(folder).constData(), resolved) == nullptr)
        return QDir::cleanPath(absolute);
    return QDir(QFile::decodeName(resolved)).filePath(name);
}

// Follows symbolic links one at a time so a link to a file that does not
// exist yet is still written through.
QString resolveLinks(const QString& path)
{
    QString current = physicalPath(path);
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target, sizeof target - 1);
        if (length <= 0)
            return current;
        const QString linked = QFile::decodeName(QByteArray(target, length));
        current = physicalPath(linked.startsWith(QLatin1Char('/'))
                                   ? linked
                                   : current.left(current.lastIndexOf(QLatin1Char('/')) + 1) + linked);
    }
    return current;
}

// Setting the mask to read it would leave it open to other threads' files
// meanwhile, so it is read from the process's status.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // The file reports no size, so it is read to its end at once.
    const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
            return mode_t(mask & 0777);
    }
    return 022;
}

// The owner of a file without any write bit (root included) cannot write it
// either, as a locked file would refuse.
bool isWritableOrMissing(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing {};
    if (::stat(name.constData(), &existing) != 0)
        return true;
    return (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const QString& targetPath, Durability durability)
    : m_targetPath(targetPath), m_resolvedTarget(resolveLinks(targetPath)), m_durability(durability)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::setFailureInjectionForTesting(std::function<bool(Step)> shouldProceed)
{
    std::lock_guard lock(injectionMutex());
    injection() = std::move(shouldProceed);
}

bool AtomicFile::fail(Error* error, int errnoValue, const QString& reason)
{
    if (error) {
        const QString name = QFileInfo(m_targetPath).fileName();
        *error = Error(ErrorDomain, errnoValue,
                       {{Error::LocalizedDescriptionKey,
                         ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.").arg(name)},
                        {Error::LocalizedFailureReasonKey, reason},
                        {Error::FilePathKey, m_targetPath}});
    }
    return false;
}

bool AtomicFile::open(Error* error)
{
    if (isOpen())
        return true;
    const QString folder = QFileInfo(m_resolvedTarget).absolutePath();
    if (!proceeds(Step::Create))
        return fail(error, ENOSPC, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // A file the person may not write stays as it is, even where the folder
    // would let the rename replace it.
    if (!isWritableOrMissing(m_resolvedTarget))
        return fail(error, EACCES, QString::fromLocal8Bit(std::strerror(EACCES)));
    // A short name: the target's own may already be as long as a name can be.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".zvsave-XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int saved = errno;
        return fail(error, saved, QString::fromLocal8Bit(std::strerror(saved)));
    }
    m_fd = fd;
    m_temporaryPath = QFile::decodeName(pattern);
    return true;
}

FILE* AtomicFile::stdioFile()
{
    if (!m_stream && isOpen()) {
        // The stream gets its own descriptor so closing it leaves ours for the sync.
        const int duplicate = ::dup(m_fd);
        if (duplicate >= 0) {
            m_stream = ::fdopen(duplicate, "wb");
            if (!m_stream)
                ::close(duplicate);
        }
    }
    return m_stream;
}

bool AtomicFile::closeStream()
{
    if (!m_stream)
        return true;
    const bool ok = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    return ok;
}

bool AtomicFile::write(const char* data, qint64 size, Error* error)
{
    if (!isOpen() && !open(error))
        return false;
    if (!proceeds(Step::Write))
        return fail(error, ENOSPC, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            return fail(error, saved, QString::fromLocal8Bit(std::strerror(saved)));
        }
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFile::commit(Error* error)
{
    if (!isOpen())
        return fail(error, EBADF, ZVLocalizedString("Nothing was written."));
    auto failAndDiscard = [&](int errnoValue) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errnoValue));
        discard();
        return fail(error, errnoValue, reason);
    };
    if (!closeStream())
        return failAndDiscard(errno ? errno : EIO);
    if (!proceeds(Step::Sync))
        return failAndDiscard(ENOSPC);
    if (m_durability == Durability::synced && ::fsync(m_fd) != 0)
        return failAndDiscard(errno);

    const QByteArray target = QFile::encodeName(m_resolvedTarget);
    struct stat existing {};
    const mode_t mode = ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                   : (0666 & ~currentUmask());
    ::fchmod(m_fd, mode);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return failAndDiscard(errno ? errno : EIO);
    }
    m_fd = -1;

    if (!proceeds(Step::Rename))
        return failAndDiscard(ENOSPC);
    if (::rename(QFile::encodeName(m_temporaryPath).constData(), target.constData()) != 0)
        return failAndDiscard(errno);
    m_temporaryPath.clear();
    if (m_durability == Durability::synced)
        syncFolder(QFileInfo(m_resolvedTarget).absolutePath());
    return true;
}

void AtomicFile::discard()
{
    closeStream();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

bool AtomicFile::writeData(const QByteArray& data, const QString& path, Error* error)
{
    AtomicFile file(path);
    return file.open(error) && file.write(data, error) && file.commit(error);
}

bool keepUnreadableFileAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString backup = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, backup)) {
        ZV_LOG(QStringLiteral("Could not keep the unreadable file %1 aside").arg(path));
        return false;
    }
    ZV_LOG(QStringLiteral("The unreadable file %1 was kept as %2").arg(path, backup));
    return true;
}

} // namespace platform
