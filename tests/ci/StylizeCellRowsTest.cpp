// The cell means' run sums give, on every instruction set, the very bits of
// the pixel loop they replace: runs of one pixel and long ones, labels met
// again later in the row, sums already under way; any floats in the row's
// order, and bytes summed as they lie. A block's seed labels are those of
// the row routine, row by row.

#include "ci/StylizeCellRows.h"

#include <gtest/gtest.h>
#include <hwy/cache_control.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace StylizeCellRowsTest {

namespace {

// Per channel, the pixel loop's sums of each run of one label, added to the
// cell's sums in the row's order.
void addRunsAsThePixelLoop(const std::vector<std::uint32_t>& label, const float* pixels, std::vector<double>& sums,
                           std::vector<std::uint32_t>& counts)
{
    const int count = int(label.size());
    for (int x = 0; x < count;) {
        const std::uint32_t c = label[std::size_t(x)];
        double r = 0, g = 0, b = 0, a = 0;
        const int first = x;
        for (const float* p = pixels + std::size_t(x) * 4; x < count && label[std::size_t(x)] == c; ++x, p += 4)
            r += p[0], g += p[1], b += p[2], a += p[3];
        double* s = &sums[std::size_t(c) * 4];
        s[0] += r, s[1] += g, s[2] += b, s[3] += a;
        counts[c] += std::uint32_t(x - first);
    }
}

// Runs of one label, long and short, a label met again later in the row.
std::vector<std::uint32_t> runLabels(std::mt19937& random, int count, int cells)
{
    std::vector<std::uint32_t> label(static_cast<std::size_t>(count));
    std::uint32_t at = 0;
    for (std::uint32_t& l : label) {
        if (random() % 4 == 0)
            at = std::uint32_t(random() % std::uint32_t(cells));
        l = at;
    }
    return label;
}

// On every instruction set, add(sums, counts) from `start` (and counts of
// 3) gives the very bits the pixel loop gives over `pixels`.
template <class Add>
void expectPixelLoopSums(const std::vector<std::uint32_t>& label, const float* pixels, const std::vector<double>& start,
                         const Add& add)
{
    std::vector<double> expected = start;
    std::vector<std::uint32_t> expectedCounts(start.size() / 4, 3);
    addRunsAsThePixelLoop(label, pixels, expected, expectedCounts);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        std::vector<double> sums = start;
        std::vector<std::uint32_t> counts(expectedCounts.size(), 3);
        add(sums.data(), counts.data());
        EXPECT_EQ(0, std::memcmp(sums.data(), expected.data(), sums.size() * sizeof(double))) << label.size();
        EXPECT_EQ(counts, expectedCounts) << label.size();
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(CIStylizeCellRows, RunSumsAreThoseOfThePixelLoop)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> value(-1.0f, 3.0f);
    constexpr int kCells = 7;
    for (const int count : {0, 1, 5, 37, 300}) {
        std::vector<float> pixels(std::size_t(count) * 4);
        for (float& v : pixels)
            v = value(random);
        const std::vector<std::uint32_t> label = runLabels(random, count, kCells);
        std::vector<double> start(kCells * 4);
        for (double& s : start)
            s = value(random) * 1e3;
        expectPixelLoopSums(label, pixels.data(), start, [&](double* sums, std::uint32_t* counts) {
            ci::addCellRuns(label.data(), pixels.data(), count, sums, counts);
        });
    }
}

// Bytes summed as they lie give the bits of the pixel loop over their
// floats, the 8-bit conversion's: runs of odd and even lengths, every byte
// value, sums already under way.
TEST(CIStylizeCellRows, ByteRunSumsAreThoseOfThePixelLoopOverTheirFloats)
{
    std::mt19937 random(53);
    constexpr int kCells = 7;
    for (const int count : {0, 1, 2, 16, 37, 301, 1024}) {
        std::vector<std::uint8_t> bytes(std::size_t(count) * 4);
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = k < 256 ? std::uint8_t(k) : std::uint8_t(random() % 4 == 0 ? 255 : random() % 256);
        std::vector<float> floats(bytes.size());
        for (std::size_t k = 0; k < bytes.size(); ++k)
            floats[k] = float(bytes[k]) * (1.0f / 255.0f);
        const std::vector<std::uint32_t> label = runLabels(random, count, kCells);
        std::vector<double> start(kCells * 4);
        for (double& s : start)
            s = double(random() % 256);
        expectPixelLoopSums(label, floats.data(), start, [&](double* sums, std::uint32_t* counts) {
            ci::addCellByteRuns(label.data(), bytes.data(), count, sums, counts);
        });
    }
}

TEST(CIStylizeCellRows, GatheredColoursAreTheLabelsColours)
{
    std::mt19937 random(43);
    std::vector<std::uint32_t> table(50);
    for (std::uint32_t& word : table)
        word = std::uint32_t(random());
    for (const int count : {0, 1, 7, 8, 9, 33, 100}) {
        std::vector<std::uint32_t> index(static_cast<std::size_t>(count)); // no more: a read past it is a fault
        for (std::uint32_t& i : index)
            i = std::uint32_t(random() % table.size());
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            // Streamed past the caches or not; one byte past the start, as
            // rows of pixels may lie, or a word before a cache line.
            for (const bool stream : {false, true})
                for (const std::size_t offset : {1, 60}) {
                    alignas(64) std::uint8_t out[64 + 100 * 4 + 8];
                    std::memset(out, 0xcd, sizeof(out));
                    ci::gatherWords(table.data(), index.data(), count, out + offset, stream);
                    hwy::FlushStream();
                    for (int k = 0; k < count; ++k)
                        EXPECT_EQ(0, std::memcmp(out + offset + 4 * k, &table[index[std::size_t(k)]], 4)) << k;
                    EXPECT_EQ(out[offset - 1], 0xcd);
                    EXPECT_EQ(out[offset + std::size_t(count) * 4], 0xcd);
                }
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

// Each pixel's seed as the pixel loop finds it: the first disc that covers
// it, else the first of the nearest, with discs that cover every pixel of
// a vector, some of them, or none, and ties of distance.
TEST(CIStylizeCellRows, SeedLabelsAreThoseOfThePixelLoop)
{
    std::mt19937 random(47);
    std::uniform_real_distribution<double> place(-5.0, 45.0);
    for (int round = 0; round < 40; ++round) {
        const int nearestCount = int(random() % 5), coveringCount = int(random() % 5);
        const int count = 1 + int(random() % 40), x0 = int(random() % 20) - 10;
        const double reach = double(random() % 400);
        std::vector<double> x(std::size_t(nearestCount + coveringCount)), dy2(x.size());
        std::vector<std::uint32_t> id(x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            // Whole and half positions make ties.
            x[k] = round % 3 == 0 ? std::floor(place(random)) + 0.5 : place(random);
            dy2[k] = std::floor(place(random) * place(random) / 4);
            id[k] = std::uint32_t(random());
        }
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            const double px = x0 + n + 0.5;
            const auto distance = [&](std::size_t k) { return (x[k] - px) * (x[k] - px) + dy2[k]; };
            std::uint32_t label = 0x80000000u;
            bool found = false;
            for (int k = 0; k < coveringCount && !found; ++k)
                if (distance(std::size_t(nearestCount + k)) <= reach)
                    label = id[std::size_t(nearestCount + k)], found = true;
            if (!found && nearestCount > 0) {
                std::size_t best = 0;
                for (std::size_t k = 1; k < std::size_t(nearestCount); ++k)
                    if (distance(k) < distance(best))
                        best = k;
                label = id[best];
            }
            expected[std::size_t(n)] = label;
        }
        const ci::RowSeeds nearest{x.data(), dy2.data(), id.data(), nearestCount};
        const ci::RowSeeds covering{x.data() + nearestCount, dy2.data() + nearestCount, id.data() + nearestCount,
                                    coveringCount};
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            std::vector<std::uint32_t> label((std::size_t(count) + 15) / 16 * 16);
            ci::seedLabels(nearest, covering, reach, x0, count, label.data());
            label.resize(std::size_t(count));
            EXPECT_EQ(label, expected) << "round " << round;
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

// A block's labels, its seeds' distances worked out once for all its rows
// and its discs chosen strip by strip, are the very labels the row routine
// gives each of its rows, on every instruction set: blocks wider and taller
// than the chunks it takes them in, discs that cover a strip whole, part of
// it or none of it, pixels no disc covers, ties of distance; each row
// written within its room.
TEST(CIStylizeCellRows, BlockLabelsAreThoseOfTheRowLabels)
{
    std::mt19937 random(59);
    for (int round = 0; round < 60; ++round) {
        const double spacing = 2 + double(random() % 40);
        const int count = 1 + int(random() % (round % 4 == 0 ? 150 : int(spacing) + 1));
        const int rows = 1 + int(random() % (round % 5 == 0 ? 90 : int(spacing) + 1));
        const int x0 = int(random() % 50) - 25, y0 = int(random() % 50) - 25;
        const double reach = round % 7 == 0 ? std::floor(spacing * spacing / 3) : spacing * spacing;
        const int nearestCount = round % 6 == 0 ? 0 : 1 + int(random() % 9);
        const int coveringCount = round % 5 == 1 ? 0 : int(random() % 10);
        // Seeds in and around the block, as those of the 3 x 3 cells about it.
        std::uniform_real_distribution<double> placeX(x0 - spacing, x0 + count + spacing);
        std::uniform_real_distribution<double> placeY(y0 - spacing, y0 + rows + spacing);
        const std::size_t total = std::size_t(nearestCount + coveringCount);
        std::vector<double> x(total), y(total);
        std::vector<std::uint32_t> id(total);
        for (std::size_t k = 0; k < total; ++k) {
            // Whole and half positions make ties.
            x[k] = round % 3 == 0 ? std::floor(placeX(random)) + 0.5 : placeX(random);
            y[k] = round % 3 == 0 ? std::floor(placeY(random)) : placeY(random);
            id[k] = std::uint32_t(random());
        }
        const std::size_t room = (std::size_t(count) + 15) / 16 * 16, pitch = room + 3;
        const ci::BlockSeedList seeds{x.data(), y.data(), id.data(), nearestCount, coveringCount};
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            std::vector<std::uint32_t> block(pitch * std::size_t(rows), 0xdeadbeefu);
            ci::seedBlockLabels(seeds, reach, x0, count, y0, y0 + rows, reinterpret_cast<std::uint8_t*>(block.data()),
                                std::ptrdiff_t(pitch * 4));
            for (int r = 0; r < rows; ++r) {
                std::vector<double> dy2(total);
                for (std::size_t k = 0; k < total; ++k) {
                    const double dy = y[k] - (y0 + r + 0.5);
                    dy2[k] = dy * dy;
                }
                const ci::RowSeeds nearest{x.data(), dy2.data(), id.data(), nearestCount};
                const ci::RowSeeds covering{x.data() + nearestCount, dy2.data() + nearestCount,
                                            id.data() + nearestCount, coveringCount};
                std::vector<std::uint32_t> expected(room);
                ci::seedLabels(nearest, covering, reach, x0, count, expected.data());
                const std::uint32_t* got = &block[pitch * std::size_t(r)];
                ASSERT_EQ(0, std::memcmp(got, expected.data(), std::size_t(count) * 4)) << "round " << round << " row " << r;
                for (std::size_t k = room; k < pitch; ++k)
                    ASSERT_EQ(got[k], 0xdeadbeefu) << "round " << round << " row " << r;
            }
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

} // namespace

}  // namespace StylizeCellRowsTest
