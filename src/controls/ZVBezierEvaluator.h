#pragma once

#include "controls/ZVEvaluate.h"

// A cubic Bezier easing with control values 0, p1, p2, 1; control values
// outside 0 to 1 overshoot.
class ZVBezierEvaluator : public ZVEvaluate {
public:
    ZVBezierEvaluator(double firstControlPoint, double secondControlPoint);

    double evaluateAt(double t) const override;

    double firstControlPoint() const { return m_firstControlPoint; }
    double secondControlPoint() const { return m_secondControlPoint; }

private:
    double m_firstControlPoint;
    double m_secondControlPoint;
};
