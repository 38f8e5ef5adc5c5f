#pragma once

// The dark push button or check box that generated palettes build in code:
// after awakeFromNib() a button of bezel style 2 draws as a dark check box.
// It keeps the plain mouse tracking (the state moves on, then the action).

#include "controls/ZVPlatformButton.h"

class ZVBlackButton : public ZVPlatformButton {
    Q_OBJECT

public:
    explicit ZVBlackButton(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformButtonCell> cellClass();

    // As UmbraButton's, and the enabled flag is copied too.
    void awakeFromNib() override;
};
