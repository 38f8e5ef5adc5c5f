#pragma once

// ZVSliceTool: the palette tool of tag 6 (key "k") that cuts a document into
// web slices. A drag on empty canvas draws a new slice with a rubber band
// (Shift a square, Option from the centre); a press on a slice selects and
// moves the selection (Shift constrains to 45 degrees); the knobs of a
// selected slice resize it (Shift keeps the aspect on corners); the Delete
// key removes and the arrows nudge the selected slices; the canvas menu
// removes, promotes, clears and reorders slices and shows or hides them and
// their optimised preview. While it is the palette's tool it installs the
// document's slices controller on the canvas to draw them.
//
// One instance for the process, made by the tools controller. Every slice
// change goes through the document's slices controller; the tool keeps only
// the state of one gesture, from mouse-down to mouse-up.
//
// Points: view points are the canvas view's (y up, image pixels times the
// zoom); base points are image pixels, y up; image points and slice
// rectangles are image pixels from the top-left corner, y down.
//
//   ZVSliceTool::installInToolsController();   // before the tools controller is made
//
// Main thread only. The drag geometry is in ZVSliceToolGeometry.cpp, the
// keys and the menu in ZVSliceToolMenu.cpp.

#include "document/ZVDocumentServices.h"
#include "platform/NotificationCenter.h"
#include "slices/ZVSliceOverlayView.h"
#include "tools/ZVTool.h"

#include <QCursor>
#include <QMap>
#include <QPointer>

#include <memory>
#include <optional>

class QMenu;
class ZVDocument;
class ZVSlicesController;

class ZVSliceTool : public ZVTool {
    ZV_TOOL_CLASS(ZVSliceTool, ZVTool)

public:
    using Slice = ZVDocumentSlices::Slice;
    using SliceList = ZVDocumentSlices::SliceList;
    // Rectangles by slice unique ID.
    using SliceRects = QMap<qint32, platform::Rect>;

    // The document's rulers values that show the slices and their preview.
    static inline const QString slicesVisibleKey = QStringLiteral("ZVSlicesVisibleKey");
    static inline const QString slicesPreviewEnabledKey = QStringLiteral("ZVSlicesPreviewEnabledKey");

    // The gesture's modes; 4 is never used.
    enum Mode : qint32 { NewSliceMode = 0, MoveMode = 1, ResizeMode = 2, DraggedOffMode = 3, DeselectMode = 5 };
    // The knobs: the four corners, then the left, right, top and bottom edges.
    enum Knob : qint32 {
        TopLeftKnob = 0, TopRightKnob = 1, BottomLeftKnob = 2, BottomRightKnob = 3,
        LeftKnob = 4, RightKnob = 5, TopKnob = 6, BottomKnob = 7,
    };
    // What the move undo handler puts back, and how it is named.
    struct MoveUndoRecord {
        SliceRects slices;
        QString actionName;
    };

    ZVSliceTool();
    ~ZVSliceTool() override;

    // Puts the slice tool in the placeholder's place; before the tools controller is made.
    static void installInToolsController();
    // The tools controller's slice tool, or none.
    static ZVSliceTool* paletteSliceTool();

    // The tool interface.
    QString settingsIdentifier() override { return QStringLiteral("slice"); }
    QImage iconForAnimation() override;
    bool hasSettingsView() override { return true; }
    // The page that holds the optimise panel's settings area.
    QWidget* makeOptionsView() override;
    QWidget* sliceOptionsView() const { return m_sliceOptionsView; }
    bool hasContextualMenuForView(ZVView&) override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    bool supportsCanvasEditing() override { return true; }
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsMouseMovedTracking() override { return true; }
    bool wantsToHandleCommandKey() override { return false; }
    bool wantsToHandleDeleteEvent(const ZVViewEvent& event) override;
    void performDoubleClickAction() override;
    void willSwitchOffOptionsTabView() override;
    void didSwitchToOptionsTabView() override;
    void activate() override;
    void deactivate() override;
    void documentChanged() override;
    QCursor cursor() override;
    QCursor cursorForView(ZVView& view) override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void modifierChanged(const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QMenu* contextualMenuForView(ZVView& view) override;

    // Shows or removes the document's slices and switches its preview, as
    // for an active tool when the palette's tool is this one.
    void updateSlicesOptionsForDocument(ZVDocument& document);
    void _updateSlicesOptionsForDocument(ZVDocument& document, bool sliceToolActive);
    // With slices hidden, or while Option is down now.
    bool forceNewSliceMode() const;
    QCursor sliceSelectCursor();

    // Knob hit tests: the knob of the slice at the view point, with its
    // cursor; the selected slices tried last-selected first.
    bool canResizeSlice(const Slice& slice, platform::Point viewPoint, const ZVView& view, QCursor* cursor = nullptr,
                        qint32* knob = nullptr) const;
    Slice canResizeSelectedSlicesAtViewPoint(platform::Point viewPoint, const ZVView& view, qint32* knob) const;
    // A base rectangle in view pixels, its edges on whole image pixels and
    // then on whole view pixels; an empty side becomes ceil(zoom) wide.
    static platform::Rect sliceRectFromProposedRect(const platform::Rect& rect, float zoom);
    // A base rectangle clipped to the image; a line inside stays a line, and
    // the zero rectangle answers one that does not meet the image.
    static platform::Rect constrainRect(const platform::Rect& rect, const ZVView& view);
    // The undo and redo of moves, resizes and nudges. The step belongs to the
    // controller, so that it outlives no tool.
    static void _sliceMoveUndo(const std::weak_ptr<ZVSlicesController>& controller, const MoveUndoRecord& record);

    // The canvas menu's actions, at the place the menu was opened.
    void contextualRemoveSlice();
    void contextualPromoteToSlice();
    void contextualClearSlices();
    void _contextualChangeOrdering(qint32 mode);
    void showHideSlices();
    void showHideSlicesPreview();

    // State the tests read.
    qint32 mode() const { return m_mode; }
    qint32 resizeKnob() const { return m_resizeKnob; }
    const platform::Rect& lastSliceRect() const { return m_lastSliceRect; }
    _ZVSliceOverlayView* _overlayView() const { return m_overlayView; }
    platform::Point contextualEventLocation() const { return m_contextualEventLocation; }

private:
    ZVSlicesController* slicesControllerOf(const ZVView& view) const;
    ZVDocument* documentOf(const ZVView& view) const;
    // The tools controller's current document, and its slices controller.
    ZVDocument* currentZVDocument() const;
    ZVSlicesController* currentSlicesController() const;
    platform::Point imagePointFromViewPoint(platform::Point viewPoint, const ZVView& view) const;
    platform::Point currentPointerInView(const ZVView& view) const;
    void showLabel(const QString& label, platform::Point point, const ZVView& view, QPointF drawOffset) const;
    static void registerMoveUndo(ZVSlicesController& controller, const SliceRects& rects, const QString& actionName);
    void _sliceVisibilityChanged(const platform::Notification& notification);
    void clearGesture();
    void removeOverlay();

    // Drag steps by mode (ZVSliceToolGeometry.cpp).
    void dragNewSlice(platform::Point point, quint32 modifiers, ZVView& view);
    void dragMove(platform::Point point, quint32 modifiers, ZVView& view, ZVSlicesController& controller);
    void dragResize(platform::Point point, quint32 modifiers, ZVView& view, ZVSlicesController& controller);
    // Mouse-up of a new slice and of a slice dragged off the image.
    void finishNewSlice(platform::Point point, ZVView& view, ZVSlicesController& controller);
    void finishDraggedOff(const ZVViewEvent& event, ZVSlicesController& controller, qint32 fromMode);

    platform::Point m_startPoint;
    QPointer<_ZVSliceOverlayView> m_overlayView;
    platform::Rect m_lastSliceRect;
    qint32 m_mode = NewSliceMode;
    Slice m_sliceOnMouseDown;
    platform::Point m_unmodifiedStartPoint;
    std::optional<QCursor> m_defaultCursor;
    std::optional<QCursor> m_sliceSelectCursor;
    qint32 m_resizeKnob = 0;
    platform::Rect m_sliceRectOnMouseDown;
    SliceList m_slicesOnMouseDownArray;
    SliceRects m_slicesRectsOnMouseDownDictionary;
    platform::Point m_contextualEventLocation;
    std::vector<platform::NotificationCenter::Token> m_observers;
    QPointer<QWidget> m_sliceOptionsView;
};
