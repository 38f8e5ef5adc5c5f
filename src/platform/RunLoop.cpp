#include "platform/RunLoop.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

struct PendingAction {
    RunLoop::Token token = 0;
    int order = 0;
    RunLoopModes modes = RunLoopModes::DefaultOnly;
    std::function<void()> action;
};

// Touched from the main thread only, so no lock.
struct RunLoopState {
    // Kept in scheduling order; tokens grow, so they also break ties.
    std::vector<PendingAction> pending;
    RunLoop::Token lastToken = 0;
    int modalDepth = 0;
    QPointer<QAbstractEventDispatcher> hookedDispatcher;
};

RunLoopState& state()
{
    static RunLoopState* runLoopState = new RunLoopState;
    return *runLoopState;
}

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

bool isDue(const PendingAction& pending)
{
    return pending.modes == RunLoopModes::IncludingModal || state().modalDepth == 0;
}

void runPass();

// The dispatcher belongs to the application object, which may not exist yet
// or may have been replaced (tests), so the hook is checked on every use.
void hookEventDispatcher()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread());
    if (!dispatcher || state().hookedDispatcher == dispatcher)
        return;
    state().hookedDispatcher = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &runPass,
                     Qt::DirectConnection);
}

void runPass()
{
    RunLoopState& runLoop = state();
    // Only what was scheduled before the pass began; later actions wait for
    // the next turn.
    const RunLoop::Token lastBeforePass = runLoop.lastToken;
    std::vector<std::pair<int, RunLoop::Token>> due;
    for (const PendingAction& pending : runLoop.pending) {
        if (isDue(pending))
            due.emplace_back(pending.order, pending.token);
    }
    std::sort(due.begin(), due.end());

    for (const auto& [order, token] : due) {
        // Earlier actions may have cancelled this one, or a nested event loop
        // in one of them may already have run it.
        const auto found = std::find_if(runLoop.pending.begin(), runLoop.pending.end(),
                                        [token = token](const PendingAction& pending) { return pending.token == token; });
        if (found == runLoop.pending.end() || !isDue(*found))
            continue;
        std::function<void()> action = std::move(found->action);
        runLoop.pending.erase(found);
        if (action)
            action();
    }

    // Actions scheduled during the pass must not sit until some unrelated
    // event wakes the loop: make it turn once more.
    const bool newActionDue = std::any_of(runLoop.pending.begin(), runLoop.pending.end(),
        [lastBeforePass](const PendingAction& pending) { return pending.token > lastBeforePass && isDue(pending); });
    if (newActionDue && runLoop.hookedDispatcher)
        runLoop.hookedDispatcher->wakeUp();
}

} // namespace

RunLoop::Token RunLoop::performAtEndOfTurn(int order, std::function<void()> action, RunLoopModes modes)
{
    ZV_ASSERT(isMainThread(), "End-of-turn actions are scheduled on the main thread only.");
    if (!isMainThread())
        return 0;
    hookEventDispatcher();
    static bool hookOnApplicationStart = false;
    if (!hookOnApplicationStart && !QCoreApplication::instance()) {
        // Scheduled before the application object exists: hook its loop once it does.
        hookOnApplicationStart = true;
        qAddPreRoutine(&hookEventDispatcher);
    }
    RunLoopState& runLoop = state();
    const Token token = ++runLoop.lastToken;
    runLoop.pending.push_back({token, order, modes, std::move(action)});
    return token;
}

void RunLoop::cancel(Token token)
{
    ZV_ASSERT(isMainThread(), "End-of-turn actions are cancelled on the main thread only.");
    if (token == 0 || !isMainThread())
        return;
    auto& pending = state().pending;
    const auto found = std::find_if(pending.begin(), pending.end(),
                                    [token](const PendingAction& action) { return action.token == token; });
    if (found != pending.end())
        pending.erase(found);
}

RunLoop::ModalScope::ModalScope()
{
    ZV_ASSERT(isMainThread(), "Modal runs happen on the main thread only.");
    hookEventDispatcher();
    ++state().modalDepth;
    NotificationCenter::defaultCenter().postNotification(ModalRunWillBeginNotification);
}

RunLoop::ModalScope::~ModalScope()
{
    --state().modalDepth;
}

bool RunLoop::isInModalRun()
{
    return state().modalDepth > 0;
}

void RunLoop::runPendingActionsForTesting()
{
    hookEventDispatcher();
    runPass();
}

} // namespace platform
