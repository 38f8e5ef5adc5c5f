#pragma once

// The pixel layer of a document: an editable layer whose content is a
// ZVLayerPixelsHolder of 8-bit premultiplied blue, green, red, alpha pixels,
// with an optional layer mask, the floating selection content attached while
// a selection is moved, trimming to its content and paging of its pixels
// (and its mask's) to the undo store.
//
// Pixel (i, j) is column i, row j of the layer's own buffer (row 0 first);
// it sits at canvas position (origin x + i, origin y + j).
//
//   auto layer = IMBitmapLayer::initWithWandContainer(holder, "Background");
//   layer->setHasLayerMask(true, magickWand);   // from the selection when there is one
//   layer->trimLayer();                         // cut to the pixels with alpha

#include "model/IMEditableLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVLayerPixelsHolder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class IMSelectionMoveLayer;

class IMBitmapLayer : public IMEditableLayer, public IMMaskableLayerProtocol, public ZVTrimableLayerProtocol {
public:
    using Pointer = std::shared_ptr<IMBitmapLayer>;

    // A colour-matching bitmap: the layer's pixels in one of the colour
    // sync layouts, rows packed.
    struct CMBitmap {
        std::vector<std::uint8_t> image;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t rowBytes = 0;
        std::uint32_t pixelSize = 0; // bits
        std::uint32_t space = 0;
        std::uint32_t user1 = 0;
        std::uint32_t user2 = 0;
    };
    static constexpr std::uint32_t kCMCMYK32Space = 2050;
    static constexpr std::uint32_t kCMGray8Space = 10250;

    IMBitmapLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name);
    ~IMBitmapLayer() override;

    // One transparent pixel at (0, 0), named "".
    static Pointer create();
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name);
    static Pointer newLayer() { return create(); }

    // Pixels.

    // A text layer that is not rasterized answers none.
    virtual const ZVLayerPixelsHolder::Pointer& layerPixelsHolder() const { return m_layerPixelsHolder; }
    // Replaces the holder; marks nothing dirty.
    void setMagickWandContainer(ZVLayerPixelsHolder::Pointer holder);
    // The holder's size, without paging the pixels in.
    platform::Size layerSize() const override;
    // Kept in the holder, so it travels with the pixels.
    bool preserveTransparency() const;
    void setPreserveTransparency(bool preserve);
    QByteArray tiffData() const;
    // Space 2050: 4 bytes a pixel (CMYK), 10250: 1 (grey), any other: 3
    // (RGB). Without emptyPixels the bitmap holds the layer's pixels.
    CMBitmap getCMBitmapForSpace(std::uint32_t space, bool emptyPixels) const;
    // Writes the bitmap back; a pixel size other than 32, 24 or 8 changes nothing.
    void setCMBitmapPixels(const CMBitmap& bitmap);
    // Percent (0 to 100) of the alpha of the pixel under the point in layer
    // pixels; 0 outside the layer.
    virtual std::int32_t opacityAtLocalPoint(platform::Point point) const;
    // The colour of the pixel nearest the point in layer pixels; empty
    // outside the layer.
    std::optional<QColor> getNSColorAtImagePoint(platform::Point point) const;

    // Also notes the time of the change when set dirty.
    void setDirty(bool dirty) override;

    // The layer mask.

    std::shared_ptr<IMBitmapLayerMask> layerMask() const override { return m_layerMask; }
    bool hasLayerMask() const override { return bool(layerMask()); }
    // A layer without a mask becomes linked with the new one. The old mask
    // loses its back link; the new one names this layer.
    void setLayerMask(std::shared_ptr<IMBitmapLayerMask> layerMask) override;
    // On: from the image model's selection when it has one (opaque, grey =
    // selection value, edge type 1, over the selection's rectangle),
    // otherwise one transparent pixel with edge type 0. Off: the mask goes.
    void setHasLayerMask(bool hasLayerMask, IMMagickWand* magickWand = nullptr) override;
    bool isLinkedWithMask() const override { return m_isLinkedWithMask; }
    void setIsLinkedWithMask(bool isLinkedWithMask) override { m_isLinkedWithMask = isLinkedWithMask; }
    bool isEditingMask() const override { return m_isEditingMask; }
    void setIsEditingMask(bool isEditingMask) override { m_isEditingMask = isEditingMask; }
    // Whether the mask lets the pixel at the canvas position show: yes
    // without a visible mask, otherwise when its mask value is below 255.
    bool _pixelIsVisibleByMaskAtLayerX(std::int64_t x, std::int64_t y) const;

    // Floating selection content, attached by the selection model.

    // Marks this layer dirty, but neither its parent nor the thumbnail time.
    void _setAttachedSelectionMoveLayer(std::shared_ptr<IMSelectionMoveLayer> layer);
    const std::shared_ptr<IMSelectionMoveLayer>& _attachedSelectionMoveLayer() const { return m_moveLayer; }
    bool _hasAttachedMoveLayer() const { return bool(m_moveLayer); }

    // Trimming.

    // Cuts the pixels to the box of pixels with alpha.
    bool trimLayer() override { return trimLayerCreateNewPixelsHolderIfNeeded(false); }
    // With createNewPixelsHolder the cut pixels go into a new holder, and
    // the old one stays intact for whoever still holds it.
    virtual bool trimLayerCreateNewPixelsHolderIfNeeded(bool createNewPixelsHolder);
    // Mode 0 trims pixels without alpha, mode 1 pixels of the top-left
    // pixel's colour, any other mode pixels of the bottom-right pixel's
    // colour; pixels hidden by the mask count as empty. The rectangle kept
    // (canvas pixels) goes to trimmedRect; with calculateOnly nothing changes.
    bool trimLayerByMode(std::int32_t mode, bool trimTop, bool trimRight, bool trimBottom, bool trimLeft,
                         platform::Rect* trimmedRect, bool calculateOnly);
    // The rectangle of the layer's content in canvas pixels; the zero
    // rectangle for a clipping layer.
    virtual platform::Rect visibleRect();

    // Caches and paging: the mask goes with the pixels.

    void _clearCICache() override;
    bool _isLayerFault() const override;
    void _turnIntoFault() override;
    void _restoreFromFault() override;

    // The layer's pixels as an image (premultiplied, top row first), a copy;
    // null without pixels. The filter palettes' thumbnails draw it.
    QImage layerImage() const;

    // Callers that ask for a preview copy work on the layer itself.
    virtual IMBaseLayer::Pointer copyForPreviewOperation() { return shared_from_this(); }

    // "<description>, Rect:<rect>,Name:<name>".
    QString description() const override;

    bool isBitmapLayer() const override { return true; }
    bool isMaskLayer() const override { return false; }
    bool isRegionOpaque(const platform::Rect&) const override { return false; }

    // Kept for the filter and transform code.
    bool isPreviewOnly() const { return false; }
    bool hasFilterPreview() const { return false; }
    // Off detaches the layer editor; on does nothing.
    void setHasFilterPreview(bool hasFilterPreview);
    void cropLayerFromCurrentImageRect(const platform::Rect&, const platform::Rect&) {}
    // Moves the layer to the rectangle's origin; the size is not used.
    void transform_setLayerRect(const platform::Rect& rect) { setLayerOrigin(rect.origin); }
    const ci::Image& transformPreview() const { return m_transformPreview; }
    void setTransformPreview(const ci::Image& image) { m_transformPreview = image; }
    const ci::Image& transform_getOriginalWorkImage() const { return m_transformOriginalWorkImage; }
    void transform_setOriginalWorkImage(const ci::Image& image) { m_transformOriginalWorkImage = image; }
    bool transform_shouldRender() const { return m_transformShouldRender; }
    void transform_setShouldRender(bool shouldRender) { m_transformShouldRender = shouldRender; }

    // The text layer's operations. A plain bitmap layer answers as a text
    // layer that is already pixels: its own frame, no offset, no anchor, and
    // rasterizing changes nothing.
    virtual bool TT_isRasterized() const { return false; }
    virtual void TT_rasterize() {}
    virtual void unrasterize() {}
    virtual ZVLayerPixelsHolder::Pointer TT_rasterizedLayerPixelsHolder() { return layerPixelsHolder(); }
    virtual platform::Rect TT_rasterizedLayerRect() { return layerRect(); }
    virtual bool TT_hasBox() const { return false; }
    virtual void TT_setHasBox(bool) {}
    // Top-down, or bottom-up in the layer's document with `flipped`; inset by
    // the draw offset to the text frame with `includeDrawOffset`.
    virtual platform::Rect TT_getLayerFrame(bool flipped, bool includeDrawOffset = false) const { return layerRect(); }
    virtual platform::Point TT_getLayerOrigin() const { return layerOrigin(); }
    virtual void TT_setLayerOrigin(platform::Point origin, bool ignoreOriginalMouseDown = false) { setLayerOrigin(origin); }
    virtual platform::Size TT_getLayerSize() const { return layerSize(); }
    virtual void TT_setLayerSize(platform::Size) {}
    virtual platform::Point TT_getDrawOffsetPoint() const { return {}; }
    virtual void TT_setDrawOffsetPoint(platform::Point) {}
    virtual platform::Point TT_getOriginalMouseDownPoint() const { return {}; }
    virtual void TT_setOriginalMouseDownPoint(platform::Point) {}
    virtual void TT_saveTempRasterizedPixelsHolder() {}
    virtual void TT_releaseTempRasterizedPixelsHolder() {}
    virtual void TT_setImageDrawOffset(platform::Point) {}
    virtual void TT_updateRasterizedRectIfNeeded() {}
    virtual ZVLayerPixelsHolder::Pointer TT_getTempRasterizedPixelsHolder() const { return nullptr; }
    virtual platform::Point TT_getImageDrawOffset() const { return {}; }
    // x is 2^63, the rest 0: no rasterized rectangle.
    virtual platform::Rect TT_rasterizedRect() const { return {9223372036854775808.0, 0, 0, 0}; }
    // Whether a text layer is still named after its text; plain layers never are.
    virtual bool TT_acceptsDynamicName() const { return false; }
    virtual void TT_setAcceptsDynamicName(bool) {}
    // Image Size of live text: the ratios "__widthRatio" and "__heightRatio"
    // scale it, and the exact record of its undo brings it back; plain layers
    // ignore both. The rich text of the text view as HTML, empty without one.
    // For Trim: the rectangle of the pixels the layer draws, and its origin
    // less the layer's frame's (live text draws inside a larger frame).
    virtual platform::Rect bitmapTrimmedRect_originOffset(platform::Point* originOffset) const
    {
        if (originOffset)
            *originOffset = {};
        return layerRect();
    }
    virtual void TT_resizeWithInfo(const QVariantMap&) {}
    virtual void TT_resizeWithExactInfo(const QVariantMap&) {}
    virtual QString TT_textStorageCopy() const { return {}; }

    // For the thumbnails.
    double _lastDirtyOp() const { return m_lastDirtyOp; }
    double _lastThumbnailUpdate() const { return m_lastThumbnailUpdate; }
    std::mutex& _thumbnailUpdateLock() const { return m_thumbnailUpdateLock; }

    // Thumbnails.

    // What one redraw of the thumbnail works from.
    struct ThumbnailRequest {
        platform::Size imageSize;
        // Told on the main thread once the new thumbnail is in; not owned.
        ZVThumbnailDelegate* delegate = nullptr;
        ZVImageBuffer::Pointer imageBuffer;
        platform::Rect layerRect;
        // Keeps the layer alive while the redraw runs.
        std::shared_ptr<IMBitmapLayer> layer;
    };
    // The current thumbnail at once; when it is out of date (marked dirty,
    // another canvas size, none yet) a new one is drawn: the first inline,
    // later ones on a low-priority thread, handed back on the main thread.
    // Main thread.
    ZVThumbnailImage::Pointer thumbnailWithImageSize(platform::Size imageSize, ZVThumbnailDelegate* delegate) override;
    const ZVThumbnailImage::Pointer& thumbnail() const { return m_thumbnail; }
    // The redraw, on whichever thread runs it: dropped when another redraw
    // of this layer holds the lock. Masks draw their thumbnails grey.
    void _threadedThumbnailRedrawWithInfo(const ThumbnailRequest& request);
    // Scales four-channel pixels; nothing when either side is empty.
    static void _thumbnailScaleSource(const imagelib::BufferDescription& source,
                                      const imagelib::BufferDescription& dest);
    // The layer's position on the canvas scaled to the 40-point box.
    static void _setOffsetOfThumbnailImage(ZVThumbnailImage& image, platform::Point withLayerOrigin,
                                           platform::Size area);
    // The hand-back, on the main thread.
    void _thumbnailThreadCallback(const ZVThumbnailImage::Pointer& image);

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    std::shared_ptr<IMSelectionMoveLayer> m_moveLayer;
    ci::Image m_transformPreview;
    ci::Image m_transformOriginalWorkImage;
    bool m_transformShouldRender = false;
    ZVLayerPixelsHolder::Pointer m_layerPixelsHolder;
    double m_lastDirtyOp = 0;
    double m_lastThumbnailUpdate = 0;
    mutable std::mutex m_thumbnailUpdateLock;
    ZVThumbnailImage::Pointer m_thumbnail;
    platform::Size m_lastThumbnailSize;
    platform::Point m_lastOriginUsedForThumbnail;
    bool m_isLinkedWithMask = true;
    std::shared_ptr<IMBitmapLayerMask> m_layerMask;
    bool m_isEditingMask = false;
};
