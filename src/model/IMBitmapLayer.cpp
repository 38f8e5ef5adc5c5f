/*
 * Keeps a layer's pixels in a shared holder and reads, replaces, converts and trims them there.
 * The holder member is set at construction and refuses null afterwards, so the methods use it
 * without a check. Size and the preserve-transparency flag are read from the holder, while
 * position belongs to the layer, so a trim has to change both together. The optional mask points
 * back to its layer; attaching, detaching and destruction keep that link in step. Mask values are
 * looked up at canvas positions, pixels at positions in the layer's own buffer.
 */
#include "model/IMBitmapLayer.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMSelectionMoveLayer.h"
#include "platform/Log.h"

#include <cmath>

namespace {

// The alpha byte of pixel (i, j) of a buffer.
struct AlphaPlane {
    const std::uint8_t* bytes;
    // The stride may be larger than width * 4, so rows are stepped by this value and not by the
    // width.
    std::size_t rowBytes;

    // Alpha is the fourth byte of a pixel. With rowBytes 32, pixel (2, 1) reads byte 1 * 32 + 2 *
    // 4 + 3 = 43. Nothing is range-checked here; callers keep i and j inside the buffer.
    std::uint8_t at(std::size_t i, std::size_t j) const { return bytes[j * rowBytes + i * 4 + 3]; }
};

} // namespace

IMBitmapLayer::IMBitmapLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
    : IMEditableLayer(key)
{
    // A null holder is replaced by a small one, because layerSize, the trims and the paging
    // methods dereference the member without testing it.
    if (!holder) {
        ZV_ASSERT(false, "A bitmap layer needs a pixels holder");
        holder = ZVLayerPixelsHolder::smallHolder();
    }
    m_layerPixelsHolder = std::move(holder);
    setName(name);
    setDirtyField(true);
    setOpacityField(100);
    // Both stamps take the same moment, so a new layer starts with neither time ahead of the
    // other.
    m_lastThumbnailUpdate = m_lastDirtyOp = currentTime();
}

IMBitmapLayer::~IMBitmapLayer()
{
    // A thumbnail redraw still reading the pixels finishes first.
    std::lock_guard lock(m_thumbnailUpdateLock);
    m_layerPixelsHolder.reset();
    // The mask is shared and may outlive this layer, so its back link is cleared before the
    // reference is dropped.
    if (m_layerMask)
        m_layerMask->setMaskParentLayer(nullptr);
    m_layerMask.reset();
    m_transformPreview = {};
    m_transformOriginalWorkImage = {};
    m_moveLayer.reset();
}

IMBitmapLayer::Pointer IMBitmapLayer::create()
{
    return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral(""));
}

// The layer has to be owned by a shared_ptr from the start: setLayerMask calls shared_from_this,
// which throws on an object without such an owner.
IMBitmapLayer::Pointer IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name)
{
    return std::make_shared<IMBitmapLayer>(ConstructionKey{}, std::move(holder), name);
}

IMBaseLayer::Pointer IMBitmapLayer::makeLayerOfSameClass() const
{
    return create();
}

void IMBitmapLayer::copyStateTo(IMBaseLayer& copy) const
{
    IMEditableLayer::copyStateTo(copy);
    // A target of another class gets only the state copied by the base class.
    auto* layer = dynamic_cast<IMBitmapLayer*>(&copy);
    if (!layer)
        return;
    // The copy receives a holder of its own and does not share this layer's.
    layer->setMagickWandContainer(m_layerPixelsHolder->copy());
    layer->setName(name());
    layer->setOpacityField(opacity());
    layer->setVisibleField(isVisible());
    layer->setOriginField(layerOrigin());
    layer->setCompositeOperatorField(compositeOperator());
    layer->setIsClippingMaskLayer(isClippingMaskLayer());
    // The flag is stored in the holder, so this must follow setMagickWandContainer; set earlier,
    // it would go to the holder that is being replaced.
    layer->setPreserveTransparency(preserveTransparency());
    layer->transform_setOriginalWorkImage(m_transformOriginalWorkImage);
    // Goes through setDirty and not the bare field, so the change time of the copy is stamped as
    // well.
    layer->setDirty(true);
}

// A null holder is refused and the present one stays. The layer's size follows the new holder at
// once, but its origin does not move; a caller whose pixels start elsewhere must set the origin
// itself.
void IMBitmapLayer::setMagickWandContainer(ZVLayerPixelsHolder::Pointer holder)
{
    if (!holder) {
        ZV_ASSERT(false, "A bitmap layer needs a pixels holder");
        return;
    }
    if (holder != m_layerPixelsHolder)
        m_layerPixelsHolder = std::move(holder);
}

platform::Size IMBitmapLayer::layerSize() const
{
    return {double(m_layerPixelsHolder->getImageWidth()), double(m_layerPixelsHolder->getImageHeight())};
}

bool IMBitmapLayer::preserveTransparency() const
{
    return m_layerPixelsHolder->preservesTransparency();
}

void IMBitmapLayer::setPreserveTransparency(bool preserve)
{
    m_layerPixelsHolder->setPreservesTransparency(preserve);
}

QByteArray IMBitmapLayer::tiffData() const
{
    return m_layerPixelsHolder->tiffRepresenation();
}

IMBitmapLayer::CMBitmap IMBitmapLayer::getCMBitmapForSpace(std::uint32_t space, bool emptyPixels) const
{
    // RGB is the fallback for every space not tested below. For a 10 x 8 layer, CMYK gives
    // rowBytes 40, pixelSize 32 and 320 bytes; RGB gives 30, 24 and 240; grey gives 10, 8 and 80.
    std::uint32_t bytesPerPixel = 3;
    const char* map = "MATCH_RGB";
    if (space == kCMCMYK32Space) {
        bytesPerPixel = 4;
        map = "MATCH_CMYK";
    } else if (space == kCMGray8Space) {
        bytesPerPixel = 1;
        map = "MATCH_I";
    }
    CMBitmap bitmap;
    bitmap.width = m_layerPixelsHolder->getImageWidth();
    bitmap.height = m_layerPixelsHolder->getImageHeight();
    bitmap.rowBytes = bitmap.width * bytesPerPixel;
    bitmap.pixelSize = 8 * bytesPerPixel;
    bitmap.space = space;
    // The widening comes before the multiplication, so the byte count is not computed in 32 bits.
    // The new bytes are zero, and that is what the caller gets with emptyPixels.
    bitmap.image.resize(std::size_t(bitmap.rowBytes) * bitmap.height);
    if (!emptyPixels)
        m_layerPixelsHolder->getImagePixelsAtX(0, 0, bitmap.width, bitmap.height, map, bitmap.image.data());
    return bitmap;
}

void IMBitmapLayer::setCMBitmapPixels(const CMBitmap& bitmap)
{
    const char* map = nullptr;
    // The layout is chosen by bits per pixel, not by the space field. The three sizes are the ones
    // getCMBitmapForSpace produces, so its bitmaps can be written back.
    switch (bitmap.pixelSize) {
    case 32: map = "MATCH_CMYK"; break;
    case 24: map = "MATCH_RGB"; break;
    case 8: map = "MATCH_I"; break;
    default: return;
    }
    // The record's rows are packed; never read past its bytes.
    if (bitmap.image.size() < std::size_t(bitmap.width) * bitmap.height * (bitmap.pixelSize / 8)) {
        ZV_LOG(QStringLiteral("Colour-matched pixels are shorter than their size; the layer is left as it was."));
        return;
    }
    m_layerPixelsHolder->setImagePixelsAtX(0, 0, bitmap.width, bitmap.height, map, bitmap.image.data());
}

std::int32_t IMBitmapLayer::opacityAtLocalPoint(platform::Point point) const
{
    const auto buffer = m_layerPixelsHolder->_imageBuffer();
    if (!buffer || !buffer->bytes())
        return 0;
    const double width = double(buffer->bufferWidth());
    const double height = double(buffer->bufferHeight());
    // Written as a negated test so that a NaN coordinate also fails it and never reaches the casts
    // below.
    if (!(point.x >= 0 && point.y >= 0 && point.x < width && point.y < height))
        return 0;
    const AlphaPlane alpha{static_cast<const std::uint8_t*>(buffer->bytes()), buffer->rowBytes()};
    // The casts drop the fraction: point (2.9, 0.5) reads pixel (2, 0).
    const std::uint8_t a = alpha.at(std::size_t(point.x), std::size_t(point.y));
    // Rounded to the nearest percent: alpha 128 gives 50, 2 gives 1, and 1 gives 0. A result of 0
    // therefore does not prove that the pixel has no alpha.
    return std::int32_t(std::lround(float(a) / 255.0f * 100.0f));
}

std::optional<QColor> IMBitmapLayer::getNSColorAtImagePoint(platform::Point point) const
{
    const auto buffer = m_layerPixelsHolder->_imageBuffer();
    if (!buffer)
        return std::nullopt;
    return buffer->getNSColorAtPoint(point);
}

void IMBitmapLayer::setDirty(bool dirty)
{
    IMEditableLayer::setDirty(dirty);
    // Clearing the flag leaves the stamp alone, so the time of the last change survives.
    if (dirty)
        m_lastDirtyOp = currentTime();
}

void IMBitmapLayer::setLayerMask(std::shared_ptr<IMBitmapLayerMask> layerMask)
{
    if (layerMask == m_layerMask)
        return;
    // Only a first mask resets the link flag; replacing one mask by another keeps the user's
    // setting. A null argument cannot get into this branch, since null over null has already
    // returned.
    if (!m_layerMask)
        m_isLinkedWithMask = true;
    else
        m_layerMask->setMaskParentLayer(nullptr);
    m_layerMask = std::move(layerMask);
    if (m_layerMask)
        m_layerMask->setMaskParentLayer(shared_from_this());
}

void IMBitmapLayer::setHasLayerMask(bool hasLayerMask, IMMagickWand* magickWand)
{
    // Asking for a mask when there is one keeps the existing mask and its content.
    if (hasLayerMask == this->hasLayerMask())
        return;
    if (!hasLayerMask) {
        m_layerMask->setMaskParentLayer(nullptr);
        m_layerMask.reset();
        return;
    }
    setLayerMask(IMBitmapLayerMask::layerMaskForMagickWand(magickWand));
}

bool IMBitmapLayer::_pixelIsVisibleByMaskAtLayerX(std::int64_t x, std::int64_t y) const
{
    const auto mask = layerMask();
    if (!mask || !mask->isVisible())
        return true;
    // Mask values run against opacity: 255 hides the pixel completely, while 254 still counts as
    // visible.
    return mask->maskValueReader().valueAt(x, y) < 255;
}

void IMBitmapLayer::_setAttachedSelectionMoveLayer(std::shared_ptr<IMSelectionMoveLayer> layer)
{
    // Set even when the same layer is attached again. The bare field is used, so the setDirty
    // override does not run.
    setDirtyField(true);
    if (layer != m_moveLayer)
        m_moveLayer = std::move(layer);
}

bool IMBitmapLayer::trimLayerCreateNewPixelsHolderIfNeeded(bool createNewPixelsHolder)
{
    const auto buffer = m_layerPixelsHolder->_imageBuffer();
    if (!buffer || !buffer->bytes() || buffer->bufferWidth() == 0 || buffer->bufferHeight() == 0)
        return false;
    const std::size_t width = buffer->bufferWidth();
    const std::size_t height = buffer->bufferHeight();
    const AlphaPlane alpha{static_cast<const std::uint8_t*>(buffer->bytes()), buffer->rowBytes()};

    // With alpha in all four corners the box must be the whole buffer, so the full scan can be
    // skipped.
    if (alpha.at(0, 0) && alpha.at(width - 1, 0) && alpha.at(0, height - 1) && alpha.at(width - 1, height - 1))
        return false;

    // The box starts inside out, so the first row with content sets every edge. If no row has any,
    // left is still equal to width, which is tested below.
    std::size_t left = width, right = 0, top = height, bottom = 0;
    for (std::size_t j = 0; j < height; ++j) {
        std::size_t first = 0;
        while (first < width && alpha.at(first, j) == 0)
            ++first;
        if (first == width)
            continue;
        std::size_t last = width - 1;
        // Needs no lower bound: the pixel at first has alpha, so the loop stops there at the
        // latest.
        while (alpha.at(last, j) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, j);
        bottom = j;
    }

    // Without the memory for the cut pixels the layer stays as it is, origin
    // and pixels both: a trim only saves space.
    if (left == width) {
        // A single transparent pixel is already the smallest result, so trimming it again reports
        // no change.
        if (width == 1 && height == 1)
            return false;
        auto empty = ZVImageBuffer::initWithSize({1, 1});
        if (!empty)
            return false;
        setLayerOrigin({0, 0});
        if (createNewPixelsHolder)
            setMagickWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(empty)));
        else
            m_layerPixelsHolder->_setImageBuffer(std::move(empty));
        return true;
    }
    if (left == 0 && top == 0 && right == width - 1 && bottom == height - 1)
        return false;

    // Both edges are inclusive, hence the + 1. Content in columns 2 to 6 and rows 1 to 4 gives 5 x
    // 4, and an origin of (100, 50) becomes (102, 51).
    const std::uint64_t newWidth = std::max<std::uint64_t>(1, right - left + 1);
    const std::uint64_t newHeight = std::max<std::uint64_t>(1, bottom - top + 1);
    // The crop works on the holder in place, so a copy is taken first when the old pixels must
    // survive. Otherwise this is the layer's own holder and needs no setting afterwards.
    ZVLayerPixelsHolder::Pointer holder = createNewPixelsHolder ? m_layerPixelsHolder->copy() : m_layerPixelsHolder;
    if (!holder->extentImageToWidth(newWidth, newHeight, std::int64_t(left), std::int64_t(top)))
        return false;
    const platform::Point origin = layerOrigin();
    setLayerOrigin({origin.x + double(left), origin.y + double(top)});
    if (createNewPixelsHolder)
        setMagickWandContainer(std::move(holder));
    return true;
}

bool IMBitmapLayer::trimLayerByMode(std::int32_t mode, bool trimTop, bool trimRight, bool trimBottom, bool trimLeft,
                                    platform::Rect* trimmedRect, bool calculateOnly)
{
    const platform::Rect rect = layerRect();
    // Every way out goes through here, so trimmedRect is filled even when nothing is trimmed; it
    // then holds the layer's present rectangle.
    auto answer = [&](const platform::Rect& result, bool changed) {
        if (trimmedRect)
            *trimmedRect = result;
        return changed;
    };
    if (!trimTop && !trimRight && !trimBottom && !trimLeft)
        return answer(rect, false);
    const auto buffer = m_layerPixelsHolder->_imageBuffer();
    if (!buffer || !buffer->bytes() || buffer->bufferWidth() == 0 || buffer->bufferHeight() == 0)
        return answer(rect, false);

    const std::int64_t width = std::int64_t(buffer->bufferWidth());
    const std::int64_t height = std::int64_t(buffer->bufferHeight());
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
    const std::size_t rowBytes = buffer->rowBytes();
    auto pixel = [&](std::int64_t i, std::int64_t j) { return bytes + std::size_t(j) * rowBytes + std::size_t(i) * 4; };

    const std::uint8_t* reference = nullptr;
    if (mode == 1)
        reference = pixel(0, 0);
    else if (mode != 0)
        reference = pixel(width - 1, height - 1);
    // Only the three colour bytes are compared, so alpha plays no part outside mode 0. The pixels
    // are premultiplied: a fully transparent one is 0, 0, 0 and matches a black reference.
    const std::uint8_t referenceColour[3] = {reference ? reference[0] : std::uint8_t(0),
                                             reference ? reference[1] : std::uint8_t(0),
                                             reference ? reference[2] : std::uint8_t(0)};

    const auto mask = layerMask();
    std::optional<IMBitmapLayerMask::MaskValueReader> maskReader;
    if (mask && mask->isVisible())
        maskReader = mask->maskValueReader();
    // The mask is read at whole canvas positions, so a fractional origin is rounded once here. For
    // a layer at (100, 50), pixel (3, 2) asks the mask at (103, 52).
    const std::int64_t originX = std::llround(rect.origin.x);
    const std::int64_t originY = std::llround(rect.origin.y);

    auto holdsContent = [&](std::int64_t i, std::int64_t j) {
        if (maskReader && maskReader->valueAt(originX + i, originY + j) >= 255)
            return false;
        const std::uint8_t* p = pixel(i, j);
        if (mode == 0)
            return p[3] != 0;
        return p[0] != referenceColour[0] || p[1] != referenceColour[1] || p[2] != referenceColour[2];
    };
    // The ends of a line first: content there is common and ends the scan early.
    auto columnHoldsContent = [&](std::int64_t i, std::int64_t fromRow, std::int64_t toRow) {
        if (holdsContent(i, fromRow) || holdsContent(i, toRow))
            return true;
        for (std::int64_t j = fromRow + 1; j < toRow; ++j) {
            if (holdsContent(i, j))
                return true;
        }
        return false;
    };
    auto rowHoldsContent = [&](std::int64_t j, std::int64_t fromColumn, std::int64_t toColumn) {
        if (holdsContent(fromColumn, j) || holdsContent(toColumn, j))
            return true;
        for (std::int64_t i = fromColumn + 1; i < toColumn; ++i) {
            if (holdsContent(i, j))
                return true;
        }
        return false;
    };

    std::int64_t left = 0;
    if (trimLeft) {
        // Stops at the last column without testing it, so left never leaves the buffer. The four
        // scans run in the order left, top, right, bottom, each one skipping what the earlier ones
        // cut away.
        while (left <= width - 2 && !columnHoldsContent(left, 0, height - 1))
            ++left;
    }
    std::int64_t top = 0;
    if (trimTop && height > 1) {
        // Starting at left loses nothing: columns before it were found empty, or left is still 0.
        while (top <= height - 2 && !rowHoldsContent(top, left, width - 1))
            ++top;
    }
    std::int64_t right = width - 1;
    if (trimRight && left < width - 1) {
        while (right > left && !columnHoldsContent(right, top, height - 1))
            --right;
    }
    std::int64_t bottom = height - 1;
    if (trimBottom && top < height - 1) {
        while (bottom > top && !rowHoldsContent(bottom, left, right))
            --bottom;
    }

    // A box closed to a single column or row counts as no trim. A layer without content ends here
    // too: with trimLeft, left runs up to width - 1 and meets right.
    if (left == right || top == bottom)
        return answer(rect, false);
    // Continuing the 10 x 8 example with content in columns 2 to 6 and rows 1 to 4, at origin
    // (100, 50): left 2, top 1, right 6, bottom 4 give (102, 51) with size 5 x 4.
    const platform::Rect result{rect.origin.x + double(left), rect.origin.y + double(top), double(right - left + 1),
                                double(bottom - top + 1)};
    if (result == rect)
        return answer(rect, false);
    if (!calculateOnly) {
        // Without the memory for the cut pixels, origin and pixels both stay.
        if (!m_layerPixelsHolder->extentImageToWidth(std::uint64_t(right - left + 1), std::uint64_t(bottom - top + 1),
                                                     left, top))
            return answer(rect, false);
        // Moving the origin by the columns and rows cut off keeps the remaining pixels at the same
        // place on the canvas.
        setLayerOrigin(result.origin);
    }
    return answer(result, true);
}

platform::Rect IMBitmapLayer::visibleRect()
{
    if (isClippingMaskLayer())
        return platform::zeroRect;
    platform::Rect rect;
    // The return value can be ignored, as the rectangle is filled either way; calculateOnly leaves
    // pixels and origin untouched.
    trimLayerByMode(0, true, true, true, true, &rect, true);
    return rect;
}

void IMBitmapLayer::_clearCICache()
{
    IMEditableLayer::_clearCICache();
    m_layerPixelsHolder->_clearCacheBuffer();
}

bool IMBitmapLayer::_isLayerFault() const
{
    // The pixels alone decide the answer; the state of the mask is not consulted.
    return m_layerPixelsHolder->_isFault();
}

void IMBitmapLayer::_turnIntoFault()
{
    IMEditableLayer::_turnIntoFault();
    if (m_layerMask)
        m_layerMask->turnLayerIntoFaultIfNeeded();
    m_layerPixelsHolder->turnIntoFaultIfNeeded();
}

void IMBitmapLayer::_restoreFromFault()
{
    IMEditableLayer::_restoreFromFault();
    if (m_layerMask)
        m_layerMask->restoreLayerFromFaultIfNeeded();
    m_layerPixelsHolder->restoreFromFaultIfNeeded();
}

QString IMBitmapLayer::description() const
{
    return QStringLiteral("%1, Rect:%2,Name:%3").arg(IMEditableLayer::description(), stringFromRect(layerRect()), name());
}

void IMBitmapLayer::setHasFilterPreview(bool hasFilterPreview)
{
    if (!hasFilterPreview)
        setLayerEditor(nullptr);
}

QImage IMBitmapLayer::layerImage() const
{
    // Uses the virtual accessor and not the member, because a subclass may answer with no holder.
    const ZVLayerPixelsHolder::Pointer& holder = layerPixelsHolder();
    const void* bytes = holder ? holder->bytes() : nullptr;
    if (!bytes)
        return {};
    // Read after bytes(), with the holder's own stride, so padded rows are stepped correctly. The
    // QImage built on these bytes does not own them; the deep copy lets the result outlive the
    // holder's buffer.
    const int width = int(holder->getImageWidth());
    const int height = int(holder->getImageHeight());
    // The buffer's bytes are B, G, R, A: the premultiplied 32-bit format on
    // a little-endian machine.
    return QImage(static_cast<const uchar*>(bytes), width, height, qsizetype(holder->rowBytes()),
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}
