/*
 * Answers the texture limit from one process-wide state: an atomic with the kept answer, read
 * without the lock, and a provider guarded by a mutex. The first main-thread call runs the
 * provider and keeps its result; until then other threads get the default.
 */
#include "platform/GraphicsLimits.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>

namespace platform {
namespace {

struct GraphicsLimitsState {
    std::mutex mutex;
    std::function<int()> provider;
    std::atomic<int> cachedMaxTextureSize{0}; // 0 until the probe answered
};

GraphicsLimitsState& state()
{
    static GraphicsLimitsState* limits = new GraphicsLimitsState;
    return *limits;
}

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

int GraphicsLimits::maxTextureSize()
{
    GraphicsLimitsState& limits = state();
    if (const int cached = limits.cachedMaxTextureSize.load())
        return cached;
    if (!isMainThread())
        return DefaultMaxTextureSize;

    std::function<int()> provider;
    {
        // Copied under the lock but called after its release, so a provider that installs another
        // one does not deadlock.
        std::lock_guard lock(limits.mutex);
        provider = limits.provider;
    }
    if (!provider)
        return DefaultMaxTextureSize;
    const int answer = provider();
    // An answer of 0 or less becomes the default, which is then kept as well.
    const int size = answer > 0 ? answer : DefaultMaxTextureSize;
    limits.cachedMaxTextureSize.store(size);
    return size;
}

void GraphicsLimits::setMaxTextureSizeProvider(std::function<int()> provider)
{
    GraphicsLimitsState& limits = state();
    std::lock_guard lock(limits.mutex);
    limits.provider = std::move(provider);
    limits.cachedMaxTextureSize.store(0);
}

} // namespace platform
