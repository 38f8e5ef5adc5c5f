// Ordering version strings: the worked table, splitting and the edge cases.

#include "document/ZVVersionsComparator.h"

#include <gtest/gtest.h>

namespace ZVVersionsComparatorTest {

namespace {

const ZVVersionsComparator& comparator() { return *ZVVersionsComparator::defaultComparator(); }

TEST(ZVVersionsComparatorTest, theWorkedCases)
{
    struct Case {
        const char* a;
        const char* b;
        int answer;
    };
    // What follows the common part decides: "1.6.1" is newer than "1.6", but "1.6b1" is older
    // because the extra part starts with a letter. Missing parts aren't filled with zeros, so
    // "1.6" is older than "1.6.0", while "1.06" equals "1.6" because digits compare as numbers.
    for (const Case& c : {Case{"1.6", "1.6", 0}, Case{" 1.6 ", "1.6", 0}, Case{"1.06", "1.6", 0},
                          Case{"1.5.2", "1.6", -1}, Case{"1.10", "1.9", 1}, Case{"1.6b1", "1.6", -1},
                          Case{"1.6a", "1.6b", -1}, Case{"1.6.1", "1.6", 1}, Case{"1.6", "1.6.0", -1},
                          Case{"1.6", "1.a", 1}, Case{"1..2", "1.2", -1}, Case{"", "1.6", -1},
                          Case{"1.6 beta", "1.6", -1}}) {
        EXPECT_EQ(comparator().compareVersion(c.a, c.b), c.answer) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and equal pairs stay 0.
        EXPECT_EQ(comparator().compareVersion(c.b, c.a), -c.answer) << c.b << " vs " << c.a;
    }
}

TEST(ZVVersionsComparatorTest, emptyAndBlankStringsAreEqualAndHugeNumbersCompareAtTheLimit)
{
    EXPECT_EQ(comparator().compareVersion("", ""), 0);
    EXPECT_EQ(comparator().compareVersion(" \t", ""), 0);
    // Larger numbers are held at 2147483647, so the two tie; against one less, the huge number
    // still wins.
    EXPECT_EQ(comparator().compareVersion("99999999999", "2147483647"), 0);
    EXPECT_EQ(comparator().compareVersion("99999999999", "2147483646"), 1);
}

TEST(ZVVersionsComparatorTest, splittingKeepsEverySeparatorApartAndRunsTogether)
{
    EXPECT_EQ(comparator().splitVersionString("1..20b3"), (QStringList{"1", ".", ".", "20", "b", "3"}));
    // A space belongs to the same class as letters, so it stays joined to "beta".
    EXPECT_EQ(comparator().splitVersionString("1.6 beta"), (QStringList{"1", ".", "6", " beta"}));
    EXPECT_TRUE(comparator().splitVersionString("").isEmpty());
    EXPECT_EQ(comparator().typeOfCharacter("."), 2);
    // Only the first character is looked at: "7x" counts as a digit.
    EXPECT_EQ(comparator().typeOfCharacter("7x"), 0);
    EXPECT_EQ(comparator().typeOfCharacter("-"), 1);
}

} // namespace

}  // namespace ZVVersionsComparatorTest
