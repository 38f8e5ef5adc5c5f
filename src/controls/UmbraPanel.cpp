/*
 * A frameless tool window whose look comes from its content view, which the constructor makes
 * first. Input reaches dispatchEvent() before the panel's widgets get it: it holds input back
 * during modal windows and sheets, hands presses to the content view while a sheet is attached,
 * and decides whether a press should make the panel key. That last choice rests on one window
 * flag, set through setAcceptsKeys() and set back in changeEvent() when the panel loses
 * activation. Both setFrame() and resizeEvent() refit the content view to the panel.
 */
#include "controls/UmbraPanel.h"

#include "controls/UmbraApplicationServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraEventRouter.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraStyle.h"

#include "controls/X11WindowHints.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

// Rebuilds the event with its position in the target's coordinates, worked out from the global
// position, so it does not matter which widget received it first.
QMouseEvent UmbraPanel::translatedMouseEvent(QWidget* target, const QMouseEvent* event)
{
    return QMouseEvent(event->type(), target->mapFromGlobal(event->globalPosition()), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice());
}

bool UmbraPanel::isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Kit-wide style values.

QImage UmbraPanel::contentBackgroundImage()
{
    static const QImage image = UmbraImages::imageNamed(QStringLiteral("blkPanelMM"));
    return image;
}

QColor UmbraPanel::highlighedCellColor()
{
    static const QColor color = UmbraStyle::calibratedWhite(0.5, 0.8);
    return color;
}

QList<QColor> UmbraPanel::alternatingRowBackgroundColors()
{
    static const QList<QColor> colors = {UmbraStyle::calibratedWhite(0.16, 0.86), UmbraStyle::calibratedWhite(0.15, 0.8)};
    return colors;
}

QColor UmbraPanel::majorGridColor()
{
    static const QColor color = UmbraStyle::calibratedRGB(0.69, 0.69, 0.69, 1.0);
    return color;
}

// Creation.

UmbraPanel::UmbraPanel(const platform::Rect& contentRect, unsigned styleMask, QWidget* parent)
    : UmbraPanel(contentRect, styleMask, CreationOptions{}, parent)
{
}

UmbraPanel::UmbraPanel(const platform::Rect& contentRect, unsigned styleMask, const CreationOptions& options,
                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    // Borderless: the content view draws the frame. Not opaque: the frame's
    // corners and its translucency show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    m_resizable = (styleMask & UmbraResizableWindowMask) != 0;
    m_closeable = (styleMask & UmbraClosableWindowMask) != 0;
    setGeometry(contentRect.toQRectF().toRect());

    // A custom factory must return a view: it is used at once, and the close button becomes its
    // child.
    m_contentView = options.makeContentView ? options.makeContentView(this) : new UmbraContentView(this);
    m_contentView->setGeometry(rect());

    // Without a registered image the panel has no button, so code that uses m_closeButton must
    // allow for null.
    if (m_closeable && options.mayHaveCloseButton && UmbraImages::hasImageNamed(QStringLiteral("blkCloseButton")))
        createCloseButton();
    setMouseTracking(true);
}

UmbraPanel::~UmbraPanel() = default;

void UmbraPanel::createCloseButton()
{
    const QImage image = UmbraImages::imageNamed(QStringLiteral("blkCloseButton"));
    const QSize size = image.deviceIndependentSize().toSize();
    auto* button = new UmbraButton(m_contentView);
    // Its distance from the top stays the same when the panel is resized.
    button->setGeometry(12, 7, size.width(), size.height());
    button->setButtonType(ZVMomentaryChangeButton);
    button->setBezelStyle(ZVRegularSquareBezelStyle);
    button->setBordered(false);
    button->setImage(image);
    button->setAction([this](QWidget*) { animatedClose(); });
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    m_closeButton = button;
    addMouseMoveListener(button);
}

UmbraButton* UmbraPanel::closeButton() const
{
    return m_closeButton;
}

QWidget* UmbraPanel::blackWindowCloseButton() const
{
    return m_closeButton;
}

// Does not replace m_contentView, which keeps pointing to the same object; the given view is only
// passed to umbraAdoptSubviews(). A null view or the present one changes nothing.
void UmbraPanel::setContentView(QWidget* view)
{
    if (!view || view == m_contentView)
        return;
    umbraAdoptSubviews(m_contentView, view, {m_closeButton.data()});
    if (m_closeButton && m_closeButton->parentWidget() != m_contentView) {
        m_closeButton->setParent(m_contentView);
        // setParent() hides a widget, so the button has to be shown again once it is put back.
        m_closeButton->show();
    }
}

void UmbraPanel::addMouseMoveListener(QObject* listener)
{
    if (listener && !m_mouseMoveListeners.contains(listener))
        m_mouseMoveListeners.append(listener);
}

void UmbraPanel::removeMouseMoveListener(QObject* listener)
{
    m_mouseMoveListeners.removeAll(listener);
}

QList<QObject*> UmbraPanel::mouseMoveListeners() const
{
    QList<QObject*> listeners;
    for (const QPointer<QObject>& listener : m_mouseMoveListeners) {
        // A destroyed listener leaves a null entry in the list, which is skipped here but not
        // removed.
        if (listener)
            listeners.append(listener);
    }
    return listeners;
}

void UmbraPanel::setCancelButtonOutlet(ZVPlatformButton* button)
{
    m_cancelButtonOutlet = button;
}

void UmbraPanel::fix_performSheetCancelAction()
{
    if (m_cancelButtonOutlet)
        m_cancelButtonOutlet->sendAction();
}

void UmbraPanel::animatedClose()
{
    UmbraApplicationServices::shared().closeWindow(this, true);
}

void UmbraPanel::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_contentView->update(QRect(0, 0, width(), 21));
}

void UmbraPanel::setFrame(const platform::Rect& frame, bool display)
{
    platform::Rect constrained = umbraConstrainedFrame(frame);
    // The width is put back after the frame rules ran: asking a panel 240 wide for a frame 300
    // wide keeps 240, while the height and origin still follow the request.
    if (m_onlyHeightResizable)
        constrained.size.width = width();
    setGeometry(constrained.toQRectF().toRect());
    // A hidden panel hears of its new size only when shown.
    m_contentView->setGeometry(rect());
    if (display)
        update();
}

platform::Rect UmbraPanel::frame() const
{
    return platform::Rect::fromQRectF(QRectF(geometry()));
}

void UmbraPanel::makeKeyAndOrderFront()
{
    makeKeyWindow();
    orderFront();
}

void UmbraPanel::makeKeyWindow()
{
    // The flag has to be cleared first; while it is set the window system may refuse the
    // activation.
    setAcceptsKeys(true);
    activateWindow();
}

void UmbraPanel::setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded)
{
    m_becomesKeyOnlyIfNeeded = onlyIfNeeded;
    // A panel that is already active keeps taking keys until changeEvent() sees it lose
    // activation.
    setAcceptsKeys(!onlyIfNeeded || isActiveWindow());
}

// Walks up from the widget to its window, since a press may land on a part of an editor, such as a
// text edit's viewport. The nearest editor decides, and a disabled one needs no keys.
bool UmbraPanel::needsPanelToBecomeKey(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
            || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
            return widget->isEnabled();
    }
    return false;
}

// The window system's word for a window that a click does not make key.
void UmbraPanel::setAcceptsKeys(bool accepts)
{
    // Not setWindowFlag(), which would make the window again and hide it.
    overrideWindowFlags(windowFlags().setFlag(Qt::WindowDoesNotAcceptFocus, !accepts));
    // An existing native window does not follow overrideWindowFlags(), so its flag is set as well;
    // if there is none yet, the widget's flags apply when it is created.
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
}

void UmbraPanel::becomeKeyIfPressNeedsIt(QWidget* receiver)
{
    if (!m_becomesKeyOnlyIfNeeded || isActiveWindow())
        return;
    if (needsPanelToBecomeKey(receiver)) {
        makeKeyWindow();
        return;
    }
    // The press may open a field of its own (a name to edit, say).
    QPointer<QWidget> focusBefore = focusWidget();
    // The check waits for the event loop, when the press has been handled, and compares the focus
    // before and after: if a different editor now holds it, the panel becomes key. With the panel
    // as context object, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [this, focusBefore] {
        QWidget* focus = focusWidget();
        if (focus && focus != focusBefore && !isActiveWindow() && needsPanelToBecomeKey(focus))
            makeKeyWindow();
    });
}

void UmbraPanel::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Floating: above every window of the editor, not only one of them. A
    // panel attached to a window of its own stays with that window.
    if (visible && isWindow() && !parentWidget())
        x11SetTransientForGroup(this);
}

void UmbraPanel::changeEvent(QEvent* event)
{
    // Loss of activation sets the flag again, so the next click on a plain control leaves the
    // panel inactive.
    if (event->type() == QEvent::ActivationChange && m_becomesKeyOnlyIfNeeded && !isActiveWindow())
        setAcceptsKeys(false);
    QWidget::changeEvent(event);
}

void UmbraPanel::orderFront()
{
    show();
    raise();
}

void UmbraPanel::orderOut()
{
    hide();
}

QWidget* UmbraPanel::attachedSheet() const
{
    // Sheets are looked for among direct children that are visible windows of their own; plain
    // child widgets and hidden sheets do not count.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !widget->isWindow() || !widget->isVisible())
            continue;
        if (qobject_cast<UmbraSheet*>(widget) || widget->windowModality() == Qt::WindowModal)
            return widget;
    }
    return nullptr;
}

void UmbraPanel::resizeEvent(QResizeEvent* event)
{
    m_contentView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// Keys that come to the panel itself, with no focused control, reach the
// content view's handling as they would through the focus chain.
void UmbraPanel::keyPressEvent(QKeyEvent* event)
{
    // Leaves out a key that only climbed here because a child ignored it; the content view may
    // have seen that one on its way up.
    if (UmbraEventRouter::isFirstReceiverOfKeyEvent(this, event)) {
        if (UmbraContentView::isModifierKey(event))
            m_contentView->flagsChanged(event);
        else
            m_contentView->keyDown(event);
    }
    QWidget::keyPressEvent(event);
}

void UmbraPanel::keyReleaseEvent(QKeyEvent* event)
{
    if (UmbraEventRouter::isFirstReceiverOfKeyEvent(this, event)) {
        if (UmbraContentView::isModifierKey(event))
            m_contentView->flagsChanged(event);
        else
            m_contentView->keyUp(event);
    }
    QWidget::keyReleaseEvent(event);
}

// Dispatch.

bool UmbraPanel::dispatchEvent(QWidget* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* mouse = isMouseEvent(type) ? static_cast<QMouseEvent*>(event) : nullptr;
    // A drag begun while a sheet was attached is followed first, or the modal tests below could
    // swallow its moves.
    if (m_trackingSheetDrag && mouse && continueSheetDrag(mouse))
        return true;
    m_draggingWasPerformed = false;

    UmbraApplicationServices& services = UmbraApplicationServices::shared();
    QWidget* modal = services.modalWindow();
    const bool leftMouseDown = mouse && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        && mouse->button() == Qt::LeftButton;
    // A right press, a wheel turn or a key skips this block and meets only the test after it.
    if (leftMouseDown && (attachedSheet() || modal || services.hasSheet())) {
        if (dispatchLeftMouseDownWhileModal(receiver, mouse))
            return true;
        // Passed on once, whatever the modal state: the press may start a move.
        const QPoint location = mapFromGlobal(mouse->globalPosition().toPoint());
        const QPoint inContent = m_contentView->mapFrom(this, location);
        // A press in the top 24 points or on the bare background goes on to its widget, so a move
        // can start even when another window is modal.
        if (QRect(0, 0, width(), 24).contains(location) || m_contentView->hitTest(inContent) == m_contentView)
            return false;
    }
    // What is left is swallowed while another window is modal or the services report a sheet. If
    // the panel itself is the modal window and there is no sheet, its input passes.
    if ((modal && modal != this) || services.hasSheet())
        return true;
    // Presses dealt with above do not get here, so they do not make the panel key.
    if (leftMouseDown)
        becomeKeyIfPressNeedsIt(receiver);
    return false;
}

// The part of dispatch that runs for a left press while the panel has a
// sheet, or the application a modal window or a sheet. True when the press
// has been handled here.
bool UmbraPanel::dispatchLeftMouseDownWhileModal(QWidget* receiver, QMouseEvent* event)
{
    UmbraApplicationServices& services = UmbraApplicationServices::shared();
    if (!services.isActive())
        services.activateIgnoringOtherApps(this);
    const QPoint location = mapFromGlobal(event->globalPosition().toPoint());
    const bool inTitleStrip = QRect(0, 0, width(), 24).contains(location);
    QWidget* hit = m_contentView->hitTest(m_contentView->mapFrom(this, location));
    QWidget* keyWindow = QApplication::activeWindow();
    // A press in the title strip leaves the number panel alone; elsewhere its editor is ended, and
    // m_endPNWithoutAnimation records whether the press hit a button.
    if (!inTitleStrip && keyWindow && qstrcmp(keyWindow->metaObject()->className(), "ZVPreciseNumberPanel") == 0) {
        m_endPNWithoutAnimation = qobject_cast<UmbraButton*>(hit) != nullptr;
        // Taking the focus from the field ends its editor.
        keyWindow->setFocus(Qt::MouseFocusReason);
    }
    // Without a sheet on this panel only the preparations above were made, and the caller decides
    // what becomes of the press.
    if (!attachedSheet())
        return false;
    // The sheet blocks the panel's controls; the background still moves it.
    QMouseEvent press = translatedMouseEvent(m_contentView, event);
    m_contentView->mouseDown(&press);
    m_draggingWasPerformed = true;
    // From here until the left button is released, dispatchEvent() gives the moves to
    // continueSheetDrag() and not to the widget under the pointer.
    m_trackingSheetDrag = true;
    return true;
}

bool UmbraPanel::continueSheetDrag(QMouseEvent* event)
{
    if (event->type() == QEvent::MouseMove && (event->buttons() & Qt::LeftButton)) {
        QMouseEvent drag = translatedMouseEvent(m_contentView, event);
        m_contentView->mouseDragged(&drag);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        QMouseEvent up = translatedMouseEvent(m_contentView, event);
        m_contentView->mouseUp(&up);
        m_trackingSheetDrag = false;
        return true;
    }
    // Other mouse events, such as a right press during the drag, take the normal path and leave
    // the tracking on.
    return false;
}
