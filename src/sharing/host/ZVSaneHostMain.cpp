// zanvora-sane-host: runs every SANE call for the editor, which talks to it
// over the socket it is started with (descriptor 3, ZVSaneMessages.h). It
// serves one request at a time and ends SANE and itself when the editor
// closes the socket or goes away; the editor kills it when a call takes too
// long.

#include "sharing/host/ZVSaneMessages.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>

#include <sys/prctl.h>

namespace {

using host::prepared;
using namespace sanehost;

const int Socket = host::HostSocketDescriptor;

// The editor knows open scanners by number only; the SANE pointers stay in this process. Open adds
// an entry and Close removes it.
std::map<quint32, SANE_Handle> g_handles;
// Counting starts at 1, so 0, which a request's number is set to before it is read, finds no
// handle.
quint32 g_nextHandle = 1;

// Offered for a scanner that gives a range rather than a list.
constexpr double kCommonResolutions[] = {75, 100, 150, 200, 300, 600, 1200};

// The head of each answer and of a scan's end message. The defaults mean success, so an empty
// initialiser passed to send or end reports that all went well.
struct Outcome {
    bool succeeded = true;
    qint32 status = SANE_STATUS_GOOD;
    qint32 step = None;
    QString detail;
};

// Without a detail of its own, a failure carries SANE's text for the status. Option failures pass
// the option's name instead, so the editor can tell which one was refused.
Outcome failure(SANE_Status status, Step step, const QString& detail = {})
{
    return {false, qint32(status), qint32(step), detail.isEmpty() ? QString::fromUtf8(sane_strstatus(status)) : detail};
}

// False means the message could not be sent; callers pass it up to main, whose loop then ends.
bool send(MessageType type, const Outcome& outcome, const QByteArray& body = {})
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    prepared(out) << outcome.succeeded << outcome.status << outcome.step << outcome.detail;
    // The body was written by a stream with the same settings, so its bytes follow the head
    // directly and the editor can read both as one stream.
    payload.append(body);
    return host::sendMessage(Socket, Channel, {std::uint32_t(type), payload}, host::noDeadline());
}

SANE_Handle handleOf(quint32 number)
{
    const auto found = g_handles.find(number);
    return found == g_handles.end() ? nullptr : found->second;
}

// Reads at most 1024 bytes of a backend's string, so an overlong one is cut; a null pointer gives
// an empty string.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value, qsizetype(::strnlen(value, 1024))) : QString();
}

// Option 0 holds the number of options, so the search starts at 1 and ends at the first index
// without a descriptor. Inactive options are passed over, and as setting one option can switch
// others on or off, setOption searches anew for each name.
int optionIndex(SANE_Handle handle, const char* name)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return -1;
        if (option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap))
            return i;
    }
}

// SANE's fixed-point words hold 16 fraction bits: 19660800 stands for 300. Other words are the
// number itself.
double numberOf(const SANE_Option_Descriptor& option, SANE_Word word)
{
    return option.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// Builds the Describe answer's body: a count and the resolutions, then a count and the mode names.
// A scanner lacking either option, or giving it another kind of constraint, gets a count of 0 for
// that list, not a failure.
QByteArray describe(SANE_Handle handle)
{
    QList<double> resolutions;
    QList<QString> modes;
    if (const int index = optionIndex(handle, SANE_NAME_SCAN_RESOLUTION); index >= 0) {
        const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handle, index);
        if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST && option.constraint.word_list) {
            const SANE_Word* list = option.constraint.word_list;
            // A SANE word list starts with its own length, so the values run from index 1: {3,
            // 100, 200, 300} gives three resolutions. The cap keeps the answer within the list
            // budget.
            for (SANE_Int i = 1; i <= std::min<SANE_Int>(list[0], MaximumListLength); ++i)
                resolutions.append(numberOf(option, list[i]));
        } else if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range) {
            const double minimum = numberOf(option, option.constraint.range->min);
            const double maximum = numberOf(option, option.constraint.range->max);
            // A range of 100 to 600 is offered as 100, 150, 200, 300 and 600; both ends count as
            // inside.
            for (double value : kCommonResolutions) {
                if (value >= minimum && value <= maximum)
                    resolutions.append(value);
            }
        }
    }
    if (const int index = optionIndex(handle, SANE_NAME_SCAN_MODE); index >= 0) {
        const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handle, index);
        if (option.type == SANE_TYPE_STRING && option.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const SANE_String_Const* mode = option.constraint.string_list;
                 mode && *mode && modes.size() < MaximumListLength; ++mode)
                modes.append(text(*mode));
        }
    }
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    prepared(out) << qint32(resolutions.size());
    for (double value : resolutions)
        out << value;
    out << qint32(modes.size());
    for (const QString& mode : modes)
        out << mode;
    return body;
}

// Turns the editor's number or text into the raw bytes the option's type calls for, then hands
// them to SANE. The option's own descriptor decides the layout; the kind only says which of the
// two values to read.
Outcome setOption(SANE_Handle handle, const QString& name, qint32 kind, double number, const QString& value)
{
    const int index = optionIndex(handle, name.toUtf8().constData());
    if (index < 0)
        return failure(SANE_STATUS_UNSUPPORTED, Option, name);
    const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handle, index);
    // SANE reads as many bytes as the descriptor's size says, so the buffer is made exactly that
    // long. Sizes that are not positive or exceed 4096 are refused before allocating.
    if (option.size <= 0 || option.size > 4096)
        return failure(SANE_STATUS_INVAL, Option, name);
    QByteArray buffer(option.size, '\0');
    switch (option.type) {
    case SANE_TYPE_BOOL: {
        const SANE_Bool b = (kind == Text ? !value.isEmpty() : number != 0) ? SANE_TRUE : SANE_FALSE;
        std::memcpy(buffer.data(), &b, std::min<size_t>(sizeof b, size_t(buffer.size())));
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const double given = kind == Text ? value.toDouble() : number;
        // Fixed options take 16 fraction bits, so 1.5 becomes 98304; integer options take the
        // nearest whole number, so 299.6 becomes 300.
        const SANE_Word word = option.type == SANE_TYPE_FIXED ? SANE_FIX(given) : SANE_Word(std::lround(given));
        std::memcpy(buffer.data(), &word, std::min<size_t>(sizeof word, size_t(buffer.size())));
        break;
    }
    case SANE_TYPE_STRING: {
        const QByteArray bytes = (kind == Text ? value : QString::number(number)).toUtf8();
        // The last byte of the zeroed buffer is left alone, so the string stays terminated even
        // when cut: an option of size 8 takes seven bytes of text.
        std::memcpy(buffer.data(), bytes.constData(), std::min<size_t>(size_t(bytes.size()), size_t(buffer.size() - 1)));
        break;
    }
    default:
        return failure(SANE_STATUS_INVAL, Option, name);
    }
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (status != SANE_STATUS_GOOD)
        return failure(status, Option, name);
    return {};
}

// True when the editor asked for the frame to stop (or went away).
bool cancelRequested()
{
    // A deadline of now makes this a poll, so the scan goes on at once when nothing waits.
    // Messages other than Cancel are read and dropped, and a lost connection ends the process on
    // the spot.
    while (host::waitForMessage(Socket, std::chrono::steady_clock::now())) {
        const std::optional<host::Message> message = host::receiveMessage(Socket, Channel, host::noDeadline());
        if (!message)
            std::_Exit(0);
        if (MessageType(message->type) == MessageType::Cancel)
            return true;
    }
    return false;
}

// Answers the scan request, then sends the frame and its end.
bool scan(QDataStream& in)
{
    quint32 number = 0;
    qint32 count = 0;
    in >> number >> count;
    SANE_Handle handle = handleOf(number);
    // The count is checked before the loop relies on it, and the scanner is not touched until the
    // handle is known.
    if (in.status() != QDataStream::Ok || count < 0 || count > MaximumListLength || !handle)
        return send(MessageType::Scan, failure(SANE_STATUS_INVAL, NoHandle));
    for (qint32 i = 0; i < count; ++i) {
        QString name, value;
        qint32 kind = 0;
        double given = 0;
        in >> name >> kind >> given >> value;
        if (in.status() != QDataStream::Ok)
            return send(MessageType::Scan, failure(SANE_STATUS_INVAL, Option));
        // Options are set in the order sent, and the first refusal ends the request before
        // scanning starts. Those set before it stay set.
        if (const Outcome set = setOption(handle, name, kind, given, value); !set.succeeded)
            return send(MessageType::Scan, set);
    }
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) {
        sane_cancel(handle);
        return send(MessageType::Scan, failure(status, Start));
    }
    SANE_Parameters parameters{};
    // Asked only after sane_start, because before it SANE gives mere estimates. The line count may
    // still be -1 when the height is not known in advance.
    status = sane_get_parameters(handle, &parameters);
    if (status != SANE_STATUS_GOOD) {
        sane_cancel(handle);
        return send(MessageType::Scan, failure(status, Parameters));
    }
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    prepared(out) << qint32(parameters.format) << bool(parameters.last_frame) << qint32(parameters.bytes_per_line)
                  << qint32(parameters.pixels_per_line) << qint32(parameters.lines) << qint32(parameters.depth);
    if (!send(MessageType::Scan, {}, body))
        return false;

    // A frame is ended for the editor first: sane_cancel cancels a reader
    // thread that may still run (or be ending), which can leave it waiting
    // for that thread for ever, and the editor replaces the helper after
    // each frame.
    const auto end = [handle](const Outcome& outcome) {
        const bool sent = send(MessageType::End, outcome);
        sane_cancel(handle);
        return sent;
    };
    QByteArray chunk(DataChunkLength, '\0');
    for (;;) {
        // Checked between reads, so a cancel takes effect once the current sane_read has returned.
        if (cancelRequested())
            return end(failure(SANE_STATUS_CANCELLED, Read));
        SANE_Int length = 0;
        status = sane_read(handle, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        // A good status with an impossible length is reported as an I/O error, since the chunk
        // must not be cut by it.
        if (status != SANE_STATUS_GOOD || length < 0 || length > chunk.size())
            return end(failure(status == SANE_STATUS_GOOD ? SANE_STATUS_IO_ERROR : status, Read));
        // A good read of zero bytes sends nothing and the loop reads again; only EOF ends the
        // frame as a success.
        if (length > 0
            && !host::sendMessage(Socket, Channel, {std::uint32_t(MessageType::Data), chunk.left(length)},
                                  host::noDeadline()))
            return false;
    }
    return end({});
}

// Answers one request under its own type. False means the connection failed, not that SANE refused
// something: refusals travel in the answer.
bool serve(const host::Message& request)
{
    QDataStream in(request.payload);
    prepared(in);
    switch (MessageType(request.type)) {
    case MessageType::List: {
        const SANE_Device** devices = nullptr;
        const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
        if (status != SANE_STATUS_GOOD)
            return send(MessageType::List, failure(status, None));
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        qint32 count = 0;
        // SANE ends the device array with a null pointer; counting first lets the count go ahead
        // of the entries.
        while (devices && devices[count] && count < MaximumListLength)
            ++count;
        prepared(out) << count;
        for (qint32 i = 0; i < count; ++i)
            out << text(devices[i]->name) << text(devices[i]->vendor) << text(devices[i]->model);
        return send(MessageType::List, {}, body);
    }
    case MessageType::Open: {
        QString name;
        in >> name;
        SANE_Handle handle = nullptr;
        const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
        if (status != SANE_STATUS_GOOD)
            return send(MessageType::Open, failure(status, Open));
        const quint32 number = g_nextHandle++;
        g_handles[number] = handle;
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        prepared(out) << number;
        return send(MessageType::Open, {}, body);
    }
    case MessageType::Close: {
        quint32 number = 0;
        in >> number;
        // Closing an unknown number is answered as a success too, so a repeated Close does no
        // harm.
        if (SANE_Handle handle = handleOf(number)) {
            sane_close(handle);
            g_handles.erase(number);
        }
        return send(MessageType::Close, {});
    }
    case MessageType::Describe: {
        quint32 number = 0;
        in >> number;
        SANE_Handle handle = handleOf(number);
        if (!handle)
            return send(MessageType::Describe, failure(SANE_STATUS_INVAL, NoHandle));
        return send(MessageType::Describe, {}, describe(handle));
    }
    case MessageType::Scan:
        return scan(in);
    case MessageType::Cancel:
        // Late: the frame it was meant for has ended.
        return true;
    default:
        return send(MessageType(request.type), failure(SANE_STATUS_UNSUPPORTED, None));
    }
}

} // namespace

int main()
{
    // The helper never outlives the editor.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Writing to a closed socket then returns an error, which send reports, instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    SANE_Int version = 0;
    const bool started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    for (;;) {
        const std::optional<host::Message> request = host::receiveMessage(Socket, Channel, host::noDeadline());
        if (!request)
            break;
        // When SANE did not start, requests still get an answer, a failure, so the editor is not
        // left waiting.
        if (!started) {
            if (!send(MessageType(request->type), failure(SANE_STATUS_IO_ERROR, None)))
                break;
            continue;
        }
        if (!serve(*request))
            break;
    }
    // Handles still open are closed before sane_exit, after which no SANE call is allowed; neither
    // runs if sane_init failed.
    if (started) {
        for (const auto& [number, handle] : g_handles)
            sane_close(handle);
        sane_exit();
    }
    return 0;
}
