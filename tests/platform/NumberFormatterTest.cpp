// The pattern number formatter the text fields use.
#include "platform/NumberFormatter.h"

#include <gtest/gtest.h>

namespace NumberFormatterTest {

namespace {

using platform::NumberFormatter;

TEST(NumberFormatter, PatternsForPositiveZeroAndNegative)
{
    NumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    // The sections are for positive, zero and negative values, in that order. In a fraction, 0 is
    // a digit that is always shown and # one shown only if needed, so -1234.5 becomes (1,234.5)
    // while 1234567.5 is filled up to 1,234,567.500.
    formatter.setFormat(QStringLiteral("#,##0.000;zero;(#,##0.0##)"));
    EXPECT_TRUE(formatter.hasThousandSeparators()); // the format groups
    EXPECT_EQ(formatter.maximumFractionDigits(), 3);
    // The zero pattern is chosen after rounding: 0.0001 is 0.000 at three digits and so reads
    // zero. -2.0625 lies exactly halfway and goes away from zero to 2.063, where rounding to even
    // would give 2.062.
    const std::pair<double, QString> cases[] = {
        {1234567.5, "1,234,567.500"}, {12, "12.000"}, {0.2, "0.200"}, {0, "zero"}, {0.0001, "zero"},
        {-1234.5, "(1,234.5)"}, {-0.25, "(0.25)"}, {-2.0625, "(2.063)"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(formatter.stringForObjectValue(value), expected) << value;
    // Text is refused even if it looks like a number, and so is an invalid variant.
    EXPECT_FALSE(formatter.stringForObjectValue(QStringLiteral("12")));
    EXPECT_FALSE(formatter.stringForObjectValue(QVariant()));

    // Set after the format, this overrides the grouping in the pattern and leaves the three
    // fraction digits alone.
    formatter.setHasThousandSeparators(false);
    EXPECT_EQ(formatter.stringForObjectValue(1234567), QStringLiteral("1234567.000"));
}

TEST(NumberFormatter, WithoutANegativePatternASignLeads)
{
    NumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setFormat(QStringLiteral("0.#"));
    // An exact half again goes away from zero, from -3.25 to -3.3.
    EXPECT_EQ(formatter.stringForObjectValue(-3.25), QStringLiteral("-3.3"));
    EXPECT_EQ(formatter.stringForObjectValue(3), QStringLiteral("3"));
    // Parsing rounds to the digits of the format as well, so the value read is the one that would
    // be shown.
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("-3.24")), -3.2);
    EXPECT_EQ(formatter.numberFromString(QStringLiteral(" +4 ")), 4);
}

TEST(NumberFormatter, ParsesInTheFormatsTerms)
{
    NumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setFormat(QStringLiteral("#,##0.00;0.00;-#,##0.00"));
    // Separators are dropped and the result is rounded to two digits, so 1,234.567 gives 1234.57.
    // Digits may be missing on one side of the point, but one stray character, a second point or a
    // second sign refuses the whole text.
    const std::pair<QString, std::optional<double>> cases[] = {
        {"1,234.567", 1234.57}, {"-12", -12.0}, {".5", 0.5}, {"7.", 7.0},
        {"", std::nullopt}, {"12a", std::nullopt}, {"1.2.3", std::nullopt}, {"--1", std::nullopt},
        // Too large for a finite number.
        {"1e999", std::nullopt}, {QString(400, QLatin1Char('9')), std::nullopt},
        {"-" + QString(400, QLatin1Char('9')), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(formatter.numberFromString(text), expected) << text.toStdString();
}

// The pattern is read in its own terms in every locale; the texts shown and
// read use the locale's symbols only when the format is localised.
TEST(NumberFormatter, ALocalisedFormatShowsAndReadsTheLocalesSymbols)
{
    NumberFormatter formatter;
    formatter.setLocale(QLocale(QLocale::German, QLocale::Germany));
    formatter.setLocalizesFormat(true);
    formatter.setFormat(QStringLiteral("#,##0.000;0.000;-#,##0.000"));
    EXPECT_EQ(formatter.maximumFractionDigits(), 3);
    const std::pair<double, QString> cases[] = {
        {1234.5, "1.234,500"}, {28.3464567, "28,346"}, {0, "0,000"}, {-0.5, "-0,500"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(formatter.stringForObjectValue(value), expected) << value;
    // In German the point groups and the comma starts the fraction, so this is 1234.5. Read with
    // the symbols of the pattern it would mean something else.
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("2,54")), 2.54);
    EXPECT_EQ(formatter.decimalSeparator(), QStringLiteral(","));

    // Takes effect without setting the format again. The locale is still German, but showing and
    // reading return to the symbols of the pattern.
    formatter.setLocalizesFormat(false);
    EXPECT_EQ(formatter.stringForObjectValue(1234.5), QStringLiteral("1,234.500"));
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("2.54")), 2.54);
}

} // namespace

}  // namespace NumberFormatterTest
