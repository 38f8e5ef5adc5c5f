#pragma once

// The part of the shell's tools service that the painting tools answer: the
// kind of the selected tool (Brush, Pencil, CloneStamp, PaintBucket, or
// OtherPainting for the blur and the sharpen) and the application's previous
// and next blend-mode keys, which move the selected brush's, pencil's, clone
// stamp's or paint bucket's pop-up; and the gradient picker's presses and
// keys while it is shown; Edit > Fill of the current document (the panel,
// and the one-step fills, which prepare the mask before committing). The
// executable's own service derives from it.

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

    bool hasBitmapLayerToEdit() const override;
    void showFillPanel() override;
    void generateMaskImageFromCurrentLayer() override;
    void fillOkAction(const QVariantMap& options) override;
};
