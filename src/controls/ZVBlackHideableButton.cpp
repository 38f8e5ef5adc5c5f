/*
 * Skips painting while pseudo-hidden but leaves the widget's real visibility alone; awakeFromNib()
 * clears the flag.
 */
#include "controls/ZVBlackHideableButton.h"

ZVBlackHideableButton::ZVBlackHideableButton(QWidget* parent) : UmbraButton(parent) {}

void ZVBlackHideableButton::awakeFromNib()
{
    UmbraButton::awakeFromNib();
    m_isPseudoHidden = false;
}

void ZVBlackHideableButton::paintEvent(QPaintEvent* event)
{
    if (!m_isPseudoHidden)
        UmbraButton::paintEvent(event);
}
