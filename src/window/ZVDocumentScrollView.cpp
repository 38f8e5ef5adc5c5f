#include "window/ZVDocumentScrollView.h"

#include "render/ZVView.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVRulerView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

ZVDocumentScrollView::ZVDocumentScrollView(QWidget* parent) : UmbraScrollView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
}

ZVDocumentScrollView::~ZVDocumentScrollView()
{
    removeListeners();
}

void ZVDocumentScrollView::setContentView(ZVCenteringClipView* clipView)
{
    m_clipView = clipView;
    clipView->setScrollView(this);
    setViewport(clipView);
    reflectScrolledClipView(*clipView);
}

// The scrollers: the range is the canvas's excess over the visible area;
// the vertical one counts from the top.
void ZVDocumentScrollView::reflectScrolledClipView(ZVCenteringClipView& clipView)
{
    // Showing or hiding a scroller resizes the clip view, which asks again:
    // the scrollers are set once more from the new bounds.
    if (m_reflecting) {
        m_reflectAgain = true;
        return;
    }
    m_reflecting = true;
    for (int pass = 0; pass < 4; ++pass) {
        m_reflectAgain = false;
        setScrollersFrom(clipView);
        if (!m_reflectAgain)
            break;
    }
    m_reflecting = false;
    redrawRulers();
}

// Which scrollers a canvas needs in the area the clip view and the scrollers
// share: one shown narrows the area the other axis has.
ZVDocumentScrollView::Scrollers ZVDocumentScrollView::scrollersFor(platform::Size canvas, QSize area,
                                                                   QSize thickness, bool allowed)
{
    Scrollers s;
    if (!allowed)
        return s;
    const auto exceeds = [](double canvasSize, int areaSize) { return std::lround(canvasSize - areaSize) > 0; };
    s.horizontal = exceeds(canvas.width, area.width());
    s.vertical = exceeds(canvas.height, area.height());
    // A scroller brought in by the other one finds that one shown already.
    s.horizontal = s.horizontal || (s.vertical && exceeds(canvas.width, area.width() - thickness.width()));
    s.vertical = s.vertical || (s.horizontal && exceeds(canvas.height, area.height() - thickness.height()));
    return s;
}

void ZVDocumentScrollView::setScrollersFrom(const ZVCenteringClipView& clipView)
{
    const ZVView* view = clipView.documentView();
    const platform::Size canvas = view ? view->frame().size : platform::Size{};
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    // The ranges decide which scrollers show, and showing one resizes the
    // clip view: each range is worked out from the scrollers both ranges
    // will show, never from the clip view's size of the moment, or two
    // scrollers that each fit only without the other take turns.
    const QMargins margins = viewportMargins();
    const QSize area = contentsRect().size().shrunkBy(margins);
    const QSize thickness(vertical->sizeHint().width(), horizontal->sizeHint().height());
    const Scrollers shown =
        scrollersFor(canvas, area, thickness, horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    const platform::Size visible{double(area.width() - (shown.vertical ? thickness.width() : 0)),
                                 double(area.height() - (shown.horizontal ? thickness.height() : 0))};
    const int horizontalExcess = shown.horizontal ? int(std::lround(canvas.width - visible.width)) : 0;
    const int verticalExcess = shown.vertical ? int(std::lround(canvas.height - visible.height)) : 0;
    const platform::Rect bounds = clipView.bounds();
    horizontal->setRange(0, horizontalExcess);
    horizontal->setPageStep(std::max(1, int(bounds.size.width)));
    horizontal->setValue(int(std::lround(bounds.origin.x)));
    vertical->setRange(0, verticalExcess);
    vertical->setPageStep(std::max(1, int(bounds.size.height)));
    vertical->setValue(int(std::lround(canvas.height - bounds.size.height - bounds.origin.y)));
}

void ZVDocumentScrollView::scrollContentsBy(int, int)
{
    if (m_clipView && !m_reflecting)
        m_clipView->scrollersDidMove(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The clip view handles its own pointer, wheel and paint events.
bool ZVDocumentScrollView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return false;
    case QEvent::Resize:
        tileRulers();
        return false;
    default:
        return UmbraScrollView::viewportEvent(event);
    }
}

// Keys go on to the window's content view, which hands them to the canvas.
void ZVDocumentScrollView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void ZVDocumentScrollView::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void ZVDocumentScrollView::paintEvent(QPaintEvent* event)
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->isFullScreen())
        return; // transparent
    UmbraScrollView::paintEvent(event);
}

void ZVDocumentScrollView::setHasScrollers(bool has)
{
    const Qt::ScrollBarPolicy policy = has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

// Rulers.

void ZVDocumentScrollView::setHasHorizontalRuler(bool has)
{
    m_hasHorizontalRuler = has;
    if (has && !m_horizontalRuler) {
        m_horizontalRuler = new ZVRulerView(this, ZVRulerView::HorizontalRuler);
        m_horizontalRuler->setVisible(m_rulersVisible);
    }
    tileRulers();
}

void ZVDocumentScrollView::setHasVerticalRuler(bool has)
{
    m_hasVerticalRuler = has;
    if (has && !m_verticalRuler) {
        m_verticalRuler = new ZVRulerView(this, ZVRulerView::VerticalRuler);
        m_verticalRuler->setVisible(m_rulersVisible);
    }
    tileRulers();
}

// The horizontal ruler runs over the corner square and the clip view; the
// vertical one down the clip view's left side.
void ZVDocumentScrollView::tileRulers()
{
    const bool horizontal = m_rulersVisible && m_hasHorizontalRuler && m_horizontalRuler;
    const bool vertical = m_rulersVisible && m_hasVerticalRuler && m_verticalRuler;
    const int thickness = ZVRulerView::kThickness;
    setViewportMargins(vertical ? thickness : 0, horizontal ? thickness : 0, 0, 0);
    const QRect port = viewport()->geometry();
    if (m_horizontalRuler) {
        m_horizontalRuler->setVisible(horizontal);
        if (horizontal)
            m_horizontalRuler->setGeometry(0, port.top() - thickness, port.right() + 1, thickness);
    }
    if (m_verticalRuler) {
        m_verticalRuler->setVisible(vertical);
        if (vertical)
            m_verticalRuler->setGeometry(port.left() - thickness, port.top(), thickness, port.height());
    }
}

void ZVDocumentScrollView::resizeEvent(QResizeEvent* event)
{
    UmbraScrollView::resizeEvent(event);
    tileRulers();
}

void ZVDocumentScrollView::redrawRulers()
{
    for (ZVRulerView* ruler : {horizontalRulerView(), verticalRulerView()}) {
        if (ruler)
            ruler->setNeedsDisplay();
    }
}

void ZVDocumentScrollView::setRulersVisible(bool visible)
{
    m_rulersVisible = visible;
    tileRulers();
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    if (visible) {
        application->addMouseMovedListener(this);
        application->addMouseDragListener(this);
        application->addMouseUpListener(this);
    } else {
        removeListeners();
    }
}

void ZVDocumentScrollView::removeListeners()
{
    if (ZVApplication* application = ZVApplication::sharedApplication()) {
        application->removeMouseMovedListener(this);
        application->removeMouseDragListener(this);
        application->removeMouseUpListener(this);
    }
}

void ZVDocumentScrollView::passToRulers()
{
    const ZVViewEvent event;
    for (ZVRulerView* ruler : {horizontalRulerView(), verticalRulerView()}) {
        if (ruler)
            ruler->handleMouseEvent(event);
    }
}

void ZVDocumentScrollView::zvMouseMoved(QMouseEvent*)
{
    passToRulers();
}

void ZVDocumentScrollView::zvMouseDragged(QMouseEvent*)
{
    passToRulers();
}

void ZVDocumentScrollView::zvMouseUp(QMouseEvent*)
{
    passToRulers();
}
