#pragma once

// The messages between the editor and its frei0r helper process
// (zanvora-frei0r-host), shared by both ends. Effects run only in the helper,
// so a faulty one cannot take a document down with it.
//
// Messages are framed as plugins/host/ZVHostChannel.h says, their payloads
// written with QDataStream. A request names its type; its answer has the same type
// and a payload that starts with a success flag and an error text. A make
// request carries the descriptor of the instance's shared frame memory.
//
//   list      path                                  → effect description
//   make      path, width, height (+ memory)        → instance number, parameter values
//   get       instance                              → parameter values
//   set       instance, index, value                → the value the effect reports back
//   render    instance, time                        → –
//   destroy   instance                              → –
//
// Frame memory holds the instance's input frames, then its output frame,
// each width × height × 4 bytes, in that order.

#include "plugins/host/ZVHostChannel.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

class QDataStream;

namespace frei0r {

inline constexpr std::uint32_t MessageMagic = 0x3046565a; // "ZVF0"
inline constexpr std::uint32_t ProtocolVersion = 1;
// No message of either side comes near this; a longer one is a fault.
inline constexpr std::uint32_t MaximumPayloadLength = 4 * 1024 * 1024;

enum class MessageType : std::uint32_t { List = 1, Make = 2, Get = 3, Set = 4, Render = 5, Destroy = 6 };

// The values frei0r's header gives its types, parameter types and colour models.
enum PluginType { Filter = 0, Source = 1, Mixer2 = 2, Mixer3 = 3 };
enum ColorModel { BGRA8888 = 0, RGBA8888 = 1, Packed32 = 2 };
enum ParameterType { Bool = 0, Double = 1, Color = 2, Position = 3, String = 4 };

// What the helper skips an effect for, and a budget on what it reads from one.
inline constexpr int MaximumParameterCount = 256;
inline constexpr int MaximumFrei0rVersion = 1;
inline constexpr std::size_t MaximumTextLength = 4096;

struct ParameterInfo {
    QString name;
    int type = Bool;
    QString explanation;
};

// An effect as it describes itself.
struct EffectInfo {
    QString path;
    QString name;
    QString author;
    QString explanation;
    int pluginType = Filter;
    int colorModel = BGRA8888;
    int frei0rVersion = 1;
    int majorVersion = 0;
    int minorVersion = 0;
    QVector<ParameterInfo> parameters;

    // Input frames an update reads: none for a source, two for a mixer of two.
    int inputFrameCount() const { return pluginType == Source ? 0 : pluginType == Mixer2 ? 2 : 1; }
};

// One parameter's value: a boolean or number in x; a colour's red, green and
// blue in x, y, z; a position in x, y; a string's UTF-8 bytes in text.
struct ParameterValue {
    int type = Bool;
    double x = 0;
    double y = 0;
    double z = 0;
    QByteArray text;

    friend bool operator==(const ParameterValue&, const ParameterValue&) = default;
};

QDataStream& operator<<(QDataStream& stream, const ParameterInfo& info);
QDataStream& operator>>(QDataStream& stream, ParameterInfo& info);
QDataStream& operator<<(QDataStream& stream, const EffectInfo& info);
QDataStream& operator>>(QDataStream& stream, EffectInfo& info);
QDataStream& operator<<(QDataStream& stream, const ParameterValue& value);
QDataStream& operator>>(QDataStream& stream, ParameterValue& value);

// A list of values, its length read no further than the parameters an
// effect may have (QDataStream's own reading would reserve any length).
void writeValues(QDataStream& stream, const QVector<ParameterValue>& values);
bool readValues(QDataStream& stream, QVector<ParameterValue>& values);

// Why the checks of an effect's self-description skip it; empty when it may be listed.
QString reasonToSkip(const EffectInfo& info);

// Bytes of one frame of that many pixels, or nothing past what a mapping may hold.
std::optional<std::size_t> frameBytes(std::uint32_t width, std::uint32_t height);

struct Message {
    MessageType type = MessageType::List;
    QByteArray payload;
    // A descriptor that came with the message (owned by the receiver), or -1.
    int descriptor = -1;
};

// Sends a whole message, with `descriptor` attached when it is not -1.
// Fails on a closed peer, an error, or when the deadline passes first.
bool sendMessage(int socket, const Message& message, std::chrono::steady_clock::time_point deadline);
// Receives one whole message. Fails on a closed peer, a malformed header, an
// over-long payload, another protocol version, or the deadline passing first.
std::optional<Message> receiveMessage(int socket, std::chrono::steady_clock::time_point deadline);

using host::HostSocketDescriptor;
using host::noDeadline;

} // namespace frei0r
