#pragma once

// The crop frame's view inside the crop overlay window. It draws the crop:
// the canvas outside the crop area shaded dark, the area almost clear, a
// light frame with rule-of-thirds lines and grey handles, and a disc at the
// rotation centre, all through the crop operation's crop transform; each
// drawing refills the twelve hit zones (untransformed) that a press is
// tested against. The crop operation hands it the canvas events; it keeps the
// frame's rotation and the resizing flag.
//
// The view paints in its own y-up coordinates (origin at its lower-left
// corner) into an image, which it shows at the overlay window's alpha.
// Every drag step is computed afresh from the state of the press; the
// pointer is always the global mouse position, so the synthetic drags of a
// modifier change or an autoscroll step read it the same way.

#include "ci/Geometry.h"
#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class IMBitmapLayer;
class QMenu;
class ZVCropOperation;
class ZVView;

class ZVCropOverlayContentView : public QWidget {
    Q_OBJECT

public:
    // The zones' drag kinds, by entry 1 to 12.
    static constexpr std::array<int, 13> zoneKinds{0, 10, 11, 12, 13, 17, 16, 14, 15, 9, 8, 6, 7};
    // The lower-right square that resizes the document window, and the centre square.
    static constexpr double resizeGripSide = 15;
    static constexpr double centerSide = 19;

    explicit ZVCropOverlayContentView(QWidget* parent = nullptr);
    ~ZVCropOverlayContentView() override;

    // The canvas of this crop; not owned.
    void setMainView(ZVView* view) { m_mainView = view; }
    ZVView* mainView() const { return m_mainView; }

    // The lower-right corner resizes the document window.
    void setResizingEnabled(bool enabled) { m_resizingEnabled = enabled; }
    bool isResizingEnabled() const { return m_resizingEnabled; }

    // The image's rotation about the crop centre, image pixels (y up):
    // the finished rotate drags', and the one the preview shows.
    const ci::AffineTransform& rotateTransform() const { return m_rotateTransform; }
    void setRotateTransform(const ci::AffineTransform& transform) { m_rotateTransform = transform; }
    const ci::AffineTransform& mouseDragTransform() const { return m_mouseDragTransform; }
    // Degrees in [0, 360) of the finished rotate drags.
    float imageRotationSum() const { return m_imageRotationSum; }
    // The crop layer's source region: the current rectangle until a rotation is in force.
    platform::Rect roiForCropLayer(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& currentRect) const;

    // The drag kinds a press starts.
    enum DragKind : int { None = 0, ResizeWindow = 1, Rotate = 2, Scroll = 3, Center = 4, Move = 5, LeftEdge = 6,
                          RightEdge = 7, TopEdge = 8, BottomEdge = 9, TopLeft = 10, TopRight = 11, BottomLeft = 12,
                          BottomRight = 13, LeftHandle = 14, RightHandle = 15, TopHandle = 16, BottomHandle = 17 };

    // Events, the pointer always read from the global mouse location.
    void mouseDown(const ZVViewEvent& event);
    void mouseDragged(const ZVViewEvent& event);
    void mouseUp(const ZVViewEvent& event);
    void mouseMoved(const ZVViewEvent& event);
    void keyDown(const ZVViewEvent& event);
    void keyUp(const ZVViewEvent& event);
    void flagsChanged(const ZVViewEvent& event);
    int dragType() const { return m_dragType; }
    bool isMouseDown() const { return m_mouseDown; }
    bool isAutoscrolling() const { return m_autoscrollTimer.isActive(); }
    bool isCenterSticky() const { return m_isCenterSticky; }
    // The pointer in overlay coordinates.
    platform::Point pointer() const;

    // The cursor for what lies under the pointer and the drag in progress.
    void checkCursorForEvent(const ZVViewEvent* event = nullptr);
    ZVViewCursor currentCursor() const { return m_currentCursor; }
    void setCurrentCursor(const QCursor& cursor) { m_currentCursor = cursor; }
    // The rotate cursor for the direction from the centre to the pointer
    // (radians, counter-clockwise from the right), and its image's number.
    static int rotateCursorIndexForAngle(float radians);
    static const QCursor& rotateCursorForAngle(float radians);
    const QCursor& moveCursor() const { return m_moveCursor; }
    const QCursor& centerMoveCursor() const { return m_centerMoveCursor; }
    const QCursor& resizeTopBottom() const { return m_resizeTopBottom; }
    const QCursor& resizeBottomTop() const { return m_resizeBottomTop; }
    const QCursor& resizeHorizontal() const { return m_resizeHorizontal; }
    const QCursor& resizeVertical() const { return m_resizeVertical; }

    // Crop and Cancel, asked of the crop tool after the menu has closed; the
    // caller owns the menu.
    QMenu* menuForEvent(const ZVViewEvent* event = nullptr);

    // Geometry in overlay coordinates: the crop area at the zoom, and the centre.
    platform::Rect localCropRect() const;
    platform::Point localCenterPoint() const;
    // The hit zones of the last drawing, entries 1 to 12 (0 unused); the
    // zero rectangles before the first.
    const std::array<platform::Rect, 13>& cursorRects() const { return m_cursorRects; }
    // The frame with its thirds through the crop transform, overlay coordinates.
    QPainterPath cropBezierPath() const;

    // Shift's 15° steps on a rotation, rounding up from 7° past a step.
    static float shiftSteppedDegrees(float degrees);
    // The angle labelled for a rotation of the image by `radians` after
    // `sumDegrees` of finished drags, in (−180, 180].
    static int displayedAngle(float radians, float sumDegrees);

    // Draws the crop over the dirty rectangle (overlay coordinates) into the
    // image, as the view shows it before the window's alpha.
    void drawCropInImage(QImage& image, const platform::Rect& dirtyRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZVCropOperation* cropOperation() const;

    // The zone under the point: entries 12 (or, constrained, 4) down to 1.
    int zoneKindAt(platform::Point point, bool constrained) const;
    bool shouldConstrain() const;
    // A rectangle in image pixels (y up) snapped as the canvas snaps.
    platform::Rect snappedCropAreaRect(const platform::Rect& rect) const;
    platform::Point snappedCropPoint(platform::Point point) const;
    // An image-pixel rectangle redrawn in the overlay, with a margin of 10.
    void convertToLocalAndDisplayRect(const platform::Rect& rect);
    void displayOverlayRect(const platform::Rect& overlayRect);
    void displayFrameBounds();
    void displayCanvas();
    // The angle of the pointer about the local centre since the press, Shift's steps applied.
    float rotationSincePress(platform::Point pointer, quint32 modifierFlags) const;
    ci::AffineTransform rotationAboutCropCenter(float radians) const;
    void showRotationPreview();
    void showLabel(const ZVViewEvent& event, const QString& text) const;
    void makeCenterStickyIfNeeded();

    void dragResizeWindow();
    void dragRotate(const ZVViewEvent& event, platform::Point p);
    void dragScroll(const ZVViewEvent& event, platform::Point p);
    void dragCenter(const ZVViewEvent& event, platform::Point delta);
    void dragArea(const ZVViewEvent& event, platform::Point delta);
    platform::Rect edgeDragRect(platform::Point delta, quint32 modifierFlags) const;
    platform::Rect cornerDragRect(platform::Point delta, quint32 modifierFlags) const;
    platform::Rect mirroredAboutPressCenter(const platform::Rect& rect, bool vertical, bool horizontal) const;
    void _scrollTimer();
    void _sendCrop();
    void _cancelCrop();

    ZVView* m_mainView = nullptr;
    int m_dragType = None;
    bool m_mouseDown = false;
    bool m_endCropOnMouseUp = false;
    bool m_isCenterSticky = true;
    platform::Point m_startPoint;
    platform::Point m_lastPoint;
    platform::Point m_mdPoint;
    platform::Point m_mdOrigin;
    platform::Rect m_originalCropRect;
    platform::Point m_mouseDownCenter;
    float m_mouseDownAngle = 0;
    QRect m_originalResizeRect;
    QPoint m_resizeStartPoint;
    bool m_resizingEnabled = false;
    ci::AffineTransform m_rotateTransform;
    ci::AffineTransform m_mouseDragTransform;
    float m_imageRotationSum = 0;
    std::optional<ZVViewEvent> m_lastAutoscrollEvent;
    QTimer m_autoscrollTimer;
    std::uint64_t m_flagsObserver = 0;
    ZVViewCursor m_currentCursor;
    QCursor m_moveCursor;
    QCursor m_resizeHorizontal;
    QCursor m_resizeVertical;
    QCursor m_resizeBottomTop;
    QCursor m_resizeTopBottom;
    QCursor m_centerMoveCursor;
    QImage m_cropCenterImage;
    std::array<platform::Rect, 13> m_cursorRects{};
    // The drawing kept between paints, and what it was drawn for: a canvas
    // redrawn under a frame that has not changed (every step of a rotation)
    // repaints the overlay without drawing the frame again. Only the last
    // dirty rectangle drawn is kept: a drawing also marks pixels beyond it.
    struct KeptDrawing {
        bool hasCrop = false;
        platform::Rect cropRect;
        ci::AffineTransform transform;
        bool constrained = false;
        platform::Point center;
        friend bool operator==(const KeptDrawing&, const KeptDrawing&) = default;
    };
    KeptDrawing currentDrawing() const;
    QImage m_keptImage;
    std::optional<KeptDrawing> m_keptDrawing;
    QRect m_keptRect;
    // The view, for the crop layer's editor that may outlive it.
    std::shared_ptr<QPointer<ZVCropOverlayContentView>> m_self;
};
