#pragma once

// One stored block of the undo store: its uncompressed length, its checksum,
// the file that holds its compressed bytes and the store IDs that share it.
// The block lives while at least one ID holds it; when it goes, its file goes.
// Made and looked up by ZVUndoStoreManager only.
//
// Its lock guards the ID list, the write's progress and the bytes still being
// written; the manager's set lock is always taken before it, never after.

#include "imagelib/Hash.h"
#include "model/ZVUndoStoreFolder.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Operation;
class OperationQueue;
} // namespace platform

class _ZVUndoStore : public std::enable_shared_from_this<_ZVUndoStore> {
public:
    // Told once whether the bytes are safely on disk; on a queue thread.
    using DidSaveCallback = std::function<void(bool stored)>;
    // Called before a block's bytes are written; a non-zero answer is the
    // system error to fail the write with, as a full disk would.
    using WriteFaultInjector = std::function<int(std::uint64_t length)>;

    enum class JoinResult {
        Refused,       // the block is going away or its write failed
        JoinedStored,  // the bytes are on disk: the caller reports success now
        JoinedPending, // the callback waits for the write's result
    };

    _ZVUndoStore(std::uint64_t dataLength, imagelib::Checksum128 hashKey);
    ~_ZVUndoStore();
    _ZVUndoStore(const _ZVUndoStore&) = delete;
    _ZVUndoStore& operator=(const _ZVUndoStore&) = delete;

    std::uint64_t dataLength() const { return m_dataLength; }
    const imagelib::Checksum128& hashKey() const { return m_hashKey; }
    QString pathToFile() const;

    // The IDs that share the block.
    void retainByStoreID(const QString& storeID);
    // Answers whether the block is now unused; it then refuses every join.
    bool releaseByStoreID(const QString& storeID);
    bool isRetainedByStoreID(const QString& storeID) const;
    int storeRetainCount() const;

    // Adds the ID to a live block whose bytes are (or are being) written.
    JoinResult joinByStoreID(const QString& storeID, DidSaveCallback didSave);

    // Whether the block holds exactly these bytes: compared with the bytes
    // still being written, or with the file's content.
    bool hasSameBytes(const void* bytes, std::uint64_t length) const;

    // Schedules the write of the data on the queue once the main operation
    // (the one that made this block) has finished. The data must stay valid
    // until didSave has been called.
    void saveData(const QByteArray& data, const std::shared_ptr<platform::Operation>& mainOperation,
                  platform::OperationQueue& queue, const ZVUndoStoreFolder& folder, WriteFaultInjector injector,
                  DidSaveCallback didSave);

    // Returns once the write has ended, successfully or not.
    void waitUntilFinished() const;

    // Fills the destination, exactly dataLength() bytes, with the stored
    // bytes. False, with the error, when the block was never written whole or
    // its file cannot be read back whole.
    bool getRetainedSavedData(void* destination, std::uint64_t length, platform::Error* error) const;

private:
    enum class State { Writing, Stored, Failed };

    void _actuallySaveData(const QByteArray& data, const ZVUndoStoreFolder& folder,
                           const WriteFaultInjector& injector);

    const std::uint64_t m_dataLength;
    const imagelib::Checksum128 m_hashKey;

    mutable std::mutex m_lock;
    std::vector<QString> m_retainArray;
    bool m_isGone = false;
    State m_state = State::Writing;
    QString m_pathToFile;
    platform::Error m_writeError;
    // The caller's bytes, until the write is over.
    QByteArray m_pendingData;
    std::shared_ptr<platform::Operation> m_saveOperation;
    std::vector<DidSaveCallback> m_waitingCallbacks;
};
