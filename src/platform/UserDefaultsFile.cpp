/*
 * Turns settings values into text and back, and edits a settings file as a list of lines. Reading
 * splits the bytes into lines, classifies each with lineOf and hands the text after the first '='
 * to valueOfText, which runs a small recursive reader over it. Writing goes the other way:
 * setValue turns the value into text first and then touches only the lines of that key, so
 * comments and unreadable lines keep their place. The writer and the reader mirror each other in
 * escapes, nesting limit and number forms, so a change to one needs the matching change in the
 * other.
 */
#include "platform/UserDefaultsFile.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Deeper containers are refused both ways, so a hand-made file cannot
// exhaust the stack.
constexpr int maximumNesting = 256;

// setValue adds these only when the file has no lines at all. Each must start with '#', or lineOf
// would take it for an entry or an unreadable line.
const char* const newFileHeader[] = {
    "# Zanvora settings, one key=value a line: true/false, integers (50), reals (0.5, 50.0),",
    "# \"text\", <hex data>, @2011-07-20T12:00:00.000Z dates, [lists] and {\"key\": maps}.",
};

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Ends a bare word inside a list or map, so "3.5]" yields 3.5 and leaves the bracket for the
// caller. A colon is not a delimiter, because dates are read as one word and contain colons.
bool isDelimiter(QChar c) { return c.isSpace() || c == u',' || c == u']' || c == u'}'; }

// The real's shortest text that reads back to the same number, always
// telling itself apart from an integer.
template <class Real>
QString textOfReal(Real value)
{
    // These names must match the ones valueOfWord compares with, letter case included.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars writes 50.0 as "50", which would read back as an integer, so it becomes "50.0". A
    // text such as "1e+20" already shows by its exponent that it is a real.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1String(".0");
    return text;
}

// Escapes what would end the string or break the line: a raw newline inside a value would split
// the entry in two. The result is never null, even for a null string, so callers don't take it for
// a failure.
QString quotedString(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c == u'\n') {
            quoted += QLatin1String("\\n");
        } else if (c == u'\r') {
            quoted += QLatin1String("\\r");
        } else if (c == u'\t') {
            quoted += QLatin1String("\\t");
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            quoted += c;
            quoted += text[++i];
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate()) {
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

// ISO 8601 in UTC with milliseconds. Years before 1 or after 9999 take the
// standard's expanded form, a sign and the year counted astronomically (0 is
// 1 BC), as Qt writes neither.
QString textOfDate(const QDateTime& utc)
{
    // Expects a date already in UTC, since both forms end in Z.
    const QDate day = utc.date();
    if (day.year() >= 1 && day.year() <= 9999)
        return utc.toString(Qt::ISODateWithMs);
    const QTime time = utc.time();
    // QDate has no year 0 and calls 1 BC year -1, so negative years move up by one: -1 is written
    // "+0000" and -2 is written "-0001". dateOfText moves them back.
    const qint64 year = day.year() < 0 ? qint64(day.year()) + 1 : day.year();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1%2-%3-%4T%5:%6:%7.%8Z")
        .arg(QChar(year < 0 ? u'-' : u'+'))
        .arg(std::abs(year), 4, 10, QLatin1Char('0'))
        .arg(two(day.month()), two(day.day()), two(time.hour()), two(time.minute()), two(time.second()))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QDateTime dateOfText(const QString& text)
{
    // Qt reads the ordinary form, taking a text without an offset as local time, hence the
    // conversion to UTC. Only what Qt refuses goes on to the expanded form.
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (date.isValid())
        return date.toUTC();
    static const QRegularExpression expanded(
        QStringLiteral("^([+-])([0-9]{4,10})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9]{3})Z$"));
    const QRegularExpressionMatch match = expanded.match(text);
    if (!match.hasMatch())
        return {};
    const auto number = [&](int group) { return match.capturedView(group).toLongLong(); };
    const qint64 astronomical = match.capturedView(1) == u'-' ? -number(2) : number(2);
    // Undoes the shift made by textOfDate: 0 becomes -1 and -1 becomes -2, while positive years
    // stay.
    const qint64 year = astronomical <= 0 ? astronomical - 1 : astronomical;
    // The pattern allows ten digits, as in 9999999999, which is more than an int holds, so the
    // range is checked before the cast below.
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return {};
    const QDate day(int(year), int(number(3)), int(number(4)));
    const QTime time(int(number(5)), int(number(6)), int(number(7)), int(number(8)));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}

// A null result means the value cannot be kept, and it spreads outwards: one unsupported item
// makes the whole list or map fail instead of being dropped from it. The outermost value has depth
// 0, as in readValue, so nesting that can be written can also be read.
QString textOfValueAtDepth(const QVariant& value, int depth)
{
    if (depth > maximumNesting)
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The width of a number is not recorded. An int comes back as a qint64, and a float as a
    // double.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    // Kept apart from double so that the shortest float text is used: 0.1f gives "0.1", where its
    // value widened to double would give a long tail of digits.
    case QMetaType::Float:
        return textOfReal(value.toFloat());
    case QMetaType::Double:
        return textOfReal(value.toDouble());
    case QMetaType::QString:
        return quotedString(value.toString());
    case QMetaType::QByteArray:
        return u'<' + QString::fromLatin1(value.toByteArray().toHex()) + u'>';
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return {};
        return u'@' + textOfDate(date.toUTC());
    }
    // Both kinds are written alike, so a QStringList reads back as a QVariantList of strings.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList()) {
            const QString text = textOfValueAtDepth(item, depth + 1);
            if (text.isNull())
                return {};
            items << text;
        }
        return u'[' + items.join(QLatin1String(", ")) + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList items;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so equal maps give equal text.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString text = textOfValueAtDepth(*it, depth + 1);
            if (text.isNull())
                return {};
            items << quotedString(it.key()) + QLatin1String(": ") + text;
        }
        return u'{' + items.join(QLatin1String(", ")) + u'}';
    }
    default:
        return {};
    }
}

// A boolean or a number written as one word; nothing for any other word.
std::optional<QVariant> valueOfWord(QStringView word)
{
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QVariant(true);
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QVariant(false);
    if (word == QLatin1String("nan"))
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (word == QLatin1String("inf") || word == QLatin1String("+inf"))
        return QVariant(std::numeric_limits<double>::infinity());
    if (word == QLatin1String("-inf"))
        return QVariant(-std::numeric_limits<double>::infinity());
    // Scans the characters before converting, to tell integers from reals and words. "-7" is an
    // integer, "1e5" a real, and "50px" is refused at the 'p'. Only ASCII digits count.
    bool hasDigit = false;
    bool isInteger = true;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c.isDigit() && c.unicode() < 128)
            hasDigit = true;
        else if ((c == u'-' || c == u'+') && i == 0)
            continue;
        else if (c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+')
            isInteger = false;
        else
            return std::nullopt;
    }
    // Refuses words made of signs, points or 'e' alone, such as "-" or "e".
    if (!hasDigit)
        return std::nullopt;
    bool ok = false;
    if (isInteger) {
        const qint64 integer = word.toLongLong(&ok);
        if (ok)
            return QVariant(integer);
        // Integers above the qint64 range are tried unsigned: 9223372036854775808 fits there.
        // 18446744073709551616 fits neither and falls through to a double, which loses precision.
        const quint64 large = word.toULongLong(&ok);
        if (ok)
            return QVariant(large);
    }
    // The scan above is loose, so this conversion has the last word. "2011-07-20" passes the scan
    // as a possible real but fails here, and valueOfText then keeps it as a string.
    const double real = word.toDouble(&ok);
    if (ok)
        return QVariant(real);
    return std::nullopt;
}

// Reads the forms of a value from left to right.
class ValueReader {
public:
    // Holds only a view, so the text passed in must outlive the reader.
    explicit ValueReader(QStringView text) : m_text(text) {}

    // Moves past spaces as a side effect; readValue relies on this to stand on the first character
    // of the value.
    bool atEnd()
    {
        skipSpaces();
        return m_position >= m_text.size();
    }

    // Chooses the form by the first character and leaves the position just after the value. After
    // a failure the position means nothing, and the callers give up on the whole text. Bare words
    // that are not booleans or numbers fail here, so strings inside a list need quotes: [hello] is
    // refused.
    std::optional<QVariant> readValue(int depth)
    {
        if (depth > maximumNesting || atEnd())
            return std::nullopt;
        switch (m_text[m_position].unicode()) {
        case '"':
            return readString();
        case '[':
            return readList(depth);
        case '{':
            return readMap(depth);
        case '<':
            return readData();
        case '@':
            ++m_position;
            return readDate();
        default:
            return valueOfWord(readWord());
        }
    }

private:
    void skipSpaces()
    {
        while (m_position < m_text.size() && m_text[m_position].isSpace())
            ++m_position;
    }

    // Skips spaces even when the character is not there, and moves past the character only on a
    // match.
    bool take(QChar c)
    {
        skipSpaces();
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    QStringView readWord()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size() && !isDelimiter(m_text[m_position]))
            ++m_position;
        return m_text.mid(start, m_position - start);
    }

    std::optional<QVariant> readString()
    {
        ++m_position; // the opening quote
        QString text;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position++];
            if (c == u'"')
                return QVariant(text);
            if (c != u'\\') {
                text += c;
                continue;
            }
            if (m_position >= m_text.size())
                return std::nullopt;
            const QChar escaped = m_text[m_position++];
            switch (escaped.unicode()) {
            case '"':
            case '\\':
            case '/':
                text += escaped;
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'u': {
                // All four digits must be present before any is read, as the loop below doesn't
                // check the end of the text.
                if (m_position + 4 > m_text.size())
                    return std::nullopt;
                ushort code = 0;
                for (int digit = 0; digit < 4; ++digit) {
                    const int value = hexDigitValue(m_text[m_position++]);
                    if (value < 0)
                        return std::nullopt;
                    code = static_cast<ushort>(code * 16 + value);
                }
                text += QChar(code);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<QVariant> readList(int depth)
    {
        ++m_position;
        QVariantList list;
        // The empty list is handled first because the loop below demands an item after the bracket
        // and after each comma. A trailing comma, as in [1,], is therefore refused.
        if (take(u']'))
            return QVariant(list);
        do {
            std::optional<QVariant> item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            list.push_back(std::move(*item));
        } while (take(u','));
        if (!take(u']'))
            return std::nullopt;
        return QVariant(list);
    }

    std::optional<QVariant> readMap(int depth)
    {
        ++m_position;
        QVariantMap map;
        if (take(u'}'))
            return QVariant(map);
        do {
            skipSpaces();
            if (m_position >= m_text.size() || m_text[m_position] != u'"')
                return std::nullopt;
            const std::optional<QVariant> key = readString();
            if (!key || !take(u':'))
                return std::nullopt;
            std::optional<QVariant> item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            // A key given twice in a map keeps its last value, as an entry given twice in the file
            // does.
            map.insert(key->toString(), std::move(*item));
        } while (take(u','));
        if (!take(u'}'))
            return std::nullopt;
        return QVariant(map);
    }

    std::optional<QVariant> readData()
    {
        ++m_position;
        QByteArray hex;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position++];
            if (c == u'>') {
                // An odd count would leave half a byte, so <0ff> is refused. Spaces between digits
                // are skipped, and <> is empty data.
                if (hex.size() % 2 != 0)
                    return std::nullopt;
                return QVariant(QByteArray::fromHex(hex));
            }
            if (c.isSpace())
                continue;
            if (hexDigitValue(c) < 0)
                return std::nullopt;
            hex += static_cast<char>(c.unicode());
        }
        return std::nullopt;
    }

    std::optional<QVariant> readDate()
    {
        const QDateTime date = dateOfText(readWord().toString());
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

// What one line of the file is.
struct Line {
    // Unreadable lines are kept and logged, while Ignored ones are kept silently. An Entry has a
    // usable key, but its value may still fail to parse.
    enum Kind { Ignored, Entry, Unreadable } kind = Ignored;
    QString key;
    QString valueText;
};

Line lineOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
        return {};
    // The first '=' splits the line. This works because textOfKey writes an '=' inside a key as
    // %3D, so "a%3Db = x=y" gives the key "a=b" and the value text "x=y".
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return {Line::Unreadable, {}, {}};
    const QString key = UserDefaultsFile::keyOfText(trimmed.left(equals).trimmed());
    if (key.isEmpty())
        return {Line::Unreadable, {}, {}};
    return {Line::Entry, key, trimmed.mid(equals + 1).trimmed()};
}

// Index and size count UTF-16 units of the key. A leading '#' or ';' would turn the entry into a
// comment, and a leading '[' could make isEarlierForm mistake the file.
bool keyCharacterNeedsEscape(QChar c, qsizetype index, qsizetype size)
{
    if (c == u'%' || c == u'=' || c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    if (index == 0 && (c == u'#' || c == u';' || c == u'['))
        return true;
    // Every space the reader trims from either end of a line or a key.
    return (index == 0 || index == size - 1) && c.isSpace();
}

} // namespace

std::optional<UserDefaultsFile> UserDefaultsFile::read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return UserDefaultsFile();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return UserDefaultsFile(file.readAll());
}

UserDefaultsFile::UserDefaultsFile(const QByteArray& contents)
{
    if (contents.isEmpty())
        return;
    // A file ending in a newline splits into one empty piece too many. Dropping it keeps
    // contents(), which ends each line with a newline, from adding a blank line at every rewrite.
    m_lines = QString::fromUtf8(contents).split(u'\n');
    if (m_lines.back().isEmpty())
        m_lines.removeLast();
    // Lines ending in CRLF lose the '\r' here, so contents() writes them back with a plain
    // newline.
    for (QString& line : m_lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

// The first line that is neither blank nor a comment decides; later lines are not looked at. An
// entry such as a=[1] doesn't count, since the bracket must open the line.
bool UserDefaultsFile::isEarlierForm() const
{
    for (const QString& line : m_lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
            continue;
        return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
    }
    return false;
}

QVariantMap UserDefaultsFile::values(const QString& path) const
{
    QVariantMap values;
    const QString fileName = QFileInfo(path).fileName();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line line = lineOf(m_lines[i]);
        if (line.kind == Line::Ignored)
            continue;
        std::optional<QVariant> value;
        if (line.kind == Line::Entry)
            value = valueOfText(line.valueText);
        if (value) {
            values.insert(line.key, *value);
            continue;
        }
        // The message names the key and not its value, and the line number it goes with counts
        // from 1.
        const QString what = line.kind == Line::Entry
                                 ? QStringLiteral("the value of \"%1\" cannot be read").arg(line.key)
                                 : QStringLiteral("no key=value entry");
        ZV_LOG(QStringLiteral("%1 line %2: %3; it is left out.").arg(fileName).arg(i + 1).arg(what));
    }
    return values;
}

bool UserDefaultsFile::setValue(const QString& key, const QVariant& value)
{
    // Null text stands for removal from here on. The conversion comes before any change, so a
    // refused value leaves the lines as they were.
    QString text;
    if (value.isValid()) {
        text = textOfValue(value);
        if (text.isNull())
            return false;
    }
    bool replaced = false;
    // Keeps the first line of the key and drops its duplicates: with a=1, b=2, a=3, setting a to 5
    // leaves a=5, b=2. The index stays put after a removal, as the next line has moved into its
    // place. An entry whose value cannot be read is replaced as well, because only its key is
    // compared.
    for (qsizetype i = 0; i < m_lines.size();) {
        const Line line = lineOf(m_lines[i]);
        if (line.kind != Line::Entry || line.key != key) {
            ++i;
            continue;
        }
        if (!replaced && !text.isNull()) {
            m_lines[i] = textOfKey(key) + u'=' + text;
            replaced = true;
            ++i;
        } else {
            m_lines.removeAt(i);
        }
    }
    if (!replaced && !text.isNull()) {
        if (m_lines.isEmpty())
            for (const char* header : newFileHeader)
                m_lines << QString::fromLatin1(header);
        m_lines << textOfKey(key) + u'=' + text;
    }
    return true;
}

QByteArray UserDefaultsFile::contents() const
{
    QByteArray bytes;
    for (const QString& line : m_lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

QString UserDefaultsFile::textOfValue(const QVariant& value) { return textOfValueAtDepth(value, 0); }

std::optional<QVariant> UserDefaultsFile::valueOfText(const QString& text)
{
    // "key=" with nothing after it is an empty string, which is a valid value and not an absent
    // one.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QStringLiteral(""));
    ValueReader reader(trimmed);
    std::optional<QVariant> value = reader.readValue(0);
    // The whole text must be used up. "5 apples" reads as 5 with a rest, so it is kept as the
    // string "5 apples".
    if (value && reader.atEnd())
        return value;
    // Plain text is a string unless it began like a quoted or bracketed form.
    if (QStringLiteral("\"[{<@").contains(trimmed.front()))
        return std::nullopt;
    return QVariant(trimmed);
}

QString UserDefaultsFile::textOfKey(const QString& key)
{
    QString text;
    text.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (keyCharacterNeedsEscape(c, i, key.size())) {
            // Byte by byte of UTF-8, as the reader decodes it.
            for (const char byte : QString(c).toUtf8())
                text += QStringLiteral("%%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            text += c;
        }
    }
    return text;
}

// Reverses textOfKey. Escapes are decoded as bytes and only then as UTF-8, so a character escaped
// as several bytes comes back whole.
QString UserDefaultsFile::keyOfText(const QString& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

} // namespace platform
