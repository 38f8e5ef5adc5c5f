#pragma once

// The centre control of an effect palette: a 14-point knob from which a rope
// hangs across the screen to a crosshair on the canvas. Dragging the
// crosshair sets the effect's centre in layer pixels and posts
// "ZVFiltersCenterControlVectorChanged" with the control as object. The rope
// swings at 24 frames a second; it shows while the palette window is key
// and hides when it resigns.
//
// Screen and rope-window points are Qt's (y grows downward); layer points
// are the image model's base points, growing upward from the canvas's
// bottom edge as the engine's do.

#include "controls/RopeAnimator.h"
#include "ci/Vector.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class IMBitmapLayer;
class QPainter;
class Rope;
class RopeWindow;
class RopeWindowContentView;
class ZVRopeTargetView;

class ZVRopeControl : public QWidget, public RopeAnimatorDelegate {
    Q_OBJECT

public:
    static inline const QString VectorChangedNotification = QStringLiteral("ZVFiltersCenterControlVectorChanged");

    // How the control finds the canvas of the main document window; the
    // application installs it (none until then).
    using MainCanvasProvider = std::function<ZVRopeTargetView*()>;
    static void setMainCanvasProvider(MainCanvasProvider provider);

    explicit ZVRopeControl(QWidget* parent = nullptr);
    ~ZVRopeControl() override;

    virtual void awakeFromNib();

    // A new layer builds the rope for the main canvas; none tears it down;
    // the same layer again does nothing.
    void setLayer(std::shared_ptr<IMBitmapLayer> layer);
    const std::shared_ptr<IMBitmapLayer>& layer() const { return m_layer; }

    void resetCenter();
    void setRopePosToLayerPoint(const platform::Point& point);
    platform::Point selectedPoint() const { return m_selPoint; }
    // The centre with each coordinate rounded to the nearest whole number.
    ci::Vector vector() const;
    QVariantMap viewInfoDict() const;
    platform::Point getLayerScalePointForVisibleScale(const platform::Point& fractions) const;
    // Places the crosshair at `fractions` of the layer (y upward). A place
    // outside the visible rectangle moves to the same fractions of that
    // rectangle, and `fractions` is overwritten with it as fractions of the
    // layer. Called by name, as the compositions plug-in does not link the kit.
    Q_INVOKABLE void setToVisibleScales(platform::Point* fractions);
    void setToCenter();
    // The offset is added in rope-window coordinates (y downward).
    void setToRightPositionInWindow(const platform::Point& offset);
    void _targetWindowDidMove();
    void setShowRope(bool show);
    bool showsRope() const { return m_showRope; }
    void setTargetView(ZVRopeTargetView* targetView);
    ZVRopeTargetView* targetView() const { return m_targetView; }

    void setLastRopePosToRopePoint(const platform::Point& point);
    static QRect ropeWindowFrame();
    void _notifyAboutRopeChange();

    // For the palettes and tests: the rope, its window and its clock.
    Rope* rope() const { return m_rope.get(); }
    RopeWindow* ropeWindow() const { return m_ropeWindow; }
    RopeWindowContentView* ropeContentView() const { return m_contentView; }
    RopeAnimator* ropeAnimator() const { return m_ropeAnimator.get(); }
    bool drawsInCanvasOverlay() const { return m_drawsInCanvasOverlay; }
    QRectF lastDisplayRect() const { return m_lastDisplayRect; }
    QRectF lastRopeCrosshairRect() const { return m_lastRopeCrosshairRect; }

    void animationProgressChanged(RopeAnimator* animator) override;
    void animationDidEnd(ZVAnimation* animation) override;

    void markAsNeedingToDisplayCurrentPoint();
    void _ropeWindowDidMove();
    void _ropeBecameVisible();
    void _ropeBecameInvisible();

    QSize sizeHint() const override { return {14, 14}; }

    // What a control hangs on its rope, for the content view that draws it
    // (points in rope-window coordinates, `end` the crosshair point): the
    // rope's colour, a drawing under the rope, and the area that drawing
    // covers, which every frame redraws with the rope.
    virtual QColor ropeColor() const;
    virtual void drawUnderRope(QPainter& painter, const QPointF& end) {}
    virtual QRectF ropeDecorationRect(const QPointF& end) const { return {}; }

protected:
    // The crosshair was moved to this screen point by a drag or a placement
    // in rope-window coordinates.
    virtual void ropeEndMovedToScreenPoint(const QPointF& screenPoint) {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _init();
    void buildRope();
    void tearDownRope();
    void viewDidMoveToWindow();
    QPointF canvasViewToRopeWindow(const QPointF& canvasViewPoint) const;
    // The canvas's height in layer pixels; 0 without a canvas.
    double canvasHeight() const;
    void updateCrosshairInputRegion();

    RopeWindow* m_ropeWindow = nullptr;
    RopeWindowContentView* m_contentView = nullptr;
    std::shared_ptr<IMBitmapLayer> m_layer;
    platform::Point m_selPoint;
    std::shared_ptr<Rope> m_rope;
    std::unique_ptr<RopeAnimator> m_ropeAnimator;
    QRectF m_lastDisplayRect;
    QRectF m_lastRopeCrosshairRect;
    QRectF m_lastDecorationRect;
    ZVRopeTargetView* m_targetView = nullptr; // not owned: the canvas outlives the palette's use of it
    QPointer<QWidget> m_observedCanvasWindow;
    QPointer<QWidget> m_observedWindow;
    bool m_showRope = true;
    bool m_drawsInCanvasOverlay = false;
};
