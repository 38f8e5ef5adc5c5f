#include "platform/AtomicFile.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::AtomicFile;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    return info.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override { AtomicFile::setFailureInjectionForTesting({}); }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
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
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_EQ(leftovers(), QStringList{"image.png"});
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink)
{
    const QString real = path("real.jpg");
    const QString link = path("link.jpg");
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(AtomicFile::writeData("new", link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");
}

TEST_F(AtomicFileTest, CodecsCanWriteThroughTheStreamOrThePath)
{
    const QString target = path("out.tif");
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    FILE* stream = file.stdioFile();
    ASSERT_NE(stream, nullptr);
    std::fputs("stream ", stream);
    ASSERT_TRUE(file.write("and descriptor"));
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
        put(target, "previous");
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
        AtomicFile file(path("abandoned.png"));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("partial"));
    }
    EXPECT_TRUE(leftovers().isEmpty());
}
