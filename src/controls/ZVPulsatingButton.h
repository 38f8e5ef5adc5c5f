#pragma once

// The default button of the dark sheets and panels: it answers the Return
// key and shows the blue push-button images. An empty title becomes "OK".

#include "controls/UmbraButton.h"

class ZVPulsatingButton : public UmbraButton {
    Q_OBJECT

public:
    explicit ZVPulsatingButton(QWidget* parent = nullptr);

    void awakeFromNib() override;
};
