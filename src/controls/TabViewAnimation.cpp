/*
 * Passes each progress step to the base class first, then repaints the tab view if it still
 * exists.
 */
#include "controls/TabViewAnimation.h"

TabViewAnimation::TabViewAnimation(double duration, ZVAnimationCurve curve, QWidget* tabView)
    : ZVAnimation(duration, curve), m_tabView(tabView)
{
}

void TabViewAnimation::setCurrentProgress(float progress)
{
    ZVAnimation::setCurrentProgress(progress);
    if (m_tabView)
        m_tabView->repaint();
}
