#pragma once

#include "controls/ZVEvaluate.h"

// An exponential decay normalised to run from 0 to 1: a positive coefficient
// starts fast and slows down, a negative one starts slowly. A coefficient of 0
// has no curve and must not be used.
class ZVExponentialDecayEvaluator : public ZVEvaluate {
public:
    explicit ZVExponentialDecayEvaluator(double coefficient);

    double evaluateAt(double t) const override;

    double coeff() const { return m_coeff; }
    double offset() const { return m_offset; }
    double scale() const { return m_scale; }

private:
    double m_coeff;
    double m_offset;
    double m_scale;
};
