#pragma once

// ZVSmartHueSlider: the saturation (tag 0) or lightness (any other tag)
// slider of the hue wheel palettes: the kit's dark slider whose
// awakeFromNib() installs a ZVSmartHueSliderCell with the old cell's
// settings. Give it its tag before awakeFromNib().

#include "controls/UmbraSlider.h"

class ZVSmartHueSlider : public UmbraSlider {
    Q_OBJECT

public:
    explicit ZVSmartHueSlider(QWidget* parent = nullptr);

protected:
    std::unique_ptr<UmbraSliderCell> newSliderCell() const override;
};
