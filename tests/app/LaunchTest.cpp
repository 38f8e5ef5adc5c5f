#include "app/ZVLaunch.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <limits>
#include <vector>

namespace LaunchTest {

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

// The benchmark runs whole as the process: its header, two warm-up passes,
// one line per combination in table order, both summaries, status 0.
TEST_F(LaunchProcessTest, BenchmarkSwitchWinsOverCommandLineModeAndRunsTheWholeBenchmark)
{
    process.setArguments({QStringLiteral("-ZVCommandLineMode"), QStringLiteral("YES"),
                          QStringLiteral("-glReadPixelsTest"), QStringLiteral("YES")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(process.waitForFinished(240000)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Vendor: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Renderer: ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Version: ")));
    EXPECT_EQ(lines[3], QStringLiteral("Memory alignment is 4"));
    EXPECT_EQ(lines[4], QStringLiteral("Screen size 800 x 600"));
    EXPECT_EQ(lines[5], QStringLiteral("Stabilizing round 2"));
    EXPECT_EQ(lines[6], QStringLiteral("Stabilizing round 1"));

    // What the selection rule tries, in order, worked out by hand.
    QStringList expected;
    const QStringList plain{"GL_UNSIGNED_BYTE", "GL_BYTE", "GL_UNSIGNED_SHORT", "GL_SHORT",
                            "GL_UNSIGNED_INT", "GL_INT", "GL_FLOAT"};
    const QStringList rgbOnly{"GL_UNSIGNED_BYTE_3_3_2", "GL_UNSIGNED_BYTE_2_3_3", "GL_UNSIGNED_SHORT_5_6_5",
                              "GL_UNSIGNED_SHORT_5_6_5_REV"};
    const QStringList four{"GL_UNSIGNED_SHORT_4_4_4_4", "GL_UNSIGNED_SHORT_4_4_4_4_REV", "GL_UNSIGNED_SHORT_5_5_5_1",
                           "GL_UNSIGNED_SHORT_5_5_5_1_REV", "GL_UNSIGNED_INT_8_8_8_8", "GL_UNSIGNED_INT_8_8_8_8_REV",
                           "GL_UNSIGNED_INT_10_10_10_2", "GL_UNSIGNED_INT_2_10_10_10_REV"};
    for (const QString& type : plain + rgbOnly)
        expected << QStringLiteral("GL_RGB ") + type;
    for (const QString& type : plain)
        expected << QStringLiteral("GL_BGR ") + type;
    for (const QString& format : {QStringLiteral("GL_RGBA"), QStringLiteral("GL_BGRA")}) {
        for (const QString& type : plain + four)
            expected << format + QLatin1Char(' ') + type;
    }
    ASSERT_EQ(expected.size(), 48);
    ASSERT_GE(lines.size(), 7 + 48 + 2 + 48 + 2 + 48);
    const QRegularExpression measured(QStringLiteral("^(\\S+ \\S+) (\\S+) MB/s (\\S+) Mp/s$"));
    for (int i = 0; i < 48; ++i) {
        const QRegularExpressionMatch match = measured.match(lines[7 + i]);
        ASSERT_TRUE(match.hasMatch()) << lines[7 + i].toStdString();
        EXPECT_EQ(match.captured(1), expected[i]);
    }

    // Each summary lists the 48 measured records, highest rate first.
    const auto checkSummary = [&](int first, const QString& title, const QString& unit) {
        EXPECT_EQ(lines[first], QString());
        EXPECT_EQ(lines[first + 1], title);
        QStringList seen;
        double previous = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 48; ++i) {
            const QString& line = lines[first + 2 + i];
            ASSERT_TRUE(line.endsWith(unit)) << line.toStdString();
            const QStringList parts = line.split(QLatin1Char(' '));
            ASSERT_EQ(parts.size(), 4) << line.toStdString();
            const double rate = parts[2].toDouble();
            EXPECT_LE(rate, previous) << line.toStdString();
            previous = rate;
            seen << parts[0] + QLatin1Char(' ') + parts[1];
        }
        seen.sort();
        QStringList all = expected;
        all.sort();
        EXPECT_EQ(seen, all);
    };
    checkSummary(7 + 48, QStringLiteral("Sorted by data rate:"), QStringLiteral(" MB/s"));
    checkSummary(7 + 48 + 50, QStringLiteral("Sorted by pixel rate:"), QStringLiteral(" Mp/s"));
    EXPECT_EQ(lines.size(), 7 + 48 + 50 + 50 + 1) << "nothing after the summaries";
}

} // namespace

}  // namespace LaunchTest
