#pragma once

// The per-document image model: the layer tree under one IMRootLayer, the
// saved selection masks, the canvas size and resolution, the selection model
// and the renderer, the dirty check that asks for a redraw, and the small
// per-document tool states. The document makes one per open image; it lives
// on the main thread.
//
//   auto model = std::make_unique<IMMagickWand>();
//   model->newImageWithSize({640, 480}, 72, 1, ZVColor::colorWithRed(1, 1, 1, 1).get(), false);
//   model->layersList();                     // the one "Untitled Layer"
//   model->layerWithID(id);                  // layers, then their masks
//   model->imageChanged();                   // redraws when a layer is dirty
//
// The renderer and the selection model are built above the model: the
// application installs how a new model gets them (setCollaborators); a model
// made without them has neither.

#include "ci/Filter.h"
#include "ci/Image.h"
#include "ci/ImageAccumulator.h"
#include "imagelib/ChannelPermute.h"
#include "model/IMMagickWandServices.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVSharedInfoManager.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

class IMBitmapLayer;
class IMBitmapLayerMask;
class IMMask;
class IMQuickMaskLayer;
class ZVLayerPixelsHolder;
class IMRootLayer;
class ZVColor;
class ZVLayerUndoHolder;
class ZVUndoHolderProtocol;
class ZVUndoManager;
namespace platform {
class UndoManager;
}

// The image model's errors: code ENOMEM when an edit could not have the
// memory it needs.
inline const QString IMMagickWandErrorDomain = QStringLiteral("IMMagickWandErrorDomain");

// What the default layer-change undo handler gets and registers again.
struct IMLayerChangeUndoInfo {
    // "actionName"
    QString actionName;
    // "undoHolder": a holder group or a layer holder.
    std::shared_ptr<ZVUndoHolderProtocol> undoHolder;
    // "selectedLayers": the layers palette's selection for property changes.
    std::optional<IMLayerList> selectedLayers;
    // "outlineViewExpansionState"
    std::shared_ptr<IMLayersOutlineViewExpansionState> outlineViewExpansionState;
};

class IMMagickWand {
public:
    using LayerList = IMLayerList;
    using MaskList = std::vector<std::shared_ptr<IMBitmapLayer>>;

    // The value of a point that is not set.
    static constexpr platform::Point noPoint{-98879, -889798};

    // How a new model gets its renderer and its selection model.
    struct Collaborators {
        std::function<std::shared_ptr<IMMagickWandRenderer>(IMMagickWand&)> makeRenderer;
        std::function<std::shared_ptr<IMSelectionServices>()> makeSelectionController;
    };
    // Answers the collaborators it replaces.
    static Collaborators setCollaborators(Collaborators collaborators);

    // The renderer, the canvas size zero, the selection model told this
    // model, both tool points unset. No layer tree until an image is loaded.
    IMMagickWand();

    // The model whose layer tree holds the layer; none for a layer outside
    // every model's tree. Main thread.
    static IMMagickWand* imageModelOwningLayer(const IMBaseLayer& layer);
    virtual ~IMMagickWand();
    IMMagickWand(const IMMagickWand&) = delete;
    IMMagickWand& operator=(const IMMagickWand&) = delete;

    // Creation and loading.

    // A one-layer image filled with the colour (premultiplied), or fully
    // transparent. The resolution holds both ways; unit 1 is pixels per
    // inch, any other pixels per centimetre.
    void newImageWithSize(platform::Size size, float resolution, std::int32_t resolutionType,
                          const ZVColor* backgroundColor, bool transparentBackground);
    // A one-layer image from the first picture of TIFF data; false, with
    // the model unchanged, when the data is not a readable image.
    bool newImageFromTIFFData(const QByteArray& data, float resolution, std::int32_t resolutionType);
    // The shared last step: a new tree with one "Untitled Layer" over the
    // buffer, then a redraw unless the caller has more layers to add first.
    void _newLoadCommonWithBuffer(ZVImageBuffer::Pointer buffer, bool redraw = true);

    // The document's undo side; not owned.
    void setZVDocument(ZVDocumentUndo* document) { m_zvdoc = document; }
    ZVDocumentUndo* zvDocument() const { return m_zvdoc; }
    // Not owned: the view clears it before it goes.
    void setView(IMMagickWandView* view) { m_currentView = view; }
    IMMagickWandView* currentView() const { return m_currentView; }
    void setColorSyncController(std::shared_ptr<IMMagickWandColorSyncController> controller);
    const std::shared_ptr<IMMagickWandColorSyncController>& colorSyncController() const { return m_colorSyncController; }

    // Size and resolution.

    platform::Size imageSize() const { return m_cachedImageSize; }
    // Each side rounded (single precision, halves away from zero); the
    // selection model follows. The layers are not touched.
    void setImageSize(platform::Size size);
    platform::Size imageResolution() const { return m_resolution; }
    void setImageResolution(platform::Size resolution) { m_resolution = resolution; }
    std::int32_t imageUnits() const { return m_imageUnits; }
    void setImageUnits(std::int32_t units) { m_imageUnits = units; }
    float getDPIinInches() const;
    // 72 pixels per inch give 2835.
    std::int32_t pixelsPerMeter() const;
    platform::Size thumbnailSize() const;
    // Null without a colour profile in force.
    ci::ColorSpace workingColorSpace() const;
    // The display's colour space, which the canvas shows the working space
    // in; null when unknown.
    ci::ColorSpace displayColorSpace() const;

    // Layers.

    const std::shared_ptr<IMRootLayer>& rootLayer() const { return m_rootLayer; }
    // The saved selection masks.
    MaskList& masks() { return m_masks; }
    const MaskList& masks() const { return m_masks; }
    // Every layer of the tree, depth first, top first, each group before its
    // children; neither the root nor layer masks.
    LayerList layersList() const;
    LayerList layers() const { return layersList(); }
    LayerList orderedLayersList() const { return layersList(); }
    // The masks of the listed layers that have one, in list order.
    std::vector<std::shared_ptr<IMBitmapLayerMask>> layersMasks() const;
    // Takes the layers out of their groups and their link groups and pages
    // them out; the last top-level layer stays. True when one went.
    bool removeLayers(const LayerList& layers);
    // Exact comparison with the name of every listed layer.
    bool hasLayerNamed(const QString& name) const;
    // The template when free, else "<template> 2", "<template> 3"...
    QString uniqueLayerNameWithTemplateString(const QString& templateString) const;
    QString uniqueLayerName() const;
    QString uniqueGroupLayerName() const;
    // A listed layer, the quick-mask layer, the floating selection content,
    // or the mask of one of them; none when no ID matches.
    IMBaseLayer::Pointer layerWithID(const QString& uniqueID) const;
    platform::Point convertImagePoint(platform::Point point, const IMBaseLayer& toLocalInLayer) const;

    // Quick-mask mode (switched by the quick-mask code): the mask being
    // edited, and the undo manager of the mode.
    bool isQuickMaskMode() const { return m_isQuickMaskMode; }
    const std::shared_ptr<IMMask>& currentMask() const { return m_currentMask; }
    ZVUndoManager* quickMaskUndoManager() const { return m_quickMaskUndoManager.get(); }

    // Dirty checking and redraw.

    // Every listed layer gets the flag; their layer masks are marked dirty.
    void setDirty(bool dirty);
    // Redraws when a layer is dirty.
    void imageChanged();
    // While disabled, a new composite is not kept: the canvas keeps the last.
    void disableFlushing() { m_flushingDisabled = true; }
    void enableFlushing() { m_flushingDisabled = false; }
    bool isFlushingDisabled() const { return m_flushingDisabled; }
    void forceRedrawImage() { _redrawImage(); }
    // A copy of the layer list, the quick-mask layer first in quick-mask mode.
    LayerList redrawObjects() const;
    void _redrawImage();
    ci::Image _redrawnLayers(const LayerList& layers, bool isMergeOperation = false);
    const ci::Image& lastRenderedImage() const { return m_lastRenderedImage; }
    // Nothing while flushing is disabled.
    void setLastRenderedImage(const ci::Image& image);
    IMMagickWandRenderer* renderer() const { return m_renderer.get(); }
    IMBaseLayer::Pointer overlayLayer() const;
    void setOverlayLayer(IMBaseLayer::Pointer layer);
    // The user-defaults value "backgroundType".
    static std::int32_t backgroundType();

    // Tool states.

    void setPaintToolPoint(platform::Point point) { m_paintToolsLastPoint = point; }
    platform::Point paintToolPoint() const { return m_paintToolsLastPoint; }
    bool isPaintPointValid() const { return m_paintToolsLastPoint != noPoint; }
    void resetPaintPoint() { m_paintToolsLastPoint = noPoint; }
    // The tool class that set the paint point; none at first.
    void setPaintToolPointClass(std::optional<std::type_index> toolClass) { m_paintToolLastPointClass = toolClass; }
    std::optional<std::type_index> paintToolPointClass() const { return m_paintToolLastPointClass; }
    void setCloneToolPoint(platform::Point point) { m_clonePoint = point; }
    platform::Point cloneToolPoint() const { return m_clonePoint; }
    bool isClonePointValid() const { return m_clonePoint != noPoint; }
    // The brush engine's state between strokes, made on the first call with
    // n values; later calls answer the same array (grown, never shrunk,
    // when they ask for more).
    std::vector<float>& lastBrushStateOfSize(std::int32_t count);
    bool lastBrushStateValid() const { return m_lastBrushStateValid; }
    // An invalid value removes the key.
    void setImageOptionValue(const QVariant& value, const QString& key);
    QVariant imageOptionValueForKey(const QString& key) const { return m_imageToolOptions.value(key); }
    const QVariantMap& imageOptionsDictionary() const { return m_imageToolOptions; }
    ci::ImageAccumulator* drawingAccumulator() const { return m_drawingAccumulator.get(); }
    // A new ARGB 8-bit accumulator over the rectangle; none for the zero rectangle.
    void resetDrawingAccumulatorWithRect(const platform::Rect& rect);
    static std::shared_ptr<ci::Filter> coreImageFilterWithName(const QString& name)
    {
        return ci::Filter::filterWithName(name);
    }
    void setUseNonTransparentBackground(bool use) { m_useNonTransparentBGforComposition = use; }
    bool isUsingNonTransparentBackground() const { return m_useNonTransparentBGforComposition; }
    void setIsPrintWand(bool isPrintWand) { m_isPrintWand = isPrintWand; }
    bool isPrintWand() const { return m_isPrintWand; }
    QByteArray bitmapData() const;
    void _setBitmapData(const QByteArray& data);
    ci::Image ciImageRep() const;
    void _setCIImageRep(const ci::Image& image);

    // The selection model; none when the model was made without one.
    virtual IMSelectionServices* selectionController() const { return m_selectionController.get(); }

    // A new compositing filter for the code, made by name on every call; the
    // caller sets "inputImage" (the layer) and "inputBackgroundImage" (what
    // lies beneath). Codes outside the blend table composite as Normal. Null
    // (and logged) while the filter's class is not registered.
    static std::shared_ptr<ci::Filter> ciFilterFromCompositeOp(std::int32_t compositeOp)
    {
        return ci::Filter::filterWithName(ZVSharedInfoManager::ciFilterNameFromCompositeOp(compositeOp));
    }

    // Undo of layer changes.

    // Registers _defaultUndoForLayerChange on the undo manager of the
    // document that shows the model (view → window controller → document),
    // with the holder (group or single) saved before the change; with
    // saveOutlineViewState the layers palette's selection and expansion go
    // with it.
    void registerDefaultUndoWithActionName(const QString& actionName,
                                           std::shared_ptr<ZVUndoHolderProtocol> undoHolderGroup,
                                           bool saveOutlineViewState);
    // The one-holder form: the holder goes in a group of one.
    void registerDefaultUndoWithActionNameUndoHolder(const QString& actionName,
                                                     std::shared_ptr<ZVLayerUndoHolder> undoHolder,
                                                     bool saveOutlineViewState);
    // Captures the present state of the same layers for redo, restores the
    // saved one and registers itself again.
    void _defaultUndoForLayerChange(const IMLayerChangeUndoInfo& info);

    // Selected portions, clearing and render commit.

    // The copied pixels (bufferForCopyingLayer) as RGBA TIFF data; empty
    // without a selection or pixels.
    QByteArray tiffDataFromCurrentSelectionAndLayer(const IMBaseLayer::Pointer& layer);
    // Floating content (the layer's, or the layer itself) rendered after its
    // mask, before its opacity; otherwise the selected portion.
    ZVImageBuffer::Pointer bufferForCopyingLayer(const IMBaseLayer::Pointer& layer);
    // The layer's pixels under the selection's bounds, each byte scaled by
    // the mask value / 255 unless the mask is ignored; a copy of the whole
    // layer without a selection. Null for a non-bitmap or text layer, or a
    // selection that misses the layer.
    ZVImageBuffer::Pointer selectedPortionOfLayer(const IMBaseLayer::Pointer& layer, bool ingoreMask = false);
    // The same pixels, to be read and not kept: without a selection the
    // layer's own buffer, which costs no copy.
    std::shared_ptr<const ZVImageBuffer> selectedPortionOfLayerForReading(const IMBaseLayer::Pointer& layer,
                                                                          bool ingoreMask = false);
    // Where the selection meets a bitmap layer: the layer's pixels, the
    // canvas rectangle (whole pixels, y down) and its place in the layer.
    struct SelectedPortion {
        ZVImageBuffer::Pointer source;
        platform::Rect area;
        platform::Point local;
        const IMSelectionServices* selection = nullptr;
    };
    // None for a non-bitmap or text layer, no selection or none of it on the layer.
    std::optional<SelectedPortion> selectedPortionOf(const IMBaseLayer::Pointer& layer);
    // Rows [firstRow, endRow) of the portion, each byte scaled by the mask
    // value / 255 unless the mask is ignored, written rows toRowBytes apart
    // with the channels reordered by map.
    void copySelectedRows(const SelectedPortion& portion, std::size_t firstRow, std::size_t endRow, std::uint8_t* to,
                          std::size_t toRowBytes, bool ignoreMask,
                          const imagelib::ChannelMap& map = imagelib::kSameChannels) const;
    // Makes the selected pixels transparent, rows split over all cores. No
    // undo and no redraw: callers register undo before and redraw after.
    void clearSelectedAreaInLayer(const IMBaseLayer::Pointer& layer);
    // The pixels of a cut out of a layer.
    struct CutPixels {
        // The layer's buffer as it was before the cut, untouched and no longer
        // the layer's: nothing writes into it again.
        ZVImageBuffer::Pointer formerPixels;
        // The copy of the selected rectangle, unmasked, and where it lies on
        // the canvas.
        ZVImageBuffer::Pointer content;
        platform::Rect contentRect;
    };
    // The clear of clearSelectedAreaInLayer written into a new buffer that
    // takes the place of the layer's, together with the copy of the selected
    // rectangle, in one pass that reads each row of the layer once: the former
    // buffer can then serve the undo step as it is. Null pixels, with the
    // layer as it was, when it is no bitmap, no selection meets it or there
    // is not enough memory.
    CutPixels cutSelectedAreaOfLayer(const IMBaseLayer::Pointer& layer);
    // One band of the clear: rows of `region` (relative to the intersection)
    // of the intersection in layer pixels, each byte p becoming
    // round(p × m / 255) with m the unselected weight of the mask.
    static void _clearRegion(const platform::Rect& region, std::uint8_t* layerBytes, std::size_t layerRowBytes,
                             const platform::Rect& localLayerIntersection, const std::uint8_t* mask,
                             const platform::Rect& maskGetRect);
    // The bands of the clear for the row count: (first row, row count) each,
    // one per processor, the last taking the remainder.
    static std::vector<std::pair<std::int64_t, std::int64_t>> _clearBands(std::int64_t rows, std::int64_t processors);
    // Layer-local: the whole layer without a selection, else the selection's
    // bounds inside the layer (the zero rectangle when they miss).
    platform::Rect selectedRectOfLayer(const IMBaseLayer::Pointer& layer) const;
    platform::Rect adjustmentAreaOfLayer(const IMBaseLayer::Pointer& layer) const { return selectedRectOfLayer(layer); }
    // The selection's mask over its own bounds, rows from the top.
    std::vector<std::uint8_t> selectionMaskForLayer(const IMBaseLayer::Pointer& layer) const;
    // Commits the layer's chain up to the placement (0: its own image with
    // the editors at placement 0) into its pixels over the rectangle, cut by
    // the editor's clipping mode, growing the layer as needed, then trims
    // it. With an undo name the old pixels of the rectangle are saved first.
    // Answers the canvas rectangle written, or the zero rectangle. A layer
    // that cannot grow (not enough memory) keeps its origin and pixels, no
    // undo step is registered and the person is told.
    platform::Rect renderLayer(const IMBaseLayer::Pointer& layer, const platform::Rect& renderRectInCanvas,
                               const QString& registerUndoWithName, std::int32_t finalImageReturnForPlacement = 0);
    ci::Image imageOfLayer(const IMBaseLayer::Pointer& layer);
    // An image over the holder's pixels at zoom 1, whose bytes are in the
    // colour space; kept under the key, so a later call with the key answers
    // the same image, until removeCacheForUUID drops it. Null without pixels.
    ci::Image layerPixelsHolderContainerCIImage(const std::shared_ptr<ZVLayerPixelsHolder>& holder,
                                                const QString& uuid, const ci::ColorSpace& colorSpace);
    // Drops the image kept under the key, here and in the renderer.
    void removeCacheForUUID(const QString& uuid);
    // Empties the renderer's cache and marks every layer dirty.
    void clearRendererCache();

    // Merging, flattening and hit testing.

    // The composite of the layers (and their descendants; none: all
    // layers) over the canvas, or over the union of their rectangles, in a
    // new holder; the rectangle it covers goes to resultRect. Null, with
    // the layers untouched, when there is not enough memory for its pixels:
    // callers give up and tell the person. The groups that hold the layers
    // show them even when hidden; a clipped layer is clipped by its base,
    // merged or not. intoGroup, the group the result is to go into: it and
    // its ancestors leave out their opacity, mask and blend mode, which act
    // on the result there.
    std::shared_ptr<ZVLayerPixelsHolder> pixelHolderOfMergedLayers(const LayerList& layers, bool cropToImage,
                                                                   platform::Rect* resultRect = nullptr,
                                                                   const std::shared_ptr<IMGroupLayer>& intoGroup = nullptr);
    // A new trimmed layer of the merged pixels named after the first layer;
    // null for no layers or without the memory for them. Not inserted
    // anywhere.
    std::shared_ptr<IMBitmapLayer> mergeLayers(const LayerList& layers, bool cropToImage = false,
                                               const std::shared_ptr<IMGroupLayer>& intoGroup = nullptr);
    // Every layer over the canvas with the resolution: red, green, blue,
    // alpha for printing; blue, green, red, alpha for saving. Null without
    // the memory for them.
    std::shared_ptr<ZVLayerPixelsHolder> flatHolderForPrintOperation();
    std::shared_ptr<ZVLayerPixelsHolder> pixelHolderForSaveOperation();
    // A transparent image of the canvas size, kept until the size changes.
    ci::Image transparentBackgroundImage();
    // The document thumbnail from the merged redraw, which the renderer
    // leaves empty: null.
    ci::Image CIImageForThumbnail();
    // "size" and "data" of the thumbnail; empty while there is none.
    QVariantMap ARGBThumbnailAndInfo();
    // The selection's mask as a grey image placed at the selection (Core
    // Image space); null without a selection.
    ci::Image ciSelectionMaskImageForLayer(const IMBaseLayer::Pointer& layer);
    bool isLayer(const IMBaseLayer::Pointer& layer, platform::Point underPoint,
                 std::int32_t withOpacityHigherOrEqualThan);
    LayerList layersAtPoint(platform::Point point, std::int32_t withOpacityHigherThan);
    IMBaseLayer::Pointer firstLayerUnderPoint(platform::Point point, std::int32_t withOpacityHigherThan);
    IMBaseLayer::Pointer realFirstLayerUnderPoint(platform::Point point, std::int32_t withOpacityHigherThan)
    {
        return firstLayerUnderPoint(point, withOpacityHigherThan);
    }
    bool shouldRenderClippingLayer(const IMBaseLayer::Pointer&) const { return true; }
    // The colour of the first layer at least half opaque under the point,
    // y counted up from the bottom of the canvas.
    std::optional<QColor> getNSColorOfPixelAt(platform::Point point);
    // The composite kept while a colour-picking adjustment palette is open.
    void saveMergedImage();
    ci::Image getMergedImage() const { return m_mergedImageForFilters; }
    void resetMergedImage();

    // The export image: one flattened image of the document, in red, green,
    // blue, alpha, that every save uses while the Export sheet is open, with
    // every layer and mask in memory and paging off meanwhile, so saves on the
    // size estimate's thread read layers without paging them in. Building and
    // destroying assert the main thread and do nothing elsewhere; building
    // again replaces the image.
    void export_generateExportWand();
    void export_destroyExportWand();
    // The export image, or none. Any thread: the sheet destroys it only while
    // no estimate runs.
    std::shared_ptr<ZVLayerPixelsHolder> _export_getExportWand() const;
    void p_export_restoreAllLayersFromFaultAndDisableAutoFaulting();
    void p_export_allowAllLayersToUseAutofaulting();

    // Quick mask and selection-mask conversion.

    // Nothing when the mode is already as asked. With update the selection
    // becomes the quick mask on the way in and the mask becomes the
    // selection on the way out.
    void setQuickMaskMode(bool on, bool update = true);
    void setCurrentMask(std::shared_ptr<IMMask> mask);
    // A new quick-mask layer of the selection as grey at the selection's
    // origin; a transparent canvas-sized one without a selection. The first
    // flag has no effect.
    std::shared_ptr<IMQuickMaskLayer> maskFromCurrentSelection(bool isQuickMask = true, bool clipToView = false);
    // The selection (clipped to the canvas when asked) as premultiplied
    // white at its coverage; its origin goes to maskOrigin. Null without a
    // selection.
    ZVImageBuffer::Pointer bufferFromCurrentSelectionClipToView(bool clipToView, platform::Point* maskOrigin = nullptr);
    void _convertSelectionToMask();
    void _convertMaskToSelection();
    // Replaces the selection by the mask: a layer mask over the whole canvas
    // by its edge type, a saved mask over its own rectangle.
    void makeSelectionFromMask(const std::shared_ptr<IMBitmapLayer>& mask, bool registerUndo = false);

private:
    void _checkForDirtyLayers();
    platform::UndoManager* documentUndoManager() const;
    void registerLayerChangeUndo(const IMLayerChangeUndoInfo& info);

    std::shared_ptr<IMRootLayer> m_rootLayer;
    MaskList m_masks;
    platform::Size m_cachedImageSize;
    std::shared_ptr<IMSelectionServices> m_selectionController;
    std::shared_ptr<IMMagickWandRenderer> m_renderer;
    std::map<QString, ci::Image> m_containerImages;
    IMMagickWandView* m_currentView = nullptr;
    std::shared_ptr<IMMagickWandColorSyncController> m_colorSyncController;
    ZVDocumentUndo* m_zvdoc = nullptr;
    platform::Size m_resolution;
    std::int32_t m_imageUnits = 0;
    bool m_flushingDisabled = false;
    platform::Point m_paintToolsLastPoint = noPoint;
    std::optional<std::type_index> m_paintToolLastPointClass;
    platform::Point m_clonePoint = noPoint;
    std::vector<float> m_lastBrushState;
    bool m_lastBrushStateValid = false;
    QVariantMap m_imageToolOptions;
    std::unique_ptr<ci::ImageAccumulator> m_drawingAccumulator;
    bool m_useNonTransparentBGforComposition = false;
    bool m_isPrintWand = false;
    mutable std::mutex m_bitmapDataLock;
    QByteArray m_bitmapData;
    mutable std::mutex m_ciImageRepLock;
    ci::Image m_ciImageRep;
    ci::Image m_lastRenderedImage;

    ci::Image m_transparentBackgroundImage;
    // Guards the capture, reset and replacement of the merged image.
    mutable std::mutex m_mergedImageLock;
    ci::Image m_mergedImageForFilters;

    std::shared_ptr<ZVLayerPixelsHolder> m_export_flatPixelsHolder;

    bool m_isQuickMaskMode = false;
    std::shared_ptr<IMMask> m_currentMask;
    std::unique_ptr<ZVUndoManager> m_quickMaskUndoManager;

    // Recorded undo calls hold it weakly and do nothing once the model is gone.
    std::shared_ptr<IMMagickWand*> m_lifetime = std::make_shared<IMMagickWand*>(this);
};
