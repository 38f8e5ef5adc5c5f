#pragma once

// ZVSelectionTool: the base of the palette tools that make selections. It
// settles the selection mode (the mode buttons' stored mode, overridden while
// the left Shift and Option keys are held and a selection exists), answers a
// cursor per mode and the move cursor over the selection, moves the
// selection's outline when a press in new mode lands inside it (Shift keeps
// the move horizontal, vertical or at 45°; the outline snaps; one undo step
// "Move Selection"), and moves it by 1 pixel (10 with Shift) with the arrow
// keys. The stored mode is the option "mode" of the tool.
//
// A subclass keeps its own drag's mode and state (the three "Must be
// implemented by subclass" operations), answers the four cursors and hears
// of Shift, Option and Command changing during its drag. It calls the
// base's press and drag first and its release last, and does its own work
// only while selectionActionType() is kActionOwn.
//
// Tool points are the unrounded image points of view points with 1 taken
// from y. Main thread only.

#include "controls/ZVPlatformMatrix.h"
#include "tools/ZVSelectionModeMatrix.h"
#include "tools/ZVTool.h"

#include "platform/NotificationCenter.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class ZVSelectionController;

class ZVSelectionTool : public ZVTool {
    ZV_TOOL_CLASS(ZVSelectionTool, ZVTool)

public:
    // What the press in progress does.
    static constexpr int kActionOwn = 0;
    static constexpr int kActionMoveSelection = 100;
    static inline const QString modeOptionName = QStringLiteral("mode");

    struct ZVSelectionMoveInfo {
        bool isInAction = false;
        platform::Point startPoint;
        platform::Point currentPoint;
        platform::Point selectionOriginalLocation;
        bool snapToAxis = false;
        bool isValid = false;
    };

    ZVSelectionTool();
    ~ZVSelectionTool() override;

    // The subclass's own drag.
    virtual std::int32_t selectionInfoSelectionMode();
    virtual void setSelectionInfoSelectionMode(std::int32_t mode);
    virtual bool isSelectionInfoInAction();
    virtual QCursor newSelectionCursor() { return {}; }
    virtual QCursor addSelectionCursor() { return {}; }
    virtual QCursor minusSelectionCursor() { return {}; }
    virtual QCursor intersectionSelectionCursor() { return {}; }
    virtual void optionKeyChangedIsPressedNow(bool isDown) {}
    virtual void shiftKeyChangedIsPressedNow(bool isDown) {}
    virtual void commandKeyChangedIsPressedNow(bool isDown) {}

    void activate() override { _checkCurrentSelectionMode(); }
    void documentChanged() override { _checkCurrentSelectionMode(); }
    void loadSettingsFromPreferences() override { _restoreRealSelectionMode(); }
    bool wantsMouseMovedTracking() override { return true; }
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void modifierChanged(const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QCursor cursorForView(ZVView& view) override;

    // Clamps into 0 … width − 1 and 0 … height − 1 of the view's image.
    virtual platform::Point constrainPoint(platform::Point point, const ZVView& view);
    // The stored mode (absent = 0).
    std::int32_t userInterfaceSelectionMode();
    void _restoreRealSelectionMode();
    // The mode buttons' action: stores the selected cell's tag.
    void selectionModeChanged();
    void _checkCurrentSelectionMode();
    void updateSelectionMoveWithSelectionMoveContext(ZVSelectionMoveInfo& info, ZVView& view);
    bool registerUndoIfNeededForSelectionMoveContext(const ZVSelectionMoveInfo& info, ZVView& view);
    static const QCursor& selectionMoveCursor();

    // The mode buttons of the options view; not owned.
    ZVSelectionModeMatrix* selectionModeMatrix() const { return m_selectionModeMatrix; }
    void setSelectionModeMatrix(ZVSelectionModeMatrix* matrix) { m_selectionModeMatrix = matrix; }
    // Makes mode buttons whose action is selectionModeChanged.
    ZVSelectionModeMatrix* makeSelectionModeMatrix(QWidget* parent);
    // The two tool-mode buttons (tags 0 and 1) at the top left of an options
    // page; `changed` hears the newly selected tag.
    static ZVPlatformMatrix* makeToolModeMatrix(QWidget* page, const QImage& first, const QImage& second,
                                                int selectedTag, std::function<void(int tag)> changed);

    int selectionActionType() const { return m_selectionActionType; }
    const ZVSelectionMoveInfo& selectionMoveInfo() const { return m_selectionMoveInfo; }

    // The tool point of a view point.
    static platform::Point toolPoint(platform::Point viewPoint, const ZVView& view);

protected:
    // The selection of the view's image model, else of the current document's.
    ZVSelectionController* selectionController(const ZVView* view = nullptr) const;
    // The pointer's screen position of the latest mouse event (Qt's y-down pixels).
    QPointF lastPointerScreenLocation() const { return m_lastScreenLocation; }
    void noteEvent(const ZVViewEvent& event);
    // Called with the option's value after every change of its key, for the
    // tool's life, so that the options view follows whoever writes it.
    void followOption(const QString& name, std::function<void(const QVariant&)> changed);

private:
    void selectModeCell(std::int32_t mode);
    void moveStep(ZVView& view);

    int m_selectionActionType = kActionOwn;
    ZVSelectionMoveInfo m_selectionMoveInfo;
    QPointer<ZVSelectionModeMatrix> m_selectionModeMatrix;
    QPointF m_lastScreenLocation;
    std::vector<platform::NotificationCenter::Token> m_optionObservers;
};
