#include "window/ZVRulersViewTracker.h"

#include "render/ZVView.h"
#include "window/ZVRulerStandIn.h"

bool ZVRulersViewTracker::flagsChanged(const ZVViewEvent& event)
{
    ZVViewClipView* clip = m_view ? m_view->clipView() : nullptr;
    if (!clip)
        return false;
    for (ZVViewRuler* ruler : {clip->horizontalRuler(), clip->verticalRuler()}) {
        auto* standIn = dynamic_cast<ZVRulerStandIn*>(ruler);
        if (standIn && standIn->isMouseDown()) {
            standIn->flagsChanged(event);
            return true;
        }
    }
    return false;
}
