#pragma once

// ZVCropOperation: the canvas side of cropping. While the crop tool shows a
// crop frame on a canvas, one operation is the view interface delegate
// "CROP_OPERATION_NAME" (priority 5000). It owns the overlay window over the
// visible canvas with the frame's view, holds the geometry the frame edits
// (the crop area, its centre, the constrain size and the frame's transform),
// hands the frame every canvas event, shows one precomposed snapshot
// ("Crop Layer") instead of the layer tree while the frame is up, and crops
// the whole document in finishCropProcess as one undo step "Crop".
//
//   auto crop = std::make_shared<ZVCropOperation>();
//   crop->setZVView(view);
//   chain.addDelegate(crop, ZVCropOperation::priority, ZVView::cropOperationName);
//   crop->setCropConstrainSize({0, 0});
//   crop->setCropTransform(ci::AffineTransform::identity());
//   crop->setCropCenter(center);
//   crop->setCropAreaToRect(area);          // base coordinates (y up)
//   crop->showCropWindow();
//   ...
//   crop->finishCropProcess();              // or setCropTransform(nullopt)
//   crop->hideCropWindow();                 // leaves the chain
//
// Base coordinates are image pixels with the origin at the canvas's lower
// left and y up; the layers, guides and slices are in image-model
// coordinates (origin top left, y down). Main thread only.

#include "ci/Geometry.h"
#include "platform/Geometry.h"
#include "transform/ZVCropOverlayWindow.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class IMBaseLayer;
class IMBitmapLayer;
class ZVCropOverlayContentView;
class ZVCropTool;
class ZVDocument;
class ZVDrawWindowController;

class ZVCropOperation : public QObject, public ZVViewInterfaceProtocol {
    Q_OBJECT

public:
    static constexpr int priority = 5000;
    // The record's keys.
    static inline const QString rootLayerHolderKey = QStringLiteral("rootLayerHolder");
    static inline const QString selectionHolderKey = QStringLiteral("selectionHolder");
    static inline const QString imageSizeKey = QStringLiteral("imageSize");
    static inline const QString undoGroupKey = QStringLiteral("undoGroup");
    static inline const QString masksKey = QStringLiteral("masks");
    static inline const QString layerMasksKey = QStringLiteral("layerMasks");
    static inline const QString layerMasksArrayKey = QStringLiteral("layerMasksArray");
    static inline const QString guidesKey = QStringLiteral("guides");
    static inline const QString slicesKey = QStringLiteral("slices");
    static inline const QString isRemoveKey = QStringLiteral("isRemove");
    static inline const QString visibleZVViewRectKey = QStringLiteral("visibleZVViewRect");
    // Our own: slice ID → its stacking index, for the slices the crop
    // removed, so that redo removes them again and undo puts them back in place.
    static inline const QString removedSlicesKey = QStringLiteral("removedSlices");
    static inline const QString cropLayerName = QStringLiteral("Crop Layer");

    ZVCropOperation();
    ~ZVCropOperation() override;

    // The view interface controller gives and takes the view; not owned.
    void setZVView(ZVView* view) override;
    ZVView* zvView() const { return m_zvView; }

    // Geometry.

    void setCropConstrainSize(platform::Size size) { m_cropConstrainSize = size; }
    platform::Size cropConstrainSize() const { return m_cropConstrainSize; }
    void setCropCenter(platform::Point center) { m_cropCenter = center; }
    platform::Point cropCenter() const { return m_cropCenter; }
    // None once the crop ends.
    void setCropTransform(std::optional<ci::AffineTransform> transform) { m_cropTransform = transform; }
    const std::optional<ci::AffineTransform>& cropTransform() const { return m_cropTransform; }
    // Each side rounded (single precision, halves away from zero); the frame
    // is redrawn over the old and new areas.
    void setCropAreaToRect(const platform::Rect& rect);
    platform::Rect cropArea() const { return m_cropArea; }
    // The area at the view's zoom, view coordinates; the far edges rounded
    // from their own zoomed place.
    platform::Rect zoomedCropArea() const;

    // A point of the canvas view (view coordinates) in the overlay's (y up
    // from its lower-left corner).
    platform::Point overlayPointFromViewPoint(platform::Point viewPoint) const;

    // The overlay.

    void showCropWindow();
    void hideCropWindow();
    bool hasCropWindow() const { return m_cropOverlayWindow != nullptr; }
    ZVCropOverlayWindow* cropWindow() const { return m_cropOverlayWindow; }
    ZVCropOverlayContentView* contentView() const;
    void _setCropLayer(std::shared_ptr<IMBitmapLayer> layer);
    const std::shared_ptr<IMBitmapLayer>& cropLayer() const { return m_cropLayer; }
    // The visible canvas on the screen (Qt's y-down pixels).
    platform::Rect cropWindowRect() const;
    // Puts the overlay back over the visible canvas.
    void cropParentWindowDidResize();
    // The whole layer, for the layer editors of the rotated crop.
    static platform::Rect roiForCropLayer(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& currentRect);

    // Crops the document: layers, masks, text layers, guides, slices and
    // the canvas size, one undo step "Crop".
    void finishCropProcess();

    // The chain's messages.
    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    bool mouseMoved(const ZVViewEvent& event) override;
    bool keyDown(const ZVViewEvent& event) override;
    bool keyUp(const ZVViewEvent& event) override;
    bool flagsChanged(const ZVViewEvent& event) override;
    bool scrollWheel(const ZVViewEvent& event) override;
    bool getCurrentCursor(ZVViewCursor* cursor) override;
    bool updateCursor() override { return false; }
    bool redrawViewDueToChanges() override;
    bool responderCancelOperation() override;
    bool wantsAutoscrollHandlingWithPointer(bool* wants) override;
    bool fitInWindowSizePointer(platform::Size* size) override;
    bool windowDidMove() override;

    // The crop of a record, shared by the crop and its undo handler.
    ZVDocument* document() const;
    ZVDrawWindowController* windowController() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void invalidateFrame(const platform::Rect& oldZoomedArea);
    void updateResizingEnabled();
    // The snapshot made and shown instead of the layers, and dropped.
    void showSnapshot();
    void dropSnapshot();

    ZVView* m_zvView = nullptr;
    QPointer<ZVCropOverlayWindow> m_cropOverlayWindow;
    QPointer<QWidget> m_observedClipWidget;
    platform::Rect m_cropArea;
    platform::Point m_cropCenter;
    platform::Size m_cropConstrainSize;
    std::optional<ci::AffineTransform> m_cropTransform;
    std::shared_ptr<IMBitmapLayer> m_cropLayer;
};
