#pragma once

// The number formatter of every field that shows an image size or a
// resolution: it formats with the fixed decimals of its format, then drops
// the zeros at the end of the fraction, so 1024 reads 1024, 8.5 reads 8.5
// and 2.54 reads 2.54, while the field still parses as many decimals as the
// format has. It never groups thousands, whatever is set.
//
//   ZVSizeFormatter formatter;
//   formatter.setLocalizesFormat(true);
//   formatter.setFormat(ZVLocalizedString("#,##0.000;0.000;-#,##0.000"));
//   formatter.setHasThousandSeparators(false);
//   formatter.stringForObjectValue(12.5);   // "12.5"

#include "platform/NumberFormatter.h"

#include <optional>

class ZVSizeFormatter : public platform::NumberFormatter {
public:
    ZVSizeFormatter() = default;

    // Always a text: a number formatted and trimmed, a string that cannot be
    // formatted trimmed by the same rules, anything else "0".
    std::optional<QString> stringForObjectValue(const QVariant& value) const override;
    QString stringFor(const QVariant& value) const { return *stringForObjectValue(value); }

    bool usesGroupingSeparator() const override { return false; }
    bool hasThousandSeparators() const override { return false; }

private:
    // The decimal separator followed by "000", taken on first use and kept.
    mutable std::optional<QString> m_zerosuffix;
};
