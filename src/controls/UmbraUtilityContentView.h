#pragma once

// The content view of the utility panels: the three-part background of the
// transform controls ("lefttransformhud", a stretched "middletransformhud",
// "righttransformhud") along the bottom of the view, the rest as the dark
// content view has it. A press anywhere on the background moves the panel.

#include "controls/UmbraContentView.h"

class UmbraUtilityContentView : public UmbraContentView {
    Q_OBJECT

public:
    explicit UmbraUtilityContentView(QWidget* parent = nullptr);

    // The three destinations: left, middle, right.
    std::array<QRectF, 3> backgroundRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
