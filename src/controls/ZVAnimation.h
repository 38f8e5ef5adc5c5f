#pragma once

// A timed animation driven by the event loop: it steps its progress from 0 to
// 1 over its duration at its frame rate, maps progress through its curve, and
// tells its delegate when it ends or is stopped. It never blocks; subclasses
// act on each step by overriding setCurrentProgress.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ZVAnimation;

class ZVAnimationDelegate {
public:
    virtual ~ZVAnimationDelegate() = default;
    // Reached progress 1.
    virtual void animationDidEnd(ZVAnimation* animation) {}
    // Stopped before the end.
    virtual void animationDidStop(ZVAnimation* animation) {}
};

enum class ZVAnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class ZVAnimation : public QObject {
    Q_OBJECT

public:
    ZVAnimation(double duration, ZVAnimationCurve curve, QObject* parent = nullptr);
    ~ZVAnimation() override;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    ZVAnimationCurve animationCurve() const { return m_curve; }
    // Frames per second; 0 means the default of 60.
    float frameRate() const { return m_frameRate; }
    void setFrameRate(float framesPerSecond);

    ZVAnimationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZVAnimationDelegate* delegate) { m_delegate = delegate; }

    // Starts from 0, or goes on from where a stop left it.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

    float currentProgress() const { return m_progress; }
    // The progress mapped through the curve.
    float currentValue() const;
    virtual void setCurrentProgress(float progress);

    static float valueForProgress(ZVAnimationCurve curve, float progress);

private:
    void step();
    int frameInterval() const;

    double m_duration;
    ZVAnimationCurve m_curve;
    float m_frameRate = 0.0f;
    float m_progress = 0.0f;
    float m_progressAtStart = 0.0f;
    ZVAnimationDelegate* m_delegate = nullptr; // not owned
    QTimer m_timer;
    QElapsedTimer m_clock;
};
