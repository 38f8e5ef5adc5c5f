/*
 * Evaluates the closed-form step response for a fixed frequency and damping ratio.
 */
#include "controls/ZVSecondOrderResponseEvaluator.h"

#include "platform/Log.h"

#include <cmath>

ZVSecondOrderResponseEvaluator::ZVSecondOrderResponseEvaluator(double omega, double zeta)
    : m_omega(omega), m_zeta(zeta)
{
    ZV_ASSERT(zeta > 0.0 && zeta < 1.0, "A second-order response needs a damping ratio between 0 and 1.");
}

double ZVSecondOrderResponseEvaluator::evaluateAt(double t) const
{
    const double s = std::sqrt(1.0 - m_zeta * m_zeta);
    // Since s² + zeta² = 1, sin(phi) equals s, so the curve starts at 1 - (1 / s) · s = 0 when t =
    // 0.
    const double phi = std::atan(s / m_zeta);
    return 1.0 - (1.0 / s) * std::exp(-m_zeta * m_omega * t) * std::sin(s * m_omega * t + phi);
}
