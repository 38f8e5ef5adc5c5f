/*
 * Checks a settings store that keeps values in memory, writes them to a plain text file and lets
 * command-line arguments override them. Most tests set values or write the file by hand, drop the
 * standard instance and read again, so the answers come from the file and not from memory. Others
 * cover the older INI form, typed accessors, change notifications, refused values, deferred
 * writing and concurrent use. The standard instance, its arguments and the file are shared by all
 * tests, so the fixture resets the three around each one.
 */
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

#include <limits>
#include <thread>
#include <vector>

namespace UserDefaultsTest {

using platform::UserDefaults;

namespace {

// Gives each test a start without instance, arguments or file, and helpers that act on the file
// behind the store's back.
class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The instance goes before the file, since one still holding entries would go on answering
        // from memory. The arguments are cleared separately because they outlive the instance.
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

    // The variable is read at each call. While it is unset the path would become "/Zanvora.conf",
    // so the helper must not be used inside a scope that removes it.
    static QString configFile() { return qEnvironmentVariable("ZANVORA_CONFIG_DIR") + QStringLiteral("/Zanvora.conf"); }
    // A missing file gives an empty list, so a contains() check on it is simply false. Blank lines
    // are skipped, while comment lines are kept and count towards the size.
    static QStringList fileLines()
    {
        QFile file(configFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // A failed assertion here leaves this helper but not the calling test. The file is closed on
    // return, and the callers then drop the standard instance so that the next access loads the
    // new text.
    static void writeFile(const QByteArray& contents)
    {
        QDir().mkpath(QFileInfo(configFile()).absolutePath());
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    // Looked up at each use because tests drop the instance midway; a reference obtained before a
    // reset has to be fetched again.
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    // Writes, drops the instance and reads the file again.
    static UserDefaults& reread()
    {
        // Synchronizing must come before the reset, because a change may still be waiting for the
        // event loop to write it.
        defaults().synchronize();
        UserDefaults::resetStandardUserDefaults();
        return defaults();
    }
    // Takes the words by value because argv needs writable char pointers. The first word stands
    // for the program name, and the pointers are valid until this call returns.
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
    // The old state is saved in the initialisers, before the body changes anything. With unset
    // true the given value is ignored and the variable is removed.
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
        // A variable that was set but empty must come back as empty, not unset, and the saved
        // bytes alone could not tell the two apart.
        if (m_hadValue)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the scope, as a string literal
    // does.
    const char* m_name;
    bool m_hadValue;
    QByteArray m_old;
};

} // namespace

TEST_F(UserDefaultsTest, FileLocationFollowsTheEnvironment)
{
    EXPECT_EQ(defaults().filePath(), configFile());

    // Stays in force to the end of the test, so the two inner scopes decide the path by
    // XDG_CONFIG_HOME alone.
    ScopedEnvironment noOverride("ZANVORA_CONFIG_DIR", {}, true);
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "/somewhere/config");
        // Each change of the environment is followed by a reset, so that the next access creates
        // an instance under the new variables.
        UserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults().filePath(), QStringLiteral("/somewhere/config/Zanvora/Zanvora.conf"));
    }
    {
        // With neither variable set, the path falls back to .config in the home directory.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", {}, true);
        UserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults().filePath(), QDir::homePath() + QStringLiteral("/.config/Zanvora/Zanvora.conf"));
    }
    // Drops the instance that points into the real home directory, so that nothing later can set a
    // value through it.
    UserDefaults::resetStandardUserDefaults();
}

TEST_F(UserDefaultsTest, ValuesKeepTheirKindThroughTheFile)
{
    // The length is given because the data starts with a zero byte. The rest includes a line
    // break, an equals sign and the text "@Variant(", which would upset a line-based file if they
    // were written as they are.
    QByteArray binary("\0\x01\xff\n=@Variant(", 14);
    const QVariantMap colour{{QStringLiteral("colorSpace"), QStringLiteral("NSCalibratedRGBColorSpace")},
                             {QStringLiteral("red"), 0.4}, {QStringLiteral("alpha"), 1.0}};
    // Integers read back as qint64, reals as double and string lists as lists.
    const struct {
        const char* key;
        QVariant value;
        QVariant readBack; // invalid: the value itself
    } cases[] = {
        {"bool yes", QVariant(true), {}},
        {"bool no", QVariant(false), {}},
        {"int", QVariant(qint32(-7)), QVariant(qint64(-7))},
        {"zero int", QVariant(qint64(0)), {}},
        {"int64", QVariant(qint64(1) << 40), {}},
        {"unsigned beyond int64", QVariant(std::numeric_limits<quint64>::max()), {}},
        {"float", QVariant(100.0f), QVariant(100.0)},
        {"float fraction", QVariant(0.1f), QVariant(0.1)},
        {"double", QVariant(0.1), {}},
        {"zero double", QVariant(0.0), {}},
        {"whole double", QVariant(50.0), {}},
        {"tiny double", QVariant(-1.5e-300), {}},
        {"infinity", QVariant(-std::numeric_limits<double>::infinity()), {}},
        {"data", QVariant(binary), {}},
        {"empty data", QVariant(QByteArray()), {}},
        {"string", QVariant(QString::fromUtf8("Fläche, \"quoted\"; x=1 \\ \t\n\x01 \xF0\x9F\x8E\xA8")), {}},
        {"empty string", QVariant(QStringLiteral("")), {}},
        {"string like a variant", QVariant(QStringLiteral("@Variant(x)")), {}},
        {"string like a number", QVariant(QStringLiteral("12")), {}},
        {"string like a bool", QVariant(QStringLiteral("true")), {}},
        {"string with spaces around", QVariant(QStringLiteral("  padded ")), {}},
        {"list", QVariant(QVariantList{1, QStringLiteral("two"), 3.5, QVariantList{true}}),
         QVariant(QVariantList{qint64(1), QStringLiteral("two"), 3.5, QVariantList{true}})},
        {"empty list", QVariant(QVariantList{}), {}},
        {"one-item list", QVariant(QVariantList{QStringLiteral("only")}), {}},
        {"string list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
         QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})},
        {"map", QVariant(QVariantMap{{QStringLiteral("colour"), colour}, {QStringLiteral("n"), qint64(2)}}), {}},
        {"empty map", QVariant(QVariantMap{}), {}},
        {"date", QVariant(QDateTime(QDate(2011, 7, 20), QTime(12, 0, 0, 250), Qt::UTC)), {}},
        {"date of year 1", QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)), {}},
        {"date of year 10000", QVariant(QDateTime(QDate(10000, 3, 4), QTime(5, 6, 7, 89), Qt::UTC)), {}},
        {"date of 1 BC", QVariant(QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)), {}},
        {"date of 4714 BC", QVariant(QDateTime(QDate(-4714, 11, 24), QTime(12, 0), Qt::UTC)), {}},
        {"latest date",
         QVariant(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC)), {}},
        {"earliest date",
         QVariant(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min(), Qt::UTC)), {}},
        {"dates in a list",
         QVariant(QVariantList{QDateTime(QDate(-200, 1, 2), QTime(3, 4), Qt::UTC),
                               QDateTime(QDate(12345, 6, 7), QTime(8, 9), Qt::UTC)}), {}},
    };
    // Everything is set first and read after one trip through the file, so an entry that damages
    // its neighbours shows up too.
    for (const auto& c : cases)
        defaults().setObject(c.value, QString::fromLatin1(c.key));

    UserDefaults& again = reread();
    for (const auto& c : cases) {
        // An empty third column means that the value comes back as it was. For example, qint32 -7
        // is expected as qint64 -7, while 50.0 must stay a double and not turn into an integer.
        const QVariant expected = c.readBack.isValid() ? c.readBack : c.value;
        const QVariant value = again.objectForKey(QString::fromLatin1(c.key));
        // Compared apart from the value because QVariant counts an integer and a double of equal
        // value as equal, so the second check alone would miss a changed kind.
        EXPECT_EQ(value.typeId(), expected.typeId()) << c.key;
        EXPECT_EQ(value, expected) << c.key;
    }
    // The keys in the table are distinct, so an equal count means that no entry was lost and none
    // was made up.
    EXPECT_EQ(again.storedKeys().size(), static_cast<qsizetype>(std::size(cases)));
    // QString treats null and empty as equal, so the comparison in the loop cannot show that a
    // stored empty string stays non-null.
    EXPECT_FALSE(again.stringForKey(QStringLiteral("empty string")).isNull());
    // Widening 0.1f directly would give about 0.10000000149. The table expects the double 0.1
    // instead, and narrowing that gives 0.1f again.
    EXPECT_FLOAT_EQ(again.floatForKey(QStringLiteral("float fraction")), 0.1f);
    // Years past Qt's form are ISO 8601's expanded years, 0 being 1 BC.
    EXPECT_TRUE(fileLines().contains(QStringLiteral("date of 1 BC=@+0000-12-31T23:59:59.999Z")));
    EXPECT_TRUE(fileLines().contains(QStringLiteral("date of year 10000=@+10000-03-04T05:06:07.089Z")));
}

TEST_F(UserDefaultsTest, TheFileIsPlainTextAPersonCanRead)
{
    defaults().setInteger(50, QStringLiteral("ZVGridSpaceKey"));
    defaults().setBool(false, QStringLiteral("ZVSnapToGrid"));
    // A real zero has to be written as 0.0, because a bare 0 would be read back as an integer.
    defaults().setFloat(0.0f, QStringLiteral("opacity"));
    defaults().setObject(QStringLiteral("ZVMoveTool"), QStringLiteral("selectedToolClass"));
    defaults().setObject(QVariantMap{{QStringLiteral("colorSpace"), QStringLiteral("NSDeviceRGBColorSpace")},
                                     {QStringLiteral("red"), 0.4}, {QStringLiteral("alpha"), 1.0}},
                         QStringLiteral("ZVGuidesColorKey"));
    defaults().setObject(QVariantList{qint64(1), QStringLiteral("two")}, QStringLiteral("recent"));
    defaults().setObject(QByteArray("\x01\xab"), QStringLiteral("blob"));
    defaults().synchronize();

    QStringList entries = fileLines();
    // Fatal because front() on the next check needs at least one line.
    ASSERT_FALSE(entries.isEmpty());
    // The file says what its values look like before any entry.
    EXPECT_TRUE(entries.front().startsWith(u'#'));
    entries.removeIf([](const QString& line) { return line.startsWith(u'#'); });
    // The entries come sorted by key and not in the order they were set, with capitals before
    // small letters: "ZVSnapToGrid" stands before "blob". Keys inside a map are sorted as well, so
    // "alpha" precedes "colorSpace" although it was given last.
    EXPECT_EQ(entries, (QStringList{
                           QStringLiteral("ZVGridSpaceKey=50"),
                           QStringLiteral("ZVGuidesColorKey={\"alpha\": 1.0, \"colorSpace\": \"NSDeviceRGBColorSpace\", "
                                          "\"red\": 0.4}"),
                           QStringLiteral("ZVSnapToGrid=false"),
                           QStringLiteral("blob=<01ab>"),
                           QStringLiteral("opacity=0.0"),
                           QStringLiteral("recent=[1, \"two\"]"),
                           QStringLiteral("selectedToolClass=\"ZVMoveTool\""),
                       }));

    // A change rewrites its own line and leaves the others where they were.
    const QStringList before = fileLines();
    defaults().setInteger(25, QStringLiteral("ZVGridSpaceKey"));
    defaults().removeObjectForKey(QStringLiteral("blob"));
    defaults().synchronize();
    QStringList expected = before;
    // The new text takes the old one's index, so the comparison also fails if the changed entry
    // moves to another place in the file.
    expected.replace(expected.indexOf(QStringLiteral("ZVGridSpaceKey=50")), QStringLiteral("ZVGridSpaceKey=25"));
    expected.removeAll(QStringLiteral("blob=<01ab>"));
    EXPECT_EQ(fileLines(), expected);
}

TEST_F(UserDefaultsTest, HandEditedEntriesAreReadWithTheirKind)
{
    writeFile("# edited by hand\n"
              "\n"
              "int=50\n"
              "negative = -7 \n"
              "real=0.0\n"
              "exponent=1e3\n"
              "bool=false\n"
              "shouting=TRUE\n"
              "quoted=\"50\"\n"
              "plain=hello world\n"
              "path=/home/someone/pictures\n"
              "version=1.2.3\n"
              "empty=\n"
              "list=[ 1 , \"x\" , [2.5] ]\n"
              "map={\"red\":0.4,\"alpha\":1}\n"
              "data=<00 ff>\n"
              "date=@2011-07-20T12:00:00Z\n"
              "escaped%3Dkey=\"caf\\u00e9\"\n"
              "twice=1\n"
              "twice=2\r\n");
    // The kind follows from the spelling. 50 is an integer, 0.0 and 1e3 are reals, "50" in quotes
    // is a string, and 1.2.3 is no number and so stays text. For the repeated key the later line
    // wins, giving 2.
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"int", QVariant(qint64(50))},
        {"negative", QVariant(qint64(-7))},
        {"real", QVariant(0.0)},
        {"exponent", QVariant(1000.0)},
        {"bool", QVariant(false)},
        {"shouting", QVariant(true)},
        {"quoted", QVariant(QStringLiteral("50"))},
        {"plain", QVariant(QStringLiteral("hello world"))},
        {"path", QVariant(QStringLiteral("/home/someone/pictures"))},
        {"version", QVariant(QStringLiteral("1.2.3"))},
        {"empty", QVariant(QStringLiteral(""))},
        {"list", QVariant(QVariantList{qint64(1), QStringLiteral("x"), QVariantList{2.5}})},
        {"map", QVariant(QVariantMap{{QStringLiteral("red"), 0.4}, {QStringLiteral("alpha"), qint64(1)}})},
        {"data", QVariant(QByteArray("\x00\xff", 2))},
        {"date", QVariant(QDateTime(QDate(2011, 7, 20), QTime(12, 0), Qt::UTC))},
        {"escaped=key", QVariant(QString::fromUtf8("café"))},
        {"twice", QVariant(qint64(2))},
    };
    // Makes sure that the next access loads the text just written and not an instance from before
    // it.
    UserDefaults::resetStandardUserDefaults();
    for (const auto& c : cases) {
        const QVariant value = defaults().objectForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(value.typeId(), c.value.typeId()) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    // A stored NO, 0 or 0.0 is a value, never a missing key.
    EXPECT_TRUE(defaults().hasValueForKey(QStringLiteral("bool")));
    EXPECT_TRUE(defaults().hasValueForKey(QStringLiteral("real")));
    // The two "twice" lines make one key, and the comment and the blank line make none.
    EXPECT_EQ(defaults().storedKeys().size(), static_cast<qsizetype>(std::size(cases)));
}

TEST_F(UserDefaultsTest, UnreadableEntriesAreLoggedLeftOutAndKeptInTheFile)
{
    // Each line breaks one rule: unclosed lists and strings, an odd number of hex digits, digits
    // that are not hex, a map without a colon or without quoted keys, a word as a date, text after
    // a closing quote, an unknown escape, no separator and an empty key.
    const QList<QByteArray> unreadable = {
        "open list=[1, 2",     "open string=\"abc",  "odd data=<abc>",     "bad data=<zz>",
        "bad map={\"a\" 1}",   "bare map key={a: 1}", "bad date=@tomorrow", "trailing=\"a\" b",
        "bad escape=\"\\q\"", "no equals sign",      "=5",
    };
    QByteArray contents = "good=1\n";
    for (const QByteArray& line : unreadable)
        contents += line + '\n';
    // The brackets balance, so nothing but the nesting depth of 300 can make this value
    // unreadable.
    contents += QByteArray("deep=") + QByteArray(300, '[') + QByteArray(300, ']') + '\n';
    writeFile(contents);

    // Capturing starts before the first access, since loading the file is what logs the warnings.
    testing::internal::CaptureStderr();
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().storedKeys(), QStringList{QStringLiteral("good")});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Zanvora.conf line 2: the value of \"open list\" cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("line 11: no key=value entry"), std::string::npos) << log;
    EXPECT_NE(log.find("line 13: the value of \"deep\""), std::string::npos) << log;

    // Writing keeps them for the person to mend; a value set replaces its line.
    defaults().setInteger(3, QStringLiteral("open list"));
    defaults().setInteger(2, QStringLiteral("good"));
    defaults().synchronize();
    const QStringList lines = fileLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("open list=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("good=2")));
    // Starts at the second entry because "open list" was the first and has just been replaced by a
    // readable value.
    for (const QByteArray& line : unreadable.mid(1))
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line.constData();
    UserDefaults& again = reread();
    // The replaced line must also read back, which shows that the old unreadable text no longer
    // stands in its way.
    EXPECT_EQ(again.integerForKey(QStringLiteral("open list")), 3);
}

TEST_F(UserDefaultsTest, AFileOfTheEarlierFormIsReadOnceAndRewrittenPlain)
{
    {
        // As the earlier form wrote it: QSettings INI, every non-string in a typed map.
        const auto typed = [](const QVariant& value) { return QVariantMap{{QStringLiteral("ZVTypedValue"), value}}; };
        QSettings earlier(configFile(), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("ZVGridSpaceKey"), typed(50));
        earlier.setValue(QStringLiteral("ZVSnapToGrid"), typed(false));
        earlier.setValue(QStringLiteral("opacity"), typed(0.0f));
        earlier.setValue(QStringLiteral("greeting"), QStringLiteral("hello"));
        // QSettings takes a slash in a key as a group separator, so the slash is stored as %2F.
        // The reader has to turn this key back into "a/b".
        earlier.setValue(QStringLiteral("a%2Fb"), typed(QStringList{QStringLiteral("x")}));
        earlier.setValue(QStringLiteral("colour"), typed(QVariantMap{{QStringLiteral("red"), 0.5}}));
        // A point has no form in the plain file, so this entry is expected to be logged and left
        // out while the others are carried over.
        earlier.setValue(QStringLiteral("point"), typed(QPoint(1, 2)));
        // Writes the INI file now, and the end of the block destroys the QSettings object, so it
        // cannot touch the file after the store has rewritten it.
        earlier.sync();
    }
    // QSettings puts keys without a group under this header, so finding it proves that the test
    // starts from the earlier form.
    ASSERT_TRUE(fileLines().contains(QStringLiteral("[General]")));

    testing::internal::CaptureStderr();
    UserDefaults::resetStandardUserDefaults();
    // Creating the instance is enough to read the old file and rewrite it; no value is asked for
    // or set.
    defaults();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The setting point"), std::string::npos) << log;

    const auto expectValues = [](UserDefaults& read) {
        // The integer and the real are compared after conversion, because the same checks run on
        // the values just taken over and on those read from the new file. Their exact kind may
        // differ between the two.
        EXPECT_EQ(read.objectForKey(QStringLiteral("ZVGridSpaceKey")).toLongLong(), 50);
        EXPECT_EQ(read.objectForKey(QStringLiteral("ZVSnapToGrid")), QVariant(false));
        EXPECT_EQ(read.objectForKey(QStringLiteral("opacity")).toDouble(), 0.0);
        EXPECT_EQ(read.stringForKey(QStringLiteral("greeting")), QStringLiteral("hello"));
        EXPECT_EQ(read.arrayForKey(QStringLiteral("a/b")), QVariantList{QStringLiteral("x")});
        EXPECT_EQ(read.dictionaryForKey(QStringLiteral("colour")), (QVariantMap{{QStringLiteral("red"), 0.5}}));
        EXPECT_FALSE(read.hasValueForKey(QStringLiteral("point")));
    };
    expectValues(defaults());

    // Already rewritten, before anything is set.
    const QStringList lines = fileLines();
    // Read straight from the disk without a call to synchronize, so a rewrite that waited for the
    // next change would fail here.
    EXPECT_TRUE(lines.contains(QStringLiteral("ZVGridSpaceKey=50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ZVSnapToGrid=false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("opacity=0.0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("greeting=\"hello\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("a/b=[\"x\"]")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("@Variant")));
    EXPECT_FALSE(lines.contains(QStringLiteral("[General]")));

    // A second load, now from the plain file, must give the same values.
    UserDefaults::resetStandardUserDefaults();
    expectValues(defaults());
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("opacity")).typeId(), QMetaType::Double);
}

TEST_F(UserDefaultsTest, KeysWithSeparatorsAndMarkersComeBackAsThemselves)
{
    // Each key holds something the file gives a meaning to: the separator, a comment or section
    // sign, a percent sign, a line break or a space that would be trimmed. "literal%2F" must not
    // come back as "literal/", so the percent sign itself has to be escaped.
    const QStringList keys = {QStringLiteral("a/b"),       QStringLiteral("a\\b"),       QStringLiteral("/lead"),
                              QStringLiteral("100%"),      QStringLiteral("literal%2F"), QStringLiteral("a//b/"),
                              QStringLiteral("a=b"),       QStringLiteral("#lead"),      QStringLiteral(";lead"),
                              QStringLiteral("[General]"), QStringLiteral(" spaced "),   QStringLiteral("line\nbreak"),
                              QString::fromUtf8("schlüssel"),
                              // Spaces the reader trims, at either end.
                              QString::fromUtf8("nbsp\u00a0"), QString::fromUtf8("\u00a0lead"),
                              QString::fromUtf8("em\u2003"), QString::fromUtf8("\u3000ideographic\u3000"),
                              QString::fromUtf8("tab\t"), QString::fromUtf8("in\u00a0the middle")};
    // The value is the key's index, so two keys that collapse into one or change places give a
    // wrong number.
    for (int i = 0; i < keys.size(); ++i)
        defaults().setInteger(i, keys[i]);
    UserDefaults& again = reread();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(again.integerForKey(keys[i]), i) << keys[i].toStdString();
    QStringList stored = again.storedKeys();
    // Both lists are sorted because the keys above are not listed in the order in which the store
    // returns them.
    stored.sort();
    QStringList expected = keys;
    expected.sort();
    EXPECT_EQ(stored, expected);
    // One entry a line after the two lines that describe the form.
    EXPECT_EQ(fileLines().size(), keys.size() + 2);
}

TEST_F(UserDefaultsTest, ArgumentDomainWinsAndIsNeverWritten)
{
    defaults().setObject(QStringLiteral("stored"), QStringLiteral("ZVCommandLineMode"));
    defaults().setInteger(3, QStringLiteral("count"));
    defaults().synchronize();
    // The stored values are on the file by now, so the instance created next sees both the file
    // and the arguments.
    UserDefaults::resetStandardUserDefaults();
    // A word with a leading dash takes the next word as its value, even one that starts with a
    // dash itself, so "-count" gets -5. "plain" has no dash and "-trailing" has nothing after it,
    // so neither makes an entry.
    setArguments({"zanvora", "-ZVCommandLineMode", "", "-count", "-5", "plain", "-trailing"});

    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVCommandLineMode")), QString());
    // The previous check would pass for a null string as well. This one shows that the empty
    // argument counts as a value and hides "stored".
    EXPECT_FALSE(defaults().stringForKey(QStringLiteral("ZVCommandLineMode")).isNull());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("count")), -5);
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("trailing")));
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("plain")));

    // Writing under an argument key changes the stored value only.
    defaults().setInteger(4, QStringLiteral("count"));
    // The argument still answers, although 4 has been stored beneath it.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("count")), -5);
    QStringList stored = defaults().storedKeys();
    stored.sort();
    // Keys that exist as arguments do not add to the stored ones.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("ZVCommandLineMode"), QStringLiteral("count")}));

    // The arguments must go first, or -5 would go on hiding the 4 that was written.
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
    // Nothing was set, so even an explicit synchronize must not create the file.
    defaults().synchronize();
    UserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(QFile::exists(configFile()));
}

TEST_F(UserDefaultsTest, TypedAccessorsConvertLikeTheirReaders)
{
    // One row for each kind of stored value, with what the typed accessors make of it. Text is
    // true for yes words and for non-zero numbers, while "YES" as an integer is 0. Reals are cut
    // towards zero, so " 3.7 " gives 3 and -2.5 gives -2. Data and lists convert to nothing, even
    // data whose byte spells "1".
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
        // Equality cannot tell null from empty, so this separate check makes sure that data and
        // lists answer a null string.
        EXPECT_EQ(defaults().stringForKey(key).isNull(), c.string.isNull()) << c.key;
        EXPECT_EQ(defaults().boolForKey(key), c.boolean) << c.key;
        EXPECT_EQ(defaults().integerForKey(key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults().doubleForKey(key), c.real) << c.key;
        EXPECT_FLOAT_EQ(defaults().floatForKey(key), static_cast<float>(c.real)) << c.key;
    }

    const QString absent = QStringLiteral("absent");
    // A missing key gives an invalid variant, a null string, false or zero, and raises no error.
    EXPECT_FALSE(defaults().objectForKey(absent).isValid());
    EXPECT_TRUE(defaults().stringForKey(absent).isNull());
    EXPECT_FALSE(defaults().boolForKey(absent));
    EXPECT_EQ(defaults().integerForKey(absent), 0);
    EXPECT_EQ(defaults().doubleForKey(absent), 0.0);

    // Containers answer only for their own kind.
    EXPECT_EQ(defaults().dataForKey(QStringLiteral("data")), QByteArray("1"));
    // The key holds text, which is not turned into bytes. A value of another kind answers an empty
    // container.
    EXPECT_TRUE(defaults().dataForKey(QStringLiteral("yes")).isEmpty());
    EXPECT_EQ(defaults().arrayForKey(QStringLiteral("list")), QVariantList{1});
    EXPECT_TRUE(defaults().arrayForKey(QStringLiteral("int")).isEmpty());
    EXPECT_TRUE(defaults().dictionaryForKey(QStringLiteral("list")).isEmpty());
    defaults().setObject(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("map"));
    EXPECT_EQ(defaults().dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("k")).toInt(), 1);
}

TEST_F(UserDefaultsTest, EverySetAndRemovePostsTheChangedKey)
{
    std::vector<QString> keys;
    const void* sender = nullptr;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The null sender subscribes to every store. The callback uses locals of this test, so the
    // observer is removed before the test ends.
    const auto token = center.addObserver(UserDefaults::DidChangeNotification, nullptr,
        [&](const platform::Notification& n) {
            sender = n.object;
            // The key is added before the check because the count tells what just happened: the
            // first three notifications come from sets, so the key must exist, and the last two
            // from removals, so it must be gone.
            keys.push_back(n.userInfo.value(QStringLiteral("key")).toString());
            // Observers may read the new state at once.
            EXPECT_EQ(defaults().hasValueForKey(keys.back()), keys.size() < 4);
        });
    defaults().setBool(true, QStringLiteral("a"));
    defaults().setFloat(1.5f, QStringLiteral("b"));
    defaults().setDouble(2.5, QStringLiteral("c"));
    defaults().removeObjectForKey(QStringLiteral("a"));
    // Setting an invalid variant counts as a removal and posts the key just as removeObjectForKey
    // does.
    defaults().setObject(QVariant(), QStringLiteral("b"));
    center.removeObserver(token);

    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sender, &defaults());
    // "a" and "b" were removed again, by one route each, which leaves "c".
    EXPECT_EQ(defaults().storedKeys(), QStringList{QStringLiteral("c")});
}

TEST_F(UserDefaultsTest, ValuesTheFileCannotKeepAreRefused)
{
    int assertions = 0;
    // Counts failed assertions in place of the usual handling. The handler refers to a local
    // counter, so the previous one is put back before the test goes on.
    auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++assertions; });
    defaults().setObject(QVariant(QPoint(1, 2)), QStringLiteral("point"));
    // The list is an allowed kind but its item is not, so the check has to look inside containers.
    defaults().setObject(QVariantList{QPoint(1, 2)}, QStringLiteral("list of points"));
    // The value is fine here; the null key is what gets it refused.
    defaults().setInteger(1, QString());
    platform::setAssertionHandler(previous);

    EXPECT_EQ(assertions, 3);
    EXPECT_TRUE(defaults().storedKeys().isEmpty());
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnceTheEventLoopTurns)
{
    defaults().setInteger(42, QStringLiteral("later"));
    // Setting a value changes the memory at once and leaves the file alone until the event loop
    // runs, as the next lines show.
    EXPECT_FALSE(fileLines().contains(QStringLiteral("later=42")));
    // One round of event processing must be enough, with no call to synchronize.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fileLines().contains(QStringLiteral("later=42")));
}

TEST_F(UserDefaultsTest, ConcurrentWritersKeepEveryKey)
{
    constexpr int threads = 4;
    constexpr int keysPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads are running.
        writers.emplace_back([t] {
            for (int i = 0; i < keysPerThread; ++i) {
                // The thread number is part of the key, for example "k2_17", so no other writer
                // touches it and the value must read back unchanged straight away.
                const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                UserDefaults::standardUserDefaults().setInteger(i, key);
                EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(key), i);
                // True for i = 0, 50, 100 and 150, so each thread writes the file four times while
                // the others are still setting values.
                if (i % 50 == 0)
                    UserDefaults::standardUserDefaults().synchronize();
            }
        });
    }
    // All writers must have finished before reread() drops the instance they are using.
    for (auto& writer : writers)
        writer.join();
    // Four threads with 200 keys each make 800 entries. Fewer would mean that one writer's change
    // was lost to another's.
    EXPECT_EQ(reread().storedKeys().size(), threads * keysPerThread);
}

}  // namespace UserDefaultsTest
