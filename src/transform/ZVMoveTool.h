#pragma once

// ZVMoveTool: the palette's move tool (tag 2, key "v"). A press drags the
// layers selected for editing with their linked layers and group members, or
// first cuts the selected pixels of the one selected layer into floating
// content and drags that; Option duplicates what it drags on the first drag
// of the press; the arrow keys nudge; auto-select picks the layer under the
// pointer; the canvas's context menu lists the layers under the pointer.
// A press on a guide drags that guide instead: Option turns it while held,
// Shift steps it by the ruler's marks, and a release off the visible canvas
// (onto a ruler) removes it.
//
// Every move is a change of layer origins: no pixel is copied. Consecutive
// moves of the same layers under the same name are one undo step, which
// goes back to the positions before the first of them, until any other step
// is recorded.
//
//   ZVMoveTool::installInToolsController(ZVToolsController::services());
//   ZVToolsController::sharedInstance().changeToolTo(ZVMoveTool::staticClassName);
//
// Main thread only; one instance for the application.

#include "controls/ZVPlatformButton.h"
#include "tools/ZVToolsController.h"
#include "tools/ZVTool.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class IMBaseLayer;
class IMMagickWand;
class ZVDocument;
class ZVLayersController;
class ZVSelectionController;
namespace platform {
class UndoManager;
}

class ZVMoveTool : public ZVTool {
    ZV_TOOL_CLASS(ZVMoveTool, ZVTool)

public:
    using LayerPointer = std::shared_ptr<IMBaseLayer>;
    using LayerList = std::vector<LayerPointer>;

    static inline const QString autoSelectLayersKey = QStringLiteral("toolsOptions_move_autoSelectLayers");
    static inline const QString showTransformControlsKey = QStringLiteral("movetool_showTransformControls");
    static constexpr int thumbnailUpdateIntervalMilliseconds = 150;
    // Auto-select and the context menu skip layers less opaque than this (percent).
    static constexpr int autoSelectOpacityThreshold = 50;

    // What a press does.
    enum ActionType { MoveLayers = 0, MoveGuide = 1, MakeSelectionContent = 2 };

    // The current press (or nudge).
    struct MoveLayersActionContext {
        platform::Point mouseStartPoint; // base coordinates, y up
        bool registerSelectionMoveUndo = false;
        platform::Point mouseDownSelectionMaskOffset;
        // Layer unique ID → origin (QPointF) at the start of the action, in key order.
        QVariantMap layerOriginalLocations;
        bool didCopyLayersDuringCurrentOperation = false;
        bool shouldCopyLayersDuringCurrentOperation = false;
    };

    // The guide drag of the current press. Guides are values in the
    // document's list; a record is found there by identity, else by its
    // values (an equal guide looks and acts the same).
    struct GuidesActionContext {
        // The pointer is off the visible canvas: the release removes the guide.
        bool shouldRemoveGuide = false;
        // The record in the list as it is now; empty when no guide moves.
        QVariantMap guideToBeMoved;
        // Its orientation and position at the mouse-down.
        QVariantMap guideToBeMovedCopy;
    };
    static inline const QString guideOrientationKey = QStringLiteral("ZVGuideOrientationKey");
    static inline const QString guidePositionKey = QStringLiteral("ZVGuidePositionKey");

    ZVMoveTool();
    ~ZVMoveTool() override;

    // The maker of the palette's move tool and the controller's move-tool
    // services; before the shared controller is made.
    static void installInToolsController(ZVToolsController::Services& services);
    // The palette's move tool, when the controller exists.
    static ZVMoveTool* paletteMoveTool();

    // Events.
    bool supportsCanvasEditing() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    bool wantsMouseMovedTracking() override { return true; }
    bool wantsAutoscrollHandling() override { return m_actionType != MoveGuide; }
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    // The wheel scrolls the canvas during a press, and the layers follow.
    bool wantsToOverrideScrollEvent(const ZVViewEvent& event, ZVView& view) override;
    void scrolledWithPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void modifierChanged(const ZVViewEvent& event, ZVView& view) override;

    // A press on a guide is offered to the tool even in a window that is not key.
    bool acceptsFirstMouse(const ZVViewEvent& event) override;
    // Over a guide the canvas's menu is the tool's.
    bool wantsCanvasContextualMenuForEvent(const ZVViewEvent& event) override;

    // Guides (ZVMoveToolGuides.cpp). Points with y measured from the top of
    // the view, for the hit test; else view coordinates.
    bool isGuideUnderPoint(platform::Point point, const ZVView& view, QVariantMap* guide = nullptr) const;
    void guidesMouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view,
                           const QVariantMap& guide);
    void guidesMouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view);
    void guidesMouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view);
    void _undoGuidesDrag(ZVDocument* document, const QVariantMap& originalGuide, const QVariantMap& guideCopy);
    void _undoGuidesRemove(ZVDocument* document, const QVariantMap& guide, bool shouldRemove);
    void _menuRemoveGuide(ZVDocument* document, const QVariantMap& guide);
    bool isMovingGuide() const { return m_actionType == MoveGuide; }
    bool hasGuideBeingDragged() const { return !g_guidesActionContext.guideToBeMoved.isEmpty(); }
    const GuidesActionContext& guidesActionContext() const { return g_guidesActionContext; }
    void disableThumbnailUpdates();
    bool isUpdatingThumbnails() const { return m_thumbnailUpdateTimer != nullptr; }

    // Cursors, options and the context menu.
    QImage iconForAnimation() override;
    bool hasSettingsView() override { return true; }
    QString settingsIdentifier() override { return QStringLiteral("move"); }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    QCursor cursorForView(ZVView& view) override;
    QCursor cursorForState(int state) override;
    QMenu* contextualMenuForView(ZVView& view) override;
    void _contextualAction(const LayerPointer& layer);
    // The menu's picture of a layer: its thumbnail over the shared
    // background with a shadow, moved right by its depth in the tree.
    QImage contextualMenuImageForLayer(const IMBaseLayer& layer, int indentationLevel) const;

    void autoSelectChanged();
    void moveTool_showTransformControlsAction();
    // The transform controls are on; the check box puts them on every open
    // document's canvas or takes them off.
    static bool needToShowTransformControls();
    void setIgnoreCommandKey(bool ignore) { m_ignoreCommandKeyModifier = ignore; }
    void fixAutoselectLayer();
    ZVPlatformButton* autoSelectButton() const { return m_autoSelectedLayer; }
    ZVPlatformButton* showTransformControlsButton() const { return m_moveToolShowTransformControlsButton; }
    int selectModeState() const { return m_selectModeState; }

    // The three cursors, for comparison.
    static const QCursor& moveCursor();
    static const QCursor& selectionCutCursor();
    static const QCursor& duplicateCursor();

    ActionType actionType() const { return m_actionType; }
    const MoveLayersActionContext& moveLayersActionContext() const { return g_moveLayersActionContext; }

    // The undo grouping key of the current action under the name.
    QString groupingKeyForActionName(const QString& name) const;

    // What the other operations of the tool build on.
    void _rebuildPointsWithLayers(const LayerList& layers);
    LayerList _duplicateAndSelectLayers(const LayerList& layers);
    static bool _isLayerValidCandidateForSelectionContentMove(const LayerPointer& layer);
    bool _createSelectionContentLayerWithCurrentSettings();
    void moveLayersMouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view);
    void _registerUndoForCurrentMoveLayersActionByForce(bool force);
    void _registerUndoIfNeededForCurrentMoveLayersAction() { _registerUndoForCurrentMoveLayersActionByForce(false); }
    void _undoMoveWithInfoArray(IMMagickWand* model, const QVariantMap& points, const QString& actionName);
    void _updateThumbnails();

    // The Shift constraint of a drag: the delta on the nearest multiple of
    // 45°; a zero delta takes its direction from straight up.
    static platform::Point constrainedDelta(double dx, double dy);

private:
    ZVLayersController* layersController() const;
    ZVSelectionController* selection() const;
    platform::UndoManager* undoManager() const;
    void autoSelectLayerAtPoint(platform::Point basePoint, quint32 modifiers, ZVView& view);
    // One drag step at the pointer, where it is now.
    void dragStepAtCurrentPointer(quint32 modifiers, ZVView& view);
    void redrawDamage(const platform::Rect& damage);
    void imageChanged();
    void startThumbnailUpdates();
    void applyCommandInversion(quint32 flags);
    void invertAutoSelectCheckbox();
    // The guide under the pointer of a canvas event, measured from the top.
    bool isGuideUnderEvent(const ZVViewEvent& event, QVariantMap* guide = nullptr) const;
    // The guide's record in the list set to the values; the record as it is now.
    QVariantMap setGuideValues(ZVDocument& document, const QVariantMap& guide, const QVariant& orientation,
                               const QVariant& position);

    QTimer* m_thumbnailUpdateTimer = nullptr;
    ActionType m_actionType = MoveLayers;
    MoveLayersActionContext g_moveLayersActionContext;
    GuidesActionContext g_guidesActionContext;

    QPointer<ZVPlatformButton> m_autoSelectedLayer;
    QPointer<ZVPlatformButton> m_moveToolShowTransformControlsButton;
    int m_selectModeState = 0;
    bool m_hadCommandDown = false;
    bool m_ignoreCommandKeyModifier = false;
    platform::Point m_lastCursorPoint;
    platform::Point m_zoomedLastCursorPoint;
};
