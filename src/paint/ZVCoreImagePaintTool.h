#pragma once

// ZVCoreImagePaintTool: the base of the painting tools that change the
// layer's own pixels through the brush. The stroke pipeline is the painting
// tool's; only the painted surface's alpha is used, as a mask through which a
// filtered copy of the layer is laid over the layer at every draw, so the
// preview and the commit come from one blend. The filtered copy is always
// made from the layer as it was before the stroke: the layer changes only at
// the commit.
//
// Subclasses answer filteredImageWithInput() and may change strength(),
// which also weakens every dab of the mask.

#include "paint/ZVPaintTool.h"

class ZVCoreImagePaintTool : public ZVPaintTool {
    ZV_TOOL_CLASS(ZVCoreImagePaintTool, ZVPaintTool)

public:
    // The layer image as the subclass filters it; no image leaves the layer
    // as it is. The base has none and fails an assertion.
    virtual ci::Image filteredImageWithInput(const ci::Image& input);
    virtual float strength() { return 1.0f; }

    // Hooks.
    // A new "ZVBlendBrushFilter" on every call.
    std::shared_ptr<ci::Filter> blendFilter() override;
    // The filtered layer laid over the layer through the brush image's alpha.
    ci::Image blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage) override;
    float opaqueMultiplier() override { return strength(); }
};
