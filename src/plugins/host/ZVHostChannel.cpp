/*
 * Carries framed messages over a stream socket and runs the helper process at its other end.
 * Sending and receiving share one pattern: wait for the socket until the deadline, transfer what
 * it takes without blocking, and repeat until the whole length is through. A transfer that fails
 * midway leaves the stream inside a message, with no way to find the next header. The process
 * class owns the editor's socket and the child's process number, and gives both up together when
 * the helper is stopped or found to have ended.
 */
#include "plugins/host/ZVHostChannel.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves declaring this to the program; start() passes it on so the helper inherits the
// editor's environment.
extern char** environ;

namespace host {

namespace {

// Sent as raw memory, so field order and size are the wire format; the assertion below rules out
// padding.
struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t type;
    std::uint32_t length;
};
static_assert(sizeof(Header) == 16);

// Waits for the socket to become ready for `events`; false once the deadline passes.
bool waitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline != noDeadline()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Less than a whole millisecond left counts as passed, and the socket is then not
            // looked at even if it is ready.
            if (left.count() <= 0)
                return false;
            // The cast cut off the fraction, so one is added to avoid waking early: 2.7 ms left
            // becomes 2, then a timeout of 3. The cap keeps a distant deadline within poll's int,
            // and the loop waits again if that runs out.
            timeout = int(std::min<long long>(left.count() + 1, std::numeric_limits<int>::max()));
        }
        pollfd descriptor{socket, events, 0};
        const int ready = ::poll(&descriptor, 1, timeout);
        // A hang-up or socket error also makes poll return a positive count, so true does not
        // promise a transfer; the send or receive that follows finds out.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int socket, const char* bytes, std::size_t length, int descriptor,
             std::chrono::steady_clock::time_point deadline)
{
    while (length > 0) {
        if (!waitFor(socket, POLLOUT, deadline))
            return false;
        iovec part{const_cast<char*>(bytes), length};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (descriptor >= 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof(control);
            cmsghdr* rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(rights), &descriptor, sizeof(int));
        }
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process. MSG_DONTWAIT keeps a full buffer from blocking past the deadline.
        const ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            // Nothing was sent, so the retry still has the descriptor attached.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        // The descriptor went with the first bytes.
        descriptor = -1;
        bytes += sent;
        length -= std::size_t(sent);
    }
    return true;
}

// Reads exactly `length` bytes; a descriptor that comes along is kept in
// `descriptor` (one at most: any further one is closed).
bool receiveAll(int socket, char* bytes, std::size_t length, int& descriptor,
                std::chrono::steady_clock::time_point deadline)
{
    while (length > 0) {
        if (!waitFor(socket, POLLIN, deadline))
            return false;
        iovec part{bytes, length};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        // Room for four descriptors although one is kept, so that extra ones arrive here and can
        // be closed rather than leak.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        // Received descriptors are close-on-exec from the start, so a helper spawned meanwhile
        // does not inherit them.
        const ssize_t received = ::recvmsg(socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        for (cmsghdr* rights = CMSG_FIRSTHDR(&header); rights; rights = CMSG_NXTHDR(&header, rights)) {
            if (rights->cmsg_level != SOL_SOCKET || rights->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t index = 0; index < count; ++index) {
                int received_descriptor = -1;
                std::memcpy(&received_descriptor, CMSG_DATA(rights) + index * sizeof(int), sizeof(int));
                if (descriptor < 0)
                    descriptor = received_descriptor;
                else
                    ::close(received_descriptor);
            }
        }
        // Zero bytes means the peer closed its end. This is tested after the control data so that
        // a descriptor already taken in reaches the caller, which closes it.
        if (received == 0)
            return false;
        bytes += received;
        length -= std::size_t(received);
    }
    return true;
}

} // namespace

bool sendMessage(int socket, const Channel& channel, const Message& message,
                 std::chrono::steady_clock::time_point deadline)
{
    // Refused before any byte goes out, so the channel remains usable after this failure.
    if (std::size_t(message.payload.size()) > channel.maximumPayloadLength)
        return false;
    const Header header{channel.magic, channel.version, message.type,
                        std::uint32_t(message.payload.size())};
    // Header and payload go out as one buffer, so the descriptor travels with the header's first
    // bytes.
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    bytes.append(message.payload);
    return sendAll(socket, bytes.constData(), std::size_t(bytes.size()), message.descriptor, deadline);
}

std::optional<Message> receiveMessage(int socket, const Channel& channel, std::chrono::steady_clock::time_point deadline)
{
    Message message;
    const auto closeDescriptor = [&] {
        if (message.descriptor >= 0)
            ::close(message.descriptor);
    };
    Header header{};
    // The length is checked before the payload is resized to it, so a bad header cannot cause a
    // huge allocation.
    if (!receiveAll(socket, reinterpret_cast<char*>(&header), sizeof(header), message.descriptor, deadline)
        || header.magic != channel.magic || header.version != channel.version
        || header.length > channel.maximumPayloadLength) {
        closeDescriptor();
        return std::nullopt;
    }
    message.type = header.type;
    message.payload.resize(qsizetype(header.length));
    // An empty payload returns at once without waiting. The same descriptor variable is passed
    // again, so a second descriptor arriving with the payload is closed.
    if (!receiveAll(socket, message.payload.data(), header.length, message.descriptor, deadline)) {
        closeDescriptor();
        return std::nullopt;
    }
    return message;
}

bool waitForMessage(int socket, std::chrono::steady_clock::time_point deadline)
{
    return waitFor(socket, POLLIN, deadline);
}

} // namespace host

bool ZVHostProcess::start(const QString& programPath)
{
    stop();
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The child's end must not already be the descriptor it is moved to: a
    // move onto itself would keep its close-on-exec flag.
    const int childEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, host::HostSocketDescriptor + 1);
    ::close(ends[1]);
    if (childEnd < 0) {
        ::close(ends[0]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 has no close-on-exec flag, so descriptor 3 survives into the helper
    // while the originals close there.
    posix_spawn_file_actions_adddup2(&actions, childEnd, host::HostSocketDescriptor);
    const QByteArray program = programPath.toLocal8Bit();
    char* arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t process = 0;
    const int spawned = ::posix_spawn(&process, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(ends[0]);
        return false;
    }
    m_socket = ends[0];
    m_process = process;
    return true;
}

void ZVHostProcess::stop(std::chrono::milliseconds grace)
{
    // Closing the socket first gives the helper an end of file to react to during the grace
    // period.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (!m_process)
        return;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    bool reaped = false;
    // With no grace the deadline is already reached, so the loop is skipped and the helper is
    // killed at once. Otherwise it is checked about every 5 ms.
    while (!reaped && std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = ::waitpid(m_process, nullptr, WNOHANG);
        // An error other than an interruption means there is no such child to wait for, so it
        // counts as reaped and no signal is sent to that number.
        reaped = ended == m_process || (ended < 0 && errno != EINTR);
        if (!reaped)
            ::usleep(5000);
    }
    if (!reaped) {
        ::kill(m_process, SIGKILL);
        while (::waitpid(m_process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_process = 0;
}

bool ZVHostProcess::hasExited()
{
    // Also false when nothing was started or the exit was already reported, so each exit yields
    // true once.
    if (!m_process)
        return false;
    pid_t ended = -1;
    while ((ended = ::waitpid(m_process, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    // Zero means the helper is still running, and its socket stays open.
    if (ended != m_process)
        return false;
    ::close(m_socket);
    m_socket = -1;
    m_process = 0;
    return true;
}
