// Equalize and Auto Enhance: the two runs that compute their parameters from
// the selected part of the layer before they filter it.

#include "effects/ZVPalleteLessFiltersManager.h"

#include "app/ZVApplication.h"
#include "ci/Filter.h"
#include "ci/Vector.h"
#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "imagelib/Premultiply.h"
#include "imagelib/RowBands.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVRenderer.h"
#include "window/ZVDrawWindowController.h"

#include <lcms2.h>

#include <tbb/enumerable_thread_specific.h>

#include <QByteArray>

#include <cmath>

namespace {

using Histogram = ZVPalleteLessFiltersManager::Histogram;

using PartialHistograms = tbb::enumerable_thread_specific<Histogram>;

// Adds up the tables that the worker threads filled on their own. It reads them without a lock, so
// call it only after the parallel loop that fills them has returned, as the callers here do.
Histogram merged(const PartialHistograms& partial)
{
    Histogram total{};
    for (const Histogram& local : partial)
        for (std::size_t k = 0; k < total.size(); ++k)
            total[k] += local[k];
    return total;
}

// Counts one byte of every packed three-byte pixel, in bands on all cores.
template <typename Bin>
Histogram countPixels(const std::uint8_t* pixels, std::size_t count, const Bin& bin)
{
    // Each thread counts into its own table, which this initialiser zeroes on the thread's first
    // use; increments therefore need no atomics, and merged() forms the total afterwards.
    PartialHistograms partial([] { return Histogram{}; });
    // The band helper gets pixels in place of rows, with 3 bytes as the row size, so first and end
    // are pixel indexes and are multiplied by 3 to reach bytes.
    imagelib::forEachRowBand(count, 3, [&](std::size_t first, std::size_t end) {
        Histogram& local = partial.local();
        for (const std::uint8_t* p = pixels + first * 3; p != pixels + end * 3; p += 3)
            ++local[bin(p)];
    });
    return merged(partial);
}

using LightnessTable = std::array<std::uint8_t, 256>;

// Tabulates the stretch for the 256 byte values, so that a pixel costs one lookup. hi must be
// greater than lo, since their difference is the divisor. With lo 50 and hi 200 the scale is 1.7:
// 49 gives 0, 101 gives trunc(86.7) = 86, and 201 gives 255.
LightnessTable stretchTable(int lo, int hi)
{
    const float s = 255.0f / float(hi - lo);
    LightnessTable table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = v < lo ? 0 : v > hi ? 255 : std::uint8_t(float(v - lo) * s);
    return table;
}

// The weights add up to 1, so byte input stays within a 256-entry table. The fraction is dropped,
// not rounded: red 200, green 100, blue 50 gives 60 + 59 + 5.5 = 124.5, hence bin 124.
std::size_t luminanceBin(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return std::size_t(0.3 * double(red) + 0.59 * double(green) + 0.11 * double(blue));
}

// Describes rows first up to but not including end without copying them. The result points into
// the buffer's own memory, so it must not outlive the buffer, and writes through it change the
// buffer; premultipliedRow depends on that.
imagelib::BufferDescription rowsOf(const ZVImageBuffer& buffer, std::size_t first, std::size_t end)
{
    const imagelib::BufferDescription whole = buffer.bufferDescription();
    return {whole.row(first), end - first, whole.width, whole.rowBytes};
}

// One row of the buffer unpremultiplied into `unpremultiplied` (four bytes a
// pixel) and packed as red, green, blue into `rgb`.
void unpremultipliedRow(const ZVImageBuffer& buffer, std::size_t y, std::uint8_t* unpremultiplied, std::uint8_t* rgb)
{
    const std::size_t width = buffer.bufferWidth();
    imagelib::unpremultiply(rowsOf(buffer, y, y + 1), {unpremultiplied, 1, width, width * 4});
    const std::uint8_t* from = unpremultiplied;
    // The buffer keeps its pixels as blue, green, red, alpha, so bytes 0 and 2 change places here.
    // Alpha is not carried into the packed row; it stays behind in the buffer for
    // premultipliedRow.
    for (std::size_t x = 0; x < width; ++x, from += 4, rgb += 3)
        rgb[0] = from[2], rgb[1] = from[1], rgb[2] = from[0];
}

// Puts a packed red, green, blue row back under the row's alpha and premultiplies it.
void premultipliedRow(const std::uint8_t* rgb, ZVImageBuffer& buffer, std::size_t y)
{
    const imagelib::BufferDescription row = rowsOf(buffer, y, y + 1);
    std::uint8_t* to = row.row(0);
    // Byte 3, the alpha, is left as it is, because the premultiplication below, done in place,
    // takes it from this same row.
    for (std::size_t x = 0; x < row.width; ++x, rgb += 3, to += 4)
        to[0] = rgb[2], to[1] = rgb[1], to[2] = rgb[0];
    imagelib::premultiply(row, row);
}

// The document window's progress sheet for as long as it lives, when asked.
class ProgressSheet {
public:
    // The pointer stays null when no sheet is asked for or when the window is not a
    // ZVDrawWindowController; constructor and destructor then both do nothing.
    ProgressSheet(ZVDocumentWindowController* window, bool show)
        : m_window(show ? dynamic_cast<ZVDrawWindowController*>(window) : nullptr)
    {
        if (m_window)
            m_window->showProgressIndicator();
    }
    ~ProgressSheet()
    {
        if (m_window)
            m_window->hideProgressIndicator();
    }
    // A copy would hide the indicator a second time, so copying is ruled out.
    ProgressSheet(const ProgressSheet&) = delete;
    ProgressSheet& operator=(const ProgressSheet&) = delete;

private:
    // Not owned. The window has to outlive this object, since the destructor calls it.
    ZVDrawWindowController* m_window;
};

} // namespace

// Equalize.

Histogram ZVPalleteLessFiltersManager::luminanceHistogram(const std::uint8_t* rgb, std::size_t pixels)
{
    return countPixels(rgb, pixels, [](const std::uint8_t* p) { return luminanceBin(p[0], p[1], p[2]); });
}

// Walks in from both ends until 0.5% of the pixels are passed and puts the clip point one bin
// further in. For 10000 pixels the limit is 50; with 30 pixels in bin 0 and 40 in bin 1 the sum
// reaches 70 at bin 1, so lo is 2. If all pixels share bin 100, lo becomes 101 and hi 99; such
// crossed points are turned down by equalizeParameters.
ZVPalleteLessFiltersManager::EqualizeClip ZVPalleteLessFiltersManager::equalizeClipPoints(const Histogram& histogram,
                                                                                          std::uint64_t pixels)
{
    EqualizeClip clip;
    clip.limit = std::uint64_t(double(pixels) * 0.005);
    // Below 200 pixels the limit truncates to 0. A sum of 0 would already meet it at the first bin
    // and clip both ends, so the full range 0 to 255 is returned instead.
    if (clip.limit == 0)
        return clip;
    std::uint64_t sum = 0;
    for (int bin = 0; bin < 256; ++bin) {
        sum += histogram[std::size_t(bin)];
        if (sum >= clip.limit) {
            clip.lo = bin + 1;
            break;
        }
    }
    sum = 0;
    for (int bin = 255; bin >= 0; --bin) {
        sum += histogram[std::size_t(bin)];
        if (sum >= clip.limit) {
            clip.hi = bin - 1;
            break;
        }
    }
    return clip;
}

// Gives the line that takes lo to 0 and hi to 1 on the 0 to 1 scale, as value × gain + offset. For
// lo 51 and hi 204, l is 0.2, h is 0.8 and d is 0.6, so the gain is about 1.667 and the offset
// about −0.333.
std::optional<ci::Vector> ZVPalleteLessFiltersManager::equalizeParameters(int lo, int hi)
{
    const float l = float(lo) / 255.0f;
    const float h = float(hi) / 255.0f;
    const float d = h - l;
    // Nearly uniform luminance: no stretch is defined.
    if (!(d > 0.0f))
        return std::nullopt;
    return ci::Vector(double(float(1.0 / double(d))), double(-l / d));
}

ZVPalleteLessFiltersManager::EqualizeClip ZVPalleteLessFiltersManager::equalizeClipOfPortion(
    const ZVImageBuffer& portion)
{
    // Each row is unpremultiplied into a scratch row and counted there, in
    // one pass; neighbouring pixels go to four tables, so that runs of one
    // value do not wait on their own increments.
    const std::size_t width = portion.bufferWidth(), height = portion.bufferHeight();
    PartialHistograms partial([] { return Histogram{}; });
    imagelib::forEachRowBand(height, width * 4, [&](std::size_t first, std::size_t end) {
        // These tables belong to one band, and are added to the thread's table only once the band
        // is finished.
        std::array<Histogram, 4> counts{};
        std::vector<std::uint8_t> row(width * 4);
        for (std::size_t y = first; y < end; ++y) {
            imagelib::unpremultiply(rowsOf(portion, y, y + 1), {row.data(), 1, width, width * 4});
            const std::uint8_t* p = row.data();
            std::size_t x = 0;
            // Takes four pixels, 16 bytes, a round, while the loop below picks up the rest. At
            // width 10, two rounds cover 8 pixels and the last 2 are counted in table 0.
            for (; x + 4 <= width; x += 4, p += 16)
                for (std::size_t k = 0; k < 4; ++k)
                    ++counts[k][luminanceBin(p[4 * k + 2], p[4 * k + 1], p[4 * k])];
            for (; x < width; ++x, p += 4)
                ++counts[0][luminanceBin(p[2], p[1], p[0])];
        }
        // One thread may work through several bands, so the counts are added to its table and do
        // not replace it.
        Histogram& local = partial.local();
        for (const auto& table : counts)
            for (std::size_t v = 0; v < 256; ++v)
                local[v] += table[v];
    });
    // The width is widened before the multiplication, so the pixel count is formed in 64 bits.
    return equalizeClipPoints(merged(partial), std::uint64_t(width) * height);
}

void ZVPalleteLessFiltersManager::applyEqualizeFilterWithThread()
{
    const std::shared_ptr<IMBaseLayer> base = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
    const std::shared_ptr<IMBitmapLayer> layer = std::dynamic_pointer_cast<IMBitmapLayer>(base);
    ZVDocument* document = currentDocument();
    if (!layer || !document)
        return;
    {
        ZVFilterOperation operation(document, layer, delegateHandle(), getLayerMask());
        // The clip points come from this portion alone, so a selection changes the stretch and not
        // just the area it is applied to.
        const auto portion = document->magickWand().selectedPortionOfLayerForReading(base, false);
        if (!portion)
            return;
        const EqualizeClip clip = equalizeClipOfPortion(*portion);
        const std::optional<ci::Vector> parameters = equalizeParameters(clip.lo, clip.hi);
        if (!parameters)
            return;
        auto equalize = ci::Filter::filterWithName(QStringLiteral("ZVEqualizeFilter"));
        equalize->setValue(*parameters, QStringLiteral("params"));
        chainWillRun({equalize});
        operation.applyCoreImageFilter(equalize);
    }
    // Comes after the block so that the operation is already destroyed when the preview state
    // ends.
    endPreviewState(layer);
}

// Auto Enhance.

Histogram ZVPalleteLessFiltersManager::lightnessHistogram(const std::uint8_t* lab, std::size_t pixels)
{
    return countPixels(lab, pixels, [](const std::uint8_t* p) { return std::size_t(p[0]); });
}

// Unlike equalizeClipPoints, this returns the bin where the sum meets its threshold, not its
// neighbour, and cuts twice as much at the dark end. For 1000 × 1000 pixels f is 5000: lo is the
// bin where 10000 pixels are reached from below, hi the one where 5000 are reached from above. If
// all pixels share one lightness, lo equals hi, and enhanceBuffer stops there.
ZVPalleteLessFiltersManager::EnhanceClip ZVPalleteLessFiltersManager::enhanceClipPoints(const Histogram& histogram,
                                                                                        std::size_t width,
                                                                                        std::size_t height)
{
    const float f = float(double(width) * 0.005 * double(height));
    EnhanceClip clip;
    double sum = 0;
    for (int bin = 0; bin < 256; ++bin) {
        sum += double(histogram[std::size_t(bin)]);
        if (sum >= 2.0 * double(f)) {
            clip.lo = bin;
            break;
        }
    }
    sum = 0;
    for (int bin = 255; bin >= 0; --bin) {
        sum += double(histogram[std::size_t(bin)]);
        if (sum >= double(f)) {
            clip.hi = bin;
            break;
        }
    }
    return clip;
}

// Only the first byte of a pixel changes; the two colour bytes keep their values. The caller has
// to make sure that hi is greater than lo, as stretchTable divides by the difference.
void ZVPalleteLessFiltersManager::stretchLightness(std::uint8_t* lab, std::size_t pixels, int lo, int hi)
{
    const LightnessTable table = stretchTable(lo, hi);
    imagelib::forEachRowBand(pixels, 3, [&](std::size_t first, std::size_t end) {
        for (std::uint8_t* p = lab + first * 3; p != lab + end * 3; p += 3)
            p[0] = table[p[0]];
    });
}

ZVColorProfile& ZVPalleteLessFiltersManager::labProfile()
{
    // A function-local static is initialised once, even if several threads arrive together, and
    // lives until the program ends, so the returned reference stays valid between calls.
    static const ZVColorProfile::Pointer lab = [] {
        cmsHPROFILE made = cmsCreateLab4Profile(nullptr);
        cmsUInt32Number size = 0;
        QByteArray data;
        // Called with a null buffer, lcms2 only reports the size needed; the second call writes
        // the bytes once the array has that size.
        if (made && cmsSaveProfileToMem(made, nullptr, &size)) {
            data.resize(qsizetype(size));
            cmsSaveProfileToMem(made, data.data(), &size);
        }
        // The handle can be closed here because the profile below is built from the saved bytes,
        // not from the handle.
        if (made)
            cmsCloseProfile(made);
        ZVColorProfile::Pointer profile = ZVColorProfile::initWithData(data);
        ZV_ASSERT(profile, "lcms2 makes a Lab profile.");
        return profile;
    }();
    return *lab;
}

// The first pass only reads the buffer and the second writes it. Every return of false lies before
// the second pass, which is what keeps the buffer unchanged on failure.
bool ZVPalleteLessFiltersManager::enhanceBuffer(ZVImageBuffer& buffer, ZVColorProfile& sourceProfile)
{
    const std::size_t width = buffer.bufferWidth();
    const std::size_t height = buffer.bufferHeight();
    if (width == 0 || height == 0)
        return false;
    ZVColorProfile& labSpace = labProfile();
    using Profiles = ZVColorSyncPanelsController;
    const opensave::LittleCMSTransform toLab =
        Profiles::bitmapTransform(sourceProfile, Profiles::kRGB24Layout, labSpace, Profiles::kLab24Layout);
    const opensave::LittleCMSTransform back =
        Profiles::bitmapTransform(labSpace, Profiles::kLab24Layout, sourceProfile, Profiles::kRGB24Layout);
    if (!toLab || !back)
        return false;
    // Two passes in row bands, each row through scratch rows: to Lab with
    // its lightness counted, then its lightness stretched, back and premultiplied. Every
    // byte of the Lab copy is written before it is read.
    const std::size_t labRowBytes = width * 3;
    // Plain new leaves the bytes uninitialised, which spares clearing a large block: a 4000 × 3000
    // portion needs 36 million bytes. The Lab rows are kept between the passes so that the forward
    // conversion runs once.
    const std::unique_ptr<std::uint8_t[]> lab(new std::uint8_t[labRowBytes * height]);
    PartialHistograms partial([] { return Histogram{}; });
    imagelib::forEachRowBand(height, width * 4, [&](std::size_t first, std::size_t end) {
        Histogram& local = partial.local();
        std::vector<std::uint8_t> unpremultiplied(width * 4), rgb(labRowBytes);
        for (std::size_t y = first; y < end; ++y) {
            unpremultipliedRow(buffer, y, unpremultiplied.data(), rgb.data());
            std::uint8_t* row = lab.get() + y * labRowBytes;
            cmsDoTransform(toLab.get(), rgb.data(), row, cmsUInt32Number(width));
            for (const std::uint8_t* p = row; p != row + labRowBytes; p += 3)
                ++local[p[0]];
        }
    });
    // The clip points depend on the lightness of the whole portion, so the first pass must be
    // complete before any row can be stretched.
    const EnhanceClip clip = enhanceClipPoints(merged(partial), width, height);
    // Nearly uniform lightness: no stretch is defined.
    if (clip.hi <= clip.lo)
        return false;
    const LightnessTable stretch = stretchTable(clip.lo, clip.hi);
    imagelib::forEachRowBand(height, width * 4, [&](std::size_t first, std::size_t end) {
        std::vector<std::uint8_t> rgb(labRowBytes);
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* row = lab.get() + y * labRowBytes;
            for (std::uint8_t* p = row; p != row + labRowBytes; p += 3)
                p[0] = stretch[p[0]];
            cmsDoTransform(back.get(), row, rgb.data(), cmsUInt32Number(width));
            // The row's alpha is still the original one, since the first pass wrote only to
            // scratch memory and the Lab copy.
            premultipliedRow(rgb.data(), buffer, y);
        }
    });
    return true;
}

bool ZVPalleteLessFiltersManager::applyEnhanceFilterWithThread()
{
    const std::shared_ptr<IMBaseLayer> base = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
    if (!base || !base->isBitmapLayer()) {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
        // This is the one exit that returns false; the later exits return true even when the layer
        // was not changed.
        return false;
    }
    const std::shared_ptr<IMBitmapLayer> layer = std::dynamic_pointer_cast<IMBitmapLayer>(base);
    ZVDocument* document = currentDocument();
    if (!layer || !document)
        return true;
    IMMagickWand& model = document->magickWand();
    {
        ZVFilterOperation operation(document, layer, delegateHandle(), getLayerMask());
        const ZVImageBuffer::Pointer portion = model.selectedPortionOfLayer(base, true);
        if (!portion)
            return true;
        // Two profile conversions of a large portion take a while.
        const ProgressSheet progress(mainWindowController(),
                                     portion->bufferWidth() > 1000 && portion->bufferHeight() > 1000);
        ZVColorProfile::Pointer source;
        if (const ZVColorSyncPanelsController* profiles = document->colorSyncPanelsController())
            source = profiles->getEmbededProfile();
        // A document without an embedded profile, or without a profiles controller, is treated as
        // generic RGB.
        if (!source)
            source = ZVColorProfile::initWithGenericRGB();
        if (!source || !enhanceBuffer(*portion, *source))
            return true;

        const QString name = ZVLocalizedString("Auto Enhance");
        // Placed after enhanceBuffer has succeeded, so a refused run adds no undo step, and before
        // the operation writes the layer, so the holder saves the state to return to.
        ZVLayerUndoHolder::Pointer holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(base);
        holder->setActionName(name);
        document->registerDefaultUndoActionWithHolder(holder, name);

        // The enhanced pixels are wrapped in a temporary layer, because the renderer below makes
        // its image from a layer.
        const IMBitmapLayer::Pointer scratch = IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(portion), QStringLiteral("Auto Enhance"));
        const IMSelectionServices* selection = model.selectionController();
        // Puts the temporary layer where the portion was taken from. With a layer at (10, 20) of
        // 100 × 100 and a selection at (0, 50) of 60 × 60, the overlap starts at (10, 50); without
        // a selection the layer's own origin serves.
        scratch->setLayerOrigin(
            selection && selection->hasSelection()
                ? platform::integralRect(platform::intersectionRect(selection->selectionRectInViewCoordinates(),
                                                                    layer->layerRect()))
                      .origin
                : layer->layerRect().origin);
        auto* renderer = dynamic_cast<ZVRenderer*>(model.renderer());
        if (!renderer)
            return true;
        // Paired with doneRenderingToPixels below; both making the image and applying the filter
        // have to happen between the two calls.
        renderer->prepareForRenderingToPixels();
        auto result = ci::Filter::filterWithName(QStringLiteral("ZVAutoEnhanceDummyFilter"));
        // The enhancement is already done in the pixels, so the filter receives the finished image
        // as its input, and no clip points are passed to it.
        result->setValue(renderer->imageForLayer(scratch), QStringLiteral("inputResultImage"));
        chainWillRun({result});
        operation.applyCoreImageFilters({result}, false, false);
        renderer->doneRenderingToPixels();
    }
    endPreviewState(layer);
    return true;
}
