/*
 * Checks that compressed blocks come back byte for byte, that unusable frames are refused, and
 * that the checksums depend on content and length. Test data comes from layerLikeBytes, which
 * gives the same bytes for the same length and seed, and compress wraps the result in a Frame that
 * keeps the buffer with its length. A refused frame is recognised by an answer of 0 bytes. Several
 * of the refusals also check that the destination holds nothing but zeros afterwards.
 */
#include "imagelib/ZVILCompression.h"
#include "imagelib/ZVILHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace CompressionTest {

namespace {

ZVILCompression& compression() { return *ZVILCompression::sharedInstance(); }

// Mostly transparent layer pixels with a noisy patch: compressible, not trivial.
std::vector<std::uint8_t> layerLikeBytes(std::size_t length, unsigned seed)
{
    // Zeros everywhere except from one third to one half of the length. For 100 bytes that is
    // bytes 33 to 49; for 1 byte the range is empty and the block is a single zero.
    std::vector<std::uint8_t> bytes(length, 0);
    std::mt19937 generator(seed);
    for (std::size_t i = length / 3; i < length / 2; ++i)
        bytes[i] = std::uint8_t(generator() % 7 + i / 1000);
    return bytes;
}

// Owns the compressed bytes; pointers taken with get() are good only while the Frame lives.
struct Frame {
    imagelib::MallocBytes bytes;
    std::size_t length = 0;
};

Frame compress(const std::vector<std::uint8_t>& bytes)
{
    Frame frame;
    frame.bytes = compression().intelCompressLZSS(bytes.data(), bytes.size(), &frame.length);
    return frame;
}

} // namespace

TEST(Compression, RoundTripAnswersTheByteCount)
{
    for (std::size_t length : {std::size_t(1), std::size_t(100), std::size_t(65536 * 4 + 3), std::size_t(9'000'000)}) {
        const auto original = layerLikeBytes(length, unsigned(length));
        const Frame frame = compress(original);
        ASSERT_NE(frame.bytes, nullptr);
        EXPECT_GT(frame.length, 0u);
        // The size is judged only for longer blocks, since what a frame adds of its own can
        // outweigh the saving on a few bytes.
        if (length > 1000) {
            EXPECT_LT(frame.length, length / 2);
        }
        // Filled with a value other than 0, so that a zero which was skipped instead of written
        // shows up in the comparison.
        std::vector<std::uint8_t> restored(length, 0xAA);
        EXPECT_EQ(compression().intelDecompressLZSS(frame.bytes.get(), frame.length, restored.data(), length), length);
        EXPECT_EQ(restored, original);
    }
}

TEST(Compression, EmptyBlockCompressesAndGivesBackNothing)
{
    std::size_t length = 99;
    auto frame = compression().intelCompressLZSS(nullptr, 0, &length);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(length, 0u);
    std::uint8_t destination = 7;
    // An empty block also answers 0, the same number as a refusal, so the answer alone cannot tell
    // the two apart.
    EXPECT_EQ(compression().intelDecompressLZSS(frame.get(), length, &destination, 1), 0u);
    EXPECT_EQ(destination, 7);
}

TEST(Compression, RefusesFramesThatDoNotFitOrAreDamaged)
{
    const auto original = layerLikeBytes(200'000, 3);
    const Frame frame = compress(original);
    std::vector<std::uint8_t> destination(original.size() + 10, 0);
    // Clears the destination before each attempt, so destinationIsClear speaks only of the latest
    // call.
    const auto decompress = [&](const std::uint8_t* bytes, std::size_t length, std::size_t room) {
        std::fill(destination.begin(), destination.end(), 0);
        return compression().intelDecompressLZSS(bytes, length, destination.data(), room);
    };
    const auto destinationIsClear = [&] {
        return std::all_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b == 0; });
    };

    EXPECT_EQ(decompress(frame.bytes.get(), frame.length, original.size() - 1), 0u) << "destination too small";
    EXPECT_TRUE(destinationIsClear());
    // The answer is the length of the original, not the room offered: 200,000 with 200,010 bytes
    // available.
    EXPECT_EQ(decompress(frame.bytes.get(), frame.length, original.size() + 10), original.size()) << "room to spare";

    EXPECT_EQ(decompress(frame.bytes.get(), frame.length - 1, original.size()), 0u) << "cut short";
    EXPECT_EQ(decompress(frame.bytes.get(), frame.length / 2, original.size()), 0u) << "cut in half";
    EXPECT_TRUE(destinationIsClear());
    EXPECT_EQ(decompress(frame.bytes.get(), 3, original.size()), 0u) << "header only";

    std::vector<std::uint8_t> longer(frame.bytes.get(), frame.bytes.get() + frame.length);
    longer.push_back(0);
    EXPECT_EQ(decompress(longer.data(), longer.size(), original.size()), 0u) << "trailing byte";

    std::vector<std::uint8_t> damaged(frame.bytes.get(), frame.bytes.get() + frame.length);
    damaged[damaged.size() / 2] ^= 0x10;
    EXPECT_EQ(decompress(damaged.data(), damaged.size(), original.size()), 0u) << "flipped bit";
    EXPECT_TRUE(destinationIsClear());

    const std::vector<std::uint8_t> notAFrame(1000, 0x42);
    EXPECT_EQ(decompress(notAFrame.data(), notAFrame.size(), original.size()), 0u) << "not a frame";
    EXPECT_EQ(decompress(nullptr, 0, original.size()), 0u);
}

TEST(Checksum, EqualBytesGiveEqualChecksumsAndOneChangedByteDoesNot)
{
    const auto bytes = layerLikeBytes(100'000, 1);
    auto changed = bytes;
    // Byte 77,777 lies after the noisy patch, which ends at 49,999, so a single 0 becomes 1.
    changed[77'777] ^= 1;
    ZVILHash& hash = *ZVILHash::sharedInstance();
    // The second block is built anew at another address, so equal checksums must come from the
    // content. The temporary vector lives until the whole expression has been evaluated.
    EXPECT_EQ(hash.imageLibComputeFastestChecksumForData(bytes.data(), bytes.size()),
              hash.imageLibComputeFastestChecksumForData(layerLikeBytes(100'000, 1).data(), bytes.size()));
    EXPECT_NE(hash.imageLibComputeFastestChecksumForData(bytes.data(), bytes.size()),
              hash.imageLibComputeFastestChecksumForData(changed.data(), changed.size()));
    // The byte left out is a zero at the end, so the length has to influence the checksum too.
    EXPECT_NE(hash.imageLibComputeFastestChecksumForData(bytes.data(), bytes.size()),
              hash.imageLibComputeFastestChecksumForData(bytes.data(), bytes.size() - 1));
    EXPECT_EQ(hash.imageLibComputeChecksum128ForData(bytes.data(), bytes.size()),
              hash.imageLibComputeChecksum128ForData(layerLikeBytes(100'000, 1).data(), bytes.size()));
    EXPECT_NE(hash.imageLibComputeChecksum128ForData(bytes.data(), bytes.size()),
              hash.imageLibComputeChecksum128ForData(changed.data(), changed.size()));
    // XXH3-64 of no bytes, as published with the algorithm.
    EXPECT_EQ(hash.imageLibComputeFastestChecksumForData(nullptr, 0), 0x2D06800538D394C2ull);
}

}  // namespace CompressionTest
