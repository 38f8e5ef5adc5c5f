#pragma once

// Operations run on worker threads by queues. Each queue has its own thread
// pool, so its maximum concurrent count holds whatever other queues do. Ready
// operations start in queue-priority order, then in the order they were added.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace platform {

enum class QueuePriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

class OperationQueue;
struct OperationQueueState;

class Operation : public std::enable_shared_from_this<Operation> {
    struct ConstructionKey {};

public:
    explicit Operation(ConstructionKey, std::function<void()> block);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    static std::shared_ptr<Operation> withBlock(std::function<void()> block);

    // This operation starts only after the dependency finished or was
    // cancelled, whichever queue runs it.
    void addDependency(const std::shared_ptr<Operation>& operation);

    void setQueuePriority(QueuePriority priority);
    QueuePriority queuePriority() const;
    // 0..1, 0.5 normal: turned into the worker thread's nice value while the
    // block runs. Lowering always works; raising above normal needs a
    // privilege that is usually missing, and is then skipped.
    void setThreadPriority(double priority);
    double threadPriority() const;
    void setUserValue(const QVariant& value);
    QVariant userValue() const;

    // A pending operation is finished at once and its block never runs; a
    // running one only learns it through isCancelled().
    void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // Returns at once for a finished or cancelled-before-start operation.
    void waitUntilFinished();

private:
    friend class OperationQueue;
    friend struct OperationQueueState;

    enum class State { Pending, Executing, Finished };

    bool isDoneForDependents() const;
    bool isReady() const;
    void run(const std::shared_ptr<OperationQueueState>& queue);
    void finish();

    std::function<void()> m_block;
    // Guarded by the one lock that all queues share.
    State m_state = State::Pending;
    bool m_cancelled = false;
    QueuePriority m_queuePriority = QueuePriority::Normal;
    double m_threadPriority = 0.5;
    QVariant m_userValue;
    bool m_enqueued = false;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::vector<std::weak_ptr<Operation>> m_dependents;
    std::weak_ptr<OperationQueueState> m_queue;
};

class OperationQueue {
public:
    // -1 (or any count below 1): as many as there are processors.
    explicit OperationQueue(QString name = {}, int maxConcurrentOperationCount = -1);
    // Cancels the pending operations and waits for the running ones.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    QString name() const;
    void setName(const QString& name);
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    // An operation belongs to one queue; adding it twice, or adding a
    // finished one, is a programming error and is ignored.
    void addOperation(const std::shared_ptr<Operation>& operation);
    std::shared_ptr<Operation> addOperation(std::function<void()> block);

    void waitUntilAllOperationsAreFinished();
    void cancelAllOperations();

    // Not yet finished, in the order added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::vector<std::shared_ptr<Operation>> operationsWithUserValue(const QVariant& value) const;
    int operationCount() const;

private:
    std::shared_ptr<OperationQueueState> m_state;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace platform
