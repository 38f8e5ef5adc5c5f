#pragma once

// The settings file in its plain text form, which a person can read and edit:
// one entry a line, `key=value`, with lines starting with '#' or ';' and
// blank lines ignored. A value is written as
//   true, false                 a boolean
//   50, -7                      an integer
//   0.5, 50.0, 1e+20, nan, inf  a real (always with a point, an exponent or a name)
//   "text"                      a string, with \" \\ \n \r \t and \uXXXX escapes
//   <00ff10>                    data, in hexadecimal
//   @2011-07-20T12:00:00.000Z   a date (ISO 8601)
//   [1, "two", 3.5]             a list of values
//   {"red": 0.4, "alpha": 1.0}  a map from strings to values (colours are maps)
// Read back, a value that is none of these is the text itself, so that
// `greeting=hello` is the string "hello". In keys, '%', '=' and control
// characters are written %XX, and so are a leading '#', ';', '[' or space
// and a trailing space.
//
// The file keeps the lines it does not change as they are, so a person's
// comments and an entry that cannot be read stay where they were.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

class UserDefaultsFile {
public:
    UserDefaultsFile() = default;
    // The file at path, empty when there is none; nothing when it cannot be read.
    static std::optional<UserDefaultsFile> read(const QString& path);
    explicit UserDefaultsFile(const QByteArray& contents);

    // Written by the earlier QSettings form: an INI file with sections and
    // @Variant(...) values.
    bool isEarlierForm() const;
    // The entries that can be read; each line that cannot is logged, naming
    // `path`, and left out. A key given twice keeps its last value.
    QVariantMap values(const QString& path) const;
    // Replaces the key's line (a new one at the end), or removes its lines
    // when the value is invalid. False for a value the file cannot keep.
    bool setValue(const QString& key, const QVariant& value);
    QByteArray contents() const;

    // One value's text; null for a value the file cannot keep.
    static QString textOfValue(const QVariant& value);
    // The value a text stands for; nothing when it starts like one of the
    // forms above and is not one.
    static std::optional<QVariant> valueOfText(const QString& text);
    static QString textOfKey(const QString& key);
    static QString keyOfText(const QString& text);

private:
    QStringList m_lines;
};

} // namespace platform
