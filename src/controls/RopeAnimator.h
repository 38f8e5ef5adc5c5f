#pragma once

// The rope's frame clock: every step of its progress calls the delegate's
// animationProgressChanged with the animator itself.

#include "controls/ZVAnimation.h"

class RopeAnimator;

class RopeAnimatorDelegate : public ZVAnimationDelegate {
public:
    virtual void animationProgressChanged(RopeAnimator* animator) = 0;
};

class RopeAnimator : public ZVAnimation {
    Q_OBJECT

public:
    RopeAnimator(double duration, ZVAnimationCurve curve, QObject* parent = nullptr);

    void setRopeDelegate(RopeAnimatorDelegate* delegate);
    void setCurrentProgress(float progress) override;

private:
    RopeAnimatorDelegate* m_ropeDelegate = nullptr; // not owned
};
