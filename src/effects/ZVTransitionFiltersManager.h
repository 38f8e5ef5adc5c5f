#pragma once

// ZVTransitionFiltersManager: the eight transition palettes (Copy Machine,
// Dissolve, Flash, Mod, Swipe, Page Curl, Ripple, Bars Swipe) in the common
// effect form. Each turns the layer into one frame of a transition whose
// target is transparent, so the time slider fades the layer out; Dissolve's
// target is the next layer up with pixels, where it lies on the canvas, or
// opaque black when there is none. Flash and Ripple have a centre dragged on
// the canvas; Page Curl and Ripple shade their folds with one grey image.

#include "effects/ZVEffectFilterManager.h"

#include "ci/Image.h"

class ZVTransitionFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("TransitionEffectFilters");
    // The shading image's name among the palettes' images.
    static inline const QString shadingImageName = QStringLiteral("zvdefshading");

    // Seven palettes' angle factor: this number exactly, not π / 180.
    static constexpr float kOlderAngleFactor = 0.0174f;

    ZVTransitionFiltersManager();

    // The shading image of Page Curl and Ripple, made once and kept.
    const ci::Image& defaultShadingImage();

    // Dissolve's target: the next entry up the document's flat layer list
    // (bottom first) that has pixels of its own, placed where that layer
    // lies on the canvas, in engine space; null when there is none.
    static ci::Image neighbourImageAbove(const std::shared_ptr<IMBaseLayer>& layer, ZVDocument* document);

    // Whether the last opening of Dissolve found a layer above.
    bool layersOK() const { return m_layersOK; }

protected:
    void openingWillDispatch(const QString& filterID) override;
    void openingDidEnd(const QString& filterID) override;
    void didSetOpeningValues(std::size_t filter) override;
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;

private:
    static std::vector<Declaration> blocks();

    ci::Image m_shadingImage;
    // Dissolve's target, found at its opening.
    ci::Image m_lowImage;
    bool m_layersOK = false;
};
