#include "app/ZVLaunch.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

using platform::UserDefaults;

void useArguments(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "zanvora");
    UserDefaults::setArguments(int(arguments.size()), const_cast<char**>(arguments.data()));
    UserDefaults::resetStandardUserDefaults();
}

TEST(Launch, SwitchesDecideWhatTheProcessBecomes)
{
    struct Case {
        std::vector<const char*> arguments;
        LaunchOutcome expected;
    };
    const Case cases[] = {
        {{}, LaunchOutcome::Editor},
        {{"-ZVCommandLineMode", "YES"}, LaunchOutcome::ExitAtOnce},
        {{"-ZVCommandLineMode", ""}, LaunchOutcome::ExitAtOnce},
        {{"-glReadPixelsTest", "1"}, LaunchOutcome::ReadBackBenchmark},
        {{"-ZVCommandLineMode", "YES", "-glReadPixelsTest", "YES"}, LaunchOutcome::ReadBackBenchmark},
    };
    for (const Case& c : cases) {
        useArguments(c.arguments);
        EXPECT_EQ(launchOutcome(UserDefaults::standardUserDefaults()), c.expected);
    }
    useArguments({});
}

TEST(Launch, ConfigurePathIsReplacedEvenWhenSet)
{
    ::setenv("MAGICK_CONFIGURE_PATH", "/usr/share/somewhere", 1);
    prepareLaunchEnvironment();
    const QString path = qEnvironmentVariable("MAGICK_CONFIGURE_PATH");
    EXPECT_EQ(path, QString::fromLatin1(MagickConfigurePath));
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_FALSE(QDir(path).exists());
}

class LaunchProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANVORA_CONFIG_DIR"), configDir.path());
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(ZANVORA_BINARY));
    }

    QTemporaryDir configDir;
    QProcess process;
};

TEST_F(LaunchProcessTest, CommandLineModeExitsAtOnceAndWritesNothing)
{
    process.setArguments({QStringLiteral("-ZVCommandLineMode"), QStringLiteral("YES")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QDir(configDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(LaunchProcessTest, BenchmarkSwitchWinsOverCommandLineMode)
{
    process.setArguments({QStringLiteral("-ZVCommandLineMode"), QStringLiteral("YES"),
                          QStringLiteral("-glReadPixelsTest"), QStringLiteral("YES")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("read-back benchmark") && process.state() == QProcess::Running && waited.elapsed() < 20000) {
        process.waitForReadyRead(500);
        output += process.readAllStandardOutput();
    }
    EXPECT_TRUE(output.contains("read-back benchmark")) << output.toStdString();
    EXPECT_EQ(process.state(), QProcess::Running); // a window is open, not an exit
    process.kill();
    process.waitForFinished();
}

} // namespace
