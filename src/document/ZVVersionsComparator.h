#pragma once

// Orders version strings such as 1.6, 1.5.2 or 1.6b1: the layered-file reader
// compares a file's "_ZV_VERSION_" with "1.6". A string is cut into runs of
// digits (numbers), single "." (separators) and runs of anything else
// (letters), compared part by part.
//
//   ZVVersionsComparator::defaultComparator()->compareVersion("1.5.2", "1.6");  // -1

#include <QString>
#include <QStringList>

class ZVVersionsComparator {
public:
    enum CharacterType : int { kNumberType = 0, kLettersType = 1, kSeparatorType = 2 };

    static ZVVersionsComparator* defaultComparator();

    // -1 when a is lower, 0 when equal, 1 when a is higher.
    int compareVersion(const QString& a, const QString& toVersion) const;
    QStringList splitVersionString(const QString& version) const;
    // Of the first character: 2 for exactly ".", 0 for a decimal digit, 1 otherwise.
    int typeOfCharacter(const QString& character) const;
};
