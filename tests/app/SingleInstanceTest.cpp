// Files named on the command line, a second editor handing its files to the
// running one over the local socket, and the windows of the files it opens
// ending in front.
#include "app/ZVLaunch.h"
#include "app/ZVSingleInstance.h"
#include "app/ZVWindowActivation.h"
#include "platform/UserDefaults.h"
#include "platform/UserDefaultsFile.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace SingleInstanceTest {

namespace {

// The names expectInFrontAndActive passes to x11ViewableStacking. A document under another name is
// not in the list, so last() could not be it; a test with a new document needs its name here.
const QStringList kDocumentNames = {QStringLiteral("a.png"), QStringLiteral("b.jpg")};

TEST(CommandLine, FilesAreTheArgumentsThatAreNotSwitchesAsAbsolutePaths)
{
    const QString here = QDir::currentPath();
    // The expected paths are only cleaned, not resolved through links, so these cases count on
    // names that do not exist in the working directory.
    const auto at = [&](const char* name) { return QDir::cleanPath(here + QLatin1Char('/') + QLatin1String(name)); };
    struct Case {
        QStringList arguments;
        QStringList files;
    };
    // The first argument is the program and is dropped. A switch takes the argument after it
    // along: "-ZVSU_checkOnStartup" swallows "-1" although that starts with a dash itself, and
    // "YES" is no file. A lone "-" is no switch but a file name.
    const Case cases[] = {
        {{"zanvora"}, {}},
        {{"zanvora", "a.png", "b.jpg"}, {at("a.png"), at("b.jpg")}},
        {{"zanvora", "-dontShowWelcomeScreen", "YES", "a.png"}, {at("a.png")}},
        {{"zanvora", "a.png", "-ZVSU_checkOnStartup", "-1", "b.png"}, {at("a.png"), at("b.png")}},
        {{"zanvora", "-", "a.png"}, {at("-"), at("a.png")}},
        {{"zanvora", "./x/../a.png", "/tmp//y/./b.png"}, {at("a.png"), QStringLiteral("/tmp/y/b.png")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileArgumentsFromCommandLine(c.arguments), c.files) << c.arguments.join(' ').toStdString();

    // A file that exists is named by its links resolved.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The temporary folder may itself be reached through a link, so it is resolved first;
    // otherwise the comparison with the resolved result could fail on such a system.
    const QString real = QFileInfo(folder.path()).canonicalFilePath() + QStringLiteral("/a.png");
    // The unnamed QFile closes at the end of the statement and leaves an empty file. That is
    // enough, since only the name is looked at and nothing decodes it.
    QFile(real).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(real, folder.filePath(QStringLiteral("link.png"))));
    EXPECT_EQ(launchedFilePath(folder.filePath(QStringLiteral("link.png"))), real);
    EXPECT_EQ(launchedFilePath(folder.path() + QStringLiteral("/./a.png")), real);
}

TEST(SingleInstance, RequestsCarryAnyNameByItsLength)
{
    using State = ZVSingleInstance::Request::State;
    // These names would break a parser that splits at line feeds or mixes up characters and bytes:
    // "ä" takes two bytes in UTF-8, one name ends in two line feeds, and "/12\n3" holds a line
    // that looks like a length.
    const QStringList paths = {QStringLiteral("/tmp/ä b.png"), QStringLiteral("/a\nb.png"),
                               QStringLiteral("/x/\n\n"), QStringLiteral("/12\n3")};
    const QByteArray request = ZVSingleInstance::requestForPaths(paths);
    const ZVSingleInstance::Request parsed = ZVSingleInstance::parseRequest(request);
    EXPECT_EQ(parsed.state, State::Complete);
    EXPECT_EQ(parsed.paths, paths);
    // Every shorter piece is still to come.
    for (qsizetype length = 0; length < request.size(); ++length)
        EXPECT_EQ(ZVSingleInstance::parseRequest(request.left(length)).state, State::Incomplete) << length;

    // A launch without files still sends something: its request is Complete with no paths, whereas
    // zero bytes are Incomplete, as the first round of the loop above shows.
    const ZVSingleInstance::Request plain = ZVSingleInstance::parseRequest(ZVSingleInstance::requestForPaths({}));
    EXPECT_EQ(plain.state, State::Complete);
    EXPECT_TRUE(plain.paths.isEmpty());

    // In turn: a name where a length belongs, a length of zero, a negative length, and text after
    // "/ab" (3 bytes, as announced) where no name can begin. The 64 digits have no line feed, yet
    // are refused at once, so a number without end does not keep the reader waiting.
    for (const QByteArray& malformed : {QByteArray("/tmp/a.png\n\n"), QByteArray("0\n\n"), QByteArray("-3\n/ab\n"),
                                        QByteArray("3\n/ab\nmore"), QByteArray(64, '7')})
        EXPECT_EQ(ZVSingleInstance::parseRequest(malformed).state, State::Malformed) << malformed.constData();
}

// Sets environment variables (an empty value removes one) for as long as it
// lives, and the settings that follow them.
class ScopedEnvironment {
public:
    // Saves each old value just before it is replaced, so the object can be nested within another
    // one or name a variable twice.
    explicit ScopedEnvironment(const std::vector<std::pair<const char*, QString>>& values)
    {
        for (const auto& [name, value] : values) {
            // An unset variable is kept as nullopt, apart from one set to an empty value, so that
            // the destructor removes it instead of leaving it empty.
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            set(name, value.isEmpty() ? std::nullopt : std::optional(value.toUtf8()));
        }
        // The settings are reset once all variables are in place, so that they are not built from
        // a half-changed environment.
        platform::UserDefaults::resetStandardUserDefaults();
    }
    ~ScopedEnvironment()
    {
        // Restored last to first: if X is 0 and the list sets it to 1 and then 2, the saved values
        // are 0 and 1, and going backwards ends at 0 again. Going forwards would leave 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            set(it->first, it->second);
        platform::UserDefaults::resetStandardUserDefaults();
    }

private:
    static void set(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // The old values in the order they were replaced, nullopt for a variable that was not set. The
    // names are kept as bare pointers, so callers must pass literals or constants that outlive the
    // object.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

TEST(SingleInstance, TheSocketIsNamedForTheSessionInAPrivateFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString runtime = folder.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    const QString settingsA = folder.filePath(QStringLiteral("a")), settingsB = folder.filePath(QStringLiteral("b"));
    // Works out the socket name under the given variables, which are back to their old values when
    // it returns. An empty argument removes its variable, and the explicit socket name is removed
    // too, as it would otherwise decide the result.
    const auto nameFor = [&](const QString& display, const QString& wayland, const QString& settings,
                             const QString& runtimeFolder) {
        const ScopedEnvironment environment({{ZVSingleInstance::SocketNameVariable, {}},
                                             {"DISPLAY", display},
                                             {"WAYLAND_DISPLAY", wayland},
                                             {"ZANVORA_CONFIG_DIR", settings},
                                             {"XDG_RUNTIME_DIR", runtimeFolder}});
        return ZVSingleInstance::defaultSocketName();
    };
    const QString first = nameFor(":1", {}, settingsA, runtime);
    EXPECT_EQ(QFileInfo(first).path(), runtime);
    // For user 1000 the name begins "zanvora-1000-_1-": the colon of ":1" has become an
    // underscore. What follows the last dash has to tell apart the displays ":1" and "_1", which
    // look the same up to there.
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("zanvora-%1-_1-").arg(::getuid())))
        << first.toStdString();
    // The same surroundings must give the same name again, or a second launch would not find the
    // first editor.
    EXPECT_EQ(nameFor(":1", {}, settingsA, runtime), first);
    EXPECT_NE(nameFor(":2", {}, settingsA, runtime), first);
    EXPECT_NE(nameFor(":1", {}, settingsB, runtime), first);
    EXPECT_NE(nameFor(":1", QStringLiteral("wayland-0"), settingsA, runtime), first);
    // Odd characters of a display are not kept, yet tell it apart.
    EXPECT_NE(nameFor("_1", {}, settingsA, runtime), first);

    // With no runtime folder: a folder of the user's own, never the shared one itself.
    const ScopedEnvironment temporary({{"TMPDIR", folder.path()}});
    // The scope inside nameFor does not touch TMPDIR, so the outer one still holds here and the
    // fallback folder lands in the test's own folder.
    const QString fallback = nameFor(":1", {}, settingsA, {});
    const QString own = folder.filePath(QStringLiteral("zanvora-%1").arg(::getuid()));
    EXPECT_EQ(QFileInfo(fallback).path(), own);
    struct stat status {};
    // Nothing in the test made this folder, so asking for the name has already created it.
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &status), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so those must be
    // clear as well as the bits for group and others.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // A name of a test's own is placed there too.
    const ScopedEnvironment named({{ZVSingleInstance::SocketNameVariable, QStringLiteral("mine")},
                                   {"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(ZVSingleInstance::defaultSocketName(), runtime + QStringLiteral("/mine"));
}

TEST(SingleInstance, ARequestMayCarryTheLaunchsStartupId)
{
    using State = ZVSingleInstance::Request::State;
    const QStringList paths = {QStringLiteral("/tmp/a.png")};
    const QByteArray request = ZVSingleInstance::requestForPaths(paths, "launcher-42_TIME1234");
    const ZVSingleInstance::Request parsed = ZVSingleInstance::parseRequest(request);
    EXPECT_EQ(parsed.state, State::Complete);
    EXPECT_EQ(parsed.paths, paths);
    EXPECT_EQ(parsed.startupId, QByteArray("launcher-42_TIME1234"));
    const ZVSingleInstance::Request noFiles = ZVSingleInstance::parseRequest(ZVSingleInstance::requestForPaths({}, "id"));
    EXPECT_EQ(noFiles.state, State::Complete);
    EXPECT_TRUE(noFiles.paths.isEmpty());
    // The id travels on a line of its own behind "startup-id:". Without the line feed more of the
    // id may still come, so it must not be taken as "id" yet.
    EXPECT_EQ(ZVSingleInstance::parseRequest("startup-id:id").state, State::Incomplete) << "not ended yet";
    EXPECT_TRUE(ZVSingleInstance::parseRequest(ZVSingleInstance::requestForPaths(paths)).startupId.isEmpty());
    // The line feed would end the id's line early and turn "b" into the start of the next part, so
    // the id is left out altogether.
    EXPECT_TRUE(ZVSingleInstance::parseRequest(ZVSingleInstance::requestForPaths(paths, "a\nb")).startupId.isEmpty())
        << "an id with a line feed cannot be carried";

    // The time is the number behind "_TIME", and 0 stands for none: no such part, no digits, or a
    // number too large. 99999999999 is above 4294967295, the most a quint32 holds, and gives 0
    // instead of a wrapped value.
    const std::pair<QByteArray, quint32> times[] = {
        {"launcher-42_TIME1234", 1234}, {"no-time", 0}, {"x_TIMEabc", 0}, {"x_TIME99999999999", 0}, {"", 0},
    };
    for (const auto& [id, time] : times)
        EXPECT_EQ(timestampFromStartupId(id), time) << id.constData();
}

// Runs the real editor binary as child processes that share one temporary folder for settings,
// data and socket, so they meet neither the user's own settings nor an editor already running.
// Tests start m_first, then launch others against it and judge by exit codes and by the windows on
// the X server.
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
        // A full path, so that startFirst can probe the very socket the editor listens on without
        // working out a name.
        m_environment.insert(QString::fromLatin1(ZVSingleInstance::SocketNameVariable), socketName());
    }

    void TearDown() override
    {
        // Only m_first is ended here, before its folder is removed. A test that starts another
        // editor which stays open has to kill it itself.
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished();
        }
    }

    QString socketName() const { return m_folder.filePath(QStringLiteral("instance.socket")); }

    // Writes a small blue picture into the test's folder and returns its full path. The suffix
    // picks the format, and an existing file of the name is overwritten. A failed save is reported
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString image(const QString& name) const
    {
        QImage picture(5, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(m_folder.filePath(name)));
        return m_folder.filePath(name);
    }

    // Returns once the editor accepts connections on its socket, so that a launch after it finds
    // an editor to hand its files to. That says nothing about the files given here: their windows
    // may come later, and tests wait for those themselves.
    void startFirst(const QStringList& files)
    {
        startEditor(m_first, files);
        ASSERT_TRUE(m_first.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Watching the state as well ends the wait at once when the editor dies, instead of after
        // the full 20 seconds.
        while (waited.elapsed() < 20000 && m_first.state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(socketName());
            if (probe.waitForConnected(200)) {
                // The probe leaves without sending a byte, so the editor sees a connection with an
                // empty, never completed request and has to go on listening.
                probe.disconnectFromServer();
                return;
            }
            QThread::msleep(100);
        }
        FAIL() << "the first editor never listened";
    }

    // The process gets a copy of m_environment as it is now; later changes reach only later
    // launches. The error output normally goes on to the test's own, and a test that wants to read
    // it passes SeparateChannels.
    void startEditor(QProcess& process, const QStringList& files,
                     QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const
    {
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(channels);
        // Relative names on the command line are therefore names in the test's folder, wherever
        // the test itself runs.
        process.setWorkingDirectory(m_folder.path());
        process.start(QStringLiteral(ZANVORA_BINARY), QStringList{"-dontShowWelcomeScreen", "YES"} + files);
    }

    // The exit code of a launch that ended, -1 when it did not end in time.
    static int exitCodeOf(QProcess& process, int milliseconds = 30000)
    {
        // This is also false when the program could not be started, so that case gives -1 too, a
        // value no test expects.
        if (!process.waitForFinished(milliseconds)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the launch did not end";
            return -1;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    // The exit code of a second editor run with the files.
    int runSecond(const QStringList& files)
    {
        QProcess second;
        startEditor(second, files);
        return exitCodeOf(second);
    }

    // The titles of the shown windows of the process.
    static QStringList windowTitlesOf(const QProcess& process)
    {
        QStringList titles;
        for (const zvtest::X11Window& window : zvtest::topLevelWindows()) {
            if (window.viewable && window.pid == process.processId())
                titles.append(window.name);
        }
        return titles;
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
    // The suffix says picture but the content is text, so decoding fails and the editor raises its
    // alert.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    startFirst({broken.fileName()});
    // The refusal has to come promptly: a launch kept waiting for the alert, which nobody closes
    // here, would run into the time limit and give -1 instead of 1.
    EXPECT_EQ(runSecond({image("c.png")}), 1);
}

TEST_F(SecondInstanceTest, LaunchesAtTheSameMomentMakeOneEditorWithEveryFile)
{
    const QStringList files = {image("one.png"), image("two.png"), image("three.png")};
    std::array<QProcess, 3> launches;
    // None is waited for between the starts, so all three compete to become the editor.
    for (std::size_t index = 0; index < launches.size(); ++index)
        startEditor(launches[index], {files[qsizetype(index)]});

    // Two hand their file over and end; the third is the editor.
    const auto ended = [&launches] {
        return std::count_if(launches.begin(), launches.end(),
                             [](const QProcess& launch) { return launch.state() == QProcess::NotRunning; });
    };
    // qWaitFor runs the event loop, without which the QProcess states would not change. It stops
    // at two or more, and the exact count is checked below, so that three ended launches also
    // fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended() >= 2; }, 30000));
    QProcess* editor = nullptr;
    for (QProcess& launch : launches) {
        if (launch.state() == QProcess::NotRunning) {
            EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(launch.exitCode(), 0);
        } else {
            // With more than one still running this would keep the last, but the count of two
            // ended launches below rules that out.
            editor = &launch;
        }
    }
    EXPECT_EQ(ended(), 2);
    ASSERT_NE(editor, nullptr);
    const QStringList expected = {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")};
    // The titles are those of one process, so all three being there shows that the two other
    // launches really passed their files to this editor.
    const auto showsEveryFile = [&] {
        const QStringList titles = windowTitlesOf(*editor);
        return std::all_of(expected.begin(), expected.end(), [&](const QString& title) { return titles.contains(title); });
    };
    EXPECT_TRUE(QTest::qWaitFor(showsEveryFile, 30000)) << windowTitlesOf(*editor).join(", ").toStdString();
    editor->kill();
    editor->waitForFinished();
}

TEST_F(SecondInstanceTest, TheAnswerSaysWhatOpenedForPagesAndForAnyName)
{
    startFirst({});
    // A PDF's pages open as documents of their own.
    const QString pdf = m_folder.filePath(QStringLiteral("pages.pdf"));
    {
        QPdfWriter writer(pdf);
        // At 72 dots per inch one unit is one point, so the rectangles can be given in the page's
        // own size of 40 by 30.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Point));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 40, 30), Qt::red);
        writer.newPage();
        painter.fillRect(QRectF(0, 0, 40, 30), Qt::green);
    }
    EXPECT_EQ(runSecond({pdf}), 0);
    // A line feed is a character a file name may hold.
    EXPECT_EQ(runSecond({image(QStringLiteral("line\nfeed.png"))}), 0);
    const auto titles = [this] { return windowTitlesOf(m_first); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList shown = titles();
            // The pages are counted by a part of the title, as two documents come from one file.
            // For the other file only the part after the line feed is looked for, so the check
            // does not depend on how a title shows that character.
            return shown.filter(QStringLiteral("pages")).size() == 2 && shown.filter(QStringLiteral("feed.png")).size() == 1;
        },
        20000))
        << titles().join(", ").toStdString();
}

TEST_F(SecondInstanceTest, TheWindowManagersCloseOnTheOpenAlertEndsItsRunAndTheWaitingLaunch)
{
    startFirst({});
    EXPECT_EQ(runSecond({image("ready.png")}), 0);
    // The windows on the screen before the alert, of whichever process. They are left alone below,
    // so that the document of ready.png is not closed along with the alert.
    std::set<quint32> before;
    for (const zvtest::X11Window& window : zvtest::topLevelWindows())
        before.insert(window.id);

    // The unreadable file's alert runs modally in the editor while this launch waits.
    QFile broken(m_folder.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    // Started without runSecond, which would block here while the alert it waits for still needs
    // closing.
    QProcess waiting;
    startEditor(waiting, {broken.fileName()});
    ASSERT_TRUE(waiting.waitForStarted());
    // Every window the editor shows from now on is closed as a window manager closes it.
    const bool ended = QTest::qWaitFor(
        [&] {
            // Polled because the alert appears at a time of its own; a window still shown at the
            // next round is asked to close again.
            for (const zvtest::X11Window& window : zvtest::topLevelWindows()) {
                if (window.viewable && window.pid == m_first.processId() && !before.count(window.id))
                    zvtest::sendWindowManagerClose(window.id);
            }
            return waiting.state() == QProcess::NotRunning;
        },
        20000);
    // The exit code means something only once the launch has ended, so the test stops here if it
    // has not.
    ASSERT_TRUE(ended) << "the launch still waits for the alert";
    EXPECT_EQ(waiting.exitCode(), 1);

    // No modal run is left: the next files open.
    EXPECT_EQ(runSecond({image("after.png")}), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(SecondInstanceTest, OneFileByAnyOfItsNamesIsOneWindowAndOneAbsoluteRecentEntry)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("launch")));
    const QString file = image(QStringLiteral("launch/a.png"));
    ASSERT_TRUE(QFile::link(file, m_folder.filePath(QStringLiteral("link.png"))));
    startFirst({QStringLiteral("launch/a.png")});
    // Five spellings of the file already open: relative, absolute, with "./", with "..", and
    // through a link. Each launch must report success although no new window opens.
    for (const QString& name : {QStringLiteral("launch/a.png"), file, QStringLiteral("./launch/a.png"),
                                QStringLiteral("launch/../launch/a.png"), QStringLiteral("link.png")})
        EXPECT_EQ(runSecond({name}), 0) << name.toStdString();
    // Once the last file shows, every earlier one would too.
    EXPECT_EQ(runSecond({image(QStringLiteral("last.png"))}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowTitlesOf(m_first).contains(QStringLiteral("last.png")); }, 20000));
    EXPECT_EQ(windowTitlesOf(m_first).count(QStringLiteral("a.png")), 1) << windowTitlesOf(m_first).join(", ").toStdString();

    const QString settings = m_folder.filePath(QStringLiteral("config/Zanvora.conf"));
    // Both the link and a temporary folder reached through a link must end at this one path, so
    // the expectation is resolved too.
    const QUrl expected = QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath());
    QVariantList recent;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The editor writes this file when it sees fit, so it is read afresh each time; while
            // it cannot be read the list counts as empty.
            const std::optional<platform::UserDefaultsFile> stored = platform::UserDefaultsFile::read(settings);
            recent = stored ? stored->values(settings).value(QStringLiteral("ZVRecentDocumentURLs")).toList()
                            : QVariantList();
            // Two files were opened, a.png and last.png. An entry for another spelling, such as
            // link.png, would make it three.
            return recent.size() == 2;
        },
        20000));
    // The newest entry comes first, so last.png is at 0 and a.png at 1. On a shorter list value(1)
    // is an invalid QVariant with an empty string, which fails the comparison without a crash.
    EXPECT_EQ(recent.value(1).toString(), expected.toString());
}

// The sockets of running editors in the folder.
QStringList socketsIn(const QString& folder)
{
    QStringList sockets;
    // QDir lists sockets only when System is asked for.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat status {};
        // lstat looks at the entry itself, so a link to a socket is not counted as one.
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        QLocalSocket probe;
        probe.connectToServer(entry.filePath());
        // A killed editor can leave its socket file behind; only one that accepts a connection
        // belongs to a running editor.
        if (probe.waitForConnected(200))
            sockets.append(entry.filePath());
    }
    return sockets;
}

TEST_F(SecondInstanceTest, EachDisplayHasAnEditorOfItsOwn)
{
    zvtest::PrivateXServer other;
    if (!other.start())
        GTEST_SKIP() << "no second X server (Xvfb) could start";
    const QString runtime = m_folder.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    // The mode mkdir gives depends on the umask, and an editor refuses to hand over through a
    // folder that others can write to.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // With an explicit name both editors would meet at one socket; without it the name follows
    // from the display.
    m_environment.remove(QString::fromLatin1(ZVSingleInstance::SocketNameVariable));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString ownDisplay = m_environment.value(QStringLiteral("DISPLAY"));
    // Changes only m_environment, so it decides where launches from now on go; editors already
    // running stay on their display.
    const auto onDisplay = [&](const QString& display) {
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    };

    onDisplay(ownDisplay);
    // startFirst cannot be used here, as it probes socketName(), where no editor listens in this
    // test.
    startEditor(m_first, {image("a.png")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return socketsIn(runtime).size() == 1; }, 20000));
    onDisplay(other.display());
    QProcess second;
    startEditor(second, {image("b.png")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return socketsIn(runtime).size() == 2; }, 20000))
        << "the launch on another display is an editor of its own";
    EXPECT_EQ(second.state(), QProcess::Running);

    // Launches on either display hand their files to that display's editor.
    EXPECT_EQ(runSecond({image("c.png")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return zvtest::x11WindowNamed(other.connection(), QStringLiteral("c.png")) != 0; },
                                20000));
    onDisplay(ownDisplay);
    EXPECT_EQ(runSecond({image("d.png")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowTitlesOf(m_first).contains(QStringLiteral("d.png")); }, 20000))
        << windowTitlesOf(m_first).join(", ").toStdString();
    // Still two, so neither of the last launches became an editor itself.
    EXPECT_EQ(socketsIn(runtime).size(), 2);
    second.kill();
    second.waitForFinished();
}

TEST_F(SecondInstanceTest, ASocketAnotherUserCouldTakeIsRefusedAndTheLaunchIsAnEditor)
{
    const bool root = ::getuid() == 0;
    enum class Stranger { OpenFolder, FolderOwner, SocketOwner };
    // Each round makes one thing wrong and leaves the rest as it should be: a folder open to all,
    // a folder of another owner, or a socket of another owner in a private folder.
    for (const Stranger stranger : {Stranger::OpenFolder, Stranger::FolderOwner, Stranger::SocketOwner}) {
        if (stranger != Stranger::OpenFolder && !root)
            continue; // only root can give a file to another user
        SCOPED_TRACE(int(stranger));
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        const QString folder = parent.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QByteArray folderName = QFile::encodeName(folder);
        ASSERT_EQ(::chmod(folderName.constData(), stranger == Stranger::OpenFolder ? 0777 : 0700), 0);
        const QString socket = folder + QStringLiteral("/instance.socket");
        // The stranger listens where the editor would and would answer "opened".
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(socket)) << listener.errorString().toStdString();
        if (stranger == Stranger::FolderOwner) {
            ASSERT_EQ(::chown(folderName.constData(), 65534, 65534), 0);
        } else if (stranger == Stranger::SocketOwner) {
            // lchown changes the socket's own entry and would not follow a link.
            ASSERT_EQ(::lchown(QFile::encodeName(socket).constData(), 65534, 65534), 0);
        }

        m_environment.insert(QString::fromLatin1(ZVSingleInstance::SocketNameVariable), socket);
        QProcess launch;
        // Separate channels keep the error output for the check at the end of the round.
        startEditor(launch, {image("mine.png")}, QProcess::SeparateChannels);
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowTitlesOf(launch).contains(QStringLiteral("mine.png")); }, 30000))
            << "the launch opens its own editor";
        EXPECT_EQ(launch.state(), QProcess::Running);
        // Asked only after the window is up: by then the launch has decided to be an editor, so a
        // connection to the stranger would have been made before.
        EXPECT_FALSE(listener.waitForNewConnection(100)) << "the stranger heard of the file";
        launch.kill();
        launch.waitForFinished();
        EXPECT_TRUE(launch.readAllStandardError().contains("No hand-over between editors"));
        ::chown(folderName.constData(), ::getuid(), ::getgid());
    }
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
        // Launches inherit this id, whose time timestampFromStartupId reads as 12345.
        m_environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("zanvora-test-1_TIME12345"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // It would name the authority file of the outer display, which does not fit the private
        // server.
        m_environment.remove(QStringLiteral("XAUTHORITY"));
    }

    // Hides the one-argument image of the base class, so tests here always give a size and a
    // colour.
    QString image(const QString& name, QSize size, QColor color) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        EXPECT_TRUE(picture.save(m_folder.filePath(name)));
        return m_folder.filePath(name);
    }

    // Sleeps without running the event loop, unlike QTest::qWaitFor, so it suits conditions that
    // ask the X server directly but not ones that wait for a QProcess state to change. The
    // condition is tried before the time is looked at, so it runs at least once.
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
            // The list runs from bottom to top, so the last is in front. The window must be found
            // first: 0 for a missing window could otherwise equal a focus of none. The check for
            // an empty list guards last().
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
            // While the window is not there yet its id is 0, the server answers with an error and
            // the reply is null; the next round tries again.
            if (!geometry)
                return false;
            // The geometry is relative to the parent, which is the root window as no window
            // manager puts a frame around it, so it fits the screenshot. A window of 300 by 200 at
            // (10, 20) gives (160, 132).
            const QPoint middle(geometry->x + geometry->width / 2, geometry->y + geometry->height / 2 + 12);
            // xcb allocates replies with malloc and leaves them to the caller.
            std::free(geometry);
            shown = screen.rect().contains(middle) ? QColor(screen.pixel(middle)) : QColor();
            // The margin of 30 leaves room for JPEG loss. The two test colours, (200, 40, 40) and
            // (40, 40, 220), are 160 + 180 = 340 apart; green is 40 in both and would tell
            // nothing.
            return qAbs(shown.red() - colour.red()) + qAbs(shown.blue() - colour.blue()) < 30;
        }, 10000);
        QDir().mkpath(QStringLiteral("/tmp/i107-shots"));
        screen.save(QStringLiteral("/tmp/i107-shots/%1.png").arg(screenshotName));
        EXPECT_TRUE(seen) << name.toStdString() << " shows " << shown.name().toStdString();
    }

    // Destroyed before the members of the base class, but TearDown has killed m_first by then, so
    // the editor does not outlive its display.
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
    // Two windows of the file would give two entries here, even with the right one in front.
    EXPECT_EQ(zvtest::x11ViewableStacking(m_server.connection(), {QStringLiteral("a.png")}).size(), 1);
    expectShownInTheMiddleOf(QStringLiteral("a.png"), QColor(200, 40, 40), QStringLiteral("opened-again-a"));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

} // namespace

}  // namespace SingleInstanceTest
