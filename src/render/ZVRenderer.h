#pragma once

// ZVRenderer turns a document's layer tree into one lazy image for a
// rectangle of the image at a zoom. The image model makes one in its init
// and keeps it; the canvas asks it for the composite of the visible
// rectangle on every redraw, and export, copies, commits and tools ask for
// whole areas at zoom 1 or for single layers up to a point of their chain.
// Nothing is drawn into pixels here: the renderer builds a graph of filters
// over images of the layers' pixels, which whoever draws or reads back
// renders through a ci::Context.
//
//   IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& model) {
//       return std::make_shared<ZVRenderer>(&model);
//   }});
//   auto* renderer = static_cast<ZVRenderer*>(model.renderer());
//   ci::Image composite = renderer->viewImageForVisibleRect(visibleRectInCoreImageSpace, zoom);
//   renderer->prepareForRenderingToPixels();
//   ci::Image area = renderer->imageForRenderingRect(rectInCanvas);   // zoom 1, model space
//   renderer->doneRenderingToPixels();
//
// Coordinates: layer rectangles and every rectangle handed down the tree are
// in the model's canvas pixels (origin top left, y down); the view's visible
// rectangle and every image made here are in Core Image space (origin bottom
// left, y up): (x, y, w, h) ↔ (x, H − y − h, w, h), H the image height.
//
// Placements: a layer's image passes ten points, 0 to 9, at each of which its
// layer editor may act; a caller may stop the chain right after one of them
// (10: the finished image). The chain: own image → 0, 1 → floating selection
// → 2, 3 → clipped layers above it → 4, 5 → layer mask → 6, 7 → opacity → 8, 9.
//
// Main thread only.

#include "ci/Context.h"
#include "ci/Image.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWandServices.h"
#include "platform/Geometry.h"
#include "platform/GraphicsLimits.h"
#include "platform/OperationQueue.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class IMBitmapLayer;
class IMCIImageHolderLayer;
class IMEditableLayer;
class IMGroupLayer;
class IMMagickWand;
class ZVLayerEditor;

// What a text layer offers the renderer: its typeset image, in Core Image
// space. Text layers implement it; one that does not is drawn by its pixels.
class ZVRendererTextLayer {
public:
    virtual ~ZVRendererTextLayer() = default;
    virtual ci::Image TT_getCIImageRepresentation() = 0;
};

class ZVRenderer : public IMMagickWandRenderer {
public:
    // Posted as a renderer goes away, with the renderer as object.
    static const QString willDeallocNotificationName; // "ZVRendererWillDeallocNotificationName"
    // The stopping point that asks for a layer's finished image.
    static constexpr std::int32_t kFinishedImagePlacement = 10;

    // The model is not owned: it owns the renderer and clears the link with
    // willDeallocIMMagickWand before it goes. Registers the renderer's filters.
    explicit ZVRenderer(IMMagickWand* magickWand);
    ~ZVRenderer() override;
    ZVRenderer(const ZVRenderer&) = delete;
    ZVRenderer& operator=(const ZVRenderer&) = delete;

    IMMagickWand* magickWand() const { return m_magickWand; }

    // The largest texture side of the OpenGL renderer, and that less 16: the
    // limit wide areas of reduced copies keep to. A stand-in value until the
    // OpenGL probe reports the real one.
    static std::int32_t _realTextureSizeLimit() { return platform::GraphicsLimits::maxTextureSize(); }
    static std::int32_t _textureSizeLimit() { return _realTextureSizeLimit() - 16; }

    // The composite.

    // The document for a rectangle in Core Image space at a zoom (1 = 100 %),
    // quick-mask tint and overlay layer included; nil when nothing shows.
    // While one layer is edited live, what lies beneath it is kept from one
    // redraw of the same rectangle to the next (ZVRendererLiveEdit.cpp).
    ci::Image viewImageForVisibleRect(const platform::Rect& visibleRect, float zoom)
    {
        return compositeForVisibleRect(visibleRect, zoom, true, true);
    }
    // Composited above everything; retained.
    IMBaseLayer::Pointer overlayLayer() const override { return m_overlayLayer; }
    void setOverlayLayer(IMBaseLayer::Pointer layer) override { m_overlayLayer = std::move(layer); }
    // While set, the layer tree is left out of the view composite.
    void setLayerRenderingDisabled(bool disabled) { m_layerRenderingDisabled = disabled; }
    bool isLayerRenderingDisabled() const { return m_layerRenderingDisabled; }

    // Export and read-back: every one of these answers at once with an image
    // whose pixels are complete.

    // The view composite of a canvas rectangle (model space) at zoom 1.
    ci::Image imageForRenderingRect(const platform::Rect& rect) override;
    ci::Image documentImageForRenderingRect(const platform::Rect& rect) override;
    ci::Image mergeImageForRenderingRect(const platform::Rect& rect,
                                         const std::unordered_set<const IMBaseLayer*>& basesForTheirClipOnly) override;
    // One layer for a canvas rectangle at a zoom, up to a placement (10: the
    // finished image), drawn alone.
    ci::Image imageForLayerVisibleRect(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect, float zoom,
                                       std::int32_t returnForPlacement) override;
    // The finished layer over its whole rectangle at zoom 1.
    ci::Image imageForLayer(const IMBaseLayer::Pointer& layer);
    // Always nil: layers are imaged through the calls above.
    ci::Image imageOfLayer(const IMBaseLayer::Pointer&) override { return {}; }
    ci::Image renderedImageFromLayerDrawArea(const platform::Rect&, const IMBaseLayer::Pointer&, platform::Point)
    {
        return {};
    }
    // The model's merged redraw: nil, the canvas asks for its composite itself.
    ci::Image _redrawnLayers(const IMLayerList&, bool) override { return {}; }

    // Callers bracket every render into memory with these two.
    void prepareForRenderingToPixels() override { enableCPUDataTransfer(); }
    void doneRenderingToPixels() override { disableCPUDataTransfer(); }
    // Flags kept for their callers; no rendering path reads them.
    void enableCPUDataTransfer() { m_cpuDataTransferEnabled = true; }
    void disableCPUDataTransfer() { m_cpuDataTransferEnabled = false; }
    bool isCPUDataTransferEnabled() const { return m_cpuDataTransferEnabled; }
    void _setForceCPUDataTransfer(bool force) { m_forceCPUDataTransfer = force; }
    void unlockImageAfterRenderingToPixels() {}

    // Drops the images kept of the layers drawn lately, so the next draw
    // builds them anew.
    void clearCache() override;
    // Textures are not kept per layer here: nothing to drop.
    void removeCacheForUUID(const QString&) override {}
    // Sent by the model's teardown: empties the cache and forgets the model.
    void willDeallocIMMagickWand(IMMagickWand* magickWand) override;

    // The tree walk.

    // The blend step: `top` over `background` with the filter the model
    // chooses for the code, "inputZoomLevel" = zoom for Dissolve; a fresh
    // filter every time.
    static ci::Image blendImage(const ci::Image& top, const ci::Image& background, std::int32_t compositeOperator,
                                float zoom);
    // Code 63, opacity 100 and no visible mask; with checkParents, every
    // ancestor up to the root the same (ancestors without their own ancestors).
    bool _canGroupLayerUsePassThroughCompositeMode(const IMGroupLayer& group, bool checkParents = true) const;
    // The image of one layer for a rectangle in model space, up to a
    // placement. `finalImage` is the running composite that pass-through
    // groups draw into (null when the layer is drawn alone).
    ci::Image _imageOfLayer(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect, float zoom,
                            ci::Image* finalImage, std::int32_t returnForPlacement = kFinishedImagePlacement);
    ci::Image _applyLayerMaskImageIfNeededForLayer(const IMBaseLayer::Pointer& layer, const ci::Image& layerImage,
                                                   const platform::Rect& visibleRect, float zoom);
    // The layer's editor, when it is enabled and acts at this placement:
    // its filter, then its layer; a nil result keeps the image.
    ci::Image _applyLayerEditorIfNeededForLayer(const IMBaseLayer::Pointer& layer, const ci::Image& image,
                                                std::int32_t currentPlacement, const platform::Rect& visibleRect,
                                                float zoom);
    ci::Image _renderEditorFilterOfLayer(const std::shared_ptr<IMEditableLayer>& layer, const ci::Image& currentImage,
                                         const platform::Rect& visibleRect, float zoom);
    ci::Image _renderEditorLayerOfLayer(const std::shared_ptr<IMEditableLayer>& layer, const ci::Image& currentImage,
                                        const platform::Rect& visibleRect, float zoom);
    // The visible part of a bitmap layer's pixels, placed in Core Image space.
    ci::Image _imageOfBitmapLayer(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect& visibleRect,
                                  float zoom);

    // Zoom caches.

    // The buffer that holds the pixels of `areaToDraw` (model space; the same
    // area relative to the layer's origin in `localLayerAreaToDraw`) at the
    // zoom: the full buffer, a reduced copy or a copy of part of either,
    // filling the reduced copy first when it is new or stale. The model-space
    // rectangle it covers goes to `returnedBufferRectInView`.
    ZVImageBuffer::Pointer _bufferForLayer(const std::shared_ptr<IMBitmapLayer>& layer, float zoom,
                                           const platform::Rect& areaToDraw,
                                           const platform::Rect& localLayerAreaToDraw,
                                           platform::Rect* returnedBufferRectInView);
    // The buffer's pixels brought to the final size (not placed).
    ci::Image _layerImageFromBuffer(const ZVImageBuffer::Pointer& buffer, platform::Size finalSize) const;

    // What a fill of a reduced copy needs.
    struct ScaleRequest {
        ZVImageBuffer::Pointer newBuffer;      // the reduced copy
        ZVImageBuffer::Pointer oldBuffer;      // the full buffer
        float scaleLevel = 1.0f;
        platform::Rect sourceROI;
        platform::Rect destROI;
        // Set for a copy that is right but inside it: only what reads it is refilled.
        std::optional<platform::Rect> changedSourceArea;
        ZVImageBuffer::Pointer bufferForLayer; // the part handed out, if not the whole copy
        platform::Rect bufferForLayerArea;     // its rectangle in the reduced copy
    };
    // Runs on the rendering queue: resamples the whole layer into the copy, or
    // the changed area's share of it.
    static void _scaleThreadWithInfo(const ScaleRequest& request);

    // "Rendering queue": fills of reduced copies and copies of their areas.
    platform::OperationQueue& renderingQueue() { return m_renderingQueue; }
    // The queue's unfinished operations that write the buffer.
    std::vector<std::shared_ptr<platform::Operation>> _currentRenderingOperationsForBuffer(const ZVImageBuffer& buffer) const;
    // Set while a transform or the crop window is shown: scaled images are
    // not cropped to their size.
    void _setUseROIBugFix(bool use) { m_roiBugFix = use; }
    bool _useROIBugFix() const { return m_roiBugFix; }
    // Set while the zoom animates: images of another cache level are reused.
    void _setIgnoreCacheZoomCheck(bool ignore) { m_ignoreCacheZoomCheck = ignore; }
    bool _ignoreCacheZoomCheck() const { return m_ignoreCacheZoomCheck; }

    // Paging of layers not drawn lately.

    // Seconds on a steady scale; replaceable so tests can move time on.
    using Clock = std::function<double()>;
    void _setAutoFaultClock(Clock clock);
    void _autoFaultWillBeginRenderingOperation();
    void _autoFaultWillRenderLayer(const IMBaseLayer::Pointer& layer);
    void _autoFaultDidEndRenderingOperation();
    void _removeFaultLayerFromKnownList(const IMBaseLayer* layer);
    // The time the layer was last noted, if it is known.
    std::optional<double> _autoFaultTimeForLayer(const IMBaseLayer* layer) const;

    // How many groups on the way to the edited layer have their backdrop
    // kept for the next view redraw, and how many finished images of layers
    // above it are kept.
    std::size_t _liveEditKeptBackdropCount() const;
    std::size_t _liveEditKeptLayerCount() const;
    // The layer drawn anew at each redraw while the rest is kept: the one
    // with an editor, or the one that alone changed from one view redraw to
    // the next (a layer being moved); null while nothing is kept.
    IMBaseLayer::Pointer _liveEditLayer() const;

    // What the view composite shows while one layer is edited by an editor
    // that holds an image: the state of everything that goes into it, the
    // edited layer's own included, and the editor's image. A canvas keeps
    // the state of what it shows and asks, before it draws again, where the
    // composite may have changed since.
    struct LiveEditState {
        std::vector<std::uint64_t> signature; // empty: no such edit
        ci::Image editorImage;
        std::shared_ptr<IMCIImageHolderLayer> holder; // the editor's image's
    };
    LiveEditState liveEditState(float zoom) const;
    // The part (Core Image space) of the composite that may differ between
    // what `drawn` showed and the state `now`, when all that changed between
    // them is the editor's image and its holder says where; none otherwise.
    // Every step after the editor's image in the chain works pixel by pixel,
    // so the change stays where it is.
    static std::optional<platform::Rect> liveEditChangedRect(const LiveEditState& drawn, const LiveEditState& now);

protected:
    // The mask drawn as the quick-mask tint: the current mask in quick-mask mode.
    virtual IMBaseLayer::Pointer _quickMaskLayer() const;

    // The composite of the tree; with the view's layers, the quick-mask tint
    // and the overlay go on top. The view's redraws keep and use backdrops.
    ci::Image compositeForVisibleRect(const platform::Rect& visibleRect, float zoom, bool withViewLayers,
                                      bool forView = false);

private:
    double imageHeight() const;
    platform::Rect canvasRect() const;
    // Model space ↔ Core Image space.
    platform::Rect flippedRect(const platform::Rect& rect) const;
    ci::Image groupImage(const IMGroupLayer& group, const platform::Rect& visibleRect, float zoom,
                         ci::Image* finalImage);
    ci::Image clippedImage(const IMBaseLayer::Pointer& layer, const ci::Image& base, const platform::Rect& visibleRect,
                           float zoom);

    // Remembers which layers' images a view pass handed out, so that the
    // images of layers no longer drawn are dropped at the end of the next.
    void _cacheCleanerNewRenderingOperationWillBegin();
    void _cacheCleanerAddLayer(const IMBaseLayer::Pointer& layer);
    void _cacheCleanerNewRenderingOperationDidEnd();

    // Live edits (ZVRendererLiveEdit.cpp). A level is a group on the way
    // from the root to the edited layer, with its child on that way: the
    // edited layer, the base it is clipped to, or the group holding it.
    struct LiveEditLevel {
        const IMGroupLayer* group = nullptr;
        const IMBaseLayer* child = nullptr;
        // False where the child passes through: the level below keeps the
        // running composite for both.
        bool keepsBackdrop = true;
        // The composite beneath the child, kept; null when nothing is there.
        ci::Image backdrop;
        bool kept = false;
        // The finished images of the costly layers above the child, kept.
        std::vector<std::pair<const IMBaseLayer*, ci::Image>> above;
    };
    enum class LiveEditMode { Off, Keep, Use };
    struct LiveEdit {
        LiveEditMode mode = LiveEditMode::Off;
        std::vector<LiveEditLevel> levels;
        // What the tree looked like at the last view redraw, and its rectangle.
        std::vector<std::uint64_t> signature;
        platform::Rect requestedRect;
        // The rectangle (Core Image space) the kept backdrops cover.
        platform::Rect keptRect;
        bool hasKept = false;
        float zoom = 0;
        std::unique_ptr<ci::Context> context;
        // The layer drawn anew, and whether its editor made it so.
        std::weak_ptr<IMBaseLayer> edited;
        bool byEditor = false;
        // Without an editor: the whole tree at the last view redraw, and
        // where each layer's own part of it starts, to find the one layer
        // that changed.
        std::vector<std::uint64_t> whole;
        std::vector<std::pair<const IMBaseLayer*, std::size_t>> wholeParts;
    };
    // Before the view walk: the edited layer's levels, and whether the walk
    // keeps their backdrops, uses the kept ones or neither.
    void _liveEditWillWalk(const platform::Rect& visibleRect, float zoom);
    void _liveEditDidWalk();
    void _dropLiveEditBackdrops();
    // The level of a group on the way, while the view walk keeps or uses backdrops.
    LiveEditLevel* _liveEditLevelOfGroup(const IMGroupLayer& group);
    // An image of the composite (the backdrop beneath a level's child, or
    // a finished layer above it), kept for the next redraws.
    ci::Image _keepLiveEditImage(const ci::Image& image);
    // Whether a layer above the edited one is worth keeping: its image is
    // more than its pixels.
    bool _isLiveEditLayerWorthKeeping(const IMBaseLayer& layer) const;
    // The levels down to the layer edited by its editor (or its mask's),
    // else down to `changed`.
    std::vector<LiveEditLevel> _liveEditLevels(IMBaseLayer::Pointer* editedLayer, bool* byEditor,
                                               const IMBaseLayer::Pointer& changed) const;
    // With `parts`, where each layer's own entries start.
    std::vector<std::uint64_t> _liveEditSignature(const IMBaseLayer::Pointer& editedLayer, float zoom,
                                                  std::vector<std::pair<const IMBaseLayer*, std::size_t>>* parts
                                                  = nullptr) const;
    // The one layer, not a group, whose own entries alone differ between
    // the last view redraw's whole tree and this one's.
    IMBaseLayer::Pointer _liveEditChangedLayer(
        const std::vector<std::uint64_t>& whole,
        const std::vector<std::pair<const IMBaseLayer*, std::size_t>>& parts) const;

    using LayerSet = std::unordered_map<const IMBaseLayer*, std::weak_ptr<IMBaseLayer>>;

    IMMagickWand* m_magickWand;
    IMBaseLayer::Pointer m_overlayLayer;
    bool m_cpuDataTransferEnabled = false;
    bool m_forceCPUDataTransfer = false;
    bool m_layerRenderingDisabled = false;
    LayerSet m_cacheCleanerCurrentOperationLayers;
    LayerSet m_cacheCleanerLastOperationLayers;
    bool m_addToCacheCleaner = false;
    bool m_roiBugFix = false;
    bool m_ignoreCacheZoomCheck = false;

    struct FaultEntry {
        std::weak_ptr<IMBaseLayer> layer;
        double time = 0;
    };
    std::unordered_map<const IMBaseLayer*, FaultEntry> m_faultTimeMap;
    double m_lastRenderTime = 0;
    Clock m_clock;

    LiveEdit m_liveEdit;
    // Set while the canvas's composite is walked.
    bool m_drawingView = false;
    // While a merge's composite is walked: the bases that only clip.
    const std::unordered_set<const IMBaseLayer*>* m_basesForTheirClipOnly = nullptr;

    // Last, so it drains before the fields its operations use go.
    platform::OperationQueue m_renderingQueue{QStringLiteral("Rendering queue")};
};
