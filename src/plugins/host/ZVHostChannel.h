#pragma once

// What the editor shares with each of its helper processes (the frei0r host,
// the SANE host): starting one on a socket pair, ending it, and the framing
// of the messages between the two ends.
//
// Each message is a header of four little-endian 32-bit words (magic,
// protocol version, message type, payload length) and a payload. A message
// of another magic or version, or one longer than the channel allows, is a
// fault, and so is a peer that is not ready by the deadline.
//
//   ZVHostProcess host;
//   if (host.start(path) && host::sendMessage(host.socket(), channel, {type, payload}, deadline)) ...

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

#include <sys/types.h>

namespace host {

struct Channel {
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    std::uint32_t maximumPayloadLength = 0;
};

// The descriptor a helper is handed its socket on.
inline constexpr int HostSocketDescriptor = 3;

struct Message {
    std::uint32_t type = 0;
    QByteArray payload;
    // A descriptor that came with the message (owned by the receiver), or -1.
    int descriptor = -1;
};

// Sends a whole message, with `descriptor` attached when it is not -1.
// Fails on a closed peer, an error, or when the deadline passes first.
bool sendMessage(int socket, const Channel& channel, const Message& message,
                 std::chrono::steady_clock::time_point deadline);
// Receives one whole message. Fails on a closed peer, a malformed header, an
// over-long payload, another protocol version, or the deadline passing first.
std::optional<Message> receiveMessage(int socket, const Channel& channel, std::chrono::steady_clock::time_point deadline);
// True once the socket has something to read (or was closed), false when
// the deadline passes first.
bool waitForMessage(int socket, std::chrono::steady_clock::time_point deadline);

// Payloads are written with QDataStream at one version on both ends.
inline QDataStream& prepared(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

template <class... Values>
QByteArray payloadOf(const Values&... values)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    (prepared(out) << ... << values);
    return payload;
}

// A deadline no call reaches: a helper waits for its next request this way.
inline std::chrono::steady_clock::time_point noDeadline()
{
    return std::chrono::steady_clock::time_point::max();
}

} // namespace host

// One running helper program and the editor's end of its socket.
class ZVHostProcess {
public:
    ZVHostProcess() = default;
    ~ZVHostProcess() { stop(); }
    ZVHostProcess(const ZVHostProcess&) = delete;
    ZVHostProcess& operator=(const ZVHostProcess&) = delete;

    // Starts the program with its end of a new socket pair on
    // host::HostSocketDescriptor.
    bool start(const QString& programPath);
    // Kills the helper and reaps it. With a grace period, the helper is first
    // left that long to end by itself once its socket is closed.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));

    bool isRunning() const { return m_process != 0; }
    // True once a started helper has ended by itself (it is reaped then).
    bool hasExited();
    int socket() const { return m_socket; }
    pid_t processID() const { return m_process; }

private:
    pid_t m_process = 0;
    int m_socket = -1;
};
