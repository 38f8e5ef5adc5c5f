#pragma once

// Finds out whether a newer version has been published, keeps what it found
// in the user defaults from one launch to the next, and shows the release
// notes, the up-to-date window and the error alert. It never downloads or
// installs a program: Install opens the update's download page in the
// browser, and the distribution's package manager or a build from source
// does the rest.
//
// The feed address is the user default "ZVSUInfoURL", else the build's
// setting (empty by default: then every check fails at once with
// ZVSUErrorFetchFeed and no host is contacted). Only https is fetched.
//
// The found update waits under "ZVSU_CachedUpdateInfo" as a dictionary:
// "VERSION" (display version), "FULLVERSION" (compared with the running
// full version), "DATE" (a date), "LINESCOUNT" (int32, sizes the window),
// "ARCHIVEDATA" (the notes' HTML) and, when the feed names one,
// "DOWNLOADURL". A cache with a key missing or of the wrong kind is removed.
//
// Everything runs on the main thread; the feed and the notes are fetched
// asynchronously, each with a time limit.
//
//   ZVUpdateManager manager;
//   if (!manager.ZVSU_checkForLocalUpdate(true, false, true))
//       manager.ZVSU_checkForLocalUpdate(false, true, true);   // later in the launch

#include "app/ZVUpdateClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class UmbraButton;
class UmbraCheckBox;
class ZVSU_StatusAlertPanel;
class ZVSU_WebView;

class ZVUpdateManager : public QObject, public ZVUpdateClientDelegate {
    Q_OBJECT

public:
    static inline const QString CachedUpdateInfoKey = QStringLiteral("ZVSU_CachedUpdateInfo");
    static inline const QString CheckOnStartupKey = QStringLiteral("ZVSU_checkOnStartup");
    static inline const QString InfoURLKey = QStringLiteral("ZVSUInfoURL");
    static inline const QString VersionCheckFinishedNotification = QStringLiteral("ZanvoraUpdate_VersionCheckFinished");
    static constexpr int FeedTimeLimit = 30000;
    static constexpr int ReleaseNotesTimeLimit = 15000;

    explicit ZVUpdateManager(QObject* parent = nullptr);
    ~ZVUpdateManager() override;

    // Checks.

    // Whether a valid newer update is known from the cache; a server check
    // starts from an empty cache. `silent` has no effect.
    bool ZVSU_checkForLocalUpdate(bool local, bool server, bool silent);
    void ZVSU_CheckForUpdatesNowAndStartUpdateProcess();
    // The cache check of the delegate's check command: a valid cache posts
    // VersionCheckFinishedNotification and answers true.
    bool ZVSU_checkAndDownloadReleaseNotes();
    bool ZVSU_updateIsWaiting() const { return m_updateIsPending; }
    void ZVSU_cancelAllCurrentChecks() { m_checkWasCanceled = true; }
    bool ZVSU_workInProgress() const;

    // Windows.

    void ZVSU_showReleaseNotesWindowIfAvailable();
    void ZVSU_showReleaseNotesWindow();
    void ZVSU_showUpToDateWindow();
    void ZVSU_Inform_showUpToDateAlertWithVersion(const QString& version);
    void ZVSU_Inform_abortUpdateWithError(const platform::Error& error);
    void ZVSU_informDelegate_deleteCachedUpdateInfo();

    // Actions of the windows.

    void zvsu_installUpdate();
    void zvsu_remindMeLater();
    void zvsu_notifyMeChanged();
    void zvsu_alert_closeAction();
    void ZVSU_up2date_closeAction();
    // A link of the release notes: http, https and mailto open in the browser,
    // anything else is ignored.
    void releaseNotesLinkActivated(const QUrl& url);

    // Versions of the running application.

    static QString versionString();
    static QString displayVersionString();
    static QString fullVersionString();
    static QString fullVersionString(const QString& displayVersion, const QString& version);
    QString updatesURLString() const;

    static QString localizedErrorDescription(const platform::Error& error);
    static QString releaseNotesHeader(const QString& version, const QString& dateString);
    // The release-notes window's height for the line count, within the screen's available height.
    static int releaseNotesWindowHeight(int lines, int availableHeight);

    // The windows, made on first use.
    ZVSU_StatusAlertPanel* releaseNotesWindow();
    ZVSU_StatusAlertPanel* upToDateWindow();
    ZVSU_StatusAlertPanel* alertWindow();
    ZVSU_WebView* releaseNotesView();
    QLabel* versionField();
    UmbraCheckBox* notifyMeButton();
    UmbraButton* installButton();
    UmbraButton* remindMeLaterButton();
    QLabel* upToDateMessage();
    QLabel* alertMessage();

    void setTimeLimitsForTesting(int feedMilliseconds, int releaseNotesMilliseconds);

private:
    // The client's callbacks.
    void updaterDidFindValidUpdate(const ZVUpdateItem& item) override;
    void updaterDidNotFindUpdate() override;
    void updaterAbortUpdateWithError(const platform::Error& error) override;

    bool loadCachedUpdateInfo();
    void clearKnownUpdate();
    void startInformationCheck();
    void cacheFoundUpdate(const ZVUpdateItem& item, const QByteArray& notes);
    void hideCheckNowSheet();
    void setCheckNowButtonEnabled(bool enabled);
    void makeReleaseNotesWindow();
    void layOutReleaseNotesWindow();
    void centerAndRunModal(ZVSU_StatusAlertPanel* window);
    void endModal(ZVSU_StatusAlertPanel* window);

    std::unique_ptr<ZVUpdateClient> m_updater;
    QPointer<QObject> m_notesRequest;
    int m_feedTimeLimit = FeedTimeLimit;
    int m_releaseNotesTimeLimit = ReleaseNotesTimeLimit;

    bool m_updateIsPending = false;
    QByteArray m_releaseNotesData;
    QString m_newVersionString;
    QDateTime m_releaseDate;
    QString m_releaseDateString;
    qint32 m_releaseLines = 0;
    QString m_downloadURL;
    bool m_launchedFromPreferences = false;
    bool m_showErrorAlerts = false;
    bool m_checkWasCanceled = false;

    std::unique_ptr<ZVSU_StatusAlertPanel> m_releaseNotesWindow;
    ZVSU_WebView* m_releaseNotesView = nullptr;
    QLabel* m_versionField = nullptr;
    UmbraCheckBox* m_notifyMeButton = nullptr;
    UmbraButton* m_remindMeLaterButton = nullptr;
    UmbraButton* m_installButton = nullptr;
    std::unique_ptr<ZVSU_StatusAlertPanel> m_upToDateWindow;
    QLabel* m_upToDateMessage = nullptr;
    std::unique_ptr<ZVSU_StatusAlertPanel> m_alertWindow;
    QLabel* m_alertTitle = nullptr;
    QLabel* m_alertMessage = nullptr;
};
