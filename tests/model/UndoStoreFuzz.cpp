// Seeded random runs of the undo store and the pixels holders' paging with
// injected write failures and damaged or deleted block files, and of the block
// file reader on damaged frames. Built and run under AddressSanitizer.
//
// What must hold whatever happens: bytes come back exact or not at all (with
// an error); a block reported stored and left alone comes back; nothing is
// left on disk once every ID is gone.

#include "UndoStoreTestSupport.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoStoreBlockCodec.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace UndoStoreFuzz {

using undostoretest::blockFiles;
using undostoretest::RecordingPresenter;

namespace {

// Builds the same bytes each time for the same index, so a test can keep the index and rebuild the
// expected data later. The index must be from 0 to kPayloads - 1.
QByteArray payload(int which)
{
    // Lengths from empty to several blocks of the file format, some equal.
    static const qsizetype lengths[] = {0, 1, 4096, 4096, 1 << 20, (3 << 20) + 7};
    QByteArray bytes(lengths[which], Qt::Uninitialized);
    std::mt19937 random(unsigned(which / 2)); // 2 and 3 are equal
    // Every third byte is random and the rest change slowly, so the data has both noisy and
    // repetitive parts. Between 1024 and 1535, for example, the bytes that are not random hold 2.
    // The loop writes every byte, which the uninitialized array needs.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 3 == 0 ? random() : i / 512);
    return bytes;
}

// Must equal the number of entries in the lengths table, as payload indexes it unchecked.
constexpr int kPayloads = 6;

// Deletes one file or changes one byte in it, with even odds, and does nothing if the folder is
// empty. Callers first wait for the store's queue, so that no write is under way on the file
// picked here.
void damageOneFile(const QString& folder, std::mt19937& random)
{
    const QStringList files = blockFiles(folder);
    if (files.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + files[int(random() % std::uint32_t(files.size()))];
    if (random() % 2 == 0) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    // The XOR value runs from 1 to 255 and is never 0, so the byte really changes.
    bytes[qsizetype(random() % std::uint32_t(bytes.size()))] ^= char(1 + random() % 255);
    // Reading left the position at the end. Without the seek the damaged bytes would be appended
    // and the original ones kept in front.
    file.seek(0);
    file.write(bytes);
}

} // namespace

TEST(UndoStoreFuzz, SavesRemovesReadsWithFaultsNeverAnswerWrongBytes)
{
    // Each seed gets its own folder and store, so nothing carries over from one run to the next,
    // and the failure messages name the seed to repeat.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        QTemporaryDir temporary;
        ZVUndoStoreManager store(temporary.path());
        store.setAlertPresenter(std::make_shared<RecordingPresenter>());
        std::mt19937 random(seed);
        // The fault generator is changed by each call, so calls from different threads have to
        // take turns.
        std::mutex injectorLock;
        std::mt19937 faults(seed * 7919);
        store.setWriteFaultInjectorForTesting([&](std::uint64_t) {
            std::lock_guard lock(injectorLock);
            // On average one write in five fails as if the disk were full; 0 lets the write go
            // ahead.
            return faults() % 5 == 0 ? ENOSPC : 0;
        });
        store.setFreeSpaceSource([&](const QString&) {
            // Answers 2^29, 2^30 or 2^31 at random, so the free space reported changes from one
            // question to the next.
            return std::optional<std::uint64_t>(std::uint64_t(1) << 29 << (random() % 3));
        });

        struct Saved {
            int payload;
            bool damaged = false;
        };
        // What the store should hold at this point: for each ID, the payload saved last and
        // whether a file was damaged since. The checks below compare the store with this map.
        std::map<QString, Saved> live;
        // The completion callbacks and the loop both use answers, so each access takes this lock.
        std::mutex answersLock;
        std::map<QString, bool> answers;
        // Needs a non-empty map, since it divides by its size. The first branch of the loop takes
        // every step on which the map is empty.
        const auto anyLive = [&] {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            return it->first;
        };

        for (int step = 0; step < 150; ++step) {
            // Out of ten draws, 0 to 3 save, 4 and 5 remove, 6 to 8 read back and 9 damages a
            // file.
            const unsigned action = random() % 10;
            if (action < 4 || live.empty()) {
                // Action 0 saves again under an ID already in use, which covers replacing data;
                // the other saves take a new ID.
                const QString storeID = (action == 0 && !live.empty()) ? anyLive()
                                                                       : store.uniqueStoreIDWithTag("fuzz");
                const int which = int(random() % kPayloads);
                {
                    std::lock_guard lock(answersLock);
                    // Forgets the answer to an earlier save under this ID, which would otherwise
                    // be found when the ID is read back.
                    answers.erase(storeID);
                }
                // The ID is captured by value because the callback may run after this step's
                // variables are gone.
                store.saveData(payload(which), storeID, [&, storeID](bool stored) {
                    std::lock_guard lock(answersLock);
                    answers[storeID] = stored;
                });
                // A new entry also resets the damaged flag, so data saved after the damage is held
                // to the strict check again.
                live[storeID] = {which};
            } else if (action < 6) {
                const QString storeID = anyLive();
                // There is no wait before this, so a removal may come while the save of the same
                // ID is still running.
                store.removeDataForStoreID(storeID);
                live.erase(storeID);
            } else if (action < 9) {
                const QString storeID = anyLive();
                // The answer has to be in before it is read; the assertion below relies on this
                // wait.
                store.waitForStoreID(storeID);
                bool stored = false;
                {
                    std::lock_guard lock(answersLock);
                    ASSERT_TRUE(answers.count(storeID)) << "seed " << seed << " step " << step;
                    stored = answers[storeID];
                }
                platform::Error error;
                const QByteArray back = store.restoreAndReleaseDataForStoreID(storeID, &error);
                const QByteArray expected = payload(live[storeID].payload);
                // Bytes that come back must match exactly. A null result is accepted without an
                // error for an empty payload; for any other it is accepted if the save reported
                // failure or a file was damaged since.
                if (!back.isNull())
                    EXPECT_EQ(back, expected) << "seed " << seed << " step " << step;
                else if (expected.isEmpty())
                    EXPECT_TRUE(error.isNull());
                else
                    EXPECT_TRUE(!stored || live[storeID].damaged) << "seed " << seed << " step " << step;
                // Lost data must also come with an error.
                if (back.isNull() && !expected.isEmpty())
                    EXPECT_FALSE(error.isNull());
                // Reading back released the ID, so it must not be picked again.
                live.erase(storeID);
            } else {
                store.operationQueue().waitUntilAllOperationsAreFinished();
                damageOneFile(store.sessionFolder(), random);
                // Which IDs share the file is the store's business: all may be hit.
                for (auto& [storeID, saved] : live)
                    saved.damaged = true;
            }
        }
        for (const auto& [storeID, saved] : live)
            store.removeDataForStoreID(storeID);
        // With every ID removed or released, neither a block nor a file may remain, even after
        // failed writes and damage.
        EXPECT_EQ(store.blockCount(), 0);
        EXPECT_TRUE(blockFiles(store.sessionFolder()).isEmpty()) << "seed " << seed;
    }
}

TEST(UndoStoreFuzz, PagingWithFaultsKeepsOrReportsEveryPixel)
{
    // The holders below are not given a store, so the test works on the shared one and has to put
    // its settings back at the end.
    auto& store = *ZVUndoStoreManager::sharedUndoStoreManager();
    auto presenter = std::make_shared<RecordingPresenter>();
    const auto previous = store.setAlertPresenter(presenter);
    std::mt19937 random(99);
    std::mutex injectorLock;
    std::mt19937 faults(1234);
    store.setWriteFaultInjectorForTesting([&](std::uint64_t) {
        std::lock_guard lock(injectorLock);
        return faults() % 4 == 0 ? EIO : 0;
    });

    for (int round = 0; round < 40; ++round) {
        const std::size_t width = 1 + random() % 300;
        const std::size_t height = 1 + random() % 200;
        auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        // Fills whole rows, any padding included, because the later comparison covers rowBytes
        // times height. Adding the round makes the contents differ between rounds.
        for (std::size_t i = 0; i < buffer->rowBytes() * height; ++i)
            bytes[i] = std::uint8_t(i * 13 + round);
        // This constructor copies the bytes, so they outlive the buffer released below.
        const QByteArray before(static_cast<const char*>(buffer->bytes()), qsizetype(buffer->rowBytes() * height));
        auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
        // Drops the test's own reference, so that it does not keep the pixels in memory while the
        // holder pages them out.
        buffer.reset();

        const std::size_t errorsBefore = presenter->errors().size();
        holder->turnIntoFaultIfNeeded();
        // Every third round damages a file on top of the injected write failures. The wait makes
        // sure the paged-out block has been written or has failed first.
        if (round % 3 == 0) {
            store.operationQueue().waitUntilAllOperationsAreFinished();
            damageOneFile(store.sessionFolder(), random);
        }
        const auto back = holder->_imageBuffer();
        // A buffer of the right width must come back even when the pixels were lost; the loss
        // shows in the contents and in the error count.
        ASSERT_TRUE(back);
        ASSERT_EQ(back->bufferWidth(), width);
        // Runs what is still queued on the run loop, so that an error reported that way is counted
        // below.
        platform::RunLoop::runPendingActionsForTesting();
        const QByteArray after(static_cast<const char*>(back->bytes()), qsizetype(back->rowBytes() * height));
        // Changed pixels must have been reported by exactly one error. Unchanged pixels put no
        // condition on the count.
        if (after != before)
            EXPECT_EQ(presenter->errors().size(), errorsBefore + 1) << "round " << round;
    }
    // The injector refers to local variables of this test, so it has to be removed from the shared
    // store before they go.
    store.setWriteFaultInjectorForTesting({});
    store.setAlertPresenter(previous);
}

TEST(UndoStoreFuzz, DamagedFramesAreRefusedNotReadPast)
{
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        // From 0 to one byte less than 3 MiB, so empty frames are possible too.
        const std::size_t length = random() % (3u << 20);
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = std::uint8_t(i % 7 == 0 ? random() : i >> 10);
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fuzz-frame-XXXXXX"));
        ASSERT_TRUE(file.open());
        int systemError = 0;
        ASSERT_TRUE(ZVUndoStoreBlockCodec::writeFrame(file.handle(), bytes.data(), length, &systemError));
        file.seek(0);
        QByteArray frame = file.readAll();

        // A few flipped bytes, cut or lengthened.
        switch (random() % 3) {
        case 0:
            // Two flips can hit the same byte and cancel out, which is why a successful read is
            // allowed below as long as the bytes are right.
            for (unsigned flips = 1 + random() % 4; flips > 0; --flips)
                frame[qsizetype(random() % std::uint32_t(frame.size()))] ^= char(1 + random() % 255);
            break;
        // The new length is below the old one, so at least one byte is lost.
        case 1: frame.truncate(qsizetype(random() % std::uint32_t(frame.size()))); break;
        // The index lies before the end, so the inserted byte shifts at least one byte of the
        // frame.
        default: frame.insert(qsizetype(random() % std::uint32_t(frame.size())), char(random())); break;
        }
        file.resize(0);
        // Truncating does not move the position back. Writing from the old position would leave a
        // gap of zeros before the frame.
        file.seek(0);
        file.write(frame);
        // The codec reads through the file descriptor and would not see bytes still in QFile's
        // buffer.
        file.flush();
        // Sized to exactly the original length, so that AddressSanitizer catches a write beyond
        // it.
        std::vector<std::uint8_t> back(length);
        QString reason;
        if (ZVUndoStoreBlockCodec::readFrame(file.handle(), back.data(), length, &reason))
            EXPECT_EQ(back, bytes) << "round " << round;
        else
            EXPECT_FALSE(reason.isEmpty());
    }
}

}  // namespace UndoStoreFuzz
