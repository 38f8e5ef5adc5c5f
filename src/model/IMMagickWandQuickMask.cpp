// Quick-mask mode and the two conversions between the selection and mask
// layers: the selection as grey pixels, and a mask (a layer mask, a saved
// mask or the quick mask) as the selection.

#include "model/IMMagickWand.h"

#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMCIHelpers.h"
#include "model/IMMask.h"
#include "model/IMQuickMaskLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoManager.h"
#include "platform/LocalizedString.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

IMMagickWandMasksPalette*& installedMasksPalette()
{
    // Made on first use, so a palette can be installed before other globals are set up. The
    // reference returned lets setShared write to it.
    static IMMagickWandMasksPalette* palette = nullptr;
    return palette;
}

void reloadMasksPalette()
{
    // Without an installed palette there is no list to refresh, and the masks change all the same.
    if (IMMagickWandMasksPalette* palette = IMMagickWandMasksPalette::shared())
        palette->loadMasks();
}

// A layer mask pixel as a selection byte: laid over white for edge type 0,
// over black for the others.
std::uint8_t selectionByteOfMaskPixel(const std::uint8_t* pixel, std::int32_t edgeType)
{
    // Bytes are in BGRA order, hence 2, 1, 0. A premultiplied colour is already what shows over
    // black, so alpha is not needed.
    if (edgeType != 0)
        return std::uint8_t(IMMaskLuminance(pixel[2], pixel[1], pixel[0]));
    // A transparent pixel shows the white beneath it. Returning here also keeps the division below
    // from dividing by zero.
    if (pixel[3] == 0)
        return 255;
    const float alpha = float(pixel[3]) / 255.0f;
    // Undoes the premultiplying, inverts, and weighs by alpha again, giving how much darker than
    // white the channel shows. Black at alpha 128 gives about 128 and so a selection byte of about
    // 127; white at that alpha gives about 0 and so about 255.
    const auto overWhite = [alpha](std::uint8_t value) {
        return double(std::trunc((255.0f - float(value) / alpha) * alpha));
    };
    const auto grey = std::uint8_t(IMMaskLuminance(overWhite(pixel[2]), overWhite(pixel[1]), overWhite(pixel[0])));
    return std::uint8_t(255 - grey);
}

} // namespace

IMMagickWandMasksPalette* IMMagickWandMasksPalette::shared()
{
    return installedMasksPalette();
}

void IMMagickWandMasksPalette::setShared(IMMagickWandMasksPalette* palette)
{
    // The pointer is not owned. A palette has to be replaced, or cleared with null, before it is
    // destroyed.
    installedMasksPalette() = palette;
}

// The mode switch.

void IMMagickWand::setQuickMaskMode(bool on, bool update)
{
    // A repeated call must do nothing: entering twice would add a second mask and replace the
    // mode's undo manager.
    if (on == m_isQuickMaskMode)
        return;
    IMSelectionServices* selection = selectionController();
    if (on) {
        // The mask is made from the selection, so this has to come before the deselect below.
        if (update)
            _convertSelectionToMask();
        if (selection)
            selection->deselect();
        // Still the ordinary manager: the mode's own is made below.
        if (platform::UndoManager* manager = documentUndoManager())
            manager->setActionName(ZVLocalizedString("Quick Mask"));
        m_isQuickMaskMode = true;
        m_quickMaskUndoManager = std::make_unique<ZVUndoManager>();
        return;
    }

    if (selection) {
        // A move still in progress is ended first, so that it does not carry on into the new
        // selection.
        selection->endSelectionContentMoveWithCompositing(true, false);
        selection->willChangeSelection();
    }
    if (update)
        _convertMaskToSelection();
    // Pairs with willChangeSelection above, also when update is false. The pair sent by
    // makeSelectionFromMask then falls inside this one.
    if (selection)
        selection->selectionChanged();
    m_isQuickMaskMode = false;
    // The mode's steps go with its manager, which may be the one running
    // this call: it is let go at the end of the turn.
    if (m_quickMaskUndoManager) {
        // The callback has nothing to do: its captured pointer alone keeps the manager alive until
        // the callback is dropped. It is a shared pointer because a lambda holding a unique one
        // cannot be copied.
        std::shared_ptr<ZVUndoManager> released(m_quickMaskUndoManager.release());
        platform::RunLoop::performAtEndOfTurn(0, [released] {}, platform::RunLoopModes::IncludingModal);
    }
}

void IMMagickWand::setCurrentMask(std::shared_ptr<IMMask> mask)
{
    if (mask == m_currentMask)
        return;
    // The new mask is in place before the old one's cache is dropped. The local pointer keeps the
    // old mask alive until its identifier has been read.
    const std::shared_ptr<IMMask> old = std::exchange(m_currentMask, std::move(mask));
    if (old)
        removeCacheForUUID(old->uniqueID());
}

void IMMagickWand::_convertSelectionToMask()
{
    const std::shared_ptr<IMQuickMaskLayer> mask = maskFromCurrentSelection();
    setCurrentMask(mask);
    // The same object is the current mask and the first in the list, so painting on it shows in
    // both.
    m_masks.insert(m_masks.begin(), mask);
    reloadMasksPalette();
}

void IMMagickWand::_convertMaskToSelection()
{
    // Without a current mask the selection stays as it is.
    if (m_currentMask) {
        makeSelectionFromMask(m_currentMask);
        // Removes every quick mask in the list, not just the current one. Saved masks stay.
        std::erase_if(m_masks, [](const std::shared_ptr<IMBitmapLayer>& mask) { return mask && mask->isQuickMask(); });
        reloadMasksPalette();
    }
    setCurrentMask(nullptr);
}

// Selection → mask.

std::shared_ptr<IMQuickMaskLayer> IMMagickWand::maskFromCurrentSelection(bool, bool clipToView)
{
    platform::Point origin;
    ZVImageBuffer::Pointer buffer = bufferFromCurrentSelectionClipToView(clipToView, &origin);
    // No selection, one outside the canvas, or no memory for its pixels all lead to a buffer the
    // size of the canvas. If that cannot be had either, the small holder is used, so the caller
    // always gets a mask.
    if (!buffer) {
        buffer = ZVImageBuffer::initWithSize(imageSize());
        origin = {0, 0};
    }
    const auto mask = IMQuickMaskLayer::initWithWandContainer(
        buffer ? ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer)) : ZVLayerPixelsHolder::smallHolder(),
        ZVLocalizedString("Quick Mask"));
    mask->setLayerOrigin(origin);
    return mask;
}

ZVImageBuffer::Pointer IMMagickWand::bufferFromCurrentSelectionClipToView(bool clipToView, platform::Point* maskOrigin)
{
    IMSelectionServices* selection = selectionController();
    if (!selection || !selection->hasSelection())
        return nullptr;
    platform::Rect rect = selection->selectionRectInViewCoordinates();
    // Without clipping, the buffer covers the whole selection even where it runs past the canvas.
    if (clipToView)
        rect = platform::intersectionRect(rect, {{0, 0}, imageSize()});
    rect = platform::integralRect(rect);
    // A selection wholly outside the canvas leaves nothing to show.
    if (rect == platform::zeroRect)
        return nullptr;
    std::vector<std::uint8_t> mask =
        selection->getMaskRegion(selectionMaskRectForCanvasRect(*selection, rect, imageSize().height));
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(rect.size);
    if (!buffer)
        return nullptr;
    // The mask has one byte a pixel and no row padding, so its row length is the width. The
    // target's own description carries its row length, which may differ.
    ZVILConversion::sharedInstance()->imageLibCopyPlanar8ToRGBA8888(
        {mask.data(), buffer->bufferHeight(), buffer->bufferWidth(), buffer->bufferWidth()},
        buffer->bufferDescription());
    // Written only on success; the early returns leave the caller's value alone.
    if (maskOrigin)
        *maskOrigin = rect.origin;
    return buffer;
}

// Mask → selection.

void IMMagickWand::makeSelectionFromMask(const std::shared_ptr<IMBitmapLayer>& mask, bool registerUndo)
{
    IMSelectionServices* selection = selectionController();
    if (!selection || !mask)
        return;
    selection->willChangeSelection();

    const ZVImageBuffer::Pointer buffer = mask->layerPixelsHolder()->_imageBuffer();
    const platform::Rect maskRect = mask->layerRect();
    const auto* layerMask = dynamic_cast<const IMLayerMaskProtocol*>(mask.get());
    std::vector<std::uint8_t> bytes;
    platform::Rect rect;
    // Only a mask that belongs to a layer is spread over the canvas. A saved mask or the quick
    // mask selects within its own rectangle.
    if (layerMask && layerMask->maskParentLayer()) {
        // A layer mask covers the canvas: outside its pixels by its edge type.
        const std::int32_t edgeType = layerMask->edgeType();
        rect = {{0, 0}, imageSize()};
        const auto width = std::int64_t(rect.size.width);
        const auto height = std::int64_t(rect.size.height);
        bytes.assign(std::size_t(width * height), edgeType == 0 ? 255 : 0);
        // Keeps both indexes in range. For a mask at (-10, -5) the loop starts at canvas pixel (0,
        // 0) and reads mask pixel (10, 5).
        const platform::Rect inside = platform::intersectionRect(maskRect, rect);
        if (buffer && inside != platform::zeroRect) {
            const auto* pixels = static_cast<const std::uint8_t*>(buffer->bytes());
            for (auto y = std::int64_t(inside.origin.y); y < std::int64_t(platform::maxY(inside)); ++y) {
                const std::uint8_t* row = pixels + std::size_t(y - std::int64_t(maskRect.origin.y)) * buffer->rowBytes();
                for (auto x = std::int64_t(inside.origin.x); x < std::int64_t(platform::maxX(inside)); ++x) {
                    bytes[std::size_t(y * width + x)] = selectionByteOfMaskPixel(
                        row + std::size_t(x - std::int64_t(maskRect.origin.x)) * 4, edgeType);
                }
            }
        }
    } else {
        rect = maskRect;
        // One byte a pixel, starting at 0, so what the read below does not fill stays unselected.
        bytes.assign(std::size_t(rect.size.width) * std::size_t(rect.size.height), 0);
        mask->layerPixelsHolder()->getImagePixelsAtX(0, 0, std::uint64_t(rect.size.width),
                                                     std::uint64_t(rect.size.height), "MATCH_I", bytes.data());
    }
    // Replaces the earlier selection instead of adding to it.
    selection->selectBitmap(bytes, rect, IMSelectionServices::kModeNew, registerUndo);
    selection->selectionChanged();
}
