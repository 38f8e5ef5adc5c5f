#pragma once

// The application's delegate: it leads the launch (the update check on the
// cached information, then the welcome window or the palettes, the image
// presets, the silent server check, the colour panel without opacity), routes
// the files the desktop asks the editor to open by their endings, follows
// activation in and out of full screen, and runs the quit with its clean-up.
// It is also the target of the main-menu items no document or window
// handles, validates them by tag, keeps the last-filter record and offers
// context help by tag.
//
//   ZVApplicationDelegate delegate;
//   delegate.applicationWillFinishLaunching(filtersMenu);
//   delegate.applicationOpenFiles({"/tmp/a.png"});
//   delegate.applicationDidFinishLaunching();

#include "app/ZVApplication.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTimer;
class ZVDocument;
class ZVUpdateManager;

class ZVApplicationDelegate : public QObject, public ZVApplication::Delegate {
    Q_OBJECT

public:
    static inline const QString ApplicationNeedToQuitNotification = QStringLiteral("ZVApplicationNeedToQuit");
    static inline const QString MainMenuValidationNotification = QStringLiteral("ZVMainMenuValidation");
    // Where the maker's pages are; a setting with this fallback.
    static inline const QString WebSiteHostKey = QStringLiteral("ZVWebSiteHost");
    static inline const QString DefaultWebSiteHost = QStringLiteral("https://www.zanvora.com");

    ZVApplicationDelegate();
    ~ZVApplicationDelegate() override;

    // Launch.

    // The Filters menu (tag 6000) gets the filters controller as delegate.
    void applicationWillFinishLaunching(QMenu* filtersMenu);
    // Whether every file opened or was imported; none when the request was
    // dropped because a modal window other than the welcome window is up.
    std::optional<bool> applicationOpenFiles(const QStringList& paths);
    bool applicationShouldOpenUntitledFile() const { return false; }
    void applicationDidFinishLaunching();
    bool presentModalAtApplicationDidFinishLaunch();
    bool showWelcomeWindow() const;
    void ZVSU_checkForUpdates();
    bool openedByFileOpenRequest() const { return m_openedByFileOpenRequest; }

    // Activation.

    void applicationWillResignActive() override;
    void applicationWillBecomeActive() override;
    void applicationDidBecomeActive() override;
    void applicationWillUnhide() override;

    // Quit.

    ZVApplication::TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    // The undo store's part of the clean-up: this run's folder, then the
    // folders of runs that are gone. Tests replace it so the process keeps
    // its store; answers the one it replaces.
    using UndoStoreCleanup = std::function<void()>;
    static UndoStoreCleanup setUndoStoreCleanupForTesting(UndoStoreCleanup cleanup);
    void documentWantsToCancelQuit(ZVDocument* document);
    void documentWantsToContinueQuit(ZVDocument* document);

    // Menu commands.

    bool validateMenuItem(QAction* item);
    // A Layer command by its action name ("layerNew:"...), with its sender.
    void performLayerCommand(const QString& action, QAction* sender);
    // A Window command that shows or hides a palette, by its action name.
    void performWindowCommand(const QString& action);
    void windowShowHideToolOptions();
    void newImage();
    void newImageFromClipboard();
    void import();
    void showWelcomeScreen();
    void showPreferences();
    void menuOpen() {}
    void ZVSU_checkForUpdatesNow();
    // The Preferences' Check Now button, for the Preferences command and the update manager.
    void ZVSU_setPreferencesCheckNowButtonEnabled(bool enabled);
    void ZVSU_cancelCurrentChecking();
    bool ZVSU_updaterInProgress() const;
    // The check command: a valid cached update shows its notes 0.01 s later,
    // otherwise a server check starts.
    void updater_checkForUpdates();
    ZVUpdateManager& updateManager() const { return *m_updateManager; }
    void showAboutPanel();
    void endTextOperationIfNeeded();

    // The last filter.
    void setFilterInAction(bool inAction) { m_lastFilterInAction = inAction; }
    bool isFilterInAction() const { return m_lastFilterInAction; }
    void setLastFilterInfo(const std::optional<QVariantMap>& info) { m_lastFilterInfo = info; }
    const std::optional<QVariantMap>& getLastFilterInfo() const { return m_lastFilterInfo; }
    void setFiltermanagerClass(const QString& managerClass) { m_filterManagerClass = managerClass; }
    const QString& getFilterManagerClass() const { return m_filterManagerClass; }
    void filter_applyLastFilter();

    // Help and the maker's pages.

    // The anchor of a context-help tag; empty for a tag not in the table.
    static QString contextHelpAnchorForTag(int tag);
    void showContextSpecificMenuForTag(int tag);
    void showContextSpecificHelp(const QString& anchor);
    void learnWebsite();
    void userGuide();
    void help_getSupport();
    void menu_application_provideFeedback();
    static QUrl webPageURL(const QString& path);
    // Opens a page in the default browser; a seam for tests. Answers the opener it replaces.
    using URLOpener = std::function<void(const QUrl&)>;
    static URLOpener setURLOpener(URLOpener opener);
    static void openURLInBrowser(const QUrl& url);

    // The application-modal alert.
    void showAlertModalWithMessage(const QString& message, const QString& title);

private:
    void processZVnotifications(const QString& name);
    static bool optionKeyIsDown();

    std::unique_ptr<ZVUpdateManager> m_updateManager;
    bool m_openedByFileOpenRequest = false;
    bool m_ZVSU_needRunServerCheck = false;
    bool m_lastFilterInAction = false;
    std::optional<QVariantMap> m_lastFilterInfo;
    QString m_filterManagerClass;
    bool m_wasInFullScreenBeforeResignActive = false;
    quint64 m_needToQuitObserver = 0;
    QPointer<QTimer> m_queuedTerminate;
};
