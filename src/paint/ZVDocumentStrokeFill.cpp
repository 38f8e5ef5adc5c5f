// Edit > Fill of one document: the mask, the live fill and the commit.

#include "paint/ZVDocumentStroke.h"

#include "ci/Filter.h"
#include "document/ZVDocument.h"
#include "filters/ZVFilterOperation.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVColor.h"
#include "paint/ZVFillController.h"
#include "paint/ZVFillFilter.h"
#include "platform/LocalizedString.h"

void ZVDocumentStroke::showFillPanel()
{
    // The document stays while its panel runs.
    const std::shared_ptr<platform::Document> keep = m_document.weak_from_this().lock();
    // The mask must exist before the panel runs, because the preview and the commit only read
    // m_maskImage and m_maskPoint; neither builds them.
    _prepareForFillOperationWithSelectedLayer();
    ZVFillController::sharedInstance().showPanelWithDelegate(shared_from_this());
}

ci::Image ZVDocumentStroke::generateTransparentCIImageWithWidth(float width, float height)
{
    // A constant-colour image has no bounds of its own, so the crop is what gives the mask its
    // finite extent.
    return ci::Image::imageWithColor(ci::Color::white()).imageByCroppingToRect(ci::Rect(0, 0, width, height));
}

// Both members are cleared first, so without a layer to edit the mask stays empty,
// fillFilterWithInfo returns null, and neither a preview nor a commit does anything.
void ZVDocumentStroke::_prepareForFillOperationWithSelectedLayer()
{
    m_maskPoint = {0, 0};
    m_maskImage = {};
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    if (!layer)
        return;
    IMMagickWand& model = m_document.magickWand();
    const IMSelectionServices* selection = model.selectionController();
    if (selection && selection->hasSelection()) {
        m_maskImage = model.ciSelectionMaskImageForLayer(layer);
        return;
    }
    const platform::Size canvas = model.imageSize();
    const platform::Rect layerRect = layer->layerRect();
    // Both comparisons are strict. On an 800 x 600 canvas a 400 x 300 layer gets a canvas-sized
    // mask at (0, 0), while an 800 x 100 layer, equal in width, goes on to the union.
    if (canvas.width > layerRect.size.width && canvas.height > layerRect.size.height) {
        m_maskImage = generateTransparentCIImageWithWidth(float(canvas.width), float(canvas.height));
        return;
    }
    // The union of layer and canvas, placed where the filter operation hands
    // the layer image to the fill: y up from the canvas's lower edge.
    const platform::Rect both = platform::unionRect(layerRect, {0, 0, canvas.width, canvas.height});
    m_maskImage = generateTransparentCIImageWithWidth(float(both.size.width), float(both.size.height));
    // With an 800 x 600 canvas and a 900 x 700 layer at (-50, -20), the union is the layer's
    // rectangle. Its lower edge lies 80 below the canvas's, so the mask's origin is (-50, -80).
    m_maskPoint = canvasRectToCoreImage(both, canvas.height).origin;
}

void ZVDocumentStroke::generateMaskImageFromCurrentLayer()
{
    m_maskImage = m_document.magickWand().ciSelectionMaskImageForLayer(ZVLayerEditor::bitmapLayerToEdit());
    // A cancelled fill leaves its mask origin behind, so it is reset here; an old offset would
    // shift the selection's mask.
    m_maskPoint = {0, 0};
}

// Missing entries fall back quietly: no colour gives black, no opacity gives 0. The panel's
// opacity is a percentage, so 40 becomes 0.4.
std::shared_ptr<ci::Filter> ZVDocumentStroke::fillFilterWithInfo(const QVariantMap& info,
                                                                 bool withPreserveTransparency) const
{
    const std::shared_ptr<ci::Filter> composite
        = IMMagickWand::ciFilterFromCompositeOp(info.value(QStringLiteral("compositeOp")).toInt());
    if (!m_maskImage || !composite)
        return nullptr;
    const std::shared_ptr<ci::Filter> fill = ZVFillFilter::filterWithName(QStringLiteral("ZVFillFilter"));
    fill->setValue(info.value(QStringLiteral("opacity")).toFloat() / 100.0f, QStringLiteral("fillOpacity"));
    fill->setValue(m_maskImage, QStringLiteral("inputMaskImage"));
    fill->setValue(float(m_maskPoint.x), QStringLiteral("originX"));
    fill->setValue(float(m_maskPoint.y), QStringLiteral("originY"));
    const ZVColor::Pointer color = info.value(QStringLiteral("color")).value<ZVColor::Pointer>();
    fill->setValue(color ? color->ciColorWithColorSpace(m_document.magickWand().workingColorSpace())
                         : ci::Color::black(),
                   QStringLiteral("fillColor"));
    fill->setValue(composite, QStringLiteral("compositeFilter"));
    // Only the preview passes the panel's box through the filter. The commit leaves this input
    // unset and uses the layer's own flag instead.
    if (withPreserveTransparency)
        fill->setValue(info.value(QStringLiteral("preserveTransparency")).toBool(),
                       QStringLiteral("preserveTransparency"));
    return fill;
}

void ZVDocumentStroke::fillApplyAction(const QVariantMap& info)
{
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    const std::shared_ptr<ci::Filter> fill = fillFilterWithInfo(info, true);
    if (!layer || !fill)
        return;
    // The filter runs on a copy made for previews, not on the layer being edited; without such a
    // copy nothing is shown.
    auto previewLayer = std::dynamic_pointer_cast<IMBitmapLayer>(layer->copyForPreviewOperation());
    if (!previewLayer)
        return;
    {
        ZVFilterOperation operation(&m_document, previewLayer, shared_from_this(), {});
        // The filter already carries the panel's box, so the operation is told to leave the
        // layer's own setting out of it.
        operation.setIgnoreLayerPreserveTransparencySetting(true);
        operation.applyCoreImageFilter(fill, true, true);
    }
    // The edited layer is remembered, not the copy, so that a cancel can clear the preview flag on
    // it.
    m_lastOperationLayer = layer;
    imageChanged();
}

void ZVDocumentStroke::fillOkAction(const QVariantMap& info)
{
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    const std::shared_ptr<ci::Filter> fill = fillFilterWithInfo(info, false);
    if (!layer || !fill)
        return;
    // The layer's flag is only borrowed: it takes the panel's value around the filter run and gets
    // this one back straight after.
    const bool layerPreserves = layer->preserveTransparency();
    {
        ZVFilterOperation operation(&m_document, layer, shared_from_this(), {});
        const QString actionName = info.value(QStringLiteral("actionName")).toString();
        operation.setUndoString(actionName.isEmpty() ? ZVLocalizedString("Fill") : actionName);
        layer->setPreserveTransparency(info.value(QStringLiteral("preserveTransparency")).toBool());
        operation.applyCoreImageFilter(fill, false, true);
        layer->setPreserveTransparency(layerPreserves);
    }
    layer->setHasFilterPreview(false);
    m_lastOperationLayer.reset();
    imageChanged();
    m_maskPoint = {0, 0};
}

void ZVDocumentStroke::fillCancelAction()
{
    // Empty when no preview was applied, or after a commit; a cancel then only reports the image
    // as changed.
    if (m_lastOperationLayer) {
        m_lastOperationLayer->setHasFilterPreview(false);
        m_lastOperationLayer.reset();
    }
    imageChanged();
}
