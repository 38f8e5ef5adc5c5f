#pragma once

// ZVPencilTool: the palette's pencil (tag 8, key "p", options "pencil"). As
// the brush, but the surface paints in pencil mode: round dabs are aliased
// discs at full strength, bitmap tips are laid unscaled with hard coverage,
// and the canvas shows the brush's pencil cursor.

#include "paint/ZVColorPaintTool.h"

class ZVPencilTool : public ZVColorPaintTool {
    ZV_TOOL_CLASS(ZVPencilTool, ZVColorPaintTool)

public:
    QString settingsIdentifier() override { return QStringLiteral("pencil"); }
    QString undoString() override;
    bool isPencilMode() override { return true; }
    // "PencilBig".
    QImage iconForAnimation() override;
};
