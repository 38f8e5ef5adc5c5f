/*
 * Answers the proposed sheet rectangle shifted 23 points up, from one shared, stateless object: y
 * 100 becomes 77.
 */
#include "controls/UmbraSheetPositionDelegate.h"

UmbraSheetPositionDelegate& UmbraSheetPositionDelegate::sharedInstance()
{
    static UmbraSheetPositionDelegate instance;
    return instance;
}

platform::Rect UmbraSheetPositionDelegate::windowWillPositionSheet(QWidget*, QWidget*, const platform::Rect& proposed) const
{
    return platform::offsetRect(proposed, 0, -23);
}
