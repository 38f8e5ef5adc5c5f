#pragma once

// ZVBrushTool: the palette's brush (tag 10, key "b", options "brush"). It
// paints the current brush in the foreground colour through the painting
// tool base, with the blend mode and opacity of its options.

#include "paint/ZVColorPaintTool.h"

class ZVBrushTool : public ZVColorPaintTool {
    ZV_TOOL_CLASS(ZVBrushTool, ZVColorPaintTool)

public:
    QString settingsIdentifier() override { return QStringLiteral("brush"); }
    QString undoString() override;
    // "BrushBig".
    QImage iconForAnimation() override;
};
