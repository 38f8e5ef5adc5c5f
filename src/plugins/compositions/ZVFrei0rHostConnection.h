#pragma once

// ZVFrei0rHostConnection: the editor's side of the frei0r helper process
// (zanvora-frei0r-host, messages in host/ZVFrei0rMessages.h). It starts the
// helper on first use, sends one request at a time and waits for its answer
// no longer than the time limit (30 s). When the helper crashes or does not
// answer in time, it is killed, the call fails, and the next call starts a
// new helper; instances of the old one are gone (generation() tells).
//
//   auto host = ZVFrei0rHostConnection::sharedConnection();
//   std::optional<frei0r::EffectInfo> info = host->describeEffect("/usr/lib/frei0r-1/invert0r.so");
//   if (!info && host->lastFailure() == ZVFrei0rHostConnection::Failure::Crashed) …
//
// Main thread only.

#include "plugins/compositions/host/ZVFrei0rMessages.h"
#include "plugins/host/ZVHostChannel.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

class ZVFrei0rHostConnection {
public:
    static inline const QString HostProgramName = QStringLiteral("zanvora-frei0r-host");
    static constexpr std::chrono::milliseconds DefaultTimeLimit{30000};

    enum class Failure {
        None,
        // The helper answered that it cannot do it (lastError() says why).
        Refused,
        // The helper went away during the call.
        Crashed,
        // The helper took longer than the time limit.
        TimedOut,
        // The helper program could not be started.
        NotStarted,
    };

    struct MadeInstance {
        std::uint32_t instance = 0;
        // The values the effect reports once made: its defaults.
        QVector<frei0r::ParameterValue> values;
    };

    // The helper beside the plug-ins, in the built-in plug-ins folder.
    static std::shared_ptr<ZVFrei0rHostConnection> sharedConnection();

    explicit ZVFrei0rHostConnection(QString hostProgramPath);
    ~ZVFrei0rHostConnection();
    ZVFrei0rHostConnection(const ZVFrei0rHostConnection&) = delete;
    ZVFrei0rHostConnection& operator=(const ZVFrei0rHostConnection&) = delete;

    std::optional<frei0r::EffectInfo> describeEffect(const QString& path);
    // An instance of frames of that size over `frameMemory` (a descriptor the
    // caller keeps; the helper maps its own copy).
    std::optional<MadeInstance> makeInstance(const QString& path, std::uint32_t width, std::uint32_t height,
                                             int frameMemory);
    std::optional<QVector<frei0r::ParameterValue>> parameterValues(std::uint32_t instance);
    // The value the effect reports after taking it.
    std::optional<frei0r::ParameterValue> setParameterValue(std::uint32_t instance, int index,
                                                            const frei0r::ParameterValue& value);
    bool renderInstance(std::uint32_t instance, double time);
    void destroyInstance(std::uint32_t instance);

    // Why the last call failed; None after one that succeeded.
    Failure lastFailure() const { return m_lastFailure; }
    QString lastError() const { return m_lastError; }
    // Grows each time a helper goes away: instances made before are gone.
    std::uint64_t generation() const { return m_generation; }
    // The helper's process, 0 while none runs.
    pid_t hostProcessID() const { return m_host.processID(); }

    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    void setTimeLimitForTesting(std::chrono::milliseconds limit) { m_timeLimit = limit; }

private:
    // The answer's body after its success flag and error text.
    std::optional<QByteArray> call(frei0r::MessageType type, const QByteArray& payload, int descriptor = -1);
    bool start();
    void stop();

    QString m_hostProgramPath;
    ZVHostProcess m_host;
    std::uint64_t m_generation = 0;
    std::chrono::milliseconds m_timeLimit = DefaultTimeLimit;
    Failure m_lastFailure = Failure::None;
    QString m_lastError;
};
