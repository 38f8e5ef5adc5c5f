// The main of every test executable: an isolated environment, then the Qt
// application object the folder asks for, then GoogleTest.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest {
namespace {
QString g_isolatedRoot;
}

QString isolatedRoot() { return g_isolatedRoot; }

// A test folder that needs its own application class defines this.
__attribute__((weak)) std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace zvtest

namespace {

bool isListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    }
    return false;
}

void pointEnvironmentAt(const QString& root)
{
    const auto make = [&](const char* name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return path.toLocal8Bit();
    };
    ::setenv("ZANVORA_CONFIG_DIR", make("config").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", make("xdg-config").constData(), 1);
    ::setenv("XDG_DATA_HOME", make("xdg-data").constData(), 1);
    ::setenv("TMPDIR", make("tmp").constData(), 1);
    ::setenv("HOME", make("home").constData(), 1);
}

// Many test processes start and end at once against one X server. When its
// last client leaves, the server resets and refuses connections for a moment,
// which makes Qt abort. So wait, a bounded time, until a connection holds, and
// keep it open while Qt makes its own: the server cannot reset meanwhile.
class DisplayHold {
public:
    // False when the display refused every connection.
    bool acquire()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return true;
        constexpr auto interval = std::chrono::milliseconds(100);
        constexpr int attempts = 300;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection))
                return true;
            release();
            std::this_thread::sleep_for(interval);
        }
        std::fprintf(stderr, "The X display %s refused every connection for %d seconds; no test was run.\n",
                     qgetenv("DISPLAY").constData(), int(attempts * interval / std::chrono::seconds(1)));
        return false;
    }
    void release()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    ~DisplayHold() { release(); }

private:
    xcb_connection_t* m_connection = nullptr;
};

// A test program whose tests change what the whole display shows every client
// (the display's colour profile on the root window) runs each test on an X
// server of its own, so tests running meanwhile never see the change.
class PrivateDisplay {
public:
    // False when the server could not start; true when none was asked for.
    bool startIfAsked()
    {
        if (qEnvironmentVariableIsEmpty("ZV_TEST_PRIVATE_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
            return true;
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            return false;
        m_server = ::fork();
        if (m_server == 0) {
            // The server must hold nothing of ours open: a death test's parent
            // waits for the end of its status pipe.
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != numberPipe[1])
                    ::close(fd);
            }
            const std::string fd = std::to_string(numberPipe[1]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            if (devNull >= 0)
                ::dup2(devNull, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(numberPipe[1]);
        if (m_server < 0) {
            ::close(numberPipe[0]);
            return false;
        }
        // The server writes its display number and a line feed once it serves.
        std::string number;
        char c = 0;
        while (::read(numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(numberPipe[0]);
        if (number.empty()) {
            std::fprintf(stderr, "The private X server (Xvfb) did not start; no test was run.\n");
            return false;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("XAUTHORITY");
        // Programs the test starts again (death tests, launches) share this server.
        ::unsetenv("ZV_TEST_PRIVATE_DISPLAY");
        return true;
    }
    ~PrivateDisplay()
    {
        if (m_server <= 0)
            return;
        ::kill(m_server, SIGTERM);
        ::waitpid(m_server, nullptr, 0);
    }

private:
    pid_t m_server = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // InitGoogleTest removes the flags it knows, so ask first.
    const bool listingOnly = isListingOnly(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (listingOnly)
        return RUN_ALL_TESTS();

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zanvora-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    zvtest::g_isolatedRoot = root.path();
    pointEnvironmentAt(root.path());

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    if (zvtest::filterAsksForAPrivateDisplay(GTEST_FLAG_GET(filter).c_str()))
        ::setenv("ZV_TEST_PRIVATE_DISPLAY", "1", 1);
    PrivateDisplay privateDisplay;
    if (!privateDisplay.startIfAsked())
        return 2;
    DisplayHold display;
    if (!display.acquire())
        return 2;
    auto app = zvtest::createTestApplication(argc, argv);
    display.release();
    const int result = RUN_ALL_TESTS();
    app.reset();
    return result;
}
