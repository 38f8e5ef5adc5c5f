/*
 * Runs a frameless window that places its own title bar, buttons and grip and does the moving,
 * zooming and closing a desktop frame would do. Actions arrive as Qt events or button clicks, are
 * put to the delegate where it has a say, and end in a geometry change or a close. The flags
 * m_settingFrame, m_isZooming and m_fullScreen tell resizeEvent what caused a resize, and so
 * whether the delegate is asked about the size. Changes of size or title go on to layoutChrome,
 * which positions the child widgets. The delegate is optional, so it is tested before each call.
 */
#include "window/ZVCustomWindow.h"

#include "app/ZVApplication.h"
#include "platform/UserDefaults.h"
#include "window/ZVCustomWindowParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");
const QString kColorVariantKey = QStringLiteral("AppleAquaColorVariant");
constexpr int kGripSize = 15;

QRect qRect(const platform::Rect& r)
{
    return QRect(int(std::lround(r.origin.x)), int(std::lround(r.origin.y)), int(std::lround(r.size.width)),
                 int(std::lround(r.size.height)));
}

platform::Rect mainScreenFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a 1024 by 768 area at the origin stands in, so callers need not handle an
    // empty one.
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

platform::Rect mainScreenAvailableFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

int widgetExtent(double points)
{
    // Qt takes sizes from 0 to QWIDGETSIZE_MAX: a negative size becomes 0, while the default
    // maximum of 1e6 lies below the limit and passes unchanged.
    return int(std::clamp(std::lround(points), 0L, long(QWIDGETSIZE_MAX)));
}

// No larger than the area, and moved inside it.
platform::Rect withinArea(const platform::Rect& frame, const platform::Rect& area)
{
    platform::Rect r = frame;
    // The size is cut before the origin is moved, because std::clamp needs a lower bound that is
    // not above the upper one. In an area 1000 wide at x 0, a frame 1200 wide at x 50 becomes 1000
    // wide, which leaves 0 as its only possible x.
    r.size.width = std::min(r.size.width, area.size.width);
    r.size.height = std::min(r.size.height, area.size.height);
    r.origin.x = std::clamp(r.origin.x, platform::minX(area), platform::maxX(area) - r.size.width);
    r.origin.y = std::clamp(r.origin.y, platform::minY(area), platform::maxY(area) - r.size.height);
    return r;
}

} // namespace

platform::Rect ZVCustomWindow::frameRectForContentRect(const platform::Rect& r, unsigned)
{
    // The origin is kept and y runs down, so content of 600 by 400 gives a frame of 600 by 424
    // with the same top-left corner, and the content itself then starts 24 points lower.
    return {r.origin, {r.size.width, r.size.height + titleBarHeight}};
}

platform::Rect ZVCustomWindow::contentRectForFrameRect(const platform::Rect& r, unsigned)
{
    return {r.origin, {r.size.width, r.size.height - titleBarHeight}};
}

QString ZVCustomWindow::buttonImageName(const ButtonState& s)
{
    // The name is built from kind, state and colour: the close button of an edited document, held
    // down with the pointer in the group, gives "closedirty-pd-color", or
    // "lion-closedirty-pd-color" when isLionOrLater() holds. The document icon has no name here
    // and gets an empty string.
    QString prefix;
    switch (s.kind) {
    case CloseButton:
        prefix = s.documentEdited ? QStringLiteral("closedirty") : QStringLiteral("close");
        break;
    case MiniaturizeButton:
        prefix = QStringLiteral("minimize");
        break;
    case ZoomButton:
        prefix = QStringLiteral("zoom");
        break;
    default:
        return {};
    }
    QString state;
    // The pointer's state wins over the window's, so the buttons of an inactive window still light
    // up under the pointer. While a modal window runs this branch is closed, and only "active" or
    // "activenokey" remain.
    if (s.enabled && s.inGroup && !s.modalWindowRuns)
        state = s.pressed ? QStringLiteral("pd") : QStringLiteral("rollover");
    else if (s.enabled && s.active)
        state = QStringLiteral("active");
    else
        state = QStringLiteral("activenokey");
    const QString name =
        QStringLiteral("%1-%2-%3").arg(prefix, state, s.graphite ? QStringLiteral("graphite") : QStringLiteral("color"));
    if (ZVApplication::isLionOrLater())
        return QStringLiteral("%1-%2").arg(QStringLiteral("lion"), name);
    return name;
}

ZVCustomWindow::ZVCustomWindow(const platform::Rect& contentRect, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    registerCustomWindowImages();
    // Closing only hides the window; deleting it is left to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    m_titleBar = new _ZVPrivateTitleBarView(this);
    m_blackContentView = new _ZVPrivateBlackWindowContentView(this);
    m_closeButton = new ZVCustomWindowButton(this, CloseButton);
    m_miniaturizeButton = new ZVCustomWindowButton(this, MiniaturizeButton);
    m_zoomButton = new ZVCustomWindowButton(this, ZoomButton);
    m_documentIconButton = new ZVCustomWindowButton(this, DocumentIconButton);
    m_documentIconButton->hide();
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { _performClose(); });
    connect(m_miniaturizeButton, &QAbstractButton::clicked, this, [this] { performMiniaturize(); });
    connect(m_zoomButton, &QAbstractButton::clicked, this, [this] { zoom(); });
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(kGripSize, kGripSize);

    auto& center = platform::NotificationCenter::defaultCenter();
    // Only notifications posted with this window as their object arrive here. This is where main
    // status ends; losing activation alone leaves it set.
    m_resignMainObserver = center.addObserver(kDidResignMainNotification, this, [this](const platform::Notification&) {
        if (!m_isMain)
            return;
        m_isMain = false;
        redisplayCloseButtons();
        if (m_delegate)
            m_delegate->windowDidResignMain();
    });
    // The colour variant's change redraws the buttons.
    m_defaultsObserver = center.addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr, [this](const platform::Notification& n) {
            if (n.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString() == kColorVariantKey)
                redisplayCloseButtons();
        });
    // The limits go in before the first frame, so that frame is already held to them. The child
    // widgets must exist by now, since layoutChrome uses them without a null check.
    setMinSize(m_minSize);
    setMaxSize(m_maxSize);
    setFrame(frameRectForContentRect(contentRect), false);
    layoutChrome();
}

ZVCustomWindow::~ZVCustomWindow()
{
    // Both observers capture this, so they must be removed before the window is gone.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_resignMainObserver);
    center.removeObserver(m_defaultsObserver);
}

void ZVCustomWindow::setContentView(QWidget* view)
{
    // The replaced view is deleted from the event loop, not at once, so it may be replaced from
    // inside one of its own handlers. Setting the same view again keeps it.
    if (m_contentView && m_contentView != view)
        m_contentView->deleteLater();
    m_contentView = view;
    if (!view)
        return;
    if (qobject_cast<ZVCustomWindowContentView*>(view)) {
        view->setParent(m_blackContentView);
        view->setFocusPolicy(Qt::NoFocus);
        m_blackContentView->show();
    } else {
        view->setParent(this);
        m_blackContentView->hide();
    }
    // setParent hides the widget it moves, so it has to be shown again.
    view->show();
    layoutChrome();
}

QWidget* ZVCustomWindow::blackContentView() const
{
    return m_blackContentView;
}

QWidget* ZVCustomWindow::standardWindowButton(ButtonKind kind) const
{
    switch (kind) {
    case CloseButton:
        return m_closeButton;
    case MiniaturizeButton:
        return m_miniaturizeButton;
    case ZoomButton:
        return m_zoomButton;
    case DocumentIconButton:
        return m_documentIconButton;
    }
    return nullptr;
}

// Layout: the title bar over the top 24 points (its view reaches 2 points
// further), the buttons in it, the content below, the grip at the corner.
void ZVCustomWindow::layoutChrome()
{
    const bool titleShown = !m_fullScreen;
    const int top = titleShown ? int(titleBarHeight) : 0;
    m_titleBar->setGeometry(0, 0, width(), int(titleBarViewHeight));
    m_titleBar->setVisible(titleShown);
    m_closeButton->move(8, 4);
    m_miniaturizeButton->move(28, 4);
    m_zoomButton->move(48, 4);
    const QString title = windowTitle();
    const bool hasFile = m_delegate && m_delegate->documentHasFile();
    if (hasFile) {
        const int textWidth = QFontMetrics(_ZVPrivateTitleBarView::titleFont()).horizontalAdvance(title);
        // The icon stands 18 points left of the centred title, but never before x 75, to stay
        // right of the three buttons. A title 200 wide gives 182 in a window 600 wide; in one 300
        // wide it gives 32, which is raised to 75.
        m_documentIconButton->move(std::max(75, (width() - textWidth) / 2 - 18), 4);
    }
    m_documentIconButton->setVisible(hasFile && titleShown);
    const QRect content(0, top, width(), std::max(0, height() - top));
    m_blackContentView->setGeometry(content);
    if (m_contentView) {
        // A wrapped view fills its parent, whose own coordinates start at 0; a direct child needs
        // the rectangle in the window's coordinates, below the title bar.
        if (m_contentView->parentWidget() == m_blackContentView)
            m_contentView->setGeometry(m_blackContentView->rect());
        else
            m_contentView->setGeometry(content);
    }
    // The title bar's view is 2 points taller than the space left for it, so it overlaps the
    // content. The order of the raise() calls puts it over the content, the buttons over it, and
    // the grip on top.
    m_titleBar->raise();
    for (QWidget* button : {static_cast<QWidget*>(m_closeButton), static_cast<QWidget*>(m_miniaturizeButton),
                            static_cast<QWidget*>(m_zoomButton), static_cast<QWidget*>(m_documentIconButton)})
        button->raise();
    m_sizeGrip->move(width() - kGripSize, height() - kGripSize);
    m_sizeGrip->setVisible(!m_fullScreen);
    m_sizeGrip->raise();
}

// Frames.

platform::Rect ZVCustomWindow::frame() const
{
    const QRect g = geometry();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

void ZVCustomWindow::setFrame(const platform::Rect& frame, bool display)
{
    // While this flag is up, resizeEvent takes the size as given and does not ask the delegate,
    // unless a zoom is in progress.
    m_settingFrame = true;
    setGeometry(qRect(frame));
    m_settingFrame = false;
    if (display)
        update();
}

void ZVCustomWindow::setMinSize(platform::Size size)
{
    m_minSize = size;
    // Qt's limits hold for the grip, the window manager and every resize.
    setMinimumSize(widgetExtent(size.width), widgetExtent(size.height));
}

void ZVCustomWindow::setMaxSize(platform::Size size)
{
    m_maxSize = size;
    setMaximumSize(widgetExtent(size.width), widgetExtent(size.height));
}

platform::Rect ZVCustomWindow::constrainFrameRectToScreen(const platform::Rect& frame) const
{
    if (m_fullScreen)
        return frame;
    // The title bar stays on the screen.
    const platform::Rect screen = mainScreenAvailableFrame();
    platform::Rect r = frame;
    // The height is cut first, so that lifting a low window onto the bottom edge cannot push its
    // top above the screen. On a screen from 0 to 1000, a frame 600 tall at y 990 shows only 10
    // points of its title bar and moves to y 400. The x position and the width are left alone.
    if (r.size.height > screen.size.height)
        r.size.height = screen.size.height;
    if (r.origin.y < screen.origin.y)
        r.origin.y = screen.origin.y;
    if (r.origin.y + titleBarHeight > platform::maxY(screen))
        r.origin.y = platform::maxY(screen) - r.size.height;
    return r;
}

void ZVCustomWindow::center()
{
    // A third of the free height goes above the window and two thirds below: on an area 900 tall,
    // a window 600 tall gets 100 above and 200 below. One taller than the area starts at the
    // area's top edge.
    const platform::Rect screen = mainScreenAvailableFrame();
    const platform::Rect f = frame();
    const double x = screen.origin.x + std::floor((screen.size.width - f.size.width) / 2);
    // A little above the middle, as the desktop centres windows.
    const double y = screen.origin.y + std::max(0.0, std::floor((screen.size.height - f.size.height) / 3));
    setFrame({x, y, f.size.width, f.size.height}, false);
}

// Full screen.

void ZVCustomWindow::setFullScreen(bool fullScreen)
{
    setMovableByWindowBackground(!fullScreen);
    // The frame is saved only on the way in, so a repeated call with true does not replace it with
    // the full-screen frame.
    if (fullScreen && !m_fullScreen)
        m_normalFrame = frame();
    // This is set before any frame changes, because resizeEvent reads it to leave the delegate out
    // of the size, and layoutChrome to give the content the whole window.
    m_fullScreen = fullScreen;
    if (m_showScrollers)
        m_showScrollers(!fullScreen);
    if (fullScreen) {
        showTitleAndScrollers(false);
        showFullScreen();
        // A window manager may not take the request: cover the screen anyway.
        setFrame(mainScreenFrame(), true);
    } else {
        showNormal();
        showTitleAndScrollers(true);
        setFrame(m_normalFrame, true);
    }
    // The layout is run here as well because the title bar and the grip follow the mode, and no
    // resize event comes when the size stays the same.
    layoutChrome();
}

void ZVCustomWindow::showTitleAndScrollers(bool show)
{
    for (QWidget* button : {static_cast<QWidget*>(m_miniaturizeButton), static_cast<QWidget*>(m_zoomButton),
                            static_cast<QWidget*>(m_closeButton)})
        button->setHidden(!show);
    m_documentIconButton->setHidden(!show || !(m_delegate && m_delegate->documentHasFile()));
}

// Zoom, minimise, close.

void ZVCustomWindow::zoom()
{
    if (m_fullScreen)
        return;
    m_isZooming = true;
    const platform::Rect screen = mainScreenAvailableFrame();
    std::optional<platform::Rect> standard = m_delegate ? m_delegate->windowWillUseStandardFrame(screen) : std::nullopt;
    // The standard frame fits the canvas, which may be larger than the screen.
    const platform::Rect target = withinArea(standard.value_or(screen), screen);
    // The zoom button toggles between the standard frame and the person's.
    const bool atStandard = frame() == target;
    // Zooming from a frame A goes to the target, and zooming again from exactly the target goes
    // back to A. A zero m_userFrame means there is nothing to go back to, and the target is used
    // again.
    const platform::Rect next = atStandard && m_userFrame != platform::zeroRect ? m_userFrame : target;
    if (!m_delegate || m_delegate->windowShouldZoom(next)) {
        // The person's frame is remembered only once the delegate has agreed, so a refused zoom
        // leaves the earlier one in place.
        if (!atStandard)
            m_userFrame = frame();
        setGeometry(qRect(next)); // a resize during the zoom
    }
    m_isZooming = false;
}

void ZVCustomWindow::performMiniaturize()
{
    m_miniaturizeButton->setDown(true);
    showMinimized();
    m_miniaturizeButton->setDown(false);
}

void ZVCustomWindow::_performClose()
{
    // Another window's modal session blocks the close, but a window that is itself the modal one
    // may still close.
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->modalWindow() && application->modalWindow() != this)
        return;
    // True means the delegate has taken over the question and may answer later, hence the
    // QPointer: a window deleted in the meantime is not touched. The close() that follows is not
    // spontaneous, so closeEvent lets it through without asking again.
    if (m_delegate && m_delegate->askDocumentShouldClose([self = QPointer<ZVCustomWindow>(this)](bool shouldClose) {
            if (self && shouldClose)
                self->close();
        }))
        return;
    // No value means no objection; only an explicit false beeps and keeps the window open.
    const std::optional<bool> should = m_delegate ? m_delegate->windowShouldClose() : std::nullopt;
    if (should && !*should) {
        QApplication::beep();
        return;
    }
    close();
}

// Buttons.

void ZVCustomWindow::setDocumentEdited(bool edited)
{
    if (m_documentEdited == edited)
        return;
    m_documentEdited = edited;
    redisplayCloseButtons();
}

QRect ZVCustomWindow::buttonGroupRect() const
{
    // The minimise button sits between these two, so their union covers it and the gaps, and the
    // pointer does not leave the group on its way from one button to the next.
    const QRect group = m_closeButton->geometry().united(m_zoomButton->geometry());
    return QRect(mapToGlobal(group.topLeft()), group.size());
}

ZVCustomWindow::ButtonState ZVCustomWindow::currentButtonState(ButtonKind kind) const
{
    ButtonState s;
    s.kind = kind;
    const QWidget* button = standardWindowButton(kind);
    s.enabled = button && button->isEnabled();
    s.inGroup = buttonGroupRect().contains(QCursor::pos()) || m_mouseEnteredButtons;
    const auto* abstract = qobject_cast<const QAbstractButton*>(button);
    // The left button must be the only one held; with a second mouse button down the state is not
    // pressed.
    s.pressed = abstract && abstract->isDown() && (QGuiApplication::mouseButtons() == Qt::LeftButton);
    const ZVApplication* application = ZVApplication::sharedApplication();
    const bool hasSheet = application && application->attachedSheet(this);
    // A sheet can hold the key status in place of its window, so a main window with a sheet still
    // counts as active. A window that is not main has to be key itself.
    s.active = m_isMain ? (hasSheet || isKeyWindow()) : isKeyWindow();
    s.modalWindowRuns = application && application->modalWindow();
    s.documentEdited = m_documentEdited;
    s.graphite = platform::UserDefaults::standardUserDefaults().integerForKey(kColorVariantKey) == 6;
    return s;
}

void ZVCustomWindow::redisplayCloseButtons()
{
    m_closeButton->update();
    m_miniaturizeButton->update();
    m_zoomButton->update();
}

// Events.

void ZVCustomWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_settingFrame && !m_isZooming && !m_fullScreen && m_delegate) {
        // A resize by the person: the delegate has the last word on the size.
        const platform::Size proposed{double(width()), double(height())};
        const platform::Size answer = m_delegate->windowWillResizeToSize(proposed);
        if (answer != proposed) {
            // On a visible window resize() enters this handler again at once, and the flag keeps
            // the delegate from being asked about its own answer. Fractions of the answer are
            // dropped.
            m_settingFrame = true;
            resize(int(answer.width), int(answer.height));
            m_settingFrame = false;
        }
    } else if (m_isZooming && m_delegate) {
        // Here the nested resize is not flagged, so the delegate is asked again about the size it
        // gave. This ends when its answer equals the proposed size, so its answers have to settle.
        const platform::Size proposed{double(width()), double(height())};
        const platform::Size answer = m_delegate->windowWillResizeToSize(proposed);
        if (answer != proposed)
            resize(int(answer.width), int(answer.height));
    }
    // The children are placed before the delegate hears of the new size, so it finds them in their
    // final positions.
    layoutChrome();
    if (m_delegate)
        m_delegate->windowDidResize();
}

void ZVCustomWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_delegate)
        m_delegate->windowDidMove();
}

void ZVCustomWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        // The document icon's position depends on the width of the title.
        layoutChrome();
        m_titleBar->update();
    }
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        if (m_delegate)
            m_delegate->windowDidBecomeKey();
        // Main status is gained on activation, after the delegate has heard that the window is
        // key, and it is reported once until the window resigns it.
        if (canBecomeMainWindow() && !m_isMain) {
            m_isMain = true;
            if (m_delegate)
                m_delegate->windowDidBecomeMain();
        }
    } else if (m_delegate) {
        m_delegate->windowDidResignKey();
    }
    redisplayCloseButtons();
    m_titleBar->update();
}

void ZVCustomWindow::closeEvent(QCloseEvent* event)
{
    // A close request from outside (the window manager's close, Alt+F4) asks
    // as the close button does; the window closes once the answer comes.
    if (event->spontaneous()) {
        // The event is refused at once and the question put from the event loop, so that no dialog
        // runs inside the close event. The flag turns several requests made before then into one
        // question.
        event->ignore();
        if (!m_outsideCloseRequested) {
            m_outsideCloseRequested = true;
            QTimer::singleShot(0, this, [this] {
                m_outsideCloseRequested = false;
                _performClose();
            });
        }
        return;
    }
    // Only closes made by the program reach this point, so windowWillClose is not sent for a
    // request that may still be turned down.
    if (m_delegate)
        m_delegate->windowWillClose();
    QWidget::closeEvent(event);
}

void ZVCustomWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutChrome();
    // The black content view posts the key notifications, so it takes the focus when no child has
    // been given it.
    if (!focusWidget())
        m_blackContentView->setFocus(Qt::OtherFocusReason);
}

void ZVCustomWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

// Moving by the title bar, or by the background while movable.

void ZVCustomWindow::beginMove(QPointF globalPosition)
{
    m_moving = true;
    // The pointer and the window's origin are both kept from the start of the drag. Positions are
    // global, since local ones would shift along with the window.
    m_moveStart = globalPosition;
    m_moveStartOrigin = pos();
    if (m_delegate)
        m_delegate->windowWillMove();
}

void ZVCustomWindow::continueMove(QPointF globalPosition)
{
    if (!m_moving)
        return;
    // The new origin is worked out from the start of the drag and not from the last event, so
    // rounding does not add up. With the pointer going from (100, 50) to (130, 40), a window that
    // began at (300, 200) lands at (330, 190).
    const QPointF delta = globalPosition - m_moveStart;
    move(m_moveStartOrigin + delta.toPoint());
}

void ZVCustomWindow::mousePressEvent(QMouseEvent* event)
{
    // Without this start, mouseMoveEvent does nothing, since continueMove returns while m_moving
    // is false.
    if (event->button() == Qt::LeftButton && m_movableByBackground && !m_fullScreen)
        beginMove(event->globalPosition());
    event->accept();
}

void ZVCustomWindow::mouseMoveEvent(QMouseEvent* event)
{
    continueMove(event->globalPosition());
    event->accept();
}

void ZVCustomWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of any button ends the move, not just the left one.
    m_moving = false;
    event->accept();
}
