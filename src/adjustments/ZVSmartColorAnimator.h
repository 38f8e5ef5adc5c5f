#pragma once

// The colour-range mask preview of the Replace Color and Select Color
// palettes. While the range slider is pressed the canvas dissolves in 0.2 s
// from the document to a grey mask of the range (white inside, black
// outside and beyond the work layer), follows the range at once while the
// knob moves, and dissolves back on release. Each frame is a short chain of
// engine filters over the renderer's images of the visible part of the
// canvas, handed to the view as its render image.
//
// One class serves both palettes; what differs is the family:
//   Replace: the layer image without its live editor, the captured selection
//     multiplied into it; dissolves in from the layer alone; posts
//     "ZVSmartReplaceAnimationDidEnd" at the end of each dissolve back.
//   Select: the layer image with its editor, the selection handed to the
//     mask filter; dissolves in from the composite; hides the marching ants
//     from the press to the end of the dissolve back.
// Both clear the canvas's render image at the end of the dissolve back.
//
//   auto& animator = ZVSmartReplaceColorAnimator::sharedInstance();
//   animator.setZVView(view);                  // when the palette opens
//   animator.setMergedImage(kept, false);
//   animator.setWorkLayer(layer);
//   animator.setTargetColor(target);           // ci::Color in the working space
//   animator.setNormalizedDiameter(value / maximum, value / maximum / 2);
//   animator.startAnimationToMask();           // the slider's cell, on press
//   ...
//   animator.setZVView(nullptr);               // when the palette closes
//
// The view is held weakly: a frame after it went, or after the palette let
// go of the view and the layer, draws nothing. Main thread only.

#include "ci/Color.h"
#include "ci/Image.h"
#include "controls/ZVAnimation.h"
#include "model/IMEditableLayer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class ZVView;
class ZVSmartColorAnimator;

// What a ring view beside the slider's knob answers: the frames hand it
// their progress (p while the mask fades in, 1 − p while it fades out).
class ZVSmartColorRangeRings {
public:
    virtual ~ZVSmartColorRangeRings() = default;
    virtual void _update_rings_with_progress(float progress) = 0;
};

// One of the two dissolves: 0.2 s, linear, frames from the event loop. Each
// progress it records sends the animator that direction's frame call, so a
// test steps the dissolve by setting the progress.
class ZVSmartColorAnimation final : public ZVAnimation {
    Q_OBJECT

public:
    enum class Direction { ToMask, FromMask };

    ZVSmartColorAnimation(ZVSmartColorAnimator& animator, Direction direction);

    Direction direction() const { return m_direction; }
    void setCurrentProgress(float progress) override;

private:
    ZVSmartColorAnimator& m_animator;
    Direction m_direction;
};

class ZVSmartColorAnimator : public ZVAnimationDelegate {
public:
    enum class Family { Replace, Select };

    // Object: the Replace animator.
    static const QString replaceAnimationDidEndNotification; // "ZVSmartReplaceAnimationDidEnd"
    static constexpr double kDuration = 0.2;

    explicit ZVSmartColorAnimator(Family family);
    ~ZVSmartColorAnimator() override;
    ZVSmartColorAnimator(const ZVSmartColorAnimator&) = delete;
    ZVSmartColorAnimator& operator=(const ZVSmartColorAnimator&) = delete;

    Family family() const { return m_family; }
    // The diameter filter's registered name.
    QString diameterFilterName() const;

    void setZVView(ZVView* view);
    ZVView* zvView() const;
    void setWorkLayer(std::shared_ptr<IMEditableLayer> layer);
    const std::shared_ptr<IMEditableLayer>& workLayer() const { return m_layerToUse; }
    void setTargetColor(const ci::Color& color) { m_targetColor = color; }
    const ci::Color& getTargetColor() const { return m_targetColor; }
    // The slider's value ÷ its maximum, and half of it (kept, unread).
    void setNormalizedDiameter(float diameter, float diameterMark);
    float normalizedDiameter() const { return m_normDiameter; }
    float diameterMark() const { return m_normDMark; }
    // A null image with `canBeNil` false keeps the transparent image of
    // the canvas size instead.
    void setMergedImage(const ci::Image& image, bool canBeNil = true);
    const ci::Image& mergedImage() const { return m_mergedImage; }
    // The Replace Color preview's shifts; the mask does not read them.
    void setPreviewHue(float hue, float sat, float lgh);
    float previewHue() const { return m_hue; }
    float previewSaturation() const { return m_sat; }
    float previewLightness() const { return m_lgh; }

    // Captures the work layer's selection mask once, when the view's
    // document has a selection; kept as captured until reset.
    void saveLayerSelectionMaskImage();
    void resetLayerSelectionMaskImage() { m_layerSelectionMaskCIImage = {}; }
    const ci::Image& layerSelectionMaskImage() const { return m_layerSelectionMaskCIImage; }

    void startAnimationToMask();
    // The mask for the present range at once, unless the dissolve in runs.
    void updateMaskImage();
    void startAnimationFromMask();
    void updateDissolveImageWithProgress(float progress);
    void updateImagesFromMaskWithProgress(float progress);

    // The ring view of the slider being pressed; held weakly.
    void __setSliderAnimationView(QWidget* view);
    QWidget* sliderAnimationView() const { return m_sliderAnimationView; }

    // Null until first used.
    ZVSmartColorAnimation* animationToMask() const { return m_animationToMask.get(); }
    ZVSmartColorAnimation* animationFromMask() const { return m_animationFromMask.get(); }

    // One mask frame: black over the canvas, the grey mask over the work
    // layer. Null without a view.
    ci::Image maskFrame() const;

    void animationDidEnd(ZVAnimation* animation) override;

private:
    ci::Image layerImage() const;
    ci::Image layerImageWithoutEditor() const;
    ci::Image compositeImage() const;
    ci::Image transparentCanvasImage() const;
    void showFrame(const ci::Image& image);
    void updateRings(float progress);
    void setSelectionDrawingDisabled(bool disabled);

    const Family m_family;
    ci::Color m_targetColor;
    float m_normDiameter = 0;
    float m_normDMark = 0;
    ci::Image m_mergedImage;
    QPointer<ZVView> m_mainDocumentView;
    std::shared_ptr<IMEditableLayer> m_layerToUse;
    std::unique_ptr<ZVSmartColorAnimation> m_animationToMask;
    std::unique_ptr<ZVSmartColorAnimation> m_animationFromMask;
    QPointer<QWidget> m_sliderAnimationView;
    float m_hue = 0;
    float m_sat = 0;
    float m_lgh = 0;
    ci::Image m_layerSelectionMaskCIImage;
};

// The Replace Color palette's animator, made on first use and kept for the
// life of the process.
class ZVSmartReplaceColorAnimator final : public ZVSmartColorAnimator {
public:
    static ZVSmartReplaceColorAnimator& sharedInstance();

private:
    ZVSmartReplaceColorAnimator() : ZVSmartColorAnimator(Family::Replace) {}
};

// The Select Color palette's.
class ZVSmartSelectColorAnimator final : public ZVSmartColorAnimator {
public:
    static ZVSmartSelectColorAnimator& sharedInstance();

private:
    ZVSmartSelectColorAnimator() : ZVSmartColorAnimator(Family::Select) {}
};
