/*
 * Lets the base view finish the drop before observers hear of it.
 */
#include "filters/ZVFilterImageView.h"

#include "platform/NotificationCenter.h"

void ZVFilterImageView::concludeDragOperation()
{
    ZVPlatformImageView::concludeDragOperation();
    platform::NotificationCenter::defaultCenter().postNotification(ImageHasChangedNotification, this);
}
