#pragma once

// ZVClickAnimator: the click ripple, a small see-through window that plays a
// growing, fading ring at a point on the screen (the eyedropper's feedback on
// a click, through ZVTool::animateAtView). One shared window of 54 × 54
// shows it; a new ripple stops the running one and starts again at the new
// point. The ring grows from 10 to 54 pixels while the window fades out over
// 0.2 s; the window leaves the screen at the end.
//
//   ZVClickAnimator::animateAtScreenPoint(globalPoint);
//
// Main thread only; the animation runs on the event loop without blocking.

#include "controls/ZVAnimation.h"

#include <QObject>
#include <QPointF>
#include <QRect>

class QWidget;

class ZVClickAnimator : public QObject, public ZVAnimationDelegate {
    Q_OBJECT

public:
    static constexpr int windowSide = 54;
    static constexpr double durationSeconds = 0.2;

    static ZVClickAnimator& sharedInstance();
    static bool exists();
    // Tests: the shared animator and its window go.
    static void releaseSharedInstance();

    // Screen coordinates, y downward.
    static void animateAtScreenPoint(QPointF point);

    ~ZVClickAnimator() override;

    // One step of the animation: progress 0 to 1.
    void setCurrentProgress(float progress);

    // For tests and the painting.
    QWidget* window() const { return m_window; }
    ZVAnimation* animation() const;
    QPointF centrePoint() const { return m_centre; }
    float animationValue() const { return m_animationValue; }
    // Where the ring is drawn in the window: side round(p × 44) + 10, centred.
    QRect imageRect() const;

private:
    class ClickAnimation;
    class ClickAnimationView;

    ZVClickAnimator();
    void startAtScreenPoint(QPointF point);

    QWidget* m_window = nullptr;
    ClickAnimationView* m_view = nullptr;
    ClickAnimation* m_animation = nullptr;
    QPointF m_centre;
    float m_animationValue = 0.0f;
};
