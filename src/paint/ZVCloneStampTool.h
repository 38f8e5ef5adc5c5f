#pragma once

// ZVCloneStampTool: the palette's clone stamp (tag 7, key "s", options
// "clonestamp", keys "toolsOptions_stamp_..."). A click with Alt held, or
// any click while the document has no source point, sets the document's
// source point and paints nothing. The first stroke after it fixes the
// offset between the source and the brush; every later stroke copies from
// the same offset until a new source is set. Each stroke copies from a
// snapshot taken at its press (the edited layer, or with sample-all the
// visible composite), so a stroke never copies what it has just painted.
// The copy goes through the brush's alpha and is laid on with the pop-up's
// blend mode at the slider's opacity. A cross marks the source on the
// canvas while a stroke runs.
//
// Main thread only, but for the painting tool's stroke thread.

#include "controls/ZVPlatformButton.h"
#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVCoreImagePaintTool.h"

#include <QPointer>
#include <QRect>

#include <span>

class ZVCloneStampTool : public ZVCoreImagePaintTool {
    ZV_TOOL_CLASS(ZVCloneStampTool, ZVCoreImagePaintTool)

public:
    // The cross position that means no cross.
    static constexpr platform::Point noCrossHair{-32334, -54435};
    // The pop-up item that lays the copy under the layer.
    static constexpr int behindTag = ZVBlendOpacityControls::behindTag;

    ZVCloneStampTool();
    ~ZVCloneStampTool() override;

    // The clone stamp in its placeholder's place; before the shared tools
    // controller is made.
    static void installInToolsController();
    // The tools controller's selected tool when it is the clone stamp.
    static ZVCloneStampTool* selectedCloneStampTool();

    // Hooks.
    std::shared_ptr<ci::Filter> blendFilter() override;
    ci::Image blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage) override;
    int opacity() override { return m_controls.opacity(); }
    void cleanupAfterMouseUp() override;

    // The tool interface.
    QString settingsIdentifier() override { return QStringLiteral("clonestamp"); }
    QString preferencesIdentifier() override { return QStringLiteral("stamp"); }
    QString undoString() override;
    // "StampBig".
    QImage iconForAnimation() override;
    bool hasSettingsView() override { return true; }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QCursor cursorForView(ZVView& view) override;
    bool wantsCustomViewDrawing() override { return m_crossHairPoint != noCrossHair; }
    void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) override;

    // The document's source point becomes the view point in image pixels.
    void setSourcePointToPoint(platform::Point viewPoint, ZVView& view);
    // The cross moves to the document's source point.
    void updateCloneSourcePositionWithView(ZVView& view);

    void opacitySliderAction(QWidget* sender) { m_controls.opacitySliderAction(sender); }
    void selectNextBlendingMode() { m_controls.selectBlendingModeFrom(1); }
    void selectPreviousBlendingMode() { m_controls.selectBlendingModeFrom(-1); }

    // The label cursor that asks for a source point.
    static const QCursor& sourceCursor();

    UmbraPopUpButton* blendModesPopUp() const { return m_controls.popUp(); }
    UmbraSlider* opacitySlider() const { return m_controls.slider(); }
    UmbraTextField* opacityValueField() const { return m_controls.field(); }
    ZVPlatformButton* sampleAllLayersButton() const { return m_sampleAllLayersButton; }
    bool samplesAllLayers() const;

    // The stroke's state.
    const std::shared_ptr<IMBitmapLayer>& sourceLayer() const { return m_sourceLayer; }
    platform::Point crossHairPoint() const { return m_crossHairPoint; }
    const platform::Rect& lastRedrawRect() const { return m_lastRedrawRect; }
    platform::Point cloneOffset() const { return m_diff; }

private:
    // The view point in image pixels, rounded down, y from the top.
    static platform::Point imagePoint(platform::Point viewPoint, const ZVView& view);

    ZVBlendOpacityControls m_controls;
    QPointer<ZVPlatformButton> m_sampleAllLayersButton;

    bool m_startedWithAlt = false;
    bool m_hasDiff = false;
    platform::Point m_startPoint;
    platform::Point m_diff;
    platform::Point m_startClonePoint;
    platform::Point m_cloneTransformOffset;
    platform::Point m_crossHairPoint = noCrossHair;
    platform::Rect m_lastRedrawRect = platform::zeroRect;
    std::shared_ptr<IMBitmapLayer> m_sourceLayer;
    IMMagickWand* m_sourceModel = nullptr;
};
