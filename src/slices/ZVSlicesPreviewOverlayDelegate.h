#pragma once

// ZVSlicesPreviewOverlayDelegate: the canvas delegate that draws every
// slice's optimised preview (its decoded encoded file) over the image, at the
// area it was encoded for. The slices controller installs it under
// "SLICES_PREVIEW_NAME" (4400), below the slices' outlines.
//
// Each preview is cut once per encoding into 64 × 64 tiles (the padding past
// the picture transparent), kept per slice until the slice is encoded again,
// and drawn tile by tile. Main thread only.

#include "document/ZVSliceRecord.h"
#include "slices/ZVKeptOverlay.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QImage>

#include <memory>
#include <vector>

class ZVSlicesController;
class ZVView;

class ZVSlicesPreviewOverlayDelegate : public ZVViewInterfaceProtocol {
public:
    static constexpr int kTileSize = 64;

    // One slice's tiles, row after row from the top-left tile.
    struct TextureCacheEntry {
        qint32 sliceID = 0;
        qint32 count = 0;
        std::vector<QImage> names;
        int columns = 0;
        // Every pixel of the preview opaque.
        bool opaque = false;
    };

    // The controller whose slices are drawn; not owned.
    explicit ZVSlicesPreviewOverlayDelegate(std::weak_ptr<ZVSlicesController> controller);
    ~ZVSlicesPreviewOverlayDelegate() override;

    // None drops every tile first.
    void setZVView(ZVView* view) override;
    ZVView* zvView() const { return m_zvView; }
    bool viewDrawRect(const ZVViewDrawContext& context) override;

    const TextureCacheEntry* textureCacheForSlice(const ZVSliceRecord& slice) const;
    void removeTexturesForSlice(const ZVSliceRecord& slice);
    // The image's tiles: ceil(width / tile) × ceil(height / tile), each
    // tile × tile; none for an empty image.
    static std::vector<QImage> createTiledTexturesFromCGImage(const QImage& image, int tileSize, int* numOfTextures);
    void renderSlicePreview(QPainter& painter, const ZVSliceRecord& slice);
    void redisplayPreview();
    void cleanup();
    const std::vector<TextureCacheEntry>& texturesCache() const { return m_texturesCache; }
    // What the last frame drew, kept for the next while no preview shown changes.
    const ZVKeptOverlay& keptOverlay() const { return m_keptOverlay; }

private:
    std::weak_ptr<ZVSlicesController> m_controller;
    ZVView* m_zvView = nullptr; // not owned
    std::vector<TextureCacheEntry> m_texturesCache;
    // A preview drawn: its slice, its tiles and where they went.
    struct Drawn {
        qint32 sliceID;
        qint64 tiles;
        platform::Rect rect;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> m_keptDrawn;
    ZVKeptOverlay m_keptOverlay;
};
