#pragma once

// ZVToolStyleCell: a button cell in the tools palette's style, for the
// palette's own buttons (the mask modes and full screen): the "ToolFrame"
// background, the dark fill when on, and the image at its natural size
// centred, drawn behind the frame while the button is pressed.

#include "controls/ZVPlatformButtonCell.h"

class ZVToolStyleCell : public ZVPlatformButtonCell {
public:
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};
