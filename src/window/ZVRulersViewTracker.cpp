/*
 * Offers a modifier change to whichever ruler has the mouse down, and claims it only then, so
 * other delegates can have it otherwise.
 */
#include "window/ZVRulersViewTracker.h"

#include "render/ZVView.h"

bool ZVRulersViewTracker::flagsChanged(const ZVViewEvent& event)
{
    ZVViewClipView* clip = m_view ? m_view->clipView() : nullptr;
    if (!clip)
        return false;
    for (ZVViewRuler* ruler : {clip->horizontalRuler(), clip->verticalRuler()}) {
        if (ruler && ruler->isMouseDown()) {
            ruler->flagsChanged(event);
            return true;
        }
    }
    return false;
}
