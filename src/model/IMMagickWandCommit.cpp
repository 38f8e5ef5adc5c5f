// The image model's work on one bitmap layer with the selection: copying the
// selected part, clearing it, the selected rectangle, and the commit of a
// live edit into the layer's pixels.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/info.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "model/IMMagickWand.h"
#include "model/IMMagickWandCommitFailure.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/RowBands.h"
#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/Error.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The stopping point after the layer mask, before the opacity.
constexpr std::int32_t kAfterLayerMaskPlacement = 6;

// Filter shared by copying, clearing and cutting: a null layer, a layer that is no bitmap and a
// text layer all give nullptr, so callers need just one test. renderLayer does its own cast and
// doesn't exclude text layers.
IMBitmapLayer::Pointer editableBitmap(const IMBaseLayer::Pointer& layer)
{
    if (!layer || !layer->isBitmapLayer() || layer->isTextLayer())
        return nullptr;
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

// Whole pixels of a rectangle that is integral already.
struct PixelArea {
    // The casts cut toward zero, so -3.5 would become -3 and shift the area; callers pass
    // rectangles that went through integralRect or were built from whole numbers.
    std::int64_t x, y, width, height;
    explicit PixelArea(const platform::Rect& r)
        : x(std::int64_t(r.origin.x)), y(std::int64_t(r.origin.y)), width(std::int64_t(r.size.width)),
          height(std::int64_t(r.size.height))
    {
    }
};

// Grows the holder as the commit asks; false, with the pixels as they were,
// when it cannot. Asking for the size it already has is no failure.
bool growPixels(ZVLayerPixelsHolder& holder, std::uint64_t width, std::uint64_t height, std::int64_t x, std::int64_t y)
{
    if (holder.extentImageToWidth(width, height, x, y))
        return true;
    // A refused growth still counts as success when nothing had to change: no shift and the same
    // width and height. With another size or a shift, false tells renderLayer to leave the layer's
    // origin alone.
    return x == 0 && y == 0 && holder.getImageWidth() == width && holder.getImageHeight() == height;
}

} // namespace

// Reports a commit that was given up for lack of memory. renderLayer calls it after ending the
// render and restoring visibility, so the layer is back in its ordinary state when the error is
// queued. An unnamed layer gets a sentence without the empty quotes.
void presentNotEnoughMemoryToCommit(const IMBaseLayer& layer)
{
    const QString name = layer.name();
    ZVUndoStoreManager::sharedUndoStoreManager()->presentErrorAtEndOfTurn(platform::Error(
        IMMagickWandErrorDomain, ENOMEM,
        {{platform::Error::LocalizedDescriptionKey,
          name.isEmpty() ? ZVLocalizedString("The change could not be made to the layer.")
                         : ZVLocalizedString("The change could not be made to the layer \u201c%1\u201d.").arg(name)},
         {platform::Error::LocalizedFailureReasonKey, ZVLocalizedString("There is not enough memory.")}}));
}

// Copying and selected portions.

QByteArray IMMagickWand::tiffDataFromCurrentSelectionAndLayer(const IMBaseLayer::Pointer& layer)
{
    // Without a selection there is nothing to encode and the result is an empty array, unlike
    // selectedPortionOfLayer, which then copies the whole layer.
    IMSelectionServices* selection = selectionController();
    if (!selection || !selection->hasSelection())
        return {};
    // A layer's own selected part goes into the file a band of rows at a
    // time, without a copy of the whole part; floating content is rendered first.
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    // Floating content shows up in two ways: the layer passed in is itself the move layer, or it
    // is a bitmap with a move layer attached. Both need the renderer, because the layer's own
    // buffer doesn't hold the moved pixels in place.
    const bool floating = (layer && layer->isSelectionMoveLayer()) || (bitmap && bitmap->_hasAttachedMoveLayer());
    if (!floating) {
        const std::optional<SelectedPortion> portion = selectedPortionOf(layer);
        if (!portion)
            return {};
        const std::size_t width = std::size_t(portion->area.size.width);
        return ZVLayerPixelsHolder::tiffDataWithRowBands(
            std::uint32_t(width), std::uint32_t(portion->area.size.height),
            [&](std::size_t first, std::size_t rows, std::uint8_t* rgba) {
                // Rows are packed tightly at width * 4 bytes, and the channel map turns the
                // buffer's BGRA into the RGBA order asked for here. The mask is applied, so partly
                // selected pixels come out scaled.
                copySelectedRows(*portion, first, first + rows, rgba, width * 4, false,
                                 imagelib::kSwapFirstAndThirdChannel);
            });
    }
    ZVImageBuffer::Pointer buffer = bufferForCopyingLayer(layer);
    if (!buffer)
        return {};
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer))->tiffRepresenation();
}

// Chooses between two sources: plain layers go to selectedPortionOfLayer and are read from their
// pixels, while floating content is rendered over its own rectangle. The result is null when there
// is no renderer, no image or no memory.
ZVImageBuffer::Pointer IMMagickWand::bufferForCopyingLayer(const IMBaseLayer::Pointer& layer)
{
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    const bool isContent = layer && layer->isSelectionMoveLayer();
    if (!isContent && !(bitmap && bitmap->_hasAttachedMoveLayer()))
        return selectedPortionOfLayer(layer);

    const IMBaseLayer::Pointer content = isContent ? layer : IMBaseLayer::Pointer(bitmap->_attachedSelectionMoveLayer());
    if (!m_renderer)
        return nullptr;
    // The buffer and the render share this one whole-pixel rectangle; a fractional one would let
    // the buffer's size and the drawn area disagree.
    const platform::Rect contentRect = platform::integralRect(content->layerRect());
    // Paired with doneRenderingToPixels below. There is no return between the two, so a failed
    // image or allocation still ends the rendering state.
    m_renderer->prepareForRenderingToPixels();
    ZVImageBuffer::Pointer buffer;
    const ci::Image image = m_renderer->imageForLayerVisibleRect(content, contentRect, 1.0f, kAfterLayerMaskPlacement);
    if (image)
        buffer = ZVImageBuffer::initWithSize(contentRect.size);
    if (buffer) {
        IMCIRenderingContext(workingColorSpace())
            .render(image, buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()),
                    canvasRectToCoreImage(contentRect, imageSize().height), ci::PixelFormat::ARGB8);
        // The render above wrote ARGB, while the rest of this code treats layer buffers as BGRA,
        // so the bytes are reordered in place before the buffer is handed out.
        ZVILConversion::sharedInstance()->imageLibConvertARGBtoBGRA8888(buffer->bufferDescription());
    }
    m_renderer->doneRenderingToPixels();
    return buffer;
}

// Works out once what the row copies need: source pixels, selected area in canvas coordinates, and
// the same corner in layer coordinates. No value means there is nothing to copy, whether for want
// of an editable layer, a selection, pixels or an overlap.
std::optional<IMMagickWand::SelectedPortion> IMMagickWand::selectedPortionOf(const IMBaseLayer::Pointer& layer)
{
    const IMBitmapLayer::Pointer bitmap = editableBitmap(layer);
    IMSelectionServices* selection = selectionController();
    if (!bitmap || !selection || !selection->hasSelection())
        return std::nullopt;
    SelectedPortion portion;
    portion.source = bitmap->layerPixelsHolder()->_imageBuffer();
    if (!portion.source)
        return std::nullopt;
    const platform::Rect layerRect = bitmap->layerRect();
    // Clipping to the layer keeps the later row copies inside the source buffer, even when the
    // selection reaches past the layer's edge.
    portion.area =
        platform::integralRect(platform::intersectionRect(selection->selectionRectInViewCoordinates(), layerRect));
    if (portion.area == platform::zeroRect)
        return std::nullopt;
    // Canvas to layer offset: an area starting at (30, 40) in a layer placed at (10, -5) starts at
    // pixel (20, 45) of the buffer.
    portion.local = {portion.area.origin.x - layerRect.origin.x, portion.area.origin.y - layerRect.origin.y};
    portion.selection = selection;
    return portion;
}

// Copies rows firstRow up to but not including endRow, counted from the top of the portion, not of
// the layer. endRow must not be below firstRow, since the difference is unsigned, nor pass the
// portion's height. Working by range lets the TIFF path ask for bands and selectedPortionOfLayer
// for everything at once.
void IMMagickWand::copySelectedRows(const SelectedPortion& portion, std::size_t firstRow, std::size_t endRow,
                                    std::uint8_t* to, std::size_t toRowBytes, bool ignoreMask,
                                    const imagelib::ChannelMap& map) const
{
    const PixelArea area(portion.area);
    const std::size_t width = std::size_t(area.width);
    const std::size_t rows = endRow - firstRow;
    const auto localX = std::size_t(portion.local.x);
    const auto localY = std::size_t(portion.local.y);
    // The start address adds both offsets: with local (20, 45) and firstRow 16, reading begins at
    // row 61, 80 bytes in. The source's row length is kept as the stride, because the portion is
    // usually narrower than the layer.
    const imagelib::BufferDescription from{static_cast<std::uint8_t*>(portion.source->bytes()) +
                                               (localY + firstRow) * portion.source->rowBytes() + localX * 4,
                                           rows, width, portion.source->rowBytes()};
    const imagelib::BufferDescription into{to, rows, width, toRowBytes};
    if (ignoreMask) {
        imagelib::permuteChannels(from, into, map);
        return;
    }
    // The mask is fetched for this band alone, so its size follows the number of rows asked for.
    // The band is given in canvas coordinates, hence the portion's origin plus firstRow, without
    // the layer offset.
    const platform::Rect band{portion.area.origin.x, portion.area.origin.y + double(firstRow), portion.area.size.width,
                              double(rows)};
    std::vector<std::uint8_t> mask =
        portion.selection->getMaskRegion(selectionMaskRectForCanvasRect(*portion.selection, band, imageSize().height));
    // Fully selected and unselected pixels are copied and zeroed as they are:
    // the factors 1 and 0 give exactly that.
    imagelib::permuteChannelsScaledByMask(from, {mask.data(), rows, width, width}, into, map);
}

// Returns a new buffer the caller may change freely. The two empty cases differ: with no selection
// the whole layer is copied, but a selection that misses the layer gives nullptr. With ingoreMask
// the full rectangle is copied, unselected pixels included.
ZVImageBuffer::Pointer IMMagickWand::selectedPortionOfLayer(const IMBaseLayer::Pointer& layer, bool ingoreMask)
{
    const IMBitmapLayer::Pointer bitmap = editableBitmap(layer);
    if (!bitmap)
        return nullptr;
    const ZVImageBuffer::Pointer source = bitmap->layerPixelsHolder()->_imageBuffer();
    if (!source)
        return nullptr;
    IMSelectionServices* selection = selectionController();
    if (!selection || !selection->hasSelection())
        return source->copy();
    const std::optional<SelectedPortion> portion = selectedPortionOf(layer);
    if (!portion)
        return nullptr;
    // Every pixel is written below.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(portion->area.size, false);
    if (!buffer)
        return nullptr;
    copySelectedRows(*portion, 0, buffer->bufferHeight(), static_cast<std::uint8_t*>(buffer->bytes()),
                     buffer->rowBytes(), ingoreMask);
    // The buffer was allocated without being filled and the copy writes just width * 4 bytes of
    // each row, so the padding behind them still has to be cleared.
    ZVImageBuffer::clearRowEnds(buffer->bufferDescription());
    return buffer;
}

std::shared_ptr<const ZVImageBuffer> IMMagickWand::selectedPortionOfLayerForReading(const IMBaseLayer::Pointer& layer,
                                                                                    bool ingoreMask)
{
    // Saves the copy when nothing is selected: the layer's live buffer is returned, so later edits
    // to those pixels show through it, and the const result keeps the reader from writing to it.
    // With a selection the result is a separate buffer.
    const IMSelectionServices* selection = selectionController();
    if (selection && selection->hasSelection())
        return selectedPortionOfLayer(layer, ingoreMask);
    const IMBitmapLayer::Pointer bitmap = editableBitmap(layer);
    if (!bitmap)
        return nullptr;
    return bitmap->layerPixelsHolder()->_imageBuffer();
}

// Clearing.

void IMMagickWand::clearSelectedAreaInLayer(const IMBaseLayer::Pointer& layer)
{
    // Clears in place, scaling the layer's own bytes by the inverted selection mask. It keeps no
    // copy of the former pixels; cutSelectedAreaOfLayer is the variant that hands them back.
    const IMBitmapLayer::Pointer bitmap = editableBitmap(layer);
    IMSelectionServices* selection = selectionController();
    if (!bitmap || !selection || !selection->hasSelection())
        return;
    // Order matters here: the selected rectangle is read before the move ends, but the layer's
    // rectangle and buffer are read after it, so that they describe the layer with the floating
    // content put back.
    const platform::Rect selectionRect = selection->selectionRectInViewCoordinates();
    // Floating content goes back into its layer before the clear.
    selection->endSelectionContentMove();

    const platform::Rect layerRect = bitmap->layerRect();
    const platform::Rect intersection =
        platform::integralRect(platform::intersectionRect(selectionRect, layerRect));
    if (intersection == platform::zeroRect)
        return;
    // The last argument asks for inverted weights, 255 for unselected and 0 for fully selected,
    // which is what _clearRegion multiplies by. Copying uses the mask without it.
    const std::vector<std::uint8_t> mask = selection->getMaskRegion(
        selectionMaskRectForCanvasRect(*selection, intersection, imageSize().height), true);

    const ZVLayerPixelsHolder::Pointer& holder = bitmap->layerPixelsHolder();
    const ZVImageBuffer::Pointer buffer = holder->_imageBuffer();
    if (!buffer)
        return;
    auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
    // Two rectangles of the same size: local places the area inside the layer's buffer, maskRect
    // starts at zero because the mask covers just the intersection. Each band's region is counted
    // from the top of both.
    const platform::Rect local{intersection.origin.x - layerRect.origin.x, intersection.origin.y - layerRect.origin.y,
                               intersection.size.width, intersection.size.height};
    const platform::Rect maskRect{0, 0, intersection.size.width, intersection.size.height};

    const auto bands = _clearBands(std::int64_t(intersection.size.height), tbb::info::default_concurrency());
    // Bands touch disjoint rows and only read the mask.
    tbb::parallel_for(std::size_t(0), bands.size(), [&](std::size_t i) {
        const platform::Rect region{0, double(bands[i].first), intersection.size.width, double(bands[i].second)};
        _clearRegion(region, bytes, buffer->rowBytes(), local, mask.data(), maskRect);
    });
    // parallel_for returns after all bands are done, so the holder is marked dirty once, with the
    // pixels complete.
    holder->setImageBufferDirty(true);
}

// Copies the layer, the selected rectangle and the clear in one pass over the rows. The former
// buffer is only read and is returned intact, while the layer gets a new one. On failure the
// result is empty and the layer is unchanged, as its buffer is replaced at the very end.
IMMagickWand::CutPixels IMMagickWand::cutSelectedAreaOfLayer(const IMBaseLayer::Pointer& layer)
{
    const IMBitmapLayer::Pointer bitmap = editableBitmap(layer);
    IMSelectionServices* selection = selectionController();
    if (!bitmap || !selection || !selection->hasSelection())
        return {};
    const platform::Rect layerRect = bitmap->layerRect();
    const platform::Rect intersection =
        platform::integralRect(platform::intersectionRect(selection->selectionRectInViewCoordinates(), layerRect));
    if (intersection == platform::zeroRect)
        return {};
    const ZVLayerPixelsHolder::Pointer& holder = bitmap->layerPixelsHolder();
    const ZVImageBuffer::Pointer former = holder->_imageBuffer();
    if (!former)
        return {};
    const auto width = former->bufferWidth();
    const auto height = former->bufferHeight();
    ZVImageBuffer::Pointer cleared = ZVImageBuffer::initWithSize({double(width), double(height)}, false);
    ZVImageBuffer::Pointer content = ZVImageBuffer::initWithSize(intersection.size, false);
    // The loops below use the former buffer's width and height for both images, so a new buffer of
    // another size would be written out of bounds.
    if (!cleared || !content || cleared->bufferWidth() != width || cleared->bufferHeight() != height)
        return {};

    const PixelArea area(intersection);
    const auto localX = area.x - std::int64_t(layerRect.origin.x);
    const auto localY = area.y - std::int64_t(layerRect.origin.y);
    const auto* in = static_cast<const std::uint8_t*>(former->bytes());
    auto* out = static_cast<std::uint8_t*>(cleared->bytes());
    auto* contentBytes = static_cast<std::uint8_t*>(content->bytes());
    const std::size_t inRowBytes = former->rowBytes();
    const std::size_t outRowBytes = cleared->rowBytes();
    const std::size_t contentRowBytes = content->rowBytes();
    const std::size_t contentLength = std::size_t(area.width) * 4;
    const std::int64_t imageHeight = std::int64_t(imageSize().height);
    // Bands of a few rows: the rows just copied are still in the cache when
    // the clear scales them, and the band's mask is small.
    constexpr std::size_t kBandRows = 16;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, kBandRows), [&](const tbb::blocked_range<std::size_t>& rows) {
        for (std::size_t y = rows.begin(); y < rows.end(); ++y) {
            std::memcpy(out + y * outRowBytes, in + y * inRowBytes, width * 4);
            // The new buffers start unfilled, so the padding after the last pixel is zeroed along
            // with each row copy.
            std::memset(out + y * outRowBytes + width * 4, 0, outRowBytes - width * 4);
        }
        // Cuts the band down to the selected rows. With rows 16 to 32, localY 20 and a height of
        // 5, first is 20 and end is 25, which fill content rows 0 to 4. A band outside the
        // selection has only its copy to do.
        const std::int64_t first = std::max<std::int64_t>(std::int64_t(rows.begin()), localY);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(rows.end()), localY + area.height);
        if (first >= end)
            return;
        for (std::int64_t y = first; y < end; ++y) {
            std::uint8_t* row = contentBytes + std::size_t(y - localY) * contentRowBytes;
            // Content is taken from the former pixels without the mask, so it holds the whole
            // rectangle, with unselected pixels at full strength.
            std::memcpy(row, in + std::size_t(y) * inRowBytes + std::size_t(localX) * 4, contentLength);
            std::memset(row + contentLength, 0, contentRowBytes - contentLength);
        }
        // The same rows in two coordinate systems: band is on the canvas for fetching the mask,
        // local below is in the layer for writing. The mask starts at this band's first row, which
        // is why the region passed to _clearRegion starts at zero.
        const platform::Rect band{intersection.origin.x, layerRect.origin.y + double(first), intersection.size.width,
                                  double(end - first)};
        const std::vector<std::uint8_t> mask =
            selection->getMaskRegion(selectionMaskRectForCanvasRect(*selection, band, double(imageHeight)), true);
        const platform::Rect local{double(localX), double(first), intersection.size.width, double(end - first)};
        _clearRegion({0, 0, intersection.size.width, double(end - first)}, out, outRowBytes, local, mask.data(),
                     {0, 0, intersection.size.width, double(end - first)});
    });
    // The swap waits until every band has finished, so the layer never shows a partly copied
    // buffer.
    holder->_setImageBuffer(std::move(cleared));
    holder->setImageBufferDirty(true);
    return {former, std::move(content), intersection};
}

// Splits the rows into start and height pairs that follow each other without gap or overlap, which
// lets clearSelectedAreaInLayer run them in parallel. Zero or negative rows give no bands, and a
// processor count below one is taken as one.
std::vector<std::pair<std::int64_t, std::int64_t>> IMMagickWand::_clearBands(std::int64_t rows,
                                                                              std::int64_t processors)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
    if (rows <= 0)
        return bands;
    const std::int64_t count = std::max<std::int64_t>(1, processors);
    const std::int64_t band = rows / count;
    // Fewer rows than processors would make bands of height zero, so 3 rows on 8 processors become
    // the single band {0, 3}.
    if (band == 0)
        return {{0, rows}};
    std::int64_t given = 0;
    for (std::int64_t i = 0; i < count && given < rows; ++i) {
        const std::int64_t start = i * band;
        // The last band takes the remainder: 10 rows on 4 processors give heights 2, 2, 2 and 4,
        // starting at 0, 2, 4 and 6.
        const std::int64_t height = i == count - 1 ? rows - start : band;
        bands.emplace_back(start, height);
        given += height;
    }
    return bands;
}

// Scales one region of the layer by the mask, in place. The region is relative to the selected
// area; localLayerIntersection moves it into the layer's buffer, and the mask is indexed with the
// region's own coordinates, one byte per pixel and maskGetRect's width per row.
void IMMagickWand::_clearRegion(const platform::Rect& region, std::uint8_t* layerBytes, std::size_t layerRowBytes,
                                const platform::Rect& localLayerIntersection, const std::uint8_t* mask,
                                const platform::Rect& maskGetRect)
{
    const PixelArea area(region);
    const auto localX = std::int64_t(localLayerIntersection.origin.x);
    const auto localY = std::int64_t(localLayerIntersection.origin.y);
    const auto maskWidth = std::int64_t(maskGetRect.size.width);
    if (area.width <= 0)
        return;
    // Each weight spread over its pixel's four bytes, then every byte scaled
    // by round(byte × m / 255): m = 255 (unselected) keeps it exactly, m = 0
    // clears it.
    const auto width = std::size_t(area.width);
    std::vector<std::uint8_t> spread(width * 4);
    // The spread weights and the pixel row are both described as one plane of width * 4 samples,
    // so colour and alpha are scaled alike. Weights 255, 0 spread to four bytes of 255 and four of
    // 0; a byte of 200 under weight 128 becomes 100.
    const imagelib::BufferDescription spreadRow{spread.data(), 1, width * 4, width * 4};
    for (std::int64_t y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t* row = layerBytes + std::size_t(localY + y) * layerRowBytes + std::size_t(localX + area.x) * 4;
        // The cast is there just because the description takes a writable pointer; the weights are
        // the input of the spread and are not written.
        const imagelib::BufferDescription weights{const_cast<std::uint8_t*>(mask) + std::size_t(y * maskWidth + area.x),
                                                  1, width, width};
        const ZVILConversion* conversion = ZVILConversion::sharedInstance();
        conversion->imageLibCopyPlanar8ToRGBA8888(weights, {spread.data(), 1, width, width * 4});
        conversion->imageLibMultiplyAndScalePlanar8(spreadRow, {row, 1, width * 4, width * 4});
    }
}

// Rectangles and masks.

platform::Rect IMMagickWand::selectedRectOfLayer(const IMBaseLayer::Pointer& layer) const
{
    // The answer is in the layer's own coordinates and is not rounded to whole pixels. No layer or
    // no overlap gives the zero rectangle, while no selection means the whole layer, starting at
    // (0, 0).
    if (!layer)
        return platform::zeroRect;
    const platform::Rect layerRect = layer->layerRect();
    IMSelectionServices* selection = selectionController();
    if (!selection || !selection->hasSelection())
        return {0, 0, layerRect.size.width, layerRect.size.height};
    const platform::Rect intersection =
        platform::intersectionRect(selection->selectionRectInViewCoordinates(), layerRect);
    if (intersection == platform::zeroRect)
        return platform::zeroRect;
    // For example, a selection of (30, 40, 50, 50) over a layer at (10, 20, 60, 40) overlaps in
    // (30, 40, 40, 20), which is returned as (20, 20, 40, 20).
    return {intersection.origin.x - layerRect.origin.x, intersection.origin.y - layerRect.origin.y,
            intersection.size.width, intersection.size.height};
}

std::vector<std::uint8_t> IMMagickWand::selectionMaskForLayer(const IMBaseLayer::Pointer&) const
{
    IMSelectionServices* selection = selectionController();
    if (!selection)
        return {};
    // The mask covers the selection's own local rectangle and doesn't depend on the layer passed
    // in.
    return selection->getMaskRegion(selection->_localSelectionRect());
}

// Render commit.

platform::Rect IMMagickWand::renderLayer(const IMBaseLayer::Pointer& layer, const platform::Rect& renderRectInCanvas,
                                         const QString& registerUndoWithName,
                                         std::int32_t finalImageReturnForPlacement)
{
    // Commits a live edit: clip the area, render it, save the old pixels, grow the layer, then
    // write. Everything that can be refused comes before the write. Returns the area written, in
    // canvas coordinates, or the zero rectangle if nothing was committed.
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    if (!bitmap || !layer->isBitmapLayer() || !m_renderer)
        return platform::zeroRect;

    const ZVLayerEditor::Pointer& editor = bitmap->layerEditor();
    const platform::Rect layerRect = bitmap->layerRect();
    const platform::Rect canvas{{0, 0}, imageSize()};
    platform::Rect rect;
    // Without an editor the layer's bounds apply. On a 100 by 100 canvas with a layer spanning x
    // 80 to 130, a request for x 70 to 170 becomes 70 to 100 for kClipToCanvasWhenOutside, 70 to
    // 130 for kClipToCanvasAndLayer, 80 to 130 for kClipToLayer, and stays as it is for
    // kNoClipping.
    switch (editor ? editor->clippingMode() : ZVLayerEditor::kClipToLayer) {
    case ZVLayerEditor::kClipToCanvasWhenOutside:
        rect = platform::intersectionRect(renderRectInCanvas, canvas);
        break;
    case ZVLayerEditor::kClipToCanvasAndLayer:
        rect = platform::intersectionRect(renderRectInCanvas, platform::unionRect(canvas, layerRect));
        break;
    case ZVLayerEditor::kClipToLayer:
        rect = platform::intersectionRect(renderRectInCanvas, layerRect);
        break;
    case ZVLayerEditor::kNoClipping:
        rect = renderRectInCanvas;
        break;
    default:
        ZV_ASSERT(false, "Unknow clipping mode");
        return platform::zeroRect;
    }
    // Fractional bounds grow to whole pixels.
    rect = platform::integralRect(rect);
    if (rect == platform::zeroRect)
        return platform::zeroRect;

    const bool wasVisible = bitmap->isVisible();
    // A hidden layer is shown for the length of the render so that its pixels can be produced.
    // Each return from here on has to restore wasVisible and call doneRenderingToPixels.
    bitmap->setVisible(true);
    m_renderer->prepareForRenderingToPixels();
    bitmap->setDirty(true);
    const ci::Image image = m_renderer->imageForLayerVisibleRect(layer, rect, 1.0f, finalImageReturnForPlacement);
    if (!image) {
        m_renderer->doneRenderingToPixels();
        bitmap->setVisible(wasVisible);
        return platform::zeroRect;
    }

    // The old pixels of R are saved before the layer grows; the step is
    // registered only once the commit is sure to run to its end.
    ZVLayerUndoHolder::Pointer undoHolder;
    // A null name means no undo step. An empty but non-null QString still gets one.
    if (!registerUndoWithName.isNull()) {
        // In layer coordinates, so the origin can be negative where the edit reaches left of or
        // above the layer.
        const platform::Rect region{rect.origin.x - layerRect.origin.x, rect.origin.y - layerRect.origin.y,
                                    rect.size.width, rect.size.height};
        undoHolder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, region);
    }

    const ZVLayerPixelsHolder::Pointer& holder = bitmap->layerPixelsHolder();
    const platform::Rect grown = platform::unionRect(rect, layerRect);
    // The origin moves only if the pixels really grew. For a layer at (10, 10) of 100 by 100 and
    // an edit at (0, 5) of 50 by 50, the holder is asked for 110 by 105 with a shift of (-10, -5),
    // and the origin becomes (0, 5).
    if (grown != layerRect
        && growPixels(*holder, std::uint64_t(grown.size.width), std::uint64_t(grown.size.height),
                      std::int64_t(grown.origin.x - layerRect.origin.x),
                      std::int64_t(grown.origin.y - layerRect.origin.y)))
        bitmap->setLayerOrigin(grown.origin);

    const ZVImageBuffer::Pointer buffer = holder->_imageBuffer();
    // Read again because growth may have moved the origin; the offsets below must fit the buffer
    // as it is now.
    const platform::Rect present = bitmap->layerRect();
    const platform::Rect pixels{0, 0, double(buffer ? buffer->bufferWidth() : 0),
                                double(buffer ? buffer->bufferHeight() : 0)};
    // This test guards the raw pointer arithmetic below: the edit must lie wholly inside the
    // current buffer. A missing buffer counts as well, and the saved undo holder is then dropped
    // without being registered.
    if (!buffer || !platform::containsRect(pixels, platform::offsetRect(rect, -present.origin.x, -present.origin.y))) {
        // The layer could not grow (or page in): origin and pixels stay,
        // and the commit is given up before anything is written.
        m_renderer->doneRenderingToPixels();
        bitmap->setVisible(wasVisible);
        presentNotEnoughMemoryToCommit(*bitmap);
        return platform::zeroRect;
    }
    if (undoHolder)
        registerDefaultUndoWithActionNameUndoHolder(registerUndoWithName, std::move(undoHolder), false);

    const std::size_t rowBytes = buffer->rowBytes();
    // Address of the edit's first pixel: for an edit at (30, 40) in a layer at (10, 20), that is
    // 20 rows down and 80 bytes in.
    auto* destination = static_cast<std::uint8_t*>(buffer->bytes())
        + std::size_t(rect.origin.y - present.origin.y) * rowBytes + std::size_t(rect.origin.x - present.origin.x) * 4;
    // Straight into the buffer's byte order: the same bytes as rendering
    // ARGB and swapping, without a pass over the whole area.
    safeRender(IMCIRenderingContext(workingColorSpace()), image, destination, rowBytes,
               canvasRectToCoreImage(rect, canvas.size.height), ci::PixelFormat::BGRA8, {});
    m_renderer->doneRenderingToPixels();

    holder->setImageBufferDirty(true);
    // Trimming comes after the write, since it has to see the new pixels. It may change the
    // layer's bounds, but the rectangle returned stays the rendered one.
    bitmap->trimLayer();
    bitmap->setDirty(true);
    bitmap->setVisible(wasVisible);
    return rect;
}

// Forwards to the renderer.

ci::Image IMMagickWand::imageOfLayer(const IMBaseLayer::Pointer& layer)
{
    return m_renderer ? m_renderer->imageOfLayer(layer) : ci::Image();
}

ci::Image IMMagickWand::layerPixelsHolderContainerCIImage(const std::shared_ptr<ZVLayerPixelsHolder>& holder,
                                                          const QString& uuid, const ci::ColorSpace&)
{
    // Images are kept by uuid alone: a hit is returned without looking at the holder, so a holder
    // that has received another buffer needs removeCacheForUUID before its new pixels are used.
    // The colour space plays no part.
    const auto kept = m_containerImages.find(uuid);
    if (kept != m_containerImages.end())
        return kept->second;
    const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    // An empty or absent buffer gives an empty image that isn't stored, so a later call tries
    // again once there are pixels.
    if (!buffer || buffer->bufferWidth() == 0 || buffer->bufferHeight() == 0)
        return {};
    // The engine reads 8-bit pixels as they are: the space only names what
    // they mean. The image keeps the buffer alive.
    ci::Image image = ci::Image::imageWithBitmap(buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()),
                                                 int(buffer->bufferWidth()), int(buffer->bufferHeight()),
                                                 ci::PixelFormat::BGRA8, buffer);
    m_containerImages.emplace(uuid, image);
    return image;
}

void IMMagickWand::removeCacheForUUID(const QString& uuid)
{
    // Drops this object's image, and with it its hold on the pixel buffer, even when there is no
    // renderer to forward to.
    m_containerImages.erase(uuid);
    if (m_renderer)
        m_renderer->removeCacheForUUID(uuid);
}

void IMMagickWand::clearRendererCache()
{
    // Clears the renderer's cache only; the images in m_containerImages stay until removed by
    // uuid. The model is marked dirty with or without a renderer.
    if (m_renderer)
        m_renderer->clearCache();
    setDirty(true);
}
