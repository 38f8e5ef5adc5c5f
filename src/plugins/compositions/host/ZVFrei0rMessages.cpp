#include "plugins/compositions/host/ZVFrei0rMessages.h"

#include <QDataStream>

#include <cerrno>
#include <cstring>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace frei0r {

QDataStream& operator<<(QDataStream& stream, const ParameterInfo& info)
{
    return stream << info.name << qint32(info.type) << info.explanation;
}

QDataStream& operator>>(QDataStream& stream, ParameterInfo& info)
{
    qint32 type = 0;
    stream >> info.name >> type >> info.explanation;
    info.type = type;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const EffectInfo& info)
{
    stream << info.path << info.name << info.author << info.explanation << qint32(info.pluginType)
           << qint32(info.colorModel) << qint32(info.frei0rVersion) << qint32(info.majorVersion)
           << qint32(info.minorVersion) << qint32(info.parameters.size());
    for (const ParameterInfo& parameter : info.parameters)
        stream << parameter;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EffectInfo& info)
{
    qint32 type = 0, model = 0, version = 0, major = 0, minor = 0, count = 0;
    stream >> info.path >> info.name >> info.author >> info.explanation >> type >> model >> version >> major >> minor
        >> count;
    info.pluginType = type;
    info.colorModel = model;
    info.frei0rVersion = version;
    info.majorVersion = major;
    info.minorVersion = minor;
    info.parameters.clear();
    if (count < 0 || count > MaximumParameterCount) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    for (qint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        ParameterInfo parameter;
        stream >> parameter;
        info.parameters.append(parameter);
    }
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const ParameterValue& value)
{
    return stream << qint32(value.type) << value.x << value.y << value.z << value.text;
}

QDataStream& operator>>(QDataStream& stream, ParameterValue& value)
{
    qint32 type = 0;
    stream >> type >> value.x >> value.y >> value.z >> value.text;
    value.type = type;
    return stream;
}

void writeValues(QDataStream& stream, const QVector<ParameterValue>& values)
{
    stream << quint32(values.size());
    for (const ParameterValue& value : values)
        stream << value;
}

bool readValues(QDataStream& stream, QVector<ParameterValue>& values)
{
    values.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > quint32(MaximumParameterCount)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (quint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        ParameterValue value;
        stream >> value;
        values.append(value);
    }
    return stream.status() == QDataStream::Ok;
}

QString reasonToSkip(const EffectInfo& info)
{
    if (info.pluginType < Filter || info.pluginType > Mixer3)
        return QStringLiteral("unknown type %1").arg(info.pluginType);
    if (info.colorModel < BGRA8888 || info.colorModel > Packed32)
        return QStringLiteral("unknown colour model %1").arg(info.colorModel);
    if (info.frei0rVersion > MaximumFrei0rVersion)
        return QStringLiteral("made for frei0r version %1").arg(info.frei0rVersion);
    if (info.parameters.size() > MaximumParameterCount)
        return QStringLiteral("%1 parameters").arg(info.parameters.size());
    for (const ParameterInfo& parameter : info.parameters) {
        if (parameter.type < Bool || parameter.type > String)
            return QStringLiteral("unknown parameter type %1").arg(parameter.type);
    }
    return {};
}

std::optional<std::size_t> frameBytes(std::uint32_t width, std::uint32_t height)
{
    // Three frames of this size must fit one mapping with room to spare.
    constexpr std::size_t limit = std::size_t(1) << 34;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (width == 0 || height == 0 || bytes / 4 / width != height || bytes > limit)
        return std::nullopt;
    return bytes;
}

namespace {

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
            if (left.count() <= 0)
                return false;
            timeout = int(std::min<long long>(left.count() + 1, std::numeric_limits<int>::max()));
        }
        pollfd descriptor{socket, events, 0};
        const int ready = ::poll(&descriptor, 1, timeout);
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
        const ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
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
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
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
        if (received == 0)
            return false;
        bytes += received;
        length -= std::size_t(received);
    }
    return true;
}

} // namespace

bool sendMessage(int socket, const Message& message, std::chrono::steady_clock::time_point deadline)
{
    if (std::size_t(message.payload.size()) > MaximumPayloadLength)
        return false;
    const Header header{MessageMagic, ProtocolVersion, std::uint32_t(message.type),
                        std::uint32_t(message.payload.size())};
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    bytes.append(message.payload);
    return sendAll(socket, bytes.constData(), std::size_t(bytes.size()), message.descriptor, deadline);
}

std::optional<Message> receiveMessage(int socket, std::chrono::steady_clock::time_point deadline)
{
    Message message;
    const auto closeDescriptor = [&] {
        if (message.descriptor >= 0)
            ::close(message.descriptor);
    };
    Header header{};
    if (!receiveAll(socket, reinterpret_cast<char*>(&header), sizeof(header), message.descriptor, deadline)
        || header.magic != MessageMagic || header.version != ProtocolVersion
        || header.length > MaximumPayloadLength) {
        closeDescriptor();
        return std::nullopt;
    }
    message.type = MessageType(header.type);
    message.payload.resize(qsizetype(header.length));
    if (!receiveAll(socket, message.payload.data(), header.length, message.descriptor, deadline)) {
        closeDescriptor();
        return std::nullopt;
    }
    return message;
}

} // namespace frei0r
