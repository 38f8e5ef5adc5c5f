// Sheets and modal runs of the application object. Every sheet and modal
// window of the editor passes through here, whoever starts it.
#include "app/ZVApplication.h"

#include "app/ZVPalettesController.h"
#include "app/ZVSheetPositionDelegate.h"
#include "app/ZVShellServices.h"
#include "controls/RopeWindow.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheet.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTabletEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char* const kWorksWhenModalProperty = "worksWhenModal";
const char* const kWindowDelegateProperty = "zvWindowDelegate";

// Acts on the events of the window it filters that match, and lets them go
// on: it keeps a sheet at the top of its window while the window moves, and
// ends a run whose window went away.
class WindowEventWatcher : public QObject {
public:
    WindowEventWatcher(std::function<bool(const QEvent*)> matches, std::function<void()> act)
        : m_matches(std::move(matches)), m_act(std::move(act))
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_matches(event))
            m_act();
        return false;
    }

private:
    std::function<bool(const QEvent*)> m_matches;
    std::function<void()> m_act;
};

bool isMoveOrResize(const QEvent* event)
{
    return event->type() == QEvent::Move || event->type() == QEvent::Resize;
}

// Hidden by a close (the window manager's too) or by code; a window the
// person minimised is hidden spontaneously and still runs.
bool isHiddenForGood(const QEvent* event)
{
    return event->type() == QEvent::Hide && !event->spontaneous();
}

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// The left button going down, once per press: a press the pen made is
// reported as the pen's, not again as the mouse press made from it.
bool isLeftButtonDown(const QEvent* event)
{
    if (event->type() == QEvent::TabletPress)
        return static_cast<const QTabletEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && mouse->source() == Qt::MouseEventNotSynthesized;
    }
    return false;
}

void performSheetCancelAction(QWidget* sheet)
{
    if (auto* umbraSheet = qobject_cast<UmbraSheet*>(sheet))
        umbraSheet->fix_performSheetCancelAction();
    else if (auto* panel = qobject_cast<UmbraPanel*>(sheet))
        panel->fix_performSheetCancelAction();
}

void centreAndOrderFront(QWidget* window)
{
    const QWidget* keyWindow = QApplication::activeWindow();
    const QScreen* screen = keyWindow && keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize size = window->frameGeometry().size();
        window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

struct ZVApplication::SheetRecord {
    QPointer<QWidget> sheet;
    QPointer<QWidget> window;
    SheetDidEnd didEnd;
    // What the sheet was before it was attached, given back when it ends.
    QPointer<QWidget> formerParent;
    Qt::WindowFlags formerFlags;
    Qt::WindowModality formerModality = Qt::NonModal;
    std::unique_ptr<WindowEventWatcher> follower;
    QMetaObject::Connection sheetDestroyed;
};

struct ZVApplication::ModalSession {
    QPointer<QWidget> window;
    QEventLoop loop;
    int returnCode = ModalResponseStop;
};

// Sheets.

void ZVApplication::beginSheet(QWidget* sheet, QWidget* window, SheetDidEnd didEnd)
{
    ZV_ASSERT(sheet && window && sheet != window, "A sheet needs a window of its own and a window to attach to.");
    if (!sheet || !window || sheet == window)
        return;
    window = window->window();
    // The sheet takes the keys, a Command release too.
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
    ZVPalettesController::setAlphaValue(sheet, 1.0);
    const bool alreadyAttached = std::any_of(m_sheets.begin(), m_sheets.end(),
                                             [sheet](const auto& record) { return record->sheet == sheet; });
    if (alreadyAttached) {
        ZV_LOG(QStringLiteral("A sheet was begun again before it ended; the second beginning is ignored."));
        return;
    }

    auto record = std::make_shared<SheetRecord>();
    record->sheet = sheet;
    record->window = window;
    record->didEnd = std::move(didEnd);
    record->formerParent = sheet->parentWidget();
    record->formerFlags = sheet->windowFlags();
    record->formerModality = sheet->windowModality();

    Qt::WindowFlags flags = sheet->windowFlags();
    if (!sheet->isWindow())
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Sheet;
    sheet->hide(); // modality changes take effect when the window is shown again
    if (sheet->parentWidget() != window || sheet->windowFlags() != flags)
        sheet->setParent(window, flags);
    sheet->setWindowModality(Qt::WindowModal);

    SheetRecord* placed = record.get();
    record->follower = std::make_unique<WindowEventWatcher>(isMoveOrResize, [this, placed] { placeSheet(*placed); });
    window->installEventFilter(record->follower.get());
    record->sheetDestroyed = connect(sheet, &QObject::destroyed, this, [this, placed] {
        // A sheet deleted while attached ends without a callback.
        const auto found = std::find_if(m_sheets.begin(), m_sheets.end(),
                                        [placed](const auto& each) { return each.get() == placed; });
        if (found == m_sheets.end())
            return;
        if ((*found)->window)
            (*found)->window->removeEventFilter((*found)->follower.get());
        m_sheets.erase(found);
    });
    m_sheets.push_back(std::move(record));

    placeSheet(*placed);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();

    if (m_canvasRulers) {
        if (QWidget* mainWindow = lastActiveDocumentWindow())
            m_canvasRulers->disable(mainWindow);
    }
}

void ZVApplication::placeSheet(const SheetRecord& record) const
{
    QWidget* sheet = record.sheet;
    const QWidget* window = record.window;
    if (!sheet || !window)
        return;
    const QRect area = window->geometry();
    const QSize size = sheet->frameGeometry().size();
    platform::Rect placed(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
    if (const auto* rule = dynamic_cast<const ZVSheetPositionDelegate*>(delegateForWindow(window)))
        placed = rule->windowWillPositionSheet(const_cast<QWidget*>(window), sheet, placed);
    sheet->move(int(std::lround(placed.origin.x)), int(std::lround(placed.origin.y)));
}

void ZVApplication::endSheet(QWidget* sheet)
{
    endSheetInBase(sheet, ModalResponseStop);
}

void ZVApplication::endSheet(QWidget* sheet, int returnCode)
{
    if (m_canvasRulers) {
        if (QWidget* mainWindow = lastActiveDocumentWindow())
            m_canvasRulers->updateHighlight(mainWindow);
    }
    endSheetInBase(sheet, returnCode);

    const auto registration = m_savePanelModalToDocumentInfo.find(sheet);
    if (registration == m_savePanelModalToDocumentInfo.end())
        return;
    const std::shared_ptr<SavePanelCloseCallback> document = registration->second.document;
    disconnect(registration->second.panelDestroyed);
    m_savePanelModalToDocumentInfo.erase(registration);
    if (document)
        document->savePanelWasClosed(sheet, returnCode);
}

void ZVApplication::endSheetInBase(QWidget* sheet, int returnCode)
{
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(),
                                    [sheet](const auto& record) { return record->sheet == sheet; });
    if (!sheet || found == m_sheets.end())
        return;
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
    // Out of the list before the callback, which may begin the next sheet.
    std::shared_ptr<SheetRecord> record = std::move(*found);
    m_sheets.erase(found);
    disconnect(record->sheetDestroyed);
    if (record->window)
        record->window->removeEventFilter(record->follower.get());

    // The window owned the sheet while it was attached; its owner gets it back.
    sheet->hide();
    sheet->setWindowModality(record->formerModality);
    if (sheet->parentWidget() != record->formerParent || sheet->windowFlags() != record->formerFlags)
        sheet->setParent(record->formerParent, record->formerFlags);

    if (record->didEnd)
        record->didEnd(sheet, returnCode);
}

QWidget* ZVApplication::attachedSheet(const QWidget* window) const
{
    if (!window)
        return nullptr;
    for (const auto& record : m_sheets) {
        if (record->window == window && record->sheet)
            return record->sheet;
    }
    for (QObject* child : window->children()) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow() && widget->isVisible()
            && (widget->windowModality() == Qt::WindowModal || widget->inherits("UmbraSheet")))
            return widget;
    }
    return nullptr;
}

QWidget* ZVApplication::app_sheetWindow() const
{
    for (const auto& record : m_sheets) {
        if (record->sheet && record->window)
            return record->sheet;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isSheet(window))
            continue;
        if (QWidget* sheet = attachedSheet(window))
            return sheet;
    }
    return nullptr;
}

bool ZVApplication::isSheet(const QWidget* window) const
{
    if (!window)
        return false;
    const bool begun = std::any_of(m_sheets.begin(), m_sheets.end(),
                                   [window](const auto& record) { return record->sheet == window; });
    return begun || (window->isWindow() && window->windowModality() == Qt::WindowModal && window->parentWidget());
}

void ZVApplication::addCloseCallbackDocument(std::shared_ptr<SavePanelCloseCallback> document, QWidget* savePanel)
{
    if (!document || !savePanel)
        return;
    SavePanelRegistration& registration = m_savePanelModalToDocumentInfo[savePanel];
    disconnect(registration.panelDestroyed);
    registration.document = std::move(document);
    // A panel that goes away frees its document; a new panel at the same
    // address must not call it.
    registration.panelDestroyed = connect(savePanel, &QObject::destroyed, this,
                                          [this, savePanel] { m_savePanelModalToDocumentInfo.erase(savePanel); });
}

// Modal runs.

int ZVApplication::runModalForWindow(QWidget* window)
{
    ZV_ASSERT(window, "A modal run needs a window.");
    if (!window)
        return ModalResponseAbort;

    // The modal window takes the keys, a Command release too.
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
    // An open sheet is cancelled first; a sheet running itself is not.
    QWidget* sheet = app_sheetWindow();
    if (sheet && sheet != window)
        performSheetCancelAction(sheet);

    const bool windowIsSheet = isSheet(window);
    if (!windowIsSheet)
        centreAndOrderFront(window);
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    if (!windowIsSheet && palettes->hideUnnecessaryPalettes()) {
        palettes->hidePalettes();
        palettes->lockWithKey(ZVPalettesController::ModalModeLockKey);
    }
    return runModalSessionInBase(window);
}

int ZVApplication::runModalSessionInBase(QWidget* window)
{
    ModalSession session;
    session.window = window;
    if (!window->isVisible()) {
        window->show();
        window->raise();
    }

    platform::RunLoop::ModalScope modalScope;
    m_modalSessions.push_back(&session);
    // Nothing could end a run whose window is gone: deleted, it aborts; closed
    // from outside (the window manager's close) or hidden, it is cancelled.
    const auto endIfRunning = [this, &session](int returnCode) {
        if (std::find(m_modalSessions.begin(), m_modalSessions.end(), &session) == m_modalSessions.end())
            return false;
        endModalSession(&session, returnCode);
        givePalettesBack();
        return true;
    };
    const QMetaObject::Connection windowDestroyed = connect(window, &QObject::destroyed, this, [endIfRunning] {
        if (endIfRunning(ModalResponseAbort))
            ZV_LOG(QStringLiteral("A window was deleted while it ran modally; its run is aborted."));
    });
    // Checked at the next turn: a window being deleted is hidden first, and
    // one hidden on its way to another place is shown again meanwhile.
    // A check still pending when the run ends goes with this object.
    QObject pendingChecks;
    WindowEventWatcher hidden(isHiddenForGood, [&pendingChecks, &session, endIfRunning] {
        QTimer::singleShot(0, &pendingChecks, [&session, endIfRunning] {
            if (session.window && !session.window->isVisible())
                endIfRunning(ModalResponseCancel);
        });
    });
    window->installEventFilter(&hidden);
    session.loop.exec();
    disconnect(windowDestroyed);
    if (session.window)
        session.window->removeEventFilter(&hidden);

    // Left by quitting rather than by an end of the run.
    const auto stillRunning = std::find(m_modalSessions.begin(), m_modalSessions.end(), &session);
    if (stillRunning != m_modalSessions.end()) {
        m_modalSessions.erase(stillRunning);
        session.returnCode = ModalResponseAbort;
    }
    return session.returnCode;
}

void ZVApplication::endModalSession(ModalSession* session, int returnCode)
{
    const auto found = std::find(m_modalSessions.begin(), m_modalSessions.end(), session);
    if (found == m_modalSessions.end())
        return;
    m_modalSessions.erase(found);
    session->returnCode = returnCode;
    session->loop.exit();
    ZVShellService<ZVShellTools>::shared().fixAutoselectLayer();
}

void ZVApplication::endModalSessionInBase(int returnCode)
{
    if (!m_modalSessions.empty())
        endModalSession(m_modalSessions.back(), returnCode);
}

void ZVApplication::givePalettesBack()
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    palettes->unlockWithKey(ZVPalettesController::ModalModeLockKey);
    palettes->showPalettes();
}

void ZVApplication::abortModal()
{
    endModalSessionInBase(ModalResponseAbort);
    givePalettesBack();
}

void ZVApplication::stopModal()
{
    endModalSessionInBase(ModalResponseStop);
    givePalettesBack();
}

void ZVApplication::stopModalWithCode(int returnCode)
{
    givePalettesBack();
    endModalSessionInBase(returnCode);
}

QWidget* ZVApplication::modalWindow() const
{
    return m_modalSessions.empty() ? nullptr : m_modalSessions.back()->window.data();
}

// Input while a modal window runs.

bool ZVApplication::shouldDropDuringModalRun(QObject* receiver, QEvent* event)
{
    if (m_modalSessions.empty() || !receiver->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    // Windows that are not the modal one cannot be closed from their title bars either.
    const bool isWindowSystemClose = type == QEvent::Close && event->spontaneous();
    if (!isWindowSystemClose && !isInputEvent(type))
        return false;

    if (m_useMousedownInCanvasAsPicker && isLeftButtonDown(event)) {
        const std::shared_ptr<const QSinglePointEvent> pickerEvent(
            static_cast<QSinglePointEvent*>(event->clone()));
        platform::NotificationCenter::defaultCenter().postNotification(
            SmartPickerMouseDownNotification, this,
            {{SmartPickerEventKey, QVariant::fromValue(pickerEvent)}});
    }

    if (isReachableDuringModalRun(static_cast<QWidget*>(receiver)))
        return false;
    if (isWindowSystemClose)
        event->ignore();
    else
        event->accept();
    return true;
}

bool ZVApplication::isReachableDuringModalRun(const QWidget* widget) const
{
    const QWidget* modal = modalWindow();
    if (!modal)
        return true;
    // Up through the widget's window and the windows it belongs to: popups
    // and sheets of the modal window work, so do the menus (their items
    // decide for themselves), windows that work while modal, and a dialog
    // that blocks the whole application by itself (a dialog's own exec()).
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        if (each == modal)
            return true;
        if (qobject_cast<const QMenuBar*>(each) || qobject_cast<const QMenu*>(each))
            return true;
        // A part of another window marked so (a rope's handle on the canvas).
        if (!each->isWindow() && each->property(kWorksWhenModalProperty).toBool())
            return true;
        if (each->isWindow() && (worksWhenModal(each) || each->windowModality() == Qt::ApplicationModal))
            return true;
    }
    return false;
}

void ZVApplication::setWorksWhenModal(QWidget* window, bool works)
{
    if (window)
        window->setProperty(kWorksWhenModalProperty, works);
}

bool ZVApplication::worksWhenModal(const QWidget* window)
{
    if (!window)
        return false;
    const QVariant marked = window->property(kWorksWhenModalProperty);
    if (marked.isValid())
        return marked.toBool();
    if (const auto* panel = qobject_cast<const UmbraPanel*>(window))
        return panel->worksWhenModal();
    if (const auto* rope = qobject_cast<const RopeWindow*>(window))
        return rope->worksWhenModal();
    return qobject_cast<const QColorDialog*>(window) || qobject_cast<const QFontDialog*>(window);
}

void ZVApplication::setDelegateForWindow(QWidget* window, QObject* delegate)
{
    if (window)
        window->setProperty(kWindowDelegateProperty, QVariant::fromValue(QPointer<QObject>(delegate)));
}

QObject* ZVApplication::delegateForWindow(const QWidget* window)
{
    return window ? window->property(kWindowDelegateProperty).value<QPointer<QObject>>().data() : nullptr;
}
