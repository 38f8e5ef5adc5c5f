// The tables' rows stored straight to bytes (four vectors at a time, then
// one) against the row converted in place (a vector at a time) and then
// stored, bit for bit, on every SIMD target, over pixels of every kind the
// tables meet.

#include "ci/PixelRows.h"
#include "ci/ShaperRows.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace ShaperRowsTest {

using namespace ci;

namespace {

// Gamma 1.8 to the sRGB curve, through a matrix with some crosstalk so that
// saturated colours convert past 1.
std::unique_ptr<ShaperTables> gammaToSRGBTables()
{
    auto t = std::make_unique<ShaperTables>();
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i <= ShaperTables::kSteps; ++i) {
            const float x = float(i) / ShaperTables::kSteps;
            const float y = x * x;
            t->linear[c][i] = std::pow(x, 1.8f);
            t->encoded[c][i] = y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 1 / 2.4f) - 0.055f;
        }
    const float matrix[3][3] = {{1.08f, -0.06f, -0.02f}, {-0.02f, 1.03f, -0.01f}, {0.0f, -0.04f, 1.04f}};
    std::memcpy(t->matrix, matrix, sizeof matrix);
    t->pairEnds();
    return t;
}

// A row of 300 pixels: opaque ones first (whole vectors of them), then
// translucent ones among the kinds the tables cannot stand for or only just
// can: no alpha, the least alpha, colour at alpha, just past it, below 0,
// NaN, and translucent colour that converts past 1.
std::vector<float> mixedRow()
{
    constexpr int count = 300;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> row(4 * count);
    for (int i = 0; i < count; ++i) {
        float* p = &row[std::size_t(4 * i)];
        const float a = i < 64 ? 1.0f : unit(random);
        for (int c = 0; c < 3; ++c)
            p[c] = unit(random) * a;
        p[3] = a;
        if (i < 64)
            continue;
        switch (i % 11) {
        case 0: p[0] = p[1] = p[2] = p[3] = 0; break;
        case 1: p[3] = 1 / 255.0f, p[0] = p[3]; break;
        case 2: p[0] = p[1] = p[2] = a; break;
        case 3: p[1] = std::nextafter(a, 2.0f); break;
        case 4: p[2] = -0.01f; break;
        case 5: p[0] = nan; break;
        case 6: p[0] = a, p[1] = p[2] = 0; break;
        default: break;
        }
    }
    return row;
}

TEST(CIShaperRows, StoredToBytesTheRowConvertedInPlaceAndStored)
{
    const auto tables = gammaToSRGBTables();
    const std::vector<float> row = mixedRow();
    const int total = int(row.size() / 4);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        const char* name = hwy::TargetName(target);
        // Lengths short of a vector, at one, and past it; all opaque, in
        // groups of four vectors and with some left over; the mixed whole.
        const struct {
            int start, count;
        } spans[] = {{64, 1}, {64, 7}, {64, 8}, {64, 9}, {0, 64}, {0, 24}, {0, 40}, {3, 61}, {0, total}, {64, total - 64}};
        for (const auto& span : spans) {
            const int start = span.start, count = span.count;
            const float* pixels = row.data() + 4 * start;
            std::vector<float> inPlace(pixels, pixels + 4 * count);
            std::vector<std::uint8_t> flags(static_cast<std::size_t>(count)), flagsToBytes(flags.size());
            const int flagged = shaperRow(*tables, inPlace.data(), count, flags.data());
            for (const PixelFormat format : {PixelFormat::RGBA8, PixelFormat::BGRA8, PixelFormat::ARGB8}) {
                std::vector<std::byte> expected(std::size_t(4 * count)), bytes(std::size_t(4 * count));
                convertRowFromFloat(inPlace.data(), format, expected.data(), count);
                const ShaperBytes done = shaperRowToBytes(*tables, pixels, count, format, bytes.data(), flagsToBytes.data());
                ASSERT_LE(done.converted, count) << name;
                int flaggedAmongConverted = 0, differing = 0;
                for (int i = 0; i < done.converted; ++i) {
                    EXPECT_EQ(flagsToBytes[std::size_t(i)], flags[std::size_t(i)]) << name << " pixel " << start + i;
                    flaggedAmongConverted += flags[std::size_t(i)];
                    if (!flags[std::size_t(i)])
                        differing += std::memcmp(&expected[std::size_t(4 * i)], &bytes[std::size_t(4 * i)], 4) != 0;
                }
                EXPECT_EQ(done.flagged, flaggedAmongConverted) << name;
                EXPECT_EQ(differing, 0) << name << ", " << count << " pixels from " << start;
                if (count == total && target != HWY_SCALAR) {
                    EXPECT_GT(done.converted, 0) << name;
                }
            }
            if (count == total) {
                EXPECT_GT(flagged, 0) << "the row has pixels the tables cannot stand for";
            }
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

// One pixel's bytes as the vector rows work them out lane by lane: the same
// operations in the same order, the products and sums fused where the
// target has fused multiply-add. False where the pixel is flagged.
struct LaneArithmetic {
    const ShaperTables& t;
    bool fused;

    float mulAdd(float a, float b, float c) const { return fused ? std::fma(a, b, c) : a * b + c; }
    float lookUp(const float* table, float v) const
    {
        const float x = v * float(ShaperTables::kSteps);
        const int i = std::min(int(x), ShaperTables::kSteps - 1);
        const float f = x - float(i);
        return mulAdd(f, table[i + 1] - table[i], table[i]);
    }
    std::uint8_t byteOf(float v) const { return std::uint8_t(int(std::min(std::max(mulAdd(v, 255.0f, 0.5f), 0.0f), 255.0f))); }
    bool bytes(const float* p, std::uint8_t rgba[4]) const
    {
        const float a = p[3];
        const float reciprocal = 1.0f / (a > 0 ? a : 1.0f);
        float u[3], lin[3];
        for (int c = 0; c < 3; ++c) {
            u[c] = p[c] * reciprocal;
            if (!(u[c] >= 0 && u[c] <= 1))
                return false;
        }
        for (int c = 0; c < 3; ++c)
            lin[c] = lookUp(t.linear[c], u[c]);
        for (int c = 0; c < 3; ++c) {
            const float v = mulAdd(t.matrix[c][0], lin[0], mulAdd(t.matrix[c][1], lin[1], t.matrix[c][2] * lin[2]));
            if (v > 1 && a > 0 && a < 1)
                return false;
            rgba[c] = byteOf(lookUp(t.encoded[c], std::sqrt(std::min(std::max(v, 0.0f), 1.0f))) * a);
        }
        rgba[3] = byteOf(a);
        return true;
    }
};

// Opaque and translucent pixels over the whole of the tables, their ends
// included.
std::vector<float> spreadRow(int count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> row(4 * std::size_t(count));
    for (int i = 0; i < count; ++i) {
        float* p = &row[4 * std::size_t(i)];
        const float a = i % 3 == 0 ? unit(random) : 1.0f;
        for (int c = 0; c < 3; ++c)
            p[c] = (i % 17 == 0 ? float(c % 2) : unit(random)) * a;
        p[3] = a;
    }
    return row;
}

// Tables whose three channels differ, so that a row reading one channel's
// tables for another shows.
std::unique_ptr<ShaperTables> perChannelTables()
{
    auto t = gammaToSRGBTables();
    for (int i = 0; i <= ShaperTables::kSteps; ++i) {
        const float x = float(i) / ShaperTables::kSteps;
        t->linear[1][i] = std::pow(x, 2.2f);
        t->encoded[2][i] = std::pow(x * x, 1 / 1.8f);
    }
    t->pairEnds();
    return t;
}

TEST(CIShaperRows, BytesAreTheirLaneArithmeticOnEveryTarget)
{
    const int count = 4099;
    const std::vector<float> row = spreadRow(count);
    for (const auto& tables : {gammaToSRGBTables(), perChannelTables()}) {
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            if (target == HWY_SCALAR)
                continue; // the scalar target leaves the bytes to shaperRow
            hwy::SetSupportedTargetsForTest(target);
            const char* name = hwy::TargetName(target);
            const LaneArithmetic lanes{*tables, target <= HWY_AVX2};
            std::vector<std::byte> bytes(4 * std::size_t(count));
            std::vector<std::uint8_t> flags(std::size_t(count), 0);
            const ShaperBytes done = shaperRowToBytes(*tables, row.data(), count, PixelFormat::RGBA8, bytes.data(), flags.data());
            EXPECT_GT(done.converted, count - 32) << name;
            int differing = 0, compared = 0;
            for (int i = 0; i < done.converted; ++i) {
                std::uint8_t expected[4];
                const bool converts = lanes.bytes(&row[4 * std::size_t(i)], expected);
                EXPECT_EQ(flags[std::size_t(i)], !converts) << name << " pixel " << i;
                if (!converts || flags[std::size_t(i)])
                    continue;
                ++compared;
                differing += std::memcmp(expected, &bytes[4 * std::size_t(i)], 4) != 0;
            }
            EXPECT_GT(compared, count / 2) << name;
            EXPECT_EQ(differing, 0) << name << " (sharing curves: " << tables->sharedCurves << ")";
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(CIShaperRows, SharedCurvesReadOneChannelsTablesForTheSameBytes)
{
    EXPECT_TRUE(gammaToSRGBTables()->sharedCurves);
    EXPECT_FALSE(perChannelTables()->sharedCurves);
    const auto shared = gammaToSRGBTables();
    auto separate = std::make_unique<ShaperTables>(*shared);
    separate->sharedCurves = false;
    const std::vector<float> row = mixedRow();
    const int count = int(row.size() / 4);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        const char* name = hwy::TargetName(target);
        std::vector<float> inPlace[2] = {row, row};
        std::vector<std::byte> bytes[2] = {std::vector<std::byte>(4 * std::size_t(count)), std::vector<std::byte>(4 * std::size_t(count))};
        std::vector<std::uint8_t> flags[2] = {std::vector<std::uint8_t>(std::size_t(count)), std::vector<std::uint8_t>(std::size_t(count))};
        int flagged[2];
        ShaperBytes done[2];
        for (int k = 0; k < 2; ++k) {
            const ShaperTables& t = k == 0 ? *shared : *separate;
            flagged[k] = shaperRow(t, inPlace[k].data(), count, flags[k].data());
            done[k] = shaperRowToBytes(t, row.data(), count, PixelFormat::BGRA8, bytes[k].data(), flags[k].data());
        }
        EXPECT_EQ(flagged[0], flagged[1]) << name;
        EXPECT_EQ(std::memcmp(inPlace[0].data(), inPlace[1].data(), inPlace[0].size() * sizeof(float)), 0) << name;
        ASSERT_EQ(done[0].converted, done[1].converted) << name;
        EXPECT_EQ(done[0].flagged, done[1].flagged) << name;
        EXPECT_EQ(flags[0], flags[1]) << name;
        int differing = 0;
        for (int i = 0; i < done[0].converted; ++i) {
            if (!flags[0][std::size_t(i)])
                differing += std::memcmp(&bytes[0][4 * std::size_t(i)], &bytes[1][4 * std::size_t(i)], 4) != 0;
        }
        EXPECT_EQ(differing, 0) << name;
    }
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace

}  // namespace ShaperRowsTest
