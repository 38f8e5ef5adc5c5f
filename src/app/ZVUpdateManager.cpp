/*
 * Runs an update check from the stored cache or the feed through to the window that shows its
 * outcome. A usable cached update answers at once; otherwise the cache is dropped and the client
 * is started, whose callbacks fetch the release notes, store both in the user defaults and mark
 * the update as pending. Flags set when a check begins decide what the callbacks may show: a check
 * from the Preferences opens windows, another leaves its find in the cache. The windows are built
 * on first use, kept, and run modally one at a time through centerAndRunModal and endModal.
 */
#include "app/ZVUpdateManager.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVBuildVersion.h"
#include "app/ZVPreferencesController.h"
#include "app/ZVSU_StatusAlertPanel.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraTextField.h"
#include "platform/HTTPRequest.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>

#include <limits>

namespace {

constexpr int kReleaseNotesWidth = 640;
constexpr int kAlertWidth = 420;
constexpr int kAlertHeight = 130;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Null without an application, or when its delegate is of another class; callers have to test for
// it.
ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

QLabel* whiteLabel(QWidget* parent, const QRect& frame, bool bold = false)
{
    auto* label = new QLabel(parent);
    QFont font = UmbraTextField::fieldFont();
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(frame);
    return label;
}

UmbraButton* pushButton(const QString& title, QWidget* parent, const QRect& frame, std::function<void()> action)
{
    auto* button = new UmbraButton(parent);
    button->setGeometry(frame);
    button->setTitle(title);
    button->awakeFromNib();
    button->setAction([action = std::move(action)](QWidget*) { action(); });
    return button;
}

QString dateText(const QDateTime& date)
{
    // Release dates are stored as midnight UTC. Read in local time five hours behind, 1 March
    // 00:00 would show as 28 February, so the day is taken in UTC.
    return QLocale().toString(date.toUTC().date(), QLocale::LongFormat);
}

// The whole number a stored value holds when it fits in 32 bits.
std::optional<qint32> int32Value(const QVariant& value)
{
    // Only integer types count: a string "12" or a double gives none, and so does 2147483648, one
    // more than 32 bits hold.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return static_cast<qint32>(number);
    }
    default:
        return std::nullopt;
    }
}

bool opensInBrowser(const QUrl& url)
{
    // A relative address has no scheme and is refused like file: and the rest.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

} // namespace

ZVUpdateManager::ZVUpdateManager(QObject* parent) : QObject(parent) {}

ZVUpdateManager::~ZVUpdateManager()
{
    // The callback of a running notes request writes into this manager, so the request has to go
    // before the members do.
    delete m_notesRequest.data();
}

// Versions.

QString ZVUpdateManager::versionString() { return QStringLiteral(ZV_BUILD_NUMBER); }

QString ZVUpdateManager::displayVersionString()
{
    const QString display = QStringLiteral(ZV_DISPLAY_VERSION);
    return display.isEmpty() ? versionString() : display;
}

QString ZVUpdateManager::fullVersionString() { return fullVersionString(displayVersionString(), versionString()); }

// Display version "2.1" with version "2.1.4" gives "2.1/2.1.4"; two equal strings give just one,
// and an empty display version leaves the version alone. The result for the running program is
// what feed items and the cache are compared with.
QString ZVUpdateManager::fullVersionString(const QString& displayVersion, const QString& version)
{
    if (displayVersion.isEmpty())
        return version;
    if (displayVersion == version)
        return displayVersion;
    return displayVersion + QStringLiteral("/%1").arg(version);
}

QString ZVUpdateManager::updatesURLString() const
{
    // An address stored in the user defaults takes precedence over the one built in.
    if (defaults().hasValueForKey(InfoURLKey))
        return defaults().stringForKey(InfoURLKey);
    return QStringLiteral(ZV_UPDATE_FEED_URL);
}

void ZVUpdateManager::setTimeLimitsForTesting(int feedMilliseconds, int releaseNotesMilliseconds)
{
    // Both limits are read when a request starts, so a change does not reach one already running.
    m_feedTimeLimit = feedMilliseconds;
    m_releaseNotesTimeLimit = releaseNotesMilliseconds;
}

// Checks.

bool ZVUpdateManager::ZVSU_checkForLocalUpdate(bool local, bool server, bool)
{
    m_checkWasCanceled = false;
    if (local && loadCachedUpdateInfo())
        return true;
    // Reached when the cache is unusable or was not to be looked at; in both cases the stored
    // update is dropped before the server is asked.
    ZVSU_informDelegate_deleteCachedUpdateInfo();
    if (server)
        startInformationCheck();
    // False says only that no cached update was ready. A server check started above answers later,
    // through the client's callbacks.
    return false;
}

void ZVUpdateManager::ZVSU_CheckForUpdatesNowAndStartUpdateProcess()
{
    // The flags are set before the check because the callbacks read them to decide whether windows
    // and error alerts may open.
    m_launchedFromPreferences = true;
    m_showErrorAlerts = true;
    m_checkWasCanceled = false;
    // Only a cached update is shown from here; one found on the server is shown by
    // cacheFoundUpdate once its notes have arrived.
    if (ZVSU_checkForLocalUpdate(true, true, false) && !m_checkWasCanceled) {
        hideCheckNowSheet();
        ZVSU_showReleaseNotesWindowIfAvailable();
    }
}

bool ZVUpdateManager::ZVSU_checkAndDownloadReleaseNotes()
{
    // No window opens on this path and the display flags stay as they are: a cached update is
    // announced by the notification.
    if (loadCachedUpdateInfo()) {
        platform::NotificationCenter::defaultCenter().postNotification(VersionCheckFinishedNotification, this);
        return true;
    }
    ZVSU_informDelegate_deleteCachedUpdateInfo();
    startInformationCheck();
    return false;
}

bool ZVUpdateManager::ZVSU_workInProgress() const
{
    // A check has two stages, the feed and then the notes, and counts as running during either.
    return (m_updater && m_updater->updateInProgress()) || m_notesRequest;
}

void ZVUpdateManager::startInformationCheck()
{
    // The client is made once and reused. Its settings are passed again for each check, so a
    // changed feed address or time limit counts from the next one, and they must all be in place
    // before the last call.
    if (!m_updater)
        m_updater = std::make_unique<ZVUpdateClient>();
    m_updater->setAutomaticallyChecksForUpdates(false);
    m_updater->setAutomaticallyDownloadsUpdates(false);
    m_updater->setDelegate(this);
    m_updater->setFeedURL(QUrl(updatesURLString()));
    m_updater->setRunningVersion(fullVersionString());
    m_updater->setTimeLimit(m_feedTimeLimit);
    m_updater->checkForUpdateInformation();
}

// The cache.

bool ZVUpdateManager::loadCachedUpdateInfo()
{
    const QVariant stored = defaults().objectForKey(CachedUpdateInfoKey);
    // A stored value of another type is treated as an empty map, which then fails the test for
    // well-formed entries.
    const QVariantMap info = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    const QVariant version = info.value(QStringLiteral("VERSION"));
    const QVariant fullVersion = info.value(QStringLiteral("FULLVERSION"));
    const QVariant date = info.value(QStringLiteral("DATE"));
    const std::optional<qint32> lines = int32Value(info.value(QStringLiteral("LINESCOUNT")));
    const QVariant notes = info.value(QStringLiteral("ARCHIVEDATA"));
    // The types are tested before any conversion, since QVariant would quietly turn a wrong type
    // into an empty or zero value.
    const bool wellFormed = version.typeId() == QMetaType::QString && fullVersion.typeId() == QMetaType::QString
        && date.typeId() == QMetaType::QDateTime && lines && notes.typeId() == QMetaType::QByteArray;
    // A single entry that is missing or of the wrong type discards the whole cache; the members
    // have not been touched yet.
    if (!wellFormed) {
        ZVSU_informDelegate_deleteCachedUpdateInfo();
        return false;
    }
    m_releaseNotesData = notes.toByteArray();
    m_newVersionString = version.toString();
    m_releaseDate = date.toDateTime();
    m_releaseLines = *lines;
    // The one optional entry: when it is missing the string is empty, and zvsu_installUpdate opens
    // the download page instead.
    m_downloadURL = info.value(QStringLiteral("DOWNLOADURL")).toString();
    // Compared again on each load, because the program may have been updated since the entry was
    // stored: a cached 2.1 is worthless once 2.1 is running.
    const bool newer = ZVUpdateClient::compareVersions(fullVersion.toString(), fullVersionString()) > 0;
    if (!newer) {
        clearKnownUpdate();
        ZVSU_informDelegate_deleteCachedUpdateInfo();
    }
    // Entries of the right type can still be useless, such as empty notes or a line count of 0.
    // Deleting twice does no harm, as the second call finds no key and returns.
    if (m_releaseNotesData.isEmpty() || m_newVersionString.isEmpty() || !m_releaseDate.isValid()
        || m_releaseLines <= 0 || !newer) {
        ZVSU_informDelegate_deleteCachedUpdateInfo();
        return false;
    }
    m_releaseDateString = dateText(m_releaseDate);
    // The header needs some date text, so the ISO form stands in when the locale gives none.
    if (m_releaseDateString.isEmpty())
        m_releaseDateString = m_releaseDate.toString(Qt::ISODate);
    // Set only after every test has passed, since this flag is what lets the release-notes window
    // open.
    m_updateIsPending = true;
    return true;
}

void ZVUpdateManager::clearKnownUpdate()
{
    // With the notes empty and the line count 0, ZVSU_showReleaseNotesWindow returns at once, so
    // an outdated update cannot be shown.
    m_releaseNotesData.clear();
    m_newVersionString.clear();
    m_releaseDate = {};
    m_releaseLines = 0;
    m_downloadURL.clear();
}

void ZVUpdateManager::ZVSU_informDelegate_deleteCachedUpdateInfo()
{
    // Callers need not know whether anything is stored; without the key the defaults are neither
    // changed nor written.
    if (!defaults().hasValueForKey(CachedUpdateInfoKey))
        return;
    defaults().removeObjectForKey(CachedUpdateInfoKey);
    defaults().synchronize();
}

// The client's callbacks.

void ZVUpdateManager::updaterDidFindValidUpdate(const ZVUpdateItem& item)
{
    // Notes and request of an earlier find are dropped first, so that old notes are not paired
    // with the new item.
    m_releaseNotesData.clear();
    delete m_notesRequest.data();
    const QUrl address(item.releaseNotesURL);
    // Without a usable notes address the find takes the same path with empty notes, for which
    // cacheFoundUpdate stores nothing.
    if (item.releaseNotesURL.isEmpty() || !address.isValid()) {
        cacheFoundUpdate(item, {});
        return;
    }
    // The callback keeps its own copy of the item, because the reference passed in need not
    // outlive this call.
    m_notesRequest = platform::HTTPRequest::get(
        address, m_releaseNotesTimeLimit,
        [this, item](const platform::HTTPRequest::Response& response) {
            // Cleared before the next step, which may run a modal window, so ZVSU_workInProgress()
            // no longer counts this request.
            m_notesRequest = nullptr;
            // A failed fetch is turned into empty notes and raises no error alert.
            cacheFoundUpdate(item, response.error.isNull() ? response.body : QByteArray());
        },
        this);
}

void ZVUpdateManager::cacheFoundUpdate(const ZVUpdateItem& item, const QByteArray& notes)
{
    m_releaseNotesData = notes;
    // These are the demands loadCachedUpdateInfo makes on the content, so an update is stored only
    // when it could be shown again later.
    if (!notes.isEmpty() && !item.displayVersionString.isEmpty() && item.date.isValid()
        && !item.versionString.isEmpty() && item.releaseNotesLinesCount >= 1) {
        const QDateTime date(item.date, QTime(0, 0), Qt::UTC);
        // Mind the keys: VERSION holds the display version for the window's header, FULLVERSION
        // the one used for comparing.
        QVariantMap info{{QStringLiteral("VERSION"), item.displayVersionString},
                         {QStringLiteral("FULLVERSION"), item.versionString},
                         {QStringLiteral("DATE"), date},
                         {QStringLiteral("LINESCOUNT"), item.releaseNotesLinesCount},
                         {QStringLiteral("ARCHIVEDATA"), notes}};
        if (!item.downloadURL.isEmpty())
            info.insert(QStringLiteral("DOWNLOADURL"), item.downloadURL);
        // The members get the same values a load from the cache would give them, so the window can
        // open without reading the entry back.
        m_newVersionString = item.displayVersionString;
        m_releaseDate = date;
        m_releaseLines = item.releaseNotesLinesCount;
        m_downloadURL = item.downloadURL;
        m_releaseDateString = dateText(date);
        defaults().setObject(info, CachedUpdateInfoKey);
        defaults().synchronize();
        m_updateIsPending = true;
    }
    // Only a check started from the Preferences goes on to the window, and its sheet is hidden
    // before the modal run begins. For other checks the update stays pending and cached.
    if (ZVSU_updateIsWaiting() && m_launchedFromPreferences && !m_checkWasCanceled) {
        hideCheckNowSheet();
        m_showErrorAlerts = true;
        ZVSU_showReleaseNotesWindowIfAvailable();
    }
}

void ZVUpdateManager::updaterDidNotFindUpdate()
{
    // The button comes back after any check, while the message is only for a user who asked from
    // the Preferences.
    setCheckNowButtonEnabled(true);
    if (m_launchedFromPreferences && !m_checkWasCanceled) {
        hideCheckNowSheet();
        ZVSU_showUpToDateWindow();
    }
}

void ZVUpdateManager::updaterAbortUpdateWithError(const platform::Error& error)
{
    ZVSU_Inform_abortUpdateWithError(error);
}

void ZVUpdateManager::ZVSU_Inform_abortUpdateWithError(const platform::Error& error)
{
    // After an error the cache is gone too, so the next check cannot be answered from it.
    ZVSU_informDelegate_deleteCachedUpdateInfo();
    if (m_launchedFromPreferences)
        hideCheckNowSheet();
    setCheckNowButtonEnabled(true);
    // An alert still open from an earlier error is ended before its text changes and it is run
    // again.
    if (m_alertWindow && m_alertWindow->isVisible())
        endModal(m_alertWindow.get());
    // Checks that may not show alerts stop here, after the cache, sheet and button have been dealt
    // with.
    if (!m_showErrorAlerts)
        return;
    // Called for its effect: it builds the window on first use and with it the two labels filled
    // below.
    alertWindow();
    m_alertTitle->setText(ZVLocalizedString("Update Error"));
    QString message = localizedErrorDescription(error);
    if (message.isEmpty())
        message = ZVLocalizedString("An unknown error occurred while updating. Please try again later.");
    m_alertMessage->setText(message);
    centerAndRunModal(m_alertWindow.get());
}

QString ZVUpdateManager::localizedErrorDescription(const platform::Error& error)
{
    static const std::pair<int, const char*> texts[] = {
        {1000, "An error occurred while parsing the update feed."},
        {1002, "An error occurred in retrieving update information. Please try again later."},
        {1003, "Zanvora can't be updated when it's running from a read-only volume like a disk image or an optical "
               "drive. Move Zanvora to your Applications folder, relaunch it from there, and try again."},
        {2000, "Can't make a temporary directory for the update download."},
        {3000, "An error occurred while extracting the archive. Please try again later."},
        {3001, "The update is improperly signed."},
        {4000, "An error occurred while updating. Please try again later."},
        {4001, "An error occurred while copying files."},
        {4002, "Couldn't find an appropriate update in the downloaded package."},
        {4003, "Couldn't find Apple's installer tool!"},
        {4004, "An error occurred while downloading the update. Please try again later."},
        {4005, "An error occurred while installing the update. Please try again later."},
    };
    // The codes mean something only within this domain; 1002 from another one gets the general
    // text. So does a code without a row, such as ZVSUErrorNoVersionInfo (1001).
    if (error.domain() == ZVSUErrorDomain) {
        for (const auto& [code, text] : texts) {
            if (code == error.code())
                return platform::localizedString(text);
        }
    }
    return ZVLocalizedString("An unknown error occurred while updating. Please try again later.");
}

// Windows.

void ZVUpdateManager::ZVSU_showReleaseNotesWindowIfAvailable()
{
    // The flag is cleared when the window is shown, so one find opens it once, until a load or a
    // new find sets the flag again.
    if (!m_updateIsPending)
        return;
    ZVSU_showReleaseNotesWindow();
}

void ZVUpdateManager::ZVSU_showReleaseNotesWindow()
{
    if (m_releaseNotesData.isEmpty() || m_releaseLines <= 0)
        return;
    m_updateIsPending = false;
    ZVSU_StatusAlertPanel* window = releaseNotesWindow();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is no limit, and the height follows from the line count alone.
    const int available = screen ? screen->availableGeometry().height() : std::numeric_limits<int>::max();
    platform::Rect frame = window->frame();
    frame.size.height = releaseNotesWindowHeight(m_releaseLines, available);
    window->setFrame(frame, false);
    // The views have fixed positions worked out from the window's size, so they must be placed
    // again after the frame changes.
    layOutReleaseNotesWindow();
    // Read again at each showing, since the setting can change while the window is kept.
    m_notifyMeButton->setState(defaults().boolForKey(CheckOnStartupKey) ? ZVOnState : ZVOffState);
    m_versionField->setText(releaseNotesHeader(m_newVersionString, m_releaseDateString));
    // Notes that cannot be loaded are dropped from the cache, and the window is not run.
    if (!m_releaseNotesView->loadReleaseNotes(m_releaseNotesData)) {
        ZVSU_informDelegate_deleteCachedUpdateInfo();
        return;
    }
    centerAndRunModal(window);
}

int ZVUpdateManager::releaseNotesWindowHeight(int lines, int availableHeight)
{
    // Three lines give 80 * 3 + 147 = 387. Twelve give 1107, cut to 1050 on a screen with 1050
    // available. The 64-bit product keeps a huge line count from overflowing before the cut.
    const qint64 height = 80 * qint64(lines) + 147;
    return int(std::min<qint64>(height, availableHeight));
}

QString ZVUpdateManager::releaseNotesHeader(const QString& version, const QString& dateString)
{
    // The marks are filled in after translation, so a translated text may place them in any order.
    QString header = ZVLocalizedString("Version <<ZVVERSION>> released on <<DATE>> is a free update and features:");
    header.replace(QStringLiteral("<<ZVVERSION>>"), version);
    header.replace(QStringLiteral("<<DATE>>"), dateString);
    return header;
}

void ZVUpdateManager::ZVSU_showUpToDateWindow() { ZVSU_Inform_showUpToDateAlertWithVersion(displayVersionString()); }

void ZVUpdateManager::ZVSU_Inform_showUpToDateAlertWithVersion(const QString& version)
{
    // Builds the window and its message label on first use; a run still open is then ended before
    // the text changes.
    upToDateWindow();
    if (m_upToDateWindow->isVisible())
        endModal(m_upToDateWindow.get());
    m_upToDateMessage->setText(ZVLocalizedString("Zanvora %@ is currently the newest version available.")
                                   .replace(QStringLiteral("%@"), version));
    centerAndRunModal(m_upToDateWindow.get());
}

// Actions.

void ZVUpdateManager::zvsu_installUpdate()
{
    m_showErrorAlerts = true;
    // The modal run ends before the browser is asked to open a page. Nothing is installed from
    // here.
    endModal(releaseNotesWindow());
    const QUrl page(m_downloadURL);
    // The address comes from the feed or the cache, so it is used only with an accepted scheme; an
    // empty or other one leads to the download page.
    if (opensInBrowser(page))
        ZVApplicationDelegate::openURLInBrowser(page);
    else
        ZVApplicationDelegate::openURLInBrowser(ZVApplicationDelegate::webPageURL(QStringLiteral("/download/")));
}

void ZVUpdateManager::zvsu_remindMeLater()
{
    // The cached update is left in place, so a later check can offer it again without asking the
    // server.
    setCheckNowButtonEnabled(true);
    endModal(releaseNotesWindow());
}

void ZVUpdateManager::zvsu_notifyMeChanged()
{
    // Saved at the click, not when the window closes, under the key the window reads when it is
    // next shown.
    defaults().setBool(notifyMeButton()->state() == ZVOnState, CheckOnStartupKey);
    defaults().synchronize();
}

void ZVUpdateManager::zvsu_alert_closeAction()
{
    // Tests the member rather than calling alertWindow(), which would build a window just to close
    // it.
    if (m_alertWindow && m_alertWindow->isVisible())
        endModal(m_alertWindow.get());
}

void ZVUpdateManager::ZVSU_up2date_closeAction()
{
    if (m_upToDateWindow && m_upToDateWindow->isVisible())
        endModal(m_upToDateWindow.get());
}

void ZVUpdateManager::releaseNotesLinkActivated(const QUrl& url)
{
    if (opensInBrowser(url)) {
        ZVApplicationDelegate::openURLInBrowser(url);
        return;
    }
    // A user name or password inside the link is removed before it reaches the log.
    ZV_LOG(QStringLiteral("A release-notes link that is not http, https or mailto is ignored: %1")
               .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

// Calls into the Preferences, through the application delegate when there is one.

void ZVUpdateManager::hideCheckNowSheet() { ZVPreferencesController::sharedInstance().ZVSU_HideCheckNowSheet(); }

void ZVUpdateManager::setCheckNowButtonEnabled(bool enabled)
{
    // Without an application delegate there is no button to reach, and the call does nothing.
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->ZVSU_setPreferencesCheckNowButtonEnabled(enabled);
}

// Modal runs.

void ZVUpdateManager::centerAndRunModal(ZVSU_StatusAlertPanel* window)
{
    // Centred in the area left free by docks and menu bars: 640 wide in 1920 starts (1920 - 640) /
    // 2 = 640 from its left edge. Without a screen the frame stays as it is.
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        platform::Rect frame = window->frame();
        frame.origin.x = available.x() + (available.width() - frame.size.width) / 2;
        frame.origin.y = available.y() + (available.height() - frame.size.height) / 2;
        window->setFrame(frame, false);
    }
    window->makeKeyAndOrderFront();
    // Without an application object the window is still shown, only not modally.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->runModalForWindow(window);
}

void ZVUpdateManager::endModal(ZVSU_StatusAlertPanel* window)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Stops the modal run only when it belongs to this window, so closing one window cannot end
    // the run of another. The window is hidden in either case.
    if (application && application->modalWindow() == window)
        application->stopModal();
    window->orderOut();
}

// The windows.

ZVSU_StatusAlertPanel* ZVUpdateManager::releaseNotesWindow()
{
    if (!m_releaseNotesWindow)
        makeReleaseNotesWindow();
    return m_releaseNotesWindow.get();
}

void ZVUpdateManager::makeReleaseNotesWindow()
{
    // The height for three lines, 387, is only a start; the real one is set before each showing.
    // The limit of 10000 does not come into play.
    m_releaseNotesWindow = std::make_unique<ZVSU_StatusAlertPanel>(
        platform::Rect(0, 0, kReleaseNotesWidth, releaseNotesWindowHeight(3, 10000)), UmbraTitledWindowMask);
    m_releaseNotesWindow->setObjectName(QStringLiteral("ReleaseNotes"));
    m_releaseNotesWindow->setTitle(ZVLocalizedString("Software Update"));
    QWidget* view = m_releaseNotesWindow->contentView();
    // The views are children of the content view, so Qt deletes them with the window; the members
    // only point at them. Empty positions are filled in by layOutReleaseNotesWindow.
    m_versionField = whiteLabel(view, {}, true);
    m_releaseNotesView = new ZVSU_WebView(view);
    connect(m_releaseNotesView, &ZVSU_WebView::linkActivated, this, &ZVUpdateManager::releaseNotesLinkActivated);
    m_notifyMeButton = UmbraCheckBox::checkBoxWithTitle(ZVLocalizedString("Check for updates at start-up"), view,
                                                         QRect(20, 0, 240, 18));
    m_notifyMeButton->setAction([this](QWidget*) { zvsu_notifyMeChanged(); });
    m_remindMeLaterButton = pushButton(ZVLocalizedString("Remind Me Later"), view, QRect(0, 0, 130, 20),
                                       [this] { zvsu_remindMeLater(); });
    m_installButton = pushButton(ZVLocalizedString("Install"), view, QRect(0, 0, 100, 20),
                                 [this] { zvsu_installUpdate(); });
    layOutReleaseNotesWindow();
}

// The header on top, the buttons at the bottom, the notes in between.
void ZVUpdateManager::layOutReleaseNotesWindow()
{
    const int width = m_releaseNotesWindow->width();
    const int height = m_releaseNotesWindow->height();
    m_versionField->setGeometry(20, 34, width - 40, 36);
    // The notes get what the 76 above and 52 below leave: 387 - 76 - 52 = 259. A very low window
    // gives 0 rather than a negative height.
    m_releaseNotesView->setGeometry(20, 76, width - 40, std::max(0, height - 76 - 52));
    m_notifyMeButton->setGeometry(20, height - 36, 240, 18);
    m_installButton->setGeometry(width - 20 - 100, height - 38, 100, 20);
    // Placed leftwards from the Install button: in a width of 640 that one starts at 520, and this
    // one at 520 - 12 - 130 = 378.
    m_remindMeLaterButton->setGeometry(width - 20 - 100 - 12 - 130, height - 38, 130, 20);
}

ZVSU_StatusAlertPanel* ZVUpdateManager::upToDateWindow()
{
    if (!m_upToDateWindow) {
        m_upToDateWindow = std::make_unique<ZVSU_StatusAlertPanel>(
            platform::Rect(0, 0, kAlertWidth, kAlertHeight), UmbraTitledWindowMask);
        m_upToDateWindow->setObjectName(QStringLiteral("UpToDate"));
        m_upToDateWindow->setTitle(ZVLocalizedString("Software Update"));
        QWidget* view = m_upToDateWindow->contentView();
        m_upToDateMessage = whiteLabel(view, QRect(20, 40, kAlertWidth - 40, 40));
        // No member keeps this button: its parent view owns it, and the Return key triggers it as
        // well.
        pushButton(ZVLocalizedString("OK"), view, QRect(kAlertWidth - 20 - 84, kAlertHeight - 36, 84, 20),
                   [this] { ZVSU_up2date_closeAction(); })
            ->setKeyEquivalent(QStringLiteral("\r"));
    }
    return m_upToDateWindow.get();
}

ZVSU_StatusAlertPanel* ZVUpdateManager::alertWindow()
{
    if (!m_alertWindow) {
        // The panel is 20 higher than the up-to-date one to make room for a title. Its button sits
        // at 130 - 16 = 114, which is again 36 above the bottom edge of 150.
        m_alertWindow = std::make_unique<ZVSU_StatusAlertPanel>(platform::Rect(0, 0, kAlertWidth, kAlertHeight + 20),
                                                                UmbraTitledWindowMask);
        m_alertWindow->setObjectName(QStringLiteral("UpdateError"));
        QWidget* view = m_alertWindow->contentView();
        m_alertTitle = whiteLabel(view, QRect(20, 34, kAlertWidth - 40, 18), true);
        m_alertMessage = whiteLabel(view, QRect(20, 58, kAlertWidth - 40, 48));
        pushButton(ZVLocalizedString("OK"), view, QRect(kAlertWidth - 20 - 84, kAlertHeight - 16, 84, 20),
                   [this] { zvsu_alert_closeAction(); })
            ->setKeyEquivalent(QStringLiteral("\r"));
    }
    return m_alertWindow.get();
}

// In these accessors the call before the comma runs first and builds the window if needed, which
// sets the pointer returned after it. Read directly, the member would be unset until the first
// showing.
ZVSU_WebView* ZVUpdateManager::releaseNotesView() { return releaseNotesWindow(), m_releaseNotesView; }
QLabel* ZVUpdateManager::versionField() { return releaseNotesWindow(), m_versionField; }
UmbraCheckBox* ZVUpdateManager::notifyMeButton() { return releaseNotesWindow(), m_notifyMeButton; }
UmbraButton* ZVUpdateManager::installButton() { return releaseNotesWindow(), m_installButton; }
UmbraButton* ZVUpdateManager::remindMeLaterButton() { return releaseNotesWindow(), m_remindMeLaterButton; }
QLabel* ZVUpdateManager::upToDateMessage() { return upToDateWindow(), m_upToDateMessage; }
QLabel* ZVUpdateManager::alertMessage() { return alertWindow(), m_alertMessage; }
