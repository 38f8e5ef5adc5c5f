#pragma once

// A text cell that fills its frame with pure red and draws nothing else.

#include "controls/ZVPlatformCell.h"

class UmbraOutlineViewOutlineCell : public ZVPlatformCell {
public:
    using ZVPlatformCell::ZVPlatformCell;

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};
