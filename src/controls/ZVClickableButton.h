#pragma once

// An image button with a label below it, drawn by ZVClickableButtonCell.

#include "controls/ZVPlatformButton.h"

class ZVClickableButton : public ZVPlatformButton {
    Q_OBJECT

public:
    explicit ZVClickableButton(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformButtonCell> cellClass();

    // A new ZVClickableButtonCell with the old cell's action, title, image,
    // key equivalent, bezel style and state; not bordered, highlighting by pushing in.
    void awakeFromNib() override;
};
