// The live preview of a transform: one layer editor per layer, kept across
// updates, whose filter is swapped at every update; the selected part of a
// layer split from the rest once per operation; the selection rebuilt from
// a transformed copy of its layer; and the convexity guard of the
// perspective kinds.

// oneTBB first: Qt's emit macro clashes with its headers.
#include <tbb/parallel_for.h>

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"
#include "ci/Vector.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVApplySelectionMaskFilter.h"
#include "model/ZVImageBuffer.h"
#include "model/IMCIHelpers.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVDrawWindowController.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using platform::Point;

// Turned counter-clockwise about the origin; an angle of exactly 0 leaves it.
Point rotated(Point v, double degrees)
{
    if (degrees == 0)
        return v;
    const double r = degrees * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    // With y up, (1, 0) turned by 90 degrees becomes (0, 1), up to rounding. Callers pass the
    // negated angle to place corners and the plain one to undo that.
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// To the nearest whole pixel in single precision, halves away from zero.
Point roundedToPixel(Point p) { return {std::round(float(p.x)), std::round(float(p.y))}; }

Point pointOf(const QVariant& value) { return Point::fromQPointF(value.toPointF()); }

bool flagOf(const QVariantMap& info, const QString& key, bool absent = false)
{
    // A missing key gives the default, so an empty info map asks for an ordinary preview step: no
    // cache clearing and no final rendering.
    return info.contains(key) ? info.value(key).toBool() : absent;
}

ci::Image sourceOver(const ci::Image& image, const ci::Image& background)
{
    return outputOfFilter("CISourceOverCompositing", {{"inputImage", image}, {"inputBackgroundImage", background}});
}

// The selection of the view's document, when the view has one.
IMSelectionServices* selectionOf(IMMagickWand* model) { return model ? model->selectionController() : nullptr; }

// Which side of the line through U and V a point lies: positive above (or
// right of a vertical line), negative below (left), 0 on it. Exact, and
// without cross products.
double sideOfLine(Point u, Point v, Point q)
{
    if (u.x == v.x)
        return q.x - u.x;
    if (u.y == v.y)
        return q.y - u.y;
    // The vertical case is gone by now, so the slope exists. For U (0, 0), V (2, 2) and Q (1, 3),
    // m is 1 and the result 2: Q lies above the line.
    const double m = (v.y - u.y) / (v.x - u.x);
    return (q.y - m * q.x) - (u.y - m * u.x);
}

// A strictly on the reference point's side (same) or strictly on the other
// side; a reference point on the line counts as on the upper side.
bool strictlyOnSide(double reference, double a, bool same)
{
    const bool referenceUp = reference >= 0;
    // A value of 0 fails both comparisons, so a point on the line is on neither side. The
    // convexity guard thereby refuses three corners in a row.
    return same == referenceUp ? a > 0 : a < 0;
}

// Each editable layer of the operation's info with its info and its size at
// the start; a layer with nothing inside the selection's box stays as it is.
template <class F>
void forEachLayerToPlace(const ZVTransformOperation& operation, F placeLayer)
{
    const QVariantMap layersInfo = operation.transformInfo().value(ZVTransformOperation::OriginalLayersInfoKey).toMap();
    for (const QVariant& entry : layersInfo) {
        const QVariantMap layerInfo = entry.toMap();
        const auto layer = layerInfo.value(ZVTransformOperation::LayerInfoLayerKey).value<IMBaseLayer::Pointer>();
        const QSizeF size = layerInfo.value(ZVTransformOperation::LayerInfoSizeKey).toSizeF();
        // The size test also protects the callers, which divide by the layer's width and height.
        if (layer && layer->isEditableLayer() && size.width() > 0 && size.height() > 0)
            placeLayer(layer, layerInfo, size);
    }
}

// The part of the canvas the view shows, in canvas pixels (y down), with a
// pixel more on each side for the view's resampling.
platform::Rect shownCanvasRect(const ZVView& view)
{
    // The negative inset enlarges the rectangle. Clipping to the canvas comes afterwards, so the
    // extra pixel does not reach past its edges.
    const platform::Rect shown = platform::insetRect(view.flippedBaseVisibleRectFromVisibleRect(view.visibleRect()), -1, -1);
    return platform::integralRect(platform::intersectionRect(shown, {{0, 0}, view.baseSize()}));
}

// A preview step's selection: between steps only its outline shows, so the
// transformed copy is rendered at the view's level of detail over the part
// of the canvas shown, and each of its pixels stands for the block of canvas
// pixels it covers. The final step renders it whole (the commit's path).
void previewSelection(ZVView& view, ZVSelectionController& selection, const std::shared_ptr<IMSelectionLayer>& copy,
                      const platform::Rect& renderInRect, platform::Rect& shown)
{
    // Written before the early return, so that selectionPreviewFollowsView can compare against it
    // even when nothing of the selection was in view.
    shown = shownCanvasRect(view);
    const platform::Rect rect = platform::integralRect(platform::intersectionRect(renderInRect, shown));
    // The transformed selection lies outside the view: an empty bitmap replaces the one from the
    // previous step, which would otherwise remain.
    if (platform::isEmptyRect(rect)) {
        selection._selectBitmap({}, platform::zeroRect, ZVSelectionController::kModeNew);
        return;
    }
    ZVRenderer& renderer = *view.renderer();
    // Zoomed in, nothing is gained beyond canvas resolution, so a zoom of 4 gives 1, while 0.25
    // stays 0.25. The lower limit keeps the factor above 0.
    const double lod = std::clamp(double(view.zoom()), 0.001, 1.0);
    const double height = view.baseSize().height;
    copy->setVisible(true);
    // Paired with doneRenderingToPixels() below; a new early return in between would skip that
    // call.
    renderer.prepareForRenderingToPixels();
    const ci::Image image = renderer.imageForLayerVisibleRect(copy, canvasRectToCoreImage(rect, height), float(lod),
                                                              ZVRenderer::kFinishedImagePlacement);
    const std::size_t width = std::size_t(rect.size.width), rows = std::size_t(rect.size.height);
    std::vector<std::uint8_t> map;
    if (!image) {
        map.assign(width * rows, 0);
    } else {
        // The rectangle's corner moved to the origin, then reduced; each canvas
        // pixel reads the reduced pixel under its centre.
        const ci::Rect corner = canvasRectToCoreImage(rect, height);
        // Rounded up so that a partly covered pixel at the edge has its place: 801 canvas pixels
        // at 0.25 make 200.25, hence 201. At least one pixel remains, however small the rectangle.
        const std::size_t w = std::max<std::size_t>(1, std::size_t(std::ceil(double(width) * lod))),
                          h = std::max<std::size_t>(1, std::size_t(std::ceil(double(rows) * lod)));
        const ci::Image reduced = image.imageByApplyingTransform(
            ci::AffineTransform::translation(-corner.origin.x, -corner.origin.y).scaledBy(lod, lod));
        std::vector<std::uint8_t> pixels(w * h * 4);
        safeRender(IMCIRenderingContext(), reduced, pixels.data(), w * 4, {0, 0, double(w), double(h)},
                   ci::PixelFormat::BGRA8, {});
        map = ZVTransformController::_expandedPreviewMask(pixels.data(), w, h, width, rows, lod);
    }
    renderer.doneRenderingToPixels();
    // The bitmap covers just the visible part of the canvas, which is enough for an outline but
    // not for a final result.
    selection._selectBitmap(map, rect, ZVSelectionController::kModeNew);
}

} // namespace

std::vector<std::uint8_t> ZVTransformController::_expandedPreviewMask(const std::uint8_t* pixels, std::size_t w,
                                                                      std::size_t h, std::size_t width,
                                                                      std::size_t rows, double lod)
{
    // Starts as zeros, so a missing render or an empty size yields a map with nothing selected.
    std::vector<std::uint8_t> map(width * rows);
    if (!pixels || w == 0 || h == 0 || width == 0 || rows == 0)
        return map;
    // At a factor of 0.25, the centres of columns 0 to 3 give 0.125 to 0.875 and read reduced
    // column 0; column 4 gives 1.125 and reads 1. The limit to count - 1 keeps rounding at the far
    // edge inside the buffer.
    const auto reducedIndex = [lod](double centre, std::size_t count) {
        return std::min(count - 1, std::size_t(std::max(0.0, std::floor(centre * lod))));
    };
    std::vector<std::size_t> columns(width);
    for (std::size_t x = 0; x < width; ++x)
        columns[x] = reducedIndex(double(x) + 0.5, w);
    // Rows run top first; the render's y runs up from the rectangle's
    // bottom. The canvas rows over one reduced row are alike: the first of
    // each run is read from the render and copied to the others.
    std::vector<std::size_t> runStarts, runSources;
    for (std::size_t y = 0; y < rows; ++y) {
        // With 8 rows at 0.25, row 0 has its centre 7.5 above the bottom and reads reduced row 1;
        // from row 4, at 3.5, it is row 0. The runs then start at 0 and 4.
        const std::size_t up = reducedIndex(double(rows - y) - 0.5, h);
        // The index can only fall as y grows, so equal values are neighbours and comparing with
        // the last one finds each run.
        if (runSources.empty() || runSources.back() != up) {
            runStarts.push_back(y);
            runSources.push_back(up);
        }
    }
    // An end mark, so the last run also finds its end at run + 1.
    runStarts.push_back(rows);
    // The runs cover separate rows of the map and the render is just read, so the tasks need no
    // locking.
    tbb::parallel_for(std::size_t(0), runSources.size(), [&](std::size_t run) {
        // The index counts rows from the bottom but the buffer starts with the top row: with h of
        // 2, index 1 is buffer row 0. The 3 selects the alpha byte of a BGRA pixel.
        const std::uint8_t* source = pixels + (h - 1 - runSources[run]) * w * 4 + 3;
        std::uint8_t* first = map.data() + runStarts[run] * width;
        for (std::size_t x = 0; x < width; ++x)
            first[x] = source[columns[x] * 4];
        for (std::size_t y = runStarts[run] + 1; y < runStarts[run + 1]; ++y)
            std::memcpy(map.data() + y * width, first, width);
    });
    return map;
}

void ZVTransformController::updateActiveOperationTransformWithInfo(const QVariantMap& info)
{
    if (!m_activeOperation)
        return;
    // Done before the update, so that the update starts without the old images.
    if (flagOf(info, ForceCacheClearKey))
        m_activeOperation->_clearSelectionImagesCache();
    // The kind is told by the interface: an operation that can report width, height and angle
    // takes the affine path, any other the four-corner path.
    if (dynamic_cast<ZVTransformAffineInfoProtocol*>(m_activeOperation.get()))
        updateAffineTransformWithInfo(info);
    else
        updatePerspectiveTransformWithInfo(info);
}

void ZVTransformController::updateAffineTransformWithInfo(const QVariantMap& info)
{
    // An own reference keeps the operation alive to the end of the update, even if a call made on
    // the way replaces the active one.
    const std::shared_ptr<ZVTransformOperation> operation = m_activeOperation;
    const auto* affine = dynamic_cast<const ZVTransformAffineInfoProtocol*>(operation.get());
    if (!affine)
        return;
    registerTransformFilters();
    const bool forceCacheClear = flagOf(info, ForceCacheClearKey);
    const bool forOK = flagOf(info, ForceOKrenderingKey);
    // The same point type goes to finishUpdate, so the area rendered for the selection belongs to
    // the points used here.
    const int pointType = operation->mouseIsDowned() ? 2 : 1;
    const ZVTransformOperation::Points P = operation->copyControliPointsOfType(pointType);
    const double W = affine->currentWidth(), H = affine->currentHeight(), theta = affine->currentAngle();
    const platform::Rect B =
        platform::Rect::fromQRectF(operation->transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF());
    // Scale against the box at the start: from 200 wide to 100 gives 0.5, and a mirrored width of
    // -100 gives -0.5.
    const double sx = W / B.size.width, sy = H / B.size.height;
    // Values first, then the fields that read them. The last argument leaves the ignore flags in
    // force, so the control in use is not overwritten.
    _free_recalculateDisplayValues(W, H, theta, true, true, true);
    _free_updateControlPanelFields(true, true, true, false);

    std::shared_ptr<IMSelectionLayer> selectionCopy;
    forEachLayerToPlace(*operation, [&](const IMBaseLayer::Pointer& layer, const QVariantMap& layerInfo, QSizeF S) {
        // Offsets from a corner of the box to the same corner of the layer. They let a layer
        // larger or smaller than the box follow the box's control points.
        const Point DLB = pointOf(layerInfo.value(ZVTransformOperation::LayerInfoDvectorLBKey));
        const Point DLT = pointOf(layerInfo.value(ZVTransformOperation::LayerInfoDvectorLTKey));
        const Point DRB = pointOf(layerInfo.value(ZVTransformOperation::LayerInfoDvectorRBKey));
        const auto corner = [&](Point place, Point d) {
            // The offset is scaled along the box's own axes before it is turned; in the other
            // order, unequal scales would skew it. With sx 0.5 and no angle, an offset of (-10, 0)
            // becomes (-5, 0).
            const Point offset = rotated({d.x * sx, d.y * sy}, -theta);
            return roundedToPixel({place.x + offset.x, place.y + offset.y});
        };
        // Control points 0, 2 and 6 are bottom left, top left and bottom right. Three corners fix
        // an affine placement, so the fourth is not needed.
        const Point LB = corner(P[0], DLB), LT = corner(P[2], DLT), RB = corner(P[6], DRB);
        // Turning the rounded corners back lays the edges along the axes, where width and height
        // are plain differences. They include the rounding, so the scale matches the whole-pixel
        // corners.
        const Point LBr = rotated(LB, theta), LTr = rotated(LT, theta), RBr = rotated(RB, theta);
        const double w = RBr.x - LBr.x, h = LTr.y - LBr.y;
        // The sign carries the mirroring: a layer 400 wide with w of -200 gets fx of -0.5.
        const double fx = w / S.width(), fy = h / S.height();
        // Under mirroring, the layer extends to the other side of its left bottom corner. With w
        // of -200, h positive and no angle, o is (-200, 0), and the crop rectangle below starts at
        // x -200 with width 200.
        const Point o = rotated({fx < 0 ? w : 0, fy < 0 ? h : 0}, -theta);

        std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName("ZV_CIF_TransformAffine");
        filter->setValue(double(viewZoom()), "inputDownsampleRatio");
        filter->setValue(ci::Vector(fx, fy, theta, forOK ? 1 : 0), "inputParams");
        filter->setValue(ci::Vector(LB.x + o.x, LB.y + o.y), "inputOriginPoint");
        filter->setValue(ci::Vector(std::min(w, 0.0), std::min(h, 0.0), std::abs(w), std::abs(h)),
                         "inputRoundedCropRect");
        // Tested for null because ordinary layers return none, and one coming after the selection
        // layer must not erase the copy.
        if (auto copy = handFilterToLayer(layer, std::move(filter), true, forceCacheClear))
            selectionCopy = std::move(copy);
    });
    finishUpdate(selectionCopy, pointType, forceCacheClear, forOK);
}

void ZVTransformController::updatePerspectiveTransformWithInfo(const QVariantMap& info)
{
    const std::shared_ptr<ZVTransformOperation> operation = m_activeOperation;
    if (!operation)
        return;
    registerTransformFilters();
    const bool forceCacheClear = flagOf(info, ForceCacheClearKey);
    const bool forOK = flagOf(info, ForceOKrenderingKey);
    const int pointType = operation->mouseIsDowned() ? 2 : 1;
    const ZVTransformOperation::Points points = operation->copyControliPointsOfType(pointType);

    std::shared_ptr<IMSelectionLayer> selectionCopy;
    forEachLayerToPlace(*operation, [&](const IMBaseLayer::Pointer& layer, const QVariantMap&, QSizeF) {
        // A shape that is not convex does not replace the kept points, so the preview stays at the
        // last valid shape until the corners form one again.
        if (_isPerspectiveTransformValidForControlPoints(points))
            m_perspectiveTransformLastValidPoints = points;
        const ZVTransformOperation::Points& kept = m_perspectiveTransformLastValidPoints;
        std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName("ZV_CIF_TransformPerspective");
        filter->setValue(double(viewZoom()), "inputDownsampleRatio");
        filter->setValue(forOK ? 1.0 : 0.0, "inputPreviewTag");
        // Corners have the even indices, going round from bottom left; the odd points are not used
        // for the filter.
        filter->setValue(ci::Vector::fromPoint(kept[0]), "inputBottomLeft");
        filter->setValue(ci::Vector::fromPoint(kept[2]), "inputTopLeft");
        filter->setValue(ci::Vector::fromPoint(kept[4]), "inputTopRight");
        filter->setValue(ci::Vector::fromPoint(kept[6]), "inputBottomRight");
        if (auto copy = handFilterToLayer(layer, std::move(filter), false, forceCacheClear))
            selectionCopy = std::move(copy);
    });
    finishUpdate(selectionCopy, pointType, forceCacheClear, forOK);
}

std::shared_ptr<IMSelectionLayer> ZVTransformController::handFilterToLayer(const IMBaseLayer::Pointer& layer,
                                                                           std::shared_ptr<ci::Filter> filter,
                                                                           bool affine, bool forceCacheClear)
{
    // The real selection layer never carries the editor: a fresh copy of
    // it is transformed at every update.
    std::shared_ptr<IMSelectionLayer> selectionCopy;
    IMBaseLayer::Pointer target = layer;
    if (layer->isSelectionLayer()) {
        SelectionPreviewCopy& kept = m_selectionPreviewCopy;
        // The copy is made once per operation and source layer and reused by the updates that
        // follow. An expired reference locks to null and cannot match the live layer, which forces
        // a new copy.
        if (!kept.copy || kept.source.lock() != layer || kept.operation.lock() != m_activeOperation)
            kept = {m_activeOperation, layer, std::dynamic_pointer_cast<IMSelectionLayer>(layer->copy())};
        selectionCopy = kept.copy;
        target = selectionCopy;
    }
    const auto editable = std::dynamic_pointer_cast<IMEditableLayer>(target);
    if (!editable)
        return selectionCopy;
    // An editor already in place keeps its callbacks and modes and just gets the new filter; these
    // settings are therefore fixed when it is created.
    if (const ZVLayerEditor::Pointer& editor = editable->layerEditor())
        editor->setFilter(std::move(filter));
    else
        editable->setLayerEditor(newEditor(target, std::move(filter), affine));
    // Marks the layer that carries the editor, which for a selection is the copy and not the real
    // layer.
    if (forceCacheClear)
        target->setDirty(true);
    return selectionCopy;
}

ZVLayerEditor::Pointer ZVTransformController::newEditor(const IMBaseLayer::Pointer& layer,
                                                        std::shared_ptr<ci::Filter> filter, bool affine)
{
    const ZVLayerEditor::Pointer editor = ZVLayerEditor::layerEditorWithFilter(std::move(filter), 0);
    // Affine editors ignore the layer's own preserve-transparency setting.
    if (affine)
        editor->setPreserveTransparencyMode(2);
    editor->setClippingMode(ZVLayerEditor::kNoClipping);
    // The callbacks hold this shared handle and not the controller. Once the pointer inside is
    // null they hand back their input, so an editor may outlive the controller.
    const Self self = m_self;
    editor->setSourceROISelector(
        [self](const std::shared_ptr<IMBitmapLayer>& l, const platform::Rect& rect) {
            return *self ? (*self)->roiForTransformLayer(l, rect) : rect;
        },
        self);
    editor->setSelectionRenderMode(1);

    IMSelectionServices* selection = selectionOf(magickWand());
    // The selection layer itself is transformed whole; cutting it by its own selection would make
    // no sense.
    const bool split = selection && selection->hasSelection() && !layer->isSelectionLayer();
    const bool mask = layer->isMaskLayer();
    // Without a split, an affine editor can do with its filter alone. Perspective editors need the
    // blending callback in any case, since it lays the image over the transparent one first.
    if (affine && !split)
        return editor;
    // Mask and kind are captured here, so they are settled for the editor's lifetime. The edited
    // image is passed on, but the methods ignore it and run the filter themselves on the part to
    // be moved.
    editor->setBlendingSelector(
        [self, mask, affine](const ZVLayerEditor::Pointer& e, const ci::Image& original, const ci::Image& edited,
                             const ci::Image& selectionImage) {
            ZVTransformController* c = *self;
            if (!c)
                return original;
            if (affine)
                return mask ? c->blendTransformLayerMaskOfEditor(e, original, edited, selectionImage)
                            : c->blendTransformLayerOfEditor(e, original, edited, selectionImage);
            return mask ? c->perspectiveBlendTransformLayerMaskOfEditor(e, original, edited, selectionImage)
                        : c->perspectiveBlendTransformLayerOfEditor(e, original, edited, selectionImage);
        },
        self);
    editor->setSelectionROISelector(
        [self](const std::shared_ptr<IMSelectionLayer>& l, const platform::Rect& rect) {
            return *self ? (*self)->roiForTransformSelectionLayer(l, rect) : rect;
        },
        self);
    // Null when there is nothing to split; blendSelected transforms the whole image when it
    // receives no selection image.
    editor->setSelectionLayer(split ? selection->selectionLayer() : nullptr);
    return editor;
}

void ZVTransformController::finishUpdate(const std::shared_ptr<IMSelectionLayer>& selectionCopy, int pointType,
                                         bool forceCacheClear, bool forOK)
{
    if (selectionCopy && m_activeOperation) {
        // The union takes in both the transformed box and the rectangle the copy has now, so
        // neither falls outside the rendered area.
        const platform::Rect R = platform::unionRect(m_activeOperation->_boundingRectForControlPointsType(pointType, true),
                                                     selectionCopy->layerRect());
        auto* selection = dynamic_cast<ZVSelectionController*>(selectionOf(magickWand()));
        // The reduced preview needs a view with a renderer; without one, a preview step also takes
        // the full path.
        if (forOK || !m_view || !selection || !m_view->renderer()) {
            // The render writes the transformed selection into the copy.
            m_selectionPreviewCopy = {};
            // The caller's pointer keeps the copy alive although the kept one was just dropped.
            // The next update then copies the selection layer afresh.
            _renderAndUpdateSelectionLayer(selectionCopy, R, false);
        } else
            previewSelection(*m_view, *selection, selectionCopy, R, m_selectionPreviewCopy.shown);
        if (forceCacheClear && selection && selection->_selectionLayerExists())
            selection->selectionLayer()->setDirty(true);
    }
    // Reached without a selection too: the new filters show up once the window hears that the
    // image has changed.
    if (ZVDrawWindowController* window = windowController())
        window->imageChanged(this);
}

void ZVTransformController::selectionPreviewFollowsView()
{
    SelectionPreviewCopy& kept = m_selectionPreviewCopy;
    // The kept copy must belong to the active operation; one left from an earlier operation is not
    // followed.
    if (!m_view || !kept.copy || !m_activeOperation || kept.operation.lock() != m_activeOperation)
        return;
    const platform::Rect shown = shownCanvasRect(*m_view);
    // Zooming in or scrolling inside the area already rendered needs no new outline; an update is
    // due when the view shows canvas beyond it.
    if (platform::isEmptyRect(shown) || platform::containsRect(kept.shown, shown))
        return;
    // Once: the view may draw again before the update runs.
    kept.shown = shown;
    // The view as context cancels the timer if the view goes away, and the handle covers the
    // controller. The operation is tested again because it may have ended before the timer fires.
    QTimer::singleShot(0, m_view.data(), [self = m_self] {
        if (ZVTransformController* controller = *self; controller && controller->m_activeOperation)
            controller->updateActiveOperationTransformWithInfo({});
    });
}

// The callbacks the renderer calls.

platform::Rect ZVTransformController::roiForTransformLayer(const std::shared_ptr<IMBitmapLayer>& layer,
                                                           const platform::Rect& rect) const
{
    // The whole layer whatever rectangle is asked for, because a transformed pixel can come from
    // any place in the source.
    return layer ? layer->layerRect() : rect;
}

platform::Rect ZVTransformController::roiForTransformSelectionLayer(const std::shared_ptr<IMSelectionLayer>& layer,
                                                                    const platform::Rect& rect) const
{
    return layer ? layer->layerRect() : rect;
}

ci::Image ZVTransformController::blendTransformLayerOfEditor(const ZVLayerEditor::Pointer& editor,
                                                             const ci::Image& originalImage, const ci::Image&,
                                                             const ci::Image& selectionImage)
{
    return blendSelected(originalImage, selectionImage, false, editor, false);
}

ci::Image ZVTransformController::blendTransformLayerMaskOfEditor(const ZVLayerEditor::Pointer& editor,
                                                                 const ci::Image& originalImage, const ci::Image&,
                                                                 const ci::Image& selectionImage)
{
    return blendSelected(originalImage, selectionImage, true, editor, false);
}

ci::Image ZVTransformController::perspectiveBlendTransformLayerOfEditor(const ZVLayerEditor::Pointer& editor,
                                                                        const ci::Image& originalImage,
                                                                        const ci::Image&,
                                                                        const ci::Image& selectionImage)
{
    return blendSelected(originalImage, selectionImage, false, editor, true);
}

ci::Image ZVTransformController::perspectiveBlendTransformLayerMaskOfEditor(const ZVLayerEditor::Pointer& editor,
                                                                            const ci::Image& originalImage,
                                                                            const ci::Image&,
                                                                            const ci::Image& selectionImage)
{
    return blendSelected(originalImage, selectionImage, true, editor, true);
}

ci::Image ZVTransformController::blendSelected(const ci::Image& originalImage, const ci::Image& selectionImage,
                                               bool mask, const ZVLayerEditor::Pointer& editor, bool perspective)
{
    // Both kinds share the split below and differ just in how the part to be moved is transformed.
    const auto transform = [&](const ci::Image& image, const ci::Image& background) {
        return perspective ? _perspective_transformImage(image, background, editor)
                           : _transformImage(image, background, editor);
    };
    // With no selection the image moves as a whole, and there is no remainder to lay beneath it.
    if (!m_activeOperation || !selectionImage || !originalImage)
        return transform(originalImage, {});
    // One split per operation: a transform with a selection moves one layer at most.
    QVariantMap& info = m_activeOperation->transformInfo();
    const QString& transformKey = mask ? ZVTransformOperation::SelectionLayerMaskTransformImageKey
                                       : ZVTransformOperation::SelectionLayerTransformImageKey;
    const QString& backgroundKey = mask ? ZVTransformOperation::SelectionLayerMaskBackgroundImageKey
                                        : ZVTransformOperation::SelectionLayerBackgroundImageKey;
    // Later calls skip the split and use the stored pair, even if they bring another original
    // image; the mask has keys of its own, so layer and mask do not mix.
    if (!info.contains(transformKey)) {
        ZVApplySelectionMaskFilter::registerFilter();
        ci::Image selected = outputOfFilter("ZVApplySelectionMaskFilter",
                                            {{"inputImage", originalImage}, {"inputMaskImage", selectionImage}});
        // Cut to the selection's extent, which the masked image keeps to
        // already but for a fractional edge: an uncut image lets a view that
        // zooms out read the layer reduced.
        if (!platform::containsRect(selectionImage.extent(), selected.extent()))
            selected = outputOfFilter(
                "CICrop", {{"inputImage", selected}, {"inputRectangle", ci::Vector::fromRect(selectionImage.extent())}});
        // The layer with the selected part taken out. It stays in place while the selected part
        // moves over it.
        const ci::Image background = outputOfFilter(
            "ZV_CIF_ApplyInvertedSelectionMask", {{"inputImage", originalImage}, {"inputMaskImage", selectionImage}});
        info.insert(transformKey, QVariant::fromValue(selected));
        info.insert(backgroundKey, QVariant::fromValue(background));
    }
    return transform(info.value(transformKey).value<ci::Image>(), info.value(backgroundKey).value<ci::Image>());
}

ci::Image ZVTransformController::_transformImage(const ci::Image& image, const ci::Image& backgroundImage,
                                                 const ZVLayerEditor::Pointer& editor) const
{
    // Without a filter the image is returned as it came, without the background.
    if (!editor || !editor->filter())
        return image;
    // Set at every call, because the filter is exchanged with each update and a new one has no
    // image yet.
    editor->filter()->setValue(image, "inputImage");
    const ci::Image output = editor->filter()->outputImage();
    return backgroundImage ? sourceOver(output, backgroundImage) : output;
}

ci::Image ZVTransformController::_perspective_transformImage(const ci::Image& image, const ci::Image& backgroundImage,
                                                             const ZVLayerEditor::Pointer& editor) const
{
    // Over the transparent image the filter maps that image's extent, not the layer's own.
    ci::Image input = image;
    // Laying the image over the transparent one widens its extent without changing how it looks,
    // so the four corners apply to the larger area.
    if (m_activeOperation) {
        const ci::Image transparent = m_activeOperation->transformInfo()
                                          .value(ZVTransformOperation::TransparentBackgroundImageKey)
                                          .value<ci::Image>();
        if (transparent && image)
            input = sourceOver(image, transparent);
    }
    return _transformImage(input, backgroundImage, editor);
}

// The convexity guard.

bool ZVTransformController::_isPointA(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                                      double dy)
{
    const Point A{ax, ay}, B{bx, by}, C{cx, cy}, D{dx, dy};
    // True when A completes B, C, D to a convex shape: across the diagonal BD from C, on D's side
    // of BC and on B's side of CD. For B (0, 1), C (1, 1), D (1, 0), the point (0, 0) passes,
    // while (0.6, 0.6) is beyond the diagonal and fails.
    return strictlyOnSide(sideOfLine(B, D, C), sideOfLine(B, D, A), false)
        && strictlyOnSide(sideOfLine(B, C, D), sideOfLine(B, C, A), true)
        && strictlyOnSide(sideOfLine(C, D, B), sideOfLine(C, D, A), true);
}

bool ZVTransformController::_isPerspectiveTransformValidForControlPoints(const ZVTransformOperation::Points& p)
{
    const Point corners[4] = {p[0], p[2], p[4], p[6]};
    for (int i = 0; i < 4; ++i) {
        // Each corner takes the part of A once, with the others following in order round the
        // shape. One failure is enough, so dented, crossed and flattened shapes are refused.
        const Point A = corners[i], B = corners[(i + 1) % 4], C = corners[(i + 2) % 4], D = corners[(i + 3) % 4];
        if (!_isPointA(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y))
            return false;
    }
    return true;
}

// The selection from the transformed copy of its layer.

void ZVTransformController::_renderAndUpdateSelectionLayer(const std::shared_ptr<IMSelectionLayer>& layer,
                                                           const platform::Rect& renderInRect,
                                                           bool postSelectionChanged)
{
    IMMagickWand* model = magickWand();
    auto* selection = dynamic_cast<ZVSelectionController*>(selectionOf(model));
    if (!layer || !model || !selection)
        return;
    // Has to come before the buffer is fetched, as the pixels read below are those of this
    // rendering.
    model->renderLayer(layer, renderInRect, QString());
    const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
    // Without pixels the present selection stays as it is; no empty one is put in its place.
    if (!buffer || !buffer->bytes())
        return;
    const std::size_t width = buffer->bufferWidth(), height = buffer->bufferHeight(), rowBytes = buffer->rowBytes();
    std::vector<std::uint8_t> map(width * height);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
    // Rows are found by rowBytes, since a buffer row may be longer than its pixels, while the map
    // is packed at one byte per pixel. The fourth byte of a pixel holds its coverage.
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            map[y * width + x] = bytes[y * rowBytes + 4 * x + 3];
    selection->_selectBitmap(map, layer->layerRect(), ZVSelectionController::kModeNew);
    // finishUpdate passes false, so the steps of a running transform do not announce a change of
    // selection from here.
    if (postSelectionChanged)
        selection->selectionChanged();
}

// Without a view the filters are given 1, which is full size.
double ZVTransformController::viewZoom() const { return m_view ? m_view->zoom() : 1; }
