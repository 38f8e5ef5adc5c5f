#pragma once

// One run of a chain of configured engine filters on one layer: a live
// preview through a layer editor attached to the layer, or a commit into the
// layer's pixels with one undo step. Created per call and released when the
// call returns; what outlives it is the editor left on the layer by a
// preview, with the unfiltered image it captured, reused by the next preview.
//
//   ZVFilterOperation operation(document, layer, manager, mask, true);
//   blur->setValue(radius * operation.lodLevel(), "inputRadius");
//   operation.applyCoreImageFilter(blur, true);        // preview
//   ...
//   ZVFilterOperation commit(document, layer, manager, mask);
//   commit.applyCoreImageFilter(blur);                 // one undo step
//
// The first apply after an OK action armed the application delegate's
// filter-in-action flag writes the last-filter record: "__filters" holds
// copies of the chain as a QVariantList of FilterPointer values.

#include "ci/Filter.h"
#include "ci/Image.h"
#include "model/ZVLayerEditor.h"
#include "platform/Geometry.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class IMBitmapLayer;
class ZVDocument;
class ZVRenderer;
class ZVView;

class ZVFilterOperationDelegate {
public:
    virtual ~ZVFilterOperationDelegate() = default;
    // Kept for the delegates' interface: no operation reports progress.
    virtual void reachedProgress(std::int32_t percent) { (void)percent; }
    // The delegate as an operation takes it, not owned: a manager outlives
    // every operation it makes.
    std::shared_ptr<void> delegateHandle() { return std::shared_ptr<void>(std::shared_ptr<void>(), this); }
};

class ZVFilterOperation {
public:
    using FilterPointer = std::shared_ptr<ci::Filter>;
    using FilterChain = std::vector<FilterPointer>;

    // An extent wider or higher than this counts as unbounded.
    static constexpr double kCropLimit = 128000.0;

    // The document is not owned: it outlives the call that runs the operation.
    ZVFilterOperation(ZVDocument* document, std::shared_ptr<IMBitmapLayer> layer,
                      std::shared_ptr<void> delegate, ci::Image maskImage, bool enableLOD = false,
                      bool isPerPixelOperation = false);

    float lodLevel() const { return _lodLevel; }
    // The level of detail an operation with LOD takes from the document's canvas.
    static float levelOfDetailOf(ZVDocument* document);

    // Every form answers the worker's result; without previewOnly it commits.
    bool applyCoreImageFilter(const FilterPointer& filter, bool previewOnly = false, bool ignoreAdjustmentArea = false)
    {
        return applyCoreImageFilters(FilterChain{filter}, previewOnly, ignoreAdjustmentArea);
    }
    // NO when the selection misses the layer (unless told to ignore it) or
    // the chain makes no image; a commit then writes nothing.
    bool applyCoreImageFilters(const FilterChain& filters, bool previewOnly = false, bool ignoreAdjustmentArea = false);

    void setIsPerPixelOperation(bool perPixel) { _isPerPixelOperation = perPixel; }
    void setUndoString(const QString& name) { _undoString = name; }
    // The set name, else the title of the last filter opened from the menus.
    QString undoString() const;
    void setIgnoreLayerPreserveTransparencySetting(bool ignore) { _ignoreLayerPreserveSettings = ignore; }
    // Not owned in spirit: the caller keeps one per document size.
    void setTransparentBackgroundCache(const ci::Image& image) { _transparentBackgroundCache = image; }
    void setQCID(const QString& identifier)
    {
        if (identifier != _QCCompositionID)
            _QCCompositionID = identifier;
    }
    const QString& QCID() const { return _QCCompositionID; }
    void setQChasInterface(bool hasInterface) { _QCwithInterface = hasInterface; }
    bool hasQCinterface() const { return _QCwithInterface; }
    void setRenderingPreview(bool preview) { _renderingPreview = preview; }
    void setQCParams(const QVariantMap& params)
    {
        if (params != _qccparams)
            _qccparams = params;
    }
    const QVariantMap& getQCParams() const { return _qccparams; }
    void setIsQuartzComposerFilter(bool isComposition) { _isQuartzComposerFilter = isComposition; }
    bool isQuartzComposerFilter() const { return _isQuartzComposerFilter; }

    // The layer editor's blending callback: the filtered image blended over
    // the captured one through the selection image; unchanged without one.
    static ci::Image blendFilterOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image& originalImage,
                                         const ci::Image& editorImage, const ci::Image& selectionImage);

    // The chain evaluation (ZVFilterOperationChain.cpp).
    ci::Image _actuallyPerformCIWithFilters(const FilterChain& filters, const ci::Image& inputImage,
                                            platform::Size workAreaSize);
    // All pixels transparent black: a constant colour cut to the size.
    static ci::Image generateTransparentCIImageWithWidth(float width, float height);
    static ci::Image getTransparentCIImageWithSize(platform::Size size)
    {
        return generateTransparentCIImageWithWidth(float(size.width), float(size.height));
    }
    // Bars of the red, green and blue counts of a histogram row, n × 100.
    static ci::Image histoImageFromCI(const ci::Image& histogram);
    // The layer's finished image, unselected pixels transparent with a mask.
    ci::Image layerCIImageForHist();
    static bool shouldCropExtent(const platform::Rect& extent)
    {
        return extent.size.width > kCropLimit || extent.size.height > kCropLimit;
    }

    // A "CICrop" whose rectangle prints as the text ("[0 0 0 0]", "[-2 -2 -2 -2]").
    static bool isPlaceholderCrop(const ci::Filter& filter, const QString& text);

private:
    void _generateLOD();
    void writeLastFilterRecord(const FilterChain& filters) const;
    ZVView* currentView() const;
    ZVRenderer* renderer() const;
    // The union of the layer and the canvas, in engine coordinates.
    platform::Rect canvasUnion() const;
    ci::Image cropToCanvasUnion(const ci::Image& image) const;

    ZVDocument* _document;
    std::shared_ptr<IMBitmapLayer> _layer;
    std::shared_ptr<void> _delegate;
    ci::Image _maskImage;
    bool _pageCurl = false;
    QString _QCCompositionID;
    bool _QCwithInterface = false;
    bool _renderingPreview = true;
    QVariantMap _qccparams;
    QString _undoString;
    ci::Image _transparentBackgroundCache;
    bool _isPerPixelOperation = false;
    float _lodLevel = 1.0f;
    bool _isQuartzComposerFilter = false;
    bool _ignoreLayerPreserveSettings = false;
};

Q_DECLARE_METATYPE(ZVFilterOperation::FilterPointer)
