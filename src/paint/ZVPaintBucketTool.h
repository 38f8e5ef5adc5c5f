#pragma once

// ZVPaintBucketTool: the paint bucket (tag 12, key "n", options "bucket"). A
// click fills the area of similar colour around the clicked pixel of the
// edited layer with the foreground colour; dragging away while the button is
// held raises the tolerance with the screen distance, refilling live; the
// release commits the last fill under "Paint Bucket". The fill is laid over
// the layer with the tool's blend mode and opacity, anti-aliased or not, and
// limited to the selection when there is one.
//
// What the fill's dress reads (the options, the zoom and the colour) is
// copied on the main thread at the press; the fill's workers read nothing of
// the tool.
//
// The controls exist from construction, so that settings load before the
// options page is first shown. Main thread only.

#include "ci/Color.h"
#include "controls/ZVPlatformButton.h"
#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVMagicFillPress.h"
#include "tools/ZVTool.h"

#include <QPointer>

class ZVPaintBucketTool : public ZVTool {
    ZV_TOOL_CLASS(ZVPaintBucketTool, ZVTool)

public:
    // What a press copies of the options and the canvas.
    struct PressOptions {
        bool antialias = true;
        int opacity = 100;
        int blendMode = 39;
        float zoom = 1;
        ci::Color color;
    };

    ZVPaintBucketTool();
    ~ZVPaintBucketTool() override;

    // The paint bucket in its placeholder's place; before the shared tools
    // controller is made.
    static void installInToolsController();
    // The tools controller's selected tool when it is the paint bucket.
    static ZVPaintBucketTool* selectedPaintBucketTool();

    // The tool interface.
    QString settingsIdentifier() override { return QStringLiteral("bucket"); }
    bool hasSettingsView() override { return true; }
    bool wantsAutoEyeDropperSwitch() override { return true; }
    // "Paint_BucketBig".
    QImage iconForAnimation() override;
    // "PaintBucketCursor", hot spot (2, 16).
    QCursor cursorForView(ZVView& view) override;
    QString undoString();
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    // The blend modes with plain titles, the pop-up's mode checked.
    bool hasContextualMenuForView(ZVView&) override { return true; }
    QMenu* contextualMenuForView(ZVView& view) override;
    void _contextualMenuBlendingChanged(int tag);
    // One item on, past the separators, wrapping at either end.
    void selectNextBlendingMode();
    void selectPreviousBlendingMode();

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    // The options' controls.
    UmbraPopUpButton* blendModesPopUp() const { return m_controls.popUp(); }
    UmbraSlider* opacitySlider() const { return m_controls.slider(); }
    UmbraTextField* opacityValueField() const { return m_controls.field(); }
    UmbraSlider* toleranceSlider() const { return m_toleranceSlider; }
    UmbraTextField* toleranceValueField() const { return m_toleranceField; }
    ZVPlatformButton* antialiasButton() const { return m_antialiasButton; }
    int selectedBlendTag() const { return m_controls.selectedBlendTag(); }

    // The options as a press copies them; main thread only.
    PressOptions pressOptions(const ZVView& view) const;
    // The result layer dressed from a press's copy.
    static void prepareFilledLayer(IMBitmapLayer& result, int tolerance, const PressOptions& options);

    bool canMagicProcess() const { return m_canMagicProcess; }
    const ZVMagicFillPress& press() const { return m_press; }

private:
    void toleranceSliderAction();

    ZVBlendOpacityControls m_controls{ZVBlendOpacityControls::Items::BlendModesOnly};
    QPointer<UmbraSlider> m_toleranceSlider;
    QPointer<UmbraTextField> m_toleranceField;
    QPointer<ZVPlatformButton> m_antialiasButton;
    bool m_hasSelection = false;
    bool m_canMagicProcess = false;
    ZVMagicFillPress m_press;
};
