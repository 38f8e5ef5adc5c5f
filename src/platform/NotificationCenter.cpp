#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Observer {
    Token token = 0;
    QString name;
    const void* sender = nullptr;
    Callback callback;
    // Read during delivery without the lock: a removal from another callback
    // or thread must stop calls that have not started yet.
    std::atomic<bool> removed = false;

    bool matches(const QString& postedName, const void* object) const
    {
        return (name.isEmpty() || name == postedName) && (!sender || sender == object);
    }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may still be removed from static destructors.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* sender, Callback callback)
{
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->sender = sender;
    observer->callback = std::move(callback);
    std::lock_guard lock(m_mutex);
    observer->token = ++m_lastToken;
    m_observers.push_back(observer);
    return observer->token;
}

void NotificationCenter::removeObserver(Token token)
{
    if (token == 0)
        return;
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_observers.begin(), m_observers.end(),
                                    [token](const auto& observer) { return observer->token == token; });
    if (found == m_observers.end())
        return;
    (*found)->removed = true;
    m_observers.erase(found);
}

void NotificationCenter::postNotification(const QString& name, const void* object, const QVariantMap& userInfo)
{
    // Callbacks run on a snapshot without the lock, so they may post, add and
    // remove observers themselves.
    std::vector<std::shared_ptr<Observer>> receivers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& observer : m_observers) {
            if (observer->matches(name, object))
                receivers.push_back(observer);
        }
    }
    if (receivers.empty())
        return;
    const Notification notification{name, object, userInfo};
    for (const auto& observer : receivers) {
        if (!observer->removed && observer->callback)
            observer->callback(notification);
    }
}

} // namespace platform
