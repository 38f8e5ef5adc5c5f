// Seeded mutation fuzzing of the settings file reader: a damaged or
// hand-mangled file must answer the entries it can read, never crash or
// hang, and every value it reads must write and read back the same.
// Built and run under AddressSanitizer and UndefinedBehaviorSanitizer only.
#include "platform/UserDefaultsFile.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <random>

namespace UserDefaultsFileFuzz {

using platform::UserDefaultsFile;

namespace {

QByteArray seed()
{
    UserDefaultsFile file;
    file.setValue(QStringLiteral("ZVGridSpaceKey"), qint64(50));
    file.setValue(QStringLiteral("ZVSnapToGrid"), false);
    file.setValue(QStringLiteral("opacity"), 0.25);
    file.setValue(QStringLiteral("name"), QStringLiteral("caf\u00e9 \"quoted\" \\ \U0001F3A8\n"));
    file.setValue(QStringLiteral("blob"), QByteArray("\x00\xff\x10", 3));
    file.setValue(QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1234567890, Qt::UTC));
    file.setValue(QStringLiteral("colour"), QVariantMap{{QStringLiteral("red"), 0.4},
                                                        {QStringLiteral("list"), QVariantList{1, QVariantList{}}}});
    file.setValue(QStringLiteral("odd=key#"), QVariantList{QStringLiteral("a"), -1e300, true});
    return file.contents() + "plain=hello world\n# comment\n";
}

const char* const tokens[] = {"\"", "\\", "\\u", "\\ud83c", "[", "]", "{", "}", "<", ">", "@", ":", ",", "=", "%",
                              "%zz", "\n", "\r", "true", "-", "e", ".", "nan", "99999999999999999999", "[[[[", "\xff"};

QByteArray mutate(QByteArray data, std::mt19937_64& random)
{
    const auto below = [&random](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % n); };
    for (int step = 0, steps = 1 + int(below(4)); step < steps; ++step) {
        const qsizetype at = below(data.size() + 1);
        switch (below(4)) {
        case 0:
            if (!data.isEmpty())
                data[below(data.size())] = char(random());
            break;
        case 1:
            data.insert(at, tokens[below(std::size(tokens))]);
            break;
        case 2:
            data.remove(at, below(data.size() - at + 1));
            break;
        default:
            data.truncate(at);
            break;
        }
    }
    return data;
}

} // namespace

TEST(UserDefaultsFileFuzz, MutatedFilesAnswerWhatTheyCanRead)
{
    const QByteArray original = seed();
    std::mt19937_64 random(0x5E771265);
    for (int iteration = 0; iteration < 10000; ++iteration) {
        const QByteArray input = mutate(original, random);
        const UserDefaultsFile file(input);
        if (file.isEarlierForm())
            continue;
        testing::internal::CaptureStderr(); // the warnings of unreadable lines
        const QVariantMap values = file.values(QStringLiteral("Zanvora.conf"));
        testing::internal::GetCapturedStderr();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QString text = UserDefaultsFile::textOfValue(*it);
            ASSERT_FALSE(text.isNull()) << input.toBase64().toStdString();
            const std::optional<QVariant> again = UserDefaultsFile::valueOfText(text);
            ASSERT_TRUE(again.has_value()) << text.toStdString();
            ASSERT_EQ(UserDefaultsFile::textOfValue(*again), text) << input.toBase64().toStdString();
            // Its key writes as a line that reads back as the same key.
            UserDefaultsFile rewritten;
            rewritten.setValue(it.key(), *it);
            ASSERT_EQ(rewritten.values(QString()).keys(), QStringList{it.key()}) << input.toBase64().toStdString();
        }
    }
}

}  // namespace UserDefaultsFileFuzz
