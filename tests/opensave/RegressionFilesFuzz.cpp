// What the fuzz targets of the image readers found, read again through the
// same entries.

#include "../../fuzz/ReaderEntries.h"

#include "support/FuzzFindings.h"

#include <gtest/gtest.h>

namespace RegressionFilesFuzz {

TEST(RegressionFilesFuzz, EveryFindingReadsAgainAsItShould)
{
    const int files = zvtest::readEveryFuzzFinding({
        {QStringLiteral("jpeg"), zvfuzz::readFlat<zvfuzz::readWholeJPEG>},
        {QStringLiteral("png"), zvfuzz::readRepairedPNG},
        {QStringLiteral("tiff"), zvfuzz::readFlat<opensave::readTIFF>},
        {QStringLiteral("gif"), zvfuzz::readFlat<opensave::readGIF>},
        {QStringLiteral("webp"), zvfuzz::readFlat<opensave::readWebP>},
        {QStringLiteral("bmp"), zvfuzz::readFlat<opensave::readBMP>},
        {QStringLiteral("detection"), zvfuzz::openWithFileManager},
        {QStringLiteral("psd"), zvfuzz::readPSD},
        {QStringLiteral("zvm"), zvfuzz::readRepairedZVM},
    });
    // The first findings are there: the folder was found.
    EXPECT_GE(files, 4);
}

}  // namespace RegressionFilesFuzz
