#pragma once

// ZVGradientTool: drags a line on the canvas and draws the gradient library's
// selected gradient along it into the bitmap layer selected for editing,
// limited to the selection, with the blend mode and opacity of its options.
// While the line is placed a holder layer on a layer editor shows the result
// live, computed at the canvas's level of detail; the commit renders it at
// full resolution into the layer's pixels as one "Gradient" step. The tool
// also cycles the library's gradients, the gradient's type and the blend mode.
//
// Points are view coordinates (y up), always on the image-pixel grid: the
// tool reads the pointer itself rather than the points of its hooks.
//
// Main thread only.

#include "paint/TinctGradient.h"
#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVGradientToolThumbnails.h"
#include "platform/NotificationCenter.h"
#include "tools/ZVTool.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class IMBitmapLayer;
class _ZVGradientOverlayContentView;
class ZVGradientFilter;

namespace ci {
class Image;
}

class ZVGradientTool : public ZVTool, public ZVGradientToolThumbnails {
    ZV_TOOL_CLASS(ZVGradientTool, ZVTool)

public:
    static inline const QString LiveKey = QStringLiteral("Gradient Live");
    static inline const QString ObsoleteThumbnailKey = QStringLiteral("selectedGradientThumbnail");

    ZVGradientTool();
    ~ZVGradientTool() override;

    // Hands the tool to the tools controller in place of its placeholder.
    static void installInToolsController();
    // The palette's gradient tool when it is the selected tool, else none.
    static ZVGradientTool* selectedGradientTool();
    // The palette's gradient tool, whether selected or not; none without a controller.
    static ZVGradientTool* paletteGradientTool();

    // Tool interface.
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void modifierChanged(const ZVViewEvent& event) override;
    // Opens the picker at the pointer; never a menu.
    QMenu* contextualMenuForView(ZVView& view) override;
    bool wantsCustomViewDrawing() override;
    void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) override;
    QImage iconForAnimation() override;
    QCursor cursor() override;
    QString settingsIdentifier() override { return QStringLiteral("gradient"); }
    QString preferencesIdentifier() override { return QStringLiteral("gradients"); }
    bool wantsToHandleKeyEventsDuringMouseLoop() override { return m_doGradient; }
    bool hasSettingsView() override { return true; }
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsAutoEyeDropperSwitch() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    QWidget* makeOptionsView() override;
    void performDoubleClickAction() override;
    void documentWillChange() override { cancelGradient(); }
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    QString undoString() const;

    // For the canvas, the key handling and the picker.
    bool isGradientActive() override { return m_doGradient; }
    void commitGradient();
    void cancelGradient();
    // Re-renders the preview of the gradient in progress.
    void updateGradient();
    // Re-reads the library's selected gradient into the filters.
    void refreshGradient();
    void selectNextGradientType() { stepGradientType(1); }
    void selectPreviousGradientType() { stepGradientType(-1); }
    void selectNextGradient() { stepGradient(1); }
    void selectPreviousGradient() { stepGradient(-1); }
    void selectNextBlendingMode() { stepBlendingMode(1); }
    void selectPreviousBlendingMode() { stepBlendingMode(-1); }
    void blendingChanged() { updateGradient(); }
    void opacitySliderAction();

    // The picker: shown, and its window.
    bool isMenuActive() const;
    QWidget* menuWindow() const;

    // The library's side: the 16 × 16 icon of the tool's cell and the 48 × 48
    // one the tools palette animates, both the selected gradient over a
    // checkerboard.
    void updateToolsPaletteGradientsThumbnail() override
    {
        updateToolsPaletteGradientsThumbnailIgnoringGradientsControllerExistance(false);
    }
    void updateToolsPaletteGradientsThumbnailIgnoringGradientsControllerExistance(bool ignore);
    void animateGradients() override;
    void gradientsControllerLoaded() override;
    static QImage paletteIconFromImage(const QImage& source);
    static QImage iconUsingThumbnail(const QImage& thumbnail);
    // The thumbnail the library cached in the defaults; null without one.
    static QImage cachedThumbnail();
    // The icon the tool's cell was last given.
    const QImage& paletteIcon() const { return m_paletteIcon; }

    // The line overlay, from the start of a gradient to its end; none between.
    void initializeLine();
    void finishLine();
    const _ZVGradientOverlayContentView* overlay() const { return m_overlayShown ? m_overlay.get() : nullptr; }

    // The line's placing, the preview and the commit.
    void updateLine();
    void doGradientWithRender(bool render);
    // The gradient of the current line over the draw area at a zoom (at most 1).
    ci::Image imageFromParamatersWithSize(platform::Size size, float zoom);
    // The same for any filter and line: the points in view coordinates at the
    // view's zoom, the draw area in base coordinates (y up); below full size
    // the filter works in view space and the image is scaled back.
    static ci::Image gradientImage(ZVGradientFilter& filter, platform::Point start, platform::Point end,
                                   const platform::Rect& drawArea, double canvasHeight, double viewZoom, float zoom,
                                   bool dither);
    // A rectangle of that image (Core Image space) outside which it is one
    // colour whatever the line, for the filter as gradientImage left it at
    // that zoom (none for a kind without).
    static std::optional<ci::Rect> previewVariedArea(const ZVGradientFilter& filter, float zoom);

    // 45-degree snapping of an end point around a start, keeping the length.
    static platform::Point snappedEndPoint(platform::Point start, platform::Point current);
    // A compass bearing of a vector: 0 up, 90 right, in [0, 360).
    static double degreeForPoint(platform::Point vector);

    // State, for the options page, the key handling and tests.
    platform::Point startPoint() const { return m_startPoint; }
    platform::Point currentPoint() const { return m_currentPoint; }
    platform::Rect drawArea() const { return m_drawArea; }
    bool isLiveEnabled() const { return m_isLiveEnabled; }
    float opacity() const { return m_opacity; }
    UmbraPopUpButton* blendModesPopUp() const { return m_controls.popUp(); }
    UmbraSlider* opacitySlider() const { return m_controls.slider(); }
    UmbraTextField* opacityValueField() const { return m_controls.field(); }
    // The text of the last info label shown.
    const QString& lastLabelText() const { return m_lastLabelText; }
    // The filter of a type, made on first use.
    ZVGradientFilter& filterOfType(int type);

private:
    platform::Point getCurrentPoint() const;
    void initializeGradient();
    void stepGradientType(int step);
    void stepGradient(int step);
    void stepBlendingMode(int step);
    // The slider's part after the field: the opacity, on the preview too.
    void opacityChanged();
    void showLabel();
    void updateOverlay();
    void redrawDrawArea();
    void observeNotifications();
    // Whether a window is a document window or the tool options window.
    static bool isDocumentOrOptionsWindow(const QWidget* window);

    // The options page owns the controls once it is made.
    ZVBlendOpacityControls m_controls{ZVBlendOpacityControls::Items::BlendModesOnly};
    QCursor m_cursor;
    bool m_hasCursor = false;
    bool m_doGradient = false;
    TinctGradient::Pointer m_gradient;
    std::vector<TinctColorStop::Pointer> m_colorStops;
    std::shared_ptr<IMBitmapLayer> m_layer;
    platform::Point m_startPoint;
    platform::Point m_currentPoint;
    platform::Point m_startPointConverted;
    platform::Rect m_drawArea;
    bool m_newGradient = false;
    // What the last preview image was made from, so that the next one can
    // say where the two differ: the same filter, dithering and draw area
    // leave them the same outside both images' varied areas.
    struct PreviewSource {
        const ZVGradientFilter* filter = nullptr;
        bool dither = false;
        platform::Rect drawArea;
        std::optional<ci::Rect> variedArea;
    };
    std::optional<PreviewSource> m_lastPreview;
    int m_gradientType = 0;
    std::shared_ptr<ZVGradientFilter> m_filters[3];
    float m_opacity = 1;
    bool m_isDragged = false;
    ZVView* m_view = nullptr;
    bool m_isShift = false;
    bool m_isLiveEnabled = true;
    const ZVViewEvent* m_eventToUse = nullptr;
    QString m_lastLabelText;
    std::unique_ptr<_ZVGradientOverlayContentView> m_overlay;
    bool m_overlayShown = false;
    QImage m_paletteIcon;
    std::vector<platform::NotificationCenter::Token> m_observers;
    QMetaObject::Connection m_focusConnection;
};
