/*
 * Sets up the editor's process-wide state, takes it down again, and puts its own steps around
 * event delivery. The constructor installs services, observers and default settings; the
 * destructor withdraws the hooks before the members behind them go. Window changes travel as
 * notifications: notify() posts an accepted close, a focus change posts the new key window, and
 * the handlers turn both into a resign notice for the last active document window. That notice
 * leads to a full-screen check at the end of the turn.
 */
#include "app/ZVApplication.h"

#include "app/DefaultSettings.h"
#include "app/RoundFloatValueTransformer.h"
#include "app/ZVApplicationAlertWindow.h"
#include "app/ZVOpenGLInfoProvider.h"
#include "app/ZVPalettesController.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraApplicationServices.h"
#include "platform/GraphicsLimits.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QTabletEvent>
#include <QWindow>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

const QString kDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");
const QString kWillCloseNotification = QStringLiteral("NSWindowWillCloseNotification");
const QString kDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");

std::optional<long> hostMaximumProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_CONF);
    if (count <= 0)
        return std::nullopt;
    return count;
}

// The document window class lives in a later layer; it is recognised by name.
bool isDocumentWindow(const QWidget* window)
{
    // inherits() compares class names up the meta-object chain, so subclasses match too; renaming
    // the class would silently end the match.
    return window && window->inherits("ZVDocumentWindow");
}

} // namespace

// What the dark kit asks of the application.
class ZVApplication::ApplicationServices : public UmbraApplicationServices {
public:
    explicit ApplicationServices(ZVApplication& application) : m_application(application) {}

    bool hasSheet() const override { return m_application.hasSheet(); }
    QWidget* modalWindow() const override { return m_application.modalWindow(); }
    bool infoLabelsAreEnabled() const override { return m_application.infoLabelsAreEnabled(); }
    void setTabFromPreciseNumber(bool fromPreciseNumber) override
    {
        m_application.setTabFromPreciseNumber(fromPreciseNumber);
    }
    void closeWindow(QWidget* window, bool animated) override
    {
        ZVPalettesController::sharedPalettesController()->closeWindow(window, animated);
    }
    QColorDialog* sharedColorDialog() override
    {
        return qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    }
    void showPalette(const QString& name) override { ZVPalettesController::sharedPalettesController()->showPalette(name); }

private:
    ZVApplication& m_application;
};

ZVApplication::ZVApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zanvora"));
    setOrganizationName(QStringLiteral("Zanvora"));
    m_services = std::make_unique<ApplicationServices>(*this);
    UmbraApplicationServices::setShared(m_services.get());
    // The layers below ask for the texture limit; the probe answers on first use.
    platform::GraphicsLimits::setMaxTextureSizeProvider(
        [] { return ZVOpenGLInfoProvider::sharedInstance().maxTextureSize(); });

    platform::ValueTransformer::setValueTransformer(std::make_shared<RoundFloatValueTransformer>(),
                                                    RoundFloatValueTransformer::name);

    m_numberOfCPUs = numberOfCPUsFromHostCount(hostMaximumProcessorCount());

    auto& center = platform::NotificationCenter::defaultCenter();
    m_didBecomeKeyObserver = center.addObserver(kDidBecomeKeyNotification, nullptr,
        [this](const platform::Notification&) { newWindowBecomeKey(activeWindow()); });
    m_willCloseObserver = center.addObserver(kWillCloseNotification, nullptr,
        [this](const platform::Notification& notification) {
            // The object arrives as an untyped pointer, so posters must pass it as a QWidget*; a
            // pointer to another base class would be misread here.
            mainWindowWillClose(static_cast<QWidget*>(const_cast<void*>(notification.object)));
        });
    m_didResignMainObserver = center.addObserver(kDidResignMainNotification, nullptr,
        [this](const platform::Notification&) { mainWindowResigned(); });
    // Key-window changes come from the window system; they reach observers
    // as the same notification the windows post themselves.
    connect(this, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) {
        // A Command release the new key window takes never reaches the move tool.
        ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
        // When focus leaves the application there is no active window; nothing is posted then, and
        // the last active document window stays.
        if (QWidget* window = activeWindow())
            platform::NotificationCenter::defaultCenter().postNotification(kDidBecomeKeyNotification, window);
    });

    // Activation as the window system reports it, told to the delegate.
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The new state is stored before anyone is told, so isActive() is already right inside the
        // delegate's calls, and stays right with no delegate set.
        const Qt::ApplicationState previous = std::exchange(m_applicationState, state);
        if (!m_delegate || previous == state)
            return;
        if (state == Qt::ApplicationActive) {
            if (previous == Qt::ApplicationHidden)
                m_delegate->applicationWillUnhide();
            m_delegate->applicationWillBecomeActive();
            m_delegate->applicationDidBecomeActive();
        } else if (previous == Qt::ApplicationActive) {
            // Only leaving Active counts: going from Active to Inactive to Hidden resigns once, at
            // the first step.
            m_delegate->applicationWillResignActive();
        }
    });

    checkPreferences();
}

ZVApplication::~ZVApplication()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers capture this, so they go first; releasing the windows below could otherwise
    // call back into an object being torn down.
    center.removeObserver(m_didBecomeKeyObserver);
    center.removeObserver(m_willCloseObserver);
    center.removeObserver(m_didResignMainObserver);
    setLastDocumentKeyWindow(nullptr);
    // Windows and the OpenGL context must go while the application object still stands.
    ZVApplicationAlertWindow::releaseSharedAlertWindow();
    ZVPalettesController::releaseSharedPalettesController();
    ZVOpenGLInfoProvider::releaseSharedInstance();
    platform::GraphicsLimits::setMaxTextureSizeProvider({});
    // Members are destroyed after this body, so the shared pointer is cleared while m_services
    // still exists. Until here the windows being released can still ask for it.
    UmbraApplicationServices::setShared(nullptr);
}

ZVApplication* ZVApplication::sharedApplication()
{
    return qobject_cast<ZVApplication*>(QCoreApplication::instance());
}

void ZVApplication::checkPreferences()
{
    writeMissingDefaultSettings(platform::UserDefaults::standardUserDefaults());
}

int ZVApplication::numberOfCPUsFromHostCount(std::optional<long> hostMaximumCount)
{
    // No count, 0 and negative counts give 1; a long beyond the int range is cut to the int
    // maximum before the cast.
    if (!hostMaximumCount || *hostMaximumCount <= 0)
        return 1;
    return static_cast<int>(std::min<long>(*hostMaximumCount, std::numeric_limits<int>::max()));
}

void ZVApplication::terminate()
{
    if (ZVShellBrushes* brushes = ZVShellService<ZVShellBrushes>::installed())
        brushes->closeBrushEditorIfOpened();
    if (QWidget* modal = modalWindow()) {
        const QObject* delegate = delegateForWindow(modal);
        if (delegate && qstrcmp(delegate->metaObject()->className(), "ZVWelcomeController") == 0) {
            // The run is ended before the window is hidden, so it answers Abort; hiding first
            // would let it end as Cancel.
            abortModal();
            modal->hide();
            reviewUnsavedDocuments(0);
        }
        return;
    }
    // Any other nested modal loop must be finished first, too.
    if (platform::RunLoop::isInModalRun())
        return;
    reviewUnsavedDocuments(0);
}

void ZVApplication::performStandardTermination()
{
    closeAllWindows();
    quit();
}

void ZVApplication::setLastDocumentKeyWindow(QWidget* window)
{
    if (m_lastDocumentKeyWindow == window)
        return;
    m_lastDocumentKeyWindow = window;
}

void ZVApplication::restoreLastDocumentKeyWindow()
{
    // The QPointer is empty if the window was deleted meanwhile. It is cleared after use, so a
    // remembered window is brought back once.
    QWidget* window = m_lastDocumentKeyWindow;
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    m_lastDocumentKeyWindow = nullptr;
}

bool ZVApplication::infoLabelsAreEnabled() const
{
    return platform::UserDefaults::standardUserDefaults().boolForKey(
        QStringLiteral("preferences_general_infoLabelsEnabled"));
}

QString ZVApplication::zanvoraApplicationSupportFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path counts as unset: /data gives /data/Zanvora, which is not created here, while
    // a bare data falls through to ~/.local/share/Zanvora.
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return QDir(dataHome).filePath(QStringLiteral("Zanvora"));

    // No data folder named: make the usual one; failures show up when a
    // feature writes its file there.
    const QString fallback = QDir::home().filePath(QStringLiteral(".local/share"));
    QDir().mkpath(fallback);
    const QString folder = QDir(fallback).filePath(QStringLiteral("Zanvora"));
    QDir().mkpath(folder);
    return folder;
}

bool ZVApplication::notify(QObject* receiver, QEvent* event)
{
    // Comes before the other steps so that a dropped event does not become the current event or
    // reach the canvas; true reports it as handled.
    if (shouldDropDuringModalRun(receiver, event))
        return true;
    // Qt sends tablet proximity to the application object, not to a widget, so it is passed to the
    // canvas by hand and then delivered as usual below.
    if (receiver == this
        && (event->type() == QEvent::TabletEnterProximity || event->type() == QEvent::TabletLeaveProximity))
        handTabletProximityToCanvas(*static_cast<QTabletEvent*>(event));
    if (receiver->isWidgetType() && isSeenFirst(event->type())) {
        // Kept on the stack because a handler may run a nested event loop that comes back here;
        // the outer event is put back afterwards.
        const CurrentEvent previous = m_currentEvent;
        // FlagsChangedEvent derives from plain QEvent, so the cast to QInputEvent would be
        // invalid; it keeps the earlier time. Input time stamps are in milliseconds: 2500 becomes
        // 2.5 seconds.
        const bool isInput = event->type() != FlagsChangedEvent::eventType();
        const double timestamp =
            isInput ? double(static_cast<const QInputEvent*>(event)->timestamp()) / 1000.0 : previous.timestamp;
        m_currentEvent = {event, eventKindOf(event), timestamp, static_cast<QWidget*>(receiver)};
        const bool result = sendEvent(static_cast<QWidget*>(receiver), event);
        m_currentEvent = previous;
        return result;
    }
    const bool result = QApplication::notify(receiver, event);
    // Only after delivery is it known whether the close was accepted; a refused close, or that of
    // a child widget, posts nothing.
    if (event->type() == QEvent::Close && event->isAccepted()) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget && widget->isWindow())
            platform::NotificationCenter::defaultCenter().postNotification(kWillCloseNotification, widget);
    }
    return result;
}

void ZVApplication::handTabletProximityToCanvas(const QTabletEvent& event)
{
    QWidget* window = m_lastActiveDocumentWindow ? m_lastActiveDocumentWindow.data() : activeWindow();
    if (ZVView* view = window ? window->findChild<ZVView*>() : nullptr)
        view->tabletProximity(event);
}

void ZVApplication::newWindowBecomeKey(QWidget* window)
{
    // Panels and dialogs becoming key leave the document window as it is, and a repeat of the same
    // window posts nothing.
    if (!isDocumentWindow(window) || window == m_lastActiveDocumentWindow)
        return;
    QPointer<QWidget> previous = m_lastActiveDocumentWindow;
    // Stored before posting, so observers already see the new window. Going from document A to B
    // resigns A; if A was deleted, previous is null and nothing is posted.
    m_lastActiveDocumentWindow = window;
    if (previous)
        platform::NotificationCenter::defaultCenter().postNotification(kDidResignMainNotification, previous.data());
}

void ZVApplication::mainWindowWillClose(QWidget* window)
{
    if (!window || window != m_lastActiveDocumentWindow)
        return;
    // Cleared first, so observers of the resign notice find no last active document window.
    m_lastActiveDocumentWindow = nullptr;
    platform::NotificationCenter::defaultCenter().postNotification(kDidResignMainNotification, window);
}

void ZVApplication::mainWindowResigned()
{
    // The window that resigns may still be on screen, closing: count the
    // documents once this turn is over.
    platform::RunLoop::performAtEndOfTurn(0, [] {
        // The application is looked up again rather than captured, since it may be gone by the end
        // of the turn.
        if (ZVApplication* application = sharedApplication())
            application->_performFSCheck();
    });
}
