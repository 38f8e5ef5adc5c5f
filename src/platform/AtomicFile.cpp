#include "platform/AtomicFile.h"

#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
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

// Follows symbolic links one at a time so a link to a file that does not
// exist yet is still written through.
QString resolveLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = QFileInfo(target).absoluteFilePath();
    }
    return current;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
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

AtomicFile::AtomicFile(const QString& targetPath)
    : m_targetPath(targetPath), m_resolvedTarget(resolveLinks(targetPath))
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
    QByteArray pattern = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(m_resolvedTarget).fileName())));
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
    if (::fsync(m_fd) != 0)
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

} // namespace platform
