/*
 * Takes byte blocks in on the main thread, shares or writes them on a queue, and hands them back
 * on request. A save queues a main operation tagged with the store ID; that operation joins an
 * equal block, or makes a new one and schedules a second operation that writes it. Waiting follows
 * the same two steps in that order, since the block can be looked up only after the first has
 * ended. m_undoStores holds the blocks and m_storesByStoreID maps IDs to them; both change
 * together under m_storesLock. Restoring waits, reads the bytes and then removes the ID.
 */
#include "model/ZVUndoStoreManager.h"

#include "imagelib/ZVILHash.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <limits>

namespace {

// Set when the shared store is made, so exists() and flushUndoFolder() can look for it without
// making one.
std::atomic<ZVUndoStoreManager*> g_sharedManager{nullptr};

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

std::optional<std::uint64_t> fileSystemFreeSpace(const QString& folder)
{
    return ZVUndoStoreFolder::freeSpaceAtPath(folder);
}

} // namespace

ZVUndoStoreManager* ZVUndoStoreManager::sharedUndoStoreManager()
{
    static ZVUndoStoreManager* manager = [] {
        auto* made = new ZVUndoStoreManager(QDir::tempPath());
        g_sharedManager.store(made);
        return made;
    }();
    return manager;
}

bool ZVUndoStoreManager::exists()
{
    return g_sharedManager.load() != nullptr;
}

// m_folderError is declared ahead of m_folder in the class, so it is already constructed when
// create() gets its address; swapping the two declarations would break this.
ZVUndoStoreManager::ZVUndoStoreManager(const QString& temporaryFolder)
    : m_folder(ZVUndoStoreFolder::create(temporaryFolder, &m_folderError))
    , m_freeSpaceSource(fileSystemFreeSpace)
    , m_alertPresenter(std::make_shared<ZVLoggingUndoStoreAlertPresenter>())
{
    if (m_folder.path().isEmpty())
        ZV_LOG(QStringLiteral("%1 %2").arg(m_folderError.localizedDescription(), m_folderError.localizedFailureReason()));
}

// Queued operations use this object and its folder, so they have to end before the folder is
// deleted.
ZVUndoStoreManager::~ZVUndoStoreManager()
{
    m_operationQueue.waitUntilAllOperationsAreFinished();
    m_folder.remove();
}

QString ZVUndoStoreManager::sessionFolder() const
{
    return m_folder.path();
}

QString ZVUndoStoreManager::sessionUndoFolder()
{
    return sharedUndoStoreManager()->sessionFolder();
}

void ZVUndoStoreManager::flushUndoFolder()
{
    ZVUndoStoreManager* manager = g_sharedManager.load();
    if (manager)
        manager->m_folder.remove();
}

void ZVUndoStoreManager::removeLeftoverUndoFolders()
{
    ZVUndoStoreFolder::removeLeftoverSessionFolders(QDir::tempPath());
}

platform::OperationQueue& ZVUndoStoreManager::sharedUndoStoreOperationQueue()
{
    return sharedUndoStoreManager()->operationQueue();
}

QString ZVUndoStoreManager::uniqueStoreID()
{
    return sharedUndoStoreManager()->uniqueStoreIDWithTag(QStringLiteral("undo"));
}

// The ID is checked against the index but not entered there; that happens when a save under it
// reaches the queue thread.
QString ZVUndoStoreManager::uniqueStoreIDWithTag(const QString& tag)
{
    std::lock_guard lock(m_storesLock);
    QString storeID;
    do {
        storeID = QStringLiteral("ZV_%1_%2_%3")
                      .arg(tag, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                      .arg(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max()));
    } while (m_storesByStoreID.contains(storeID));
    return storeID;
}

// Saving.

void ZVUndoStoreManager::saveData(const QByteArray& data, const QString& storeID, DidSaveCallback didSave)
{
    ZV_ASSERT(isMainThread(), "Undo Store manager save data called NOT from main thread");
    warnIfDiskSpaceIsLow();
    // Waits for an earlier save under the same ID and releases its block. Without this the insert
    // on the queue thread would overwrite the index entry while the old block still listed the ID,
    // and that block would stay in the set.
    removeDataForStoreID(storeID);

    // The block needs its own operation, which the write will depend on.
    auto operationSlot = std::make_shared<std::weak_ptr<platform::Operation>>();
    // The slot is weak because an operation holding a strong pointer to itself through its own
    // block would keep itself alive. It is filled before the operation is queued, so the block
    // finds it set when it runs.
    auto mainOperation =
        platform::Operation::withBlock([this, data, storeID, didSave = std::move(didSave), operationSlot]() mutable {
            _saveDataThreadWithInfo(data, storeID, std::move(didSave), operationSlot->lock());
        });
    *operationSlot = mainOperation;
    // Waiting for the ID finds the operation by it.
    mainOperation->setUserValue(storeID);
    m_operationQueue.addOperation(mainOperation);
}

void ZVUndoStoreManager::warnIfDiskSpaceIsLow()
{
    // Copied out so that neither runs under m_settingsLock: a presenter that called
    // alertPresenter() from inside runAlert() would otherwise lock the same mutex twice.
    FreeSpaceSource source;
    std::shared_ptr<ZVUndoStoreAlertPresenter> presenter;
    {
        std::lock_guard lock(m_settingsLock);
        source = m_freeSpaceSource;
        presenter = m_alertPresenter;
    }
    const auto freeSpace = source(sessionFolder());
    // The limit itself is enough: 1073741824 free bytes pass quietly, 1073741823 bring the alert.
    // The save goes ahead either way.
    if (!freeSpace || *freeSpace >= kLowDiskSpaceLimit)
        return;
    // Shown as written, not translated.
    presenter->runAlert(QStringLiteral("Your startup disk is almost full."),
                        QStringLiteral("You need to make more space available on your startup disk by deleting "
                                       "files. Otherwise Zanvora may not function correctly."),
                        QStringLiteral("OK"));
}

// On a queue thread: joins an equal block, or makes a new one and schedules
// its write.
void ZVUndoStoreManager::_saveDataThreadWithInfo(const QByteArray& data, const QString& storeID,
                                                 DidSaveCallback didSave,
                                                 const std::shared_ptr<platform::Operation>& mainOperation)
{
    const auto length = std::uint64_t(data.size());
    const imagelib::Checksum128 hashKey =
        ZVILHash::sharedInstance()->imageLibComputeChecksum128ForData(data.constData(), std::size_t(length));

    // One check at a time, so equal bytes saved together still end in one
    // block; the checksum above is what takes time, and it runs outside.
    std::lock_guard deduplicating(m_deduplicationLock);
    // Shared pointers, so a candidate and its file outlive the lock even if its last ID is removed
    // during the comparison.
    std::vector<std::shared_ptr<_ZVUndoStore>> candidates;
    {
        std::lock_guard lock(m_storesLock);
        for (const auto& store : m_undoStores) {
            if (store->dataLength() == length && store->hashKey() == hashKey)
                candidates.push_back(store);
        }
    }
    // The bytes are compared outside the set's lock; the join below checks
    // again, under it, that the block has not gone meanwhile.
    for (const auto& candidate : candidates) {
        if (!candidate->hasSameBytes(data.constData(), length))
            continue;
        _ZVUndoStore::JoinResult joined = _ZVUndoStore::JoinResult::Refused;
        {
            std::lock_guard lock(m_storesLock);
            // Joining and indexing happen under one lock, so a removal sees both or neither.
            // didSave is passed as a copy because a refusal leaves it needed for the next
            // candidate or for a new block.
            joined = candidate->joinByStoreID(storeID, didSave);
            if (joined != _ZVUndoStore::JoinResult::Refused)
                m_storesByStoreID.insert(storeID, candidate);
        }
        // Bytes already on disk have no write left to report them, so the callback is called here,
        // after the set's lock is released. For a pending join the writer calls it.
        if (joined == _ZVUndoStore::JoinResult::JoinedStored && didSave)
            didSave(true);
        if (joined != _ZVUndoStore::JoinResult::Refused)
            return;
    }

    WriteFaultInjector injector;
    {
        std::lock_guard lock(m_settingsLock);
        injector = m_writeFaultInjector;
    }
    // The block is listed before its saveData() sets the pending bytes. m_deduplicationLock, held
    // to the end of the function, keeps another check from comparing with it in between.
    auto store = std::make_shared<_ZVUndoStore>(length, hashKey);
    {
        std::lock_guard lock(m_storesLock);
        store->retainByStoreID(storeID);
        m_undoStores.push_back(store);
        m_storesByStoreID.insert(storeID, store);
    }
    // Without a folder the write fails, and says so.
    store->saveData(data, mainOperation, m_operationQueue, m_folder, std::move(injector), std::move(didSave));
}

// Waiting and reading back.

void ZVUndoStoreManager::_waitForMainOperationStoreID(const QString& storeID)
{
    for (const auto& operation : m_operationQueue.operationsWithUserValue(storeID))
        operation->waitUntilFinished();
}

std::shared_ptr<_ZVUndoStore> ZVUndoStoreManager::_undoStoreForStoreID(const QString& storeID) const
{
    std::lock_guard lock(m_storesLock);
    return m_storesByStoreID.value(storeID);
}

void ZVUndoStoreManager::waitForStoreID(const QString& storeID)
{
    // No lock is held while waiting: the queue threads need the set's.
    _waitForMainOperationStoreID(storeID);
    if (const auto store = _undoStoreForStoreID(storeID))
        store->waitUntilFinished();
}

QByteArray ZVUndoStoreManager::restoreAndReleaseDataForStoreID(const QString& storeID, platform::Error* error)
{
    waitForStoreID(storeID);
    const auto store = _undoStoreForStoreID(storeID);
    if (!store || store->dataLength() == 0) {
        removeDataForStoreID(storeID);
        return {};
    }
    if (store->dataLength() > std::uint64_t(std::numeric_limits<qsizetype>::max())) {
        removeDataForStoreID(storeID);
        return {};
    }
    QByteArray data(qsizetype(store->dataLength()), Qt::Uninitialized);
    if (!restoreAndReleaseDataForStoreID(storeID, data.data(), store->dataLength(), error))
        return {};
    return data;
}

bool ZVUndoStoreManager::restoreAndReleaseDataForStoreID(const QString& storeID, void* destination,
                                                         std::uint64_t length, platform::Error* error)
{
    ZV_ASSERT(isMainThread(), "Undo Store manager restore and release data called NOT from main thread");
    waitForStoreID(storeID);
    bool restored = false;
    {
        // Taken only after the wait. getRetainedSavedData() waits again inside it, but the write
        // has ended by then, and queue threads do not take this lock.
        std::lock_guard lock(m_managerLock);
        if (const auto store = _undoStoreForStoreID(storeID)) {
            restored = store->getRetainedSavedData(destination, length, error);
        } else if (error) {
            *error = platform::Error(
                ZVUndoStoreErrorDomain, ZVUndoStoreBlockMissingError,
                {{platform::Error::LocalizedDescriptionKey,
                  ZVLocalizedString("Stored pixels could not be read back from the temporary folder.")},
                 {platform::Error::LocalizedFailureReasonKey, ZVLocalizedString("Nothing is stored under %1.").arg(storeID)}});
        }
    }
    // Read or not, the ID is spent.
    removeDataForStoreID(storeID);
    return restored;
}

void ZVUndoStoreManager::removeDataForStoreID(const QString& storeID)
{
    // A save still queued has not indexed its ID yet; without the wait the lookup would miss it
    // and the block would appear after the removal.
    waitForStoreID(storeID);
    std::shared_ptr<_ZVUndoStore> gone;
    {
        std::lock_guard lock(m_storesLock);
        const auto found = m_storesByStoreID.find(storeID);
        if (found == m_storesByStoreID.end())
            return;
        const std::shared_ptr<_ZVUndoStore> store = found.value();
        m_storesByStoreID.erase(found);
        // With IDs A and B on one block, removing A answers false and the block stays; removing B
        // answers true and the block leaves the set.
        if (store->releaseByStoreID(storeID)) {
            std::erase(m_undoStores, store);
            // Carries the reference out of the scope, so that the destructor's unlink does not run
            // under m_storesLock.
            gone = store;
        }
    }
    // The file goes with the last reference, outside the lock.
    gone.reset();
}

// Settings.

void ZVUndoStoreManager::setFreeSpaceSource(FreeSpaceSource source)
{
    std::lock_guard lock(m_settingsLock);
    m_freeSpaceSource = source ? std::move(source) : FreeSpaceSource(fileSystemFreeSpace);
}

std::shared_ptr<ZVUndoStoreAlertPresenter>
ZVUndoStoreManager::setAlertPresenter(std::shared_ptr<ZVUndoStoreAlertPresenter> presenter)
{
    std::lock_guard lock(m_settingsLock);
    auto previous = std::move(m_alertPresenter);
    m_alertPresenter = presenter ? std::move(presenter) : std::make_shared<ZVLoggingUndoStoreAlertPresenter>();
    return previous;
}

std::shared_ptr<ZVUndoStoreAlertPresenter> ZVUndoStoreManager::alertPresenter() const
{
    std::lock_guard lock(m_settingsLock);
    return m_alertPresenter;
}

void ZVUndoStoreManager::presentErrorAtEndOfTurn(const platform::Error& error)
{
    // After the undo group's own end-of-turn action.
    constexpr int presentErrorOrder = 400000;
    ZV_LOG(QStringLiteral("%1 %2").arg(error.localizedDescription(), error.localizedFailureReason()));
    // The error is copied because the caller's may be gone by then. The lambda does not capture
    // this; it asks the shared store for the presenter set at that moment, whichever manager was
    // called.
    platform::RunLoop::performAtEndOfTurn(presentErrorOrder, [error] {
        sharedUndoStoreManager()->alertPresenter()->presentError(error);
    });
}

void ZVUndoStoreManager::setWriteFaultInjectorForTesting(WriteFaultInjector injector)
{
    std::lock_guard lock(m_settingsLock);
    m_writeFaultInjector = std::move(injector);
}

int ZVUndoStoreManager::blockCount() const
{
    std::lock_guard lock(m_storesLock);
    // Three IDs sharing one block count as 1, and a block whose write failed still counts until
    // its IDs are removed.
    return int(m_undoStores.size());
}
