// Every input event reaches the application object before any window: the
// global keyboard shortcuts by key position, the Tab key that toggles all
// palettes, the mouse notifications and listeners, the repair of missed
// modifier changes and the return from the momentary move tool.
#include "app/ZVApplication.h"

#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "app/ZVShellServices.h"
#include "model/IMBaseLayer.h"
#include "platform/DocumentController.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

using platform::MacKey::Comma;
using platform::MacKey::Delete;
using platform::MacKey::Equal;
using platform::MacKey::KeypadMinus;
using platform::MacKey::KeypadPlus;
using platform::MacKey::LeftBracket;
using platform::MacKey::Minus;
using platform::MacKey::Period;
using platform::MacKey::RightBracket;
using platform::MacKey::Slash;

namespace {

constexpr quint32 kShift = platform::ShiftKeyMask;
constexpr quint32 kControl = platform::ControlKeyMask;
constexpr quint32 kOption = platform::AlternateKeyMask;
constexpr quint32 kCommand = platform::CommandKeyMask;
// Just these four flags count when a shortcut is matched. evaluateShortcuts drops all others
// first, so that its comparisons can ask for an exact set of modifiers.
constexpr quint32 kShortcutModifiers = kShift | kControl | kOption | kCommand;

using Kind = ZVApplication::EventKind;

// kindOf reports both the press and the release of these keys as FlagsChanged, so they reach
// neither evaluateShortcuts nor handleTabKeyUp.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// Sorts an event into the kinds that the dispatch switches on. The mouse kinds are given to
// QMouseEvents only, and KeyDown and KeyUp to QKeyEvents only; the static_casts in sendEvent and
// dispatchByKind rely on that. The modifier-change type is tested before the switch because it is
// registered at run time and cannot be a case label.
Kind kindOf(const QEvent* event)
{
    if (event->type() == ZVApplication::FlagsChangedEvent::eventType())
        return Kind::FlagsChanged;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // The press is judged by its button and its modifiers, while the release below goes by the
        // button alone. A left press that counts as a right click therefore ends in LeftMouseUp,
        // not RightMouseUp.
        if (platform::KeyCodes::isRightClick(mouse->button(), mouse->modifiers()))
            return Kind::RightMouseDown;
        return mouse->button() == Qt::LeftButton ? Kind::LeftMouseDown : Kind::Other;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            return Kind::RightMouseUp;
        return mouse->button() == Qt::LeftButton ? Kind::LeftMouseUp : Kind::Other;
    }
    case QEvent::MouseMove: {
        const Qt::MouseButtons buttons = static_cast<const QMouseEvent*>(event)->buttons();
        // With several buttons held, the left one decides: left and right together give
        // LeftMouseDragged. A move with just the middle button down is Other, so it reaches no
        // drag listener.
        if (buttons == Qt::NoButton)
            return Kind::MouseMoved;
        if (buttons & Qt::LeftButton)
            return Kind::LeftMouseDragged;
        return buttons & Qt::RightButton ? Kind::RightMouseDragged : Kind::Other;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Modifier keys come as key events here; the application sees them as modifier changes.
        if (isModifierKey(static_cast<const QKeyEvent*>(event)->key()))
            return Kind::FlagsChanged;
        return event->type() == QEvent::KeyPress ? Kind::KeyDown : Kind::KeyUp;
    default:
        return Kind::Other;
    }
}

} // namespace

ZVApplication::EventKind ZVApplication::eventKindOf(const QEvent* event) { return kindOf(event); }

bool ZVApplication::isSeenFirst(QEvent::Type type)
{
    // The types admitted here are mouse and key events, which are QInputEvents, and the
    // application's own modifier change. Those are the two cases modifierFlagsOf can cast, so a
    // new type has to fit one of them.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return type == ZVApplication::FlagsChangedEvent::eventType();
    }
}

namespace {

quint32 modifierFlagsOf(const QEvent* event)
{
    // FlagsChangedEvent derives straight from QEvent and carries its own flags, so it needs this
    // branch. Whatever comes after it is cast to QInputEvent unchecked, so no other kind of event
    // may be passed in.
    if (event->type() == ZVApplication::FlagsChangedEvent::eventType())
        return static_cast<const ZVApplication::FlagsChangedEvent*>(event)->modifierFlags();
    return platform::KeyCodes::modifierFlagsFromQt(static_cast<const QInputEvent*>(event)->modifiers())
           & platform::DeviceIndependentModifierFlagsMask;
}

// A null widget gives false, so the result of focusWidget() can be passed in directly.
bool isCanvas(const QWidget* widget) { return qobject_cast<const ZVView*>(widget) != nullptr; }
// The on-canvas text view lives in a later layer: it is recognised by its class name.
bool isOnCanvasTextView(const QWidget* widget) { return widget && widget->inherits("ZVTT_TextView"); }
bool isTextView(const QWidget* widget)
{
    // Spin boxes are listed beside line edits because a spin box holds the focus itself on behalf
    // of its inner line edit. A null widget gives false here too.
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || isOnCanvasTextView(widget);
}

ZVShellTools& tools() { return ZVShellService<ZVShellTools>::shared(); }
ZVShellLayers& layers() { return ZVShellService<ZVShellLayers>::shared(); }
ZVShellBrushes& brushes() { return ZVShellService<ZVShellBrushes>::shared(); }

// A text field keeps its own editing keys (Ctrl-Z, Ctrl-C...) from the
// menus, as the window system's shortcuts do.
bool wantsKeyItself(QWidget* receiver, const QKeyEvent* key)
{
    // Plain keys are never claimed this way, so dispatchNormally offers them to the document
    // window and the main menu even when the receiver is a text field.
    if (key->modifiers() == Qt::NoModifier)
        return false;
    QKeyEvent override(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), key->text());
    // Qt creates events as accepted. Without this call a receiver that ignores the question would
    // seem to claim the key, and the menus would lose it.
    override.ignore();
    QCoreApplication::sendEvent(receiver, &override);
    return override.isAccepted();
}

bool hasOpenDocument()
{
    const platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    return controller && !controller->documents().empty();
}

} // namespace

platform::Document* ZVApplication::currentDocument()
{
    // Looks for the document that has a window controller for the last active document window, and
    // falls back on the controller's own current document when there is no such window or no
    // match. The result is null without a controller. The pointer is taken from a shared pointer
    // in the controller's list, so the caller does not own it and should not keep it past the
    // document's closing.
    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    if (!controller)
        return nullptr;
    if (const ZVApplication* application = sharedApplication()) {
        if (const QWidget* main = application->lastActiveDocumentWindow()) {
            for (const std::shared_ptr<platform::Document>& document : controller->documents()) {
                for (const auto& windowController : document->windowControllers()) {
                    if (windowController->window() == main)
                        return document.get();
                }
            }
        }
    }
    return controller->currentDocument();
}

// The modifier-change event.

ZVApplication::FlagsChangedEvent::FlagsChangedEvent(quint32 modifierFlags)
    : QEvent(eventType()), m_modifierFlags(modifierFlags)
{
}

QEvent::Type ZVApplication::FlagsChangedEvent::eventType()
{
    // The static keeps the number from the first call. Registering again would reserve a different
    // type, and events already created would no longer compare equal to it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Listeners.

void ZVApplication::addEventListener(EventListener* listener)
{
    if (!listener)
        return;
    // The list exists only while it has listeners; removeEventListener resets it when the last one
    // goes, which is why dispatchNormally tests it first.
    if (!m_eventListeners)
        m_eventListeners.emplace();
    m_eventListeners->push_back(listener);
}

void ZVApplication::removeEventListener(EventListener* listener)
{
    if (!m_eventListeners)
        return;
    // Adding does not look for duplicates, so a listener added twice is called twice per event.
    // One removal takes out all its entries.
    std::erase(*m_eventListeners, listener);
    if (m_eventListeners->empty())
        m_eventListeners.reset();
}

bool ZVApplication::anyMouseButtonIsDown() const
{
    return (QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) != 0;
}

// Dispatch.

bool ZVApplication::sendEvent(QWidget* receiver, QEvent* event)
{
    // Text editing is ended before the click is dispatched, so that the handlers of the click meet
    // the committed text. When dispatchByKind answers true the event stops there: the receiver and
    // the event listeners do not get it, and m_lastModifierFlags keeps its old value.
    const Kind kind = kindOf(event);
    if (kind == Kind::LeftMouseDown || kind == Kind::RightMouseDown)
        endTextEditingOnClickElsewhere(receiver, static_cast<QMouseEvent*>(event));
    if (dispatchByKind(receiver, event))
        return true;
    return dispatchNormally(receiver, event);
}

void ZVApplication::endTextEditingOnClickElsewhere(QWidget* receiver, QMouseEvent* event)
{
    // Commits the text being edited on the canvas when a click lands in another window, with
    // exceptions tested in turn below. A click in the window that holds the text view is left to
    // that view, and so is any click while the focus is elsewhere.
    if (!m_TT_isEditing)
        return;
    const QWidget* firstResponder = focusWidget();
    if (!isOnCanvasTextView(firstResponder))
        return;
    const QWidget* clicked = receiver->window();
    if (clicked == firstResponder->window())
        return;
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    const QString palette = palettes->paletteForWindow(clicked);
    // A plain left click in the layers palette ends the editing only if it would change the
    // selected row. A right click there, or one with the Meta modifier, skips this test and goes
    // on to the commit at the end, since the layers palette is not among the exceptions that
    // follow.
    if (palette == ZVPalettesController::LayersPalette && event->button() == Qt::LeftButton
        && !(event->modifiers() & Qt::MetaModifier)) {
        // The event position is relative to the receiver, which may be a child deep inside the
        // palette, while the row test takes a point in the window.
        const QPoint inWindow = receiver->mapTo(clicked, event->position().toPoint());
        if (!layers().TT_selectedRowWillChangeByClickingWindowPoint(inWindow))
            return;
    }
    if (palette == ZVPalettesController::FontPalette || palette == ZVPalettesController::ColorPalette
        || palette == ZVPalettesController::ToolOptionsPalette)
        return;
    if (clicked->inherits("NSTypographyPanel") || clicked->inherits("NSSpellingPanel"))
        return;
    tools().TT_Action_CommitCurrentEditingWithESC();
}

bool ZVApplication::dispatchByKind(QWidget* receiver, QEvent* event)
{
    // Runs the application's own reaction to each kind and answers whether the event is used up.
    // False lets it go on to dispatchNormally, so most reactions here are side effects of an event
    // that is still delivered.
    auto& center = platform::NotificationCenter::defaultCenter();
    const Kind kind = kindOf(event);
    ZVShellTools& toolsController = tools();
    // An open tool menu comes before everything else. A left press or a key goes to the menu and
    // is used up. A right press that the menu declines closes it and travels on to the receiver,
    // but returns before any notification is posted. The other kinds leave this switch and are
    // handled as usual below.
    if (toolsController.isMenuActive()) {
        switch (kind) {
        case Kind::LeftMouseDown:
            toolsController.menuLeftDown(receiver, event);
            toolsController.removeContext();
            return true;
        case Kind::RightMouseDown:
            if (toolsController.menuRightDown(receiver, event))
                return true;
            toolsController.removeContext();
            return false;
        case Kind::KeyDown:
            toolsController.menuKeyDown(receiver, event);
            return true;
        default:
            break;
        }
    }
    // Called for the mouse kinds only: the event is a mouse event then.
    const auto callEach = [event](const std::set<MouseListener*>& listeners, void (MouseListener::*callback)(QMouseEvent*)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A listener may remove itself while it is called.
        const std::vector<MouseListener*> snapshot(listeners.begin(), listeners.end());
        // The loop runs over the copy, so changes to the set cannot break it, and the count test
        // skips a listener that an earlier callback removed. A listener added meanwhile is first
        // called for the next event.
        for (MouseListener* listener : snapshot) {
            if (listeners.count(listener))
                (listener->*callback)(mouse);
        }
    };
    switch (kind) {
    case Kind::LeftMouseDown:
        if (!toolsController.isMenuActive())
            center.postNotification(LeftMouseDownNotification, event);
        return false;
    case Kind::LeftMouseUp:
        center.postNotification(LeftMouseUpNotification, event);
        callEach(m_mouseUpListeners, &MouseListener::zvMouseUp);
        return false;
    // Right releases, like the drags below, reach the listeners but post no notification.
    case Kind::RightMouseUp:
        callEach(m_mouseUpListeners, &MouseListener::zvMouseUp);
        return false;
    case Kind::MouseMoved:
        center.postNotification(MouseMovedNotification, event);
        callEach(m_mouseMoveListeners, &MouseListener::zvMouseMoved);
        return false;
    case Kind::LeftMouseDragged:
    case Kind::RightMouseDragged:
        callEach(m_mouseDragListeners, &MouseListener::zvMouseDragged);
        return false;
    case Kind::KeyDown:
        // True means that a shortcut took the key, so neither the focused widget nor the menus see
        // the press.
        return evaluateShortcuts(static_cast<QKeyEvent*>(event));
    case Kind::KeyUp:
        return handleTabKeyUp(static_cast<QKeyEvent*>(event));
    case Kind::FlagsChanged:
        // The tools get the change first, and the auto-selected layer is corrected only if the
        // canvas did not take it. Either way the event is still delivered.
        if (!toolsController.canvasFlagsChanged(modifierFlagsOf(event)))
            toolsController.fixAutoselectLayer();
        return false;
    default:
        return false;
    }
}

bool ZVApplication::dispatchNormally(QWidget* receiver, QEvent* event)
{
    if (m_eventListeners) {
        // A copy is needed because a listener that removes itself edits the list, and removing the
        // last one resets the optional that holds it.
        const std::vector<EventListener*> listeners = *m_eventListeners;
        for (EventListener* listener : listeners)
            listener->zvEventListenerEventReceived(event);
    }

    const quint32 flags = modifierFlagsOf(event);
    const bool isFlagsChange = kindOf(event) == Kind::FlagsChanged;
    // Handling the event can destroy the window; the QPointer then turns null and the repair below
    // finds no target there. The flags are likewise read before the delivery.
    QPointer<QWidget> window = receiver->window();
    bool result = false;
    // The key document window has the first say on a key, then the main menu.
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    // The order matters: the receiver may claim the key, then the document window tries it, then
    // the menu. Once one of the last two takes it, the receiver does not get the press at all.
    if (key && !wantsKeyItself(receiver, key)
        && (ZVShellService<ZVShellWindows>::shared().performKeyEquivalent(receiver, *key)
            || (m_mainMenu && m_mainMenu->performKeyEquivalent(const_cast<QKeyEvent*>(key)))))
        result = true;
    else
        result = QApplication::notify(receiver, event);

    // Suppose Command went down here but was released while another program was active: the last
    // flags hold Command, and the next mouse move has none. The difference makes a modifier change
    // with the new flags for the focused widget, or for the receiver's window when nothing has the
    // focus. It goes straight to QApplication::notify, so it passes neither the listeners nor
    // dispatchByKind. A genuine modifier change is left out because it has just been delivered.
    if (flags != m_lastModifierFlags && !isFlagsChange) {
        // The modifiers changed while the editor did not see it.
        FlagsChangedEvent repair(flags);
        QWidget* target = focusWidget() ? focusWidget() : window.data();
        if (target)
            QApplication::notify(target, &repair);
    }
    m_lastModifierFlags = flags;

    // This runs after each event that gets here without Command, not just on its release, so a
    // release the application missed is made up for by the next event.
    if (!(flags & kCommand) && ZVShellService<ZVShellTools>::installed())
        tools().restoreOldToolFromMove();
    return result;
}

// Shortcuts.

bool ZVApplication::evaluateShortcuts(QKeyEvent* event)
{
    // Tries the shortcuts in stages: the gradient in progress, the palette key during a crop, the
    // selection toggle, Tab, and last the general table. The early stages exist because the guard
    // before the table turns away keys during a gradient or a crop. True takes the key; false lets
    // it go on to the receiver and the menus. A key without a known code matches nothing.
    const std::optional<quint16> keyCode = platform::KeyCodes::macKeyCodeForEvent(*event);
    if (!keyCode)
        return false;
    const quint32 modifiers = modifierFlagsOf(event) & kShortcutModifiers;

    QWidget* firstResponder = focusWidget();
    QWidget* canvas = isCanvas(firstResponder) ? firstResponder : nullptr;
    const bool modal = modalWindow() != nullptr;
    const bool sheet = canvas && attachedSheet(canvas->window());
    ZVShellTools& toolsController = tools();
    const bool transform = toolsController.transformIsActive();
    const bool gradient = toolsController.isGradientActive();
    const bool mouseDown = anyMouseButtonIsDown();
    const bool crop = canvas && toolsController.hasCropInProgress();
    // The last selected layer counts as the edited one, as it does in fillCurrentLayerWithColor.
    // With nothing selected the pointer is null, and textEditing is false.
    const std::shared_ptr<IMBaseLayer> editedLayer =
        layers().selectedLayers().empty() ? nullptr : layers().selectedLayers().back();
    const bool textEditing = editedLayer && editedLayer->isTextLayer() && isOnCanvasTextView(firstResponder);
    const bool typingInPhotoBrowser = ZVShellService<ZVShellSharing>::shared().isTypingInPhotoBrowser();
    const bool gradientTool = toolsController.selectedToolKind() == ZVShellTools::ToolKind::Gradient;

    // The gradient in progress.
    if (canvas && !modal && !sheet && !transform && gradient && !typingInPhotoBrowser && !(modifiers & kControl)) {
        struct GradientKey {
            quint16 keyCode;
            quint32 modifiers;
            bool onlyWithTheGradientTool;
            void (ZVShellTools::*action)();
        };
        static const GradientKey gradientKeys[] = {
            {LeftBracket, 0, true, &ZVShellTools::selectPreviousGradientType},
            {RightBracket, 0, true, &ZVShellTools::selectNextGradientType},
            {Comma, 0, true, &ZVShellTools::selectPreviousGradient},
            {Period, 0, true, &ZVShellTools::selectNextGradient},
            {Minus, kShift, false, &ZVShellTools::selectPreviousGradientBlendMode},
            {KeypadMinus, kShift, false, &ZVShellTools::selectPreviousGradientBlendMode},
            {Equal, kShift, false, &ZVShellTools::selectNextGradientBlendMode},
            {KeypadPlus, kShift, false, &ZVShellTools::selectNextGradientBlendMode},
        };
        // The modifiers must match exactly. Shift with Minus changes the blend mode whatever tool
        // is selected, while a plain right bracket needs the gradient tool. With another tool the
        // bracket finds no row and ends at the guard before the table, so it does not change the
        // brush size during a gradient.
        for (const GradientKey& each : gradientKeys) {
            if (each.keyCode == *keyCode && each.modifiers == modifiers && (gradientTool || !each.onlyWithTheGradientTool)) {
                (toolsController.*each.action)();
                return true;
            }
        }
        // The slash is taken even when there is no layer to act on, in which case it beeps. The
        // gradient is updated after the toggle so that it is redrawn under the new setting.
        if (modifiers == 0 && *keyCode == Slash) {
            if (!layers().layers().empty() && !layers().selectedLayers().empty()) {
                layers().togglePreserveTransparency();
                toolsController.updateGradient();
            } else {
                beep();
            }
            return true;
        }
    }

    if (crop && modifiers == kCommand && *keyCode == platform::MacKey::Digit2) {
        ZVPalettesController::sharedPalettesController()->togglePalette(ZVPalettesController::ToolOptionsPalette);
        return true;
    }

    if (modifiers == (kShift | kCommand) && *keyCode == platform::MacKey::H) {
        const bool editingMenusOff = toolsController.shouldDisableEditingMenuItems();
        // The key is taken whether or not these conditions hold, so during a drag or text editing
        // Shift-Command-H does nothing and does not fall through to a menu.
        if (lastActiveDocumentWindow() && !mouseDown && !textEditing && !gradient && !crop && !editingMenusOff
            && !typingInPhotoBrowser) {
            const bool disabled = !toolsController.isSelectionDrawingDisabled();
            toolsController.setSelectionDrawingDisabled(disabled);
            showActionTip(disabled ? ZVLocalizedString("Hide Selection") : ZVLocalizedString("Show Selection"));
        }
        return true;
    }

    // Controls that take Tab focus (check boxes, buttons) pass it on to the
    // next control, as text fields do; elsewhere the key does nothing.
    if (*keyCode == platform::MacKey::Tab && !canvas && !isTextView(firstResponder)
        && !(firstResponder && (firstResponder->focusPolicy() & Qt::TabFocus)))
        return true;

    // The general shortcuts need the canvas to have the focus and nothing else to be in progress.
    // Any key turned away here is delivered normally, and so is any key with Control held.
    if (!canvas || modal || sheet || transform || mouseDown || textEditing || gradient || crop
        || toolsController.shouldDisableEditingMenuItems() || typingInPhotoBrowser || (modifiers & kControl))
        return false;
    return evaluateTableShortcuts(*keyCode, modifiers);
}

bool ZVApplication::evaluateTableShortcuts(quint16 keyCode, quint32 modifiers)
{
    using namespace platform::MacKey;
    // Each case answers true when it takes the key, also when the action could not be done and it
    // just beeps. Modifiers that a case does not know give false, which passes the key on to the
    // menus and the receiver.
    ZVShellTools& toolsController = tools();
    ZVShellLayers& layersPalette = layers();
    const bool painting = toolsController.selectedToolIsPainting();
    // Beeps when the action fails; the key is taken either way.
    const auto orBeep = [this](bool done) {
        if (!done)
            beep();
        return true;
    };
    const auto hasLayersAndSelection = [&] {
        return !layersPalette.layers().empty() && !layersPalette.selectedLayers().empty();
    };
    const auto selectFirstVisible = [&](bool fromTheBottom) {
        ZVLayerList rows = layersPalette.outlineRows();
        // Reversing the rows makes the same search find the last visible row instead of the first.
        // Option-Comma asks for the last, Option-Period for the first. Null rows and hidden layers
        // are skipped, and with no visible layer the caller beeps.
        if (fromTheBottom)
            std::reverse(rows.begin(), rows.end());
        const auto visible = std::find_if(rows.begin(), rows.end(), [](const auto& layer) { return layer && layer->isVisible(); });
        if (visible == rows.end())
            return false;
        layersPalette.selectLayers({*visible});
        return true;
    };

    switch (keyCode) {
    case KeypadClear:
        // Unlike the other cases this one acts and still answers false, so the key also travels
        // on.
        if (modifiers == 0 && m_mainMenu)
            m_mainMenu->performItemWithTag(3003, 3000);
        return false;
    case R:
        if (modifiers != (kShift | kCommand))
            return false;
        ZVPalettesController::sharedPalettesController()->resetPalettes();
        return true;
    case M:
        if (modifiers != (kOption | kCommand))
            return false;
        for (QWidget* window : topLevelWidgets()) {
            if (window->isVisible())
                window->showMinimized();
        }
        return true;
    case Delete: {
        // Shift is taken out first because it only adds the wish to preserve transparency:
        // Option-Delete and Shift-Option-Delete both fill with the foreground colour, the Command
        // pair with the background colour. Option and Command together match neither and give
        // false. Shift alone opens the fill panel further down.
        const quint32 withoutShift = modifiers & ~kShift;
        if (withoutShift == kOption || withoutShift == kCommand) {
            if (layersPalette.selectedLayers().size() != 1)
                return orBeep(false);
            const bool foreground = withoutShift == kOption;
            ZVShellColors& colors = ZVShellService<ZVShellColors>::shared();
            if (fillCurrentLayerWithColor(foreground ? colors.foregroundColor() : colors.backgroundColor(),
                                          modifiers & kShift))
                showActionTip(foreground ? ZVLocalizedString("Fill with Foreground Color")
                                         : ZVLocalizedString("Fill with Background Color"));
            return true;
        }
        if (modifiers != kShift)
            return false;
        if (currentDocument() && !layersPalette.selectedLayers().empty() && toolsController.hasBitmapLayerToEdit())
            toolsController.showFillPanel();
        else
            beep();
        return true;
    }
    case A:
        if (modifiers != (kOption | kCommand))
            return false;
        if (layersPalette.layers().empty())
            return orBeep(false);
        layersPalette.selectLayers(layersPalette.layers());
        showActionTip(ZVLocalizedString("Select All Layers"));
        return true;
    case E:
        if (modifiers == (kOption | kCommand)) {
            // The empty test comes first, so the merge is not attempted without layers. The tip is
            // shown only after the merge reports success.
            if (layersPalette.layers().empty() || !layersPalette.mergeSelectedLayersWithCopy())
                return orBeep(false);
            showActionTip(ZVLocalizedString("Merge Layers And Copy"));
            return true;
        }
        if (modifiers == (kShift | kOption | kCommand)) {
            if (layersPalette.layers().empty() || !layersPalette.mergeVisibleLayersWithCopy())
                return orBeep(false);
            showActionTip(ZVLocalizedString("Merge Visible Layers And Copy"));
            return true;
        }
        return false;
    case N:
        if (modifiers != (kShift | kOption | kCommand))
            return false;
        if (layersPalette.layers().empty())
            return orBeep(false);
        layersPalette.addLayer();
        showActionTip(ZVLocalizedString("Add Layer"));
        return true;
    case Slash:
        if (modifiers != 0)
            return false;
        if (!hasLayersAndSelection())
            return orBeep(false);
        layersPalette.togglePreserveTransparency();
        return true;
    case Minus:
    case KeypadMinus:
    case Equal:
    case KeypadPlus: {
        if (modifiers != kShift)
            return false;
        const bool next = keyCode == Equal || keyCode == KeypadPlus;
        // A selected tool with a blend mode of its own comes before the layers, so Shift-Equal
        // changes the layer's mode only when the tool has none.
        if (toolsController.selectedToolHasBlendMode()) {
            next ? toolsController.selectNextBlendModeOfSelectedTool()
                 : toolsController.selectPreviousBlendModeOfSelectedTool();
            return true;
        }
        if (!hasLayersAndSelection())
            return orBeep(false);
        next ? layersPalette.selectNextBlendMode() : layersPalette.selectPreviousBlendMode();
        return true;
    }
    case Comma:
    case Period: {
        const bool previous = keyCode == Comma;
        if (modifiers == kOption)
            return orBeep(selectFirstVisible(previous));
        // With a tool that is not brush-like the plain keys are passed on. Option was dealt with
        // above, so choosing a visible layer works with any tool.
        if (modifiers != 0 || !toolsController.selectedToolIsBrushLike())
            return false;
        if (toolsController.gradientOptionsSelected())
            previous ? toolsController.selectPreviousGradient() : toolsController.selectNextGradient();
        else
            previous ? brushes().selectPrevBrush() : brushes().selectNextBrush();
        return true;
    }
    case LeftBracket:
    case RightBracket: {
        const bool decrease = keyCode == LeftBracket;
        if (modifiers == kOption)
            return orBeep(decrease ? layersPalette.selectPreviousVisibleLayer() : layersPalette.selectNextVisibleLayer());
        if (modifiers == kShift) {
            // Shift with a bracket is taken even when the tool does not paint, but then it has no
            // effect. The plain brackets below do act in that case, by stepping through the
            // gradient types.
            if (painting)
                decrease ? brushes().decreaseCurrentBrushHardness() : brushes().increaseCurrentBrushHardness();
            return true;
        }
        if (modifiers != 0)
            return false;
        if (painting)
            decrease ? brushes().decreaseCurrentBrushSize() : brushes().increaseCurrentBrushSize();
        else
            decrease ? toolsController.selectPreviousGradientType() : toolsController.selectNextGradientType();
        return true;
    }
    default:
        return false;
    }
}

bool ZVApplication::handleTabKeyUp(QKeyEvent* event)
{
    // Toggles the palettes when Tab is released over the canvas, after ruling out the cases in
    // which the key had another use. False lets the release go on to its receiver, even after the
    // toggle; true swallows it.
    QWidget* firstResponder = focusWidget();
    QWidget* canvas = isCanvas(firstResponder) ? firstResponder : nullptr;
    // This delivery to the window comes on top of the normal one. The last test leaves out a
    // canvas that is itself the window, which would otherwise get the same release twice.
    if (canvas && (modifierFlagsOf(event) & kCommand) && canvas->window() != canvas)
        QApplication::notify(canvas->window(), event);

    const std::optional<quint16> keyCode = platform::KeyCodes::macKeyCodeForEvent(*event);
    // A missing key code also compares unequal to Tab, so the optional needs no test of its own.
    if (keyCode != platform::MacKey::Tab || modalWindow() || (canvas && attachedSheet(canvas->window()))
        || anyMouseButtonIsDown())
        return false;
    // The flag holds for a single Tab release: it is cleared here, and the next one toggles the
    // palettes again.
    if (m_tabFromPreciseNumber) {
        m_tabFromPreciseNumber = false;
        return false;
    }
    const QWidget* main = lastActiveDocumentWindow();
    // The document window keeps its own focus widget while another window is active, so a text
    // field focused there blocks the toggle even if the focus is now elsewhere.
    if (main && isTextView(main->focusWidget()))
        return false;
    if (!hasOpenDocument() || isTextView(firstResponder) || (canvas && tools().isSaveForWebInProgress()))
        return true;
    // A Tab among the controls of a panel, sheet or dialog only moved the focus.
    if (!canvas)
        return false;
    ZVPalettesController::sharedPalettesController()->togglePalettes();
    return false;
}

void ZVApplication::showActionTip(const QString& message)
{
    ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(currentDocument(), message);
}

// Fill with a colour.

bool ZVApplication::fillCurrentLayerWithColor(const ZVColor::Pointer& color, bool isPreserve)
{
    if (!currentDocument())
        return false;
    // Fills the last of the selected layers. The answer decides whether the caller shows its tip,
    // so a refusal has to give false. The missing selection beeps, while the other refusals are
    // silent.
    const ZVLayerList selected = layers().selectedLayers();
    if (selected.empty() || !selected.back()) {
        beep();
        return false;
    }
    const std::shared_ptr<IMBaseLayer>& layer = selected.back();
    // A text layer that is not rasterized is coloured as text, without going through the fill
    // action. That works on the whole layer, so it is refused while there is a selection, and
    // isPreserve plays no part in it.
    if (layer->isTextLayer() && !tools().TT_isRasterized(layer)) {
        if (tools().hasSelection() || !color)
            return false;
        return tools().fillTextLayer(layer, color);
    }
    tools().fillOkAction({
        {QStringLiteral("compositeOp"), 39},
        {QStringLiteral("preserveTransparency"), isPreserve},
        {QStringLiteral("opacity"), 100},
        {QStringLiteral("color"), QVariant::fromValue(color)},
    });
    // True tells that the fill was started; the outcome of the action itself is not looked at.
    return true;
}
