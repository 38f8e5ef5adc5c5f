/*
 * Checks the message layer that carries requests over a Unix socket, and the reading and writing
 * of the values and descriptions inside the messages. The socket tests use a connected pair in one
 * process, writing at one end and reading at the other under short deadlines. The last test needs
 * no socket: it streams into byte arrays and shows that counts beyond the limit are refused.
 */
#include "plugins/compositions/host/ZVFrei0rMessages.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>

#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZVFrei0rMessagesTest {

namespace {

using namespace frei0r;

// Holds the socket pair: the tests write to ends[0] and read from ends[1]. An end of -1 is not
// open.
class ZVFrei0rMessagesTest : public testing::Test {
protected:
    int ends[2] = {-1, -1};
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    void TearDown() override
    {
        // An end that a test closed itself is set to -1 and passed over here, since closing its
        // number again could hit a descriptor opened in the meantime.
        for (int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    // The deadline is counted from each call, on a clock that does not jump when the system time
    // is set.
    static auto soon() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(200); }
    // Goes around sendMessage() so that a header can be wrong. The length is written as given and
    // need not agree with the payload.
    void sendRaw(std::uint32_t magic, std::uint32_t version, std::uint32_t type, std::uint32_t length,
                 const QByteArray& payload = {})
    {
        const std::uint32_t header[4] = {magic, version, type, length};
        ASSERT_EQ(::write(ends[0], header, sizeof(header)), ssize_t(sizeof(header)));
        if (!payload.isEmpty())
            ASSERT_EQ(::write(ends[0], payload.constData(), size_t(payload.size())), ssize_t(payload.size()));
    }
};

TEST_F(ZVFrei0rMessagesTest, aMessageArrivesWholeWithItsDescriptor)
{
    const int memory = ::memfd_create("test", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    ASSERT_EQ(::ftruncate(memory, 4096), 0);
    const QByteArray payload(100000, 'x'); // more than one socket buffer holds at once
    bool sent = false;
    // The sender needs its own thread: it can only finish while the other end is being read, so on
    // one thread it would wait until its deadline.
    std::thread sender([&] { sent = sendMessage(ends[0], {MessageType::Make, payload, memory}, soon()); });
    const std::optional<Message> received = receiveMessage(ends[1], soon());
    // The flag sent is written by the thread, so it may be read only after the join.
    sender.join();
    ::close(memory);
    EXPECT_TRUE(sent);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->type, MessageType::Make);
    EXPECT_EQ(received->payload, payload);
    ASSERT_GE(received->descriptor, 0);
    struct stat status {};
    EXPECT_EQ(::fstat(received->descriptor, &status), 0);
    // The test's own descriptor is closed by now; the size of 4096 shows that the received one
    // refers to the same memory.
    EXPECT_EQ(status.st_size, 4096);
    ::close(received->descriptor);
}

TEST_F(ZVFrei0rMessagesTest, malformedOrLateMessagesAreRefused)
{
    // Each row breaks one thing. With a length of 64, only 10 bytes follow: a closed socket ends
    // the wait early, an open one lasts until the deadline.
    struct Case {
        const char* what;
        std::uint32_t magic, version, length;
        bool closeAfter;
    };
    for (const Case& c : {Case{"another magic", 0x12345678, ProtocolVersion, 0, false},
                          Case{"another version", MessageMagic, ProtocolVersion + 1, 0, false},
                          Case{"an over-long payload", MessageMagic, ProtocolVersion, MaximumPayloadLength + 1, false},
                          Case{"a payload cut short", MessageMagic, ProtocolVersion, 64, true},
                          Case{"a payload that never comes", MessageMagic, ProtocolVersion, 64, false}}) {
        SCOPED_TRACE(c.what);
        // Takes a fresh pair for each row, as bytes left unread by the last one would be taken for
        // the next header.
        TearDown();
        SetUp();
        sendRaw(c.magic, c.version, std::uint32_t(MessageType::List), c.length, QByteArray(10, 'y'));
        if (c.closeAfter) {
            ::close(ends[0]);
            ends[0] = -1;
        }
        EXPECT_FALSE(receiveMessage(ends[1], soon()));
    }
    // Nothing at all before the deadline.
    TearDown();
    SetUp();
    EXPECT_FALSE(receiveMessage(ends[1], soon()));
}

TEST_F(ZVFrei0rMessagesTest, valueListsAndDescriptionsAreReadWithinTheParameterBudget)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // No values follow the count, so the reader has to fail and leave the list empty.
        out << quint32(0xffffffffu); // a count nothing could hold
    }
    QDataStream in(bytes);
    QVector<ParameterValue> values;
    EXPECT_FALSE(readValues(in, values));
    EXPECT_TRUE(values.isEmpty());

    const QVector<ParameterValue> written{{Bool, 1}, {Color, 0.1, 0.2, 0.3}, {String, 0, 0, 0, "text"}};
    QByteArray good;
    {
        QDataStream out(&good, QIODevice::WriteOnly);
        writeValues(out, written);
    }
    QDataStream goodIn(good);
    EXPECT_TRUE(readValues(goodIn, values));
    EXPECT_EQ(values, written);

    EffectInfo info;
    // One more than the limit; the reason at the end, "257 parameters", puts the limit at 256.
    info.parameters.resize(MaximumParameterCount + 1);
    QByteArray described;
    {
        QDataStream out(&described, QIODevice::WriteOnly);
        out << info;
    }
    QDataStream describedIn(described);
    EffectInfo read;
    describedIn >> read;
    // The stream operator has no result of its own for a refusal, so it shows in the stream's
    // status, which a reader has to check.
    EXPECT_NE(describedIn.status(), QDataStream::Ok);
    EXPECT_TRUE(read.parameters.isEmpty());
    EXPECT_EQ(reasonToSkip(info), "257 parameters");
}

} // namespace

}  // namespace ZVFrei0rMessagesTest
