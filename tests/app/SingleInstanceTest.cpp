// Files named on the command line, and a second editor handing its files to
// the running one over the local socket.
#include "app/ZVLaunch.h"
#include "app/ZVSingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

TEST(CommandLine, FilesAreTheArgumentsThatAreNotSwitches)
{
    struct Case {
        QStringList arguments;
        QStringList files;
    };
    const Case cases[] = {
        {{"zanvora"}, {}},
        {{"zanvora", "a.png", "b.jpg"}, {"a.png", "b.jpg"}},
        {{"zanvora", "-dontShowWelcomeScreen", "YES", "a.png"}, {"a.png"}},
        {{"zanvora", "a.png", "-ZVSU_checkOnStartup", "-1", "b.png"}, {"a.png", "b.png"}},
        {{"zanvora", "-", "a.png"}, {"-", "a.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileArgumentsFromCommandLine(c.arguments), c.files) << c.arguments.join(' ').toStdString();
}

TEST(SingleInstance, RequestsCarryPathsOneALine)
{
    const QStringList paths = {QStringLiteral("/tmp/ä b.png"), QStringLiteral("/x/y.zvb")};
    EXPECT_EQ(ZVSingleInstance::pathsFromRequest(ZVSingleInstance::requestForPaths(paths)), paths);
    EXPECT_EQ(ZVSingleInstance::pathsFromRequest(ZVSingleInstance::requestForPaths({})), QStringList());
    EXPECT_FALSE(ZVSingleInstance::pathsFromRequest("/tmp/a.png\n").has_value()) << "not ended yet";
    EXPECT_EQ(ZVSingleInstance::pathsFromRequest(ZVSingleInstance::requestForPaths({"/a\nb", "/c"})),
              QStringList{"/c"})
        << "a name with a line feed cannot be carried";
    EXPECT_EQ(ZVSingleInstance::defaultSocketName(), qEnvironmentVariable(ZVSingleInstance::SocketNameVariable).isEmpty()
                                                         ? QStringLiteral("zanvora-%1").arg(::getuid())
                                                         : qEnvironmentVariable(ZVSingleInstance::SocketNameVariable));
}

class SecondInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"config", "data", "tmp"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        m_environment.insert(QStringLiteral("ZANVORA_CONFIG_DIR"), m_folder.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
        m_environment.insert(QString::fromLatin1(ZVSingleInstance::SocketNameVariable), socketName());
    }

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished();
        }
    }

    QString socketName() const { return m_folder.filePath(QStringLiteral("instance.socket")); }

    QString image(const QString& name) const
    {
        QImage picture(5, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(m_folder.filePath(name)));
        return m_folder.filePath(name);
    }

    void startFirst(const QStringList& files)
    {
        m_first.setProcessEnvironment(m_environment);
        m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_first.start(QStringLiteral(ZANVORA_BINARY), QStringList{"-dontShowWelcomeScreen", "YES"} + files);
        ASSERT_TRUE(m_first.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && m_first.state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(socketName());
            if (probe.waitForConnected(200)) {
                probe.disconnectFromServer();
                return;
            }
            QThread::msleep(100);
        }
        FAIL() << "the first editor never listened";
    }

    // The exit code of a second editor run with the files.
    int runSecond(const QStringList& files)
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.setWorkingDirectory(m_folder.path());
        second.start(QStringLiteral(ZANVORA_BINARY), files);
        if (!second.waitForFinished(30000)) {
            second.kill();
            second.waitForFinished();
            ADD_FAILURE() << "the second editor did not end";
            return -1;
        }
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        return second.exitCode();
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    QProcess m_first;
};

TEST_F(SecondInstanceTest, TheSecondEditorHandsItsFilesOverAndEndsWithTheAnswer)
{
    startFirst({image("a.png"), image("b.jpg")});
    image("c.png");
    // A relative name is the second editor's own folder's.
    EXPECT_EQ(runSecond({QStringLiteral("c.png")}), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running) << "the first editor goes on";
}

TEST_F(SecondInstanceTest, ARequestWhileAnAlertRunsIsRefused)
{
    // The unreadable file's alert runs modally in the first editor.
    QFile broken(m_folder.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    startFirst({broken.fileName()});
    EXPECT_EQ(runSecond({image("c.png")}), 1);
}

} // namespace
