/*
 * Turns the frei0r structures into QDataStream bytes and back, and passes whole messages to the
 * host channel under this protocol's magic, version and size limit. Each write operator sets a
 * field order that the matching read operator repeats, so the two must change together. The read
 * operators report trouble through the stream's status, which the caller has to check before using
 * the result. The remaining functions test an effect's self-description and a frame's size.
 */
#include "plugins/compositions/host/ZVFrei0rMessages.h"

#include "plugins/host/ZVHostChannel.h"

#include <QDataStream>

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
    // The parameter count goes last, right before the parameters, so the reader knows how many to
    // expect.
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
    // Checked before the loop, so a damaged count cannot drive it: 256 is accepted, while 257 or
    // -1 marks the stream corrupt and leaves the list empty.
    if (count < 0 || count > MaximumParameterCount) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // The loop ends once the stream fails, but the parameter being read at that moment is still
    // appended, so the list is complete only if the status is Ok.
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
    // setStatus keeps an earlier error, so a stream that ended too soon stays ReadPastEnd; only an
    // excessive count turns into ReadCorruptData.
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
    // The range checks rely on the enumerators being consecutive: type 4 lies past Mixer3 and is
    // skipped. An enumerator added at either end means changing the bound here.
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
    // The zero tests come first because the next one divides by width. Dividing back exposes a
    // product that wrapped around. A frame of 65536 × 65536 pixels takes exactly 2^34 bytes and
    // still passes.
    if (width == 0 || height == 0 || bytes / 4 / width != height || bytes > limit)
        return std::nullopt;
    return bytes;
}

namespace {

const host::Channel channel{MessageMagic, ProtocolVersion, MaximumPayloadLength};

} // namespace

bool sendMessage(int socket, const Message& message, std::chrono::steady_clock::time_point deadline)
{
    return host::sendMessage(socket, channel, {std::uint32_t(message.type), message.payload, message.descriptor},
                             deadline);
}

std::optional<Message> receiveMessage(int socket, std::chrono::steady_clock::time_point deadline)
{
    std::optional<host::Message> received = host::receiveMessage(socket, channel, deadline);
    if (!received)
        return std::nullopt;
    // The cast accepts any number, so the type may match none of the named ones. The descriptor is
    // a plain int, and its ownership passes to the caller here.
    return Message{MessageType(received->type), std::move(received->payload), received->descriptor};
}

} // namespace frei0r
