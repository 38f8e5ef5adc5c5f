/*
 * Paints the decoded previews of a document's slices over the canvas, once per frame. viewDrawRect
 * walks the controller's slices, cuts tiles for the visible ones whose tiles are absent or out of
 * date, and drops the tiles of deleted slices. It then hands the drawing to the kept overlay and
 * tells it whether anything changed since the last frame. Tiles are found by slice ID and reused
 * only while the slice's hasOpenGLCache flag is also set. The controller is held weakly, so a
 * frame drawn after it is gone paints nothing.
 */
#include "slices/ZVSlicesPreviewOverlayDelegate.h"

#include "render/ZVView.h"
#include "slices/ZVSlicesController.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainter>

#include <algorithm>
#include <unordered_set>

namespace {

// Ceiling division, so a partial tile at the edge counts as a whole one: 130 pixels in tiles of 64
// give (130 + 63) / 64 = 3. The tile size must be above zero.
int tilesAcross(int length, int tileSize) { return (length + tileSize - 1) / tileSize; }

} // namespace

ZVSlicesPreviewOverlayDelegate::ZVSlicesPreviewOverlayDelegate(std::weak_ptr<ZVSlicesController> controller)
    : m_controller(std::move(controller))
{
}

ZVSlicesPreviewOverlayDelegate::~ZVSlicesPreviewOverlayDelegate() { cleanup(); }

void ZVSlicesPreviewOverlayDelegate::setZVView(ZVView* view)
{
    if (!view)
        cleanup();
    // Moving to another view keeps the tiles, which depend on the slices alone, and drops just the
    // kept overlay. The comparison has to come before m_zvView is overwritten.
    if (view != m_zvView)
        m_keptOverlay.drop();
    m_zvView = view;
}

// The pointer aims into m_texturesCache, so it is good only until the next insertion or erasure
// there. viewDrawRect finishes its changes to the cache before it draws through such pointers.
const ZVSlicesPreviewOverlayDelegate::TextureCacheEntry*
ZVSlicesPreviewOverlayDelegate::textureCacheForSlice(const ZVSliceRecord& slice) const
{
    for (const TextureCacheEntry& entry : m_texturesCache)
        if (entry.sliceID == slice.uniqueID)
            return &entry;
    return nullptr;
}

void ZVSlicesPreviewOverlayDelegate::removeTexturesForSlice(const ZVSliceRecord& slice)
{
    const auto entry = std::find_if(m_texturesCache.begin(), m_texturesCache.end(), [&](const TextureCacheEntry& e) {
        return e.sliceID == slice.uniqueID && e.count > 0;
    });
    if (entry != m_texturesCache.end())
        m_texturesCache.erase(entry);
}

std::vector<QImage> ZVSlicesPreviewOverlayDelegate::createTiledTexturesFromCGImage(const QImage& image, int tileSize,
                                                                                   int* numOfTextures)
{
    // Zeroed ahead of the checks, so a refused image reports no tiles and viewDrawRect stores
    // nothing for it.
    if (numOfTextures)
        *numOfTextures = 0;
    if (image.isNull() || tileSize <= 0 || image.width() <= 0 || image.height() <= 0)
        return {};
    const int columns = tilesAcross(image.width(), tileSize), rows = tilesAcross(image.height(), tileSize);
    // In the painter's own formats, so that no draw converts: opaque where
    // the picture is, premultiplied where it has alpha or padding (which
    // stays transparent).
    const QImage padded = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage opaque = ZVKeptOverlay::isOpaque(padded) ? padded.convertToFormat(QImage::Format_RGB32) : padded;
    std::vector<QImage> tiles;
    tiles.reserve(std::size_t(columns) * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRect area(c * tileSize, r * tileSize, tileSize, tileSize);
            // Tiles crossing the right or bottom edge are cut from the premultiplied picture even
            // when the picture is opaque, because zeroed padding in RGB32 would draw black. A 100
            // × 64 image gives one full tile and one edge tile with 36 picture columns and 28
            // transparent ones.
            const bool inside = image.rect().contains(area);
            // copy() leaves what lies past the picture zero: transparent.
            tiles.push_back((inside ? opaque : padded).copy(area));
        }
    }
    if (numOfTextures)
        *numOfTextures = int(tiles.size());
    return tiles;
}

void ZVSlicesPreviewOverlayDelegate::redisplayPreview()
{
    if (m_zvView)
        m_zvView->setNeedsDisplay();
}

void ZVSlicesPreviewOverlayDelegate::cleanup()
{
    m_texturesCache.clear();
    m_keptDrawn.clear();
    m_keptOverlay.drop();
}

bool ZVSlicesPreviewOverlayDelegate::viewDrawRect(const ZVViewDrawContext& context)
{
    const std::shared_ptr<ZVSlicesController> controller = m_controller.lock();
    if (!m_zvView || !controller || !context.painter)
        return false;
    // These refusals return before the cache is touched, so the tiles survive while previews are
    // switched off.
    if (auto* chain = dynamic_cast<ZVViewInterfaceController*>(m_zvView->viewInterfaceController());
        chain && chain->shouldDisableSlicesPreview())
        return false;
    if (controller->_previewDrawingDisabled())
        return false;

    const platform::Rect f = m_zvView->frame();
    const float z = context.zoom;
    const platform::Rect visible = ZVSlicesController::cullingRect(f, m_zvView->visibleRect(), z);

    std::unordered_set<qint32> living;
    std::vector<ZVDocumentSlices::Slice> shown;
    for (const ZVDocumentSlices::Slice& slice : controller->slices()) {
        // Recorded before the culling test, so a slice scrolled out of view keeps its tiles.
        living.insert(slice->uniqueID);
        if (slice->cache.optimizedData.isEmpty() || !platform::intersectsRect(slice->rect, visible))
            continue;
        // A null image skips the rebuild and leaves the tiles the slice already has, which are
        // then still drawn.
        const QImage image = ZVSlicesController::sliceImageForSlice(slice);
        // A flag left by an overlay that is gone has no tiles here.
        if ((!slice->cache.hasOpenGLCache || !textureCacheForSlice(*slice)) && !image.isNull()) {
            // The stale entry has to go first: textureCacheForSlice returns the first match, so an
            // old entry ahead of the new one would keep being drawn.
            removeTexturesForSlice(*slice);
            int count = 0;
            std::vector<QImage> tiles = createTiledTexturesFromCGImage(image, kTileSize, &count);
            if (count > 0) {
                const bool opaque = ZVKeptOverlay::isOpaque(image);
                m_texturesCache.push_back(
                    {slice->uniqueID, count, std::move(tiles), tilesAcross(image.width(), kTileSize), opaque});
                slice->cache.hasOpenGLCache = true;
            }
        }
        shown.push_back(slice);
    }
    // Tiles of slices that are gone go with them.
    std::erase_if(m_texturesCache, [&](const TextureCacheEntry& entry) { return !living.count(entry.sliceID); });

    // Opaque previews over one another round nothing differently when kept.
    std::vector<Drawn> drawn;
    bool keepable = true;
    for (const ZVDocumentSlices::Slice& slice : shown) {
        const TextureCacheEntry* entry = textureCacheForSlice(*slice);
        if (!entry || entry->names.empty() || !slice->cache.generatedPreviewRect)
            continue;
        // The front tile's cacheKey stands for the whole set, since freshly cut tiles are new
        // images with new keys. Comparing the lists in order also catches a moved preview, a
        // changed stacking order and a slice that came into view or left it.
        drawn.push_back({slice->uniqueID, entry->names.front().cacheKey(), *slice->cache.generatedPreviewRect});
        keepable = keepable && entry->opaque;
    }
    const bool unchanged = drawn == m_keptDrawn;
    m_keptDrawn = std::move(drawn);

    QPainter& painter = *context.painter;
    // The transform scales first and flips second: at zoom 2 in a view 600 high, image y 100
    // becomes 200 and then 600 - 200 = 400, before viewToWidget applies.
    painter.save();
    // Image pixels from the image's top-left corner, y down.
    painter.setTransform(QTransform::fromScale(z, z) * QTransform(1, 0, 0, -1, 0, f.size.height)
                         * context.viewToWidget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_keptOverlay.paint(painter, unchanged, keepable, [&](QPainter& p) {
        for (const ZVDocumentSlices::Slice& slice : shown)
            renderSlicePreview(p, *slice);
    });
    painter.restore();
    return false;
}

void ZVSlicesPreviewOverlayDelegate::renderSlicePreview(QPainter& painter, const ZVSliceRecord& slice)
{
    // Requiring columns above zero also guards the division that yields the rows.
    const TextureCacheEntry* entry = textureCacheForSlice(slice);
    if (!entry || entry->columns <= 0 || !slice.cache.generatedPreviewRect)
        return;
    const platform::Rect& g = *slice.cache.generatedPreviewRect;
    const int rows = entry->count / entry->columns;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < entry->columns; ++c) {
            // The last column and row shrink to what is left of the preview rect: a width of 130
            // gives pieces of 64, 64 and 2. Source and target rects have the same size, so a tile
            // is not stretched in image space, and one wholly past the rect is skipped.
            const double dw = std::min<double>(kTileSize, g.size.width - kTileSize * c);
            const double dh = std::min<double>(kTileSize, g.size.height - kTileSize * r);
            if (dw <= 0 || dh <= 0)
                continue;
            const QImage& tile = entry->names[std::size_t(r * entry->columns + c)];
            painter.drawImage(QRectF(g.origin.x + kTileSize * c, g.origin.y + kTileSize * r, dw, dh), tile,
                              QRectF(0, 0, dw, dh));
        }
    }
}
