// What the fuzz targets of the property-list and settings readers found, read
// again through the same entries.

#include "../../fuzz/PlatformEntries.h"

#include "support/FuzzFindings.h"

#include <gtest/gtest.h>

namespace RegressionFilesFuzz {

TEST(RegressionFilesFuzz, EveryFindingReadsAgainAsItShould)
{
    zvtest::readEveryFuzzFinding({
        {QStringLiteral("plist"), zvfuzz::readPropertyList},
        {QStringLiteral("settings"), zvfuzz::readSettingsFile},
    });
}

}  // namespace RegressionFilesFuzz
