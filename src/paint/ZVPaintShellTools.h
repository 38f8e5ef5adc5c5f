#pragma once

// The part of the shell's tools service that the painting tools answer: the
// kind of the selected tool (Brush, Pencil, CloneStamp, or OtherPainting for
// the blur and the sharpen; PaintBucket) and the application's previous and
// next blend-mode keys, which move the selected brush's, pencil's, clone
// stamp's or paint bucket's pop-up. The executable's own
// service derives from it.

#include "app/ZVShellServices.h"

class ZVPaintShellTools : public ZVShellTools {
public:
    ToolKind selectedToolKind() const override;
    void selectPreviousBlendModeOfSelectedTool() override;
    void selectNextBlendModeOfSelectedTool() override;
};
