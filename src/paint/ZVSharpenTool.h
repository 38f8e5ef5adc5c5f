#pragma once

// ZVSharpenTool: the palette's sharpen (tag 14, key "o", options "sharpen").
// Where the brush passes, the layer's luminance is sharpened, from a
// sharpness of 1 at strength 0 to 1.5 at the full strength of 0.1.

#include "paint/ZVStrengthPaintTool.h"

class ZVSharpenTool : public ZVStrengthPaintTool {
    ZV_TOOL_CLASS(ZVSharpenTool, ZVStrengthPaintTool)

public:
    QString settingsIdentifier() override { return QStringLiteral("sharpen"); }
    QString undoString() override;
    // "SharpBig".
    QImage iconForAnimation() override;
    // "CISharpenLuminance" at sharpness().
    ci::Image filteredImageWithInput(const ci::Image& input) override;
    // strength × 5 + 1.
    float sharpness();
};
