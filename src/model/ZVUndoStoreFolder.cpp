/*
 * Makes, fills and clears the session folders that hold stored blocks. create puts the process ID
 * into the folder name, and removeLeftoverSessionFolders reads it back to tell an ended session's
 * folder from one still in use. A failed create yields an object with an empty path that keeps the
 * error; createBlockFile then reports that error and remove does nothing. Both removals go through
 * removeEntryAt, which recurses relative to open directory descriptors.
 */
#include "model/ZVUndoStoreFolder.h"

#include "platform/LocalizedString.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Our folders are flat; the limit only keeps a hostile tree from exhausting
// the stack.
constexpr int kDeepestRemoval = 32;

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

platform::Error folderError(int code, const QString& description, const QString& path, int systemError)
{
    return platform::Error(ZVUndoStoreErrorDomain, code,
                           {{platform::Error::LocalizedDescriptionKey, description},
                            {platform::Error::LocalizedFailureReasonKey,
                             QStringLiteral("%1: %2").arg(path, systemErrorText(systemError))},
                            {platform::Error::FilePathKey, path}});
}

// Removes the entry `name` of the open folder: anything but a folder by
// unlinking it (a link goes, its target stays), a folder with all it holds.
void removeEntryAt(int folder, const char* name, int depth)
{
    // Unlinking is tried first, without asking for the type, so a link is removed and not opened.
    // An entry already gone counts as done.
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return;
    // Linux answers EISDIR for a folder and POSIX names EPERM; after another error the entry is
    // left in place.
    if ((errno != EISDIR && errno != EPERM) || depth > kDeepestRemoval)
        return;
    // O_NOFOLLOW makes this fail if the name has become a link since the unlink attempt, so the
    // recursion does not leave the tree through it.
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return;
    if (DIR* entries = ::fdopendir(inner)) {
        while (const dirent* entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeEntryAt(inner, entry->d_name, depth + 1);
        }
        ::closedir(entries); // closes inner too
    } else {
        ::close(inner);
    }
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

bool processRuns(std::uint64_t processID)
{
    // Checked before narrowing to pid_t: the saturated value from processIDFromFolderName would
    // become -1, which kill takes as every process it may signal.
    if (processID > std::uint64_t(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not
    // be signalled by this user.
    return ::kill(pid_t(processID), 0) == 0 || errno == EPERM;
}

// Unreadable names count as foreign: the folder then goes only when the
// process has also ended, which is checked first.
bool processNameContainsZanvora(std::uint64_t processID)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(processID));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(comm.readAll()).toLower().contains(QLatin1String("zanvora"));
}

} // namespace

ZVUndoStoreFolder ZVUndoStoreFolder::create(const QString& temporaryFolder, platform::Error* error)
{
    // mkdtemp overwrites the six X characters in place, so the buffer must be writable and is
    // decoded again for the final path.
    QByteArray pattern = QFile::encodeName(temporaryFolder + QLatin1Char('/') + kFolderPrefix
                                           + QString::number(::getpid()) + QStringLiteral("_XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        const platform::Error failure = folderError(
            ZVUndoStoreFolderUnavailableError,
            ZVLocalizedString("The temporary folder for undo and paged-out pixels could not be made."),
            QFile::decodeName(pattern), errno);
        if (error)
            *error = failure;
        return ZVUndoStoreFolder(QString(), failure);
    }
    return ZVUndoStoreFolder(QFile::decodeName(pattern));
}

int ZVUndoStoreFolder::createBlockFile(QString* path, platform::Error* error) const
{
    if (m_path.isEmpty()) {
        if (error)
            *error = m_creationError;
        return -1;
    }
    int lastError = ENOENT;
    QString candidate;
    // A name already taken is drawn again; a handful of tries is plenty.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // Six decimals are printed but the clock gives milliseconds, so 1700000000123 ms becomes
        // 1700000000.123000; the random number tells apart files made within the same millisecond.
        candidate = m_path + QStringLiteral("/ZV__%1_%2")
                                 .arg(now, 0, 'f', 6)
                                 .arg(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max()));
        // O_EXCL fails with EEXIST on a taken name, even a dangling link, so an existing file is
        // not reused. The caller must close the returned descriptor.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (path)
                *path = candidate;
            return fd;
        }
        lastError = errno;
        // Only a name clash is cured by a new name; other errors end the loop at once and are
        // reported.
        if (lastError != EEXIST)
            break;
    }
    if (error)
        *error = folderError(ZVUndoStoreWriteFailedError,
                             ZVLocalizedString("Undo data could not be written to the temporary folder."),
                             candidate.isEmpty() ? m_path : candidate, lastError);
    return -1;
}

void ZVUndoStoreFolder::remove() const
{
    if (m_path.isEmpty())
        return;
    removeEntryAt(AT_FDCWD, QFile::encodeName(m_path).constData(), 0);
}

std::uint64_t ZVUndoStoreFolder::processIDFromFolderName(const QString& name)
{
    QString rest = name;
    rest.remove(kFolderPrefix);
    std::uint64_t processID = 0;
    for (const QChar character : rest) {
        // Stops at the underscore after the ID: Zanvora_4711_aB3xYz has been cut to 4711_aB3xYz
        // and gives 4711.
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            break;
        // Saturates: a number that long is no process ID anyway.
        if (processID > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            return std::numeric_limits<std::uint64_t>::max();
        processID = processID * 10 + std::uint64_t(character.unicode() - '0');
    }
    return processID;
}

void ZVUndoStoreFolder::removeLeftoverSessionFolders(const QString& temporaryFolder)
{
    const int folder = ::open(QFile::encodeName(temporaryFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    // The stream takes over the descriptor, which still serves the calls in the loop until
    // closedir closes it.
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const QByteArray prefix = QFile::encodeName(kFolderPrefix);
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strncmp(entry->d_name, prefix.constData(), std::size_t(prefix.size())) != 0)
            continue;
        struct stat status;
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)
            || status.st_uid != user)
            continue;
        const std::uint64_t processID = processIDFromFolderName(QFile::decodeName(entry->d_name));
        // 0 comes from a name without leading digits, and kill would take it as this process's own
        // group.
        if (processID == 0 || processID == std::uint64_t(::getpid()))
            continue;
        // Both must hold for the folder to stay: if process 4711 has ended, or the ID now belongs
        // to a program of another name, the folder goes.
        if (processRuns(processID) && processNameContainsZanvora(processID))
            continue;
        removeEntryAt(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

std::optional<std::uint64_t> ZVUndoStoreFolder::freeSpaceAtPath(const QString& path)
{
    struct statvfs status;
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // f_bavail counts units of f_frsize bytes, so 1000 units of 4096 give 4096000; widening first
    // keeps the product in 64 bits.
    return std::uint64_t(status.f_bavail) * std::uint64_t(status.f_frsize);
}

QString ZVUndoStoreFolder::fileSystemNameAtPath(const QString& path)
{
    struct statfs status;
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("unknown");
    switch (static_cast<unsigned long>(status.f_type)) {
    case 0xEF53: return QStringLiteral("ext2/ext3/ext4");
    case 0x01021994: return QStringLiteral("tmpfs");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x794C7630: return QStringLiteral("overlayfs");
    case 0x2FC12FC1: return QStringLiteral("zfs");
    case 0x6969: return QStringLiteral("nfs");
    default: return QStringLiteral("0x%1").arg(static_cast<unsigned long>(status.f_type), 0, 16);
    }
}
