#pragma once

// Work deferred to the end of the current event-loop turn: one-shot actions
// run, lowest order first, when the main thread's event loop is next about to
// wait. Main thread only.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

enum class RunLoopModes {
    DefaultOnly,    // waits while a modal run is in progress
    IncludingModal, // runs in nested modal runs too
};

class RunLoop {
public:
    using Token = quint64; // 0 is never a valid token

    // Ties in order run in the order scheduled. An action scheduled by an
    // action runs at the next turn, not in the same pass.
    static Token performAtEndOfTurn(int order, std::function<void()> action,
                                    RunLoopModes modes = RunLoopModes::DefaultOnly);
    // Before the action ran; harmless after, and for unknown tokens.
    static void cancel(Token token);

    // Posted to the default notification centre as each modal scope begins,
    // before its run takes any event: whatever tracks the pointer lets go,
    // since the run may take the release.
    static inline const QString ModalRunWillBeginNotification = QStringLiteral("ZVModalRunWillBegin");

    // Marks a nested modal run for as long as it lives; nests.
    class ModalScope {
    public:
        ModalScope();
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;
    };
    static bool isInModalRun();

    // Runs what is due now, as if the event loop were about to wait.
    static void runPendingActionsForTesting();
};

} // namespace platform
