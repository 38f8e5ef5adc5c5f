/*
 * Runs a frameless window that supplies its own title-bar buttons and keeps one content view
 * stretched over its whole area. The buttons are children of that content view, so replacing the
 * content has to spare them and then put them back. Button actions lead to the perform methods,
 * which can also be called directly. Buttons and listeners are held by guarded pointers, which
 * turn null when the object is destroyed, so they are checked before use.
 */
#include "controls/UmbraWindow.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraMouseMoveListener.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVWindowCloseButton.h"
#include "platform/NotificationCenter.h"

#include <QMouseEvent>

// The image is looked up on the first call and kept for the life of the program, as are the
// colours below.
QImage UmbraWindow::contentBackgroundImage()
{
    static const QImage image = UmbraImages::imageNamed(QStringLiteral("blkPanelMM"));
    return image;
}

QColor UmbraWindow::highlighedCellColor()
{
    static const QColor color = UmbraStyle::calibratedWhite(0.5, 0.8);
    return color;
}

QList<QColor> UmbraWindow::alternatingRowBackgroundColors()
{
    static const QList<QColor> colors = {UmbraStyle::calibratedWhite(0.16, 0.86), UmbraStyle::calibratedWhite(0.15, 0.8)};
    return colors;
}

QColor UmbraWindow::majorGridColor()
{
    static const QColor color = UmbraStyle::calibratedRGB(0.69, 0.69, 0.69, 1.0);
    return color;
}

// The three images share a base name: the close button takes "Window_Close", "Window_CloseOver"
// and "Window_ClosePressed". The button has no parent yet, so it has to be given one or deleted;
// an unknown kind returns before anything is allocated.
ZVWindowButton* UmbraWindow::standardWindowButton(int kind)
{
    QString base;
    ZVWindowButton* button = nullptr;
    switch (kind) {
    case ZVWindowCloseButtonKind:
        button = new ZVWindowCloseButton;
        base = QStringLiteral("Window_Close");
        break;
    case ZVWindowMiniaturizeButtonKind:
        button = new ZVWindowButton;
        base = QStringLiteral("Window_Minimize");
        break;
    case ZVWindowZoomButtonKind:
        button = new ZVWindowButton;
        base = QStringLiteral("Window_Zoom");
        break;
    default:
        return nullptr;
    }
    button->setGeometry(0, 0, 14, 16);
    button->setNormalImage(UmbraImages::imageNamed(base));
    button->setOverImage(UmbraImages::imageNamed(base + QStringLiteral("Over")));
    button->setPressedImage(UmbraImages::imageNamed(base + QStringLiteral("Pressed")));
    return button;
}

UmbraWindow::UmbraWindow(const platform::Rect& contentRect, unsigned styleMask, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_closeable = (styleMask & UmbraClosableWindowMask) != 0;
    m_resizable = (styleMask & UmbraResizableWindowMask) != 0;
    // The content view does not exist yet, but a hidden widget gets its resize event only when
    // shown, so resizeEvent() does not run before m_contentView is set.
    setGeometry(contentRect.toQRectF().toRect());

    m_zoomButton = standardWindowButton(ZVWindowZoomButtonKind);
    // Buttons 14 wide at x 16, 37 and 58 leave gaps of 7 between them.
    m_zoomButton->move(58, 6);
    m_zoomButton->setAction([this](QWidget*) { performZoom(); });
    m_minimizeButton = standardWindowButton(ZVWindowMiniaturizeButtonKind);
    m_minimizeButton->move(37, 6);
    m_minimizeButton->setAction([this](QWidget*) { performMiniaturize(); });
    // The cast holds because the close kind creates a ZVWindowCloseButton.
    m_closeButton = static_cast<ZVWindowCloseButton*>(standardWindowButton(ZVWindowCloseButtonKind));
    m_closeButton->move(16, 6);
    m_closeButton->setAction([this](QWidget*) { performClose(); });

    m_contentView = new UmbraContentView(this);
    m_contentView->setGeometry(rect());
    // Needs both the buttons and the content view, so it comes after them.
    addTitleBarButtons();
    // Without tracking, move events would arrive only while a mouse button is held.
    setMouseTracking(true);
}

UmbraWindow::~UmbraWindow() = default;

void UmbraWindow::addTitleBarButtons()
{
    for (ZVWindowButton* button : {static_cast<ZVWindowButton*>(m_closeButton), m_zoomButton.data(), m_minimizeButton.data()}) {
        if (!button || button->parentWidget() == m_contentView)
            continue;
        button->setParent(m_contentView);
        // setParent() hides a widget, so each moved button has to be shown again. Those already in
        // the content view are skipped and keep their state.
        button->show();
    }
}

ZVWindowCloseButton* UmbraWindow::closeButton() const
{
    return m_closeButton;
}

ZVWindowButton* UmbraWindow::minimizeButton() const
{
    return m_minimizeButton;
}

ZVWindowButton* UmbraWindow::zoomButton() const
{
    return m_zoomButton;
}

QWidget* UmbraWindow::blackWindowCloseButton() const
{
    return m_closeButton;
}

void UmbraWindow::setContentView(QWidget* view)
{
    // Null and the window's own content view are ignored; adopting the view into itself would have
    // no meaning.
    if (!view || view == m_contentView)
        return;
    // The title-bar buttons are the window's own: they stay.
    umbraAdoptSubviews(m_contentView, view, {m_closeButton.data(), m_zoomButton.data(), m_minimizeButton.data()});
    addTitleBarButtons();
}

void UmbraWindow::addMouseMoveListener(QObject* listener)
{
    // A listener is kept once however often it is added, so one removal is enough.
    if (listener && !m_mouseMoveListeners.contains(listener))
        m_mouseMoveListeners.append(listener);
}

void UmbraWindow::removeMouseMoveListener(QObject* listener)
{
    m_mouseMoveListeners.removeAll(listener);
}

QList<QObject*> UmbraWindow::mouseMoveListeners() const
{
    QList<QObject*> listeners;
    for (const QPointer<QObject>& listener : m_mouseMoveListeners) {
        // Destroyed listeners leave null entries in the list, which are left out of the answer.
        if (listener)
            listeners.append(listener);
    }
    return listeners;
}

void UmbraWindow::setFrame(const platform::Rect& frame, bool display)
{
    // The rules are applied before the comparison, so asking again for a frame that is cut back to
    // the present one moves nothing and at most repaints.
    const platform::Rect constrained = umbraConstrainedFrame(frame);
    if (constrained == this->frame()) {
        if (display)
            update();
        return;
    }
    setGeometry(constrained.toQRectF().toRect());
    // A hidden window hears of its new size only when shown.
    m_contentView->setGeometry(rect());
    if (display)
        update();
}

platform::Rect UmbraWindow::frame() const
{
    return platform::Rect::fromQRectF(QRectF(geometry()));
}

void UmbraWindow::setDocumentEdited(bool edited)
{
    m_documentEdited = edited;
    // The new state is stored first, so the repaint scheduled here finds it.
    if (m_closeButton)
        m_closeButton->update();
}

void UmbraWindow::performMiniaturize()
{
    if (m_minimizeButton) {
        m_minimizeButton->highlight(true);
        // repaint() draws at once, whereas update() would wait for the event loop, and the
        // highlight would be gone again before it was seen.
        m_minimizeButton->repaint();
    }
    showMinimized();
    if (m_minimizeButton) {
        m_minimizeButton->highlight(false);
        m_minimizeButton->repaint();
    }
    // Posted with this window as the sender, so that observers can tell windows apart;
    // _backFromMinimize() posts the same on the way back.
    platform::NotificationCenter::defaultCenter().postNotification(ZVWindowButton::MouseExitedNotification, this);
}

void UmbraWindow::performZoom()
{
    if (m_zoomButton) {
        m_zoomButton->highlight(true);
        m_zoomButton->repaint();
    }
    // The same call zooms and restores, depending on the present state.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    // Checked again, as the pointer turns null if the button is destroyed during the change of
    // state.
    if (m_zoomButton) {
        m_zoomButton->highlight(false);
        m_zoomButton->repaint();
    }
}

void UmbraWindow::performClose()
{
    // close() sends a close event, which a handler can refuse, so the window may still be open
    // afterwards.
    close();
}

void UmbraWindow::_backFromMinimize()
{
    platform::NotificationCenter::defaultCenter().postNotification(ZVWindowButton::MouseExitedNotification, this);
}

void UmbraWindow::resizeEvent(QResizeEvent* event)
{
    // Keeps the content view over the whole window when the size changes by other ways than
    // setFrame(), such as zooming.
    m_contentView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void UmbraWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The listeners are kept but hear nothing of the pointer.
    QWidget::mouseMoveEvent(event);
}
