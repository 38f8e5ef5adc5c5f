#include "paint/ZVBitmapDabRows.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ZVBitmapDabRowsTest {

namespace {

// Rows of every length around the vector widths, over random pixels and
// coverage with runs of none and of full, at opacities in and out of range,
// on every instruction set.
TEST(ZVBitmapDabRows, VectorRowsLayTheSameBytesAsThePlainLoop)
{
    const float opacities[] = {0.0f, 0.004f, 0.37f, 0.6f, 1.0f, 1.7f, -0.5f, std::nanf("")};
    const std::uint8_t colour[3] = {200, 17, 255};
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        std::mt19937 random(7);
        for (const float opacity : opacities) {
            for (std::size_t count = 0; count <= 70; ++count) {
                std::vector<std::uint8_t> coverage(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto kind = random() % 4;
                    coverage[i] = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(random());
                }
                // A guard pixel each side: nothing outside the row is touched.
                std::vector<std::uint8_t> plain((count + 2) * 4);
                for (auto& byte : plain)
                    byte = std::uint8_t(random());
                std::vector<std::uint8_t> fast = plain;
                bitmapdab::plain::layRow(plain.data() + 4, coverage.data(), count, opacity, colour);
                bitmapdab::layRow(fast.data() + 4, coverage.data(), count, opacity, colour);
                ASSERT_EQ(fast, plain) << "opacity " << opacity << " count " << count;
            }
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

// A block of rows, with bytes between them on both sides, lays each row as
// the plain loop does and leaves the bytes between rows alone.
TEST(ZVBitmapDabRows, BlocksLayEveryRowAsThePlainLoop)
{
    const std::uint8_t colour[3] = {90, 180, 3};
    std::mt19937 random(3);
    for (const std::size_t count : {0u, 1u, 5u, 8u, 13u}) {
        for (const std::size_t rows : {0u, 1u, 4u}) {
            const std::size_t pixelsRowBytes = count * 4 + 12;
            const std::size_t coverageRowBytes = count + 5;
            std::vector<std::uint8_t> coverage(coverageRowBytes * rows + 1);
            for (auto& byte : coverage)
                byte = std::uint8_t(random());
            std::vector<std::uint8_t> plain(pixelsRowBytes * rows + 1);
            for (auto& byte : plain)
                byte = std::uint8_t(random());
            std::vector<std::uint8_t> fast = plain;
            for (std::size_t row = 0; row < rows; ++row)
                bitmapdab::plain::layRow(plain.data() + row * pixelsRowBytes, coverage.data() + row * coverageRowBytes,
                                         count, 0.7f, colour);
            bitmapdab::layRows(fast.data(), pixelsRowBytes, coverage.data(), coverageRowBytes, count, rows, 0.7f,
                               colour);
            ASSERT_EQ(fast, plain) << count << " × " << rows;
        }
    }
}

TEST(ZVBitmapDabRows, FullCoverageAtFullOpacityTakesTheColourAndLeavesNone)
{
    const std::uint8_t colour[3] = {10, 20, 30};
    const std::uint8_t coverage[9] = {255, 255, 0, 255, 255, 255, 255, 255, 255};
    std::vector<std::uint8_t> pixels(9 * 4, 99);
    bitmapdab::layRow(pixels.data(), coverage, 9, 1.0f, colour);
    for (int i = 0; i < 9; ++i) {
        const std::vector<std::uint8_t> expected = i == 2 ? std::vector<std::uint8_t>{99, 99, 99, 99}
                                                          : std::vector<std::uint8_t>{10, 20, 30, 255};
        EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin() + i * 4, pixels.begin() + i * 4 + 4), expected) << i;
    }
}

} // namespace

}  // namespace ZVBitmapDabRowsTest
