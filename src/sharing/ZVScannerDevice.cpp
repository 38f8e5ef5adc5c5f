/*
 * Runs scanners through a helper process, so a SANE call that hangs or crashes costs the helper
 * and not the application. ZVScannerDevice's methods send their requests through SaneHost, which
 * owns the one helper, starts it when needed and ends it when an answer is late or unreadable. A
 * scanner keeps a handle and the helper generation it came from; once that helper is gone, the
 * generation has grown and the handle is stale. scan() needs a scanner opened before, reads the
 * frame message by message and turns it into 8-bit RGB, after which the helper is retired.
 */
#include "sharing/ZVScannerDevice.h"

#include "platform/Bundle.h"
#include "platform/Error.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "sharing/host/ZVSaneMessages.h"

#include <QDataStream>
#include <QIODevice>

// Only the header's constants: libsane itself is loaded by the helper alone.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <mutex>

#include <unistd.h>

using host::payloadOf;
using host::prepared;
using namespace sanehost;

namespace {

// Codes in this domain are SANE status values, or CancelledErrorCode for a scan that was called
// off.
const QString ErrorDomain = QStringLiteral("ZVImageCaptureErrorDomain");
const QString HostProgramName = QStringLiteral("zanvora-sane-host");

// Returns false in every case, so a caller can fill in the error and leave in one statement. A
// null error is allowed.
bool fail(platform::Error* error, int code, const QString& what, const QString& detail)
{
    if (error)
        *error = platform::Error::withDescription(ErrorDomain, code,
                                                  detail.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, detail));
    return false;
}

// An answer's outcome and the body after it.
struct Answer {
    bool succeeded = false;
    qint32 status = SANE_STATUS_GOOD;
    qint32 step = None;
    QString detail;
    QByteArray body;
};

// Splits a payload into the fixed head and the rest. The body stays undecoded, since its layout
// depends on the request; a payload too short for the head gives nullopt, which is not the same as
// an answer that reports a failure.
std::optional<Answer> answerOf(const QByteArray& payload)
{
    QDataStream in(payload);
    Answer answer;
    prepared(in) >> answer.succeeded >> answer.status >> answer.step >> answer.detail;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    // The stream has read exactly the head, so its position is where the body starts.
    answer.body = payload.mid(qsizetype(in.device()->pos()));
    return answer;
}

// The helper of this process. Its calls run one at a time under mutex().
class SaneHost {
public:
    static SaneHost& shared()
    {
        static SaneHost host;
        return host;
    }

    // Not recursive: the private helpers that run under it, such as ensureOpen(), must not lock it
    // again. A scan holds it from its request to the end of its frame, so other device calls wait
    // that long.
    std::mutex& mutex() { return m_mutex; }
    std::uint64_t generation() const { return m_generation; }
    // Read without the mutex, so a test can see the helper of a running scan.
    pid_t processID() const { return m_processID; }
    void setProgram(const QString& path) { m_program = path; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // Sends one request and reads its answer; fails (with the helper gone) when
    // it cannot be started, crashes, sends nonsense or is late.
    std::optional<Answer> call(MessageType type, const QByteArray& payload, platform::Error* error)
    {
        // A request and its answer form a pair. Nothing else may be sent in between, which is why
        // the caller has to hold the mutex.
        if (!send(type, payload, error))
            return std::nullopt;
        return receiveAnswer(type, nullptr, error);
    }

    // A helper that went away between calls is replaced before the next one.
    void replaceIfExited()
    {
        // Nothing is started here; send() does that. The generation has to grow at this point, or
        // handles from the dead helper would pass for handles of the next one.
        if (m_process.hasExited()) {
            m_processID = 0;
            ++m_generation;
        }
    }

    bool send(MessageType type, const QByteArray& payload, platform::Error* error)
    {
        // The helper starts with the first request, and again with the first one after it was
        // stopped.
        if (!m_process.isRunning()) {
            if (!m_process.start(m_program)) {
                ZV_LOG(QStringLiteral("Could not start %1").arg(m_program));
                return fail(error, SANE_STATUS_IO_ERROR, ZVLocalizedString("The scanner's helper could not be started."),
                            {});
            }
            m_processID = m_process.processID();
        }
        // Takes a new deadline for each message sent. If the message cannot be delivered, the
        // helper is ended.
        if (host::sendMessage(m_process.socket(), Channel, {std::uint32_t(type), payload}, deadline()))
            return true;
        return lost(error);
    }

    // The next message, which must be of one of `types`. While waiting, a
    // set `cancelled` is passed on to the helper once.
    std::optional<host::Message> receive(std::initializer_list<MessageType> types, const std::atomic<bool>* cancelled,
                                         bool* cancelSent, platform::Error* error)
    {
        // Fixed once, so the waiting slices below together stay within a single time limit. It
        // limits one message and not a whole frame: a long scan may go on as long as data keeps
        // coming.
        const auto until = deadline();
        for (;;) {
            if (cancelled && *cancelled && !*cancelSent) {
                *cancelSent = true;
                if (!send(MessageType::Cancel, {}, error))
                    return std::nullopt;
            }
            // With a cancel flag to watch, the wait is cut into slices of 50 ms, so a cancel is
            // passed on after about that time at the latest. Without one, the wait is a single
            // stretch.
            const auto slice = cancelled ? std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50))
                                         : until;
            if (host::waitForMessage(m_process.socket(), slice))
                break;
            if (std::chrono::steady_clock::now() >= until) {
                // A cancel sent meanwhile moved the last deadline on.
                m_lastDeadline = until;
                lost(error);
                return std::nullopt;
            }
        }
        std::optional<host::Message> message = host::receiveMessage(m_process.socket(), Channel, until);
        bool expected = false;
        for (MessageType type : types)
            expected = expected || (message && message->type == std::uint32_t(type));
        // None of the messages read here uses a descriptor, so one that arrives is closed;
        // otherwise each would stay open in this process.
        if (message && message->descriptor >= 0)
            ::close(message->descriptor);
        // A missing message or one of another type means the two sides no longer agree on where
        // they are in the exchange, so the helper is ended and not asked again.
        if (!expected) {
            lost(error);
            return std::nullopt;
        }
        return message;
    }

    std::optional<Answer> receiveAnswer(MessageType type, const std::atomic<bool>* cancelled, platform::Error* error)
    {
        bool cancelSent = cancelled && *cancelled;
        std::optional<host::Message> message = receive({type}, cancelled, &cancelSent, error);
        if (!message)
            return std::nullopt;
        std::optional<Answer> answer = answerOf(message->payload);
        // An answer that cannot be decoded ends the helper just as silence does.
        if (!answer)
            lost(error);
        return answer;
    }

    // Ends the helper and reports the call it was in as failed.
    bool lost(platform::Error* error)
    {
        // Decided before stop(), so the time spent ending the helper does not turn a crash into a
        // timeout.
        const bool late = std::chrono::steady_clock::now() >= m_lastDeadline;
        stop();
        return fail(error, SANE_STATUS_IO_ERROR,
                    late ? ZVLocalizedString("The scanner did not answer in time.")
                         : ZVLocalizedString("The scanner's helper stopped."),
                    {});
    }

    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0))
    {
        // With no helper running the generation stays as it is, so calling this twice counts one
        // loss.
        if (!m_process.isRunning())
            return;
        // A grace of zero is for a helper that already failed; callers that want an orderly end
        // pass a longer one.
        m_process.stop(grace);
        m_processID = 0;
        ++m_generation;
    }

private:
    SaneHost()
        : m_program(platform::Bundle::mainBundle().builtInPlugInsPath() + QLatin1Char('/') + HostProgramName)
    {
    }

    std::chrono::steady_clock::time_point deadline()
    {
        // Remembered so that lost() can tell a late helper from one that stopped or sent something
        // unexpected.
        m_lastDeadline = std::chrono::steady_clock::now() + m_timeLimit;
        return m_lastDeadline;
    }

    std::mutex m_mutex;
    ZVHostProcess m_process;
    std::atomic<pid_t> m_processID = 0;
    QString m_program;
    std::chrono::milliseconds m_timeLimit = ZVScannerDevice::DefaultTimeLimit;
    // The deadline given out last, which lost() compares with the clock.
    std::chrono::steady_clock::time_point m_lastDeadline;
    // Grows each time a helper goes away: scanners opened in it are closed.
    std::uint64_t m_generation = 1;
};

QString failureText(const Answer& answer)
{
    // The text depends on the step that failed, not on the SANE status, which becomes the error's
    // code. Only for an option does the status change the wording: one the scanner lacks, or one
    // that refuses the value.
    switch (answer.step) {
    case Open:
        return ZVLocalizedString("The scanner could not be opened.");
    case Option:
        return answer.status == SANE_STATUS_UNSUPPORTED
            ? ZVLocalizedString("The scanner has no option %1.").arg(answer.detail)
            : ZVLocalizedString("The scanner's option %1 cannot be set.").arg(answer.detail);
    case Start:
        return ZVLocalizedString("The scan could not be started.");
    case Parameters:
        return ZVLocalizedString("The scanner sends a kind of frame that cannot be read.");
    case Read:
        return ZVLocalizedString("The scan could not be read.");
    case NoHandle:
        return ZVLocalizedString("The scanner is not open.");
    default:
        return ZVLocalizedString("The scanners could not be listed.");
    }
}

bool failWith(platform::Error* error, const Answer& answer)
{
    // An option's name is already in the text.
    return fail(error, answer.status, failureText(answer), answer.step == Option ? QString() : answer.detail);
}

} // namespace

ZVScannerDevice::ZVScannerDevice(ZVCaptureDeviceInfo info)
    : m_info(std::move(info))
{
}

ZVScannerDevice::~ZVScannerDevice()
{
    // close() asserts the device thread, so a scanner that is still open has to be destroyed
    // there. One without a handle skips this.
    if (m_handle)
        close();
}

std::vector<ZVCaptureDeviceInfo> ZVScannerDevice::attachedScanners()
{
    ZVAssertCaptureDeviceThread();
    std::vector<ZVCaptureDeviceInfo> scanners;
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    platform::Error error;
    host.replaceIfExited();
    const std::optional<Answer> answer = host.call(MessageType::List, {}, &error);
    // The error is not handed on: a helper that fails and a system without scanners both give an
    // empty list.
    if (!answer || !answer->succeeded)
        return scanners;
    QDataStream in(answer->body);
    qint32 count = 0;
    prepared(in) >> count;
    // The count comes from another process, so it is capped, and a body that ends too soon stops
    // the loop. The entries read up to then are kept.
    for (qint32 i = 0; i < std::min(count, qint32(MaximumListLength)) && in.status() == QDataStream::Ok; ++i) {
        QString device, vendor, model;
        in >> device >> vendor >> model;
        if (in.status() != QDataStream::Ok || device.isEmpty())
            continue;
        // Vendor "A", model "B" and device "x:1" become "A B (x:1)"; with vendor and model both
        // empty the name is just "x:1".
        QString name = QStringLiteral("%1 %2").arg(vendor, model).trimmed();
        // Two scanners of one model are told apart by their SANE names.
        name = name.isEmpty() ? device : QStringLiteral("%1 (%2)").arg(name, device);
        scanners.push_back({ZVCaptureDeviceInfo::Scanner, name, device, {}});
    }
    return scanners;
}

void ZVScannerDevice::shutdown()
{
    SaneHost& host = SaneHost::shared();
    // Waits for a call or scan in progress, since those hold the same mutex.
    std::lock_guard lock(host.mutex());
    // The helper ends SANE itself once its socket closes.
    host.stop(std::chrono::milliseconds(2000));
}

void ZVScannerDevice::setHostProgramForTesting(const QString& path)
{
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    host.setProgram(path);
}

void ZVScannerDevice::setTimeLimitForTesting(std::chrono::milliseconds limit)
{
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    host.setTimeLimit(limit);
}

pid_t ZVScannerDevice::hostProcessIDForTesting()
{
    return SaneHost::shared().processID();
}

// Only takes the lock; the work is in ensureOpen(), which scan() also calls while it holds the
// lock itself.
bool ZVScannerDevice::open(platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    std::lock_guard lock(SaneHost::shared().mutex());
    return ensureOpen(error);
}

// Expects the mutex to be held. It keeps a handle that belongs to the present helper and otherwise
// opens the scanner again. Say it was opened in generation 1 and a scan retired that helper,
// making it 2: the numbers differ, a new helper is started, and the new handle is stored with
// generation 2.
bool ZVScannerDevice::ensureOpen(platform::Error* error)
{
    SaneHost& host = SaneHost::shared();
    host.replaceIfExited();
    if (m_handle && m_generation == host.generation())
        return true;
    // Cleared first, so a failure below leaves the scanner closed and not with a handle of a
    // helper that is gone.
    m_handle = 0;
    const std::optional<Answer> answer = host.call(MessageType::Open, payloadOf(m_info.model), error);
    if (!answer)
        return false;
    if (!answer->succeeded)
        return failWith(error, *answer);
    QDataStream in(answer->body);
    quint32 handle = 0;
    prepared(in) >> handle;
    // Zero stands for "not open" in m_handle, so a helper that hands it out as a handle is treated
    // like one that sends nonsense.
    if (in.status() != QDataStream::Ok || handle == 0)
        return host.lost(error);
    m_handle = handle;
    // Read after the call: a helper that was started for it has its own generation.
    m_generation = host.generation();
    return true;
}

void ZVScannerDevice::close()
{
    ZVAssertCaptureDeviceThread();
    if (!m_handle)
        return;
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    // A handle from an earlier helper went away with it. Its number may by now belong to another
    // scanner in the present helper, so no Close is sent for it.
    if (m_generation == host.generation())
        host.call(MessageType::Close, payloadOf(quint32(m_handle)), nullptr);
    m_handle = 0;
}

void ZVScannerDevice::describe(QList<double>* resolutions, QStringList* modes) const
{
    ZVAssertCaptureDeviceThread();
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    // Unlike scan(), this does not open the scanner again: with no handle, or one from an earlier
    // helper, the lists stay as they were.
    if (!m_handle || m_generation != host.generation())
        return;
    const std::optional<Answer> answer = host.call(MessageType::Describe, payloadOf(quint32(m_handle)), nullptr);
    if (!answer || !answer->succeeded)
        return;
    QDataStream in(answer->body);
    qint32 count = 0;
    prepared(in) >> count;
    // The modes follow the resolutions in the body, so these values are read past even when the
    // caller wants only the modes.
    for (qint32 i = 0; i < std::min(count, qint32(MaximumListLength)) && in.status() == QDataStream::Ok; ++i) {
        double value = 0;
        in >> value;
        if (in.status() == QDataStream::Ok && resolutions)
            resolutions->append(value);
    }
    in >> count;
    for (qint32 i = 0; i < std::min(count, qint32(MaximumListLength)) && in.status() == QDataStream::Ok; ++i) {
        QString mode;
        in >> mode;
        if (in.status() == QDataStream::Ok && modes)
            modes->append(mode);
    }
}

QList<double> ZVScannerDevice::resolutions() const
{
    QList<double> values;
    describe(&values, nullptr);
    return values;
}

QStringList ZVScannerDevice::modes() const
{
    QStringList values;
    describe(nullptr, &values);
    return values;
}

namespace {

// The frame's samples as 8-bit red, green, blue.
QByteArray rgbOfFrame(const QByteArray& raw, const SANE_Parameters& parameters, int lines)
{
    const int width = parameters.pixels_per_line;
    QByteArray rgb(qsizetype(width) * lines * 3, '\0');
    auto* out = reinterpret_cast<uchar*>(rgb.data());
    const auto* in = reinterpret_cast<const uchar*>(raw.constData());
    // Only gray and RGB frames get this far, as scan() turns the others away.
    const int channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
    for (int y = 0; y < lines; ++y) {
        // Rows are found by bytes_per_line, because a scanner may pad them beyond the last pixel.
        const uchar* row = in + qsizetype(y) * parameters.bytes_per_line;
        for (int x = 0; x < width; ++x) {
            uchar samples[3];
            for (int c = 0; c < channels; ++c) {
                const int s = x * channels + c;
                switch (parameters.depth) {
                case 1: // a set bit is black
                    // Pixels are packed from the highest bit down: pixel 10 is in byte 1 under the
                    // mask 0x20, and becomes 0 if that bit is set, else 255.
                    samples[c] = (row[s / 8] & (0x80 >> (s % 8))) ? 0 : 255;
                    break;
                case 16: // native byte order; the high byte is kept
                    // For example 0xABCD becomes 0xAB.
                    samples[c] = uchar(reinterpret_cast<const quint16*>(row)[s] >> 8);
                    break;
                default:
                    samples[c] = row[s];
                }
            }
            // A gray sample is written three times, so callers get RGB whatever the scanner sent.
            for (int c = 0; c < 3; ++c)
                *out++ = samples[channels == 3 ? c : 0];
        }
    }
    return rgb;
}

} // namespace

namespace {

void writeOption(QDataStream& out, const QString& name, const QVariant& value)
{
    // All four fields are written for each kind, so the reader needs no branches: 300 goes out as
    // Number, 300.0 and an empty text, true as Boolean, 1.0 and an empty text, and a text with 0.0
    // as its number.
    const bool text = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    const qint32 kind = text ? Text : value.typeId() == QMetaType::Bool ? Boolean : Number;
    out << name << kind << (text ? 0.0 : value.toDouble()) << (text ? value.toString() : QString());
}

// After a frame its helper may hang in libsane's sane_cancel (which waits
// for the reader thread it cancelled asynchronously) or be left with a
// broken loader; it is given a moment to end by itself and replaced, and
// the next scan opens its scanner in a new one.
void retireAfterFrame(SaneHost& host)
{
    // This also makes the handles of other open scanners stale; ensureOpen() gets each a new one
    // when it next scans.
    host.stop(std::chrono::milliseconds(2000));
}

// Cancels the frame the helper is sending and reads up to its end.
void abandonFrame(SaneHost& host, bool cancelSent)
{
    // The caller reports its own reason for giving up, so errors met while draining the frame are
    // not passed on.
    platform::Error ignored;
    // If the cancel cannot be sent, send() has already ended the helper and there is nothing left
    // to read.
    bool sent = cancelSent || host.send(MessageType::Cancel, {}, &ignored);
    while (sent) {
        std::optional<host::Message> message = host.receive({MessageType::Data, MessageType::End}, nullptr, &sent, &ignored);
        // Data is thrown away until the End message, or until receive() gives up.
        if (!message || message->type == std::uint32_t(MessageType::End))
            break;
    }
    retireAfterFrame(host);
}

} // namespace

std::optional<ZVScannedFrame> ZVScannerDevice::scan(const ZVScanSettings& settings,
                                                    const std::function<void(double)>& progress, platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    // Cleared before waiting for the mutex, so a cancel left from an earlier scan is forgotten
    // while one that comes during the wait still counts. The flag is first looked at in the
    // reading loop below.
    m_cancelRequested = false;
    SaneHost& host = SaneHost::shared();
    std::lock_guard lock(host.mutex());
    // A scanner that was never opened, or was closed, is not opened here; ensureOpen() only
    // replaces a handle whose helper is gone.
    if (!m_handle) {
        fail(error, SANE_STATUS_INVAL, ZVLocalizedString("The scanner is not open."), {});
        return std::nullopt;
    }
    if (!ensureOpen(error))
        return std::nullopt;

    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        prepared(out) << quint32(m_handle);
        // Must match the number of writeOption() calls below, as it comes before the entries: two
        // options, a mode and a resolution of 300 make 4. An empty mode or a resolution of 0 is
        // neither counted nor written.
        qint32 count = qint32(settings.options.size()) + (settings.mode.isEmpty() ? 0 : 1) + (settings.resolution > 0 ? 1 : 0);
        out << count;
        for (auto it = settings.options.begin(); it != settings.options.end(); ++it)
            writeOption(out, it.key(), it.value());
        if (!settings.mode.isEmpty())
            writeOption(out, QStringLiteral(SANE_NAME_SCAN_MODE), settings.mode);
        if (settings.resolution > 0)
            writeOption(out, QStringLiteral(SANE_NAME_SCAN_RESOLUTION), settings.resolution);
    }
    if (!host.send(MessageType::Scan, request, error))
        return std::nullopt;
    const std::optional<Answer> answer = host.receiveAnswer(MessageType::Scan, nullptr, error);
    if (!answer)
        return std::nullopt;
    // No frame follows a refused scan, so the helper is kept and the handle stays valid.
    if (!answer->succeeded) {
        failWith(error, *answer);
        return std::nullopt;
    }
    SANE_Parameters parameters{};
    {
        QDataStream in(answer->body);
        qint32 format = 0, bytesPerLine = 0, pixelsPerLine = 0, lines = 0, depth = 0;
        bool lastFrame = false;
        prepared(in) >> format >> lastFrame >> bytesPerLine >> pixelsPerLine >> lines >> depth;
        if (in.status() != QDataStream::Ok) {
            host.lost(error);
            return std::nullopt;
        }
        parameters.format = SANE_Frame(format);
        parameters.last_frame = lastFrame ? SANE_TRUE : SANE_FALSE;
        parameters.bytes_per_line = bytesPerLine;
        parameters.pixels_per_line = pixelsPerLine;
        parameters.lines = lines;
        parameters.depth = depth;
    }
    // The frame must be the only one, so scanners that send red, green and blue in separate passes
    // are turned away. The last test makes sure a row holds its pixels, which rgbOfFrame() relies
    // on: 2550 RGB pixels at depth 8 need 61200 bits, so at least 7650 bytes per line.
    const bool supported = parameters.last_frame
        && (parameters.format == SANE_FRAME_GRAY || parameters.format == SANE_FRAME_RGB)
        && (parameters.depth == 8 || parameters.depth == 16 || (parameters.depth == 1 && parameters.format == SANE_FRAME_GRAY))
        && parameters.pixels_per_line > 0 && parameters.bytes_per_line > 0
        && qint64(parameters.bytes_per_line) * 8 >= qint64(parameters.pixels_per_line) * parameters.depth
               * (parameters.format == SANE_FRAME_RGB ? 3 : 1);
    if (!supported) {
        // The helper has already begun to send, so the frame is cancelled and drained before the
        // error is set.
        abandonFrame(host, false);
        fail(error, SANE_STATUS_UNSUPPORTED, ZVLocalizedString("The scanner sends a kind of frame that cannot be read."),
             QString());
        return std::nullopt;
    }
    // A frame of unknown length (lines -1) is read until its end, within the budget.
    const qint64 expected = parameters.lines > 0 ? qint64(parameters.bytes_per_line) * parameters.lines : -1;
    // Refused before any memory is reserved. An unknown length is -1 here and passes; the loop
    // below holds it to the same maximum.
    if (expected > ZVCaptureMaximumFrameBytes) {
        abandonFrame(host, false);
        fail(error, SANE_STATUS_NO_MEM, ZVLocalizedString("The scan is too large."), QString());
        return std::nullopt;
    }
    QByteArray raw;
    if (expected > 0)
        raw.reserve(expected);
    bool cancelSent = false;
    for (;;) {
        std::optional<host::Message> message =
            host.receive({MessageType::Data, MessageType::End}, &m_cancelRequested, &cancelSent, error);
        if (!message)
            return std::nullopt;
        if (message->type == std::uint32_t(MessageType::End)) {
            const std::optional<Answer> end = answerOf(message->payload);
            if (!end) {
                host.lost(error);
                return std::nullopt;
            }
            // A cancel that was sent wins even if the helper reports success, because data
            // arriving after it was not kept and the picture would have a gap. The status covers a
            // scan that ended as cancelled without a request from here.
            if (cancelSent || end->status == SANE_STATUS_CANCELLED) {
                retireAfterFrame(host);
                fail(error, CancelledErrorCode, ZVLocalizedString("The scan was cancelled."), QString());
                return std::nullopt;
            }
            if (!end->succeeded) {
                retireAfterFrame(host);
                failWith(error, *end);
                return std::nullopt;
            }
            // A complete frame costs the helper too; the data needed is already in raw.
            retireAfterFrame(host);
            break;
        }
        // Once cancelled, the rest of the frame is only read to its end.
        if (cancelSent)
            continue;
        // Tested before appending, so raw stays within its limit. With 7650 bytes per line and
        // 3300 lines that is 25245000 bytes, and one more ends the scan.
        if (raw.size() + message->payload.size() > (expected > 0 ? expected : ZVCaptureMaximumFrameBytes)) {
            abandonFrame(host, cancelSent);
            fail(error, SANE_STATUS_NO_MEM, ZVLocalizedString("The scanner sent more than the frame holds."), QString());
            return std::nullopt;
        }
        raw.append(message->payload);
        // Called with the mutex held, so the callback must not call back into a method here that
        // locks it. A frame of unknown length reports no progress.
        if (progress && expected > 0)
            progress(double(raw.size()) / double(expected));
    }

    // Rounds down to whole rows: 1000 bytes at 300 per line give 3 lines, and the last 100 bytes
    // are left out. That matters only for a frame of unknown length, since one of known length
    // must be complete.
    const int lines = int(raw.size() / parameters.bytes_per_line);
    if (lines <= 0 || (expected > 0 && raw.size() < expected)) {
        fail(error, SANE_STATUS_IO_ERROR, ZVLocalizedString("The scan ended early."), QString());
        return std::nullopt;
    }
    ZVScannedFrame frame;
    frame.width = parameters.pixels_per_line;
    frame.height = lines;
    // The resolution asked for, not one reported by the scanner; 0 when none was set.
    frame.resolution = settings.resolution;
    frame.rgb = rgbOfFrame(raw, parameters, lines);
    return frame;
}
