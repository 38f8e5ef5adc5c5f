#pragma once

// The part of the shell's tools service that the painting tools answer: the
// kind of the selected tool (Brush, Pencil, CloneStamp, PaintBucket, or
// OtherPainting for the blur and the sharpen) and the application's previous
// and next blend-mode keys, which move the selected brush's, pencil's, clone
// stamp's or paint bucket's pop-up; and the gradient picker's presses and
// keys while it is shown. The executable's own service derives from it.

#include "app/ZVShellServices.h"

class ZVPaintShellTools : public ZVShellTools {
public:
    ToolKind selectedToolKind() const override;
    void selectPreviousBlendModeOfSelectedTool() override;
    void selectNextBlendModeOfSelectedTool() override;

    bool isMenuActive() const override;
    void menuLeftDown(QWidget* receiver, QEvent* event) override;
    bool menuRightDown(QWidget* receiver, QEvent* event) override;
    void menuKeyDown(QWidget* receiver, QEvent* event) override;
    void removeContext() override;
};
