// oneTBB before Qt: Qt defines emit.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "paint/ZVPaintingSurface.h"

#include "imagelib/Rotate.h"
#include "paint/ZVBitmapDabRows.h"
#include "paint/ZVSoftRoundDab.h"
#include "imagelib/ZVILResize.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A soft dab this wide or wider spreads its rows over the cores.
constexpr float parallelDabRadius = 250;
constexpr int tipInterpolationMode = 1;
// No dab needs a work buffer this large; a larger request is a failed
// allocation, not an attempt to map terabytes.
constexpr std::size_t largestWorkBufferBytes = std::size_t(1) << 32;
// From this size on a surface is fresh zero pages (see the image allocator)
// and its pages are made resident as dabs first reach them.
constexpr std::size_t residentPagesBytes = std::size_t(4) << 20;
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
// Room for a preview's tips many times over, and for a few sizes of a large
// one; larger tips are made in the work buffers for each run of dabs.
constexpr std::size_t tipCacheBytes = std::size_t(256) << 10;
constexpr std::size_t tipCacheEntries = 128;

// The colour's bytes in the surface's order, alpha last.
struct ChannelOrder {
    int red, green, blue;
};

ChannelOrder channelOrder(bool preview)
{
    return preview ? ChannelOrder{0, 1, 2} : ChannelOrder{2, 1, 0};
}

// A whole-pixel range [first, last] clipped to [0, limit − 1]; empty when
// last < first.
struct PixelRange {
    std::int64_t first, last;
};

PixelRange clippedRange(double first, double last, std::size_t limit)
{
    const double lo = std::max(0.0, first);
    const double hi = std::min(last, double(limit) - 1);
    if (!(hi >= lo))
        return {0, -1};
    return {std::int64_t(lo), std::int64_t(hi)};
}

} // namespace

ZVPaintingSurface::ZVPaintingSurface(platform::Size size)
    : m_size(size)
    , m_pixelsHolder(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize(size)))
    , m_pixels(m_pixelsHolder->_imageBuffer())
{
    // Fresh buffers are zeroed: zoomed out, a stroke's reduced copy is filled only under its dabs.
    m_pixelsHolder->setImageBufferCleared();
    if (!m_pixels || !m_pixels->bytes() || m_pixels->rowBytes() * m_pixels->bufferHeight() < residentPagesBytes)
        return;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(m_pixels->bytes());
    const std::uintptr_t end = start + m_pixels->rowBytes() * m_pixels->bufferHeight();
    m_mappedStart = start & ~std::uintptr_t(page - 1);
    m_mappedEnd = (end + page - 1) & ~std::uintptr_t(page - 1);
    // Fresh pages cost the kernel about as much each whatever their size: a
    // stroke's band of rows is made resident in huge pages where the kernel
    // has them, in small ones where it has not.
    m_pageBytes = page;
    if (madvise(reinterpret_cast<void*>(m_mappedStart), m_mappedEnd - m_mappedStart, MADV_HUGEPAGE) == 0)
        m_pageBytes = hugePageBytes;
    m_firstPage = start & ~std::uintptr_t(m_pageBytes - 1);
    m_residentPages.assign((end - m_firstPage + m_pageBytes - 1) / m_pageBytes, false);
}

// A dab reads each fresh page before it writes it, two faults a page, and the
// rows of a wide dab would fault on every core at once: the pages a dab may
// reach are made resident first, in one call a run, each page once. Only the
// dab's own columns: a stroke across a wide surface needs a few pages of
// each row it crosses, not the row.
void ZVPaintingSurface::makeResident(double x, double y, double reach)
{
    if (m_residentPages.empty())
        return;
    const PixelRange rows = clippedRange(std::floor(y - reach), std::ceil(y + reach), m_pixels->bufferHeight());
    const PixelRange columns = clippedRange(std::floor(x - reach), std::ceil(x + reach), m_pixels->bufferWidth());
    if (rows.last < rows.first || columns.last < columns.first)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(m_pixels->bytes());
    // The pending run of pages [runFirst, runEnd), for one call.
    std::size_t runFirst = 0;
    std::size_t runEnd = 0;
    const auto populate = [&] {
        if (runEnd > runFirst) {
            // Within the pixels' own pages; contents stay as they are, and
            // where the call is refused the pages simply fault in as they
            // are touched.
            const std::uintptr_t from = std::max(m_mappedStart, m_firstPage + runFirst * m_pageBytes);
            const std::uintptr_t to = std::min(m_mappedEnd, m_firstPage + runEnd * m_pageBytes);
            madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        }
        runFirst = runEnd = 0;
    };
    const auto take = [&](std::size_t firstPage, std::size_t lastPage) {
        for (std::size_t p = firstPage; p <= lastPage; ++p) {
            if (m_residentPages[p])
                continue;
            m_residentPages[p] = true;
            if (p != runEnd || runEnd == runFirst) {
                populate();
                runFirst = p;
            }
            runEnd = p + 1;
        }
    };
    const std::size_t rowBytes = m_pixels->rowBytes();
    const auto pageOf = [&](std::int64_t row, std::int64_t column) {
        return (start + std::size_t(row) * rowBytes + std::size_t(column) * 4 - m_firstPage) / m_pageBytes;
    };
    if (m_pageBytes >= rowBytes) {
        // A page holds a whole row's worth of bytes: every page from the
        // box's first byte to its last holds part of the box.
        take(pageOf(rows.first, columns.first), pageOf(rows.last, columns.last));
    } else {
        for (std::int64_t j = rows.first; j <= rows.last; ++j)
            take(pageOf(j, columns.first), pageOf(j, columns.last));
    }
    populate();
}

ZVPaintingSurface::~ZVPaintingSurface()
{
    std::free(m_scaleBuffer.bytes);
    std::free(m_rotateBuffer.bytes);
}

void ZVPaintingSurface::addRectToStrokeRect(const platform::Rect& rect)
{
    m_lastStrokeRect = m_lastStrokeRect == platform::zeroRect ? rect : platform::unionRect(m_lastStrokeRect, rect);
}

void ZVPaintingSurface::clear()
{
    if (m_pixels && m_pixels->bytes()) {
        std::memset(m_pixels->bytes(), 0, m_pixels->rowBytes() * m_pixels->bufferHeight());
        m_pixelsHolder->setImageBufferCleared();
    }
}

void ZVPaintingSurface::getColorForPoint(double, double, double, float& red, float& green, float& blue, float& alpha)
{
    red = green = blue = alpha = 0;
}

std::uint8_t* ZVPaintingSurface::_getScaleBufferOfSize(platform::Size size, std::size_t& rowBytes)
{
    dropPreparedTips();
    return workBufferOfSize(m_scaleBuffer, size, rowBytes);
}

std::uint8_t* ZVPaintingSurface::_getRotateBufferOfSize(platform::Size size, std::size_t& rowBytes)
{
    dropPreparedTips();
    return workBufferOfSize(m_rotateBuffer, size, rowBytes);
}

void ZVPaintingSurface::dropPreparedTips()
{
    m_preparedTip = {};
    m_tipCache.tip = nullptr;
    m_tipCache.used = 0;
    m_tipCache.entries.clear();
}

std::uint8_t* ZVPaintingSurface::workBufferOfSize(WorkBuffer& buffer, platform::Size size, std::size_t& rowBytes)
{
    const double largestSide = double(largestWorkBufferBytes);
    if (!(size.width >= 0 && size.height >= 0 && size.width <= largestSide && size.height <= largestSide))
        return nullptr;
    const auto width = std::size_t(size.width);
    const auto height = std::size_t(size.height);
    if (buffer.bytes != nullptr && width <= buffer.width && height <= buffer.height) {
        // Only the rows asked for are read.
        std::memset(buffer.bytes, 0, buffer.rowBytes * height);
        rowBytes = buffer.rowBytes;
        return buffer.bytes;
    }
    std::free(buffer.bytes);
    buffer = {};
    const std::size_t newRowBytes = ZVImageBuffer::allignedBytesOf(width);
    if (height != 0 && newRowBytes > largestWorkBufferBytes / height)
        return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(1, newRowBytes * height), 1));
    if (bytes == nullptr)
        return nullptr;
    buffer = {bytes, newRowBytes, width, height};
    rowBytes = newRowBytes;
    return bytes;
}

bool ZVPaintingSurface::drawAtPoint(double x, double y, double radius, float red, float green, float blue,
                                    float opaque, float hardness, float /*alphaEraser*/)
{
    const float opacity = opaque * m_opaqueMultiplier;
    m_didDraw = true;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius) || !m_pixels || !m_pixels->bytes())
        return false;
    // Out of range, a colour would wrap its bytes.
    const auto byte = [](float component) {
        return std::uint8_t(std::lround(std::isnan(component) ? 0.0f : std::clamp(component, 0.0f, 1.0f) * 255));
    };
    const Colour colour{byte(red), byte(green), byte(blue)};
    // A turned tip's box reaches at most √2 times the radius.
    makeResident(x, y, 1.5 * radius + 2);

    if (m_brush && m_brush->bitmapBuffer()) {
        const auto tip = m_isPencilMode ? m_brush->bitmapBuffer() : m_brush->bitmapBufferForSurface();
        if (tip)
            return drawBitmapDab(tip, x, y, float(radius), colour, opacity);
    }
    if (m_isPencilMode)
        return drawHardRoundDab(x, y, float(radius), colour);
    return drawSoftRoundDab(x, y, float(radius), red, green, blue, colour, opacity, hardness);
}

// The tip scaled so its larger side is the dab's diameter, turned clockwise
// on screen by the brush's angle, laid with its coverage times the opacity.
bool ZVPaintingSurface::drawBitmapDab(const ZVPaintingBrush::TipPointer& tipPointer, double x, double y,
                                      float radius, Colour colour, float opacity)
{
    const ZVBitmapBrushBuffer& tip = *tipPointer;
    const float tipWidth = float(tip.width());
    const float tipHeight = float(tip.height());
    const float scale = 2 * radius / std::max(tipWidth, tipHeight);
    const float scaledWidth = tipWidth * scale;
    const float scaledHeight = tipHeight * scale;
    const float angle = m_brush->angle();
    // The tip's own pixels never round to nothing: a thin tip stays a line.
    const double resampledWidth = std::max(1.0, std::round(double(scaledWidth)));
    const double resampledHeight = std::max(1.0, std::round(double(scaledHeight)));

    double boxWidth = std::round(double(scaledWidth));
    double boxHeight = std::round(double(scaledHeight));
    const double radians = -double(angle) * std::numbers::pi / 180;
    if (angle != 0) {
        // The engine keeps an angle for several dabs.
        TurnOfBox& turn = m_turnOfBox;
        if (!(turn.angle == angle))
            turn = {angle, std::abs(std::cos(radians)), std::abs(std::sin(radians))};
        const double cosine = turn.cosine;
        const double sine = turn.sine;
        boxWidth = std::round(scaledWidth * cosine + scaledHeight * sine);
        boxHeight = std::round(scaledWidth * sine + scaledHeight * cosine);
    }
    if (!(boxWidth > 0) && !(boxHeight > 0))
        return true;
    const double w1 = angle != 0 ? std::max(1.0, boxWidth) : resampledWidth;
    const double h1 = angle != 0 ? std::max(1.0, boxHeight) : resampledHeight;
    const platform::Rect bounds{0, 0, double(m_pixels->bufferWidth()), double(m_pixels->bufferHeight())};
    addRectToStrokeRect(platform::intersectionRect(
        {std::floor(x - w1 / 2), std::floor(y - h1 / 2), w1 + 2, h1 + 2}, bounds));

    const imagelib::BufferDescription* prepared =
        preparedTip(tipPointer, resampledWidth, resampledHeight, angle, radians, w1, h1);
    if (prepared == nullptr)
        return true;
    const imagelib::BufferDescription& source = *prepared;

    const double cornerX = std::round(x - w1 / 2);
    const double cornerY = std::round(y - h1 / 2);
    const PixelRange columns = clippedRange(cornerX, cornerX + w1 - 1, m_pixels->bufferWidth());
    const PixelRange rows = clippedRange(cornerY, cornerY + h1 - 1, m_pixels->bufferHeight());
    const ChannelOrder order = channelOrder(m_isPreview);
    const auto cornerColumn = std::int64_t(cornerX);
    const auto cornerRow = std::int64_t(cornerY);
    auto* pixels = static_cast<std::uint8_t*>(m_pixels->bytes());
    if (!m_isPencilMode) {
        std::uint8_t inOrder[3];
        inOrder[order.red] = colour.red;
        inOrder[order.green] = colour.green;
        inOrder[order.blue] = colour.blue;
        if (rows.last >= rows.first && columns.last >= columns.first)
            bitmapdab::layRows(pixels + std::size_t(rows.first) * m_pixels->rowBytes() + columns.first * 4,
                               m_pixels->rowBytes(),
                               source.row(std::size_t(rows.first - cornerRow)) + (columns.first - cornerColumn),
                               source.rowBytes, std::size_t(columns.last - columns.first + 1),
                               std::size_t(rows.last - rows.first + 1), opacity, inOrder);
        return true;
    }
    for (std::int64_t j = rows.first; j <= rows.last; ++j) {
        const std::uint8_t* coverage = source.row(std::size_t(j - cornerRow));
        std::uint8_t* row = pixels + std::size_t(j) * m_pixels->rowBytes();
        for (std::int64_t i = columns.first; i <= columns.last; ++i) {
            float a = float(coverage[i - cornerColumn]) * opacity / 255;
            // Pencil tips are aliased: half covered or more takes the opacity.
            if (!(a > 0) || a < 0.5f)
                continue;
            a = std::min(opacity, 1.0f);
            std::uint8_t* pixel = row + i * 4;
            const float keep = 1 - a;
            pixel[order.red] = std::uint8_t(float(colour.red) * a + float(pixel[order.red]) * keep);
            pixel[order.green] = std::uint8_t(float(colour.green) * a + float(pixel[order.green]) * keep);
            pixel[order.blue] = std::uint8_t(float(colour.blue) * a + float(pixel[order.blue]) * keep);
            pixel[3] = std::uint8_t(255 * a + float(pixel[3]) * keep);
        }
    }
    return true;
}

// The resampled tip depends on its size alone and the turned one on the
// angle and box too: a run of dabs of one size (and angle) makes them once.
// Null when the memory cannot be had.
const imagelib::BufferDescription* ZVPaintingSurface::preparedTip(const ZVPaintingBrush::TipPointer& tipPointer,
                                                                  double width, double height, float angle,
                                                                  double radians, double boxWidth, double boxHeight)
{
    PreparedTip& prepared = m_preparedTip;
    const bool sameSize = prepared.tip && prepared.tip == tipPointer && prepared.width == width &&
                          prepared.height == height;
    if (sameSize && prepared.isTurned && prepared.angle == angle && prepared.boxWidth == boxWidth &&
        prepared.boxHeight == boxHeight)
        return &prepared.pixels;
    if (const imagelib::BufferDescription* cached =
            cachedTip(tipPointer, width, height, angle, radians, boxWidth, boxHeight)) {
        // In the cache, not the work buffers: the next change of size or angle
        // looks in the cache again.
        prepared = {tipPointer, width, height, {}, true, angle, boxWidth, boxHeight, *cached};
        return &prepared.pixels;
    }
    if (!(sameSize && prepared.resampled.data != nullptr)) {
        prepared = {};
        std::size_t scaleRowBytes = 0;
        auto* scaled = workBufferOfSize(m_scaleBuffer, {width, height}, scaleRowBytes);
        if (scaled == nullptr)
            return nullptr;
        const imagelib::BufferDescription resampled{scaled, std::size_t(height), std::size_t(width), scaleRowBytes};
        ZVILResize::sharedInstance()->imageLibScalePlanar8(tipPointer->bufferDescription(), resampled,
                                                           tipInterpolationMode);
        prepared.tip = tipPointer;
        prepared.width = width;
        prepared.height = height;
        prepared.resampled = resampled;
    }
    prepared.isTurned = false;
    prepared.pixels = prepared.resampled;
    if (angle != 0) {
        std::size_t rotateRowBytes = 0;
        auto* rotated = workBufferOfSize(m_rotateBuffer, {boxWidth, boxHeight}, rotateRowBytes);
        if (rotated == nullptr)
            return nullptr;
        const imagelib::BufferDescription turned{rotated, std::size_t(boxHeight), std::size_t(boxWidth),
                                                 rotateRowBytes};
        imagelib::rotatePlanar8(prepared.resampled, turned, radians, 0);
        prepared.pixels = turned;
    }
    prepared.isTurned = true;
    prepared.angle = angle;
    prepared.boxWidth = boxWidth;
    prepared.boxHeight = boxHeight;
    return &prepared.pixels;
}

// The tip from the cache, made there when it fits; null when it does not fit
// even in an empty cache.
const imagelib::BufferDescription* ZVPaintingSurface::cachedTip(const ZVPaintingBrush::TipPointer& tip, double width,
                                                                double height, float angle, double radians,
                                                                double boxWidth, double boxHeight)
{
    TipCache& cache = m_tipCache;
    const bool turns = angle != 0;
    const std::size_t resampledRowBytes = ZVImageBuffer::allignedBytesOf(std::size_t(width));
    const std::size_t turnedRowBytes = ZVImageBuffer::allignedBytesOf(std::size_t(boxWidth));
    const std::size_t resampledBytes = resampledRowBytes * std::size_t(height);
    const std::size_t turnedBytes = turns ? turnedRowBytes * std::size_t(boxHeight) : 0;
    if (width > double(tipCacheBytes) || height > double(tipCacheBytes) || boxWidth > double(tipCacheBytes) ||
        boxHeight > double(tipCacheBytes) || resampledBytes + turnedBytes > tipCacheBytes)
        return nullptr;
    if (cache.tip != tip) {
        cache.tip = tip;
        cache.used = 0;
        cache.entries.clear();
    }
    const auto find = [&](bool isTurned) -> const TipCache::Entry* {
        for (const TipCache::Entry& entry : cache.entries) {
            if (entry.isTurned == isTurned && entry.width == width && entry.height == height &&
                (!isTurned || (entry.angle == angle && entry.boxWidth == boxWidth && entry.boxHeight == boxHeight)))
                return &entry;
        }
        return nullptr;
    };
    if (const TipCache::Entry* entry = find(turns))
        return &entry->pixels;
    const TipCache::Entry* resampled = find(false);
    if (cache.used + (resampled ? 0 : resampledBytes) + turnedBytes > tipCacheBytes ||
        cache.entries.size() + 2 > tipCacheEntries) {
        cache.used = 0;
        cache.entries.clear();
        resampled = nullptr;
    }
    if (!cache.bytes) {
        cache.bytes.reset(new (std::nothrow) std::uint8_t[tipCacheBytes]);
        if (!cache.bytes)
            return nullptr;
        cache.entries.reserve(tipCacheEntries);
    }
    const auto make = [&](std::size_t rowBytes, double w, double h) {
        std::uint8_t* bytes = cache.bytes.get() + cache.used;
        cache.used += rowBytes * std::size_t(h);
        std::memset(bytes, 0, rowBytes * std::size_t(h));
        return imagelib::BufferDescription{bytes, std::size_t(h), std::size_t(w), rowBytes};
    };
    if (!resampled) {
        TipCache::Entry entry{width, height, false, 0, 0, 0, make(resampledRowBytes, width, height)};
        ZVILResize::sharedInstance()->imageLibScalePlanar8(tip->bufferDescription(), entry.pixels,
                                                           tipInterpolationMode);
        cache.entries.push_back(entry);
        resampled = &cache.entries.back();
    }
    if (!turns)
        return &resampled->pixels;
    TipCache::Entry entry{width, height, true, angle, boxWidth, boxHeight, make(turnedRowBytes, boxWidth, boxHeight)};
    imagelib::rotatePlanar8(resampled->pixels, entry.pixels, radians, 0);
    cache.entries.push_back(entry);
    return &cache.entries.back().pixels;
}

// An aliased disc: the pixels whose centres lie inside the ellipse inscribed
// in (ox, oy, d, d), at full opacity whatever the dab's.
bool ZVPaintingSurface::drawHardRoundDab(double x, double y, float radius, Colour colour)
{
    const double diameter = std::trunc((double(radius) - 0.5) * 2);
    const double d = std::max(0.0, diameter);
    const double ox = std::ceil(x - d / 2);
    const double oy = std::ceil(y - d / 2);
    addRectToStrokeRect({ox, oy, d, d});
    if (d < 1)
        return true;

    const double half = d / 2;
    const double centreX = ox + half;
    const double centreY = oy + half;
    const PixelRange rows = clippedRange(oy, oy + d - 1, m_pixels->bufferHeight());
    const ChannelOrder order = channelOrder(m_isPreview);
    auto* pixels = static_cast<std::uint8_t*>(m_pixels->bytes());
    for (std::int64_t j = rows.first; j <= rows.last; ++j) {
        const double dy = double(j) + 0.5 - centreY;
        const double span = half * half - dy * dy;
        if (span < 0)
            continue;
        const double reach = std::sqrt(span);
        const PixelRange columns =
            clippedRange(std::ceil(centreX - reach - 0.5), std::floor(centreX + reach - 0.5), m_pixels->bufferWidth());
        std::uint8_t* row = pixels + std::size_t(j) * m_pixels->rowBytes();
        for (std::int64_t i = columns.first; i <= columns.last; ++i) {
            std::uint8_t* pixel = row + i * 4;
            pixel[order.red] = colour.red;
            pixel[order.green] = colour.green;
            pixel[order.blue] = colour.blue;
            pixel[3] = 255;
        }
    }
    return true;
}

bool ZVPaintingSurface::drawSoftRoundDab(double x, double y, float radius, float red, float green, float blue,
                                         Colour colour, float opacity, float hardness)
{
    // The bytes are clamped; the components out of range are still a fault.
    ZV_ASSERT(red >= 0.0f && red <= 1.0f, "color_r >= 0.0 && color_r <= 1.0");
    ZV_ASSERT(green >= 0.0f && green <= 1.0f, "color_g >= 0.0 && color_g <= 1.0");
    ZV_ASSERT(blue >= 0.0f && blue <= 1.0f, "color_b >= 0.0 && color_b <= 1.0");

    // Small dabs are widened and made fainter, so thin strokes stay smooth.
    float R = radius;
    float A = opacity;
    float fallOffHardness;
    if (R <= 0.5f) {
        A = (R - 0.2f) * 1.6f * A;
        R = 1.45f;
        fallOffHardness = 0.001f;
    } else if (R <= 1.0f) {
        const float t = (R - 0.5f) * 2;
        A = (0.42f * t + 0.48f) * A;
        R = 0.15f * t + 1.45f;
        fallOffHardness = 0.001f;
    } else if (R <= 1.5f) {
        const float t = (R - 1.0f) * 2;
        A = (0.42f * t + 0.5f) * A;
        R = 0.4f * t + 1.6f;
        fallOffHardness = 0.1f;
    } else if (R <= 2.0f) {
        const float t = (R - 1.5f) * 2;
        A = (0.25f * t + 0.7f) * A;
        R = 0.5f * t + 2.0f;
        fallOffHardness = 0.1f;
    } else {
        // Even a fully hard brush keeps a rim about 2 pixels wide.
        fallOffHardness = std::min((R - 2) / R, hardness);
        R = R * (1 + 0.5f * (1 - fallOffHardness));
    }
    if (!(A > 0) || R < 0.1f || fallOffHardness == 0 || std::isnan(fallOffHardness))
        return false;

    const double reach = double(R) + 1;
    const PixelRange columns = clippedRange(std::floor(x - reach), std::ceil(x + reach), m_pixels->bufferWidth());
    const PixelRange rows = clippedRange(std::floor(y - reach), std::ceil(y + reach), m_pixels->bufferHeight());
    if (columns.last < columns.first || rows.last < rows.first)
        return false;
    addRectToStrokeRect({double(columns.first), double(rows.first), double(columns.last - columns.first + 1),
                         double(rows.last - rows.first + 1)});

    softrounddab::Dab dab;
    dab.centreX = float(x);
    dab.centreY = float(y);
    dab.radius = R;
    dab.opacity = A;
    dab.divisor = std::int64_t((1 - fallOffHardness) * R * 256);
    dab.fallsOff = fallOffHardness < 1 && dab.divisor > 0;
    dab.red = colour.red;
    dab.green = colour.green;
    dab.blue = colour.blue;
    dab.preview = m_isPreview;
    const imagelib::BufferDescription pixels = m_pixels->bufferDescription();
    const auto paintRows = [&](std::int64_t firstRow, std::int64_t lastRow) {
        softrounddab::paintRows(dab, pixels, columns.first, columns.last, firstRow, lastRow);
    };

    if (R < parallelDabRadius) {
        paintRows(rows.first, rows.last);
        return true;
    }
    const int processors = tbb::this_task_arena::max_concurrency();
    if (processors <= 1) {
        paintRows(rows.first, rows.last);
        return true;
    }
    // n blocks of k rows, the last one to the end; every row painted once.
    const std::int64_t blockRows = (rows.last - rows.first) / processors;
    tbb::parallel_for(0, processors, [&](int block) {
        const std::int64_t first = rows.first + block * blockRows;
        const std::int64_t last = block == processors - 1 ? rows.last : first + blockRows - 1;
        paintRows(first, last);
    });
    return true;
}
