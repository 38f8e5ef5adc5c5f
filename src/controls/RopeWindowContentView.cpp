/*
 * Draws a rope and its crosshair in widget coordinates and turns mouse drags into new positions of
 * the rope's end. The rope supplies the geometry, while the control decides whether the line
 * shows, gives its colour and receives the dragged end. A press must come before a drag, since it
 * stores the two points from which later moves are measured.
 */
#include "controls/RopeWindowContentView.h"

#include "controls/Rope.h"
#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVDropShadow.h"
#include "controls/ZVRopeControl.h"
#include "controls/ZVRopeTargetView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

const UmbraImageSlot& crosshairImage()
{
    // Runs before the slot is first built, so the names it registers exist by then.
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("RopeCrosshair"));
    return slot;
}

} // namespace

RopeWindowContentView::RopeWindowContentView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

RopeWindowContentView::~RopeWindowContentView() = default;

void RopeWindowContentView::drawRope(QPainter& painter)
{
    // Without a rope nothing is painted and m_lastRopeBounds keeps its previous value.
    if (!m_ropeToDraw)
        return;
    const bool showsRope = m_ropeControl && m_ropeControl->showsRope();
    const platform::Point end = m_ropeToDraw->lastLinkPos();
    if (m_ropeControl)
        m_ropeControl->drawUnderRope(painter, end.toQPointF());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (showsRope) {
        const QPainterPath& path = m_ropeToDraw->chainBezier();
        const QColor color = m_ropeControl->ropeColor();
        // A soft black shadow under the line, widening and fading like a blur
        // of 2.5 points, as strong as the line is opaque.
        for (const auto& [width, alpha] : {std::pair{6.0, 0.10}, std::pair{4.0, 0.16}, std::pair{2.5, 0.24}}) {
            // The strokes overlap, so under an opaque line the middle gets 1 - 0.90 × 0.84 × 0.76,
            // about 0.43 black.
            const QColor shade = QColor::fromRgbF(0, 0, 0, float(alpha * color.alphaF()));
            painter.strokePath(path, QPen(shade, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.strokePath(path, QPen(color, 1.0));
        m_lastRopeBounds = path.boundingRect().united(m_ropeControl->ropeDecorationRect(end.toQPointF()));
    } else {
        m_lastRopeBounds = QRectF(end.x - 8, end.y - 8, 20, 20);
    }
    // The 7-point offset matches crosshairHitRect; change both together.
    const QPointF corner(end.x - 7, end.y - 7);
    const QImage& crosshair = crosshairImage().image();
    if (showsRope) {
        static const ZVDropShadow shadow(Qt::black, 2.5, QPointF(0, 0));
        const QImage cast = shadow.shadowOfImage(crosshair);
        painter.drawImage(corner - QPointF(shadow.margin(), shadow.margin()), cast);
    }
    painter.drawImage(corner, crosshair);
    painter.restore();
}

void RopeWindowContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source mode really erases old pixels; blending transparent over them would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawRope(painter);
}

QRectF RopeWindowContentView::crosshairHitRect() const
{
    if (!m_ropeToDraw)
        return {};
    const platform::Point end = m_ropeToDraw->lastLinkPos();
    return {end.x - 7, end.y - 7, 14, 14};
}

void RopeWindowContentView::ropeMouseDown(const QPointF& point)
{
    m_startPoint = platform::Point::fromQPointF(point);
    m_isDragging = m_ropeToDraw && crosshairHitRect().contains(point);
    if (m_isDragging)
        m_originalPoint = m_ropeToDraw->lastLinkPos();
}

// The drag lasts until the next press: there is no release handling.
void RopeWindowContentView::ropeMouseDragged(const QPointF& point)
{
    if (!m_isDragging || !m_ropeControl)
        return;
    // Measured from the press, so an off-centre grab causes no jump: end (100, 50), pressed at
    // (103, 52), dragged to (120, 60), gives (117, 58).
    const platform::Point end{m_originalPoint.x + point.x() - m_startPoint.x, m_originalPoint.y + point.y() - m_startPoint.y};
    m_ropeControl->setLastRopePosToRopePoint(end);
    m_ropeControl->_notifyAboutRopeChange();
}

void RopeWindowContentView::mousePressEvent(QMouseEvent* event) { ropeMouseDown(event->position()); }

void RopeWindowContentView::mouseMoveEvent(QMouseEvent* event)
{
    // m_isDragging survives the release, so without this test button-free moves could still pull
    // the rope.
    if (event->buttons() != Qt::NoButton)
        ropeMouseDragged(event->position());
}

void RopeWindowContentView::setNeedsDisplayInRect(const QRectF& rect)
{
    // The target is a bare pointer and must be reset before it is destroyed.
    if (m_overlayTarget)
        m_overlayTarget->ropeOverlayNeedsDisplay(rect);
    else
        update(rect.toAlignedRect());
}
