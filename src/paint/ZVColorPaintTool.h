#pragma once

// ZVColorPaintTool: what the brush and the pencil share on top of the
// painting tool base. Its options are a blend-mode pop-up (Normal, Behind,
// then the blend modes) and an opacity slider with its "%d%%" field, kept in
// "toolsOptions_<identifier>_blendMode" (the pop-up's index, not the blend
// code) and "toolsOptions_<identifier>_opacity" (the slider's value).
//
// The stroke is shown and committed at the slider's whole percent; its blend
// filter follows the pop-up's selected item at every draw, so a change made
// during a stroke shows at once.
//
// The controls exist from construction, so that settings load before the
// options page is first shown. Main thread only.

#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVPaintTool.h"

class ZVColorPaintTool : public ZVPaintTool {
    ZV_TOOL_CLASS(ZVColorPaintTool, ZVPaintTool)

public:
    // The pop-up item that lays the stroke under the layer.
    static constexpr int behindTag = ZVBlendOpacityControls::behindTag;

    // The brush and the pencil in their placeholders' places; before the
    // shared tools controller is made.
    static void installInToolsController();
    // The tools controller's selected tool when it is a brush or a pencil.
    static ZVColorPaintTool* selectedColorPaintTool();

    // Hooks.
    std::shared_ptr<ci::Filter> blendFilter() override;
    int opacity() override;

    // The tool interface.
    bool hasSettingsView() override { return true; }
    bool wantsAutoEyeDropperSwitch() override { return true; }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;

    // The field shows the slider's value, truncated, as "%d%%".
    void opacitySliderAction(QWidget* sender);
    // One item on, past the separators, wrapping at either end.
    void selectNextBlendingMode();
    void selectPreviousBlendingMode();

    // The options' controls.
    UmbraPopUpButton* blendModesPopUp() const { return m_controls.popUp(); }
    UmbraSlider* opacitySlider() const { return m_controls.slider(); }
    UmbraTextField* opacityValueField() const { return m_controls.field(); }
    // The tag of the selected item: a blend code, or behindTag.
    int selectedBlendTag() const { return m_controls.selectedBlendTag(); }

private:
    ZVBlendOpacityControls m_controls;
};
