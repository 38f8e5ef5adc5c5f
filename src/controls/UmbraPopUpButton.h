#pragma once

// The dark pop-up button. Built in code it keeps the plain cell until
// awakeFromNib(), which installs an UmbraPopUpButtonCell (always a pop-up,
// never a pull-down) with the old cell's menu, action, font and enabled flag.

#include "controls/ZVPlatformPopUpButton.h"

class UmbraPopUpButton : public ZVPlatformPopUpButton {
    Q_OBJECT

public:
    explicit UmbraPopUpButton(QWidget* parent = nullptr);

    void awakeFromNib() override;
};
