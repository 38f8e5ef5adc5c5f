/*
 * Checks how the main bundle turns a resource name, type and sub-folder into a path or data. The
 * fixture builds a small tree for each test and points the bundle's search list at it. The bundle
 * is one shared object, so that list has to be reset afterwards. The last test does without the
 * fixture and looks at the usual search order, which depends on an environment variable.
 */
#include "platform/Bundle.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace BundleTest {

using namespace platform;

namespace {

void writeFile(const QString& path, const QByteArray& contents)
{
    // Creates the parent folders first, since QFile does not make them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// Two resource folders, a file outside both, and a search list pointing at
// a missing folder first.
class BundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so no test finds files left by another.
        m_root = zvtest::isolatedRoot() + QStringLiteral("/bundle-")
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        m_first = m_root + QStringLiteral("/first");
        m_second = m_root + QStringLiteral("/second");
        writeFile(m_first + "/Shared.txt", "first");
        writeFile(m_second + "/Shared.txt", "second");
        writeFile(m_second + "/OnlySecond.png", "png");
        writeFile(m_first + "/README", "bare");
        writeFile(m_first + "/brushes/defaults/Round.brush", "round");
        // It lies in the root, beside the two resource folders, so a single ".." from either one
        // reaches it.
        writeFile(m_root + "/secret.txt", "outside");
        writeFile(m_first + "/first.txt", "inside");
        // The missing folder comes first so that each lookup has to pass over it and go on, not
        // stop there.
        Bundle::mainBundle().setSearchPathsForTesting({m_root + "/missing", m_first, m_second});
    }
    void TearDown() override { Bundle::mainBundle().setSearchPathsForTesting({}); }

    QString m_root, m_first, m_second;
};

} // namespace

TEST_F(BundleTest, FindsTheFirstMatchInSearchOrder)
{
    const Bundle& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.pathForResource("Shared", "txt"), m_first + "/Shared.txt");
    EXPECT_EQ(bundle.pathForResource("OnlySecond", "png"), m_second + "/OnlySecond.png");
    // An empty type adds no dot: the file looked for is README, not "README.".
    EXPECT_EQ(bundle.pathForResource("README", ""), m_first + "/README");
    EXPECT_EQ(bundle.pathForResource("Round", "brush", "brushes/defaults"), m_first + "/brushes/defaults/Round.brush");
    EXPECT_EQ(bundle.pathForResource("Round", "brush"), QString()) << "not looked for in sub-folders";
    EXPECT_EQ(bundle.pathForResource("Nothing", "png"), QString());
    EXPECT_EQ(bundle.resourcePath(), m_first) << "the first folder that exists";
}

TEST_F(BundleTest, DataOrAnError)
{
    const Bundle& bundle = Bundle::mainBundle();
    Error error;
    EXPECT_EQ(bundle.dataForResource("Shared", "txt", &error), QByteArray("first"));

    // The name and type come back joined in the description, so the message names the file that
    // was wanted.
    EXPECT_TRUE(bundle.dataForResource("Nothing", "png", &error).isEmpty());
    EXPECT_EQ(error.domain(), BundleErrorDomain);
    EXPECT_EQ(error.code(), BundleResourceNotFoundError);
    EXPECT_TRUE(error.localizedDescription().contains("Nothing.png"));

    // Something called "brushes" does exist, so the error has another code than the one for a
    // missing name, and it carries the full path that was found.
    EXPECT_TRUE(bundle.dataForResource("brushes", "", &error).isEmpty()) << "a folder has no data";
    EXPECT_EQ(error.code(), BundleResourceUnreadableError);
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), m_first + "/brushes");
}

TEST_F(BundleTest, NamesCannotLeadOutOfTheFolder)
{
    const Bundle& bundle = Bundle::mainBundle();
    struct Case {
        const char* name;
        const char* type;
        const char* subfolder;
    };
    // Each of these would reach secret.txt (or first.txt) if joined naively.
    const Case cases[] = {
        {"../secret", "txt", ""},
        {"..", "", ""},
        {"first/../../secret", "txt", ""},
        {"secret", "txt", ".."},
        {"secret", "txt", "brushes/../.."},
        {"secret.txt", "", "../first/.."},
        {"first", "/../../secret.txt", ""},
        {"first", "txt/..", ""},
        {"secret", "txt", "/" },
        {"..\\secret", "txt", ""},
        {"", "txt", ""},
    };
    // Joined to the first folder, "../secret" leads to secret.txt in the root. "brushes/../.." as
    // sub-folder gets there through a folder that really exists, and "/../../secret.txt" hides the
    // way out in the type. So all three parts have to be checked, and a refused name gives an
    // empty path.
    for (const Case& c : cases) {
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.subfolder), QString())
            << c.name << " . " << c.type << " in " << c.subfolder;
    }
    Error error;
    EXPECT_TRUE(bundle.dataForResource("../secret", "txt", &error).isEmpty());
    // A refused name is reported as not found, the same as a resource that isn't there.
    EXPECT_EQ(error.code(), BundleResourceNotFoundError);
}

TEST(Bundle, UsualSearchOrder)
{
    Bundle& bundle = Bundle::mainBundle();
    // An empty list takes the override away, and the bundle goes back to its usual order.
    bundle.setSearchPathsForTesting({});
    const QString fromEnvironment = zvtest::isolatedRoot() + QStringLiteral("/resources-from-environment");
    qputenv("ZANVORA_RESOURCES_DIR", fromEnvironment.toLocal8Bit());
    const QStringList paths = bundle.searchPaths();
    // The variable counts for the whole process, so it is removed as soon as the list has been
    // read. The list is worked out on each call: further down, the same bundle no longer has this
    // folder first.
    qunsetenv("ZANVORA_RESOURCES_DIR");

    const QString executable = QCoreApplication::applicationDirPath();
    const QStringList expected{
        fromEnvironment,
        executable + "/resources",
        QDir::cleanPath(executable + "/../resources"),
        QDir::cleanPath(zvtest::sourceDir() + "/resources"),
        ":/resources",
    };
    // Joined into one string, so that a failure prints both lists in full.
    EXPECT_EQ(paths.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(bundle.searchPaths().first(), executable + "/resources") << "without the variable";

    // A resource in the variable's folder wins over the others.
    writeFile(fromEnvironment + "/Probe.txt", "probe");
    qputenv("ZANVORA_RESOURCES_DIR", fromEnvironment.toLocal8Bit());
    EXPECT_EQ(bundle.pathForResource("Probe", "txt"), fromEnvironment + "/Probe.txt");
    qunsetenv("ZANVORA_RESOURCES_DIR");
}

}  // namespace BundleTest
