/*
 * Checks that a file is replaced as a whole or not at all, through the one-call writeData and
 * through open, write and commit. Each test works in a temporary folder of its own and looks at
 * three things afterwards: the target's contents, its permission bits, and the folder listing,
 * where a forgotten temporary file would show up. The failure hook and the umask belong to the
 * whole process, so they are put back after use.
 */
#include "platform/AtomicFile.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace AtomicFileTest {

using platform::AtomicFile;

namespace {

// A file that can't be opened reads as empty, just like an empty one. The tests therefore compare
// with texts that are not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes in place with plain QFile, so an existing file keeps its mode and the failure hook of
// AtomicFile has no say here.
void put(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. If stat
    // fails, the zeroed struct gives 0.
    return info.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    // The hook is static. Left set, it would make saves in later tests fail.
    void TearDown() override { AtomicFile::setFailureInjectionForTesting({}); }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    QStringList leftovers() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(AtomicFileTest, ReplacesTheTargetKeepingItsPermissionBits)
{
    const QString target = path("image.png");
    put(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);

    platform::Error error;
    ASSERT_TRUE(AtomicFile::writeData("new contents", target, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(contents(target), "new contents");
    // 0640 is neither the 0600 that mkstemp gives nor the 0644 that follows from the common umask
    // 022, so it shows that the bits came from the old file.
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_EQ(leftovers(), QStringList{"image.png"});
}

TEST_F(AtomicFileTest, AnUnsyncedFileIsCommittedAsASyncedOneIs)
{
    const QString target = path("scratch.jpg");
    put(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0600);

    AtomicFile file(target, AtomicFile::Durability::unsynced);
    platform::Error error;
    // The chain stops at the first step that fails, so the error printed belongs to that step.
    ASSERT_TRUE(file.open(&error) && file.write("new contents", &error) && file.commit(&error))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(contents(target), "new contents");
    EXPECT_EQ(modeOf(target), mode_t(0600));
    EXPECT_EQ(leftovers(), QStringList{"scratch.jpg"});
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink)
{
    const QString real = path("real.jpg");
    const QString link = path("link.jpg");
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(AtomicFile::writeData("new", link));
    // Renaming onto the link's own path would put a regular file in its place and leave real.jpg
    // with "old". The save has to find the link's target first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");
}

TEST_F(AtomicFileTest, CodecsCanWriteThroughTheStreamOrThePath)
{
    const QString target = path("out.tif");
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    // The stream belongs to the AtomicFile. The test must not close it, because commit still has
    // to flush what it has buffered.
    FILE* stream = file.stdioFile();
    ASSERT_NE(stream, nullptr);
    std::fputs("stream ", stream);
    ASSERT_TRUE(file.write("and descriptor"));
    // Until commit the bytes are in a temporary file, so nothing appears under the target's name.
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_TRUE(file.commit());
    // The stream's buffered bytes are flushed before the descriptor's, since
    // the stream is closed first; both reach the file.
    EXPECT_TRUE(contents(target).contains("stream "));
    EXPECT_TRUE(contents(target).contains("and descriptor"));
}

TEST_F(AtomicFileTest, AFailureAtAnyStepLeavesThePreviousFileAndNoTemporaryFile)
{
    const QString target = path("doc.zvm");
    for (const AtomicFile::Step failing :
         {AtomicFile::Step::Create, AtomicFile::Step::Write, AtomicFile::Step::Sync, AtomicFile::Step::Rename}) {
        // Each round starts from a complete old file, so what one step does is not hidden by the
        // round before.
        put(target, "previous");
        // The hook is asked at each step: true lets it go on, false makes it fail. At Rename the
        // new data is already written in full, and even then it has to be thrown away.
        AtomicFile::setFailureInjectionForTesting([failing](AtomicFile::Step step) { return step != failing; });
        platform::Error error;
        EXPECT_FALSE(AtomicFile::writeData("replacement", target, &error));
        EXPECT_EQ(error.domain(), AtomicFile::ErrorDomain);
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        EXPECT_EQ(contents(target), "previous");
        EXPECT_EQ(leftovers(), QStringList{"doc.zvm"});
    }
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorAndAnUncommittedFileLeavesNothing)
{
    platform::Error error;
    EXPECT_FALSE(AtomicFile::writeData("x", path("missing/file.png"), &error));
    EXPECT_TRUE(error.localizedDescription().contains("file.png"));
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());

    {
        // The inner scope matters: the destructor, reached without a commit, is what removes the
        // temporary file, and the listing below must come after it.
        AtomicFile file(path("abandoned.png"));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("partial"));
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(AtomicFileTest, ARelativeLinkInsideALinkedFolderWritesTheFileItNames)
{
    // alias -> real/sub, real/sub/img.png -> ../shared/img.png: the kernel
    // follows the link from real/sub, so the file is real/shared/img.png.
    ASSERT_TRUE(QDir(folder.path()).mkpath("real/sub"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("real/shared"));
    // A decoy. Shortening alias/../shared/img.png as text gives shared/img.png in the top folder.
    // As that folder exists, a wrong save would succeed there, and the check further down would
    // catch it.
    ASSERT_TRUE(QDir(folder.path()).mkpath("shared"));
    put(path("real/shared/img.png"), "opened");
    ASSERT_EQ(::symlink("real/sub", QFile::encodeName(path("alias")).constData()), 0);
    ASSERT_EQ(::symlink("../shared/img.png", QFile::encodeName(path("real/sub/img.png")).constData()), 0);
    ASSERT_EQ(contents(path("alias/img.png")), "opened");

    platform::Error error;
    ASSERT_TRUE(AtomicFile::writeData("saved", path("alias/img.png"), &error))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(contents(path("real/shared/img.png")), "saved");
    EXPECT_EQ(contents(path("alias/img.png")), "saved");
    EXPECT_FALSE(QFileInfo::exists(path("shared/img.png")));
    EXPECT_TRUE(QFileInfo(path("real/sub/img.png")).isSymLink());
}

TEST_F(AtomicFileTest, ANameAsLongAsTheSystemAllowsCanBeSaved)
{
    // 83 three-byte characters and ".png": 253 bytes of the 255 a name may have.
    const QString name = QString(83, QChar(0x6F22)) + QStringLiteral(".png");
    // 83 × 3 + 4 = 253. Only two bytes are left, so a temporary name made from the whole name plus
    // a longer suffix would be refused by the system.
    ASSERT_EQ(QFile::encodeName(name).size(), 253);
    const QString target = path(name);
    put(target, "old");
    platform::Error error;
    ASSERT_TRUE(AtomicFile::writeData("new", target, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(leftovers(), QStringList{name});
}

TEST_F(AtomicFileTest, AFileWithoutWritePermissionIsNotReplaced)
{
    const QString target = path("locked.png");
    put(target, "kept");
    ::chmod(QFile::encodeName(target).constData(), 0444);
    struct stat before {};
    ::stat(QFile::encodeName(target).constData(), &before);

    platform::Error error;
    // The kernel asks for write permission on the folder, not on the file, when it renames over
    // it. The refusal has to come from a check of the file itself.
    EXPECT_FALSE(AtomicFile::writeData("replacement", target, &error));
    EXPECT_EQ(error.domain(), AtomicFile::ErrorDomain);
    EXPECT_EQ(error.code(), EACCES);
    EXPECT_TRUE(error.localizedDescription().contains("locked.png"));
    EXPECT_EQ(contents(target), "kept");
    struct stat after {};
    ::stat(QFile::encodeName(target).constData(), &after);
    // The same inode number shows that the file was left alone, not replaced by a copy with equal
    // contents and mode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(modeOf(target), mode_t(0444));
    EXPECT_EQ(leftovers(), QStringList{"locked.png"});
}

TEST_F(AtomicFileTest, ConcurrentFirstSavesLeaveTheUmaskAndGiveEveryFileItsMode)
{
    // New files are asked for with 0666, and 0666 without 027 is 0640, the mode expected below.
    // The umask is shared by all threads, so a save that changed it even briefly could give
    // another thread's file the wrong mode.
    const mode_t previous = ::umask(027);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([this, thread] {
            for (int file = 0; file < 50; ++file)
                AtomicFile::writeData("x", path(QStringLiteral("new-%1-%2.png").arg(thread).arg(file)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // umask can only be read by setting it, so this one call both fetches the value the threads
    // left and restores the earlier one. It must come after the joins.
    const mode_t after = ::umask(previous);
    EXPECT_EQ(after, mode_t(027));
    const QStringList files = leftovers();
    // 8 threads × 50 files. Names carry both numbers, so no two saves share a target. Results are
    // not checked inside the threads, and a failed save would show here as a missing file.
    EXPECT_EQ(files.size(), 400);
    for (const QString& name : files)
        EXPECT_EQ(modeOf(path(name)), mode_t(0640)) << name.toStdString();
}

}  // namespace AtomicFileTest
