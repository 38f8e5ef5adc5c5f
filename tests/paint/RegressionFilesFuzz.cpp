// What the fuzz targets of the brush and gradient readers found, read again
// through the same entries.

#include "../../fuzz/PaintEntries.h"

#include "support/FuzzFindings.h"

#include <gtest/gtest.h>

namespace RegressionFilesFuzz {

TEST(RegressionFilesFuzz, EveryFindingReadsAgainAsItShould)
{
    zvtest::readEveryFuzzFinding({
        {QStringLiteral("abr"), zvfuzz::readABR},
        {QStringLiteral("brushes"), zvfuzz::readBrushCollection},
        {QStringLiteral("brushrecord"), zvfuzz::readBrushRecord},
        {QStringLiteral("gradients"), zvfuzz::readGradients},
    });
}

}  // namespace RegressionFilesFuzz
