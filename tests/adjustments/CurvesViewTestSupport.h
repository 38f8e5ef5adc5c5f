#pragma once

// Driving the curves view as a pointer would, in level coordinates: level
// (x, y) is at view point (x + 3, y + 3), y up, so at Qt's (x + 3, H − y − 3).

#include "adjustments/ZVCurvesView.h"

#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QMouseEvent>

#include <vector>

namespace curvestest {

inline QPointF localOf(const ZVCurvesView& view, QPointF level)
{
    return {level.x() + ZVCurvesView::kMargin, view.height() - level.y() - ZVCurvesView::kMargin};
}

inline void send(ZVCurvesView& view, QEvent::Type type, QPointF level, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = localOf(view, level);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, view.mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(&view, &event);
}

inline void hover(ZVCurvesView& view, QPointF level) { send(view, QEvent::MouseMove, level, Qt::NoButton); }

// A hover there, then the press.
inline void press(ZVCurvesView& view, QPointF level, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    hover(view, level);
    send(view, QEvent::MouseButtonPress, level, Qt::LeftButton, modifiers);
}

inline void dragTo(ZVCurvesView& view, QPointF level) { send(view, QEvent::MouseMove, level, Qt::LeftButton); }
inline void release(ZVCurvesView& view, QPointF level)
{
    send(view, QEvent::MouseButtonRelease, level, Qt::NoButton);
}

inline void click(ZVCurvesView& view, QPointF level, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(view, level, modifiers);
    release(view, level);
}

// A press at `from`, a drag through each of `to`, a release at the last.
inline void drag(ZVCurvesView& view, QPointF from, const std::vector<QPointF>& to)
{
    press(view, from);
    for (const QPointF& at : to)
        dragTo(view, at);
    release(view, to.empty() ? from : to.back());
}

inline std::vector<QPointF> pointsOf(const ZVCurvesView& view, int channel)
{
    std::vector<QPointF> made;
    for (const ZVCurvePoint& point : view.channel(channel).curve.points)
        made.emplace_back(point.x, point.y);
    return made;
}

// Counts the view's notifications while it lives.
class ValuesChangedCounter {
public:
    explicit ValuesChangedCounter(const ZVCurvesView* view)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              ZVCurvesView::ValuesChangedNotification, view, [this](const auto&...) { ++count; }))
    {
    }
    ~ValuesChangedCounter() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    ValuesChangedCounter(const ValuesChangedCounter&) = delete;
    ValuesChangedCounter& operator=(const ValuesChangedCounter&) = delete;

    int count = 0;

private:
    platform::NotificationCenter::Token m_token;
};

} // namespace curvestest
