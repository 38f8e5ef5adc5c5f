/*
 * Answers the application's calls from launch to quit. A file-open request sets a flag that the
 * launch steps read later, so it suppresses the welcome window and the palette animation. The
 * launch first decides on a modal greeting, then loads the presets, then runs the server check if
 * the earlier local check left it wanted. The quit asks unedited documents about unfinished
 * operations; when one of them lets it go on, the pending quit is refused and a new one is started
 * from a timer. The shared application and the document controller may be absent, so their
 * pointers are tested before use.
 */
#include "app/ZVApplicationDelegate.h"

#include "app/ZVDocumentController.h"
#include "app/ZVPalettesController.h"
#include "app/ZVShellServices.h"
#include "app/ZVWelcomeController.h"
#include "app/ZVUpdateManager.h"
#include "document/ZVDocument.h"
#include "model/ZVUndoStoreManager.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

namespace {

// The class is matched by its exact meta-object name, so a subclass of the welcome controller
// would not count. A null delegate answers false.
bool isWelcomeController(const QObject* delegate)
{
    return delegate && qstrcmp(delegate->metaObject()->className(), "ZVWelcomeController") == 0;
}

bool welcomeWindowRunsModally(ZVApplication& application)
{
    QWidget* modal = application.modalWindow();
    return modal && isWelcomeController(ZVApplication::delegateForWindow(modal));
}

// The undo store's alerts and errors, shown to the person.
class ApplicationUndoStoreAlertPresenter : public ZVUndoStoreAlertPresenter {
public:
    void runAlert(const QString& title, const QString& message, const QString& button) override
    {
        platform::runDocumentAlert({title, message, {button}, nullptr});
    }
    // Prefers the document controller and falls back to the application; with neither, the error
    // is dropped.
    void presentError(const platform::Error& error) override
    {
        if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController())
            controller->presentError(error);
        else if (ZVApplication* application = ZVApplication::sharedApplication())
            application->presentError(error);
    }
};

bool checksOnStartup()
{
    return platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ZVSU_checkOnStartup"));
}

void cleanUpUndoStore()
{
    ZVUndoStoreManager::flushUndoFolder();
    ZVUndoStoreManager::removeLeftoverUndoFolders();
}

ZVApplicationDelegate::UndoStoreCleanup& undoStoreCleanup()
{
    static ZVApplicationDelegate::UndoStoreCleanup cleanup = cleanUpUndoStore;
    return cleanup;
}

} // namespace

ZVApplicationDelegate::ZVApplicationDelegate() : m_updateManager(std::make_unique<ZVUpdateManager>())
{
    // The record of the last filter starts empty (fields above).
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->setDelegate(this);
}

ZVApplicationDelegate::~ZVApplicationDelegate()
{
    // The observer's lambda captures this, so the registration must go before the object does;
    // otherwise a later quit notification would call into a destroyed delegate.
    platform::NotificationCenter::defaultCenter().removeObserver(m_needToQuitObserver);
    ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->delegate() == this)
        application->setDelegate(nullptr);
}

// Launch.

void ZVApplicationDelegate::applicationWillFinishLaunching(QMenu* filtersMenu)
{
    // Dropping the old registration first keeps a second call from leaving two observers, of which
    // the destructor could remove only the last, since one id is stored.
    platform::NotificationCenter::defaultCenter().removeObserver(m_needToQuitObserver);
    m_needToQuitObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ApplicationNeedToQuitNotification, nullptr,
        [this](const platform::Notification& notification) { processZVnotifications(notification.name); });
    if (filtersMenu)
        ZVShellService<ZVShellFilters>::shared().becomeDelegateOfFiltersMenu(filtersMenu);
    // The undo store tells the person about a full disk and lost pixels.
    static const auto presenter = std::make_shared<ApplicationUndoStoreAlertPresenter>();
    ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(presenter);
}

std::optional<bool> ZVApplicationDelegate::applicationOpenFiles(const QStringList& paths)
{
    m_openedByFileOpenRequest = true;
    ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->modalWindow()) {
        if (!welcomeWindowRunsModally(*application))
            return std::nullopt;
        if (ZVWelcomeController* welcome = ZVWelcomeController::runningModally())
            welcome->closeModal();
    }

    ZVDocumentController* documents = ZVDocumentController::sharedDocumentController();
    // Read once before the loop, so the key applies to the whole batch: holding Option (Alt) turns
    // off making new collections for imported brushes and gradients.
    const bool createNewCollections = !optionKeyIsDown();
    bool allOpened = true;
    for (const QString& path : paths) {
        // Endings are compared without regard to case and without the dot, so a.zvb and A.ZVB both
        // go to the brush import. A path that matches none of the four endings is opened as a
        // document.
        const QString lower = path.toLower();
        bool opened = false;
        if (lower.endsWith(QLatin1String("zvb"))) {
            opened = ZVShellService<ZVShellBrushes>::shared().importBrushesFromFile(path, 9999, createNewCollections);
            if (opened)
                ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::BrushesPalette);
        } else if (lower.endsWith(QLatin1String("abr"))) {
            opened = ZVShellService<ZVShellBrushes>::shared().importPhotoshopBrushesFromFile(path, 10000, false,
                                                                                              createNewCollections);
            if (opened)
                ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::BrushesPalette);
        } else if (lower.endsWith(QLatin1String("zvg"))) {
            opened = ZVShellService<ZVShellGradientLibrary>::shared().importGradientsFromFile(path, 9999,
                                                                                              createNewCollections);
            if (opened)
                ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::GradientsPalette);
        } else if (path.toUpper().endsWith(QLatin1String("ZVIP"))) {
            if (documents) {
                // The presets are loaded before the file's own preset is added, because a
                // file-open request can come before applicationDidFinishLaunching makes the same
                // call.
                documents->presets_configureAndLoadPresets();
                opened = documents->presets_loadPresetFromFile(path);
            }
        } else if (documents) {
            // An empty error domain means that nothing was reported, so such a failure is not
            // shown to the person, though it still makes the result false.
            platform::Error error;
            opened = documents->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, &error) != nullptr;
            // A file whose pages each opened as a document of their own did open.
            if (!opened && error.domain() == ZVOpenSaveErrorDomain && error.code() == ZVOSOpenedInNewDocumentsError)
                opened = true;
            else if (!opened && !error.domain().isEmpty())
                documents->presentError(error);
        }
        // One failure makes the total false for good, yet the remaining files are still tried:
        // true, false, true gives false with all three handled. An empty list answers true.
        allOpened = allOpened && opened;
    }
    return allOpened;
}

void ZVApplicationDelegate::applicationDidFinishLaunching()
{
    // Must come first, because it also runs the local update check that sets the flag tested
    // below. Palettes are shown here only when no modal greeting was chosen, and without animation
    // after a file-open request.
    if (!presentModalAtApplicationDidFinishLaunch())
        ZVPalettesController::sharedPalettesController()->showPalettesAnimated(!m_openedByFileOpenRequest);
    if (ZVDocumentController* documents = ZVDocumentController::sharedDocumentController())
        documents->presets_configureAndLoadPresets();
    if (m_ZVSU_needRunServerCheck) {
        m_updateManager->ZVSU_checkForLocalUpdate(false, true, true);
        m_ZVSU_needRunServerCheck = false;
    }
    // The colour panel shows no opacity control.
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    if (palettes->windowForPalette(ZVPalettesController::ColorPalette)) {
        if (auto* panel = qobject_cast<QColorDialog*>(palettes->sharedColorPanel()))
            panel->setOption(QColorDialog::ShowAlphaChannel, false);
    }
}

// The order sets the priority: a file-open request beats a waiting update, and that beats the
// welcome window. The update check runs even when files were opened, since the caller needs its
// flag. A true answer tells the caller not to show the palettes.
bool ZVApplicationDelegate::presentModalAtApplicationDidFinishLaunch()
{
    ZVSU_checkForUpdates();
    if (m_openedByFileOpenRequest)
        return false;
    if (m_updateManager->ZVSU_updateIsWaiting()) {
        if (checksOnStartup() && m_updateManager->ZVSU_updateIsWaiting())
            m_updateManager->ZVSU_showReleaseNotesWindowIfAvailable();
        return true;
    }
    if (showWelcomeWindow()) {
        ZVWelcomeController::sharedInstance()->showWelcomeScreen();
        return true;
    }
    return false;
}

bool ZVApplicationDelegate::showWelcomeWindow() const
{
    // A launch that restored windows skips the welcome window whatever the preference says; this
    // is looked at only where isLionOrLater answers true.
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (ZVApplication::isLionOrLater() && application && application->didApplicationPerformWindowRestoration())
        return false;
    return !platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("dontShowWelcomeScreen"));
}

void ZVApplicationDelegate::ZVSU_checkForUpdates()
{
    // Cleared first so that an earlier wish does not survive. A server check is wanted only when
    // startup checks are on and the local check answers false.
    m_ZVSU_needRunServerCheck = false;
    if (checksOnStartup() && !m_updateManager->ZVSU_checkForLocalUpdate(true, false, true))
        m_ZVSU_needRunServerCheck = true;
}

bool ZVApplicationDelegate::optionKeyIsDown()
{
    // queryKeyboardModifiers asks the platform for the keys held now; keyboardModifiers would give
    // the state as of the last event Qt handled, which can be stale when a file-open request
    // arrives.
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

// Activation.

void ZVApplicationDelegate::applicationWillResignActive()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Recorded before the switch, because afterwards isFullScreen would no longer tell. A true
    // flag also means the application pointer is not null in the call below.
    m_wasInFullScreenBeforeResignActive = application && application->isFullScreen();
    if (m_wasInFullScreenBeforeResignActive)
        application->switchFullScreenMode();
}

void ZVApplicationDelegate::applicationWillBecomeActive()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // The same call enters and leaves full screen, so it is made only when full screen is off now
    // and was on before.
    if (application && m_wasInFullScreenBeforeResignActive && !application->isFullScreen())
        application->switchFullScreenMode();
}

void ZVApplicationDelegate::applicationDidBecomeActive()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->isFullScreen())
        ZVShellService<ZVShellWindows>::shared().setRulersNeedDisplay();
}

void ZVApplicationDelegate::applicationWillUnhide()
{
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
}

// Quit.

ZVApplication::TerminateReply ZVApplicationDelegate::applicationShouldTerminate()
{
    ZVDocumentController* documents = ZVDocumentController::sharedDocumentController();
    if (!documents)
        return ZVApplication::TerminateReply::Now;
    // A copy: answering may close documents.
    const std::vector<std::shared_ptr<platform::Document>> list = documents->documents();
    for (const std::shared_ptr<platform::Document>& each : list) {
        auto* document = dynamic_cast<ZVDocument*>(each.get());
        // Edited documents are passed over here, as are documents of another class; only unedited
        // ones are asked about an unfinished operation.
        if (!document || document->isDocumentEdited())
            continue;
        const ZVDocumentWindowController* controller = document->mainWindowController();
        const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
        ZVDocumentViewInterfaceController* interface = view ? view->viewInterfaceController() : nullptr;
        if (!interface)
            continue;
        // The operation's alert answers the quit itself: after Apply the
        // document's new changes are asked about by the restarted quit.
        QPointer<ZVApplicationDelegate> self(this);
        // The selectors can run after this function has returned, so they hold the guarded pointer
        // and do nothing if the delegate is gone by then.
        ZVDocumentCloseInfo info;
        info.document = document;
        info.delegate = this;
        info.closeSelector = [self](const ZVDocumentCloseInfo& asked) {
            if (self)
                self->documentWantsToContinueQuit(asked.document);
        };
        info.cancelSelector = [self](const ZVDocumentCloseInfo& asked) {
            if (self)
                self->documentWantsToCancelQuit(asked.document);
        };
        // A true answer means that this document has taken the question on. Later then leaves the
        // quit pending until one of the selectors replies, and the documents further down the list
        // are reached when the quit starts again.
        if (interface->canCloseDocumentWithInfo(info))
            return ZVApplication::TerminateReply::Later;
    }
    return ZVApplication::TerminateReply::Now;
}

void ZVApplicationDelegate::documentWantsToCancelQuit(ZVDocument*)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->replyToApplicationShouldTerminate(false);
}

void ZVApplicationDelegate::documentWantsToContinueQuit(ZVDocument*)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    // The pending quit is answered with no and a new one is queued, so that
    // applicationShouldTerminate walks the whole document list again.
    application->replyToApplicationShouldTerminate(false);
    // The quit runs again from the start, with the operation finished.
    delete m_queuedTerminate;
    // A delay of 0 lets the current call stack unwind before terminate runs. As an older timer was
    // deleted just above, several answers in a row lead to one quit.
    m_queuedTerminate = new QTimer(this);
    m_queuedTerminate->setSingleShot(true);
    connect(m_queuedTerminate, &QTimer::timeout, this, [this] {
        // deleteLater rather than delete, since the timer is still emitting the signal that runs
        // this lambda.
        m_queuedTerminate->deleteLater();
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->terminate();
    });
    m_queuedTerminate->start(0);
}

void ZVApplicationDelegate::applicationWillTerminate()
{
    if (ZVPalettesController::exists())
        ZVPalettesController::sharedPalettesController()->savePalettesDefaults();
    ZVShellService<ZVShellColors>::shared().save();
    ZVShellService<ZVShellBrushes>::shared().saveBrushes();
    ZVShellService<ZVShellTools>::shared().saveCurrentSelectedTabSettings();
    ZVShellService<ZVShellSharing>::shared().applicationWillTerminate();
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->setLastDocumentKeyWindow(nullptr);
    undoStoreCleanup()();
    ZVShellService<ZVShellTools>::shared().TT_saveLastTypingAttributes();
    if (ZVDocumentController* documents = ZVDocumentController::sharedDocumentController())
        documents->saveAs_export_saveValuesToUserDefaults();
}

ZVApplicationDelegate::UndoStoreCleanup ZVApplicationDelegate::setUndoStoreCleanupForTesting(UndoStoreCleanup cleanup)
{
    // An empty function puts the real clean-up back, so the stored one can be called at quit
    // without a test.
    return std::exchange(undoStoreCleanup(), cleanup ? std::move(cleanup) : UndoStoreCleanup(cleanUpUndoStore));
}

void ZVApplicationDelegate::processZVnotifications(const QString& name)
{
    if (name != ApplicationNeedToQuitNotification)
        return;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->terminate();
}

// The application-modal alert.

void ZVApplicationDelegate::showAlertModalWithMessage(const QString& message, const QString& title)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->runAlertModalWithMessage(message, title);
}
