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

#include "ci/Geometry.h"
#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QImage>
#include <QWidget>

#include <array>

class ZVCropOperation;
class ZVView;

class ZVCropOverlayContentView : public QWidget {
    Q_OBJECT

public:
    // The zones' drag kinds, by entry 1 to 12.
    static constexpr std::array<int, 13> zoneKinds{0, 10, 11, 12, 13, 17, 16, 14, 15, 9, 8, 6, 7};

    explicit ZVCropOverlayContentView(QWidget* parent = nullptr);

    // The canvas of this crop; not owned.
    void setMainView(ZVView* view) { m_mainView = view; }
    ZVView* mainView() const { return m_mainView; }

    // The lower-right corner resizes the document window.
    void setResizingEnabled(bool enabled) { m_resizingEnabled = enabled; }
    bool isResizingEnabled() const { return m_resizingEnabled; }

    // The image's rotation about the crop centre, image pixels (y up).
    const ci::AffineTransform& rotateTransform() const { return m_rotateTransform; }
    void setRotateTransform(const ci::AffineTransform& transform) { m_rotateTransform = transform; }

    // The drag kinds a press starts.
    enum DragKind : int { None = 0, ResizeWindow = 1, Rotate = 2, Scroll = 3, Center = 4, Move = 5, LeftEdge = 6,
                          RightEdge = 7, TopEdge = 8, BottomEdge = 9, TopLeft = 10, TopRight = 11, BottomLeft = 12,
                          BottomRight = 13, LeftHandle = 14, RightHandle = 15, TopHandle = 16, BottomHandle = 17 };

    // Events, the pointer always read from the global mouse location.
    void mouseDown(const ZVViewEvent& event);
    void mouseDragged(const ZVViewEvent& event);
    void mouseUp(const ZVViewEvent& event);
    void mouseMoved(const ZVViewEvent&) {}
    void keyDown(const ZVViewEvent& event);
    void keyUp(const ZVViewEvent&) {}
    int dragType() const { return m_dragType; }
    // The pointer in overlay coordinates.
    platform::Point pointer() const;
    void flagsChanged(const ZVViewEvent&) {}
    void checkCursorForEvent(const ZVViewEvent&) {}
    ZVViewCursor currentCursor() const { return m_currentCursor; }

    // Geometry in overlay coordinates: the crop area at the zoom, and the centre.
    platform::Rect localCropRect() const;
    platform::Point localCenterPoint() const;
    // The hit zones of the last drawing, entries 1 to 12 (0 unused); the
    // zero rectangles before the first.
    const std::array<platform::Rect, 13>& cursorRects() const { return m_cursorRects; }

    // Draws the crop over the dirty rectangle (overlay coordinates) into the
    // image, as the view shows it before the window's alpha.
    void drawCropInImage(QImage& image, const platform::Rect& dirtyRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZVCropOperation* cropOperation() const;

    // The zone under the point: entries 12 (or, constrained, 4) down to 1.
    int zoneKindAt(platform::Point point, bool constrained) const;

    ZVView* m_mainView = nullptr;
    int m_dragType = None;
    bool m_mouseDown = false;
    bool m_endCropOnMouseUp = false;
    bool m_isCenterSticky = true;
    platform::Point m_startPoint;
    platform::Rect m_originalCropRect;
    platform::Point m_mouseDownCenter;
    bool m_resizingEnabled = false;
    ci::AffineTransform m_rotateTransform;
    ZVViewCursor m_currentCursor;
    std::array<platform::Rect, 13> m_cursorRects{};
};
