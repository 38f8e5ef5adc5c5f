/*
 * Fills in an empty title and sets the border and Return key before the base class's awakeFromNib
 * runs.
 */
#include "controls/ZVPulsatingButton.h"

#include "platform/LocalizedString.h"

ZVPulsatingButton::ZVPulsatingButton(QWidget* parent) : UmbraButton(parent) {}

void ZVPulsatingButton::awakeFromNib()
{
    if (title().isEmpty())
        setTitle(ZVLocalizedString("OK"));
    setBordered(true);
    setKeyEquivalent(QStringLiteral("\r"));
    UmbraButton::awakeFromNib();
}
