#pragma once

// Draws the rope and its crosshair in the rope window and takes the drag of
// the crosshair. Coordinates are the rope window's (y grows downward). The
// canvas's overlay uses the same drawing and press handling when the rope
// window cannot be shown.

#include "platform/Geometry.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class Rope;
class ZVRopeControl;
class ZVRopeTargetView;

class RopeWindowContentView : public QWidget {
    Q_OBJECT

public:
    explicit RopeWindowContentView(const QRect& frame, QWidget* parent = nullptr);
    ~RopeWindowContentView() override;

    void setRope(std::shared_ptr<Rope> rope) { m_ropeToDraw = std::move(rope); }
    Rope* rope() const { return m_ropeToDraw.get(); }
    void setRopeControl(ZVRopeControl* control) { m_ropeControl = control; }
    ZVRopeControl* ropeControl() const { return m_ropeControl; }
    QRectF lastRopeBounds() const { return m_lastRopeBounds; }
    bool isDragging() const { return m_isDragging; }

    // The rope (when shown) and the crosshair, into any painter whose
    // coordinates are the rope window's.
    void drawRope(QPainter& painter);
    // The square around the rope's end where a press starts a drag.
    QRectF crosshairHitRect() const;
    void ropeMouseDown(const QPointF& point);
    void ropeMouseDragged(const QPointF& point);

    // Marks an area of the rope window for redrawing, wherever the rope shows.
    void setNeedsDisplayInRect(const QRectF& rect);
    void setOverlayTarget(ZVRopeTargetView* target) { m_overlayTarget = target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Rope> m_ropeToDraw;
    platform::Point m_startPoint;
    bool m_isDragging = false;
    platform::Point m_originalPoint;
    QPointer<ZVRopeControl> m_ropeControl;
    QRectF m_lastRopeBounds;
    ZVRopeTargetView* m_overlayTarget = nullptr; // not owned
};
