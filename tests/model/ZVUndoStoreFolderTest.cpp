/*
 * Checks how session folders are named, filled and swept, using real folders and real processes.
 * The sweep decides by the process ID in a folder's name, so the helpers supply IDs in each state:
 * WaitingProcess keeps one alive under a chosen name, and endedProcessID() gives one whose process
 * is gone. The sweep test puts folders, links and a plain file side by side under one root, runs
 * the sweep once and then looks at what is left. The waiting processes have to live until the
 * sweep is over.
 */
#include "model/ZVUndoStoreFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <limits>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZVUndoStoreFolderTest {

namespace {

// A child process that waits, under the given name, until killed.
class WaitingProcess {
public:
    explicit WaitingProcess(const char* name)
    {
        // The pipe is a handshake: the constructor blocks in read until the child has set its name
        // and written one byte.
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        // The child never leaves this constructor. It stays in the pause loop, so no test code or
        // destructor runs twice.
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls in the child of a threaded process.
            if (name)
                ::prctl(PR_SET_NAME, name, 0, 0, 0);
            const char named = 1;
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &named, 1);
            for (;;)
                ::pause();
        }
        // Named before the test looks at it.
        char named = 0;
        if (m_pid > 0)
            [[maybe_unused]] const ssize_t heard = ::read(ready[0], &named, 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~WaitingProcess()
    {
        // The check matters: m_pid is -1 when the pipe or the fork failed, and kill(-1, SIGKILL)
        // would reach every process the user may signal. waitpid then reaps the child, so no
        // zombie stays behind.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and reap the same ID a second time, when it may already belong to another
    // process.
    WaitingProcess(const WaitingProcess&) = delete;
    WaitingProcess& operator=(const WaitingProcess&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// The ID of a process that has ended and been reaped.
pid_t endedProcessID()
{
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice.
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// The ASSERT macros return from the function they stand in, which therefore has to be void; a
// failure here ends the helper, not the calling test.
void makeFolderWithFile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    QFile file(path + QStringLiteral("/ZV__1.000000_1"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("block");
}

} // namespace

TEST(ZVUndoStoreFolder, ProcessIDIsTheDigitsAfterThePrefix)
{
    // No digits give 0, a doubled prefix is passed over, and a number beyond 18446744073709551615
    // is held at that limit instead of wrapping round to a small ID that could be in use.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"Zanvora_4711_815", 4711},
        {"Zanvora_4711_aB3xYz", 4711},
        {"Zanvora_", 0},
        {"Zanvora_abc", 0},
        {"Zanvora_Zanvora_12_3", 12},
        {"Zanvora_99999999999999999999999", std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& [name, processID] : cases)
        EXPECT_EQ(ZVUndoStoreFolder::processIDFromFolderName(QString::fromLatin1(name)), processID) << name;
}

TEST(ZVUndoStoreFolder, BlockFilesAreNewEachTimeAndFailClearlyWithoutTheFolder)
{
    QTemporaryDir temporary;
    platform::Error error;
    const ZVUndoStoreFolder folder = ZVUndoStoreFolder::create(temporary.path(), &error);
    ASSERT_FALSE(folder.path().isEmpty());
    QString first;
    QString second;
    // The result is an open descriptor that the caller has to close; a negative value means
    // failure, with the cause in error.
    const int a = folder.createBlockFile(&first, &error);
    const int b = folder.createBlockFile(&second, &error);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    ::close(a);
    ::close(b);

    folder.remove();
    // The object still knows its path after remove(), so the next call tries to create a file in a
    // folder that is gone.
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    EXPECT_LT(folder.createBlockFile(&first, &error), 0);
    EXPECT_EQ(error.code(), ZVUndoStoreWriteFailedError);
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
}

TEST(ZVUndoStoreFolder, QuitSweepsOnlyOwnRealFoldersOfEndedSessions)
{
    QTemporaryDir temporary;
    QTemporaryDir outside;
    const QString root = temporary.path() + QLatin1Char('/');
    const pid_t ended = endedProcessID();
    WaitingProcess runningSession("zanvora");
    // Without a name of its own the child keeps the one it inherited from the test process.
    WaitingProcess reusedID(nullptr); // a running process of another name
    ASSERT_GT(runningSession.pid(), 0);
    ASSERT_GT(reusedID.pid(), 0);
    makeFolderWithFile(outside.path() + QStringLiteral("/kept"));

    const QString crashed = root + QStringLiteral("Zanvora_%1_1").arg(ended);
    const QString crashedWithLink = root + QStringLiteral("Zanvora_%1_2").arg(ended);
    const QString reused = root + QStringLiteral("Zanvora_%1_3").arg(reusedID.pid());
    const QString running = root + QStringLiteral("Zanvora_%1_4").arg(runningSession.pid());
    const QString noProcess = root + QStringLiteral("Zanvora_x_5");
    // This process has the same name as reusedID, whose folder is swept, so it is the process ID
    // that saves this folder.
    const QString ours = root + QStringLiteral("Zanvora_%1_6").arg(::getpid());
    const QString unrelated = root + QStringLiteral("Other_%1").arg(ended);
    const QString linkToFolder = root + QStringLiteral("Zanvora_%1_7").arg(ended);
    const QString plainFile = root + QStringLiteral("Zanvora_%1_8").arg(ended);
    for (const QString& folder : {crashed, crashedWithLink, reused, running, noProcess, ours, unrelated})
        makeFolderWithFile(folder);
    // Links are removed, never followed: what they point at stays.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/kept"), crashedWithLink + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/kept"), linkToFolder));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ZVUndoStoreFolder::removeLeftoverSessionFolders(temporary.path());

    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_FALSE(QFileInfo::exists(crashedWithLink));
    EXPECT_FALSE(QFileInfo::exists(reused));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(noProcess));
    EXPECT_TRUE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    // exists() would follow the link and report on its target; isSymLink() asks about the link
    // itself.
    EXPECT_TRUE(QFileInfo(linkToFolder).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(plainFile));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/kept/ZV__1.000000_1")));
}

TEST(ZVUndoStoreFolder, FreeSpaceAndFileSystemOfAFolder)
{
    EXPECT_TRUE(ZVUndoStoreFolder::freeSpaceAtPath(QDir::tempPath()).has_value());
    // An unknown amount is an empty optional, which is not the same as 0 free bytes.
    EXPECT_FALSE(ZVUndoStoreFolder::freeSpaceAtPath(QStringLiteral("/no/such/folder")).has_value());
    EXPECT_FALSE(ZVUndoStoreFolder::fileSystemNameAtPath(QDir::tempPath()).isEmpty());
}

}  // namespace ZVUndoStoreFolderTest
