#pragma once

// ZVView: the canvas of one document window. A widget that shows the
// document's composite at the current zoom over the transparency
// checkerboard and lets the window's interface delegates draw their overlays
// on top; it converts between its three coordinate systems, runs the zoom
// commands, hands pointer and key events to its view interface controller,
// keeps the canvas cursor, builds the selection context menu and reads back
// pixels.
//
// Coordinates. View coordinates: image pixels times the zoom, y up, origin at
// the canvas's bottom-left corner; the view's frame is the image size times
// the zoom. Image ("base") coordinates: the same divided by the zoom.
// Flipped image coordinates: y measured down from the canvas's top edge.
// Qt's y-down widget positions are flipped once, where events enter.
//
// The frame is the canvas's rectangle in its clip view's coordinates (y up);
// the widget itself covers only the visible part of it (the drawable), so
// that a large canvas at a high zoom costs no more than the window. Without
// a clip view the widget's own rectangle stands for the clip view's bounds
// (a frame origin of (−x, −y) then shows the canvas from (x, y)).
//
// Drawing: each frame renders only the dirty part R = D ∩ V of the visible
// rectangle, through the renderer at the zoom, at view resolution, with a
// ci::Context into a buffer that is laid over the checkerboard and put in
// the kept composite, whose dirty part is then copied to the window (the
// window's backing store keeps the rest). Every pixel is made on the
// processor: an OpenGL widget would only add the window's composition of
// its texture, a whole window a frame. Above zoom 1.5 the magnified image is
// sampled nearest-neighbour. The kept composite holds the canvas pixels of
// the last visible rectangle, addressed
// by view pixel modulo its size, so that a pan renders only the strips it
// uncovers and draws the rest from what is kept; a redraw request, a new
// zoom, canvas size, render image or colour context makes them stale.
//
//   ZVView::setCollaborators({...});       // once, at start-up
//   auto* view = new ZVView(parent);
//   view->setWindowController(controller);
//   view->awakeFromNib();
//   view->setBaseSize(model.imageSize());
//   view->setZoom(0.5f);
//   view->updateFrameWithNewZoomValue();
//
// Main thread only.

#include "ci/ColorSpace.h"
#include "ci/Image.h"
#include "model/IMMagickWandServices.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "render/ZVGuidesOverlayView.h"
#include "render/ZVViewCollaborators.h"
#include "render/ZVViewEvent.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IMBaseLayer;
class QMenu;
class QPainter;
class ZVRenderer;
namespace ci {
class Context;
}

// Pixels read back from the canvas.
struct ZVViewBitmap {
    int width = 0;
    int height = 0;
    qsizetype bytesPerRow = 0;
    QByteArray bytes;

    bool isNull() const { return bytes.isEmpty(); }
    const std::uint8_t* row(int y) const
    {
        return reinterpret_cast<const std::uint8_t*>(bytes.constData()) + qsizetype(y) * bytesPerRow;
    }
};

class ZVView : public QWidget, public IMMagickWandView {
    Q_OBJECT

public:
    // The delegates the view installs, and the crop operation's name.
    static inline const QString toolEventTrackerName = QStringLiteral("TOOL_EVENT_TRACKER_NAME");
    static inline const QString viewShortcutsTrackerName = QStringLiteral("VIEW_SHORTCUTS_TRACKER_NAME");
    static inline const QString rulersTrackerName = QStringLiteral("RULERS_TRACKER_NAME");
    static inline const QString cropOperationName = QStringLiteral("CROP_OPERATION_NAME");
    static constexpr int toolEventTrackerPriority = 100;
    static constexpr int viewShortcutsTrackerPriority = 4000;
    static constexpr int rulersTrackerPriority = 7500;
    // Posted as the view goes, with the view as object (it has no OpenGL
    // context of its own to name).
    static inline const QString mainOpenGLContextWillDeallocNotificationName =
        QStringLiteral("ZVViewMainOpenGLContextWillDeallocNotificationName");
    // Autoscroll period, in milliseconds.
    static constexpr int kAutoscrollInterval = 50;

    static void setCollaborators(ZVViewCollaborators collaborators);
    static const ZVViewCollaborators& collaborators();

    explicit ZVView(QWidget* parent = nullptr);
    ~ZVView() override;

    // Connections.

    // Not owned; set when the window loads, cleared as the controller goes.
    void setWindowController(ZVViewWindowController* controller) { m_windowController = controller; }
    ZVViewWindowController* windowController() const { return m_windowController; }
    IMMagickWandWindowController* zvWindowController() const override { return m_windowController; }
    void _zvWindowControllerWillDealloc() { m_windowController = nullptr; }
    // Not owned: the clip view around the canvas, none when the canvas stands alone.
    void setClipView(ZVViewClipView* clipView) { m_clipView = clipView; }
    ZVViewClipView* clipView() const { return m_clipView; }
    IMMagickWand* magickWand() const;
    ZVRenderer* renderer() const;
    ZVViewInterfaceChain* viewInterfaceController() const { return m_viewInterfaceController.get(); }
    // Zoom 1, the frame on the image size, the notification observers.
    void awakeFromNib();
    // Stops observing the defaults that redraw guides and grid.
    void removeObservers();

    // Drawing (ZVView.cpp).

    // Rebuilds the image context when the document's working space or the
    // display's space changed. The context converts the document's pixels
    // once, from the working space to the display's, and not at all when the
    // two are the same.
    void rebuildCIContextIfNeeded();
    const ci::Context& ciContext();
    // From the transparency preferences; marks the whole view.
    void checkerboardChanged();
    // The checkerboard's 32 × 32 texels, rows from the view's top.
    const QImage& checkerImage() const { return m_checkImage; }
    // An image-coordinate rectangle string ("{{x, y}, {w, h}}").
    void markAsNeedsDisplayInRect(const QString& rectString);
    void markAsNeedsDisplayInImageRect(const platform::Rect& imageRect);
    // A view rectangle, rounded outwards to whole view pixels.
    void setNeedsDisplayInRect(const platform::Rect& viewRect);
    void setNeedsDisplay();
    // What the next frame redraws, in view coordinates.
    platform::Rect dirtyRect() const { return m_dirtyRect; }
    // The view rectangles the last frame rendered through the renderer.
    const std::vector<platform::Rect>& renderedRects() const { return m_renderedRects; }
    // The canvas as the window shows it: a frame drawn now, whole.
    QImage grabFramebuffer();
    void resetQuartzEraseCache() { m_lastFrame = platform::zeroRect; }
    void didRedrawImage() override;
    // Drawn instead of the composite while set; the caller asks for the redraw.
    void setRenderImage(const ci::Image& image);
    const ci::Image& getRenderImage() const { return m_renderImage; }
    void setZoomOptimizationDisabled(bool disabled) { m_zoomOptimizationDisabled = disabled; }
    bool isZoomOptimizationDisabled() const { return m_zoomOptimizationDisabled; }
    // The clip rectangle of a frame: V ∩ D in the drawable's coordinates.
    static platform::Rect clipRectForDirtyRect(const platform::Rect& visibleRect, const platform::Rect& dirtyRect);
    // The image pixels a frame draws for the clip rectangle.
    static platform::Rect sourceRectForClipRect(const platform::Rect& visibleRect, const platform::Rect& clipRect,
                                                float zoom);
    // Rectangles of the text selection of in-place text, image coordinates;
    // where they were and where they are are drawn again.
    void setTextSelectionRects(std::vector<platform::Rect> rects);
    const std::vector<platform::Rect>& textSelectionRects() const { return m_textSelectionRects; }

    // Geometry, zoom and scrolling (ZVViewGeometry.cpp).

    platform::Size baseSize() const { return m_baseSize; }
    void setBaseSize(platform::Size size);
    float zoom() const { return m_zoom; }
    // Rounded down to three decimals; ignored outside 0.001 ... 100.
    void setZoom(float zoom);
    platform::Size sizeWithZoom(float zoom) const;
    void updateFrameWithNewZoomValue();
    bool isAutoZoomRedrawDisabled() const { return m_autoZoomRedrawDisabled; }
    void setAutoZoomRedrawDisabled(bool disabled) { m_autoZoomRedrawDisabled = disabled; }

    platform::Point unroundedBasePointFromPoint(platform::Point point) const;
    platform::Point basePointFromPoint(platform::Point point) const;
    platform::Rect baseRectFromRect(const platform::Rect& rect) const;
    platform::Rect baseVisibleRectFromVisibleRect(const platform::Rect& rect) const;
    platform::Rect flippedBaseVisibleRectFromVisibleRect(const platform::Rect& rect) const;
    platform::Point flippedPoint(platform::Point point) const;

    // The frame in the clip view's coordinates; bounds (0, 0, frame size).
    platform::Rect frame() const { return m_frame; }
    platform::Rect bounds() const { return {{0, 0}, m_frame.size}; }
    void setFrameSize(platform::Size size);
    void setFrameOrigin(platform::Point origin);
    // The part of the bounds the clip view shows.
    platform::Rect visibleRect() const;
    // The view rectangle the widget covers: the visible rectangle inside a
    // clip view; without one, the widget's own rectangle at the frame's origin.
    platform::Rect drawableRect() const;
    // At least 35 points of the canvas stay inside the window in full screen.
    platform::Point _constrainedOrigin(platform::Point origin) const;
    void centerScrollView();
    void redisplayRulers();
    void windowWillResize();
    void windowWillMove();
    void windowDidResize();

    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitInWindow();
    void performAutoscrollZoomWithEvent(const ZVViewEvent& event);

    // Qt's widget positions (y down) and the view's coordinates.
    platform::Point viewPointFromWidgetPoint(QPointF widgetPoint) const;
    QPointF widgetPointFromViewPoint(platform::Point viewPoint) const;
    QPoint windowPointFromViewPoint(platform::Point viewPoint) const;
    QRect windowRect() const;

    // Input and cursor (ZVViewInput.cpp).

    // The click's mouse loop runs from here to its mouse-up.
    void mouseDown(const ZVViewEvent& event);
    bool isInMouseLoop() const { return m_inMouseLoop; }
    void _mouseDragged(const ZVViewEvent& event);
    void _mouseUp(const ZVViewEvent& event);
    void _scrollTimer(ZVViewTool* tool);
    void mouseMoved(const ZVViewEvent& event);
    void scrollWheel(const ZVViewEvent& event);
    void tabletProximity(const ZVViewEvent& event);
    // A proximity event, which reaches the application rather than a widget.
    void tabletProximity(const QTabletEvent& event) { tabletProximity(eventFromTablet(event, ZVViewEvent::Type::TabletProximity)); }
    bool acceptsFirstMouse(const ZVViewEvent& event);
    void setTemporalyAcceptFirstMouse(bool accept) { m_temporalyAcceptFirstMouse = accept; }
    bool wantsToHandleOutsideEvent(const ZVViewEvent& event);
    void discardNextEventTracking() { m_discardNextTracking = true; }
    void _keyDown(const ZVViewEvent& event);
    void _keyUp(const ZVViewEvent& event);
    void _flagsChanged(const ZVViewEvent& event);
    void cancelOperation();
    void willChangeToolTo(ZVViewTool* tool);
    void didChangeToolTo(ZVViewTool* tool);
    void toolChanged() { updateCursor(); }
    ZVViewTool* selectedTool() const;
    void _setMouseDownSentToTool(bool sent) { m_mDownSentToTool = sent; }
    bool mouseDownSentToTool() const;
    bool isMovingGuide() const;
    bool canToggleFullScreen() const { return !mouseDownSentToTool(); }
    bool isScrollingView() const { return false; }
    void updateCursor();
    bool currentCursorWantsCanvasSupport() const;
    const ZVViewCursor& currentCursor() const { return m_currentCursor; }
    void setCurrentCursor(const ZVViewCursor& cursor);
    // The text view edited over the canvas, when the text tool hosts one.
    void setCurrentTextViewFrame(std::optional<platform::Rect> frame) { m_textViewFrame = frame; }

    // Read-back (ZVViewReadBack.cpp).

    // The composite of an image-coordinate area at zoom 1: premultiplied
    // alpha-first bytes (A, R, G, B), rows of 4 × width rounded up to 64,
    // top row first; zero bytes where nothing is drawn. Null below 1 pixel.
    ZVViewBitmap bitmapRepFromArea(const platform::Rect& area);
    // The drawable's pixels (R, G, B, A bytes, 4 × width a row, top row
    // first); null below 1 pixel.
    ZVViewBitmap bitmapImageRepFromRect(const platform::Rect& drawableRect);
    // The drawable's pixels under a view rectangle, colour bytes shifted by 127.
    ZVViewBitmap selectionBitmapFromRect(const platform::Rect& viewRect);
    // Red in the highest byte, alpha in the lowest; image pixels, y down.
    std::uint32_t pixelValueAtX(int x, int y);
    // Each colour byte v of RGBA pixels: v + 127 below 127, else v − 127.
    static void shiftColorBytes(ZVViewBitmap& bitmap);

    // Guides and grid (ZVViewGuides.cpp).

    static inline const QString guidesTrackerName = QStringLiteral("GUIDES_TRACKER_NAME");
    static inline const QString gridTrackerName = QStringLiteral("GRID_TRACKER_NAME");
    static constexpr int guidesTrackerPriority = 4450;
    static constexpr int gridTrackerPriority = 4445;
    // The document, through the window controller; none without one.
    ZVViewDocument* viewDocument() const;
    // A guide record on the view: whether it is vertical, and its column
    // (vertical) or the row above it (horizontal) in view pixels, y up.
    struct GuideLine {
        bool vertical = false;
        double position = 0;
    };
    GuideLine guideLineFromGuideDict(const QVariantMap& guide) const;
    // The document has guides and shows them.
    bool wantsClipViewDrawing() const;
    // Draws the guides over the clip view within the rectangle (clip-view
    // coordinates); the painter maps clip-view coordinates to its pixels.
    void clipViewDrawRectInRect(QPainter& painter, const platform::Rect& rect);
    // The guide's one-pixel line across the clip view, in its coordinates.
    platform::Rect guideRectFromGuideDict(const QVariantMap& guide) const;
    // The overlay that shows a guide being dragged out of a ruler: a widget
    // over the clip view's visible area that takes no pointer events.
    void addGuidesOverlayWindow();
    void removeGuidesOverlayWindow();
    ZVGuidesOverlayView* guidesOverlayWindow() const { return m_guidesOverlayWindow; }
    ZVGuidesOverlayView* guidesView() const { return m_guidesOverlayWindow; }
    void _resizeGuidesWindowIfNeeded();

    // Snapping (ZVViewSnapping.cpp). Rectangles and points in canvas pixels,
    // y down. The result has the input's size; each axis snaps on its own to
    // the nearest target within ceil(4 / zoom) pixels: canvas edges, layer
    // edges and centres, guides, slice edges and centres, grid lines, as the
    // preferences switch them. The accuracies receive each axis's distance
    // moved, 100 times the reach when nothing was in reach.
    using LayerList = std::vector<std::shared_ptr<IMBaseLayer>>;
    platform::Rect snappedRect(const platform::Rect& rect, const LayerList* ignoreLayers = nullptr,
                               bool snapToGuides = true, bool snapToSelection = true,
                               const std::vector<qint32>* ignoreSliceIDs = nullptr, bool ignoreDocumentBounds = false,
                               const platform::Rect& tempSliceSnapRect = platform::zeroRect,
                               float* xAccuracy = nullptr, float* yAccuracy = nullptr) const;
    platform::Rect snappedRectSnapToSelection(const platform::Rect& rect, bool snapToSelection) const;
    // The slices of those unique IDs are no snap targets.
    platform::Rect snappedRectIgnoreSlices(const platform::Rect& rect, const std::vector<qint32>& ignoreSliceIDs) const;
    platform::Rect snappedRectIgnoreSlice(const platform::Rect& rect, qint32 ignoreSliceID,
                                          const platform::Rect& tempSliceSnapRect) const;
    platform::Point snappedPoint(platform::Point point) const;
    // A base point (y up from the canvas's bottom edge).
    platform::Point snappedBasePoint(platform::Point basePoint) const;
    // The snap reach in image pixels at the view's zoom.
    float snapDistance() const;

    // Commands, context menu, drag and drop, window hosting (ZVViewCommands.cpp).

    void showHideGrid();
    void showHideGuides();
    void showHideRulers();
    bool performKeyEquivalent(const ZVViewEvent& event);
    // Enables an item by its tag and sets its title.
    bool validateMenuItem(int tag, QString* title) const;
    // Owned by the caller, or none.
    QMenu* menuForEvent(const ZVViewEvent& event);
    bool wantsCanvasContextualMenuForEvent(const ZVViewEvent& event);
    bool isShowingContextualMenu() const { return m_contextualMenuShows; }
    void setDragDelegate(std::shared_ptr<ZVViewDragDelegate> delegate) { m_dragDelegate = std::move(delegate); }
    ZVViewDragDelegate* dragDelegate() const { return m_dragDelegate.get(); }
    int draggingEntered(const QVariant& info);
    int draggingUpdated(const QVariant& info);
    bool wantsPeriodicDraggingUpdates();
    void draggingEnded(const QVariant& info);
    void draggingExited(const QVariant& info);
    bool prepareForDragOperation(const QVariant& info);
    bool performDragOperation(const QVariant& info);
    void concludeDragOperation(const QVariant& info);
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowDidBecomeMain();
    void windowDidResignMain();
    void windowDidMove();
    void _removeRulersClientView();
    bool hasCropInProgress() const;
    bool isSaveForWebInProgress() const { return m_saveForWebInProgress; }
    void setIsSaveForWebInProgress(bool inProgress) { m_saveForWebInProgress = inProgress; }
    bool hasTextView() const { return m_hasTextView; }
    void setHasTextView(bool has) { m_hasTextView = has; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    // Qt's drag events, turned into the relays above.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One frame, for the dirty rectangle D and the part of the drawable the
    // window asks for (view coordinates).
    void drawFrame(QPainter& painter, const platform::Rect& dirtyRect, const platform::Rect& askedRect);
    void drawFrameContent(QPainter& painter, const platform::Rect& clipRect, const platform::Rect& dirtyRect);
    // Brings the kept composite up to the visible rectangle: renders what it
    // lacks and what the dirty rectangle made stale. False without an image.
    bool updateKeptComposite(const platform::Rect& dirtyRect);
    // The image a view rectangle shows, in view pixels.
    ci::Image viewImageForViewRect(const platform::Rect& viewRect, ZVRenderer* renderer);
    void drawOverlays(QPainter& painter, const platform::Rect& clipRect);
    // A view rectangle in the widget's coordinates (y down) and back.
    QRectF widgetRectFromViewRect(const platform::Rect& viewRect) const;
    platform::Rect viewRectFromWidgetRect(const QRectF& widgetRect) const;
    void showActionTip(const QString& message);
    void observeNotifications();
    void setContextualMenuObservers(QMenu* menu);
    void endMouseLoop();
    ZVViewEvent eventFromMouse(const QMouseEvent& event, ZVViewEvent::Type type) const;
    ZVViewEvent eventFromTablet(const QTabletEvent& event, ZVViewEvent::Type type) const;
    ZVViewEvent eventFromKey(const QKeyEvent& event, ZVViewEvent::Type type) const;
    ZVViewEvent syntheticMouseEvent(const ZVViewEvent& prototype, ZVViewEvent::Type type,
                                    platform::Point location) const;
    void keyNotification(const platform::Notification& notification, ZVViewEvent::Type type);
    // The widget over the visible part of the frame.
    void placeDrawable();

    ZVViewWindowController* m_windowController = nullptr;
    ZVViewClipView* m_clipView = nullptr;
    float m_zoom = 1.0f;
    platform::Size m_baseSize;
    platform::Rect m_frame;
    bool m_autoZoomRedrawDisabled = false;
    bool m_zoomOptimizationDisabled = false;

    QImage m_checkImage;
    QPixmap m_checkerTile;
    // The kept composite: the canvas as shown, composite over the
    // checkerboard; view pixel (x, y) at column x mod width and row
    // (−y − 1) mod height, so that the rows of a view rectangle run down as
    // the widget's do. A little larger than the drawable, so that a visible
    // rectangle rounded out to whole pixels fits.
    QImage m_keptImage;
    // What the drawable showed after the last frame.
    platform::Rect m_drawnVisible;
    platform::Rect m_drawnDrawable;
    bool m_drawnOnce = false;
    std::unique_ptr<ci::Context> m_ciContext;
    std::optional<ci::ColorSpace> m_cachedWorkingSpace;
    ci::ColorSpace m_cachedDisplaySpace;
    ci::Image m_renderImage;
    // The view rectangle whose composite is kept, and the
    // zoom and canvas size it was rendered at.
    platform::Rect m_keptRect;
    float m_keptZoom = 0;
    platform::Size m_keptBoundsSize;
    std::vector<platform::Rect> m_renderedRects;
    // What the kept composite shows of a live edit (ZVRenderer::LiveEditState).
    std::vector<std::uint64_t> m_shownLiveEditSignature;
    ci::Image m_shownLiveEditImage;
    // The pixels of the last part rendered, kept for the next: a fresh
    // buffer of a whole view costs a page fault every 4 KiB.
    std::vector<std::uint8_t> m_canvasPixels;
    std::vector<platform::Rect> m_textSelectionRects;

    platform::Rect m_dirtyRect;
    platform::Rect m_lastVisibleRect;
    platform::Rect m_lastFrame;
    float m_lastZoom = 0;
    bool m_hasTextView = false;
    std::optional<platform::Rect> m_textViewFrame;
    std::unique_ptr<ZVViewInterfaceChain> m_viewInterfaceController;

    ZVViewCursor m_currentCursor;
    std::optional<ZVViewEvent> m_lastAutoscrollEvent;
    bool m_mDownSentToTool = false;
    bool m_shouldSendMouseDownToNewTool = false;
    std::optional<ZVViewEvent> m_newToolMouseDownEventPrototype;
    bool m_temporalyAcceptFirstMouse = false;
    bool m_discardNextTracking = false;
    bool m_inMouseLoop = false;
    bool m_mouseLoopWantsAutoscroll = false;
    bool m_mouseLoopHandlesKeys = false;
    QTimer m_autoscrollTimer;

    std::shared_ptr<ZVViewDragDelegate> m_dragDelegate;
    bool m_saveForWebInProgress = false;
    bool m_contextualMenuShows = false;
    std::vector<platform::NotificationCenter::Token> m_observers;
    std::vector<platform::NotificationCenter::Token> m_defaultsObservers;
    QPointer<ZVGuidesOverlayView> m_guidesOverlayWindow;
};
