#pragma once

// The animation of a tab view's page transition: every step redraws the tab
// view at once, so each frame of the transition is drawn as it comes.

#include "controls/ZVAnimation.h"

#include <QPointer>
#include <QWidget>

class TabViewAnimation : public ZVAnimation {
    Q_OBJECT

public:
    TabViewAnimation(double duration, ZVAnimationCurve curve, QWidget* tabView);

    void setCurrentProgress(float progress) override;

private:
    QPointer<QWidget> m_tabView;
};
