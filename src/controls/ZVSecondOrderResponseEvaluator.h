#pragma once

#include "controls/ZVEvaluate.h"

// The step response of an underdamped spring (0 < zeta < 1): it overshoots 1
// and settles towards it; at t = 1 it is close to 1 but not exactly there.
class ZVSecondOrderResponseEvaluator : public ZVEvaluate {
public:
    ZVSecondOrderResponseEvaluator(double omega, double zeta);

    double evaluateAt(double t) const override;

    double omega() const { return m_omega; }
    double zeta() const { return m_zeta; }

private:
    double m_omega;
    double m_zeta;
};
