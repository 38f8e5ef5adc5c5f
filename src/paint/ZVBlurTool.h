#pragma once

// ZVBlurTool: the palette's blur (tag 13, key "r", options "blur"). Where the
// brush passes, the layer is softened by one small blur of the pixels the
// stroke started from, however often the brush goes over a place.

#include "paint/ZVStrengthPaintTool.h"

class ZVBlurTool : public ZVStrengthPaintTool {
    ZV_TOOL_CLASS(ZVBlurTool, ZVStrengthPaintTool)

public:
    QString settingsIdentifier() override { return QStringLiteral("blur"); }
    QString undoString() override;
    // "BlurBig".
    QImage iconForAnimation() override;
    // "CICheapBlur", sampling 1.5, two passes.
    ci::Image filteredImageWithInput(const ci::Image& input) override;
};
