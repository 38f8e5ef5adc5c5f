#pragma once

// Text with the attributes it is drawn with: the kit's stand-in for an
// attributed string of one run.

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVDropShadow.h"

#include <QString>

#include <optional>

struct ZVAttributedString {
    QString string;
    UmbraTextAttributes attributes;
    // A shadow over the whole string, when it has one.
    std::optional<ZVDropShadow> shadow;

    QSizeF size() const { return attributes.sizeOfString(string); }

    friend bool operator==(const ZVAttributedString& a, const ZVAttributedString& b)
    {
        return a.string == b.string && a.attributes.font() == b.attributes.font()
            && a.attributes.color() == b.attributes.color() && a.attributes.alignment() == b.attributes.alignment()
            && a.attributes.lineBreak() == b.attributes.lineBreak() && a.shadow == b.shadow;
    }
};
