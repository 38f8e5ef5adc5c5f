/*
 * Checks that property lists survive writing and reading in XML and binary, and that bad values,
 * bad input and bad files give the expected error. Ordinary cases go through toData and fromData
 * and compare the result with the original. Inputs the writer would refuse to produce are put
 * together as text or from raw binary objects, then handed to the reader. The error code matters
 * throughout: damaged input is corrupt, while input that is too deep or grows too large is
 * unsupported. File tests work in folders under the isolated test root, and the memory test runs
 * in a child process.
 */
#include "platform/PropertyList.h"

#include "BinaryPropertyLists.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QProcess>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace PropertyListTest {

using namespace platform;
using namespace propertylisttest;

namespace {

// The text carries no offset, so it is parsed as local time. setTimeSpec then keeps the clock
// reading and changes only the zone: "2024-02-29T12:34:56" becomes 12:34:56 UTC on any machine.
// Converting with toUTC() would shift it by the local offset.
QDateTime utc(const char* iso)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    date.setTimeSpec(Qt::UTC);
    return date;
}

// The sample shared by the round-trip, malformed-input and file tests. Its dates have whole
// seconds because XML drops milliseconds and the result is compared for equality in both formats.
// Some keys are looked up by name in the round-trip test, so rename them together.
QVariantMap everyKind()
{
    QVariantMap nested{
        {QStringLiteral("empty list"), QVariantList{}},
        {QStringLiteral("empty map"), QVariantMap{}},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), 3.5, QVariantList{QVariantMap{{"deep", true}}}}},
    };
    return {
        {QStringLiteral("text"), QStringLiteral("h\u00e9llo \u2713 \U0001D11E <&> \"quoted\"")},
        {QStringLiteral("empty text"), QString()},
        {QStringLiteral("cl\u00e9 \u00fcnicode"), QStringLiteral("key")},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("zero"), 0},
        {QStringLiteral("minus one"), -1},
        {QStringLiteral("int max"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("int min"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("beyond 32 bits"), qint64(1) << 40},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("negative real"), -2.5e300},
        {QStringLiteral("whole real"), 3.0},
        {QStringLiteral("data"), QByteArray("\x00\x01\xfe\xff abc", 8)},
        {QStringLiteral("empty data"), QByteArray()},
        {QStringLiteral("date"), utc("2024-02-29T12:34:56")},
        {QStringLiteral("old date"), utc("1999-07-04T08:00:00")},
        {QStringLiteral("nested"), nested},
    };
}

std::string describe(PropertyListFormat format)
{
    return format == PropertyListFormat::XML ? "XML" : "binary";
}

const PropertyListFormat bothFormats[] = {PropertyListFormat::XML, PropertyListFormat::Binary};

// Arrays nested `depth` deep as a chain of objects; the innermost is empty.
QByteArray binaryChain(std::size_t depth)
{
    // Object i refers to object i + 1, so a depth of 3 gives {1}, {2}, {}. References are four
    // bytes wide because the longest chain used has 200,000 objects, more than two bytes can
    // number. The same width must go to arrayObject and binaryList.
    std::vector<QByteArray> objects;
    for (std::size_t i = 0; i + 1 < depth; ++i)
        objects.push_back(arrayObject({i + 1}, 4));
    objects.push_back(arrayObject({}, 4));
    return binaryList(objects, 4);
}

// Without closing, the text ends at its deepest point, so a reader that waits for matching end
// tags never sees one.
QByteArray xmlNesting(std::size_t depth, bool closed)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    for (std::size_t i = 0; i < depth; ++i)
        text.append("<array>");
    if (closed) {
        for (std::size_t i = 0; i < depth; ++i)
            text.append("</array>");
        text.append("</plist>");
    }
    return text;
}

// Depth 1 is the empty list itself, and each pass wraps the value once more. This matches how
// binaryChain and xmlNesting count, so all three can be tested against the same limit.
QVariant nestedLists(std::size_t depth)
{
    QVariant value = QVariantList{};
    for (std::size_t i = 1; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

// Uses EXPECT throughout, so one bad input reports every property of the error that is wrong, and
// the inputs after it in the same test still run.
void expectReadError(const QByteArray& data, int code, const char* what)
{
    Error error;
    const auto value = PropertyList::fromData(data, &error);
    EXPECT_FALSE(value.has_value()) << what;
    EXPECT_EQ(error.domain(), PropertyListErrorDomain) << what;
    EXPECT_EQ(error.code(), code) << what;
    EXPECT_FALSE(error.localizedDescription().isEmpty()) << what;
    EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << what;
}

} // namespace

TEST(PropertyList, RoundTripsEveryKindInBothFormats)
{
    const QVariantMap original = everyKind();
    for (PropertyListFormat format : bothFormats) {
        Error error;
        const QByteArray data = PropertyList::toData(original, format, &error);
        ASSERT_FALSE(data.isEmpty()) << describe(format) << ": " << error.localizedFailureReason().toStdString();
        EXPECT_EQ(data.startsWith("bplist00"), format == PropertyListFormat::Binary);
        const auto value = PropertyList::fromData(data, &error);
        ASSERT_TRUE(value.has_value()) << describe(format) << ": " << error.localizedFailureReason().toStdString();
        // QVariant compares numbers by value across types, and dates by instant, so this equality
        // would not notice an int in place of a 64-bit integer or a local date in place of a UTC
        // one. The type checks below cover that.
        EXPECT_EQ(value->toMap(), original) << describe(format);

        // Integers come back as 64-bit, dates in UTC.
        const QVariantMap map = value->toMap();
        EXPECT_EQ(map.value("zero").metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(map.value("int min").toLongLong(), std::numeric_limits<qint64>::min());
        // 3.0 must stay a real and not turn into the integer 3 on the way.
        EXPECT_EQ(map.value("whole real").metaType().id(), QMetaType::Double);
        EXPECT_EQ(map.value("date").toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(map.value("empty data").metaType().id(), QMetaType::QByteArray);
    }
}

TEST(PropertyList, ScalarRootsAndStringListsRoundTrip)
{
    const QVariant values[] = {QStringLiteral("alone"), qint64(-42), 2.75, true, QByteArray("x"),
                               QVariant(QStringList{"a", "b"})};
    for (PropertyListFormat format : bothFormats) {
        for (const QVariant& original : values) {
            // A failed write gives empty data, which the reader refuses, so the assertion below
            // catches failures on either side.
            const auto value = PropertyList::fromData(PropertyList::toData(original, format));
            ASSERT_TRUE(value.has_value()) << describe(format) << " " << original.typeName();
            // A QStringList is read back as a list of variants, so the original is converted to
            // that form before comparing. Other values are compared as they are.
            EXPECT_EQ(original.metaType().id() == QMetaType::QStringList ? QVariant(original.toList()) : original,
                      *value)
                << describe(format) << " " << original.typeName();
        }
    }
}

TEST(PropertyList, DatesKeepMillisecondsInBinaryAndWholeSecondsInXml)
{
    // xmlReadsBack is the same date with its fraction cut off, since XML stores whole seconds.
    struct Case {
        const char* date;
        const char* xmlReadsBack;
    };
    // Dates just before the 2001 reference date, and far outside a 32-bit
    // count of seconds from it, come back exactly.
    const Case cases[] = {
        {"2000-12-31T23:59:59.500", "2000-12-31T23:59:59.000"},
        {"2001-01-01T00:00:00.250", "2001-01-01T00:00:00.000"},
        {"1969-07-20T20:17:40.123", "1969-07-20T20:17:40.000"},
        {"1800-01-01T00:00:00.000", "1800-01-01T00:00:00.000"},
        {"2200-06-15T10:00:00.999", "2200-06-15T10:00:00.000"},
    };
    for (const Case& c : cases) {
        const QDateTime date = utc(c.date);
        const auto binary = PropertyList::fromData(PropertyList::toData(date, PropertyListFormat::Binary));
        ASSERT_TRUE(binary.has_value()) << c.date;
        EXPECT_EQ(binary->toDateTime(), date) << c.date << " read back as "
                                              << binary->toDateTime().toString(Qt::ISODateWithMs).toStdString();
        // The fraction is dropped towards the earlier second, also before 2001.
        // 2000-12-31T23:59:59.500 lies 0.5 seconds before the reference date and must read back as
        // 23:59:59; truncating -0.5 towards zero would give midnight of 2001 instead.
        const auto xml = PropertyList::fromData(PropertyList::toData(date, PropertyListFormat::XML));
        ASSERT_TRUE(xml.has_value()) << c.date;
        EXPECT_EQ(xml->toDateTime(), utc(c.xmlReadsBack)) << c.date << " read back as "
                                                          << xml->toDateTime().toString(Qt::ISODateWithMs).toStdString();
    }
    // A date in another zone is the same instant.
    const QDateTime zoned = QDateTime::fromString("2020-05-01T12:00:00+02:00", Qt::ISODate);
    // 12:00 at +02:00 is 10:00 UTC. A writer that dropped the offset would read back as 12:00.
    EXPECT_EQ(PropertyList::fromData(PropertyList::toData(zoned, PropertyListFormat::XML))->toDateTime(),
              utc("2020-05-01T10:00:00"));
}

TEST(PropertyList, ReadsXmlWrittenByHand)
{
    // The comment holds an <array> that is never closed. It must affect neither the nesting count
    // nor the value.
    const QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment with <array> in it -->
<dict>
	<key>name</key><string>Soft &amp; round</string>
	<key>size</key><integer>-12</integer>
	<key>hardness</key><real>0.25</real>
	<key>flags</key><array><true/><false/></array>
	<key>empty</key><dict/>
	<key>bytes</key><data>AAEC/w==</data>
	<key>when</key><date>2001-01-01T00:00:10Z</date>
</dict>
</plist>
)";
    Error error;
    const auto value = PropertyList::fromData(text, &error);
    ASSERT_TRUE(value.has_value()) << error.localizedFailureReason().toStdString();
    // The byte array needs its explicit length: it begins with a null byte, where a plain C string
    // would already end.
    const QVariantMap expected{
        {"name", QStringLiteral("Soft & round")},
        {"size", qint64(-12)},
        {"hardness", 0.25},
        {"flags", QVariantList{true, false}},
        {"empty", QVariantMap{}},
        {"bytes", QByteArray("\x00\x01\x02\xff", 4)},
        {"when", utc("2001-01-01T00:00:10")},
    };
    EXPECT_EQ(value->toMap(), expected);
}

namespace {

// Switches the numeric locale to one with a decimal comma for its lifetime,
// compiling one into the test's folder when none is installed.
class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        // A null name only asks for the current locale. The answer is copied into a string because
        // later setlocale calls may overwrite the buffer it points to.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_savedLocale = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            // A successful call has already switched the locale, so nothing more is needed, and
            // LOCPATH stays untouched on this path.
            if (std::setlocale(LC_NUMERIC, name)) {
                m_active = true;
                return;
            }
        }
        const QString folder = zvtest::isolatedRoot() + QStringLiteral("/locales");
        QDir().mkpath(folder);
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
        // Neither a timeout nor the exit status is examined here. Whether the locale can be used
        // is decided by the setlocale call below, which fails if nothing usable was made.
        localedef.waitForFinished(60000);
        // Must come before setlocale, which looks in this folder when it loads a locale by name.
        qputenv("LOCPATH", folder.toLocal8Bit());
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // Restores the process-wide state that later tests in the same run depend on. It runs on the
    // skip path too, since the skip returns from inside the object's scope.
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_NUMERIC, m_savedLocale.c_str());
        if (m_savedLocalePath.isEmpty())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_savedLocalePath);
    }
    bool isActive() const { return m_active; }

private:
    std::string m_savedLocale;
    // Initialised before the constructor body runs, so it holds the value from before LOCPATH is
    // changed.
    QByteArray m_savedLocalePath = qgetenv("LOCPATH");
    bool m_active = false;
};

} // namespace

TEST(PropertyList, RealsReadTheSameUnderACommaDecimalLocale)
{
    // Both results live outside the inner scope so that they are checked only after the old locale
    // is back.
    std::optional<QVariant> value;
    QByteArray written;
    {
        CommaDecimalLocale locale;
        if (!locale.isActive())
            GTEST_SKIP() << "no comma-decimal locale is installed or can be made";
        // A conversion that follows the locale would stop at the point and read 0, and on writing
        // would give "1,5". Both 0.25 and 1.5 are exact in binary, so they can be compared without
        // a tolerance.
        value = PropertyList::fromData("<plist version=\"1.0\"><real>0.25</real></plist>");
        written = PropertyList::toData(1.5, PropertyListFormat::XML);
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->toDouble(), 0.25);
    EXPECT_TRUE(written.contains("<real>1.5</real>")) << written.toStdString();
}

TEST(PropertyList, ValuesItCannotStoreAreErrorsNamingWhere)
{
    // reasonMentions is a part of the failure reason that tells where or why. For a nested value
    // it is the path: "links/1" is the second element of the list under "links", and "0" is the
    // first element of a list at the root.
    struct Case {
        const char* what;
        QVariant value;
        const char* reasonMentions;
    };
    const Case cases[] = {
        {"invalid", QVariant(), "top level"},
        {"point", QVariantMap{{"origin", QPointF(1, 2)}}, "origin"},
        {"url inside a list", QVariantMap{{"links", QVariantList{1, QUrl("http://example.com")}}}, "links/1"},
        {"unsigned past the signed range", QVariant(std::numeric_limits<quint64>::max()), "too large"},
        {"invalid date", QVariantList{QDateTime()}, "0"},
        {"null character in text", QStringLiteral("a\u0000b"), "null"},
        {"null character in a key", QVariantMap{{QStringLiteral("k\u0000"), 1}}, "null"},
    };
    for (const Case& c : cases) {
        for (PropertyListFormat format : bothFormats) {
            Error error;
            // Failure shows as empty data. Both formats must refuse the same values with the same
            // code, so that what can be stored does not depend on the format chosen.
            EXPECT_TRUE(PropertyList::toData(c.value, format, &error).isEmpty()) << c.what;
            EXPECT_EQ(error.domain(), PropertyListErrorDomain) << c.what;
            EXPECT_EQ(error.code(), PropertyListWriteInvalidError) << c.what;
            EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.what;
            EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(c.reasonMentions)))
                << c.what << ": " << error.localizedFailureReason().toStdString();
        }
    }
}

TEST(PropertyList, MalformedInputIsAnError)
{
    // Starts from valid output, so the cut cases below fail because of the cut and not for
    // something else in the data.
    const QByteArray xml = PropertyList::toData(everyKind(), PropertyListFormat::XML);
    const QByteArray binary = PropertyList::toData(everyKind(), PropertyListFormat::Binary);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("not a property list")},
        {"html", QByteArray("<html><body>hi</body></html>")},
        {"mismatched tags", QByteArray("<plist><array><string>a</array></string></plist>")},
        {"half of the XML", xml.left(xml.size() / 2)},
        {"signature only", QByteArray("bplist00")},
        {"binary without its trailer", binary.left(binary.size() - 32)},
        {"binary cut in the middle", binary.left(binary.size() / 2)},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::fromData(c.data, &error).has_value()) << c.what;
        EXPECT_EQ(error.domain(), PropertyListErrorDomain) << c.what;
        EXPECT_EQ(error.code(), PropertyListReadCorruptError) << c.what;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.what;
    }
}

TEST(PropertyList, EveryTruncationFailsOrReadsTheWhole)
{
    const QVariantMap original{{"a", QVariantList{1, QStringLiteral("b"), QVariantMap{{"c", 2.5}}}},
                               {"d", QByteArray("xyz")}};
    for (PropertyListFormat format : bothFormats) {
        const QByteArray data = PropertyList::toData(original, format);
        // Stops short of the full length, so each input has lost at least one byte.
        for (qsizetype length = 0; length < data.size(); ++length) {
            Error error;
            const auto value = PropertyList::fromData(data.left(length), &error);
            // Some cuts may take away nothing that matters, such as white space after the last
            // tag, and then the reading may succeed. It must give the complete value; a partial
            // one would be silent loss of data.
            if (value)
                EXPECT_EQ(value->toMap(), original) << describe(format) << " cut at " << length;
            else
                EXPECT_EQ(error.domain(), PropertyListErrorDomain) << describe(format) << " cut at " << length;
        }
    }
}

TEST(PropertyList, NestingIsLimitedOnReadingAndWriting)
{
    // Writing and reading share this limit: exactly the limit passes and one more level is
    // refused, so a list is not written that could not be read again.
    const int limit = PropertyList::MaximumNestingDepth;
    for (PropertyListFormat format : bothFormats) {
        const QByteArray deepest = PropertyList::toData(nestedLists(limit), format);
        ASSERT_FALSE(deepest.isEmpty()) << describe(format);
        EXPECT_EQ(PropertyList::fromData(deepest), nestedLists(limit)) << describe(format);
        Error error;
        EXPECT_TRUE(PropertyList::toData(nestedLists(limit + 1), format, &error).isEmpty()) << describe(format);
        EXPECT_EQ(error.code(), PropertyListWriteInvalidError);
    }
    // One level too many has to be built by hand, because toData refuses to write it.
    EXPECT_TRUE(PropertyList::fromData(xmlNesting(limit, true)).has_value());
    expectReadError(xmlNesting(limit + 1, true), PropertyListReadUnsupportedError, "XML one level too deep");
    EXPECT_TRUE(PropertyList::fromData(binaryChain(limit)).has_value());
    expectReadError(binaryChain(limit + 1), PropertyListReadUnsupportedError, "binary one level too deep");
}

// Inputs crafted to exhaust the stack or the memory of a naive reader.
TEST(PropertyList, HostileStructuresAreRefusedQuickly)
{
    expectReadError(xmlNesting(1'000'000, true), PropertyListReadUnsupportedError, "XML a million deep");
    expectReadError(xmlNesting(1'000'000, false), PropertyListReadUnsupportedError, "unclosed XML a million deep");
    // Each round opens one real level, while its closing tag sits inside a comment. A scan that
    // merely counted tags in the text would see them balance and never notice the 100,000 levels.
    QByteArray hiddenClosings("<plist>");
    for (int i = 0; i < 100'000; ++i)
        hiddenClosings.append("<array><!--</array>-->");
    expectReadError(hiddenClosings, PropertyListReadUnsupportedError, "closings hidden in comments");
    // The same with the closing tag inside a quoted attribute value, so a scan must skip quotes as
    // well as comments.
    QByteArray quotedClosings("<plist>");
    for (int i = 0; i < 100'000; ++i)
        quotedClosings.append("<array a=\"</array>\">");
    expectReadError(quotedClosings, PropertyListReadUnsupportedError, "closings hidden in attributes");

    expectReadError(binaryChain(200'000), PropertyListReadUnsupportedError, "binary 200000 deep");
    // Object 0 lists itself. Following references without remembering which containers are open
    // would never end, so a cycle counts as corrupt and not merely as too deep.
    expectReadError(binaryList({arrayObject({0}, 1)}, 1), PropertyListReadCorruptError, "array holding itself");
    expectReadError(binaryList({arrayObject({1}, 1), arrayObject({0}, 1)}, 1), PropertyListReadCorruptError,
                    "two arrays holding each other");
    // The table has one object, number 0, so 5 points at nothing.
    expectReadError(binaryList({arrayObject({5}, 1)}, 1), PropertyListReadCorruptError, "reference past the table");
    // A dictionary { "a\0b": "x" }: libplist would abort on the key.
    const QByteArray dictionary("\xD1\x01\x02", 3);
    const QByteArray value("\x51x", 2);
    // The key literal is split after \x53 because "a" is a hexadecimal digit and would otherwise
    // become part of the escape. The explicit length keeps the bytes after the null.
    expectReadError(binaryList({dictionary, QByteArray("\x53" "a\0b", 4), value}, 1),
                    PropertyListReadUnsupportedError, "ASCII key with a NUL");
    expectReadError(binaryList({dictionary, QByteArray("\x62\0a\0\0", 5), value}, 1),
                    PropertyListReadUnsupportedError, "UTF-16 key with a NUL");
    // The same null in a value is let through, and the text ends there. Only keys are refused for
    // it.
    const auto nulInValue = PropertyList::fromData(binaryList({dictionary, QByteArray("\x51k", 2),
                                                               QByteArray("\x53" "a\0b", 4)}, 1));
    ASSERT_TRUE(nulInValue.has_value());
    EXPECT_EQ(nulInValue->toMap().value("k").toString(), QStringLiteral("a")); // libplist stops at the NUL

    // Each array holds the next one twice: 2^40 nodes once expanded.
    std::vector<QByteArray> doubling;
    // References only point forward, so there is no cycle to find. Forty small arrays stand for
    // 2^40 = 1,099,511,627,776 leaves, and the reader has to refuse by the expanded size before
    // building it.
    for (std::uint64_t i = 0; i < 40; ++i)
        doubling.push_back(arrayObject({i + 1, i + 1}, 1));
    // Object 40, the integer 1 at which the chain ends.
    doubling.push_back(QByteArray("\x10\x01", 2));
    expectReadError(binaryList(doubling, 1), PropertyListReadUnsupportedError, "doubling arrays");

    // Sharing within reason is fine: a thousand references to one string.
    std::vector<std::uint64_t> references(1000, 1);
    // The limit on expansion must not forbid sharing as such: these thousand copies stay small.
    const auto shared = PropertyList::fromData(binaryList({arrayObject(references, 2), QByteArray("\x51x", 2)}, 2));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->toList().size(), 1000);
    EXPECT_EQ(shared->toList().last(), QStringLiteral("x"));
}

// Text and data count once per reference: libplist copies a shared object for
// each of them.
TEST(PropertyList, SharedTextAndDataAreCountedForEveryReference)
{
    constexpr std::uint64_t megabyte = 1 << 20;
    // The cases bracket the reader's budget. 48 references to 1,048,576 bytes make 50,331,648 and
    // are read; 48 times 524,288 UTF-16 units at up to three bytes each make 75,497,472 and are
    // refused. A budget outside that range needs new numbers here.
    const struct {
        const char* what;
        unsigned kind;
        std::uint64_t units;
        std::size_t references;
        bool read;
    } cases[] = {
        {"data a megabyte, 48 times", 0x4, megabyte, 48, true},
        {"data a megabyte, 100 times", 0x4, megabyte, 100, false},
        {"ASCII text a megabyte, 100 times", 0x5, megabyte, 100, false},
        // Half a million UTF-16 units may take 1.5 MB as UTF-8.
        {"UTF-16 text half a million units, 48 times", 0x6, megabyte / 2, 48, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Object 0 is the list, and all its references name object 1, the single filled object.
        const QByteArray list = binaryList(
            {arrayObject(std::vector<std::uint64_t>(testCase.references, 1), 1),
             filledObject(testCase.kind, testCase.units)},
            1);
        if (!testCase.read) {
            expectReadError(list, PropertyListReadUnsupportedError, testCase.what);
            continue;
        }
        const auto value = PropertyList::fromData(list);
        ASSERT_TRUE(value.has_value());
        ASSERT_EQ(value->toList().size(), qsizetype(testCase.references));
        EXPECT_EQ(value->toList().last().toByteArray().size(), qsizetype(testCase.units));
    }

    // Through shared containers: a hundred arrays of a hundred references to 10 kB.
    const QByteArray twoLevels = binaryList({arrayObject(std::vector<std::uint64_t>(100, 1), 1),
                                             arrayObject(std::vector<std::uint64_t>(100, 2), 1),
                                             filledObject(0x5, 10'000)},
                                            1);
    expectReadError(twoLevels, PropertyListReadUnsupportedError, "shared arrays of shared text");
    // A count past the data is damage, whatever it would have taken.
    expectReadError(binaryList({filledObject(0x4, 10).left(4)}, 1), PropertyListReadCorruptError, "data cut short");
}

namespace {

// Reads the list with the address space limited to what the process has now
// plus `headroom`, and exits 0 when the list was refused as unsupported.
[[noreturn]] void refuseWithinAddressSpace(const QByteArray& list, std::uint64_t headroom)
{
    // The first field of statm is the size of the whole address space in pages, the same quantity
    // that RLIMIT_AS restricts.
    unsigned long pages = 0;
    if (FILE* status = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(status, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(status);
    }
    rlimit limit{};
    // Codes 2 and 3 mean that the limit could not be set up, and 1 that the reader gave another
    // answer, so a failed run shows which it was. _exit leaves at once, without exit handlers
    // running under the tight limit.
    if (pages == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(2);
    // Only the soft limit changes. With 5,000 pages of 4096 bytes and 256 MiB of headroom it
    // becomes 20,480,000 + 268,435,456 = 288,915,456 bytes.
    limit.rlim_cur = rlim_t(pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + headroom);
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(3);
    Error error;
    // Running out of memory here would end the process in some other way than exit code 0, and so
    // fails the test as well.
    const auto value = PropertyList::fromData(list, &error);
    ::_exit(!value && error.code() == PropertyListReadUnsupportedError ? 0 : 1);
}

} // namespace

// About 1 MB that refers 10,000 times to one megabyte of text: 10 GB as
// libplist would build it.
TEST(PropertyListDeathTest, ASmallListOfSharedTextIsRefusedWithinBoundedMemory)
{
    // In this style the child runs the test program afresh instead of continuing from a fork, so
    // it builds the list again itself. The lowered limit ends with the child and does not touch
    // later tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 10,000 references of two bytes and 1,048,576 bytes of text come to about 1,068,600 bytes,
    // just under the bound checked next.
    const QByteArray list
        = binaryList({arrayObject(std::vector<std::uint64_t>(10'000, 1), 2), filledObject(0x5, 1 << 20)}, 2);
    ASSERT_LT(list.size(), 1'100'000);
    // The headroom of 256 MiB leaves room for the list and the reader's own tables, but not for a
    // fraction of the expanded text.
    EXPECT_EXIT(refuseWithinAddressSpace(list, std::uint64_t(256) << 20), testing::ExitedWithCode(0), "");
}

TEST(PropertyList, FilesRoundTripAndReplaceAtomically)
{
    const QString folder = zvtest::isolatedRoot() + QStringLiteral("/plist-files");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Settings.plist");
    // The second pass writes over the file of the first, so replacing an existing file is covered
    // too. readFile is not told the format and has to recognise it from the content.
    for (PropertyListFormat format : bothFormats) {
        Error error;
        ASSERT_TRUE(PropertyList::writeFile(everyKind(), path, format, &error))
            << error.localizedFailureReason().toStdString();
        const auto value = PropertyList::readFile(path, &error);
        ASSERT_TRUE(value.has_value()) << error.localizedFailureReason().toStdString();
        EXPECT_EQ(value->toMap(), everyKind());
    }
    // Hidden files are listed as well, since a temporary file may have a name that begins with a
    // dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Settings.plist"})
        << "no temporary file is left behind";

    // A value that cannot be stored leaves the old file as it was.
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    Error error;
    EXPECT_FALSE(PropertyList::writeFile(QVariantMap{{"bad", QPointF()}}, path, PropertyListFormat::XML, &error));
    EXPECT_EQ(error.code(), PropertyListWriteInvalidError);
    // The path is part of the error even though the value, not the file, is at fault.
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(PropertyList, FileErrorsNameTheFile)
{
    const QString folder = zvtest::isolatedRoot() + QStringLiteral("/plist-errors");
    ASSERT_TRUE(QDir().mkpath(folder));

    Error error;
    const QString missing = folder + QStringLiteral("/Missing.plist");
    EXPECT_FALSE(PropertyList::readFile(missing, &error).has_value());
    EXPECT_EQ(error.code(), PropertyListFileReadError);
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), missing);
    EXPECT_TRUE(error.localizedDescription().contains("Missing.plist"));

    // A folder exists but cannot be read as a file. That must count as a read error and not as
    // corrupt content.
    EXPECT_FALSE(PropertyList::readFile(folder, &error).has_value());
    EXPECT_EQ(error.code(), PropertyListFileReadError);

    const QString corrupt = folder + QStringLiteral("/Corrupt.plist");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>a</key>");
    // Closing flushes the buffered text, so that readFile finds it on disk.
    file.close();
    EXPECT_FALSE(PropertyList::readFile(corrupt, &error).has_value());
    EXPECT_EQ(error.code(), PropertyListReadCorruptError);
    EXPECT_TRUE(error.localizedDescription().contains("Corrupt.plist"));
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());

    // The parent folder does not exist, and writeFile must report that instead of creating it.
    const QString unwritable = folder + QStringLiteral("/no such folder/Out.plist");
    EXPECT_FALSE(PropertyList::writeFile(QVariantMap{}, unwritable, PropertyListFormat::Binary, &error));
    EXPECT_EQ(error.code(), PropertyListFileWriteError);
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), unwritable);
}

}  // namespace PropertyListTest
