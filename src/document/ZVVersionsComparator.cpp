/*
 * Orders two version strings by cutting each into runs of one character type and comparing the
 * runs in pairs. The first pair that differs decides; if none does, the type of the longer
 * string's next part decides. The comparator keeps no state, so one shared instance serves all
 * callers.
 */
#include "document/ZVVersionsComparator.h"

#include <limits>

namespace {

// Leading zeros are ignored; runs beyond 32 bits compare at the limit.
qint64 numberOfPart(const QString& part)
{
    // Stopping at the limit also keeps the sum from overflowing, however long the run: before each
    // step the value is below 2147483647.
    qint64 value = 0;
    for (const QChar c : part) {
        value = value * 10 + c.digitValue();
        if (value >= std::numeric_limits<qint32>::max())
            return std::numeric_limits<qint32>::max();
    }
    return value;
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

} // namespace

ZVVersionsComparator* ZVVersionsComparator::defaultComparator()
{
    static ZVVersionsComparator comparator;
    return &comparator;
}

int ZVVersionsComparator::typeOfCharacter(const QString& character) const
{
    if (character == QLatin1String("."))
        return kSeparatorType;
    if (!character.isEmpty() && character.front().isDigit())
        return kNumberType;
    return kLettersType;
}

// Separators never merge, while other runs do: "1.6b1" gives 1 . 6 b 1, and "1..2" gives 1 . . 2.
// No part is ever empty, so its first character tells its type.
QStringList ZVVersionsComparator::splitVersionString(const QString& version) const
{
    QStringList parts;
    if (version.isEmpty())
        return parts;
    QString current = version.left(1);
    int currentType = typeOfCharacter(current);
    for (qsizetype index = 1; index < version.size(); ++index) {
        const QString character = version.mid(index, 1);
        const int type = typeOfCharacter(character);
        if (type == currentType && currentType != kSeparatorType) {
            current += character;
            continue;
        }
        parts.append(current);
        current = character;
        currentType = type;
    }
    // The last run is still pending when the loop ends.
    parts.append(current);
    return parts;
}

int ZVVersionsComparator::compareVersion(const QString& a, const QString& toVersion) const
{
    // Strips spaces and tabs only; a trailing line break would stay and count as letters.
    const auto trimmed = [](QString text) {
        while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
            text.remove(0, 1);
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
        return text;
    };
    const QStringList partsA = splitVersionString(trimmed(a));
    const QStringList partsB = splitVersionString(trimmed(toVersion));
    const qsizetype common = std::min(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int typeA = typeOfCharacter(partsA[i]);
        const int typeB = typeOfCharacter(partsB[i]);
        if (typeA == typeB) {
            if (typeA == kNumberType) {
                const qint64 numberA = numberOfPart(partsA[i]);
                const qint64 numberB = numberOfPart(partsB[i]);
                if (numberA != numberB)
                    return numberA > numberB ? 1 : -1;
            } else if (typeA == kLettersType) {
                // Compares by character code, so "B" sorts before "b".
                if (const int order = sign(QString::compare(partsA[i], partsB[i], Qt::CaseSensitive)))
                    return order;
            }
            continue;
        }
        // For unlike types a number ranks above a separator, and a separator above letters: "1.6"
        // is higher than "1.b", and "1..2" is lower than "1.2".
        if (typeB == kLettersType)
            return 1;
        if (typeA == kLettersType)
            return -1;
        return typeA == kNumberType ? 1 : -1;
    }
    if (partsA.size() == partsB.size())
        return 0;
    const QStringList& longer = partsA.size() > partsB.size() ? partsA : partsB;
    // The reference is bound to one of the two lists without a copy, so comparing addresses tells
    // which one it is.
    const bool longerIsA = &longer == &partsA;
    // Letters after a common start mark a pre-release: the shorter string is higher.
    const bool extraIsLetters = typeOfCharacter(longer[common]) == kLettersType;
    // "1.6b1" against "1.6" has the extra part "b" on a's side: -1. "1.6.1" against "1.6" has the
    // extra part ".": 1.
    return (extraIsLetters != longerIsA) ? 1 : -1;
}
