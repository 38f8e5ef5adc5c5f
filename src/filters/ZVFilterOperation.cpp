/*
 * Runs a chain of ci filters on one bitmap layer, as a preview or as a committed step. Both work
 * through an editor attached to the layer: its context object holds the captured pixels, its
 * holder layer the filtered result, and blendFilterOfEditor mixes the two by the selection. A
 * successful preview leaves the editor attached for the next call; a commit captures again at full
 * size, renders the layer under the undo name and detaches the editor.
 */
#include "filters/ZVFilterOperation.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "ci/Geometry.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "filters/ZVFiltersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionServices.h"
#include "platform/Log.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"
#include "render/ZVView.h"

#include <QApplication>
#include <QVariantList>

#include <cmath>

namespace {

ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

// The busy cursor for as long as a commit renders.
class BusyCursor {
public:
    BusyCursor()
    {
        // Without a QApplication there is no cursor to set; m_set keeps the destructor from
        // undoing an override that was never made.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::BusyCursor), m_set = true;
    }
    ~BusyCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    // A copy would pop the override cursor a second time.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};

ci::Image capturedImageOf(const ZVLayerEditor::Pointer& editor)
{
    // The context object is untyped, so the cast holds only while what is stored there is a
    // ci::Image, as applyCoreImageFilters stores it.
    const auto* image = static_cast<const ci::Image*>(editor->contextObject().get());
    return image ? *image : ci::Image();
}

ci::Image scaled(const ci::Image& image, double factor)
{
    return image ? image.imageByApplyingTransform(ci::AffineTransform::scale(factor, factor)) : image;
}

} // namespace

ZVFilterOperation::ZVFilterOperation(ZVDocument* document, std::shared_ptr<IMBitmapLayer> layer,
                                     std::shared_ptr<void> delegate, ci::Image maskImage, bool enableLOD,
                                     bool isPerPixelOperation)
    : _document(document), _layer(std::move(layer)), _delegate(std::move(delegate)), _maskImage(std::move(maskImage)),
      _isPerPixelOperation(isPerPixelOperation)
{
    ZV_ASSERT(_document, "No document for filter operation.");
    ZV_ASSERT(_layer, "No layer for filter operation.");
    // Filters are looked up by name, ZVPreserveTransparencyFilter for one, so they are registered
    // before an apply can ask for them.
    registerZVClampColorsFilter();
    registerZVPreserveTransparencyFilter();
    registerZVSourceOverCompositing();
    registerZVOpacityFilter();
    if (enableLOD)
        _generateLOD();
}

void ZVFilterOperation::_generateLOD() { _lodLevel = levelOfDetailOf(_document); }

float ZVFilterOperation::levelOfDetailOf(ZVDocument* document)
{
    const auto* view = document ? dynamic_cast<const ZVView*>(document->magickWand().currentView()) : nullptr;
    const float zoom = view ? view->zoom() : 1.0f;
    // Rounded to hundredths, then kept between 0.05 and 1: zoom 0.333 gives 0.33, 2.0 gives 1 and
    // 0.01 gives 0.05. The lower bound also keeps the later division by the level finite.
    float level = float(std::round(double(zoom) * 100.0) / 100.0);
    if (level > 1.0f)
        level = 1.0f;
    if (level < 0.05f)
        level = 0.05f;
    return level;
}

ZVView* ZVFilterOperation::currentView() const
{
    return dynamic_cast<ZVView*>(_document->magickWand().currentView());
}

ZVRenderer* ZVFilterOperation::renderer() const
{
    return dynamic_cast<ZVRenderer*>(_document->magickWand().renderer());
}

QString ZVFilterOperation::undoString() const
{
    if (!_undoString.isEmpty())
        return _undoString;
    return ZVFiltersController::sharedInstance()->undoLastName();
}

// Writes at most one record per filter action: the flag is cleared at the end, so further calls
// return early until it is set again. An empty chain clears the flag but leaves the earlier record
// in place.
void ZVFilterOperation::writeLastFilterRecord(const FilterChain& filters) const
{
    ZVApplicationDelegate* delegate = applicationDelegate();
    if (!delegate || !delegate->isFilterInAction())
        return;
    if (!filters.empty()) {
        QVariantList copies;
        for (const FilterPointer& filter : filters) {
            // Copies keep the record apart from the running filters. A null filter is stored as
            // null, and the replay passes over it.
            FilterPointer copy = filter ? filter->copy() : nullptr;
            // The clouds' noise texture is made anew by whoever replays it.
            if (copy && copy->name() == QLatin1String("ZV_CIF_CMaster"))
                copy->setValue({}, QStringLiteral("inputTexture"));
            copies.append(QVariant::fromValue(copy));
        }
        QVariantMap record{{QStringLiteral("__filters"), copies}};
        // Composition details are recorded just for a chain of one ZVFooCIFilter. A key is left
        // out when there is nothing to record, and the replay tests for its presence.
        if (filters.size() == 1 && filters.front() && filters.front()->name() == QLatin1String("ZVFooCIFilter")) {
            if (hasQCinterface())
                record.insert(QStringLiteral("QC_hasInterface"), QStringLiteral("YES"));
            if (!QCID().isEmpty())
                record.insert(QStringLiteral("QC_compositionID"), QCID());
            if (!getQCParams().isEmpty())
                record.insert(QStringLiteral("QC_params"), getQCParams());
        }
        delegate->setLastFilterInfo(record);
    }
    delegate->setFilterInAction(false);
}

ci::Image ZVFilterOperation::blendFilterOfEditor(const ZVLayerEditor::Pointer& editor, const ci::Image&,
                                                 const ci::Image& editorImage, const ci::Image& selectionImage)
{
    if (!selectionImage || !editor)
        return editorImage;
    auto blend = ci::Filter::filterWithName(QStringLiteral("CIBlendWithMask"));
    if (!blend)
        return editorImage;
    // White in the mask shows the filtered image and black the captured one, so unselected pixels
    // keep their look; a mask value of 0.25 mixes one quarter filtered with three quarters
    // captured.
    blend->setValue(editorImage, QStringLiteral("inputImage"));
    blend->setValue(capturedImageOf(editor), QStringLiteral("inputBackgroundImage"));
    blend->setValue(selectionImage, QStringLiteral("inputMaskImage"));
    return blend->outputImage();
}

bool ZVFilterOperation::applyCoreImageFilters(const FilterChain& filters, bool previewOnly, bool ignoreAdjustmentArea)
{
    // Comes before the area check, so an action on an empty area still writes its record and
    // clears the flag.
    writeLastFilterRecord(filters);

    IMMagickWand& model = _document->magickWand();
    const platform::Rect area = model.adjustmentAreaOfLayer(_layer);
    if ((area.size.width <= 0 || area.size.height <= 0) && !ignoreAdjustmentArea)
        return false;
    const platform::Size workArea = area.size;

    // A hidden layer is made visible for the capture, and its own state is put back on each way
    // out below.
    const bool wasVisible = _layer->isVisible();
    _layer->setVisible(true);
    ZVRenderer* render = renderer();

    ZVLayerEditor::Pointer editor = _layer->layerEditor();
    // An editor left by an earlier preview is reused along with its capture, so a further preview
    // filters the original pixels again and does not pile up on the last result.
    if (!editor) {
        ci::Image captured;
        if (previewOnly && render) {
            render->_setForceCPUDataTransfer(_isQuartzComposerFilter);
            const ZVView* view = currentView();
            const float zoom = view ? view->zoom() : 1.0f;
            // With the per-pixel flag and a view, a preview captures just the visible part;
            // otherwise it takes the whole layer.
            const platform::Rect rect = _isPerPixelOperation && view
                                            ? view->flippedBaseVisibleRectFromVisibleRect(view->visibleRect())
                                            : _layer->layerRect();
            captured = render->imageForLayerVisibleRect(_layer, rect, zoom, 0);
            render->_setForceCPUDataTransfer(false);
        }
        auto holder = IMCIImageHolderLayer::create();
        editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
        editor->setPreserveTransparencyMode(2);
        editor->setContextObject(std::make_shared<ci::Image>(captured));
        editor->setLayer(holder);
        editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
        editor->setSelectionRenderMode(1);
        editor->setBlendingSelector(&ZVFilterOperation::blendFilterOfEditor, holder);
        editor->setLayerImageRenderingDisabled(true);
        IMSelectionServices* selection = model.selectionController();
        if (selection && selection->hasSelection())
            editor->setSelectionLayer(selection->selectionLayer());
        _layer->setLayerEditor(editor);
    }

    ci::Image input;
    if (previewOnly) {
        input = capturedImageOf(editor);
        // At level 0.5 the filters work on a half-size image, and the result is scaled by 1 / 0.5
        // = 2 further down.
        if (_lodLevel != 1.0f)
            input = scaled(input, _lodLevel);
    } else if (render) {
        render->_setForceCPUDataTransfer(_isQuartzComposerFilter);
        render->enableCPUDataTransfer();
        // The editor is taken off while the layer is captured, so a running preview does not get
        // into the input; it goes back on because the commit renders through it.
        _layer->setLayerEditor(nullptr);
        input = render->imageForLayerVisibleRect(_layer, _layer->layerRect(), 1.0f, 0);
        _layer->setLayerEditor(editor);
        render->disableCPUDataTransfer();
        // The blend's background has to match the input of this run, so an earlier preview's
        // capture is replaced.
        editor->setContextObject(std::make_shared<ci::Image>(input));
        render->_setForceCPUDataTransfer(false);
    }

    ci::Image result = input ? _actuallyPerformCIWithFilters(filters, input, workArea) : ci::Image();
    auto* holder = dynamic_cast<IMCIImageHolderLayer*>(editor->layer().get());
    // After a failed preview the holder shows the captured image again and the editor stays; after
    // a failed commit, or without a holder, the editor is removed.
    if (!result || !holder) {
        // No image: nothing to show or write; the layer stays as it was.
        if (previewOnly && holder)
            holder->setCIImage(capturedImageOf(editor));
        else
            _layer->setLayerEditor(nullptr);
        _layer->setVisible(wasVisible);
        return false;
    }

    // Done before scaling back, while result and input are still at the same scale.
    if (_layer->preserveTransparency() && !_ignoreLayerPreserveSettings) {
        auto preserve = ci::Filter::filterWithName(QStringLiteral("ZVPreserveTransparencyFilter"));
        preserve->setValue(result, QStringLiteral("inputImage"));
        preserve->setValue(input, QStringLiteral("inputOriginalImage"));
        result = preserve->outputImage();
    }
    if (previewOnly && _lodLevel != 1.0f)
        result = scaled(result, 1.0 / double(_lodLevel));
    holder->setCIImage(result);
    _layer->setVisible(wasVisible);
    if (previewOnly)
        return true;

    const platform::Size canvas = model.imageSize();
    const platform::Rect rect = platform::unionRect(_layer->layerRect(), {0, 0, canvas.width, canvas.height});
    {
        BusyCursor busy;
        // Rendered with the layer visible, as the capture was.
        _layer->setVisible(true);
        // The editor must still be attached here, since its holder carries the result; it is
        // detached only after the layer has been rendered.
        model.renderLayer(_layer, rect, undoString());
        _layer->setVisible(wasVisible);
    }
    _layer->setLayerEditor(nullptr);
    _renderingPreview = false;
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
        const IMLayerList layers{_layer};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
    return true;
}
