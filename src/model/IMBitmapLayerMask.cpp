/*
 * Builds layer masks and tells how strongly one hides its layer at a canvas position. Every mask
 * made here passes through initWithWandContainer: it starts on a small holder, and with a
 * selection that holder is grown, filled with the selection's values and then placed at the
 * selection's origin. Reads go through a MaskValueReader, which takes the buffer, the rounded
 * origin and the edge type together. Name and opacity pass over a weak link to the layer that
 * carries the mask, so the mask must be attached before they have any effect.
 */
#include "model/IMBitmapLayerMask.h"

#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

// The sizes are read from m_buffer, not from the parameter, which has been moved from by then;
// this relies on m_buffer being declared first. Without a buffer or its bytes both sizes are 0, so
// every position counts as outside. The origin is rounded to whole pixels, halves away from zero:
// 10.5 becomes 11.
IMBitmapLayerMask::MaskValueReader::MaskValueReader(ZVImageBuffer::Pointer buffer, platform::Point origin,
                                                    std::int32_t edgeType)
    : m_buffer(std::move(buffer))
    , m_x(std::llround(origin.x))
    , m_y(std::llround(origin.y))
    , m_width(m_buffer && m_buffer->bytes() ? std::int64_t(m_buffer->bufferWidth()) : 0)
    , m_height(m_buffer && m_buffer->bytes() ? std::int64_t(m_buffer->bufferHeight()) : 0)
    , m_edgeType(edgeType)
{
}

std::int32_t IMBitmapLayerMask::MaskValueReader::valueAt(std::int64_t x, std::int64_t y) const
{
    // Left and top edges belong to the mask, right and bottom ones do not: with m_x 10 and m_width
    // 4, x runs from 10 to 13. This test also keeps a missing buffer from being read and the
    // offsets below from being negative when cast to unsigned.
    if (x < m_x || y < m_y || x >= m_x + m_width || y >= m_y + m_height)
        return m_edgeType == 0 ? 0 : 255;
    const auto* pixel = static_cast<const std::uint8_t*>(m_buffer->bytes()) + std::size_t(y - m_y) * m_buffer->rowBytes()
        + std::size_t(x - m_x) * 4;
    // The bytes lie blue, green, red, alpha, hence the red weight on pixel[2]. With alpha 128 and
    // grey 64, edge type 0 gives 128 − 64 = 64 and any other type 255 − 64 = 191. A fully
    // transparent pixel (all 0) gives 0 or 255, the same as the area outside.
    const double grey = 0.2125 * pixel[2] + 0.7154 * pixel[1] + 0.0721 * pixel[0];
    // Over a white edge the pixel is first composited on white, which adds
    // 255 − alpha to every channel and so to the grey.
    const std::int64_t value = m_edgeType == 0 ? std::int64_t(pixel[3]) - std::llround(grey) : 255 - std::llround(grey);
    // A colour channel larger than alpha can push the value below 0: alpha 100 with grey 120 gives
    // −20, which becomes 0.
    return std::int32_t(std::clamp<std::int64_t>(value, 0, 255));
}

// The name is cleared through the field because setName is overridden to forward to the parent
// layer, and there is none yet.
IMBitmapLayerMask::IMBitmapLayerMask(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
    : IMBitmapLayer(key, std::move(holder), name)
{
    // The name goes to the mask's layer, so the mask itself never has one.
    setNameField(QString());
    setVisibleField(true);
}

IMBitmapLayerMask::Pointer IMBitmapLayerMask::create()
{
    return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral(""));
}

IMBitmapLayerMask::Pointer IMBitmapLayerMask::initWithWandContainer(ZVLayerPixelsHolder::Pointer holder,
                                                                    const QString& name)
{
    return std::make_shared<IMBitmapLayerMask>(ConstructionKey{}, std::move(holder), name);
}

IMBitmapLayerMask::Pointer IMBitmapLayerMask::layerMaskWithEdgeType(std::int32_t edgeType, bool)
{
    auto mask = create();
    mask->setEdgeType(edgeType);
    mask->setVisible(true);
    return mask;
}

IMBitmapLayerMask::Pointer IMBitmapLayerMask::layerMaskForMagickWand(IMMagickWand* magickWand)
{
    const IMSelectionServices* selection = magickWand ? magickWand->selectionController() : nullptr;
    const platform::Rect rect = selection && selection->hasSelection() ? selection->selectionRectInViewCoordinates()
                                                                       : platform::zeroRect;
    // Fractions are cut off, so 10.7 gives 10 columns, and a side below 1 gives 0. Testing before
    // the cast keeps negative sizes from turning into huge unsigned ones.
    const std::uint64_t width = rect.size.width >= 1 ? std::uint64_t(rect.size.width) : 0;
    const std::uint64_t height = rect.size.height >= 1 ? std::uint64_t(rect.size.height) : 0;
    // An empty selection gives the mask that shows everything, as no selection does.
    if (width == 0 || height == 0)
        return layerMaskWithEdgeType(0, true);

    // Edge type 1 hides all that lies outside the selection's rectangle.
    auto mask = layerMaskWithEdgeType(1, true);
    const auto& holder = mask->layerPixelsHolder();
    holder->extentImageToWidth(width, height, 0, 0);
    const std::vector<std::uint8_t> selected = selection->getMaskRegion(selection->_localSelectionRect());
    if (selected.size() < width * height)
        ZV_ASSERT(false, "The selection's mask bytes do not cover its rectangle");

    const auto buffer = holder->_imageBuffer();
    if (buffer && buffer->bytes()) {
        // Never past the pixels, should the holder not have grown.
        const std::uint64_t columns = std::min<std::uint64_t>(width, buffer->bufferWidth());
        const std::uint64_t rows = std::min<std::uint64_t>(height, buffer->bufferHeight());
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (std::uint64_t r = 0; r < rows; ++r) {
            std::uint8_t* pixel = bytes + r * buffer->rowBytes();
            for (std::uint64_t c = 0; c < columns; ++c, pixel += 4) {
                // The selection's rows are `width` bytes long even when fewer columns are written.
                // With width 100 and 80 columns, row 1 still starts at index 100; stepping by
                // `columns` would slant the picture. Positions beyond the bytes received count as
                // unselected.
                const std::uint64_t index = r * width + c;
                const std::uint8_t value = index < selected.size() ? selected[index] : 0;
                // Equal channels make the grey equal to the selection value, since the three
                // weights add up to 1. A selected 255 then reads back as 0 (shown) and an
                // unselected 0 as 255 (hidden).
                pixel[0] = pixel[1] = pixel[2] = value;
                pixel[3] = 255;
            }
        }
    }
    holder->setImageBufferDirty(true);
    mask->setLayerOrigin(rect.origin);
    return mask;
}

IMBaseLayer::Pointer IMBitmapLayerMask::makeLayerOfSameClass() const
{
    return create();
}

void IMBitmapLayerMask::copyStateTo(IMBaseLayer& copy) const
{
    IMBitmapLayer::copyStateTo(copy);
    if (auto* mask = dynamic_cast<IMBitmapLayerMask*>(&copy)) {
        // The copy names the same parent as the original until it is attached elsewhere. The link
        // is weak and does not keep that layer alive.
        mask->setMaskParentLayer(maskParentLayer());
        mask->setEdgeType(edgeType());
    }
}

void IMBitmapLayerMask::setName(const QString& name)
{
    if (const auto parent = maskParentLayer())
        parent->setName(name);
}

void IMBitmapLayerMask::setOpacity(std::int32_t opacity)
{
    if (const auto parent = maskParentLayer())
        parent->setOpacity(opacity);
}

// Makes a new reader for each call; a loop over many positions should take one from
// maskValueReader and reuse it.
std::int32_t IMBitmapLayerMask::maskValueAtLayerX(std::int64_t x, std::int64_t y) const
{
    return maskValueReader().valueAt(x, y);
}

// Origin and edge type are copied into the reader, so one taken earlier does not follow later
// changes to them.
IMBitmapLayerMask::MaskValueReader IMBitmapLayerMask::maskValueReader() const
{
    return MaskValueReader(layerPixelsHolder()->_imageBuffer(), layerOrigin(), edgeType());
}
