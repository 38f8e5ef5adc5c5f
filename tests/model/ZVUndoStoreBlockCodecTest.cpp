/*
 * Sends byte blocks through writeFrame into real file descriptors, reads them back with readFrame
 * and checks that changed, cut or lengthened frames are refused. content() makes the bytes,
 * frameOf() returns what the file holds after the write, and readBack() puts frame bytes into a
 * new file for the reader. The tests alter the frame between these two steps. The size of the
 * destination vector tells readFrame how many bytes the frame has to give.
 */
#include "model/ZVUndoStoreBlockCodec.h"

#include "imagelib/ZVILCompression.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ZVUndoStoreBlockCodecTest {

namespace {

// Half smooth (compresses), half random (stored as it is), so frames hold
// both kinds of block.
std::vector<std::uint8_t> content(std::size_t length, unsigned seed)
{
    std::vector<std::uint8_t> bytes(length);
    std::mt19937 random(seed);
    // Stretches of 300000 bytes take turns, so a block no longer than that is smooth throughout:
    // 30000 bytes hold just the values 0 to 7, each repeated up to 4096 times.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = (i / 300000) % 2 == 0 ? std::uint8_t(i / 4096) : std::uint8_t(random());
    return bytes;
}

QByteArray frameOf(const std::vector<std::uint8_t>& bytes)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/frame-XXXXXX"));
    EXPECT_TRUE(file.open());
    int systemError = 0;
    EXPECT_TRUE(ZVUndoStoreBlockCodec::writeFrame(file.handle(), bytes.data(), bytes.size(), &systemError));
    // writeFrame worked on the descriptor beneath the QFile, so the position has to go back to the
    // start before readAll.
    file.seek(0);
    return file.readAll();
}

// Reads the frame back from a file holding exactly these bytes.
bool readBack(const QByteArray& frame, std::vector<std::uint8_t>& destination, QString* reason)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/frame-XXXXXX"));
    EXPECT_TRUE(file.open());
    file.write(frame);
    // QFile buffers what it is given; without the flush readFrame could find the file empty or cut
    // short.
    file.flush();
    return ZVUndoStoreBlockCodec::readFrame(file.handle(), destination.data(), destination.size(), reason);
}

} // namespace

TEST(ZVUndoStoreBlockCodec, FramesRoundTripAndAreStandardLZ4)
{
    const std::size_t MiB = std::size_t(1) << 20;
    for (std::size_t length : {std::size_t(1), std::size_t(100), MiB, MiB + 1, 3 * MiB + MiB / 2 + 17, 33 * MiB + 5}) {
        const std::vector<std::uint8_t> bytes = content(length, unsigned(length));
        const QByteArray frame = frameOf(bytes);

        // The filler differs from the smooth start of the content, so a destination that was left
        // untouched cannot pass.
        std::vector<std::uint8_t> back(length, 0xEE);
        QString reason;
        ASSERT_TRUE(readBack(frame, back, &reason)) << length << " " << reason.toStdString();
        EXPECT_EQ(back, bytes) << length;

        // Any LZ4 frame reader takes it.
        std::vector<std::uint8_t> standard(length, 0xEE);
        EXPECT_EQ(ZVILCompression::sharedInstance()->intelDecompressLZSS(frame.constData(), std::size_t(frame.size()),
                                                                          standard.data(), length),
                  length);
        EXPECT_EQ(standard, bytes) << length;
    }
}

// A file whose room cannot be reserved up front (a pipe, a file open for
// appending) is written as it grows: the same frame, byte for byte, as the
// file reserved and cut back.
TEST(ZVUndoStoreBlockCodec, AFileWithoutReservedRoomGetsTheSameFrame)
{
    // One thread fills the pipe and then empties it, so the whole frame has to fit into the pipe's
    // buffer, 64 KiB by default on Linux; a larger one would block writeFrame for good.
    const std::vector<std::uint8_t> bytes = content(30000, 7);
    const QByteArray reserved = frameOf(bytes);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    int systemError = 0;
    EXPECT_TRUE(ZVUndoStoreBlockCodec::writeFrame(ends[1], bytes.data(), bytes.size(), &systemError));
    ::close(ends[1]);
    // One byte of spare room, so that a frame that is too long shows in the comparison.
    QByteArray piped(reserved.size() + 1, '\0');
    const ssize_t got = ::read(ends[0], piped.data(), std::size_t(piped.size()));
    ::close(ends[0]);
    EXPECT_EQ(piped.left(qsizetype(got)), reserved);

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/frame-XXXXXX"));
    ASSERT_TRUE(file.open());
    file.write("held");
    // The four bytes must be in the file before the second descriptor appends to it, or the frame
    // would land in front of them.
    file.flush();
    const int appending = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    EXPECT_TRUE(ZVUndoStoreBlockCodec::writeFrame(appending, bytes.data(), bytes.size(), &systemError));
    ::close(appending);
    file.seek(0);
    EXPECT_EQ(file.readAll(), "held" + reserved);
}

TEST(ZVUndoStoreBlockCodec, AnEmptyFrameHoldsNothing)
{
    const QByteArray frame = frameOf({});
    std::vector<std::uint8_t> none;
    QString reason;
    EXPECT_TRUE(readBack(frame, none, &reason));
    std::vector<std::uint8_t> one(1);
    // The frame is whole, but it gives 0 bytes where 1 is asked for.
    EXPECT_FALSE(readBack(frame, one, &reason));
}

TEST(ZVUndoStoreBlockCodec, DamageIsFoundWhereverItIs)
{
    const std::vector<std::uint8_t> bytes = content(2 * (std::size_t(1) << 20) + 999, 7);
    const QByteArray frame = frameOf(bytes);
    std::vector<std::uint8_t> back(bytes.size());
    QString reason;

    // One flipped byte in the header, a block's size, its data, its checksum
    // or the end mark.
    std::mt19937 random(11);
    // The fixed positions hit the front and the very end of the frame, the 40 drawn ones fall
    // anywhere. The constant seed makes each run test the same places.
    std::vector<qsizetype> positions = {0, 5, 9, 14, 15, 19, frame.size() - 4, frame.size() - 1};
    for (int i = 0; i < 40; ++i)
        positions.push_back(qsizetype(random() % std::uint32_t(frame.size())));
    for (qsizetype position : positions) {
        QByteArray damaged = frame;
        damaged[position] = char(damaged[position] ^ 0x10);
        EXPECT_FALSE(readBack(damaged, back, &reason)) << position;
        EXPECT_FALSE(reason.isEmpty());
    }
    // A frame must fill its file exactly: one byte short, one byte over and no bytes at all are
    // refused.
    EXPECT_FALSE(readBack(frame.left(frame.size() - 1), back, &reason));
    EXPECT_FALSE(readBack(frame + QByteArray(1, '\0'), back, &reason));
    EXPECT_FALSE(readBack(QByteArray(), back, &reason));
    // The wrong length.
    std::vector<std::uint8_t> shorter(bytes.size() - 1);
    EXPECT_FALSE(readBack(frame, shorter, &reason));
}

}  // namespace ZVUndoStoreBlockCodecTest
