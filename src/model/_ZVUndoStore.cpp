/*
 * Writes a block's bytes compressed to a file of its own and reads them back on request.
 * saveData() records the bytes and the callback and queues the write; _actuallySaveData() then
 * moves the state from Writing to Stored or Failed and calls those waiting. Joining, comparing and
 * reading choose what to do from that state. m_lock guards the state, path, ID list and pending
 * bytes, while file access and callbacks run outside it.
 */
#include "model/_ZVUndoStore.h"

#include "model/ZVUndoStoreBlockCodec.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/OperationQueue.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The writes run at the lowest priority but one, out of the way of the person.
constexpr double kWriteThreadPriority = 0.1;

platform::Error blockError(int code, const QString& description, const QString& path, const QString& reason)
{
    return platform::Error(ZVUndoStoreErrorDomain, code,
                           {{platform::Error::LocalizedDescriptionKey, description},
                            {platform::Error::LocalizedFailureReasonKey, QStringLiteral("%1: %2").arg(path, reason)},
                            {platform::Error::FilePathKey, path}});
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Compresses the bytes into a new exclusive file of the folder. The file is
// gone again when anything failed.
bool SaveLZSS(const void* bytes, std::uint64_t length, const ZVUndoStoreFolder& folder,
              const _ZVUndoStore::WriteFaultInjector& injector, QString* path, platform::Error* error)
{
    const int fd = folder.createBlockFile(path, error);
    if (fd < 0)
        return false;
    int systemError = injector ? injector(length) : 0;
    bool written = systemError == 0 && ZVUndoStoreBlockCodec::writeFrame(fd, bytes, length, &systemError);
    // close() runs whatever happened before, and it can itself report a failed write. Its errno is
    // used only when nothing failed earlier, so the first cause is kept.
    if (::close(fd) != 0 && written) {
        systemError = errno;
        written = false;
    }
    if (!written) {
        ::unlink(QFile::encodeName(*path).constData());
        *error = blockError(ZVUndoStoreWriteFailedError,
                            ZVLocalizedString("Undo data could not be written to the temporary folder."), *path,
                            systemErrorText(systemError));
    }
    return written;
}

// Decompresses the whole file into the destination, exactly its length.
bool LoadLZSS(void* destination, std::uint64_t length, const QString& path, QString* reason)
{
    // O_NOFOLLOW makes the open fail if the path's last part is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs the process starts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *reason = systemErrorText(errno);
        return false;
    }
    const bool read = ZVUndoStoreBlockCodec::readFrame(fd, destination, length, reason);
    ::close(fd);
    return read;
}

} // namespace

_ZVUndoStore::_ZVUndoStore(std::uint64_t dataLength, imagelib::Checksum128 hashKey)
    : m_dataLength(dataLength)
    , m_hashKey(hashKey)
{
}

// The last ID let go, or the store itself going: the file goes with the block.
_ZVUndoStore::~_ZVUndoStore()
{
    // The path is set only after a successful write, so a block whose write failed has nothing to
    // delete here; SaveLZSS has already unlinked its file.
    if (!m_pathToFile.isEmpty())
        ::unlink(QFile::encodeName(m_pathToFile).constData());
}

QString _ZVUndoStore::pathToFile() const
{
    std::lock_guard lock(m_lock);
    return m_pathToFile;
}

void _ZVUndoStore::retainByStoreID(const QString& storeID)
{
    std::lock_guard lock(m_lock);
    m_retainArray.push_back(storeID);
}

bool _ZVUndoStore::releaseByStoreID(const QString& storeID)
{
    std::lock_guard lock(m_lock);
    const auto found = std::find(m_retainArray.begin(), m_retainArray.end(), storeID);
    if (found != m_retainArray.end())
        m_retainArray.erase(found);
    // Being gone is recorded under the lock because a queue thread may still hold the block as a
    // candidate; its later join is then refused instead of reviving the block.
    m_isGone = m_retainArray.empty();
    return m_isGone;
}

bool _ZVUndoStore::isRetainedByStoreID(const QString& storeID) const
{
    std::lock_guard lock(m_lock);
    return std::find(m_retainArray.begin(), m_retainArray.end(), storeID) != m_retainArray.end();
}

int _ZVUndoStore::storeRetainCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_retainArray.size());
}

_ZVUndoStore::JoinResult _ZVUndoStore::joinByStoreID(const QString& storeID, DidSaveCallback didSave)
{
    std::lock_guard lock(m_lock);
    if (m_isGone || m_state == State::Failed)
        return JoinResult::Refused;
    m_retainArray.push_back(storeID);
    if (m_state == State::Stored)
        return JoinResult::JoinedStored;
    // The writer changes the state and takes the callbacks under this same lock, so a callback
    // added while the state is Writing cannot arrive after the list was taken.
    m_waitingCallbacks.push_back(std::move(didSave));
    return JoinResult::JoinedPending;
}

bool _ZVUndoStore::hasSameBytes(const void* bytes, std::uint64_t length) const
{
    if (length != m_dataLength)
        return false;
    QString path;
    {
        std::lock_guard lock(m_lock);
        if (m_isGone || m_state == State::Failed)
            return false;
        if (length == 0)
            return true;
        // The writer clears the bytes under this lock before it tells their
        // owner, so they stay valid while they are compared.
        if (m_state == State::Writing)
            return std::memcmp(m_pendingData.constData(), bytes, std::size_t(length)) == 0;
        // The file is read after unlocking, so a slow read does not hold up others that need
        // m_lock.
        path = m_pathToFile;
    }
    // If memory runs out or the file cannot be read, the answer is false, and the manager goes on
    // to another candidate or stores the bytes in a block of their own.
    std::unique_ptr<std::uint8_t[]> stored(new (std::nothrow) std::uint8_t[std::size_t(length)]);
    QString reason;
    return stored && LoadLZSS(stored.get(), length, path, &reason)
        && std::memcmp(stored.get(), bytes, std::size_t(length)) == 0;
}

void _ZVUndoStore::saveData(const QByteArray& data, const std::shared_ptr<platform::Operation>& mainOperation,
                            platform::OperationQueue& queue, const ZVUndoStoreFolder& folder,
                            WriteFaultInjector injector, DidSaveCallback didSave)
{
    // The operation keeps the block alive until it has run or was cancelled.
    auto write = platform::Operation::withBlock(
        [self = shared_from_this(), data, folder, injector = std::move(injector)] {
            self->_actuallySaveData(data, folder, injector);
        });
    write->addDependency(mainOperation);
    write->setThreadPriority(kWriteThreadPriority);
    {
        // Filled in before the operation is queued, so the write finds its callback and
        // waitUntilFinished() finds the operation.
        std::lock_guard lock(m_lock);
        m_pendingData = data;
        m_waitingCallbacks.push_back(std::move(didSave));
        m_saveOperation = write;
    }
    queue.addOperation(write);
}

void _ZVUndoStore::_actuallySaveData(const QByteArray& data, const ZVUndoStoreFolder& folder,
                                     const WriteFaultInjector& injector)
{
    QString path;
    platform::Error error;
    // The slow part runs without m_lock, so other IDs can still join and compare with the pending
    // bytes meanwhile.
    const bool stored = SaveLZSS(data.constData(), std::uint64_t(data.size()), folder, injector, &path, &error);
    std::vector<DidSaveCallback> callbacks;
    {
        std::lock_guard lock(m_lock);
        // State and path change under one lock, so whoever sees Stored also finds the path.
        m_state = stored ? State::Stored : State::Failed;
        if (stored)
            m_pathToFile = path;
        m_writeError = error;
        // Dropped before the callbacks run, because the owner may free the bytes once told.
        m_pendingData = QByteArray();
        callbacks.swap(m_waitingCallbacks);
    }
    if (!stored)
        ZV_LOG(QStringLiteral("%1 %2").arg(error.localizedDescription(), error.localizedFailureReason()));
    // One write answers for everyone who joined: the first saver and two IDs added while it was
    // pending make three calls with the same result. No lock is held, so a callback may use the
    // block's own methods.
    for (const auto& didSave : callbacks) {
        if (didSave)
            didSave(stored);
    }
}

void _ZVUndoStore::waitUntilFinished() const
{
    std::shared_ptr<platform::Operation> write;
    {
        std::lock_guard lock(m_lock);
        write = m_saveOperation;
    }
    // Outside the lock: the writer takes it to finish.
    if (write)
        write->waitUntilFinished();
}

bool _ZVUndoStore::getRetainedSavedData(void* destination, std::uint64_t length, platform::Error* error) const
{
    waitUntilFinished();
    const QString description = ZVLocalizedString("Stored pixels could not be read back from the temporary folder.");
    QString path;
    {
        std::lock_guard lock(m_lock);
        // After a failed write there is no file to read, so the write's own reason is passed on
        // under the read description.
        if (m_state != State::Stored) {
            if (error)
                *error = platform::Error(ZVUndoStoreErrorDomain, ZVUndoStoreReadFailedError,
                                         {{platform::Error::LocalizedDescriptionKey, description},
                                          {platform::Error::LocalizedFailureReasonKey,
                                           m_writeError.localizedFailureReason()}});
            return false;
        }
        path = m_pathToFile;
    }
    // The length must match exactly: for a block of 4096 bytes, 4095 and 4097 both fail before the
    // file is opened. No lock is needed, as m_dataLength is const.
    if (length != m_dataLength) {
        if (error)
            *error = blockError(ZVUndoStoreReadFailedError, description, path,
                                ZVLocalizedString("The stored length differs."));
        return false;
    }
    QString reason;
    if (!LoadLZSS(destination, length, path, &reason)) {
        ZV_LOG(QStringLiteral("Failed to read LZSS from path:%1 (%2)").arg(path, reason));
        if (error)
            *error = blockError(ZVUndoStoreReadFailedError, description, path, reason);
        return false;
    }
    return true;
}
