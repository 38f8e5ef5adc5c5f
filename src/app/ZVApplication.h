#pragma once

// The application object: created first, it writes the default settings and
// holds the little process-wide state that many parts of the editor share.

#include "model/ZVColor.h"
#include "platform/Error.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class ZVMainMenu;
namespace platform {
class Document;
}

class ZVApplication : public QApplication {
    Q_OBJECT

public:
    ZVApplication(int& argc, char** argv);
    ~ZVApplication() override;

    static ZVApplication* sharedApplication();

    // Writes every missing default setting; safe to call again, it only fills gaps.
    void checkPreferences();

    // Quits unless a modal window runs, which the person must finish first;
    // the welcome window is closed instead, then the application quits.
    // Documents with unsaved changes are asked one by one (Cancel keeps the
    // application), then the delegate; an answer of Later waits for
    // replyToApplicationShouldTerminate.
    void terminate();
    bool isTerminating() const { return m_terminationInProgress; }

    // What the application asks of its delegate at quit.
    enum class TerminateReply { Cancel, Now, Later };
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual TerminateReply applicationShouldTerminate() { return TerminateReply::Now; }
        virtual void applicationWillTerminate() {}
        // The application was deactivated or activated by the window system.
        virtual void applicationWillResignActive() {}
        virtual void applicationWillBecomeActive() {}
        virtual void applicationDidBecomeActive() {}
        virtual void applicationWillUnhide() {}
    };
    // Not owned.
    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    Delegate* delegate() const { return m_delegate; }
    void replyToApplicationShouldTerminate(bool shouldTerminate);

    // The main menu, for its key equivalents (not owned).
    void setMainMenu(ZVMainMenu* menu) { m_mainMenu = menu; }
    ZVMainMenu* mainMenu() const { return m_mainMenu; }

    // Listeners of the events the application sees first; not owned, a
    // listener removes itself before it goes away. Results are ignored.
    class EventListener {
    public:
        virtual ~EventListener() = default;
        virtual void zvEventListenerEventReceived(QEvent* event) = 0;
    };
    class MouseListener {
    public:
        virtual ~MouseListener() = default;
        virtual void zvMouseMoved(QMouseEvent* event) {}
        virtual void zvMouseDragged(QMouseEvent* event) {}
        virtual void zvMouseUp(QMouseEvent* event) {}
    };
    // The event kinds the application tells apart.
    enum class EventKind {
        LeftMouseDown, LeftMouseUp, RightMouseDown, RightMouseUp, MouseMoved, LeftMouseDragged, RightMouseDragged,
        KeyDown, KeyUp, FlagsChanged, Other,
    };
    static EventKind eventKindOf(const QEvent* event);
    // The input event notify() is dispatching to a widget, with its kind,
    // its time stamp in seconds and the widget; nothing between events. A
    // nested event loop's events stand in for it until they are done.
    struct CurrentEvent {
        const QEvent* event = nullptr;
        EventKind kind = EventKind::Other;
        double timestamp = 0;
        QPointer<QWidget> receiver;
    };
    const CurrentEvent& currentEvent() const { return m_currentEvent; }

    // Duplicates allowed; removing drops every occurrence.
    void addEventListener(EventListener* listener);
    void removeEventListener(EventListener* listener);
    // Sets: a second registration changes nothing.
    void addMouseMovedListener(MouseListener* listener) { m_mouseMoveListeners.insert(listener); }
    void removeMouseMovedListener(MouseListener* listener) { m_mouseMoveListeners.erase(listener); }
    void addMouseDragListener(MouseListener* listener) { m_mouseDragListeners.insert(listener); }
    void removeMouseDragListener(MouseListener* listener) { m_mouseDragListeners.erase(listener); }
    void addMouseUpListener(MouseListener* listener) { m_mouseUpListeners.insert(listener); }
    void removeMouseUpListener(MouseListener* listener) { m_mouseUpListeners.erase(listener); }
    bool hasEventListeners() const { return m_eventListeners.has_value(); }
    bool isMouseListener(MouseListener* listener) const
    {
        return m_mouseMoveListeners.count(listener) || m_mouseDragListeners.count(listener)
               || m_mouseUpListeners.count(listener);
    }

    // Posted with the event (a const QEvent*) as object.
    static inline const QString LeftMouseDownNotification = QStringLiteral("ZVLeftMouseDown");
    static inline const QString LeftMouseUpNotification = QStringLiteral("ZVLeftMouseUp");
    static inline const QString MouseMovedNotification = QStringLiteral("ZVMouseMoved");

    // The modifier change the application dispatches when an event shows
    // that the modifiers changed while another application was active.
    class FlagsChangedEvent : public QEvent {
    public:
        explicit FlagsChangedEvent(quint32 modifierFlags);
        static QEvent::Type eventType();
        quint32 modifierFlags() const { return m_modifierFlags; }

    private:
        quint32 m_modifierFlags;
    };
    quint32 lastModifierFlags() const { return m_lastModifierFlags; }

    // Items whose target is the application object, told apart by tag.
    bool validateMenuItem(QAction* item);

    // The document of the main document window, else of the key window.
    static platform::Document* currentDocument();

    // Fills the last layer selected for editing, or recolours live text.
    bool fillCurrentLayerWithColor(const ZVColor::Pointer& color, bool isPreserve);

    int numberOfCPUs() const { return m_numberOfCPUs; }
    // 1 when the host cannot say how many processors it has.
    static int numberOfCPUsFromHostCount(std::optional<long> hostMaximumCount);

    void TT_setIsEditing(bool editing) { m_TT_isEditing = editing; }
    bool TT_isEditing() const { return m_TT_isEditing; }

    void _setUseMouseDownAsPicker(bool useAsPicker) { m_useMousedownInCanvasAsPicker = useAsPicker; }
    bool _useMousedownAsPicker() const { return m_useMousedownInCanvasAsPicker; }

    void setTabFromPreciseNumber(bool fromPreciseNumber) { m_tabFromPreciseNumber = fromPreciseNumber; }
    bool tabFromPreciseNumber() const { return m_tabFromPreciseNumber; }

    bool UPDATE_isUpdatePanelPending() const { return m_softwareUpdatePanelIsWaiting; }
    // Once pending, the panel stays pending until it is shown: the argument is ignored.
    void UPDATE_setIsUpdatePanelPending(bool) { m_softwareUpdatePanelIsWaiting = true; }

    void setLastDocumentKeyWindow(QWidget* window);
    QWidget* lastDocumentKeyWindow() const { return m_lastDocumentKeyWindow; }
    void restoreLastDocumentKeyWindow();

    QWidget* lastActiveDocumentWindow() const { return m_lastActiveDocumentWindow; }
    // As the window system last reported it.
    bool isActive() const { return m_applicationState == Qt::ApplicationActive; }

    bool didApplicationPerformWindowRestoration() const { return m_didApplicationPerformWindowRestoration; }

    bool infoLabelsAreEnabled() const;
    bool hasSheet() const { return false; }

    // What a modal run or a sheet answers when it is ended without a code of
    // the caller's, and the codes the sheets' buttons end them with.
    static constexpr int ModalResponseStop = -1000;
    static constexpr int ModalResponseAbort = -1001;
    static constexpr int ModalResponseOK = 1;
    static constexpr int ModalResponseCancel = 0;

    // Sheets: window-modal children at the top of their window, following it
    // when it moves. The window owns the sheet while it is attached; ending
    // orders the sheet out, gives it back to its former parent, then runs the
    // end callback, once.
    using SheetDidEnd = std::function<void(QWidget* sheet, int returnCode)>;
    void beginSheet(QWidget* sheet, QWidget* window, SheetDidEnd didEnd = {});
    void endSheet(QWidget* sheet);
    void endSheet(QWidget* sheet, int returnCode);
    // The sheet begun on `window` and not ended yet, else a visible
    // window-modal child window of it.
    QWidget* attachedSheet(const QWidget* window) const;
    // The sheet of the first window that has one.
    QWidget* app_sheetWindow() const;
    bool isSheet(const QWidget* window) const;
    // Several sheets ask for it before they begin; nothing depends on it.
    void setShouldUseSmartHideForSheet() { m_shouldUseSmartHideBySheet = true; }

    // A document told when its save panel sheet ends. The registration
    // keeps the document until then.
    class SavePanelCloseCallback {
    public:
        virtual ~SavePanelCloseCallback() = default;
        virtual void savePanelWasClosed(QWidget* savePanel, int closeResult) = 0;
    };
    // Replaces an earlier registration for the same panel.
    void addCloseCallbackDocument(std::shared_ptr<SavePanelCloseCallback> document, QWidget* savePanel);

    // The rulers of the main window's canvas stop following the pointer while
    // a sheet is up. The document windows install their rulers here (not owned).
    class CanvasRulers {
    public:
        virtual ~CanvasRulers() = default;
        virtual void disable(QWidget* mainWindow) = 0;
        virtual void updateHighlight(QWidget* mainWindow) = 0;
    };
    void setCanvasRulers(CanvasRulers* rulers) { m_canvasRulers = rulers; }

    // Modal runs: a nested event loop in which input to every other window is
    // dropped, except windows that work while modal, the menus, and a
    // mouse-down that the colour pickers take. The palettes hide for the run
    // when the settings say so. Runs nest; each end ends the innermost one.
    // A run whose window is closed (from outside too) or hidden without an
    // end answers Cancel; one whose window is deleted, Abort.
    int runModalForWindow(QWidget* window);
    void abortModal();
    void stopModal();
    void stopModalWithCode(int returnCode);
    // The window of the innermost run, or none.
    QWidget* modalWindow() const;
    int modalSessionCount() const { return static_cast<int>(m_modalSessions.size()); }

    // Windows that keep taking input while another window runs modally: the
    // dark panels, the rope window, the system colour and font panels, and
    // any window marked here. A widget inside another window marked here
    // takes input too.
    static void setWorksWhenModal(QWidget* window, bool works);
    static bool worksWhenModal(const QWidget* window);

    // The controller a window reports to, which other parts recognise by its
    // class name (not owned).
    static void setDelegateForWindow(QWidget* window, QObject* delegate);
    static QObject* delegateForWindow(const QWidget* window);

    // Posted for a left mouse-down anywhere while a modal window runs and
    // the mouse-down acts as a colour pick; object the application, user
    // info {"_event": std::shared_ptr<const QSinglePointEvent>}.
    static inline const QString SmartPickerMouseDownNotification = QStringLiteral("ZVSmartPickerMouseDown");
    static inline const QString SmartPickerEventKey = QStringLiteral("_event");

    // Error presentation: the one error with a text of its own shows the
    // application-modal alert; every other one the standard alert. The
    // window form calls `didPresent` back once the alert is gone, always.
    using ErrorDidPresent = std::function<void(bool didRecover)>;
    bool presentError(const platform::Error& error);
    void presentError(const platform::Error& error, QWidget* window, ErrorDidPresent didPresent);
    static inline const QString PDFErrorDomain = QStringLiteral("ZVPDFErrorDomain");

    // The application-modal alert with a message and a title.
    void runAlertModalWithMessage(const QString& message, const QString& title);

    // The application's own full screen for document windows; only while a
    // document is open. Posted with the application as object.
    static inline const QString FullScreenModeWillChangeNotification = QStringLiteral("ZVFullScreenModeWillChange");
    static inline const QString FullScreenModeChangedNotification = QStringLiteral("ZVFullScreenModeChanged");
    static inline const QString FullScreenModeChangedForViewOnlyNotification =
        QStringLiteral("ZVFullScreenModeChangedForViewOnly");
    void switchFullScreenMode();
    bool isFullScreen() const { return m_fullScreen; }
    // The presentation the document windows follow: the editor's own chrome
    // hidden, shown again when the pointer reaches the top of the screen.
    void _setUIModeToFullScreen(bool fullScreen) { m_presentationModeIsFullScreen = fullScreen; }
    bool presentationModeIsFullScreen() const { return m_presentationModeIsFullScreen; }
    // Leaves full screen when no document is open.
    void _performFSCheck();
    // Documents are counted by their windows: one each.
    int numberOfOpenDocuments() const;

    // The platform beep; a seam for tests.
    virtual void beep();

    // "Zanvora" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share,
    // created then); brushes, gradients, swatches and presets live there.
    static QString zanvoraApplicationSupportFolder();

    // The editor behaves as on the newer desktop systems everywhere.
    static bool isLeopard() { return isLeopardForVersion(appKitVersionNumber()); }
    static bool isLionOrLater() { return isLionOrLaterForVersion(appKitVersionNumber()); }
    static double appKitVersionNumber() { return 1138.0; }
    static bool isLeopardForVersion(double version) { return static_cast<long>(version) > 824; }
    static bool isLionOrLaterForVersion(double version) { return static_cast<long>(version) > 1038; }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // The platform's own termination; a seam for tests.
    virtual void performStandardTermination();
    // Whether a mouse button is down now; a seam for tests.
    virtual bool anyMouseButtonIsDown() const;

private:
    class ApplicationServices;
    struct SheetRecord;
    struct ModalSession;

    void newWindowBecomeKey(QWidget* window);
    void mainWindowWillClose(QWidget* window);
    void mainWindowResigned();

    // Sheets and modal runs as the platform does them, without the editor's
    // additions.
    void endSheetInBase(QWidget* sheet, int returnCode);
    void placeSheet(const SheetRecord& record) const;
    int runModalSessionInBase(QWidget* window);
    void endModalSession(ModalSession* session, int returnCode);
    void endModalSessionInBase(int returnCode);
    void givePalettesBack();
    bool shouldDropDuringModalRun(QObject* receiver, QEvent* event);
    // Once each, to the tool of the current document's canvas.
    void handTabletProximityToCanvas(const QTabletEvent& event);
    bool isReachableDuringModalRun(const QWidget* window) const;

    void suspendScreenUpdates();
    void resumeScreenUpdates();

    // Quitting.
    void reviewUnsavedDocuments(std::size_t from);
    void askDelegateToTerminate();
    void finishTermination();

    // Events seen first: the mouse, keys and modifier changes.
    static bool isSeenFirst(QEvent::Type type);
    bool sendEvent(QWidget* receiver, QEvent* event);
    bool dispatchByKind(QWidget* receiver, QEvent* event);
    bool dispatchNormally(QWidget* receiver, QEvent* event);
    void endTextEditingOnClickElsewhere(QWidget* receiver, QMouseEvent* event);
    // Whether a shortcut took the key.
    bool evaluateShortcuts(QKeyEvent* event);
    bool evaluateTableShortcuts(quint16 keyCode, quint32 modifiers);
    // Whether the key-up was taken.
    bool handleTabKeyUp(QKeyEvent* event);
    void showActionTip(const QString& message);

    int m_numberOfCPUs = 1;
    bool m_tabFromPreciseNumber = false;
    bool m_TT_isEditing = false;
    bool m_softwareUpdatePanelIsWaiting = false;
    bool m_useMousedownInCanvasAsPicker = false;
    bool m_didApplicationPerformWindowRestoration = false;
    QPointer<QWidget> m_lastDocumentKeyWindow;
    QPointer<QWidget> m_lastActiveDocumentWindow;
    quint64 m_didBecomeKeyObserver = 0;
    quint64 m_willCloseObserver = 0;
    quint64 m_didResignMainObserver = 0;

    std::unique_ptr<ApplicationServices> m_services;
    // Shared so the records stay opaque here.
    std::vector<std::shared_ptr<SheetRecord>> m_sheets;
    struct SavePanelRegistration {
        std::shared_ptr<SavePanelCloseCallback> document;
        QMetaObject::Connection panelDestroyed;
    };
    std::map<const QWidget*, SavePanelRegistration> m_savePanelModalToDocumentInfo;
    CanvasRulers* m_canvasRulers = nullptr;
    bool m_shouldUseSmartHideBySheet = false;
    std::vector<ModalSession*> m_modalSessions;

    bool m_fullScreen = false;
    bool m_presentationModeIsFullScreen = false;

    Delegate* m_delegate = nullptr;
    ZVMainMenu* m_mainMenu = nullptr;
    bool m_terminationInProgress = false;
    Qt::ApplicationState m_applicationState = Qt::ApplicationInactive;
    bool m_waitingForTerminateReply = false;

    std::optional<std::vector<EventListener*>> m_eventListeners;
    CurrentEvent m_currentEvent;
    std::set<MouseListener*> m_mouseMoveListeners;
    std::set<MouseListener*> m_mouseDragListeners;
    std::set<MouseListener*> m_mouseUpListeners;
    quint32 m_lastModifierFlags = 0;
    QList<QPointer<QWidget>> m_windowsWithUpdatesSuspended;
};
