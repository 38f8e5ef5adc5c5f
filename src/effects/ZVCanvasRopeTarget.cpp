#include "effects/ZVCanvasRopeTarget.h"

#include "app/ZVApplication.h"
#include "controls/ZVRopeControl.h"
#include "render/ZVView.h"

void ZVCanvasRopeTarget::install()
{
    ZVRopeControl::setMainCanvasProvider([]() -> ZVRopeTargetView* {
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
