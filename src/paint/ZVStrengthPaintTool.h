#pragma once

// ZVStrengthPaintTool: what the blur and the sharpen share on top of the
// filter-brush base: a strength slider from 0 to 1 (starting at 0.5) with its
// "%d%%" field, kept as a float in "toolsOptions_<identifier>_strength". The
// strength is a tenth of the slider, so every dab of the mask lays at most a
// tenth of the brush's opacity; the brush layer itself is not weakened. The
// filters read a few pixels around each one, so the region read from the
// layer is grown by 10 pixels on every side.
//
// The controls exist from construction, so that settings load before the
// options page is first shown. Main thread only.

#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "paint/ZVCoreImagePaintTool.h"

#include <QPointer>

class ZVStrengthPaintTool : public ZVCoreImagePaintTool {
    ZV_TOOL_CLASS(ZVStrengthPaintTool, ZVCoreImagePaintTool)

public:
    // How far the filters may read past the region they redraw.
    static constexpr double sourceMargin = 10;

    ZVStrengthPaintTool();
    ~ZVStrengthPaintTool() override;

    // The blur and the sharpen in their placeholders' places; before the
    // shared tools controller is made.
    static void installInToolsController();
    // The tools controller's selected tool when it is a blur or a sharpen.
    static ZVStrengthPaintTool* selectedStrengthPaintTool();

    // Hooks.
    float strength() override;
    int opacity() override { return 100; }
    platform::Rect roiForSourceLayer(const std::shared_ptr<IMBitmapLayer>& layer,
                                     const platform::Rect& currentRect) override;

    // The tool interface.
    bool hasSettingsView() override { return true; }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;

    // The field shows the slider's value × 100, truncated, as "%d%%".
    void strengthSliderAction(QWidget* sender);

    UmbraSlider* strengthSlider() const { return m_strengthSlider; }
    UmbraTextField* strengthField() const { return m_strengthField; }

private:
    QPointer<UmbraSlider> m_strengthSlider;
    QPointer<UmbraTextField> m_strengthField;
};
