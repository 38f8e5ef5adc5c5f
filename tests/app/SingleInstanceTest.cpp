// Files named on the command line, a second editor handing its files to the
// running one over the local socket, and the windows of the files it opens
// ending in front.
#include "app/ZVLaunch.h"
#include "app/ZVSingleInstance.h"
#include "app/ZVWindowActivation.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace {

const QStringList kDocumentNames = {QStringLiteral("a.png"), QStringLiteral("b.jpg")};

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

TEST(SingleInstance, ARequestMayCarryTheLaunchsStartupId)
{
    const QStringList paths = {QStringLiteral("/tmp/a.png")};
    const QByteArray request = ZVSingleInstance::requestForPaths(paths, "launcher-42_TIME1234");
    EXPECT_EQ(ZVSingleInstance::pathsFromRequest(request), paths);
    EXPECT_EQ(ZVSingleInstance::startupIdFromRequest(request), QByteArray("launcher-42_TIME1234"));
    EXPECT_EQ(ZVSingleInstance::pathsFromRequest(ZVSingleInstance::requestForPaths({}, "id")), QStringList());
    EXPECT_FALSE(ZVSingleInstance::pathsFromRequest("startup-id:id").has_value()) << "not ended yet";
    EXPECT_TRUE(ZVSingleInstance::startupIdFromRequest(ZVSingleInstance::requestForPaths(paths)).isEmpty());
    EXPECT_TRUE(ZVSingleInstance::startupIdFromRequest(ZVSingleInstance::requestForPaths(paths, "a\nb")).isEmpty())
        << "an id with a line feed cannot be carried";

    const std::pair<QByteArray, quint32> times[] = {
        {"launcher-42_TIME1234", 1234}, {"no-time", 0}, {"x_TIMEabc", 0}, {"x_TIME99999999999", 0}, {"", 0},
    };
    for (const auto& [id, time] : times)
        EXPECT_EQ(timestampFromStartupId(id), time) << id.constData();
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

// The real editor on an X server of its own (no window manager, no other
// test's windows): every document it opens ends in front and active, as the
// X server's stacking order and input focus say; a file handed over by a
// second editor, and a file opened again, come to the front too.
class DocumentWindowsInFrontTest : public SecondInstanceTest {
protected:
    void SetUp() override
    {
        SecondInstanceTest::SetUp();
        if (!m_server.start())
            GTEST_SKIP() << "no private X server (Xvfb) could start";
        m_environment.insert(QStringLiteral("DISPLAY"), m_server.display());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("zanvora-test-1_TIME12345"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_environment.remove(QStringLiteral("XAUTHORITY"));
    }

    QString image(const QString& name, QSize size, QColor color) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        EXPECT_TRUE(picture.save(m_folder.filePath(name)));
        return m_folder.filePath(name);
    }

    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > milliseconds)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The named document window is the topmost of the documents and has
    // the input focus.
    void expectInFrontAndActive(const QString& name)
    {
        xcb_connection_t* x = m_server.connection();
        const bool active = waitFor([&] {
            const quint32 window = zvtest::x11WindowNamed(x, name);
            const QStringList stacking = zvtest::x11ViewableStacking(x, kDocumentNames);
            return window != 0 && zvtest::x11InputFocus(x) == window && !stacking.isEmpty() && stacking.last() == name;
        });
        EXPECT_TRUE(active) << name.toStdString() << " stacking "
                            << zvtest::x11ViewableStacking(x, kDocumentNames).join(' ').toStdString();
    }

    // The screen shows the colour in the middle of the named window (once
    // the window has drawn itself); the screenshot is kept for a person.
    void expectShownInTheMiddleOf(const QString& name, QColor colour, const QString& screenshotName)
    {
        xcb_connection_t* x = m_server.connection();
        QImage screen;
        QColor shown;
        const bool seen = waitFor([&] {
            screen = zvtest::x11Screenshot(x);
            const quint32 window = zvtest::x11WindowNamed(x, name);
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
            if (!geometry)
                return false;
            const QPoint middle(geometry->x + geometry->width / 2, geometry->y + geometry->height / 2 + 12);
            std::free(geometry);
            shown = screen.rect().contains(middle) ? QColor(screen.pixel(middle)) : QColor();
            return qAbs(shown.red() - colour.red()) + qAbs(shown.blue() - colour.blue()) < 30;
        }, 10000);
        QDir().mkpath(QStringLiteral("/tmp/i107-shots"));
        screen.save(QStringLiteral("/tmp/i107-shots/%1.png").arg(screenshotName));
        EXPECT_TRUE(seen) << name.toStdString() << " shows " << shown.name().toStdString();
    }

    zvtest::PrivateXServer m_server;
};

TEST_F(DocumentWindowsInFrontTest, AHandedOverFileAndAFileOpenedAgainComeToTheFront)
{
    const QString a = image(QStringLiteral("a.png"), {900, 700}, QColor(200, 40, 40));
    const QString b = image(QStringLiteral("b.jpg"), {300, 200}, QColor(40, 40, 220));
    startFirst({a});
    expectInFrontAndActive(QStringLiteral("a.png"));

    // b is smaller than a: it is seen only when it is in front.
    EXPECT_EQ(runSecond({b}), 0);
    expectInFrontAndActive(QStringLiteral("b.jpg"));
    expectShownInTheMiddleOf(QStringLiteral("b.jpg"), QColor(40, 40, 220), QStringLiteral("handed-over-b"));

    // a again: its window comes forward, no second one opens.
    EXPECT_EQ(runSecond({a}), 0);
    expectInFrontAndActive(QStringLiteral("a.png"));
    EXPECT_EQ(zvtest::x11ViewableStacking(m_server.connection(), {QStringLiteral("a.png")}).size(), 1);
    expectShownInTheMiddleOf(QStringLiteral("a.png"), QColor(200, 40, 40), QStringLiteral("opened-again-a"));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

} // namespace
