#pragma once

// A key-frame animation whose values come from a motion curve instead of being
// listed by hand: springy and eased motions are sampled from an evaluator at
// evenly spaced times between a start and an end value.

#include <QList>
#include <QPropertyAnimation>

#include <cstdint>
#include <memory>

class ZVEvaluate;

class ZVCustomAnimation : public QPropertyAnimation {
    Q_OBJECT

public:
    // The key path is the animated property of the target object the caller sets.
    static std::unique_ptr<ZVCustomAnimation> animationWithKeyPath(const QByteArray& keyPath, double startValue,
        double endValue, const ZVEvaluate& evaluationObject, std::uint64_t interstitialSteps);

    explicit ZVCustomAnimation(QObject* parent = nullptr);

    // n interstitial steps give n + 2 values; the platform spaces them evenly
    // over the duration, which stays the caller's.
    void calculateKeyFramesWithEvaluationObject(
        const ZVEvaluate& evaluationObject, double startValue, double endValue, std::uint64_t interstitialSteps);

    QList<double> values() const { return m_values; }

private:
    QList<double> m_values;
};
