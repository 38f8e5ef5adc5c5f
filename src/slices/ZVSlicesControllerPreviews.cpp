// ZVSlicesController: rendering the slices' pixels, compositing them over
// the matte into the layout each web optimiser reads, encoding, and the
// decoded previews.

#include "slices/ZVSlicesController.h"

#include "ci/Context.h"
#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "imagelib/Premultiply.h"
#include "model/IMMagickWand.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

using opensave::ZVQuantizer;

// A buffer of the size, zeroed unless every pixel is about to be written;
// empty when it cannot be had.
enum class Fill { zeroed, overwritten };
// Rows are padded to a multiple of 64 bytes: 10 pixels of 4 bytes take 40 and get 64, 17 pixels
// take 68 and get 128. Code that walks the buffer must therefore step by rowBytes and not by width
// times bytesPerPixel.
ZVSlicePixels allocatePixels(std::size_t width, std::size_t height, std::size_t bytesPerPixel,
                             Fill fill = Fill::zeroed)
{
    ZVSlicePixels pixels;
    if (width == 0 || height == 0)
        return pixels;
    const std::size_t rowBytes = (width * bytesPerPixel + 63) / 64 * 64;
    if (fill == Fill::zeroed)
        pixels.bytes.reset(new (std::nothrow) std::uint8_t[rowBytes * height]());
    else
        pixels.bytes.reset(new (std::nothrow) std::uint8_t[rowBytes * height]);
    // The nothrow new gives null when memory runs out. The buffer description then stays unset,
    // and callers find out through isEmpty rather than an exception.
    if (pixels.bytes)
        pixels.buffer = {pixels.bytes.get(), height, width, rowBytes};
    return pixels;
}

// The defaults are white, which is what a slice without a matte colour is composited over.
struct Matte {
    std::uint8_t red = 255, green = 255, blue = 255;
};

// Each component × 255, truncated; device and calibrated RGB components are
// taken alike.
Matte matteOf(const std::optional<platform::ArchivedColor>& color)
{
    if (!color)
        return {};
    // Truncation, not rounding: 0.5 × 255 = 127.5 becomes 127, and 1.0 becomes 255.
    const auto component = [](double value) { return std::uint8_t(int(value * 255.0) & 0xff); };
    return {component(color->red), component(color->green), component(color->blue)};
}

// (255 − a) × m / 255 + c with integer division, for premultiplied c.
inline std::uint8_t over(std::uint8_t a, std::uint8_t c, std::uint8_t m)
{
    // For a = 128, c = 64 and a white matte this is 127 × 255 / 255 + 64 = 191. The colour is
    // already multiplied by its alpha, so it is added as it is; min keeps the sum from wrapping in
    // the byte.
    return std::uint8_t(std::min(255u, (255u - a) * m / 255u + c));
}

// Every pixel of the ARGB source over the matte into red, green and blue of
// a destination pixel: 3 bytes, or 4 with the fourth byte (the first when
// `skipFirst`) 255. With `keepClear` a pixel of alpha 0 takes the matte's
// colour and that byte 0, staying transparent.
template <std::size_t bytesPerPixel, bool skipFirst = false, bool keepClear = false>
void compositeOverMatte(const imagelib::BufferDescription& source, const Matte& matte,
                        const imagelib::BufferDescription& destination)
{
    constexpr std::size_t first = skipFirst ? 1 : 0;
    constexpr std::size_t filler = skipFirst ? 0 : 3;
    for (std::size_t y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (std::size_t x = 0; x < source.width; ++x, in += 4, out += bytesPerPixel) {
            // A premultiplied pixel of alpha 0 has no colour of its own, so the blend would give
            // the matte's colour too. What keepClear changes is the fourth byte, 0 instead of 255,
            // by which the quantiser can tell the pixel is transparent.
            const bool clear = keepClear && in[0] == 0;
            // Opaque pixels, the most of a picture, are their colour.
            if (in[0] == 255) {
                out[first] = in[1];
                out[first + 1] = in[2];
                out[first + 2] = in[3];
            } else if (clear) {
                out[first] = matte.red;
                out[first + 1] = matte.green;
                out[first + 2] = matte.blue;
            } else {
                out[first] = over(in[0], in[1], matte.red);
                out[first + 1] = over(in[0], in[2], matte.green);
                out[first + 2] = over(in[0], in[3], matte.blue);
            }
            if constexpr (bytesPerPixel == 4)
                out[filler] = clear ? 0 : 255;
        }
    }
}

// A row at a time, without a branch a pixel: the pixels are and-ed as whole
// words, which the compiler vectorises, and alpha is their first byte.
bool hasPixelNotOpaque(const imagelib::BufferDescription& source)
{
    for (std::size_t y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        // The low byte stays 0xff only while every alpha in the row is 255; a single alpha of 254
        // leaves 0xfe. The first byte in memory is the low byte on a little-endian machine, and
        // the colour bytes and-ed along with it are masked off at the test.
        std::uint32_t alphas = 0xff;
        for (std::size_t x = 0; x < source.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + x * 4, 4);
            alphas &= pixel;
        }
        if ((alphas & 0xff) != 0xff)
            return true;
    }
    return false;
}

// The ARGB source over the matte in its own layout, a row at a time while it
// is in the cache: an opaque row is its own composite and is read as it is;
// another is composited into one scratch row, alpha 0 staying transparent
// when `keepsClear`.
class RowsOverMatte {
public:
    // `opaque`: no pixel of the source has alpha below 255, so every row is
    // read as it is.
    RowsOverMatte(const imagelib::BufferDescription& source, const std::optional<platform::ArchivedColor>& matteColor,
                  bool keepsClear, bool opaque)
        : m_source(source), m_matte(matteOf(matteColor)), m_keepsClear(keepsClear), m_opaque(opaque),
          m_scratch(allocatePixels(source.width, 1, 4, Fill::overwritten))
    {
    }

    // True when the scratch row could not be allocated or the source has no width. Callers test it
    // before asking for rows, because row() writes to the scratch without checking.
    bool isEmpty() const { return m_scratch.isEmpty(); }

    // Readable until the next row is asked for.
    const std::uint8_t* row(std::size_t y)
    {
        // A one-row view into the source, without a copy, so that the opacity test and the
        // compositing work on this row alone.
        const imagelib::BufferDescription row{m_source.row(y), 1, m_source.width, m_source.rowBytes};
        if (m_opaque || !hasPixelNotOpaque(row))
            return row.row(0);
        if (m_keepsClear)
            compositeOverMatte<4, true, true>(row, m_matte, m_scratch.buffer);
        else
            compositeOverMatte<4, true>(row, m_matte, m_scratch.buffer);
        return m_scratch.bytes.get();
    }

private:
    // Only a description of the pixels, so the caller's buffer must outlive this object and the
    // rows read from it.
    imagelib::BufferDescription m_source;
    Matte m_matte;
    bool m_keepsClear;
    bool m_opaque;
    ZVSlicePixels m_scratch;
};

enum class PaletteWriter { png, gif };

// Composites over the matte for the quantiser (alpha 0 stays transparent when
// asked), quantises and writes the indexes.
QByteArray paletteData(const imagelib::BufferDescription& source, qint32 targetColors, bool isTransparent,
                       const std::optional<platform::ArchivedColor>& matteColor, const QList<quint32>& lockedColors,
                       const QList<quint32>& ignoredColors, ZVSliceColorTable* returnedOutputMap,
                       PaletteWriter writer, bool opaque)
{
    if (source.isEmpty())
        return {};
    RowsOverMatte rows(source, matteColor, isTransparent, opaque);
    // Allocated as one long row, so the indexes lie packed without padding between image rows; any
    // padding comes after the last index. indexBuffer below describes the same bytes with rowBytes
    // equal to the width.
    ZVSlicePixels indexes = allocatePixels(source.width * source.height, 1, 1, Fill::overwritten);
    if (rows.isEmpty() || indexes.isEmpty())
        return {};
    // tableBytes points into this array, which must stay alive and unchanged until the writer has
    // read it. Handing it to returnedOutputMap is harmless to the pointer, as QByteArray shares
    // its data until one side is modified.
    QByteArray table(qsizetype(ZVQuantizer::kColorTableBytes), '\0');
    auto* tableBytes = reinterpret_cast<std::uint8_t*>(table.data());
    int returnedColors = 0;
    int transparentIndex = -1;
    // The quantiser gives a transparent entry only when a pixel has alpha 0.
    if (!ZVQuantizer::quantizeARGBRows(
            source.width, source.height, [&](std::size_t y) { return rows.row(y); }, std::max(targetColors, 2),
            indexes.bytes.get(), tableBytes, &returnedColors, isTransparent, &transparentIndex, lockedColors,
            ignoredColors))
        return {};
    if (returnedOutputMap)
        *returnedOutputMap = {table, returnedColors};
    // The writers get the padded size, while returnedOutputMap keeps the count the quantiser
    // reported: 5 colours are stored as 5 but written as a table of 8. Entries past the count are
    // within the full-sized table allocated above.
    const int tableSize = ZVSlicesController::colorTableSizeForCount(returnedColors);
    const imagelib::BufferDescription indexBuffer{indexes.bytes.get(), source.height, source.width, source.width};
    if (writer == PaletteWriter::gif)
        return opensave::ZVSWGIFOptimizer::writeGIFBuffer(indexBuffer, tableBytes, tableSize, transparentIndex);
    return opensave::ZVSWPNGOptimizer::writePaletteBuffer(indexBuffer, isTransparent, tableBytes, tableSize,
                                                          transparentIndex);
}

std::optional<opensave::DecodedPages> decode(opensave::FileBytes bytes)
{
    // WebP first, by its container's name alone.
    if (bytes.size() >= 5 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return opensave::readWebP(bytes);
    // The format is taken from the bytes themselves and not from the slice's settings, which may
    // have changed since the data was encoded.
    switch (opensave::detectFormat(bytes)) {
    case opensave::FileFormat::jpeg: return opensave::readJPEG(bytes);
    case opensave::FileFormat::png: return opensave::readPNG(bytes);
    case opensave::FileFormat::gif: return opensave::readGIF(bytes);
    case opensave::FileFormat::webp: return opensave::readWebP(bytes);
    case opensave::FileFormat::tiff: return opensave::readTIFF(bytes);
    case opensave::FileFormat::bmp: return opensave::readBMP(bytes);
    default: return std::nullopt;
    }
}

} // namespace

// ---- Class operations ----

std::optional<platform::ArchivedColor> ZVSlicesController::matteColorOf(const QVariantMap& settings)
{
    // A missing setting gives nullopt, which matteOf turns into white.
    if (!settings.contains(ZVSliceKeys::matteColor))
        return std::nullopt;
    return platform::unarchiveColor(settings.value(ZVSliceKeys::matteColor));
}

// The smallest power of two that holds the colours, from 2 to 256, as a GIF colour table needs.
// Counts of 0, 1 and 2 all give 2.
int ZVSlicesController::colorTableSizeForCount(qint64 returnedColors)
{
    qint64 size = returnedColors - 1;
    if (size < 2)
        return 2;
    // Copies the highest set bit into every lower bit, so that adding 1 gives a power of two. For
    // 5 colours, size is 4 (100), then 6 (110), then 7 (111), and the result is 8. Starting from
    // count − 1 keeps an exact power as it is: 4 colours give 3 and then 4.
    for (int shift = 1; shift < 64; shift <<= 1)
        size |= size >> shift;
    return int(std::min<qint64>(size + 1, 256));
}

// Decodes the encoded bytes rather than the rendered pixels, so the preview shows the losses of
// the chosen format. The decoded image is kept in the slice's cache until
// clearPreviewDataFromSlice drops it.
QImage ZVSlicesController::sliceImageForSlice(const Slice& slice)
{
    if (!slice)
        return {};
    ZVSliceCache& cache = slice->cache;
    if (!cache.optimizedDataCachedImage.isNull())
        return cache.optimizedDataCachedImage;
    if (cache.optimizedData.isEmpty())
        return {};
    const opensave::FileBytes bytes(reinterpret_cast<const std::uint8_t*>(cache.optimizedData.constData()),
                                    std::size_t(cache.optimizedData.size()));
    const std::optional<opensave::DecodedPages> pages = decode(bytes);
    if (!pages || pages->empty())
        return {};
    // Only the first page is shown, also for data that decodes to several.
    QImage image = opensave::imageOfPage(pages->front()).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // A failed conversion is not cached, so the next call decodes again.
    if (!image.isNull())
        cache.optimizedDataCachedImage = image;
    return image;
}

// Resets what encoding and decoding produced. The locked and ignored colours in the same cache are
// input to encodeSlice and must survive, since recordEncodedSlice calls this each time it stores a
// result.
void ZVSlicesController::clearPreviewDataFromSlice(const Slice& slice)
{
    ZVSliceCache& cache = slice->cache;
    cache.optimizedDataCachedImage = QImage();
    cache.optimizedData.clear();
    cache.filesize = 0;
    cache.generatedPreviewRect.reset();
    cache.hasOpenGLCache = false;
    cache.gifTableData.clear();
    cache.gifTableCount = 0;
}

// ---- The get-data operations ----

QByteArray ZVSlicesController::getJPEGDataFromBuffer(const imagelib::BufferDescription& buffer,
                                                     const std::optional<platform::ArchivedColor>& matteColor, qint32 quality) const
{
    // The setting 0 to 100 becomes 20 to 100.
    const int encoderQuality = int(std::clamp(quality, 0, 100) * 0.8 + 20.0);
    if (buffer.isEmpty())
        return {};
    // JPEG has no transparency, so keepsClear is false and clear pixels become solid matte. The
    // rows are composited while the encoder asks for them, which avoids a second full-size buffer.
    RowsOverMatte rows(buffer, matteColor, false, isInOpaqueCachedRender(buffer));
    if (rows.isEmpty())
        return {};
    return opensave::ZVSWJPEGOptimizer::writeJPEGFromXRGBRows(buffer.width, buffer.height, encoderQuality,
                                                              [&](std::size_t y) { return rows.row(y); });
}

QByteArray ZVSlicesController::getPNGDataFromBuffer(const imagelib::BufferDescription& buffer, bool isTransparent,
                                                    const std::optional<platform::ArchivedColor>& matteColor) const
{
    // An alpha channel is written only when it is wanted and some pixel needs it. An opaque slice
    // marked transparent falls through to the 24-bit form, where the matte has no effect on it.
    if (isTransparent && hasPixelNotOpaque(buffer)) {
        ZVSlicePixels rgba = allocatePixels(buffer.width, buffer.height, 4);
        if (rgba.isEmpty())
            return {};
        for (std::size_t y = 0; y < buffer.height; ++y) {
            const std::uint8_t* in = buffer.row(y);
            std::uint8_t* out = rgba.buffer.row(y);
            for (std::size_t x = 0; x < buffer.width; ++x, in += 4, out += 4) {
                // The render is ARGB and the PNG writer takes RGBA, so alpha moves from the first
                // byte to the last.
                out[0] = in[1];
                out[1] = in[2];
                out[2] = in[3];
                out[3] = in[0];
            }
        }
        // PNG stores colours not multiplied by alpha, so the premultiplied render is divided back,
        // in place. This must come after the reordering, which puts alpha in the last byte.
        imagelib::unpremultiply(rgba.buffer, rgba.buffer);
        return opensave::ZVSWPNGOptimizer::writeRGBABuffer(rgba.buffer);
    }
    ZVSlicePixels rgb = allocatePixels(buffer.width, buffer.height, 3);
    if (rgb.isEmpty())
        return {};
    compositeOverMatte<3>(buffer, matteOf(matteColor), rgb.buffer);
    return opensave::ZVSWPNGOptimizer::writeRGBBuffer(rgb.buffer);
}

QByteArray ZVSlicesController::getPNGIndexedDataFromBuffer(const imagelib::BufferDescription& buffer,
                                                           qint32 targetColors, bool isTransparent,
                                                           const std::optional<platform::ArchivedColor>& matteColor,
                                                           const QList<quint32>& lockedColors,
                                                           const QList<quint32>& ignoredColors,
                                                           ZVSliceColorTable* returnedOutputMap) const
{
    // The indexed PNG and the GIF share this path, and their parameters mean the same; only the
    // writer at the end differs.
    return paletteData(buffer, targetColors, isTransparent, matteColor, lockedColors, ignoredColors,
                       returnedOutputMap, PaletteWriter::png, isInOpaqueCachedRender(buffer));
}

QByteArray ZVSlicesController::getGIFDataFromBuffer(const imagelib::BufferDescription& buffer, qint32 targetColors,
                                                    bool isTransparent, const std::optional<platform::ArchivedColor>& matteColor,
                                                    const QList<quint32>& lockedColors,
                                                    const QList<quint32>& ignoredColors,
                                                    ZVSliceColorTable* returnedOutputMap) const
{
    return paletteData(buffer, targetColors, isTransparent, matteColor, lockedColors, ignoredColors,
                       returnedOutputMap, PaletteWriter::gif, isInOpaqueCachedRender(buffer));
}

QByteArray ZVSlicesController::getWebPDataFromBuffer(const imagelib::BufferDescription& buffer,
                                                     const std::optional<platform::ArchivedColor>& matteColor, qint32 quality) const
{
    ZVSlicePixels rgbx = allocatePixels(buffer.width, buffer.height, 4, Fill::overwritten);
    if (rgbx.isEmpty())
        return {};
    // Writes each pixel's four bytes, the last one as 255, which is why the buffer may be
    // allocated without zeroing. Transparency is lost to the matte here, as for JPEG.
    compositeOverMatte<4>(buffer, matteOf(matteColor), rgbx.buffer);
    return opensave::ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(rgbx.buffer, quality);
}

// Lets an encoder skip the opacity test on each row when its pixels are a window into the cached
// render, already known to be opaque. False only costs that test, but a wrong true would send
// premultiplied pixels to the encoder without the matte.
bool ZVSlicesController::isInOpaqueCachedRender(const imagelib::BufferDescription& pixels) const
{
    if (!m_cachedInputBuffer || !m_cachedInputBuffer->opaque || pixels.isEmpty())
        return false;
    const imagelib::BufferDescription& cached = m_cachedInputBuffer->pixels.buffer;
    const auto* first = pixels.row(0);
    // One past the last pixel of the last row, without its padding. A window that ends at the
    // right edge of the render would otherwise seem to run on past the buffer.
    const auto* end = pixels.row(pixels.height - 1) + pixels.width * 4;
    // The window must have the render's own row stride and lie wholly between its first byte and
    // the end of its last row. A buffer rendered separately for a slice fails the address test and
    // is examined row by row.
    return pixels.rowBytes == cached.rowBytes && first >= cached.row(0) && end <= cached.row(cached.height);
}

// ---- Rendering ----

const ci::Context& ZVSlicesController::context()
{
    // Created at the first render and reused for later ones.
    if (!m_context)
        m_context = std::make_unique<ci::Context>();
    return *m_context;
}

// Slices may reach beyond the image; only the part inside is rendered and encoded. A slice wholly
// outside gives an empty rectangle, which callers treat as having no preview.
platform::Rect ZVSlicesController::_previewRectFromSliceRect(const platform::Rect& sliceRect) const
{
    if (!m_document)
        return platform::zeroRect;
    const platform::Size size = m_document->magickWand().imageSize();
    return platform::intersectionRect(sliceRect, {0, 0, size.width, size.height});
}

// Renders an area of the image into premultiplied ARGB, in the given colour space or else the
// model's working space. The size is truncated to whole pixels: 100.7 by 50.2 gives a buffer of
// 100 by 50.
ZVSlicePixels ZVSlicesController::getPixelsForPreviewInRect(const platform::Rect& rect, std::size_t* rowBytes,
                                                            const ci::ColorSpace* colorSpace)
{
    const double w = std::trunc(rect.size.width);
    const double h = std::trunc(rect.size.height);
    // Written as a negation so that a NaN size is refused too, before it is converted to an
    // integer.
    if (!(w >= 1 && h >= 1))
        return {};
    ZVSlicePixels pixels = allocatePixels(std::size_t(w), std::size_t(h), 4);
    // Without a document the zeroed buffer is returned, which reads as fully transparent, and
    // rowBytes is left unset.
    if (pixels.isEmpty() || !m_document)
        return pixels;
    if (rowBytes)
        *rowBytes = pixels.buffer.rowBytes;
    IMMagickWand& model = m_document->magickWand();
    ZVColorSyncPanelsController* colorSync = m_document->colorSyncPanelsController();
    // A document without a profile of its own gets sRGB for the length of the render. The flag is
    // remembered so that the profile is removed below only if it was set here; a return added in
    // between would leave it in place.
    const bool temporaryProfile = colorSync && !colorSync->_reallyHasProfile();
    if (temporaryProfile)
        colorSync->setTemporaryProfile(ZVColorProfile::initWithSRGB());
    if (IMMagickWandRenderer* renderer = model.renderer()) {
        renderer->prepareForRenderingToPixels();
        const platform::Rect area{rect.origin.x, rect.origin.y, w, h};
        // When the renderer has no image for the area, the pixels stay zeroed and so transparent.
        // That is why this buffer is allocated with the default fill.
        if (const ci::Image image = renderer->imageForRenderingRect(area)) {
            const double imageHeight = model.imageSize().height;
            // Slice rectangles count y from the top, while Core Image style bounds count from the
            // bottom. In an image 100 high, an area at y = 10 with height 20 is rendered from 100
            // − (10 + 20) = 70.
            const ci::Rect bounds(area.origin.x, imageHeight - (area.origin.y + h), w, h);
            context().render(image, pixels.bytes.get(), std::ptrdiff_t(pixels.buffer.rowBytes), bounds,
                             ci::PixelFormat::ARGB8, colorSpace ? *colorSpace : model.workingColorSpace());
        }
        // Pairs with prepareForRenderingToPixels above, and is reached also when there was no
        // image to render.
        renderer->doneRenderingToPixels();
    }
    if (temporaryProfile)
        colorSync->setTemporaryProfile(nullptr);
    return pixels;
}

// ---- Generating ----

bool ZVSlicesController::isKnownFormat(const QVariantMap& settings)
{
    // Callers test this before encodeSlice, which would give empty data for a format it does not
    // know. A slice with an unknown format keeps its cache as it is.
    const QString format = settings.value(ZVSliceKeys::format).toString();
    return format == ZVSliceKeys::formatJPEG || format == ZVSliceKeys::formatPNG24
        || format == ZVSliceKeys::formatPNGIndexed || format == ZVSliceKeys::formatGIF
        || format == ZVSliceKeys::formatWebP;
}

// Changes neither the controller nor the slice, so several slices can be encoded at once; the
// result is stored separately by recordEncodedSlice. Pixels and settings must not change while it
// runs.
ZVSlicesController::EncodedSlice ZVSlicesController::encodeSlice(const ZVSliceRecord& slice,
                                                                 const imagelib::BufferDescription& pixels,
                                                                 ColorLists colorLists) const
{
    EncodedSlice encoded;
    // Set before the outcome is known: it says that encoding was tried, not that it worked. A
    // failed encoder leaves data empty, which is recorded as a file size of 0 with the preview
    // rectangle set.
    encoded.encoded = true;
    const QVariantMap& settings = slice.settings;
    const QString format = settings.value(ZVSliceKeys::format).toString();
    const std::optional<platform::ArchivedColor> matte = matteColorOf(settings);
    const bool transparent = settings.value(ZVSliceKeys::transparent).toBool();
    // A missing setting reads as 0 and is raised to 2, the smallest palette. A missing quality
    // stays 0, and a missing transparency is false.
    const qint32 colors = std::max(settings.value(ZVSliceKeys::targetNumOfColors).toInt(), 2);
    const qint32 quality = settings.value(ZVSliceKeys::quality).toInt();
    if (format == ZVSliceKeys::formatJPEG) {
        encoded.data = getJPEGDataFromBuffer(pixels, matte, quality);
    } else if (format == ZVSliceKeys::formatPNG24) {
        encoded.data = getPNGDataFromBuffer(pixels, transparent, matte);
    } else if (format == ZVSliceKeys::formatPNGIndexed) {
        encoded.data = getPNGIndexedDataFromBuffer(pixels, colors, transparent, matte, {}, {});
    } else if (format == ZVSliceKeys::formatGIF) {
        ZVSliceColorTable table;
        // The locked and ignored colours apply to GIF alone, and only when the caller asks for the
        // panels' lists; otherwise the quantiser chooses freely.
        const bool panels = colorLists == ColorLists::panels;
        encoded.data = getGIFDataFromBuffer(pixels, colors, transparent, matte,
                                            panels ? slice.cache.lockedColors : QList<quint32>(),
                                            panels ? slice.cache.ignoredColors : QList<quint32>(), &table);
        // The table stays empty when the quantiser fails or the buffers cannot be had, and then no
        // table is recorded.
        if (!table.data.isEmpty())
            encoded.gifTable = table;
    } else if (format == ZVSliceKeys::formatWebP) {
        encoded.data = getWebPDataFromBuffer(pixels, matte, quality);
    }
    return encoded;
}

void ZVSlicesController::recordEncodedSlice(const Slice& slice, const platform::Rect& previewRect,
                                            const EncodedSlice& encoded)
{
    // Clearing comes first, so nothing of an earlier result survives, such as a GIF table after a
    // change to JPEG. It also drops the decoded image, which makes sliceImageForSlice decode the
    // new data.
    clearPreviewDataFromSlice(slice);
    if (!encoded.encoded)
        return;
    ZVSliceCache& cache = slice->cache;
    if (encoded.gifTable) {
        cache.gifTableData = encoded.gifTable->data;
        cache.gifTableCount = encoded.gifTable->count;
    }
    cache.optimizedData = encoded.data;
    cache.filesize = quint64(encoded.data.size());
    cache.generatedPreviewRect = previewRect;
}

// Encodes one slice on the calling thread, from the given pixels or from a render of its own. A
// given buffer is encoded at its full size, so it must already be cut to the part of the slice
// inside the image.
void ZVSlicesController::generatePreviewAndFilesizeForSlice(const Slice& slice,
                                                            const imagelib::BufferDescription* inputBuffer)
{
    if (!slice || !isKnownFormat(slice->settings))
        return;
    const platform::Rect preview = _previewRectFromSliceRect(slice->rect);
    if (isEmptyRect(preview)) {
        clearPreviewDataFromSlice(slice);
        return;
    }
    // Owns the memory that pixels points to when the slice is rendered here, so it has to live
    // until encodeSlice returns.
    ZVSlicePixels rendered;
    imagelib::BufferDescription pixels;
    if (inputBuffer) {
        pixels = *inputBuffer;
    } else {
        const ci::ColorSpace previewSpace = previewColorSpace();
        rendered = getPixelsForPreviewInRect(preview, nullptr, &previewSpace);
        pixels = rendered.buffer;
    }
    if (pixels.isEmpty()) {
        clearPreviewDataFromSlice(slice);
        return;
    }
    recordEncodedSlice(slice, preview, encodeSlice(*slice, pixels));
}

// The format comes from the slice's settings and not from the method called. This holds for the
// four methods below too: a slice set to GIF is encoded as GIF by any of them.
void ZVSlicesController::generateJPEGForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer)
{
    generatePreviewAndFilesizeForSlice(slice, inputBuffer);
}
void ZVSlicesController::generatePNGForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer)
{
    generatePreviewAndFilesizeForSlice(slice, inputBuffer);
}
void ZVSlicesController::generatePNGIndexedForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer)
{
    generatePreviewAndFilesizeForSlice(slice, inputBuffer);
}
void ZVSlicesController::generateGIFForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer)
{
    generatePreviewAndFilesizeForSlice(slice, inputBuffer);
}
void ZVSlicesController::generateWebPForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer)
{
    generatePreviewAndFilesizeForSlice(slice, inputBuffer);
}

// ---- Regenerating ----

void ZVSlicesController::_disableInputBufferCaching()
{
    // Drops the render together with the setting, so its memory is freed and
    // isInOpaqueCachedRender answers false from here on.
    m_cachedInputBuffer.reset();
    m_inputBufferCachingEnabled = false;
}

// Works in three steps: the pixels are gathered one slice after another on the calling thread, the
// slices are encoded in parallel, and the results are recorded in order. Where it pays, one render
// of the slices' union serves them all.
void ZVSlicesController::regeneratePreviewsForSlices(const SliceList& slices)
{
    if (slices.empty())
        return;
    platform::Rect unionOfSlices = platform::zeroRect;
    quint64 area = 0;
    for (const Slice& slice : slices) {
        unionOfSlices = platform::unionRect(unionOfSlices, slice->rect);
        area = quint64(double(area) + slice->rect.size.width * slice->rect.size.height);
    }
    const quint64 unionArea = quint64(unionOfSlices.size.width * unionOfSlices.size.height);
    // How much of the union the slices fill. A total of 20,000 pixels in a union of 1,000,000
    // gives 0.02, so one render would mostly be waste; overlapping slices can take the ratio above
    // 1.
    const float ratio = unionArea == 0 ? 0.0f : float(area) / float(unionArea);

    // The area one render serves, inside the image; none when each slice is
    // rendered by itself.
    std::optional<platform::Rect> shared;
    // With caching on, the union is used even for a single slice or sparse ones, because the
    // render can serve later calls as well. Otherwise it takes at least two slices that fill half
    // of the union.
    if (m_inputBufferCachingEnabled || !(ratio < 0.5f || slices.size() == 1)) {
        const platform::Rect inside = _previewRectFromSliceRect(unionOfSlices);
        const platform::Rect whole{inside.origin.x, inside.origin.y, std::trunc(inside.size.width),
                                   std::trunc(inside.size.height)};
        const double bytes = double(ZVSlicePixels::rowBytesForWidth(std::size_t(whole.size.width)))
            * whole.size.height;
        // A union too large for the limit leaves shared unset, and each slice is then rendered by
        // itself.
        if (!isEmptyRect(whole) && bytes <= double(largestUnionRenderBytes()))
            shared = whole;
    }

    // The pixels each slice encodes, in order; a slice with none is cleared.
    struct Job {
        Slice slice;
        platform::Rect preview;
        bool known = false;
        ZVSlicePixels own;
        imagelib::BufferDescription pixels;
        EncodedSlice encoded;
    };
    std::vector<Job> jobs(slices.size());
    const ci::ColorSpace previewSpace = previewColorSpace();
    const CachedRender* source = nullptr;
    // Declared outside the block because source may point to it, and the jobs' pixels into its
    // buffer, until the encoding is done.
    CachedRender fresh;
    if (shared) {
        // A cached render that covers more than the wanted area is reused as it is, so the offsets
        // below are taken from source->rect and not from shared.
        if (m_inputBufferCachingEnabled && m_cachedInputBuffer
            && platform::containsRect(m_cachedInputBuffer->rect, *shared)) {
            source = &*m_cachedInputBuffer;
        } else {
            fresh.rect = *shared;
            fresh.pixels = getPixelsForPreviewInRect(*shared, nullptr, &previewSpace);
            if (m_inputBufferCachingEnabled && !fresh.pixels.isEmpty()) {
                // Worked out only for a render that is kept, since isInOpaqueCachedRender looks at
                // the cached one alone. The scan is paid once and spares the encoders their test
                // of each row.
                fresh.opaque = !hasPixelNotOpaque(fresh.pixels.buffer);
                m_cachedInputBuffer = std::move(fresh);
                source = &*m_cachedInputBuffer;
            } else {
                source = &fresh;
            }
        }
    }
    for (std::size_t index = 0; index < slices.size(); ++index) {
        Job& job = jobs[index];
        job.slice = slices[index];
        job.known = job.slice && isKnownFormat(job.slice->settings);
        if (!job.known)
            continue;
        job.preview = _previewRectFromSliceRect(job.slice->rect);
        if (isEmptyRect(job.preview))
            continue;
        // The shared render failed for want of memory. The slices are left without pixels, and so
        // cleared, rather than each trying a render of its own.
        if (source && source->pixels.isEmpty())
            continue;
        // Containment can fail through truncation: a union 100.5 wide is rendered 100 wide, so a
        // slice that reaches the last half pixel is rendered separately.
        if (source && platform::containsRect(source->rect, job.preview)) {
            const imagelib::BufferDescription& big = source->pixels.buffer;
            // The slice becomes a window into the big render, without a copy. With the render at
            // (10, 20) and the slice at (30, 50), dx is 20 and dy is 30, so it starts 80 bytes
            // into row 30 and keeps the big row stride.
            const std::size_t dx = std::size_t(job.preview.origin.x - source->rect.origin.x);
            const std::size_t dy = std::size_t(job.preview.origin.y - source->rect.origin.y);
            job.pixels = {big.row(dy) + dx * 4, std::size_t(job.preview.size.height),
                          std::size_t(job.preview.size.width), big.rowBytes};
        } else {
            // The job owns this render, so the memory lasts through the parallel encoding.
            job.own = getPixelsForPreviewInRect(job.preview, nullptr, &previewSpace);
            job.pixels = job.own.buffer;
        }
    }
    // The encoders only read the pixels and the settings.
    tbb::parallel_for(std::size_t(0), jobs.size(), [&](std::size_t index) {
        // Each task writes only to its own job, so no lock is needed. The slices' caches are left
        // alone until all tasks have finished.
        Job& job = jobs[index];
        if (job.known && !job.pixels.isEmpty())
            job.encoded = encodeSlice(*job.slice, job.pixels);
    });
    // Runs on the calling thread after parallel_for has returned, so no encoder is still reading a
    // slice's cache. A known slice without pixels is recorded too, which clears its old preview.
    for (Job& job : jobs)
        if (job.known)
            recordEncodedSlice(job.slice, job.preview, job.encoded);
}
