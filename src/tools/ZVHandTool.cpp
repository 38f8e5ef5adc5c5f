/*
 * Splits each press between scrolling and the zoom tool. _checkHandModeWithEvent derives
 * m_handMode from the modifiers; mouseDownAt copies it to m_cachedHandMode, which dragging,
 * drawing and the mouse-up then follow, so a key released midway cannot turn a zoom into a scroll.
 * Scroll drags end in scrollByDelta, which moves the view's frame in full screen and the clip
 * view's bounds otherwise.
 */
#include "tools/ZVHandTool.h"

#include "render/ZVView.h"
#include "render/ZVZoomLevels.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVZoomTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

ZVHandTool::ZVHandTool(ZVZoomTool& zoomTool)
    : m_zoomTool(zoomTool), m_cursor(ZVCursorExtensions::cursorWithImageCentredHotSpot(QStringLiteral("HandCursor")))
{
}

void ZVHandTool::_checkHandModeWithEvent(const ZVViewEvent* event, ZVView* view)
{
    m_handMode = ScrollMode;
    if (event) {
        // During a press that went to the tool, a modifier change can only set m_handMode to
        // scroll; the press itself goes on with m_cachedHandMode. A null view counts as no press.
        const bool mouseSent = view && view->mouseDownSentToTool();
        if (ZVModifiers::isOptionAlone(event->modifierFlags) && !mouseSent)
            m_handMode = ZoomOutMode;
        else if (ZVModifiers::isCommandAlone(event->modifierFlags) && !mouseSent)
            m_handMode = ZoomInMode;
    } else {
        // Activation comes during the click on the palette cell.
        const quint32 flags = ZVKeyboardState::currentModifierFlags();
        // Without the button down, a modifier held during activation is ignored and the hand
        // starts in scroll mode.
        const bool pressed = ZVKeyboardState::isLeftMouseButtonDown();
        if (ZVModifiers::isOptionAlone(flags) && pressed)
            m_handMode = ZoomOutMode;
        else if (ZVModifiers::isCommandAlone(flags) && pressed)
            m_handMode = ZoomInMode;
    }
    if (view)
        view->updateCursor();
}

void ZVHandTool::activate() { _checkHandModeWithEvent(nullptr, currentMainView()); }

void ZVHandTool::modifierChanged(const ZVViewEvent& event, ZVView& view) { _checkHandModeWithEvent(&event, &view); }

bool ZVHandTool::isApplicationFullScreen()
{
    const ZVViewApplication* application = ZVView::collaborators().application.get();
    return application && application->isFullScreen();
}

platform::Point ZVHandTool::mouseLocationOnScreen()
{
    const QPoint position = QCursor::pos();
    // Qt's screen y grows downwards, so it is negated: moving from y 300 to 310 gives -300 to
    // -310, a change of -10. Callers use only differences, so the screen's height is not needed.
    return {double(position.x()), -double(position.y())};
}

void ZVHandTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Copied before anything is forwarded, so the zoom tool gets the drag and mouse-up of the
    // press it saw begin.
    m_cachedHandMode = m_handMode;
    m_lastPoint = point;
    if (m_cachedHandMode != ScrollMode)
        m_zoomTool.mouseDownAt(point, modifiers, event, view);
    m_fullScreenHandMode = false;
    m_mouseDownViewOrigin = view.frame().origin;
    if (isApplicationFullScreen()) {
        m_fullScreenHandMode = true;
        // Replaces the view point with a screen point: in full screen the frame itself moves
        // during the drag, and view coordinates would move with it.
        m_lastPoint = mouseLocationOnScreen();
    }
}

void ZVHandTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (m_cachedHandMode != ScrollMode) {
        m_zoomTool.mouseDraggedTo(point, modifiers, event, view);
        return;
    }
    if (m_fullScreenHandMode) {
        // The frame follows the mouse from where it was at the mouse-down.
        const platform::Point mouse = mouseLocationOnScreen();
        const platform::Point frame = view.frame().origin;
        // The delta is the target origin less the current one. Pressed at x 500 with the frame at
        // 40, the mouse now at 530 and the frame at 55: 30 + 40 - 55 = 15 takes the frame to 70.
        // Working from the mouse-down keeps rounding from adding up.
        scrollByDelta({std::round(float(mouse.x - m_lastPoint.x)) + m_mouseDownViewOrigin.x - frame.x,
                       std::round(float(mouse.y - m_lastPoint.y)) + m_mouseDownViewOrigin.y - frame.y},
                      view);
        return;
    }
    // The content moves with the mouse, so the grabbed point is under it again.
    scrollByDelta({point.x - m_lastPoint.x, point.y - m_lastPoint.y}, view);
}

void ZVHandTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (m_cachedHandMode != ScrollMode)
        m_zoomTool.mouseUpAt(point, modifiers, event, view);
    // Reset only after the zoom tool has had its mouse-up; from here wantsCustomViewDrawing
    // answers false.
    m_cachedHandMode = ScrollMode;
}

void ZVHandTool::scrollByDelta(platform::Point delta, ZVView& view)
{
    if (isApplicationFullScreen()) {
        const platform::Point origin = view.frame().origin;
        view.setFrameOrigin({origin.x + std::round(float(delta.x)), origin.y + std::round(float(delta.y))});
        return;
    }
    ZVViewClipView* clip = view.clipView();
    if (!clip)
        return;
    const platform::Point origin = clip->bounds().origin;
    // Subtracted because moving the bounds one way moves the content the other: from origin 100, a
    // drag of 30 gives 70. The point is constrained before scrolling, to stay within the clip
    // view's limits.
    clip->scrollToPoint(clip->constrainScrollPoint({origin.x - delta.x, origin.y - delta.y}));
    clip->reflectScrolledClipView();
}

QCursor ZVHandTool::cursorForView(ZVView& view)
{
    // A press keeps the cursor of the mode it began with, whatever keys change meanwhile.
    const int mode = view.mouseDownSentToTool() ? m_cachedHandMode : m_handMode;
    const float zoom = view.zoom();
    switch (mode) {
    case ZoomOutMode:
        return m_zoomTool.cursorForState(zoom == ZVZoomLevels::minimumZoom() ? ZVZoomTool::ZoomEndCursor
                                                                             : ZVZoomTool::ZoomOutCursor);
    case ZoomInMode:
        return m_zoomTool.cursorForState(zoom == ZVZoomLevels::maximumZoom() ? ZVZoomTool::ZoomEndCursor
                                                                             : ZVZoomTool::ZoomInCursor);
    default:
        return m_cursor;
    }
}

void ZVHandTool::performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context)
{
    if (m_cachedHandMode != ScrollMode)
        m_zoomTool.performCustomViewDrawingWithView(view, context);
}

QMenu* ZVHandTool::contextualMenuForView(ZVView& view) { return ZVZoomTool::fitAndActualPixelsMenu(view); }

void ZVHandTool::performDoubleClickAction()
{
    if (ZVView* view = currentMainView())
        view->fitInWindow();
}

QImage ZVHandTool::iconForAnimation()
{
    const QImage image = ZVCursorExtensions::cursorImage(QStringLiteral("HandCursor"));
    return image.scaled(image.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QWidget* ZVHandTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    auto* field = new QLabel;
    row->addWidget(slider, 1);
    row->addWidget(field);
    layout->addLayout(row);
    layout->addStretch();
    // Handed over before the connection below, so a value set on the slider in this call does not
    // come back as a user change.
    m_zoomTool.setHandZoomControls(slider, field);
    // The page is the connection's context, so the connection ends with it; the tool must outlive
    // the page, as the lambda holds this.
    QObject::connect(slider, &QSlider::valueChanged, page, [this](int tick) { handZoomSliderChanged(tick); });
    return page;
}

void ZVHandTool::handZoomSliderChanged(int tick)
{
    // zoomChanged takes no argument, so the tick has to be set first.
    m_zoomTool.setZoomSliderTick(tick);
    m_zoomTool.zoomChanged();
}
