#pragma once

// The undo store: keeps bulky byte blocks (pixels saved for undo, paged-out
// layer pixels) in compressed files of a private session folder instead of in
// memory. A caller hands a block over under a store ID; the block is checked
// for an equal one, compressed and written on the store's own queue, and given
// back on the main thread when asked for. Blocks whose bytes are equal share
// one file.
//
//   auto* store = ZVUndoStoreManager::sharedUndoStoreManager();
//   const QString id = store->uniqueStoreIDWithTag("undo");
//   store->saveData(QByteArray::fromRawData(bytes, length), id, [](bool stored) { ... }); // queue thread
//   store->waitForStoreID(id);
//   platform::Error error;
//   QByteArray back = store->restoreAndReleaseDataForStoreID(id, &error);   // the ID is let go
//
// Threads: saving, waiting, reading back and removing are main-thread calls;
// checking for equal blocks and writing run on the queue, writes at thread
// priority 0.1. Locks: the manager's, then the set of blocks, then one block;
// queue threads take only the last two and never wait for the main thread.

#include "model/ZVUndoStoreAlertPresenter.h"
#include "model/ZVUndoStoreFolder.h"
#include "model/_ZVUndoStore.h"
#include "platform/Error.h"
#include "platform/OperationQueue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZVUndoStoreManager {
public:
    using DidSaveCallback = _ZVUndoStore::DidSaveCallback;
    using WriteFaultInjector = _ZVUndoStore::WriteFaultInjector;
    // The free bytes of the file system holding the folder, or nothing when
    // unknown (no alert then).
    using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const QString& folder)>;

    // Below this many free bytes every save shows the low-disk alert.
    static constexpr std::uint64_t kLowDiskSpaceLimit = std::uint64_t(1) << 30;

    // The process's store, made on first use with its folder in the user's
    // temporary folder, never freed.
    static ZVUndoStoreManager* sharedUndoStoreManager();
    static bool exists();

    // The process uses the shared store; tests make their own over a folder
    // of their choice. Going away waits for the queue and deletes the folder.
    explicit ZVUndoStoreManager(const QString& temporaryFolder);
    ~ZVUndoStoreManager();
    ZVUndoStoreManager(const ZVUndoStoreManager&) = delete;
    ZVUndoStoreManager& operator=(const ZVUndoStoreManager&) = delete;

    // Returns at once. The bytes are neither copied nor freed: they must stay
    // valid until didSave is called, on a queue thread, with whether they are
    // safely stored. A block already held by the ID is let go first. A block
    // whose bytes equal a stored one only joins it.
    void saveData(const QByteArray& data, const QString& storeID, DidSaveCallback didSave);

    // Blocks until the check for an equal block and the write of the ID have
    // ended.
    void waitForStoreID(const QString& storeID);

    // The stored bytes, and the ID let go. Null with no error when no block
    // holds the ID or the block is empty; null with the error when the bytes
    // could not be had back whole. Main thread.
    QByteArray restoreAndReleaseDataForStoreID(const QString& storeID, platform::Error* error = nullptr);
    // The same into the caller's memory, which must hold exactly the stored
    // length; false, with the error, when it could not be filled whole.
    bool restoreAndReleaseDataForStoreID(const QString& storeID, void* destination, std::uint64_t length,
                                         platform::Error* error);

    // Lets the ID go; the block's file is deleted when no ID is left on it.
    void removeDataForStoreID(const QString& storeID);

    // "ZV_<tag>_<unique>_<number>", held by no block.
    QString uniqueStoreIDWithTag(const QString& tag);
    // An ID with the tag "undo" from the shared store.
    static QString uniqueStoreID();

    // The session folder's path; empty when it could not be made.
    QString sessionFolder() const;
    static QString sessionUndoFolder();
    // At quit: deletes the shared store's folder with every block file,
    // without waiting for pending writes; nothing when the store was never
    // made.
    static void flushUndoFolder();
    // At quit, after flushUndoFolder: the folders crashed sessions left in
    // the user's temporary folder (ZVUndoStoreFolder::removeLeftoverSessionFolders).
    static void removeLeftoverUndoFolders();

    platform::OperationQueue& operationQueue() { return m_operationQueue; }
    static platform::OperationQueue& sharedUndoStoreOperationQueue();

    // An empty source restores the file system's own figure.
    void setFreeSpaceSource(FreeSpaceSource source);
    // Answers the presenter it replaces; null restores the logging one.
    std::shared_ptr<ZVUndoStoreAlertPresenter> setAlertPresenter(std::shared_ptr<ZVUndoStoreAlertPresenter> presenter);
    std::shared_ptr<ZVUndoStoreAlertPresenter> alertPresenter() const;
    // Logs the error now and has the presenter show it once the undo group
    // of the turn has closed, so the alert's own event loop never runs
    // inside an edit. Main thread.
    void presentErrorAtEndOfTurn(const platform::Error& error);

    // Tests: every write asks the injector first (see _ZVUndoStore).
    void setWriteFaultInjectorForTesting(WriteFaultInjector injector);

    // The number of blocks (files) held; for tests and statistics.
    int blockCount() const;

private:
    void warnIfDiskSpaceIsLow();
    void _saveDataThreadWithInfo(const QByteArray& data, const QString& storeID, DidSaveCallback didSave,
                                 const std::shared_ptr<platform::Operation>& mainOperation);
    std::shared_ptr<_ZVUndoStore> _undoStoreForStoreID(const QString& storeID) const;
    void _waitForMainOperationStoreID(const QString& storeID);

    platform::Error m_folderError;
    // Its path is empty when it could not be made; every write then fails.
    ZVUndoStoreFolder m_folder;

    // Guards reading back.
    std::mutex m_managerLock;
    // Queue threads only, before the set's lock: one check for an equal block
    // at a time.
    std::mutex m_deduplicationLock;
    // Guards the blocks, the ID index and ID generation.
    mutable std::mutex m_storesLock;
    std::vector<std::shared_ptr<_ZVUndoStore>> m_undoStores;
    QHash<QString, std::shared_ptr<_ZVUndoStore>> m_storesByStoreID;

    // Guards the replaceable parts below.
    mutable std::mutex m_settingsLock;
    FreeSpaceSource m_freeSpaceSource;
    std::shared_ptr<ZVUndoStoreAlertPresenter> m_alertPresenter;
    WriteFaultInjector m_writeFaultInjector;

    // Last: it goes first, so its operations never outlive the fields above.
    platform::OperationQueue m_operationQueue;
};
