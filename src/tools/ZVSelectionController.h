#pragma once

// ZVSelectionController: the document's selection. An 8-bit mask (255 =
// selected) in image points (y up) with its own size and offset, combined
// with rectangles, ovals, lasso paths and 8-bit maps by one of four modes,
// its edge list (the boundary between bytes of 64 and more and the rest),
// the questions the rest of the editor asks of it, the selection layer,
// Reselect, and the commands that make each change one undo step and
// announce it with "ZVSelectionChanged".
//
//   auto selection = ZVSelectionController::create();   // the image model makes one
//   selection->setMagickWand(model);
//   selection->setImageSize({640, 480});
//   selection->selectRect({10, 10, 100, 50}, IMSelectionServices::kModeNew);   // undo step "Selection"
//   selection->containsPoint({20, 20});                                       // true
//   selection->invertSelection();                                             // "Invert Selection"
//
// The mask workers (the underscored operations) change the mask without
// undo or announcement; the commands wrap them. While a selection exists the
// controller is a delegate of the canvas's view interface chain at 4750 and
// draws the marching ants in its overlay, on two clocks: the ants' phase and
// the dissolve that dims them (ZVSelectionControllerAnts.cpp). It also holds
// the floating content of a selection being moved
// (ZVSelectionControllerContent.cpp). Main thread only.

#include "imagelib/BufferDescription.h"
#include "model/IMSelectionServices.h"
#include "platform/Geometry.h"

#include <QBrush>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QPainter;

class IMBaseLayer;
class IMBitmapLayer;
class IMMagickWandWindowController;
class IMSelectionMoveLayerMask;
class ZVLayerUndoHolder;
class ZVSelectionControllerCanvas;
class ZVSelectionControllerViewCanvas;
class ZVSelectionUndoHolder;
namespace platform {
class UndoManager;
}

// One boundary segment between a selected pixel and its neighbour outside,
// which is also how edge lists are stored (24 bytes, native byte order).
struct ZVSelectionEdge {
    // Where the outside neighbour lies.
    enum Kind : std::int32_t { kAbove = 0, kLeft = 1, kBelow = 2, kRight = 3 };

    std::int32_t kind = kAbove;
    std::int32_t reserved = 0;
    // The neighbour's column and row in mask coordinates (rows from the
    // bottom): −1 … width and −1 … height.
    double x = 0;
    double y = 0;

    friend bool operator==(const ZVSelectionEdge&, const ZVSelectionEdge&) = default;
};
static_assert(sizeof(ZVSelectionEdge) == 24);

// What the undo and redo of a selection change carry: {"holder", "actionName"}.
struct ZVSelectionUndoInfo {
    std::shared_ptr<ZVSelectionUndoHolder> holder;
    QString actionName;
};

// What the undo and redo of a move carry: {"oldMaskOffset", "actionName"}.
struct ZVSelectionShiftUndoInfo {
    platform::Point oldMaskOffset;
    QString actionName;
};

// An object that keeps the ants' clock running while it draws an outline in
// step with them (the selection tools); told at every tick.
class ZVSelectionAnimationRedisplayDelegate {
public:
    virtual ~ZVSelectionAnimationRedisplayDelegate() = default;
    virtual void _selectionAnimationDidAdjustAnimationState() = 0;
};

// What the ants' clocks read of the world: the time in seconds and whether a
// modal run is up. Tests step them.
struct ZVSelectionAnimationEnvironment {
    std::function<double()> now;
    std::function<bool()> isModalWindowUp;
};

// What the undo and redo of a content cut carry: {"actionName",
// "selectionUndoHolder", "layerUndoHolder", "didCreateSelectionContent",
// "selectionContentLayer"}.
struct ZVSelectionContentCreationUndoInfo {
    QString actionName;
    std::shared_ptr<ZVSelectionUndoHolder> selectionUndoHolder;
    std::shared_ptr<ZVLayerUndoHolder> layerUndoHolder;
    bool didCreateSelectionContent = false;
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer;
};

// What the undo and redo of setting content down carry: {"actionName",
// "selectionContentMoveHolderLayerUndoHolder", "selectionContentLayer",
// "didEndSelectionContent", "selectionUndoHolder"}.
struct ZVSelectionContentCommitUndoInfo {
    QString actionName;
    std::shared_ptr<ZVLayerUndoHolder> selectionContentMoveHolderLayerUndoHolder;
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer;
    bool didEndSelectionContent = false;
    std::shared_ptr<ZVSelectionUndoHolder> selectionUndoHolder;
};

class ZVSelectionController final : public IMSelectionServices {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVSelectionController>;

    // Bytes from this value up are selected for the edge list, hasSelection,
    // undo snapshots and drawing.
    static constexpr std::uint8_t kSelectedByte = 64;
    static constexpr std::uint8_t kContainsPointThreshold = 127;
    static constexpr std::int32_t kViewInterfacePriority = 4750;
    static inline const QString selectionChangedNotification = QStringLiteral("ZVSelectionChanged");
    static inline const QString viewInterfaceDelegateName =
        QStringLiteral("ZVSelectionControllerViewInterfaceDelegateName");

    // No mask, sizes zero, offset (0, 0), no edges; the image model then
    // sets itself and its size, which leaves the empty 1 × 1 mask.
    static Pointer create();
    explicit ZVSelectionController(ConstructionKey);
    ~ZVSelectionController() override;
    ZVSelectionController(const ZVSelectionController&) = delete;
    ZVSelectionController& operator=(const ZVSelectionController&) = delete;

    // The image model.

    IMMagickWand* magickWand() const { return m_magickWand; }
    void setMagickWand(IMMagickWand* magickWand) override;
    platform::Size imageSize() const override { return m_imageSize; }
    void setImageSize(platform::Size size) override;

    // Reading.

    bool hasSelection() const override { return !m_edges.empty(); }
    platform::Rect selectionRectInViewCoordinates() const override;
    platform::Rect _localSelectionRect() const override;
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool invert = false) const override;
    // The byte under a point (image points) is at least the threshold.
    bool containsPoint(platform::Point point, std::uint8_t threshold = kContainsPointThreshold) const;
    const std::uint8_t* mask() const override { return m_selectionArray.data(); }
    platform::Size maskSize() const { return m_maskSize; }
    platform::Point maskOffset() const { return m_maskOffset; }
    platform::Rect maskRect() const override { return {m_maskOffset, m_maskSize}; }
    std::span<const ZVSelectionEdge> edges() const { return m_edges; }
    QByteArray _edgesData() const override;

    std::shared_ptr<IMSelectionLayer> selectionLayer() override;
    bool _selectionLayerExists() const override { return bool(m_selectionLayer); }
    void _clearSelectionLayer() override { m_selectionLayer.reset(); }

    // Mask workers: no undo, no announcement.

    void _clearCurrentArrayWithMaskSize(platform::Size size);
    void _clearCurrentArray() override { _clearCurrentArrayWithMaskSize({1, 1}); }
    bool restoreSelectionFromData(const QByteArray& data, const platform::Rect& selectionRect,
                                  const QByteArray& edgesData) override;
    // Rectangles, ovals and points in image points.
    void _selectRect(const platform::Rect& rect, std::int32_t mode);
    void _selectOvalInRect(const platform::Rect& rect, std::int32_t mode, bool antialias);
    // False, changing nothing, when the path's padded bounds are empty.
    bool _selectPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias);
    bool _selectPolygonalPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias)
    {
        return _selectPoints(points, mode, antialias);
    }
    // A map of rect.width × rect.height bytes, top row first, over a
    // rectangle in flipped image coordinates.
    void _selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect, std::int32_t mode);
    void _selectAll();
    void _invertSelection();
    void _deselect();
    void _reselect();
    void setMaskOffset(platform::Point offset);
    void _shiftSelectionMaskByOffset(platform::Point offset);
    void _generateEdges();

    // Commands: one undo step each, then the announcement.

    void selectRect(const platform::Rect& rect, std::int32_t mode);
    void selectOvalInRect(const platform::Rect& rect, std::int32_t mode, bool antialias);
    void selectPolygonalPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias);
    void selectPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias);
    // With the defaults: Load Selection of a layer.
    void selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect, std::int32_t mode = kModeNew,
                      bool registerUndo = true) override;
    void selectAll() override;
    // Nothing without a selection.
    void invertSelection() override;
    void deselect() override { deselectAndRegisterUndo(true); }
    // Nothing without a selection.
    void deselectAndRegisterUndo(bool registerUndo);
    // Nothing when canReselect is false.
    void reselect() override;
    bool canReselect() const override;
    // Moves without changing the bytes; with undo, a run of moves is one
    // step "Move Selection". A move off the image deselects.
    void shiftSelectionMaskByOffset(platform::Point offset, bool registerUndo);
    // Puts the mask's bounds on the layer's rectangle (no undo).
    void setMaskOffsetToSelectionLayer(const IMBaseLayer& layer);
    void willChangeSelection() override;
    void selectionChanged() override;
    // The undo and redo actions: each registers the other way and restores.
    void _selectionUndo(const ZVSelectionUndoInfo& info);
    void _selectionShiftUndo(const ZVSelectionShiftUndoInfo& info);
    // Registers _selectionUndo with the info on the manager and names the step.
    void registerSelectionUndo(platform::UndoManager& undoManager, const ZVSelectionUndoInfo& info);

    // The outline on the canvas.

    void setNeedsDisplaySelection() override;
    void setSelectionDrawingDisabled(bool disabled) override;
    bool isSelectionDrawingDisabled() const { return m_selectionDrawingDisabled; }

    // The marching ants (ZVSelectionControllerAnts.cpp).

    // The ants' clocks tick 16 times a second.
    static constexpr int kAnimationIntervalMilliseconds = 62;
    static constexpr int kPatternPhaseOffset = 6;
    // Dissolve units (0 shown … 100 dissolved) a second.
    static constexpr double kDissolveSpeed = 800;
    // The overlay's drawing pass: fills the outline's rectangles over the
    // dirty rectangle (overlay coordinates, y up); answers false.
    bool drawInOverlayWindowPointerRect(QPainter& painter, const platform::Rect& dirtyRect);
    // The rectangle (y up, relative to the image's bottom-left corner at the
    // zoom) of a record of a mask placed at the offset; one for each record.
    static QRect selectionRectangle(const ZVSelectionEdge& edge, platform::Point maskOffset, double zoom);
    static std::vector<QRect> selectionRectangles(std::span<const ZVSelectionEdge> edges, platform::Point maskOffset,
                                                  double zoom);
    // 1.0 at dissolve 0, 0.2 at 100.
    static double selectionOpacityForDissolveProgress(float dissolveProgress);
    // The "selection_pattern" brush; the one at full opacity is shared.
    static QBrush selectionPatternColorWithOpacity(double opacity);
    static QBrush selectionPatternColor() { return selectionPatternColorWithOpacity(1.0); }
    static QImage selectionPatternImage();

    std::int32_t selectionAnimationState() const { return m_selectionAnimationState; }
    std::int32_t _selectionAnimationPatternPhase() const { return m_selectionAnimationState - kPatternPhaseOffset; }
    void _setSelectionAnimationState(std::int32_t state);
    // Held strongly until removed.
    void _addSelectionAnimationRedisplayDelegate(std::shared_ptr<ZVSelectionAnimationRedisplayDelegate> delegate);
    void _removeSelectionAnimationRedisplayDelegate(const ZVSelectionAnimationRedisplayDelegate* delegate);
    void _startSelectionAnimation();
    void _stopSelectionAnimation();
    void pauseSelectionAnimation();
    void resumeSelectionAnimation();
    bool isSelectionAnimationRunning() const { return m_selectionAnimation.isActive(); }
    bool isSelectionAnimationPaused() const { return m_selectionAnimationPaused; }
    // The ticks of the two clocks.
    void _adjustSelectionAnimationState();
    void _adjustDissolveSelectionAnimationState();
    void _checkAnimationAfterSelectionChange();

    void dissolveSelection();
    void dissolveSelectionBack();
    float dissolveProgress() const { return m_dissolveProgress; }
    bool isDissolveAnimationRunning() const { return m_dissolveSelectionAnimation.isActive(); }
    bool isModalDissolveState() const { return m_modalDissolveState; }
    // Empty members keep the real clock and application.
    void setAnimationEnvironment(ZVSelectionAnimationEnvironment environment);

    // Floating content (ZVSelectionControllerContent.cpp): the selected
    // pixels of a layer lifted into a layer that rides on it while the
    // selection moves, and set down again.

    // Cuts the selected pixels of a bitmap layer (or layer mask, or quick
    // mask) into floating content, one undo step "Move Selection Content";
    // false for a missing or non-bitmap layer.
    bool createSelectionContentLayerWithCurrentSelectionAndLayer(const std::shared_ptr<IMBaseLayer>& layer,
                                                                 bool clearLayerArea);
    // Floats prepared content over the layer it came from.
    bool _createSelectionContentWithSelectionMoveLayer(std::shared_ptr<IMSelectionMoveLayer> content,
                                                       const std::shared_ptr<IMBaseLayer>& layerToCutFrom,
                                                       bool clearLayerArea);
    bool hasSelectionContent() const override { return bool(m_selectionContentLayer); }
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer() const override { return m_selectionContentLayer; }
    // Composites the content into its layer (or discards it) and puts the
    // selection's soft bytes back where the content lies; with undo, one
    // step "Commit Selection". Nothing while none floats.
    void endSelectionContentMove() override { endSelectionContentMoveWithCompositing(true, true); }
    void endSelectionContentMoveWithCompositing(bool compositing, bool registerUndo) override;
    // The layer the content rides on.
    std::shared_ptr<IMBitmapLayer> _layerWithSelectionContentLayerAttached() const override;
    // Content is composited when it is set down, not before.
    void _compositeSelectionMoveWandIfNeeded() {}
    // The content's mask moved: the selection follows.
    void _didChangeOriginOfSelectionContentMoveLayerMask(IMSelectionMoveLayerMask& mask, platform::Point oldOrigin);
    void _createSelectionContentUndo(const ZVSelectionContentCreationUndoInfo& info);
    void _endSelectionContentMoveUndo(const ZVSelectionContentCommitUndoInfo& info);

private:
    // Reselect bookkeeping around a change of the mask.
    void _prepareToRegisterUndo();
    void _endRegisteringUndo();

    // The mask's bytes, W × H, and their dimensions as whole pixels.
    std::int64_t maskWidth() const { return std::int64_t(m_maskSize.width); }
    std::int64_t maskHeight() const { return std::int64_t(m_maskSize.height); }
    imagelib::BufferDescription maskDescription();
    // Resets to the rectangle's size and carries the old bytes over at their
    // place; the offset becomes the rectangle's origin.
    void growToRect(const platform::Rect& rect);
    // Resets to the rectangle's size, placed at its origin.
    void resetToRect(const platform::Rect& rect);
    // Each byte of the mask (placed at `intersection`) times the old byte at
    // the same image position, over 255.
    void multiplyByOldBytes(const std::vector<std::uint8_t>& oldBytes, const platform::Rect& oldRect);

    // A new selection layer over the mask's bounds.
    std::shared_ptr<IMSelectionLayer> makeSelectionLayer() const;

    void setUpAnimations();

    // The outline's pixels over a repainted area, kept between ticks: a tick
    // only lays the pattern over them.
    struct AntsRaster {
        std::uint64_t edgesGeneration = 0;
        platform::Point maskOffset;
        double zoom = 0;
        QRect area;
        // One byte an overlay pixel of the area, 1 on the outline; row 0 is
        // the area's top row.
        std::vector<std::uint8_t> coverage;
        // The pattern's rows repeated over the area's width, from its left column.
        QImage pattern;
        double patternOpacity = -1;
        std::vector<QRgb> tiledPatternRows;
        QImage layer;
    };
    // Brings the raster up to date for the area at the zoom.
    void updateAntsRaster(const QRect& area, double zoom, double opacity);

    // Floating content.
    // The content floats over the layer it was cut from, whose state before
    // the cut the holder keeps, as one undo step.
    bool floatSelectionContent(std::shared_ptr<IMSelectionMoveLayer> content, const std::shared_ptr<IMBitmapLayer>& source,
                               std::shared_ptr<ZVLayerUndoHolder> layerHolder);
    void _convertCurrentMaskForSelectionContentTo0And255();
    void _commitSelectionContentMoveIfNeeded();
    void _cleanupSelectionContentMove();
    // The content floats over the carrier with this controller as its mask's delegate.
    void attachSelectionContent(const std::shared_ptr<IMSelectionMoveLayer>& content,
                                const std::shared_ptr<IMBitmapLayer>& carrier);
    // Moves the content's mask (and the content) so that the mask's bounds
    // lie where the selection's will at the offset.
    void moveSelectionContentWithMaskOffset(platform::Point offset);
    IMSelectionMoveLayerMask* selectionContentMask() const;
    void registerContentCreationUndo(platform::UndoManager& undoManager, const ZVSelectionContentCreationUndoInfo& info);
    void registerContentCommitUndo(platform::UndoManager& undoManager, const ZVSelectionContentCommitUndoInfo& info);
    void createSelectionContentUndoOn(platform::UndoManager* undoManager, const ZVSelectionContentCreationUndoInfo& info);
    void endSelectionContentMoveUndoOn(platform::UndoManager* undoManager, const ZVSelectionContentCommitUndoInfo& info);

    // What the commands reach through the image model's current view.
    ZVSelectionControllerCanvas* currentCanvas() const;
    IMMagickWandWindowController* currentWindowController() const;
    platform::UndoManager* documentUndoManager() const;
    platform::Size modelImageSize() const;
    std::shared_ptr<ZVSelectionUndoHolder> snapshot();
    void registerShiftUndo(platform::UndoManager& undoManager, const ZVSelectionShiftUndoInfo& info);
    // The undo actions, registering the other way on the manager that runs them.
    void selectionUndoOn(platform::UndoManager* undoManager, const ZVSelectionUndoInfo& info);
    void selectionShiftUndoOn(platform::UndoManager* undoManager, const ZVSelectionShiftUndoInfo& info);
    // The undo step of a change the worker makes between willChangeSelection
    // and selectionChanged.
    template <class Worker>
    void runRegistered(const char* actionName, bool snapshotBeforeCommit, Worker&& worker);
    void showMovedOffImageEffect(ZVSelectionControllerCanvas& canvas, const platform::Rect& movedRect);

    std::vector<std::uint8_t> m_selectionArray;
    platform::Size m_imageSize;
    std::vector<ZVSelectionEdge> m_edges;
    // Changes with every change of the edge list.
    std::uint64_t m_edgesGeneration = 0;
    platform::Point m_maskOffset;
    platform::Size m_maskSize;
    bool m_selectionDrawingDisabled = false;
    std::shared_ptr<ZVSelectionUndoHolder> m_currentReselectInfo;
    std::shared_ptr<ZVSelectionUndoHolder> m_tempReselectInfo;
    // Not owned: the image model owns the controller.
    IMMagickWand* m_magickWand = nullptr;
    mutable platform::Rect m_selectionRectCached;
    std::int32_t m_selectionAnimationState = 15;
    QTimer m_selectionAnimation;
    bool m_selectionAnimationPaused = false;
    std::shared_ptr<IMSelectionLayer> m_selectionLayer;
    std::shared_ptr<IMSelectionMoveLayer> m_selectionContentLayer;
    std::shared_ptr<ZVSelectionUndoHolder> m_selectionBeforeContentMoveUndoHolder;
    std::vector<std::shared_ptr<ZVSelectionAnimationRedisplayDelegate>> m_selectionAnimationRedisplayDelegates;
    QTimer m_dissolveSelectionAnimation;
    bool m_dissolveSelectionAnimationIsAnimatingToOpaque = false;
    float m_dissolveProgress = 0;
    double m_dissolveDelta = 0;
    bool m_modalDissolveState = false;
    ZVSelectionAnimationEnvironment m_animationEnvironment;
    AntsRaster m_antsRaster;
    // The canvas served for a current view that is a ZVView.
    mutable std::unique_ptr<ZVSelectionControllerViewCanvas> m_viewCanvas;
};
