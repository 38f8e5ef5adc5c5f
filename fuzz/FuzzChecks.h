/*
 * Aborts the process when a reader's output is malformed. checkPages takes a finished result,
 * while CheckingDelegate receives the callbacks made during an open. Pixel buffers go through
 * checkPixels, which tests their shape before it reads them; masks and colour profiles only go
 * through readToEnd. Sizes that arrive as floating point pass through side first, so that the
 * buffer arithmetic is done on integers.
 */
#pragma once

// What the fuzz targets check of what an image reader hands over: each buffer
// is read to its end and flat pages are well-formed premultiplied pixels.

#include "Check.h"

#include "opensave/DecodedPage.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

namespace zvfuzz {

inline opensave::FileBytes bytesOf(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// Rows of four-byte pixels, each colour at most its alpha unless told.
inline void checkPixels(const std::uint8_t* pixels, std::uint64_t width, std::uint64_t height, std::uint64_t rowBytes,
                        bool premultiplied = true)
{
    // These three checks come first because the reads below rely on them.
    ZV_FUZZ_CHECK(pixels != nullptr);
    ZV_FUZZ_CHECK(width >= 1 && height >= 1);
    // Rows may be padded: a width of 3 needs at least 12 bytes, and 16 also passes.
    ZV_FUZZ_CHECK(rowBytes >= width * 4);
    // Padding is read too, including that of the last row, so the buffer must hold rowBytes *
    // height bytes in full.
    readToEnd(pixels, rowBytes * height);
    if (!premultiplied)
        return;
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * rowBytes;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + x * 4;
            // Alpha is the fourth byte; the order of the other three does not matter. Alpha 128
            // with a colour of 200 aborts, and alpha 0 allows only zero colours.
            ZV_FUZZ_CHECK(pixel[0] <= pixel[3] && pixel[1] <= pixel[3] && pixel[2] <= pixel[3]);
        }
    }
}

inline void checkPages(const std::optional<opensave::DecodedPages>& pages)
{
    // No value counts as a refusal and passes, whereas a value holding no pages aborts below.
    if (!pages)
        return;
    ZV_FUZZ_CHECK(!pages->empty());
    for (const opensave::DecodedPage& page : *pages) {
        checkPixels(page.pixels.get(), page.width, page.height, page.rowBytes);
        readToEnd(reinterpret_cast<const std::uint8_t*>(page.iccProfile.constData()), std::size_t(page.iccProfile.size()));
    }
}

// Turns a floating-point side into an integer, dropping any fraction: 10.7 gives 10. The range is
// checked first because converting a double that does not fit is undefined; NaN fails the
// comparison as well. Zero passes here, so checkPixels has to refuse it for pixel buffers, while a
// mask of height zero simply reads nothing.
inline std::uint64_t side(double value)
{
    ZV_FUZZ_CHECK(value >= 0 && value <= double(std::uint64_t(1) << 32));
    return std::uint64_t(value);
}

// Takes every callback of an open and reads every buffer it is given.
class CheckingDelegate : public ZVOS_OpenSaveDelegate {
public:
    // Counts the images, pages, layers, groups, masks and records that arrived, even those without
    // a buffer. Rulers, group starts and the two calls that describe a whole image leave it alone.
    int handedOver = 0;

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                        ZVOS_PixelsBuffer pixels, const QByteArray&, const QVariantMap&, bool,
                                        bool) override
    {
        ++handedOver;
        checkPixels(pixels.get(), width, height, bytesPerRow);
        return std::nullopt;
    }
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float, int, std::uint32_t bytesPerRow,
                                             ZVOS_PixelsBuffer pixels, const QVariantMap&, const QString&) override
    {
        ++handedOver;
        checkPixels(pixels.get(), side(size.width), side(size.height), bytesPerRow);
        return std::nullopt;
    }

    LoadAnswer ZVOS_ZVM_AddImageLayer_Name(ZVOS_ZVMLayerInfo& layer) override { return layerArrived(layer); }
    LoadAnswer ZVOS_ZVM_AddGroupLayer_Name(ZVOS_ZVMLayerInfo& layer) override { return layerArrived(layer); }
    LoadAnswer ZVOS_ZVM_AddTextLayer_Name(ZVOS_ZVMLayerInfo& layer, const ZVOS_ZVMTextLayerInfo&) override
    {
        return layerArrived(layer);
    }
    LoadAnswer ZVOS_ZVM_AddMask_Name(const QString&, platform::Size size, platform::Point, const QString&, int,
                                     std::int64_t rowBytes, ZVOS_PixelsBuffer pixels) override
    {
        // A mask may come without pixels and still counts.
        ++handedOver;
        if (pixels)
            readToEnd(pixels.get(), std::size_t(rowBytes) * side(size.height));
        return std::nullopt;
    }
    LoadAnswer ZVOS_ZVM_LoadRulersInfo(const ZVOS_ZVMRulersInfo&) override { return std::nullopt; }
    LoadAnswer ZVOS_ZVM_LoadImage_ofImageSize(platform::Size, float, int, float, const QByteArray&, platform::Rect,
                                              const QList<qint64>&, platform::Rect, const QList<qint64>&,
                                              platform::Rect, const QStringList&, const QVariantMap&,
                                              const QVariantMap&) override
    {
        return std::nullopt;
    }

    bool ZVOSF_Open_PSD_StartNewGroup() override { return true; }
    LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record) override { return recordArrived(record); }
    LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool) override
    {
        return recordArrived(record);
    }
    LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float, int, const QByteArray&, const QVariantMap&,
                                             const QStringList&, const QVariantList&, bool, bool) override
    {
        // No pixel buffer comes with this call, so the size is all there is to check: 30000
        // passes, 30001 aborts.
        ZV_FUZZ_CHECK(size.width >= 1 && size.width <= 30000 && size.height >= 1 && size.height <= 30000);
        return std::nullopt;
    }

private:
    // Shared by image, group and text layers. Their pixels need not be premultiplied, hence the
    // false, but shape and length are still checked. Either buffer may be null and is then
    // skipped.
    LoadAnswer layerArrived(const ZVOS_ZVMLayerInfo& layer)
    {
        ++handedOver;
        if (layer.architectureBytes)
            checkPixels(layer.architectureBytes.get(), side(layer.layerSize.width), side(layer.layerSize.height),
                        std::uint64_t(layer.layerRowBytes), false);
        if (layer.maskArchitectureBytes)
            readToEnd(layer.maskArchitectureBytes.get(), std::size_t(layer.maskRowBytes) * side(layer.maskSize.height));
        return std::nullopt;
    }

    // Unlike layerArrived, this holds the pixels to the premultiplied rule. A mask is read only
    // when the record both announces one and carries its buffer.
    LoadAnswer recordArrived(const ZVOS_PSDLayerRecord& record)
    {
        ++handedOver;
        if (record.nativePixelsBuffer)
            checkPixels(record.nativePixelsBuffer.get(), side(record.size.width), side(record.size.height),
                        record.rowBytes);
        if (record.hasLayerMask && record.maskNativePixelsBuffer)
            readToEnd(record.maskNativePixelsBuffer.get(), record.maskRowBytes * side(record.maskSize.height));
        return std::nullopt;
    }
};

} // namespace zvfuzz
