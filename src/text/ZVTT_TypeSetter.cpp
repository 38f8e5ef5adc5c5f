/*
 * Turns an alignment number and the stored centre into the x of a line's two rectangles.
 */
#include "text/ZVTT_TypeSetter.h"

#include <cmath>

void ZVTT_TypeSetter::willSetLineFragmentRect(platform::Rect& lineRect, platform::Rect& usedRect, int alignment) const
{
    const float center = m_centerInContainer;
    switch (alignment) {
    case centered:
        // Only the half width is rounded: centre 100 and width 75 give 100 - 38 = 62.
        lineRect.origin.x = center - std::round(float(lineRect.size.width) / 2.0f);
        usedRect.origin.x = center - std::round(float(usedRect.size.width) / 2.0f);
        break;
    case right:
        lineRect.origin.x = center - float(lineRect.size.width);
        usedRect.origin.x = center - float(usedRect.size.width);
        break;
    // Justified, natural and unknown numbers are placed like left.
    default:
        lineRect.origin.x = center;
        usedRect.origin.x = center;
        break;
    }
}
