/*
 * Keeps a centre in layer pixels and the free end of a hanging rope in step. A new layer builds
 * the rope, its window, content view and animator. After that the end is placed either from a
 * layer point or from a rope-window point, and each path works out the other form. An event filter
 * on the palette's window shows, hides and re-anchors the rope, and one on the canvas's window
 * places the end again after a move. Animator frames move the rope and redraw what it covers; a
 * hidden rope has just its crosshair redrawn.
 */
#include "controls/ZVRopeControl.h"

#include "controls/Rope.h"
#include "controls/RopeWindow.h"
#include "controls/RopeWindowContentView.h"
#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVRopeTargetView.h"
#include "model/IMBitmapLayer.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// A function-local static is built on first use, so the provider can be installed whatever the
// order in which other statics start. It stays empty until then, which buildRope tests before
// calling it.
ZVRopeControl::MainCanvasProvider& mainCanvasProvider()
{
    static ZVRopeControl::MainCanvasProvider provider;
    return provider;
}

const UmbraImageSlot& knobImage()
{
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("RopeControl"));
    return slot;
}

// Seventeen significant digits let a double survive the trip through text and back. The point
// (0.5, 2) gives "{0.5, 2}".
QString stringFromPoint(double x, double y) { return QStringLiteral("{%1, %2}").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17); }

constexpr int kLinks = 30;
constexpr int kLinkDistribution = 4;
constexpr float kFramesPerSecond = 24.0f;

} // namespace

// The provider is read when a rope is built, so a new one takes effect at the next new layer and
// leaves a standing rope on its canvas.
void ZVRopeControl::setMainCanvasProvider(MainCanvasProvider provider) { mainCanvasProvider() = std::move(provider); }

ZVRopeControl::ZVRopeControl(QWidget* parent) : QWidget(parent) {}

ZVRopeControl::~ZVRopeControl()
{
    setTargetView(nullptr);
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    tearDownRope();
}

void ZVRopeControl::awakeFromNib() { _init(); }

void ZVRopeControl::_init()
{
    m_showRope = true;
    ZVControlArtwork::registerImages();
    knobImage().image();
    static const UmbraImageSlot crosshair(QStringLiteral("RopeCrosshair"));
    crosshair.image();
}

void ZVRopeControl::setLayer(std::shared_ptr<IMBitmapLayer> layer)
{
    // Layers are compared by pointer, so null after null also returns here.
    if (layer == m_layer)
        return;
    // The old rope goes while m_targetView still names the canvas that may hold its overlay;
    // buildRope may then choose another canvas.
    tearDownRope();
    m_layer = std::move(layer);
    if (m_layer)
        buildRope();
    else
        setTargetView(nullptr);
}

void ZVRopeControl::buildRope()
{
    // The canvas comes first because the overlay choice and resetCenter below both read
    // m_targetView. With no provider or no canvas the rope is still built, but its end is not
    // placed.
    setTargetView(mainCanvasProvider() ? mainCanvasProvider()() : nullptr);

    const QRect frame = ropeWindowFrame();
    m_ropeWindow = new RopeWindow(frame);
    m_contentView = new RopeWindowContentView(QRect(QPoint(0, 0), frame.size()), m_ropeWindow);
    // The rope works in rope-window coordinates, so its bounds start at 0, 0 wherever the screen
    // lies on the desktop.
    m_rope = std::make_shared<Rope>(platform::Rect(0, 0, frame.width(), frame.height()), kLinks, kLinkDistribution);
    m_contentView->setRope(m_rope);
    m_contentView->setRopeControl(this);

    // A see-through window over everything needs a compositing manager;
    // without one the canvas shows the rope in its overlay.
    m_drawsInCanvasOverlay = !RopeWindow::isCompositingAvailable();
    if (m_drawsInCanvasOverlay && m_targetView) {
        m_contentView->setOverlayTarget(m_targetView);
        m_targetView->setRopeOverlay(m_contentView);
    }

    // Nothing starts the clock here; _ropeBecameVisible and setShowRope do.
    m_ropeAnimator = std::make_unique<RopeAnimator>(1.0, ZVAnimationCurve::Linear);
    m_ropeAnimator->setFrameRate(kFramesPerSecond);
    m_ropeAnimator->setRopeDelegate(this);
    resetCenter();
}

// Each step tolerates a missing object, so setLayer can call this before a rope was ever built.
void ZVRopeControl::tearDownRope()
{
    if (m_ropeAnimator) {
        // The delegate is cleared before the stop, so that no callback made while stopping can
        // reach animationDidEnd, which would start another run.
        m_ropeAnimator->setRopeDelegate(nullptr);
        m_ropeAnimator->stopAnimation();
        m_ropeAnimator.reset();
    }
    if (m_targetView && m_drawsInCanvasOverlay)
        m_targetView->setRopeOverlay(nullptr);
    if (m_contentView) {
        // The content view is cut off from the control and the canvas before its window is
        // deleted. It was made with that window as its last argument and is not deleted
        // separately; both pointers are then cleared, as the guards elsewhere rely on them.
        m_contentView->setRopeControl(nullptr);
        m_contentView->setOverlayTarget(nullptr);
    }
    delete m_ropeWindow;
    m_ropeWindow = nullptr;
    m_contentView = nullptr;
    m_rope.reset();
    m_drawsInCanvasOverlay = false;
}

QRect ZVRopeControl::ropeWindowFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The top left of this rectangle is the origin of rope-window coordinates: every conversion
    // from the screen subtracts it and the way back adds it. The fixed size stands in when Qt
    // reports no screen.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The canvas is used without a check, so callers must first make sure that m_targetView is set.
QPointF ZVRopeControl::canvasViewToRopeWindow(const QPointF& canvasViewPoint) const
{
    const QPointF global = m_targetView->mapToGlobal(canvasViewPoint);
    return global - QPointF(ropeWindowFrame().topLeft());
}

double ZVRopeControl::canvasHeight() const { return m_targetView ? m_targetView->sizeWithZoom(1.0f).height() : 0.0; }

void ZVRopeControl::resetCenter()
{
    if (!m_targetView)
        return;
    const QRectF visible = m_targetView->visibleRect();
    const double zoom = m_targetView->zoom();
    // With a visible rectangle at (100, 50) of 400 by 300, zoom 2 and a canvas 500 pixels high,
    // the middle is (300, 200) in the view, (150, 100) in pixels from the top, and the layer point
    // is (150, 400).
    setRopePosToLayerPoint({std::floor((visible.x() + visible.width() / 2) / zoom),
        canvasHeight() - std::floor((visible.y() + visible.height() / 2) / zoom)});
}

void ZVRopeControl::setRopePosToLayerPoint(const platform::Point& point)
{
    // The point is kept even when there is no canvas or rope to show it on.
    m_selPoint = point;
    if (!m_targetView || !m_rope)
        return;
    const double zoom = m_targetView->zoom();
    // Layer points grow upward from the canvas's bottom, as the engine's do;
    // the canvas view's grow downward.
    const double down = canvasHeight() - point.y;
    // At zoom 2 on a canvas 500 high, the layer point (150, 400) is 100 down from the top and
    // stands at (300, 200) in the canvas view. This path neither calls ropeEndMovedToScreenPoint
    // nor posts the notification.
    const QPointF inRopeWindow = canvasViewToRopeWindow(QPointF(std::floor(point.x * zoom), std::floor(down * zoom)));
    m_rope->setLastLinkPosTo(platform::Point::fromQPointF(inRopeWindow));
    updateCrosshairInputRegion();
    // A hidden rope has no running animation to redraw the crosshair once the last run is over, so
    // the move asks for it.
    if (!m_showRope)
        markAsNeedingToDisplayCurrentPoint();
}

void ZVRopeControl::setLastRopePosToRopePoint(const platform::Point& point)
{
    if (!m_rope)
        return;
    m_rope->setLastLinkPosTo(point);
    updateCrosshairInputRegion();
    const QPointF onScreen = point.toQPointF() + QPointF(ropeWindowFrame().topLeft());
    // The hook runs before m_selPoint changes, so an override that reads selectedPoint() still
    // gets the previous centre.
    ropeEndMovedToScreenPoint(onScreen);
    if (m_targetView) {
        const QPointF inCanvas = m_targetView->mapFromGlobal(onScreen);
        const double zoom = m_targetView->zoom();
        // Rounding down picks the pixel under the point while the rope's end stays where it was
        // put. At zoom 4 on a canvas 500 high, the view point (603, 402) gives the layer point
        // (150, 400). The notification is left to the caller.
        m_selPoint = {std::floor(inCanvas.x() / zoom), canvasHeight() - std::floor(inCanvas.y() / zoom)};
    }
    if (!m_showRope)
        markAsNeedingToDisplayCurrentPoint();
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
ci::Vector ZVRopeControl::vector() const { return ci::Vector(std::round(m_selPoint.x), std::round(m_selPoint.y)); }

// The origin and sizes are stored as text in zoomed canvas units; without a canvas the map is
// empty.
QVariantMap ZVRopeControl::viewInfoDict() const
{
    QVariantMap info;
    if (!m_targetView)
        return info;
    const float zoom = m_targetView->zoom();
    const QRectF visible = m_targetView->visibleRect();
    const QSizeF zoomed = m_targetView->sizeWithZoom(zoom);
    info.insert(QStringLiteral("_zoom_"), zoom);
    info.insert(QStringLiteral("_origin_"), stringFromPoint(visible.x(), visible.y()));
    info.insert(QStringLiteral("_visibleSize_"), stringFromPoint(visible.width(), visible.height()));
    info.insert(QStringLiteral("_zoomSize_"), stringFromPoint(zoomed.width(), zoomed.height()));
    return info;
}

platform::Point ZVRopeControl::getLayerScalePointForVisibleScale(const platform::Point& fractions) const
{
    if (!m_targetView)
        return {};
    const QRectF visible = m_targetView->visibleRect();
    const QSizeF zoomed = m_targetView->sizeWithZoom(m_targetView->zoom());
    // Both axes count from the canvas's top left, with no flip of y. For fractions (0.5, 0.5), a
    // visible rectangle at (100, 50) of 400 by 300 and a zoomed canvas of 1000 by 1000, the view
    // point is (300, 200) and the answer (0.3, 0.2).
    const double x = std::round(static_cast<float>(fractions.x * visible.width())) + visible.x();
    const double y = std::round(static_cast<float>(fractions.y * visible.height())) + visible.y();
    return {zoomed.width() > 0 ? x / zoomed.width() : 0.0, zoomed.height() > 0 ? y / zoomed.height() : 0.0};
}

void ZVRopeControl::setToVisibleScales(platform::Point* fractions)
{
    if (!fractions || !m_targetView || !m_layer)
        return;
    const platform::Rect layer = m_layer->layerRect();
    const double zoom = m_targetView->zoom();
    const QRectF visible = m_targetView->visibleRect();
    platform::Point point{layer.origin.x + fractions->x * layer.size.width,
                          layer.origin.y + fractions->y * layer.size.height};
    // The view's y grows downward, the layer's upward.
    if (!visible.contains(QPointF(point.x * zoom, (canvasHeight() - point.y) * zoom))) {
        // Take a 1000 by 500 layer at the origin, canvas height 500, zoom 2, a visible rectangle
        // at (0, 0) of 400 by 300 and fractions (0.5, 0.5). The wanted point (500, 250) falls at
        // (1000, 500) in the view, out of sight. The end moves to (200, 150), which is the layer
        // point (100, 425), and the fractions become (0.1, 0.85).
        const QPointF moved(visible.x() + fractions->x * visible.width(),
                            visible.bottom() - fractions->y * visible.height());
        point = {moved.x() / zoom, canvasHeight() - moved.y() / zoom};
        fractions->x = layer.size.width > 0 ? (point.x - layer.origin.x) / layer.size.width : 0;
        fractions->y = layer.size.height > 0 ? (point.y - layer.origin.y) / layer.size.height : 0;
    }
    setRopePosToLayerPoint(point);
}

// A zero offset lands on the top-left corner of the visible rectangle; resetCenter is what places
// the end at its middle.
void ZVRopeControl::setToCenter() { setToRightPositionInWindow({0, 0}); }

void ZVRopeControl::setToRightPositionInWindow(const platform::Point& offset)
{
    if (!m_targetView)
        return;
    const QPointF origin = canvasViewToRopeWindow(m_targetView->visibleRect().topLeft());
    setLastRopePosToRopePoint({origin.x() + offset.x, origin.y() + offset.y});
}

void ZVRopeControl::_targetWindowDidMove()
{
    // The layer point stays the same, but its place on the screen moved with the window, so the
    // rope's end is worked out again from it.
    setRopePosToLayerPoint(m_selPoint);
    _notifyAboutRopeChange();
}

void ZVRopeControl::_notifyAboutRopeChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(VectorChangedNotification, this);
}

void ZVRopeControl::setShowRope(bool show)
{
    if (show == m_showRope)
        return;
    m_showRope = show;
    if (m_contentView)
        m_contentView->setNeedsDisplayInRect(QRectF(m_contentView->rect()));
    // All of it is redrawn: the crosshair and what hangs at it are where they
    // show now.
    if (m_rope) {
        const QPointF end = m_rope->lastLinkPos().toQPointF();
        // Animated frames do not update these two rectangles, so they are set here for the next
        // markAsNeedingToDisplayCurrentPoint to erase the right place.
        m_lastRopeCrosshairRect = QRectF(end.x() - 10, end.y() - 10, 20, 20);
        m_lastDecorationRect = ropeDecorationRect(end);
    }
    // In overlay mode the rope window is not shown, so the flag stands in for its visibility.
    // Hiding stops nothing here: the current run plays out and animationDidEnd does not start
    // another.
    if (show && m_ropeAnimator && m_ropeWindow && (m_ropeWindow->isVisible() || m_drawsInCanvasOverlay))
        m_ropeAnimator->startAnimation();
}

void ZVRopeControl::setTargetView(ZVRopeTargetView* targetView)
{
    // The old window's filter is removed before the new one is looked up, so that moves of a
    // former canvas no longer shift the rope. The QPointer reads null if that window is already
    // gone.
    if (m_observedCanvasWindow)
        m_observedCanvasWindow->removeEventFilter(this);
    m_observedCanvasWindow = nullptr;
    m_targetView = targetView;
    if (m_targetView && m_targetView->canvasWindow()) {
        m_observedCanvasWindow = m_targetView->canvasWindow();
        m_observedCanvasWindow->installEventFilter(this);
    }
}

// One integration step and one constraint pass per frame; only what the
// rope covered before and after (plus 20 points) is redrawn.
void ZVRopeControl::animationProgressChanged(RopeAnimator*)
{
    if (!m_showRope) {
        markAsNeedingToDisplayCurrentPoint();
        return;
    }
    if (!m_rope || !m_contentView)
        return;
    m_rope->move();
    const QRectF bounds = m_rope->chainBezier().boundingRect();
    const QRectF decoration = ropeDecorationRect(m_rope->lastLinkPos().toQPointF());
    // The previous rectangle is included so that the old picture is erased. Bounds at (100, 0) of
    // 50 by 200 and a last rectangle at (90, 0) of 50 by 210 give (70, -20) and 100 by 250. A null
    // decoration adds nothing, as QRectF::united ignores null rectangles.
    const QRectF dirty = bounds.united(m_lastDisplayRect).united(decoration).adjusted(-20, -20, 20, 20);
    m_lastDisplayRect = m_contentView->lastRopeBounds();
    m_contentView->setNeedsDisplayInRect(dirty);
}

void ZVRopeControl::animationDidEnd(ZVAnimation*)
{
    // The one-second run loops for as long as the rope shows.
    if (m_showRope && m_ropeAnimator)
        m_ropeAnimator->startAnimation();
}

// Around the rope's end, where the crosshair is drawn: after a drag at a high
// zoom it lies up to a zoomed pixel away from the layer pixel it stands for.
void ZVRopeControl::markAsNeedingToDisplayCurrentPoint()
{
    if (!m_rope || !m_contentView)
        return;
    const QPointF point = m_rope->lastLinkPos().toQPointF();
    const QRectF crosshair(point.x() - 10, point.y() - 10, 20, 20);
    // Old and new places are redrawn together, so no crosshair is left behind. A move from a
    // square at (280, 190) to one at (290, 190) dirties (275, 185) and 40 by 30.
    QRectF dirty = crosshair.united(m_lastRopeCrosshairRect).adjusted(-5, -5, 5, 5);
    // What hangs at the crosshair is redrawn only when it moved, so that a
    // frame of a still crosshair redraws no more than the crosshair.
    const QRectF decoration = ropeDecorationRect(point);
    if (decoration != m_lastDecorationRect) {
        dirty = dirty.united(decoration).united(m_lastDecorationRect);
        m_lastDecorationRect = decoration;
    }
    m_contentView->setNeedsDisplayInRect(dirty);
    m_lastRopeCrosshairRect = crosshair;
}

QColor ZVRopeControl::ropeColor() const { return QColor(162, 181, 211); }

// The rope hangs from just below the knob's centre.
void ZVRopeControl::_ropeWindowDidMove()
{
    if (!m_rope)
        return;
    const QPointF knobPoint(std::floor(width() / 2.0) + 0.5, height() - (std::floor(height() / 2.0) + 1.5));
    // The first link is pinned in rope-window coordinates, so it has to be set again whenever the
    // palette's window moves.
    const QPointF inRopeWindow = mapToGlobal(knobPoint) - QPointF(ropeWindowFrame().topLeft());
    m_rope->setFirstLinkPosTo(platform::Point::fromQPointF(inRopeWindow));
}

void ZVRopeControl::_ropeBecameVisible()
{
    if (!m_ropeWindow)
        return;
    // The test of m_ropeWindow covers the animator too: buildRope makes both and tearDownRope
    // drops both.
    if (m_showRope)
        m_ropeAnimator->startAnimation();
    // The rope is anchored before its window shows, so that it does not first appear hanging from
    // an old knob position.
    _ropeWindowDidMove();
    if (!m_drawsInCanvasOverlay) {
        m_ropeWindow->show();
        m_ropeWindow->raise();
        updateCrosshairInputRegion();
    }
}

void ZVRopeControl::_ropeBecameInvisible()
{
    if (!m_ropeWindow)
        return;
    m_ropeWindow->hide();
    m_ropeAnimator->stopAnimation();
}

// Has to follow each change of the last link's place, or the input region would stay at the old
// crosshair. toAlignedRect rounds outward: a span from 289.5 to 309.5 becomes 289 to 310.
void ZVRopeControl::updateCrosshairInputRegion()
{
    if (m_ropeWindow && m_contentView)
        m_ropeWindow->setInputRegion(m_contentView->crosshairHitRect().toAlignedRect());
    // The canvas's overlay takes the drag where the crosshair is drawn, even
    // between the rope's frames.
    if (m_drawsInCanvasOverlay)
        markAsNeedingToDisplayCurrentPoint();
}

void ZVRopeControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), knobImage().image(), QRectF(0, 0, 14, 14));
}

void ZVRopeControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setShowRope(!m_showRope);
}

// Qt tells a widget that its window changed through these events.
bool ZVRopeControl::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A reparented control may sit in another window, and a first show may come without a parent
    // change. Repeated shows cost little, as viewDidMoveToWindow returns early for the same
    // window.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        viewDidMoveToWindow();
    return handled;
}

void ZVRopeControl::viewDidMoveToWindow()
{
    QWidget* palette = window();
    if (palette == m_observedWindow)
        return;
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = palette;
    // A window already on screen may have been activated before the filter below was installed, so
    // the rope is shown at once.
    if (palette && palette->isVisible())
        _ropeBecameVisible();
    if (palette)
        palette->installEventFilter(this);
}

bool ZVRopeControl::eventFilter(QObject* watched, QEvent* event)
{
    // When one window holds both the palette and the canvas, this branch is skipped: its moves go
    // to _targetWindowDidMove, and its activation neither shows nor hides the rope.
    if (watched == m_observedWindow && watched != m_observedCanvasWindow) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            _ropeBecameVisible();
            break;
        case QEvent::WindowDeactivate:
            _ropeBecameInvisible();
            break;
        case QEvent::Move:
            _ropeWindowDidMove();
            break;
        default:
            break;
        }
    } else if (watched == m_observedCanvasWindow && event->type() == QEvent::Move) {
        _targetWindowDidMove();
    }
    // The events are watched, not consumed: the base filter's answer is returned, so they still
    // reach their window.
    return QWidget::eventFilter(watched, event);
}
