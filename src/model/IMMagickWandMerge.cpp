// The image model's flat pixels and images of its layer tree: merged holders
// and layers, the print and save holders, the transparent backdrop, the
// selection as an image, the merged image kept for filter palettes, and the
// questions which layers lie under a point and what colour it shows.

#include "model/IMMagickWand.h"

#include "ci/Filter.h"
#include "imagelib/ChannelPermute.h"
#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMCIHelpers.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVLayerPixelsHolder.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// In pixels, for the longer side. Larger images are scaled down to it, smaller ones keep their
// size.
constexpr double kThumbnailMaximumSide = 800;
// mergeLayers gives its result the same code as a plain 39, so the two have to change together.
constexpr std::int32_t kNormalCode = 39;
// A group with this code keeps it during a merge, while other groups on the way up are set to
// kNormalCode.
constexpr std::int32_t kPassThroughCode = 63;

// A group comes before its contents. Duplicates are not removed: a layer passed along with its own
// group is listed twice, which the sets in MergeRendering and the union of rectangles absorb.
void appendWithDescendants(const IMBaseLayer::Pointer& layer, IMLayerList& list)
{
    list.push_back(layer);
    if (const auto group = std::dynamic_pointer_cast<IMGroupLayer>(layer)) {
        const IMLayerList descendants = group->flatListOfSublayers();
        list.insert(list.end(), descendants.begin(), descendants.end());
    }
}

bool isClippingLayer(const IMBaseLayer& layer)
{
    // A layer type without the clipping protocol counts as not clipped.
    const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(&layer);
    return clipping && clipping->isClippingMaskLayer();
}

// The layer a clipped layer clips to: the first sibling beneath it that
// clips to nothing itself.
IMBaseLayer::Pointer clippingBaseOf(const IMBaseLayer::Pointer& layer)
{
    const auto parent = layer->parentLayer();
    if (!parent)
        return nullptr;
    const IMLayerList& siblings = parent->sublayers();
    auto it = std::find(siblings.begin(), siblings.end(), layer);
    if (it == siblings.end())
        return nullptr;
    // Siblings run from top to bottom, so the search goes forward. In a list A (clipped), B
    // (clipped), C, both A and B get C. Clipped layers with nothing unclipped beneath them get
    // null.
    it = std::find_if(std::next(it), siblings.end(), [](const IMBaseLayer::Pointer& sibling) {
        return !isClippingLayer(*sibling);
    });
    return it == siblings.end() ? nullptr : *it;
}

// What the render of a merge changes on the tree, given back when it ends.
// Only the merged layers show, and every group that holds one shows too: a
// hidden group must not hide what is merged out of it. A clipped layer
// merged without its base shows as the base shapes it, without the base's
// own pixels. The group the result goes into and that group's ancestors are
// drawn plain: their opacity, mask and blend mode act on the result there
// again.
class MergeRendering {
public:
    // The sets are worked out from the untouched tree first, and only then are layers changed. The
    // list in all must hold the layers that are to be hidden, since a layer missing from it keeps
    // its visibility.
    MergeRendering(const IMLayerList& all, const IMLayerList& merged, const IMGroupLayer::Pointer& intoGroup)
    {
        std::unordered_set<const IMBaseLayer*> merging;
        for (const IMBaseLayer::Pointer& layer : merged)
            merging.insert(layer.get());
        // A merged group keeps its own visibility; a group that only holds
        // merged layers is shown.
        std::unordered_set<const IMBaseLayer*> holders;
        for (const IMBaseLayer::Pointer& layer : merged) {
            for (auto parent = layer->parentLayer(); parent; parent = parent->parentLayer()) {
                // A holder that is already recorded had its own ancestors recorded at that time,
                // so the walk can stop there. A parent that is itself merged is stepped over
                // without being recorded, and the walk goes on above it.
                if (!merging.count(parent.get()) && !holders.insert(parent.get()).second)
                    break;
            }
        }
        for (const IMBaseLayer::Pointer& layer : merged) {
            if (!isClippingLayer(*layer))
                continue;
            const IMBaseLayer::Pointer base = clippingBaseOf(layer);
            // A base that is merged, or that holds merged layers, shows anyway. With A clipped to
            // B, merging A alone puts B in this set, so B is made visible for its shape; merging
            // both leaves the set empty.
            if (base && !merging.count(base.get()) && !holders.count(base.get()))
                m_basesForTheirClipOnly.insert(base.get());
        }

        for (const IMBaseLayer::Pointer& layer : all) {
            // A merged layer keeps its visibility, so one that is hidden stays hidden in the
            // result.
            if (merging.count(layer.get()))
                continue;
            const bool shown = holders.count(layer.get()) || m_basesForTheirClipOnly.count(layer.get());
            if (shown != layer->isVisible()) {
                // The look has to be recorded before the first change. Layers that already show as
                // they should are not recorded and so not touched at the end.
                keep(layer);
                layer->setVisible(shown);
            }
        }
        for (IMGroupLayer::Pointer group = intoGroup; group; group = group->parentLayer()) {
            // This group may have been recorded in the loop above, with its visibility changed
            // since; keep then holds on to the earlier state.
            keep(group);
            group->setOpacity(100);
            if (const auto mask = group->hasLayerMask() ? group->layerMask() : nullptr)
                mask->setVisible(false);
            if (group->compositeOperator() != kPassThroughCode)
                group->setCompositeOperator(kNormalCode);
        }
    }
    ~MergeRendering()
    {
        // Each record is written back whole, including values the merge left alone, so a change
        // made to these layers by other code during the render would be lost.
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            it->layer->setVisible(it->visible);
            it->layer->setOpacity(it->opacity);
            it->layer->setCompositeOperator(it->compositeOperator);
            if (it->mask)
                it->mask->setVisible(it->maskVisible);
        }
    }
    // A copy would give the look back a second time, possibly over later changes.
    MergeRendering(const MergeRendering&) = delete;
    MergeRendering& operator=(const MergeRendering&) = delete;

    const std::unordered_set<const IMBaseLayer*>& basesForTheirClipOnly() const { return m_basesForTheirClipOnly; }

private:
    // The shared pointers keep layer and mask alive until their look is given back. The last field
    // means something only when there is a mask.
    struct KeptLook {
        IMBaseLayer::Pointer layer;
        bool visible;
        std::int32_t opacity;
        std::int32_t compositeOperator;
        std::shared_ptr<IMBitmapLayerMask> mask;
        bool maskVisible;
    };
    void keep(const IMBaseLayer::Pointer& layer)
    {
        // The first record wins, because it alone has the look from before the merge. A second one
        // would store values already changed and give those back.
        if (std::any_of(m_kept.begin(), m_kept.end(), [&](const KeptLook& kept) { return kept.layer == layer; }))
            return;
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
        std::shared_ptr<IMBitmapLayerMask> mask = maskable && maskable->hasLayerMask() ? maskable->layerMask() : nullptr;
        const bool maskVisible = mask && mask->isVisible();
        m_kept.push_back({layer, layer->isVisible(), layer->opacity(), layer->compositeOperator(), std::move(mask),
                          maskVisible});
    }

    std::vector<KeptLook> m_kept;
    // The pointers serve as identities in this class and are not followed, so they own nothing.
    std::unordered_set<const IMBaseLayer*> m_basesForTheirClipOnly;
};

} // namespace

// Until the layers palette installs its own answer, the flat list is built here.
std::optional<IMLayerList> IMMagickWandLayersPalette::flatListOfAllSublayersFromLayers(const IMLayerList& layers)
{
    // No value means "no choice made", which pixelHolderOfMergedLayers turns into the whole layer
    // list. A list with nothing but null layers gives an empty list instead, so nothing is merged.
    if (layers.empty())
        return std::nullopt;
    IMLayerList flat;
    for (const IMBaseLayer::Pointer& layer : layers) {
        if (layer)
            appendWithDescendants(layer, flat);
    }
    return flat;
}

// Merged pixels.

std::shared_ptr<ZVLayerPixelsHolder> IMMagickWand::pixelHolderOfMergedLayers(const LayerList& layers,
                                                                             bool cropToImage,
                                                                             platform::Rect* resultRect,
                                                                             const IMGroupLayer::Pointer& intoGroup)
{
    const LayerList all = layersList();
    const LayerList flat = IMMagickWandLayersPalette::flatListOfAllSublayersFromLayers(layers).value_or(all);

    platform::Rect merged{{0, 0}, imageSize()};
    if (!cropToImage) {
        // Hidden layers widen the rectangle too.
        merged = platform::zeroRect;
        for (const IMBaseLayer::Pointer& layer : flat)
            merged = platform::unionRect(merged, layer->layerRect());
    }
    // The size becomes the pixel size of the buffer and the origin the position of the merged
    // layer, so both must be whole numbers.
    merged = platform::integralRect(merged);
    // Set before the early returns, so the caller has the rectangle also when no pixels come back.
    if (resultRect)
        *resultRect = merged;
    // Nothing to merge still gives a small holder, while null is kept for missing memory. Callers
    // rely on the difference to tell an empty result from a failure.
    if (merged == platform::zeroRect)
        return ZVLayerPixelsHolder::smallHolder();
    // No stand-in when the memory cannot be had: a save would write it over
    // the person's file, a merge would replace the layers by it.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(merged.size);
    if (!buffer)
        return nullptr;

    if (m_renderer) {
        m_renderer->prepareForRenderingToPixels();
        // Lives to the end of this block, so the tree keeps its changed look through the render
        // and the doneRenderingToPixels call, and has its own look back before the holder is
        // returned.
        MergeRendering rendering(all, flat, intoGroup);
        // When the renderer gives no image, nothing is drawn and the buffer is returned as it was
        // made.
        if (const ci::Image image = m_renderer->mergeImageForRenderingRect(merged, rendering.basesForTheirClipOnly())) {
            IMCIRenderingContext(workingColorSpace())
                .render(image, buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()),
                        canvasRectToCoreImage(merged, imageSize().height), ci::PixelFormat::ARGB8);
            // Reorders the rendered ARGB bytes in place to BGRA. The print and export holders
            // count on this order when they swap the first and third channel.
            ZVILConversion::sharedInstance()->imageLibConvertARGBtoBGRA8888(buffer->bufferDescription());
        }
        m_renderer->doneRenderingToPixels();
    }
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer));
}

std::shared_ptr<IMBitmapLayer> IMMagickWand::mergeLayers(const LayerList& layers, bool cropToImage,
                                                         const IMGroupLayer::Pointer& intoGroup)
{
    // An empty list must stop here: pixelHolderOfMergedLayers would take it to mean every layer.
    // The first layer is also read for its name below.
    if (layers.empty() || !layers.front())
        return nullptr;
    platform::Rect merged;
    ZVLayerPixelsHolder::Pointer holder = pixelHolderOfMergedLayers(layers, cropToImage, &merged, intoGroup);
    if (!holder)
        return nullptr;
    const QString name = layers.front()->name().isEmpty() ? uniqueLayerName() : layers.front()->name();
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(std::move(holder), name);
    // The first pixel of the holder lies at the origin of the merged rectangle. Layers reaching
    // out to (-20, 5) therefore give a layer placed at (-20, 5), and the picture does not shift.
    layer->setLayerOrigin(merged.origin);
    // The opacity and blend modes of the merged layers are already in the pixels. Anything but
    // plain settings here would apply such effects a second time.
    layer->setOpacity(100);
    layer->setCompositeOperator(39);
    layer->setVisible(true);
    layer->trimLayer();
    return layer;
}

std::shared_ptr<ZVLayerPixelsHolder> IMMagickWand::flatHolderForPrintOperation()
{
    ZVLayerPixelsHolder::Pointer holder = pixelHolderForSaveOperation();
    if (!holder)
        return nullptr;
    if (const ZVImageBuffer::Pointer buffer = holder->_imageBuffer()) {
        // In place from BGRA to RGBA: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
        imagelib::permuteChannels(buffer->bufferDescription(), buffer->bufferDescription(),
                                  imagelib::kSwapFirstAndThirdChannel);
    }
    return holder;
}

std::shared_ptr<ZVLayerPixelsHolder> IMMagickWand::pixelHolderForSaveOperation()
{
    // Cropped to the canvas, so the size matches the document whatever hangs over its edges. Null
    // is passed up for the save to stop on.
    ZVLayerPixelsHolder::Pointer holder = pixelHolderOfMergedLayers(layersList(), true);
    if (!holder)
        return nullptr;
    // Freshly merged pixels do not know the document's resolution, so it is set here for what is
    // written from the holder.
    holder->setResolution(imageResolution());
    holder->setResolutionUnits(imageUnits());
    return holder;
}

// Images.

ci::Image IMMagickWand::transparentBackgroundImage()
{
    const platform::Size size = imageSize();
    // The image is kept and reused while the canvas size stays the same; a resize makes a new one
    // on the next call.
    if (m_transparentBackgroundImage && m_transparentBackgroundImage.extent().size == size)
        return m_transparentBackgroundImage;
    const auto width = int(size.width);
    const auto height = int(size.height);
    // Four zero bytes a pixel, so 100 by 50 takes 20000. Negative sides are raised to 0 first,
    // since as unsigned numbers they would ask for a huge block. The vector is shared so that it
    // can go along with the image made from its bytes.
    auto zeros = std::make_shared<std::vector<std::uint8_t>>(std::size_t(std::max(0, width))
                                                             * std::size_t(std::max(0, height)) * 4, 0);
    m_transparentBackgroundImage = ci::Image::imageWithBitmap(zeros->data(), std::ptrdiff_t(width) * 4, width, height,
                                                              ci::PixelFormat::ARGB8, zeros);
    return m_transparentBackgroundImage;
}

ci::Image IMMagickWand::CIImageForThumbnail()
{
    // Marks the model dirty before the layers are redrawn, so asking for a thumbnail has an effect
    // beyond the returned image.
    setDirty(true);
    ci::Image image = _redrawnLayers(layersList(), true);
    if (!image)
        return {};
    const platform::Size size = imageSize();
    image = image.imageByCroppingToRect({{0, 0}, size});
    const ci::Rect extent = image.extent();
    const double side = std::max(extent.size.width, extent.size.height);
    // Only scales down, by the longer side: 1600 by 1200 gets the scale 0.5 and becomes 800 by
    // 600, while 400 by 300 stays as it is.
    if (side > kThumbnailMaximumSide) {
        const double scale = double(float(kThumbnailMaximumSide) / float(side));
        image = image.imageByApplyingTransform(ci::AffineTransform::scale(scale, scale));
    }
    return image;
}

QVariantMap IMMagickWand::ARGBThumbnailAndInfo()
{
    const ci::Image image = CIImageForThumbnail();
    if (!image)
        return {};
    const ci::Rect extent = image.extent();
    // Scaling can leave fractions: 1000 by 333 becomes 800 by 266.4, which is rounded to 266 rows.
    const int width = int(std::lround(extent.size.width));
    const int height = int(std::lround(extent.size.height));
    // Rows follow each other without padding, so a reader can take width times 4 as the row
    // length. 800 by 266 gives 851200 bytes.
    QByteArray data(qsizetype(width) * height * 4, '\0');
    safeRender(IMCIRenderingContext(workingColorSpace()), image, data.data(), std::size_t(width) * 4,
               {extent.origin.x, extent.origin.y, double(width), double(height)}, ci::PixelFormat::ARGB8, {});
    return {{QStringLiteral("size"), QStringLiteral("{%1, %2}").arg(width).arg(height)},
            {QStringLiteral("data"), data}};
}

ci::Image IMMagickWand::ciSelectionMaskImageForLayer(const IMBaseLayer::Pointer& layer)
{
    IMSelectionServices* selection = selectionController();
    if (!selection || !selection->hasSelection())
        return {};
    const platform::Rect selectionRect = selection->selectionRectInViewCoordinates();
    const std::vector<std::uint8_t> mask = selectionMaskForLayer(layer);
    const auto width = int(selectionRect.size.width);
    const auto height = int(selectionRect.size.height);
    // The image below reads one mask byte for every pixel of the rectangle, so a shorter mask
    // gives no image rather than a read past its end.
    if (width <= 0 || height <= 0 || mask.size() < std::size_t(width) * std::size_t(height))
        return {};
    // Each mask byte fills all four channels: 128 becomes 128, 128, 128, 128. Alpha and colour
    // then agree, as premultiplied pixels need, and either can serve as the mask.
    std::vector<std::uint8_t> grey(mask.size() * 4);
    for (std::size_t i = 0; i < mask.size(); ++i)
        std::fill_n(grey.begin() + std::ptrdiff_t(i * 4), 4, mask[i]);
    // The copying call is needed because the local vector is gone when this method returns.
    const ci::Image image = ci::Image::imageWithBitmapCopy(grey.data(), std::ptrdiff_t(width) * 4, width, height,
                                                           ci::PixelFormat::ARGB8);
    // The bitmap starts at the origin, so it is moved to where the selection lies. The canvas
    // height is needed to turn the rectangle into Core Image coordinates, and nearest sampling
    // keeps the mask values from being blended.
    const platform::Rect placed = canvasRectToCoreImage(selectionRect, imageSize().height);
    return image.imageByApplyingTransform(ci::AffineTransform::translation(placed.origin.x, placed.origin.y),
                                          ci::Sampling::Nearest);
}

// Hit testing.

bool IMMagickWand::isLayer(const IMBaseLayer::Pointer& layer, platform::Point underPoint,
                           std::int32_t withOpacityHigherOrEqualThan)
{
    const std::int32_t threshold = withOpacityHigherOrEqualThan;
    // The cheap tests come first, so pixels are read only for a visible layer whose rectangle
    // holds the point.
    if (!layer || layer->opacity() < threshold || !layer->isVisible()
        || !platform::pointInRect(underPoint, layer->layerRect()))
        return false;
    const platform::Point origin = layer->layerOrigin();
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    // Layers that are not bitmaps count as solid throughout their rectangle. The opacity of the
    // layer and that of the pixel are each held against the threshold, not multiplied.
    const std::int32_t pixelOpacity =
        bitmap && layer->isBitmapLayer()
            ? bitmap->opacityAtLocalPoint({underPoint.x - origin.x, underPoint.y - origin.y})
            : 100;
    if (pixelOpacity < threshold)
        return false;
    if (!bitmap || !layer->isBitmapLayer() || !bitmap->hasLayerMask())
        return true;

    const IMBitmapLayerMask::Pointer mask = bitmap->layerMask();
    const platform::Point maskOrigin = mask->layerOrigin();
    const platform::Point p{underPoint.x - maskOrigin.x, underPoint.y - maskOrigin.y};
    // Outside its own pixels the mask hides nothing, so the layer is hit. The same answer is given
    // below when the mask pixel cannot be read.
    if (!platform::pointInRect(p, {{0, 0}, mask->layerSize()}))
        return true;
    std::uint8_t rgba[4] = {};
    if (!mask->layerPixelsHolder()->getImagePixelsAtX(std::int64_t(p.x), std::int64_t(p.y), 1, 1, "RGBA", rgba))
        return true;
    const float alpha = float(rgba[3]) / 255.0f;
    // How much one channel hides, from 0 to 255: dark hides, white does not, and a transparent
    // mask pixel hides nothing. Solid grey 64 gives 191, or 74.9 percent, which at threshold 50 is
    // a miss; solid grey 128 gives 127, or 49.8 percent, which is a hit.
    const auto share = [alpha](std::uint8_t value) { return std::int32_t(std::round(float(255 - value) * alpha)); };
    const std::int32_t hidden = (share(rgba[0]) + share(rgba[1]) + share(rgba[2])) / 3;
    return !(double(hidden) / 255.0 * 100.0 > double(threshold));
}

IMMagickWand::LayerList IMMagickWand::layersAtPoint(platform::Point point, std::int32_t withOpacityHigherThan)
{
    LayerList hits;
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        // A layer whose opacity equals the given value is included, since isLayer only turns down
        // lower ones. The hits keep the order of layersList.
        if (isLayer(layer, point, withOpacityHigherThan))
            hits.push_back(layer);
    }
    return hits;
}

IMBaseLayer::Pointer IMMagickWand::firstLayerUnderPoint(platform::Point point, std::int32_t withOpacityHigherThan)
{
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        // Gives the layer that layersAtPoint would list first, without testing the ones after it.
        if (isLayer(layer, point, withOpacityHigherThan))
            return layer;
    }
    return nullptr;
}

std::optional<QColor> IMMagickWand::getNSColorOfPixelAt(platform::Point point)
{
    // The point comes with y counted from the opposite edge: on a canvas 600 high, y 100 becomes
    // 500.
    const platform::Point canvasPoint{point.x, imageSize().height - point.y};
    const IMBaseLayer::Pointer layer = realFirstLayerUnderPoint(canvasPoint, 50);
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    // No layer there, or one that is not a bitmap, gives no colour, so the caller can tell it from
    // black.
    if (!bitmap)
        return std::nullopt;
    return bitmap->getNSColorAtImagePoint(convertImagePoint(canvasPoint, *bitmap));
}

// The merged image for filter palettes.

void IMMagickWand::saveMergedImage()
{
    // The real composite, so that the palettes read the document and not
    // an empty image.
    ci::Image composite;
    const platform::Rect canvas{{0, 0}, imageSize()};
    if (m_renderer && !platform::isEmptyRect(canvas)) {
        m_renderer->prepareForRenderingToPixels();
        composite = m_renderer->documentImageForRenderingRect(canvas);
        m_renderer->doneRenderingToPixels();
    }
    // Without a renderer, canvas or composite, the palettes get a transparent image rather than a
    // null one.
    composite = composite ? composite.imageByCroppingToRect(canvas) : transparentBackgroundImage();
    // Taken after the render, so that a thread reading the kept image waits only for the
    // assignment.
    std::lock_guard lock(m_mergedImageLock);
    m_mergedImageForFilters = composite;
}

void IMMagickWand::resetMergedImage()
{
    // The same lock as in saveMergedImage, as the image may be read or replaced on another thread.
    std::lock_guard lock(m_mergedImageLock);
    m_mergedImageForFilters = ci::Image();
}
