#include "platform/OperationQueue.h"

#include "platform/Log.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

// One lock for every queue and operation: dependencies cross queues, and the
// work guarded here is a few pointer moves per operation.
std::mutex& operationLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& operationFinished()
{
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

using Lock = std::unique_lock<std::mutex>;

// Blocks are destroyed after the lock is released: what they capture may do
// anything in its destructor, even use a queue.
using DiscardedBlocks = std::vector<std::function<void()>>;

int effectiveCount(int maxConcurrentOperationCount)
{
    return maxConcurrentOperationCount > 0 ? maxConcurrentOperationCount : std::max(1, QThread::idealThreadCount());
}

// 0.5 is nice 0; 0 is the lowest priority (nice 19), 1 the highest (-20).
int niceValueForThreadPriority(double priority)
{
    const double clamped = std::clamp(std::isnan(priority) ? 0.5 : priority, 0.0, 1.0);
    if (clamped <= 0.5)
        return static_cast<int>(std::lround((0.5 - clamped) * 2.0 * 19.0));
    return -static_cast<int>(std::lround((clamped - 0.5) * 2.0 * 20.0));
}

// Linux keeps a nice value per thread. Going back up after lowering needs a
// privilege that most users lack; the thread then stays lower, which is what
// queues that lower every operation (the undo store's) want anyway.
class ThreadNiceScope {
public:
    explicit ThreadNiceScope(double priority)
    {
        const int wanted = niceValueForThreadPriority(priority);
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(m_thread));
        if (errno != 0 || current == wanted)
            return;
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(m_thread), wanted) == 0) {
            m_previous = current;
            m_changed = true;
        }
    }
    ~ThreadNiceScope()
    {
        if (m_changed)
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_thread), m_previous);
    }
    ThreadNiceScope(const ThreadNiceScope&) = delete;
    ThreadNiceScope& operator=(const ThreadNiceScope&) = delete;

private:
    const pid_t m_thread = ::gettid();
    int m_previous = 0;
    bool m_changed = false;
};

} // namespace

struct OperationQueueState : std::enable_shared_from_this<OperationQueueState> {
    // Everything below is guarded by operationLock().
    QString name;
    int maxConcurrentOperationCount = -1;
    QThreadPool* pool = nullptr; // null once the queue is going away
    std::vector<std::shared_ptr<Operation>> operations; // pending and executing, in the order added
    int running = 0;

    void remove(const Operation* operation)
    {
        const auto found = std::find_if(operations.begin(), operations.end(),
                                        [operation](const auto& candidate) { return candidate.get() == operation; });
        if (found != operations.end())
            operations.erase(found);
    }

    // Starts ready operations while slots are free: highest queue priority
    // first, then the earliest added.
    void dispatch()
    {
        while (pool && running < effectiveCount(maxConcurrentOperationCount)) {
            std::shared_ptr<Operation> next;
            for (const auto& operation : operations) {
                if (operation->m_state != Operation::State::Pending || !operation->isReady())
                    continue;
                if (!next || operation->m_queuePriority > next->m_queuePriority)
                    next = operation;
            }
            if (!next)
                return;
            next->m_state = Operation::State::Executing;
            ++running;
            pool->start([next, queue = shared_from_this()] { next->run(queue); });
        }
    }
};

// --- Operation ---

Operation::Operation(ConstructionKey, std::function<void()> block)
    : m_block(std::move(block))
{
}

Operation::~Operation() = default;

std::shared_ptr<Operation> Operation::withBlock(std::function<void()> block)
{
    return std::make_shared<Operation>(ConstructionKey{}, std::move(block));
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    const bool valid = operation && operation.get() != this;
    ZV_ASSERT(valid, "An operation cannot depend on nothing or on itself.");
    if (!valid)
        return;
    Lock lock(operationLock());
    if (m_state != State::Pending)
        return;
    m_dependencies.push_back(operation);
    operation->m_dependents.push_back(weak_from_this());
}

void Operation::setQueuePriority(QueuePriority priority)
{
    Lock lock(operationLock());
    m_queuePriority = priority;
}

QueuePriority Operation::queuePriority() const
{
    Lock lock(operationLock());
    return m_queuePriority;
}

void Operation::setThreadPriority(double priority)
{
    Lock lock(operationLock());
    m_threadPriority = std::clamp(std::isnan(priority) ? 0.5 : priority, 0.0, 1.0);
}

double Operation::threadPriority() const
{
    Lock lock(operationLock());
    return m_threadPriority;
}

void Operation::setUserValue(const QVariant& value)
{
    Lock lock(operationLock());
    m_userValue = value;
}

QVariant Operation::userValue() const
{
    Lock lock(operationLock());
    return m_userValue;
}

void Operation::cancel()
{
    // The queue may hold the last reference, and drops it in here.
    const auto self = shared_from_this();
    DiscardedBlocks discarded;
    Lock lock(operationLock());
    if (m_state == State::Finished)
        return;
    m_cancelled = true;
    if (m_state == State::Executing)
        return;
    // Never started: it is over now, for waits and dependents alike.
    discarded.push_back(std::move(m_block));
    if (const auto queue = m_queue.lock())
        queue->remove(this);
    finish();
}

bool Operation::isCancelled() const
{
    Lock lock(operationLock());
    return m_cancelled;
}

bool Operation::isExecuting() const
{
    Lock lock(operationLock());
    return m_state == State::Executing;
}

bool Operation::isFinished() const
{
    Lock lock(operationLock());
    return m_state == State::Finished;
}

void Operation::waitUntilFinished()
{
    Lock lock(operationLock());
    operationFinished().wait(lock, [this] { return m_state == State::Finished; });
}

// Called with the lock held.
bool Operation::isDoneForDependents() const
{
    return m_state == State::Finished;
}

// Called with the lock held.
bool Operation::isReady() const
{
    return std::all_of(m_dependencies.begin(), m_dependencies.end(),
                       [](const auto& dependency) { return dependency->isDoneForDependents(); });
}

// On a worker thread of the queue's pool, after dispatch() marked it executing.
void Operation::run(const std::shared_ptr<OperationQueueState>& queue)
{
    std::function<void()> block;
    double threadPriority = 0.5;
    {
        Lock lock(operationLock());
        // Cancelled between dispatch and now: the block still must not run.
        if (!m_cancelled)
            block = std::move(m_block);
        m_block = nullptr;
        threadPriority = m_threadPriority;
    }
    if (block) {
        ThreadNiceScope priority(threadPriority);
        block();
    }
    block = nullptr;

    Lock lock(operationLock());
    --queue->running;
    queue->remove(this);
    finish();
}

// Called with the lock held: marks the operation finished and lets every
// queue that may now have work start it.
void Operation::finish()
{
    m_state = State::Finished;
    m_dependencies.clear();
    const auto dependents = std::move(m_dependents);
    m_dependents.clear();
    if (const auto queue = m_queue.lock())
        queue->dispatch();
    for (const auto& weakDependent : dependents) {
        const auto dependent = weakDependent.lock();
        if (!dependent)
            continue;
        if (const auto queue = dependent->m_queue.lock())
            queue->dispatch();
    }
    operationFinished().notify_all();
}

// --- OperationQueue ---

OperationQueue::OperationQueue(QString name, int maxConcurrentOperationCount)
    : m_state(std::make_shared<OperationQueueState>())
    , m_pool(std::make_unique<QThreadPool>())
{
    const int count = maxConcurrentOperationCount > 0 ? maxConcurrentOperationCount : -1;
    m_pool->setObjectName(name);
    m_pool->setMaxThreadCount(effectiveCount(count));
    Lock lock(operationLock());
    m_state->name = std::move(name);
    m_state->maxConcurrentOperationCount = count;
    m_state->pool = m_pool.get();
}

OperationQueue::~OperationQueue()
{
    DiscardedBlocks discarded;
    {
        Lock lock(operationLock());
        m_state->pool = nullptr;
        const auto operations = m_state->operations;
        for (const auto& operation : operations) {
            if (operation->m_state != Operation::State::Pending)
                continue;
            operation->m_cancelled = true;
            discarded.push_back(std::move(operation->m_block));
            m_state->remove(operation.get());
            operation->finish();
        }
        operationFinished().wait(lock, [this] { return m_state->running == 0; });
    }
    // The workers may still be returning from their last operation.
    m_pool->waitForDone();
}

QString OperationQueue::name() const
{
    Lock lock(operationLock());
    return m_state->name;
}

void OperationQueue::setName(const QString& name)
{
    Lock lock(operationLock());
    m_state->name = name;
    m_pool->setObjectName(name);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    Lock lock(operationLock());
    return m_state->maxConcurrentOperationCount;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    Lock lock(operationLock());
    m_state->maxConcurrentOperationCount = count > 0 ? count : -1;
    m_pool->setMaxThreadCount(effectiveCount(m_state->maxConcurrentOperationCount));
    m_state->dispatch();
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    bool accepted = false;
    {
        Lock lock(operationLock());
        accepted = operation && !operation->m_enqueued && operation->m_state == Operation::State::Pending;
        if (accepted) {
            operation->m_enqueued = true;
            operation->m_queue = m_state;
            m_state->operations.push_back(operation);
            m_state->dispatch();
        }
    }
    ZV_ASSERT(accepted, "An operation can be added once, to one queue, before it finished.");
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block)
{
    auto operation = Operation::withBlock(std::move(block));
    addOperation(operation);
    return operation;
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    Lock lock(operationLock());
    operationFinished().wait(lock, [this] { return m_state->operations.empty(); });
}

void OperationQueue::cancelAllOperations()
{
    for (const auto& operation : operations())
        operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    Lock lock(operationLock());
    return m_state->operations;
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operationsWithUserValue(const QVariant& value) const
{
    Lock lock(operationLock());
    std::vector<std::shared_ptr<Operation>> matching;
    for (const auto& operation : m_state->operations) {
        if (operation->m_userValue == value)
            matching.push_back(operation);
    }
    return matching;
}

int OperationQueue::operationCount() const
{
    Lock lock(operationLock());
    return static_cast<int>(m_state->operations.size());
}

} // namespace platform
