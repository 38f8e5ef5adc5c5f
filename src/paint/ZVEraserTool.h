#pragma once

// ZVEraserTool: the eraser (tag 9, key "e", options "eraser"). In brush mode
// it paints the current brush, soft or as a pencil, and takes from the layer
// as much alpha as the stroke lays down at the tool's opacity ("Erase"). In
// magic mode a click erases the area of similar colour around the clicked
// pixel and dragging raises the tolerance live, as the paint bucket fills
// ("Eraser"). The eraser's key toggles the two modes while it is selected;
// the mode is kept in "toolsOptions_eraser_isMagic" at every change.
//
// A click's kind is fixed at its mouse-down. What the magic fill's dress
// reads is copied on the main thread at the press.
//
// Main thread only.

#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "paint/ZVCoreImagePaintTool.h"
#include "paint/ZVMagicFillPress.h"

#include <QPointer>

class ZVPlatformMatrix;

class ZVEraserTool : public ZVCoreImagePaintTool {
    ZV_TOOL_CLASS(ZVEraserTool, ZVCoreImagePaintTool)

public:
    ZVEraserTool();
    ~ZVEraserTool() override;

    // The eraser in its placeholder's place; before the shared tools
    // controller is made.
    static void installInToolsController();
    // Reads the stored mode (and the options), as the tool is made.
    void awakeFromNib();

    // The tool interface.
    QString settingsIdentifier() override { return QStringLiteral("eraser"); }
    bool hasSettingsView() override { return true; }
    QString undoString() override;
    // "MagicEraserBig" in magic mode, else "EraserBig".
    QImage iconForAnimation() override;
    // "MagicEraserCursor" (hot spot (7, 18)) in magic mode, else the brush's.
    QCursor cursorForView(ZVView& view) override;
    bool supportsCanvasEditing() override;
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    void toggleKeyMode() override { toggleMagicMode(); }

    // Hooks.
    int opacity() override;
    bool isPencilMode() override { return m_pencil; }
    bool clipSurfaceRectToLayer() override { return true; }
    bool canPaintOnLayer(const std::shared_ptr<IMBitmapLayer>& layer) override;
    void setupLayerEditor(ZVLayerEditor& editor) override;
    // A new "ZVBlendEraserFilter".
    std::shared_ptr<ci::Filter> blendFilter() override;
    ci::Image filteredImageWithInput(const ci::Image& input) override { return input; }
    // The layer less the stroke's alpha.
    ci::Image blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage) override;
    // The layer less the coloured fill's alpha.
    static ci::Image blendMagickEraserOfEditor(const ci::Image& originalImage, const ci::Image& editorImage);

    // Modes.
    bool isMagickEraser() const { return m_magic; }
    void setMagickEraser(bool magic);
    void toggleMagicMode() { setMagickEraser(!m_magic); }
    void toolModeChanged();
    void setPencilMode(bool pencil);
    void pencilBrushModeChanged();
    void opacitySliderAction();

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    // The options' controls; the matrices only once the page is made.
    UmbraSlider* opacitySlider() const { return m_opacitySlider; }
    UmbraTextField* opacityValueField() const { return m_opacityField; }
    ZVPlatformMatrix* toolModeMatrix() const { return m_toolModeMatrix; }
    ZVPlatformMatrix* eraseModeMatrix() const { return m_eraseModeMatrix; }
    QWidget* eraseModeContainer() const { return m_eraseModeContainer; }

    bool wasMagickEraser() const { return m_wasMagickEraser; }
    bool canMagickEraserProcess() const { return m_canMagickEraserProcess; }
    const ZVMagicFillPress& press() const { return m_press; }

    // The result layer dressed from what a press copied.
    static void prepareFilledLayer(IMBitmapLayer& result, int tolerance, int opacity, float zoom);

private:
    bool m_magic = false;
    bool m_pencil = false;
    bool m_wasMagickEraser = false;
    bool m_canMagickEraserProcess = false;
    QPointer<UmbraSlider> m_opacitySlider;
    QPointer<UmbraTextField> m_opacityField;
    QPointer<ZVPlatformMatrix> m_toolModeMatrix;
    QPointer<ZVPlatformMatrix> m_eraseModeMatrix;
    QPointer<QWidget> m_eraseModeContainer;
    ZVMagicFillPress m_press;
};
