#pragma once

// The small update client the update manager drives: it reads the update
// feed, picks the newest item newer than the running version and reports it
// to its delegate on the main thread. It never downloads or installs a
// program.
//
// The feed is an XML file of our own:
//
//   <zanvora-updates>
//     <item displayVersion="2.1" version="2.1" date="2027-03-01"
//           notes="https://example.org/notes-2.1.html" lines="12"
//           download="https://example.org/download/"/>
//   </zanvora-updates>
//
// "version" is compared with the running full version (see ZVUpdateManager);
// "date" is an ISO 8601 date; "lines" is the number of release-note lines,
// which sizes the release-notes window. A feed that is not such a file fails
// with ZVSUErrorParseFeed; one that cannot be fetched with ZVSUErrorFetchFeed.

#include "platform/Error.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace platform {
class HTTPRequest;
}

inline const QString ZVSUErrorDomain = QStringLiteral("ZVSUErrorDomain");

enum ZVSUErrorCode : int {
    ZVSUErrorParseFeed = 1000,
    ZVSUErrorNoVersionInfo = 1001,
    ZVSUErrorFetchFeed = 1002,
};

struct ZVUpdateItem {
    QString displayVersionString;
    QString versionString;
    QDate date;
    qint32 releaseNotesLinesCount = 0;
    QString releaseNotesURL;
    QString downloadURL;
};

class ZVUpdateClientDelegate {
public:
    virtual ~ZVUpdateClientDelegate() = default;
    virtual void updaterDidFindValidUpdate(const ZVUpdateItem& item) = 0;
    virtual void updaterDidNotFindUpdate() = 0;
    virtual void updaterAbortUpdateWithError(const platform::Error& error) = 0;
};

class ZVUpdateClient : public QObject {
    Q_OBJECT

public:
    explicit ZVUpdateClient(QObject* parent = nullptr);
    ~ZVUpdateClient() override;

    void setAutomaticallyChecksForUpdates(bool checks) { m_automaticallyChecks = checks; }
    void setAutomaticallyDownloadsUpdates(bool downloads) { m_automaticallyDownloads = downloads; }
    void setDelegate(ZVUpdateClientDelegate* delegate) { m_delegate = delegate; }
    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    // Items are compared with this version.
    void setRunningVersion(const QString& version) { m_runningVersion = version; }
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }

    // Reads the feed and reports through the delegate, downloading nothing
    // else. A check already running is replaced.
    void checkForUpdateInformation();
    bool updateInProgress() const;

    // -1 when a is older, 0 the same, 1 when a is newer.
    static int compareVersions(const QString& a, const QString& b);

    // The newest item newer than the running version, or none; an error
    // when the data is not a feed.
    static std::optional<ZVUpdateItem> newestUpdate(const QByteArray& feed, const QString& runningVersion,
                                                    platform::Error* error);

private:
    void feedArrived(const QByteArray& feed);

    ZVUpdateClientDelegate* m_delegate = nullptr;
    QUrl m_feedURL;
    QString m_runningVersion;
    int m_timeLimit = 30000;
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
    QPointer<platform::HTTPRequest> m_request;
};
