/*
 * Passes each progress step to one delegate, after the base class has taken it in; the same
 * delegate is registered with the base.
 */
#include "controls/RopeAnimator.h"

RopeAnimator::RopeAnimator(double duration, ZVAnimationCurve curve, QObject* parent) : ZVAnimation(duration, curve, parent) {}

void RopeAnimator::setRopeDelegate(RopeAnimatorDelegate* delegate)
{
    m_ropeDelegate = delegate;
    setDelegate(delegate);
}

void RopeAnimator::setCurrentProgress(float progress)
{
    ZVAnimation::setCurrentProgress(progress);
    if (m_ropeDelegate)
        m_ropeDelegate->animationProgressChanged(this);
}
