#pragma once

// ZVRectangularSelectionTool: the marquee (tag 1, key "m", options
// "rectangularselection"). A drag outlines the pixels from the one under the
// press to the one under the pointer, both included, in the ants' pattern
// over the canvas, with the size in the info label; the release combines the
// rectangle, or the ellipse inscribed in it, with the selection by the mode.
// Option draws from the centre, Shift makes a square, Space moves the
// outline, and below 400 % the edges snap. The tool-mode buttons (and the
// tool's key while it is selected) choose rectangle or ellipse; the choice
// is the option "isElliptical". ZVEllipticalSelectionTool, its companion in
// the tools list, holds the ellipse's anti-alias check box.
//
// While it drags, the tool draws its outline through a drawing-only
// delegate of the canvas's chain (4751) and keeps the ants' clock running.
//
//   marquee.mouseDownAt(viewPoint(10, 10), 0, down, view);
//   marquee.mouseDraggedTo(viewPoint(20, 15), 0, drag, view);
//   marquee.mouseUpAt(viewPoint(20, 15), 0, up, view);   // "Selection": (10, 9) 11 × 6
//
// Main thread only.

#include "controls/ZVPlatformMatrix.h"
#include "tools/ZVSelectionTool.h"

#include <QPointer>

#include <memory>

class QPainter;
class ZVEllipticalSelectionTool;
struct ZVViewOverlayDrawContext;

class ZVRectangularSelectionTool : public ZVSelectionTool {
    ZV_TOOL_CLASS(ZVRectangularSelectionTool, ZVSelectionTool)

public:
    static constexpr int kInterfaceDelegatePriority = 4751;
    static inline const QString interfaceDelegateName =
        QStringLiteral("ZVRectangularSelectionToolInterfaceDelegateName");
    static inline const QString ellipticalModeKey = QStringLiteral("toolsOptions_rectangularselection_isElliptical");
    static inline const QString isEllipticalOptionName = QStringLiteral("isElliptical");

    struct ZVRectangularSelectionInfo {
        bool isInAction = false;
        platform::Point startPoint;
        platform::Point currentPoint;
        bool fromCenter = false;
        bool constrainToSquare = false;
        // (left, top) and (right, bottom): pixel indices, image points.
        platform::Point selectionTopLeftPoint;
        platform::Point selectionBottomRightPoint;
        std::int32_t selectionMode = 0;
        bool isSelectionValid = false;
    };

    ZVRectangularSelectionTool();
    ~ZVRectangularSelectionTool() override;

    // Puts the settings in place, as loading the options does.
    void awakeFromNib();

    QString settingsIdentifier() override { return QStringLiteral("rectangularselection"); }
    bool hasSettingsView() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    bool wantsAutoscrollHandling() override { return true; }
    // During a drag Space moves the outline rather than taking the hand.
    bool wantsToHandleSpaceClickForView(ZVView&) override { return m_selectionInfo.isInAction; }
    QImage iconForAnimation() override;
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void toggleKeyMode() override { toggleToolMode(); }

    std::int32_t selectionInfoSelectionMode() override { return m_selectionInfo.selectionMode; }
    void setSelectionInfoSelectionMode(std::int32_t mode) override { m_selectionInfo.selectionMode = mode; }
    bool isSelectionInfoInAction() override { return m_selectionInfo.isInAction; }
    void optionKeyChangedIsPressedNow(bool isDown) override { _setFromCenter(isDown); }
    void shiftKeyChangedIsPressedNow(bool isDown) override { _setConstrainToSquare(isDown); }
    QCursor newSelectionCursor() override;
    QCursor addSelectionCursor() override;
    QCursor minusSelectionCursor() override;
    QCursor intersectionSelectionCursor() override;

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    // Rectangle (tag 0) or ellipse (tag 1).
    bool isEllipticalMode() const { return m_ellipticalMode; }
    void toggleToolMode() { toggleEllipticalcMode(); }
    void toggleEllipticalcMode();
    // The tool-mode buttons' action, after the mode is set.
    void toolModeChanged();
    void setEllipticalMode(bool elliptical);
    // Rectangles keep to the image; ellipses may extend past it.
    virtual bool constrainToView();
    void _setFromCenter(bool fromCenter);
    void _setConstrainToSquare(bool constrainToSquare);

    // The pixels left … right × bottom … top, image points.
    static platform::Rect rectToSelectFromSelectionInfo(const ZVRectangularSelectionInfo& info);
    platform::Rect snappedRectWithDefaultSettings(const platform::Rect& rect, const ZVView& view, float* xAccuracy,
                                                  float* yAccuracy) const;
    void updateSelectionWithSelectionContext(ZVRectangularSelectionInfo* info, ZVView& view);
    void _actuallySelectRect(const platform::Rect& rect, std::int32_t mode, ZVView& view);

    // The outline: its redraw area and its drawing in the overlay.
    platform::Rect _rectForRedisplayngSelectionInfo(const ZVRectangularSelectionInfo& info, const ZVView& view) const;
    void redisplayOverlayOfZVView(ZVView& view, const ZVRectangularSelectionInfo& info);
    void _selectionAnimationDidAdjustAnimationState();
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context);
    void _actuallyDrawCurrentSelection(QPainter& painter, const ZVView& view);
    // The outline's rectangle in the overlay (y up) and whether it is an ellipse.
    platform::Rect outlineOverlayRect(const ZVView& view) const;
    bool drawsEllipse() const { return m_ellipticalMode || m_ellipticalModeOnMouseDown; }

    const ZVRectangularSelectionInfo& selectionInfo() const { return m_selectionInfo; }
    // The companion of the tools list; set by hand where there is no list.
    ZVEllipticalSelectionTool* ellipticalSelectionTool() const;
    void setEllipticalSelectionTool(ZVEllipticalSelectionTool* tool) { m_ellipticalSelectionTool = tool; }
    ZVPlatformMatrix* toolModeMatrix() const { return m_toolModeMatrix; }

private:
    class Delegate;

    ZVRectangularSelectionInfo m_selectionInfo;
    bool m_ellipticalModeOnMouseDown = false;
    bool m_ellipticalMode = false;
    mutable ZVEllipticalSelectionTool* m_ellipticalSelectionTool = nullptr;
    QPointer<ZVPlatformMatrix> m_toolModeMatrix;
    // The chain's and the ants' clock's handle on this tool.
    std::shared_ptr<Delegate> m_delegate;
    QPointer<ZVView> m_dragView;
};
