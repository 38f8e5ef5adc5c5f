#pragma once

// ZVTransformOperationInteractive: the base of the transforms driven on the
// canvas. It routes the canvas's events, confirms, cancels and nudges from
// the keyboard, commits on a double click inside the box, draws the box and
// its handles on the overlay, answers the cursor and autoscroll questions,
// and gives the subclasses the box and edge-strip hit tests, the 45° constraint
// and the snapping of a dragged point. The drags themselves are the
// subclasses' (mouseDragged, mouseUp, _cursorForLocalPoint).
//
// Local points are overlay coordinates (y up); control points are base
// coordinates. With the space bar held (key code 49) events go on to the
// hand tool.

#include "transform/ZVTransformOperation.h"

#include <QTimer>

#include <optional>

class ZVTransformOperationInteractive : public ZVTransformOperation {
public:
    // The kind of drag that moves the whole box.
    static constexpr qint64 kMoveDrag = 13;

    ZVTransformOperationInteractive();
    ~ZVTransformOperationInteractive() override;

    bool isInteractive() const override { return true; }
    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    bool interfaceOverlayShouldRedisplayWithZVView() override { return true; }
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override;
    bool mouseMoved(const ZVViewEvent& event) override;
    bool getCurrentCursor(ZVViewCursor* cursor) override;
    // The double-click commit; every other press is the subclass's.
    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    bool flagsChanged(const ZVViewEvent& event) override;
    bool keyDown(const ZVViewEvent& event) override { return _processKeyDownEvent(event); }
    bool keyUp(const ZVViewEvent&) override;
    bool windowDidBecomeKey() override;
    bool wantsAutoscrollHandlingWithPointer(bool* wants) override;

    bool _processKeyDownEvent(const ZVViewEvent& event);
    void _forceUpdateCursor() override;
    virtual std::optional<QCursor> _cursorForLocalPoint(platform::Point localPoint);

    // Whether the outline of the set holds the point (overlay coordinates);
    // never for a collapsed box.
    bool _isMousePoint(platform::Point localPoint, int insideBoundsOfControlPointOfType) const;
    // The strip 11 units wide just outside the edge A–B of the middle place.
    bool ___confirmResize(int place, platform::Point A, platform::Point B, platform::Point C, platform::Point D,
                          platform::Point mouse) const;
    static platform::Point _snapBy45DegreesPoint(platform::Point point, platform::Point startingPoint);
    // The point a drag of the kind uses: the grab offset taken away and the
    // canvas snapping applied (to the moved box for a move).
    platform::Point _snappedLocalDragPointForLocalPoint(platform::Point localPoint, quint32 modifiers, qint64 moveType);
    platform::Rect _temporaryBoundingRectForMovePoint(platform::Point movePoint, quint32 modifiers,
                                                      Points* movedCorners) const;

    bool centerIsSnapped() const { return m_centerIsSnapped; }
    void setCenterIsSnapped(bool snapped) { m_centerIsSnapped = snapped; }
    int centerSnapLocation() const { return m_centerSnapLocation; }
    void setCenterSnapLocation(int place) { m_centerSnapLocation = place; }

    static bool spaceHeld();
    // Overlay ↔ base coordinates through the view interface controller.
    platform::Point overlayPointOf(platform::Point basePoint, bool round) const;
    platform::Point basePointOf(platform::Point overlayPoint, bool round) const;
    Points overlayPointsOfType(int type, bool round) const;
    // The event's pointer in overlay coordinates.
    platform::Point localPointOfEvent(const ZVViewEvent& event) const;
    static bool polygonContains(const Points& points, platform::Point p);
    static bool finiteControlPoints(const Points& points);
    // The outline grown by 10 units on every side of its bounds, about the
    // centre of the bounds (rounded to whole units when asked); none for a
    // box without width or without height.
    static std::optional<Points> _enlargedOutline(const Points& points, bool roundCentres);

protected:
    // The parts of a press, a drag and a release the subclasses share. Each
    // answers the event's answer when the event ends there, or none when the
    // subclass goes on: after the press's the autoscroll runs and nothing is
    // grabbed yet; after the drag's the drag is recorded; after the
    // release's a drag happened and the press is over.
    std::optional<bool> _beginPress(const ZVViewEvent& event);
    std::optional<bool> _beginDrag(const ZVViewEvent& event);
    std::optional<bool> _beginRelease();

    void _draw_interfaceInRect(QPainter& painter) const;
    void startAutoscroll(const ZVViewEvent& event);
    void stopAutoscroll();
    void _scrollTimerFireAction();

    std::optional<ZVViewEvent> m_autoscrollLastEvent;

private:
    bool m_centerIsSnapped = true;
    int m_centerSnapLocation = 8;
    QTimer m_autoscrollTimer;
};
