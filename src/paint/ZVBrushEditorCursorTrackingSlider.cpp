#include "paint/ZVBrushEditorCursorTrackingSlider.h"

#include <QMouseEvent>

ZVBrushEditorCursorTrackingSlider::ZVBrushEditorCursorTrackingSlider(QWidget* parent) : UmbraSlider(parent) {}

void ZVBrushEditorCursorTrackingSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        m_mDown = true;
    UmbraSlider::mousePressEvent(event);
}

void ZVBrushEditorCursorTrackingSlider::mouseReleaseEvent(QMouseEvent* event)
{
    UmbraSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        endMouseDown();
}

// A slider hidden under the held knob (its pop-up closed) never sees the
// release: the last action is sent here instead.
void ZVBrushEditorCursorTrackingSlider::hideEvent(QHideEvent* event)
{
    endMouseDown();
    UmbraSlider::hideEvent(event);
}

void ZVBrushEditorCursorTrackingSlider::endMouseDown()
{
    if (!m_mDown)
        return;
    m_mDown = false;
    sendAction();
}
