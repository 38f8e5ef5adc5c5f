#pragma once

// What the canvas view asks of the parts of the editor built above it: the
// document window controller and its document, the clip and scroll views with
// their rulers, the view interface controller (the prioritised chain of
// interface delegates) and its delegates, the tools controller and the
// selected tool, the action tips and the application object. Each is an
// interface here; the window, tools and application folders implement them
// and install their factories with ZVView::setCollaborators at start-up.
// Optional operations answer "not handled" by default.

#include "model/IMMagickWandServices.h"
#include "platform/Geometry.h"
#include "render/ZVViewEvent.h"

#include <QColor>
#include <QCursor>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMMagickWand;
class QMenu;
class QWidget;
class ZVView;

using ZVViewCursor = std::optional<QCursor>; // none: the platform's own

// What an interface delegate gets to draw its overlay: one QPainter on the
// canvas widget, already transformed so that image coordinates (image
// pixels, y up, origin at the canvas's bottom-left corner) map to the
// widget's pixels, and clipped to the part of the canvas being redrawn.
// `baseToView` maps image coordinates to view coordinates (the zoom);
// `viewToWidget` maps view coordinates to the widget's y-down pixels; a
// drawer that wants view coordinates sets painter->setTransform(viewToWidget).
// `clipRect` is the redrawn rectangle in the drawable's coordinates (view
// coordinates less the visible rectangle's origin, y up). A drawer that
// changes the painter's state saves and restores it.
struct ZVViewDrawContext {
    QPainter* painter = nullptr;
    QTransform baseToView;
    QTransform viewToWidget;
    platform::Rect clipRect;
    float zoom = 1;
};

// One interface delegate of the chain (the view interface protocol). Each
// event operation answers whether it handled the event; a handled event
// reaches no delegate of lower priority.
class ZVViewInterfaceDelegate {
public:
    virtual ~ZVViewInterfaceDelegate() = default;

    // Given when the delegate is added, none when it is removed or the view goes.
    virtual void setZVView(ZVView* view) {}

    virtual bool mouseDown(const ZVViewEvent&) { return false; }
    virtual bool mouseDragged(const ZVViewEvent&) { return false; }
    virtual bool mouseUp(const ZVViewEvent&) { return false; }
    virtual bool mouseMoved(const ZVViewEvent&) { return false; }
    virtual bool scrollWheel(const ZVViewEvent&) { return false; }
    virtual bool keyDown(const ZVViewEvent&) { return false; }
    virtual bool keyUp(const ZVViewEvent&) { return false; }
    virtual bool flagsChanged(const ZVViewEvent&) { return false; }
    // Writes the cursor and answers true when it decides the cursor.
    virtual bool getCurrentCursor(ZVViewCursor*) { return false; }
    virtual bool wantsAutoscrollHandlingWithPointer(bool*) { return false; }
    virtual bool fitInWindowSizePointer(platform::Size*) { return false; }
    virtual bool viewDrawRect(const ZVViewDrawContext&) { return false; }
};

class ZVViewTool;

// The per-view chain of named, prioritised delegates (the view interface
// controller). Events are offered in descending priority, the responder (the
// delegate that took the last mouse-down or key-down) first, until one
// handles them; drawing goes in ascending priority.
class ZVViewInterfaceChain {
public:
    virtual ~ZVViewInterfaceChain() = default;

    // Replaces any delegate of the name, keeps it and gives it the view.
    virtual void addDelegate(std::shared_ptr<ZVViewInterfaceDelegate> delegate, int priority, const QString& name) = 0;
    virtual void removeDelegateWithName(const QString& name) = 0;
    virtual bool hasDelegateWithName(const QString& name) const = 0;

    virtual bool mouseDown(const ZVViewEvent& event) = 0;
    virtual bool mouseDragged(const ZVViewEvent& event) = 0;
    virtual bool mouseUp(const ZVViewEvent& event) = 0;
    virtual bool mouseMoved(const ZVViewEvent& event) = 0;
    virtual bool scrollWheel(const ZVViewEvent& event) = 0;
    virtual bool keyDown(const ZVViewEvent& event) = 0;
    virtual bool keyUp(const ZVViewEvent& event) = 0;
    virtual bool flagsChanged(const ZVViewEvent& event) = 0;

    virtual bool responderCancelOperation() { return false; }
    virtual bool wantsToHandleKeyEventsDuringMouseLoop() { return false; }
    virtual bool redrawViewDueToChanges() { return false; }
    virtual bool updateCursor() { return false; }
    virtual bool viewZoomChanged() { return false; }
    virtual bool interfaceOverlayShouldRedisplayWithZVView() { return false; }
    virtual bool windowDidBecomeMain() { return false; }
    virtual bool windowDidResignMain() { return false; }
    virtual bool windowDidBecomeKey() { return false; }
    virtual bool windowDidResignKey() { return false; }
    virtual bool windowDidMove() { return false; }
    virtual bool didChangeToolTo(ZVViewTool*) { return false; }

    // Asked in descending priority until a delegate decides.
    virtual void getCurrentCursor(ZVViewCursor* cursor) = 0;
    virtual void wantsAutoscrollHandling(bool* wants) = 0;
    virtual void fitInWindowSize(platform::Size* size) {}
    // Ascending priority: the highest draws on top.
    virtual void viewDrawRect(const ZVViewDrawContext& context) = 0;
    // Shows the overlay in which delegates draw over the canvas, now.
    virtual void displayInterfaceOverlay() {}
    // Detaches every delegate from the view.
    virtual void zvViewWillDealloc() = 0;
};

// The selected tool, as the canvas calls it. Points are in view coordinates.
class ZVViewTool {
public:
    virtual ~ZVViewTool() = default;

    virtual void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void tabletProximity(const ZVViewEvent& event, ZVView& view) {}
    virtual bool acceptsFirstMouse(const ZVViewEvent& event) { return false; }
    virtual bool wantsToOverrideScrollEvent(const ZVViewEvent& event, ZVView& view) { return false; }
    virtual bool wantsToHandleOutsideEvents() { return false; }
    virtual bool supportsCanvasEditing() { return false; }
    virtual bool hasContextualMenuForView(ZVView& view) { return false; }
    // A new menu, owned by the caller, or none.
    virtual QMenu* contextualMenuForView(ZVView& view) { return nullptr; }
    virtual bool isToolBusy() { return false; }
    virtual bool wantsCanvasContextualMenuForEvent(const ZVViewEvent& event) { return false; }
    virtual void mainViewSizeDidChange() {}
    // The gradient tool answers while its gradient is being placed.
    virtual bool isGradientActive() { return false; }
    // Asked right after the mouse-down: whether keys typed while the button
    // is held reach the canvas instead of being dropped.
    virtual bool wantsToHandleKeyEventsDuringMouseLoop() { return false; }
    // The crop tool's action of the selection menu's "Crop" item.
    virtual void _cropFromSelectionContextualMenu() {}
};

// The registry of the palette tools.
class ZVViewToolsController {
public:
    virtual ~ZVViewToolsController() = default;

    virtual ZVViewTool* selectedTool() = 0;
    // The instances of the gradient and crop tools, or none.
    virtual ZVViewTool* gradientTool() { return nullptr; }
    virtual ZVViewTool* cropTool() { return nullptr; }
    // The hand tool and the cursor it shows over a view.
    virtual ZVViewTool* handTool() { return nullptr; }
    virtual ZVViewCursor handToolCursorForView(ZVView&) { return std::nullopt; }
    // The zoom tool's options: slider and percentage field on the view's
    // zoom, and its info label at a screen point.
    virtual void updateZoomSliderWithView(ZVView&) {}
    virtual void infolabels_updateLabelForScreenPoint(QPointF screenPoint, bool fadeOut) {}
    // The tools palette's mask-mode buttons: 0 standard mode, 1 quick mask.
    virtual void setMaskModeMatrixToTag(int tag) {}
};

// A ruler of the enclosing scroll view.
class ZVViewRuler {
public:
    virtual ~ZVViewRuler() = default;

    virtual bool isMouseDown() const = 0;
    virtual ZVViewCursor currentCursor() const = 0;
    virtual void setWindowIsResizing(bool resizing) = 0;
    virtual void handleMouseEvent(const ZVViewEvent& event) = 0;
    virtual void setClientView(ZVView* view) = 0;
    virtual void setCurrentDocument(class ZVViewDocument* document) = 0;
    // A modifier change while this ruler has the mouse down.
    virtual void flagsChanged(const ZVViewEvent& event) {}
};

// The centring clip view around the canvas and the scroll view around it.
// Clip-view coordinates are y up; its bounds' origin is the scroll position.
class ZVViewClipView {
public:
    virtual ~ZVViewClipView() = default;

    // The widget the canvas sits in.
    virtual QWidget* widget() = 0;
    virtual platform::Rect bounds() const = 0;
    virtual platform::Rect frame() const { return {{0, 0}, bounds().size}; }
    // The visible part of the canvas, in the canvas's coordinates.
    virtual platform::Rect documentVisibleRect() const = 0;
    virtual platform::Point constrainScrollPoint(platform::Point point) const = 0;
    virtual void scrollToPoint(platform::Point point) = 0;
    virtual void setNeedsDisplay() {}
    virtual void reflectScrolledClipView() {}
    virtual void scrollWheel(const ZVViewEvent& event) {}
    // Scrolls towards the pointer when it is outside; true when it scrolled.
    virtual bool autoscroll(const ZVViewEvent& event) { return false; }
    virtual void invalidateCursorRects() {}

    // The scroll view's scrollers (their widths; 0 when hidden) and rulers.
    virtual double verticalScrollerWidth() const { return 0; }
    virtual double horizontalScrollerHeight() const { return 0; }
    virtual bool hasHorizontalScroller() const { return false; }
    virtual bool hasScrollView() const { return true; }
    virtual bool rulersVisible() const { return false; }
    virtual ZVViewRuler* horizontalRuler() { return nullptr; }
    virtual ZVViewRuler* verticalRuler() { return nullptr; }
};

// A web slice as snapping sees it.
struct ZVViewSlice {
    qint32 uniqueID = 0;
    platform::Rect rect; // canvas pixels, y down
};

// The document, as the canvas asks it.
class ZVViewDocument {
public:
    virtual ~ZVViewDocument() = default;

    virtual QVariant rulersDictionaryValueForKey(const QString& key) const = 0;
    // An invalid value removes the key; the grid and guides keys install or
    // remove their drawers.
    virtual void setRulersValue(const QVariant& value, const QString& key) = 0;
    // What guides, grid and snapping read: the guide records, oldest first;
    // their colours; image pixels per ruler unit (orientation 0 across);
    // the rulers' origin in image pixels; the slices in order.
    virtual QVariantList guides() const { return {}; }
    virtual bool hasGuides() const { return !guides().isEmpty(); }
    virtual QColor guidesColor() const { return QColor::fromRgbF(0.4f, 0.8f, 1.0f); }
    virtual QColor gridColor() const { return QColor::fromRgbF(0.2f, 0.2f, 0.2f); }
    virtual float unitConversionFactorFromIndex(std::int32_t index, std::uint64_t orientation) const { return 1; }
    virtual platform::Point rulersOffset() const { return {}; }
    virtual std::vector<ZVViewSlice> slices() const { return {}; }
    virtual void refineSelection() {}
    virtual void showFillPanel(int tag) {}
    virtual void showStrokePanel(int tag) {}
    // The slices controller's part in redraws.
    virtual void slicesIgnoreNextRedraw() {}
    virtual bool slicesIsPreviewing() const { return false; }
    virtual void slicesViewImageDidRedraw() {}
};

// The document window controller.
class ZVViewWindowController : public IMMagickWandWindowController {
public:
    ZVDocumentUndo* document() const override { return nullptr; }

    virtual ZVViewDocument* viewDocument() = 0;
    virtual IMMagickWand* magickWand() = 0;
    // The object that posts the window's key notifications.
    virtual const void* windowContentView() const { return nullptr; }
    virtual bool isInFullScreen() const { return false; }
    virtual bool performKeyEquivalent(const ZVViewEvent&) { return false; }
    virtual void setRulersVisible(bool visible) {}
    virtual void finalizeTextOperationIfNeeded() {}
    // The transform controller, when one was made.
    virtual bool transformIsActive() const { return false; }
    virtual bool activeTransformOperationIsMouseDowned() const { return false; }
    virtual QMenu* transformContextualMenu() { return nullptr; }
    // Targets of the selection menu.
    virtual void editDeselect() {}
    virtual void editInvert() {}
    virtual void layerViaCopy() {}
    virtual void layerViaCut() {}
    virtual void menu_edit_transform_begin(int tag) {}
};

// The drag delegate: each message answers empty when not implemented.
class ZVViewDragDelegate {
public:
    virtual ~ZVViewDragDelegate() = default;
    virtual std::optional<int> draggingEntered(const QVariant&) { return {}; }
    virtual std::optional<int> draggingUpdated(const QVariant&) { return {}; }
    virtual std::optional<bool> wantsPeriodicDraggingUpdates() { return {}; }
    virtual bool draggingEnded(const QVariant&) { return false; }
    virtual bool draggingExited(const QVariant&) { return false; }
    virtual std::optional<bool> prepareForDragOperation(const QVariant&) { return {}; }
    virtual std::optional<bool> performDragOperation(const QVariant&) { return {}; }
    virtual bool concludeDragOperation(const QVariant&) { return false; }
};

// The application object's part.
class ZVViewApplication {
public:
    virtual ~ZVViewApplication() = default;
    virtual bool isFullScreen() const { return false; }
    virtual bool TT_isEditing() const { return false; }
    virtual QWidget* lastDocumentKeyWindow() const { return nullptr; }
    virtual void setLastDocumentKeyWindow(QWidget*) {}
    // The class name of the window that is key now, or empty.
    virtual QString keyWindowClassName() const { return {}; }
};

// Installed once at start-up; tests install stand-ins.
struct ZVViewCollaborators {
    std::function<std::unique_ptr<ZVViewInterfaceChain>(ZVView&)> makeViewInterfaceController;
    std::function<std::shared_ptr<ZVViewInterfaceDelegate>()> makeToolEventTracker;
    std::function<std::shared_ptr<ZVViewInterfaceDelegate>()> makeViewShortcutsTracker;
    std::function<std::shared_ptr<ZVViewInterfaceDelegate>()> makeRulersViewTracker;
    std::function<ZVViewToolsController*()> toolsController;
    // ZVActionTipAnimator: shows the localised text over the document window;
    // hides the tip when one shows.
    std::function<void(ZVView&, const QString&)> startActionTip;
    std::function<void()> hideActionTipIfRunning;
    std::shared_ptr<ZVViewApplication> application;
    // The text folder's part of the canvas: each regular redraw, and each
    // zoom change; none when no text is edited.
    std::function<void(ZVView&)> textDisplay;
    std::function<void(ZVView&)> textZoomChanged;
};
