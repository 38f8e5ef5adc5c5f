#pragma once

// Helpers of the update tests: a cached update as the manager stores it, and
// a watcher that notes each modal window the manager runs and ends it.

#include "AppTestSupport.h"
#include "app/ZVSU_StatusAlertPanel.h"
#include "app/ZVUpdateManager.h"

#include <QLabel>
#include <QTimer>

#include <functional>

namespace zvtest {

inline QVariantMap updateCache(const QString& fullVersion = QStringLiteral("99.0"), int lines = 12)
{
    return {{QStringLiteral("VERSION"), QStringLiteral("99.0")},
            {QStringLiteral("FULLVERSION"), fullVersion},
            {QStringLiteral("DATE"), QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC)},
            {QStringLiteral("LINESCOUNT"), lines},
            {QStringLiteral("ARCHIVEDATA"), QByteArray("<h1>New</h1><p>Faster.</p>")},
            {QStringLiteral("DOWNLOADURL"), QStringLiteral("https://example.org/download/")}};
}

inline void storeUpdateCache(const QVariantMap& cache)
{
    platform::UserDefaults::standardUserDefaults().setObject(cache, ZVUpdateManager::CachedUpdateInfoKey);
}

inline bool hasUpdateCache()
{
    return platform::UserDefaults::standardUserDefaults().hasValueForKey(ZVUpdateManager::CachedUpdateInfoKey);
}

// Each modal window of the manager is recorded by its object name with its
// text (the message, or the header of the release notes), then `react` runs
// inside the modal run; by default the window's own close action ends it.
class UpdateWindowWatcher {
public:
    struct Seen {
        QString window;
        QString text;
    };

    explicit UpdateWindowWatcher(ZVUpdateManager& manager) : m_manager(manager)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(5);
    }

    std::function<void(ZVSU_StatusAlertPanel*)> react;
    QList<Seen> seen;

    QStringList windows() const
    {
        QStringList names;
        for (const Seen& s : seen)
            names.append(s.window);
        return names;
    }

private:
    void look()
    {
        auto* window = qobject_cast<ZVSU_StatusAlertPanel*>(app().modalWindow());
        if (!window || window == m_last)
            return;
        m_last = window;
        const QString name = window->objectName();
        QString text;
        if (name == QLatin1String("ReleaseNotes"))
            text = m_manager.versionField()->text();
        else if (name == QLatin1String("UpToDate"))
            text = m_manager.upToDateMessage()->text();
        else
            text = m_manager.alertMessage()->text();
        seen.append({name, text});
        if (react)
            react(window);
        if (app().modalWindow() == window)
            closeDefault(name);
        m_last = nullptr;
    }

    void closeDefault(const QString& name)
    {
        if (name == QLatin1String("ReleaseNotes"))
            m_manager.zvsu_remindMeLater();
        else if (name == QLatin1String("UpToDate"))
            m_manager.ZVSU_up2date_closeAction();
        else
            m_manager.zvsu_alert_closeAction();
    }

    ZVUpdateManager& m_manager;
    QTimer m_timer;
    QPointer<ZVSU_StatusAlertPanel> m_last;
};

} // namespace zvtest
