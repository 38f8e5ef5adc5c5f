/*
 * Swaps the plain slider cell for a dark one once the slider is set up. awakeFromNib() gets the
 * cell from the virtual newSliderCell(), copies the old cell's settings into it and hands it over
 * with setCell(). The tick mark flag lives in the slider, and the cell asks for it at each
 * drawing.
 */
#include "controls/UmbraSlider.h"

#include "controls/UmbraSliderCell.h"

UmbraSlider::UmbraSlider(QWidget* parent) : ZVPlatformSlider(parent) {}

std::unique_ptr<UmbraSliderCell> UmbraSlider::newSliderCell() const
{
    return std::make_unique<UmbraSliderCell>(QString());
}

void UmbraSlider::awakeFromNib()
{
    // A true set before this call is lost.
    m_needToDrawThickMarks = false;
    const ZVPlatformSliderCell* old = sliderCell();
    std::unique_ptr<UmbraSliderCell> cell = newSliderCell();
    cell->setTag(old->tag());
    cell->setAction(old->action());
    cell->setControlSize(old->controlSize());
    cell->setType(old->type());
    cell->setState(old->state());
    cell->setAllowsTickMarkValuesOnly(old->allowsTickMarkValuesOnly());
    cell->setAltIncrementValue(old->altIncrementValue());
    cell->setControlTint(old->controlTint());
    cell->setKnobThickness(old->knobThickness());
    cell->setMaxValue(old->maxValue());
    cell->setMinValue(old->minValue());
    cell->setNumberOfTickMarks(old->numberOfTickMarks());
    cell->setSliderType(old->sliderType());
    cell->setEditable(old->isEditable());
    cell->setEnabled(old->isEnabled());
    cell->setFocusRingType(old->focusRingType());
    cell->setHighlighted(old->isHighlighted());
    cell->setTickMarkPosition(old->tickMarkPosition());
    cell->setDoubleValue(old->doubleValue());
    cell->setContinuous(old->isContinuous());
    // Read everything needed from `old` before this: the slider now has another cell.
    setCell(std::move(cell));
}

void UmbraSlider::setNeedsToDrawThickmarks(bool needs)
{
    m_needToDrawThickMarks = needs;
    update();
}
