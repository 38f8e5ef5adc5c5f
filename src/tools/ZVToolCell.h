#pragma once

// ZVToolCell: a cell of the tools palette's matrix. It draws the "ToolFrame"
// background; the selected tool's cell gets a dark fill and no small icon
// (the tool animator shows the enlarged icon there), the other cells their
// 16 × 16 icon centred, and a cell being pressed shows its frame only.

#include "controls/ZVPlatformButtonCell.h"

class ZVToolCell : public ZVPlatformButtonCell {
public:
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // The fill of the selected cell and of a pressed tool-style button: white 50/255 at 0.8.
    static QColor selectedFillColor();
    // "ToolFrame", one copy for the process.
    static const QImage& frameImage();
};
