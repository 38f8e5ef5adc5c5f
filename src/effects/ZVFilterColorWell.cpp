/*
 * Wraps the base colour well: the notification follows the base setColor, while alpha is enabled
 * after activation and disabled again before deactivation.
 */
#include "effects/ZVFilterColorWell.h"

#include "platform/NotificationCenter.h"

void ZVFilterColorWell::setColor(const QColor& color)
{
    ZVColorWell::setColor(color);
    platform::NotificationCenter::defaultCenter().postNotification(ColorChangedNotification, this);
}

void ZVFilterColorWell::activate(bool exclusive)
{
    ZVColorWell::activate(exclusive);
    setIgnoresAlpha(false);
}

void ZVFilterColorWell::deactivate()
{
    setIgnoresAlpha(true);
    ZVColorWell::deactivate();
}
