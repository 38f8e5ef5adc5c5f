#pragma once

// TesselGradientWell: a control that holds one gradient, the very object it
// is given, and redraws whenever the gradient announces a change of its stops
// or of an observed property. syncGradientToControlSettings redraws and sends
// the action to the target. Its context menu is an empty menu titled
// "GradientWell", which subclasses fill; validateMenuItem enables items while
// there is a gradient, a paste item ("paste:") only while the clipboard offers
// the private gradient type. Menu items name their selector in objectName and
// carry their tag in data. Main thread only.

#include "paint/TinctGradient.h"
#include "platform/NotificationCenter.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;

class TesselGradientWell : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(TesselGradientWell* sender)>;

    explicit TesselGradientWell(QWidget* parent = nullptr);
    ~TesselGradientWell() override;

    const TinctGradient::Pointer& gradient() const { return m_gradient; }
    virtual void setGradient(const TinctGradient::Pointer& gradient);

    void setAction(Action action) { m_action = std::move(action); }
    void syncGradientToControlSettings();

    bool canBecomeActiveWell() const { return m_canBecomeActiveWell; }
    void setCanBecomeActiveWell(bool can) { m_canBecomeActiveWell = can; }

    // A new empty menu titled "GradientWell", owned by the caller.
    virtual QMenu* menu();
    virtual bool validateMenuItem(const QAction* item) const;

private:
    void observeGradient();
    void stopObservingGradient();

    TinctGradient::Pointer m_gradient;
    Action m_action;
    bool m_canBecomeActiveWell = true;
    std::vector<platform::NotificationCenter::Token> m_observers;
};
