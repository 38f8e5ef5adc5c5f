/*
 * Paints the welcome scene and turns mouse input into button presses. event() lets a press through
 * only inside a button area and then lets the moves and release of that press follow. The handlers
 * convert each point to the scene's upward y before comparing it with the areas. New and Open act
 * on release through the window's delegate, while Open Recent opens its menu on the press.
 * awakeFromNib must run before a scene is launched, since it creates the screen.
 */
#include "app/ZVWelcomeView.h"

#include "app/ZVApplication.h"
#include "app/ZVDocumentController.h"
#include "app/ZVWelcomeLayer.h"
#include "app/ZVWelcomeScreen.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The top left corner of the recent-documents menu, y upwards.
constexpr QPointF kRecentMenuCorner(270, 28);

} // namespace

ZVWelcomeView::ZVWelcomeView(QWidget* parent) : QWidget(parent)
{
    // The scene does not cover every pixel, so Qt must still draw what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(false);
}

ZVWelcomeView::~ZVWelcomeView()
{
    // qApp is null when the view outlives the application object.
    if (qApp)
        qApp->removeEventFilter(this);
}

void ZVWelcomeView::awakeFromNib()
{
    if (m_welcomeScreen)
        return;
    m_welcomeScreen = std::make_unique<ZVWelcomeScreen>();
    m_welcomeScreen->initWithView(this);
    // Any menu of the application ending its tracking restores the pressed button.
    qApp->installEventFilter(this);
}

void ZVWelcomeView::launchWelcomeScreenDelay(double delay)
{
    m_welcomeScreen->showWelcomeScreenDelay(delay);
    showWelcomeScreenButtons();
}

// Until this runs the areas are empty and contain no point, so presses all pass to the window.
// Each area is 200 wide against a 45 wide icon, so that the caption beside it can be clicked too.
void ZVWelcomeView::showWelcomeScreenButtons()
{
    newImageRect = QRectF(270, 140, 200, 46);
    openImageRect = QRectF(270, 85, 200, 46);
    startUsingRect = QRectF(270, 32, 200, 46);
}

void ZVWelcomeView::removeAnimationScreen()
{
    if (m_welcomeScreen)
        m_welcomeScreen->removeLayers();
}

// In a view 400 high, y 240 becomes 160, which lies in the New Image area from 140 to 186.
// Applying it twice gives the first point back.
QPointF ZVWelcomeView::sceneLocation(const QPointF& point) const { return QPointF(point.x(), height() - point.y()); }

QPoint ZVWelcomeView::recentMenuLocation() const
{
    // The corner lies 4 below the Open Recent area, whose lower edge is at 32. In a view 400 high
    // the result is (270, 372).
    return QPoint(int(kRecentMenuCorner.x()), int(height() - kRecentMenuCorner.y()));
}

QWidget* ZVWelcomeView::hitTest(const QPoint& point)
{
    const QPointF location = sceneLocation(point);
    // The areas leave gaps of 9 and 7 between them, so a point at y 135 hits none.
    if (newImageRect.contains(location) || openImageRect.contains(location) || startUsingRect.contains(location))
        return this;
    return nullptr;
}

// Presses outside the areas are ignored here and go to the window, as if
// the view were not there; a press inside keeps the rest of its drag.
bool ZVWelcomeView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!hitTest(mouse->position().toPoint())) {
            event->ignore();
            return false;
        }
        m_tracking = true;
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (!m_tracking) {
            event->ignore();
            return false;
        }
        // Cleared after the check above, so this release still reaches mouseReleaseEvent and the
        // next one needs a new press.
        if (event->type() == QEvent::MouseButtonRelease)
            m_tracking = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Installed on the application, so it sees the events of every object. It only watches: the base
// class's answer is passed on and the menu still gets its event.
bool ZVWelcomeView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched))
        menuClosed();
    return QWidget::eventFilter(watched, event);
}

void ZVWelcomeView::menuClosed()
{
    if (m_welcomeScreen)
        m_welcomeScreen->normalizePressedLayer();
}

void ZVWelcomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_welcomeScreen && m_welcomeScreen->mainLayer())
        m_welcomeScreen->mainLayer()->paint(painter, height());
}

void ZVWelcomeView::mousePressEvent(QMouseEvent* event)
{
    const QPointF location = sceneLocation(event->position());
    if (newImageRect.contains(location)) {
        m_welcomeScreen->pressLayer(QStringLiteral("newImage"));
        // Remembered so that mouseMoveEvent can tell whether the drag is still over the button
        // that was pressed.
        pressedLayerRect = newImageRect;
    } else if (openImageRect.contains(location)) {
        m_welcomeScreen->pressLayer(QStringLiteral("openImage"));
        pressedLayerRect = openImageRect;
    } else if (startUsingRect.contains(location)) {
        m_welcomeScreen->pressLayer(QStringLiteral("startUsing"));
        pressedLayerRect = startUsingRect;
        // The menu's own tracking; its release ends our press too.
        m_tracking = false;
        ZVDocumentController* documents = ZVDocumentController::sharedDocumentController();
        // exec() returns only when the menu has closed, so m_tracking has to be cleared before it.
        if (QMenu* menu = documents ? documents->recentDocumentsMenu() : nullptr)
            menu->exec(mapToGlobal(recentMenuLocation()));
    }
    event->accept();
}

// Dims the button while the drag is over its area and restores it outside, as often as the pointer
// crosses the edge.
void ZVWelcomeView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedLayerRect.contains(sceneLocation(event->position())))
        m_welcomeScreen->keepPressedLayer();
    else
        m_welcomeScreen->normalizePressedLayer();
    QWidget::mouseMoveEvent(event);
}

// Releasing outside both areas does nothing, so dragging away cancels a press. Open Recent has no
// action here, as its menu already ran on the press.
void ZVWelcomeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF location = sceneLocation(event->position());
    // The release point decides, whichever button was pressed.
    const char* action = newImageRect.contains(location)    ? "welcomeNewImage"
                         : openImageRect.contains(location) ? "welcomeOpenImage"
                                                            : nullptr;
    if (action) {
        if (QObject* controller = ZVApplication::delegateForWindow(window()))
            QMetaObject::invokeMethod(controller, action, Qt::DirectConnection);
    }
    QWidget::mouseReleaseEvent(event);
}
