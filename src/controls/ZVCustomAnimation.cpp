/*
 * Samples a motion curve into a list of values and hands them to Qt as key frames. The factory
 * names the property and fills the frames in one call, while target, duration and start are left
 * to the caller.
 */
#include "controls/ZVCustomAnimation.h"

#include "controls/ZVEvaluate.h"

std::unique_ptr<ZVCustomAnimation> ZVCustomAnimation::animationWithKeyPath(const QByteArray& keyPath,
    double startValue, double endValue, const ZVEvaluate& evaluationObject, std::uint64_t interstitialSteps)
{
    auto animation = std::make_unique<ZVCustomAnimation>();
    animation->setPropertyName(keyPath);
    animation->calculateKeyFramesWithEvaluationObject(evaluationObject, startValue, endValue, interstitialSteps);
    return animation;
}

ZVCustomAnimation::ZVCustomAnimation(QObject* parent) : QPropertyAnimation(parent) {}

void ZVCustomAnimation::calculateKeyFramesWithEvaluationObject(
    const ZVEvaluate& evaluationObject, double startValue, double endValue, std::uint64_t interstitialSteps)
{
    // Counted in doubles so that no step count can overflow the arithmetic.
    const double valueCount = static_cast<double>(interstitialSteps) + 2.0;
    // Three interstitial steps give 5 values and a step of 0.25.
    const double step = 1.0 / (valueCount - 1.0);

    m_values.clear();
    m_values.reserve(static_cast<qsizetype>(valueCount));
    // t grows by repeated addition, so the last sample may miss 1 by rounding.
    double t = 0.0;
    for (std::uint64_t i = 0; i < interstitialSteps + 2; ++i) {
        m_values.append(startValue + evaluationObject.evaluateAt(t) * (endValue - startValue));
        t += step;
    }

    KeyValues keyValues;
    keyValues.reserve(m_values.size());
    const qsizetype last = m_values.size() - 1;
    // Positions come from a division, not from t, so the last key is exactly 1, where Qt expects
    // the end value. Even with zero steps, last is 1 and the division is defined.
    for (qsizetype i = 0; i <= last; ++i)
        keyValues.append({static_cast<double>(i) / static_cast<double>(last), m_values[i]});
    setKeyValues(keyValues);
}
