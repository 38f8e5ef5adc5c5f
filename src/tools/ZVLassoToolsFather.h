#pragma once

// ZVLassoToolsFather: what the freehand and the polygonal lasso share. The
// path in progress (tool points of snapped image points, stored once per
// change of point, in storage that grows 20 entries at a time), the
// anti-alias check box, the cursors of both modes, the path's drawing in the
// overlay as separate segments in the ants' pattern, and Space held to
// scroll the canvas in the middle of a path.
//
// Main thread only.

#include "controls/ZVPlatformButton.h"
#include "tools/ZVSelectionTool.h"

#include <QPointer>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;
class QPainterPath;
class ZVHandTool;
class ZVViewInterfaceController;

class ZVLassoToolsFather : public ZVSelectionTool {
    ZV_TOOL_CLASS(ZVLassoToolsFather, ZVSelectionTool)

public:
    static constexpr int kInterfaceDelegatePriority = 4751;
    static constexpr std::int32_t kPointsStorageStep = 20;
    static inline const QString antialiasOptionName = QStringLiteral("antialias");

    struct ZVLassoSelectionInfo {
        bool isInAction = false;
        std::int32_t selectionMode = 0;
        bool isSelectionValid = false;
        bool drawStraightLine = false;
        // Entries 0 … pointsCount − 1 are the path; the vector's size is the capacity.
        std::vector<platform::Point> points;
        std::int32_t pointsCapacity = 0;
        std::int32_t pointsCount = 0;
        bool handToolMode = false;
    };

    ZVLassoToolsFather();
    ~ZVLassoToolsFather() override;

    // The path.
    void addPoint(platform::Point point);
    virtual platform::Point constrainAddedPoint(platform::Point point) { return point; }
    void removeAllPoints();
    void removeLastPoint();
    const ZVLassoSelectionInfo& lassoSelectionInfo() const { return m_info; }
    std::vector<platform::Point> pathPoints() const;

    std::int32_t selectionInfoSelectionMode() override { return m_info.selectionMode; }
    void setSelectionInfoSelectionMode(std::int32_t mode) override { m_info.selectionMode = mode; }
    bool isSelectionInfoInAction() override { return m_info.isInAction; }

    // Anti-aliasing: the check box's state, on until someone turns it off.
    bool shouldAntialiasSelection() const { return m_antialias; }
    void setAntialias(bool antialias);
    ZVPlatformButton* antialiasButton() const { return m_antialiasButton; }
    ZVPlatformButton* makeAntialiasButton(QWidget* parent);
    void restoreAntialiasFromPreferences();

    // The snapped image point of an image point.
    platform::Point snappedLassoPointFromPoint(platform::Point point, const ZVView& view) const;
    static platform::Point _overlayPointFromViewBasePoint(platform::Point point, float zoom,
                                                          const ZVViewInterfaceController* chain);
    // Separate segments through the path's overlay points.
    QPainterPath _lassoBezier(const ZVView& view) const;
    // Strokes the path with the ants' pattern, the given segments (tool points) faintly first.
    void drawPath(QPainter& painter, const ZVView& view,
                  const std::vector<std::pair<platform::Point, platform::Point>>& faintSegments) const;

    void setHandToolMode(bool handToolMode) { m_info.handToolMode = handToolMode; }
    void _spaceKeyChangedIsPressedNow(bool isDown);
    ZVHandTool* _handTool() const;
    // The hand scrolls the canvas by the event's delta, y up.
    void scrollWithEvent(const ZVViewEvent& event, ZVView& view);

    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyUpAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    bool wantsToHandleOutsideEvents() override { return true; }
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsToHandleSpaceClickForView(ZVView&) override { return isSelectionInfoInAction(); }

    // The cursors: freehand and polygonal, one per mode (0 new … 3 intersect).
    static const QCursor& freehandCursor(int mode);
    static const QCursor& polygonalCursor(int mode);

    // Marks the overlay over the view for redrawing.
    static void redisplayOverlay(ZVView& view);

protected:
    ZVLassoSelectionInfo m_info;

private:
    bool m_antialias = true;
    QPointer<ZVPlatformButton> m_antialiasButton;
};
