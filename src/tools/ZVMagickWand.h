#pragma once

// ZVMagickWand: the magic wand (tag 4, key "w", options "wand"). A click
// selects the area of similar colour around the clicked pixel; dragging away
// while the button is held raises the tolerance by one level a view point,
// and the area is recomputed and shown live over the canvas with the
// tolerance in the info label; the release combines the last area with the
// selection by the mode. A selection tool: in new mode a click inside the
// selection drags it instead.
//
// The fills run on the flood fill's workers; the preview is dressed there
// from what the press took of main-thread state (the zoom, and the
// selection layer in the subtract and intersect modes), and handed to the
// renderer's overlay on the main thread while the press lasts.

#include "ci/Color.h"
#include "tools/ZVFloodFill.h"
#include "tools/ZVSelectionTool.h"

#include <QPointer>

#include <memory>

class IMBaseLayer;
class IMSelectionLayer;
class ZVPlatformButton;
#include "tools/_ZVPaintBucketOverlayView.h"

class ZVMagickWand : public ZVSelectionTool, public ZVFloodFillDelegate {
    ZV_TOOL_CLASS(ZVMagickWand, ZVSelectionTool)

public:
    static inline const QString antialiasOptionName = QStringLiteral("aaOff");
    static inline const QString sampleAllLayersOptionName = QStringLiteral("sampleAllLayers");

    struct ZVMagickWandSelectionInfo {
        bool isInAction = false;
        std::int32_t selectionMode = 0;
        platform::Point toleranceStartPoint;
        bool antialias = false;
    };

    ZVMagickWand();
    ~ZVMagickWand() override;

    void awakeFromNib() { loadSettingsFromPreferences(); }

    QString settingsIdentifier() override { return QStringLiteral("wand"); }
    bool hasSettingsView() override { return true; }
    bool wantsAutoscrollHandling() override { return false; }
    QImage iconForAnimation() override;
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;

    std::int32_t selectionInfoSelectionMode() override { return m_selectionInfo.selectionMode; }
    void setSelectionInfoSelectionMode(std::int32_t mode) override { m_selectionInfo.selectionMode = mode; }
    bool isSelectionInfoInAction() override { return m_selectionInfo.isInAction; }
    QCursor newSelectionCursor() override;
    QCursor addSelectionCursor() override;
    QCursor minusSelectionCursor() override;
    QCursor intersectionSelectionCursor() override;

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    void floodFill(ZVFloodFill* floodFill, std::shared_ptr<IMBitmapLayer> didFill, int tolerance) override;

    // The check boxes' states (1 = on). Before any is stored, anti-aliasing
    // is on and sampling all layers off.
    bool antialias() const { return m_antialias; }
    void setAntialias(bool on);
    bool sampleAllLayers() const { return m_sampleAllLayers; }
    void setSampleAllLayers(bool on);

    // The tolerance a drag gives, and the label's percentage of it.
    static int toleranceForDrag(platform::Point start, platform::Point current, double zoom);
    static int percentageOfTolerance(int tolerance);
    // The preview colour: each of the seed's red, green and blue moved half
    // way round, so that it contrasts with the clicked colour.
    static ci::Color previewColorFromSeed(const ZVFloodFill::SeedColor& seed);

    const ZVMagickWandSelectionInfo& selectionInfo() const { return m_selectionInfo; }
    ZVFloodFill* currentFloodFill() const { return m_floodFill.get(); }
    _ZVPaintBucketOverlayView* overlayView() const { return m_overlayView; }

private:
    // What the preview dress reads, taken on the main thread at the press.
    struct PressDress {
        float zoom = 1;
        std::shared_ptr<IMSelectionLayer> selectionLayer;
        bool antialias = false;
        ci::Color color;
    };

    void _prepareFilledLayer(IMBitmapLayer& layer, int previousTolerance);
    void _setOverlayLayerIfNeeded(std::shared_ptr<IMBaseLayer> layer);
    void _setupOverlayWindowWithScreenPoint(ZVView& view);
    void closeOverlay();
    void commit(const std::shared_ptr<IMBitmapLayer>& layer, ZVView& view);

    ZVMagickWandSelectionInfo m_selectionInfo;
    bool m_antialias = true;
    bool m_sampleAllLayers = false;
    QPointer<ZVPlatformButton> m_antialiasButton;
    QPointer<ZVPlatformButton> m_sampleAllLayersButton;
    QPointer<_ZVPaintBucketOverlayView> m_overlayView;
    QPointer<ZVView> m_pressView;
    PressDress m_dress;
    std::unique_ptr<ZVFloodFill> m_floodFill;
    // Cleared when the tool goes, so late main-thread requests do nothing.
    std::shared_ptr<ZVMagickWand*> m_alive;
};
