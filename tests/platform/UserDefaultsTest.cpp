#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSettings>

#include <thread>
#include <vector>

using platform::UserDefaults;

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::resetStandardUserDefaults();
        UserDefaults::setArguments(0, nullptr);
        QFile::remove(configFile());
    }
    void TearDown() override
    {
        UserDefaults::resetStandardUserDefaults();
        UserDefaults::setArguments(0, nullptr);
        QFile::remove(configFile());
    }

    static QString configFile() { return qEnvironmentVariable("ZANVORA_CONFIG_DIR") + QStringLiteral("/Zanvora.conf"); }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    // Writes, drops the instance and reads the file again.
    static UserDefaults& reread()
    {
        defaults().synchronize();
        UserDefaults::resetStandardUserDefaults();
        return defaults();
    }
    static void setArguments(std::vector<QByteArray> words)
    {
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        UserDefaults::setArguments(static_cast<int>(argv.size()), argv.data());
    }
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value, bool unset = false)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (unset)
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_hadValue)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_hadValue;
    QByteArray m_old;
};

} // namespace

TEST_F(UserDefaultsTest, FileLocationFollowsTheEnvironment)
{
    EXPECT_EQ(defaults().filePath(), configFile());

    ScopedEnvironment noOverride("ZANVORA_CONFIG_DIR", {}, true);
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "/somewhere/config");
        UserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults().filePath(), QStringLiteral("/somewhere/config/Zanvora/Zanvora.conf"));
    }
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", {}, true);
        UserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults().filePath(), QDir::homePath() + QStringLiteral("/.config/Zanvora/Zanvora.conf"));
    }
    UserDefaults::resetStandardUserDefaults();
}

TEST_F(UserDefaultsTest, ValuesKeepTheirKindThroughTheFile)
{
    QByteArray binary("\0\x01\xff\n=@Variant(", 14);
    const QVariantMap colour{{QStringLiteral("colorSpace"), QStringLiteral("NSCalibratedRGBColorSpace")},
                             {QStringLiteral("red"), 0.4}, {QStringLiteral("alpha"), 1.0}};
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"bool yes", QVariant(true)},
        {"bool no", QVariant(false)},
        {"int", QVariant(qint32(-7))},
        {"int64", QVariant(qint64(1) << 40)},
        {"float", QVariant(100.0f)},
        {"double", QVariant(0.1)},
        {"data", QVariant(binary)},
        {"empty data", QVariant(QByteArray())},
        {"string", QVariant(QStringLiteral("Fläche, \"quoted\"; x=1"))},
        {"empty string", QVariant(QStringLiteral(""))},
        {"string like a variant", QVariant(QStringLiteral("@Variant(x)"))},
        {"string like a number", QVariant(QStringLiteral("12"))},
        {"list", QVariant(QVariantList{1, QStringLiteral("two"), 3.5, QVariantList{true}})},
        {"one-item list", QVariant(QVariantList{QStringLiteral("only")})},
        {"string list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
        {"map", QVariant(QVariantMap{{QStringLiteral("colour"), colour}, {QStringLiteral("n"), 2}})},
        {"date", QVariant(QDateTime(QDate(2011, 7, 20), QTime(12, 0), Qt::UTC))},
    };
    for (const auto& c : cases)
        defaults().setObject(c.value, QString::fromLatin1(c.key));

    UserDefaults& again = reread();
    for (const auto& c : cases) {
        const QVariant value = again.objectForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(value.typeId(), c.value.typeId()) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    EXPECT_EQ(again.storedKeys().size(), static_cast<qsizetype>(std::size(cases)));
    EXPECT_FALSE(again.stringForKey(QStringLiteral("empty string")).isNull());
}

TEST_F(UserDefaultsTest, SeparatorsInKeysDoNotMakeGroups)
{
    const QStringList keys = {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/lead"),
                              QStringLiteral("100%"), QStringLiteral("literal%2F"), QStringLiteral("a//b/")};
    for (int i = 0; i < keys.size(); ++i)
        defaults().setInteger(i, keys[i]);
    UserDefaults& again = reread();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(again.integerForKey(keys[i]), i) << keys[i].toStdString();
    QStringList stored = again.storedKeys();
    stored.sort();
    QStringList expected = keys;
    expected.sort();
    EXPECT_EQ(stored, expected);

    QSettings file(configFile(), QSettings::IniFormat);
    EXPECT_TRUE(file.childGroups().isEmpty());
}

TEST_F(UserDefaultsTest, ArgumentDomainWinsAndIsNeverWritten)
{
    defaults().setObject(QStringLiteral("stored"), QStringLiteral("ZVCommandLineMode"));
    defaults().setInteger(3, QStringLiteral("count"));
    defaults().synchronize();
    UserDefaults::resetStandardUserDefaults();
    setArguments({"zanvora", "-ZVCommandLineMode", "", "-count", "-5", "plain", "-trailing"});

    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVCommandLineMode")), QString());
    EXPECT_FALSE(defaults().stringForKey(QStringLiteral("ZVCommandLineMode")).isNull());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("count")), -5);
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("trailing")));
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("plain")));

    // Writing under an argument key changes the stored value only.
    defaults().setInteger(4, QStringLiteral("count"));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("count")), -5);
    QStringList stored = defaults().storedKeys();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("ZVCommandLineMode"), QStringLiteral("count")}));

    UserDefaults::setArguments(0, nullptr);
    UserDefaults& again = reread();
    EXPECT_EQ(again.integerForKey(QStringLiteral("count")), 4);
    EXPECT_EQ(again.stringForKey(QStringLiteral("ZVCommandLineMode")), QStringLiteral("stored"));
}

TEST_F(UserDefaultsTest, ReadingOnlyWritesNoFile)
{
    setArguments({"zanvora", "-ZVCommandLineMode", "YES"});
    EXPECT_TRUE(defaults().hasValueForKey(QStringLiteral("ZVCommandLineMode")));
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("glReadPixelsTest")));
    defaults().synchronize();
    UserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(QFile::exists(configFile()));
}

TEST_F(UserDefaultsTest, TypedAccessorsConvertLikeTheirReaders)
{
    const struct {
        const char* key;
        QVariant value;
        QString string; // null: not string-like
        bool boolean;
        qint64 integer;
        double real;
    } cases[] = {
        {"YES", QStringLiteral("YES"), QStringLiteral("YES"), true, 0, 0.0},
        {"yes", QStringLiteral("yes"), QStringLiteral("yes"), true, 0, 0.0},
        {"true", QStringLiteral("true"), QStringLiteral("true"), true, 0, 0.0},
        {"no", QStringLiteral("no"), QStringLiteral("no"), false, 0, 0.0},
        {"zero text", QStringLiteral("0"), QStringLiteral("0"), false, 0, 0.0},
        {"number text", QStringLiteral(" 3.7 "), QStringLiteral(" 3.7 "), true, 3, 3.7},
        {"negative text", QStringLiteral("-12"), QStringLiteral("-12"), true, -12, -12.0},
        {"bool", QVariant(true), QStringLiteral("1"), true, 1, 1.0},
        {"int", QVariant(5), QStringLiteral("5"), true, 5, 5.0},
        {"zero int", QVariant(0), QStringLiteral("0"), false, 0, 0.0},
        {"double", QVariant(-2.5), QStringLiteral("-2.5"), true, -2, -2.5},
        {"float zero", QVariant(0.0f), QStringLiteral("0"), false, 0, 0.0},
        {"data", QVariant(QByteArray("1")), QString(), false, 0, 0.0},
        {"list", QVariant(QVariantList{1}), QString(), false, 0, 0.0},
    };
    for (const auto& c : cases)
        defaults().setObject(c.value, QString::fromLatin1(c.key));
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(defaults().stringForKey(key), c.string) << c.key;
        EXPECT_EQ(defaults().stringForKey(key).isNull(), c.string.isNull()) << c.key;
        EXPECT_EQ(defaults().boolForKey(key), c.boolean) << c.key;
        EXPECT_EQ(defaults().integerForKey(key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults().doubleForKey(key), c.real) << c.key;
        EXPECT_FLOAT_EQ(defaults().floatForKey(key), static_cast<float>(c.real)) << c.key;
    }

    const QString absent = QStringLiteral("absent");
    EXPECT_FALSE(defaults().objectForKey(absent).isValid());
    EXPECT_TRUE(defaults().stringForKey(absent).isNull());
    EXPECT_FALSE(defaults().boolForKey(absent));
    EXPECT_EQ(defaults().integerForKey(absent), 0);
    EXPECT_EQ(defaults().doubleForKey(absent), 0.0);

    // Containers answer only for their own kind.
    EXPECT_EQ(defaults().dataForKey(QStringLiteral("data")), QByteArray("1"));
    EXPECT_TRUE(defaults().dataForKey(QStringLiteral("yes")).isEmpty());
    EXPECT_EQ(defaults().arrayForKey(QStringLiteral("list")), QVariantList{1});
    EXPECT_TRUE(defaults().arrayForKey(QStringLiteral("int")).isEmpty());
    EXPECT_TRUE(defaults().dictionaryForKey(QStringLiteral("list")).isEmpty());
    defaults().setObject(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("map"));
    EXPECT_EQ(defaults().dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("k")).toInt(), 1);
}

TEST_F(UserDefaultsTest, HandWrittenEntriesReadAsText)
{
    QDir().mkpath(QFileInfo(configFile()).absolutePath());
    QFile file(configFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nZVGridSpaceKey=25\ngreeting=hello\n");
    file.close();
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZVGridSpaceKey")), 25);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("greeting")), QStringLiteral("hello"));
}

TEST_F(UserDefaultsTest, EverySetAndRemovePostsTheChangedKey)
{
    std::vector<QString> keys;
    const void* sender = nullptr;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(UserDefaults::DidChangeNotification, nullptr,
        [&](const platform::Notification& n) {
            sender = n.object;
            keys.push_back(n.userInfo.value(QStringLiteral("key")).toString());
            // Observers may read the new state at once.
            EXPECT_EQ(defaults().hasValueForKey(keys.back()), keys.size() < 4);
        });
    defaults().setBool(true, QStringLiteral("a"));
    defaults().setFloat(1.5f, QStringLiteral("b"));
    defaults().setDouble(2.5, QStringLiteral("c"));
    defaults().removeObjectForKey(QStringLiteral("a"));
    defaults().setObject(QVariant(), QStringLiteral("b"));
    center.removeObserver(token);

    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sender, &defaults());
    EXPECT_EQ(defaults().storedKeys(), QStringList{QStringLiteral("c")});
}

TEST_F(UserDefaultsTest, ValuesTheFileCannotKeepAreRefused)
{
    int assertions = 0;
    auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++assertions; });
    defaults().setObject(QVariant(QPoint(1, 2)), QStringLiteral("point"));
    defaults().setObject(QVariantList{QPoint(1, 2)}, QStringLiteral("list of points"));
    defaults().setInteger(1, QString());
    platform::setAssertionHandler(previous);

    EXPECT_EQ(assertions, 3);
    EXPECT_TRUE(defaults().storedKeys().isEmpty());
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnceTheEventLoopTurns)
{
    defaults().setInteger(42, QStringLiteral("later"));
    QCoreApplication::processEvents();
    QSettings file(configFile(), QSettings::IniFormat);
    EXPECT_TRUE(file.contains(QStringLiteral("later")));
}

TEST_F(UserDefaultsTest, ConcurrentWritersKeepEveryKey)
{
    constexpr int threads = 4;
    constexpr int keysPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < keysPerThread; ++i) {
                const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                UserDefaults::standardUserDefaults().setInteger(i, key);
                EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(key), i);
                if (i % 50 == 0)
                    UserDefaults::standardUserDefaults().synchronize();
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(reread().storedKeys().size(), threads * keysPerThread);
}
