/*
 * Checks seeded Gaussian noise written into 16-bit, four-component pixels: the same seed repeats
 * the bytes, another seed changes them, and values beyond the range stop at 0 or 65535. Table16
 * supplies the padded buffer and reads single components back for the statistics.
 */
#include "imagelib/ZVILConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace NoiseTest {

namespace {

// W × H pixels of four 16-bit components, rows padded to 64 bytes.
struct Table16 {
    std::size_t width;
    std::size_t height;
    // Rounds up to a multiple of 64: 100 pixels take 800 bytes, which become 832. The initialisers
    // run in declaration order, so width and height must stay above rowBytes, and rowBytes above
    // bytes.
    std::size_t rowBytes = (width * 8 + 63) & ~std::size_t(63);
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(rowBytes * height, 0);
    imagelib::BufferDescription description() { return {bytes.data(), height, width, rowBytes}; }
    std::uint16_t component(std::size_t i) const
    {
        // Counts components without the padding: with width 100, i = 401 is x = 1, y = 1, at byte
        // 832 + 2.
        const std::size_t x = i % (width * 4);
        const std::size_t y = i / (width * 4);
        std::uint16_t value;
        std::memcpy(&value, bytes.data() + y * rowBytes + x * 2, 2);
        return value;
    }
};

} // namespace

TEST(GaussianNoise, SeededNoiseHasTheAskedMeanAndSpreadAndRepeats)
{
    Table16 table{100, 50};
    Table16 again{100, 50};
    ZVILConversion::sharedInstance()->imageLibAddRandomGaussianInteger(table.description(), 32767, 9000, 13);
    ZVILConversion::sharedInstance()->imageLibAddRandomGaussianInteger(again.description(), 32767, 9000, 13);
    EXPECT_EQ(table.bytes, again.bytes);

    const std::size_t count = table.width * table.height * 4;
    double sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += table.component(i);
        squares += double(table.component(i)) * table.component(i);
    }
    const double mean = sum / double(count);
    const double deviation = std::sqrt(squares / double(count) - mean * mean);
    // Over 20,000 independent samples the mean strays by about 9000 / √20000 ≈ 64, so 200 is
    // roughly three times that.
    EXPECT_NEAR(mean, 32767, 200);
    EXPECT_NEAR(deviation, 9000, 200);
    // Padding stays as it was.
    EXPECT_EQ(table.bytes[table.width * 8], 0);

    Table16 other{100, 50};
    ZVILConversion::sharedInstance()->imageLibAddRandomGaussianInteger(other.description(), 32767, 9000, 14);
    EXPECT_NE(table.bytes, other.bytes);
}

TEST(GaussianNoise, SaturatesAtTheComponentRange)
{
    Table16 table{8, 8};
    ZVILConversion::sharedInstance()->imageLibAddRandomGaussianInteger(table.description(), -100000, 10, 1);
    EXPECT_EQ(table.component(0), 0);
    ZVILConversion::sharedInstance()->imageLibAddRandomGaussianInteger(table.description(), 200000, 10, 1);
    EXPECT_EQ(table.component(5), 65535);
}

}  // namespace NoiseTest
