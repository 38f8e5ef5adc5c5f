#pragma once

// Process-wide notifications: observers register for a name and a sender and
// are called synchronously, on the posting thread, in registration order.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    using Token = quint64; // 0 is never a valid token

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null sender observes every sender.
    Token addObserver(const QString& name, const void* sender, Callback callback);
    // Unknown and already removed tokens are ignored.
    void removeObserver(Token token);

    // Observers added while this runs do not get this notification; observers
    // removed while it runs are not called any more.
    void postNotification(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

private:
    struct Observer;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    Token m_lastToken = 0;
};

} // namespace platform
