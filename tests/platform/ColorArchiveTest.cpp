/*
 * Checks that a colour survives being archived and read back, that unarchiving yields no value for
 * malformed input, and that components outside 0 to 1 are pulled into range.
 */
#include "platform/ColorArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ColorArchiveTest {

using namespace platform;

TEST(ColorArchive, RoundTripsSpaceAndComponents)
{
    const ArchivedColor colour{DeviceRGBColorSpace, 0.4, 0.8, 1.0, 0.25};
    EXPECT_EQ(unarchiveColor(archiveColor(colour)), colour);
}

TEST(ColorArchive, RefusesWhatIsNotAColour)
{
    // The maps each break one rule: an unaccepted space name, three components in place of four, a
    // component that is not a number, and a NaN.
    const QVariant notColours[] = {
        QVariant(),
        QVariant(QStringLiteral("red")),
        QVariantMap{{"colorSpace", "NSPatternColorSpace"}, {"components", QVariantList{0, 0, 0, 1}}},
        QVariantMap{{"colorSpace", CalibratedRGBColorSpace}, {"components", QVariantList{0, 0, 1}}},
        QVariantMap{{"colorSpace", CalibratedRGBColorSpace}, {"components", QVariantList{0, "x", 0, 1}}},
        QVariantMap{{"colorSpace", CalibratedRGBColorSpace}, {"components", QVariantList{0, std::nan(""), 0, 1}}},
    };
    for (const QVariant& value : notColours)
        EXPECT_FALSE(unarchiveColor(value).has_value());
}

TEST(ColorArchive, ClampsComponents)
{
    // -1 becomes 0 and 2 becomes 1: finite numbers out of range are corrected, not refused.
    const QVariantMap archived{{"colorSpace", CalibratedRGBColorSpace}, {"components", QVariantList{-1, 2, 0.5, 1}}};
    const auto colour = unarchiveColor(archived);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, (ArchivedColor{CalibratedRGBColorSpace, 0, 1, 0.5, 1}));
}

}  // namespace ColorArchiveTest
