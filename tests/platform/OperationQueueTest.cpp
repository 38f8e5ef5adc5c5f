/*
 * Checks operations, which are blocks with dependencies, priorities and a cancel flag, and the
 * queues that run them on worker threads. An operation starts once its dependencies have finished
 * and its queue has a free place, and among ready ones the higher priority goes first, then the
 * earlier added. Most tests hold a queue still with a blocked operation, line up the rest behind
 * it, and then open a gate and wait. Cancelling a pending operation finishes it at once, while a
 * running one is only flagged. Blocks capture locals by reference, so each test waits for them
 * before it ends.
 */
#include "platform/OperationQueue.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace OperationQueueTest {

using platform::Operation;
using platform::OperationQueue;
using platform::QueuePriority;

namespace {

// A gate that blocks operations until the test opens it.
class Gate {
public:
    // The flag changes under the mutex, so a waiter cannot test it and then miss the signal before
    // it sleeps. The gate does not close again, and later waits return at once.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The condition covers both a wake-up without cause and a gate opened before anyone
        // waited.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Thread-safe record of the order in which blocks ran.
class Journal {
public:
    // The returned block holds a pointer to this journal, which must therefore outlive the
    // operations made from it.
    std::function<void()> entry(int value)
    {
        return [this, value] {
            std::lock_guard lock(m_mutex);
            m_values.push_back(value);
        };
    }
    std::vector<int> values()
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_values;
};

// Occupies a queue of one until opened, so the test can line up the rest.
std::shared_ptr<Operation> addBlocker(OperationQueue& queue, Gate& gate)
{
    // Shared with the block, because this function may return and drop its own reference while the
    // worker is still inside count_down. The gate is held by reference only and must outlive the
    // operation.
    auto started = std::make_shared<std::latch>(1);
    auto blocker = queue.addOperation([started, &gate] {
        started->count_down();
        gate.wait();
    });
    // Returning earlier would let an operation added next, with a higher priority, start before
    // the blocker.
    started->wait();
    return blocker;
}

} // namespace

TEST(OperationQueue, DependenciesRunFirstAcrossQueues)
{
    OperationQueue first(QStringLiteral("first"), 4);
    OperationQueue second(QStringLiteral("second"), 4);
    Journal journal;
    auto a = Operation::withBlock(journal.entry(1));
    auto b = Operation::withBlock(journal.entry(2));
    auto c = Operation::withBlock(journal.entry(3));
    // The chain is c after b after a, added in reverse. Both queues have free places, so only the
    // dependencies can hold c and b back until a is added.
    c->addDependency(b);
    b->addDependency(a);
    first.addOperation(c);
    second.addOperation(b);
    EXPECT_FALSE(c->isFinished());
    first.addOperation(a);

    c->waitUntilFinished();
    EXPECT_EQ(journal.values(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(a->isFinished() && b->isFinished() && c->isFinished());
}

TEST(OperationQueue, DependentWaitsForARunningDependency)
{
    OperationQueue queue(QStringLiteral("q"), 4);
    Gate gate;
    auto blocker = addBlocker(queue, gate);
    std::atomic<bool> dependentRan = false;
    auto dependent = Operation::withBlock([&] { dependentRan = true; });
    dependent->addDependency(blocker);
    // The queue has room for four, so a dependent that started early would not be stopped by the
    // limit.
    queue.addOperation(dependent);
    // Even cancelling the dependency does not release the dependent while its block runs.
    blocker->cancel();
    // Cancelling a running operation only sets its flag, so it is executing and cancelled at the
    // same time.
    EXPECT_TRUE(blocker->isExecuting());
    EXPECT_TRUE(blocker->isCancelled());
    EXPECT_FALSE(dependent->isExecuting());
    EXPECT_FALSE(dependentRan);

    gate.open();
    dependent->waitUntilFinished();
    EXPECT_TRUE(dependentRan);
    EXPECT_TRUE(blocker->isFinished());
}

TEST(OperationQueue, ConcurrencyLimitHolds)
{
    constexpr int limit = 3;
    OperationQueue queue(QStringLiteral("limited"), limit);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), limit);
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::mutex mutex;
    std::condition_variable allStarted;
    int started = 0;
    for (int i = 0; i < 30; ++i) {
        queue.addOperation([&, i] {
            const int now = ++running;
            int seen = mostAtOnce.load();
            // Raises the recorded maximum without a lock. A failed exchange reloads seen, and the
            // loop ends when this count is stored or another thread has stored one at least as
            // high.
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            if (i < limit) {
                // The first ones meet, which shows the limit is also reached.
                std::unique_lock lock(mutex);
                ++started;
                allStarted.notify_all();
                // The first three operations hold their places until all three have started. A
                // queue that ran fewer at once would hang here, so the equality below proves the
                // limit is both reached and kept.
                allStarted.wait(lock, [&] { return started >= limit; });
            }
            --running;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(mostAtOnce.load(), limit);

    // The limit is lowered while the queue is idle, and the workers it already used must respect
    // the new value.
    queue.setMaxConcurrentOperationCount(1);
    mostAtOnce = 0;
    for (int i = 0; i < 20; ++i) {
        queue.addOperation([&] {
            const int now = ++running;
            int seen = mostAtOnce.load();
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            // Gives another worker a chance to overlap, which would lift the maximum above 1.
            std::this_thread::yield();
            --running;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(OperationQueue, DefaultCountIsTheProcessorCount)
{
    OperationQueue queue;
    // The getter returns -1, the marker for the default, and not the number worked out from it.
    EXPECT_EQ(queue.maxConcurrentOperationCount(), -1);
    std::atomic<int> done = 0;
    for (int i = 0; i < 8; ++i)
        queue.addOperation([&] { ++done; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, ReadyOperationsStartByPriorityThenOrderAdded)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    Gate gate;
    // Holds the only place until all the others are queued; otherwise the first one added would
    // start before there was anything to choose from.
    addBlocker(queue, gate);
    Journal journal;
    const std::pair<int, QueuePriority> added[] = {
        {5, QueuePriority::Low},  {1, QueuePriority::VeryHigh}, {3, QueuePriority::Normal},
        {6, QueuePriority::VeryLow}, {2, QueuePriority::High},  {4, QueuePriority::Normal},
    };
    for (const auto& [value, priority] : added) {
        auto operation = Operation::withBlock(journal.entry(value));
        operation->setQueuePriority(priority);
        EXPECT_EQ(operation->queuePriority(), priority);
        queue.addOperation(operation);
    }
    // A high-priority operation that is not ready yet does not jump the line.
    auto late = Operation::withBlock(journal.entry(7));
    late->setQueuePriority(QueuePriority::VeryHigh);
    // The list keeps the order of adding, so its last entry is the operation with value 4.
    auto lastNormal = queue.operations().back();
    late->addDependency(lastNormal);
    queue.addOperation(late);

    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    // 7 becomes ready only when 4 has finished. By then 5 and 6 are left, and its very high
    // priority puts it ahead of both. The two normal ones, 3 and 4, keep the order in which they
    // were added.
    EXPECT_EQ(journal.values(), (std::vector<int>{1, 2, 3, 4, 7, 5, 6}));
}

TEST(OperationQueue, CancelledPendingOperationsCountAsFinished)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    Gate gate;
    auto blocker = addBlocker(queue, gate);
    std::atomic<int> ran = 0;
    auto cancelled = queue.addOperation([&] { ++ran; });
    // Adds 10 where the cancelled block would add 1, so the final 10 shows that only this one ran.
    auto dependent = Operation::withBlock([&] { ran += 10; });
    dependent->addDependency(cancelled);
    queue.addOperation(dependent);

    cancelled->cancel();
    EXPECT_TRUE(cancelled->isCancelled());
    // Being finished without having run is what releases the dependent later on.
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(cancelled->isExecuting());
    cancelled->waitUntilFinished(); // returns at once
    // The blocker and the dependent are left; the cancelled operation no longer counts although
    // the queue has not moved on.
    EXPECT_EQ(queue.operationCount(), 2);

    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 10);

    // An operation cancelled outside any queue is finished too.
    auto loose = Operation::withBlock([&] { ++ran; });
    loose->cancel();
    // Would wait forever if only a queue could finish an operation.
    loose->waitUntilFinished();
    EXPECT_TRUE(loose->isFinished());
}

TEST(OperationQueue, CancelAllFlagsRunningAndDropsPending)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    Gate gate;
    std::atomic<bool> sawCancel = false;
    auto started = std::make_shared<std::latch>(1);
    std::shared_ptr<Operation> running;
    // The block reads the variable that this very call assigns. That works because it does so only
    // after the gate, which opens when the assignment is long done.
    running = queue.addOperation([&, started] {
        started->count_down();
        gate.wait();
        sawCancel = running->isCancelled();
    });
    started->wait();
    std::atomic<int> pendingRan = 0;
    for (int i = 0; i < 5; ++i)
        queue.addOperation([&] { ++pendingRan; });

    queue.cancelAllOperations();
    // The five pending operations leave at once and the running one stays until its block returns.
    EXPECT_EQ(queue.operationCount(), 1);
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(pendingRan.load(), 0);
    EXPECT_TRUE(running->isFinished());
}

TEST(OperationQueue, WaitingFromSeveralThreads)
{
    OperationQueue queue(QStringLiteral("q"), 2);
    Gate gate;
    std::atomic<int> done = 0;
    auto operation = queue.addOperation([&] {
        gate.wait();
        ++done;
    });
    for (int i = 0; i < 50; ++i)
        queue.addOperation([&] { ++done; });
    std::atomic<int> waitersDone = 0;
    std::vector<std::thread> waiters;
    // One thread waits for a single operation and the other for the whole queue. The gate may open
    // before either is waiting, and both must return all the same.
    waiters.emplace_back([&] { operation->waitUntilFinished(); ++waitersDone; });
    waiters.emplace_back([&] { queue.waitUntilAllOperationsAreFinished(); ++waitersDone; });
    gate.open();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(waitersDone.load(), 2);
    // The gated operation and the 50 others make 51.
    EXPECT_EQ(done.load(), 51);
}

TEST(OperationQueue, FindsUnfinishedOperationsByUserValue)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    Gate gate;
    auto blocker = addBlocker(queue, gate);
    std::vector<std::shared_ptr<Operation>> added;
    for (const char* value : {"layer-1", "layer-2", "layer-1"}) {
        auto operation = Operation::withBlock([] {});
        operation->setUserValue(QString::fromLatin1(value));
        queue.addOperation(operation);
        added.push_back(operation);
    }
    EXPECT_EQ(added[0]->userValue(), QVariant(QStringLiteral("layer-1")));
    // The matches come in the order of adding, and an unknown value gives an empty list.
    EXPECT_EQ(queue.operationsWithUserValue(QStringLiteral("layer-1")),
              (std::vector<std::shared_ptr<Operation>>{added[0], added[2]}));
    EXPECT_EQ(queue.operationsWithUserValue(QStringLiteral("layer-3")).size(), 0u);
    // The running blocker is listed too, ahead of the pending ones.
    EXPECT_EQ(queue.operations(), (std::vector<std::shared_ptr<Operation>>{blocker, added[0], added[1], added[2]}));

    // A cancelled operation disappears from the search at once, while the blocker still holds the
    // queue.
    added[0]->cancel();
    EXPECT_EQ(queue.operationsWithUserValue(QStringLiteral("layer-1")),
              std::vector<std::shared_ptr<Operation>>{added[2]});
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(queue.operationsWithUserValue(QStringLiteral("layer-1")).empty());
    EXPECT_TRUE(queue.operations().empty());
}

TEST(OperationQueue, DestructionWaitsForRunningAndCancelsPending)
{
    std::atomic<bool> runningFinished = false;
    std::atomic<bool> pendingRan = false;
    std::shared_ptr<Operation> pending;
    // Hands the pending operation to the running block, which may look before it exists and then
    // finds null. The shared pointer above owns it beyond the life of the queue, so the raw
    // pointer stays valid.
    std::atomic<Operation*> pendingBehind = nullptr;
    std::shared_ptr<Operation> dependentElsewhere;
    OperationQueue other(QStringLiteral("other"), 1);
    {
        OperationQueue queue(QStringLiteral("going away"), 1);
        auto started = std::make_shared<std::latch>(1);
        queue.addOperation([&, started] {
            started->count_down();
            // Still running when the destructor arrives and cancels the one behind.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Ends as soon as the destructor has cancelled the operation behind; the deadline only
            // keeps the test from hanging if that does not happen.
            while (std::chrono::steady_clock::now() < deadline) {
                Operation* behind = pendingBehind.load();
                if (behind && behind->isCancelled())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The last act of the block, so seeing it set after the scope shows that the
            // destructor waited for the block to end.
            runningFinished = true;
        });
        pending = queue.addOperation([&] { pendingRan = true; });
        pendingBehind = pending.get();
        dependentElsewhere = Operation::withBlock([] {});
        dependentElsewhere->addDependency(pending);
        // This queue outlives the inner one, so its operation depends on something whose own queue
        // is gone by the time it is waited for.
        other.addOperation(dependentElsewhere);
        // Without this the destructor could arrive before the first block had started and cancel
        // it as pending too.
        started->wait();
    }
    EXPECT_TRUE(runningFinished);
    EXPECT_FALSE(pendingRan);
    EXPECT_TRUE(pending->isCancelled());
    EXPECT_TRUE(pending->isFinished());
    // Returns only if the cancellation during destruction also released dependents in other
    // queues.
    dependentElsewhere->waitUntilFinished();
    EXPECT_TRUE(dependentElsewhere->isFinished());
}

TEST(OperationQueue, LowThreadPriorityLowersTheWorkerWhileItRuns)
{
    OperationQueue queue(QStringLiteral("undo"), 1);
    // Lies outside the range of nice values, -20 to 19, so a block that did not run cannot pass
    // for one that did.
    std::atomic<int> niceInside = -100;
    // On Linux a thread id given here yields the nice value of that one thread, so the reading
    // must be taken inside the block, on the worker.
    auto low = Operation::withBlock([&] { niceInside = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); });
    low->setThreadPriority(0.1);
    EXPECT_DOUBLE_EQ(low->threadPriority(), 0.1);
    queue.addOperation(low);
    low->waitUntilFinished();
    EXPECT_EQ(niceInside.load(), 15);
}

TEST(OperationQueue, AddingAnOperationTwiceIsRefused)
{
    int assertions = 0;
    // Counts refusals in place of the usual handling. The handler refers to a local variable, so
    // the previous one has to be put back before the test returns.
    auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++assertions; });
    OperationQueue first(QStringLiteral("a"), 1);
    OperationQueue second(QStringLiteral("b"), 1);
    std::atomic<int> runs = 0;
    auto operation = Operation::withBlock([&] { ++runs; });
    first.addOperation(operation);
    // The first of three refusals: an operation belongs to one queue. The second comes from adding
    // it again after it has finished, the third from making it depend on itself.
    second.addOperation(operation);
    operation->waitUntilFinished();
    first.addOperation(operation);
    operation->addDependency(operation);
    platform::setAssertionHandler(previous);
    first.waitUntilAllOperationsAreFinished();
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(assertions, 3);
    // Neither refused addition ran the block a second time.
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace OperationQueueTest
