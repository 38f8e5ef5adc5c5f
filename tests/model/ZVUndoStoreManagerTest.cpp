/*
 * Saves byte blocks under string IDs and checks what the store answers, what lies in its session
 * folder and what comes back. A save can return before its block is written; the write's outcome
 * arrives through a callback, which SaveResults keeps under a lock. The tests therefore call
 * waitForStoreID before they look at results or count files. Restoring or removing an ID gives up
 * its hold on the block, and the file goes with the last hold. Faults come from an injected write
 * error, from altered or deleted files and from a missing folder.
 */
#include "model/ZVUndoStoreManager.h"

#include "UndoStoreTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace ZVUndoStoreManagerTest {

using undostoretest::blockFiles;
using undostoretest::RecordingPresenter;

namespace {

// The answers a store gave through its callbacks, by ID.
struct SaveResults {
    // Guards the map, because a callback may run on another thread than the test that reads the
    // results.
    std::mutex lock;
    std::map<QString, bool> stored;

    ZVUndoStoreManager::DidSaveCallback callbackFor(const QString& storeID)
    {
        // The ID is copied into the callback, as the caller's string may be gone by the time the
        // answer comes.
        return [this, storeID](bool wasStored) {
            std::lock_guard guard(lock);
            stored[storeID] = wasStored;
        };
    }
    // An empty optional means no answer yet, false means the write failed. Comparing the result
    // with true therefore also fails when the callback has not run.
    std::optional<bool> resultFor(const QString& storeID)
    {
        std::lock_guard guard(lock);
        const auto found = stored.find(storeID);
        return found == stored.end() ? std::nullopt : std::optional<bool>(found->second);
    }
};

// A store of its own over a fresh temporary folder, so file counts are its own.
class UndoStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        m_store = std::make_unique<ZVUndoStoreManager>(m_temporary.path());
        m_store->setAlertPresenter(m_presenter);
        // A fixed 1 TiB of free space, so a nearly full disk on the test machine raises no alert.
        m_store->setFreeSpaceSource([](const QString&) { return std::optional<std::uint64_t>(std::uint64_t(1) << 40); });
    }

    // Returns without waiting for the write. A test that needs the answer or the file has to call
    // waitForStoreID with the returned ID first.
    QString save(const QByteArray& data)
    {
        const QString storeID = m_store->uniqueStoreIDWithTag(QStringLiteral("undo"));
        m_store->saveData(data, storeID, m_results.callbackFor(storeID));
        return storeID;
    }

    QTemporaryDir m_temporary{QDir::tempPath() + QStringLiteral("/store-test-XXXXXX")};
    std::shared_ptr<RecordingPresenter> m_presenter = std::make_shared<RecordingPresenter>();
    std::unique_ptr<ZVUndoStoreManager> m_store;
    SaveResults m_results;
};

// The same length and seed give equal bytes in separate memory, which the sharing tests need. The
// seed moves the start of the pattern and i >> 9 shifts it by one every 512 bytes: with seed 1,
// byte 0 is 131 and byte 512 is (3584 + 131 + 1) & 0xFF = 132.
QByteArray patterned(qsizetype length, int seed)
{
    QByteArray data(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        data[i] = char((i * 7 + seed * 131 + (i >> 9)) & 0xFF);
    return data;
}

} // namespace

TEST_F(UndoStoreTest, SessionFolderIsPrivateAndNamedForTheProcess)
{
    const QString folder = m_store->sessionFolder();
    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Zanvora_%1_").arg(::getpid()))) << name.toStdString();
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: everything for the
    // owner, nothing for group and others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QString storeID = save(patterned(5000, 1));
    m_store->waitForStoreID(storeID);
    const QStringList files = blockFiles(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("ZV__"))) << files.front().toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(folder + QLatin1Char('/') + files.front()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(UndoStoreTest, SavedBytesComeBackOnceAndTheFileGoes)
{
    const QByteArray data = patterned(300000, 2);
    // fromRawData makes a QByteArray that points at the bytes of data without owning them, so data
    // has to stay alive and unchanged while the store may still read it. It lives to the end of
    // the test.
    const QString storeID = save(QByteArray::fromRawData(data.constData(), data.size()));
    m_store->waitForStoreID(storeID);
    EXPECT_EQ(m_results.resultFor(storeID), true);
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 1);

    platform::Error error;
    EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(storeID, &error), data);
    EXPECT_TRUE(error.isNull());
    EXPECT_TRUE(blockFiles(m_store->sessionFolder()).isEmpty());
    // Read back once: the ID is spent.
    EXPECT_TRUE(m_store->restoreAndReleaseDataForStoreID(storeID, &error).isNull());
}

TEST_F(UndoStoreTest, ReadingRightAfterSavingWaitsForTheWrite)
{
    const QByteArray data = patterned(4 << 20, 3);
    const QString storeID = save(data);
    // There is no waitForStoreID before this call: the restore itself has to wait until the 4 MiB
    // are complete.
    EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(storeID), data);
}

TEST_F(UndoStoreTest, EqualBlocksShareOneFileUntilTheLastIDGoes)
{
    const QByteArray first = patterned(100000, 4);
    const QByteArray second = patterned(100000, 4); // equal bytes, other memory
    const QString a = save(first);
    const QString b = save(second);
    // A block that matches in length alone must not be shared, or this ID would read back the
    // wrong bytes.
    const QString other = save(patterned(100000, 5)); // same length, other bytes
    for (const QString& id : {a, b, other})
        m_store->waitForStoreID(id);
    EXPECT_EQ(m_results.resultFor(b), true);
    // Three IDs but two blocks: a and b hold one together, other has its own.
    EXPECT_EQ(m_store->blockCount(), 2);
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 2);

    m_store->removeDataForStoreID(a);
    // b still holds the shared block, so giving up a must not delete the file. The restore of b
    // below is the last hold and does.
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 2);
    EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(b), first);
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 1);
    m_store->removeDataForStoreID(other);
    EXPECT_TRUE(blockFiles(m_store->sessionFolder()).isEmpty());
}

TEST_F(UndoStoreTest, SavingUnderALiveIDLetsTheOldBlockGo)
{
    const QString storeID = m_store->uniqueStoreIDWithTag(QStringLiteral("undo"));
    m_store->saveData(patterned(20000, 6), storeID, {});
    // The second save takes over the ID, and the block of the first loses its only hold. Both pass
    // an empty callback, so the outcome shows only in the counts and the bytes.
    m_store->saveData(patterned(20000, 7), storeID, {});
    m_store->waitForStoreID(storeID);
    EXPECT_EQ(m_store->blockCount(), 1);
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 1);
    EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(storeID), patterned(20000, 7));
}

TEST_F(UndoStoreTest, AnEmptyBlockIsAcceptedAndReadsBackAsNothing)
{
    const QString storeID = save(QByteArray());
    m_store->waitForStoreID(storeID);
    EXPECT_EQ(m_results.resultFor(storeID), true);
    platform::Error error;
    // The array is null here as it is after a failure; only the empty error tells the two apart.
    EXPECT_TRUE(m_store->restoreAndReleaseDataForStoreID(storeID, &error).isNull());
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(m_store->blockCount(), 0);
}

TEST_F(UndoStoreTest, IDsCarryTheirTagAndAreNeverReused)
{
    const QString first = m_store->uniqueStoreIDWithTag(QStringLiteral("selection"));
    const QString second = m_store->uniqueStoreIDWithTag(QStringLiteral("selection"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("ZV_selection_")));
    EXPECT_NE(first, second);
}

TEST_F(UndoStoreTest, LowDiskAlertBelowOneGibibyteOnly)
{
    // The limit itself, 1073741824 = 2^30 bytes, raises no alert; one byte less does.
    const struct {
        std::optional<std::uint64_t> freeBytes;
        bool alerts;
    } cases[] = {
        {std::uint64_t(1073741824), false},
        {std::uint64_t(1073741823), true},
        {std::uint64_t(0), true},
        {std::nullopt, false}, // unknown: no alert
    };
    for (const auto& testCase : cases) {
        // A new presenter for each case starts again with no alerts, so the expected count is 0 or
        // 1 and not a running total.
        auto presenter = std::make_shared<RecordingPresenter>();
        m_store->setAlertPresenter(presenter);
        m_store->setFreeSpaceSource([&](const QString& folder) {
            EXPECT_EQ(folder, m_store->sessionFolder());
            return testCase.freeBytes;
        });
        const QString storeID = save(patterned(64, 8));
        // Nothing waits between the save and this check: the free space is asked for and the alert
        // presented before saveData returns.
        ASSERT_EQ(presenter->alerts().size(), testCase.alerts ? 1u : 0u);
        if (testCase.alerts) {
            EXPECT_EQ(presenter->alerts()[0].title, QStringLiteral("Your startup disk is almost full."));
            EXPECT_EQ(presenter->alerts()[0].message,
                      QStringLiteral("You need to make more space available on your startup disk by deleting files. "
                                     "Otherwise Zanvora may not function correctly."));
            EXPECT_EQ(presenter->alerts()[0].button, QStringLiteral("OK"));
        }
        // The save goes on either way.
        EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(storeID), patterned(64, 8));
    }
}

TEST_F(UndoStoreTest, AFailedWriteIsReportedAndNeverShared)
{
    // The injector returns the errno value that the write is to fail with, here that of a full
    // disk.
    m_store->setWriteFaultInjectorForTesting([](std::uint64_t) { return ENOSPC; });
    const QByteArray data = patterned(50000, 9);
    const QString failed = save(data);
    m_store->waitForStoreID(failed);
    EXPECT_EQ(m_results.resultFor(failed), false);
    EXPECT_TRUE(blockFiles(m_store->sessionFolder()).isEmpty()); // nothing half-written is left

    // The disk has room again: equal bytes get a block of their own.
    m_store->setWriteFaultInjectorForTesting({});
    // The failed ID has not been released yet. Joining its block would pass the old failure on to
    // this save, although the disk now has room.
    const QString later = save(data);
    m_store->waitForStoreID(later);
    EXPECT_EQ(m_results.resultFor(later), true);
    EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(later), data);

    platform::Error error;
    // The failed ID remembers why its write failed: the read error carries the text for ENOSPC,
    // not that of a file that cannot be found.
    EXPECT_TRUE(m_store->restoreAndReleaseDataForStoreID(failed, &error).isNull());
    EXPECT_EQ(error.domain(), ZVUndoStoreErrorDomain);
    EXPECT_EQ(error.code(), ZVUndoStoreReadFailedError);
    EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << error.localizedFailureReason().toStdString();
}

TEST_F(UndoStoreTest, ABlockJoinedWhileItsWriteFailsFailsForEveryID)
{
    // The first write waits inside the injector until the second save has
    // joined its block, then fails.
    std::mutex lock;
    std::condition_variable changed;
    bool mayFail = false;
    // The injector uses three locals by reference, so it has to be taken out again before the test
    // returns.
    m_store->setWriteFaultInjectorForTesting([&](std::uint64_t) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return mayFail; });
        return ENOSPC;
    });
    const QByteArray data = patterned(70000, 10);
    const QString first = save(data);
    // The first block is registered before the joiner looks for it.
    for (const auto& operation : m_store->operationQueue().operationsWithUserValue(first))
        operation->waitUntilFinished();
    const QString joiner = save(data);
    // The joiner's check has ended once its operation has; the write is still held.
    for (const auto& operation : m_store->operationQueue().operationsWithUserValue(joiner))
        operation->waitUntilFinished();
    // EXPECT and not ASSERT: returning early would leave the write waiting for a mayFail that
    // nobody sets any more.
    EXPECT_EQ(m_store->blockCount(), 1);
    // Joining a block gives no answer by itself; the joiner learns the outcome together with the
    // first ID.
    EXPECT_FALSE(m_results.resultFor(joiner).has_value());
    {
        // Changing the flag under the lock keeps the waiting write from missing the wake-up
        // between its check and its sleep.
        std::lock_guard guard(lock);
        mayFail = true;
    }
    changed.notify_all();
    m_store->waitForStoreID(joiner);
    EXPECT_EQ(m_results.resultFor(first), false);
    EXPECT_EQ(m_results.resultFor(joiner), false);
    m_store->setWriteFaultInjectorForTesting({});
}

TEST_F(UndoStoreTest, ADamagedOrMissingFileIsAnErrorNotWrongBytes)
{
    const QByteArray data = patterned(200000, 11);
    const QString damaged = save(data);
    const QString missing = save(patterned(200000, 12));
    m_store->waitForStoreID(damaged);
    m_store->waitForStoreID(missing);
    const QStringList files = blockFiles(m_store->sessionFolder());
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files) {
        QFile file(m_store->sessionFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The XOR always changes the byte, and the length stays the same, so a look at the file
        // size cannot reveal the damage.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        file.seek(0);
        file.write(bytes);
    }
    // Both files are damaged now; one of them also goes away.
    QFile::remove(m_store->sessionFolder() + QLatin1Char('/') + files.front());

    for (const QString& storeID : {damaged, missing}) {
        platform::Error error;
        EXPECT_TRUE(m_store->restoreAndReleaseDataForStoreID(storeID, &error).isNull());
        EXPECT_EQ(error.code(), ZVUndoStoreReadFailedError);
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    }
    // A failed restore releases its block too, so damaged blocks do not pile up in the store.
    EXPECT_EQ(m_store->blockCount(), 0);
}

TEST_F(UndoStoreTest, ARemovedFolderFailsWritesAndReadsClearly)
{
    const QString stored = save(patterned(30000, 13));
    m_store->waitForStoreID(stored);
    ASSERT_TRUE(QDir(m_store->sessionFolder()).removeRecursively());

    const QString unwritten = save(patterned(30000, 14));
    m_store->waitForStoreID(unwritten);
    EXPECT_EQ(m_results.resultFor(unwritten), false);
    // One ID was written and then lost its file, the other never got one. Both have to report
    // ENOENT, the reason from the system, and not just a general failure.
    for (const QString& storeID : {stored, unwritten}) {
        platform::Error error;
        EXPECT_TRUE(m_store->restoreAndReleaseDataForStoreID(storeID, &error).isNull());
        EXPECT_EQ(error.domain(), ZVUndoStoreErrorDomain);
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
            << error.localizedFailureReason().toStdString();
    }
}

TEST(UndoStoreWithoutFolder, EveryWriteFailsWithTheReason)
{
    ZVUndoStoreManager store(zvtest::isolatedRoot() + QStringLiteral("/no/such/folder"));
    // The store can still be constructed and used when its folder cannot be made; an empty path is
    // the sign.
    EXPECT_TRUE(store.sessionFolder().isEmpty());
    // Atomic because the callback may run on another thread; -1 stands for no answer yet.
    std::atomic<int> answer{-1};
    const QString storeID = store.uniqueStoreIDWithTag(QStringLiteral("undo"));
    store.setFreeSpaceSource([](const QString&) { return std::optional<std::uint64_t>(); });
    store.saveData(patterned(100, 15), storeID, [&](bool stored) { answer = stored ? 1 : 0; });
    store.waitForStoreID(storeID);
    EXPECT_EQ(answer.load(), 0);
    platform::Error error;
    EXPECT_TRUE(store.restoreAndReleaseDataForStoreID(storeID, &error).isNull());
    EXPECT_EQ(error.code(), ZVUndoStoreReadFailedError);
}

TEST_F(UndoStoreTest, ManySavesAndRemovesOfFewPayloadsKeepOneFilePerLiveBlock)
{
    const QByteArray payloads[] = {patterned(40000, 20), patterned(40000, 21), patterned(12345, 22)};
    std::vector<std::pair<QString, int>> live;
    for (int round = 0; round < 60; ++round) {
        const int which = round % 3;
        live.emplace_back(save(payloads[which]), which);
        // Every fourth round drops the oldest ID, perhaps while its write is still under way. Over
        // 60 rounds that is 15 removals, the first 15 saves, which leaves 15 IDs for each of the
        // three payloads.
        if (round % 4 == 3) {
            m_store->removeDataForStoreID(live.front().first);
            live.erase(live.begin());
        }
    }
    for (const auto& [storeID, which] : live)
        m_store->waitForStoreID(storeID);
    // The 45 remaining IDs share three files, one for each payload.
    EXPECT_EQ(blockFiles(m_store->sessionFolder()).size(), 3);
    for (const auto& [storeID, which] : live)
        EXPECT_EQ(m_store->restoreAndReleaseDataForStoreID(storeID), payloads[which]);
    EXPECT_TRUE(blockFiles(m_store->sessionFolder()).isEmpty());
}

}  // namespace ZVUndoStoreManagerTest
