/*
 * Turns a layer tree into one image by recursion: compositeForVisibleRect starts _imageOfLayer at
 * the root, and groupImage calls it again for the children, bottom first. Each layer's own pixels
 * then pass the layer editor, a moved selection, the clipping layers, the mask and the opacity, in
 * that order. A pointer to the running composite travels down the tree, so groups that pass
 * through blend straight into it. Bitmap pixels come from _bufferForLayer, which may refill a
 * reduced copy first. Two brackets around each composite note the layers in use: one drops cached
 * images no longer drawn, the other pages out pixels left undrawn.
 */
#include "render/ZVRenderer.h"

#include "ci/Filter.h"
#include "ci/Geometry.h"
#include "imagelib/ZVILResize.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "render/ZVRendererFilters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

const QString ZVRenderer::willDeallocNotificationName = QStringLiteral("ZVRendererWillDeallocNotificationName");

namespace {

// These two codes get special handling: Dissolve needs a background and the zoom, and pass-through
// decides whether a group gets an image of its own.
constexpr std::int32_t kDissolveCode = 62;
constexpr std::int32_t kPassThroughCode = 63;

bool isClippingLayer(const IMBaseLayer& layer)
{
    // A layer type without the protocol fails the cast and counts as an ordinary layer.
    const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(&layer);
    return clipping && clipping->isClippingMaskLayer();
}

// What a Dissolve layer with nothing beneath it dissolves against.
ci::Image transparentImage()
{
    return outputOfFilter("CIConstantColorGenerator", {{"inputColor", ci::Color::clear()}});
}

} // namespace

ZVRenderer::ZVRenderer(IMMagickWand* magickWand) : m_magickWand(magickWand)
{
    // The filters are created by name later on, so they must be registered before the first image
    // is asked for.
    registerRendererFilters();
}

ZVRenderer::~ZVRenderer()
{
    // Posted first, while the wand, the overlay and the caches are still in place for observers.
    // clearCache walks the wand's layers, so the wand pointer is dropped last.
    platform::NotificationCenter::defaultCenter().postNotification(willDeallocNotificationName, this);
    clearCache();
    m_overlayLayer.reset();
    m_magickWand = nullptr;
}

// The view composite.

ci::Image ZVRenderer::compositeForVisibleRect(const platform::Rect& visibleRect, float zoom, bool withViewLayers,
                                              bool forView)
{
    // From here on the walk works in the flipped rectangle, the same space as the layers' own
    // rectangles; the live edit alone gets the rectangle as it was passed in.
    const platform::Rect rect = flippedRect(visibleRect);
    // The brackets nest: paging begins first and ends last, with the cache cleaner inside. Both
    // must close on the same path, or the next composite would start with stale records.
    _autoFaultWillBeginRenderingOperation();
    _cacheCleanerNewRenderingOperationWillBegin();

    // The root always passes through: every visible layer is blended
    // straight into the composite.
    ci::Image composite;
    if (!m_layerRenderingDisabled && m_magickWand && m_magickWand->rootLayer()) {
        if (forView)
            _liveEditWillWalk(visibleRect, zoom);
        m_drawingView = forView;
        // The returned image is ignored on purpose: a root that passes through returns null and
        // leaves its picture in composite.
        _imageOfLayer(m_magickWand->rootLayer(), rect, zoom, &composite);
        m_drawingView = false;
        if (forView)
            _liveEditDidWalk();
    } else if (forView) {
        // With no tree to walk, backdrops kept for a live edit have nothing to match, so a view
        // frame lets them go.
        _dropLiveEditBackdrops();
    }

    if (const IMBaseLayer::Pointer mask = withViewLayers ? _quickMaskLayer() : nullptr) {
        // The mask may come back null, for instance when it is hidden; the filter then tints the
        // whole canvas.
        const ci::Image maskImage = imageForLayerVisibleRect(mask, rect, zoom, kFinishedImagePlacement);
        // The size is cut to whole pixels as it is handed to the filter: a width of 640.5 becomes
        // 640.
        const platform::Rect canvas = canvasRect();
        const ci::Image tint = outputOfFilter("ZVQuickMaskFilter",
                                              {{"inputImage", maskImage},
                                               {"inputColor", ci::Color(1.0, 0.1, 0.0, 0.7)},
                                               {"inputWidth", double(std::int64_t(canvas.size.width))},
                                               {"inputHeight", double(std::int64_t(canvas.size.height))}});
        if (tint)
            composite = composite ? blendImage(tint, composite, mask->compositeOperator(), zoom) : tint;
    }

    if (const IMBaseLayer::Pointer overlay = withViewLayers ? m_overlayLayer : nullptr) {
        // Drawn after the mask tint, so the overlay lies on top of it. An overlay group that
        // passes through writes into composite itself and returns null, and then neither branch
        // below runs.
        const ci::Image overlayImage = _imageOfLayer(overlay, rect, zoom, &composite);
        if (overlayImage && composite)
            composite = blendImage(overlayImage, composite, overlay->compositeOperator(), zoom);
        else if (overlayImage)
            composite = overlayImage;
    }

    // Workers may still be filling buffers that the composite's images read, so the queue must be
    // empty before the image leaves this method.
    m_renderingQueue.waitUntilAllOperationsAreFinished();
    _cacheCleanerNewRenderingOperationDidEnd();
    _autoFaultDidEndRenderingOperation();
    return composite;
}

IMBaseLayer::Pointer ZVRenderer::_quickMaskLayer() const
{
    // Outside quick-mask mode the current mask is not shown, even if there is one.
    if (!m_magickWand || !m_magickWand->isQuickMaskMode())
        return nullptr;
    return m_magickWand->currentMask();
}

// Export and read-back.

ci::Image ZVRenderer::imageForRenderingRect(const platform::Rect& rect)
{
    // Flipping twice restores the rectangle, so the layers are asked for exactly the one given
    // here: on a canvas 100 high, y 10 with height 20 becomes 70, and then 10 again. The quick
    // mask and the overlay are included.
    return compositeForVisibleRect(flippedRect(rect), 1.0f, true);
}

ci::Image ZVRenderer::documentImageForRenderingRect(const platform::Rect& rect)
{
    // The document alone: the same double flip, without the quick mask and the overlay.
    return compositeForVisibleRect(flippedRect(rect), 1.0f, false);
}

ci::Image ZVRenderer::mergeImageForRenderingRect(const platform::Rect& rect,
                                                 const std::unordered_set<const IMBaseLayer*>& basesForTheirClipOnly)
{
    // Borrowed from the caller for the length of this one composite. clippedImage reads it at any
    // depth of the walk, and it is reset below so that later composites draw those bases normally
    // and no pointer outlives the set.
    m_basesForTheirClipOnly = &basesForTheirClipOnly;
    ci::Image image = documentImageForRenderingRect(rect);
    m_basesForTheirClipOnly = nullptr;
    return image;
}

ci::Image ZVRenderer::imageForLayerVisibleRect(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect,
                                               float zoom, std::int32_t returnForPlacement)
{
    // No running composite is passed, so the layer is drawn on its own, and the chain may stop
    // early at the placement asked for.
    ci::Image image = _imageOfLayer(layer, visibleRect, zoom, nullptr, returnForPlacement);
    m_renderingQueue.waitUntilAllOperationsAreFinished();
    return image;
}

ci::Image ZVRenderer::imageForLayer(const IMBaseLayer::Pointer& layer)
{
    if (!layer)
        return {};
    // The layer's full rectangle at zoom 1, independent of what the view shows.
    return imageForLayerVisibleRect(layer, layer->layerRect(), 1.0f, kFinishedImagePlacement);
}

void ZVRenderer::clearCache()
{
    // The layers of the last composites come first because they may have left the wand's lists
    // since; the weak pointers skip those already freed.
    for (const LayerSet* set : {&m_cacheCleanerCurrentOperationLayers, &m_cacheCleanerLastOperationLayers}) {
        for (const auto& [address, weak] : *set) {
            if (const IMBaseLayer::Pointer layer = weak.lock())
                layer->_clearCICache();
        }
    }
    // Without a wand the recorded layers are all that can be reached.
    if (!m_magickWand)
        return;
    for (const IMBaseLayer::Pointer& layer : m_magickWand->layersList())
        layer->_clearCICache();
    for (const auto& mask : m_magickWand->layersMasks())
        mask->_clearCICache();
    for (const auto& mask : m_magickWand->masks())
        mask->_clearCICache();
}

void ZVRenderer::willDeallocIMMagickWand(IMMagickWand* magickWand)
{
    // A notice about another wand changes nothing. For our own, the caches are cleared while the
    // pointer is still valid, since clearCache goes through it.
    if (magickWand != m_magickWand)
        return;
    clearCache();
    m_magickWand = nullptr;
}

// The blend step and the tree walk.

ci::Image ZVRenderer::blendImage(const ci::Image& top, const ci::Image& background, std::int32_t compositeOperator,
                                 float zoom)
{
    // A code without a filter gives a null image; groupImage and clippedImage then keep what they
    // had before the blend.
    const std::shared_ptr<ci::Filter> filter = IMMagickWand::ciFilterFromCompositeOp(compositeOperator);
    if (!filter)
        return {};
    filter->setValue(background, "inputBackgroundImage");
    filter->setValue(top, "inputImage");
    // Only Dissolve is given the zoom; the other blend filters are not sent this key.
    if (compositeOperator == kDissolveCode)
        filter->setValue(double(zoom), "inputZoomLevel");
    return filter->outputImage();
}

// Tells whether a group can draw its children straight into the composite below it. Opacity and a
// mask act on the group's finished image, so a group with either needs an image of its own.
bool ZVRenderer::_canGroupLayerUsePassThroughCompositeMode(const IMGroupLayer& group, bool checkParents) const
{
    auto passes = [](const IMGroupLayer& layer) {
        // An opacity of 99 is enough to give the group its own image.
        if (layer.compositeOperator() != kPassThroughCode || layer.opacity() != 100)
            return false;
        // A hidden mask has no effect on the picture, so it counts as none.
        const auto mask = layer.hasLayerMask() ? layer.layerMask() : nullptr;
        return !mask || !mask->isVisible();
    };
    if (!passes(group))
        return false;
    // One ancestor that needs its own image stops the passing for the groups inside it, because
    // their children must land in that image and not in the running composite.
    if (checkParents) {
        for (auto parent = group.parentLayer(); parent; parent = parent->parentLayer()) {
            if (!passes(*parent))
                return false;
        }
    }
    return true;
}

// Makes the image of one layer of whatever kind, with its effects applied. A null result means
// there is nothing to blend, or that a group has already drawn itself into finalImage.
ci::Image ZVRenderer::_imageOfLayer(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect, float zoom,
                                    ci::Image* finalImage, std::int32_t returnForPlacement)
{
    if (!layer)
        return {};
    // The rectangle counts as empty only when both sides are 0. A layer turned away here keeps its
    // dirty flag, so a change made while it was hidden still forces a rebuild once it is shown.
    if ((visibleRect.size.width == 0 && visibleRect.size.height == 0) || !layer->isVisible() || layer->opacity() == 0)
        return {};

    const auto editable = std::dynamic_pointer_cast<IMEditableLayer>(layer);
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    const std::shared_ptr<ZVLayerEditor> editor = editable ? editable->layerEditor() : nullptr;

    ci::Image image;
    // Text is tested before bitmap, so a layer that is both is drawn from its text representation.
    auto* text = layer->isTextLayer() ? dynamic_cast<ZVRendererTextLayer*>(layer.get()) : nullptr;
    // The image stays null here, but the placements below still run, and there the editor can
    // supply its own.
    if (editor && editor->isLayerImageRenderingDisabled()) {
        // The editor draws alone.
    } else if (text) {
        image = text->TT_getCIImageRepresentation();
    } else if (layer->isBitmapLayer() && bitmap) {
        image = _imageOfBitmapLayer(bitmap, visibleRect, zoom);
    } else if (layer->isCIImageHolderLayer()) {
        if (const auto holder = std::dynamic_pointer_cast<IMCIImageHolderLayer>(layer))
            image = holder->ciImage();
    } else if (layer->isGroupLayer()) {
        if (const auto group = std::dynamic_pointer_cast<IMGroupLayer>(layer))
            image = groupImage(*group, visibleRect, zoom, finalImage);
    } else {
        ZV_ASSERT(false, "Unknow layer type");
    }
    // Cleared only after the image is made: _imageOfBitmapLayer reads the flag to decide whether
    // its cached image is out of date, and would hand out old pixels if it were cleared earlier.
    layer->setDirty(false);

    // Each placement: the editor acts if it is placed there, then the chain
    // stops if the caller asked for the image right after it.
    std::int32_t placement = 0;
    // The counter carries over between calls: reached(1) runs placements 0 and 1, reached(3) runs
    // 2 and 3. With returnForPlacement 2, the first call returns false and the second stops after
    // 2, when the moved selection is in the image but clipping is not. A value outside 0 to 9
    // never stops the chain.
    auto reached = [&](std::int32_t last) {
        for (; placement <= last; ++placement) {
            image = _applyLayerEditorIfNeededForLayer(layer, image, placement, visibleRect, zoom);
            if (returnForPlacement == placement)
                return true;
        }
        return false;
    };

    if (reached(1))
        return image;

    if (bitmap && bitmap->_hasAttachedMoveLayer()) {
        const IMBaseLayer::Pointer moveLayer = bitmap->_attachedSelectionMoveLayer();
        // The moved pixels join the layer before clipping, mask and opacity, so all three act on
        // them as well. If the layer has no image the moved pixels stand for it, and if the blend
        // fails they are left out.
        if (const ci::Image moved = _imageOfLayer(moveLayer, visibleRect, zoom, nullptr)) {
            if (!image)
                image = moved;
            else if (const ci::Image blended = blendImage(moved, image, moveLayer->compositeOperator(), zoom))
                image = blended;
        }
    }
    if (reached(3))
        return image;

    // Clipping comes before the mask and the opacity, so a base at 50 percent with a mask fades
    // and masks the layers clipped to it too.
    image = clippedImage(layer, image, visibleRect, zoom);
    if (reached(5))
        return image;

    image = _applyLayerMaskImageIfNeededForLayer(layer, image, visibleRect, zoom);
    if (reached(7))
        return image;

    // Full opacity skips the filter, as scaling by 1 would change nothing; 50 becomes 0.5.
    if (layer->opacity() != 100 && image) {
        image = outputOfFilter("ZVOpacityFilter",
                               {{"inputImage", image}, {"inputOpacity", double(float(layer->opacity()) / 100.0f)}});
    }
    // The answer is not needed, since the image is returned either way.
    reached(9);
    return image;
}

// Blends the children bottom first; sublayers lists them top first, hence the reverse iterators. A
// group that passes through works on *finalImage and returns null, any other collects into
// accumulated and returns that.
ci::Image ZVRenderer::groupImage(const IMGroupLayer& group, const platform::Rect& visibleRect, float zoom,
                                 ci::Image* finalImage)
{
    const bool passThrough = _canGroupLayerUsePassThroughCompositeMode(group);
    const IMGroupLayer::LayerList children = group.sublayers();
    ci::Image accumulated;
    // What the children below the one at hand made: the running composite
    // when the group passes through.
    ci::Image* const beneath = passThrough ? finalImage : &accumulated;
    // Null when this group is not on the way to the layer being edited, or when there is no
    // composite to keep a backdrop of; the live-edit steps below then do nothing.
    LiveEditLevel* const level = beneath ? _liveEditLevelOfGroup(group) : nullptr;
    auto it = children.rbegin();
    // In Use mode the walk can start at the edited child. A level that keeps no backdrop starts
    // there too and leaves *beneath as it found it. A level that should have one but has not kept
    // it yet draws from the bottom as usual.
    if (level && m_liveEdit.mode == LiveEditMode::Use && (level->kept || !level->keepsBackdrop)) {
        // The children below the edited one are in the kept backdrop.
        it = std::find_if(children.rbegin(), children.rend(),
                          [level](const IMBaseLayer::Pointer& child) { return child.get() == level->child; });
        // If the child is no longer in the group, the backdrop is not put in place.
        if (level->keepsBackdrop && it != children.rend())
            *beneath = level->backdrop;
    }
    // Past the child on the way to the edited layer: the layers above it.
    bool above = false;
    for (; it != children.rend(); ++it) {
        const IMBaseLayer::Pointer& child = *it;
        // Taken just before the edited child is drawn, so the backdrop holds what lies below it
        // and nothing of the child. The walk goes on from the kept copy.
        if (level && m_liveEdit.mode == LiveEditMode::Keep && child.get() == level->child && level->keepsBackdrop) {
            level->backdrop = _keepLiveEditImage(*beneath);
            level->kept = true;
            *beneath = level->backdrop;
        }
        // Clipping layers are drawn with their base.
        if (!child || isClippingLayer(*child))
            continue;
        ci::Image image;
        // The lookup goes by layer address and is made only above the edited child; before that
        // the iterator is a placeholder.
        const auto kept = above ? std::find_if(level->above.begin(), level->above.end(),
                                               [&child](const auto& entry) { return entry.first == child.get(); })
                                : std::vector<std::pair<const IMBaseLayer*, ci::Image>>::iterator();
        // The test of above must come first: until it is true, kept belongs to no container and
        // may not be compared.
        if (above && m_liveEdit.mode == LiveEditMode::Use && kept != level->above.end()) {
            image = kept->second;
        } else {
            // finalImage is handed down as it came; a group writes to it only if it passes
            // through.
            image = _imageOfLayer(child, visibleRect, zoom, finalImage);
            // Not every image is kept: one that is null or judged not worth it is drawn again in
            // the next frame.
            if (above && m_liveEdit.mode == LiveEditMode::Keep && image && _isLiveEditLayerWorthKeeping(*child)) {
                image = _keepLiveEditImage(image);
                level->above.emplace_back(child.get(), image);
            }
        }
        // Set after the child has been drawn, so the edited layer itself is never taken from the
        // kept images.
        if (level && child.get() == level->child)
            above = true;
        // Null for hidden or empty layers, and for groups that pass through and have already
        // changed *finalImage.
        if (!image)
            continue;
        const std::int32_t code = child->compositeOperator();
        if (passThrough) {
            ci::Image background;
            // With nothing beneath, the child goes in unblended: a Multiply layer at the bottom
            // shows its own colours. Dissolve alone gets a clear background, because its filter
            // has to run to scatter the pixels.
            if (finalImage && *finalImage)
                background = *finalImage;
            else if (code == kDissolveCode)
                background = transparentImage();
            ci::Image result = image;
            if (background) {
                // A blend that yields nothing leaves what lies beneath.
                result = blendImage(image, background, code, zoom);
                if (!result)
                    result = background;
            }
            if (finalImage)
                *finalImage = result;
        } else if (!accumulated) {
            // The first child that yields an image starts the group's picture, whatever its blend
            // code; only Dissolve is run against a clear background. If that blend fails, the
            // plain image stays.
            accumulated = image;
            if (code == kDissolveCode) {
                if (const ci::Image background = transparentImage()) {
                    if (const ci::Image dissolved = blendImage(image, background, code, zoom))
                        accumulated = dissolved;
                }
            }
        } else if (const ci::Image blended = blendImage(image, accumulated, code, zoom)) {
            // A blend that gives nothing leaves the group's picture as it was, so the child is
            // skipped and the ones below survive.
            accumulated = blended;
        }
    }
    // A group that passes through has drawn its children into the running
    // composite already.
    return passThrough ? ci::Image() : accumulated;
}

// Draws the clipping layers above a base into it and cuts the result to the base's shape.
// groupImage passes over clipping layers, so this is where they enter the composite.
ci::Image ZVRenderer::clippedImage(const IMBaseLayer::Pointer& layer, const ci::Image& base,
                                   const platform::Rect& visibleRect, float zoom)
{
    // A base without an image returns null at once, so its clipping layers disappear along with
    // it. A clipping layer has no run of its own, which also ends the recursion from the loop
    // below.
    if (!base || isClippingLayer(*layer))
        return base;
    const std::shared_ptr<IMGroupLayer> parent = layer->parentLayer();
    if (!parent)
        return base;
    const IMGroupLayer::LayerList siblings = parent->sublayers();
    const auto found = std::find(siblings.begin(), siblings.end(), layer);
    if (found == siblings.end())
        return base;

    // The run of clipping layers directly above, bottom first. A base that
    // only clips lends them its shape and nothing of its own.
    const bool clipOnly = m_basesForTheirClipOnly && m_basesForTheirClipOnly->count(layer.get());
    ci::Image image = clipOnly ? transparentImage() : base;
    bool blendedAny = false;
    // Siblings are listed top first, and the reverse iterator made from found points to the entry
    // just before it. For T, C1, B with B as the base, the loop takes C1 and stops at T, which is
    // not clipping.
    for (auto it = std::make_reverse_iterator(found); it != siblings.rend(); ++it) {
        const IMBaseLayer::Pointer& sibling = *it;
        if (!sibling || !isClippingLayer(*sibling))
            break;
        // Each clipping layer arrives finished, with its own mask and opacity applied, before it
        // is blended with its own code.
        const ci::Image clipped = imageForLayerVisibleRect(sibling, visibleRect, zoom, kFinishedImagePlacement);
        if (!clipped)
            continue;
        if (const ci::Image blended = blendImage(clipped, image, sibling->compositeOperator(), zoom)) {
            image = blended;
            blendedAny = true;
        }
    }
    // With nothing blended, the alpha step is skipped and the base goes back untouched; a base
    // that only clips then contributes nothing.
    if (!blendedAny)
        return clipOnly ? ci::Image() : base;
    if (clipOnly) {
        // The base's alpha as a grey mask.
        const ci::Image shape = outputOfFilter(
            "CISourceAtopCompositing",
            {{"inputImage", outputOfFilter("CIConstantColorGenerator", {{"inputColor", ci::Color::white()}})},
             {"inputBackgroundImage", base}});
        // White placed atop the base comes out as white times the base's alpha, so an alpha of
        // 0.25 gives a grey of 0.25. No background image is set, so the stack fades to clear where
        // the base is transparent.
        return outputOfFilter("CIBlendWithMask", {{"inputImage", image}, {"inputMaskImage", shape}});
    }
    // The clipped stack takes the base layer's alpha.
    return outputOfFilter("ZVPreserveTransparencyFilter", {{"inputImage", image}, {"inputOriginalImage", base}});
}

// Layers that cannot carry a mask, have none or have it hidden keep their image unchanged.
ci::Image ZVRenderer::_applyLayerMaskImageIfNeededForLayer(const IMBaseLayer::Pointer& layer,
                                                           const ci::Image& layerImage,
                                                           const platform::Rect& visibleRect, float zoom)
{
    if (!layerImage)
        return {};
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
    if (!maskable || !maskable->hasLayerMask())
        return layerImage;
    const std::shared_ptr<IMBitmapLayerMask> mask = maskable->layerMask();
    if (!mask || !mask->isVisible())
        return layerImage;

    // The mask is drawn as a layer in its own right, so it uses the same pixel cache and zoom
    // levels as the layer it covers.
    const ci::Image maskImage = _imageOfLayer(mask, visibleRect, zoom, nullptr);
    const std::int32_t edgeType = mask->edgeType();
    // A mask without pixels in this area is all edge: with edge type 1 it hides the layer, with
    // the others the layer shows in full.
    if (!maskImage)
        return edgeType == 1 ? ci::Image() : layerImage;
    // Only type 0 treats the area around the mask as white; all other types use black there.
    const bool whiteEdge = edgeType == 0;
    return outputOfFilter("ZVApplyMaskFilter", {{"inputImage", layerImage},
                                                {"inputMaskImage", maskImage},
                                                {"inputColor", whiteEdge ? ci::Color::white() : ci::Color::black()},
                                                {"inputMaskIsWhiteEdge", whiteEdge}});
}

// Images of bitmap layers.

ci::Image ZVRenderer::_imageOfBitmapLayer(const std::shared_ptr<IMBitmapLayer>& layer,
                                          const platform::Rect& visibleRect, float zoom)
{
    // A filter that reads around each pixel widens the area read.
    platform::Rect rect = visibleRect;
    // The rectangle is replaced only if the editor has both a target and a selector; otherwise
    // just the visible part is read.
    if (const std::shared_ptr<ZVLayerEditor> editor = layer->layerEditor()) {
        if (editor->sourceLayerROITarget() && editor->sourceLayerROISelector())
            rect = editor->sourceLayerROISelector()(layer, rect);
    }

    const platform::Rect layerRect = layer->layerRect();
    const platform::Rect area = platform::intersectionRect(rect, layerRect);
    // Less than one pixel of overlap in either direction counts as nothing to draw.
    if (area.size.width < 1 || area.size.height < 1)
        return {};
    // Whole pixels, so the layer's pixels are placed without resampling.
    const platform::Rect covered = platform::intersectionRect(platform::integralRect(area), layerRect);
    // From canvas to layer coordinates: with the layer at (100, 50), an area at (110, 60) starts
    // at (10, 10) in its buffer.
    const platform::Rect local = platform::offsetRect(covered, -layerRect.origin.x, -layerRect.origin.y);

    const ZVLayerPixelsHolder::Pointer& holder = layer->layerPixelsHolder();
    const float level = holder ? holder->cacheLevelForZoom(zoom) : 1.0f;

    // The layer keeps the image of its buffer unplaced; it is placed in Core
    // Image space as it is handed out, so a change of the canvas height needs
    // no rebuild.
    auto placed = [this, layer](const ci::Image& pixels) {
        // Read when the lambda runs, not when it is made: on the rebuild path the new area has
        // been stored by then. It is the stored area that is placed, which may be larger than the
        // one asked for.
        const platform::Rect area = layer->_cachedInfo().cachedArea;
        // Noting the layer here lets its cached image outlive this composite; a layer that is not
        // noted loses it at the end of the next.
        _cacheCleanerAddLayer(layer);
        // The image starts at the origin with y pointing up, so it moves to its lower edge: area
        // (10, 20, 30, 40) on a canvas 100 high goes to (10, 40), since 100 - 20 - 40 = 40.
        return pixels.imageByApplyingTransform(
            ci::AffineTransform::translation(area.origin.x, imageHeight() - area.origin.y - area.size.height));
    };
    // Three things must hold for reuse: the layer is clean, the cached area covers the request,
    // and the cache level matches.
    if (!layer->isDirty() && layer->_cachedCIImage()) {
        const IMBaseLayer::CICacheInfo cached = layer->_cachedInfo();
        // Covered rectangles of reduced copies come back through float
        // divisions: allow for their rounding.
        if (platform::containsRect(platform::insetRect(cached.cachedArea, -1e-3, -1e-3), covered)) {
            // Levels are compared in hundredths, so 0.25 and 0.254 share an image, while 0.25 and
            // 0.5 do not. On a mismatch the image is rebuilt and overwritten below.
            if (m_ignoreCacheZoomCheck || std::lround(level * 100) == std::lround(cached.zoom * 100))
                return placed(layer->_cachedCIImage());
        } else {
            // The image alone: the layer is clean, so its reduced copy still
            // holds its pixels and the new area is cut from it, not refilled
            // (a strip as wide as the layer is never widened, so dropping the
            // copy would resample the whole layer at every step of a scroll).
            layer->IMBaseLayer::_clearCICache();
        }
    }

    platform::Rect bufferRect;
    const ZVImageBuffer::Pointer buffer = _bufferForLayer(layer, zoom, covered, local, &bufferRect);
    if (!buffer)
        return {};
    const ci::Image image = _layerImageFromBuffer(buffer, bufferRect.size);
    // Comes after _bufferForLayer, which has paged the pixels in by now: a layer still paged out
    // at the start of the composite was passed over there and is entered here.
    _autoFaultWillRenderLayer(layer);
    // Area and level are stored together with the image, since the reuse test above reads all
    // three; the area must also be set before placed runs.
    layer->_setCachedArea(bufferRect);
    layer->_setCachedZoom(level);
    layer->_setCachedCIImage(image);
    if (!image)
        return {};
    return placed(image);
}

// Finds the pixels for an area of the layer, from a reduced copy or straight from the full buffer.
// The area delivered can be larger than the one asked for and is returned in canvas coordinates,
// so the caller must place the image by that one.
ZVImageBuffer::Pointer ZVRenderer::_bufferForLayer(const std::shared_ptr<IMBitmapLayer>& layer, float zoom,
                                                   const platform::Rect& areaToDraw,
                                                   const platform::Rect& localLayerAreaToDraw,
                                                   platform::Rect* returnedBufferRectInView)
{
    (void)areaToDraw;
    const ZVLayerPixelsHolder::Pointer& holder = layer ? layer->layerPixelsHolder() : nullptr;
    if (!holder)
        return nullptr;
    // Reading the full buffer pages the pixels in, here on the main thread.
    const ZVImageBuffer::Pointer full = holder->_imageBuffer();
    if (!full)
        return nullptr;
    const platform::Rect& g = localLayerAreaToDraw;
    const platform::Point origin = layer->layerRect().origin;
    ZVImageBuffer::Pointer result;
    platform::Rect covered;

    if (holder->shouldCacheForZoomLevel(zoom)) {
        bool isNew = false;
        float s = 1.0f;
        // Returns the copy for this zoom, says whether it was just made, and gives its scale in s.
        const ZVImageBuffer::Pointer reduced = holder->bufferForCacheLevel(zoom, &isNew, &s);
        if (!reduced)
            return nullptr;
        // A new copy has no pixels yet, and a dirty one has outdated ones; either way it is filled
        // before this method returns.
        const bool needsFill = holder->isImageBufferDirty() || isNew;
        // Must come before the part is cut out below: a copy marked as having no data gives a
        // zeroed part, which the fill then completes, instead of one with old pixels.
        if (needsFill)
            reduced->_setImageBufferHasData(false);
        const std::uint32_t bw = std::uint32_t(reduced->bufferWidth());
        const std::uint32_t bh = std::uint32_t(reduced->bufferHeight());
        const std::uint32_t fw = std::uint32_t(full->bufferWidth());
        const std::uint32_t fh = std::uint32_t(full->bufferHeight());

        // Widen large requests to the layer's part on the canvas, so that
        // scrolling at this zoom reuses the image. A copy no wider than 128
        // pixels is never widened. A request about as wide as the copy is
        // widened too: its strips would otherwise each copy their part of
        // the copy out again at every step of a scroll.
        platform::Rect w = g;
        if ((holder->cacheHint() & ZVLayerPixelsHolder::kCacheHintDoNotWidenArea) == 0) {
            // The request measured in pixels of the copy: 300 by 40 at a scale of 0.5 is 150 by
            // 20, and 150 is over 128, so it is widened.
            const double gw = g.size.width * s;
            const double gh = g.size.height * s;
            if ((gw > 128 || gh > 128) && bw > 128) {
                w = platform::offsetRect(platform::intersectionRect(layer->layerRect(), canvasRect()), -origin.x,
                                         -origin.y);
                const double limit = _realTextureSizeLimit();
                // Each axis is judged alone. If widening takes it past the texture limit while the
                // request fits, that axis returns to the request: with a limit of 4096 and a scale
                // of 0.5, a width of 10000 would need 5000, so a request of 600 is kept.
                if (w.size.width * s > limit && gw < limit) {
                    w.origin.x = g.origin.x;
                    w.size.width = g.size.width;
                }
                if (w.size.height * s > limit && gh < limit) {
                    w.origin.y = g.origin.y;
                    w.size.height = g.size.height;
                }
                // A layer entirely off the canvas keeps the requested area.
                if (platform::isEmptyRect(w))
                    w = g;
            }
        }

        // The area in the reduced copy, in whole pixels.
        const float rx = float(bw) / float(fw);
        // The ratio of the real sizes is used, not s: the copy has whole pixels, so the two can
        // differ slightly.
        const float ry = float(bh) / float(fh);
        const float right = std::ceil(float(w.origin.x + w.size.width) * rx);
        const float top = std::ceil(float(w.origin.y + w.size.height) * ry);
        // Low edges round down and high edges up, so the part always covers the request: at 0.5, x
        // 11 to 21 becomes 5 to 11 in the copy, which is 10 to 22 in the layer.
        float x = std::floor(float(w.origin.x) * rx);
        float y = std::floor(float(w.origin.y) * ry);
        float width = right - x;
        float height = top - y;
        x = std::max(x, 0.0f);
        y = std::max(y, 0.0f);
        // Rounding up can reach past the copy's edge, so the size is cut to what is left.
        width = std::min(width, float(bw) - x);
        height = std::min(height, float(bh) - y);
        if (width < 1 || height < 1)
            return nullptr;
        const platform::Rect part(x, y, width, height);

        ScaleRequest request;
        // The whole copy is used as it is. request.bufferForLayer then stays null, and the fill
        // has no part to copy out.
        if (width == float(bw) && height == float(bh)) {
            result = reduced;
        } else {
            // Without data yet the part stays zeroed; the fill copies it.
            result = reduced->renderingSubbufferFromArea(part, m_renderingQueue);
            if (!result)
                return nullptr;
            request.bufferForLayer = result;
            request.bufferForLayerArea = part;
        }
        // Divided by the same ratios, so the area matches the rounded pixels and not the request;
        // the caller scales and places the image by it.
        covered = platform::Rect(x / rx, y / ry, width / rx, height / ry);

        if (needsFill) {
            // A copy that was right outside a dirty rectangle keeps the rest;
            // a new one, zeroed, is right wherever the pixels are still clear.
            request.changedSourceArea = isNew ? holder->imageBufferMarkedSinceCleared() : holder->imageBufferDirtyRect();
            request.newBuffer = reduced;
            request.oldBuffer = full;
            request.scaleLevel = s;
            request.sourceROI = platform::Rect(0, 0, double(fw), double(fh));
            request.destROI = platform::Rect(0, 0, double(bw), double(bh));
            // A copy with work pending goes through the queue instead of being written from here.
            if (_currentRenderingOperationsForBuffer(*reduced).empty()) {
                // Nothing else works on this copy, and the result is waited
                // for here: a worker would add only its wake-up, which on a
                // busy machine is longer than the refill of a stroke's dabs.
                _scaleThreadWithInfo(request);
            } else {
                // The block holds its own copy of the request and so keeps the buffers alive. The
                // copy's id marks the operation, which is how _currentRenderingOperationsForBuffer
                // finds it.
                auto operation = platform::Operation::withBlock([request] { _scaleThreadWithInfo(request); });
                operation->setQueuePriority(platform::QueuePriority::High);
                operation->setUserValue(reduced->_uuid());
                m_renderingQueue.addOperation(operation);
                operation->waitUntilFinished();
            }
            // Both branches have finished the refill by now; clearing the flag earlier would
            // declare old pixels current.
            holder->setImageBufferDirty(false);
        }
    } else {
        // At full size there is nothing to fill: the whole buffer or a view into it is returned,
        // and changes to the pixels show through.
        const platform::Rect whole(0, 0, double(full->bufferWidth()), double(full->bufferHeight()));
        // The area is read in place: the image keeps the pixels alive, and
        // the layer's image is rebuilt whenever the layer is marked dirty.
        result = g == whole ? full : full->subbufferWithoutCopyFromArea(g);
        covered = g;
    }

    if (returnedBufferRectInView)
        *returnedBufferRectInView = platform::offsetRect(covered, origin.x, origin.y);
    return result;
}

// Refills a reduced copy, then hands the requested part on. It is static and works from the
// request alone, so it can run on a worker as well as on the calling thread.
void ZVRenderer::_scaleThreadWithInfo(const ScaleRequest& request)
{
    if (!request.newBuffer || !request.oldBuffer)
        return;
    // Scales below one half use the other resampling mode; exactly 0.5 stays with mode 1.
    const int mode = request.scaleLevel < 0.5f ? 6 : 1;
    // With a changed area only that part of the copy is resampled and the rest is kept; without
    // one the whole source is scaled again.
    if (request.changedSourceArea)
        ZVILResize::sharedInstance()->imageLibRescaleRGBA8888Area(request.oldBuffer->bufferDescription(),
                                                                  request.newBuffer->bufferDescription(), mode,
                                                                  *request.changedSourceArea);
    else
        ZVILResize::sharedInstance()->imageLibScaleRGBA8888(request.oldBuffer->bufferDescription(),
                                                            request.newBuffer->bufferDescription(), mode,
                                                            request.sourceROI, request.destROI);
    // The order counts: pixels first, then the mark that they are there, then the copy into the
    // part, which was cut out while the buffer had no data.
    request.newBuffer->_setImageBufferHasData(true);
    if (request.bufferForLayer)
        request.bufferForLayer->_renderingSubbufferEndedAtArea(request.bufferForLayerArea, *request.newBuffer);
}

std::vector<std::shared_ptr<platform::Operation>>
ZVRenderer::_currentRenderingOperationsForBuffer(const ZVImageBuffer& buffer) const
{
    return m_renderingQueue.operationsWithUserValue(buffer._uuid());
}

// Wraps a buffer as an image of finalSize, stretching a reduced copy back to the layer's size so
// that placing it needs only a translation.
ci::Image ZVRenderer::_layerImageFromBuffer(const ZVImageBuffer::Pointer& buffer, platform::Size finalSize) const
{
    if (!buffer || !buffer->bytes())
        return {};
    const double bw = double(buffer->bufferWidth());
    const double bh = double(buffer->bufferHeight());
    // The image keeps the buffer alive.
    const ci::Image image = ci::Image::imageWithBitmap(buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()), int(bw),
                                                       int(bh), ci::PixelFormat::BGRA8, buffer);
    if (!image || (bw == finalSize.width && bh == finalSize.height))
        return image;
    // A copy 250 pixels wide that stands for 500 layer pixels is scaled by 2; the axes are
    // independent.
    const ci::AffineTransform scale = ci::AffineTransform::scale(finalSize.width / bw, finalSize.height / bh);
    const ci::Image scaled = outputOfFilter(m_roiBugFix ? "CIAffineTransform" : "ZVAffineRescaleClampedFilter",
                                            {{"inputImage", image}, {"inputTransform", scale}});
    // The platform's transform is returned as it is; only the result of the program's own rescale
    // is cropped to the final size.
    if (m_roiBugFix || !scaled)
        return scaled;
    return outputOfFilter("CICrop", {{"inputImage", scaled},
                                     {"inputRectangle", ci::Vector(-0.001, 0, finalSize.width, finalSize.height)}});
}

// The cache cleaner.

void ZVRenderer::_cacheCleanerNewRenderingOperationWillBegin()
{
    // Recording is on only during a composite. Images asked for outside one are cached but not
    // noted, so the cleaner does not drop them.
    m_addToCacheCleaner = true;
}

void ZVRenderer::_cacheCleanerAddLayer(const IMBaseLayer::Pointer& layer)
{
    // Keyed by address, so a layer drawn several times in a composite is noted once; the weak
    // pointer does not keep it alive.
    if (m_addToCacheCleaner)
        m_cacheCleanerCurrentOperationLayers[layer.get()] = layer;
}

void ZVRenderer::_cacheCleanerNewRenderingOperationDidEnd()
{
    // If the last composite drew A and B and this one B and C, A loses its cached image and B and
    // C are carried over. The cache therefore never holds more than the previous composite and
    // this one have noted.
    for (const auto& [address, weak] : m_cacheCleanerLastOperationLayers) {
        if (m_cacheCleanerCurrentOperationLayers.count(address))
            continue;
        if (const IMBaseLayer::Pointer layer = weak.lock())
            layer->_clearCICache();
    }
    m_cacheCleanerLastOperationLayers = std::move(m_cacheCleanerCurrentOperationLayers);
    // A map that has been moved from is in an unspecified state, so it is emptied explicitly.
    m_cacheCleanerCurrentOperationLayers.clear();
    m_addToCacheCleaner = false;
}

// Paging of layers not drawn lately.

namespace {

// Seconds a layer may go undrawn before its pixels are paged out: index 0
// for a visible layer, 1 for a hidden one.
constexpr double kAutoFaultDelays[2] = {10.0, 2.0};

// The steady clock does not jump when the system time is set, so a layer cannot age by hours at
// once.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void ZVRenderer::_setAutoFaultClock(Clock clock)
{
    // An empty clock brings back the steady one, since each reader tests it before calling.
    m_clock = std::move(clock);
}

// Notes that a layer is in use. Layers already paged out or exempt from paging are not entered.
void ZVRenderer::_autoFaultWillRenderLayer(const IMBaseLayer::Pointer& layer)
{
    if (!layer || layer->_isLayerFault() || layer->isAutoFaultingDisabled())
        return;
    const double now = m_clock ? m_clock() : steadySeconds();
    auto found = m_faultTimeMap.find(layer.get());
    // A layer freed since keeps no claim on its address.
    if (found != m_faultTimeMap.end() && found->second.layer.expired()) {
        m_faultTimeMap.erase(found);
        found = m_faultTimeMap.end();
    }
    if (found == m_faultTimeMap.end()) {
        // A layer seen for the first time gets the current time even when hidden, so its delay
        // starts now.
        m_faultTimeMap.emplace(layer.get(), FaultEntry{layer, now});
        return;
    }
    // A hidden layer keeps the time it was first seen hidden.
    if (layer->isVisible())
        found->second.time = now;
}

void ZVRenderer::_autoFaultWillBeginRenderingOperation()
{
    if (m_magickWand) {
        // Visible layers get a new time even if this composite does not reach them, while hidden
        // ones go on ageing.
        for (const IMBaseLayer::Pointer& layer : m_magickWand->layers())
            _autoFaultWillRenderLayer(layer);
        if (IMSelectionServices* selection = m_magickWand->selectionController()) {
            // Asked first, so the selection layer is fetched only if it already exists.
            if (selection->_selectionLayerExists())
                _autoFaultWillRenderLayer(selection->selectionLayer());
        }
    }
    // One time for the whole composite: ages are measured from its start, so a slow one does not
    // make layers look older.
    m_lastRenderTime = m_clock ? m_clock() : steadySeconds();
}

void ZVRenderer::_autoFaultDidEndRenderingOperation()
{
    // Collected first and paged out afterwards, because paging removes entries from the map that
    // this loop is walking.
    std::vector<IMBaseLayer::Pointer> collected;
    for (auto it = m_faultTimeMap.begin(); it != m_faultTimeMap.end();) {
        const IMBaseLayer::Pointer layer = it->second.layer.lock();
        if (!layer) {
            it = m_faultTimeMap.erase(it);
            continue;
        }
        // A hidden layer first seen at 100.0 stays at 101.9 and goes at 102.5; exactly 2 seconds
        // is not enough. A layer stamped while drawing may have a negative age and stays.
        const double elapsed = m_lastRenderTime - it->second.time;
        if (elapsed > kAutoFaultDelays[layer->isVisible() ? 0 : 1])
            collected.push_back(layer);
        ++it;
    }
    for (const IMBaseLayer::Pointer& layer : collected) {
        // Groups stay known: they hold no pixels of their own.
        if (!layer->isBitmapLayer())
            continue;
        layer->turnLayerIntoFaultIfNeeded();
        // Its old time must go: once its pixels are back it is entered afresh, instead of being
        // paged out again at once.
        _removeFaultLayerFromKnownList(layer.get());
    }
}

void ZVRenderer::_removeFaultLayerFromKnownList(const IMBaseLayer* layer)
{
    m_faultTimeMap.erase(layer);
}

std::optional<double> ZVRenderer::_autoFaultTimeForLayer(const IMBaseLayer* layer) const
{
    const auto found = m_faultTimeMap.find(layer);
    // An entry whose layer has been freed counts as unknown, since a new layer may have the same
    // address.
    if (found == m_faultTimeMap.end() || found->second.layer.expired())
        return std::nullopt;
    return found->second.time;
}

// Geometry.

double ZVRenderer::imageHeight() const
{
    // Zero without a wand, so the flips still give finite numbers.
    return m_magickWand ? m_magickWand->imageSize().height : 0.0;
}

platform::Rect ZVRenderer::canvasRect() const
{
    return m_magickWand ? platform::Rect({0, 0}, m_magickWand->imageSize()) : platform::zeroRect;
}

// Turns a rectangle over between y down and y up: on a canvas 100 high, y 10 with height 20
// becomes 70. Applied twice it gives the rectangle back, which the export methods rely on.
platform::Rect ZVRenderer::flippedRect(const platform::Rect& rect) const
{
    return {rect.origin.x, imageHeight() - rect.origin.y - rect.size.height, rect.size.width, rect.size.height};
}
