#pragma once

// A two-state image button drawn by ZVTogglingButtonCell.

#include "controls/ZVPlatformButton.h"

class ZVTogglingButton : public ZVPlatformButton {
    Q_OBJECT

public:
    explicit ZVTogglingButton(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformButtonCell> cellClass();

    // A new ZVTogglingButtonCell with the old cell's action, title, border,
    // images, key equivalent, bezel style and state.
    void awakeFromNib() override;
};
