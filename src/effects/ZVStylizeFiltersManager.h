#pragma once

// ZVStylizeFiltersManager: the Stylize palettes in the common effect form.
// Ten drive one engine filter from sliders (Bloom, Gloom, Edges, Edge Work,
// Height Field From Mask, Crystallize, Pixellate, Pointillize, Hexagonal
// Pixellate, Line Overlay); four take more: Shaded Material a dropped
// shading image, Spot Color three pairs of colours, Spot Light a colour and
// two points on the canvas, Reflection the layer's height as its range. Its
// observers live from each opening to the next OK or Cancel; Crystallize,
// Pixellate and Pointillize get a fixed centre in the middle of the layer.
// "Blend With Mask" opens nothing.

#include "effects/ZVEffectFilterManager.h"

class ZVStylizeFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("StylizeFilters");

    ZVStylizeFiltersManager();

    // The slider value divided by 100 in single precision.
    static float hundredths(float value) { return value / 100.0f; }
    // The fixed centre of a layer of that size: its middle, in whole pixels.
    static ci::Vector fixedCenter(platform::Size layerSize);
    // Where Spot Light's direction starts for a light at that position: the
    // same height, x halved in single precision (0 below 1).
    static platform::Point lightDirectionFor(const ci::Vector& position);

protected:
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;
    void placePoints(std::size_t filter) override;
    void didSetOpeningValues(std::size_t filter) override;
    void didSetResetValues(std::size_t filter) override;

private:
    static std::vector<Declaration> blocks();
    // Reflection's height at half its maximum; at opening first the height
    // and space ranges from the selected layer.
    void placeReflectionHeight(bool setRange);
};
