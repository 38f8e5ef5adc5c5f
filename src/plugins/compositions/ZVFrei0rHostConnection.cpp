/*
 * Talks to a helper process over a socket, one request and one answer at a time, and turns the
 * answers into values. The public requests pack their arguments with payloadOf() and pass through
 * call(), which starts the helper if none runs, waits for the answer and strips its success flag
 * and error text; the caller decodes what is left. A failed call gives an empty result and leaves
 * its kind and text in m_lastFailure and m_lastError. Ending a running helper raises m_generation,
 * because instance numbers mean something only to the helper that gave them out.
 */
#include "plugins/compositions/ZVFrei0rHostConnection.h"

#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QDataStream>
#include <QIODevice>

#include <unistd.h>

using namespace frei0r;

using host::payloadOf;
using host::prepared;

std::shared_ptr<ZVFrei0rHostConnection> ZVFrei0rHostConnection::sharedConnection()
{
    // Made on the first call and shared from then on, so all users of it have one helper and one
    // generation count.
    static const auto connection = std::make_shared<ZVFrei0rHostConnection>(
        platform::Bundle::mainBundle().builtInPlugInsPath() + QLatin1Char('/') + HostProgramName);
    return connection;
}

ZVFrei0rHostConnection::ZVFrei0rHostConnection(QString hostProgramPath)
    : m_hostProgramPath(std::move(hostProgramPath))
{
}

ZVFrei0rHostConnection::~ZVFrei0rHostConnection()
{
    stop();
}

std::optional<EffectInfo> ZVFrei0rHostConnection::describeEffect(const QString& path)
{
    const std::optional<QByteArray> answer = call(MessageType::List, payloadOf(path));
    if (!answer)
        return std::nullopt;
    QDataStream in(*answer);
    EffectInfo info;
    prepared(in) >> info;
    // The description may arrive whole and still be unusable, so reasonToSkip() is asked here too.
    // Either case counts as a refusal, and the helper keeps running.
    if (in.status() != QDataStream::Ok || !reasonToSkip(info).isEmpty()) {
        m_lastFailure = Failure::Refused;
        m_lastError = QStringLiteral("malformed description");
        return std::nullopt;
    }
    return info;
}

std::optional<ZVFrei0rHostConnection::MadeInstance>
ZVFrei0rHostConnection::makeInstance(const QString& path, std::uint32_t width, std::uint32_t height, int frameMemory)
{
    const std::optional<QByteArray> answer =
        call(MessageType::Make, payloadOf(path, quint32(width), quint32(height)), frameMemory);
    if (!answer)
        return std::nullopt;
    QDataStream in(*answer);
    MadeInstance made;
    quint32 instance = 0;
    prepared(in) >> instance;
    made.instance = instance;
    // The values follow the instance number in the same stream, so the two reads must stay in this
    // order.
    if (!readValues(in, made.values)) {
        m_lastFailure = Failure::Refused;
        m_lastError = QStringLiteral("malformed answer");
        return std::nullopt;
    }
    return made;
}

std::optional<QVector<ParameterValue>> ZVFrei0rHostConnection::parameterValues(std::uint32_t instance)
{
    const std::optional<QByteArray> answer = call(MessageType::Get, payloadOf(quint32(instance)));
    if (!answer)
        return std::nullopt;
    QDataStream in(*answer);
    QVector<ParameterValue> values;
    if (!readValues(prepared(in), values))
        return std::nullopt;
    return values;
}

std::optional<ParameterValue> ZVFrei0rHostConnection::setParameterValue(std::uint32_t instance, int index,
                                                                        const ParameterValue& value)
{
    const std::optional<QByteArray> answer =
        call(MessageType::Set, payloadOf(quint32(instance), qint32(index), value));
    if (!answer)
        return std::nullopt;
    QDataStream in(*answer);
    ParameterValue reported;
    prepared(in) >> reported;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return reported;
}

bool ZVFrei0rHostConnection::renderInstance(std::uint32_t instance, double time)
{
    // The success flag that call() checks is the whole result; a body would be ignored.
    return call(MessageType::Render, payloadOf(quint32(instance), time)).has_value();
}

// Without the check for a running helper, call() would start a new one just to destroy an instance
// it never made.
void ZVFrei0rHostConnection::destroyInstance(std::uint32_t instance)
{
    // Nothing to destroy in a helper that is not running.
    if (!m_host.isRunning())
        return;
    call(MessageType::Destroy, payloadOf(quint32(instance)));
}

std::optional<QByteArray> ZVFrei0rHostConnection::call(MessageType type, const QByteArray& payload, int descriptor)
{
    // Cleared first, so that lastFailure() and lastError() speak of this call and not of an
    // earlier one.
    m_lastFailure = Failure::None;
    m_lastError.clear();
    if (!m_host.isRunning() && !start()) {
        m_lastFailure = Failure::NotStarted;
        m_lastError = QStringLiteral("the helper %1 could not be started").arg(m_hostProgramPath);
        return std::nullopt;
    }
    // One deadline covers sending and receiving: with a limit of 30000 ms, a send that takes 10 s
    // leaves 20 s for the answer. It is set after start(), so starting the helper does not use it
    // up.
    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    std::optional<Message> answer;
    if (sendMessage(m_host.socket(), {type, payload, descriptor}, deadline))
        answer = receiveMessage(m_host.socket(), deadline);
    // An answer of another type means the two sides are out of step. It is handled like a missing
    // one: the helper is stopped, so that no leftover answer can be taken for that of the next
    // request.
    if (!answer || answer->type != type) {
        // Only the clock tells the two failures apart: past the deadline it is a timeout, before
        // it a crash.
        const bool late = std::chrono::steady_clock::now() >= deadline;
        m_lastFailure = late ? Failure::TimedOut : Failure::Crashed;
        m_lastError = late ? QStringLiteral("no answer within %1 ms").arg(m_timeLimit.count())
                           : QStringLiteral("the helper went away");
        if (answer && answer->descriptor >= 0)
            ::close(answer->descriptor);
        stop();
        return std::nullopt;
    }
    // A descriptor that came with the answer belongs to this side and would leak if left open;
    // nothing here uses one.
    if (answer->descriptor >= 0)
        ::close(answer->descriptor);
    QDataStream in(answer->payload);
    bool succeeded = false;
    QString error;
    prepared(in) >> succeeded >> error;
    if (in.status() != QDataStream::Ok || !succeeded) {
        m_lastFailure = Failure::Refused;
        m_lastError = in.status() == QDataStream::Ok ? error : QStringLiteral("malformed answer");
        return std::nullopt;
    }
    // The stream now stands just behind the flag and the error text, so its position is where the
    // body begins.
    return answer->payload.mid(qsizetype(in.device()->pos()));
}

bool ZVFrei0rHostConnection::start()
{
    if (m_host.start(m_hostProgramPath))
        return true;
    ZV_LOG(QStringLiteral("Could not start %1").arg(m_hostProgramPath));
    return false;
}

void ZVFrei0rHostConnection::stop()
{
    // Only a helper that was running counts, so stopping twice raises the generation once.
    if (!m_host.isRunning())
        return;
    m_host.stop();
    ++m_generation;
}
