#pragma once

// The number formatter of text fields, in the old pattern style: a format of
// up to three patterns "positive;zero;negative" (the zero and negative ones
// optional), each made of literal text around a number written with '#' and
// '0' digits, ',' for grouping and '.' for the decimal separator, whatever
// the locale. With localizesFormat() the texts shown and read use the
// locale's separators instead of '.' and ','. Setting a format that groups
// turns thousand separators on.
//
//   platform::NumberFormatter formatter;
//   formatter.setFormat(QStringLiteral("#,##0.000;0.000;-#,##0.000"));
//   formatter.stringForObjectValue(1234.5);   // "1,234.500"
//   formatter.numberFromString("1,234.5");    // 1234.5
//
// Values are rounded to the pattern's fraction digits, halves away from zero
// (on the exact binary value, so 2.0625 gives 2.063 at three digits).

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

class NumberFormatter {
public:
    NumberFormatter();
    virtual ~NumberFormatter();

    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale& locale);
    bool localizesFormat() const { return m_localizesFormat; }
    void setLocalizesFormat(bool localizes) { m_localizesFormat = localizes; }

    QString format() const { return m_format; }
    void setFormat(const QString& format);

    virtual bool hasThousandSeparators() const { return m_hasThousandSeparators; }
    void setHasThousandSeparators(bool has) { m_hasThousandSeparators = has; }
    virtual bool usesGroupingSeparator() const { return m_hasThousandSeparators; }

    // The separators of the texts: the locale's when the format is localised.
    QString decimalSeparator() const;
    QString thousandSeparator() const;

    int maximumFractionDigits() const { return m_positive.maximumFractionDigits; }

    // Numbers (and booleans) only; nothing for any other value.
    virtual std::optional<QString> stringForObjectValue(const QVariant& value) const;
    // The whole text as a number of this format (grouping separators
    // accepted), rounded to its fraction digits; nothing when it is not one,
    // nor when it is too large to be a finite number.
    std::optional<double> numberFromString(const QString& text) const;

private:
    struct Pattern {
        QString prefix;
        QString suffix;
        int minimumIntegerDigits = 1;
        int minimumFractionDigits = 0;
        int maximumFractionDigits = 0;
        int groupingSize = 0;
        bool present = false;
    };

    Pattern parsePattern(const QString& text) const;
    QString formatWithPattern(double magnitude, const Pattern& pattern) const;
    std::optional<double> parseWithPattern(const QString& text, const Pattern& pattern) const;
    double roundedToFraction(double value) const;

    QLocale m_locale;
    bool m_localizesFormat = false;
    bool m_hasThousandSeparators = false;
    QString m_format;
    Pattern m_positive;
    Pattern m_zero;
    Pattern m_negative;
};

} // namespace platform
