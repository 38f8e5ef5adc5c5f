#pragma once

// Helpers shared by the undo store and pixels holder tests: a presenter that
// records instead of showing, a scope that catches failed assertions, and a
// look at the store's folder.

#include "model/ZVUndoStoreAlertPresenter.h"
#include "platform/Log.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace undostoretest {

class RecordingPresenter : public ZVUndoStoreAlertPresenter {
public:
    struct Alert {
        QString title;
        QString message;
        QString button;
    };

    void runAlert(const QString& title, const QString& message, const QString& button) override
    {
        std::lock_guard lock(m_lock);
        m_alerts.push_back({title, message, button});
    }
    void presentError(const platform::Error& error) override
    {
        std::lock_guard lock(m_lock);
        m_errors.push_back(error);
    }
    std::vector<Alert> alerts() const
    {
        std::lock_guard lock(m_lock);
        return m_alerts;
    }
    std::vector<platform::Error> errors() const
    {
        std::lock_guard lock(m_lock);
        return m_errors;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Alert> m_alerts;
    std::vector<platform::Error> m_errors;
};

// Failed assertions are recorded, not fatal, while the scope lives.
class AssertionCatcher {
public:
    AssertionCatcher()
    {
        m_previous = platform::setAssertionHandler([this](const char*, int, const QString& message) {
            std::lock_guard lock(m_lock);
            m_messages.push_back(message);
        });
    }
    ~AssertionCatcher() { platform::setAssertionHandler(m_previous); }
    AssertionCatcher(const AssertionCatcher&) = delete;
    AssertionCatcher& operator=(const AssertionCatcher&) = delete;

    QStringList messages() const
    {
        std::lock_guard lock(m_lock);
        return m_messages;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_messages;
    platform::AssertionHandler m_previous;
};

inline QStringList blockFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace undostoretest
