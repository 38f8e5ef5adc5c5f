/*
 * Evaluates a cubic Bezier as a weighted sum; t is the curve parameter itself, with no separate
 * time axis to solve for.
 */
#include "controls/ZVBezierEvaluator.h"

ZVBezierEvaluator::ZVBezierEvaluator(double firstControlPoint, double secondControlPoint)
    : m_firstControlPoint(firstControlPoint), m_secondControlPoint(secondControlPoint)
{
}

double ZVBezierEvaluator::evaluateAt(double t) const
{
    const double u = 1.0 - t;
    // The end value 0 drops out and the end value 1 leaves t cubed. Controls 0 and 1 at t 0.5 give
    // 0.375 + 0.125 = 0.5.
    return 3.0 * t * u * u * m_firstControlPoint + 3.0 * t * t * u * m_secondControlPoint + t * t * t;
}
