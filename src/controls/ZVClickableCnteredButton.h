#pragma once

// An image button with its image and label centred together, drawn by
// ZVClickableCenteredButtonCell.

#include "controls/ZVPlatformButton.h"

class ZVClickableCnteredButton : public ZVPlatformButton {
    Q_OBJECT

public:
    explicit ZVClickableCnteredButton(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformButtonCell> cellClass();

    // A new ZVClickableCenteredButtonCell with the old cell's action, title, image,
    // key equivalent, bezel style and state; not bordered, highlighting by pushing in.
    void awakeFromNib() override;
};
