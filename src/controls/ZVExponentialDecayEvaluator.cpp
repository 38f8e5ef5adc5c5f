/*
 * Rescales an exponential with an offset and a scale computed once in the constructor, so that t =
 * 0 yields 0 and t = 1 yields 1.
 */
#include "controls/ZVExponentialDecayEvaluator.h"

#include "platform/Log.h"

#include <cmath>

ZVExponentialDecayEvaluator::ZVExponentialDecayEvaluator(double coefficient)
    : m_coeff(coefficient), m_offset(std::exp(-coefficient)), m_scale(1.0 / (1.0 - m_offset))
{
    ZV_ASSERT(coefficient != 0.0, "An exponential decay needs a non-zero coefficient.");
}

double ZVExponentialDecayEvaluator::evaluateAt(double t) const
{
    return 1.0 - (std::exp(-m_coeff * t) - m_offset) * m_scale;
}
