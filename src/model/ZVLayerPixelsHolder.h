#pragma once

// The pixels of one bitmap layer, mask or working image: the full-size buffer
// with its resolution, its flags and hints for the renderer, one reduced copy
// for the current zoom, and the paging of the pixels to the undo store and
// back. Whole-image operations (resize, quarter turns, mirrors, growing or
// cropping) and the exchange and export operations work on the resident
// buffer, paging it in first.
//
// Main thread only, except where stated; paging in asserts it.
//
//   auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({640, 480}));
//   holder->turnIntoFaultIfNeeded();       // the pixels go to the undo store
//   holder->getImageWidth();               // 640, without bringing them back
//   holder->_imageBuffer();                // back in memory

#include "model/ZVImageBuffer.h"
#include "platform/Geometry.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

struct _ZVPixelsHolderFaultInfo;

class ZVLayerPixelsHolder {
    struct ConstructionKey {};

public:
    using Pointer = std::shared_ptr<ZVLayerPixelsHolder>;

    // Cache hint bits.
    // Set on a holder that painting, the magic wand, the eraser or the paint
    // bucket is about to change: the renderer does not widen its areas.
    static constexpr std::int32_t kCacheHintDoNotWidenArea = 2;
    // No reduced copies.
    static constexpr std::int32_t kCacheHintCachingDisabled = 4;

    // Making and copying.

    // A holder around the buffer: dirty, no reduced copy, cache hints 0.
    static Pointer initWithImageBuffer(ZVImageBuffer::Pointer buffer);
    static Pointer pixelsHolderWithImageBuffer(ZVImageBuffer::Pointer buffer) { return initWithImageBuffer(std::move(buffer)); }
    // Around one zeroed pixel: what layers hold until their pixels arrive.
    static Pointer smallHolder();

    ZVLayerPixelsHolder(ConstructionKey, ZVImageBuffer::Pointer buffer);
    // Drops the paging record (and so the stored pixels).
    ~ZVLayerPixelsHolder();
    ZVLayerPixelsHolder(const ZVLayerPixelsHolder&) = delete;
    ZVLayerPixelsHolder& operator=(const ZVLayerPixelsHolder&) = delete;

    // Around a copy of the pixels, with the same flags, resolution, unit,
    // cache hints and export flag; dirty, without a reduced copy.
    Pointer copy();
    // Around a copy of the area (pixels, origin at the top left); what the
    // area holds outside the pixels is transparent. Nothing else is copied.
    Pointer layerPixelsHolderFromArea(const platform::Rect& area);

    // Pixels and size.

    // The full buffer, paged in first; null when the holder has none.
    ZVImageBuffer::Pointer _imageBuffer();
    void* bytes();
    std::size_t rowBytes();
    // While paged out, the size the pixels had, without paging in.
    // Kept beside the pointers: snapping reads every layer's size on each
    // drag event, and going through the buffer costs a cache miss a layer.
    std::uint32_t getImageWidth() const { return m_imageWidth; }
    std::uint32_t getImageHeight() const { return m_imageHeight; }
    platform::Size getImageSize() const { return {double(m_imageWidth), double(m_imageHeight)}; }
    // A different buffer replaces the old one and makes the holder dirty; the
    // reduced copy stays.
    void _setImageBuffer(ZVImageBuffer::Pointer buffer);

    // Dirty: the reduced copy no longer matches the pixels. Setting it empties
    // the cache; either way it forgets a dirty rectangle.
    bool isImageBufferDirty() const { return m_isImageBufferDirty; }
    void setImageBufferDirty(bool dirty);
    // Dirty inside the rectangle only (pixels, origin at the first row): the
    // reduced copy stays, and the renderer refills just the part of it that
    // reads the rectangle. Marks add up until the refill; a holder dirty as a
    // whole stays so.
    void setImageBufferDirtyInRect(const platform::Rect& rect);
    // The union of those marks while only they are dirty; none when the pixels
    // are clean or dirty as a whole.
    const std::optional<platform::Rect>& imageBufferDirtyRect() const { return m_imageBufferDirtyRect; }
    // The owner has just made every pixel transparent black: the holder is
    // clean, and until it is dirty as a whole it knows its pixels are still
    // zero outside the dirty marks since, so a new reduced copy (made zeroed)
    // is filled only over them.
    void setImageBufferCleared();
    // The union of the dirty marks since the clearing (empty when none); none
    // when the holder was not cleared or was dirty as a whole since.
    const std::optional<platform::Rect>& imageBufferMarkedSinceCleared() const { return m_markedSinceCleared; }
    void _clearCacheBuffer();

    bool preservesTransparency() const { return m_preservesTransparency; }
    void setPreservesTransparency(bool preserves) { m_preservesTransparency = preserves; }
    platform::Size resolution() const { return m_resolution; }
    void setResolution(platform::Size resolution) { m_resolution = resolution; }
    std::int32_t resolutionUnits() const { return m_resolutionUnits; }
    void setResolutionUnits(std::int32_t units) { m_resolutionUnits = units; }
    // Asks that inversions of these pixels use the vector library; copied
    // with the holder.
    bool _wantsAccelerateFrameworkForInvert() const { return m_wantsAccelerateFramework; }
    void _setWantsAccelerateFrameworkForInvert(bool wants) { m_wantsAccelerateFramework = wants; }
    // The flat export image, whose bytes are red, green, blue, alpha.
    bool isExportWandHolder() const { return m_isExportWandHolder; }
    void setIsExportWandHolder(bool isExportWandHolder) { m_isExportWandHolder = isExportWandHolder; }

    // Zoom cache, for the renderer and thumbnails.

    std::int32_t cacheHint() const { return m_cacheHint; }
    void setCacheHint(std::int32_t hint) { m_cacheHint = hint; }
    void turnOnCacheHintFlag(std::int32_t flag) { m_cacheHint |= flag; }
    void turnOffCacheHintFlag(std::int32_t flag) { m_cacheHint &= ~flag; }
    void disableCaching() { turnOnCacheHintFlag(kCacheHintCachingDisabled); }
    void enableCaching() { turnOffCacheHintFlag(kCacheHintCachingDisabled); }
    bool cachingEnabled() const { return (m_cacheHint & kCacheHintCachingDisabled) == 0; }

    // Images under 800 pixels both ways are never cached; others below zoom 0.95.
    bool _shouldCacheIgnoringStateForZoom(float zoom) const;
    bool shouldCacheForZoomLevel(float zoom) const;
    // 1.0 without caching, else one of 0.1, 0.2, 0.4, 0.5, 0.7, 0.8, 0.9.
    float cacheLevelForZoom(float zoom) const;
    // The one reduced copy for the zoom's level, made zeroed when missing
    // (isNew then YES), replacing any other level's. Asking while
    // shouldCacheForZoomLevel says no is a programming error (null answer).
    ZVImageBuffer::Pointer bufferForCacheLevel(float zoom, bool* isNew = nullptr, float* cacheLevel = nullptr);
    // The reduced copy when there is one, else the full buffer.
    ZVImageBuffer::Pointer _imageBufferForThumbnail();

    // Whole-image operations; each answers whether it changed the pixels.

    // Scales the pixels to the new size; the interpolation is the resampler's
    // own choice.
    bool resizeImageToColumns(std::uint64_t columns, std::uint64_t rows, int interpolation = 6);
    // Clockwise by 90, 180 or 270 degrees (and those plus whole turns).
    bool rotateImageByDegreees(double degrees);
    // Left to right; top to bottom.
    bool flopImage();
    bool flipImage();
    // The new area of width × height has its top-left corner at (x, y) of the
    // old pixels; what it holds outside them is transparent. With
    // preserveContent NO the new pixels are all transparent.
    bool extentImageToWidth(std::uint64_t width, std::uint64_t height, std::int64_t x, std::int64_t y,
                            bool preserveContent = true);

    // Paging to the undo store.

    void turnIntoFaultIfNeeded();
    void restoreFromFaultIfNeeded();
    bool _isFault() const { return m_isFault; }
    void _turnIntoFault();
    void _restoreFromFault();
    void _clearFaultInfoHolder();

    // Exchange with the colour-matching code and analysis. Rows of the
    // caller's memory are packed. Maps: "RGBA", "RGB", "MATCH_I", "MATCH_RGB",
    // "MATCH_CMYK" ("RGB" only in the get direction); the "MATCH_" maps always
    // start at the top-left pixel. False, with nothing written, for an unknown
    // map or a rectangle that does not lie inside the pixels.
    bool getImagePixelsAtX(std::int64_t x, std::int64_t y, std::uint64_t columns, std::uint64_t rows,
                           std::string_view map, void* pixels);
    bool setImagePixelsAtX(std::int64_t x, std::int64_t y, std::uint64_t columns, std::uint64_t rows,
                           std::string_view map, const void* pixels);
    // Whether any pixel's alpha is below 255.
    bool holderHasAnyTransparentPixel();

    // Export, for the open/save code, printing and the Export sheet. "Packed"
    // is the pixels row after row, width × 4 bytes each.

    // Bytes [offset, offset + count) of the packed pixels, in red, green,
    // blue, alpha order; answers how many there were.
    std::uint64_t ZVOSF_CopyRGBABytesToBuffer(void* buffer, std::uint64_t offset, std::uint64_t count);
    // The same in the holder's own byte order.
    std::uint64_t copyHolderBytesToBuffer(void* buffer, std::uint64_t startAtOffset, std::uint64_t bytesToCopy);
    // forWidth × andHeight packed pixels of blue, green, red, 255 − alpha;
    // false, with nothing written, when that is more than the pixels hold.
    bool ZVOSF_GetNatviRGBOpixelsToBuffer(void* buffer, std::uint64_t forWidth, std::uint64_t andHeight);
    // One byte a pixel of the channel (red 0, green 1, blue 2, alpha 3), rows
    // packed; the preview form follows the export image's byte order, the
    // layer form always reads blue, green, red, alpha.
    bool ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(int channel, void* intoBuffer);
    bool ZVOSF_Save_PSD_GetBytesOfRGBAForChannel(int channel, void* intoBuffer);
    // One byte a pixel of a layer mask as other editors read it (0 hides, 255
    // shows): the mask's grey composited over its edge grey (255 for a white
    // edge, 0 for a black one).
    bool ZVOSF_Save_PSD_Layer_GetMaskBytesintoBuffer(void* buffer, std::uint8_t edgeGrey);
    // A new malloc block (the caller frees it) of width × height × 3 bytes:
    // red, green, blue of every pixel, premultiplied, rows packed.
    bool ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(std::uint8_t** buffer);
    // The pixels as uncompressed 8-bit RGBA TIFF data with associated alpha;
    // empty when the holder has no pixels.
    QByteArray tiffRepresenation();
    // The same TIFF of pixels that come a band of rows at a time: each call
    // fills `rows` packed rows of red, green, blue, alpha from row `first` on,
    // so no copy of the whole picture is made. Empty without the memory.
    // The calls come one at a time, in order, while the caller waits, but
    // all after the first may run on a worker thread, beside the writing of
    // the band before.
    using FillRowBand = std::function<void(std::size_t first, std::size_t rows, std::uint8_t* rgbaRows)>;
    static QByteArray tiffDataWithRowBands(std::uint32_t width, std::uint32_t height, const FillRowBand& fillBand);

private:
    struct CacheEntry {
        float key = 0;
        ZVImageBuffer::Pointer buffer;
    };

    ZVImageBuffer::Pointer m_imageBuffer;
    bool m_preservesTransparency = false;
    bool m_wantsAccelerateFramework = false;
    platform::Size m_resolution;
    std::int32_t m_resolutionUnits = 0;
    bool m_isImageBufferDirty = true;
    std::optional<platform::Rect> m_imageBufferDirtyRect;
    std::optional<platform::Rect> m_markedSinceCleared;
    // At most one reduced copy: a new level replaces the old.
    std::optional<CacheEntry> m_buffersCache;
    std::int32_t m_cacheHint = 0;
    bool m_isFault = false;
    std::shared_ptr<_ZVPixelsHolderFaultInfo> m_faultInfoHolder;
    bool m_isExportWandHolder = false;
    // The paged-out size while a fault holds it, else the buffer's; see
    // updateImageSize().
    std::uint32_t m_imageWidth = 0;
    std::uint32_t m_imageHeight = 0;

    void updateImageSize();
};
