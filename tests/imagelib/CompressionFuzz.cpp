// Damaged compressed blocks: bounded, seeded mutations of real frames must be
// refused (0 bytes, destination left clear) or, when a mutation happens to
// keep the frame valid, give back exactly the original bytes. Run under the
// address and undefined-behaviour sanitizers.

#include "imagelib/ZVILCompression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace CompressionFuzz {

namespace {

std::vector<std::uint8_t> sampleBlock(std::size_t length, std::mt19937& generator)
{
    std::vector<std::uint8_t> bytes(length, 0);
    const std::size_t start = generator() % (length / 2 + 1);
    for (std::size_t i = start; i < length; ++i)
        bytes[i] = (i % 97 < 40) ? std::uint8_t(generator() % 4) : std::uint8_t(i / 13);
    return bytes;
}

void mutate(std::vector<std::uint8_t>& frame, std::mt19937& generator)
{
    const int edits = 1 + int(generator() % 4);
    for (int e = 0; e < edits && !frame.empty(); ++e) {
        const std::size_t at = generator() % frame.size();
        switch (generator() % 6) {
        case 0: frame[at] ^= std::uint8_t(1u << (generator() % 8)); break;
        case 1: frame[at] = std::uint8_t(generator()); break;
        case 2: frame.resize(at); break;                                   // cut
        case 3: frame.insert(frame.begin() + long(at), std::uint8_t(generator())); break;
        case 4: frame.erase(frame.begin() + long(at)); break;
        case 5: // a block length: the four bytes after the header
            if (frame.size() > 24)
                frame[std::min<std::size_t>(frame.size() - 1, 15 + generator() % 4)] = std::uint8_t(generator());
            break;
        }
    }
}

} // namespace

TEST(CompressionFuzz, DamagedFramesAreRefusedOrGiveBackTheOriginal)
{
    ZVILCompression& compression = *ZVILCompression::sharedInstance();
    std::mt19937 generator(20240611);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = 1 + generator() % (round % 10 == 0 ? 300'000 : 5'000);
        const auto original = sampleBlock(length, generator);
        std::size_t frameLength = 0;
        auto frame = compression.intelCompressLZSS(original.data(), original.size(), &frameLength);
        ASSERT_NE(frame, nullptr);
        std::vector<std::uint8_t> damaged(frame.get(), frame.get() + frameLength);
        mutate(damaged, generator);

        // Exactly the room the undo store gives, in memory of exactly that size.
        std::vector<std::uint8_t> destination(length, 0);
        const std::size_t produced =
            compression.intelDecompressLZSS(damaged.data(), damaged.size(), destination.data(), destination.size());
        if (produced == 0) {
            ++refused;
            ASSERT_TRUE(std::all_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b == 0; }))
                << "round " << round;
        } else {
            ASSERT_EQ(produced, length) << "round " << round;
            ASSERT_EQ(destination, original) << "round " << round;
        }
    }
    EXPECT_GT(refused, 2900);
}

}  // namespace CompressionFuzz
