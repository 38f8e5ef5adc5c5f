/*
 * Links the selection controller to one ZVView and the overlay above it. Zoom, size and pointer
 * positions are read from the view, while cursor updates and redraw requests go back to it or to
 * the overlay. Drawing takes another route: a small delegate placed in the view's interface chain
 * passes the overlay's painter and dirty rectangle to the controller. The chain is looked up
 * afresh on each call, and a missing view, chain or overlay leads to a neutral result or no
 * action, so callers need not test for them.
 */
#include "tools/ZVSelectionControllerViewCanvas.h"

#include "app/ZVApplication.h"
#include "controls/ZVDisappearingItemAnimation.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include <cmath>

namespace {

// The selection model in the chain: held weakly, since the image model owns
// it and it leaves the chain when it goes.
class SelectionInterfaceDelegate final : public ZVViewInterfaceProtocol, public ZVViewOverlayDrawProtocol {
public:
    explicit SelectionInterfaceDelegate(std::weak_ptr<IMSelectionServices> selection)
        : m_selection(std::move(selection))
    {
    }

    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    // A redraw of the canvas does not by itself redraw the ants.
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override
    {
        // The static cast holds because addInterfaceDelegate, the one place that creates this
        // class, passes a ZVSelectionController. The locked pointer keeps the controller alive
        // until its drawing returns.
        if (const auto selection = std::static_pointer_cast<ZVSelectionController>(m_selection.lock());
            selection && context.painter)
            selection->drawInOverlayWindowPointerRect(*context.painter, context.dirtyRect);
        // The ants never end the chain.
        return false;
    }

private:
    std::weak_ptr<IMSelectionServices> m_selection;
};

} // namespace

ZVSelectionControllerViewCanvas::ZVSelectionControllerViewCanvas(ZVView& view) : m_view(&view) {}

ZVViewInterfaceController* ZVSelectionControllerViewCanvas::interfaceController() const
{
    // The cast gives null when the view's controller is of another type, and callers treat that
    // just like having no chain.
    return m_view ? dynamic_cast<ZVViewInterfaceController*>(m_view->viewInterfaceController()) : nullptr;
}

bool ZVSelectionControllerViewCanvas::hasInterfaceDelegateNamed(const QString& name) const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain && chain->hasDelegateWithName(name);
}

void ZVSelectionControllerViewCanvas::addInterfaceDelegate(ZVSelectionController* delegate, std::int32_t priority,
                                                           const QString& name)
{
    // The controller must already be owned by a shared_ptr. Otherwise weak_from_this() is empty,
    // and the delegate would join the chain but draw nothing.
    if (ZVViewInterfaceController* chain = interfaceController(); chain && delegate)
        chain->addDelegate(std::make_shared<SelectionInterfaceDelegate>(delegate->weak_from_this()), priority, name);
}

void ZVSelectionControllerViewCanvas::removeInterfaceDelegateNamed(const QString& name)
{
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->removeDelegateWithName(name);
}

void ZVSelectionControllerViewCanvas::updateCursor()
{
    if (m_view)
        m_view->updateCursor();
}

double ZVSelectionControllerViewCanvas::zoom() const
{
    // The fallback is 1 rather than 0, so lengths can still be multiplied or divided by it.
    return m_view ? double(m_view->zoom()) : 1.0;
}

platform::Size ZVSelectionControllerViewCanvas::baseSize() const
{
    return m_view ? m_view->baseSize() : platform::Size{};
}

bool ZVSelectionControllerViewCanvas::isWindowMain() const
{
    if (!m_view)
        return false;
    // When the application object exists its answer is final, even if null: the active window is
    // consulted only without one.
    const QWidget* mainWindow = ZVApplication::sharedApplication()
                                    ? ZVApplication::sharedApplication()->lastActiveDocumentWindow()
                                    : QApplication::activeWindow();
    return mainWindow && m_view->window() == mainWindow;
}

platform::Point ZVSelectionControllerViewCanvas::overlayPointFromBasePoint(platform::Point basePoint) const
{
    // Without a chain both coordinates are the noOverlayCoordinate marker, which must be tested
    // for before the point is used as a position.
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? chain->getOverlayViewPointFromBaseZVViewPoint(basePoint, false)
                 : platform::Point{ZVViewInterfaceController::noOverlayCoordinate,
                                   ZVViewInterfaceController::noOverlayCoordinate};
}

void ZVSelectionControllerViewCanvas::setOverlayNeedsDisplayInRect(const platform::Rect& rect)
{
    const ZVViewInterfaceController* chain = interfaceController();
    QWidget* overlay = chain ? chain->interfaceOverlayContentView() : nullptr;
    if (!overlay)
        return;
    // Overlay coordinates are y up from the overlay's lower-left corner.
    const QRectF widgetRect(rect.origin.x, overlay->height() - (rect.origin.y + rect.size.height), rect.size.width,
                            rect.size.height);
    // Rounding goes outwards so that partly touched pixels are redrawn too: 2.3 to 5.1 becomes 2
    // to 6. For the flip above, a rectangle at y = 10 with height 20 in an overlay 100 high has
    // its top at 70. update() only queues the paint, and Qt merges several requests into one.
    overlay->update(widgetRect.toAlignedRect().intersected(overlay->rect()));
}

void ZVSelectionControllerViewCanvas::setOverlayNeedsDisplay()
{
    const ZVViewInterfaceController* chain = interfaceController();
    if (QWidget* overlay = chain ? chain->interfaceOverlayContentView() : nullptr)
        overlay->update();
}

void ZVSelectionControllerViewCanvas::displayOverlay()
{
    const ZVViewInterfaceController* chain = interfaceController();
    // repaint() paints before it returns, unlike the queued update() above, so it must not be
    // reached from within the overlay's own painting.
    if (QWidget* overlay = chain ? chain->interfaceOverlayContentView() : nullptr)
        overlay->repaint();
}

platform::Point ZVSelectionControllerViewCanvas::pointerLocationInBasePoints() const
{
    if (!m_view)
        return {};
    // Goes from screen to widget to view to base points and leaves the result unrounded, so
    // positions within a pixel survive when zoomed in. Without a view the result is (0, 0), which
    // looks the same as a real position.
    const QPointF widgetPoint = m_view->mapFromGlobal(QPointF(QCursor::pos()));
    return m_view->unroundedBasePointFromPoint(m_view->viewPointFromWidgetPoint(widgetPoint));
}

platform::Point ZVSelectionControllerViewCanvas::pointerScreenLocation() const
{
    const QPoint pointer = QCursor::pos();
    return {double(pointer.x()), double(pointer.y())};
}

platform::Point ZVSelectionControllerViewCanvas::screenPointFromViewPoint(platform::Point viewPoint) const
{
    if (!m_view)
        return {};
    // Runs the first two steps of the pointer conversion backwards, from view to widget to screen.
    const QPointF screen = m_view->mapToGlobal(m_view->widgetPointFromViewPoint(viewPoint));
    return {screen.x(), screen.y()};
}

void ZVSelectionControllerViewCanvas::showDisappearingItemEffect(platform::Point screenPoint)
{
    // lround takes the nearest whole pixel, so 10.6 becomes 11, where a bare cast to int would cut
    // it to 10.
    ZVDisappearingItemAnimation::showAtScreenPoint(
        QPoint(int(std::lround(screenPoint.x)), int(std::lround(screenPoint.y))));
}
