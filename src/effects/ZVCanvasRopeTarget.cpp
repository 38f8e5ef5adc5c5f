/*
 * Shows the ropes of effect palettes over the document canvas and lets their crosshairs be dragged
 * there. One shared target is pointed at the last active document's view each time the rope
 * control asks for it. It lays a single overlay over that view to paint the ropes, plus one small
 * handle per rope to catch the mouse. Ropes keep to the coordinates of the rope window, so
 * painting, hit areas and mouse points are all shifted through global positions. When a rope is
 * destroyed its handle goes too, and the overlay follows the last one.
 */
#include "effects/ZVCanvasRopeTarget.h"

#include "app/ZVApplication.h"
#include "controls/RopeWindowContentView.h"
#include "controls/ZVRopeControl.h"
#include "render/ZVView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Where a rope-window point stands in a widget.
QPointF ropeWindowOffsetIn(const QWidget& widget)
{
    // With the rope window at (100, 50) on the screen and the widget at (300, 200), this is (-200,
    // -150), so rope point (250, 180) lies at (50, 30) in the widget.
    return widget.mapFromGlobal(QPointF(ZVRopeControl::ropeWindowFrame().topLeft()));
}

QPointF ropeWindowPointOf(const QPointF& globalPoint)
{
    return globalPoint - QPointF(ZVRopeControl::ropeWindowFrame().topLeft());
}

// Takes the presses and drags on one rope's crosshair for its content view.
class RopeHandle : public QWidget {
public:
    RopeHandle(RopeWindowContentView* rope, QWidget* parent) : QWidget(parent), m_rope(rope)
    {
        setObjectName(QStringLiteral("RopeHandle"));
        // The handle paints nothing itself; with no background filled in either, the crosshair
        // drawn by the overlay beneath it stays visible.
        setAttribute(Qt::WA_NoSystemBackground);
        // The crosshair is dragged while its palette runs modally.
        ZVApplication::setWorksWhenModal(this, true);
    }
    RopeWindowContentView* rope() const { return m_rope; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_rope)
            m_rope->ropeMouseDown(ropeWindowPointOf(event->globalPosition()));
        // An accepted press does not travel on to the canvas underneath, and Qt keeps sending the
        // drag here even when the pointer leaves the handle.
        event->accept();
        // The press may make the canvas's window key; the rope shows only
        // while its palette is.
        ZVRopeControl* control = m_rope ? m_rope->ropeControl() : nullptr;
        if (control && control->window() != window())
            control->window()->activateWindow();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_rope && event->buttons() != Qt::NoButton)
            m_rope->ropeMouseDragged(ropeWindowPointOf(event->globalPosition()));
        event->accept();
    }

private:
    QPointer<RopeWindowContentView> m_rope;
};

// Paints every rope of the canvas over it; the mouse goes through to the canvas.
class RopeOverlay : public QWidget {
public:
    explicit RopeOverlay(QWidget* view) : QWidget(view)
    {
        setObjectName(QStringLiteral("RopeOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(view->rect());
        // The overlay is not in a layout, so it watches the view in order to follow its size.
        view->installEventFilter(this);
    }

    struct Entry {
        QPointer<RopeWindowContentView> rope;
        // Told apart by address while the rope's view is going.
        const QObject* identity;
        QPointer<RopeHandle> handle;
    };
    std::vector<Entry> ropes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // From here on each rope draws in rope-window coordinates.
        painter.translate(ropeWindowOffsetIn(*this));
        for (const Entry& entry : ropes) {
            if (entry.rope)
                entry.rope->drawRope(painter);
        }
    }
};

} // namespace

void ZVCanvasRopeTarget::install()
{
    ZVRopeControl::setMainCanvasProvider([]() -> ZVRopeTargetView* {
        // One target lives as long as the program and is given a new view at each request, so a
        // pointer kept from an earlier request may by now stand for another canvas.
        static ZVCanvasRopeTarget target;
        const ZVApplication* application = ZVApplication::sharedApplication();
        QWidget* window = application ? application->lastActiveDocumentWindow() : nullptr;
        ZVView* view = window ? window->findChild<ZVView*>() : nullptr;
        if (!view)
            return nullptr;
        target.setView(view);
        return &target;
    });
}

float ZVCanvasRopeTarget::zoom() const { return m_view ? m_view->zoom() : 1.0f; }

QRectF ZVCanvasRopeTarget::visibleRect() const
{
    if (!m_view)
        return {};
    // The view's rectangles are y up from the canvas's bottom edge.
    const platform::Rect visible = m_view->visibleRect();
    const double height = m_view->frame().size.height;
    // Turned to y down: in a frame 600 high, a rectangle 200 high with its bottom at 100 gets its
    // top at 300.
    return {visible.origin.x, height - visible.origin.y - visible.size.height, visible.size.width,
            visible.size.height};
}

QSizeF ZVCanvasRopeTarget::sizeWithZoom(float zoom) const
{
    if (!m_view)
        return {};
    const platform::Size size = m_view->sizeWithZoom(zoom);
    return {size.width, size.height};
}

QPointF ZVCanvasRopeTarget::widgetOrigin() const
{
    // The canvas point that lies at the widget's top left corner. m_view is used unchecked, so
    // callers test it first, as both mapping methods do.
    const platform::Rect drawn = m_view->drawableRect();
    return {drawn.origin.x, m_view->frame().size.height - drawn.origin.y - drawn.size.height};
}

QPointF ZVCanvasRopeTarget::mapToGlobal(const QPointF& canvasViewPoint) const
{
    return m_view ? m_view->mapToGlobal(canvasViewPoint - widgetOrigin()) : canvasViewPoint;
}

QPointF ZVCanvasRopeTarget::mapFromGlobal(const QPointF& globalPoint) const
{
    return m_view ? m_view->mapFromGlobal(globalPoint) + widgetOrigin() : globalPoint;
}

QWidget* ZVCanvasRopeTarget::canvasWindow() const { return m_view ? m_view->window() : nullptr; }

// The overlay.

void ZVCanvasRopeTarget::setRopeOverlay(RopeWindowContentView* rope)
{
    if (!rope || !m_view)
        return;
    // The target has moved to another canvas since the overlay was made. Deleting it clears the
    // weak pointer, so the test below makes a new one on the present view.
    if (m_overlay && m_overlay->parentWidget() != m_view)
        delete m_overlay.data();
    if (!m_overlay) {
        m_overlay = new RopeOverlay(m_view);
        m_overlay->show();
    }
    auto* overlay = static_cast<RopeOverlay*>(m_overlay.data());
    // The handle is a child of the view and not of the overlay, because an overlay transparent to
    // the mouse would keep mouse events from its children too.
    auto* handle = new RopeHandle(rope, m_view);
    handle->show();
    handle->raise();
    overlay->ropes.push_back({rope, rope, handle});
    const QPointer<QWidget> kept = m_overlay;
    // A widget tells of its end before its weak pointers are cleared.
    QObject::connect(rope, &QObject::destroyed, m_view, [kept, handle](QObject* gone) {
        // Comes before the test of the overlay, which may have been replaced while the handle
        // lived on in its old view. If that view goes first, it deletes the handle as its child
        // and, being the context, ends this connection, so the plain pointer is not used again.
        delete handle;
        if (!kept)
            return;
        auto& ropes = static_cast<RopeOverlay*>(kept.data())->ropes;
        // The address is only compared, never followed, as the rope is already being torn down.
        std::erase_if(ropes, [gone](const RopeOverlay::Entry& each) { return each.rope.isNull() || each.identity == gone; });
        // The last rope gone, the canvas shows nothing over it.
        if (ropes.empty())
            delete kept.data();
        else
            kept->update();
    });
    placeHandles();
    m_overlay->update();
}

void ZVCanvasRopeTarget::ropeOverlayNeedsDisplay(const QRectF& ropeWindowRect)
{
    if (!m_overlay)
        return;
    // The rectangle is rounded outwards, so pixels covered only in part are repainted too.
    m_overlay->update(ropeWindowRect.translated(ropeWindowOffsetIn(*m_overlay)).toAlignedRect());
    // A moved crosshair takes its handle along at this point; otherwise the next press would have
    // to hit the old place.
    placeHandles();
}

std::vector<QWidget*> ZVCanvasRopeTarget::handles() const
{
    std::vector<QWidget*> found;
    if (m_overlay) {
        for (const RopeOverlay::Entry& entry : static_cast<RopeOverlay*>(m_overlay.data())->ropes) {
            if (entry.handle)
                found.push_back(entry.handle);
        }
    }
    return found;
}

void ZVCanvasRopeTarget::placeHandles()
{
    if (!m_overlay)
        return;
    // The overlay's offset also serves for the handles, though they are children of the view: the
    // overlay fills the view from (0, 0), so both count from the same corner.
    const QPointF offset = ropeWindowOffsetIn(*m_overlay);
    for (const RopeOverlay::Entry& entry : static_cast<RopeOverlay*>(m_overlay.data())->ropes) {
        if (entry.rope && entry.handle)
            entry.handle->setGeometry(entry.rope->crosshairHitRect().translated(offset).toAlignedRect());
    }
}
