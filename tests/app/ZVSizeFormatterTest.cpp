// The size formatter: fixed decimals, then the fraction's trailing zeros
// dropped, never a grouping separator.
#include "app/ZVSizeFormatter.h"

#include <gtest/gtest.h>

namespace ZVSizeFormatterTest {

namespace {

// Set up as its users do: localised format, the format, no thousand separators.
std::unique_ptr<ZVSizeFormatter> formatter(const QString& format, const QLocale& locale = QLocale::c())
{
    // A new formatter for each call keeps a locale or format set by one test from reaching
    // another.
    auto result = std::make_unique<ZVSizeFormatter>();
    result->setLocale(locale);
    result->setLocalizesFormat(true);
    result->setFormat(format);
    // The pattern asks for grouping through its "#,##", so grouping is switched off after the
    // pattern is set, and 1234567 keeps its digits unbroken.
    result->setHasThousandSeparators(false);
    return result;
}

// Three sections parted by semicolons, for positive, zero and negative values, each with three
// fixed decimals.
const QString kSizeFormat = QStringLiteral("#,##0.000;0.000;-#,##0.000");

TEST(ZVSizeFormatter, TrimsTheFractionOnly)
{
    const auto sizes = formatter(kSizeFormat);
    // 13.888889f rounds to 13.889 and 2.0004 to 2.000, which is trimmed to "2". -0.0001 rounds to
    // zero and must lose its sign too. Numeric strings count as numbers; an empty variant or a
    // list gives "0".
    const std::pair<QVariant, QString> cases[] = {
        {12, "12"}, {12.5, "12.5"}, {12.34, "12.34"}, {100, "100"}, {0, "0"}, {-1.5, "-1.5"},
        {1234567, "1234567"}, {2.0004, "2"}, {13.888889f, "13.889"}, {-0.0001, "0"},
        {QStringLiteral("7.50"), "7.5"}, {QStringLiteral("100"), "100"}, {QVariant(), "0"}, {QVariantList{1}, "0"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(sizes->stringFor(value), expected) << value.toString().toStdString();
    EXPECT_FALSE(sizes->usesGroupingSeparator());
    EXPECT_FALSE(sizes->hasThousandSeparators());
}

TEST(ZVSizeFormatter, FollowsTheLocalesDecimalSeparator)
{
    // The pattern keeps its own terms; only the texts are German.
    const auto sizes = formatter(kSizeFormat, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sizes->stringFor(8.5), QStringLiteral("8,5"));
    EXPECT_EQ(sizes->stringFor(8), QStringLiteral("8"));
    EXPECT_EQ(sizes->stringFor(12345.25), QStringLiteral("12345,25"));
    EXPECT_EQ(sizes->numberFromString(QStringLiteral("2,54")), 2.54);
    EXPECT_EQ(sizes->stringFor(28.3464567), QStringLiteral("28,346"));
    EXPECT_EQ(sizes->stringFor(0), QStringLiteral("0"));
}

TEST(ZVSizeFormatter, WholeNumberFormatsKeepTheirZeros)
{
    // With no decimals in the pattern, trimming must leave the text alone, or 300 would shrink to
    // "3".
    const auto pixels = formatter(QStringLiteral("#,##0;0;-#,##0"));
    EXPECT_EQ(pixels->stringFor(300), QStringLiteral("300"));
    EXPECT_EQ(pixels->stringFor(1000.4), QStringLiteral("1000"));
}

TEST(ZVSizeFormatter, ParsesAsManyDecimalsAsTheFormatHas)
{
    const auto sizes = formatter(kSizeFormat);
    // Parsing rounds to the pattern's three decimals, so 13.8889 becomes 13.889.
    EXPECT_EQ(sizes->numberFromString(QStringLiteral("13.8889")), 13.889);
    EXPECT_EQ(sizes->numberFromString(QStringLiteral("-2.5")), -2.5);
    // With grouping off, a comma makes the text unreadable as a number, and the result is empty
    // rather than 1000 or 1.
    EXPECT_FALSE(sizes->numberFromString(QStringLiteral("1,000")));
    EXPECT_FALSE(sizes->numberFromString(QStringLiteral("abc")));
}

} // namespace

}  // namespace ZVSizeFormatterTest
