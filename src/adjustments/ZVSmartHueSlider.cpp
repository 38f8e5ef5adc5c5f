/*
 * Supplies the slider's cell, choosing between two factories by the tag at the moment of the call.
 */
#include "adjustments/ZVSmartHueSlider.h"

#include "adjustments/ZVSmartHueSliderCell.h"

ZVSmartHueSlider::ZVSmartHueSlider(QWidget* parent) : UmbraSlider(parent) {}

std::unique_ptr<UmbraSliderCell> ZVSmartHueSlider::newSliderCell() const
{
    if (tag() == 0)
        return ZVSmartHueSliderCell::initSaturationTextCell(QString());
    return ZVSmartHueSliderCell::initLightnessTextCell(QString());
}
