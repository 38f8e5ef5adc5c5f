/*
 * Advances a progress value from a timer but measures it by a clock: the timer sets only how often
 * step() runs, and each step works out progress from the time since the start, so late ticks skip
 * ahead rather than slow the run. Reaching 1 calls the delegate's animationDidEnd(), while
 * stopAnimation() during a run calls animationDidStop().
 */
#include "controls/ZVAnimation.h"

#include <algorithm>
#include <cmath>

ZVAnimation::ZVAnimation(double duration, ZVAnimationCurve curve, QObject* parent)
    : QObject(parent), m_duration(duration), m_curve(curve)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameInterval());
    connect(&m_timer, &QTimer::timeout, this, &ZVAnimation::step);
}

ZVAnimation::~ZVAnimation() = default;

void ZVAnimation::setFrameRate(float framesPerSecond)
{
    m_frameRate = std::max(0.0f, framesPerSecond);
    m_timer.setInterval(frameInterval());
}

int ZVAnimation::frameInterval() const
{
    const float rate = m_frameRate > 0.0f ? m_frameRate : 60.0f;
    // Whole milliseconds, at least 1: a rate of 60 gives 16.67, rounded to 17.
    return std::max(1, static_cast<int>(std::lround(1000.0f / rate)));
}

void ZVAnimation::startAnimation()
{
    if (isAnimating())
        return;
    if (m_progress >= 1.0f)
        m_progress = 0.0f;
    // step() adds the elapsed share to this. A two-second run stopped at 0.4 goes on for another
    // 1.2 seconds.
    m_progressAtStart = m_progress;
    m_clock.start();
    m_timer.start();
}

void ZVAnimation::stopAnimation()
{
    if (!isAnimating())
        return;
    m_timer.stop();
    if (m_delegate)
        m_delegate->animationDidStop(this);
}

float ZVAnimation::currentValue() const { return valueForProgress(m_curve, m_progress); }

// A value set from outside during a run lasts only until the next step, which counts from
// m_progressAtStart.
void ZVAnimation::setCurrentProgress(float progress) { m_progress = std::clamp(progress, 0.0f, 1.0f); }

float ZVAnimation::valueForProgress(ZVAnimationCurve curve, float p)
{
    switch (curve) {
    case ZVAnimationCurve::EaseInOut:
        return p * p * (3.0f - 2.0f * p);
    case ZVAnimationCurve::EaseIn:
        return p * p;
    case ZVAnimationCurve::EaseOut:
        return p * (2.0f - p);
    case ZVAnimationCurve::Linear:
        break;
    }
    return p;
}

void ZVAnimation::step()
{
    const double elapsed = static_cast<double>(m_clock.elapsed()) / 1000.0;
    // A duration of zero or less finishes on the first step.
    const double fraction = m_duration > 0.0 ? elapsed / m_duration : 1.0;
    const float progress = std::min(1.0f, m_progressAtStart + static_cast<float>(fraction));
    setCurrentProgress(progress);
    if (progress < 1.0f)
        return;
    // Stopped before the delegate is told, so isAnimating() is already false there and the
    // delegate can start the animation again.
    m_timer.stop();
    if (m_delegate)
        m_delegate->animationDidEnd(this);
}
